/*
 * Keeps a list of loaded microcontroller designs in step with the files of one user folder. The
 * first load stores the lock, resource manager and log in the library, and later scans reuse those
 * pointers, so a scan before it does nothing. Both take their file names from the same listing
 * helper and turn them into entry paths the same way, which lets a scan match files to entries by
 * plain string comparison. Every load passes through one function that resets, reads, parses and
 * builds the symbol mesh. Saving stands apart: it checks the path and writes the text without
 * touching the entries.
 */
#include "vehicle/microcontroller/library/c_microprocessor_library.h"

#include "engine/core/data_file.h"
#include "engine/core/folders.h"
#include "engine/core/safe_path.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/microcontroller/graph/microprocessor_design_text.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace
{

constexpr std::string_view design_extension = ".xml";

// "data/microprocessors/" + the part of the listed name after its last '/'.
vx_string library_path_of(const vx_string& listed)
{
    // Only the bare file name is used, so a listed "a/b/tank.xml" becomes
    // "data/microprocessors/tank.xml". Load and scan must both build paths here, or a scan would
    // take known files for new ones.
    const std::string_view name(listed.c_str());
    const std::size_t slash = name.rfind('/');
    std::string path(c_microprocessor_library::folder);
    path.append(slash == std::string_view::npos ? name : name.substr(slash + 1));
    return vx_string(path.c_str());
}

void list_designs(vx_fair_mutex& lock, vx_ring_array<c_file_directory_entry>& listed)
{
    list_user_directory(lock, vx_string(c_microprocessor_library::folder), listed, vx_string("xml"), false);
}

} // namespace

void c_microprocessor_library::load_all(vx_fair_mutex& lock, c_resource_manager_deferred* resource_manager,
                                        vx_log_output* log_output)
{
    // The services are stored before the loop because add_entry reads them from the members. The
    // lock is kept by address, so it must outlive the use of the library.
    file_lock = &lock;
    resources = resource_manager;
    log = log_output;
    vx_ring_array<c_file_directory_entry> listed;
    list_designs(lock, listed);
    for (const c_file_directory_entry& file : listed)
    {
        (void)add_entry(library_path_of(file.path), file.modified);
    }
}

bool c_microprocessor_library::add_entry(const vx_string& path, std::uint64_t time)
{
    // Nothing here looks for an entry with the same path; the scan does that before it calls.
    // Entries are held by pointer, so a reference to one stays good when the list grows.
    entries.push_back(vx_make_owned<c_microprocessor_library_entry>());
    c_microprocessor_library_entry& entry = *entries.back();
    entry.path = path;
    entry.design.file_path = path;
    entry.location_kind = data_location_user;
    entry.modification_time = time;
    // The icon target is made once, with the entry; a later reload by the scan does not come back
    // here.
    if (resources != nullptr)
    {
        resources->create_target(128, 128, 4, 0, entry.design.icon_target);
    }
    if (file_lock == nullptr)
    {
        entry.stale = true;
        return false;
    }
    const bool loaded = microprocessor_definition_load_file(*file_lock, resources, entry.design, path,
                                                            entry.location_kind, log);
    // The design was reset, and the path is kept: a stale entry never stands for the file.
    entry.design.file_path = path;
    entry.stale = !loaded;
    return loaded;
}

