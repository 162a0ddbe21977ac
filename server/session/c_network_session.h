#pragma once
// c_network_session: the layer of the network api above the transport. It keeps one record per
// connection, turns transport events into peers and incoming messages, serialises each peer's
// outgoing messages into blocks at the end of a server tick, and joins the process's own local
// client to the session without going through the transport.
//
// The peer list holds every remote connection, pending ones included, and peer 0, the server's own
// local client, whose messages move in memory to the client half (c_client_session) this class
// builds on. The same class joins a server as a client through that half.
//
// Peers leave the tables only through remove_peer, run by the removal step of the server tick for
// each queued removal, or when the session ends: no loop that walks the peers deletes one.
//
// Everything runs on the game side.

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
#include "game/session/c_client_session.h"
#include "game/session/join_settings.h"
#include "game/session/network_message_list_serialise.h"
#include "game/session/session_texts.h"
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

// A connection without an admitted handshake is removed after this long. A refused one stays
// until the transport frees it (its refusal acknowledged, or a short wait later), and another
// handshake on it is judged like the first, up to refusals_per_connection refusals.
inline constexpr std::uint32_t pending_connection_limit_ms = 30000;
inline constexpr std::uint32_t refusals_per_connection = 8;

class c_network_session final : public c_client_session
{
public:
    using peer_list = vx_ring_array<vx_owned_ptr<c_network_peer>>;

    // The configuration the administration changes and saves; the log takes the session's lines.
    c_network_session(c_server_config& config, vx_log_output& log);
    c_network_session(const c_network_session&) = delete;
    c_network_session& operator=(const c_network_session&) = delete;
    // Deletes every record without sending anything.
    ~c_network_session() override;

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

    // ---- tables ---------------------------------------------------------------------------------

    // A new pending peer named "unnamed client", appended to the peer list.
    c_network_peer& add_peer(std::uint16_t peer_id, std::uint64_t steam_id) noexcept;
    // The first joined peer with the id, or null.
    [[nodiscard]] c_network_peer* find_peer(std::uint16_t peer_id) const;
    // The first record of the peer list with the id, joined or not, or null.
    [[nodiscard]] c_network_peer* find_connection(std::uint16_t peer_id) const;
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
    void flush_local_client() noexcept override;
    // Every joined peer's update message reference is cleared (its event count kept for the next).
    void clear_update_messages() noexcept;
    // Ends the session: what was queued still goes out, then every record is deleted and the
    // transport objects are let go.
    void close_session() noexcept override;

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
    // Every joined peer gets this tick's update, its event list sized for as many events as the
    // peer's last update held when that was more than a first block.
    void open_updates(std::uint32_t interval_ms) noexcept;
    void update_peer_positions(const body_transform_lookup& lookup) noexcept;
    // Statistics about every joined peer, and the transforms of the others, to every joined peer.
    void broadcast(bool statistics, bool transforms, std::uint32_t measured_tick_rate) noexcept;
    // The first connection of each failed id (reason 4), then the queued removals (reason 0); each
    // connection still there is announced to the add-ons first.
    void remove_departed(std::span<const std::uint64_t> auth_failed, c_addon_notifications& addons) noexcept;

    // ---- state ----------------------------------------------------------------------------------

    std::uint32_t maximum_players = 10;
    // What each remote peer may have decoded per tick and keep waiting.
    peer_intake_limits intake_limits;
    // Character records of removed peers (not owned), handled and emptied by the server tick.
    vx_ring_array<c_object_record*> departed_characters;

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
    [[nodiscard]] const vx_ring_array<c_peer_removal>& removal_queue() const { return m_removals; }
    [[nodiscard]] const vx_network_api::host_handle& host() const { return m_host; }
    [[nodiscard]] c_auth_sessions& auth_sessions() { return m_auth_sessions; }
    [[nodiscard]] c_server_config& config() { return m_config; }

private:
    // Serialises and hands over a remote peer's lists; false when one does not fit a block, in
    // which case nothing more is sent and the lists are emptied.
    bool send_remote_lists(c_network_peer& peer);
    // The peer's per-tick list as one block on sub-channel 0; false when it does not fit.
    bool send_list_block(c_network_peer& peer, c_network_message_list& list, std::uint32_t sub_channel);
    // The host's tables: joined list, peers, departed characters, removals.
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
    // Refusals and drops an outside peer can cause, a few lines per interval.
    rate_limited_log m_refusal_log{m_log};
    vx_network_api::host_handle m_host;
    peer_list m_peers;
    vx_ring_array<c_network_peer*> m_joined;
    vx_ring_array<c_peer_removal> m_removals;
    c_auth_sessions m_auth_sessions;
    // The time of the last server tick's intake, for the intake's caps.
    std::uint32_t m_intake_now = 0;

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
