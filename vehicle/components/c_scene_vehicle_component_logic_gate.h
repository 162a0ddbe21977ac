#pragma once
// c_scene_vehicle_component_logic_gate: the logic and sensor block (type 16). One class serves
// 62 sub-types; the definition's "logic_gate_type" picks the behaviour (0, negative numbers and
// numbers above 61 behave as the AND gate) and "logic_gate_subtype" the radar variant. Neither is
// saved with the component.
//
// The tick (c_scene_vehicle_component_logic_gate_tick.cpp) runs the common frame (age, damage
// flicker, off state) and the rules of the logic sub-types; the sensor sub-types reach the sensor
// step (c_scene_vehicle_component_logic_gate_sensors.cpp), which reads the world through the tick
// context; the pressure plate's physics objects are in c_scene_vehicle_component_logic_gate_plate.cpp.
// The panel rows, error lines, info text and record are in
// c_scene_vehicle_component_logic_gate_properties.cpp.
//
// Record, after the extended base's keys:
//   configuration  child "property_output_float_val", "sensitivity" (0.2), "timer_scalar_1" and
//                  "timer_scalar_2" (file default 0), children "min_threshold", "max_threshold",
//                  "pid_controller_ki", "pid_controller_kp", "pid_controller_kd",
//                  "pid_controller_max_error", "lss_mode", "func_type", child "exp",
//                  "property_text", children "min_lever_value", "max_lever_value",
//                  "starting_lever_value"; then by sub-type "is_infrared" (23, 48), "is_inverted"
//                  (51, 53), "sensor_radius", "sensor_type", "sensor_mode" (47), "radar_fov" and
//                  "radar_rotation" (50), children "impact_sensor_threshold" (57) and
//                  "pressure_sensor_resistance" (58)
//   run-time       port children "input_bool_1", "input_bool_2", "input_float_1".."input_float_3",
//                  "output_float_1".."output_float_4", "output_bool", "output_bool_2",
//                  "output_torque", "input_electric", "input_audio", "output_audio";
//                  "input_composite" and "pivot" (definition flag 0x40000); "output_composite"
//                  (48, 50, 60, 61); "rail_node_state" (46); then "input_bool_1_val", "input_bool_2_val",
//                  "input_float_1_val".."input_float_3_val", "output_float_val",
//                  "output_bool_val", "pid_controller_error", "pid_controller_prev_error",
//                  "timer", "timer_2", "damage_counter"
// Numbers read from a record that are not finite read as their defaults (kept values 0); an
// absent, zero, negative or non-finite "radar_fov" reads 0.1; "sensor_radius" is clamped to the
// panel's 0.25..10.

#include "engine/core/math/easing.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "engine/physics/vx_physics_query.h"
#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/logic_sensor_records.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/sensor_contacts.h"
#include "vehicle/microcontroller/expression/expression_evaluator.h"

#include <cstdint>
#include <memory>
#include <vector>

class c_vehicle_compartment;
class vx_physics_constraint;
class vx_physics_scene_object_sphere;

// Definition flags the block reads.
inline constexpr std::uint32_t logic_gate_flag_panel = 0x2000;
inline constexpr std::uint32_t logic_gate_flag_gimbal = 0x40000;
inline constexpr std::uint32_t logic_gate_flag_long_range_laser = 0x8000000;
// Sub-types run 0..61.
inline constexpr std::int32_t logic_gate_sub_type_count = 62;

// One row of the block's property panel, as the editor's panel builder takes it.
struct logic_gate_panel_option
{
    const char* label = "";
    std::int32_t value = 0;
};

struct logic_gate_panel_row
{
    enum class e_kind : std::int32_t
    {
        slider = 0,
        // A slider that also shows its value with a unit format.
        value_slider = 1,
        text = 2,
        selector = 3,
        dropdown = 4,
        checkbox = 5,
        // The formula editor rows; `range_max` holds the count of declared number inputs.
        expression = 6,
        // A button that plays the sound file of `field` once.
        play_once = 7,
    };

    e_kind kind = e_kind::text;
    const char* label = "";
    const char* format = "";
    float range_min = 0.0f;
    float range_max = 0.0f;
    float step = 0.0f;
    // The stored value is the shown value times this factor.
    float display_factor = 1.0f;
    // The name of the field the row edits.
    const char* field = "";
    std::vector<logic_gate_panel_option> options;
};

