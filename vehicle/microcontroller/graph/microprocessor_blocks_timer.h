#pragma once
// The timer blocks: TON (49) and TOF (50) time an enable signal against a Duration input and start
// over whenever it goes off; RTO (51) and RTF (52) keep their time while disabled and clear it only
// with Reset, after the output has been decided. One evaluation adds 1/60 in seconds or 1 in ticks,
// whatever the tick rate; a comparison with a NaN duration is false, so it never completes.
//
// Records, after the base: "in1", "in2" ("in3" Reset), "out1", then "u" (time unit, s32, design
// pass, default 0; a binary stream ending early reads 0) and "t" (elapsed, f32, state pass,
// default 0). A unit outside 0..1 counts in ticks and is written back as read.

#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <cstdint>

// The single display line of every timer: ("units", "seconds" or "ticks").
void microprocessor_timer_display_properties(vx_ring_array<microprocessor_property_line>& lines,
                                             std::int32_t time_unit);

// TON (49): on once the time reaches the duration. TOF (50): on while enabled and below it.
template <std::uint32_t Type>
class c_microprocessor_component_timer final : public c_microprocessor_component_base
{
public:
    enum class e_time_unit : std::int32_t
    {
        seconds = 0,
        ticks = 1,
    };

    c_microprocessor_component_timer()
    {
        register_input(in_enable);
        register_input(in_duration);
        register_output(out);
    }
    [[nodiscard]] std::uint32_t get_type() const override { return Type; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override
    {
        microprocessor_timer_display_properties(lines, static_cast<std::int32_t>(time_unit));
    }

    e_time_unit time_unit = e_time_unit::seconds;
    c_microprocessor_logic_node_input_bool in_enable;
    c_microprocessor_logic_node_input_f32 in_duration;
    c_microprocessor_logic_node_output_bool out;
    float elapsed = 0.0f;
};

// RTO (51): on once the kept time reaches the duration. RTF (52): on while enabled and below it.
template <std::uint32_t Type>
class c_microprocessor_component_retentive_timer final : public c_microprocessor_component_base
{
public:
    enum class e_time_unit : std::int32_t
    {
        seconds = 0,
        ticks = 1,
    };

    c_microprocessor_component_retentive_timer()
    {
        register_input(in_enable);
        register_input(in_duration);
        register_input(in_reset);
        register_output(out);
    }
    [[nodiscard]] std::uint32_t get_type() const override { return Type; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override
    {
        microprocessor_timer_display_properties(lines, static_cast<std::int32_t>(time_unit));
    }

    e_time_unit time_unit = e_time_unit::seconds;
    c_microprocessor_logic_node_input_bool in_enable;
    c_microprocessor_logic_node_input_f32 in_duration;
    c_microprocessor_logic_node_input_bool in_reset;
    c_microprocessor_logic_node_output_bool out;
    float elapsed = 0.0f;
};

extern template class c_microprocessor_component_timer<49>;
extern template class c_microprocessor_component_timer<50>;
extern template class c_microprocessor_component_retentive_timer<51>;
extern template class c_microprocessor_component_retentive_timer<52>;

using c_microprocessor_component_ton = c_microprocessor_component_timer<49>;
using c_microprocessor_component_tof = c_microprocessor_component_timer<50>;
using c_microprocessor_component_rto = c_microprocessor_component_retentive_timer<51>;
using c_microprocessor_component_rtf = c_microprocessor_component_retentive_timer<52>;
