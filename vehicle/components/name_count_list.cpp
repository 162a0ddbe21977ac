/*
 * Keeps one running total per name through a linear search on the names' bytes, so repeated adds
 * of a name build up a single count.
 */
#include "vehicle/components/name_count_list.h"

void name_count_list::add(const vx_string& name, std::int32_t amount)
{
    for (name_count_entry& entry : entries)
    {
        if (entry.name.view() == name.view())
        {
            // Wraps rather than overflowing.
            entry.count = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.count) +
                                                    static_cast<std::uint32_t>(amount));
            return;
        }
    }
    entries.push_back(name_count_entry{name, amount});
}
