// The two script HTTP operations on a world: requests reach the world's script list, replies
// every script of it.

#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace
{

// Collects text handed to the log by appending it with no separator, so successive writes run
// together in lines.
class http_operations_sink final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "http_operations_sink"; }
    std::string lines;
};

// Reads the replies global that the test script builds up. It empties the host's Lua stack on the
// way out, so nothing a caller wants may be left on that stack.
std::string http_operations_replies(c_playlist_lua_script& host)
{
    lua_getglobal(host.state(), "replies");
    // lua_tostring gives null for nil or a table, and a std::string must not be built from null,
    // so those read as empty text.
    std::string text = lua_tostring(host.state(), -1) != nullptr ? lua_tostring(host.state(), -1) : "";
    lua_settop(host.state(), 0);
    return text;
}

TEST(ScriptOperatorsHttp, RequestsReachTheWorldsListAndRepliesEveryScript)
{
    c_script_operators operators;
    // No world: nothing happens.
    operators.http_get(8080, vx_string("/x"));
    operators.dispatch_http_reply(vx_string("httpReply"), vx_string("r"), 8080, vx_string("/x"));

    scene_addon_holder addons;
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    scene->addons = &addons;
    operators.world = scene.get();
    http_operations_sink sink;
    // The allowed ports are 8000 to 8010: below, 8005 is taken and 9000 is refused.
    addons.scripts.http.bind(nullptr, {8000, 8010}, &sink);
    for (int i = 0; i < 2; ++i)
    {
        // Two scripts, so a reply that reached just one of them would show.
        playlist_script& script = *addons.scripts.scripts.push_back(vx_make_owned<playlist_script>());
        ASSERT_TRUE(script.host.create_state(addons.scripts.pool()));
        ASSERT_TRUE(script.host.run_script(vx_string("replies = '' function httpReply(port, request, reply) "
                                                     "replies = replies .. math.type(port) .. ' ' .. port .. "
                                                     "' ' .. request .. ' ' .. reply .. ';' end")));
    }
    // A refusal found by the update is dispatched through this pointer. operators is declared
    // before addons and so outlives it.
    addons.scripts.http_operations = &operators;

    operators.http_get(8005, vx_string("/waits"));
    operators.http_get(9000, vx_string("/outside"));
    EXPECT_EQ(addons.scripts.http.waiting_count(), 1u);
    EXPECT_EQ(addons.scripts.http.refused_count(), 1u);
    // The refusal goes through the reply dispatch to both scripts.
    addons.scripts.playlists_http_update();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(http_operations_replies(addons.scripts.scripts.at(i)->host),
                  "integer 9000 /outside port not allowed;");

    // Delivers a reply by hand. The callback appends, so the earlier refusal stays in front of it
    // in the expected text.
    operators.dispatch_http_reply(vx_string("httpReply"), vx_string("body"), 8005, vx_string("/waits"));
    EXPECT_EQ(http_operations_replies(addons.scripts.scripts.at(1)->host),
              "integer 9000 /outside port not allowed;integer 8005 /waits body;");
    // Done while the sink still exists: it is declared after addons, so it is destroyed before
    // them.
    addons.scripts.http.release();
}

} // namespace
