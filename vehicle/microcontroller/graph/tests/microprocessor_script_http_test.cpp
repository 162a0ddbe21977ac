/*
 * Sends requests from scripts with async.httpGet, mostly to small local listeners, and checks what
 * their httpReply function receives. One update opens the services' tick, runs the script and then
 * calls update_http, which starts waiting requests and delivers finished ones. The transfers run
 * on a worker thread, so tests repeat that update until enough replies have arrived or five
 * seconds have passed. Replies are collected in a Lua table and read back through the script's
 * state. A port must lie in the range given in the settings, so tests that expect an answer build
 * the range from their listeners' ports.
 */
#include "engine/platform/http/tests/test_http_server.h"
#include "vehicle/microcontroller/graph/microprocessor_tick_args.h"
#include "vehicle/microcontroller/graph/tests/lua_script_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using script_test::captured_output;
using script_test::script_rig;

// Records every reply as "port request response".
constexpr const char* http_recorder =
    "replies = {} function httpReply(port, request, response) "
    "replies[#replies + 1] = port .. ' ' .. request .. ' ' .. response end ";

// The services keep pointers to the worker and the report, so both are declared first and
// destroyed last. Declare a rig after its world for the same reason.
struct http_world
{
    vx_worker_thread worker{http_worker_name};
    captured_output report;
    std::unique_ptr<c_microprocessor_script_services> services;
    microprocessor_tick_args args;

    http_world(std::int32_t first, std::int32_t last)
    {
        microprocessor_script_settings settings;
        settings.http_port_first = first;
        settings.http_port_last = last;
        // These tests run on the real clock; a wide budget keeps a slow machine from stopping the
        // scripts.
        settings.budget_ms = 1000;
        services = std::make_unique<c_microprocessor_script_services>(settings, &worker, nullptr, &report);
        args.script_services = services.get();
    }

    // The order matters: update_http comes after the script, so a request made in onTick can start
    // in the same tick.
    void tick(script_rig& rig)
    {
        services->begin_tick();
        rig.tick();
        rig.host.update_http(args);
    }

