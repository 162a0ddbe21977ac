#pragma once
// c_scene_vehicle_component_basic_dynamic: a part drawn turned about an axis (type 12). Each tick
// its angle follows the number input: "dynamic_min_rotation" at -1, "dynamic_max_rotation" at 1;
// a non-finite input counts as 0 and the angle stays between the two. The angle is drawing data.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

class c_scene_vehicle_component_basic_dynamic : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::basic_dynamic};
    // The number input node 0.
    void bind_ports() override;
    // The logic port list holds the number input when its node exists.
    void register_ports() override;
    [[nodiscard]] bool has_animated_parts() const override { return true; }
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Checked to read only its vehicle and the world's unchanging reads while simulating.
    [[nodiscard]] bool simulates_apart() const override { return true; }

    // The definition's first number input.
    c_vehicle_logic_slot_input_f32 angle_input;
    // Radians.
    float angle = 0.0f;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_basic_dynamic, c_scene_vehicle_component_extended_base>);
