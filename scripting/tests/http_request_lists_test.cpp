// Add-on script HTTP through the script list and real scripts, against a local listener.

#include "engine/platform/http/tests/test_http_server.h"
#include "scripting/http_request_lists.h"
#include "scripting/playlist_script_list.h"
#include "scripting/tests/addon_test_support.h"
#include "world/script_operators/c_script_operators_silent.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Every script records each reply as "<math.type of port> <port> <request> <reply>" on a line.
constexpr const char* reply_recorder = R"(
    replies = ""
    count = 0
    function httpReply(port, request, reply)
        replies = replies .. math.type(port) .. " " .. port .. " " .. request .. " " .. reply .. "\n"
        count = count + 1
    end
)";

// The declared length of 5 covers exactly "hello". The tests expect only that body as the reply
// text, so the status line and headers must not reach the scripts.
constexpr const char* ok_answer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";

// A loopback port where nothing listens (a listener opened and closed again).
std::int32_t closed_port()
{
    // Port 0 asks the system for any free port. The listener closes when it goes out of scope,
    // after the return value has been read, so a later connection to that number finds nobody
    // listening.
    platform::tcp_listener listener;
    std::string error;
    EXPECT_TRUE(listener.open_loopback(0, error)) << error;
    return listener.port();
}

// Runs two recording scripts side by side, so that a test can check both that a reply arrives and
// that it arrives at every script. Requests go through the list and a real worker thread.
class AddonHttp : public addon_folder_fixture
{
protected:
    void SetUp() override
    {
        addon_folder_fixture::SetUp();
        for (const char* path : {"data/missions/first", "data/missions/second"})
        {
            // Both folders get the same recorder, which is why replies(0) and replies(1) can be
            // compared directly. The files must be in place before start_all below.
            put(user(std::string(path) + "/script.lua"), reply_recorder);
            playlist_script& script = *list.scripts.push_back(vx_make_owned<playlist_script>());
            script.path = vx_string(path);
            script.store = 4;
        }
        list.start_all(context(), true, vx_string("autosave_server"));
        // The range from 1 to 65535 lets every usable port through. Tests that need a narrower
        // range, or no worker at all, bind again and replace this setting.
        list.http.bind(&*worker, {1, 65535}, &console);
    }

    void TearDown() override
    {
        // Releasing the requests can involve the worker thread, so it is done here, while the
        // worker, the list and the test folders all still exist.
        list.http.release();
        addon_folder_fixture::TearDown();
    }

    addon_script_context context() { return {lock, nullptr, nullptr, &log, nullptr}; }

    std::string replies(std::uint32_t script)
    {
        lua_State* state = list.scripts.at(script)->host.state();
        lua_getglobal(state, "replies");
        std::size_t length = 0;
        // The explicit length keeps bytes after an embedded zero. The pointer is null when the
        // global is missing, as in a script that did not load, and the result is then an empty
        // text.
        const char* bytes = lua_tolstring(state, -1, &length);
        std::string text = bytes != nullptr ? std::string(bytes, length) : std::string();
        // The stack is cleared only after the bytes were copied: Lua guarantees the pointer only
        // while the string is still on the stack.
        lua_settop(state, 0);
        return text;
    }

    std::int64_t reply_count(std::uint32_t script)
    {
        lua_State* state = list.scripts.at(script)->host.state();
        lua_getglobal(state, "count");
        // A missing global reads as 0, so a script that failed to load looks like one without
        // replies, and pump_until then runs to its time limit.
        const std::int64_t n = lua_tointeger(state, -1);
        lua_settop(state, 0);
        return n;
    }

