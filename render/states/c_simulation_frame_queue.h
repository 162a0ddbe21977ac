#pragma once
// c_simulation_frame_queue: the draw lists a frame record of the simulation carries, a render
// queue of its own. Made on the tick thread with the record, read by the render after the
// hand-over, freed with the record.

#include "game/logic/c_logic_frame_record.h"
#include "render/queue/c_render_queue.h"

class c_simulation_frame_queue final : public c_logic_frame_draw_lists
{
public:
    c_simulation_frame_queue() { queue.construct(); }
    ~c_simulation_frame_queue() override { queue.destroy(); }

    c_render_queue queue;
    // The scene was collected into the queue: its origin and camera record are the collector's.
    bool collected = false;
};
