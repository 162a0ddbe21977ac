#pragma once
// c_scene_object_ladder: a ladder of a tile ("ladders").

#include "vehicle/geometry/ladder_segment.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_ladder final : public c_scene_object_keyed<c_scene_object_ladder>
{
public:
    c_scene_object_ladder* as_ladder() override { return this; }

    static std::span<const tile_key<c_scene_object_ladder>> tile_keys();

    float height = 1.0f;

    // Not in the file: the climbable line it adds to the world's ladder list while placed.
    ladder_segment segment;
    bool segment_added = false;

    // The segment from the transform: bottom at its position, top `height` up its local y.
    void update_segment()
    {
        segment.bottom = transform.translation();
        segment.top = vx_mat4d::transformed_point(transform, vx_vec3d{0.0, height, 0.0});
        segment.orientation = transform.to_mat3();
        segment.source = this;
        segment.reach = static_cast<float>(segment.top.distance(segment.bottom)) + 2.0f;
    }

    // A moved ladder moves its segment, which stays in the ladder list where it is.
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override
    {
        c_scene_object::set_position(physics, position);
        update_segment();
    }
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override
    {
        c_scene_object::set_rotation(physics, rotation);
        update_segment();
    }
};