class c_scene_vehicle_component_logic_gate : public c_scene_vehicle_component_extended_base
{
public:
    enum e_function_type : std::int32_t
    {
        function_sine = 0,
        function_cosine = 1,
        function_tangent = 2,
        function_inverse_sine = 3,
        function_inverse_cosine = 4,
        function_inverse_tangent = 5,
    };
    enum e_linear_speed_sensor_mode : std::int32_t
    {
        linear_speed_absolute = 0,
        linear_speed_directional = 1,
        linear_speed_horizontal = 2,
        linear_speed_vertical = 3,
    };
    enum e_player_sensor_mode : std::int32_t
    {
        player_sensor_sphere = 0,
        player_sensor_hemisphere = 1,
    };
    enum e_player_sensor_type : std::int32_t
    {
        player_sensor_detect_all = 0,
        player_sensor_detect_players = 1,
        player_sensor_detect_npcs = 2,
    };

    // `age_ticks` stops here.
    static constexpr std::uint32_t age_limit = 36000;
    // Rays a radar casts in one tick (variant 3 has twice as many) and rays a laser point sensor
    // casts; candidates beyond are skipped and counted.
    static constexpr std::uint32_t radar_ray_limit = 16;
    static constexpr std::uint32_t radar_multi_ray_limit = 32;
    static constexpr std::uint32_t laser_sensor_ray_limit = 16;
    // The transponder locator pulses when its accumulator reaches this.
    static constexpr float locator_pulse_level = 10.0f;

