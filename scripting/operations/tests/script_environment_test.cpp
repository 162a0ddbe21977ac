// The environment operations and the world and disaster functions of the `server` table, over a
// world without workers and a fake session of two peers.

#include "engine/core/random.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "scripting/api/lua_api_server_disasters.h"
#include "scripting/api/lua_api_server_world.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/environment/ocean_event.h"
#include "world/scene/c_scene.h"
#include "world/scene/script_chat_sink.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The scripts' view of the fake session, with an own request queue.
class test_sink final : public script_chat_sink
{
public:
    // Holds a reference to the session, which must outlive the sink. The rig ensures this by
    // declaring session before sink.
    explicit test_sink(fake_session& session) : m_session(session) {}
    void send_chat(std::string_view, std::string_view) override {}
    // Gives the visitor a fresh list for each peer, the host included, and then moves the events
    // into that peer's own record. Ownership passes to the peer, so a visitor that builds events
    // per peer can give each one different values.
    void visit_joined_updates(const update_visit& visit) override
    {
        for (fake_peer& peer : m_session.peers)
        {
            c_server_to_client_event_list events;
            visit(peer.id, events);
            for (vx_owned_ptr<c_server_to_client_event>& event : events)
                peer.append_update_event(std::move(event));
        }
    }
    // Requests that scripts cause land in this queue rather than with a peer, and stay there until
    // a test pops them.
    c_client_to_server_request_queue* own_requests() override { return &requests; }

    c_client_to_server_request_queue requests;

private:
    fake_session& m_session;
};

class environment_rig
{
public:
    // Wires the parts together before the Lua state exists: operations, session and application
    // are set on the host first, then the state is created and a trivial chunk run. The settings
    // are global to the process, so they are reset here and again in the destructor. Peer 0 is the
    // host and peer 1 a plain player, and the seed is fixed so that random draws repeat from run
    // to run.
    environment_rig()
    {
        game_settings_reset_for_tests();
        random_seed(1);
        scene->particles.authority = true;
        session.add(0, "host").host = true;
        session.add(1, "player");
        operators.world = scene.get();
        operators.session = &session;
        host.host.operations = &operators.operations();
        host.host.session = &sink;
        host.host.application = &application;
        // A failure of either step leaves ready false. Tests that use Lua assert it before their
        // first chunk.
        ready = host.create_state(pool) && host.run_script(vx_string("x = 1"));
        lua_State* state = host.state();
        // The server table stays on top of the stack while both groups of functions are
        // registered, and is popped afterwards so that run() starts from an empty stack.
        lua_getglobal(state, "server");
        register_lua_api_server_disasters(state, &host.host);
        register_lua_api_server_world(state, &host.host);
        lua_pop(state, 1);
    }
    ~environment_rig() { game_settings_reset_for_tests(); }

    // Runs the chunk; its first result as text, "error: ..." when it raised.
    std::string run(const std::string& chunk)
    {
        // Loading and calling both leave their message on top of the stack when they fail, so one
        // branch handles syntax and runtime errors. A chunk that returns nothing is padded with
        // nil by lua_pcall and gives an empty string.
        lua_State* state = host.state();
        std::string text;
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
            text = std::string("error: ") + lua_tostring(state, -1);
        else if (!lua_isnil(state, -1))
        {
            // Lua's own tostring does the conversion, since lua_tostring gives null for a boolean.
            // It also keeps the float form, so the number 0 held as a float reads "0.0" and true
            // reads "true".
            lua_getglobal(state, "tostring");
            lua_pushvalue(state, -2);
            lua_call(state, 1, 1);
            text = lua_tostring(state, -1);
        }
        lua_settop(state, 0);
        return text;
    }

    // The events of the type the peer received, in order.
    template <typename Kind>
    std::vector<const Kind*> received(std::uint16_t peer_id)
    {
        // The peer id doubles as the index into session.peers, which holds because the rig adds
        // peers 0 and 1 in that order. The pointers refer to events that the session still owns,
        // so clearing a peer's events leaves them dangling.
        std::vector<const Kind*> found;
        for (const vx_owned_ptr<c_server_to_client_event>& event : session.peers[peer_id].events)
        {
            // type_id names the concrete event class, and this comparison is what permits the
            // static_cast below.
            if (event->type_id == Kind::kind_id)
                found.push_back(static_cast<const Kind*>(event.get()));
        }
        return found;
    }

    // Counts by emptying the whole queue: requests of other types are dropped too, and a second
    // call without new requests gives 0. A test that needs several types from one phase has to pop
    // them itself.
    std::uint32_t queued(std::uint32_t type_id)
    {
        std::uint32_t count = 0;
        vx_owned_ptr<c_client_to_server_request> request;
        while (sink.requests.pop(request))
            count += request->type == type_id ? 1 : 0;
        return count;
    }

    // The order of the members matters, as they are destroyed in reverse. The host goes first,
    // while the pool, application, sink, session, operators and scene it was connected to still
    // exist.
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_script_operators operators;
    fake_session session;
    test_sink sink{session};
    c_application_data application;
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ready = false;
};

vx_mat4d at(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation(vx_vec3d(x, y, z));
    return m;
}

// ---- operations ------------------------------------------------------------------------------

