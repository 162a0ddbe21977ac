#pragma once
// c_session_hooks: what the server needs of the host session (the peer table and the per-tick
// sends). The session plugs in here; until it does, c_session_stand_in keeps the host object,
// counts the server's own peer 0 and the bytes that arrive, and drops every transport event.
//
// The byte counters and the peer count are read by the main loop while the ticks (on the update
// thread) change them: they are atomics.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "game/application/c_addon_notifications.h"
#include "game/application/c_game_message_rings.h"
#include "net/messages/c_client_to_server_request.h"
#include "net/messages/c_server_to_client_event.h"
#include "net/messages/message_body.h"
#include "net/messages/server_to_client_event_records_1_86.h"
#include "net/messages/server_to_client_event_records_87_173.h"
#include "net/transport/vx_network_api.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class c_peer_sent_state;

class c_object_record;

// An object of the world (a player's character among them) as a join snapshot sends it.
struct c_join_object
{
    std::uint32_t object_id = 0;
    vx_array<std::uint8_t> snapshot;
};

// The environment blocks a join snapshot sends: the trees' state stream and the oil map's two
// cell arrays.
// One tile record as a join announces it.
struct c_join_tile
{
    std::int32_t x = 0;
    std::int32_t z = 0;
    vx_string file_name;
    bool purchased = false;
};

// One tile's workbench stock.
struct c_join_workbench
{
    std::uint64_t key = 0;
    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
    float value_c = 0.0f;
    float value_d = 0.0f;
};

// The tile grid's part of a join, each list in the grid's order.
struct c_join_tiles
{
    // Every island record (event 64).
    vx_ring_array<c_island_position_entry> island_positions;
    // Every record (events 65) and its map entry (event 69).
    vx_ring_array<c_join_tile> records;
    vx_ring_array<c_map_island_entry> map_islands;
    // The active records (events 66).
    vx_ring_array<c_join_tile> active;
    // The revealed cells (event 69).
    vx_ring_array<c_revealed_tile_entry> revealed;
    vx_ring_array<c_join_workbench> workbenches;
};

struct c_join_environment
{
    vx_array<std::uint8_t> tree_states;
    vx_array<std::uint8_t> oil_spill_states;
    // The world's two rope lists in binary form, for the environment state's ropes block.
    vx_array<std::uint8_t> rope_states;
    // The world layers' saved lists and the oil map's pass state, binary, for the same event.
    vx_array<std::uint8_t> layers_state;
    vx_array<std::uint8_t> oil_map_state;
    // The wildlife element (fish uid and fish), binary, for the same event's birds block.
    vx_array<std::uint8_t> birds_state;
    // The volcano list and the mineral deposits, binary, for its volcano and scene blocks.
    vx_array<std::uint8_t> volcanoes_state;
    vx_array<std::uint8_t> scene_state;
};

// A research in progress as a join snapshot sends it: its kind, tech id, component name and
// ticks done.
struct c_join_research
{
    std::uint32_t type = 0;
    std::int32_t tech_id = 0;
    vx_string name;
    std::int32_t ticks = 0;
};

