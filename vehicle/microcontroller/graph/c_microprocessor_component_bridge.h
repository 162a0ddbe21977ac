#pragma once
// Pin bridges: the blocks that stand for the chip's nodes inside its logic graph. An input bridge
// brings a vehicle input port's value in (its input pin is bound to the port, its output pin is the
// source blocks link to); an output bridge takes a value out (its input pin links to a block, its
// output pin is bound to the port). One input and one output pin of the bridge's kind, registered
// at index 0; no behaviour of their own.
//
// Bridge type ids (a numbering of their own): kind order on/off, number, composite, video, audio,
// each as input then output: 0 on/off input ... 9 audio output.
//
// Record: the base keys, then the input pin as "in1" and the output pin as "out1", each dropped
// when empty.

#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "engine/core/vx_owned_ptr.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <cstdint>

enum class e_microprocessor_bridge_direction : std::uint8_t
{
    input,
    output,
};

template <typename T>
inline constexpr std::uint32_t microprocessor_bridge_kind_index = 0;
template <>
inline constexpr std::uint32_t microprocessor_bridge_kind_index<float> = 1;
template <>
inline constexpr std::uint32_t microprocessor_bridge_kind_index<c_vehicle_logic_data_composite> = 2;
template <>
inline constexpr std::uint32_t microprocessor_bridge_kind_index<c_vehicle_logic_data_video> = 3;
template <>
inline constexpr std::uint32_t microprocessor_bridge_kind_index<c_vehicle_logic_data_audio> = 4;

template <typename T, e_microprocessor_bridge_direction Direction>
class c_microprocessor_component_bridge final : public c_microprocessor_component_base
{
public:
    static constexpr std::uint32_t bridge_type =
        microprocessor_bridge_kind_index<T> * 2 +
        (Direction == e_microprocessor_bridge_direction::input ? 0 : 1);

    c_microprocessor_component_bridge()
    {
        register_input(input);
        register_output(output);
    }

    [[nodiscard]] std::uint32_t get_type() const override { return bridge_type; }
    [[nodiscard]] bool is_bridge() const override { return true; }
    [[nodiscard]] bool is_bridge_input() const override
    {
        return Direction == e_microprocessor_bridge_direction::input;
    }
    [[nodiscard]] bool is_bridge_output() const override
    {
        return Direction == e_microprocessor_bridge_direction::output;
    }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;

    typename microprocessor_pin_classes<T>::input input;
    typename microprocessor_pin_classes<T>::output output;
};

using c_microprocessor_component_bridge_bool_input =
    c_microprocessor_component_bridge<bool, e_microprocessor_bridge_direction::input>;
using c_microprocessor_component_bridge_bool_output =
    c_microprocessor_component_bridge<bool, e_microprocessor_bridge_direction::output>;
using c_microprocessor_component_bridge_f32_input =
    c_microprocessor_component_bridge<float, e_microprocessor_bridge_direction::input>;
using c_microprocessor_component_bridge_f32_output =
    c_microprocessor_component_bridge<float, e_microprocessor_bridge_direction::output>;
using c_microprocessor_component_bridge_composite_input =
    c_microprocessor_component_bridge<c_vehicle_logic_data_composite,
                                      e_microprocessor_bridge_direction::input>;
using c_microprocessor_component_bridge_composite_output =
    c_microprocessor_component_bridge<c_vehicle_logic_data_composite,
                                      e_microprocessor_bridge_direction::output>;
using c_microprocessor_component_bridge_video_input =
    c_microprocessor_component_bridge<c_vehicle_logic_data_video, e_microprocessor_bridge_direction::input>;
using c_microprocessor_component_bridge_video_output =
    c_microprocessor_component_bridge<c_vehicle_logic_data_video, e_microprocessor_bridge_direction::output>;
using c_microprocessor_component_bridge_audio_input =
    c_microprocessor_component_bridge<c_vehicle_logic_data_audio, e_microprocessor_bridge_direction::input>;
using c_microprocessor_component_bridge_audio_output =
    c_microprocessor_component_bridge<c_vehicle_logic_data_audio, e_microprocessor_bridge_direction::output>;

extern template class c_microprocessor_component_bridge<bool, e_microprocessor_bridge_direction::input>;
extern template class c_microprocessor_component_bridge<bool, e_microprocessor_bridge_direction::output>;
extern template class c_microprocessor_component_bridge<float, e_microprocessor_bridge_direction::input>;
extern template class c_microprocessor_component_bridge<float, e_microprocessor_bridge_direction::output>;
extern template class c_microprocessor_component_bridge<c_vehicle_logic_data_composite,
                                                        e_microprocessor_bridge_direction::input>;
extern template class c_microprocessor_component_bridge<c_vehicle_logic_data_composite,
                                                        e_microprocessor_bridge_direction::output>;
extern template class c_microprocessor_component_bridge<c_vehicle_logic_data_video,
                                                        e_microprocessor_bridge_direction::input>;
extern template class c_microprocessor_component_bridge<c_vehicle_logic_data_video,
                                                        e_microprocessor_bridge_direction::output>;
extern template class c_microprocessor_component_bridge<c_vehicle_logic_data_audio,
                                                        e_microprocessor_bridge_direction::input>;
extern template class c_microprocessor_component_bridge<c_vehicle_logic_data_audio,
                                                        e_microprocessor_bridge_direction::output>;

// A new bridge of the bridge type id (0 to 9); null for any other id. The caller gives it an id.
[[nodiscard]] vx_owned_ptr<c_microprocessor_component_base>
microprocessor_bridge_create(std::uint32_t bridge_type);

// The bridge class of a node: mode input (1) gives the input bridge of the node's kind, any other
// mode the output bridge; power, fluid, electric, rope and unknown kinds give null.
[[nodiscard]] vx_owned_ptr<c_microprocessor_component_base>
microprocessor_bridge_create_for_node(e_logic_node_mode mode, e_logic_node_type type);
