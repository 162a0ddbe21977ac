#include "engine/physics/vx_physics_event_queue.h"

#include "engine/core/vx_worker_pool.h"

#include <cstdint>

namespace
{

// How many places ahead a lane fetches its next commands, and what they point at.
constexpr std::uint32_t lane_command_distance = 16;
constexpr std::uint32_t lane_target_distance = 8;

// The lane of a target: every command of one target runs in the same lane.
std::uint32_t lane_of(const void* target, std::uint32_t lanes)
{
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(target) >> 4);
    return static_cast<std::uint32_t>(((bits * 0x9e3779b97f4a7c15ull) >> 32) % lanes);
}

} // namespace

void vx_physics_event_queue::run_side_by_side(vx_physics_scene& scene, vx_worker_pool& pool,
                                              std::uint32_t begin, std::uint32_t end)
{
    const std::uint32_t lanes = pool.thread_count() + 1;
    // Each lane reads the whole run's targets (a packed list) and runs the commands of its own.
    auto run_lanes = [&](std::uint32_t first, std::uint32_t past)
    {
        for (std::uint32_t lane = first; lane < past; ++lane)
        {
            for (std::uint32_t i = begin; i < end; ++i)
            {
                if (i + lane_command_distance < end &&
                    lane_of(m_lone.at(i + lane_command_distance), lanes) == lane)
                    __builtin_prefetch(m_events.at(i + lane_command_distance).get());
                if (i + lane_target_distance < end &&
                    lane_of(m_lone.at(i + lane_target_distance), lanes) == lane)
                    m_events.at(i + lane_target_distance)->prefetch_targets();
                if (lane_of(m_lone.at(i), lanes) == lane)
                    m_events.at(i)->execute(scene);
            }
        }
    };
    m_split.run(&pool, lanes, 1, run_lanes);
}
