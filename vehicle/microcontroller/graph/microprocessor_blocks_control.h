#pragma once
// The control blocks that keep state between evaluations: SR latch, JK flip-flop, push to toggle,
// pulse, capacitor, blinker and the up/down counter. Durations in seconds count as
// trunc(seconds x 60) evaluations whatever the tick rate, recomputed at every evaluation.
//
// Records, after the base: the pins "in1".."in3", "out1", "out2" (each dropped when empty), then
// the block's own keys (XML attributes, each left out at its default; numeric properties are
// child elements, left as they were when absent):
//   SR latch, JK flip-flop  state: "p1", "p2" (bool)
//   push to toggle          state: "p" (bool)
//   pulse                   design: "m" (s32, 1); state: "p" (bool)
//   capacitor               design: "ct", "dt" (f32, 1.0); state: "c1", "c2" (u32), "p" (bool)
//   blinker                 design: "on", "off" (f32, 1.0); state: "c" (u32)
//   up/down counter         design: "r", "i" (numeric), "m" (s32, 0), "min", "max" (numeric);
//                           state: "is" (bool)
// Binary: the same items in the same order, bool 1 byte, numbers 4 bytes, numeric properties as
// u16-length text and 4-byte value. A mode read from a binary stream that ends early is 0.

#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <cstdint>

// trunc(seconds x 60) in single precision, as a signed 32-bit count: NaN gives 0 and values
// beyond the 32-bit range saturate.
[[nodiscard]] std::int32_t microprocessor_ticks_from_seconds_s32(float seconds);

// Output on after Set, off after Reset; acts only in an evaluation where an input changed, and
// Reset wins when both are on.
class c_microprocessor_component_sr_latch : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_sr_latch();
    [[nodiscard]] std::uint32_t get_type() const override { return 24; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    c_microprocessor_logic_node_input_bool in_set;
    c_microprocessor_logic_node_input_bool in_reset;
    c_microprocessor_logic_node_output_bool out;
    c_microprocessor_logic_node_output_bool out_not;
    bool previous_set = false;
    bool previous_reset = false;
};

// As the latch, but J and K on together invert the output.
class c_microprocessor_component_jk_flip_flop final : public c_microprocessor_component_sr_latch
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 25; }
    void evaluate(microprocessor_tick_args& args) override;
};

// Each rising edge of the input inverts the state.
class c_microprocessor_component_push_to_toggle final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_push_to_toggle();
    [[nodiscard]] std::uint32_t get_type() const override { return 28; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    c_microprocessor_logic_node_input_bool in;
    c_microprocessor_logic_node_output_bool out;
    bool previous_input = false;
};

// On for one evaluation at the chosen edge of the input; a mode outside 0..2 never fires.
class c_microprocessor_component_pulse final : public c_microprocessor_component_base
{
public:
    enum class e_mode : std::int32_t
    {
        on_to_off = 0,
        off_to_on = 1,
        always = 2,
    };

    c_microprocessor_component_pulse();
    [[nodiscard]] std::uint32_t get_type() const override { return 48; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    e_mode mode = e_mode::off_to_on;
    c_microprocessor_logic_node_input_bool in;
    c_microprocessor_logic_node_output_bool out;
    bool previous_input = false;
};

// On in the (N + 1)-th consecutive evaluation with Charge on, off in the (M + 1)-th with it off;
// any change of the input restarts both counts. Counts and counters compare in 64 bits, so a
// negative time never switches and a time of 0 switches at once.
class c_microprocessor_component_capacitor final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_capacitor();
    [[nodiscard]] std::uint32_t get_type() const override { return 26; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    c_microprocessor_logic_node_input_bool in;
    c_microprocessor_logic_node_output_bool out;
    float charge_time = 1.0f;
    float discharge_time = 1.0f;
    std::uint32_t charge_counter = 0;
    std::uint32_t discharge_counter = 0;
    bool previous_input = false;
};

// While the control is on: on for the on count, then off for the off count + 1, and from then on
// on for one evaluation less per cycle. Counts compare unsigned, so a negative on time stays on.
class c_microprocessor_component_blinker final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_blinker();
    [[nodiscard]] std::uint32_t get_type() const override { return 27; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    c_microprocessor_logic_node_input_bool in;
    c_microprocessor_logic_node_output_bool out;
    std::uint32_t counter = 0;
    float on_duration = 1.0f;
    float off_duration = 1.0f;
};

// Counts by the increment while Up or Down is held; Reset wins over Up, Up over Down. The first
// evaluation loads the reset value unless a loaded state says it already ran.
class c_microprocessor_component_up_down final : public c_microprocessor_component_base
{
public:
    enum class e_mode : std::int32_t
    {
        disabled = 0,
        enabled = 1,
    };

    c_microprocessor_component_up_down();
    [[nodiscard]] std::uint32_t get_type() const override { return 37; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    e_mode clamp_mode = e_mode::disabled;
    c_microprocessor_logic_node_input_bool in_up;
    c_microprocessor_logic_node_input_bool in_down;
    c_microprocessor_logic_node_input_bool in_reset;
    c_microprocessor_logic_node_output_f32 out;
    bool initialised = false;
    numeric_property reset_value = numeric_property::from_value(0.0f);
    numeric_property min_value = numeric_property::from_value(0.0f);
    numeric_property max_value = numeric_property::from_value(0.0f);
    numeric_property increment = numeric_property::from_value(1.0f);
};
