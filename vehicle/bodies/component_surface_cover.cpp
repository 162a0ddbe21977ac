/*
 * Decides whether a component's surface is hidden by its neighbour. Surfaces are moved into the
 * body's voxel grid, the first surface of the neighbour that lies one voxel ahead and faces back
 * is picked, and the two shape numbers then settle the answer. Only pairs of partial shapes go on
 * to compare outlines corner by corner, in body metres.
 */
#include "vehicle/bodies/component_surface_cover.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "definitions/surface_mirror.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"

#include <array>

namespace
{

// These shapes are passed over as covering surfaces, and a surface that has one is itself not
// reported as covered.
bool is_skipped_shape(std::int32_t shape)
{
    return (shape >= 6 && shape <= 8) || (shape >= 21 && shape <= 66);
}

bool is_full_shape(std::int32_t shape)
{
    return shape == 1 || shape == 4 || shape == 5;
}

bool is_partial_shape(std::int32_t shape)
{
    return shape == 2 || (shape >= 9 && shape <= 20);
}

std::int32_t dot(const vx_vec3i& a, const vx_vec3i& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vx_vec3 to_body(const c_scene_vehicle_component_base& component, const vx_vec3& q)
{
    // The matrix is stored by columns, and voxel positions count 0.25 m: with no rotation, voxel
    // (4,0,0) and q (0.125,0,0) give x = 1.125.
    const vx_mat3i& r = component.orientation;
    const vx_vec3i& p = component.voxel_position;
    return vx_vec3(static_cast<float>(r.m[0]) * q.x + static_cast<float>(r.m[3]) * q.y +
                       static_cast<float>(r.m[6]) * q.z + 0.25f * static_cast<float>(p.x),
                   static_cast<float>(r.m[1]) * q.x + static_cast<float>(r.m[4]) * q.y +
                       static_cast<float>(r.m[7]) * q.z + 0.25f * static_cast<float>(p.y),
                   static_cast<float>(r.m[2]) * q.x + static_cast<float>(r.m[5]) * q.y +
                       static_cast<float>(r.m[8]) * q.z + 0.25f * static_cast<float>(p.z));
}

// An outline's corners in the component's frame: from the source when given, otherwise the
// corners of the surface's plain mesh. Empty when there is none or it has more than fits.
struct outline_points
{
    std::array<vx_vec3, 8> points{};
    std::uint32_t count = 0;

    bool add(const vx_vec3& p)
    {
        if (count == points.size())
        {
            return false;
        }
        points[count++] = p;
        return true;
    }
};

outline_points outline_of(const c_definition_surface& surface, const surface_outline_source* outlines)
{
    outline_points out;
    bool fits = true;
    // A given source is final: when it has no outline for the surface, the mesh is not tried
    // instead.
    if (outlines != nullptr)
    {
        if (const vx_ring_array<vx_vec3>* points = outlines->outline(surface))
        {
            for (const vx_vec3& p : *points)
            {
                fits = fits && out.add(p);
            }
        }
    }
    else
    {
        for (const vx_vf_pos_clr_normal& v : surface.meshes[0].vertices)
        {
            fits = fits && out.add(v.position);
        }
    }
    // More than eight points empties the outline, so a cut-off one is not compared as if it were
    // whole.
    if (!fits)
    {
        out.count = 0;
    }
    return out;
}

// Every outline vertex of S meets a vertex of T.
bool outlines_meet(const c_definition_surface& s, const c_scene_vehicle_component_base& a,
                   const c_definition_surface& t, const c_scene_vehicle_component_base& b,
                   const surface_outline_source* outlines)
{
    const outline_points s_outline = outline_of(s, outlines);
    const outline_points t_outline = outline_of(t, outlines);
    if (s_outline.count == 0 || t_outline.count == 0)
    {
        return false;
    }
    // The match runs one way: a triangle whose three corners sit on corners of a square is covered
    // by it, but the square's fourth corner finds no partner in the triangle.
    for (std::uint32_t i = 0; i < s_outline.count; ++i)
    {
        const vx_vec3 p = to_body(a, s_outline.points[i]);
        bool met = false;
        for (std::uint32_t j = 0; j < t_outline.count && !met; ++j)
        {
            const vx_vec3 d = to_body(b, t_outline.points[j]) - p;
            // Squared distance, so corners closer than 1 mm count as the same.
            met = d.dot(d) < 0.000001f;
        }
        if (!met)
        {
            return false;
        }
    }
    return true;
}

} // namespace

bool component_surface_is_covered(const c_definition_surface& surface,
                                  const c_scene_vehicle_component_base& a,
                                  const c_scene_vehicle_component_base& b,
                                  const surface_outline_source* outlines)
{
    if (b.get_surface_count() == 0 || b.definition == nullptr)
    {
        return false;
    }
    const vx_vec3i p_a = a.orientation * surface.position + a.voxel_position;
    const vx_vec3i n_a = a.orientation * face_direction(surface.orientation);
    const c_definition_surface* facing = nullptr;
    for (const vx_owned_ptr<c_definition_surface>& candidate : b.definition->surfaces)
    {
        if (!candidate || is_skipped_shape(candidate->shape))
        {
            continue;
        }
        const vx_vec3i n_b = b.orientation * face_direction(candidate->orientation);
        const vx_vec3i d = b.orientation * candidate->position + b.voxel_position - p_a;
        // Normals opposed, and the neighbour's surface exactly one step along n_a. The last test
        // rules out diagonals: with n_a (1,0,0), d (1,1,0) has a dot of 1 but a squared length of
        // 2.
        if (dot(n_a, n_b) == -1 && dot(n_a, d) == 1 && dot(d, d) == 1)
        {
            facing = candidate.get();
            break;
        }
    }
    if (facing == nullptr)
    {
        return false;
    }
    const std::int32_t s = surface.shape;
    const std::int32_t t = facing->shape;
    // For these shapes any facing surface found above is enough.
    if (s == 0 || s > 66)
    {
        return true;
    }
    if (is_full_shape(s))
    {
        return is_full_shape(t);
    }
    // Not symmetric: shape 3 is hidden by a full shape, but a full shape is not hidden by shape 3.
    if (s == 3)
    {
        return is_full_shape(t) || t == 3;
    }
    if (is_partial_shape(s))
    {
        if (is_full_shape(t))
        {
            return true;
        }
        return is_partial_shape(t) && outlines_meet(surface, a, *facing, b, outlines);
    }
    return false;
}