// What a join snapshot reads of the world. The defaults are an empty world at rest: each list
// empty, so its event goes out empty, and no character binding.
struct c_join_world
{
    std::uint32_t currency = 0;
    std::uint32_t research_points = 0;
    // The world clock: its running counter, the time of day and the date.
    std::uint32_t clock_counter = 0;
    std::uint32_t minute = 0;
    std::uint32_t hour = 0;
    std::uint32_t day = 0;
    std::uint32_t month = 0;
    std::uint32_t year = 0;
    bool wildlife_enabled = false;
    // The rogue wave, running or not.
    std::array<vx_x32, 2> rogue_wave_origin{};
    std::uint32_t rogue_wave_timer = 0;
    std::uint32_t rogue_wave_state = 0;
    float rogue_wave_magnitude = 0.0f;
    float rogue_wave_target_magnitude = 0.0f;
    std::uint32_t rogue_wave_start = 0;
    std::uint32_t rogue_wave_kind = 0;
    // The three weather override values, then the wind direction.
    std::array<float, 4> weather_parameters{};
    // The unlocked research ids, in list order; nothing given: none. Read only by a join, so
    // the tick copies nothing when nobody joins.
    std::function<vx_ring_array<std::uint32_t>()> unlocked_research;
    bool is_dedicated_server = true;
    // Binds a character to a joining remote player (peer id, player id, name) and gives its world
    // position; empty, or nothing given, while the world has no character for it.
    std::function<std::optional<vx_vec3d>(std::uint16_t, std::uint64_t, const vx_string&)> attach_character;
    // The player's name for the presentation (name, peer id, whether remote); empty: not told.
    std::function<void(const vx_string&, std::uint16_t, bool)> add_peer_name;
    // A joined player's character with its snapshot; empty, or nothing given: object id 0, no bytes.
    std::function<std::optional<c_join_object>(std::uint16_t)> character_of;
    // The environment blocks; nothing given: empty blocks.
    std::function<c_join_environment()> environment;
    // Appends an add_vehicle event for every ready vehicle to the joiner's events and opens the
    // joiner's sent state for each; nothing given: no vehicle.
    std::function<void(c_server_to_client_event_list&, c_peer_sent_state&)> vehicles;
    // Every live object, in live-list order; empty, or nothing given: none.
    std::function<vx_ring_array<c_join_object>()> objects;
    // The component inventory: every listed component definition with its unlocked flag, in
    // library order; empty, or nothing given: none.
    std::function<vx_ring_array<c_named_flag_entry>()> inventory;
    // The research in progress, in list order; empty, or nothing given: none.
    std::function<vx_ring_array<c_join_research>()> local_research;
    // The tile grid's islands, records, active tiles, revealed cells and workbenches; nothing
    // given: none.
    std::function<c_join_tiles()> tiles;
    // Wakes everyone: the everyone-asleep state ends with a join.
    std::function<void()> clear_all_asleep;
};

// What a handshake reply tells an admitted client of the world, and what a join sends.
struct c_handshake_world
{
    std::int32_t seed = 0;
    std::int32_t game_data_value = 0;
    c_join_world join{};
};

// The parts of the world the client side of the server's messages changes. Every default does
// nothing: the world container implements what it holds.
class c_client_world_hooks
{
public:
    virtual ~c_client_world_hooks() = default;

    // An admitted handshake's world seed; the day length and sky follow the received settings.
    virtual void apply_handshake(std::int32_t /*seed*/) {}
    // The world clock's running counter, from a set_network_tick.
    virtual void set_clock_counter(std::uint32_t /*counter*/) {}
    // A remote player left: its character stays behind, detached and at rest.
    virtual void leave_character_behind(c_object_record& /*character*/, bool /*local_player*/) {}
    // A player left: its name goes from the presentation, with a notice when `notify` is set.
    virtual void player_left(std::uint16_t /*peer_id*/, const vx_string& /*name*/, bool /*notify*/) {}
};

// The local player's requests for this tick, pushed onto the queue.
using local_request_collector = std::function<void(c_client_to_server_request_queue&)>;
// The world transform of a vehicle body, when the vehicle container has it.
using body_transform_lookup =
    std::function<std::optional<vx_mat4d>(std::uint32_t vehicle_id, std::uint32_t body)>;

class c_session_hooks
{
public:
    virtual ~c_session_hooks() = default;

    // Start-up: the configured player limit and password.
    virtual void set_limits(std::uint32_t max_players, const vx_string& password) = 0;
    // A new host object of the api becomes the session's host; the network tick and both byte
    // counters are zeroed and the peer list is emptied.
    virtual void reset_host(vx_network_api& api) = 0;
    // Starts the session with the server's own local client, peer 0.
    virtual void start_server_session() = 0;
    // Server tick: the host's transport events (connects, disconnects, data), then one more
    // network tick.
    virtual void take_transport_events() = 0;
    // Server tick, last: each peer's outgoing messages.
    virtual void send_peer_messages() = 0;
    // Ends the session and lets go of the host object, which then shuts down (its clients are
    // told) and is freed by the api.
    virtual void close_session() = 0;

