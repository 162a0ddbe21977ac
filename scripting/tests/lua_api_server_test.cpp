// The `server` functions for messages, players, administration and the process, called from a
// script over a fake session (peer records, this tick's updates, administration calls and the
// server's own requests) and fake operations.

#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "scripting/api/lua_api_server.h"
#include "scripting/c_playlist_lua_script.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/scene/script_chat_sink.h"
#include "world/script_operators/c_script_operators_silent.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// One peer record of the fake session: what the scripts read, and its update of this tick.
struct server_fake_peer
{
    script_peer peer;
    // Name and character live here, and peer_at fills them into the copy it hands out, so a test
    // may change them after adding the peer.
    std::string name;
    // False makes a joined peer that cannot be given events in this tick.
    bool has_update = true;
    c_server_to_client_event_list events;
    std::unique_ptr<c_scene_object_character> character;
};

// Notes down what the API asks for and changes nothing: a kicked or banned peer stays in the list,
// so later calls of the same test still find it.
class server_fake_session final : public script_chat_sink
{
public:
    // Chat through this path is dropped. The announcements that the tests look at arrive in the
    // peers' event lists, by way of visit_joined_updates.
    void send_chat(std::string_view, std::string_view) override {}

    [[nodiscard]] std::uint32_t peer_count() const override
    {
        return static_cast<std::uint32_t>(peers.size());
    }
    [[nodiscard]] script_peer peer_at(std::uint32_t index) const override
    {
        const server_fake_peer& record = *peers.at(index);
        script_peer peer = record.peer;
        peer.name = record.name;
        peer.character = record.character.get();
        return peer;
    }
    // A peer that has not joined or has no update is passed over. The visitor gets the record's
    // own list, so whatever it queues is later seen by types().
    void visit_joined_updates(const update_visit& visit) override
    {
        for (const std::unique_ptr<server_fake_peer>& record : peers)
        {
            if (record->peer.is_joined && record->has_update)
                visit(record->peer.peer_id, record->events);
        }
    }
    void kick_peer(std::uint16_t peer_id) override { calls.push_back("kick " + std::to_string(peer_id)); }
    void ban_peer(vx_fair_mutex&, std::uint16_t peer_id) override
    {
        calls.push_back("ban " + std::to_string(peer_id));
    }
    void add_admin(vx_fair_mutex&, std::uint16_t peer_id) override
    {
        calls.push_back("add_admin " + std::to_string(peer_id));
    }
    void remove_admin(vx_fair_mutex&, std::uint16_t peer_id) override
    {
        calls.push_back("remove_admin " + std::to_string(peer_id));
    }
    void add_auth(vx_fair_mutex&, std::uint16_t peer_id) override
    {
        calls.push_back("add_auth " + std::to_string(peer_id));
    }
    void remove_auth(vx_fair_mutex&, std::uint16_t peer_id) override
    {
        calls.push_back("remove_auth " + std::to_string(peer_id));
    }
    void console_line(std::string_view line) override { console.emplace_back(line); }
    [[nodiscard]] c_client_to_server_request_queue* own_requests() override { return &requests; }

    // Each record is allocated on its own, so the returned reference stays good when more peers
    // are added. The player number follows from the id: peer 5 gets 7005.
    server_fake_peer& add(std::uint16_t id, const char* name, bool joined)
    {
        server_fake_peer& record = *peers.emplace_back(std::make_unique<server_fake_peer>());
        record.peer.peer_id = id;
        record.name = name;
        record.peer.is_joined = joined;
        record.peer.steam_id = 7000u + id;
        return record;
    }

    // The type ids of the events queued on the peer with the id.
    std::vector<std::uint32_t> types(std::uint16_t id) const
    {
        // The ids come in the order of queueing. An unknown peer gives an empty list, exactly like
        // a peer that received nothing, so a mistyped id would go unnoticed.
        std::vector<std::uint32_t> found;
        for (const std::unique_ptr<server_fake_peer>& record : peers)
        {
            if (record->peer.peer_id == id)
            {
                for (const vx_owned_ptr<c_server_to_client_event>& event : record->events)
                    found.push_back(event->type_id);
            }
        }
        return found;
    }

    // The texts of every queued send-chat request, in order; the queue is emptied.
    std::vector<std::string> request_texts()
    {
        std::vector<std::string> texts;
        vx_owned_ptr<c_client_to_server_request> request;
        // Popping takes every kind of request out, but only chat texts are returned. A second call
        // therefore shows just what was queued since the first.
        while (requests.pop(request))
        {
            if (auto* chat = dynamic_cast<c_client_to_server_request_send_chat_message*>(request.get()))
                texts.emplace_back(chat->text.view());
        }
        return texts;
    }

