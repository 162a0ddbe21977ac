#pragma once
// c_scene_object_physics_dynamic: a dynamic physics box of a tile ("physics_dynamics").

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_physics_dynamic final : public c_scene_object_keyed<c_scene_object_physics_dynamic>
{
public:
    static std::span<const tile_key<c_scene_object_physics_dynamic>> tile_keys()
    {
        static const tile_key<c_scene_object_physics_dynamic> keys[] = {
            {"size", &c_scene_object_physics_dynamic::size},
            {"mass", &c_scene_object_physics_dynamic::mass},
        };
        return keys;
    }

    vx_vec3 size;
    float mass = 0.0f;

    // Not in the file: the transform of the previous frame, and its box body while placed (owned by
    // the physics scene) with that scene.
    vx_mat4d previous_transform;
    vx_physics_scene_object_box* body = nullptr;
    vx_physics_scene* physics = nullptr;

    // State record: two transforms, then with a body its cached transform and velocities. A read
    // queues them to the body; a running step is never touched.
    void sync_state(vx_binary_stream& stream) override
    {
        stream.serialise_transform(transform);
        stream.serialise_transform(previous_transform);
        if (body == nullptr)
        {
            return;
        }
        vx_mat4d body_transform = body->transform;
        vx_vec3 linear = body->linear_velocity;
        vx_vec3 angular = body->angular_velocity;
        stream.serialise_transform(body_transform);
        stream.serialise_value(linear);
        stream.serialise_value(angular);
        // A record that is not all finite numbers never reaches the body.
        if (!stream.is_writing() && physics != nullptr &&
            physics_state_is_finite(body_transform, linear, angular))
        {
            physics->set_transform(body, body_transform);
            physics->set_linear_velocity(body, linear);
            physics->set_angular_velocity(body, angular);
        }
    }
};
