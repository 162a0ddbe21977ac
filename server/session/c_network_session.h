#pragma once
// c_network_session: the layer of the network api above the transport. It keeps one record per
// connection, turns transport events into peers and incoming messages, serialises each peer's
// outgoing messages into blocks at the end of a server tick, and joins the process's own local
// client to the session without going through the transport.
//
// On the authority the peer list holds every remote connection, pending ones included, and peer
// 0, the server's own local client, whose messages move in memory. On a client the local client
// record is its view of the connection to the server.
//
// Peers leave the tables only through remove_peer, run by the removal step of the server tick for
// each queued removal, or when the session ends: no loop that walks the peers deletes one.
//
// Everything runs on the game side. The pending large messages are a locked queue because the
// presentation side pushes into it while the ticks drain it.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_event_queue.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "game/application/c_addon_notifications.h"
#include "game/application/c_game_message_rings.h"
#include "game/application/c_session_hooks.h"
#include "net/transport/auth_identity.h"
#include "net/transport/vx_network_api.h"
#include "server/session/c_auth_sessions.h"
#include "server/session/c_network_peer.h"
#include "settings/c_game_settings.h"
#include "settings/c_server_config.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class c_network_message_client_to_server_handshake;
class c_server_to_client_event_initialise_map_data;

// One block holds at most this many bytes (10 MiB); a list that does not fit is never sent cut.
inline constexpr std::uint32_t network_block_limit = 10485760;

enum class e_session_state : std::uint32_t
{
    none = 0,
    // Hosting, or connected and receiving.
    active = 2,
    // Transport connected, handshake sent.
    connecting = 3,
    // Connection failed or lost; the connect error text says why.
    failed = 4,
};

// Why a player left, as player-disconnected messages carry it.
enum : std::uint32_t
{
    peer_left_reason = 0,
    peer_auth_failed_reason = 4,
};

// How a removed peer's connection closes.
enum class e_peer_close : std::uint8_t
{
    // The peer's pending messages go out as a last block, and the connection closes once they
    // are acknowledged (or after the transport's wait): kicks, bans, refusals.
    after_pending_data,
    // Lost connections and a peer's own disconnect.
    at_once,
};

// A player's rights as a flag update announces them.
struct c_peer_rights
{
    bool admin = false;
    bool authorised = false;
};

struct c_peer_removal
{
    std::uint16_t peer_id = 0;
    e_peer_close close = e_peer_close::after_pending_data;
};

// The text a client shows after its connection failed or was lost with this transport reason.
[[nodiscard]] const char* connect_error_text(std::uint32_t reason);

// Writes the list into the reused scratch buffer (cleared first, its capacity kept) and copies the
// bytes written into `block`. False, with `block` empty, when the list does not fit
// network_block_limit bytes.
bool network_message_list_serialise(vx_array<std::uint8_t>& block, c_network_message_list& list,
                                    std::vector<std::uint8_t>& scratch);

// Fail reasons of a refused handshake.
enum : std::int32_t
{
    refusal_password_missing = 0,
    refusal_password_wrong = 1,
    refusal_version = 2,
    refusal_full = 3,
    refusal_not_open = 4,
    refusal_not_whitelisted = 5,
    refusal_banned = 6,
    refusal_account_connected = 8,
    refusal_ticket = 9,
};

// A connection without an admitted handshake is removed after this long. A refused one stays
// until the transport frees it (its refusal acknowledged, or a short wait later), and another
// handshake on it is judged like the first, up to refusals_per_connection refusals.
inline constexpr std::uint32_t pending_connection_limit_ms = 30000;
inline constexpr std::uint32_t refusals_per_connection = 8;

// What a client shows for a refusal with this reason.
[[nodiscard]] const char* handshake_refusal_text(std::int32_t reason);

// The join settings of a handshake reply, in both directions: the difficulty settings, the game
// settings, then the 32-bit seasonal flags (read only when 4 bytes are left).
void serialise_join_settings(vx_archive& archive, c_game_settings& settings);

class c_network_session
{
public:
    using peer_list = vx_ring_array<vx_owned_ptr<c_network_peer>>;
    using player_list = vx_ring_array<vx_owned_ptr<c_network_player>>;

