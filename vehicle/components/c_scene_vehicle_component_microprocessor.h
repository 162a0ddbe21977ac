#pragma once
// c_scene_vehicle_component_microprocessor: the microprocessor component (type 37): its design and
// the bridge ports between the design and the vehicle. The ports are built empty; binding them
// to the design comes with the microcontroller's ports.

#include "game/definitions/c_component_definition.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"

#include <cstdint>

class c_scene_vehicle_component_microprocessor : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_microprocessor* as_microprocessor() override;

    // The voxels the component occupies: the definition's (empty without one) until the chip's
    // own geometry follows the design's size.
    [[nodiscard]] const vx_ring_array<c_definition_voxel>& get_voxels() const;
    // The faces that bound air, which the compartments read in place of the definition's: the
    // definition's (empty without one) until the chip's own geometry follows the design.
    [[nodiscard]] const vx_ring_array<vx_owned_ptr<c_definition_surface>>& get_buoyancy_surfaces() const;
    // The design's width x length, in floating point.
    [[nodiscard]] float design_mass() const;

    template <typename Port>
    using bridge_list = vx_ring_array<vx_owned_ptr<Port>>;
    c_microprocessor_definition design;
    // Bridge ports between the design and the vehicle, in this order.
    bridge_list<c_vehicle_logic_slot_input_bool> on_off_inputs;
    bridge_list<c_vehicle_logic_slot_output_bool> on_off_outputs;
    bridge_list<c_vehicle_logic_slot_input_f32> number_inputs;
    bridge_list<c_vehicle_logic_slot_output_f32> number_outputs;
    bridge_list<c_vehicle_logic_slot_input_composite> composite_inputs;
    bridge_list<c_vehicle_logic_slot_output_composite> composite_outputs;
    bridge_list<c_vehicle_logic_slot_input_video> video_inputs;
    bridge_list<c_vehicle_logic_slot_output_video> video_outputs;
    bridge_list<c_vehicle_logic_slot_input_audio> audio_inputs;
    bridge_list<c_vehicle_logic_slot_output_audio> audio_outputs;
    bool has_property_blocks = false;
    bool has_tooltip_or_script_blocks = false;
    std::uint32_t runtime_value_0 = 0;
    std::uint32_t runtime_value_1 = 0;
    // 0 to 29.
    std::uint32_t update_phase = 0;
};
