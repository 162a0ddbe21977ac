#pragma once
// addon_player_output_budget: what all add-ons of a world may send to one player, in bytes a
// second with a burst (a token bucket per peer id). Output past it is dropped for that player
// only; the others still get theirs. A peer's bucket starts full; buckets full again are
// forgotten, so the table stays as small as the players who are being sent much.

#include <cstdint>
#include <vector>

class addon_player_output_budget
{
public:
    // A rate a player's interface can show, far below what the connection carries.
    static constexpr std::uint64_t bytes_per_second = 64u * 1024u;
    static constexpr std::uint64_t burst_bytes = 256u * 1024u;
    // Buckets kept before the full ones are swept.
    static constexpr std::size_t sweep_size = 64;

    // Whether `bytes` more may go to the peer at `now_ms` (milliseconds of a monotonic clock);
    // taken from its bucket when they may.
    bool take(std::uint16_t peer_id, std::uint64_t bytes, std::uint64_t now_ms);
    // Bytes the peer may still be sent at `now_ms`.
    [[nodiscard]] std::uint64_t room(std::uint16_t peer_id, std::uint64_t now_ms) const;

private:
    struct bucket
    {
        std::uint16_t peer_id = 0;
        // Bytes spent, leaking at bytes_per_second since `at_ms`.
        std::uint64_t spent = 0;
        std::uint64_t at_ms = 0;
    };

    [[nodiscard]] static std::uint64_t spent_at(const bucket& entry, std::uint64_t now_ms);
    void sweep(std::uint64_t now_ms);

    std::vector<bucket> m_buckets;
};
