/*
 * Turns the components found in one cube of voxels into vertex and index buffers, either for
 * normal drawing or to show damage. Both entry points fill a chunk_mesher and call run, which
 * gathers the components and passes each one once to mesh_component. From there surfaces go to
 * mesh_surface or mesh_sign_face, and the component's own mesh goes to mesh_own. All three append
 * through buffer_for, so geometry keeps filling the last buffer until the vertex limit forces a
 * new one. The output, the log and the optional counters are shared by the whole run.
 */
#include "vehicle/bodies/body_chunk_meshing.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/component_surface_cover.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Shapes whose vertices 0-7, or 0-5, keep their own colour in the alternate view; one bit per shape.
constexpr std::array<std::uint8_t, 67> alternate_own_colour_rows = []
{
    // Each entry is a count of leading vertices, so the lookup is a plain vertex < count. Shapes
    // 0, 3, 4 and 5 are in neither list and stay at zero; 3, 4 and 5 are settled before the table
    // is read.
    std::array<std::uint8_t, 67> rows{};
    // 8: vertices 0-7 keep their colour; 6: vertices 0-5.
    for (const int shape :
         {1,  6,  9,  11, 13, 14, 15, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 33,
          35, 36, 37, 39, 40, 41, 43, 44, 45, 48, 52, 53, 55, 56, 57, 59, 60, 61, 63, 64, 65})
        rows[shape] = 8;
    for (const int shape : {2, 7, 8, 10, 12, 16, 20, 28, 32, 34, 38, 42, 46, 47, 49, 50, 51, 54, 58, 62, 66})
        rows[shape] = 6;
    return rows;
}();

constexpr float voxel_metres = 0.25f;
constexpr std::uint32_t sign_cells = 9;

std::uint32_t colour_word(const vx_color& colour)
{
    return static_cast<std::uint32_t>(colour.r) | (static_cast<std::uint32_t>(colour.g) << 8) |
           (static_cast<std::uint32_t>(colour.b) << 16) | (static_cast<std::uint32_t>(colour.a) << 24);
}

// The lower bounds are inclusive and the upper ones exclusive, so neighbouring chunks never share
// a voxel: with key.x at 16, x from 16 to 31 is inside and 32 belongs to the next chunk.
bool in_chunk(const vx_vec3i& voxel, const vx_vec3i& key)
{
    return voxel.x >= key.x && voxel.x < key.x + body_chunk_size && voxel.y >= key.y &&
           voxel.y < key.y + body_chunk_size && voxel.z >= key.z && voxel.z < key.z + body_chunk_size;
}

// One mesher run: the chunk, the kind and where the geometry goes.
struct chunk_mesher
{
    const c_scene_vehicle_body& body;
    vx_vec3i key;
    bool damage = false;
    bool alternate = false;
    body_chunk_output& out;
    rate_limited_log* log = nullptr;
    body_chunk_mesh_stats* stats = nullptr;

    // The buffer to append to, a fresh one when `first` more vertices in the first part (or
    // `total` more in the three parts) would pass the limit.
    c_vehicle_chunk_mesh_set& buffer_for(std::uint32_t first, std::uint32_t total)
    {
        if (!out.buffers.empty())
        {
            // Only the last buffer is tried; earlier ones are not topped up. If it holds 65,530
            // vertices, one more quad just fits and the next opens a new buffer.
            c_vehicle_chunk_mesh_set& last = out.buffers.back();
            if (last.parts[0].vertices.size() + first <= vehicle_chunk_vertex_limit &&
                last.total_vertices() + total <= vehicle_chunk_vertex_limit)
                return last;
        }
        return out.buffers.push_back({});
    }

    void run();
    void mesh_component(c_scene_vehicle_component_base& component);
    void mesh_surface(c_scene_vehicle_component_base& component, const c_definition_surface& surface,
                      std::uint32_t surface_index, const vx_mat3& turn, const vx_vec3& offset);
    void mesh_sign_face(const c_scene_vehicle_component_sign& sign, const vx_mat3& turn,
                        const vx_vec3& offset);
    void mesh_own(c_scene_vehicle_component_base& component);
};