    // Ticks (1 ms apart) until the script has `count` replies, or 5 s passed.
    void tick_until_replies(script_rig& rig, int count)
    {
        // Running out of time is not reported here, so callers have to check the number of replies
        // themselves.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (replies(rig).size() < static_cast<std::size_t>(count) &&
               std::chrono::steady_clock::now() < give_up)
        {
            tick(rig);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Gives an empty list when the script has no `replies` table. Each value pushed is popped
    // again, which keeps the Lua stack level however often the waiting loop calls this.
    static std::vector<std::string> replies(script_rig& rig)
    {
        std::vector<std::string> found;
        lua_State* state = rig.host.state();
        lua_getglobal(state, "replies");
        if (lua_istable(state, -1))
        {
            const auto n = static_cast<lua_Integer>(luaL_len(state, -1));
            for (lua_Integer i = 1; i <= n; ++i)
            {
                lua_rawgeti(state, -1, i);
                // Copied before the pop, since Lua only guarantees the text while the value is on
                // the stack. The recorder stores nothing but strings, so the pointer is not null.
                found.emplace_back(lua_tostring(state, -1));
                lua_pop(state, 1);
            }
        }
        lua_pop(state, 1);
        return found;
    }
};

const char* const http_ok_answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

TEST(MicroprocessorScriptHttp, FiveRequestsStartOnePerTickAndAtMostFourRun)
{
    std::vector<std::unique_ptr<test_http_server>> servers;
    // Listeners made with true hold their answer back until release(), which keeps the requests
    // running for as long as the test needs.
    for (int i = 0; i < 5; ++i)
        servers.push_back(std::make_unique<test_http_server>("", true));
    // Starting from the opposite ends lets the first port replace both values. The range then
    // covers all five listeners.
    std::int32_t first = 65535;
    std::int32_t last = 0;
    std::string calls;
    for (const auto& server : servers)
    {
        first = std::min<std::int32_t>(first, server->port());
        last = std::max<std::int32_t>(last, server->port());
        calls += "async.httpGet(" + std::to_string(server->port()) + ", '/s') ";
    }
    http_world world(first, last);
    script_rig rig;
    // onTick runs on every tick, and `sent` makes sure the five requests are made only in the
    // first.
    rig.load((std::string(http_recorder) + "sent = false function onTick() if not sent then sent = true " +
              calls + "end end")
                 .c_str(),
             world.services.get());
    std::vector<std::uint32_t> running;
    for (int tick = 0; tick < 6; ++tick)
    {
        world.tick(rig);
        running.push_back(rig.host.http_requests().running_count());
    }
    // One request starts per tick up to four, and the fifth stays in the waiting list: 5 - 4 = 1.
    EXPECT_EQ(running, (std::vector<std::uint32_t>{1, 2, 3, 4, 4, 4}));
    EXPECT_EQ(rig.host.http_requests().waiting_count(), 1u);
    EXPECT_EQ(world.services->http_in_flight(), 4u);
    // The first listener lets go: its reply is delivered, and then the fifth starts.
    servers.front()->release();
    world.tick_until_replies(rig, 1);
    EXPECT_EQ(http_world::replies(rig).size(), 1u);
    // The reply may arrive in an update that does not start the fifth request, so one more is run
    // before counting.
    world.tick(rig);
    EXPECT_EQ(rig.host.http_requests().waiting_count(), 0u);
    EXPECT_EQ(rig.host.http_requests().running_count(), 4u);
    for (auto& server : servers)
        server->release();
    world.tick_until_replies(rig, 5);
    EXPECT_EQ(http_world::replies(rig).size(), 5u);
    EXPECT_EQ(world.services->http_in_flight(), 0u);
}

// One call that must be turned down. Refusals come back through httpReply like any answer, with
// the reason in place of the response.
struct refusal_case
{
    const char* name;
    // "%p" is the listener's port.
    const char* call;
    // When false, the allowed range is port 1 alone, which leaves the listener's port outside.
    bool port_in_range;
    const char* reply;
};

TEST(MicroprocessorScriptHttp, RefusalsAreRepliesAndNeverConnect)
{
    // In the header row Lua turns the escapes into a real CR and LF, and the reply repeats the
    // target with both in it. A port of 1e300 fits no port number and is reported as 0.
    const refusal_case cases[] = {
        {"port outside the range", "async.httpGet(%p, '/x')", false, "%p /x port not allowed"},
        {"no slash", "async.httpGet(%p, 'x')", true, "%p x invalid request target"},
        {"header injection", "async.httpGet(%p, '/a\\r\\nHost: b')", true,
         "%p /a\r\nHost: b invalid request target"},
        {"blank", "async.httpGet(%p, '/a b')", true, "%p /a b invalid request target"},
        {"port as text beyond range", "async.httpGet(1e300, '/x')", true, "0 /x port not allowed"},
    };
    for (const refusal_case& c : cases)
    {
        test_http_server server(http_ok_answer);
        const std::string port = std::to_string(server.port());
        const auto fill = [&](std::string text)
        {
            // Each search begins at the front again. It ends because the digits put in never form
            // another "%p".
            for (std::size_t at = text.find("%p"); at != std::string::npos; at = text.find("%p"))
                text.replace(at, 2, port);
            return text;
        };
        http_world world(c.port_in_range ? server.port() : 1, c.port_in_range ? server.port() : 1);
        script_rig rig;
        rig.load((std::string(http_recorder) + fill(c.call)).c_str(), world.services.get());
        world.tick_until_replies(rig, 1);
        // Must be an ASSERT, as the next line reads the first element.
        ASSERT_EQ(http_world::replies(rig).size(), 1u) << c.name;
        EXPECT_EQ(http_world::replies(rig)[0], fill(c.reply)) << c.name;
        // The listener was running all along, so no connection means the call was refused before
        // anything was sent.
        EXPECT_FALSE(server.connected()) << c.name;
    }
}

TEST(MicroprocessorScriptHttp, PortsTruncateAndCountsMustMatch)
{
    http_world world(8080, 8080);
    script_rig rig;
    // Four calls, two replies: those with one or three arguments are ignored. 8080.9 is cut to
    // 8080, which is in range, so its target is what gets refused; -1 is reported as port 0.
    // Neither needs a listener.
    rig.load((std::string(http_recorder) + "async.httpGet(8080.9, 'a') async.httpGet(8080) "
                                           "async.httpGet(8080, '/', 1) async.httpGet(-1, 'b')")
                 .c_str(),
             world.services.get());
    world.tick_until_replies(rig, 2);
    // One more tick gives a wrongly accepted call the chance to show up as a third reply.
    world.tick(rig);
    EXPECT_EQ(http_world::replies(rig),
              (std::vector<std::string>{"8080 a invalid request target", "0 b port not allowed"}));
}

TEST(MicroprocessorScriptHttp, DeliveriesFollowTheStartOrder)
{
    test_http_server slow("", true);
    test_http_server quick(http_ok_answer);
    int closed_port = 0;
    {
        // A port where nothing listens any more.
        test_http_server gone("");
        // Copied out before the listener is destroyed at the end of the block, which leaves a port
        // that refuses connections.
        closed_port = gone.port();
    }
    // std::min over a list needs one type throughout, so the int is cast to the type port()
    // returns.
    const std::int32_t first = std::min({slow.port(), quick.port(), static_cast<std::uint16_t>(closed_port)});
    const std::int32_t last = std::max({slow.port(), quick.port(), static_cast<std::uint16_t>(closed_port)});
    http_world world(first, last);
    script_rig rig;
    // One worker runs the tasks one after the other: the slow one last.
    rig.load((std::string(http_recorder) + "async.httpGet(" + std::to_string(quick.port()) +
              ", '/quick') async.httpGet(" + std::to_string(closed_port) + ", '/gone') async.httpGet(" +
              std::to_string(slow.port()) + ", '/slow')")
                 .c_str(),
             world.services.get());
    world.tick_until_replies(rig, 2);
    // Both replies can land by the second tick, before the third request had its tick to start.
    world.tick(rig);
    std::vector<std::string> replies = http_world::replies(rig);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], std::to_string(quick.port()) + " /quick ok");
    // The transport's error text, not a time-out.
    EXPECT_EQ(replies[1].rfind(std::to_string(closed_port) + " /gone ", 0), 0u);
    // " /gone " is 7 characters long, so a longer reply proves that some error text follows it.
    EXPECT_GT(replies[1].size(), std::to_string(closed_port).size() + 7);
    EXPECT_EQ(replies[1].find("timeout"), std::string::npos) << replies[1];
    // The slow listener still holds its answer, so the third request is started but not finished.
    EXPECT_EQ(rig.host.http_requests().running_count(), 1u);
    slow.release();
    world.tick_until_replies(rig, 3);
    replies = http_world::replies(rig);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[2].rfind(std::to_string(slow.port()) + " /slow", 0), 0u);
}

