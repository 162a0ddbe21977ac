#pragma once
// timed_light and exhaust_flame_record: short-lived records the particle manager keeps in its
// lists, each shared with the owner that made it.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"

#include <cstdint>

// A point light that fades over its ticks. Drawn strength is ticks_left / ticks_total.
struct timed_light
{
    vx_vec3d position;
    // Copied from the position by the frame build after each frame.
    vx_vec3d previous_position;
    // Linear colour; values above 1 brighten.
    vx_vec3 colour;
    float range = 0.0f;
    std::uint32_t ticks_left = 0;
    std::uint32_t ticks_total = 0;
    // Seen only in night-vision views.
    bool hidden = false;
    // Set when the manager drops the light.
    bool expired = false;
};

// A jet or rocket flame; its owner writes it every tick while it fires.
struct exhaust_flame_record
{
    vx_vec3d position;
    vx_vec3 direction;
    float length = 0.0f;
};

// Drops the caller's reference to the light.
inline void timed_light_handle_reset(vx_shared_ptr<timed_light>& handle)
{
    handle.reset();
}

// Drops the caller's reference to the flame; the manager lets go at its next tick.
inline void effect_record_handle_reset(vx_shared_ptr<exhaust_flame_record>& handle)
{
    handle.reset();
}
