#include "vehicle/components/c_scene_vehicle_component_connector.h"

#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

e_vehicle_component_type c_scene_vehicle_component_connector::get_type() const
{
    return e_vehicle_component_type::connector;
}

c_scene_vehicle_component_connector* c_scene_vehicle_component_connector::as_connector()
{
    return this;
}

void c_scene_vehicle_component_connector::attach(vx_physics_scene*, vx_physics_scene_object*, const vx_vec3&,
                                                 c_scene_vehicle_component_connector& other,
                                                 vx_physics_scene_object*, const vx_vec3&)
{
    partner = &other;
    other.partner = this;
    is_master = true;
    other.is_master = false;
}

void c_scene_vehicle_component_connector::detach()
{
    if (partner != nullptr && partner->partner == this)
    {
        partner->partner = nullptr;
        partner->is_master = false;
    }
    partner = nullptr;
    is_master = false;
}

void c_scene_vehicle_component_connector::refresh_is_attracting()
{
    bool on = false;
    for (std::uint32_t i = 0; i < get_logic_slot_count(); ++i)
    {
        c_vehicle_logic_slot* slot = get_logic_slot(i);
        if (c_vehicle_logic_slot_input_bool* input = slot != nullptr ? slot->as_input_bool() : nullptr)
        {
            on = input->value;
            break;
        }
    }
    is_attracting = on && damage == 0;
}
