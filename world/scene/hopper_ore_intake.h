#pragma once
// hopper_ore_intake: on the authority, once per server tick, every hopper's catching box takes the
// loose ore lumps of its filter that lie in it while its store has room. Each lump taken leaves
// the world and adds one to its type through the hopper's store change, which tells the remote
// peers. A zone takes at most lumps_per_zone_per_tick lumps a tick; the rest wait (logged).

#include <cstdint>

class c_world_layers;
class rate_limited_log;
class vehicle_peers;

class hopper_ore_intake
{
public:
    // Lumps one zone may take in one tick.
    static constexpr std::uint32_t lumps_per_zone_per_tick = 8;

    // `peers` may be null (nobody told), `log` too (cap hits go unlogged, still counted).
    void run(c_world_layers& layers, vehicle_peers* peers, rate_limited_log* log);

    // Lumps taken by the last run, and zones that hit the cap so far.
    [[nodiscard]] std::uint32_t caught() const { return m_caught; }
    [[nodiscard]] std::uint64_t cap_hits() const { return m_cap_hits; }

private:
    std::uint32_t m_caught = 0;
    std::uint64_t m_cap_hits = 0;
};
