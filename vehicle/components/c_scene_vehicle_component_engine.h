#pragma once
// c_scene_vehicle_component_engine: the combustion engine (type 5). It burns diesel with air,
// expels exhaust, turns its torque network, heats up with speed, is cooled by its coolant jacket
// and the ambient air, can be damaged by overheating and catch fire. An electric starter pulls it
// toward 5 rps; above 2 rps combustion keeps it running.
//
// Record, after the extended base's keys:
//   configuration  "max_force_scale" (always written; absent reads 1, clamped 0..1),
//                  "rps_limit" (default 20, clamped 5..100)
//   run-time       "is_on", "throttle_value", children "input_1_axis", "input_on_off", "torque",
//                  "electric", then "throttle" (wins), "startup", "is_starting", "rps", "temp"
//                  (absent reads 0), "fire"
// A non-finite value read from a record reads its default.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/easing.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <cstdint>

class c_scene_vehicle_component_engine : public c_scene_vehicle_component_extended_base
{
public:
    // The jacket's capacity in fluid units.
    static constexpr float coolant_capacity = 20.0f;
    // Overheating damages above this temperature.
    static constexpr float overheat_temperature = 115.0f;

    c_scene_vehicle_component_engine();

    void bind_ports() override;
    std::uint32_t set_damage(std::uint32_t value) override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::engine};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void bind_sounds(c_audio_setup& audio) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void emit_point(c_vehicle_tick_context& context) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Checked to read only its vehicle and the world's unchanging reads while simulating.
    [[nodiscard]] bool simulates_apart() const override { return true; }
    [[nodiscard]] bool post_ticks_apart() const override { return true; }
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool has_animated_parts() const override;

    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // The definition's "engine_max_force" (0 without a definition).
    [[nodiscard]] float max_force() const;

    // ---- ports, constructor order -------------------------------------------------------------
    // Throttle, used as 0..1.
    c_vehicle_logic_slot_input_f32 input_1_axis;
    // Starter.
    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_logic_slot_output_f32 output_rps;
    c_vehicle_logic_slot_output_f32 output_temperature;
    c_vehicle_torque_slot torque;
    // Only the diesel taken counts as fuel.
    c_vehicle_fluid_slot fuel_port;
    c_vehicle_fluid_slot air_port;
    c_vehicle_fluid_slot exhaust_port_1;
    c_vehicle_fluid_slot exhaust_port_2;
    c_vehicle_fluid_slot coolant_in_port;
    c_vehicle_fluid_slot coolant_out_port;
    // Starter supply.
    c_vehicle_electric_slot electric;

    // ---- fields, constructor order ------------------------------------------------------------
    // Effective throttle of the tick, 0..1, after every cap.
    float throttle = 0.0f;
    // Rotations per second.
    float rps = 0.0f;
    // Power setting 0..1.
    float max_force_scale = 1.0f;
    float rps_limit = 20.0f;
    std::uint32_t startup = 0;
    // Radians.
    float crank_angle = 0.0f;
    bool is_on = false;
    bool is_starting = false;
    // Degrees.
    float temp = 20.0f;
    c_math_blend_value<float> ambient_temperature{20.0f, 16.0f, e_blend_mode_linear, e_blend_kind_power};
    // 0..299: ticks since the last overheating damage step.
    std::uint32_t overheat_counter = 0;
    c_fluid_contents coolant;
    bool coolant_alarm = false;
    bool damage_event_pending = false;
    bool fire = false;
    c_named_part_context* audio_context = nullptr;
    vx_string sound_bank_name;
    sound_source running_sound;
    sound_source starter_sound;
    // 0..4.
    float sound_pitch = 0.0f;
    // 0..1.
    float sound_level = 0.0f;

private:
    // Steps 6 to 11 of the tick: fluids and heat.
    void exchange_fluids(c_vehicle_tick_context& context, const vx_vec3& point, float consumption);
    void exchange_heat(c_vehicle_tick_context& context, const vx_vec3d& world);
    void step_overheating(c_vehicle_tick_context& context, const vx_vec3d& world);
    void step_sounds(c_vehicle_tick_context& context, const vx_vec3d& world, float starter_level);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_engine, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_engine* c_scene_vehicle_component_base::as_engine()
{
    return component_cast<c_scene_vehicle_component_engine>(this);
}

// The liquid volume of a body of fluid (fresh and sea water, diesel, jet fuel, crude oil and both
// slurries).
[[nodiscard]] float fluid_liquid_volume(const c_fluid_contents& contents);
// The liquid volume over `vol_total`; 0 when the total is not above 0.
[[nodiscard]] float fluid_liquid_share(const c_fluid_contents& contents);
// The consumption factor 1 / (0.03 rps + 0.05) + 0.4 rps - 6.
[[nodiscard]] float engine_consumption_factor(float rps);
// Whether the disturbance counter cuts the throttle this tick.
[[nodiscard]] bool engine_emp_cuts(std::uint32_t emp);