void chunk_mesher::run()
{
    vx_ring_array<c_vehicle_voxel*> voxels;
    body.component_voxels.query_box(voxels, key,
                                    key + vx_vec3i(body_chunk_size, body_chunk_size, body_chunk_size));
    std::vector<c_scene_vehicle_component_base*> components;
    for (c_vehicle_voxel* voxel : voxels)
    {
        if (voxel == nullptr || voxel->component == nullptr)
            continue;
        // The damage mesher takes only damaged components: the rest are left before the sort.
        if (damage && voxel->component->damage <= voxel->component->damage_tolerance)
            continue;
        components.push_back(voxel->component);
    }
    // A component filling several voxels is listed once for each. Sorting by address brings the
    // repeats together, so comparing with the previous entry is enough to mesh it once. The order
    // within the buffers therefore follows addresses, not positions.
    std::sort(components.begin(), components.end());
    c_scene_vehicle_component_base* previous = nullptr;
    for (c_scene_vehicle_component_base* component : components)
    {
        if (component == previous)
            continue;
        previous = component;
        if (component->definition != nullptr)
            mesh_component(*component);
    }
}

void chunk_mesher::mesh_component(c_scene_vehicle_component_base& component)
{
    const vx_mat3 turn = component.orientation.to_mat3();
    const vx_vec3i& p = component.voxel_position;
    const vx_vec3 offset(voxel_metres * static_cast<float>(p.x), voxel_metres * static_cast<float>(p.y),
                         voxel_metres * static_cast<float>(p.z));
    const c_scene_vehicle_component_sign* sign = component.as_sign();
    // Bit 1 mirrors y, which moves the pixel quad of mesh_sign_face to the opposite side, so the
    // surface it replaces changes from orientation 2 to 3.
    const std::int32_t sign_face = (component.definition->mirror_flags & 2u) != 0 ? 3 : 2;
    std::uint32_t index = 0;
    for (const vx_owned_ptr<c_definition_surface>& surface : component.definition->surfaces)
    {
        // Counted before the skips below because surface_colors is indexed by a surface's place in
        // the definition; counting only meshed surfaces would shift the paint.
        const std::uint32_t surface_index = index++;
        if (!surface || (!damage && surface->shape == 0))
            continue;
        // The test uses the surface's own voxel, so a component crossing a border is split between
        // chunks. Its own mesh is not split and goes only to the chunk holding its voxel_position.
        if (!in_chunk(component.orientation * surface->position + p, key))
            continue;
        if (sign != nullptr && surface->orientation == sign_face)
        {
            mesh_sign_face(*sign, turn, offset);
            if (stats != nullptr)
                ++stats->sign_faces;
            continue;
        }
        mesh_surface(component, *surface, surface_index, turn, offset);
    }
    if (in_chunk(p, key))
        mesh_own(component);
}

