#pragma once
// c_vehicle_tick_context: what a body hands `simulate_tick` and `post_tick`. Every pointer is a
// reference owned elsewhere and may be null when the caller has no such service.

#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/vehicle_game_settings.h"

#include <cstdint>

class vx_physics_scene;
class vx_physics_scene_object;
class vehicle_ocean;
class vehicle_weather;
class vehicle_world_layers;
class vehicle_particle_sink;
class vehicle_bubble_sink;
class vehicle_noise_sink;
class vehicle_component_event_sink;
class vehicle_peers;
class vehicle_oil_map;
class c_vehicle_compartment_set;
class c_microprocessor_script_services;
class vehicle_request_queue;
class vehicle_projectile_sink;

class c_vehicle_tick_context
{
public:
    vx_physics_scene* physics_scene = nullptr;
    // Its world transform, velocities and mass are the read-back of the last step.
    vx_physics_scene_object* body_object = nullptr;
    // Metres in body space, subtracted from every voxel position x 0.25.
    vx_vec3 centre_of_mass;
    // Passed on as the scale of clamped impulses.
    float impulse_scale = 1.0f;
    // The body owner record's id, the vehicle id and the body index.
    std::uint32_t owner_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vehicle_ocean* ocean = nullptr;
    vehicle_weather* weather = nullptr;
    // The weather's wind at the body, reduced when sheltered, zero inside another vehicle.
    vx_vec3 wind_velocity;
    vehicle_particle_sink* particles = nullptr;
    vehicle_bubble_sink* bubbles = nullptr;
    vehicle_world_layers* world_layers = nullptr;
    // Its low four bits select the engine's ambient sampling.
    std::uint32_t game_tick = 0;
    // Null while the body allows no noise sources.
    vehicle_noise_sink* noise_sources = nullptr;
    vehicle_peers* peers = nullptr;
    vehicle_component_event_sink* component_events = nullptr;
    bool suppress_events = false;
    vehicle_game_settings settings;
    // The world clock: the tick within the day and the day's length in ticks (0: no daylight).
    std::int32_t day_tick = 0;
    std::int32_t day_length = 0;
    // The vehicle does not move (its bodies are static).
    bool vehicle_is_static = false;
    // The world oil map; each call takes the map's own mutex.
    vehicle_oil_map* oil_map = nullptr;
    // The body's compartments while its water task may be in flight: components read only the
    // water snapshot and change contents through `change_contents`.
    c_vehicle_compartment_set* compartments = nullptr;
    // What the world's microcontroller scripts share; microcontrollers hand it to their blocks.
    c_microprocessor_script_services* script_services = nullptr;
    // The process's own outgoing requests (on the server, peer 0's queue); null: none.
    vehicle_request_queue* requests = nullptr;
    // The world's projectile list and explosion queue as the weapons see them; null: none.
    vehicle_projectile_sink* projectiles = nullptr;
    // The vehicle's count of weapon events sent this tick (zeroed by the vehicle each tick);
    // null: no budget is kept.
    std::uint32_t* weapon_events = nullptr;
    // A vehicle over its logic share steps each microcontroller once every `logic_interval`
    // ticks, the chips in turn: a chip steps when (logic_tick + its logic_phase) is a multiple of
    // the interval. Between, its outputs hold.
    std::uint32_t logic_interval = 1;
    std::uint64_t logic_tick = 0;
};

class c_scene_vehicle_component_base;
class sound_source;

// A voxel position's offset from the body's centre of mass, in metres of body space.
[[nodiscard]] vx_vec3 tick_context_body_offset(const c_vehicle_tick_context& context, const vx_vec3i& voxel);
// The world position of a voxel position of the body (the body's transform applied to its offset).
[[nodiscard]] vx_vec3d tick_context_world_position(const c_vehicle_tick_context& context,
                                                   const vx_vec3i& voxel);
// The body's velocity at a voxel position: linear plus angular crossed with the turned offset;
// zero when the body's velocities are not finite.
[[nodiscard]] vx_vec3 tick_context_world_velocity(const c_vehicle_tick_context& context,
                                                  const vx_vec3i& voxel);
// Appends the component to the tick's event list while "vehicle_damage" is on and the
// suppress flag is clear.
void component_event_list_add(const c_vehicle_tick_context& context,
                              c_scene_vehicle_component_base* component);
// A noise point for a bound source in its start, loop or end part: reach = its definition's outer
// range x its volume (only when finite); only while the world layers take noise points unless
// `unsampled`.
void add_sound_source_point(const c_vehicle_tick_context& context, const sound_source& source,
                            bool unsampled);
