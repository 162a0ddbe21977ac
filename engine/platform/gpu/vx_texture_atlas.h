#pragma once
// vx_texture_atlas: one texture of sprites. An atlas file names the texture and lists named
// rectangles in it, each edge a fraction of the texture size:
//
//   <atlas name="graphics/ui/boxes/box_icon.txtr" width="256" height="256">
//       <regions>
//           <region name="corner" l="0" r="0.25" b="0" t="0.25"/>
//       </regions>
//   </atlas>
//
// Missing attributes read as empty text or 0; a missing "regions" element gives no regions. Reading
// the file never loads the texture: whoever draws the atlas requests it by the atlas name and keeps
// it in `texture`.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_xml_document.h"

#include <cstdint>

class vx_resource_texture;

struct vx_texture_atlas_region
{
    vx_string name;
    float l = 0.0f;
    float r = 0.0f;
    float b = 0.0f;
    float t = 0.0f;

    // Reads or writes one "region" element.
    void serialise(vx_xml_document& document, vx_xml_node* element);
};

struct vx_texture_atlas
{
    // The texture's path.
    vx_string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Not owned: set and released by the atlas's user.
    vx_resource_texture* texture = nullptr;
    vx_ring_array<vx_texture_atlas_region> regions;

    // Clears the atlas to an empty name, 1 x 1 and no regions, then reads the file below "rom/".
    // A file that cannot be read or parsed leaves it cleared. The texture is not touched.
    void load(vx_fair_mutex& file_lock, vx_string path);

    // Reads or writes the attributes of the "atlas" element and its regions.
    void serialise(vx_xml_document& document, vx_xml_node* element);
};

// "regions" with one "region" element per entry. Reading appends to what the list holds; each new
// region starts with an empty name and all edges 0.
void serialise_atlas_regions(vx_xml_document& document, vx_xml_node* parent,
                             vx_ring_array<vx_texture_atlas_region>& regions);

// Reads the atlas file below "rom/" under the file lock into the atlas. True when the file was read
// and parsed (also when it has no "atlas" element: the atlas is then unchanged).
bool texture_atlas_load_file(vx_fair_mutex& file_lock, vx_string path, vx_texture_atlas& atlas);
