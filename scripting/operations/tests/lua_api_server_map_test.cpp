// The `server` table's map and popup functions from a script, over the world's operations and its
// peers: what each call puts in the updates of which peers.

#include "net/messages/server_to_client_events.h"
#include "scripting/api/lua_api_server_map.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/operations/c_script_operators.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_script_peers.h"
#include "world/scene/tests/archive_helpers.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A started add-on host with the map functions in its `server` table, the world's operations and
// a session of three joined peers (0, the server's own, 5 and 7), one that has not joined (9) and
// one without an update this tick (11).
class map_rig
{
public:
    // Builds the rig in an order that matters. The Lua state exists once create_state has run, and
    // the map functions go into its `server` table after that. A failure is kept in ready instead
    // of raised, so each test asserts ready before it uses the rig.
    map_rig()
    {
        // The operators get a plain pointer, while the scene stays owned by the rig. A test can
        // therefore point them at another scene later without rebuilding the script.
        operators.world = scene.get();
        session.add(0, "host").host = true;
        session.add(5, "five");
        session.add(7, "seven");
        session.add(9, "joining").joined = false;
        session.add(11, "quiet").update = false;
        host.host.operations = &operators.operations();
        host.host.session = &peers;
        // The && keeps the script from running when the state could not be created.
        ready = host.create_state(pool) && host.run_script(vx_string("x = 1"));
        lua_State* state = host.state();
        // Registration works on the table at the top of the Lua stack, so `server` is pushed first
        // and popped afterwards to leave the stack as it was.
        lua_getglobal(state, "server");
        register_lua_api_server_map(state, &host.host);
        lua_pop(state, 1);
    }

    // Runs the chunk; its first result as text, or "error: ..." when it raised.
    std::string run(const std::string& chunk)
    {
        lua_State* state = host.state();
        std::string text;
        // A failed load and a failed call both leave their message at the top of the stack, so one
        // branch reads either. The call asks for exactly one result. Lua fills a missing one with
        // nil, so a chunk that returns nothing gives "", which the tests read as "did not raise".
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
            text = std::string("error: ") + lua_tostring(state, -1);
        else if (!lua_isnil(state, -1))
            text = luaL_tolstring(state, -1, nullptr);
        // Drops the result or message together with the extra string luaL_tolstring pushes, so
        // that the next chunk starts on an empty stack.
        lua_settop(state, 0);
        return text;
    }

    // The id must be one the constructor added, because the found peer is dereferenced at once.
    // The downcast holds because the session's peers are fake_peer objects.
    fake_peer& peer(std::uint16_t id) { return *static_cast<fake_peer*>(session.find_peer(id)); }

    // The event type ids each peer received, by peer id.
    std::map<std::uint16_t, std::vector<std::uint32_t>> received()
    {
        std::map<std::uint16_t, std::vector<std::uint32_t>> types;
        for (fake_peer& p : session.peers)
        {
            // Peers with no events get no entry. An expected map thus lists the receivers alone,
            // and an empty map means that nothing was sent to anyone.
            if (!p.events.empty())
                types[p.id] = p.types();
        }
        return types;
    }

    // Returns the single event a peer holds, cast to Kind without a check at run time, so the
    // caller must name the type its script call sends. The reference points into the peer's event
    // list and is good only while the rig lives.
    template <typename Kind>
    const Kind& only_event(std::uint16_t id)
    {
        fake_peer& p = peer(id);
        // EXPECT is used because gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(p.events.size(), 1u);
        return static_cast<const Kind&>(*p.events.front());
    }

    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_script_operators operators;
    fake_session session;
    scene_script_peers peers{&session};
    // Declared before host, so it is destroyed after it: the Lua state takes its memory from this
    // pool and must be gone first.
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ready = false;
};

