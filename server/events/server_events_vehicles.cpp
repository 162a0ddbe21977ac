// The vehicle and component events. The relayed uses of vehicle buttons and keypads go to the
// logic's appliers, so controls work on every process; the other events of this group are
// applied by the vehicle appliers once they exist.

#include "game/logic/c_game_logic.h"
#include "net/messages/server_to_client_events.h"
#include "server/events/c_server_event_applier.h"

void apply_vehicle_event(server_event_context& context, c_server_to_client_event& event)
{
    c_game_logic* logic = context.state.logic;
    if (logic == nullptr)
    {
        return;
    }
    switch (event.type_id)
    {
    case c_server_to_client_event_use_vehicle_button::kind_id:
        logic->apply_use_vehicle_button(
            static_cast<const c_server_to_client_event_use_vehicle_button&>(event));
        break;
    case c_server_to_client_event_set_vehicle_button_float_input::kind_id:
        logic->apply_set_vehicle_keypad_input(
            static_cast<const c_server_to_client_event_set_vehicle_button_float_input&>(event));
        break;
    default:
        break;
    }
}
