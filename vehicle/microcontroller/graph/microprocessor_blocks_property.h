#pragma once
// The property blocks, through which a design talks to the vehicle's owner: five hold a named
// setting that the vehicle panel edits and the design reads (pin and scripts), two show signals in
// the component's hover text. Scripts find them by property name through the group; the getters
// hand out copies.
//
// Records, after the base: the pins, then only in the design pass the block's keys (attributes
// left out at their file default, which for some keys differs from a new block's value; numeric
// properties are child elements with "text" and "value", left as they were when absent):
//   slider          "out1"; "name" ("value"), "min", "max", "int", "v" (numeric)
//   dropdown        "out1"; "name" ("value"), "items" (entries "i": "l" ("label"), child "v"),
//                   "v" (f32 current value, 0), "i" (u32 selected index, 0)
//   toggle          "out1"; "n" ("toggle"), "on" ("on"), "off" ("off"), "v" (bool, false)
//   number          "out1"; "n" ("number"), "v" (numeric)
//   text            no pins; "n" ("number"), "v" ("")
//   tooltip number  "in1", "in2"; "l" (""), "m" (s32, 0)
//   tooltip on/off  "in1"; "l", "on", "off" (each ""), "m" (s32, 0)
// Binary: the same items in order; strings as u16 length and bytes, the option list as u16 count
// and entries. Reading empties the option list first; a slider's number is clamped into its range
// after reading while its text stays as read.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <cstdint>

class c_microprocessor_component_property_slider final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_property_slider();
    [[nodiscard]] std::uint32_t get_type() const override { return 19; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;
    [[nodiscard]] vx_string get_property_name() const override { return name; }
    [[nodiscard]] float get_property_number() const override { return value.value; }
    [[nodiscard]] vx_string get_property_text() const override { return value.text; }

    c_microprocessor_logic_node_output_f32 out;
    vx_string name{"value"};
    numeric_property minimum = numeric_property::from_value(0.0f);
    numeric_property maximum = numeric_property::from_value(10.0f);
    // The vehicle panel's step; the block never rounds.
    numeric_property rounding = numeric_property::from_value(1.0f);
    numeric_property value = numeric_property::from_value(0.0f);
};

class c_microprocessor_component_property_selector final : public c_microprocessor_component_base
{
public:
    struct option
    {
        vx_string label;
        numeric_property value = numeric_property::from_value(0.0f);

        // "l" (file default "label") and the child "v".
        void serialise(vx_archive& archive, vx_xml_node* node);
    };

    c_microprocessor_component_property_selector();
    [[nodiscard]] std::uint32_t get_type() const override { return 20; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    // The current value: the selected option's number, 0 when the index is past the options.
    void rebuild_from_properties() override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;
    [[nodiscard]] vx_string get_property_name() const override { return name; }
    [[nodiscard]] float get_property_number() const override { return current_value; }
    // The selected option's label; empty when the index is past the options.
    [[nodiscard]] vx_string get_property_text() const override;

    // The selected option, or null when the index is at or past the option count.
    [[nodiscard]] const option* selected_option() const;

    c_microprocessor_logic_node_output_f32 out;
    vx_ring_array<option> options;
    vx_string name{"value"};
    // May point past the end of the options.
    std::uint32_t selected_index = 0;
    // What the block outputs: derived by rebuild_from_properties, else what was read.
    float current_value = 0.0f;
};

class c_microprocessor_component_property_toggle final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_property_toggle();
    [[nodiscard]] std::uint32_t get_type() const override { return 33; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;
    [[nodiscard]] vx_string get_property_name() const override { return name; }
    // The on label when on, else the off label.
    [[nodiscard]] vx_string get_property_text() const override { return state ? on_label : off_label; }
    [[nodiscard]] bool get_toggle_state() const override { return state; }

    c_microprocessor_logic_node_output_bool out;
    vx_string name{"toggle"};
    vx_string on_label{"on"};
    vx_string off_label{"off"};
    bool state = false;
};

class c_microprocessor_component_property_number final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_property_number();
    [[nodiscard]] std::uint32_t get_type() const override { return 34; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;
    [[nodiscard]] vx_string get_property_name() const override { return name; }
    [[nodiscard]] float get_property_number() const override { return value.value; }
    [[nodiscard]] vx_string get_property_text() const override { return value.text; }

    c_microprocessor_logic_node_output_f32 out;
    vx_string name{"number"};
    numeric_property value = numeric_property::from_value(0.0f);
};

// Free text for the design's script; no pins.
class c_microprocessor_component_property_text final : public c_microprocessor_component_base
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 58; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;
    [[nodiscard]] vx_string get_property_name() const override { return name; }
    [[nodiscard]] vx_string get_property_text() const override { return text; }

    // A new block's name; a file without "n" reads "number".
    vx_string name{"Label"};
    vx_string text;
};

// Shows a number (with an error flag) in the component's hover text.
class c_microprocessor_component_property_output_number final : public c_microprocessor_component_base
{
public:
    enum class e_mode : std::int32_t
    {
        always = 0,
        if_error = 1,
        if_no_error = 2,
    };

    c_microprocessor_component_property_output_number();
    [[nodiscard]] std::uint32_t get_type() const override { return 43; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;
    // Whether the hover line shows now: mode 1 while "Is Error" is on, mode 2 while it is off, any
    // other mode always.
    [[nodiscard]] bool is_shown() const;

    c_microprocessor_logic_node_input_f32 in_number;
    c_microprocessor_logic_node_input_bool in_error;
    // A new block's label; a file without "l" reads an empty one.
    vx_string label{"value"};
    e_mode mode = e_mode::always;
};

// Shows an on/off signal by its labels in the component's hover text.
class c_microprocessor_component_property_output_bool final : public c_microprocessor_component_base
{
public:
    enum class e_mode : std::int32_t
    {
        always = 0,
        if_on = 1,
        if_off = 2,
    };

    c_microprocessor_component_property_output_bool();
    [[nodiscard]] std::uint32_t get_type() const override { return 44; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;
    // Mode 1 while the signal is on, mode 2 while it is off, any other mode always.
    [[nodiscard]] bool is_shown() const;

    c_microprocessor_logic_node_input_bool in_signal;
    vx_string label{"value"};
    vx_string on_label{"on"};
    vx_string off_label{"off"};
    e_mode mode = e_mode::always;
};
