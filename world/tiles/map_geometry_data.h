#pragma once
// map_geometry_data: the layers a tile draws on the map screen, read from the tile's
// "<name>_map_geometry.bin" below "rom/": 11 area layers (fill, grass, sand, holes, snow, gravel,
// rock, shallows 0 to 3) and 10 contour layers, positions in metres relative to the tile.
//
// The file is the binary stream alone, little-endian, without header: per area layer a u16 vertex
// count, the vertices (three f32 each), a u16 index count and the indices (u16); per contour layer
// a u16 count and the vertices (position three f32, uv two f32). A count of 0 or above 32768 reads
// an empty list; items the bytes do not reach stay zero.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>
#include <vector>

struct c_resource_handle;
class c_resource_manager_deferred;
class vx_binary_stream;

struct map_geometry_mesh
{
    vx_ring_array<vx_vec3> vertices;
    vx_ring_array<std::uint16_t> indices;
};

struct map_geometry_contour_vertex
{
    vx_vec3 pos;
    vx_vec2 uv;
};

inline constexpr std::uint32_t map_geometry_area_layer_count = 11;
inline constexpr std::uint32_t map_geometry_contour_layer_count = 10;
// Most entries a list of the file holds.
inline constexpr std::uint32_t map_geometry_list_max = 32768;

struct map_geometry_data
{
    // Fill, grass, sand, holes, snow, gravel, rock, shallows 0 to 3.
    std::array<map_geometry_mesh, map_geometry_area_layer_count> areas;
    std::array<vx_ring_array<map_geometry_contour_vertex>, map_geometry_contour_layer_count> contours;

    // The 21 layers in file order, in the stream's direction. A writing stream must only be given
    // data that fits (see fits_file).
    void serialise(vx_binary_stream& stream);
    // Reads the file below "rom/" (a path that is not "data/tiles/....bin" reads as missing); a
    // missing file leaves every layer empty. The layers are emptied first.
    void load(vx_fair_mutex& file_lock, const vx_string& path);
    // True when no list holds more than 32768 entries.
    [[nodiscard]] bool fits_file() const;
    // The file's bytes; false, writing nothing, when a list is too long for its u16 count.
    [[nodiscard]] bool write_file_bytes(std::vector<std::uint8_t>& out);
};

// "data/tiles/x.xml" -> "data/tiles/x_map_geometry.bin" (the path is cut before its last '.').
[[nodiscard]] vx_string map_geometry_path(const vx_string& tile_path);

// An area layer with vertices and indices becomes a geometry of 16-byte vertices (position and the
// colour 0xFFFFFFFF) and its indices, created and filled through the deferred manager; otherwise
// nothing is made.
void map_geometry_upload_mesh(const map_geometry_mesh& layer, c_resource_manager_deferred& resources,
                              c_resource_handle& handle);
// A contour layer of at least 4 vertices becomes quads of its first 4n vertices (24-byte vertices:
// position, colour 0xFFFFFFFF, uv), two triangles each; otherwise nothing is made.
void map_geometry_upload_contours(const vx_ring_array<map_geometry_contour_vertex>& layer,
                                  c_resource_manager_deferred& resources, c_resource_handle& handle);
