#pragma once
// Element nesting of XML text, measured before the recursive parser sees it.
//
// The parser descends one call level per open element, so a crafted file with millions of
// nested elements would overflow the stack. xml_nesting_depth walks the text with the parser's
// own grammar (same tokens, same character classes, no recursion) and reports how deep the
// elements go, so the loader can refuse deep text before parsing.

#include <cstdint>
#include <optional>

// Deepest element nesting a document may have; deeper text fails to load.
inline constexpr std::uint32_t xml_max_depth = 256;

// The greatest number of elements open at once in the NUL-terminated text, counting up to
// `limit` + 1 at most (the walk stops there). Empty when the text ends inside a construct
// (a tag, comment or section) or breaks the grammar before that depth is reached; the parser
// would reject such text too; `broken_at`, when given, then points where the walk broke off.
[[nodiscard]] std::optional<std::uint32_t> xml_nesting_depth(const char* text, std::uint32_t limit,
                                                             const char** broken_at = nullptr);
