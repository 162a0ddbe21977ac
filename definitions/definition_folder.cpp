/*
 * Lists the folder, cuts each path down to its base name and sorts the result, so the order
 * doesn't depend on how the directory was listed.
 */
#include "definitions/definition_folder.h"

#include "engine/core/folders.h"

#include <string_view>

vx_ring_array<vx_string> definition_file_names(vx_fair_mutex& file_lock, const vx_string& folder)
{
    vx_ring_array<c_file_directory_entry> entries;
    list_directory(file_lock, folder, entries, vx_string("xml"), false);

    constexpr std::string_view extension = ".xml";
    vx_ring_array<vx_string> names;
    for (const c_file_directory_entry& entry : entries)
    {
        std::string_view file = entry.path.view();
        // Without a slash nothing is cut.
        file.remove_prefix(file.find_last_of('/') == std::string_view::npos ? 0 : file.find_last_of('/') + 1);
        // Using <= drops a file called just ".xml". The test is case-sensitive, so "door.XML" is
        // left out, while "door.xml" gives "door".
        if (file.size() <= extension.size() || !file.ends_with(extension))
        {
            continue;
        }
        file.remove_suffix(extension.size());
        names.emplace_back().assign_bytes(file.data(), static_cast<std::uint32_t>(file.size()));
    }
    names.sort(
        [](const vx_string& a, const vx_string& b)
        {
            // Compares bytes, so "B" sorts before "a".
            const int order = a.view().compare(b.view());
            return order < 0   ? e_sort_compare_result::before
                   : order > 0 ? e_sort_compare_result::after
                               : e_sort_compare_result::equal;
        });
    return names;
}