// Splits a packed colour into its four bytes in memory order, which is the order of the script's
// colour arguments. For example, {220, 0, 0, 255} is 0xFF0000DC on a little-endian machine, a
// negative number as a signed integer, and so hard to compare as a whole.
std::array<std::uint8_t, 4> colour_bytes(std::int32_t value)
{
    return std::bit_cast<std::array<std::uint8_t, 4>>(value);
}

using peer_types = std::map<std::uint16_t, std::vector<std::uint32_t>>;

// One script call and the event types it must leave with each peer. The types are compared as
// vectors, so their order counts as well.
struct map_send_case
{
    const char* call;
    peer_types expected;
};

class ServerMapSends : public ::testing::TestWithParam<map_send_case>
{
};

// Which joined peers get which events: a peer id cut to 16 bits, -1 and 65535 for everyone, never
// a peer that has not joined or has no update.
TEST_P(ServerMapSends, ReachTheChosenJoinedPeers)
{
    // Each case gets a new rig, so the received events come from this one call.
    map_rig rig;
    ASSERT_TRUE(rig.ready);
    EXPECT_EQ(rig.run(GetParam().call), "") << GetParam().call;
    EXPECT_EQ(rig.received(), GetParam().expected) << GetParam().call;
}

// What removeMapID sends, in this order. The single calls in the cases below show the parts: 56
// removes an object, 73 a label, 140 a popup and 58 a line.
const std::vector<std::uint32_t> remove_all{56, 73, 140, 58};

// The ids cover the ways to choose a peer. 65541 is 65536 + 5 and reaches peer 5, 65535 equals -1
// in 16 bits and reaches everyone, and the string '7' is read as a number. Id 3 does not exist, 9
// has not joined and 11 has no update, so these three give an empty map without raising. setPopup
// and setPopupScreen share event type 139.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerMapSends,
    ::testing::Values(
        map_send_case{"server.removeMapID(-1, 4)", {{0, remove_all}, {5, remove_all}, {7, remove_all}}},
        map_send_case{"server.removeMapID(65535, 4)", {{0, remove_all}, {5, remove_all}, {7, remove_all}}},
        map_send_case{"server.removeMapID(65541, 4)", {{5, remove_all}}},
        map_send_case{"server.removeMapID('7', 4)", {{7, remove_all}}},
        map_send_case{"server.removeMapID(3, 4)", {}}, map_send_case{"server.removeMapID(9, 4)", {}},
        map_send_case{"server.removeMapID(11, 4)", {}},
        map_send_case{"server.removeMapObject(5, 1)", {{5, {56}}}},
        map_send_case{"server.removeMapLabel(5, 1)", {{5, {73}}}},
        map_send_case{"server.removeMapLine(5, 1)", {{5, {58}}}},
        map_send_case{"server.removePopup(5, 1)", {{5, {140}}}},
        map_send_case{"server.addMapObject(0, 1, 0, 2, 10, 20, 0, 0, 0, 0, 'a', 5, 'b')", {{0, {55}}}},
        map_send_case{"server.addMapLabel(7, 1, 3, 'dock', 10, 20)", {{7, {72}}}},
        map_send_case{"server.addMapLine(-1, 1, matrix.identity(), matrix.identity(), 2)",
                      {{0, {57}}, {5, {57}}, {7, {57}}}},
        map_send_case{"server.setPopup(5, 1, 'n', true, 't', 1, 2, 3, 50)", {{5, {139}}}},
        map_send_case{"server.setPopupScreen(5, 1, 'n', true, 't', 0.5, -0.5)", {{5, {139}}}}));

struct map_count_case
{
    const char* call;
};

class ServerMapCounts : public ::testing::TestWithParam<map_count_case>
{
};

