/*
 * Requests are handed straight to the handler and the answers are read from the peers' pending
 * updates, with no server process involved. send() packs its requests into one message under the
 * sender's peer id, and types_of(), sent() and events_in_tick() then look at the update each
 * peer's pointer currently leads to. next_tick() moves those pointers on, so it separates one step
 * of a test from the next.
 */
#pragma once
// Test support for the islands, moderation and creative requests: a hosted session with the
// server's own peer 0 (local), a plain player 1 and an admin 2, both with characters in a real
// world, and a request handler bound to that world with its creative spawns.

#include "server/requests/c_client_request_handler.h"
#include "server/requests/c_creative_spawn_requests.h"
#include "server/session/tests/intake_test_support.h"
#include "world/scene/c_scene.h"

#include <string>
#include <vector>

enum : std::uint16_t
{
    own_peer = 0,
    diver_peer = 1,
    keeper_peer = 2,
};
inline constexpr std::uint64_t diver_id = 1001;
inline constexpr std::uint64_t keeper_id = 1002;

class SharedGameRequests : public HostedSession
{
protected:
    void SetUp() override
    {
        // The game settings are shared by the whole process. They are reset before the session is
        // built and again after it is gone, so no test inherits or leaves behind a changed switch.
        game_settings_reset_for_tests();
        HostedSession::SetUp();
        c_network_peer& server = *session.find_connection(own_peer);
        server.set_name("host");
        server.host_flag = 1;
        session.add_joined(server);
        join(diver_peer, diver_id, "Diver");
        // The keeper is made an admin in both places, the peer's flag and the config's id list, so
        // the two agree.
        join(keeper_peer, keeper_id, "Keeper").admin_flag = 1;
        config.admins.push_back(keeper_id);
        give_character(diver_peer, {0.0, 0.0, 0.0});
        give_character(keeper_peer, {4.0, 0.0, 0.0});
        handler.set_world(&scene);
        handler.set_creative_spawn_requests(&creative);
        // Comes last because it gives updates only to peers already joined; the reading helpers
        // follow that pointer without checking it.
        next_tick();
    }
    void TearDown() override
    {
        HostedSession::TearDown();
        game_settings_reset_for_tests();
    }

    c_object_record& give_character(std::uint16_t peer_id, const vx_vec3d& at)
    {
        vx_mat4d transform;
        transform.set_translation(at);
        c_object_record& record = scene.objects.create_character_record(transform);
        record.char_type = 0;
        // The peer keeps a plain pointer to a record created in the scene, so the record has to
        // stay there as long as the peer uses it.
        session.find_connection(peer_id)->character = &record;
        return record;
    }

    // A new tick: fresh updates and budgets.
    void next_tick()
    {
        ++session.network_tick;
        for (c_network_peer* peer : session.joined())
            peer->update_message = &network_message_list_add_update(peer->outgoing, session.network_tick, 16);
    }

    template <typename... Requests>
    void send(std::uint16_t peer_id, vx_owned_ptr<Requests>... requests)
    {
        c_network_message_client_to_server_request message;
        // The requests are moved in and keep the order of the arguments, so one call can test how
        // earlier requests affect later ones.
        message.peer_id = peer_id;
        (message.requests.push(std::move(requests)), ...);
        handler.handle_client_request(message);
    }

    std::vector<std::uint32_t> types_of(std::uint16_t peer_id)
    {
        std::vector<std::uint32_t> types;
        for (const auto& event : session.find_connection(peer_id)->update_message->events)
            types.push_back(event->type_id);
        return types;
    }
    template <typename Event>
    std::vector<const Event*> sent(std::uint16_t peer_id)
    {
        // The pointers lead into the update's own events and are not copies.
        std::vector<const Event*> found;
        for (const auto& event : session.find_connection(peer_id)->update_message->events)
        {
            if (event->type_id == Event::kind_id)
                found.push_back(static_cast<const Event*>(event.get()));
        }
        return found;
    }
    std::size_t events_in_tick()
    {
        // Counts per receiver: one event sent to all three peers adds 3.
        std::size_t total = 0;
        for (const std::uint16_t peer : {own_peer, diver_peer, keeper_peer})
            total += types_of(peer).size();
        return total;
    }
    // Log lines holding the text.
    std::size_t lines_with(std::string_view piece) const
    {
        std::size_t count = 0;
        const std::string& text = log.text();
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++count;
        return count;
    }
    std::vector<std::uint16_t> removals() const
    {
        std::vector<std::uint16_t> ids;
        for (const c_peer_removal& removal : session.removal_queue())
            ids.push_back(removal.peer_id);
        return ids;
    }

    c_scene scene{c_scene::without_workers};
    recording_addons addons;
    vx_fair_mutex file_lock;
    // Declared after the objects it refers to, since members are built in this order.
    c_client_request_handler handler{session, addons, file_lock, [] {}};
    c_creative_spawn_requests creative{session, scene};
};