    // Peers in the list, peer 0 included.
    [[nodiscard]] virtual std::uint32_t peer_count() const = 0;
    [[nodiscard]] virtual std::uint32_t bytes_in() const = 0;
    [[nodiscard]] virtual std::uint32_t bytes_out() const = 0;
    [[nodiscard]] virtual std::uint64_t network_tick() const = 0;

    // ---- the steps of the ticks that belong to the session; each default does nothing ----------

    // Server tick, local client: once joined, set_loaded first; from the next tick on a request
    // message when `collect` gave requests; then the pending large messages.
    virtual void queue_local_client_messages(bool& /*set_loaded_sent*/,
                                             const local_request_collector& /*collect*/)
    {
    }
    // The local client's outgoing messages: to peer 0 in memory, or to the server.
    virtual void flush_local_client() {}
    // Server tick: every joined peer gets this tick's update.
    virtual void open_updates(std::uint32_t /*interval_ms*/) {}
    // Server tick: every joined peer's world position from its report.
    virtual void update_peer_positions(const body_transform_lookup& /*lookup*/) {}
    // Both ticks: the messages the local client received.
    virtual void process_server_messages(c_game_message_rings& /*rings*/, c_client_world_hooks& /*world*/,
                                         std::uint32_t /*now_ms*/)
    {
    }
    // Server tick: handshakes, load completions and disconnects; requests and uploads to the rings.
    virtual void process_peer_messages(c_game_message_rings& /*rings*/, const c_handshake_world& /*world*/,
                                       c_addon_notifications& /*addons*/, std::uint32_t /*now_ms*/)
    {
    }
    // Server tick: the statistics and transform broadcasts between joined peers.
    virtual void broadcast(bool /*statistics*/, bool /*transforms*/, std::uint32_t /*measured_tick_rate*/) {}
    // Server tick: the players whose ticket failed later, then the queued removals, each announced
    // to the add-ons before it goes.
    virtual void remove_departed(std::span<const std::uint64_t> /*auth_failed*/,
                                 c_addon_notifications& /*addons*/)
    {
    }
    // Server tick: the updates of the tick are closed.
    virtual void clear_update_messages() {}
    // Server tick: the character records of removed peers, each once, then forgotten.
    virtual void take_departed_characters(const std::function<void(c_object_record&)>& /*settle*/) {}

    // Client tick: whether the connection to the server exists.
    [[nodiscard]] virtual bool has_server_connection() const { return false; }
    // Client tick: set_loaded once, then one request message every tick (empty or not), then
    // the pending large messages.
    virtual void queue_client_requests(bool& /*set_loaded_sent*/, const local_request_collector& /*collect*/)
    {
    }
    // Client tick: the tick of the update being applied.
    virtual void set_network_tick(std::uint32_t /*tick*/) {}
};

class c_session_stand_in final : public c_session_hooks
{
public:
    void set_limits(std::uint32_t max_players, const vx_string& password) override;
    void reset_host(vx_network_api& api) override;
    void start_server_session() override;
    void take_transport_events() override;
    void send_peer_messages() override {}
    void close_session() override;

    [[nodiscard]] std::uint32_t peer_count() const override { return m_peer_count.load(); }
    [[nodiscard]] std::uint32_t bytes_in() const override { return m_bytes_in.load(); }
    [[nodiscard]] std::uint32_t bytes_out() const override { return m_bytes_out.load(); }
    [[nodiscard]] std::uint64_t network_tick() const override { return m_network_tick.load(); }

    [[nodiscard]] const vx_network_api::host_handle& host() const { return m_host; }
    [[nodiscard]] std::uint32_t max_players() const { return m_max_players; }

private:
    vx_network_api::host_handle m_host;
    std::uint32_t m_max_players = 0;
    vx_string m_password;
    std::atomic<std::uint32_t> m_peer_count{0};
    std::atomic<std::uint32_t> m_bytes_in{0};
    std::atomic<std::uint32_t> m_bytes_out{0};
    std::atomic<std::uint64_t> m_network_tick{0};
};
