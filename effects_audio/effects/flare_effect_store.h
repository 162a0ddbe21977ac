#pragma once
// flare_effect_store: the scene's flare and glow records. A spawned flare object holds a
// flare_record that ignites, burns, dims and goes out by its timers, feeding a flare effect
// through its holder and pushing its body with the wind; a glowing object holds a glow_record.
// The store holds one reference of each; its sweep drops the records whose owner let go. Used on
// the world tick's thread only.

#include "effects_audio/effects/c_particle_effect_flare.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"

#include <cstdint>

class c_particle_manager;
class vx_physics_scene;
class vx_physics_scene_object;

// A sound the flare object plays while it ignites; empty on the server.
struct flare_attachment
{
};

enum e_flare_state : std::uint32_t
{
    flare_state_created = 1,
    flare_state_igniting = 2,
    flare_state_burning = 3,
    flare_state_burnt_out = 4,
    flare_state_finished = 5,
};

struct flare_record
{
    std::uint32_t state = flare_state_igniting;
    vx_vec3d position;
    vx_vec3d previous_position;
    vx_color colour;
    bool smoke = false;
    bool parachute = false;
    // Its light shows only in views with night vision.
    bool infrared = false;
    // Seconds left in states 2, 3 and 4.
    float ignition_time = 0.0f;
    float burn_time = 0.0f;
    float afterglow_time = 30.0f;
    // Released on the first burning tick.
    vx_shared_ptr<flare_attachment> first_attachment;
    vx_shared_ptr<flare_attachment> second_attachment;
    bool attachments_released = false;
    // A smoke plume was made for it (once, when it lit).
    bool plume_made = false;
    // Bound to the manager's flare list.
    c_particle_effect_flare_object holder;
};

struct glow_record
{
    vx_vec3d position;
    vx_vec3d previous_position;
    vx_color colour;
    // The colour at full brightness, 0..1 per channel.
    vx_vec3 bright_colour;
    // Raised by the owner by 0.005 a tick up to 1.
    float fade = 0.0f;
    // Fades out over the owner's lifespan: 1 - age / lifespan, set by the owner.
    float light_factor = 1.0f;
};

struct flare_effect_store
{
    flare_effect_store() = default;
    flare_effect_store(const flare_effect_store&) = delete;
    flare_effect_store& operator=(const flare_effect_store&) = delete;

    // Once per world tick: every record only the store still holds (and every empty slot) leaves,
    // keeping the order of the rest; a dropped flare record's holder leaves its effect.
    void sweep();

    vx_ring_array<vx_shared_ptr<flare_record>> flare_records;
    vx_ring_array<vx_shared_ptr<glow_record>> glow_records;
};

// A flare record in the store and in `handle`. Burn time 300 s with smoke, else 180, up to a fifth
// longer at random, a fifth of it when short-burning; ignition 2 s (short-burning with parachute),
// 4 s (parachute) or 0.2 s, up to a fifth longer. A saved state outside 1..5 starts at 2.
vx_shared_ptr<flare_record>& flare_record_create(flare_effect_store& store,
                                                 vx_shared_ptr<flare_record>& handle,
                                                 c_particle_manager& manager, const vx_vec3d& position,
                                                 const vx_color& colour, std::int32_t initial_state,
                                                 bool smoke, bool parachute, bool infrared,
                                                 bool short_burning);

// One tick of the record (its owner copied the positions in first). The body, when there is one,
// gets the wind's push while igniting and burning and the flare's damping; physics commands are
// queued, so this runs while no step runs. Nothing for an empty handle.
void flare_record_tick(const vx_shared_ptr<flare_record>& handle, vx_physics_scene& physics,
                       vx_physics_scene_object* object, const vx_vec3& wind);

// A glow record in the store and in `handle`; its bright colour keeps the colour's hue and
// saturation at full value.
vx_shared_ptr<glow_record>& glow_record_create(flare_effect_store& store, vx_shared_ptr<glow_record>& handle,
                                               const vx_vec3d& position, const vx_color& colour);

void flare_record_handle_reset(vx_shared_ptr<flare_record>& handle);
void glow_record_handle_reset(vx_shared_ptr<glow_record>& handle);

// The bright colour of a glow colour (hue and saturation in bytes as the lights take them).
[[nodiscard]] vx_vec3 glow_bright_colour(const vx_color& colour);
