#pragma once
// c_fanout_budget: what the voice and equipment sounds of other players may cost one receiver per
// second. Each sender's per-tick budget bounds what it sends; this bounds what the server sends on:
// to each receiver at most fanout_sender_bytes_per_second of one sender's sounds and
// fanout_receiver_bytes_per_second of everyone's, so the server's upload grows with the players,
// not with one sender's rate. The excess is dropped, with a rate-limited line naming the sender.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

#include <cstdint>
#include <vector>

class c_network_peer;

// A voice stream of a speech codec takes a few KiB a second; a receiver may hear several at once.
inline constexpr std::uint32_t fanout_sender_bytes_per_second = 16 * 1024;
inline constexpr std::uint32_t fanout_receiver_bytes_per_second = 96 * 1024;
// What an equipment sound event costs besides its sound name.
inline constexpr std::uint32_t fanout_equipment_sound_bytes = 24;

class c_fanout_budget
{
public:
    explicit c_fanout_budget(vx_log_output& log) : m_log(log) {}

    // Whether `bytes` more of the sender's sounds may go to the receiver in the second under way
    // (`now_ms` on any millisecond clock that does not go back). False, with a line, past a budget.
    bool take(const c_network_peer& sender, std::uint16_t receiver_id, std::uint32_t bytes,
              std::uint64_t now_ms);

    // Sends refused so far.
    [[nodiscard]] std::uint64_t dropped() const { return m_dropped; }

private:
    struct sender_share
    {
        std::uint16_t peer_id = 0;
        std::uint32_t bytes = 0;
        bool noted = false;
    };
    struct receiver
    {
        std::uint16_t peer_id = 0;
        std::uint64_t second_start_ms = 0;
        std::uint32_t bytes = 0;
        std::vector<sender_share> senders;
    };

    receiver& receiver_of(std::uint16_t peer_id, std::uint64_t now_ms);
    void note(const c_network_peer& sender, std::uint16_t receiver_id, sender_share& share,
              const char* budget);

    rate_limited_log m_log;
    std::vector<receiver> m_receivers;
    std::uint64_t m_dropped = 0;
};