TEST(EnvironmentOperations, AWaveStartsOnlyOverAWeakerOne)
{
    environment_rig rig;
    ocean_event& wave = rig.scene->ocean.event;
    // A whirlpool of scale 0.8 is already running. The comparison goes by strength across event
    // types: a tsunami of 0.5 is refused, leaves the event as it was and sends nothing, while one
    // of 0.9 replaces the whirlpool.
    start_event(wave, {0.0f, 0.0f}, e_ocean_event_type::whirlpool, 0.8f, 0.0f, 0);
    EXPECT_FALSE(rig.operators.spawn_tsunami(nullptr, at(10, 0, 20), 0.5f));
    EXPECT_EQ(wave.scale, 0.8f);
    EXPECT_TRUE(rig.received<c_server_to_client_event_spawn_rogue_wave>(1).empty());

    // An odd value, so that base_time below can be seen to come from the ocean's clock.
    rig.scene->ocean.ocean_time = 77;
    EXPECT_TRUE(rig.operators.spawn_tsunami(nullptr, at(10, 0, 20), 0.9f));
    EXPECT_EQ(wave.scale, 0.9f);
    EXPECT_TRUE(wave.is_type(e_ocean_event_type::rogue_wave));
    EXPECT_EQ(wave.origin.x, 10.0f);
    // The event's origin is flat: its y holds the world's z, here 20.
    EXPECT_EQ(wave.origin.y, 20.0f);
    EXPECT_EQ(wave.magnitude, 0.0f) << "a wave starts at level 0";
    EXPECT_EQ(wave.lifetime, 18000u);
    EXPECT_EQ(wave.base_time, 77u);
    // Peer 0 applies the same event as the player.
    for (std::uint16_t peer : {0, 1})
        ASSERT_EQ(rig.received<c_server_to_client_event_spawn_rogue_wave>(peer).size(), 1u);
}

TEST(EnvironmentOperations, TheWhirlpoolSearchesAwayFromTheEquatorForDeepWater)
{
    struct search_case
    {
        const char* name;
        bool columns; // deep water at x of 2000 and beyond, else at z of -3000 and below
        vx_vec3d start;
        bool found;
        vx_vec2 origin;
    };
    const search_case cases[] = {
        {"z = 0 searches +x", true, {0, 0, 0}, true, {2000.0f, 0.0f}},
        {"z < 0 searches -z", false, {0, 0, -1000}, true, {0.0f, -3000.0f}},
        {"z = 0 never reaches rows below", false, {0, 0, 0}, false, {}},
        {"z > 0 searches +z, away from deep water", false, {0, 0, 1}, false, {}},
    };
    for (const search_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        environment_rig rig;
        // The map is stored row by row, with columns running along x and rows along z. At a scale
        // of 1/256000 its 256 cells cover 256000 units, so a cell is about 1000 wide and the
        // world's origin lies near cell 128. Column 130 is therefore about 2000 units along +x.
        vx_array<std::uint8_t> map(256u * 256u);
        for (std::uint32_t row = 0; row < 256; ++row)
        {
            for (std::uint32_t column = 0; column < 256; ++column)
            {
                const bool deep = c.columns ? column >= 130 : row <= 124;
                map.data()[row * 256 + column] = deep ? 255 : 0;
            }
        }
        rig.scene->ocean.wave_map_link = &map;
        rig.scene->ocean.wave_map_scale = 1.0f / 256000.0f;
        EXPECT_EQ(rig.operators.spawn_whirlpool(nullptr, at(c.start.x, c.start.y, c.start.z), 0.5f), c.found);
        const ocean_event& wave = rig.scene->ocean.event;
        if (c.found)
        {
            EXPECT_TRUE(wave.is_type(e_ocean_event_type::whirlpool));
            EXPECT_EQ(wave.origin.x, c.origin.x);
            EXPECT_EQ(wave.origin.y, c.origin.y);
        }
        else
            EXPECT_EQ(wave.scale, 1.0f) << "no wave was started";
        // The scene keeps a plain pointer to the map. The map is declared after the rig and is
        // destroyed before it, so the link has to be cleared first.
        rig.scene->ocean.wave_map_link = nullptr;
    }
}

