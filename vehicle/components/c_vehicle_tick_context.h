#pragma once
// c_vehicle_tick_context: what a body hands `simulate_tick` and `post_tick`. Every pointer is a
// reference owned elsewhere and may be null when the caller has no such service.

#include "engine/core/math/vx_vec.h"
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
class projectile_list;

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
    projectile_list* projectiles = nullptr;
    vehicle_peers* peers = nullptr;
    vehicle_component_event_sink* component_events = nullptr;
    bool suppress_events = false;
    vehicle_game_settings settings;
};
