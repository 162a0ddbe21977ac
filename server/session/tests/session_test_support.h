#pragma once
// Test support: a session whose host object is never pumped, so every block and disconnect it is
// handed waits in the host's command queue; and helpers that read message lists back.

#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"
#include "net/testing/lossy_p2p_network.h"
#include "server/session/c_network_session.h"
#include "settings/tests/app_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint64_t session_test_server_id = 0x5E55000000000001ull;

// The messages of one block, read as a client reads them.
inline c_network_message_list read_block(const vx_array<std::uint8_t>& block)
{
    c_network_message_list list;
    vx_binary_stream stream(std::span<const std::uint8_t>(block.data(), block.size()));
    serialise_message_list(list, stream);
    return list;
}

inline std::vector<std::uint32_t> kinds_of(const c_network_message_list& list)
{
    std::vector<std::uint32_t> kinds;
    for (const vx_owned_ptr<c_network_message>& message : list)
    {
        kinds.push_back(message->kind);
    }
    return kinds;
}

template <typename Kind>
std::vector<const Kind*> messages_of(const c_network_message_list& list)
{
    std::vector<const Kind*> found;
    for (const vx_owned_ptr<c_network_message>& message : list)
    {
        if (message->kind == Kind::kind_id)
        {
            found.push_back(static_cast<const Kind*>(message.get()));
        }
    }
    return found;
}

// The chat lines of every update in the list, as "sender: text".
inline std::vector<std::string> chat_lines(const c_network_message_list& list)
{
    std::vector<std::string> lines;
    for (const auto* update : messages_of<c_network_message_server_to_client_update>(list))
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_chat_message::kind_id)
            {
                const auto& chat = static_cast<const c_server_to_client_event_chat_message&>(*event);
                lines.push_back(std::string(chat.sender_name.view()) + ": " +
                                std::string(chat.message.view()));
            }
        }
    }
    return lines;
}

// A character record is only ever carried as a pointer here.
inline c_object_record* fake_character(int& storage)
{
    return reinterpret_cast<c_object_record*>(&storage);
}

// A session hosting over an api whose network thread never runs.
class HostedSession : public user_folder_test
{
protected:
    void SetUp() override
    {
        user_folder_test::SetUp();
        session.reset_host(api);
        session.start_server_session();
        (void)sent();
    }

    void TearDown() override
    {
        session.close_session();
        user_folder_test::TearDown();
    }

    // What the session handed to the host since the last call (the listen command left out).
    std::vector<host_send_command> sent()
    {
        std::vector<host_send_command> commands;
        vx_owned_ptr<host_send_command> command;
        while (session.host()->pop_send_command(command))
        {
            if (command->kind != e_host_command::start_listening)
            {
                commands.push_back(std::move(*command));
            }
        }
        return commands;
    }

    // A pending peer as the transport's connect event makes it.
    c_network_peer& connect(std::uint16_t peer_id, std::uint64_t steam_id)
    {
        host_transport_event event;
        event.kind = e_host_event::connected;
        event.peer_id = peer_id;
        event.remote_id = steam_id;
        event.host_token = 0xA000 + peer_id;
        event.client_token = 0xB000 + peer_id;
        session.handle_host_event(event);
        return *session.find_connection(peer_id);
    }

    c_network_peer& join(std::uint16_t peer_id, std::uint64_t steam_id, const char* name)
    {
        c_network_peer& peer = connect(peer_id, steam_id);
        peer.set_name(name);
        session.add_joined(peer);
        return peer;
    }

    // Opens this tick's update for every joined peer.
    void open_updates()
    {
        for (c_network_peer* peer : session.joined())
        {
            peer->update_message = &network_message_list_add_update(peer->outgoing, session.network_tick, 16);
        }
    }

    lossy_p2p_network net{1, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(session_test_server_id);
    vx_network_api api{endpoint, [this] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_server_config config;
    captured_log log;
    c_network_session session{config, log};
};