    // The configuration the administration changes and saves; the log takes the session's lines.
    c_network_session(c_server_config& config, vx_log_output& log);
    c_network_session(const c_network_session&) = delete;
    c_network_session& operator=(const c_network_session&) = delete;
    // Deletes every record without sending anything.
    ~c_network_session();

    // ---- authority ------------------------------------------------------------------------------

    // A fresh host object of the api becomes the session's host; counters, network tick and the
    // peer tables are emptied.
    void reset_host(vx_network_api& api) noexcept;
    // Starts hosting with the server's own local client, peer 0, whose handshake waits in its
    // incoming list for the next server tick.
    void start_server_session() noexcept;
    // One host transport event. Events for peer ids without a record are dropped; a message waits
    // undecoded in its peer's intake (dropped over the intake's cap).
    void handle_host_event(host_transport_event& event) noexcept;
    // Every waiting host event, then each peer's waiting messages within its budget of the tick
    // (decode_intake), then one more network tick.
    void take_host_events() noexcept;
    // Decodes each peer's waiting messages into its incoming list, as far as the tick's budget
    // of the peer allows.
    void decode_intake() noexcept;

    // ---- client ---------------------------------------------------------------------------------

    // The name and identity a client's handshake carries; without an identity the ticket is empty.
    void set_client_identity(std::string_view persona_name, const auth_identity* identity);
    // Starts a client session: the api's new client object connects to the server.
    void connect_to_server(vx_network_api& api, std::uint64_t server_id) noexcept;
    // Drains the client object's events, then lets the api collect closed objects.
    void update_client() noexcept;
    void handle_client_event(client_transport_event& event) noexcept;

    // ---- tables ---------------------------------------------------------------------------------

    // A new pending peer named "unnamed client", appended to the peer list.
    c_network_peer& add_peer(std::uint16_t peer_id, std::uint64_t steam_id) noexcept;
    // Replaces the local client record (peer id 0, name "host").
    void create_local_client() noexcept;
    // The first joined peer with the id, or null.
    [[nodiscard]] c_network_peer* find_peer(std::uint16_t peer_id) const;
    // The first record of the peer list with the id, joined or not, or null.
    [[nodiscard]] c_network_peer* find_connection(std::uint16_t peer_id) const;
    // The first player-list entry with the id, or null.
    [[nodiscard]] c_network_player* find_player(std::uint16_t peer_id) const;
    // The entry with the id: an existing one unchanged, else a new one with these values.
    c_network_player& add_player(std::uint16_t peer_id, std::string_view name, bool host_flag,
                                 bool admin_flag, bool authorised_flag) noexcept;
    // Deletes the first entry with the id; the last entry takes its place.
    void remove_player(std::uint16_t peer_id) noexcept;
    // Peer-list records whose host flag is clear (pending ones included).
    [[nodiscard]] std::uint32_t count_remote_connections() const;
    // The peer joins: state 2, appended to the joined list (once).
    void add_joined(c_network_peer& peer) noexcept;

    // ---- removals and sends ---------------------------------------------------------------------

    // Queues a peer for the removal step of the current server tick.
    void queue_removal(std::uint16_t peer_id, e_peer_close close) noexcept;
    // The removal step: remove_peer(id, reason 0) for every queued removal, in order; `before`
    // (when set) sees each peer that is still there first. The queue is then empty.
    void remove_queued_peers(const std::function<void(c_network_peer&)>& before = {}) noexcept;
    // Removes a connection on the authority; the other joined peers hear of it with the reason.
    void remove_peer(std::uint16_t peer_id, std::uint32_t reason,
                     e_peer_close close = e_peer_close::after_pending_data) noexcept;
    // Deletes the first record with the id, after taking it out of the joined list (order kept
    // there); the last record takes its place.
    void delete_peer(std::uint16_t peer_id) noexcept;
    // End of a server tick: every remote peer's list as one block on sub-channel 0 and each large
    // message as a block of its own on sub-channel 1; peer 0's messages move to the local client.
    void send_peer_messages() noexcept;
    // The local client's outgoing messages: in memory to peer 0 on the authority, through the
    // client object on a client.
    void flush_local_client() noexcept;
    // Every joined peer's update message reference is cleared.
    void clear_update_messages() noexcept;
    // Ends the session: what was queued still goes out, then every record is deleted and the
    // transport objects are let go.
    void close_session() noexcept;

