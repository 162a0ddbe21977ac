#pragma once
// A worker task that counts its runs: tests post it to see whether, and how often, it ran.

#include "engine/core/vx_worker_thread.h"

#include <atomic>

class counting_task final : public vx_thread_task
{
public:
    ~counting_task() override { wait_while_in_flight(); }
    void run() override { ++runs; }
    std::atomic<int> runs{0};
};
