/*
 * Readies a private event list per run and peer before the threads start, and afterwards empties
 * them into the peers' lists on the calling thread.
 */
#include "game/logic/vehicle_motion_runs.h"

void vehicle_motion_runs::prepare(std::uint32_t runs, std::size_t targets)
{
    // Grows only: runs past m_used keep their storage for a busier tick, and join skips them.
    if (m_runs.size() < runs)
        m_runs.resize(runs);
    m_used = runs;
    for (std::uint32_t r = 0; r < runs; ++r)
    {
        run_state& run = m_runs[r];
        run.lists.resize(targets);
        run.into.resize(targets);
        for (std::size_t t = 0; t < targets; ++t)
        {
            run.lists[t].clear_keeping_storage();
            // Set after the resize, which may move the lists.
            run.into[t] = &run.lists[t];
        }
    }
}

void vehicle_motion_runs::join(std::span<const peer_target> targets)
{
    for (std::size_t t = 0; t < targets.size(); ++t)
    {
        c_server_to_client_event_list& list = *targets[t].list;
        for (std::uint32_t r = 0; r < m_used; ++r)
        {
            c_server_to_client_event_list& made = m_runs[r].lists[t];
            for (std::uint32_t i = 0; i < made.size(); ++i)
                list.push_back(std::move(made.at(i)));
            made.clear_keeping_storage();
        }
    }
}
