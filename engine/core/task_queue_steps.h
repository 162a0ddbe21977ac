#pragma once
// Steps shared by the worker thread and the worker pool over their queue of posted tasks.

#include "engine/core/vx_ring_array.h"

class vx_thread_task;

// Takes the task off the queue (the caller holds the queue's mutex); false when it is not there.
bool erase_queued_task(vx_ring_array<vx_thread_task*>& queue, const vx_thread_task* task);
