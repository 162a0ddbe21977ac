#pragma once
// world_event_appliers: the game logic's part that applies server events to the world: bought
// islands, master modes, waves, eruptions, pulses, explosions, meteors, fish, tornadoes, lightning
// and flares. Events with a value that is not finite, or at a full list, are dropped (a full list
// with a line in the applier log). c_game_logic owns it; what it shares with the owner (the log,
// the view, the camera shake, the burst count and the physics rate) comes through
// world_event_links.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "game/logic/logic_role.h"

#include <array>
#include <cstdint>

class c_logic_peer_session;
class c_logic_world;
class c_physics_rate_chooser;
class rate_limited_log;
struct ocean_event;

// What the world appliers share with their owner, read and written at each event.
struct world_event_links
{
    // Where appliers report events they drop at a limit; null: the drop is only counted.
    rate_limited_log*& log;
    // The local view's place: a large meteor impact shakes it by its distance.
    const vx_vec3d& view_position;
    float& camera_shake_impact;
    // Particle bursts asked for (splashes, blood, flares, smoke).
    std::uint32_t& effect_bursts;
    // A tornado spawn's wait for the posted physics step is a sample of the physics rate.
    c_physics_rate_chooser& physics_rate_chooser;
};

class world_event_appliers
{
public:
    // `role` and `links` are the owner's.
    world_event_appliers(c_logic_world& world, const logic_role& role, world_event_links links)
        : m_world(world), m_role(role), m_links(links)
    {
    }
    world_event_appliers(const world_event_appliers&) = delete;
    world_event_appliers& operator=(const world_event_appliers&) = delete;

    // Cells outside -128..127 or without a tile record change nothing.
    void apply_purchase_island(std::int32_t tile_x, std::int32_t tile_z);
    void apply_set_master_data(c_logic_peer_session& session, std::uint16_t peer_id, std::uint32_t value);
    // Event 107: the received record (origin, lifetime, state, magnitude, scale, base time and type)
    // becomes the ocean's on a client; the authority keeps its own, which it made. False, with the
    // reason, for a record that cannot be used (nothing changes).
    bool apply_spawn_rogue_wave(const ocean_event& received, const char** reason = nullptr);
    void apply_spawn_volcanic_eruption(std::int32_t tile_x, std::int32_t tile_z);
    // Every electric port of every ready vehicle and every live character within the outer radius
    // takes its share of the strength.
    void apply_spawn_emp(const vx_vec3d& position, std::uint32_t strength, float inner_radius,
                         float outer_radius);
    // A blast wave (at most blast_wave_limit run; more are counted as dropped) and the explosion
    // sphere {position, (magnitude + 2) x 22} of this tick.
    void apply_spawn_explosion(const vx_vec3d& position, float magnitude, float second_magnitude);
    // A falling meteor joins the world's list, which holds at most meteor_limit.
    void apply_spawn_meteor(const vx_vec3d& position, const vx_vec3d& velocity, float size, bool has_trail);
    static constexpr std::uint32_t meteor_limit = 256;
    // An explosion and light; a large one also shakes the view and, at sea, splashes and may start
    // a tsunami unless one runs.
    void apply_meteor_impact(const vx_vec3d& position, float magnitude, bool is_large);
    // Fish (the list holds at most c_wildlife_manager::fish_limit; a species outside the table or
    // a value that is not finite makes none), tornadoes, lightning and flares. A tornado spawn
    // waits for a posted physics step before its ray.
    void apply_spawn_fish(std::int32_t species, const vx_vec3d& position, const vx_vec3& heading,
                          float scale);
    void apply_despawn_fish(std::uint32_t uid);
    // A state outside 0..3 reads 0, the timers are clamped; a value that is not finite drops it.
    void apply_sync_fish(std::uint32_t uid, std::int32_t state, float turn_factor, float door_stuck,
                         const vx_vec3& heading, const std::array<std::uint16_t, 3>& timers);
    void apply_damage_fish(std::uint32_t uid, float amount, bool destroy, const vx_vec3& local_point,
                           const vx_vec3& direction);
    // Clients: the fish's replicated transform from its motion state (event 129).
    void apply_fish_motion(std::uint32_t uid, const vx_mat4d& transform);
    void apply_spawn_tornado(const vx_vec3d& position);
    void apply_despawn_tornado();
    void apply_strike_lightning(const vx_vec3d& position);
    void apply_launch_flare(const vx_vec3d& position, const vx_vec3& velocity, float value);

private:
    c_logic_world& m_world;
    const logic_role& m_role;
    world_event_links m_links;
};