    std::vector<std::unique_ptr<server_fake_peer>> peers;
    std::vector<std::string> calls;
    std::vector<std::string> console;
    c_client_to_server_request_queue requests;
};

class server_fake_operations final : public c_script_operators_silent
{
public:
    void run_custom_command(const vx_string& command) override { commands.emplace_back(command.view()); }
    // Only the folder "mine" that is not ROM is known. The text "none" stands for a folder that
    // was not found, which the API turns into a second result of false.
    vx_string get_addon_path(const vx_string& folder_name, bool is_rom) override
    {
        return folder_name.view() == "mine" && !is_rom ? vx_string("data/missions/mine") : vx_string("none");
    }
    void http_get(std::int32_t port, const vx_string& request) override
    {
        http.push_back(std::to_string(port) + " " + std::string(request.view()));
    }

    std::vector<std::string> commands;
    std::vector<std::string> http;
};

// A started add-on host whose `server` table reaches the fake session and operations. Peers: 0
// (the server's own, joined), 2 (joined, admin) and 5 (joined), 9 (still loading); each joined
// peer has an update.
class server_api_host
{
public:
    server_api_host()
    {
        host.host.path = vx_string("data/missions/greeter");
        host.host.store = 4;
        host.host.application = &application;
        host.host.operations = &operations.operations();
        host.host.session = &session;
        host.host.file_lock = &file_lock;
        // The state must exist before a script can run in it, and the chain stops at the first
        // failure. The outcome goes into a flag because a fatal gtest assertion cannot be used in
        // a constructor; each test asserts it first.
        ready = host.create_state(pool) && host.run_script(vx_string("x = 1"));
        // The helper joins its arguments with commas. table.pack keeps their number, so a nil in
        // the middle or at the end is written as "nil", while a call without results gives an
        // empty text.
        ready =
            ready && luaL_dostring(host.state(), "function show(...) local t = table.pack(...) local s = {} "
                                                 "for i = 1, t.n do s[i] = tostring(t[i]) end "
                                                 "return table.concat(s, ',') end") == LUA_OK;
        session.add(0, "host", true);
        session.add(2, "Ann", true).peer.is_admin = true;
        session.add(5, "Bob", true);
        session.add(9, "Pat", false);
    }

    // The results of a call as "a,b,c"; "error: ..." when it raised.
    std::string eval(const std::string& expression)
    {
        lua_State* state = host.state();
        const std::string chunk = "return show(" + expression + ")";
        std::string text;
        // Whether the chunk fails to compile or raises while running, the message is left on top
        // of the stack, so both cases are read the same way.
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
            text = std::string("error: ") + lua_tostring(state, -1);
        else
            text = lua_tostring(state, -1);
        lua_settop(state, 0);
        return text;
    }

    // Both the prefix and the text are required, so a call that merely returns the expected words
    // does not count as an error.
    [[nodiscard]] bool raised(const std::string& expression, const std::string& text)
    {
        const std::string got = eval(expression);
        return got.rfind("error: ", 0) == 0 && got.find(text) != std::string::npos;
    }

    c_application_data application;
    server_fake_operations operations;
    server_fake_session session;
    vx_fair_mutex file_lock;
    // Declared before the host and so destroyed after it, because the host's Lua state is created
    // on this pool.
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ready = false;
};

using server_type_list = std::vector<std::uint32_t>;

struct server_message_case
{
    const char* expression;
    // What peers 0, 2 and 5 received; "error:" cases raise and queue nothing.
    server_type_list peer0;
    server_type_list peer2;
    server_type_list peer5;
    // Null means that the call must not raise; otherwise the raised message must contain this
    // text.
    const char* error = nullptr;
};

class ServerApiMessages : public ::testing::TestWithParam<server_message_case>
{
};

TEST_P(ServerApiMessages, ReachTheAddressedJoinedPeers)
{
    const server_message_case& c = GetParam();
    server_api_host host;
    ASSERT_TRUE(host.ready);
    const std::string got = host.eval(c.expression);
    if (c.error != nullptr)
    {
        EXPECT_NE(got.find(c.error), std::string::npos) << got;
    }
    else
    {
        EXPECT_EQ(got.rfind("error:", 0), std::string::npos) << got;
    }
    EXPECT_EQ(host.session.types(0), c.peer0) << c.expression;
    EXPECT_EQ(host.session.types(2), c.peer2) << c.expression;
    EXPECT_EQ(host.session.types(5), c.peer5) << c.expression;
    EXPECT_TRUE(host.session.types(9).empty());
}