// A script that fails right after sending a request still gets the reply: httpReply runs although
// onTick is no longer called, and the status goes from 2 to 5. The first error message is kept.
TEST(MicroprocessorScriptHttp, StoppedScriptGetsItsReplyEndedByTheLimit)
{
    test_http_server server("", true);
    script_test::fake_clock clock;
    vx_worker_thread worker(http_worker_name);
    microprocessor_script_settings settings;
    settings.http_port_first = server.port();
    settings.http_port_last = server.port();
    c_microprocessor_script_services services(settings, &worker, nullptr, nullptr, clock.function());
    microprocessor_tick_args args{&services};
    script_rig rig;
    rig.load(
        (std::string("got = false function httpReply() got = true end function onTick() async.httpGet(") +
         std::to_string(server.port()) + ", '/') local x = nil + 1 end")
            .c_str(),
        &services);
    services.begin_tick();
    rig.tick();
    rig.host.update_http(args);
    EXPECT_EQ(rig.host.status, 2);
    // More than the limit (5 ms) later, the reply arrives.
    clock.now += 10'000;
    server.release();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Only update_http runs here, without a script tick. The status leaving 2 is the sign that the
    // reply was delivered.
    while (rig.host.status == 2 && std::chrono::steady_clock::now() < give_up)
    {
        services.begin_tick();
        rig.host.update_http(args);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(rig.host.status, 5);
    EXPECT_EQ(rig.global("got"), "true");
    EXPECT_EQ(rig.host.last_error.view(), "1: attempt to perform arithmetic on a nil value");
}

TEST(MicroprocessorScriptHttp, WaitingAndWorldCaps)
{
    http_world world(8080, 8080);
    script_rig flood;
    // The top level makes all 40 calls before any update can start one, so the waiting list fills
    // up and 40 - 8 = 32 stay in it.
    flood.load("for i = 1, 40 do async.httpGet(8080, '/' .. i) end", world.services.get());
    EXPECT_EQ(flood.host.http_requests().waiting_count(), c_microprocessor_lua_script::max_http_waiting);
    EXPECT_EQ(flood.host.http_dropped(), 8u);
    ASSERT_FALSE(world.report.lines.empty());
    EXPECT_NE(world.report.lines[0].find("dropped"), std::string::npos);

    // With 16 script requests in flight in the world, a 17th waits.
    // Counted by the waiting list: a started request to a closed port may end, and leave the
    // running list, within the same update.
    world.services->http_started(c_microprocessor_script_services::max_http_in_flight);
    world.tick(flood);
    EXPECT_EQ(flood.host.http_requests().running_count(), 0u);
    EXPECT_EQ(flood.host.http_requests().waiting_count(), c_microprocessor_lua_script::max_http_waiting);
    // One place becomes free, so the next tick starts exactly one request and the waiting list is
    // one shorter.
    world.services->http_finished(1);
    world.tick(flood);
    EXPECT_EQ(flood.host.http_requests().waiting_count(), c_microprocessor_lua_script::max_http_waiting - 1);
}

TEST(MicroprocessorScriptHttp, CloseNeverWaitsAndOldRepliesAreLost)
{
    test_http_server server("", true);
    vx_worker_thread worker(http_worker_name);
    microprocessor_script_settings settings;
    settings.http_port_first = server.port();
    settings.http_port_last = server.port();
    settings.budget_ms = 1000;
    c_microprocessor_script_services services(settings, &worker);
    microprocessor_tick_args args{&services};
    script_rig rig;
    const std::string script =
        std::string(http_recorder) + "async.httpGet(" + std::to_string(server.port()) + ", '/')";
    rig.load(script.c_str(), &services);
    services.begin_tick();
    // The request was queued while the script loaded, so the update can start it without a script
    // tick.
    rig.host.update_http(args);
    ASSERT_EQ(rig.host.http_requests().running_count(), 1u);
    const auto start = std::chrono::steady_clock::now();
    rig.host.close();
    // The listener never answers in this test, so a close that waited for its request would take
    // far longer than 200 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    // The unfinished task passes from the script to the services, which keep it until it ends.
    EXPECT_EQ(services.orphans().count(), 1u);
    // The reloaded script never sees the old reply; the abandoned task goes after its time-out.
    rig.load((std::string(http_recorder) + "x = 1").c_str(), &services);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (services.orphans().count() > 0 && std::chrono::steady_clock::now() < give_up)
    {
        services.begin_tick();
        rig.host.update_http(args);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(services.orphans().count(), 0u);
    // The abandoned request keeps its place in the world's count while it runs, and the place has
    // to be free again once it is gone.
    EXPECT_EQ(services.http_in_flight(), 0u);
    EXPECT_TRUE(http_world::replies(rig).empty());
}

} // namespace
