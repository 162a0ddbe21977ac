/*
 * Moves a sprite atlas between XML and memory, with the same functions for reading and writing. A
 * load clears the atlas, parses the file and looks for the "atlas" element under the root. From
 * there the atlas handles its own attributes and passes its region list on, down to the edges of
 * each region.
 */
#include "engine/platform/gpu/vx_texture_atlas.h"

#include "engine/core/data_file.h"

#include <utility>

void vx_texture_atlas_region::serialise(vx_xml_document& document, vx_xml_node* element)
{
    document.serialise_attr_string(element, "name", name, "");
    document.serialise_attr_float(element, "l", l, 0.0f);
    document.serialise_attr_float(element, "r", r, 0.0f);
    document.serialise_attr_float(element, "b", b, 0.0f);
    document.serialise_attr_float(element, "t", t, 0.0f);
}

void vx_texture_atlas::serialise(vx_xml_document& document, vx_xml_node* element)
{
    document.serialise_attr_string(element, "name", name, "");
    document.serialise_attr_u32(element, "width", width, 0);
    document.serialise_attr_u32(element, "height", height, 0);
    serialise_atlas_regions(document, element, regions);
}

void vx_texture_atlas::load(vx_fair_mutex& file_lock, vx_string path)
{
    name.clear();
    // 1 x 1 lasts only when no "atlas" element is read: an element without these attributes sets
    // both to 0.
    width = 1;
    height = 1;
    // Reading appends regions, so without this a second load would keep the first file's regions
    // ahead of the new ones.
    regions.destroy();
    // A file that does not read or parse leaves the atlas as cleared here.
    (void)texture_atlas_load_file(file_lock, std::move(path), *this);
}

void serialise_atlas_regions(vx_xml_document& document, vx_xml_node* parent,
                             vx_ring_array<vx_texture_atlas_region>& regions)
{
    document.serialise_list(parent, "regions", "region", regions,
                            [&](vx_texture_atlas_region& region, vx_xml_node* element)
                            { region.serialise(document, element); });
}

bool texture_atlas_load_file(vx_fair_mutex& file_lock, vx_string path, vx_texture_atlas& atlas)
{
    vx_xml_document document(false);
    if (!document.load_file(file_lock, data_location_rom, std::move(path)))
    {
        return false;
    }
    document.serialise_elem(document.root(), "atlas",
                            [&](vx_xml_node* element) { atlas.serialise(document, element); });
    return true;
}
