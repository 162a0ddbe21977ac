#pragma once
// The decisions of the sea animals on the authority: wandering, circling prey, passing, biting,
// dragging, retreating and keeping off islands. Each tick the kind's update chooses the heading
// (swim_direction) and the target point (target_position) that the animal's own tick swims by,
// and tells the remote peers with event 105 whenever one of them or the state changes.
//
// The updates reach the world only through sea_animal_world, so they run without a full world.
// Every random draw comes from the generator the caller passes (one LCG state kept by the logic),
// so a seed and the same inputs repeat the same decisions.

#include "engine/core/math/vx_vec_types.h"
#include "game/logic/logic_event_peers.h"

#include <cstdint>
#include <optional>

class c_scene_object_animal;
struct vehicle_contact_record;

// A character or creature of the object registry, as the sharks see it.
struct sea_animal_prey
{
    std::uint32_t object_id = 0;
    vx_vec3d position;
    bool is_character = false;
    // The character's health, or the creature's.
    float health = 0.0f;
    // The creature record's own health value.
    float record_health = 0.0f;
    // A character being carried or lying limp.
    bool is_carried_or_limp = false;
};

// An entry of the local vehicle container.
struct sea_animal_vehicle
{
    std::uint32_t vehicle_id = 0;
    // Entry state 5 with at least one body.
    bool is_live = false;
    bool is_static = false;
    float total_mass = 0.0f;
    // The translation of the vehicle transform.
    vx_vec3d position;
};

// The first thing a bite ray met: a vehicle body (vehicle id above 0) or something else.
struct sea_animal_ray_hit
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
};

struct sea_animal_settings
{
    bool sharks = false;
    bool megalodon = false;
    bool vehicle_damage = false;
};

class sea_animal_world : public logic_event_peers
{
public:
    [[nodiscard]] virtual sea_animal_settings settings() = 0;

    // ---- object registry, in its order: characters and creatures (others give none)
    [[nodiscard]] virtual std::uint32_t object_count() = 0;
    [[nodiscard]] virtual std::optional<sea_animal_prey> object_at(std::uint32_t index) = 0;
    [[nodiscard]] virtual std::optional<sea_animal_prey> find_object(std::uint32_t object_id) = 0;

    // ---- local vehicle container, in its order
    [[nodiscard]] virtual std::uint32_t vehicle_count() = 0;
    [[nodiscard]] virtual sea_animal_vehicle vehicle_at(std::uint32_t index) = 0;
    [[nodiscard]] virtual std::optional<sea_animal_vehicle> find_vehicle(std::uint32_t vehicle_id) = 0;
    [[nodiscard]] virtual bool is_invulnerable(std::uint32_t vehicle_id) = 0;
    // The world point in the frame of the vehicle's body; false when the body is not there.
    [[nodiscard]] virtual bool body_local_point(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                const vx_vec3d& world, vx_vec3d& local) = 0;
    // Into the scene's pending contact records (step 35 takes them to the bodies).
    virtual void add_vehicle_contact(const vehicle_contact_record& record) = 0;

    // ---- tiles
    // The sea-floor height under the position; none without a tile or terrain.
    [[nodiscard]] virtual std::optional<float> terrain_height(const vx_vec3d& position) = 0;
    // The cell of the tile under the position when it is an island tile.
    [[nodiscard]] virtual std::optional<vx_vec2i> island_tile_at(const vx_vec3d& position) = 0;
    // The nearest cell without a tile file within the radius (metres), by the distance to its centre.
    [[nodiscard]] virtual std::optional<vx_vec2i> nearest_open_ocean_tile(const vx_vec3d& position,
                                                                          double radius) = 0;

    // ---- physics: the closest hit of the segment (group 127, mask 255)
    [[nodiscard]] virtual std::optional<sea_animal_ray_hit> ray_cast(const vx_vec3d& from,
                                                                     const vx_vec3d& to) = 0;

protected:
    ~sea_animal_world() = default;
};

// The state values of the behaviour.
inline constexpr std::int32_t sea_animal_wander = 0;
inline constexpr std::int32_t sea_animal_circle = 1;
inline constexpr std::int32_t sea_animal_pass = 2;
inline constexpr std::int32_t sea_animal_attack = 3;
inline constexpr std::int32_t sea_animal_drag = 4;
inline constexpr std::int32_t sea_animal_retreat = 5;

// The added constant of the animal generator's seed (world seed + this).
inline constexpr std::uint32_t sea_animal_seed_offset = 0x5EA0A111u;

// One tick of the kind's behaviour, event 105 included. `random` is the logic's animal generator.
void sea_animal_update_shark(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal);
void sea_animal_update_whale(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal);
void sea_animal_update_kraken(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal);
// By kind: 0 shark, 1 whale, 4 kraken; others nothing.
void sea_animal_update(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal);
// Near an island tile's centre and heading for it: turn to the nearest open ocean.
void sea_animal_avoid_land(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal);