void chunk_mesher::mesh_surface(c_scene_vehicle_component_base& component,
                                const c_definition_surface& surface, std::uint32_t surface_index,
                                const vx_mat3& turn, const vx_vec3& offset)
{
    // The voxel in front of the surface. The step is added before the rotation so that it turns
    // with the component: unrotated at (4,0,0), position (1,0,0) and step (0,1,0) give (5,1,0).
    const vx_vec3i faced = component.orientation * (surface.position + face_direction(surface.orientation)) +
                           component.voxel_position;
    const c_scene_vehicle_component_base* other = body.get_component_at_voxel(faced);
    if (other != nullptr && other != &component && component_surface_is_covered(surface, component, *other))
        return;
    const block_mesh_buffers& mesh = surface.meshes[!damage && alternate ? 1 : 0];
    const std::uint32_t count = mesh.vertices.size();
    // Leaving before buffer_for keeps an empty surface from opening an empty buffer.
    if (count == 0 || mesh.indices.empty())
        return;
    if (stats != nullptr)
        ++stats->surfaces;
    c_vehicle_chunk_mesh_part& part = buffer_for(count, count).parts[0];
    // Must be read before the loop appends. The mesh's indices count from zero, so with 120
    // vertices already present index 3 becomes 123.
    const std::uint32_t base = part.vertices.size();
    const bool painted = surface_index < component.surface_colors.size();
    const std::uint32_t paint = painted ? component.surface_colors.data()[surface_index] : 0;
    const std::uint32_t level = std::min<std::uint32_t>(component.damage, 255);
    for (std::uint32_t j = 0; j < count; ++j)
    {
        const vx_vf_pos_clr_normal& source = mesh.vertices.at(j);
        vx_vf_pos_clr_normal& vertex = part.vertices.push_back({});
        vertex.position = turn * source.position + offset;
        vertex.normal = turn * source.normal;
        vertex.colour = source.colour;
        // Damage replaces the lowest byte and ignores paint: a damage of 300 is capped at 255 and
        // turns 0x80402010 into 0x804020FF.
        if (damage)
            vertex.colour = (source.colour & 0xFFFFFF00u) | level;
        else if (painted && !body_surface_vertex_keeps_colour(surface.shape, j, alternate))
            vertex.colour = paint;
    }
    for (const std::uint16_t index : mesh.indices)
    {
        if (index >= count)
            continue;
        part.indices.push_back(static_cast<std::uint16_t>(base + index));
    }
}

void chunk_mesher::mesh_sign_face(const c_scene_vehicle_component_sign& sign, const vx_mat3& turn,
                                  const vx_vec3& offset)
{
    const std::uint8_t mirror = sign.definition->mirror_flags;
    const float mx = (mirror & 1u) != 0 ? -1.0f : 1.0f;
    const float my = (mirror & 2u) != 0 ? -1.0f : 1.0f;
    const float mz = (mirror & 4u) != 0 ? -1.0f : 1.0f;
    const bool parity = sign.definition->mirror_parity != 0;
    // Nine cells of 1/36 m span one 0.25 m voxel, and subtracting 0.125 centres them: column 0
    // starts at -0.125 and column 8 ends at 0.125.
    const float s = 1.0f / 36.0f;
    const vx_vec3 normal = turn * vx_vec3(0.0f, my, 0.0f);
    for (std::uint32_t r = 0; r < sign_cells; ++r)
    {
        for (std::uint32_t c = 0; c < sign_cells; ++c)
        {
            // Asked for per cell, so a face may run on into a new buffer while each quad stays
            // whole. Cells share no vertices, which keeps each colour flat.
            c_vehicle_chunk_mesh_part& part = buffer_for(4, 4).parts[0];
            const auto b = static_cast<std::uint16_t>(part.vertices.size());
            const std::uint32_t word = colour_word(sign.face_colours[c + sign_cells * r]);
            const float x0 = mx * (static_cast<float>(c) * s - 0.125f);
            const float x1 = mx * (static_cast<float>(c + 1) * s - 0.125f);
            const float z0 = mz * (static_cast<float>(r) * s - 0.125f);
            const float z1 = mz * (static_cast<float>(r + 1) * s - 0.125f);
            for (const vx_vec3& corner : {vx_vec3(x0, my * 0.125f, z0), vx_vec3(x0, my * 0.125f, z1),
                                          vx_vec3(x1, my * 0.125f, z1), vx_vec3(x1, my * 0.125f, z0)})
                part.vertices.push_back({turn * corner + offset, word, normal});
            // The two orders wind the same quad in opposite directions. The choice comes from the
            // definition's mirror_parity and is not worked out from the three mirror bits.
            const std::array<std::uint16_t, 6> plain = {0, 2, 1, 2, 0, 3};
            const std::array<std::uint16_t, 6> flipped = {0, 1, 2, 2, 3, 0};
            for (const std::uint16_t i : parity ? flipped : plain)
                part.indices.push_back(static_cast<std::uint16_t>(b + i));
        }
    }
}

