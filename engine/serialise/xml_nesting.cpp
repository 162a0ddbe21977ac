/*
 * Walks XML text without building a tree and returns how deeply its elements nest, stopping once
 * the depth passes the caller's limit. The scanners share one pointer, passed by reference, and
 * leave it behind what they consumed or where they gave up. scan_node classifies what follows a
 * '<', and xml_nesting_depth turns the result into a depth count. The text must end in a NUL,
 * because no length is passed. Character classes come from rapidxml's own lookup tables, so names
 * and spaces are split as in that parser.
 */
#include "engine/serialise/xml_nesting.h"

#include "engine/serialise/xml_library.h"

namespace
{

using tables = rapidxml::internal::lookup_tables<0>;

// char may be signed, so a byte such as 0xC3 would index the table at -61 without the cast; with
// it the index is 195.
bool is_whitespace(char c)
{
    return tables::lookup_whitespace[static_cast<unsigned char>(c)] != 0;
}

// NUL is not a name character in this table or the attribute one, so the name loops also end at
// the end of the text.
bool is_node_name(char c)
{
    return tables::lookup_node_name[static_cast<unsigned char>(c)] != 0;
}

bool is_attribute_name(char c)
{
    return tables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0;
}

void skip_whitespace(const char*& p)
{
    while (is_whitespace(*p))
    {
        ++p;
    }
}

// Advances past the first occurrence of `end` (two or three characters); false at the NUL.
bool skip_past(const char*& p, const char* end)
{
    for (;;)
    {
        bool match = true;
        for (const char* e = end; *e != '\0'; ++e)
        {
            // The NUL differs from each character of end, so the comparison breaks off there and
            // never reads beyond the text.
            if (p[e - end] != *e)
            {
                match = false;
                break;
            }
        }
        if (match)
        {
            while (*end != '\0')
            {
                ++p;
                ++end;
            }
            return true;
        }
        if (*p == '\0')
        {
            return false;
        }
        ++p;
    }
}

// DOCTYPE body up to its '>', with bracketed sections skipped by depth.
bool skip_doctype(const char*& p)
{
    // A '>' inside brackets belongs to a declaration of the internal subset and must not end the
    // DOCTYPE.
    while (*p != '>')
    {
        if (*p == '\0')
        {
            return false;
        }
        if (*p == '[')
        {
            ++p;
            int depth = 1;
            while (depth > 0)
            {
                if (*p == '\0')
                {
                    return false;
                }
                if (*p == '[')
                {
                    ++depth;
                }
                else if (*p == ']')
                {
                    --depth;
                }
                ++p;
            }
            // The pointer is already behind the closing bracket, so the character there has to be
            // tested afresh.
            continue;
        }
        ++p;
    }
    ++p;
    return true;
}

// Expects the pointer on a possible name, with spaces already skipped. No attributes at all counts
// as success.
bool skip_attributes(const char*& p)
{
    while (is_attribute_name(*p))
    {
        ++p;
        while (is_attribute_name(*p))
        {
            ++p;
        }
        skip_whitespace(p);
        if (*p != '=')
        {
            return false;
        }
        ++p;
        skip_whitespace(p);
        const char quote = *p;
        if (quote != '\'' && quote != '"')
        {
            return false;
        }
        ++p;
        // Only the quote that opened the value closes it, so a '>' or the other quote inside does
        // not end the tag.
        while (*p != quote && *p != '\0')
        {
            ++p;
        }
        if (*p != quote)
        {
            return false;
        }
        ++p;
        skip_whitespace(p);
    }
    return true;
}

enum class e_node_kind
{
    invalid,
    skipped, // declaration, comment, CDATA, DOCTYPE, processing instruction
    closed,  // element ended by "/>"
    opened,  // element whose contents follow
};

// The node after a '<' that does not start a closing tag.
e_node_kind scan_node(const char*& p)
{
    if (*p == '?')
    {
        ++p;
        return skip_past(p, "?>") ? e_node_kind::skipped : e_node_kind::invalid;
    }
    if (*p == '!')
    {
        // The comparisons short-circuit, so a NUL stops them before a later character is read; the
        // longer tests below rely on this too.
        if (p[1] == '-' && p[2] == '-')
        {
            p += 3;
            return skip_past(p, "-->") ? e_node_kind::skipped : e_node_kind::invalid;
        }
        if (p[1] == '[' && p[2] == 'C' && p[3] == 'D' && p[4] == 'A' && p[5] == 'T' && p[6] == 'A' &&
            p[7] == '[')
        {
            p += 8;
            return skip_past(p, "]]>") ? e_node_kind::skipped : e_node_kind::invalid;
        }
        if (p[1] == 'D' && p[2] == 'O' && p[3] == 'C' && p[4] == 'T' && p[5] == 'Y' && p[6] == 'P' &&
            p[7] == 'E' && is_whitespace(p[8]))
        {
            p += 9;
            return skip_doctype(p) ? e_node_kind::skipped : e_node_kind::invalid;
        }
        ++p;
        while (*p != '>')
        {
            if (*p == '\0')
            {
                return e_node_kind::invalid;
            }
            ++p;
        }
        ++p;
        return e_node_kind::skipped;
    }

    const char* name = p;
    while (is_node_name(*p))
    {
        ++p;
    }
    // A '/' is not a name character either, so a closing tag outside any element ends up here as
    // invalid.
    if (p == name)
    {
        return e_node_kind::invalid;
    }
    skip_whitespace(p);
    if (!skip_attributes(p))
    {
        return e_node_kind::invalid;
    }
    if (*p == '>')
    {
        ++p;
        return e_node_kind::opened;
    }
    if (*p == '/' && p[1] == '>')
    {
        p += 2;
        return e_node_kind::closed;
    }
    return e_node_kind::invalid;
}

// No depth: the walk broke off at `p`.
std::optional<std::uint32_t> broken(const char** broken_at, const char* p)
{
    if (broken_at != nullptr)
    {
        *broken_at = p;
    }
    return std::nullopt;
}

} // namespace

