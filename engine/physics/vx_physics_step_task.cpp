#include "engine/physics/vx_physics_step_task.h"

#include "engine/physics/vx_physics_scene.h"

void vx_physics_step_task::run()
{
    scene.step(rate, tick_count, authority);
}
