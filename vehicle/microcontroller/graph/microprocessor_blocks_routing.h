#pragma once
// The routing blocks: the numerical junction sends its number to one of two outputs, and the
// numerical, composite, video and audio switchboxes pass one of their two inputs on, by an on/off
// switch. No settings and no state beyond the output values, which the pins save.
//
// Records, after the base: "in1", "in2" ("in3" for the switchboxes), then "out1" (and "out2", the
// junction's Off Path), each dropped when empty.

#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <cstdint>

// The number goes to On Path while the switch is on, to Off Path while it is off; the other path
// is +0.0.
class c_microprocessor_component_numerical_junction final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_numerical_junction();
    [[nodiscard]] std::uint32_t get_type() const override { return 21; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    c_microprocessor_logic_node_input_f32 in_value;
    c_microprocessor_logic_node_input_bool in_switch;
    c_microprocessor_logic_node_output_f32 out_on;
    c_microprocessor_logic_node_output_f32 out_off;
};

// The first input (switch on) or the second (switch off) copied whole to the output. The value
// type's own copy assignment is used, so an audio output reallocates only when the sample count
// changes.
template <typename T, std::uint32_t Type>
class c_microprocessor_component_switchbox final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_switchbox()
    {
        register_input(in_on);
        register_input(in_off);
        register_input(in_switch);
        register_output(out);
    }
    [[nodiscard]] std::uint32_t get_type() const override { return Type; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args&) override
    {
        out.value = in_switch.value ? in_on.value : in_off.value;
    }

    typename microprocessor_pin_classes<T>::input in_on;
    typename microprocessor_pin_classes<T>::input in_off;
    c_microprocessor_logic_node_input_bool in_switch;
    typename microprocessor_pin_classes<T>::output out;
};

extern template class c_microprocessor_component_switchbox<float, 22>;
extern template class c_microprocessor_component_switchbox<c_vehicle_logic_data_composite, 53>;
extern template class c_microprocessor_component_switchbox<c_vehicle_logic_data_video, 57>;
extern template class c_microprocessor_component_switchbox<c_vehicle_logic_data_audio, 59>;

using c_microprocessor_component_numerical_switchbox = c_microprocessor_component_switchbox<float, 22>;
using c_microprocessor_component_composite_switchbox =
    c_microprocessor_component_switchbox<c_vehicle_logic_data_composite, 53>;
using c_microprocessor_component_video_switchbox =
    c_microprocessor_component_switchbox<c_vehicle_logic_data_video, 57>;
using c_microprocessor_component_audio_switchbox =
    c_microprocessor_component_switchbox<c_vehicle_logic_data_audio, 59>;