// Only the low 16 bits of a peer number count: 65536 is peer 0, 65538 is peer 2, and both -1 and
// 65535 become 0xFFFF, meaning every joined peer. A wrong argument count is ignored by announce
// but raises in notify. setPlayerPos goes to all joined peers whatever number it names, unless the
// matrix holds a NaN.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerApiMessages,
    ::testing::Values(
        server_message_case{"server.announce('a')", {}, {}, {}},
        server_message_case{"server.announce('a', 'b', 5, 6)", {}, {}, {}},
        server_message_case{"server.announce('a', 'b')", {1}, {1}, {1}},
        server_message_case{"server.announce('a', 'b', 5)", {}, {}, {1}},
        server_message_case{"server.announce('a', 'b', 3)", {}, {}, {}},
        server_message_case{"server.announce('a', 'b', 65535)", {1}, {1}, {1}},
        server_message_case{"server.announce('a', 'b', 65536)", {1}, {}, {}},
        server_message_case{"server.announce('a', 'b', 9)", {}, {}, {}},
        server_message_case{"server.notify(-1, 't', 'm', 2)", {120}, {120}, {120}},
        server_message_case{"server.notify(65538, 't', 'm', 2)", {}, {120}, {}},
        server_message_case{"server.notify(-1, 't', 'm')", {}, {}, {}, "Wrong number of args"},
        server_message_case{"server.setPlayerPos(3, matrix.translation(1, 2, 3))", {82}, {82}, {82}},
        server_message_case{"server.setPlayerPos(5, matrix.translation(0/0, 2, 3))", {}, {}, {}},
        server_message_case{"server.setPlayerPos(5, 7)", {}, {}, {}, "bad matrix input type"}));

TEST(ServerApiMessages, EventsCarryTheirTextsCutOnACharacterBoundary)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    // 4095 ASCII bytes then a two-byte character: the character would cross the cap and goes.
    host.eval("server.announce('n', string.rep('x', 4095) .. '\\xC3\\xA9' .. 'tail', 5)");
    // The kind -1 is kept as a bit pattern, which is why 0xFFFFFFFF is expected further down.
    host.eval("server.notify(5, 'title', 'text', -1)");
    // The index counts records in the order they were added: 2 is the third one, peer 5.
    const c_server_to_client_event_list& events = host.session.peers[2]->events;
    ASSERT_EQ(events.size(), 2u);
    const auto* chat = dynamic_cast<const c_server_to_client_event_chat_message*>(events.at(0).get());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->sender_name.view(), "n");
    // The text is capped at 4096 bytes. A plain cut there would keep the first byte of the
    // two-byte character and leave broken UTF-8, so the text ends at 4095 and "tail" is lost as
    // well.
    EXPECT_EQ(chat->message.view(), std::string(4095, 'x'));
    const auto* notice =
        dynamic_cast<const c_server_to_client_event_add_hud_notification*>(events.at(1).get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->title.view(), "title");
    EXPECT_EQ(notice->text.view(), "text");
    EXPECT_EQ(notice->kind.bits, 0xFFFFFFFFu);
}

TEST(ServerApiMessages, TeleportCarriesTheNamedPeerAndTheTranslation)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    // Peer 3 is nobody: every joined peer still gets the event, and the result is false.
    EXPECT_EQ(host.eval("server.setPlayerPos(3, matrix.translation(1, 2, 3))"), "false");
    // 65541 is 65536 + 5, so peer 5 is found.
    EXPECT_EQ(host.eval("server.setPlayerPos(65541, matrix.translation(1, 2, 3))"), "true");
    // A peer that is still loading is not joined.
    EXPECT_EQ(host.eval("server.setPlayerPos(9, matrix.translation(1, 2, 3))"), "false");
    const c_server_to_client_event_list& events = host.session.peers[0]->events;
    // All three calls queued an event, including the two that returned false. The second one, at
    // index 1, came from 65541 and must carry the reduced id 5.
    ASSERT_EQ(events.size(), 3u);
    const auto* teleport = dynamic_cast<const c_server_to_client_event_teleport_player*>(events.at(1).get());
    ASSERT_NE(teleport, nullptr);
    EXPECT_EQ(teleport->peer_id, 5);
    EXPECT_EQ(teleport->position.x, 1.0);
    EXPECT_EQ(teleport->position.y, 2.0);
    EXPECT_EQ(teleport->position.z, 3.0);
    EXPECT_FALSE(teleport->flag);
    // A joined peer without an update this tick still counts as found.
    host.session.peers[2]->has_update = false;
    EXPECT_EQ(host.eval("server.setPlayerPos(5, matrix.translation(1, 2, 3))"), "true");
}

