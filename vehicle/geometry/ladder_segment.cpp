/*
 * Places ladder segments in the world through their owner's transform and keeps the list that owns
 * them. Ends and orientation are stored in the owner's frame, so world values are worked out on
 * each call and follow a moving owner, while reach is fixed when the segment is added.
 */
#include "vehicle/geometry/ladder_segment.h"
#include "engine/core/math/vx_mat.h"

#include "engine/core/math/vx_vec_types.h"
#include "engine/physics/vx_physics_scene_object.h"

#include <cmath>
#include <numbers>

vx_mat4d ladder_segment::owner_transform() const
{
    return owner != nullptr ? owner->get_transform() : vx_mat4d();
}

vx_mat3 ladder_segment::upright_orientation() const
{
    // Multiplying on the right turns the ladder about its own y axis, which reverses its first and
    // third axes and keeps the second.
    if ((owner_transform().to_mat3() * orientation.column(2)).y < 0.0f)
        return orientation * vx_mat3_rotation_y(std::numbers::pi_v<float>);
    return orientation;
}

vx_mat3 ladder_segment::upright_rotation() const
{
    return owner_transform().to_mat3() * upright_orientation();
}

double ladder_segment::length() const
{
    const vx_mat4d owner_frame = owner_transform();
    const double d = vx_mat4d::transformed_point(owner_frame, top)
                         .distance(vx_mat4d::transformed_point(owner_frame, bottom));
    return std::isfinite(d) ? d : 0.0;
}

float ladder_reach(const vx_vec3d& bottom, const vx_vec3d& top)
{
    const double d = top.distance(bottom);
    float reach = std::isfinite(d) ? static_cast<float>(d) : 0.0f;
    reach += 1.0f;
    reach += 1.0f;
    return reach;
}

ladder_segment* ladder_list_add(vx_ring_array<ladder_segment*>& list, vx_physics_scene_object* owner,
                                const vx_vec3d& bottom, const vx_vec3d& top, const vx_mat3& orientation)
{
    auto* segment = new ladder_segment();
    segment->bottom = bottom;
    segment->top = top;
    segment->orientation = orientation;
    segment->owner = owner;
    segment->reach = ladder_reach(bottom, top);
    list.push_back(segment);
    return segment;
}

bool ladder_list_remove(vx_ring_array<ladder_segment*>& list, ladder_segment* segment,
                        vx_physics_scene* physics)
{
    if (segment == nullptr)
        return false;
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        // Pointers are merely compared until one matches, so a segment that is not in the list is
        // never read.
        if (list.at(i) != segment)
            continue;
        // Must come before the delete: the destructor releases climbers without a physics scene,
        // and after this call it finds none left.
        segment->release_occupants(physics);
        list.erase_swap_last(i);
        delete segment;
        return true;
    }
    return false;
}
