#pragma once
// c_request_budget: what one peer's requests may put on the update lists of one server tick. Each
// sender has, per tick, a number of chat requests, a number of bytes relayed to every peer, and
// one answer of each kind to itself; requests past a budget are cut or dropped. The first time a
// sender hits a budget in a tick is logged (rate-limited), with its peer id and name.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

#include <array>
#include <cstdint>
#include <vector>

class c_network_peer;

// At most this many chat requests (lines and commands) of one peer are handled per tick.
inline constexpr std::uint32_t chat_requests_per_tick = 4;
// At most this many bytes of one peer's requests (a chat line's name and text) are relayed to
// every peer per tick: four lines of about 500 characters.
inline constexpr std::uint32_t relay_bytes_per_tick = 2048;

// The character and item requests: at most `per_tick` of the type per sender and tick, so what
// one sender puts on the other peers' updates stays bounded.
struct work_request_budget
{
    std::uint32_t type = 0;
    std::uint32_t per_tick = 0;
};
inline constexpr std::array<work_request_budget, 10> work_request_budgets{{
    {7, 2},
    {20, 1},
    {21, 1},
    {52, 1},
    {53, 1},
    {54, 2},
    {55, 1},
    {68, 1},
    {75, 4},
    // A whole bleed-out drop.
    {76, 11},
}};
// Islands, moderation and the creative spawns, counted the same way.
inline constexpr std::array<work_request_budget, 10> shared_game_request_budgets{{
    {23, 2},
    {24, 1},
    {34, 1},
    {35, 1},
    {36, 2},
    {37, 4},
    {64, 2},
    {69, 1},
    {70, 1},
    {100, 2},
}};
// Thrown, launched and placed objects (flares, glow sticks, bombs, grenades, ore) together.
inline constexpr std::uint32_t object_spawns_per_tick = 4;
inline constexpr std::uint32_t projectiles_per_tick = 8;
// Damage rays, cast after the physics wait.
inline constexpr std::uint32_t damage_rays_per_tick = 4;
// The server's own client: one per tornado, at most 16 tornadoes.
inline constexpr std::uint32_t server_damage_rays_per_tick = 16;
// Whole vehicle states to the sender; each vehicle at most once.
inline constexpr std::uint32_t vehicle_state_answers_per_tick = 4;
// Fallen trees' spins to the sender (request 101).
inline constexpr std::uint32_t tree_velocity_answers_per_tick = 8;
// Clearing every player vehicle walks the whole registry.
inline constexpr std::uint32_t clear_all_vehicles_per_tick = 1;
// Relayed player requests (inputs, interactions, inventory relays, teleports, sleep) whose
// answer reaches other peers.
inline constexpr std::uint32_t relayed_requests_per_tick = 32;
// Voice: packets and their bytes; a larger packet is dropped whole.
inline constexpr std::uint32_t voice_packets_per_tick = 2;
inline constexpr std::uint32_t voice_bytes_per_tick = 8192;
inline constexpr std::uint32_t voice_packet_bytes_limit = 4096;
// Variable fields copied to every peer: a longer one drops its request.
inline constexpr std::uint32_t equipment_sound_name_limit = 128;

enum class e_request_budget : std::uint8_t
{
    chat_requests,
    relay_bytes,
    // The answer to a refused settings change, to the sender only.
    settings_answer,
    // The world clock's time, to the sender only.
    time_answer,
    object_spawns,
    // The server's own machine ore pieces (request 93 from peer 0).
    machine_ore,
    projectiles,
    damage_rays,
    vehicle_state_answers,
    tree_velocity_answers,
    clear_all_vehicles,
    relayed_requests,
    voice_packets,
    voice_bytes,
    count,
};

class c_request_budget
{
public:
    explicit c_request_budget(vx_log_output& log) : m_log(log) {}

    // A tick number other than the last one gives every sender its whole budget again.
    void begin_tick(std::uint32_t tick);