// One argument more or fewer than any count a function takes raises and sends nothing.
TEST_P(ServerMapCounts, OtherCountsRaiseAndSendNothing)
{
    map_rig rig;
    ASSERT_TRUE(rig.ready);
    const std::string got = rig.run(GetParam().call);
    // Looks for the message and not just for any error, since a mistake in the chunk's own Lua
    // would also come back as "error: ...".
    EXPECT_NE(got.find("Wrong number of args"), std::string::npos) << GetParam().call << " -> " << got;
    EXPECT_EQ(rig.received(), peer_types{}) << GetParam().call;
    // The count must be checked before an id is taken: getMapID(1) raises and leaves the counter
    // at 0.
    EXPECT_EQ(rig.scene->script_ui_id_counter, 0u);
}

// The cases sit just outside the accepted counts. addMapObject takes 13 or 17 arguments, so 12,
// 14, 16 and 18 are tried; addMapLine takes 5 or 9, so 4, 6, 8 and 10; setPopup takes 9 to 11, so
// 8 and 12. Optional colours are therefore given as all four channels or not at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerMapCounts,
    ::testing::Values(
        map_count_case{"server.getMapID(1)"}, map_count_case{"server.removeMapID(-1)"},
        map_count_case{"server.removeMapID(-1, 1, 2)"}, map_count_case{"server.removeMapObject(-1)"},
        map_count_case{"server.removeMapLabel(-1, 1, 2)"}, map_count_case{"server.removeMapLine()"},
        map_count_case{"server.removePopup(-1)"},
        map_count_case{"server.addMapObject(-1, 1, 0, 2, 10, 20, 0, 0, 0, 0, 'a', 5)"},
        map_count_case{"server.addMapObject(-1, 1, 0, 2, 10, 20, 0, 0, 0, 0, 'a', 5, 'b', 1)"},
        map_count_case{"server.addMapObject(-1, 1, 0, 2, 10, 20, 0, 0, 0, 0, 'a', 5, 'b', 1, 2, 3)"},
        map_count_case{"server.addMapObject(-1, 1, 0, 2, 10, 20, 0, 0, 0, 0, 'a', 5, 'b', 1, 2, 3, 4, 5)"},
        map_count_case{"server.addMapLabel(-1, 1, 3, 'dock', 10)"},
        map_count_case{"server.addMapLabel(-1, 1, 3, 'dock', 10, 20, 30)"},
        map_count_case{"server.addMapLine(-1, 1, matrix.identity(), matrix.identity())"},
        map_count_case{"server.addMapLine(-1, 1, matrix.identity(), matrix.identity(), 2, 1)"},
        map_count_case{"server.addMapLine(-1, 1, matrix.identity(), matrix.identity(), 2, 1, 2, 3)"},
        map_count_case{"server.addMapLine(-1, 1, matrix.identity(), matrix.identity(), 2, 1, 2, 3, 4, 5)"},
        map_count_case{"server.setPopup(-1, 1, 'n', true, 't', 1, 2, 3)"},
        map_count_case{"server.setPopup(-1, 1, 'n', true, 't', 1, 2, 3, 50, 1, 2, 3)"},
        map_count_case{"server.setPopupScreen(-1, 1, 'n', true, 't', 0.5)"},
        map_count_case{"server.setPopupScreen(-1, 1, 'n', true, 't', 0.5, 0.5, 1)"}));