TEST(ServerApiMessages, CommandsPathsAndRequestsGoThroughTheOperations)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    EXPECT_EQ(host.eval("server.command()"), "");
    EXPECT_EQ(host.eval("server.command('a', 'b')"), "");
    EXPECT_EQ(host.eval("server.command('?x  y')"), "");
    EXPECT_EQ(host.eval("server.command(string.rep('z', 5000))"), "");
    // Four calls leave two commands: none or two arguments are ignored without an error. The
    // double blank in the first survives, and the 5000 letters of the second are cut to 4096.
    ASSERT_EQ(host.operations.commands.size(), 2u);
    EXPECT_EQ(host.operations.commands[0], "?x  y");
    EXPECT_EQ(host.operations.commands[1], std::string(4096, 'z'));

    // The second result tells whether the folder was found, and getPlaylistPath answers in the
    // same way. ROM is asked for in the second call, which the fake does not know.
    EXPECT_EQ(host.eval("server.getAddonPath('mine', false)"), "data/missions/mine,true");
    EXPECT_EQ(host.eval("server.getPlaylistPath('mine', true)"), "none,false");
    EXPECT_TRUE(host.raised("server.getAddonPath('mine')", "Wrong number of args"));

    host.eval("server.httpGet(8000.9, '/x')");
    host.eval("server.httpGet(-1, '/y')");
    host.eval("server.httpGet(0/0, '/z')");
    host.eval("server.httpGet(1e300, '/w')");
    // 8000.9 loses its fraction and -1 is passed on as it is, while NaN and 1e300, which fit no
    // 32-bit integer, become 0. None of the four calls raises.
    EXPECT_EQ(host.operations.http, (std::vector<std::string>{"8000 /x", "-1 /y", "0 /z", "0 /w"}));

    // Without operations: the path raises, commands and requests do nothing.
    host.host.host.operations = nullptr;
    EXPECT_TRUE(host.raised("server.getAddonPath('mine', false)", "Scene uninitialized"));
    EXPECT_EQ(host.eval("server.command('?y')"), "");
    EXPECT_EQ(host.eval("server.httpGet(1, '/')"), "");
    // The counts are those from before the operations were taken away, so neither the command nor
    // the request got through.
    EXPECT_EQ(host.operations.commands.size(), 2u);
    EXPECT_EQ(host.operations.http.size(), 4u);
}

TEST(ServerApiMessages, NothingReachesThePeersWithoutApplicationDataOrSession)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    // Application data and session are taken away one after the other, so each is shown to stop
    // the messages by itself. Commands need the application data too, although they go through the
    // operations.
    host.host.host.application = nullptr;
    host.eval("server.announce('a', 'b')");
    host.eval("server.notify(-1, 't', 'm', 0)");
    host.eval("server.command('?x')");
    EXPECT_EQ(host.eval("server.setPlayerPos(5, matrix.identity())"), "false");
    host.host.host.application = &host.application;
    host.host.host.session = nullptr;
    host.eval("server.announce('a', 'b')");
    EXPECT_TRUE(host.session.types(0).empty());
    EXPECT_TRUE(host.operations.commands.empty());
}

// ---- players

TEST(ServerApiPlayers, ListingGivesEveryPeerRecordWithItsKeys)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    host.session.peers.clear();
    server_fake_peer& own = host.session.add(0, "", true);
    own.peer.steam_id = 0;
    // Writes each entry as id:name:admin:auth:steam_id:object_id after the number of entries. A
    // loop cannot stand in an expression, so it is wrapped in a function that is called on the
    // spot.
    const char* listing =
        "(function() local p = server.getPlayers() local s = {} for i, e in ipairs(p) do "
        "s[i] = tostring(e.id) .. ':' .. tostring(e.name) .. ':' .. tostring(e.admin) .. ':' "
        ".. tostring(e.auth) .. ':' .. tostring(e.steam_id) .. ':' .. tostring(e.object_id) "
        "end return #p .. ' ' .. table.concat(s, ' ') end)()";
    // An empty server: peer 0 alone, without a name or a player record.
    EXPECT_EQ(host.eval(listing), "1 0:nil:false:false:0:nil");

    server_fake_peer& joined = host.session.add(5, "Bob", true);
    joined.peer.is_auth = true;
    joined.peer.has_player = true;
    joined.peer.character_id = 44;
    host.session.add(9, "Pat", false).peer.is_admin = true;
    // A peer that is still loading is listed as well. object_id is present for Bob, who has a
    // player record, and nil for the others; an empty name is also given as nil rather than as an
    // empty text.
    EXPECT_EQ(host.eval(listing),
              "3 0:nil:false:false:0:nil 5:Bob:false:true:7005:44 9:Pat:true:false:7009:nil");

    host.host.host.application = nullptr;
    EXPECT_TRUE(host.raised("server.getPlayers()", "appdata uninitialized"));
    // The application data is still missing here, yet the message is about the arguments, so their
    // number is checked first.
    EXPECT_TRUE(host.raised("(function() return server.getPlayers(1) end)()", "Wrong number of args"));
}

