/*
 * Estimates the server's tick length from update arrivals and keeps the updates in tick order; the
 * sorted differences are maintained beside the arrivals, so no arrival needs a full sort.
 */
#include "game/application/c_game_message_rings.h"

#include <algorithm>
#include <vector>

void record_update_arrival(c_game_message_rings& rings, std::uint32_t now_ms, std::uint64_t network_tick)
{
    std::vector<std::uint32_t>& sorted = rings.sorted_intervals;
    if (!rings.tick_times.empty())
    {
        // Unsigned subtraction stays right when the millisecond counter wraps.
        const std::uint32_t interval = now_ms - rings.tick_times.back().arrival_ms;
        sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), interval), interval);
    }
    rings.tick_times.push_back({now_ms, network_tick});
    while (rings.tick_times.size() > c_game_message_rings::tick_times_limit)
    {
        // Computed before the pop, while both arrivals are still there; sorted_intervals stays one
        // entry shorter than tick_times.
        const std::uint32_t leaving = rings.tick_times.at(1).arrival_ms - rings.tick_times.at(0).arrival_ms;
        (void)rings.tick_times.pop_front();
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), leaving);
        if (at != sorted.end() && *at == leaving)
            sorted.erase(at);
    }
    if (rings.tick_times.size() < 2)
    {
        return;
    }
    // The middle half of the sorted differences.
    const std::size_t dropped = sorted.size() / 4;
    std::uint64_t sum = 0;
    for (std::size_t i = dropped; i < sorted.size() - dropped; ++i)
    {
        sum += sorted[i];
    }
    // Never zero with one or more differences. For 48, 50, 50, 52, 90 one drops at each end: 152 /
    // 3 gives 50.
    const std::size_t kept = sorted.size() - 2 * dropped;
    rings.server_tick_length = static_cast<float>(static_cast<std::uint32_t>(sum / kept));
}

void insert_server_update(c_game_message_rings& rings,
                          vx_owned_ptr<c_network_message_server_to_client_update> update)
{
    rings.server_updates.push_back(std::move(update));
    // The strict comparison stops at an equal tick: 6 added to 5, 6, 9 passes only the 9.
    for (std::uint32_t i = rings.server_updates.size() - 1;
         i > 0 && rings.server_updates.at(i - 1)->tick > rings.server_updates.at(i)->tick; --i)
    {
        std::swap(rings.server_updates.at(i - 1), rings.server_updates.at(i));
    }
}
