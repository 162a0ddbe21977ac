#include "game/application/c_game_message_rings.h"

#include <algorithm>
#include <vector>

void record_update_arrival(c_game_message_rings& rings, std::uint32_t now_ms, std::uint64_t network_tick)
{
    rings.tick_times.push_back({now_ms, network_tick});
    while (rings.tick_times.size() > c_game_message_rings::tick_times_limit)
    {
        (void)rings.tick_times.pop_front();
    }
    const std::uint32_t count = rings.tick_times.size();
    if (count < 2)
    {
        return;
    }
    std::vector<std::uint32_t> intervals;
    intervals.reserve(count - 1);
    for (std::uint32_t i = 1; i < count; ++i)
    {
        intervals.push_back(rings.tick_times.at(i).arrival_ms - rings.tick_times.at(i - 1).arrival_ms);
    }
    // Only which intervals fall in the middle half matters, not their order.
    const std::size_t dropped = intervals.size() / 4;
    const auto low = intervals.begin() + static_cast<std::ptrdiff_t>(dropped);
    const auto high = intervals.end() - static_cast<std::ptrdiff_t>(dropped);
    std::nth_element(intervals.begin(), low, intervals.end());
    std::nth_element(low, high, intervals.end());
    std::uint64_t sum = 0;
    for (std::size_t i = dropped; i < intervals.size() - dropped; ++i)
    {
        sum += intervals[i];
    }
    const std::size_t kept = intervals.size() - 2 * dropped;
    rings.server_tick_length = static_cast<float>(static_cast<std::uint32_t>(sum / kept));
}

void insert_server_update(c_game_message_rings& rings,
                          vx_owned_ptr<c_network_message_server_to_client_update> update)
{
    rings.server_updates.push_back(std::move(update));
    for (std::uint32_t i = rings.server_updates.size() - 1;
         i > 0 && rings.server_updates.at(i - 1)->tick > rings.server_updates.at(i)->tick; --i)
    {
        std::swap(rings.server_updates.at(i - 1), rings.server_updates.at(i));
    }
}