struct server_lookup_case
{
    const char* expression;
    const char* expected;
};

class ServerApiLookups : public ::testing::TestWithParam<server_lookup_case>
{
};

TEST_P(ServerApiLookups, FindTheFirstRecordWithTheLow16Bits)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    // Peer 4464 has a player record and a live character looking level along +z.
    server_fake_peer& far = host.session.add(4464, "Far", false);
    // 4464 is 70000 - 65536, so this peer is the one that a script finds under the number 70000.
    far.peer.world_position = {10.0, 20.0, -30.0};
    far.peer.has_player = true;
    far.peer.character_id = 77;
    far.character = std::make_unique<c_scene_object_character>();
    // Peer 6 has a player record and a character whose look is not a number.
    server_fake_peer& lost = host.session.add(6, "Lost", true);
    lost.peer.has_player = true;
    lost.peer.character_id = 78;
    lost.character = std::make_unique<c_scene_object_character>();
    // A NaN here must not reach the script. The cases below expect the fixed direction 1, 0, 0 for
    // this peer, with true as the found flag.
    lost.character->look_replicated.yaw = std::numeric_limits<float>::quiet_NaN();
    // Peer 5 has a player record whose character is stored (not live).
    host.session.peers[2]->peer.has_player = true;
    // With an id but no character object, the id can be reported while the look direction counts
    // as not found.
    host.session.peers[2]->peer.character_id = 79;
    EXPECT_EQ(host.eval(GetParam().expression), GetParam().expected) << GetParam().expression;
}

// A failed lookup gives neutral values and false: an empty name, an identity matrix, -1 or a zero
// vector. A position is found in elements 13 to 15 of the matrix. The text '5' is accepted as a
// number, and peer 9 is found although it is still loading, so lookups do not require a joined
// peer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerApiLookups,
    ::testing::Values(
        server_lookup_case{"server.getPlayerName(99)", ",false"},
        server_lookup_case{
            "(function() local m, f = server.getPlayerPos(99) return m[1], m[13], m[16], f end)()",
            "1.0,0.0,1.0,false"},
        server_lookup_case{"server.getPlayerCharacterID(99)", "-1,false"},
        server_lookup_case{"server.getPlayerLookDirection(99)", "0.0,0.0,0.0,false"},
        server_lookup_case{"server.getPlayerName(70000)", "Far,true"},
        server_lookup_case{"server.getPlayerName(9)", "Pat,true"},
        server_lookup_case{"server.getPlayerName('5')", "Bob,true"},
        server_lookup_case{
            "(function() local m, f = server.getPlayerPos(70000) return m[13], m[14], m[15], m[16], "
            "f end)()",
            "10.0,20.0,-30.0,1.0,true"},
        server_lookup_case{"server.getPlayerCharacterID(4464)", "77,true"},
        // No player record.
        server_lookup_case{"server.getPlayerCharacterID(2)", "-1,false"},
        server_lookup_case{"server.getPlayerLookDirection(4464)", "0.0,0.0,1.0,true"},
        server_lookup_case{"server.getPlayerLookDirection(6)", "1.0,0.0,0.0,true"},
        // A stored character has no look.
        server_lookup_case{"server.getPlayerLookDirection(5)", "0.0,0.0,0.0,false"},
        server_lookup_case{"server.getPlayerCharacterID(5)", "79,true"}));

