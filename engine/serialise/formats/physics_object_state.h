#pragma once
// The physics state of one scene object: its world transform and its two velocities, as a child
// element of the caller's name. Binary: 40 + 12 + 12 bytes.
//
// Writing takes the object's cached state (the read-back after each step keeps it current).
// Reading applies the values through the physics scene, which stores each in the object at once
// and queues the command that moves the body: transform, then linear, then angular velocity.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/vx_archive.h"

#include <cmath>

// True when every value of the state is a finite number.
inline bool physics_state_is_finite(const vx_mat4d& transform, const vx_vec3& linear, const vx_vec3& angular)
{
    if (!transform_is_finite(transform))
    {
        return false;
    }
    for (const vx_vec3& v : {linear, angular})
    {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        {
            return false;
        }
    }
    return true;
}

// A scene that changes an object's state by queued commands, and the object's cached state.
template <typename Scene, typename Object>
concept vx_physics_state_scene = requires(Scene& scene, Object& object, const vx_mat4d& transform,
                                          const vx_vec3& velocity)
{
    scene.set_transform(&object, transform);
    scene.set_linear_velocity(&object, velocity);
    scene.set_angular_velocity(&object, velocity);
    {
        object.transform
        } -> std::convertible_to<vx_mat4d>;
    {
        object.linear_velocity
        } -> std::convertible_to<vx_vec3>;
    {
        object.angular_velocity
        } -> std::convertible_to<vx_vec3>;
};

// "transform" ("pos" and "rot"), "lin_vel" and "ang_vel" (float "x", "y", "z", left out when
// zero). A state that is not finite is written at rest (a transform that is not finite as the
// identity). A missing element in XML leaves the object untouched; a missing "transform" reads as
// the identity at the origin and a missing velocity as zero. A binary state cut short by the
// end of the input, holding a value that is not a finite number or a transform that cannot be
// inverted, is not applied.
template <typename Scene, typename Object>
requires vx_physics_state_scene<Scene, Object>
void serialise_object_state(Scene& scene, vx_archive& archive, vx_xml_node* parent, const char* name,
                            Object& object)
{
    vx_mat4d transform;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
    if (archive.is_writing())
    {
        transform = object.transform;
        linear_velocity = object.linear_velocity;
        angular_velocity = object.angular_velocity;
        // Nothing that is not a number is ever written: such a state goes out at rest, a transform
        // that is not finite as the identity.
        if (!physics_state_is_finite(transform, linear_velocity, angular_velocity))
        {
            if (!transform_is_finite(transform))
            {
                transform = vx_mat4d();
            }
            linear_velocity = vx_vec3();
            angular_velocity = vx_vec3();
        }
    }
    vx_xml_node* node = archive.child_node(parent, name);
    if (archive.is_xml() && node == nullptr)
    {
        return;
    }
    archive.serialise_transform(node, "transform", transform);
    archive.serialise_vec3(node, "lin_vel", linear_velocity, {});
    archive.serialise_vec3(node, "ang_vel", angular_velocity, {});
    if (archive.is_writing() || archive.overrun() ||
        !physics_state_is_finite(transform, linear_velocity, angular_velocity) ||
        !transform_is_usable(transform))
    {
        return;
    }
    scene.set_transform(&object, transform);
    scene.set_linear_velocity(&object, linear_velocity);
    scene.set_angular_velocity(&object, angular_velocity);
}