TEST(EnvironmentOperations, MeteorsAndShowersSendEachPeerItsOwnSmallMeteors)
{
    environment_rig rig;
    // Magnitude 0 still gives a meteor, of size 1; magnitude 1 gives the main meteor size 20
    // further down.
    ASSERT_TRUE(rig.operators.spawn_meteor(nullptr, at(100, 0, 200), 0.0f, true));
    for (std::uint16_t peer : {0, 1})
    {
        const auto meteors = rig.received<c_server_to_client_event_spawn_meteor>(peer);
        ASSERT_EQ(meteors.size(), 1u);
        EXPECT_EQ(meteors[0]->size, 1.0f);
        EXPECT_TRUE(meteors[0]->flag);
        const vx_vec3& v = meteors[0]->velocity;
        // The direction is random, so the length of the velocity is checked instead of its parts:
        // 20 in total, with y pointing down.
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 20.0, 1e-3);
        EXPECT_LT(v.y, 0.0f);
        // It starts 30 km back along its flight.
        const vx_vec3d& p = meteors[0]->position;
        EXPECT_NEAR(std::hypot(p.x - 100, p.y, p.z - 200), 30000.0, 0.01);
    }
    // Cleared so that the next count covers the next call alone. Pointers taken by received()
    // before this are no longer valid.
    rig.session.peers[0].events.clear();
    rig.session.peers[1].events.clear();

    ASSERT_TRUE(rig.operators.spawn_meteor_shower(nullptr, at(0, 0, 0), 0.0f, true));
    EXPECT_EQ(rig.received<c_server_to_client_event_spawn_meteor>(1).size(), 1u)
        << "magnitude 0: the main one";
    rig.session.peers[0].events.clear();
    rig.session.peers[1].events.clear();

    // Full magnitude adds ten small meteors to the main one, which makes eleven events for each
    // peer. The main one comes first, so the loop below starts at index 1.
    ASSERT_TRUE(rig.operators.spawn_meteor_shower(nullptr, at(0, 0, 0), 1.0f, true));
    const auto host_meteors = rig.received<c_server_to_client_event_spawn_meteor>(0);
    const auto player_meteors = rig.received<c_server_to_client_event_spawn_meteor>(1);
    ASSERT_EQ(host_meteors.size(), 11u);
    ASSERT_EQ(player_meteors.size(), 11u);
    EXPECT_EQ(host_meteors[0]->size, 20.0f);
    // Positions are shared between the peers but sizes are drawn for each peer, from 2 to 8. Two
    // draws may happen to agree, so one difference among the ten is enough.
    bool own_sizes = false;
    for (std::size_t i = 1; i < 11; ++i)
    {
        EXPECT_FALSE(player_meteors[i]->flag) << "small meteors make small impacts";
        EXPECT_EQ(host_meteors[i]->position, player_meteors[i]->position) << "the same meteor for each peer";
        EXPECT_GE(player_meteors[i]->size, 2.0f);
        EXPECT_LE(player_meteors[i]->size, 8.0f);
        own_sizes = own_sizes || host_meteors[i]->size != player_meteors[i]->size;
    }
    EXPECT_TRUE(own_sizes);
}

TEST(EnvironmentOperations, DateAndTimeOfTheClock)
{
    environment_rig rig;
    // The clock's zeros come back unchanged as day and month, but the day value treats them as a
    // calendar date that rolls back: month 0 of 2000 is December 1999, and day 0 is the day before
    // its first, 30 November.
    rig.scene->clock.day = 0;
    rig.scene->clock.month = 0;
    rig.scene->clock.year = 2000;
    std::int32_t value = 0;
    std::int32_t day = -1;
    std::int32_t month = -1;
    std::int32_t year = -1;
    rig.operators.get_date(value, day, month, year);
    // The value counts days up to 30 April 2032, which is 0. From 30 November 1999 to 1 January
    // 2000 are 32 days, and from there to the zero day 11808, together 11840.
    EXPECT_EQ(value, -11840);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(year, 2000);
    // Here months count from 1: from 1 March to 30 April are 31 + 29 = 60 days.
    EXPECT_EQ(script_day_value(1, 3, 2032), -60);
    EXPECT_EQ(script_day_value(30, 4, 2032), 0);
}

TEST(EnvironmentOperations, TimeOfDayNeverDividesByZero)
{
    struct time_case
    {
        std::int32_t length;
        std::int32_t tick;
        std::int32_t hour;
        std::int32_t minute;
        float percent;
    };
    // The hour comes from whole ticks. A day of 216000 has 9000 ticks an hour and 150 a minute, so
    // tick 107250 is 11 hours with 8250 ticks left, which is 55 minutes. With 23 ticks a day 23 /
    // 24 would be 0 ticks an hour; the expected hour 11 at tick 11 fits an hour of at least one
    // tick. A day of length 0 gives 0 throughout, whatever the tick.
    const time_case cases[] = {
        {0, 0, 0, 0, 0.0f},
        {0, 5, 0, 0, 0.0f},
        {1, 1, 1, 0, 1.0f},
        {23, 11, 11, 0, 11.0f / 23},
        {24, 12, 12, 0, 0.5f},
        {216000, 0, 0, 0, 0.0f},
        {216000, 108000, 12, 0, 0.5f},
        {216000, 107250, 11, 55, 107250.0f / 216000},
    };
    for (const time_case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.length) + " / " + std::to_string(c.tick));
        const script_time_of_day time = script_time_of_day_at(c.tick, c.length);
        EXPECT_EQ(time.hour, c.hour);
        EXPECT_EQ(time.minute, c.minute);
        EXPECT_FLOAT_EQ(time.percent, c.percent);
        EXPECT_TRUE(std::isfinite(time.daylight_factor));
        // Tick 0 is midnight, where daylight is 0. A day without length counts as midnight too.
        if (c.length == 0 || c.tick == 0)
            EXPECT_NEAR(time.daylight_factor, 0.0f, 1e-6f);
    }
}

// ---- the API ---------------------------------------------------------------------------------