// Ui ids count on the world's saved counter; without operations there is no id and nothing counts.
TEST(ServerMapIds, CountOnTheWorldsSavedCounter)
{
    map_rig rig;
    ASSERT_TRUE(rig.ready);
    // Both calls share one chunk and their results are joined in Lua, because run returns a single
    // result.
    EXPECT_EQ(rig.run("local a, b = server.getMapID(), server.getMapID() return a .. ',' .. b"), "1,2");

    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    // Builds the archive callback for a given scene. Writing and reading go through the same
    // function and the same "scene" child, so the two sides cannot drift apart. The scene is
    // captured by reference and must outlive the call.
    const auto body = [&context](c_scene& s)
    {
        return [&s, &context](vx_archive& a, vx_xml_node* root)
        { serialise_child_scene(a, context, root, "scene", s); };
    };
    const auto bytes = write_archive(e_archive_mode::xml, body(*rig.scene), e_binary_format::snapshot);
    // A new scene, whose counter has not been moved by the script. The 3 below can only come from
    // the value 2 carried through the archive.
    auto loaded = std::make_unique<c_scene>(c_scene::without_workers);
    read_archive(e_archive_mode::xml, bytes, body(*loaded), e_binary_format::snapshot);
    // Swaps the world under the running script; the next call already counts on the loaded scene.
    rig.operators.world = loaded.get();
    EXPECT_EQ(rig.run("return server.getMapID()"), "3");

    // Without operations the call answers 0 and does not raise. The loaded counter stays at 3,
    // which shows that the script has no other way to it.
    rig.host.host.operations = nullptr;
    EXPECT_EQ(rig.run("return server.getMapID()"), "0");
    EXPECT_EQ(loaded->script_ui_id_counter, 3u);
}

// Map objects: positions through single precision at height 50, parents and texts in place, the
// colour from its default, the given channels or a nil that keeps a channel, clamped to 255.
TEST(ServerMapObjects, CarryTheirFieldsAndColours)
{
    struct colour_case
    {
        const char* colour_arguments;
        std::array<std::uint8_t, 4> expected;
    };
    // A nil keeps the default of its own channel: ", 10, nil, 30, nil" gives 10, 0, 30, 255 from
    // the default 220, 0, 0, 255. A negative number ends at 255 just like one that is too large. A
    // fraction, a boolean and a table become 0, while the string '7' is read as 7.
    const colour_case cases[] = {
        {"", {220, 0, 0, 255}},
        {", 1, 2, 3, 4", {1, 2, 3, 4}},
        {", 10, nil, 30, nil", {10, 0, 30, 255}},
        {", nil, 40, nil, 50", {220, 40, 0, 50}},
        {", 300, -1, 255, 256", {255, 255, 255, 255}},
        {", 1.5, '7', true, {}", {0, 7, 0, 0}},
    };
    for (const colour_case& c : cases)
    {
        SCOPED_TRACE(c.colour_arguments);
        map_rig rig;
        ASSERT_TRUE(rig.ready);
        // The colour text brings its own leading comma, so an empty one leaves a call of 13
        // arguments and the others make 17. Peer id 65541 is cut to 5.
        ASSERT_EQ(
            rig.run(std::string("server.addMapObject(65541, 9, 1, 4, 0.1, -20, 30, 40, 77, 88, 'label', "
                                "2.5, 'hover'") +
                    c.colour_arguments + ")"),
            "");
        const auto& event = rig.only_event<c_server_to_client_event_add_map_object>(5);
        EXPECT_EQ(event.value_f, 9u);
        EXPECT_EQ(event.value_a, 1u);
        EXPECT_EQ(event.value_b, 4u);
        // 0.1 has no exact binary form, and its single and double values differ. The comparison
        // therefore goes through 0.1f; a plain 0.1 would fail.
        EXPECT_EQ(event.position_a.x, static_cast<double>(0.1f));
        // The script gives x and z for each position. The height is filled in by the call, so -20,
        // the sixth argument, lands in z.
        EXPECT_EQ(event.position_a.y, 50.0);
        EXPECT_EQ(event.position_a.z, -20.0);
        EXPECT_EQ(event.position_b.x, 30.0);
        EXPECT_EQ(event.position_b.y, 50.0);
        EXPECT_EQ(event.position_b.z, 40.0);
        EXPECT_EQ(event.value_c.as<std::uint32_t>(), 77u);
        EXPECT_EQ(event.value_d.as<std::uint32_t>(), 88u);
        EXPECT_EQ(event.text_a, vx_string("label"));
        EXPECT_EQ(event.value_e, 2.5f);
        EXPECT_EQ(event.text_b, vx_string("hover"));
        EXPECT_EQ(colour_bytes(event.value_g), c.expected);
    }
}

