/*
 * Loads a component's mesh file into CPU arrays, recolours its key colours, checks its index
 * ranges and queues one GPU geometry for the whole file. load drives the work: it releases the old
 * contents, takes over the file's arrays, and then tests the geometry and the sub-mesh ranges
 * against them. The ray test and the recoloured append read those CPU arrays and never the
 * geometry, so both work without a resource manager. Freeing has two levels: destruct drops the
 * arrays, and release also queues the geometry for destruction.
 */
#include "definitions/c_component_mesh.h"

#include "definitions/geometry/mesh_data_queries.h"
#include "engine/core/math/vx_vec.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/mesh_file.h"

#include <cstring>
#include <limits>
#include <string>

namespace
{

std::uint32_t packed(const std::array<std::uint8_t, 4>& colour)
{
    std::uint32_t value = 0;
    // Copying the bytes keeps their memory order, so the value compares directly with a vertex
    // colour on any byte order. On a little-endian machine {255, 100, 49, 255} becomes 0xFF3164FF.
    std::memcpy(&value, colour.data(), sizeof value);
    return value;
}

void report(vx_log_output* log, const vx_string& file_name, const char* what)
{
    if (log != nullptr)
    {
        log->write(
            (std::string("[WARNING] Component mesh ") + file_name.c_str() + ": " + what + "\n").c_str());
    }
}

// Whether the range lies inside the index block and every index in it addresses a vertex.
bool range_valid(const vx_array<std::uint16_t>& indices, std::uint32_t first, std::uint32_t count,
                 std::uint32_t vertex_count)
{
    // The sum is taken in 64 bits because first 0xFFFFFFFF plus count 2 would wrap to 1 in 32 bits
    // and pass. With 6 indices, first 4 and count 2 fit while count 3 does not. Once this test has
    // passed, the 32-bit sum in the loop below cannot wrap.
    if (std::uint64_t{first} + count > indices.size())
    {
        return false;
    }
    for (std::uint32_t i = first; i < first + count; ++i)
    {
        if (indices.at(i) >= vertex_count)
        {
            return false;
        }
    }
    return true;
}

} // namespace

void colour_swap::clear()
{
    // Key and replacement are equal after this, so a cleared swap changes no colour.
    key.fill(0xFF);
    replacement.fill(0xFF);
}

void colour_swap::set(std::array<std::uint8_t, 4> key_colour, std::array<std::uint8_t, 4> replacement_colour)
{
    key = key_colour;
    replacement = replacement_colour;
}

c_component_mesh::c_component_mesh()
{
    construct();
}

c_component_mesh::~c_component_mesh()
{
    release();
}

void c_component_mesh::construct()
{
    destruct();
    loaded = false;
    resource_manager = nullptr;
    for (colour_swap& swap : colour_swaps)
    {
        swap.clear();
    }
    // Only this swap alters a colour at load. The next two map green and blue to themselves, so
    // those keys stay in the vertices as they are.
    colour_swaps[0].set({255, 100, 49, 255}, {255, 0, 0, 255});
    colour_swaps[1].set({0, 255, 0, 255}, {0, 255, 0, 255});
    colour_swaps[2].set({0, 0, 255, 255}, {0, 0, 255, 255});
}

void c_component_mesh::release()
{
    destruct();
    // Uses the manager stored in the geometry and not resource_manager, which names the one given
    // to the last load and need not be the one that made this geometry.
    if (!geometry.empty() && geometry.manager != nullptr)
    {
        geometry.manager->queue_destroy_object(geometry);
    }
    loaded = false;
}

void c_component_mesh::destruct()
{
    // Leaves the geometry, the loaded flag and the colour swaps alone; release is the call that
    // deals with the first two.
    indices.destroy();
    vertices.destroy();
    for (vx_ring_array<component_sub_mesh>& layer : layers)
    {
        layer.destroy();
    }
}