    // ---- administration (refusals are silent) ------------------------------------------------------
    // The file lock is what writing server_config.xml takes.

    void kick_peer(std::uint16_t peer_id) noexcept;
    void ban_peer(vx_fair_mutex& file_lock, std::uint16_t peer_id) noexcept;
    void add_admin(vx_fair_mutex& file_lock, std::uint16_t peer_id) noexcept;
    void remove_admin(vx_fair_mutex& file_lock, std::uint16_t peer_id) noexcept;
    void add_auth(vx_fair_mutex& file_lock, std::uint16_t peer_id) noexcept;
    void remove_auth(vx_fair_mutex& file_lock, std::uint16_t peer_id) noexcept;

    // ---- handshakes and intake (authority) ------------------------------------------------------

    // Every connection's received messages, in list and arrival order: handshakes of pending
    // connections, set_loaded of admitted ones, requests and uploads of joined ones (one upload
    // waiting per peer), disconnects from anyone; everything else is dropped. Connections that
    // stay unadmitted too long, or are refused too often, are queued for removal.
    void process_peer_messages(c_game_message_rings& rings, const c_handshake_world& world,
                               c_addon_notifications& addons, std::uint32_t now_ms) noexcept;
    // An upload of a joined peer goes on the ring with the sender's id (the stated one kept
    // aside), unless one of the peer's waits there: then its sender is told it was refused.
    void take_upload(c_network_peer& peer, c_game_message_rings& rings,
                     vx_owned_ptr<c_network_message>& message);
    // Examines one handshake: the reply, or one fail message per refusal, goes to the peer's
    // outgoing list. True when admitted.
    bool admit_handshake(c_network_peer& peer, const c_network_message_client_to_server_handshake& handshake,
                         const c_handshake_world& world) noexcept;
    // The peer joins: state 2, in the joined list, its rights from the lists; then the state of
    // the world in one go (its update of this tick opened with interval 0 when it has none), and
    // the announcements to the other joined peers. Every event goes out, empty lists included.
    void send_join_state(c_network_peer& peer, const c_join_world& world) noexcept;

    // ---- server tick steps --------------------------------------------------------------------------

    // Once the local client is joined: set_loaded first; from the next call on a request message
    // when `collect` gave requests; then the pending large messages.
    void queue_local_client_messages(bool& set_loaded_sent, const local_request_collector& collect) noexcept;
    // Every joined peer gets this tick's update.
    void open_updates(std::uint32_t interval_ms) noexcept;
    void update_peer_positions(const body_transform_lookup& lookup) noexcept;
    // Statistics about every joined peer, and the transforms of the others, to every joined peer.
    void broadcast(bool statistics, bool transforms, std::uint32_t measured_tick_rate) noexcept;
    // The first connection of each failed id (reason 4), then the queued removals (reason 0); each
    // connection still there is announced to the add-ons first.
    void remove_departed(std::span<const std::uint64_t> auth_failed, c_addon_notifications& addons) noexcept;

    // ---- client side -----------------------------------------------------------------------------

    // The local client's received messages, in order; the list is emptied.
    void process_server_messages(c_game_message_rings& rings, c_client_world_hooks& world,
                                 std::uint32_t now_ms) noexcept;
    // Client tick: set_loaded once, then one request message, then the pending large messages.
    void queue_client_requests(bool& set_loaded_sent, const local_request_collector& collect) noexcept;
    [[nodiscard]] bool has_server_connection() const { return !m_is_authority && m_client && m_local_client; }
    // The reason of the last refused handshake and its text; none while nothing was refused.
    [[nodiscard]] std::optional<std::int32_t> last_refusal() const { return m_last_refusal; }
    [[nodiscard]] const vx_string& last_refusal_text() const { return m_last_refusal_text; }

    // ---- state ----------------------------------------------------------------------------------

