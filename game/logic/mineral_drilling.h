#pragma once
// Mineral rock drilling on the authority: drill heads registered in the world layers mine the
// rocks their tips are inside, one ore unit at a time, into the drill's store (through its store
// change, at once) while it has room and else as a loose lump thrown out of the rock. Every yield
// is decided here; the remote peers learn of it through the mineral and hopper events, everyone of
// the lump through its request.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"

#include <cstdint>
#include <functional>
#include <vector>

class c_client_to_server_request;
class c_logic_peer_session;
class c_mineral_manager;
class c_world_layers;
struct drill_registration;

// What one pass reaches.
struct mineral_drilling_context
{
    c_mineral_manager& minerals;
    c_world_layers& layers;
    // Its peers get the events; null sends none.
    c_logic_peer_session* session = nullptr;
    // Onto the server's own outgoing request queue (peer 0).
    std::function<void(vx_owned_ptr<c_client_to_server_request>)> push_request{};
    // Whether one more lump may be queued in this tick (the machines' ore budget); empty: always.
    // A refused lump stays in its rock for a later tick.
    std::function<bool()> take_lump_budget{};
};

class mineral_drilling
{
public:
    // The lump speeds' draws start from the world seed plus this.
    static constexpr std::uint32_t seed_offset = 0x6d1e7au;
    // A rock's box in its own frame: x and z within 3 m, y within 1 m.
    static constexpr double rock_half_width = 3.0;
    static constexpr double rock_half_height = 1.0;
    static constexpr float mining_countdown = 120.0f;
    static constexpr float countdown_step_limit = 10.0f;

    void seed(std::uint32_t world_seed)
    {
        state = world_seed + seed_offset;
        m_seeded = true;
        m_seeded_from = world_seed;
    }
    // Seeds at the first pass of each world seed.
    void seed_once(std::uint32_t world_seed)
    {
        if (!m_seeded || m_seeded_from != world_seed)
            seed(world_seed);
    }

    std::uint32_t state = seed_offset;

private:
    friend void update_mineral_drilling(mineral_drilling& drilling, mineral_drilling_context& context);

    // The drills whose tip and base are finite, in list order, kept between ticks.
    struct drill_tip
    {
        vx_vec3d tip;
        std::uint32_t index = 0;
    };
    std::vector<drill_tip> m_tips;
    bool m_seeded = false;
    std::uint32_t m_seeded_from = 0;
};

// One pass (authority only): registrations their component let go leave the list, then every
// rock with units left against every registration.
void update_mineral_drilling(mineral_drilling& drilling, mineral_drilling_context& context);
