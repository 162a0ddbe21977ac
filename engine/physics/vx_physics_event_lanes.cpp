/*
 * Deals the indices of a run of single-object commands into lists by hashing each command's
 * target, then works through the lists on the pool. Equal targets hash to the same list and
 * indices are added in ascending order, which keeps each object's commands in sequence; different
 * objects may share a list. Callers measure the run with own_run first, so that no null target
 * falls inside it.
 */
#include "engine/physics/vx_physics_event_lanes.h"

#include <bit>

namespace
{

// How far ahead in its lane a command is fetched, and the bodies behind it.
constexpr std::uint32_t target_distance = 4;
constexpr std::uint32_t body_distance = 2;

std::uint32_t lane_of(const void* target)
{
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(target) >> 4);
    // The product's top bits pick the lane: for 64 lanes countr_zero gives 6, the shift is 58 and
    // the result lies in 0 to 63. lane_count must stay a power of two above 1.
    return static_cast<std::uint32_t>((bits * 0x9e3779b97f4a7c15ull) >>
                                      (64 - std::countr_zero(vx_physics_event_lanes::lane_count)));
}

} // namespace

std::uint32_t vx_physics_event_lanes::own_run(const target_list& targets, std::uint32_t begin)
{
    std::uint32_t end = begin;
    while (end < targets.size() && targets.at(end) != nullptr)
        ++end;
    return end - begin;
}

void vx_physics_event_lanes::execute(vx_physics_scene& scene, const event_list& events,
                                     const target_list& targets, std::uint32_t begin, std::uint32_t count,
                                     vx_worker_pool* pool)
{
    // Drops the previous run's indices but keeps each vector's capacity.
    for (std::vector<std::uint32_t>& lane : m_lanes)
        lane.clear();
    for (std::uint32_t i = begin; i < begin + count; ++i)
        m_lanes[lane_of(targets.at(i))].push_back(i);
    auto body = [&](std::uint32_t first, std::uint32_t end)
    {
        for (std::uint32_t lane = first; lane < end; ++lane)
            run_lane(scene, events, lane);
    };
    m_split.run(pool, lane_count, 1, body);
    m_last_shared = pool != nullptr ? count : 0;
}

void vx_physics_event_lanes::run_lane(vx_physics_scene& scene, const event_list& events,
                                      std::uint32_t lane) const
{
    const std::vector<std::uint32_t>& indices = m_lanes[lane];
    const auto count = static_cast<std::uint32_t>(indices.size());
    for (std::uint32_t k = 0; k < count; ++k)
    {
        // In a lane of 5 only k = 0 passes (0 + 4 < 5).
        if (k + target_distance < count)
            events.at(indices[k + target_distance])->prefetch_targets();
        if (k + body_distance < count)
            events.at(indices[k + body_distance])->prefetch_bodies();
        events.at(indices[k])->execute(scene);
    }
}
