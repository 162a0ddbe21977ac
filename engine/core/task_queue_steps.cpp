/*
 * Scans from index 0 and erases the first entry with the same address; later duplicates stay
 * queued.
 */
#include "engine/core/task_queue_steps.h"

bool erase_queued_task(vx_ring_array<vx_thread_task*>& queue, const vx_thread_task* task)
{
    for (std::uint32_t i = 0; i < queue.size(); ++i)
    {
        if (queue.at(i) == task)
        {
            queue.erase_at(i);
            return true;
        }
    }
    return false;
}