TEST(WorldApi, SettingsMoneyTilesAndClock)
{
    environment_rig rig;
    ASSERT_TRUE(rig.ready);
    struct lua_case
    {
        const char* chunk;
        const char* result;
    };
    // The getTime case below expects zeros, so the clock must stand at the start of the day.
    rig.scene->clock.tick = 0;
    // The cases share one rig and run in order, so values carry over. 100.5 has no exact integer
    // form and arrives as 0, while the 7 research points set with it survive the later call that
    // passes a currency alone. A tile amount of -1 wraps to 4294967295 as an unsigned 32-bit
    // number. For an unknown tile, getTileTransform returns false along with an untranslated
    // matrix.
    const lua_case cases[] = {
        {"local s = server.getGameSettings(); local n = 0; for _ in pairs(s) do n = n + 1 end; "
         "return n .. tostring(s.starting_currency) .. tostring(s.lightning)",
         "37niltrue"},
        {"local before = server.getGameSettings().sunrise; server.setGameSetting('sunrise', 0.9); "
         "return server.getGameSettings().sunrise == before",
         "true"},
        {"server.setGameSetting('lightning', false); return server.getGameSettings().lightning", "false"},
        {"server.setCurrency(100.5, 7); return server.getCurrency() .. ',' .. server.getResearchPoints()",
         "0,7"},
        {"server.setCurrency(12345); return server.getCurrency() .. ',' .. server.getResearchPoints()",
         "12345,7"},
        {"local a, b, c, d = server.getTileInventory(matrix.translation(3000, 0, 3000)); "
         "return a .. ',' .. b .. ',' .. c .. ',' .. d",
         "100,0,5000.0,2000.0"},
        {"server.setTileInventory(matrix.translation(0, 0, 0), -1, 2, 123, 456); "
         "local a, b, c, d = server.getTileInventory(matrix.translation(0, 0, 0)); "
         "return a .. ',' .. b .. ',' .. string.format('%.2f,%.2f', c, d)",
         "4294967295,2,123.00,456.00"},
        {"local t = server.getTime(); return t.hour .. ',' .. t.minute .. ',' .. t.percent .. ',' .. "
         "t.daylight_factor",
         "0.0,0.0,0.0,0.0"},
        {"local m, ok = server.getTileTransform(matrix.translation(5, 0, 5), 'no_such_tile.xml'); "
         "return tostring(ok) .. m[13] .. m[15] .. m[1]",
         "false0.00.01.0"},
        {"return #server.pathfindOcean(matrix.translation(0, 0, 0), matrix.translation(20000, 0, 0))", "0"},
        {"return #server.pathfind(matrix.identity(), matrix.translation(1, 0, 1), '', 'a,b')", "0"},
        {"return server.setCurrency()", "error: "},
        {"return server.getTileTransform(matrix.identity())", "error: "},
    };
    for (const lua_case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        const std::string result = rig.run(c.chunk);
        // "error: " stands for a chunk that must raise the argument count message. Such a result
        // is searched for that text, as the full message holds more than it.
        if (std::string(c.result) == "error: ")
            EXPECT_NE(result.find("Wrong number of args"), std::string::npos) << result;
        else
            EXPECT_EQ(result, c.result);
    }
    // 95 went to the player, never to the server's own peer; 165 likewise.
    EXPECT_EQ(rig.received<c_server_to_client_event_set_currency>(0).size(), 0u);
    const auto currency = rig.received<c_server_to_client_event_set_currency>(1);
    // Both accepted setCurrency calls sent an event; the one without arguments raised before
    // sending anything.
    ASSERT_EQ(currency.size(), 2u);
    EXPECT_EQ(currency[1]->currency, 12345u);
    EXPECT_EQ(currency[1]->research_points, 7u);
    EXPECT_EQ(rig.received<c_server_to_client_event_update_workbench_inventory>(0).size(), 0u);
    EXPECT_EQ(rig.received<c_server_to_client_event_update_workbench_inventory>(1).size(), 1u);
}

TEST(WorldApi, SettingsRequestsGoOncePerScriptPhase)
{
    environment_rig rig;
    ASSERT_TRUE(rig.ready);
    EXPECT_EQ(rig.run("server.setGameSetting('starting_currency', 5000.7)\n"
                      "server.setGameSetting('no_such_setting', true)"),
              "");
    // The fraction of 5000.7 is cut off, not rounded.
    EXPECT_EQ(game_settings_get().difficulty.starting_currency, 5000u);
    EXPECT_EQ(rig.queued(70), 0u) << "owed until the end of the phase";
    // Setting a value marks the sync as owed, and the end of the phase sends it. However many
    // settings a script changes in between, one request of type 70 goes out.
    rig.operators.end_script_tick();
    EXPECT_EQ(rig.queued(70), 1u) << "an unknown name still syncs";

    // The last pass has i = 10000, which is even, so the setting ends as true. Ten thousand
    // changes must still leave one request of type 24 and one of type 70, in that order.
    EXPECT_EQ(rig.run("for i = 1, 10000 do server.setGameSetting('unlock_all_islands', i % 2 == 0) end\n"
                      "server.setGameSetting('sharks', true)"),
              "");
    rig.operators.end_script_tick();
    vx_owned_ptr<c_client_to_server_request> request;
    std::vector<std::uint32_t> types;
    const c_client_to_server_request_sync_creative_menu_settings* sync = nullptr;
    // Owns the popped requests until the end of the test, because sync points into one of them.
    std::vector<vx_owned_ptr<c_client_to_server_request>> kept;
    while (rig.sink.requests.pop(request))
    {
        types.push_back(request->type);
        kept.push_back(std::move(request));
        // pop() takes request by reference again, so it is given a fresh empty pointer in place of
        // the one just moved from.
        request = vx_owned_ptr<c_client_to_server_request>();
    }
    ASSERT_EQ(types, (std::vector<std::uint32_t>{24, 70}));
    // The ASSERT above has fixed the second request as type 70, and the cast relies on that.
    sync = static_cast<const c_client_to_server_request_sync_creative_menu_settings*>(kept[1].get());
    EXPECT_TRUE(sync->settings[4]) << "the sync carries the values at the end of the phase";
    // The debt is settled by the first send: a phase without changes sends nothing.
    rig.operators.end_script_tick();
    EXPECT_EQ(rig.queued(70), 0u);
}

