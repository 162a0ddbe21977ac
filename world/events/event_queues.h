#pragma once
// The two queues between the presentation side and the game logic. The logic-to-game queue
// is pushed on the tick thread and drained on the main thread each frame; the game-to-logic
// queue the other way round, drained at the start of each tick. A popped event belongs to the
// popper.

#include "engine/core/vx_event_queue.h"
#include "engine/core/vx_owned_ptr.h"

#include <utility>

class c_event_game_to_logic;
class c_event_logic_to_game;

using game_to_logic_queue = vx_event_queue<c_event_game_to_logic>;
using logic_to_game_queue = vx_event_queue<c_event_logic_to_game>;

// Makes an event of that class and fills it; the queue sees it only whole.
template <typename Event, typename Queue, typename Fill>
void push_new_event(Queue& queue, Fill&& fill)
{
    vx_owned_ptr<Event> event = vx_make_owned<Event>();
    fill(*event);
    queue.push(std::move(event));
}
