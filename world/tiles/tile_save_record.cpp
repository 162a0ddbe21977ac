// The tile grid's part of the save: "tiles" with the seed, the revealed and bought cells, the
// add-on path nodes and the workbench inventories.

#include "world/tiles/c_world_tiles.h"

namespace
{

// Items "tile" holding child "value" ("x", "y" = z); (0, 0) is an empty "tile". Binary: a count,
// then x and z as two i32 per cell.
void serialise_cell_list(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                         vx_ring_array<vx_vec2i>& list)
{
    archive.serialise_value_list(
        parent, list_name, "tile", list, vx_vec2i{},
        [](vx_xml_document& document, vx_xml_node* element, vx_vec2i& value, const vx_vec2i& entry_default)
        { document.serialise_elem_vec2i(element, "value", value, entry_default); });
}

} // namespace

void tile_inventory::serialise(vx_archive& archive, vx_xml_node* node)
{
    vx_vec2i cell{tile_key_x(key), tile_key_z(key)};
    archive.serialise_vec2i(node, "c", cell, {});
    key = make_tile_key(cell.x, cell.y);
    archive.serialise_u32(node, "c", item_count, 0);
    archive.serialise_u32(node, "u", second_count, 0);
    archive.serialise_float(node, "d", capacity, 0.0f);
    archive.serialise_float(node, "j", rate, 0.0f);
}

void c_world_tiles::serialise_tiles(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "seed", seed, 0);
    if (archive.is_writing())
    {
        vx_ring_array<vx_vec2i> cells = discovered_cells();
        serialise_cell_list(archive, node, "discovered_tiles", cells);
    }
    else
    {
        vx_ring_array<vx_vec2i> cells;
        serialise_cell_list(archive, node, "discovered_tiles", cells);
        for (const vx_vec2i& cell : cells)
            (void)discover_tile(cell.x, cell.y);
    }
    serialise_cell_list(archive, node, "purchased_tiles", purchased_tiles);
    archive.serialise_list(node, "addon_nodes", "node", addon_nodes);
    archive.serialise_child(node, "workbench",
                            [&](vx_xml_node* workbench)
                            { archive.serialise_list(workbench, "inventories", "i", tile_inventories); });
}
