#pragma once
// c_scene_vehicle_component_light_dynamic: the light dynamic component (type 11). Only its type so far.

#include "effects_audio/effects/sound_source.h"
#include "vehicle/components/c_scene_vehicle_component_light.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

class c_scene_vehicle_component_light_dynamic : public c_scene_vehicle_component_light
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;

    // Bound later to the definition's first number input.
    c_vehicle_logic_slot_input_f32 number_input;
    float input_rotation = 0.0f;
    float light_rotation = 0.0f;
    float third_rotation = 0.0f;
    sound_source sound;
};
