#pragma once
// c_scene_vehicle_component_door_manual: the door manual component (type 50). Only its type and cast so far.

#include "effects_audio/effects/sound_source.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"

class c_scene_vehicle_component_door_manual : public c_scene_vehicle_component_door
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_door_manual* as_door_manual() override;

    bool is_open = false;
    float open_factor = 0.0f;
    sound_source door_sound;
};