TEST(DisasterApi, MagnitudesCountsAndTables)
{
    environment_rig rig;
    ASSERT_TRUE(rig.ready);
    const ocean_event& wave = rig.scene->ocean.event;
    // Magnitudes are clamped at the script's edge: 5 becomes 1 here, and 0.01 becomes 0.03 below.
    // The 0.5 in between is refused because the wave of 1 is still running.
    EXPECT_EQ(rig.run("return server.spawnTsunami(matrix.translation(1, 0, 2), 5)"), "true");
    EXPECT_EQ(wave.scale, 1.0f);
    EXPECT_EQ(rig.run("return server.spawnTsunami(matrix.translation(1, 0, 2), 0.5)"), "false");
    // Replaces the running wave with an idle one, without which 0.01 would be refused. wave refers
    // to this same object and sees the change.
    rig.scene->ocean.event = ocean_event{};
    EXPECT_EQ(rig.run("return server.spawnTsunami(matrix.translation(1, 0, 2), 0.01)"), "true");
    EXPECT_EQ(wave.scale, 0.03f);

    // Only the shower's events are to be counted. A magnitude of 0.05 adds no small meteor, so the
    // main one is all that arrives.
    rig.session.peers[1].events.clear();
    EXPECT_EQ(rig.run("return server.spawnMeteorShower(matrix.translation(0, 0, 0), 0.05, true)"), "true");
    EXPECT_EQ(rig.received<c_server_to_client_event_spawn_meteor>(1).size(), 1u);
    EXPECT_EQ(rig.run("return server.spawnTornado(matrix.translation(5, 0, 5))"), "true");
    EXPECT_EQ(rig.received<c_server_to_client_event_spawn_tornado>(0).size(), 1u);
    EXPECT_EQ(rig.run("return server.spawnVolcano(matrix.identity())"), "false") << "no volcano";
    EXPECT_EQ(rig.run("local n = 0; for _ in pairs(server.getVolcanos()) do n = n + 1 end; return n"), "0");
    EXPECT_EQ(rig.run("server.cancelGerstner()"), "");
    EXPECT_EQ(rig.queued(57), 1u);

    // A negative amount of oil is not stored as such: the place reads 0.
    EXPECT_EQ(rig.run("server.setOilSpill(matrix.translation(0, 0, 0), -5); "
                      "return server.getOilSpill(matrix.translation(0, 0, 0))"),
              "0.0");
    EXPECT_EQ(rig.run("server.setOilSpill(matrix.translation(3000, 0, 3000), 8); "
                      "return server.getOilSpill(matrix.translation(3000, 20000, 3000))"),
              "0.0");
    // Peer -1 addresses everyone, so both peers receive the mood.
    EXPECT_EQ(rig.run("server.setAudioMood(-1, 3); server.clearRadiation()"), "");
    for (std::uint16_t peer : {0, 1})
    {
        const auto moods = rig.received<c_server_to_client_event_set_audio_mood>(peer);
        ASSERT_EQ(moods.size(), 1u);
        EXPECT_EQ(moods[0]->mood, 3u);
        EXPECT_EQ(rig.received<c_server_to_client_event_clear_radiation>(peer).size(), 1u);
    }
    // Each chunk passes one argument too many or too few, and has to raise before it does
    // anything.
    const char* counts[] = {"server.spawnTsunami(matrix.identity())",
                            "server.spawnMeteor(matrix.identity(), 1)",
                            "server.cancelGerstner(1)",
                            "server.pathfind(matrix.identity(), matrix.identity(), '')",
                            "server.getVolcanos(1)",
                            "server.spawnTornado()"};
    for (const char* chunk : counts)
        EXPECT_NE(rig.run(chunk).find("Wrong number of args"), std::string::npos) << chunk;
}

// A running add-on beside the calling one: what it hears of the disasters, one line a callback
// ("<name> <x> <z> <magnitude>").
constexpr const char* heard_script = R"lua(
heard = {}
local function note(name, m, magnitude)
    heard[#heard + 1] = string.format('%s %g %g %s', name, m[13], m[15], tostring(magnitude))
end
function onTsunami(m, magnitude) note('onTsunami', m, magnitude) end
function onWhirlpool(m, magnitude) note('onWhirlpool', m, magnitude) end
function onMeteor(m, magnitude) note('onMeteor', m, magnitude) end
function onTornado(m) note('onTornado', m) end
function onVolcano(m) note('onVolcano', m) end
)lua";

