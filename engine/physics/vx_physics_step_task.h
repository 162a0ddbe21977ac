#pragma once
// The physics step as a task of the "physics" worker: one stepSimulation per tick.

#include "engine/core/vx_worker_thread.h"

#include <cstdint>

class vx_physics_simulation;

class vx_physics_step_task final : public vx_thread_task
{
public:
    explicit vx_physics_step_task(vx_physics_simulation& simulation) : simulation(simulation) {}
    // Never leaves a worker holding the task: waits until its run is over (or it was cancelled)
    // while this object is still whole.
    ~vx_physics_step_task() override { wait_while_in_flight(); }

    void run() override;

    vx_physics_simulation& simulation;
    // 60, 120 or 180 substeps per second on the authority.
    std::uint32_t rate = 60;
    // Ticks to step; always 1.
    std::uint32_t tick_count = 1;
    bool authority = true;
};