    std::uint32_t maximum_players = 10;
    vx_string password;
    // What each remote peer may have decoded per tick and keep waiting.
    peer_intake_limits intake_limits;
    // Queued by the presentation side for the local client; moved to its large list by the ticks.
    vx_event_queue<c_network_message> pending_large_messages;
    // Character records of removed peers (not owned), handled and emptied by the server tick.
    vx_ring_array<c_object_record*> departed_characters;
    std::uint32_t network_tick = 0;

    [[nodiscard]] bool is_authority() const { return m_is_authority; }
    [[nodiscard]] bool session_active() const { return m_session_active; }
    [[nodiscard]] e_session_state state() const { return m_state; }
    [[nodiscard]] const vx_string& connect_error() const { return m_connect_error; }
    [[nodiscard]] std::uint32_t bytes_sent() const { return m_bytes_sent; }
    [[nodiscard]] std::uint32_t bytes_received() const { return m_bytes_received; }
    [[nodiscard]] std::uint16_t local_peer_id() const { return m_local_peer_id; }
    void set_local_peer_id(std::uint16_t peer_id) { m_local_peer_id = peer_id; }

    [[nodiscard]] const peer_list& peers() const { return m_peers; }
    [[nodiscard]] const vx_ring_array<c_network_peer*>& joined() const { return m_joined; }
    // Calls `visit` with the events of every joined peer's update of this tick, peer 0 included;
    // a peer without an update this tick is left out.
    template <typename Visit>
    void for_each_joined_update(Visit&& visit) const
    {
        for (c_network_peer* peer : m_joined)
        {
            if (peer->update_message != nullptr)
            {
                visit(peer->update_message->events);
            }
        }
    }
    [[nodiscard]] const player_list& players() const { return m_players; }
    [[nodiscard]] const vx_ring_array<c_peer_removal>& removal_queue() const { return m_removals; }
    // On the authority peer 0's record; on a client its own player-list entry (set by the client
    // when its handshake is answered).
    [[nodiscard]] c_network_player* local_peer() const { return m_local_peer; }
    void set_local_peer(c_network_player* player) { m_local_peer = player; }
    [[nodiscard]] c_network_peer* local_client() const { return m_local_client.get(); }
    [[nodiscard]] const vx_network_api::host_handle& host() const { return m_host; }
    [[nodiscard]] const vx_network_api::client_handle& client() const { return m_client; }
    [[nodiscard]] c_auth_sessions& auth_sessions() { return m_auth_sessions; }
    [[nodiscard]] c_server_config& config() { return m_config; }
    [[nodiscard]] vx_log_output& log() const { return m_log; }

private:
    // Counts a block received from or over a record; the stream reads it.
    vx_binary_stream count_received(c_network_peer& peer, const vx_array<std::uint8_t>& block);
    // Counts a block sent to or over a record.
    void count_sent(c_network_peer& peer, std::uint32_t size);
    // Serialises and hands over a remote peer's lists; false when one does not fit a block, in
    // which case nothing more is sent and the lists are emptied.
    bool send_remote_lists(c_network_peer& peer);
    // The peer's per-tick list as one block on sub-channel 0; false when it does not fit.
    bool send_list_block(c_network_peer& peer, c_network_message_list& list, std::uint32_t sub_channel);
    void log_cut_block(std::uint16_t peer_id);
    // Moves the messages of both outgoing lists of `from` to the back of `to`'s incoming list.
    static void move_in_memory(c_network_peer& from, c_network_peer& to);
    void delete_tables() noexcept;