// A second script in a holder of its own, hooked into the scene as its add-ons. The scene keeps a
// plain pointer to the holder, so whoever creates a listener must set scene.addons back to null
// before the listener is gone.
class listening_addon
{
public:
    explicit listening_addon(c_scene& scene)
    {
        playlist_script& script = *holder.scripts.scripts.push_back(vx_make_owned<playlist_script>());
        script.script_id = holder.scripts.next_script_id++;
        script.path = vx_string("data/missions/listener");
        script.host.host.path = script.path;
        // The script shares the holder's call chain, and is given it before its state is created
        // and the callbacks are defined.
        script.host.set_call_chain(&holder.scripts.call_chain);
        ready = script.host.create_state(holder.scripts.pool()) &&
                script.host.run_script(vx_string(heard_script));
        scene.addons = &holder;
    }
    ~listening_addon() { holder.scripts.release(); }

    // Copies the script's heard table into strings, from index 1 as Lua counts. The table is not
    // emptied, so each call returns everything heard since the start.
    std::vector<std::string> heard()
    {
        std::vector<std::string> out;
        lua_State* state = holder.scripts.scripts.at(0)->host.state();
        lua_getglobal(state, "heard");
        for (lua_Integer i = 1; i <= luaL_len(state, -1); ++i)
        {
            lua_geti(state, -1, i);
            out.emplace_back(lua_tostring(state, -1));
            lua_pop(state, 1);
        }
        lua_settop(state, 0);
        return out;
    }

    scene_addon_holder holder;
    bool ready = false;
};

TEST(DisasterApi, EveryStartedDisasterReachesTheOtherScriptsOnceAndARefusedOneNever)
{
    environment_rig rig;
    ASSERT_TRUE(rig.ready);
    listening_addon listener(*rig.scene);
    ASSERT_TRUE(listener.ready);
    // Deep water everywhere for the whirlpool; a volcano on a simulating tile.
    vx_array<std::uint8_t> deep(256u * 256u);
    for (std::uint8_t& cell : deep)
        cell = 255;
    rig.scene->ocean.wave_map_link = &deep;
    rig.scene->ocean.wave_map_scale = 1.0f / 256000.0f;
    c_pseudo_data_tile* tile = rig.scene->tiles.create_tile(2, 3);
    ASSERT_NE(tile, nullptr);
    // State 1 makes the tile count as simulating, which spawnVolcano requires; the last part of
    // the test sets it to 0 and is refused.
    tile->state = 1;
    rig.scene->volcanoes.records.push_back(vx_make_owned<volcano_record>());
    // The volcano stands 100 units off the point the script asks for. The callback reports the
    // asked point, 2000 3000, and not the volcano's own position.
    rig.scene->volcanoes.records.at(0)->position = vx_vec3d(2100, 40, 2900);
    rig.scene->volcanoes.records.at(0)->tile_pos = {2, 3};

    struct heard_case
    {
        const char* chunk;
        const char* result;
        const char* heard; // "" when no callback is to be heard
    };
    // Order matters: the first tsunami, clamped to 1, keeps running and is why the weaker tsunami
    // and the whirlpool after it are refused. Callbacks get the clamped magnitude, and those
    // without one note nil. A position that is not a number is refused as well.
    const heard_case cases[] = {
        {"return server.spawnTsunami(matrix.translation(10, 0, 20), 5)", "true", "onTsunami 10 20 1.0"},
        {"return server.spawnTsunami(matrix.translation(10, 0, 20), 0.5)", "false", ""},
        {"return server.spawnWhirlpool(matrix.translation(0, 0, 0), 0.5)", "false", ""},
        {"server.cancelGerstner(); return true", "true", ""},
        {"return server.spawnTornado(matrix.translation(-5, 0, 7))", "true", "onTornado -5 7 nil"},
        {"return server.spawnMeteor(matrix.translation(1, 0, 2), 0.25, true)", "true", "onMeteor 1 2 0.25"},
        {"return server.spawnMeteorShower(matrix.translation(3, 0, 4), 1, false)", "true",
         "onMeteor 3 4 1.0"},
        {"return server.spawnVolcano(matrix.translation(2000, 0, 3000))", "true", "onVolcano 2000 3000 nil"},
        {"return server.spawnVolcano(matrix.translation(0/0, 0, 0))", "false", ""},
    };
    // The number of callbacks so far. Comparing the whole count after every case catches a
    // callback that comes twice or after a refusal, which a look at the last line alone would
    // miss.
    std::size_t expected = 0;
    for (const heard_case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(rig.run(c.chunk), c.result);
        expected += c.heard[0] != '\0' ? 1 : 0;
        const std::vector<std::string> heard = listener.heard();
        ASSERT_EQ(heard.size(), expected) << "a shower's small meteors are not heard";
        if (c.heard[0] != '\0')
            EXPECT_EQ(heard.back(), c.heard);
    }
    // The whirlpool is heard as itself once no stronger wave runs.
    rig.scene->ocean.event = ocean_event{};
    EXPECT_EQ(rig.run("return server.spawnWhirlpool(matrix.translation(0, 0, 0), 0.5)"), "true");
    EXPECT_EQ(listener.heard().back(), "onWhirlpool 0 0 0.5");
    // Off the tile's simulation the volcano is refused and unheard.
    tile->state = 0;
    EXPECT_EQ(rig.run("return server.spawnVolcano(matrix.translation(2000, 0, 3000))"), "false");
    // One more than the cases gave, for the whirlpool just heard; the refused volcano adds
    // nothing.
    EXPECT_EQ(listener.heard().size(), expected + 1);
    // The map and the listener are destroyed before the rig, so the scene must let go of both
    // here.
    rig.scene->ocean.wave_map_link = nullptr;
    rig.scene->addons = nullptr;
}

