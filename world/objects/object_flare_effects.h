#pragma once
// The live flares and glow sticks of the object registry: a flare object (record types 57, 62 and
// 63) gets a flare record that ignites, burns and goes out by its timers, a glow stick (71) a glow
// record; both follow their object every tick. The record keeps the flare's state, so a flare
// that unloads burning goes on where it stopped, and one that reached state 5 is removed.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_object_record;
class c_particle_manager;
class vx_physics_scene;
struct flare_effect_store;

// What one record's flare upkeep uses of the world.
struct object_flare_context
{
    flare_effect_store& store;
    c_particle_manager& particles;
    vx_physics_scene& physics;
};

// True for the record types that burn as flares.
[[nodiscard]] bool object_type_is_flare(std::int32_t type);

// The four flags a flare record's effect is made with: a hand flare (57) always smokes, without
// parachute or infrared; the launched flares (62 from a flare gun, 63 from a vehicle's launcher)
// take the record's flags and burn short (a fifth of the time).
struct object_flare_flags
{
    bool smoke = true;
    bool parachute = false;
    bool infrared = false;
    bool short_burning = false;
};
[[nodiscard]] object_flare_flags object_flare_flags_of(const c_object_record& record);

// One tick of a live record: its flare or glow record made when missing, moved to the object and
// stepped with the wind at it (the weather's, unconverted); then the record's flare state follows
// the flare record's. Nothing for a record without a live object or of another type.
void object_flare_effects_tick(c_object_record& record, const object_flare_context& context,
                               const vx_vec3& wind);
