/*
 * Runs HTTP tasks against loopback servers and checks the final status together with the response
 * text, which is the body after success and the error message after failure. Most tests go through
 * run_request, which runs the task to its end on the calling thread while the helper server
 * answers on its own. Tests that need a clock, a port policy or an abort build the task
 * themselves, because these have to be set before the run or reached during it. Fake clocks make
 * the wrap and abort tests independent of real time.
 */
#include "engine/platform/http/vx_http_manager_task.h"

#include "engine/platform/http/tests/test_http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace
{

// Runs one request on the calling thread.
struct request_result
{
    e_http_task_status status;
    std::string response;
};

// Everything is set before run(), which returns only when the request has ended, so status and
// response are final when read. The response is copied out because the task dies with this call.
request_result run_request(const char* host, std::string path, std::int32_t port,
                           std::int32_t timeout_ms = 2000,
                           std::uint32_t max_body = vx_http_connection::default_max_body)
{
    vx_http_manager_task task;
    vx_string host_text(host);
    vx_string path_text;
    // The explicit length keeps a NUL inside the path; built from a C string, "/a\0b" would shrink
    // to "/a" and the refusal of NUL would go untested.
    path_text.assign_bytes(path.data(), static_cast<std::uint32_t>(path.size()));
    // set_request takes the time-out before the port, the reverse of run_request's own parameters.
    // Both are 32-bit integers, so the compiler would not notice a swap.
    task.set_request(std::move(host_text), std::move(path_text), timeout_ms, port);
    task.set_max_body(max_body);
    task.run();
    return {task.status(), std::string(task.response().view())};
}

// The comparison covers the order and spelling of every header, and shows that the query goes out
// as given: "%20" is neither decoded nor escaped again.
TEST(HttpTask, SendsTheRequestBytesExactly)
{
    test_http_server server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    const request_result r = run_request("127.0.0.1", "/data?x=1&y=%20", server.port());
    EXPECT_EQ(r.status, e_http_task_status::completed);
    EXPECT_EQ(r.response, "ok");
    // request() blocks until the server has finished with its connection, so the head is complete
    // here.
    EXPECT_EQ(server.request(), "GET /data?x=1&y=%20 HTTP/1.1\r\n"
                                "Host: 127.0.0.1\r\n"
                                "Accept-Encoding: identity\r\n"
                                "Connection: close\r\n"
                                "Content-type: application/x-www-form-urlencoded\r\n"
                                "Accept: text/plain\r\n"
                                "\r\n");
}

// Needs no server, since the task is never run: the caller's strings end up empty and the status
// stays pending.
TEST(HttpTask, SetRequestTakesTheStringsOver)
{
    vx_http_manager_task task;
    vx_string host("127.0.0.1");
    vx_string path("/a");
    task.set_request(std::move(host), std::move(path), 5000, 8080);
    EXPECT_TRUE(host.is_empty());
    EXPECT_TRUE(path.is_empty());
    EXPECT_EQ(task.host(), "127.0.0.1");
    EXPECT_EQ(task.path(), "/a");
    EXPECT_EQ(task.timeout_ms(), 5000);
    EXPECT_EQ(task.port(), 8080);
    EXPECT_EQ(task.status(), e_http_task_status::pending);
}

// One canned answer and the outcome expected from it. For a failed status, the response is the
// error text and not the part of the body that had arrived.
struct answer_case
{
    const char* name;
    std::string answer;
    std::size_t piece; // 0: all at once
    e_http_task_status status;
    std::string response;
};

TEST(HttpTask, DecodesEveryKindOfAnswer)
{
    // In the "chunked" row, sizes 4 and 5 frame "Wiki" and "pedia"; the extension ";x=1" and the
    // trailer "T: 1" leave no trace in the body. Chunk sizes are hexadecimal, so "a" in the next
    // row announces ten bytes. The binary row passes its length because the literal contains a
    // NUL: 38 bytes of head plus 3 of body make 41.
    const answer_case cases[] = {
        {"404 with body", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", 0,
         e_http_task_status::completed, "not found"},
        {"empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0, e_http_task_status::completed, ""},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5;x=1\r\npedia\r\n0\r\nT: "
         "1\r\n\r\n",
         0, e_http_task_status::completed, "Wikipedia"},
        {"chunked byte by byte",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n1\r\nX\r\n0\r\n\r\n", 1,
         e_http_task_status::completed, "0123456789X"},
        {"chunked wins over length",
         "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         0, e_http_task_status::completed, "abc"},
        {"body up to the close", "HTTP/1.0 200 OK\r\nServer: t\r\n\r\nuntil the end", 3,
         e_http_task_status::completed, "until the end"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", 0, e_http_task_status::completed, ""},
        {"interim answer skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nyes", 0,
         e_http_task_status::completed, "yes"},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nhi", 0, e_http_task_status::completed,
         "hi"},
        {"binary body", std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\na\0b", 41), 0,
         e_http_task_status::completed, std::string("a\0b", 3)},
        {"malformed status line", "HTTP/2 200 OK\r\n\r\n", 0, e_http_task_status::failed,
         "malformed status line"},
        {"not http at all", "hello\r\n\r\n", 0, e_http_task_status::failed, "malformed status line"},
        {"closed before the answer", "", 0, e_http_task_status::failed, "connection closed early"},
        {"closed inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 0,
         e_http_task_status::failed, "connection closed early"},
        {"closed inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", 0,
         e_http_task_status::failed, "connection closed early"},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 0,
         e_http_task_status::failed, "malformed response"},
        {"missing chunk end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\naXX\r\n0\r\n\r\n", 0,
         e_http_task_status::failed, "malformed response"},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", 0, e_http_task_status::failed,
         "malformed response"},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 0,
         e_http_task_status::failed, "malformed response"},
        {"header without colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", 0, e_http_task_status::failed,
         "malformed response"},
        {"endless header line", "HTTP/1.1 200 OK\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", 0,
         e_http_task_status::failed, "malformed response"},
    };
    for (const answer_case& c : cases)
    {
        // A server takes a single connection, so each case needs a new one. With an empty answer
        // it closes without sending a byte, which gives the "closed before the answer" case.
        test_http_server server(c.answer, false, c.piece);
        const request_result r = run_request("127.0.0.1", "/", server.port());
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.response, c.response) << c.name;
    }
}