    // Script phases until the first script holds `count` replies (or 10 s passed).
    void pump_until(std::int64_t count)
    {
        // The limit only keeps a failing test from hanging. Running out of time is not reported
        // here, so callers check the count or the text afterwards. Only the first script is
        // watched.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reply_count(0) < count && std::chrono::steady_clock::now() < give_up)
        {
            list.playlists_http_update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Optional so that a test can destroy the worker and build another one midway. It is declared
    // before the list, so the list is destroyed first.
    std::optional<vx_worker_thread> worker{std::in_place, http_worker_name};
    playlist_script_list list;
};

// Forwards the reply dispatch to the script list, recording its arguments.
class recording_dispatch final : public c_script_operators_silent
{
public:
    explicit recording_dispatch(playlist_script_list& list) : m_list(list) {}

    // The arguments come as callback name, reply, port, request, while the list takes port,
    // request, reply. The recorded line keeps the incoming order, so a swap of the two texts shows
    // up in the test.
    void dispatch_http_reply(const vx_string& callback_name, const vx_string& reply, std::int32_t port,
                             const vx_string& request) override
    {
        calls.push_back(std::string(callback_name.view()) + "|" + std::string(reply.view()) + "|" +
                        std::to_string(port) + "|" + std::string(request.view()));
        // Once this object is set as the list's operations, this call is what brings the reply to
        // the scripts. Without it the counts would stay at 0 and pump_until would use up its 10 s.
        m_list.playlists_on_http_reply(port, request, reply);
    }

    std::vector<std::string> calls;

private:
    playlist_script_list& m_list;
};

TEST_F(AddonHttp, SendsTheExactRequestAndEveryScriptGetsTheReply)
{
    test_http_server server(ok_answer);
    recording_dispatch dispatch(list);
    list.http_operations = &dispatch;
    list.playlists_http_get(server.port(), vx_string("/probe?x=1&y=%20"));
    EXPECT_EQ(list.http.waiting_count(), 1u) << "nothing is sent before the update";
    pump_until(1);

    // The request is compared as one string, so a change in the spelling or order of a header, or
    // in a line end, fails here. The target's "%20" must go out as given, neither decoded nor
    // encoded again.
    EXPECT_EQ(server.request(), "GET /probe?x=1&y=%20 HTTP/1.1\r\n"
                                "Host: 127.0.0.1\r\n"
                                "Accept-Encoding: identity\r\n"
                                "Connection: close\r\n"
                                "Content-type: application/x-www-form-urlencoded\r\n"
                                "Accept: text/plain\r\n"
                                "\r\n");
    const std::string port = std::to_string(server.port());
    // The leading "integer" is what math.type says of the port: it must reach Lua as an integer,
    // since a float would also print with ".0" at its end.
    const std::string expected = "integer " + port + " /probe?x=1&y=%20 hello\n";
    EXPECT_EQ(replies(0), expected);
    EXPECT_EQ(replies(1), expected);
    // Two scripts hold the reply, yet one call is expected: a reply is dispatched once and the
    // list hands it to each script.
    EXPECT_EQ(dispatch.calls, std::vector<std::string>{"httpReply|hello|" + port + "|/probe?x=1&y=%20"});
    EXPECT_EQ(list.http.running_count(), 0u);
}

TEST_F(AddonHttp, PostsOnePerUpdateAndHoldsTheEleventhUntilADelivery)
{
    // The first request holds the one worker, so the others stay posted and unfinished.
    test_http_server server("", true);
    const std::int32_t nowhere = closed_port();
    list.playlists_http_get(server.port(), vx_string("/hold"));
    // Together with "/hold" this makes 15 requests, "/r1" to "/r14" being the ones to the closed
    // port.
    for (int i = 1; i < 15; ++i)
        list.playlists_http_get(nowhere, vx_string("/r" + std::to_string(i)));
    for (std::uint32_t update = 1; update <= 12; ++update)
    {
        // Each update posts at most one request and no more than ten may be unfinished. After
        // update 3 there are 3 running and 12 waiting; after updates 10, 11 and 12 there are 10
        // running and 5 waiting.
        list.playlists_http_update();
        EXPECT_EQ(list.http.running_count(), std::min(update, 10u)) << "update " << update;
        EXPECT_EQ(list.http.waiting_count(), 15u - std::min(update, 10u)) << "update " << update;
    }
    EXPECT_EQ(reply_count(0), 0);

    // Once the held request ends, the waiting ones follow as slots free up.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.connected() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The server lets go only once the worker has connected, so that "/hold" really is the request
    // occupying the worker.
    server.release();
    pump_until(1);
    // The worker runs the posted requests in turn: the held one answers first.
    EXPECT_EQ(replies(0).rfind("integer " + std::to_string(server.port()) + " /hold ", 0), 0u) << replies(0);
    // A failed connection is answered too, so the 14 requests to the closed port add 14 replies to
    // the one from "/hold".
    pump_until(15);
    EXPECT_EQ(reply_count(0), 15);
    EXPECT_EQ(reply_count(1), 15);
    EXPECT_EQ(list.http.running_count(), 0u);
    EXPECT_EQ(list.http.waiting_count(), 0u);
}

TEST_F(AddonHttp, ClosedPortGivesOneReplyWithTheClientError)
{
    const std::int32_t nowhere = closed_port();
    list.playlists_http_get(nowhere, vx_string("/x"));
    pump_until(1);
    // Further updates would bring out a second reply to the same request, which the exact count of
    // 1 rules out.
    for (int i = 0; i < 20; ++i)
        list.playlists_http_update();
    EXPECT_EQ(reply_count(0), 1);
    const std::string text = replies(0);
    const std::string prefix = "integer " + std::to_string(nowhere) + " /x ";
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    // The recorded line ends in a line feed, so a size above 1 means the error text itself is not
    // empty, and "timeout" is compared with its line feed. The wording is left open otherwise.
    const std::string error = text.substr(prefix.size());
    EXPECT_GT(error.size(), 1u);
    EXPECT_NE(error, "timeout\n");
}

struct port_case
{
    const char* name;
    // The script's number; NaN and infinities included.
    double number;
    // The port it becomes (0: none).
    std::int32_t port;
};

TEST(AddonHttpPort, ScriptNumbersBecomePortsOnlyWhenFiniteAndInRange)
{
    // The telling rows are at the edges: 65535.99 is cut to 65535 while 65536.0 is already out,
    // and 0.99 gives 0 just as -1.0 does. Converting NaN, an infinity or 1e20 straight to a 32-bit
    // integer is undefined in C++, so the range has to be checked before the conversion.
    const port_case cases[] = {
        {"fraction truncated", 8000.9, 8000},
        {"whole", 8000.0, 8000},
        {"highest", 65535.99, 65535},
        {"lowest", 1.0, 1},
        {"below one", 0.99, 0},
        {"negative", -1.0, 0},
        {"negative fraction", -0.5, 0},
        {"above the range", 65536.0, 0},
        {"huge", 1e20, 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinity", std::numeric_limits<double>::infinity(), 0},
        {"minus infinity", -std::numeric_limits<double>::infinity(), 0},
    };
    for (const port_case& c : cases)
        EXPECT_EQ(addon_http_port_from_number(c.number), c.port) << c.name;
}

TEST_F(AddonHttp, PortsOutsideTheRangeAreRefusedWithoutAConnection)
{
    test_http_server server(ok_answer);
    const std::int32_t port = server.port();
    // A range of one port admits the test server alone, so the numbers directly below and above it
    // test both ends.
    list.http.bind(&*worker, {port, port}, &console);
    // port + 0.9 is cut to the port itself and is the only one allowed. -1.0, NaN and 1e20 become
    // 0, whereas port + 1.0 and port - 1.0 keep their value and show up with it in the refusals.
    const double numbers[] = {port + 0.9, -1.0, std::nan(""), 1e20, port + 1.0, port - 1.0};
    for (const double number : numbers)
        list.playlists_http_get(addon_http_port_from_number(number), vx_string("/n"));
    pump_until(6);
    for (int i = 0; i < 20; ++i)
        list.playlists_http_update();
    EXPECT_EQ(reply_count(0), 6);
    const std::string text = replies(0);
    // The refusals come first (at the first update), the allowed request after its run.
    EXPECT_EQ(text, "integer 0 /n port not allowed\n"
                    "integer 0 /n port not allowed\n"
                    "integer 0 /n port not allowed\n"
                    "integer " +
                        std::to_string(port + 1) +
                        " /n port not allowed\n"
                        "integer " +
                        std::to_string(port - 1) +
                        " /n port not allowed\n"
                        "integer " +
                        std::to_string(port) + " /n hello\n");
}

TEST_F(AddonHttp, OffWhenTheRangeIsEmpty)
{
    test_http_server server(ok_answer);
    // With the first port above the last, no number can lie in the range, so an empty range turns
    // requests off without a separate switch.
    list.http.bind(&*worker, {1, 0}, &console);
    list.playlists_http_get(server.port(), vx_string("/off"));
    // A refused request is still answered, so a script waiting for its reply is not left hanging.
    pump_until(1);
    EXPECT_EQ(replies(0), "integer " + std::to_string(server.port()) + " /off port not allowed\n");
    server.release();
    EXPECT_FALSE(server.connected());
}

struct bad_text_case
{
    const char* name;
    // A std::string rather than a C string, because one row holds a zero byte in the middle. That
    // row gives its length of 4, or the text would end after "/a".
    std::string request;
    const char* reply;
};

TEST_F(AddonHttp, BadRequestTextsNeverConnect)
{
    // Nothing accepts on this listener during the test, so a connection made by mistake would
    // still be pending at the end.
    platform::tcp_listener listener;
    std::string error;
    ASSERT_TRUE(listener.open_loopback(0, error)) << error;
    // The last row's target alone is 1 + 4096 = 4097 bytes, over the limit even before the method
    // and the protocol version are added. The other rows hold a byte that could end the target or
    // the line early, or another control byte.
    const bad_text_case cases[] = {
        {"carriage return and line feed", "/a\r\nHost: elsewhere", "invalid request target"},
        {"line feed", "/a\nb", "invalid request target"},
        {"nul", std::string("/a\0b", 4), "invalid request target"},
        {"blank", "/a b", "invalid request target"},
        {"control byte", "/a\x01", "invalid request target"},
        {"request line over 4096 bytes", "/" + std::string(4096, 'a'), "request line too long"},
    };
    for (const bad_text_case& c : cases)
        list.playlists_http_get(listener.port(), vx_string(c.request));
    pump_until(static_cast<std::int64_t>(std::size(cases)));
    EXPECT_EQ(reply_count(0), static_cast<std::int64_t>(std::size(cases)));
    const std::string text = replies(0);
    // Five rows share one reply text, so finding it does not prove that each was answered; the
    // exact count above does that.
    for (const bad_text_case& c : cases)
        EXPECT_NE(text.find(std::string(" ") + c.reply + "\n"), std::string::npos) << c.name;
    // Checked after all replies are in, when any connection would already have been made.
    EXPECT_FALSE(listener.accept(0).is_open());
}

TEST_F(AddonHttp, TheRequestAfter256WaitingGetsQueueFullAtTheNextUpdate)
{
    // No worker: every request waits.
    list.http.bind(nullptr, {1, 65535}, &console);
    // "/w0" to "/w255" fill the 256 places, so "/w256" and "/w257" are the two turned away.
    for (int i = 0; i < 258; ++i)
        list.playlists_http_get(8080, vx_string("/w" + std::to_string(i)));
    EXPECT_EQ(list.http.waiting_count(), 256u);
    // Even a refusal known at once waits for the next update, so httpReply is not entered from
    // inside the call that made the request.
    EXPECT_EQ(reply_count(0), 0);
    list.playlists_http_update();
    EXPECT_EQ(replies(0), "integer 8080 /w256 queue full\ninteger 8080 /w257 queue full\n");
    EXPECT_EQ(replies(1), replies(0));
    // A refusal is delivered once, so the count stays at 2. The 256 others remain silent because
    // there is no worker to run them.
    list.playlists_http_update();
    EXPECT_EQ(reply_count(0), 2);
    std::size_t lines = 0;
    for (const std::string& line : console.lines)
        lines += line.find("256 already waiting") != std::string::npos ? 1 : 0;
    EXPECT_GE(lines, 1u);
}

TEST_F(AddonHttp, RefusalsWaitingForTheirReplyAreCapped)
{
    list.http.bind(nullptr, {1, 1}, &console);
    // Port 2 lies outside the range of 1 to 1, so each request is refused. The last five exceed
    // the cap and are dropped with a console line, which keeps a script that asks in a loop from
    // growing the list without end.
    for (std::uint32_t i = 0; i < addon_http_max_refused + 5; ++i)
        list.playlists_http_get(2, vx_string("/r"));
    EXPECT_EQ(list.http.refused_count(), addon_http_max_refused);
    EXPECT_TRUE(console.any_contains("dropped without a reply"));
    // One update answers all stored refusals, unlike requests to be sent, of which an update posts
    // only one.
    list.playlists_http_update();
    EXPECT_EQ(reply_count(0), static_cast<std::int64_t>(addon_http_max_refused));
    EXPECT_EQ(list.http.refused_count(), 0u);
}

TEST_F(AddonHttp, ATaskThatEndsWithoutAStatusIsAnsweredAndFreesItsSlot)
{
    test_http_server server("", true);
    const std::int32_t nowhere = closed_port();
    list.playlists_http_get(server.port(), vx_string("/busy"));
    list.playlists_http_get(nowhere, vx_string("/never"));
    // Two updates are needed to post two requests. "/busy" then holds the only worker thread, so
    // "/never" sits in its queue without having begun.
    list.playlists_http_update();
    list.playlists_http_update();
    ASSERT_EQ(list.http.running_count(), 2u);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.connected() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The worker's shutdown lets "/busy" end (the server lets go) and cancels "/never" unrun.
    std::thread shutdown([&] { worker.reset(); });
    // The pause lets the shutdown begin before the server lets go. Otherwise the worker could
    // finish "/busy" and run "/never" as well, which would then end in a connection error and not
    // in "no reply".
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    server.release();
    shutdown.join();

    worker.emplace(http_worker_name);
    // The list was bound to the worker that was just destroyed, so it must be bound to the new one
    // before the next update.
    list.http.bind(&*worker, {1, 65535}, &console);
    list.playlists_http_update();
    EXPECT_EQ(list.http.running_count(), 0u);
    // Both requests are answered, but only the text for "/never" is checked, as what "/busy" ends
    // with is not the point here.
    EXPECT_EQ(reply_count(0), 2);
    EXPECT_NE(replies(0).find("integer " + std::to_string(nowhere) + " /never no reply\n"), std::string::npos)
        << replies(0);
}

TEST_F(AddonHttp, AReloadLeavesTheRequestsAndTheRestartedScriptsGetTheReply)
{
    test_http_server server(ok_answer);
    // Without a worker the request is certain to be still waiting when the scripts are reloaded.
    list.http.bind(nullptr, {1, 65535}, &console);
    list.playlists_http_get(server.port(), vx_string("/before"));
    list.reload_all(context(), vx_string("autosave_server"));
    // The request is held by the list and not by a script's Lua state, so replacing the states
    // does not lose it.
    EXPECT_EQ(list.http.waiting_count(), 1u);
    list.http.bind(&*worker, {1, 65535}, &console);
    pump_until(1);
    // The restart set the recorded text back to empty, so this line can only have been written by
    // the new script.
    EXPECT_EQ(replies(0), "integer " + std::to_string(server.port()) + " /before hello\n");
}

TEST(AddonHttpTimeout, ASilentListenerGivesTimeout)
{
    // Every reading of the clock moves it on 100 ms: the 5000 ms pass within 50 polls.
    std::atomic<std::uint32_t> now{0};
    // fetch_add returns the value before the addition, so the readings run 0, 100, 200 and so on,
    // and the timeout is reached without five real seconds passing. The clock is atomic, so it may
    // be read from more than one thread.
    http_request_lists lists({1, 65535}, [&] { return now.fetch_add(100); });
    vx_worker_thread worker(http_worker_name);
    addon_lines console;
    lists.bind(&worker, {1, 65535}, &console);
    test_http_server server("", true);
    lists.get(server.port(), vx_string("/slow"));
    std::vector<std::string> got;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.empty() && std::chrono::steady_clock::now() < give_up)
    {
        lists.update([&](std::int32_t, const vx_string& request, const vx_string& reply)
                     { got.push_back(std::string(request.view()) + " " + std::string(reply.view())); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, std::vector<std::string>{"/slow timeout"});
    server.release();
    // These lists are declared before the worker and would outlive it, so they are released while
    // the worker still exists.
    lists.release();
}

TEST(AddonHttpRelease, WorldReleaseDropsEveryRequestAndWaitsOnlyForTheRunningOne)
{
    std::atomic<std::uint32_t> now{0};
    // Time stands still until the listener lets go: the running request waits for it.
    http_request_lists lists({1, 65535}, [&] { return now.load(); });
    vx_worker_thread worker(http_worker_name);
    addon_lines console;
    lists.bind(&worker, {1, 65535}, &console);
    test_http_server server("", true);
    lists.get(server.port(), vx_string("/running"));
    // With "/running" that makes 21 requests. Ten updates post ten of them, so the release meets
    // one that is running, nine queued on the worker and eleven still waiting.
    for (int i = 0; i < 20; ++i)
        lists.get(server.port(), vx_string("/other"));
    // An empty callback is enough, since nothing can finish while the server holds the first
    // request and the clock stands still.
    for (int i = 0; i < 10; ++i)
        lists.update({});
    ASSERT_EQ(lists.running_count(), 10u);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.connected() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The release below may block this thread on the running request, so a second thread has to
    // let the server go.
    std::thread letting_go(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            server.release();
        });
    lists.release();
    letting_go.join();
    EXPECT_EQ(lists.running_count(), 0u);
    EXPECT_EQ(lists.waiting_count(), 0u);
    // The posted requests must leave the worker's own queue too, not just the lists, or they would
    // run after the release.
    EXPECT_EQ(worker.queued(), 0u);
}

// A stop with requests in flight to a listener that never answers: time stands still, so only the
// abort ends the running request; the release returns, the worker is free and nothing is answered.
TEST(AddonHttpRelease, ReleaseAbortsTheRunningRequestsOfAListenerThatNeverAnswers)
{
    http_request_lists lists({1, 65535}, [] { return 0u; });
    vx_worker_thread worker(http_worker_name);
    addon_lines console;
    lists.bind(&worker, {1, 65535}, &console);
    // Optional so that the listener can be closed from inside the test, through the last argument
    // of ends_within below.
    std::optional<silent_http_listener> listener(std::in_place);
    for (int i = 0; i < 3; ++i)
        lists.get(listener->port(), vx_string("/never"));
    std::vector<std::string> got;
    const auto record = [&](std::int32_t, const vx_string& request, const vx_string& reply)
    { got.push_back(std::string(request.view()) + " " + std::string(reply.view())); };
    for (int i = 0; i < 3; ++i)
        lists.update(record);
    ASSERT_EQ(lists.running_count(), 3u);
    // One request must really be connected before the release; otherwise the test would only show
    // that requests not yet begun can be dropped.
    ASSERT_TRUE(listener->wait_accepted(1, std::chrono::seconds(10)));

    // The release gets 20 s. The last function closes the listener, which would end a request
    // still hanging on it.
    ASSERT_TRUE(ends_within([&] { lists.release(); }, std::chrono::seconds(20), [&] { listener.reset(); }));
    EXPECT_EQ(lists.running_count(), 0u);
    EXPECT_EQ(worker.queued(), 0u);
    // An aborted request must not turn into a late reply, so one more update has to deliver
    // nothing.
    lists.update(record);
    EXPECT_TRUE(got.empty());
}

} // namespace
