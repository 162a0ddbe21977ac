/*
 * Swaps the thread's bound record for the length of a scope, and moves kept commands into a
 * scene's queue with their recorded targets.
 */
#include "engine/physics/vx_physics_command_record.h"

#include "engine/physics/vx_physics_scene.h"

vx_physics_command_record::bound_here::bound_here(vx_physics_command_record& record) : m_outer(s_bound)
{
    s_bound = &record;
}

vx_physics_command_record::bound_here::~bound_here()
{
    s_bound = m_outer;
}

void vx_physics_command_record::hand_on(vx_physics_scene& scene)
{
    // Both arrays grow together in push, so one index serves both.
    for (std::uint32_t i = 0; i < m_commands.size(); ++i)
        scene.push_queued(std::move(m_commands.at(i)), m_targets.at(i));
    clear();
}
