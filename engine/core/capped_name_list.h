#pragma once
// capped_name_list: the names of one kind of thing for a single console line, so that a hundred
// missing or refused files give one line, not a hundred: the first few names in order, then how
// many more there were.

#include <cstdint>
#include <string>

class capped_name_list
{
public:
    explicit capped_name_list(std::uint32_t named_max = 3) : m_named_max(named_max) {}

    // Counts the name; keeps its text only while fewer than the cap are kept.
    void add(const std::string& name);

    [[nodiscard]] std::uint32_t count() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    // "a, b, c and 4 more" (without " and ..." when every name is shown); empty when none.
    [[nodiscard]] std::string text() const;

private:
    std::uint32_t m_named_max;
    std::uint32_t m_count = 0;
    std::string m_named;
};