void c_component_mesh::load(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                            vx_string file_name, vx_log_output* log)
{
    // Has to come before anything is read, since the sub-mesh ranges are appended to the layers
    // below and would otherwise mix with those of the previous file.
    release();
    resource_manager = resources;
    mesh_file file;
    // A true result from mesh_file_read means that the read failed. Both cases return with the
    // mesh empty and nothing logged.
    if (file_name.is_empty() || mesh_file_read(file, file_lock, file_name))
    {
        return;
    }
    // Says only that the file was read. The mesh may still end up without vertices or geometry, so
    // callers that need the geometry should ask has_geometry.
    loaded = true;

    if (!file.vertex_arrays.empty())
    {
        mesh_file_vertex_array& first = file.vertex_arrays.at(0);
        if (first.format_tag == mesh_file_vertex_format_tag)
        {
            vertices = std::move(first.vertices);
            for (vx_vf_pos_clr_normal& vertex : vertices)
            {
                for (const colour_swap& swap : colour_swaps)
                {
                    if (vertex.colour == packed(swap.key))
                    {
                        vertex.colour = packed(swap.replacement);
                        // The first matching swap wins, and the new colour is not compared with
                        // the remaining keys, so one swap cannot feed another.
                        break;
                    }
                }
            }
        }
        else
        {
            // The vertices stay empty, so if the file has indices the check below fails as well
            // and a second message follows.
            report(log, file_name, "first vertex array is not in the 28-byte layout; no vertices loaded");
        }
    }
    indices = std::move(file.indices);

    // The whole block is tested, not only the parts used by sub-meshes, because the geometry
    // uploads all of it.
    const bool indices_address_vertices = range_valid(indices, 0, indices.size(), vertices.size());
    if (!indices_address_vertices)
    {
        report(log, file_name, "indices address past the vertices; no geometry made");
    }
    if (resources != nullptr && !indices.empty() && !vertices.empty() && indices_address_vertices)
    {
        resources->create_geometry(geometry);
        // One vertex takes 28 bytes and one index 2, so 100 vertices and 300 indices fill 2800 and
        // 600 bytes. The copies below rely on the vertex type having exactly that size.
        vx_geometry_data<28> data(vertices.size(), indices.size());
        std::memcpy(data.vertex_bytes.data(), vertices.data(), std::size_t{vertices.size()} * 28);
        std::memcpy(data.index_bytes.data(), indices.data(), std::size_t{indices.size()} * 2);
        resources->queue_update_geometry(geometry, data);
    }

    constexpr std::uint32_t entry_limit = std::numeric_limits<std::uint16_t>::max();
    for (const mesh_file_sub_mesh& sub_mesh : file.sub_meshes)
    {
        // Layers beyond the three kept are skipped without a message.
        if (sub_mesh.layer >= component_mesh_layer_count)
        {
            continue;
        }
        // The entries store 16-bit values: 65535 still fits, while a first index of 65536 would be
        // cut to 0 and draw the wrong triangles. The range is tested against the arrays moved in
        // above, so this loop has to run after those moves.
        if (sub_mesh.first_index > entry_limit || sub_mesh.index_count > entry_limit ||
            !range_valid(indices, sub_mesh.first_index, sub_mesh.index_count, vertices.size()))
        {
            report(log, file_name, "sub-mesh outside the index block or the vertices dropped");
            continue;
        }
        component_sub_mesh entry;
        entry.first_index = static_cast<std::uint16_t>(sub_mesh.first_index);
        entry.index_count = static_cast<std::uint16_t>(sub_mesh.index_count);
        // The bounds come from the file as given, widened to double; they are not computed from
        // the vertices.
        entry.bounds =
            vx_aabbd(vx_vec3d_from_vec3(sub_mesh.bounds_min), vx_vec3d_from_vec3(sub_mesh.bounds_max));
        layers[sub_mesh.layer].push_back(entry);
    }
}

bool c_component_mesh::raycast_first_hit(const vx_ray& ray, const vx_mat4d& placement, float& distance,
                                         bool reverse, std::uint32_t& tag) const
{
    // Tests the full index block and not the layers, so triangles of a skipped or dropped sub-mesh
    // can be hit too.
    return mesh_data_raycast_first_hit({indices.data(), indices.size()}, {vertices.data(), vertices.size()},
                                       ray, placement, distance, reverse, tag);
}

void c_component_mesh::append_recoloured(std::size_t layer, const vx_mat4& transform, bool reverse,
                                         const vx_color& slot0, const vx_color& slot1, const vx_color& slot2,
                                         vx_ring_array<vx_vf_pos_clr_normal>& out_vertices,
                                         vx_ring_array<std::uint16_t>& out_indices,
                                         rate_limited_log* log) const
{
    // Indexing the array below is not range-checked, so this test must come first.
    if (layer >= layers.size())
    {
        return;
    }
    mesh_append_recoloured({indices.data(), indices.size()}, {vertices.data(), vertices.size()},
                           layers[layer], transform, reverse, slot0, slot1, slot2, out_vertices, out_indices,
                           log);
}
