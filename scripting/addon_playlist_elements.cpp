/*
 * Binds the element names of the playlist document to the records that serialise themselves. The
 * same functions serve reading and writing, with the archive deciding the direction, so a name
 * changed here changes both. Copy and paste of a component share serialise_child_addon_component,
 * which keeps the copied text readable by the paste.
 */
#include "scripting/addon_playlist_elements.h"

#include "engine/serialise/vx_archive.h"
#include "scripting/c_playlist.h"

#include <span>

void serialise_child_playlist(vx_archive& archive, vx_xml_node* parent, c_playlist& playlist)
{
    // The callback hands the child node to the playlist, which handles its own keys below it.
    archive.serialise_child(parent, "playlist",
                            [&](vx_xml_node* node) { playlist.serialise(archive, node); });
}

void serialise_child_locations(vx_archive& archive, vx_xml_node* parent, addon_location_counters& block)
{
    archive.serialise_child(parent, "locations", [&](vx_xml_node* node) { block.serialise(archive, node); });
}

void serialise_addon_location_list(vx_archive& archive, vx_xml_node* parent,
                                   vx_ring_array<vx_owned_ptr<c_mission_location_descriptor>>& list)
{
    archive.serialise_list(parent, "locations", "l", list);
}

void serialise_addon_component_list(vx_archive& archive, vx_xml_node* parent,
                                    vx_ring_array<vx_owned_ptr<addon_component_record>>& list)
{
    archive.serialise_list(parent, "components", "c", list);
}

void serialise_child_addon_component(vx_archive& archive, vx_xml_node* parent,
                                     addon_component_record& component)
{
    archive.serialise_child(parent, "c", component);
}

vx_string addon_component_copy_text(addon_component_record& component)
{
    // The second argument selects writing; the paste below passes false to read.
    vx_archive archive(e_archive_mode::xml, true);
    serialise_child_addon_component(archive, archive.root(), component);
    vx_array<std::uint8_t> bytes;
    (void)archive.copy_output(bytes);
    vx_string text;
    text.assign_bytes(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    return text;
}

bool addon_component_paste_text(std::string_view text, addon_component_record& out)
{
    // Starting from a fresh record keeps values of the previous one from surviving where the text
    // lacks a key, and it is also what the caller gets when loading fails.
    out = addon_component_record{};
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return false;
    // From here the result is true: it reports that the text loaded, not which values were found.
    serialise_child_addon_component(archive, archive.root(), out);
    return true;
}