TEST(DisasterApi, PathsOverARealOceanGraph)
{
    environment_rig rig;
    ASSERT_TRUE(rig.ready);
    // Open sea over cells -10..10 (the tiles at two corners widen the box); one island cell in the
    // middle that a straight line would cross.
    for (const auto& [x, z] : {std::pair{-9, -9}, std::pair{9, 9}, std::pair{0, 0}})
        ASSERT_NE(rig.scene->tiles.create_tile(x, z), nullptr);
    // Built after the tiles exist, as their places shape the graph: they set the box that it
    // covers and the cells that a path has to go round.
    rig.scene->tiles.build_ocean_path_graph({});
    // The points of a path, each step at most a cell's diagonal and its scatter, from start to end.
    ASSERT_EQ(rig.run(R"lua(
        function walk(path)
            if #path == 0 then return 'empty' end
            local function near(p, x, z) return math.abs(p.x - x) <= 1500 and math.abs(p.z - z) <= 1500 end
            for i = 2, #path do
                local a, b = path[i - 1], path[i]
                if math.sqrt((a.x - b.x) ^ 2 + (a.z - b.z) ^ 2) > 1500 then return 'jump at ' .. i end
                -- A step across the island cell would pass its middle.
                if math.abs(a.x + b.x) < 500 and math.abs(a.z + b.z) < 500 then return 'over the island' end
            end
            return tostring(near(path[1], -5000, -50)) .. ',' .. tostring(near(path[#path], 5000, 50))
        end)lua"),
              "");
    // walk is a global of the script's state and stays defined between chunks. It gives "empty"
    // for no path, names the step that jumps too far or crosses the middle, and otherwise says
    // whether the first and last points lie within 1500 of the two ends on each axis. A good path
    // therefore reads "true,true".
    const auto route = [&](const std::string& call) { return rig.run("return walk(" + call + ")"); };
    struct path_case
    {
        const char* call;
        const char* result;
    };
    // The third argument of pathfind asks for tags and the fourth excludes them. The excluded list
    // is split at commas: in 'x,ocean_path' the second entry rules out the very nodes that the
    // third argument asks for, so nothing remains.
    const path_case cases[] = {
        {"server.pathfindOcean(matrix.translation(-5000, 0, -50), matrix.translation(5000, 0, 50))",
         "true,true"},
        {"server.pathfind(matrix.translation(-5000, 0, -50), matrix.translation(5000, 0, 50), "
         "'ocean_path', '')",
         "true,true"},
        // An empty required text asks for an empty tag, which no node of the graph has.
        {"server.pathfind(matrix.translation(-5000, 0, -50), matrix.translation(5000, 0, 50), '', '')",
         "empty"},
        {"server.pathfind(matrix.translation(-5000, 0, -50), matrix.translation(5000, 0, 50), "
         "'ocean_path', 'x,ocean_path')",
         "empty"},
        // Far outside the graph no node is near either end.
        {"server.pathfindOcean(matrix.translation(-100500, 0, -100500), matrix.translation(0, 0, 0))",
         "empty"},
    };
    for (const path_case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(route(c.call), c.result);
    }
}

TEST(DisasterApi, OilDepositsKeepTheirKeysAcrossAnEmptyPlace)
{
    environment_rig rig;
    ASSERT_TRUE(rig.ready);
    c_world_layers& layers = rig.scene->layers;
    layers.add_oil_deposit({0.0, -200.0, 0.0}, 1.0f, 300.0f);
    layers.add_oil_deposit({5000.0, -200.0, 0.0}, 2.0f, 300.0f);
    layers.add_oil_deposit({9000.0, -150.0, 10.0}, 3.5f, 250.0f);
    // Places count from 0 here, while scripts see keys from 1: removing place 1 takes away key 2.
    // Removing it again or naming a place beyond the list changes nothing.
    layers.remove_oil_deposit(1);
    layers.remove_oil_deposit(1);  // already empty
    layers.remove_oil_deposit(99); // beyond the list
    // pairs() promises no order, so the lines are sorted before they are joined. The amounts reach
    // the script ten times as large: 1.0 reads 10.0 and 3.5 reads 35.0.
    EXPECT_EQ(rig.run("local out = {} for k, d in pairs(server.getOilDeposits()) do "
                      "out[#out + 1] = k .. '=' .. d.x .. '/' .. d.z .. '/' .. d.r .. '/' .. d.oil end "
                      "table.sort(out) return table.concat(out, ' ')"),
              "1=0.0/0.0/300.0/10.0 3=9000.0/10.0/250.0/35.0");
    // The empty place is neither found by the rigs nor given a new deposit's key.
    EXPECT_EQ(layers.find_oil_deposit({5000.0, -200.0, 0.0}), nullptr);
    layers.add_oil_deposit({5000.0, -200.0, 0.0}, 1.0f, 300.0f);
    // The new deposit gets key 4, so the keys add up to 1 + 3 + 4 = 8. Had it taken the empty
    // place, the sum would be 6.
    EXPECT_EQ(rig.run("local n = 0 for k in pairs(server.getOilDeposits()) do n = n + k end return n"), "8");
}

// ---- safety ----------------------------------------------------------------------------------

TEST(EnvironmentSafety, ValuesThatAreNotFiniteNeverReachTheWorldOrAnEvent)
{
    environment_rig rig;
    ASSERT_TRUE(rig.ready);
    // Lua divides in floats, so these give not-a-number and both infinities without raising an
    // error.
    for (const char* bad : {"0/0", "1/0", "-1/0"})
    {
        SCOPED_TRACE(bad);
        // Each round starts with no running wave. Otherwise a wave left by the round before could
        // refuse the next one and hide what the bad value does.
        rig.scene->ocean.event = ocean_event{};
        const std::string b(bad);
        rig.run("server.spawnTsunami(matrix.translation(0, 0, 0), " + b + ")");
        EXPECT_TRUE(std::isfinite(rig.scene->ocean.event.scale));
        rig.run("server.spawnMeteorShower(matrix.translation(0, 0, 0), " + b + ", false)");
        rig.run("server.spawnTsunami(matrix.translation(" + b + ", 0, 0), 1)");
        rig.run("server.spawnTornado(matrix.translation(" + b + ", 0, 0))");
        rig.run("server.setTileInventory(matrix.translation(0, 0, 0), 1, 2, " + b + ", 3)");
        rig.run("server.setWeather(" + b + ", 0.5, 0.5)");
        rig.run("server.setOilSpill(matrix.translation(0, 0, 0), " + b + ")");
        rig.run("server.setOilSpill(matrix.translation(" + b + ", 0, 0), 5)");
        EXPECT_EQ(rig.run("local m, ok = server.getOceanTransform(matrix.identity(), 0, " + b +
                          "); return tostring(ok)"),
                  "false");
        EXPECT_EQ(rig.run("return server.getOilSpill(matrix.translation(0, 0, 0))"), "0.0");
    }
    // Peer and mood go through the checked conversion: not a number is 0.
    rig.run("server.setAudioMood(0/0, 0/0)");
    const auto moods = rig.received<c_server_to_client_event_set_audio_mood>(0);
    ASSERT_EQ(moods.size(), 1u);
    EXPECT_EQ(moods[0]->mood, 0u);
    EXPECT_EQ(rig.received<c_server_to_client_event_set_audio_mood>(1).size(), 0u);
    // 7000 is the 5000 and 2000 of an untouched tile. The call with one bad amount was thus
    // refused as a whole, as its valid 3 was not stored either.
    EXPECT_EQ(
        rig.run("local a, b, c, d = server.getTileInventory(matrix.translation(0, 0, 0)); return c + d"),
        "7000.0");
    // A bad magnitude may still start a wave or a shower, so what was sent is checked for finite
    // values. The tornado has just a position to go by, and with a bad one no event may go out.
    for (std::uint16_t peer : {0, 1})
    {
        for (const auto* meteor : rig.received<c_server_to_client_event_spawn_meteor>(peer))
        {
            EXPECT_TRUE(std::isfinite(meteor->size));
            EXPECT_TRUE(std::isfinite(meteor->velocity.x) && std::isfinite(meteor->position.x));
        }
        for (const auto* wave : rig.received<c_server_to_client_event_spawn_rogue_wave>(peer))
            EXPECT_TRUE(std::isfinite(wave->value_c) && std::isfinite(wave->value_d));
        EXPECT_EQ(rig.received<c_server_to_client_event_spawn_tornado>(peer).size(), 0u);
    }
}

TEST(EnvironmentSafety, AShowerLoopStopsAtTheSpawnBudget)
{
    environment_rig rig;
    ASSERT_TRUE(rig.ready);
    // Opens a tick with a full budget, which the loop then uses up: of 10000 calls, as many
    // succeed as object_spawns_per_tick allows, and the rest return false instead of raising.
    rig.operators.begin_script_tick();
    EXPECT_EQ(
        rig.run("local n = 0; for i = 1, 10000 do "
                "if server.spawnMeteorShower(matrix.translation(0, 0, 0), 1, false) then n = n + 1 end end; "
                "return n"),
        std::to_string(c_script_operators::object_spawns_per_tick));
    const std::size_t meteors = rig.received<c_server_to_client_event_spawn_meteor>(1).size();
    // A shower takes one unit of the budget although it sends eleven meteors, so the events come
    // to eleven times the limit.
    EXPECT_EQ(meteors, c_script_operators::object_spawns_per_tick * 11u);
    // The next tick may spawn again.
    rig.operators.begin_script_tick();
    rig.host.host.output_bytes = 0;
    EXPECT_EQ(rig.run("return server.spawnTornado(matrix.identity())"), "true");
}

} // namespace
