#pragma once
// c_server_test_client: a player's client made of the project's own client code: the client
// connection object over the UDP stand-in, a fresh key pair whose ticket signs the connection,
// and the client half of the session (c_client_session), which the client program runs too.
// Tests drive it with pump(); it never starts a world.

#include "engine/core/vx_log_output.h"
#include "game/application/c_game_message_rings.h"
#include "game/session/c_client_session.h"
#include "net/transport/auth_identity.h"
#include "net/transport/udp_p2p_service.h"
#include "net/transport/vx_network_api.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class c_server_test_client
{
public:
    c_server_test_client();
    // The player whose key pair the file holds (made there when missing): two clients made from
    // one file are the same player.
    explicit c_server_test_client(const std::string& key_file);
    ~c_server_test_client();
    c_server_test_client(const c_server_test_client&) = delete;
    c_server_test_client& operator=(const c_server_test_client&) = delete;

    // Starts connecting to the server at the loopback port; the handshake carries the name,
    // the password and the signed ticket. False when no local socket could be opened.
    bool connect(std::uint16_t port, std::string_view name, std::string_view password);
    // Without a ticket the handshake carries an empty one. Set before connect.
    void send_ticket(bool send) { m_send_ticket = send; }
    // The handshake claims this game version instead of the client's own. Set before connect.
    void claim_version(std::string_view version) { m_claimed_version = std::string(version); }
    // Datagrams claim this player id instead of the key's own (an impostor: the ticket, signed
    // with the client's key, does not verify for it). Set before connect.
    void claim_player_id(std::uint64_t id) { m_claimed_player_id = id; }
    // The client's game ends at once: its network thread stops and nothing more is sent, not even
    // a disconnect.
    void vanish();
    // Once admitted, the client reports itself loaded and sends a request message every 16 ms (at
    // the next pump), as a game client's 60 Hz network tick does.
    void join_when_admitted(bool join) { m_join = join; }
    // The messages that concern the world (the handshake's seed, the clock, players who left) go
    // to this world instead of the stand-in. Set before connect.
    void use_world(c_client_world_hooks& world) { m_world_hooks = &world; }

    // Queues a chat line; it leaves with the next request message.
    void say(std::string_view text);
    // Queues a request for the object states of a tile (request 38).
    void request_tile_state(std::int32_t x, std::int32_t z);
    // Queues the wish to spawn (request 44).
    void notify_waiting_to_spawn();
    // Queues the player's inputs: the whole control state (1), the button words (97), one axis
    // (98) and the movement block of four floats (99).
    void set_input(const c_character_input_state& input);
    void set_input_buttons(const std::array<std::uint64_t, 2>& buttons);
    void set_input_axis(std::uint8_t axis, float value);
    void set_input_move(const std::array<float, 4>& movement);
    // Queues one voice packet (3) and the sleep state (49).
    void send_voice(const std::vector<std::uint8_t>& audio, std::uint32_t value = 0);
    void set_sleep(bool asleep);
    // Queues requests of any type: `fill` runs on the next request message's queue.
    void queue_requests(std::function<void(c_client_to_server_request_queue&)> fill)
    {
        m_requests.push_back(std::move(fill));
    }
    // A vehicle upload (message 14), sent with the next pump: every field as given, the stated
    // peer id the client's own unless one is given.
    struct vehicle_upload
    {
        vx_mat4d transform;
        vx_array<std::uint8_t> data;
        vx_string location_name;
        vx_vec3d location_position;
        std::vector<std::pair<std::string, std::uint32_t>> components;
        std::optional<std::uint16_t> stated_peer_id;
        vx_string vehicle_name = "Error";
    };
    void upload_vehicle(const vehicle_upload& upload);
    // Requests of the next request message may claim this peer id instead of the client's own.
    void claim_peer_id(std::optional<std::uint16_t> peer_id) { m_claimed_peer_id = peer_id; }

    // One pass: transport events in, the server's messages processed, requests and the
    // handshake out.
    void pump();
    // Pumps until `done` holds or the time is up; gives `done()`. `done` is asked after every pump
    // that brought messages and at least every few milliseconds otherwise (conditions on the time,
    // on files or on the server's output).
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // The same with another pump over this connection (a client with a world pumps its own way).
    bool pump_until_with(const std::function<void()>& pump_once, const std::function<bool()>& done,
                         std::chrono::milliseconds limit);
    // How long to wait before the next pump: until the next request message is due when that is
    // near, else a few milliseconds (updates come every 16 ms; waking every millisecond costs more
    // than the pumps do).
    [[nodiscard]] std::uint32_t pump_pause_ms() const;
    // The shortest pause of clients pumped together.
    [[nodiscard]] static std::uint32_t
    pump_pause_ms(std::initializer_list<const c_server_test_client*> clients);
    // Pumps each of `clients` in turn until `done` holds or the time is up, pausing the shortest
    // pause of theirs between passes; gives `done()`.
    static bool pump_all_until(std::initializer_list<c_server_test_client*> clients,
                               const std::function<bool()>& done, std::chrono::milliseconds limit);
    // Pumps each of `clients` (pointers of any kind) once; the shortest pause of theirs (1 when
    // there are none).
    template <typename Clients>
    static std::uint32_t pump_each(const Clients& clients)
    {
        std::uint32_t pause = std::numeric_limits<std::uint32_t>::max();
        for (const auto& client : clients)
        {
            client->pump();
            pause = std::min(pause, client->pump_pause_ms());
        }
        return std::empty(clients) ? 1 : pause;
    }

    [[nodiscard]] bool admitted() const;
    [[nodiscard]] std::optional<std::int32_t> refusal() const { return m_session.last_refusal(); }
    [[nodiscard]] const vx_string& refusal_text() const { return m_session.last_refusal_text(); }
    // The updates received and not yet consumed, in tick order.
    [[nodiscard]] c_game_message_rings& rings() { return m_rings; }
    [[nodiscard]] c_client_session& session() { return m_session; }
    [[nodiscard]] std::uint64_t player_id() const { return m_identity.id(); }
    // The kind of every message received so far, in arrival order.
    [[nodiscard]] const std::vector<std::uint32_t>& message_kinds() const { return m_message_kinds; }
    // The object id of the character the received updates gave the peer; 0 while none came.
    [[nodiscard]] std::uint32_t character_of(std::uint16_t peer_id);
    // The same for this client's own peer.
    [[nodiscard]] std::uint32_t own_character() { return character_of(m_session.local_peer_id()); }
    // The peer ids of the last list of connected players received.
    [[nodiscard]] const std::vector<std::uint16_t>& connected_players() const { return m_connected_players; }

private:
    class quiet_log final : public vx_log_output
    {
    public:
        void write(const char* text) override { m_text += text; }
        [[nodiscard]] const char* name() const override { return "test client"; }

    private:
        std::string m_text;
    };

    udp_p2p_service m_service;
    std::unique_ptr<vx_network_api> m_api;
    auth_identity m_identity;
    quiet_log m_log;
    c_client_session m_session{m_log};
    c_game_message_rings m_rings;
    c_client_world_hooks m_world;
    c_client_world_hooks* m_world_hooks = nullptr;
    bool m_join = false;
    bool m_send_ticket = true;
    std::vector<vx_string> m_chat;
    std::vector<std::function<void(c_client_to_server_request_queue&)>> m_requests;
    std::optional<std::uint16_t> m_claimed_peer_id;
    std::optional<std::uint64_t> m_claimed_player_id;
    std::optional<std::string> m_claimed_version;
    static constexpr std::uint32_t client_request_interval_ms = 16;
    std::optional<std::uint32_t> m_last_requests_ms;
    bool m_vanished = false;
    bool m_set_loaded_sent = false;
    std::vector<std::uint32_t> m_message_kinds;
    std::vector<std::uint16_t> m_connected_players;
};
