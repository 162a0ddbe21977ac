/*
 * Loads a tile's trees in a fixed order, path check, file read, parse, and passes the parsed
 * archive to the list function that also serves writing.
 */
#include "world/tiles/tile_instances.h"

#include "engine/core/data_file.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"
#include "world/tiles/c_scene_tile_definition.h"

#include <span>

void serialise_trees(vx_archive& archive, vx_ring_array<vx_vec4>& trees)
{
    archive.serialise_value_list(
        archive.root(), "Trees", "T", trees, tile_instance_default,
        [](vx_xml_document& document, vx_xml_node* element, vx_vec4& value, const vx_vec4& entry_default)
        { document.serialise_elem_vec4(element, "p", value, entry_default); });
}

void tile_instances_load(vx_fair_mutex& file_lock, const vx_string& path, vx_ring_array<vx_vec4>& trees)
{
    // Emptied before the first check, so each early return leaves no old trees and the appending
    // read starts from nothing.
    trees.destroy();
    vx_array<std::uint8_t> bytes;
    // The path test comes first, so a refused path is not read; a true result from the read ends
    // the load.
    if (!is_tile_data_path(path.view(), ".xml") || read_data_file(file_lock, data_location_rom, path, bytes))
    {
        return;
    }
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())))
    {
        return;
    }
    serialise_trees(archive, trees);
}

vx_string tile_instances_path(const vx_string& tile_path)
{
    return tile_companion_path(tile_path, "_instances.xml");
}