    // Whether the sender may have one more chat request handled in this tick.
    bool take_chat_request(const c_network_peer& sender);
    // Up to `wanted` of the sender's relay bytes of this tick: what is granted, 0 once spent.
    std::uint32_t take_relay_bytes(const c_network_peer& sender, std::uint32_t wanted);
    // True once per tick: whether the sender may be answered a refused settings change.
    bool take_settings_answer(const c_network_peer& sender);
    // True once per tick: whether the sender may be told the world clock's time.
    bool take_time_answer(const c_network_peer& sender);
    // Whether the sender may have one more request of the type in this tick (work_request_budgets;
    // a type without a budget always may).
    bool take_work_request(const c_network_peer& sender, std::uint32_t type);
    // Whether the sender may have one more of these handled in this tick.
    bool take_object_spawn(const c_network_peer& sender);
    // Loose ore (request 93): the server's own (peer 0, its machines) against
    // machine_ore_requests_per_tick, anyone else's as an object spawn.
    bool take_ore_spawn(const c_network_peer& sender);
    bool take_projectile(const c_network_peer& sender);
    bool take_damage_ray(const c_network_peer& sender);
    bool take_clear_all_vehicles(const c_network_peer& sender);
    // Whether the sender may be sent one more fallen tree's spin in this tick; a refusal is
    // counted in tree_velocity_drops.
    bool take_tree_velocity_answer(const c_network_peer& sender);
    bool take_relayed_request(const c_network_peer& sender);
    // The same for a request that sends `count` events to every peer: all of them or none.
    bool take_relayed_requests(const c_network_peer& sender, std::uint32_t count);
    // Whether one more voice packet of `bytes` may be relayed: within the packets and the bytes
    // of the tick.
    bool take_voice_packet(const c_network_peer& sender, std::uint32_t bytes);
    // Whether the sender may be sent this vehicle's state in this tick: at most
    // vehicle_state_answers_per_tick vehicles, each once.
    bool take_vehicle_state_answer(const c_network_peer& sender, std::uint32_t vehicle_id);

    // Budgets hit so far (each sender, budget and tick counts once).
    [[nodiscard]] std::uint64_t hits() const { return m_hits; }
    [[nodiscard]] std::uint64_t tree_velocity_drops() const { return m_tree_velocity_drops; }

private:
    struct spending
    {
        std::uint16_t peer_id = 0;
        std::uint32_t chat_requests = 0;
        std::uint32_t relay_bytes = 0;
        bool settings_answered = false;
        bool time_answered = false;
        std::uint32_t object_spawns = 0;
        std::uint32_t machine_ore = 0;
        std::uint32_t projectiles = 0;
        std::uint32_t damage_rays = 0;
        std::uint32_t clears = 0;
        std::uint32_t tree_velocity_answers = 0;
        std::uint32_t relayed_requests = 0;
        std::uint32_t voice_packets = 0;
        std::uint32_t voice_bytes = 0;
        std::vector<std::uint32_t> vehicle_states{};
        // Per entry of work_request_budgets: requests taken, and one bit per budget hit.
        std::array<std::uint32_t, work_request_budgets.size() + shared_game_request_budgets.size()>
            work_requests{};
        std::uint32_t work_hit = 0;
        // One bit per e_request_budget hit in this tick.
        std::uint32_t hit = 0;
    };

    // Counts one more against the limit; false (the hit noted) once it is reached.
    bool take_counted(const c_network_peer& sender, std::uint32_t spending::*count, std::uint32_t limit,
                      e_request_budget budget);

    spending& spending_of(std::uint16_t peer_id);
    // Logs the first hit of the budget by the sender in this tick.
    void note_hit(const c_network_peer& sender, spending& spent, e_request_budget budget);

    rate_limited_log m_log;
    std::uint32_t m_tick = 0;
    std::vector<spending> m_senders;
    std::uint64_t m_hits = 0;
    std::uint64_t m_tree_velocity_drops = 0;
};
