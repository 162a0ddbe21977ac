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
