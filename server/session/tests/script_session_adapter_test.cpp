// The add-on scripts' view of the host session: the peer records they list, the updates their
// events reach, the session's administration with its rules, and the server's own requests; each
// through a script's `server` table where a script is what calls it.

#include "net/messages/client_to_server_requests.h"
#include "scripting/c_playlist_lua_script.h"
#include "server/session/c_script_session_adapter.h"
#include "server/session/tests/session_test_support.h"
#include "settings/c_application_data.h"
#include "world/objects/c_object_record.h"
#include "world/script_operators/c_script_operators_silent.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace
{

constexpr std::uint64_t script_plain_id = 2001;
constexpr std::uint64_t script_admin_id = 2002;

class ScriptSessionAdapter : public HostedSession
{
protected:
    void SetUp() override
    {
        HostedSession::SetUp();
        session.add_joined(*session.find_connection(0));
        join(1, script_plain_id, "Bob");
        join(2, script_admin_id, "Ann").admin_flag = 1;
        config.admins.push_back(script_admin_id);
        connect(3, 2003).set_name("Pat");
        open_updates();

        host.host.path = vx_string("data/missions/warden");
        host.host.store = 4;
        host.host.application = &application;
        host.host.operations = &operations.operations();
        host.host.session = &adapter;
        host.host.file_lock = &file_lock;
        ASSERT_TRUE(host.create_state(pool) && host.run_script(vx_string("x = 1")));
    }

    // Runs the chunk; its error text, or "" when it ran.
    std::string run(const std::string& chunk)
    {
        lua_State* state = host.state();
        std::string error;
        if (luaL_dostring(state, chunk.c_str()) != LUA_OK)
            error = lua_tostring(state, -1);
        lua_settop(state, 0);
        return error;
    }

    std::vector<std::uint16_t> queued_removals() const
    {
        std::vector<std::uint16_t> ids;
        for (const c_peer_removal& removal : session.removal_queue())
            ids.push_back(removal.peer_id);
        return ids;
    }

    std::vector<std::uint32_t> event_types(std::uint16_t peer_id) const
    {
        std::vector<std::uint32_t> types;
        const c_network_peer* peer = session.find_peer(peer_id);
        if (peer != nullptr && peer->update_message != nullptr)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : peer->update_message->events)
                types.push_back(event->type_id);
        }
        return types;
    }

    c_client_to_server_request_queue requests;
    c_script_session_adapter adapter{session, &requests};
    vx_fair_mutex file_lock;
    c_application_data application;
    c_script_operators_silent operations;
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
};

TEST_F(ScriptSessionAdapter, ListsEveryRecordWithItsFields)
{
    c_object_record character(41, vx_mat4d(), dynamic_object_type_character);
    session.find_connection(1)->character = &character;
    session.find_connection(1)->world_position = {1.0, 2.0, 3.0};
    ASSERT_EQ(adapter.peer_count(), 4u);
    std::vector<std::string> seen;
    for (std::uint32_t i = 0; i < adapter.peer_count(); ++i)
    {
        const script_peer peer = adapter.peer_at(i);
        seen.push_back(std::to_string(peer.peer_id) + " " + std::string(peer.name) + " " +
                       std::to_string(peer.steam_id) + (peer.is_admin ? " admin" : "") +
                       (peer.is_joined ? " joined" : "") +
                       (peer.has_player ? " object " + std::to_string(peer.character_id) : ""));
        if (peer.peer_id == 1)
        {
            EXPECT_EQ(peer.world_position.z, 3.0);
            // Stored, not live: no look to read.
            EXPECT_EQ(peer.character, nullptr);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0 unnamed client 0 joined", "1 Bob 2001 joined object 41",
                                              "2 Ann 2002 admin joined", "3 Pat 2003"}));
    session.find_connection(1)->character = nullptr;
}

