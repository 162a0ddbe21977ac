#pragma once
// Physics state inside messages: the motion state of one body and the node and link state of a
// rope.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/physics/vx_physics_rope.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"

#include <cstdint>

// Transform (40 bytes), linear velocity (12), angular velocity (12).
inline constexpr std::uint32_t physics_object_state_size = 64;

// The body state of one object. Writing takes the object's cached state. Reading applies all
// three values through the scene (which stores them in the object and queues the commands), but
// only a whole 64-byte state of finite numbers: a cut or broken state changes nothing.
template <typename Scene, typename Object>
requires vx_physics_state_scene<Scene, Object>
void stream_object_state(Scene& scene, vx_binary_stream& stream, Object& object)
{
    vx_mat4d transform;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
    if (stream.is_writing())
    {
        transform = object.transform;
        linear_velocity = object.linear_velocity;
        angular_velocity = object.angular_velocity;
    }
    const std::uint32_t start = stream.position();
    stream.serialise_transform(transform);
    stream.serialise_value(linear_velocity);
    stream.serialise_value(angular_velocity);
    if (stream.is_writing() || stream.position() - start != physics_object_state_size ||
        !physics_state_is_finite(transform, linear_velocity, angular_velocity))
    {
        return;
    }
    scene.set_transform(&object, transform);
    scene.set_linear_velocity(&object, linear_velocity);
    scene.set_angular_velocity(&object, angular_velocity);
}

// Bytes of a rope state in binary: 72 per node, 28 per link.
inline constexpr std::uint32_t rope_state_node_size = 72;
inline constexpr std::uint32_t rope_state_link_size = 28;

// The rope's nodes ("node_<i>_x", "_q" as three doubles, "_n", "_v" as three floats) and links
// ("link_<i>_rl", "_c0", "_c1", "_c2" as floats, "_c3" as three floats) in the child element of
// this name; binary keeps only the values. The counts are the rope's own and never travel.
//
// Reading starts from the rope's current state (with every c3 zeroed) and hands the result to the
// scene, which the rope takes at the next step. Nothing is handed over when the XML element is
// missing or the binary state is cut short. Writing changes nothing.
void serialise_rope_state(vx_physics_scene& scene, vx_archive& archive, vx_xml_node* parent, const char* name,
                          vx_physics_rope& rope);
