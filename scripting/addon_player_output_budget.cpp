/*
 * Meters output per peer by storing the bytes spent and the time of the last accepted take, and
 * working out the leak only when asked. No timer runs: room, take and sweep all go through
 * spent_at, so they share one view of a bucket.
 */
#include "scripting/addon_player_output_budget.h"

#include <algorithm>

std::uint64_t addon_player_output_budget::spent_at(const bucket& entry, std::uint64_t now_ms)
{
    // A time before the stamp counts as no time passed, which keeps the unsigned subtraction from
    // wrapping.
    const std::uint64_t elapsed = now_ms > entry.at_ms ? now_ms - entry.at_ms : 0;
    // Past the time a full burst leaks, nothing is left (and the product cannot overflow).
    if (elapsed >= burst_bytes * 1000u / bytes_per_second + 1)
        return 0;
    // 100000 bytes spent leak 32768 in 500 ms and leave 67232. A full burst is gone after 4000 ms.
    const std::uint64_t leaked = elapsed * bytes_per_second / 1000u;
    return entry.spent > leaked ? entry.spent - leaked : 0;
}

std::uint64_t addon_player_output_budget::room(std::uint16_t peer_id, std::uint64_t now_ms) const
{
    for (const bucket& entry : m_buckets)
    {
        if (entry.peer_id == peer_id)
            return burst_bytes - std::min(burst_bytes, spent_at(entry, now_ms));
    }
    return burst_bytes;
}

void addon_player_output_budget::sweep(std::uint64_t now_ms)
{
    // A bucket with nothing spent answers like a missing one, so erasing it changes no result.
    std::erase_if(m_buckets, [now_ms](const bucket& entry) { return spent_at(entry, now_ms) == 0; });
}

bool addon_player_output_budget::take(std::uint16_t peer_id, std::uint64_t bytes, std::uint64_t now_ms)
{
    auto found = std::find_if(m_buckets.begin(), m_buckets.end(),
                              [peer_id](const bucket& entry) { return entry.peer_id == peer_id; });
    if (found == m_buckets.end())
    {
        // Sweeping comes before the push and before the iterator is set again, as both can move
        // the elements. The table may still grow past sweep_size while its buckets have bytes left
        // to leak.
        if (m_buckets.size() >= sweep_size)
            sweep(now_ms);
        m_buckets.push_back({peer_id, 0, now_ms});
        found = m_buckets.end() - 1;
    }
    const std::uint64_t spent = spent_at(*found, now_ms);
    // Testing bytes against the burst first keeps the subtraction from wrapping. With 200000
    // spent, 62144 more fit and 62145 do not. A refusal leaves the stored amount and stamp alone,
    // so the leak goes on undisturbed.
    if (bytes > burst_bytes || spent > burst_bytes - bytes)
        return false;
    found->spent = spent + bytes;
    found->at_ms = now_ms;
    return true;
}