// A result above limit means the walk stopped early and the rest of the text was not examined. An
// element holding one empty element gives 2, and with limit 1 that 2 is returned at once.
// broken_at may be null and is written only when no depth is returned.
std::optional<std::uint32_t> xml_nesting_depth(const char* text, std::uint32_t limit, const char** broken_at)
{
    const char* p = text;
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
    {
        p += 3;
    }

    std::uint32_t depth = 0;
    std::uint32_t deepest = 0;
    for (;;)
    {
        if (depth == 0)
        {
            skip_whitespace(p);
            if (*p == '\0')
            {
                // The text may end only outside all elements. Empty text gives 0, and several
                // top-level elements are accepted.
                return deepest;
            }
            if (*p != '<')
            {
                return broken(broken_at, p);
            }
        }
        else
        {
            // Element contents: text runs up to the next tag.
            while (*p != '<' && *p != '\0')
            {
                ++p;
            }
            if (*p == '\0')
            {
                return broken(broken_at, p);
            }
            if (p[1] == '/')
            {
                p += 2;
                while (is_node_name(*p))
                {
                    ++p;
                }
                skip_whitespace(p);
                if (*p != '>')
                {
                    return broken(broken_at, p);
                }
                ++p;
                // Depth is at least 1 in this branch, so the unsigned count cannot wrap. The
                // closing name was stepped over without being compared.
                --depth;
                continue;
            }
        }

        ++p; // '<'
        switch (scan_node(p))
        {
        case e_node_kind::invalid:
            return broken(broken_at, p);
        case e_node_kind::opened:
            ++depth;
            if (depth > deepest)
            {
                deepest = depth;
            }
            // Checking at each new element keeps depth from growing past limit + 1.
            if (deepest > limit)
            {
                return deepest;
            }
            break;
        case e_node_kind::closed:
            // An element that closes itself occupies a level without opening one: at depth 1 it
            // raises deepest to 2 and leaves depth alone.
            if (depth + 1 > deepest)
            {
                deepest = depth + 1;
            }
            if (deepest > limit)
            {
                return deepest;
            }
            break;
        case e_node_kind::skipped:
            break;
        }
    }
}