    c_scene_vehicle_component_logic_gate();
    ~c_scene_vehicle_component_logic_gate() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::logic_gate};
    // Ports bound to the definition's nodes, ranges put in order, the initial outputs published
    // from the kept values, the formula translated (45) and `tick_phase` computed.
    void bind_ports() override;
    // Definition flag 0x2000, a sub-type with settings, or the long-range laser variant of 23.
    [[nodiscard]] bool query_definition_flag() const override;
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    // A bound port among electric, audio in, audio out, B1, B2, N1, N2, N3 without a link.
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // Sub-types 47, 53 and 59 keep the compartment at the definition's sample offset.
    void bind_compartment(const vehicle_compartment_voxel_map& map, const vehicle_compartment_list& list,
                          std::uint32_t owner_body_id) override;
    // Simulate and post-tick lists; sub-type 60 also the pre-tick list.
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    // Sub-type 60 adds {P, 170} to the noise list while its emitter is active.
    void emit_point(c_vehicle_tick_context& context) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // The laser point sensor's sensing (48).
    void post_tick(c_vehicle_tick_context& context) override;
    // The pressure plate (58): a sphere on a slider along the local Y axis; released joint first.
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    void register_ports() override;
    void reset_runtime() override;
    // Detail 1: the clock (42) and temperature (53) readings; 2 and above their tooltip lines,
    // every other sub-type the base's lines.
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    void bind_named_parts(c_named_part_context& context) override;

    // The sub-type in effect (0..61); 0 without a definition.
    [[nodiscard]] std::int32_t sub_type() const;
    // The definition's radar variant (0..3 meaningful).
    [[nodiscard]] std::uint32_t radar_variant() const;
    [[nodiscard]] bool has_definition_flag(std::uint32_t flag) const;
    // The common frame and the sub-type's rule; `simulate_tick` is this with its context. Without
    // a context the sensors see a still body at the origin and no world.
    void step(c_vehicle_tick_context* context = nullptr);
    // The error tooltip's lines joined by "\n"; empty when every bound port is linked.
    [[nodiscard]] vx_string error_lines() const;
    // The long-range laser variant of 23 while its on/off input was last on.
    [[nodiscard]] bool is_emitting_laser_point() const;
    // A box of 5 m on each side around `laser_point`.
    [[nodiscard]] vx_aabbd get_effect_bounds() const;
    // Number outputs 1 and 2; a value that is not finite is stored as 0.
    void set_output_float_1(float value);
    void set_output_float_2(float value);

    // ---- fields, declaration order -------------------------------------------------------------
    std::int32_t func_type = function_sine;
    numeric_property exp = numeric_property::from_value(2.0f);
    c_vehicle_logic_slot_input_bool input_bool_1;
    c_vehicle_logic_slot_input_bool input_bool_2;
    c_vehicle_logic_slot_input_f32 input_float_1;
    c_vehicle_logic_slot_input_f32 input_float_2;
    c_vehicle_logic_slot_input_f32 input_float_3;
    c_vehicle_logic_slot_input_composite input_composite;
    c_vehicle_torque_slot torque_input_1;
    c_vehicle_torque_slot torque_input_2;
    c_vehicle_electric_slot input_electric;
    c_vehicle_logic_slot_output_bool output_bool;
    c_vehicle_logic_slot_output_bool output_bool_2;
    c_vehicle_logic_slot_output_f32 output_float_1;
    c_vehicle_logic_slot_output_f32 output_float_2;
    c_vehicle_logic_slot_output_f32 output_float_3;
    c_vehicle_logic_slot_output_f32 output_float_4;
    c_vehicle_logic_slot_output_composite output_composite;
    c_vehicle_torque_slot output_torque;
    c_vehicle_logic_slot_input_audio input_audio;
    c_vehicle_logic_slot_output_audio output_audio;
    bool is_inverted = false;
    bool input_bool_1_val = false;
    bool input_bool_2_val = false;
    float input_float_1_val = 0.0f;
    float input_float_2_val = 0.0f;
    float input_float_3_val = 0.0f;
    std::int8_t ping_pong_direction = 1;
    float sensitivity = 0.2f;
    bool is_infrared = false;
    float radar_rotation = 0.0f;
    float radar_fov = 0.1f;
    bool output_bool_val = false;
    float output_float_val = 0.0f;
    numeric_property property_output_float_val = numeric_property::from_value(0.0f);
    bool radar_detector_pulse = false;
    bool emitter_active = false;
    float timer_scalar_1 = 0.183f;
    float timer_scalar_2 = 0.183f;
    std::uint32_t timer = 0;
    std::uint32_t timer_2 = 0;
    float timer_slider_min = 0.1f;
    float timer_slider_max = 5.0f;
    numeric_property min_threshold = numeric_property::from_value(0.0f);
    numeric_property max_threshold = numeric_property::from_value(0.0f);
    numeric_property pid_controller_ki = numeric_property::from_value(1.0f);
    numeric_property pid_controller_kp = numeric_property::from_value(1.0f);
    numeric_property pid_controller_kd = numeric_property::from_value(1.0f);
    float pid_controller_error = 0.0f;
    float pid_controller_prev_error = 0.0f;
    numeric_property pid_controller_max_error = numeric_property::from_value(0.0f);
    numeric_property min_lever_value = numeric_property::from_value(-1.0f);
    numeric_property max_lever_value = numeric_property::from_value(1.0f);
    numeric_property starting_lever_value = numeric_property::from_value(0.0f);
    c_math_blend_value<float> temperature_blend{20.0f, 16.0f, e_blend_mode_linear, e_blend_kind_power};
    vx_string property_text;
    expression_token_list expression_program;
    bool expression_valid = false;
    bool expression_evaluated = false;
    std::int32_t lss_mode = linear_speed_absolute;
    std::uint32_t damage_counter = 0;
    std::uint32_t tick_phase = 0;
    // The rail graph index of sub-type 46's junction, -1 none; the sensor step finds it.
    std::int64_t track_junction = -1;
    bool rail_node_state = false;
    // World-layer records of sub-types 51, 52 and 47, shared with the world layers.
    vx_shared_ptr<logic_audio_heard_record> radio_receiver_record;
    vx_shared_ptr<logic_audio_sent_record> radio_transmitter_record;
    vx_shared_ptr<logic_player_sensor_record> player_sensor_record;
    std::int32_t sensor_type = player_sensor_detect_all;
    std::int32_t sensor_mode = player_sensor_hemisphere;
    float sensor_radius = 5.0f;
    c_vehicle_compartment* compartment = nullptr;
    std::uint32_t compartment_value_a = 0;
    std::uint32_t compartment_value_b = 0;
    std::uint32_t compartment_index = 0;
    vx_vec3d laser_point;
    vx_vec3d previous_laser_point;
    vx_vec2 pivot;
    std::shared_ptr<logic_transponder_handle> transponder_record;
    float locator_accumulator = 0.0f;
    numeric_property impact_sensor_threshold = numeric_property::from_value(1.0f);
    numeric_property pressure_sensor_resistance = numeric_property::from_value(100.0f);
    vx_vec3 previous_velocity;
    // The pressure plate's physics objects (sub-type 58) and the scene that holds them.
    vx_physics_scene_object_sphere* plate_body = nullptr;
    vx_physics_constraint* plate_slider = nullptr;
    vx_physics_scene* plate_scene = nullptr;
    // A copy of the body's owner record with this block put in, for hits on the plate.
    physics_owner_record plate_owner_record;
    // Candidates a radar or laser sensor left unchecked at its ray limit, and radio samples
    // dropped at logic_audio_sample_limit, since the block was made.
    std::uint64_t skipped_rays = 0;
    std::uint64_t dropped_samples = 0;
    vx_mat4d plate_transform;
    vx_mat4d previous_plate_transform;
    std::uint32_t age_ticks = 0;

