/*
 * Finds the component an event names by vehicle, body and voxel, and passes it a press, a release
 * or a keypad value. The lookup runs anew for each event and no pointer is kept, so an event that
 * finds nothing, or a component of another kind, is dropped.
 */
#include "engine/serialise/formats/c_inventory_slot.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/components/component_event_appliers.h"
#include "game/logic/inventory/inventory_logic.h"
#include "vehicle/components/drill_rod_constraints.h"

#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

void component_event_appliers::apply_use_vehicle_button(
    const c_server_to_client_event_use_vehicle_button& event)
{
    c_scene_vehicle_component_base* component =
        m_world.find_vehicle_component(event.vehicle_id, event.body_index, event.voxel);
    c_scene_vehicle_component_dynamic_base* dynamic =
        component != nullptr ? component->as_dynamic_base() : nullptr;
    if (dynamic == nullptr)
        return;
    // A release returns before the point test below, so a press can end even if the point would be
    // refused.
    if (event.flag_b)
    {
        dynamic->release_press();
        return;
    }
    const vx_vec3 point(event.vector[0].as<float>(), event.vector[1].as<float>(),
                        event.vector[2].as<float>());
    if (!dynamic->accepts_press_at(point))
        return;
    dynamic->press(event.flag_a, point);
}

void component_event_appliers::apply_set_vehicle_keypad_input(
    const c_server_to_client_event_set_vehicle_button_float_input& event)
{
    c_scene_vehicle_component_base* component =
        m_world.find_vehicle_component(event.vehicle_id, event.body_index, event.voxel);
    // The cast runs only on a found component; a button that is no keypad is refused as well.
    c_scene_vehicle_component_button* button = component != nullptr ? component->as_button() : nullptr;
    if (button == nullptr || !button->is_keypad())
        return;
    (void)button->set_keypad_value(event.index, event.value);
}
