/*
 * Keeps the handle's list of grips and reports the handle as always open to interaction.
 */
#include "vehicle/components/c_scene_vehicle_component_handle.h"

e_vehicle_component_type c_scene_vehicle_component_handle::get_type() const
{
    return e_vehicle_component_type::handle;
}

bool c_scene_vehicle_component_handle::can_interact() const
{
    return true;
}

void c_scene_vehicle_component_handle::forget_character(const c_scene_object_character* character)
{
    for (std::uint32_t i = 0; i < holders.size(); ++i)
    {
        if (holders.at(i) == character)
        {
            (void)holders.erase_at(i);
            // One call drops one grip: a character listed twice stays listed once.
            break;
        }
    }
    if (holders.empty())
        holders.destroy();
}