// Texts sent to every player are cut at 4096 bytes without splitting a character.
TEST(ServerMapObjects, LongTextsAreCutOnACharacterBoundary)
{
    map_rig rig;
    ASSERT_TRUE(rig.ready);
    ASSERT_EQ(rig.run("local long = string.rep('a', 4095) .. '\\u{e9}' .. string.rep('b', 10000) "
                      "server.addMapObject(5, 1, 0, 0, 0, 0, 0, 0, 0, 0, long, 1, long) "
                      "server.setPopup(5, 2, long, true, long, 0, 0, 0, 10) "
                      "server.addMapLabel(5, 3, 0, long, 0, 0)"),
              "");
    // The three calls run in one chunk, so the events are read by index in call order: object,
    // popup, label.
    const fake_peer& peer = rig.peer(5);
    ASSERT_EQ(peer.events.size(), 3u);
    const vx_string cut(std::string(4095, 'a'));
    const auto& object = static_cast<const c_server_to_client_event_add_map_object&>(*peer.events[0]);
    EXPECT_EQ(object.text_a, cut);
    EXPECT_EQ(object.text_b, cut);
    const auto& popup = static_cast<const c_server_to_client_event_set_popup&>(*peer.events[1]);
    EXPECT_EQ(popup.text_a, cut);
    EXPECT_EQ(popup.text_b, cut);
    const auto& label = static_cast<const c_server_to_client_event_set_map_label&>(*peer.events[2]);
    ASSERT_EQ(label.labels.size(), 1u);
    EXPECT_EQ(label.labels.at(0).text, cut);
}

// A label travels as a list with one record, unlike objects and lines, whose fields sit directly
// in the event.
TEST(ServerMapLabels, CarryOneLabelAtMarkerHeight)
{
    map_rig rig;
    ASSERT_TRUE(rig.ready);
    ASSERT_EQ(rig.run("server.addMapLabel(7, 12, 14, 'dock', 0.1, -250)"), "");
    const auto& event = rig.only_event<c_server_to_client_event_set_map_label>(7);
    ASSERT_EQ(event.labels.size(), 1u);
    const map_label_record& label = event.labels.at(0);
    EXPECT_EQ(label.position.x, static_cast<double>(0.1f));
    EXPECT_EQ(label.position.y, 50.0);
    EXPECT_EQ(label.position.z, -250.0);
    EXPECT_EQ(label.text, vx_string("dock"));
    // The two numbers change places: the third argument, 14, is the first value, and the ui id,
    // 12, is the second.
    EXPECT_EQ(label.first_value, 14);
    EXPECT_EQ(label.second_value, 12);
}

// Lines lie at height 0 between the two translations; with nine arguments a nil channel is 0.
TEST(ServerMapLines, LieAtHeightZeroWithTheirColour)
{
    struct line_case
    {
        const char* colour_arguments;
        std::array<std::uint8_t, 4> expected;
    };
    // Unlike map objects, a nil channel does not fall back to the default colour: ", 1, nil, 300,
    // -5" gives 1, 0, 255, 255. The default 220, 0, 0, 255 applies when all four channels are left
    // out.
    const line_case cases[] = {
        {"", {220, 0, 0, 255}},
        {", 1, nil, 300, -5", {1, 0, 255, 255}},
    };
    for (const line_case& c : cases)
    {
        SCOPED_TRACE(c.colour_arguments);
        map_rig rig;
        ASSERT_TRUE(rig.ready);
        // The matrices have heights 100 and -200 on purpose of the check below: a height taken
        // from them would show up as something other than 0.
        ASSERT_EQ(rig.run(std::string("server.addMapLine(5, 6, matrix.translation(10, 100, 20), "
                                      "matrix.translation(-30, -200, 40), 2.5") +
                          c.colour_arguments + ")"),
                  "");
        const auto& event = rig.only_event<c_server_to_client_event_add_map_line>(5);
        EXPECT_EQ(event.position_a.x, 10.0);
        EXPECT_EQ(event.position_a.z, 20.0);
        EXPECT_EQ(event.position_b.x, -30.0);
        EXPECT_EQ(event.position_b.z, 40.0);
        // Compares the bits, because -0.0 equals 0.0 as a number and would pass an ordinary
        // comparison, though its sign bit differs.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(event.position_a.y), 0u) << "positive zero";
        EXPECT_EQ(std::bit_cast<std::uint64_t>(event.position_b.y), 0u) << "positive zero";
        EXPECT_EQ(event.value_a, 2.5f);
        EXPECT_EQ(event.value_b.as<std::uint32_t>(), 6u);
        EXPECT_EQ(colour_bytes(event.value_c), c.expected);
    }
}