TEST(ServerApiPlayers, LookDirectionFollowsYawAndPitch)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    server_fake_peer& peer = host.session.add(7, "Eve", true);
    peer.peer.has_player = true;
    peer.character = std::make_unique<c_scene_object_character>();
    // A quarter turn takes the direction from +z to +x. The comparison needs a tolerance because a
    // float cannot hold half of pi exactly, so the z part is only close to 0.
    peer.character->look_replicated.yaw = std::numbers::pi_v<float> / 2.0f;
    const std::string yawed =
        host.eval("(function() local x, y, z = server.getPlayerLookDirection(7) return "
                  "math.abs(x - 1) < 1e-6 and math.abs(y) < 1e-6 and math.abs(z) < 1e-6 "
                  "end)()");
    EXPECT_EQ(yawed, "true");
    peer.character->look_replicated.yaw = 0.0f;
    peer.character->look_replicated.pitch = 0.3f;
    // Pitch alone must leave x at 0 and the length at 1. The sine of 0.3 is about 0.296, hence the
    // bound of 0.2 for y; whether y goes up or down is left open.
    const std::string pitched =
        host.eval("(function() local x, y, z = server.getPlayerLookDirection(7) return "
                  "math.abs(x * x + y * y + z * z - 1) < 1e-6 and math.abs(y) > 0.2 and "
                  "x == 0 end)()");
    EXPECT_EQ(pitched, "true");
}

TEST(ServerApiPlayers, LookupsFindNothingWithoutApplicationData)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    host.host.host.application = nullptr;
    // Missing application data looks to the script like an unknown peer, in contrast to
    // getPlayers, which raises.
    EXPECT_EQ(host.eval("server.getPlayerName(5)"), ",false");
    EXPECT_EQ(host.eval("server.getPlayerCharacterID(5)"), "-1,false");
}

// ---- administration

struct server_admin_case
{
    const char* function;
    const char* call;
};

class ServerApiAdministration : public ::testing::TestWithParam<server_admin_case>
{
};

TEST_P(ServerApiAdministration, CallsTheSessionWithTheLow16BitsAndWritesOneLine)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    const std::string function = GetParam().function;
    // 65541 is reduced to peer 5, both for the session and in the console line.
    EXPECT_EQ(host.eval("server." + function + "(65541)"), "");
    // A number that belongs to nobody is still passed to the session. Only the console line tells
    // the difference, with "(no such peer)" in place of a name.
    EXPECT_EQ(host.eval("server." + function + "(99)"), "");
    EXPECT_EQ(host.session.calls, (std::vector<std::string>{std::string(GetParam().call) + " 5",
                                                            std::string(GetParam().call) + " 99"}));
    // The calls return nothing to the script, so this line, with the add-on's path and the
    // function, is what tells an operator which script acted.
    ASSERT_EQ(host.session.console.size(), 2u);
    EXPECT_EQ(host.session.console[0],
              "Add-on \"data/missions/greeter\" server." + function + ": peer 5 \"Bob\"");
    EXPECT_EQ(host.session.console[1],
              "Add-on \"data/missions/greeter\" server." + function + ": peer 99 (no such peer)");
    EXPECT_TRUE(host.raised("server." + function + "()", "Wrong number of args"));

    // Nothing happens without application data or operations.
    host.host.host.application = nullptr;
    host.eval("server." + function + "(5)");
    host.host.host.application = &host.application;
    host.host.host.operations = nullptr;
    host.eval("server." + function + "(5)");
    // Still two of each: neither the call without arguments nor those without application data or
    // operations reached the session or wrote a line.
    EXPECT_EQ(host.session.calls.size(), 2u);
    EXPECT_EQ(host.session.console.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerApiAdministration,
                         ::testing::Values(server_admin_case{"kickPlayer", "kick"},
                                           server_admin_case{"banPlayer", "ban"},
                                           server_admin_case{"addAdmin", "add_admin"},
                                           server_admin_case{"removeAdmin", "remove_admin"},
                                           server_admin_case{"addAuth", "add_auth"},
                                           server_admin_case{"removeAuth", "remove_auth"}));

// ---- save and the process values

struct server_save_case
{
    // The call as the script writes it; the name given there becomes part of a chat command, so
    // what may stand in it is checked first.
    const char* expression;
    // The chat text queued; empty: nothing.
    const char* queued;
    const char* error = nullptr;
};

class ServerApiSave : public ::testing::TestWithParam<server_save_case>
{
};

TEST_P(ServerApiSave, QueuesOnlySafeNamesAsTheServersOwnChat)
{
    const server_save_case& c = GetParam();
    server_api_host host;
    ASSERT_TRUE(host.ready);
    const std::string got = host.eval(c.expression);
    if (c.error != nullptr)
    {
        EXPECT_NE(got.find(c.error), std::string::npos) << c.expression << " -> " << got;
    }
    else
    {
        EXPECT_EQ(got, "") << c.expression;
    }
    // Read after error cases too, since a rejected name must leave the queue empty.
    const std::vector<std::string> texts = host.session.request_texts();
    if (std::string(c.queued).empty())
    {
        EXPECT_TRUE(texts.empty()) << c.expression;
    }
    else
    {
        EXPECT_EQ(texts, std::vector<std::string>{c.queued}) << c.expression;
    }
}