void chunk_mesher::mesh_own(c_scene_vehicle_component_base& component)
{
    const bool alternative = !damage && alternate;
    if (component.get_definition_value(alternative) == 0)
        return;
    // The mesh is built in a scratch set first, because its size must be known before it can be
    // refused or placed whole in one buffer.
    c_vehicle_chunk_mesh_set own;
    component.append_chunk_mesh(own, alternative);
    const std::uint32_t total = own.total_vertices();
    if (total == 0)
        return;
    if (total > vehicle_chunk_vertex_limit)
    {
        if (stats != nullptr)
            ++stats->skipped_meshes;
        if (log != nullptr)
            log->write("body_chunk_mesh_limit", "body chunk: a component mesh of " + std::to_string(total) +
                                                    " vertices passes 65534 and is left out");
        return;
    }
    c_vehicle_chunk_mesh_set& buffer = buffer_for(own.parts[0].vertices.size(), total);
    for (std::uint32_t p = 0; p < vehicle_chunk_mesh_parts; ++p)
    {
        c_vehicle_chunk_mesh_part& source = own.parts[p];
        c_vehicle_chunk_mesh_part& part = buffer.parts[p];
        const std::uint32_t base = part.vertices.size();
        const std::uint32_t count = source.vertices.size();
        for (const vx_vf_pos_clr_normal& vertex : source.vertices)
        {
            // Copied without the turn and offset that mesh_surface applies, so the positions are
            // taken as already placed in the body.
            vx_vf_pos_clr_normal& added = part.vertices.push_back(vertex);
            if (damage)
                added.colour = (vertex.colour & 0xFFFFFF00u) | std::min<std::uint32_t>(component.damage, 255);
        }
        // Testing i + 2 against the size, rather than i against size - 2, avoids unsigned wrap on
        // an empty list and leaves a trailing one or two indices unread.
        for (std::uint32_t i = 0; i + 2 < source.indices.size(); i += 3)
        {
            const std::uint16_t a = source.indices.at(i);
            const std::uint16_t b = source.indices.at(i + 1);
            const std::uint16_t c = source.indices.at(i + 2);
            if (a >= count || b >= count || c >= count)
            {
                if (stats != nullptr)
                    ++stats->dropped_triangles;
                continue;
            }
            for (const std::uint16_t index : {a, b, c})
                part.indices.push_back(static_cast<std::uint16_t>(base + index));
        }
    }
}

} // namespace

bool body_surface_vertex_keeps_colour(std::int32_t shape, std::uint32_t vertex, bool alternate)
{
    if (shape < 0 || shape > 66)
        return false;
    if (shape == 3)
        return true;
    // Vertices 8 to 11 keep their colour in both views, later ones only in the alternate view:
    // vertex 12 is painted in the plain view.
    if (shape == 4 || shape == 5)
        return vertex >= 8 && (alternate || vertex <= 11);
    if (!alternate)
        return false;
    // Reached only in the alternate view. Shape 1 keeps vertex 7 and paints vertex 8; shape 2
    // keeps vertex 5 and paints vertex 6.
    const std::uint8_t row = alternate_own_colour_rows[static_cast<std::size_t>(shape)];
    return row != 0 && vertex < row;
}

void mesh_block_chunk(const c_scene_vehicle_body& body, const vx_vec3i& key, bool alternate,
                      body_chunk_output& out, rate_limited_log* log, body_chunk_mesh_stats* stats)
{
    // The members are filled by position, so their declaration order matters: swapping the two
    // adjacent bools in chunk_mesher would still compile but exchange the modes.
    chunk_mesher mesher{body, key, false, alternate, out, log, stats};
    mesher.run();
}

void mesh_damage_chunk(const c_scene_vehicle_body& body, const vx_vec3i& key, body_chunk_output& out,
                       rate_limited_log* log, body_chunk_mesh_stats* stats)
{
    chunk_mesher mesher{body, key, true, false, out, log, stats};
    mesher.run();
}