TEST_F(ScriptSessionAdapter, ScriptEventsReachTheJoinedPeersUpdates)
{
    EXPECT_EQ(run("server.announce('greeter', 'hello', 65537)"), "");
    EXPECT_EQ(run("server.notify(-1, 'title', 'text', 1)"), "");
    EXPECT_EQ(run("if not (server.setPlayerPos(2, matrix.translation(5, 6, 7)) == true) then failed() end"),
              "");
    EXPECT_EQ(run("if not (server.setPlayerPos(3, matrix.translation(5, 6, 7)) == false) then failed() end"),
              "");
    EXPECT_EQ(event_types(0), (std::vector<std::uint32_t>{120, 82, 82}));
    EXPECT_EQ(event_types(1), (std::vector<std::uint32_t>{1, 120, 82, 82}));
    EXPECT_EQ(event_types(2), (std::vector<std::uint32_t>{120, 82, 82}));
    // The loading peer has no update, and the listing still holds it.
    EXPECT_EQ(run("local p = server.getPlayers() if not (#p == 4 and p[4].id == 3 and p[4].name == 'Pat') "
                  "then failed() end"),
              "");
    EXPECT_EQ(run("if not (server.getPlayerName(3) == 'Pat') then failed() end"), "");
}

TEST_F(ScriptSessionAdapter, AdministrationKeepsTheSessionsRulesAndWritesALinePerCall)
{
    // Peer 0 and an admin are refused by the session; 65537 is peer 1.
    EXPECT_EQ(run("server.kickPlayer(0) server.kickPlayer(2) server.banPlayer(2)"), "");
    EXPECT_TRUE(queued_removals().empty());
    EXPECT_EQ(run("server.kickPlayer(65537)"), "");
    EXPECT_EQ(queued_removals(), std::vector<std::uint16_t>{1});
    EXPECT_EQ(run("server.addAuth(1)"), "");
    EXPECT_NE(session.find_connection(1)->authorised_flag, 0);
    EXPECT_EQ(config.authorized.size(), 1u);
    EXPECT_EQ(run("server.removeAuth(1) server.addAdmin(0)"), "");
    EXPECT_EQ(session.find_connection(1)->authorised_flag, 0);
    EXPECT_EQ(session.find_connection(0)->admin_flag, 0);
    const std::string& text = log.text();
    EXPECT_NE(text.find("Add-on \"data/missions/warden\" server.kickPlayer: peer 0 \"unnamed client\""),
              std::string::npos);
    EXPECT_NE(text.find("Add-on \"data/missions/warden\" server.kickPlayer: peer 1 \"Bob\""),
              std::string::npos);
    EXPECT_NE(text.find("Add-on \"data/missions/warden\" server.banPlayer: peer 2 \"Ann\""),
              std::string::npos);
    EXPECT_NE(text.find("Add-on \"data/missions/warden\" server.addAdmin: peer 0 \"unnamed client\""),
              std::string::npos);
}

TEST_F(ScriptSessionAdapter, SaveQueuesTheServersOwnChatLine)
{
    EXPECT_EQ(run("server.save('trip') server.save()"), "");
    EXPECT_NE(run("server.save('../x')").find("invalid save name"), std::string::npos);
    std::vector<std::string> texts;
    vx_owned_ptr<c_client_to_server_request> request;
    while (requests.pop(request))
    {
        ASSERT_EQ(request->type, c_client_to_server_request_send_chat_message::kind_id);
        texts.emplace_back(static_cast<c_client_to_server_request_send_chat_message&>(*request).text.view());
    }
    // The second save comes within the scripts' save interval (a minute by default): dropped.
    EXPECT_EQ(texts, (std::vector<std::string>{"?save trip"}));
}

// With the world's save wired, a script's save goes there (the named folder once) and no "?save"
// chat line, which would move the world's save, is queued.
TEST_F(ScriptSessionAdapter, SaveGoesToTheWorldsSaveWhenWired)
{
    std::vector<std::string> saves;
    adapter.set_script_save([&saves](const vx_string& name) { saves.emplace_back(name.view()); });
    EXPECT_EQ(run("server.save('trip') server.save()"), "");
    EXPECT_EQ(saves, std::vector<std::string>{"trip"});
    vx_owned_ptr<c_client_to_server_request> request;
    EXPECT_FALSE(requests.pop(request));
}

} // namespace
