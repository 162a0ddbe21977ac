// server.spawnExplosion from a script, through the world's operations, into the explosion queue
// that the authority's world tick sends to every peer.

#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "scripting/api/lua_api_server_disasters.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/operations/c_script_operators.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_script_peers.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace
{

// Calls server.spawnExplosion from Lua and reads the scene's explosion queue to see what arrived.
// disaster_rig builds the scene, operators and script host by hand, points the host at them and
// adds the disaster functions to the server table; run() then executes a chunk and hands back only
// error text. The one test covers an authority, where magnitudes are limited before queuing, and a
// client, where the same call leaves the queue empty.
class disaster_rig
{
public:
    explicit disaster_rig(bool authority)
    {
        scene->particles.authority = authority;
        operators.world = scene.get();
        host.host.operations = &operators.operations();
        host.host.session = &peers;
        ready = host.create_state(pool) && host.run_script(vx_string("x = 1"));
        lua_State* state = host.state();
        // Puts the server table on the stack for the registration call; the pop afterwards leaves
        // the stack balanced.
        lua_getglobal(state, "server");
        register_lua_api_server_disasters(state, &host.host);
        lua_pop(state, 1);
    }

    // Runs the chunk; "error: ..." when it raised, else "".
    std::string run(const std::string& chunk)
    {
        lua_State* state = host.state();
        std::string text;
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 0, 0) != LUA_OK)
            text = std::string("error: ") + lua_tostring(state, -1);
        lua_settop(state, 0);
        return text;
    }

    // Declared first because operators points at it: members are destroyed in reverse, so the
    // script host goes before the pool, peers, operators and scene it uses.
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_script_operators operators;
    fake_session session;
    scene_script_peers peers{&session};
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ready = false;
};

TEST(ServerDisasters, SpawnExplosionQueuesOnTheAuthorityOnly)
{
    disaster_rig rig(true);
    ASSERT_TRUE(rig.ready);
    // Four calls leave three entries: 0.5 unchanged, 50 cut to 10, and just one of the NaN and -3
    // calls, with magnitude 0.
    EXPECT_EQ(rig.run("local m = matrix.translation(100, 5, 100)\n"
                      "server.spawnExplosion(m, 0.5)\n"
                      "server.spawnExplosion(m, 50)\n"
                      "server.spawnExplosion(m, 0/0)\n"
                      "server.spawnExplosion(m, -3)"),
              "");
    const vx_ring_array<explosion_request>& queue = rig.scene->particles.explosion_queue;
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.at(0).position, (vx_vec3d{100, 5, 100}));
    EXPECT_EQ(queue.at(0).explosion_magnitude, 0.5f);
    EXPECT_EQ(queue.at(0).emp_strength, 0u) << "an explosion is no pulse";
    EXPECT_EQ(queue.at(1).explosion_magnitude, 10.0f);
    EXPECT_EQ(queue.at(2).explosion_magnitude, 0.0f) << "announced as nothing";

    // A missing magnitude raises before anything is queued, so the size stays at 3.
    EXPECT_NE(rig.run("server.spawnExplosion(matrix.identity())").find("Wrong number of args"),
              std::string::npos);
    EXPECT_EQ(queue.size(), 3u);

    disaster_rig client(false);
    ASSERT_TRUE(client.ready);
    // On a client the call is dropped without an error, so a script cannot tell from it that
    // nothing was queued.
    EXPECT_EQ(client.run("server.spawnExplosion(matrix.translation(1, 2, 3), 1)"), "");
    EXPECT_TRUE(client.scene->particles.explosion_queue.empty());
}

} // namespace
