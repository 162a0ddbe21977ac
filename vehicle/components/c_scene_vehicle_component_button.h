#pragma once
// c_scene_vehicle_component_button: the button component (type 8), one class for the seven kinds
// of the definition's "button_type": push, toggle, hold, key switch, lever and the two keypads.
// Presses and keypad numbers arrive as relayed events on every machine (press, release_press,
// set_keypad_value); the state changes only in simulate_tick, which turns presses, logic inputs
// and power into the outputs.
//
// Record (after the extended base's), configuration: "hold_duration" (default 0, so a record
// without it loads 0), "default_state", "sensitivity" (default 1), the properties
// "min_lever_value", "max_lever_value", "starting_lever_value", "val_1_name", "val_2_name".
// Run-time: "button_is_on"; the ports "input_value", "input_value_2", "output_press",
// "output_float", "output_float_2" and "electric"; the attributes "output_float" and
// "output_float_2" (beside the child of the same name); "input_from_world", "input_from_world_2",
// "input_from_node", "input_from_node_2", "input_from_world_processed"; "key_anim_value". Numbers
// from files that are not finite read as their defaults.

#include "engine/core/math/easing.h"
#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>

class c_scene_vehicle_component_button : public c_scene_vehicle_component_extended_base
{
public:
    enum e_button_type : std::int32_t
    {
        push_button = 0,
        toggle_button = 1,
        hold_button = 2,
        lockable_toggle = 3,
        lever = 4,
        keypad = 5,
        keypad_two_values = 6,
    };
    // A lever press whose first coordinate is above this raises the value.
    static constexpr float lever_raise_side = 0.125f;
    // What the press output draws from the electric port each tick, and the share it needs.
    static constexpr float press_draw = 0.0001f;
    static constexpr float press_draw_needed = 0.01f;

    c_scene_vehicle_component_button();
    ~c_scene_vehicle_component_button() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::button};
    [[nodiscard]] bool query_definition_flag() const override;
    // Binds the ports; the press output shows the state; the lever range is put in order (min
    // and max swapped when reversed), the start value clamped into it and taken as the value.
    void bind_ports() override;
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    // The electric port is bound and not linked.
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Checked to read only its vehicle and the world's unchanging reads while simulating.
    [[nodiscard]] bool simulates_apart() const override { return true; }
    void register_ports() override;
    void reset_runtime() override;
    // Also restore_default_state / apply_spawn_defaults: the state becomes `default_state`.
    void apply_loaded_state() override;
    // Also can_interact_at.
    [[nodiscard]] bool can_interact() const override;
    // Also has_hover_text.
    [[nodiscard]] bool shows_interaction_hint() const override;
    // Level 0 the display name; 1 with the state text of the kind; 2 and above with the info
    // lines. `argument` is the looked-at point's first coordinate (the lever's side).
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    // The sounds "button" and "button2" are the client's; here the pulse and blink counters
    // restart and a button that is on shows full progress.
    void bind_named_parts(c_named_part_context& context) override;
    // Also can_use_at: any point.
    [[nodiscard]] bool accepts_press() const override;
    // Also set_use_state.
    void press(bool pressed, const vx_vec3& hit_point) override;
    // Also release_use: clears both hand presses.
    void release_press() override;
    // Also is_in_use.
    [[nodiscard]] bool get_press_state() const override;
    // Also has_moving_parts.
    [[nodiscard]] bool has_animated_parts() const override;
    // The base's keys, then "value" (keypad), "value" and "value2" (two-value keypad) or "on".
    int push_lua_data(lua_State* state, int table_index) override;

    // The definition's button kind (push without a definition).
    [[nodiscard]] std::int32_t button_type() const;
    [[nodiscard]] bool is_keypad() const;
    // A keypad number arrived: index 0 the first value, 1 the second; false (nothing changed) for
    // any other index.
    bool set_keypad_value(std::uint32_t index, float value);

    // ---- ports, in registration order
    c_vehicle_logic_slot_input_bool value_input;
    c_vehicle_logic_slot_output_bool press_output;
    c_vehicle_logic_slot_input_bool value_input_2;
    c_vehicle_logic_slot_output_f32 float_output;
    c_vehicle_logic_slot_output_f32 float_output_2;
    c_vehicle_electric_slot electric_port;

    // ---- configuration
    float hold_duration = 1.0f;
    bool default_state = false;
    float sensitivity = 1.0f;
    numeric_property min_lever_value = numeric_property::from_value(0.0f);
    numeric_property max_lever_value = numeric_property::from_value(1.0f);
    numeric_property starting_lever_value = numeric_property::from_value(0.0f);
    vx_string val_1_name;
    vx_string val_2_name;

    // ---- run-time
    bool button_is_on = false;
    float output_value = 0.0f;
    float output_value_2 = 0.0f;
    bool input_from_world = false;
    bool input_from_world_2 = false;
    bool input_from_world_processed = false;
    bool input_from_node = false;
    bool input_from_node_2 = false;
    float key_anim_value = 0.0f;
    bool press_guard = false;
    bool node_guard = false;
    bool new_value_pending = false;
    std::uint32_t pulse_ticks = 0;
    std::uint32_t tick_counter = 0;
    c_math_blend_value<float> key_blend;

private:
    void serialise_configuration(vx_archive& archive, vx_xml_node* element);
    void serialise_runtime(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* element);
    // The kinds' steps; each gives the new state.
    [[nodiscard]] bool step_push(bool state, bool node_changed, bool damaged);
    [[nodiscard]] bool step_toggle(bool state, bool node_changed, bool damaged);
    [[nodiscard]] bool step_hold(bool state, bool node_changed);
    [[nodiscard]] bool step_key_switch(bool state);
    [[nodiscard]] bool step_lever(bool state, bool cut_off);
    [[nodiscard]] bool step_keypad(bool state);
    [[nodiscard]] vx_string state_text(float argument) const;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_button, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_button* c_scene_vehicle_component_base::as_button()
{
    return component_cast<c_scene_vehicle_component_button>(this);
}
