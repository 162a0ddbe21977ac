/*
 * Puts requests straight into a client request handler and lets a test read back what each peer
 * would be sent. A call to send() wraps requests in one message from a peer; the handler's events
 * are then read from that peer's current update message, and add-on notices from a list of
 * strings. Session, scene and handler are shared by the whole fixture. Since next_tick() points
 * every peer at a new update, the readers see only events written since the last tick, so read
 * them before advancing.
 */
#pragma once
// Test support for players' relays, voice, presence and inventory requests: a hosted session with
// the server's own peer 0 (local, not admin) and players 4 and 7 joined with characters in a real
// world, peer 9 still loading (with an update of its own, which must stay empty), and a request
// handler bound to that world whose add-on notices are recorded.

#include "server/requests/c_client_request_handler.h"
#include "server/session/tests/intake_test_support.h"
#include "world/scene/c_scene.h"

#include <cstring>
#include <string>
#include <vector>

// Each override flattens its arguments into one string, so a test can check order and values with
// a plain comparison; opening the map for peer 4 gives "map 4 open".
class player_notice_recorder final : public c_addon_notifications_none
{
public:
    void playlists_on_character_pickup(std::uint32_t character_id, std::uint32_t target_id) override
    {
        notices.push_back("character " + std::to_string(character_id) + " " + std::to_string(target_id));
    }
    void playlists_on_creature_pickup(std::uint32_t character_id, std::uint32_t target_id,
                                      std::int32_t kind) override
    {
        notices.push_back("creature " + std::to_string(character_id) + " " + std::to_string(target_id) + " " +
                          std::to_string(kind));
    }
    void playlists_on_toggle_map(std::uint16_t peer_id, bool is_open) override
    {
        notices.push_back("map " + std::to_string(peer_id) + (is_open ? " open" : " closed"));
    }
    void playlists_on_tsunami(const vx_mat4d& transform, float magnitude) override
    {
        // Only x of the position is kept, and std::to_string prints six decimals: x 7.5 with
        // magnitude 2 reads "tsunami 7.500000 2.000000".
        notices.push_back("tsunami " + std::to_string(transform.translation().x) + " " +
                          std::to_string(magnitude));
    }
    void playlists_on_whirlpool(const vx_mat4d& transform, float magnitude) override
    {
        notices.push_back("whirlpool " + std::to_string(transform.translation().x) + " " +
                          std::to_string(magnitude));
    }

    // Grows in call order and is not emptied by next_tick().
    std::vector<std::string> notices;
};

enum : std::uint16_t
{
    host_peer = 0,
    player_a = 4,
    player_b = 7,
    loading_peer = 9,
};

class PlayerRequestSession : public HostedSession
{
protected:
    void SetUp() override
    {
        game_settings_reset_for_tests();
        HostedSession::SetUp();
        c_network_peer& server = *session.find_connection(host_peer);
        server.set_name("host");
        server.host_flag = 1;
        // next_tick() hands out updates by walking joined(), so the host must be in it before
        // total_events() reads its update.
        session.add_joined(server);
        join(player_a, 1004, "Diver");
        join(player_b, 1007, "Pilot");
        c_network_peer& loading = connect(loading_peer, 1009);
        loading.state = e_peer_state::loading;
        character_a = &give_character(player_a, {0.0, 0.0, 0.0});
        character_b = &give_character(player_b, {7.5, 0.0, 0.0});
        handler.set_world(&scene);
        // Comes last because it dereferences the loading peer's connection and gives the joined
        // peers their first update.
        next_tick();
    }
    void TearDown() override
    {
        HostedSession::TearDown();
        game_settings_reset_for_tests();
    }

    // The peer must already be connected. The position goes both into the record's transform and
    // into the peer's world_position, so a test that moves a character has to keep the two in
    // step.
    c_object_record& give_character(std::uint16_t peer_id, const vx_vec3d& at)
    {
        vx_mat4d transform;
        transform.set_translation(at);
        c_object_record& record = scene.objects.create_character_record(transform);
        // A player's character, as the server binds it.
        record.char_type = 0;
        c_network_peer& peer = *session.find_connection(peer_id);
        peer.character = &record;
        peer.world_position = at;
        return record;
    }

    // A new tick: fresh updates for the joined peers and the loading one, fresh budgets.
    void next_tick()
    {
        ++session.network_tick;
        for (c_network_peer* peer : session.joined())
        {
            peer->update_message = &network_message_list_add_update(peer->outgoing, session.network_tick, 16);
        }
        c_network_peer& loading = *session.find_connection(loading_peer);
        loading.update_message = &network_message_list_add_update(loading.outgoing, session.network_tick, 16);
    }

    // The fold pushes left to right, so the handler gets the requests in argument order within a
    // single message. Ownership passes in with the arguments.
    template <typename... Requests>
    void send(std::uint16_t peer_id, vx_owned_ptr<Requests>... requests)
    {
        c_network_message_client_to_server_request message;
        message.peer_id = peer_id;
        (message.requests.push(std::move(requests)), ...);
        handler.handle_client_request(message);
    }
    template <typename Request>
    static vx_owned_ptr<Request> make()
    {
        return vx_make_owned<Request>();
    }

    // The reference belongs to the current update; fetch it again after next_tick().
    c_server_to_client_event_list& events_of(std::uint16_t peer_id)
    {
        return session.find_connection(peer_id)->update_message->events;
    }
    std::vector<std::uint32_t> types_of(std::uint16_t peer_id)
    {
        std::vector<std::uint32_t> types;
        for (const auto& event : events_of(peer_id))
            types.push_back(event->type_id);
        return types;
    }
    // The type_id check is what makes the unchecked static_cast valid. The pointers are borrowed
    // from the event list.
    template <typename Event>
    std::vector<const Event*> sent(std::uint16_t peer_id)
    {
        std::vector<const Event*> found;
        for (const auto& event : events_of(peer_id))
        {
            if (event->type_id == Event::kind_id)
                found.push_back(static_cast<const Event*>(event.get()));
        }
        return found;
    }
    // Counts per recipient: one event sent to both players adds 2.
    std::size_t total_events()
    {
        std::size_t total = 0;
        for (const std::uint16_t peer : {host_peer, player_a, player_b, loading_peer})
            total += events_of(peer).size();
        return total;
    }

    // The wire bytes of an event's body.
    static std::vector<std::uint8_t> wire_of(c_server_to_client_event& event)
    {
        std::vector<std::uint8_t> out;
        vx_binary_stream stream(vx_binary_output{out});
        event.serialise(stream);
        return out;
    }
    // A read that would run past the end yields zero: four bytes at offset 6 of an 8-byte body
    // need 10. Check the size too where zero is the expected value.
    template <typename T>
    static T read_at(const std::vector<std::uint8_t>& bytes, std::size_t offset)
    {
        T value{};
        if (offset + sizeof(T) <= bytes.size())
            std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }

    c_scene scene{c_scene::without_workers};
    c_object_record* character_a = nullptr;
    c_object_record* character_b = nullptr;
    player_notice_recorder addons;
    vx_fair_mutex file_lock;
    // Declared last, so the objects it is constructed with exist before it and outlive it.
    c_client_request_handler handler{session, addons, file_lock, [] {}};
};
