#pragma once
// The machine islands: the shared records through which the coupled parts of one machine
// simulate together (modular engines and their coolant, steam ore handling and pistons, trains,
// solid-rocket fuel), with the gathers that spread an island over the parts its start part
// reaches through couplings of the island's kinds.
//
// Gathers walk with an explicit stack of (part, next coupling) frames in depth-first order, so a
// long chain of coupled parts in a player's file never deepens the thread's stack. Each gather
// returns at once for a null part or a part that already holds an island of its kind.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/easing.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <array>
#include <cmath>
#include <cstdint>

class c_scene_vehicle_body;
class c_scene_vehicle_component_base;
class c_scene_vehicle_component_modular_engine;
class c_scene_vehicle_component_steam;
class c_scene_vehicle_component_train;

// Engine module kinds by their part in the islands.
[[nodiscard]] inline bool engine_module_is_cooled(std::int32_t t)
{
    return t == 1 || t == 2 || t == 22 || t == 27;
}
[[nodiscard]] inline bool engine_module_adds_force(std::int32_t t)
{
    return t == 0 || t == 1 || t == 2 || t == 4 || (t >= 17 && t <= 20) || (t >= 22 && t <= 25) || t == 27;
}
[[nodiscard]] inline bool engine_module_starts_engine_island(std::int32_t t)
{
    return t == 0 || t == 18 || t == 19 || t == 25;
}
// A definition's "engine_max_force" or "engine_frictionless_force" as the engines use it: 0 when
// below 0 or not finite.
[[nodiscard]] inline float engine_piece_figure(float value)
{
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

class c_vehicle_coolant_island
{
public:
    c_vehicle_coolant_island();

    static void gather(c_scene_vehicle_body& body, c_scene_vehicle_component_modular_engine* part,
                       c_vehicle_coolant_island& island);
    // After the gather: vol_0 from the type-8 parts and the capacity, vol_total the sum.
    void finish_coolant();
    // Coolant manifolds + heat capacity x 0.01.
    [[nodiscard]] float coolant_capacity() const
    {
        return static_cast<float>(parts_8.size()) + 0.01f * heat_capacity;
    }

    // Parts of engine module types 9; 28; 10 to 12; 8.
    vx_ring_array<c_scene_vehicle_component_base*> parts_9;
    vx_ring_array<c_scene_vehicle_component_base*> parts_28;
    vx_ring_array<c_scene_vehicle_component_base*> parts_10_to_12;
    vx_ring_array<c_scene_vehicle_component_base*> parts_8;
    std::uint32_t part_count = 0;
    // Sum of the parts' positions in metres while gathering, their mean afterwards.
    std::array<double, 3> centre{};
    c_scene_vehicle_body* body = nullptr;
    c_fluid_contents coolant;
    float temp = 20.0f;
    // 1 + 40 x the voxels of the cylinders.
    float heat_capacity = 1.0f;
    c_math_blend_value<float> smoothed_temp;
    // The greatest intake (module type 9) and exhaust (28) inputs: last tick's, and this tick's
    // as the parts gather them.
    float fuel_throttle = 0.0f;
    float fuel_throttle_accumulator = 0.0f;
    float air_throttle = 0.0f;
    float air_throttle_accumulator = 0.0f;
    // Scale in the jacket from boiling sea water, 0 to 1.
    float scaling = 0.0f;
    // The coolant alarm was raised; cleared once the coolant is below 200 degrees.
    bool overheat_raised = false;
};

class c_vehicle_engine_island
{
public:
    static void gather(c_scene_vehicle_body& body, c_scene_vehicle_component_modular_engine* part,
                       c_vehicle_engine_island& island);

    // Each once.
    vx_ring_array<c_vehicle_coolant_island*> coolant_islands;
    std::uint32_t part_count = 0;
    std::array<double, 3> centre{};
    c_scene_vehicle_body* body = nullptr;
    // Parts of engine module types 1, 2, 22 and 27.
    std::uint32_t cooled_part_count = 0;
    bool sounds_bound = false;
    sound_source engine_sound;
    sound_source starter_sound;
    float sound_pitch = 0.0f;
    float sound_volume = 0.0f;
    float rps = 0.0f;
    float inertia = 1.0f;
    float friction_sum = 0.0f;
    float temp = 0.0f;
    vx_string explosion_sound_name;
    std::int32_t fire = 0;
    bool starter_engaged = false;
};

// Steam ore handling: the capacity and the twelve ore and metal amounts.
class c_vehicle_ore_island
{
public:
    static void gather(c_scene_vehicle_body& body, c_scene_vehicle_component_steam* part,
                       c_vehicle_ore_island& island);

    std::uint32_t capacity = 0;
    // "content", "iron", "alu", "gold", "gold_dirt", "uran", "i_iron", "i_steel", "i_alu",
    // "i_gold_dirt", "i_gold", "i_uran".
    std::array<std::int32_t, 12> amounts{};
};

class c_vehicle_piston_island
{
public:
    static void gather(c_scene_vehicle_body& body, c_scene_vehicle_component_steam* part,
                       c_vehicle_piston_island& island);

    float cam_rotation = 0.0f;
    float rotations_per_second = 0.0f;
    float force = 0.0f;
};

class c_vehicle_train_island
{
public:
    static void gather(c_scene_vehicle_body& body, c_scene_vehicle_component_train* part,
                       c_vehicle_train_island& island);

    std::uint32_t member_count = 0;
    float speed = 0.0f;
    float force = 0.0f;
    c_scene_vehicle_component_train* first_member = nullptr;
};

class c_vehicle_rocket_fuel_island
{
public:
    float fuel_factor = 0.0f;
    std::uint32_t fuel_capacity = 0;
    std::uint32_t fuel_burned = 0;
};

// The names the vehicle state gives the twelve ore amounts.
inline constexpr std::array<const char*, 12> ore_island_amount_names = {
    "content", "iron",    "alu",   "gold",        "gold_dirt", "uran",
    "i_iron",  "i_steel", "i_alu", "i_gold_dirt", "i_gold",    "i_uran"};