// A name may hold ASCII letters, digits, "_" and "-", up to 64 characters: 64 pass and 65 are
// refused. No name, nil and an empty text all give a plain "?save", and the number 12 is taken as
// text. A blank is refused because it would add further words to the command, and dots and slashes
// because they could lead to another folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerApiSave,
    ::testing::Values(
        server_save_case{"server.save()", "?save"}, server_save_case{"server.save('')", "?save"},
        server_save_case{"server.save(nil)", "?save"}, server_save_case{"server.save('trip')", "?save trip"},
        server_save_case{"server.save('Trip_2-b')", "?save Trip_2-b"},
        server_save_case{"server.save(12)", "?save 12"},
        server_save_case{"server.save(string.rep('a', 64))",
                         "?save aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        server_save_case{"server.save('../x')", "", "invalid save name"},
        server_save_case{"server.save('..')", "", "invalid save name"},
        server_save_case{"server.save('a b')", "", "invalid save name"},
        server_save_case{"server.save('x ?kick 1')", "", "invalid save name"},
        server_save_case{"server.save('a/b')", "", "invalid save name"},
        server_save_case{"server.save('a\\\\b')", "", "invalid save name"},
        server_save_case{"server.save(string.rep('a', 65))", "", "invalid save name"},
        server_save_case{"server.save('a\\0b')", "", "invalid save name"},
        server_save_case{"server.save('\\xC3\\xA9')", "", "invalid save name"},
        server_save_case{"server.save('a', 'b')", "", "Wrong number of args"}));

TEST(ServerApiSave, NothingIsQueuedWithoutApplicationDataOperationsOrQueue)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    host.host.host.application = nullptr;
    host.eval("server.save('a')");
    // Application data is put back before the operations are removed, so the second call fails for
    // that reason alone.
    host.host.host.application = &host.application;
    host.host.host.operations = nullptr;
    host.eval("server.save('b')");
    // Both calls return without raising, so only the empty queue shows that nothing was saved.
    EXPECT_TRUE(host.session.request_texts().empty());
    // The name is still checked.
    EXPECT_TRUE(host.raised("server.save('../c')", "invalid save name"));
}

TEST(ServerApiProcess, ValuesAndTheirErrors)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    EXPECT_TRUE(host.raised("server.getTimeMillisec(1)", "Wrong number of args"));
    EXPECT_EQ(host.eval("math.type(server.getTimeMillisec())"), "integer");
    // Surplus arguments are ignored here, whereas getTimeMillisec above raises on them.
    EXPECT_EQ(host.eval("server.isDev(1, 2)"), "true");
    EXPECT_EQ(host.eval("server.getVideoTutorial(1)"), "true");
    EXPECT_EQ(host.eval("server.getTutorial()"), "false");
    // Lua counts only nil and false as untrue, so the number 0 switches the tutorial on and the
    // flag is stored as 1.
    EXPECT_EQ(host.eval("server.setTutorial(0)"), "");
    EXPECT_EQ(host.eval("server.getTutorial('ignored')"), "true");
    EXPECT_EQ(host.operations.api.is_tutorial, 1);
    EXPECT_EQ(host.eval("server.setTutorial(nil)"), "");
    EXPECT_EQ(host.eval("server.getTutorial()"), "false");
    EXPECT_TRUE(host.raised("server.setTutorial()", "Wrong number of args"));

    // These settings are shared by the whole process, so the value is kept and put back below;
    // otherwise later tests would run with a changed season.
    const std::uint32_t kept = game_settings_get().seasonal_flags;
    game_settings_get().seasonal_flags = seasonal_flag_halloween;
    EXPECT_EQ(host.eval("server.getSeasonalEvent(1, 2)"), "1");
    game_settings_get().seasonal_flags = seasonal_flag_christmas;
    EXPECT_EQ(host.eval("server.getSeasonalEvent()"), "2");
    game_settings_get().seasonal_flags = kept;

    host.host.host.application = nullptr;
    EXPECT_TRUE(host.raised("server.getTutorial()", "app_data null"));
    EXPECT_TRUE(host.raised("server.getVideoTutorial()", "app_data null"));
    // Setting without application data does nothing and does not raise, although both getters do.
    // The stored flag keeps the 0 it got from setTutorial(nil).
    EXPECT_EQ(host.eval("server.setTutorial(true)"), "");
    EXPECT_EQ(host.operations.api.is_tutorial, 0);
    EXPECT_EQ(host.eval("server.isDev()"), "true");
}

} // namespace

