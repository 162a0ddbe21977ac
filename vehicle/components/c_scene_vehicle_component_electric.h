#pragma once
// c_scene_vehicle_component_electric: the electric component (type 31), one class for the kinds
// of the definition's "electric_type": motor, generator, battery, circuit breaker, relay, solar
// panel and diode. Charge lives in the storage ports (generator, battery, solar panel, diode) and
// is pooled by the vehicle's electric network step; producers add to the pool during the tick,
// consumers draw at the level published after the network step.
//
// Record, after the extended base's keys:
//   configuration  "default_state" (breaker), "spawn_charge" (battery, clamped 0..1)
//   run-time       children "1_axis", "bool_axis", "torque_value", "electric_a", "electric_b",
//                  then "throttle", "rotations_per_second", "input_button", "input_state"
// A non-finite value read from a record reads its default.

#include "effects_audio/effects/sound_source.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>

enum class e_electric_kind : std::int32_t
{
    motor = 0,
    generator = 1,
    battery = 2,
    circuit_breaker = 3,
    relay = 4,
    solar_panel = 5,
    diode = 6,
};

class c_scene_vehicle_component_electric : public c_scene_vehicle_component_extended_base
{
public:
    // What a motor drives toward, in rotations per second.
    static constexpr float motor_target_speed = 20.0f;
    // What a diode moves per tick at most.
    static constexpr float diode_amount = 0.01f;

    c_scene_vehicle_component_electric();
    ~c_scene_vehicle_component_electric() override;

    void bind_ports() override;
    // A battery going from undamaged to damaged raises its event after the tick; 0 clears it.
    std::uint32_t set_damage(std::uint32_t value) override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::electric};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void emit_point(c_vehicle_tick_context& context) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Checked to read only its vehicle and the world's unchanging reads while simulating.
    [[nodiscard]] bool simulates_apart() const override { return true; }
    [[nodiscard]] bool post_ticks_apart() const override { return true; }
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    // A breaker takes its default state.
    void apply_loaded_state() override;
    // A non-zero pulse also opens a breaker.
    void add_port_counters(std::int32_t amount) override;
    [[nodiscard]] bool can_interact() const override;
    [[nodiscard]] bool accepts_press() const override;
    void press(bool pressed, const vx_vec3& hit_point) override;
    // The breaker's or relay's state.
    [[nodiscard]] bool get_press_state() const override;
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool has_animated_parts() const override;
    // The base's keys, then "charge": the battery's level (0 for the other kinds).
    int push_lua_data(lua_State* state, int table_index) override;

    // The definition's kind (-1 without a definition).
    [[nodiscard]] std::int32_t electric_type() const;
    [[nodiscard]] bool is_kind(e_electric_kind kind) const;
    // The battery's true level 0..1: while port a is pooled this tick its own charge plus its
    // share of the published level, otherwise its charge; 0 for a capacity not above 0.
    [[nodiscard]] float battery_level() const;
    // The battery-level event: a battery takes the finite level (clamped 0..1) as its charge.
    // False, changing nothing, for another kind or a level that is not finite.
    bool set_battery_level(float level);
    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // Whether a breaker is closed or a relay's input is on.
    [[nodiscard]] bool switch_state() const { return input_on_off.value; }

    // ---- ports
    c_vehicle_logic_slot_input_f32 input_throttle;
    // A breaker keeps its state here; a relay reads its input here.
    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_logic_slot_output_f32 output_value;
    c_vehicle_torque_slot torque;
    c_vehicle_electric_slot electric_a;
    c_vehicle_electric_slot electric_b;

    // ---- fields
    // The motor's clamped input, -1..1.
    float throttle = 0.0f;
    float rotations_per_second = 0.0f;
    // The battery's level when the vehicle is built, 0..1.
    float spawn_charge = 1.0f;
    bool input_button = false;
    bool input_state = false;
    bool default_state = false;
    bool battery_event_pending = false;
    c_named_part_context* audio_context = nullptr;
    // The motor's hum or the breaker's click.
    sound_source sound;

private:
    void simulate_motor(c_vehicle_tick_context& context);
    void simulate_generator(c_vehicle_tick_context& context);
    void simulate_battery(const c_vehicle_tick_context& context);
    void simulate_breaker(const c_vehicle_tick_context& context);
    void simulate_solar_panel(c_vehicle_tick_context& context);
    void simulate_diode(const c_vehicle_tick_context& context);
    // Joins ports a and b (each the other's bridge) while `on`, else parts them.
    void bridge(bool on);
    [[nodiscard]] float max_force() const;
    [[nodiscard]] float magnitude() const;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_electric, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_electric* c_scene_vehicle_component_base::as_electric()
{
    return component_cast<c_scene_vehicle_component_electric>(this);
}

// The battery level of a port: p_charge, plus min(c, 10) x the published level / c while the
// port is pooled this tick, clamped 0..1; 0 for a capacity not above 0 or not finite.
[[nodiscard]] float electric_battery_level(const c_vehicle_electric_slot& port);
// Daylight of the time of day t = tick / day length: clamp(1 - |0.5 - t| x 4, 0, 1); 0 for a day
// length not above 0.
[[nodiscard]] float electric_daylight(std::int32_t day_tick, std::int32_t day_length);
// The direction sunlight travels at the time of day t (0..1).
[[nodiscard]] vx_vec3 electric_sunlight_direction(float time_of_day);
