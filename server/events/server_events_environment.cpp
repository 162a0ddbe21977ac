// The environment, weather, wildlife, tree and effect events. The motion states of dynamic
// objects and birds report through the motion-state sink; the others are applied by the
// environment's appliers once they exist.

#include "net/messages/server_to_client_events.h"
#include "server/events/c_server_event_applier.h"

bool apply_environment_event(server_event_context& context, c_server_to_client_event& event)
{
    switch (event.type_id)
    {
    case c_server_to_client_event_set_dynamic_motion_state::kind_id:
    case c_server_to_client_event_set_dynamic_motion_state_grounded_vehicle::kind_id:
    case c_server_to_client_event_set_wildlife_motion_state::kind_id:
        if (context.state.motion_states != nullptr)
        {
            return context.state.motion_states->apply_motion_state(event) != e_motion_state_result::stale;
        }
        return true;
    default:
        return true;
    }
}