    // ---- the join snapshot's sections, in the order send_join_state sends them
    // The events of the peer's update of this tick, opened with interval 0 when it has none.
    c_server_to_client_event_list& join_update_events(c_network_peer& peer);
    // Logs (rate-limited) a join list longer than a message carries.
    void report_join_cut(const c_network_peer& peer, const char* what, std::uint32_t count);
    // Admin and authorised flags from the lists for a remote peer; flags already set stay set.
    void grant_join_rights(c_network_peer& peer);
    // The peer's character, bound by the world, and its name for the world.
    void bind_join_character(c_network_peer& peer, const c_join_world& world);
    // The network and logic ticks the peer starts from.
    void queue_join_tick(c_network_peer& peer, const c_join_world& world);
    // Every joined player but peer 0, the joiner included, with their characters.
    void queue_join_players(c_network_peer& peer, const c_join_world& world,
                            c_server_to_client_event_list& events);
    // On a dedicated server, the count of players connected, for a joiner that is not the host.
    void queue_joined_notice(const c_network_peer& peer, const c_join_world& world,
                             c_server_to_client_event_list& events);
    // The map data (its revealed tiles are set later) and, for a remote peer, every tile record
    // and the active tiles.
    c_server_to_client_event_initialise_map_data&
    queue_join_map(const c_network_peer& peer, c_join_tiles& tiles, c_server_to_client_event_list& events);
    // The other joined peers hear of the joiner and see its character.
    void announce_join(c_network_peer& peer, const c_join_world& world);
    // An unauthorised joiner: every admin is told how to authorise it.
    void hint_authorisation(const c_network_peer& peer);
    // Everyone wakes, and every joined peer gets the creative menu settings.
    void wake_joined(const c_join_world& world, const c_game_settings& settings);

    // The joined peer an administration operation acts on: none for peer 0 or a peer not joined.
    [[nodiscard]] c_network_peer* admin_target(std::uint16_t peer_id) const;
    // Appends a chat line from "[Server]" to every joined peer's update of this tick.
    void notify_joined(std::string_view prefix, const vx_string& name);
    // Appends the flag update to every joined peer's update of this tick.
    void announce_flags(const c_network_peer& peer, bool admin, bool authorised);
    void save_config(vx_fair_mutex& file_lock);
    // The common course of the four flag changes: `change` updates the record and the lists and
    // gives the rights to announce; then the file is saved and every joined peer is told.
    template <typename Change>
    void change_rights(vx_fair_mutex& file_lock, std::uint16_t peer_id, std::string_view prefix,
                       Change&& change);

    c_server_config& m_config;
    vx_log_output& m_log;
    // Refusals and drops an outside peer can cause, a few lines per interval.
    rate_limited_log m_refusal_log{m_log};
    vx_network_api* m_api = nullptr;
    vx_network_api::host_handle m_host;
    vx_network_api::client_handle m_client;
    bool m_is_authority = false;
    bool m_session_active = false;
    e_session_state m_state = e_session_state::none;
    std::uint32_t m_bytes_sent = 0;
    std::uint32_t m_bytes_received = 0;
    vx_owned_ptr<c_network_peer> m_local_client;
    peer_list m_peers;
    vx_ring_array<c_network_peer*> m_joined;
    player_list m_players;
    c_network_player* m_local_peer = nullptr;
    vx_ring_array<c_peer_removal> m_removals;
    std::uint16_t m_local_peer_id = 0;
    vx_string m_connect_error;
    c_auth_sessions m_auth_sessions;
    vx_string m_persona_name;
    const auth_identity* m_identity = nullptr;
    // Reused by every serialisation; grows to the largest block written so far.
    std::vector<std::uint8_t> m_scratch;
    std::optional<std::int32_t> m_last_refusal;
    // The time of the last server tick's intake, for the intake's caps.
    std::uint32_t m_intake_now = 0;
    vx_string m_last_refusal_text;

    // Admission and intake helpers.
    void refuse(c_network_peer& peer, std::int32_t reason) noexcept;
    void log_refusal(const c_network_peer& peer, std::string_view name, std::int32_t reason);
    void queue_removal_once(c_network_peer& peer) noexcept;
    // A refused connection: the refusal leaves with the tick's sends and the transport frees the
    // connection once it is acknowledged; the record stays until then.
    void let_refused_go(c_network_peer& peer) noexcept;
    // Queues a message for the peer's intake; drops it over the cap, and disconnects a peer that
    // stays over it.
    void take_into_intake(c_network_peer& peer, vx_array<std::uint8_t>&& block);
    // Admitted remote connections, those claiming `except_id` left out.
    [[nodiscard]] std::uint32_t count_admitted_remote(std::uint64_t except_id) const;
    [[nodiscard]] bool password_matches(const vx_string& offered) const;
};
