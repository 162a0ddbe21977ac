/*
 * Loads an add-on's playlist from its folder, resets it, and reads or writes its fields through an
 * archive. load_folder checks the path, reads playlist.xml and script.lua, and hands the document
 * to load_file, which parses it and fills the playlist. The script's text is only stored here, not
 * run. The serialise functions serve both directions, as the archive decides whether a field is
 * read or written.
 */
#include "scripting/c_playlist.h"

#include "engine/core/rate_limited_log.h"
#include "engine/serialise/vx_archive.h"
#include "scripting/addon_files.h"
#include "scripting/addon_playlist_elements.h"

#include <span>
#include <string>

namespace
{

// Without a log in the context the line is dropped, so callers need no check of their own.
void playlist_print(const addon_load_context& context, const std::string& line)
{
    if (context.log != nullptr)
        (void)context.log->write("addon_load", line);
}

} // namespace

// The fallback path is the same one that clear() sets, so the two have to change together.
void playlist_script::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "script_id", script_id, 0);
    archive.serialise_s32(node, "store", store, 0);
    archive.serialise_string(node, "path", path, "data/missions/autosave");
}

void serialise_addon_script_list(vx_archive& archive, vx_xml_node* parent,
                                 vx_ring_array<vx_owned_ptr<playlist_script>>& list)
{
    archive.serialise_list(parent, "scripts", "s", list);
}

// The counters go back to zero together with the list they number, and the script host is closed
// before the script's text and path are replaced.
void c_playlist::clear()
{
    folder_path = vx_string();
    file_store = 4;
    name = vx_string();
    location_id_counter = 0;
    locations.destroy();
    component_id_counter = 0;
    script.host.close();
    script.script_id = 0;
    script.text = vx_string();
    script.store = 4;
    script.path = vx_string("data/missions/autosave");
}

bool c_playlist::load_folder(const addon_load_context& context, std::string_view path, std::int32_t kind)
{
    // A null result means the path is accepted; otherwise it is the reason, which goes into the
    // log line.
    if (const char* refusal = check_addon_playlist_path(kind, path))
    {
        playlist_print(context, "[ERROR] Add-on \"" + std::string(path) + "\" (kind " + std::to_string(kind) +
                                    ") refused: " + refusal);
        return false;
    }
    const vx_string folder = addon_path_slashes(path);
    vx_string document;
    const e_addon_read read =
        addon_read_text(context.file_lock, kind, vx_string_concat_text(folder, "/playlist.xml"), document);
    vx_string script_text;
    const e_addon_read script_read =
        addon_read_text(context.file_lock, kind, vx_string_concat_text(folder, "/script.lua"), script_text);
    if (script_read == e_addon_read::too_large)
        playlist_print(context, "[ERROR] Add-on \"" + std::string(folder.view()) +
                                    "\": script.lua is larger than 4 MiB and is not loaded");
    // One line covers both files. If both are links, it names playlist.xml, the one that makes the
    // load fail.
    if (script_read == e_addon_read::link || read == e_addon_read::link)
        playlist_print(context, "[ERROR] Add-on \"" + std::string(folder.view()) +
                                    "\": a link in the add-on folder is not followed; " +
                                    (read == e_addon_read::link ? "playlist.xml" : "script.lua") +
                                    " not loaded");
    script.text = std::move(script_text);
    script.path = folder;
    if (read != e_addon_read::ok)
    {
        if (read == e_addon_read::too_large)
            playlist_print(context, "[ERROR] Add-on \"" + std::string(folder.view()) +
                                        "\": playlist.xml is larger than 4 MiB and is not loaded");
        return false;
    }
    location_id_counter = 0;
    locations.destroy();
    component_id_counter = 0;
    // Set before the parse, and the result of load_file is ignored: a document that cannot be
    // parsed still counts as loaded, under this name and with no locations.
    name = vx_string(unnamed);
    (void)load_file(document.view());
    // These two are also fields of serialise(), so they are set after the document is read. The
    // folder that was really opened then wins over anything the document says.
    folder_path = folder;
    file_store = kind;
    return true;
}

// Does not reset the playlist first; load_folder does that before calling. Text that cannot be
// parsed returns false before any field is touched.
bool c_playlist::load_file(std::string_view text)
{
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return false;
    serialise_child_playlist(archive, archive.root(), *this);
    return true;
}

vx_string c_playlist::resolved_path() const
{
    return addon_resolved_path(file_store, folder_path);
}

// The script is not among the fields handled here; playlist_script has its own serialise.
void c_playlist::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_string(node, "folder_path", folder_path, "");
    archive.serialise_s32(node, "file_store", file_store, 0);
    archive.serialise_string(node, "name", name, "");
    serialise_child_locations(archive, node, *this);
}
