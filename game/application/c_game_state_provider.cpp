#include "game/application/c_game_state_provider.h"

std::unique_ptr<c_game_state>
c_game_state_stand_in_provider::make_state(e_game_state_index index,
                                           c_resource_manager_deferred& deferred_events,
                                           c_resource_manager_deferred& deferred_events_b)
{
    // The simulation state queues into the second list, every other state into the first.
    c_resource_manager_deferred* queue =
        index == e_game_state_index::simulation ? &deferred_events_b : &deferred_events;
    return std::make_unique<c_game_state>(queue, nullptr);
}
