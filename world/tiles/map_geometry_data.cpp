/*
 * Moves a tile's map layers between file bytes, memory and the deferred resource manager. One
 * serialise routine walks the layers for both directions, so loading and writing share a single
 * definition of the format. Loading empties the layers, reads the whole file into memory and then
 * fills them from it; writing checks the list lengths before it produces a byte. The two upload
 * functions each pack one layer into vertex and index data, and leave the handle alone when there
 * is nothing to draw.
 */
#include "world/tiles/map_geometry_data.h"

#include "engine/core/data_file.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "engine/serialise/vx_binary_stream.h"
#include "world/tiles/c_scene_tile_definition.h"

#include <cstring>
#include <span>

namespace
{

constexpr std::uint32_t map_colour_white = 0xFFFFFFFF;

// u16 count, then item(entry) per entry. Reading empties the list first and makes as many
// entries as the count gives (at most 32768); once the input has run out nothing more is read,
// so the entries beyond it and every later count stay zero.
template <typename T, typename Item>
void serialise_items(vx_binary_stream& stream, vx_ring_array<T>& list, Item&& item)
{
    if (stream.is_writing())
    {
        const std::uint32_t count = stream.serialise_count(list.size());
        for (std::uint32_t i = 0; i < count; ++i)
        {
            item(list.at(i));
        }
        return;
    }
    list.destroy();
    const std::uint32_t count = stream.overrun() ? 0 : stream.serialise_count(0);
    list.set_capacity(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        T& entry = list.emplace_back();
        if (!stream.overrun())
        {
            item(entry);
        }
    }
}

} // namespace

// The order of these calls is the file format: moving a list or a member shifts every byte after
// it, and existing files would read as wrong data.
void map_geometry_data::serialise(vx_binary_stream& stream)
{
    for (map_geometry_mesh& area : areas)
    {
        serialise_items(stream, area.vertices, [&](vx_vec3& v) { stream.serialise_value(v); });
        serialise_items(stream, area.indices, [&](std::uint16_t& i) { stream.serialise_value(i); });
    }
    for (vx_ring_array<map_geometry_contour_vertex>& contour : contours)
    {
        serialise_items(stream, contour,
                        [&](map_geometry_contour_vertex& v)
                        {
                            stream.serialise_value(v.pos);
                            stream.serialise_value(v.uv);
                        });
    }
}

void map_geometry_data::load(vx_fair_mutex& file_lock, const vx_string& path)
{
    // Emptied before the path is checked, so a rejected path or a failed read cannot leave the
    // layers of an earlier load behind.
    for (map_geometry_mesh& area : areas)
    {
        area.vertices.destroy();
        area.indices.destroy();
    }
    for (vx_ring_array<map_geometry_contour_vertex>& contour : contours)
    {
        contour.destroy();
    }
    vx_array<std::uint8_t> bytes;
    // A true result from read_data_file ends the load, just as a rejected path does.
    if (!is_tile_data_path(path.view(), ".bin") || read_data_file(file_lock, data_location_rom, path, bytes))
    {
        return;
    }
    // The stream reads from a view of bytes, which therefore has to stay alive and unchanged until
    // serialise returns.
    vx_binary_stream stream(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    serialise(stream);
}

bool map_geometry_data::fits_file() const
{
    for (const map_geometry_mesh& area : areas)
    {
        if (area.vertices.size() > map_geometry_list_max || area.indices.size() > map_geometry_list_max)
        {
            return false;
        }
    }
    for (const vx_ring_array<map_geometry_contour_vertex>& contour : contours)
    {
        if (contour.size() > map_geometry_list_max)
        {
            return false;
        }
    }
    return true;
}

bool map_geometry_data::write_file_bytes(std::vector<std::uint8_t>& out)
{
    if (!fits_file())
    {
        return false;
    }
    // Built in a local buffer and moved to out only after the overrun check, so out keeps its old
    // contents on either failure.
    std::vector<std::uint8_t> bytes;
    vx_binary_stream stream(vx_binary_output{bytes});
    serialise(stream);
    if (stream.overrun())
    {
        return false;
    }
    out = std::move(bytes);
    return true;
}

vx_string map_geometry_path(const vx_string& tile_path)
{
    return tile_companion_path(tile_path, "_map_geometry.bin");
}

void map_geometry_upload_mesh(const map_geometry_mesh& layer, c_resource_manager_deferred& resources,
                              c_resource_handle& handle)
{
    if (layer.vertices.empty() || layer.indices.empty())
    {
        return;
    }
    vx_geometry_data<16> data(layer.vertices.size(), layer.indices.size());
    for (std::uint32_t i = 0; i < layer.vertices.size(); ++i)
    {
        std::uint8_t* vertex = data.vertex_bytes.data() + std::size_t{i} * 16;
        // Bytes 0 to 11 of a vertex take the position and bytes 12 to 15 the colour, which fills
        // the 16-byte stride.
        std::memcpy(vertex, &layer.vertices.at(i), sizeof(vx_vec3));
        std::memcpy(vertex + 12, &map_colour_white, 4);
    }
    for (std::uint32_t i = 0; i < layer.indices.size(); ++i)
    {
        data.indices()[i] = layer.indices.at(i);
    }
    resources.create_geometry(handle);
    resources.queue_update_geometry(handle, data);
}

void map_geometry_upload_contours(const vx_ring_array<map_geometry_contour_vertex>& layer,
                                  c_resource_manager_deferred& resources, c_resource_handle& handle)
{
    // Whole quads only: 10 vertices give 2 quads, so 8 vertices and 12 indices are uploaded and
    // the last 2 vertices are left out.
    const std::uint32_t quads = layer.size() / 4;
    if (quads == 0)
    {
        return;
    }
    vx_geometry_data<24> data(quads * 4, quads * 6);
    for (std::uint32_t i = 0; i < quads * 4; ++i)
    {
        const map_geometry_contour_vertex& source = layer.at(i);
        std::uint8_t* vertex = data.vertex_bytes.data() + std::size_t{i} * 24;
        std::memcpy(vertex, &source.pos, sizeof(vx_vec3));
        std::memcpy(vertex + 12, &map_colour_white, 4);
        std::memcpy(vertex + 16, &source.uv, sizeof(vx_vec2));
    }
    data.fill_quad_indices(quads);
    resources.create_geometry(handle);
    resources.queue_update_geometry(handle, data);
}
