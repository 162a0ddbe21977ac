#pragma once
// Test support: a hosted session with peer 0 (the server's own player, admin), a plain player 1,
// an admin 2 and a plain player 3, all joined with this tick's update open; and a request handler
// over it whose add-on calls and saves are recorded.

#include "server/requests/c_client_request_handler.h"
#include "server/session/tests/intake_test_support.h"

#include <string>
#include <vector>

enum : std::uint16_t
{
    server_peer = 0,
    plain_peer = 1,
    admin_peer = 2,
    other_peer = 3,
};

class RequestSession : public HostedSession
{
protected:
    void SetUp() override
    {
        game_settings_reset_for_tests();
        HostedSession::SetUp();
        c_network_peer& server = *session.find_connection(server_peer);
        server.set_name("host");
        server.host_flag = 1;
        server.admin_flag = 1;
        server.authorised_flag = 1;
        session.add_joined(server);
        join(plain_peer, 1001, "Diver");
        join(admin_peer, 1002, "Keeper").admin_flag = 1;
        config.admins.push_back(1002);
        join(other_peer, 1003, "Pilot");
        open_updates();
    }
    void TearDown() override
    {
        HostedSession::TearDown();
        game_settings_reset_for_tests();
    }

    // One request message from the peer id.
    template <typename... Requests>
    void send(std::uint16_t peer_id, vx_owned_ptr<Requests>... requests)
    {
        c_network_message_client_to_server_request message;
        message.peer_id = peer_id;
        (message.requests.push(std::move(requests)), ...);
        handler.handle_client_request(message);
    }
    static vx_owned_ptr<c_client_to_server_request_send_chat_message> chat(std::string_view text)
    {
        auto request = vx_make_owned<c_client_to_server_request_send_chat_message>();
        request->text.assign_bytes(text.data(), static_cast<std::uint32_t>(text.size()));
        return request;
    }
    void say(std::uint16_t peer_id, std::string_view text) { send(peer_id, chat(text)); }

    // The chat lines in the peer's update of this tick.
    std::vector<std::string> lines_of(std::uint16_t peer_id)
    {
        return chat_lines(session.find_peer(peer_id)->outgoing);
    }
    // Event type ids in the peer's update of this tick.
    std::vector<std::uint32_t> events_of(std::uint16_t peer_id)
    {
        std::vector<std::uint32_t> types;
        for (const auto& event : session.find_peer(peer_id)->update_message->events)
        {
            types.push_back(event->type_id);
        }
        return types;
    }
    std::vector<std::uint16_t> removals() const
    {
        std::vector<std::uint16_t> ids;
        for (const c_peer_removal& removal : session.removal_queue())
        {
            ids.push_back(removal.peer_id);
        }
        return ids;
    }

    recording_addons addons;
    vx_fair_mutex file_lock;
    int saves = 0;
    c_client_request_handler handler{session, addons, file_lock, [this] { ++saves; }};
};
