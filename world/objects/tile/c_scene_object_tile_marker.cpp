/*
 * Reads and writes a marker in its tile file and archive forms, and finds the label texts for its
 * numbers. Both forms handle the common keys first, because marker_type decides which further key
 * table applies. When a table is skipped on a read, its fields are reset, so an object read again
 * as another kind keeps nothing stale from that table; a write leaves them alone.
 */
#include "world/objects/tile/c_scene_object_tile_marker.h"

#include "engine/serialise/vx_archive.h"

namespace
{

using marker = c_scene_object_tile_marker;

const tile_key<marker> common_keys[] = {
    {"marker_type", &marker::marker_type},
    {"is_in_ocean", &marker::is_in_ocean},
    {"string_data", &marker::string_data},
    {"icon", &marker::icon},
};
const tile_key<marker> loot_keys[] = {
    {"loot_type", &marker::loot_type},
};
const tile_key<marker> fuel_keys[] = {
    {"fluid_type", &marker::fluid_type, {1.0f, 0.0f, 0.0f, 0.0f}},
    {"fluid_is_sell", &marker::fluid_is_sell},
};

// Searches by value because the numbers have gaps and cannot serve as an index: kind 11 sits at
// position 5, and kind 10 has no entry and gives an empty view.
template <std::size_t N>
std::string_view label_of(const std::array<tile_marker_label, N>& labels, std::uint32_t value)
{
    for (const tile_marker_label& label : labels)
    {
        if (label.value == value)
        {
            return label.text;
        }
    }
    return {};
}

} // namespace

std::string_view c_scene_object_tile_marker::kind_label(std::uint32_t kind)
{
    return label_of(kind_labels, kind);
}

std::string_view c_scene_object_tile_marker::icon_label(std::uint32_t icon)
{
    return label_of(icon_labels, icon);
}

void c_scene_object_tile_marker::sync_tile_xml(vx_xml_document& document, vx_xml_node* node)
{
    sync_base_xml(document, node);
    tile_sync_keys<marker>(document, node, *this, common_keys);
    if (marker_type == kind_loot)
    {
        tile_sync_keys<marker>(document, node, *this, loot_keys);
    }
    else if (!document.is_writing())
    {
        loot_type = 0;
    }
    if (marker_type == kind_fuel_purchase)
    {
        tile_sync_keys<marker>(document, node, *this, fuel_keys);
    }
    else if (!document.is_writing())
    {
        fluid_type = fluid_diesel;
        fluid_is_sell = false;
    }
}

// Unlike the tile form, a read here neither binds nor resets fluid_type and fluid_is_sell; they
// keep the values they had.
void c_scene_object_tile_marker::serialise_xml(vx_archive& archive, vx_xml_node* node)
{
    c_scene_object::serialise_xml(archive, node);
    tile_archive_keys<marker>(archive, node, *this, common_keys);
    if (marker_type == kind_loot)
    {
        tile_archive_keys<marker>(archive, node, *this, loot_keys);
    }
    else if (!archive.is_writing())
    {
        loot_type = 0;
    }
}