namespace
{

// 5,000 announcements of 4 KiB in one tick: the add-on's share passes, the rest is dropped with one
// console line, and the next tick has a fresh share; the world's total caps all add-ons together.
TEST(ServerApiOutput, AFloodIsCutAtTheTicksShareWithOneConsoleLine)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    const std::string flood = "(function() local s = string.rep('x', 4096) "
                              "for i = 1, 5000 do server.announce('flood', s) end end)()";
    EXPECT_EQ(host.eval(flood).rfind("error:", 0), std::string::npos);
    const std::size_t passed = host.session.types(2).size();
    // Each announcement costs its 4096 bytes of text, 5 for the name "flood" and a fixed 64,
    // together 4165. Integer division gives the number that fit, so an announcement that would
    // cross the limit is dropped whole.
    EXPECT_EQ(passed, addon_limits::output_bytes_per_tick / (4096 + 5 + 64));
    // Peer 5 has as many events as peer 2: a message is charged once and not for each peer who
    // receives it.
    EXPECT_EQ(host.session.types(5).size(), passed);
    ASSERT_EQ(host.session.console.size(), 1u);
    EXPECT_NE(host.session.console[0].find("\"data/missions/greeter\": script output over its share"),
              std::string::npos)
        << host.session.console[0];
    // Map objects draw on the same share.
    EXPECT_EQ(host.eval("server.addMapLabel(-1, 1, 1, string.rep('y', 8192), 0, 0)").rfind("error:", 0),
              std::string::npos);
    // Less than the cost of one announcement, 4165 bytes, was left of the share, so the label is
    // dropped as well, again without an error for the script.
    EXPECT_EQ(host.session.types(2).size(), passed);

    // The next tick.
    host.host.host.output_bytes = 0;
    // Setting the add-on's counter to 0 stands for the start of a tick; the same script may then
    // send again.
    EXPECT_EQ(host.eval("server.announce('a', 'b')").rfind("error:", 0), std::string::npos);
    EXPECT_EQ(host.session.types(2).size(), passed + 1);

    // The world's total of the tick is spent by other add-ons.
    std::uint64_t world = addon_limits::world_output_bytes_per_tick - 10;
    // Only 10 bytes are left of the world's total. The next announcement costs 1 + 1 + 64 = 66 and
    // is dropped, although the add-on's own share is almost untouched.
    host.host.host.world_output_bytes = &world;
    EXPECT_EQ(host.eval("server.announce('a', 'b')").rfind("error:", 0), std::string::npos);
    EXPECT_EQ(host.session.types(2).size(), passed + 1);
    // Drops for either limit, and in either tick, produced no second line, so a flood of messages
    // does not become a flood on the console.
    EXPECT_EQ(host.session.console.size(), 1u) << "one line per interval";
}

} // namespace

namespace
{

// Saves asked for every tick: the first goes, the rest of the interval is dropped with one console
// line; the interval is the world's, not the add-on's; 0 lifts it.
TEST(ServerApiSaveRate, OneSaveAnIntervalFromTheWorldsScripts)
{
    server_api_host host;
    ASSERT_TRUE(host.ready);
    // Every call returns normally, so a script does not learn from an error that its save was
    // dropped.
    for (int tick = 0; tick < 79; ++tick)
        EXPECT_EQ(host.eval("server.save('trip')"), "");
    EXPECT_EQ(host.session.request_texts(), std::vector<std::string>{"?save trip"});
    // The 78 dropped saves share this single line.
    ASSERT_EQ(host.session.console.size(), 1u);
    EXPECT_NE(host.session.console[0].find("server.save dropped: scripts may save once every 60 s"),
              std::string::npos)
        << host.session.console[0];

    // Another add-on of the same world shares the interval.
    host.host.host.path = vx_string("data/missions/other");
    // Changing the path makes the call come from a different add-on, and it is dropped all the
    // same.
    EXPECT_EQ(host.eval("server.save()"), "");
    // The earlier check emptied the queue, so an empty result means that nothing was added since.
    EXPECT_TRUE(host.session.request_texts().empty());

    host.application.script_save_interval_s = 0;
    // With the interval at 0 two saves directly after each other both pass, even though the last
    // accepted one was only moments ago.
    EXPECT_EQ(host.eval("server.save()"), "");
    EXPECT_EQ(host.eval("server.save()"), "");
    EXPECT_EQ(host.session.request_texts().size(), 2u);
}

} // namespace