// Sends the same 5000-byte body with each way of marking its end: a declared length, the close of
// the connection, and a chunk. A cap of 4999 must stop all three, and the error text replaces
// whatever part of the body was received.
TEST(HttpTask, BodyOverTheCapFails)
{
    const std::string body(5000, 'b');
    {
        test_http_server server("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body);
        const request_result r = run_request("127.0.0.1", "/", server.port(), 2000, 4999);
        EXPECT_EQ(r.status, e_http_task_status::failed);
        EXPECT_EQ(r.response, "response too large");
    }
    {
        test_http_server server("HTTP/1.1 200 OK\r\n\r\n" + body);
        const request_result r = run_request("127.0.0.1", "/", server.port(), 2000, 4999);
        EXPECT_EQ(r.response, "response too large");
    }
    {
        // The chunk size 1388 is hexadecimal: 4096 + 768 + 128 + 8 = 5000 bytes.
        test_http_server server("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1388\r\n" + body +
                                "\r\n0\r\n\r\n");
        const request_result r = run_request("127.0.0.1", "/", server.port(), 2000, 4999);
        EXPECT_EQ(r.response, "response too large");
    }
    {
        // A body of exactly the cap still passes, so the limit is inclusive.
        test_http_server server("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body);
        const request_result r = run_request("127.0.0.1", "/", server.port(), 2000, 5000);
        EXPECT_EQ(r.status, e_http_task_status::completed);
        EXPECT_EQ(r.response, body);
    }
}

// The inner scope opens a listener just to learn a free port, then closes it, so that nothing
// listens there when the request runs. The expected text is the name of the call that failed
// followed by the system's own message.
TEST(HttpTask, ClosedPortNamesTheFailingCall)
{
    std::uint16_t port = 0;
    {
        platform::tcp_listener listener;
        std::string error;
        ASSERT_TRUE(listener.open_loopback(0, error));
        port = listener.port();
    }
    const request_result r = run_request("127.0.0.1", "/", port);
    EXPECT_EQ(r.status, e_http_task_status::failed);
    EXPECT_EQ(r.response, "connect: Connection refused");
}

TEST(HttpTask, SilentServerTimesOut)
{
    test_http_server server("", true);
    const request_result r = run_request("127.0.0.1", "/", server.port(), 50);
    EXPECT_EQ(r.status, e_http_task_status::failed);
    EXPECT_EQ(r.response, "timeout");
    // Tells a time-out while waiting for the answer from a run that never reached the server.
    EXPECT_TRUE(server.connected());
}

// A request that must be turned down before any socket is connected, with the message that names
// the reason.
struct refused_case
{
    const char* name;
    const char* host;
    std::string path;
    std::int32_t port; // 0: the listener's
    const char* response;
};

// The listener stays open through all rows, so a request wrongly let through to its address would
// leave a connection to accept.
TEST(HttpTask, RefusedRequestsNeverConnect)
{
    platform::tcp_listener listener;
    std::string error;
    ASSERT_TRUE(listener.open_loopback(0, error));
    // "GET " + path + " HTTP/1.1" is 4097 bytes.
    const std::string long_path = "/" + std::string(4096 - 4 - 9, 'a');
    // The NUL row gives its length explicitly, as the literal would otherwise end at "/a".
    // "localhost" and "127.1" are refused even though both commonly lead to the loopback address.
    const refused_case cases[] = {
        {"carriage return", "127.0.0.1", "/a\rb", 0, "invalid request target"},
        {"line feed", "127.0.0.1", "/a\nHost: evil", 0, "invalid request target"},
        {"nul", "127.0.0.1", std::string("/a\0b", 4), 0, "invalid request target"},
        {"tab", "127.0.0.1", "/a\tb", 0, "invalid request target"},
        {"space", "127.0.0.1", "/a b", 0, "invalid request target"},
        {"delete", "127.0.0.1", "/a\x7f", 0, "invalid request target"},
        {"empty", "127.0.0.1", "", 0, "invalid request target"},
        {"4097-byte request line", "127.0.0.1", long_path, 0, "request line too long"},
        {"other network", "10.0.0.1", "/", 0, "host not allowed"},
        {"name", "localhost", "/", 0, "host not allowed"},
        {"empty host", "", "/", 0, "host not allowed"},
        {"short form", "127.1", "/", 0, "host not allowed"},
        {"port 0", "127.0.0.1", "/", -1, "port not allowed"},
        {"port above range", "127.0.0.1", "/", 65536 + 1, "port not allowed"},
        {"negative port", "127.0.0.1", "/", -80, "port not allowed"},
    };
    for (const refused_case& c : cases)
    {
        // As 0 already stands for the listener's port, a row asks for the real port 0 with -1.
        // Other values pass unchanged: 65537 must be refused as it is, since cut to 16 bits it
        // would become port 1.
        const std::int32_t port = c.port == 0 ? listener.port() : (c.port == -1 ? 0 : c.port);
        const request_result r = run_request(c.host, c.path, port);
        EXPECT_EQ(r.status, e_http_task_status::failed) << c.name;
        EXPECT_EQ(r.response, c.response) << c.name;
        EXPECT_FALSE(listener.accept(0).is_open()) << c.name;
    }
}

// The counterpart of the 4097-byte row above: the path is 4083 bytes, and 4 + 4083 + 9 = 4096, the
// longest line accepted.
TEST(HttpTask, LongestRequestLineStillGoesOut)
{
    // "GET " + path + " HTTP/1.1" is exactly 4096 bytes.
    const std::string path = "/" + std::string(4096 - 4 - 9 - 1, 'a');
    test_http_server server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    const request_result r = run_request("127.0.0.1", path, server.port());
    EXPECT_EQ(r.status, e_http_task_status::completed);
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(server.request().rfind("GET " + path + " HTTP/1.1\r\n", 0), 0u);
}

// The allowed range begins one above the server's port: with the server on 40000, only 40001 to
// 65535 would pass. The host and path are valid, so the port alone causes the refusal.
TEST(HttpTask, PortPolicyNarrowsThePorts)
{
    test_http_server server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    vx_http_manager_task task;
    task.set_request(vx_string("127.0.0.1"), vx_string("/"), 2000, server.port());
    task.set_port_policy({server.port() + 1, 65535});
    task.run();
    EXPECT_EQ(task.status(), e_http_task_status::failed);
    EXPECT_EQ(task.response(), "port not allowed");
    // No connection arrives, so the server thread is still looping on accept; this ends the loop.
    server.release();
    EXPECT_FALSE(server.connected());
}

TEST(HttpTask, TimeOutIsMeasuredAcrossTheClockWrap)
{
    test_http_server server("", true);
    // Starts 256 ms before the 32-bit counter wraps. The seventh look, 300 ms on, reads 44, and
    // only an unsigned difference still gives 300. Comparing with an absolute deadline would go
    // wrong, because start + 1000 wraps to 744, which is below the start.
    std::atomic<std::uint32_t> clock{0xFFFFFF00u};
    std::atomic<std::uint32_t> last{0};
    vx_http_manager_task task;
    task.set_request(vx_string("127.0.0.1"), vx_string("/"), 1000, server.port());
    // Each look at the clock moves it on by 50 ms.
    task.set_clock(
        [&]
        {
            // fetch_add returns the value before the step, so `last` holds what the task itself
            // saw last.
            const std::uint32_t now = clock.fetch_add(50);
            last = now;
            return now;
        });
    task.run();
    EXPECT_EQ(task.response(), "timeout");
    const std::uint32_t elapsed = last.load() - 0xFFFFFF00u;
    // Looks are 50 ms apart, so the bounds admit just 1000 and 1050: not early, and at most one
    // look late.
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 1100u);
}

// The clock stands still, so no time-out ends these runs: only the abort does.
TEST(HttpTask, AbortEndsTheRunAgainstAListenerThatNeverAnswers)
{
    // `connections` is how many connections the listener should have accepted by the end, 0 or 1.
    struct abort_case
    {
        const char* name;
        bool before_run;
        std::size_t connections;
    };
    const abort_case cases[] = {
        {"aborted before its run: no connection is made", true, 0},
        {"aborted while the connection waits for an answer", false, 1},
    };
    for (const abort_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Held in an optional so that the unblock step below can destroy it, which closes the
        // accepted connection and lets a stuck run end. It is built in place because the listener
        // cannot be copied.
        std::optional<silent_http_listener> listener(std::in_place);
        vx_http_manager_task task;
        task.set_request(vx_string("127.0.0.1"), vx_string("/"), 1000, listener->port());
        task.set_clock([] { return 0u; });
        // An abort that comes first has to be remembered: run() must not clear it when it starts.
        if (c.before_run)
            task.abort();
        const bool ended = ends_within(
            [&]
            {
                std::thread run([&] { task.run(); });
                if (!c.before_run)
                {
                    // Waiting for the accept makes sure the abort meets a live connection. This is
                    // EXPECT and not ASSERT because an early return would skip the join, and
                    // destroying a joinable thread terminates the process.
                    EXPECT_TRUE(listener->wait_accepted(1, std::chrono::seconds(10)));
                    task.abort();
                }
                run.join();
            },
            std::chrono::seconds(20), [&] { listener.reset(); });
        // Must stop the test on failure: the unblock step has then emptied the optional, and the
        // last check would dereference it.
        ASSERT_TRUE(ended);
        EXPECT_TRUE(task.aborted());
        EXPECT_EQ(task.status(), e_http_task_status::failed);
        EXPECT_EQ(task.response(), "aborted");
        // In the first case the 50 ms give a stray connection time to show up; in the second the
        // accepted socket is still held, so the wait returns at once.
        EXPECT_EQ(listener->wait_accepted(1, std::chrono::milliseconds(50)), c.connections == 1);
    }
}

// The base class needs no request: its run just marks the task completed and leaves the response
// empty.
TEST(HttpTask, BaseTaskOnlyCompletes)
{
    vx_http_manager_task_base task;
    task.run();
    EXPECT_EQ(task.status(), e_http_task_status::completed);
    EXPECT_TRUE(task.response().is_empty());
}

} // namespace
