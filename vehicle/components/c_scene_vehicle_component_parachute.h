#pragma once
// c_scene_vehicle_component_parachute: the parachute (type 35). Armed by its on/off input, it
// opens once the relative air speed passes 20, brakes the body against the relative wind while
// open, trails its canopy downwind, collapses after 30 slow ticks or when disarmed or damaged,
// and never opens twice until `reset_runtime`. Only the authority applies the braking impulse.
//
// Record, after the extended base's keys:
//   configuration  "scale" (float 0.5; read clamped to 0.25..1, non-finite 0.5)
//   run-time       child "input_bool", "is_open", "is_used", "parachute_factor" (read clamped to
//                  0..1), "resistance_dir" (3 floats), "stall_tick_counter", "trail_position"
//                  (3 doubles); non-finite vectors read 0

#include "effects_audio/effects/triggered_loop_sound.h"
#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <vector>

struct logic_gate_panel_row;

class c_scene_vehicle_component_parachute : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr float deploy_speed = 20.0f;
    static constexpr float collapse_speed = 5.0f;
    static constexpr std::int32_t collapse_ticks = 30;
    static constexpr float factor_step = 0.025f;

    c_scene_vehicle_component_parachute();

    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::parachute};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void bind_sounds(c_audio_setup& audio) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    [[nodiscard]] bool has_animated_parts() const override;
    void bind_named_parts(c_named_part_context& context) override;

    // "Missing On/Off" while the error holds, else empty.
    [[nodiscard]] vx_string error_lines() const;
    // The "Parachute Size" row after the dynamic base's.
    [[nodiscard]] std::vector<logic_gate_panel_row> panel_rows() const;

    // ---- fields, constructor order ------------------------------------------------------------
    c_vehicle_logic_slot_input_bool input_bool;
    float scale = 0.5f;
    bool is_used = false;
    bool is_open = false;
    float parachute_factor = 0.0f;
    vx_vec3 resistance_dir;
    std::int32_t stall_tick_counter = 0;
    vx_vec3d trail_position;
    triggered_loop_sound sound;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_parachute, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_parachute* c_scene_vehicle_component_base::as_parachute()
{
    return component_cast<c_scene_vehicle_component_parachute>(this);
}
