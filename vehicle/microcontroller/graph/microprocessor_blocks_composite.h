#pragma once
// The composite blocks: single channels read from and written into a composite signal (32 on/off
// and 32 number channels), up to 32 channels written at once, and the 32 on/off channels taken as
// the bit pattern of a number and back.
//
// Channels are stored zero-based; player texts count from 1. A stored -1 (read blocks, the large
// blocks' start channel) takes the channel from the "Start Channel" number each tick, rounded
// half up; any selected channel is clamped to 1..32 (a number that is not a number selects 1).
// Write blocks use their stored channel mod 32; large blocks wrap past channel 32 to channel 1.
//
// Records, after the base (settings are read before the optional pins that depend on them):
//   read (29, 31)        "in1", "out1", "i" (s32, design pass), "in2" only while the channel is -1
//   write (30, 32)       "in1", "in2", "out1", "i" (u32, design pass)
//   large write (40, 41) "inc", "count" (u32, file default 32, design pass), "offset" (s32, design
//                        pass), "in1".."in<count>" (at most 32, written even when empty), "inoff"
//                        only while the start channel is negative, "out1"
//   converters (54, 55)  "in1", "out1"
// The disabled flags of the optional inputs follow the settings after construction and reading.

#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <array>
#include <cstdint>

// The zero-based channel: `stored` when 0 or more, else from the start channel number; 0..31.
[[nodiscard]] std::uint32_t microprocessor_composite_channel(std::int32_t stored, float start_channel);

// Reads one channel: on/off (bool) or number (float).
template <typename Value>
class c_microprocessor_component_composite_read : public c_microprocessor_component_base
{
public:
    using output_pin = typename microprocessor_pin_classes<Value>::output;

    c_microprocessor_component_composite_read();
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    // "Channel": "variable (from node)" or the channel counted from 1.
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;
    // The channel, with the start channel input's disabled flag in step.
    void set_channel(std::int32_t value);

    c_microprocessor_logic_node_input_composite in_signal;
    c_microprocessor_logic_node_input_f32 in_start_channel;
    output_pin out;
    // -1 takes the channel from the start channel input.
    std::int32_t channel = 0;
};

// Copies the signal and sets one channel from "Set Value", linked or not.
template <typename Value>
class c_microprocessor_component_composite_write : public c_microprocessor_component_base
{
public:
    using input_pin = typename microprocessor_pin_classes<Value>::input;

    c_microprocessor_component_composite_write();
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    c_microprocessor_logic_node_input_composite in_signal;
    input_pin in_value;
    c_microprocessor_logic_node_output_composite out;
    // Used mod 32.
    std::uint32_t channel = 0;
};

// Copies the signal and writes each linked value input k into channel start + k (wrapping).
template <typename Value>
class c_microprocessor_component_composite_write_large : public c_microprocessor_component_base
{
public:
    using input_pin = typename microprocessor_pin_classes<Value>::input;
    static constexpr std::uint32_t value_input_count = 32;

    c_microprocessor_component_composite_write_large();
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    // "active inputs" (the linked inputs within the count, "all" or "none"), "start channel".
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;
    // The settings, with the disabled flags in step.
    void set_input_count(std::uint32_t value);
    void set_start_channel(std::int32_t value);

    c_microprocessor_logic_node_input_composite in_signal;
    std::array<input_pin, value_input_count> in;
    c_microprocessor_logic_node_input_f32 in_start_channel;
    c_microprocessor_logic_node_output_composite out;
    // Value inputs above the count are disabled and not saved.
    std::uint32_t input_count = 1;
    // -1 takes the start from the start channel input.
    std::int32_t start_channel = 0;

private:
    void update_disabled_flags();
};

extern template class c_microprocessor_component_composite_read<bool>;
extern template class c_microprocessor_component_composite_read<float>;
extern template class c_microprocessor_component_composite_write<bool>;
extern template class c_microprocessor_component_composite_write<float>;
extern template class c_microprocessor_component_composite_write_large<bool>;
extern template class c_microprocessor_component_composite_write_large<float>;

class c_microprocessor_component_composite_read_bool final
    : public c_microprocessor_component_composite_read<bool>
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 29; }
};

class c_microprocessor_component_composite_write_bool final
    : public c_microprocessor_component_composite_write<bool>
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 30; }
};

class c_microprocessor_component_composite_read_f32 final
    : public c_microprocessor_component_composite_read<float>
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 31; }
};

class c_microprocessor_component_composite_write_f32 final
    : public c_microprocessor_component_composite_write<float>
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 32; }
};

class c_microprocessor_component_composite_write_f32_large final
    : public c_microprocessor_component_composite_write_large<float>
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 40; }
};

class c_microprocessor_component_composite_write_bool_large final
    : public c_microprocessor_component_composite_write_large<bool>
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 41; }
};

// The number's 32-bit pattern as on/off channels (bit k-1 to channel k); number channels stay 0.
class c_microprocessor_component_number_to_composite_binary final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_number_to_composite_binary();
    [[nodiscard]] std::uint32_t get_type() const override { return 54; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    c_microprocessor_logic_node_input_f32 in;
    c_microprocessor_logic_node_output_composite out;
};

// The number whose bit pattern is the on/off channels.
class c_microprocessor_component_composite_binary_to_number final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_composite_binary_to_number();
    [[nodiscard]] std::uint32_t get_type() const override { return 55; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    c_microprocessor_logic_node_input_composite in;
    c_microprocessor_logic_node_output_f32 out;
};
