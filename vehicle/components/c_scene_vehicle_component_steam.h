#pragma once
// c_scene_vehicle_component_steam: the steam component (type 53): boiler, coal and turbine state
// with their ports, built with their start values. The ports are built empty; binding them is the
// class's own step.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/easing.h"
#include "engine/core/vx_string.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/geometry/c_fluid_contents.h"

class c_vehicle_ore_island;
class c_vehicle_piston_island;
class c_vehicle_train_island;

#include <array>
#include <cstdint>

// A furnace's coal store: one counter per ore kind under one capacity for their sum. It has room
// while the sum is below the capacity and holds coal while the sum is at least 1.
struct steam_coal_store
{
    static constexpr std::uint32_t kind_count = 12;
    std::array<std::int32_t, kind_count> counts{};
    std::int32_t capacity = 0;

    [[nodiscard]] std::int64_t total() const
    {
        std::int64_t sum = 0;
        for (const std::int32_t count : counts)
            sum += count;
        return sum;
    }
    [[nodiscard]] bool has_room() const { return total() < capacity; }
    [[nodiscard]] bool holds_coal() const { return total() >= 1; }
};

class c_scene_vehicle_component_steam : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_steam* as_steam() override;

    c_scene_vehicle_component_steam();
    ~c_scene_vehicle_component_steam() override;

    std::array<c_vehicle_fluid_slot, 5> fluid_inputs;
    c_vehicle_logic_slot_output_f32 output_measure;
    c_vehicle_logic_slot_output_f32 output_measure_2;
    c_vehicle_logic_slot_output_f32 output_measure_3;
    c_vehicle_logic_slot_input_bool on_off_input;
    c_vehicle_electric_slot input_electric;
    c_vehicle_torque_slot torque_value_1;
    c_vehicle_torque_slot torque_value_2;
    float fluid_fill = 1.0f;
    bool fluid_spawner_pending = true;
    float coal_fill = 1.0f;
    // -1: no filter.
    std::int32_t ore_filter = -1;
    float temperature = 20.0f;
    float starting_rotation = 0.0f;
    float coal_render_level = 0.0f;
    float coal_life = 0.0f;
    std::int32_t ignition_counter = 0;
    c_fluid_contents contained_volume;
    c_fluid_contents contained_volume_secondary;
    double runtime_scale = 1.0;
    // The fire effect stays detached on this headless build.
    const void* fire_effect = nullptr;
    c_math_blend_value<float> smoothed_temperature{20.0f, 16.0f, e_blend_mode_linear, e_blend_kind_power};
    sound_source boiler_sound;
    sound_source turbine_sound;
    sound_source whistle_sound;
    vx_string status_text;
    std::array<float, 4> runtime_values{};
    // Machine islands (not owned): the ore and piston islands of the vehicle, the train island of
    // the body this part feeds; null until the island builds reach the part.
    c_vehicle_ore_island* ore_island = nullptr;
    c_vehicle_piston_island* piston_island = nullptr;
    c_vehicle_train_island* fed_train_island = nullptr;
    // The coal store; engines without one have none.
    bool has_coal_store = false;
    steam_coal_store coal_store;
    // Coal lumps (item 28) go into a furnace with a store.
    static constexpr std::int32_t coal_item = 28;
    [[nodiscard]] bool accepts_item(std::int32_t item_type) const
    {
        return has_coal_store && item_type == coal_item;
    }
};
