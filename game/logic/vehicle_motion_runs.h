#pragma once
// vehicle_motion_runs: the vehicle motion-state broadcast shared out over threads in runs of
// consecutive vehicles. Each run keeps its own scratch and, for each receiving peer, the events it
// made; after the split the runs' events join each peer's list in run order, so every list ends
// as the broadcast one vehicle after the other leaves it. A vehicle's bodies and moving parts
// (their transforms and peer entries) are written by its own run only.

#include "engine/core/vx_pool_split.h"
#include "game/logic/vehicle_motion_scratch.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

class vx_worker_pool;

class vehicle_motion_runs
{
public:
    using peer_target = vehicle_motion_scratch::peer_target;
    using event_lists = std::span<c_server_to_client_event_list* const>;
    static constexpr std::uint32_t vehicles_a_run = 32;
    // Fewer vehicles, or no pool: the broadcast stays in order.
    static constexpr std::uint32_t least_vehicles = 128;

    // Calls `broadcast(v, run_end, scratch, lists)` for every vehicle below `count`, where
    // `lists[t]` takes the events for `targets[t]` and vehicles from `run_end` on belong to other
    // threads; then joins the lists. False, with nothing done, where the broadcast stays in order.
    template <typename broadcast_type>
    bool run(std::uint32_t count, std::span<const peer_target> targets, vx_worker_pool* pool,
             broadcast_type& broadcast)
    {
        if (pool == nullptr || count < least_vehicles || targets.empty())
            return false;
        const std::uint32_t runs = (count + vehicles_a_run - 1) / vehicles_a_run;
        prepare(runs, targets.size());
        auto each_run = [&](std::uint32_t first, std::uint32_t past)
        {
            for (std::uint32_t r = first; r < past; ++r)
            {
                const std::uint32_t end = std::min(count, (r + 1) * vehicles_a_run);
                for (std::uint32_t v = r * vehicles_a_run; v < end; ++v)
                    broadcast(v, end, m_runs[r].scratch, event_lists(m_runs[r].into));
            }
        };
        m_split.run(pool, runs, 1, each_run);
        join(targets);
        return true;
    }

private:
    struct run_state
    {
        vehicle_motion_scratch scratch;
        std::vector<c_server_to_client_event_list> lists;
        std::vector<c_server_to_client_event_list*> into;
    };

    // `runs` runs, each with an empty list per target.
    void prepare(std::uint32_t runs, std::size_t targets);
    // Each target's events of every run appended to its list, run after run.
    void join(std::span<const peer_target> targets);

    std::vector<run_state> m_runs;
    std::uint32_t m_used = 0;
    vx_pool_split m_split;
};
