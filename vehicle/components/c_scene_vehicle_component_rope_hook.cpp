#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"

#include "definitions/c_component_definition.h"

e_vehicle_component_type c_scene_vehicle_component_rope_hook::get_type() const
{
    return e_vehicle_component_type::rope_hook;
}

c_scene_vehicle_component_rope_hook* c_scene_vehicle_component_rope_hook::as_rope_hook()
{
    return this;
}

std::uint32_t c_scene_vehicle_component_rope_hook::hook_kind() const
{
    return definition != nullptr ? definition->logic_gate_subtype : 0;
}

float c_scene_vehicle_component_rope_hook::cable_length() const
{
    return definition != nullptr ? definition->cable_length : 0.0f;
}

void c_scene_vehicle_component_rope_hook::reset_data_ports()
{
    winch_down = false;
    winch_up = false;
    output_length = 0.0f;
    output_attached = false;
}

void c_scene_vehicle_component_rope_hook::reset_rope_state()
{
    is_attached = false;
    if (has_free_end)
        free_end_armed = true;
}

void c_scene_vehicle_component_rope_hook::update_motor_sound(bool, const vx_vec3d&) {}
