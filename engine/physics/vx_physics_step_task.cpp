/*
 * Runs one simulation step with the values post_step stored here.
 */
#include "engine/physics/vx_physics_step_task.h"

#include "engine/physics/vx_physics_simulation.h"

void vx_physics_step_task::run()
{
    simulation.step(rate, tick_count, authority);
}
