/*
 * Accepts a single folder name; the empty name fails because names_root_folder counts it as the
 * folder itself.
 */
#include "engine/core/save_name.h"

#include "engine/core/safe_path.h"

bool check_save_name(std::string_view name)
{
    if (name.size() > save_name_max_bytes || names_root_folder(name))
    {
        return false;
    }
    if (check_relative_path(name) != e_path_check::ok)
    {
        return false;
    }
    // One component: no separator of either kind.
    return name.find_first_of("/\\") == std::string_view::npos;
}