void microprocessor_library_scan(c_microprocessor_library& library)
{
    if (library.file_lock == nullptr)
    {
        return;
    }
    for (vx_owned_ptr<c_microprocessor_library_entry>& entry : library.entries)
    {
        // Marking comes first, so an entry that no listed file matches is still stale at the end.
        entry->stale = true;
    }
    vx_ring_array<c_file_directory_entry> listed;
    list_designs(*library.file_lock, listed);
    for (const c_file_directory_entry& file : listed)
    {
        const vx_string path = library_path_of(file.path);
        bool known = false;
        // Entries appended below are for other paths, so the count read here is enough.
        const std::uint32_t count = library.entries.size();
        for (std::uint32_t i = 0; i < count; ++i)
        {
            c_microprocessor_library_entry& entry = *library.entries.at(i);
            if (!(entry.path == path))
            {
                // The loop does not stop at a match either, since several entries may share a path
                // and each must be brought up to date.
                continue;
            }
            known = true;
            entry.stale = false;
            // Only a strictly newer file is read again: with 100 stored, a file time of 100 keeps
            // the loaded design and 101 reloads it.
            if (entry.modification_time < file.modified)
            {
                entry.modification_time = file.modified;
                const bool loaded =
                    microprocessor_definition_load_file(*library.file_lock, library.resources, entry.design,
                                                        path, entry.location_kind, library.log);
                entry.design.file_path = path;
                entry.stale = !loaded;
            }
        }
        if (!known)
        {
            (void)library.add_entry(path, file.modified);
        }
    }
}

bool microprocessor_definition_save(c_microprocessor_definition& design, vx_fair_mutex& lock,
                                    const vx_string& path)
{
    const std::string_view text(path.c_str());
    const std::string_view folder(c_microprocessor_library::folder);
    // The length test must come first, as the substr calls after it rely on it. Folder and
    // extension take 21 + 4 = 25 characters, so "data/microprocessors/.xml" is refused and a
    // one-letter name, at 26, passes. Both kinds of slash are refused in the name, which keeps it
    // directly in the folder.
    if (text.size() <= folder.size() + design_extension.size() || text.substr(0, folder.size()) != folder ||
        text.substr(text.size() - design_extension.size()) != design_extension ||
        text.substr(folder.size()).find('/') != std::string_view::npos ||
        text.substr(folder.size()).find('\\') != std::string_view::npos ||
        check_relative_path(text) != e_path_check::ok)
    {
        return false;
    }
    const std::string document = microprocessor_design_write_text(design);
    vx_array<std::uint8_t> bytes;
    bytes.set_count(static_cast<std::uint32_t>(document.size()));
    std::copy(document.begin(), document.end(), bytes.begin());
    return write_user_file(lock, path, bytes);
}

bool microprocessor_definition_load(c_microprocessor_definition& design, vx_fair_mutex& lock,
                                    const vx_string& path, std::int32_t location_kind, vx_log_output* log)
{
    vx_string text;
    bool read = false;
    if (location_kind == data_location_user)
    {
        read = read_user_text(lock, path, text);
    }
    else if (location_kind >= 0 && location_kind < data_location_user)
    {
        // The data reader answers true on failure.
        read = !read_data_text(lock, static_cast<std::uint8_t>(location_kind), path, text);
    }
    if (!read)
    {
        if (log != nullptr)
        {
            log->write((std::string("[microcontroller] design not read: ") + path.c_str() + "\n").c_str());
        }
        // The design has not been touched yet, so a caller keeps its old content when the file
        // cannot be read.
        return false;
    }
    // The reader resets the design and logs why a text does not parse.
    return microprocessor_design_read_text(design, std::string_view(text.c_str(), text.length()), log);
}

bool microprocessor_definition_load_file(vx_fair_mutex& lock, c_resource_manager_deferred* resources,
                                         c_microprocessor_definition& design, const vx_string& path,
                                         std::int32_t location_kind, vx_log_output* log)
{
    // The loader below leaves the design alone when no text is read, so without this reset a
    // vanished file would keep showing its former design.
    design.reset();
    if (!microprocessor_definition_load(design, lock, path, location_kind, log))
    {
        design.reset();
        return false;
    }
    design.build_symbol_mesh(resources);
    design.load_status = 0;
    design.loaded = true;
    return true;
}

vx_string microprocessor_library_title(std::int32_t location_kind)
{
    return vx_string(location_kind == data_location_rom ? "Workshop Microcontrollers" : "Microcontrollers");
}