// Popups in the world carry their position, distance and parents (0 when left out); popups on the
// screen carry the offsets as x and z and nothing else.
TEST(ServerMapPopups, CarryWorldOrScreenPlacement)
{
    struct popup_case
    {
        const char* call;
        bool is_show;
        bool is_world;
        std::array<float, 4> place;
        std::uint32_t vehicle_parent;
        std::uint32_t object_parent;
    };
    // The show flag follows Lua's truth rules: 0 counts as true, while nil and false hide the
    // popup. The vehicle parent can be given without the object parent, which then stays 0.
    const popup_case cases[] = {
        {"server.setPopup(5, 3, 'n', true, 't', 1, 2, 3, 50)", true, true, {1, 2, 3, 50}, 0, 0},
        {"server.setPopup(5, 3, 'n', false, 't', 1, 2, 3, 50, 8)", false, true, {1, 2, 3, 50}, 8, 0},
        {"server.setPopup(5, 3, 'n', 0, 't', 1, 2, 3, 50, 8, 9)", true, true, {1, 2, 3, 50}, 8, 9},
        {"server.setPopupScreen(5, 3, 'n', nil, 't', 0.25, -0.75)",
         false,
         false,
         {0.25f, 0, -0.75f, 0},
         0,
         0},
    };
    for (const popup_case& c : cases)
    {
        SCOPED_TRACE(c.call);
        map_rig rig;
        ASSERT_TRUE(rig.ready);
        ASSERT_EQ(rig.run(c.call), "");
        const auto& event = rig.only_event<c_server_to_client_event_set_popup>(5);
        EXPECT_EQ(event.value_e, 3u);
        EXPECT_EQ(event.text_a, vx_string("n"));
        EXPECT_EQ(event.flag_a, c.is_show);
        EXPECT_EQ(event.flag_b, c.is_world);
        EXPECT_EQ(event.text_b, vx_string("t"));
        // The outer parentheses are needed: the preprocessor would otherwise take the commas
        // inside the braces as separators of macro arguments.
        EXPECT_EQ((std::array<float, 4>{event.value_a, event.value_b, event.value_c, event.value_d}),
                  c.place);
        EXPECT_EQ(event.value_f, c.vehicle_parent);
        EXPECT_EQ(event.value_g, c.object_parent);
    }
}

// A script without peers sends nothing and raises nothing.
TEST(ServerMapSendsWithoutPeers, DoNothing)
{
    map_rig rig;
    ASSERT_TRUE(rig.ready);
    // Takes away the peers but keeps the operations. The sends become no-ops, while getMapID still
    // counts; its "1" also proves that the chunk ran past both sends to its end.
    rig.host.host.session = nullptr;
    EXPECT_EQ(rig.run("server.removeMapID(-1, 1) server.setPopupScreen(-1, 1, 'n', true, 't', 0, 0) "
                      "return server.getMapID()"),
              "1");
    EXPECT_EQ(rig.received(), peer_types{});
}

} // namespace
