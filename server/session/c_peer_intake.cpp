/*
 * Holds received blocks under a cap and releases them within a tick's budget, with the held byte
 * count kept equal to the sum of the waiting blocks.
 */
#include "server/session/c_peer_intake.h"

#include <utility>

c_peer_intake::e_push c_peer_intake::push(vx_array<std::uint8_t>&& block, std::uint32_t now_ms,
                                          const peer_intake_limits& limits)
{
    const std::uint64_t size = block.size();
    if (m_waiting.size() >= limits.waiting_messages || m_held_bytes + size > limits.waiting_bytes)
    {
        ++m_dropped;
        if (!m_over_since)
        {
            m_over_since = now_ms;
        }
        // The first drop of a run measures 0 ms. Unsigned subtraction keeps the interval right
        // when the clock wraps.
        return now_ms - *m_over_since >= limits.over_cap_ms ? e_push::over_too_long : e_push::dropped;
    }
    m_held_bytes += size;
    m_waiting.push_back(std::move(block));
    return e_push::queued;
}

bool c_peer_intake::take(vx_array<std::uint8_t>& block, const peer_intake_limits& limits)
{
    if (m_waiting.empty())
    {
        // Only finding the queue empty ends a run of drops; a successful push doesn't.
        m_over_since.reset();
        return false;
    }
    const std::uint32_t size = m_waiting.at(0).size();
    if (m_taken_messages != 0 &&
        (m_taken_messages >= limits.messages_per_tick || m_taken_bytes + size > limits.bytes_per_tick))
    {
        return false;
    }
    ++m_taken_messages;
    m_taken_bytes += size;
    m_held_bytes -= size;
    block = m_waiting.pop_front();
    return true;
}

void c_peer_intake::clear()
{
    // The dropped total survives, as does the current tick's budget.
    m_waiting.destroy();
    m_held_bytes = 0;
    m_over_since.reset();
}