private:
    // The initial outputs of the sub-type from the kept values.
    void publish_initial_outputs(std::int32_t kind);
    // Its parts: on/off results (with every sub-type outside the table), number results, and
    // the rest (expression, audio, nothing); the last two are false for a sub-type not theirs.
    void publish_initial_on_off(std::int32_t kind);
    bool publish_initial_numbers(std::int32_t kind);
    bool publish_initial_others(std::int32_t kind);
    // The threshold pair in order, swapped when the minimum is above the maximum.
    void order_thresholds();
    // 37: O1 the quotient and Q off, or O1 0 and Q on for a divisor within 1e-6 of 0.
    void set_quotient(float dividend, float divisor);
    // 45: translation of `property_text` and one evaluation with the kept inputs.
    void translate_expression();
    // Everything off: Q, Q2 and O1-O4; composite and audio outputs keep their values.
    void write_off();
    // The sub-type's rule for this tick: on/off rules, number rules, or the stepped blocks (every
    // sub-type outside the table a sensor); the first two are false for a sub-type not theirs.
    void run_rule(std::int32_t kind);
    bool run_on_off_rule(std::int32_t kind);
    bool run_number_rule(std::int32_t kind);
    void run_stepped_rule(std::int32_t kind);
    void step_up_down();
    void step_blinker();
    void step_delay();
    void step_ping_pong();
    void step_pid();
    void step_memory_register();
    void step_sr_latch();
    void step_jk_flip_flop();
    void step_capacitor();
    void step_trigonometric();
    void step_exponent();
    // O1 from an input value without the change test (binding and a changed input).
    void apply_trigonometric(float t);
    void apply_exponent(float n);
    void step_function();
    // The sensor sub-types' step: one rule per sub-type (c_scene_vehicle_component_logic_gate_sensors.cpp).
    void step_sensor(std::int32_t kind);
    // One rule per sensor sub-type (the table in the sensors file picks it).
    void sense_altimeter();
    void sense_linear_speed();
    void sense_tilt();
    void sense_angular_speed();
    void sense_compass();
    void sense_gps();
    void sense_clock();
    void sense_weather();
    void sense_wind();
    void sense_temperature();
    void sense_radiation();
    void sense_impact();
    void sense_pressure();
    void sense_player();
    void sense_laser_distance();
    void sense_radar();
    void sense_radar_detector();
    void sense_radio_receiver();
    void sense_radio_transmitter();
    void sense_transponder();
    void sense_locator();
    void sense_track_switch();
    void sense_physics();
    // The radar's search (variant, fov, yaw, pitch) after its power and water checks.
    void radar_search(std::uint32_t variant, float fov, float yaw, float pitch);
    // The candidates inside the volume with their signals, strongest first (m_radar_sorted).
    void radar_gather(const sensor_view_volume& volume, const vx_vec3d& origin);
    // The visible candidates in that order into the outputs, with event 145 for vehicles seen.
    void radar_report(std::uint32_t variant, const vx_vec3d& origin, const vx_vec3d& up,
                      const vx_vec3d& side);
    // Whether the ray to a radar candidate reaches it (hits of the own vehicle passed over).
    [[nodiscard]] bool radar_sees(const sensor_contact& candidate, const vx_vec3d& origin);
    // On-change write of a motion sensor: O1 and the kept value take a new value.
    void write_on_change(float value);
    // The fraction of `amount` the electric port serves.
    float draw(float amount);

    // The tick context of the step running now; null outside it or without one.
    c_vehicle_tick_context* m_context = nullptr;
    // Working lists of the radar, kept so that a tick allocates nothing once they have grown.
    vx_ring_array<sensor_contact> m_radar_candidates;
    std::vector<sensor_contact> m_radar_sorted;
    vx_ring_array<vx_physics_ray_hit> m_ray_hits;
    // Results that are kept must be finite: anything else is stored as 0.
    [[nodiscard]] static float kept(float value);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_logic_gate, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_logic_gate* c_scene_vehicle_component_base::as_logic_gate()
{
    return component_cast<c_scene_vehicle_component_logic_gate>(this);
}

// The panel rows of a block of the sub-type with the definition flags, after the base's rows.
[[nodiscard]] std::vector<logic_gate_panel_row>
logic_gate_panel_rows(const c_scene_vehicle_component_logic_gate& block);
