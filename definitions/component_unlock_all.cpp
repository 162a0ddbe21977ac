/*
 * Walks the library's definitions once, adds missing names to the caller's unlock list, then lets
 * the library refresh itself from the finished list.
 */
#include "definitions/component_unlock_all.h"

#include "definitions/c_component_definition_library.h"

#include <algorithm>
#include <string_view>

namespace
{

// The sizes are compared first, which also keeps std::equal from reading past the end of b. Only A
// to Z are folded; other bytes must match exactly.
bool same_ignoring_case(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::uint32_t unlock_all_component_definitions(c_component_definition_library& library,
                                               vx_ring_array<vx_string>& unlocked_components,
                                               const vx_ring_array<std::uint32_t>& unlocked_research)
{
    // One of these bits is enough to leave a definition out.
    constexpr std::uint32_t skipped =
        definition_flag_multibody_child | definition_flag_no_research | definition_flag_hidden;
    std::uint32_t added = 0;
    for (const c_component_definition* definition : library.definitions)
    {
        if ((definition->flags & skipped) != 0)
            continue;
        const std::string_view name = definition->file_name.view();
        // The search includes names added earlier in this loop, so two definitions whose names
        // differ only in case give one entry.
        const bool listed =
            std::any_of(unlocked_components.begin(), unlocked_components.end(),
                        [&](const vx_string& entry) { return same_ignoring_case(entry.view(), name); });
        if (listed)
            continue;
        unlocked_components.push_back(definition->file_name);
        ++added;
    }
    // Runs even when nothing was added.
    library.refresh_unlocks(unlocked_components, unlocked_research);
    return added;
}
