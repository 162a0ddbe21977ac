/*
 * Couples a tile box to a physics body. create_body makes the body from the size, mass and
 * transform; after that the position and rotation setters write the transform into the body, while
 * update copies the body's transform back into the object. A resize goes through a queued event,
 * and without a body the setters change only the object's own values.
 */
#include "world/objects/tile/c_scene_object_physics_dynamic.h"

#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "net/physics/physics_payloads.h"

#include <cmath>

namespace
{

// Writes a box's half extents into its shape; queued, so it runs between steps.
class event_set_box_half_extents final : public vx_physics_body_event
{
public:
    event_set_box_half_extents(vx_physics_scene_object_box* box, const vx_vec3& half_extents_)
        : vx_physics_body_event(box), half_extents(half_extents_)
    {
    }
    void execute(vx_physics_scene&) override
    {
        auto* box = static_cast<vx_physics_scene_object_box*>(object);
        if (box == nullptr || !box->shape)
        {
            return;
        }
        const btScalar margin = box->shape->getMargin();
        // The implicit dimensions exclude the margin, which Bullet adds again around the box: a
        // half extent of 0.5 with a margin of 0.04 stores 0.46.
        box->shape->setImplicitShapeDimensions(btVector3(half_extents.x, half_extents.y, half_extents.z) -
                                               btVector3(margin, margin, margin));
        box->half_extents = half_extents;
    }

    vx_vec3 half_extents;
};

bool body_values_are_valid(const vx_vec3& size, float mass)
{
    for (const float v : {size.x, size.y, size.z, mass})
    {
        // NaN compares false with everything, so the sign test alone would let it through.
        if (!std::isfinite(v) || v < 0.0f)
        {
            return false;
        }
    }
    return mass == 0.0f || (size.x > 0.0f && size.y > 0.0f && size.z > 0.0f);
}

} // namespace

bool c_scene_object_physics_dynamic::has_valid_body_values() const
{
    return body_values_are_valid(size, mass);
}

bool c_scene_object_physics_dynamic::create_body(vx_physics_scene& physics)
{
    // A second call leaves the existing body as it is and also returns false.
    if (body != nullptr || !has_valid_body_values())
    {
        return false;
    }
    body = physics.create_box(transform.translation(), size * 0.5f, mass, 0, 0, false, false);
    physics_scene = &physics;
    // A mass of 10 gives a friction of 0.5.
    physics.set_friction(body, mass / 20.0f);
    // The file's rotation holds from the start.
    physics.set_transform(body, transform);
    return true;
}

void c_scene_object_physics_dynamic::destroy_body(vx_physics_scene& physics)
{
    if (body != nullptr)
    {
        physics.destroy_box(body);
    }
    // Both pointers go at once, so later setters queue nothing for a box that is on its way out.
    body = nullptr;
    physics_scene = nullptr;
}

void c_scene_object_physics_dynamic::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    c_scene_object::set_position(physics, position);
    if (body != nullptr)
    {
        physics.set_transform(body, transform);
    }
}

void c_scene_object_physics_dynamic::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    c_scene_object::set_rotation(physics, rotation);
    if (body != nullptr)
    {
        physics.set_transform(body, transform);
    }
}

void c_scene_object_physics_dynamic::set_size(float x, float y, float z)
{
    size = {x, y, z};
    if (body != nullptr && physics_scene != nullptr && has_valid_body_values())
    {
        physics_scene->push<event_set_box_half_extents>(body, size * 0.5f);
    }
}

void c_scene_object_physics_dynamic::get_size(float& x, float& y, float& z) const
{
    x = size.x;
    y = size.y;
    z = size.z;
}

void c_scene_object_physics_dynamic::update(vx_physics_scene& physics)
{
    c_scene_object::update(physics);
    if (body != nullptr)
    {
        transform = body->transform;
    }
}

void c_scene_object_physics_dynamic::sync_state(vx_physics_scene& physics, vx_binary_stream& stream)
{
    // The body's state follows only if there is a body, so writer and reader must agree on that or
    // the stream goes out of step.
    sync_transforms(stream);
    if (body != nullptr)
    {
        stream_object_state(physics, stream, *body);
    }
}
