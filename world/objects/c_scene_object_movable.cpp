#include "world/objects/c_scene_object_movable.h"

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"

#include <array>
#include <cmath>

namespace
{

struct movable_kind_row
{
    std::int32_t kind;
    vx_vec3 base_size;
    float density;
};

// The default row first.
const std::array<movable_kind_row, 3>& movable_kind_rows()
{
    static const std::array<movable_kind_row, 3> rows{{
        {-1, vx_vec3(0.5f, 0.5f, 0.5f), 100.0f},
        // A placed charge: light enough that a small boat carries it.
        {movable_kind_bomb, vx_vec3(0.3f, 0.15f, 0.3f), 10.0f},
        {movable_kind_drill_rod, vx_vec3(0.2f, 2.0f, 0.2f), 600.0f},
    }};
    return rows;
}

const movable_kind_row& row_of(std::int32_t kind)
{
    for (const movable_kind_row& row : movable_kind_rows())
    {
        if (row.kind == kind)
            return row;
    }
    return movable_kind_rows()[0];
}

bool is_positive(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

} // namespace

vx_vec3 movable_kind_base_size(std::int32_t kind)
{
    return row_of(kind).base_size;
}

float movable_kind_density(std::int32_t kind)
{
    return row_of(kind).density;
}

void c_scene_object_movable::construct(c_object_record* owner, std::uint32_t id_, vx_physics_scene& physics,
                                       const vx_vec3d& position, std::int32_t kind_, float scale_,
                                       float value_)
{
    record = owner;
    object_id = id_;
    kind = kind_;
    scale = is_positive(scale_) ? scale_ : 1.0f;
    value = value_;
    transform.set_identity();
    transform.set_translation(position);
    transform_previous = transform;
    transform_track_init(track);
    track.transform = transform;
    size = movable_kind_base_size(kind) * scale;
    mass = movable_kind_density(kind) * scale * scale * scale;
    make_body(physics);
}

void c_scene_object_movable::make_body(vx_physics_scene& physics)
{
    destroy_physics(physics);
    body = physics.create_box(transform.translation(), size * 0.5f, mass, 0, 0, false, false);
}

void c_scene_object_movable::set_size(vx_physics_scene& physics, const vx_vec3& new_size)
{
    if (!is_positive(new_size.x) || !is_positive(new_size.y) || !is_positive(new_size.z))
        return;
    size = new_size;
    make_body(physics);
}

void c_scene_object_movable::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    transform.set_translation(position);
    if (body != nullptr)
        physics.set_transform(body, transform);
}

void c_scene_object_movable::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    transform.set_rotation(rotation);
    if (body != nullptr)
        physics.set_transform(body, transform);
}

void c_scene_object_movable::tick(vx_physics_scene&) {}

void c_scene_object_movable::destroy_physics(vx_physics_scene& physics)
{
    if (body == nullptr)
        return;
    physics.destroy_box(body);
    body = nullptr;
}
