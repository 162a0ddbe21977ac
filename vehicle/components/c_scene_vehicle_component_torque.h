#pragma once
// c_scene_vehicle_component_torque: the torque component (type 33) between torque networks. The
// definition's "torque_component_type" selects a clutch (0), gearbox (1), torque meter (2) or
// crank (3). Clutches and gearboxes couple their two shafts through the ports' partner, factor
// and ratio, which the vehicle's torque network step follows.
//
// Record, after the extended base's keys:
//   configuration  "gear_ratio_1" (default 1), "gear_ratio_2" (default 5 in files; a new gearbox
//                  has 1); a value outside 0..7 gives factor 1 and is written back as read
//   run-time       children "input_float_1", "input_bool_1", "output_float_1", "output_float_2",
//                  "torque_1", "torque_2", "input_electric", then "input_interactive"

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/easing.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>
#include <deque>
#include <string_view>

class c_scene_vehicle_component_torque : public c_scene_vehicle_component_extended_base
{
public:
    enum class e_gear_ratio : std::uint32_t
    {
        reverse = 0,  // "1:-1"
        one = 1,      // "1:1"
        six_five = 2, // "6:5"
        three_two = 3,
        nine_five = 4,
        two_one = 5,
        five_two = 6,
        three_one = 7,
    };
    enum class e_kind : std::int32_t
    {
        clutch = 0,
        gearbox = 1,
        meter = 2,
        crank = 3,
    };

    // The ratio's text, empty outside 0..7.
    [[nodiscard]] static std::string_view gear_ratio_text(e_gear_ratio ratio);
    // The gear factor; 1 outside 0..7.
    [[nodiscard]] static float gear_ratio_factor(e_gear_ratio ratio);

    c_scene_vehicle_component_torque();

    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::torque};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Checked to read only its vehicle and the world's unchanging reads while simulating.
    [[nodiscard]] bool simulates_apart() const override { return true; }
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool can_interact() const override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool accepts_press() const override;
    void press(bool pressed, const vx_vec3& hit_point) override;
    void release_press() override;
    [[nodiscard]] bool get_press_state() const override;
    [[nodiscard]] bool has_animated_parts() const override;

    [[nodiscard]] e_kind kind() const;
    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // Sets `torque_1`'s factor and its partner's.
    void set_link_factor(float value);

    // ---- ports, constructor order -------------------------------------------------------------
    // Clutch engagement 0..1.
    c_vehicle_logic_slot_input_f32 input_float_1;
    // Gearbox: `gear_ratio_2` when on.
    c_vehicle_logic_slot_input_bool input_bool_1;
    // Meter: network speed and inertia.
    c_vehicle_logic_slot_output_f32 output_float_1;
    c_vehicle_logic_slot_output_f32 output_float_2;
    c_vehicle_torque_slot torque_1;
    c_vehicle_torque_slot torque_2;
    c_vehicle_electric_slot input_electric;

    // ---- fields, constructor order ------------------------------------------------------------
    e_gear_ratio gear_ratio_1 = e_gear_ratio::one;
    e_gear_ratio gear_ratio_2 = e_gear_ratio::one;
    c_named_part_context* audio_context = nullptr;
    // The crank's click handle is emptied once per turn; the server counts the turns.
    std::uint32_t crank_click_turns = 0;
    c_math_blend_value<float> crank_ease{0.0f, 60.0f, e_blend_mode_in_out, e_blend_kind_power};
    bool input_interactive = false;
    float crank_drive = 0.0f;
    // Rotations per second.
    float crank_speed = 0.0f;
    // Fraction of a turn, 0..1.
    float crank_turn = 0.0f;
    // "gear1" to "gear4".
    std::deque<sound_source> gear_sounds;

private:
    void step_clutch(c_vehicle_tick_context& context);
    void step_gearbox(c_vehicle_tick_context& context);
    void step_crank();
};

static_assert(
    component_types_nest<c_scene_vehicle_component_torque, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_torque* c_scene_vehicle_component_base::as_torque()
{
    return component_cast<c_scene_vehicle_component_torque>(this);
}
