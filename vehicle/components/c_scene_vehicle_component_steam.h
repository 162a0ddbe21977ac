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
    // Ore pieces (item 28, "uses" its ore type) go in and out by hand.
    static constexpr std::int32_t ore_item = 28;
    static constexpr std::int32_t ore_type_count = 12;
    static constexpr std::uint32_t all_ore_types = (1u << ore_type_count) - 1u;

    // The kind the definition gives (0 without one).
    [[nodiscard]] std::int32_t steam_kind() const;
    // Fireboxes, hoppers and storage bins take ore by hand.
    [[nodiscard]] bool can_interact_at() const;
    // The allowed type (bit t of the mask allows type t) with the smallest positive amount below
    // 99999, the lower type on a tie; -1 when none.
    [[nodiscard]] std::int32_t pick_ore_type(std::uint32_t mask) const;
    struct fill_state
    {
        bool has_room = false;
        bool has_content = false;
    };
    // Both false unless the part takes ore by hand and has a store.
    [[nodiscard]] fill_state get_fill_state() const;
};
