#pragma once
// vx_event_queue<T>: the queue of owned objects (events, requests) handed from one thread to
// another. A vx_locked_queue behind a ticket lock, so waiting pushers and poppers are served
// strictly in arrival order.
// - push: appends the object; the queue owns it from then on.
// - pop(holder): moves the oldest object into the holder and gives true; what the holder held
//   before is deleted through its (virtual) destructor. An empty queue gives false and leaves
//   the holder alone.
// - destruction deletes every object still queued.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_locked_queue.h"

template <typename T>
using vx_event_queue = vx_locked_queue<T, vx_fair_mutex>;
