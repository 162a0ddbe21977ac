/*
 * Judges paths and save names by their text alone, without touching the file system. A walk over
 * the components serves both the search for ".." and the test for the root folder. The save name
 * check builds on these and reports the first rule broken, so the order of its tests decides which
 * reason the caller sees.
 */
#include "engine/core/safe_path.h"

#include "engine/core/folder_replace.h"

namespace
{

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Calls visit for every component between separators; stops early when visit returns false.
template <typename Visit>
bool each_component(std::string_view path, Visit visit)
{
    std::size_t start = 0;
    // The bound includes path.size() so that an empty path or a trailing separator still yields a
    // last empty component: "a/" gives "a", then "".
    while (start <= path.size())
    {
        std::size_t end = start;
        while (end < path.size() && !is_separator(path[end]))
            ++end;
        if (!visit(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

e_path_check check_relative_path(std::string_view path)
{
    if (path.find('\0') != std::string_view::npos)
        return e_path_check::nul_byte;
    if (!path.empty() && is_separator(path[0]))
        return e_path_check::absolute;
    // "C:x" is refused as well as "C:/x", since no separator is required after the colon.
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':')
        return e_path_check::drive_prefix;
    // Whole components are compared, so "a/../b" fails while "a..b" passes.
    if (!each_component(path, [](std::string_view part) { return part != ".."; }))
        return e_path_check::parent_reference;
    return e_path_check::ok;
}

bool is_safe_relative_path(std::string_view path)
{
    return check_relative_path(path) == e_path_check::ok;
}

bool is_safe_relative_path(const vx_string& path)
{
    return is_safe_relative_path(path.view());
}

bool names_root_folder(std::string_view path)
{
    return each_component(path, [](std::string_view part) { return part.empty() || part == "."; });
}

e_save_name_check check_save_name(std::string_view name)
{
    if (name.empty())
        return e_save_name_check::empty;
    if (name.size() > save_name_max_bytes)
        return e_save_name_check::too_long;
    if (check_relative_path(name) != e_path_check::ok)
        return e_save_name_check::unsafe;
    // Comes before the separator test, so "./" is reported as root_folder and "a/b" as separator;
    // "/" was already refused as unsafe.
    if (names_root_folder(name))
        return e_save_name_check::root_folder;
    if (name.find_first_of("/\\") != std::string_view::npos)
        return e_save_name_check::separator;
    if (is_folder_replace_sibling_name(name))
        return e_save_name_check::reserved;
    return e_save_name_check::ok;
}

const char* save_name_check_text(e_save_name_check result)
{
    switch (result)
    {
    case e_save_name_check::ok:
        return "valid";
    case e_save_name_check::empty:
        return "the save name is empty";
    case e_save_name_check::too_long:
        return "the save name is longer than 64 bytes";
    case e_save_name_check::separator:
        return "the save name holds a folder separator";
    case e_save_name_check::unsafe:
        return "the save name is not a safe relative path";
    case e_save_name_check::root_folder:
        return "the save name names the saves folder itself";
    case e_save_name_check::reserved:
        return "the save name is reserved for the save folder swap";
    }
    // Reached only by a value that matches no enumerator.
    return "invalid";
}
