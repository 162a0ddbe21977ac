/*
 * Checks the IPv4 text parser, the loopback range, the error text and real TCP traffic over
 * 127.0.0.1. The traffic tests listen on port 0, so the system picks a free port, which the client
 * reads back from the listener. Both ends run on one thread, so the order matters: the client
 * starts to connect, the listener accepts, and only then does the client finish. Waits carry a
 * time limit, so a lost event fails the test instead of hanging it.
 */
#include "engine/platform/sockets.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace
{

struct ipv4_case
{
    const char* text;
    bool valid;
    // Compared only when valid is true; the 0 in the refused rows is a filler.
    std::uint32_t address;
};

TEST(Sockets, ParseIpv4TakesOnlyFourDecimalParts)
{
    const ipv4_case cases[] = {
        {"127.0.0.1", true, 0x7F000001u},
        {"127.255.1.2", true, 0x7FFF0102u},
        {"0.0.0.0", true, 0u},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {"localhost", false, 0},
        {"127.1", false, 0},
        {"0x7f.0.0.1", false, 0},
        {"127.0.0.256", false, 0},
        {"127.0.0.1 ", false, 0},
        {" 127.0.0.1", false, 0},
        {"", false, 0},
        {"::1", false, 0},
    };
    for (const ipv4_case& c : cases)
    {
        std::uint32_t address = 12345;
        EXPECT_EQ(platform::parse_ipv4(c.text, address), c.valid) << c.text;
        if (c.valid)
        {
            EXPECT_EQ(address, c.address) << c.text;
        }
    }
    std::uint32_t address = 0;
    EXPECT_FALSE(platform::parse_ipv4(nullptr, address));
}

TEST(Sockets, LoopbackIsTheWhole127Block)
{
    EXPECT_TRUE(platform::is_loopback_ipv4(0x7F000001u));
    EXPECT_TRUE(platform::is_loopback_ipv4(0x7FFFFFFFu));
    EXPECT_FALSE(platform::is_loopback_ipv4(0x80000001u));
    EXPECT_FALSE(platform::is_loopback_ipv4(0x0A000001u));
}

TEST(Sockets, ErrorTextNamesTheCall)
{
    EXPECT_EQ(platform::socket_error_text("connect", ECONNREFUSED), "connect: Connection refused");
}

TEST(Sockets, BytesTravelBothWaysOverLoopback)
{
    platform::tcp_listener listener;
    std::string error;
    ASSERT_TRUE(listener.open_loopback(0, error)) << error;
    ASSERT_NE(listener.port(), 0);

    platform::tcp_socket client;
    ASSERT_TRUE(client.connect_start(0x7F000001u, listener.port(), error)) << error;
    platform::tcp_socket server = listener.accept(2000);
    ASSERT_TRUE(server.is_open());
    ASSERT_TRUE(client.wait(static_cast<int>(platform::e_socket_wait::write), 2000));
    ASSERT_TRUE(client.connect_finished(error)) << error;

    std::size_t moved = 0;
    ASSERT_EQ(client.send_some("ping", 4, moved, error), platform::e_socket_io::ok);
    EXPECT_EQ(moved, 4u);
    ASSERT_TRUE(server.wait(static_cast<int>(platform::e_socket_wait::read), 2000));
    char buffer[16] = {};
    ASSERT_EQ(server.receive_some(buffer, sizeof buffer, moved, error), platform::e_socket_io::ok);
    EXPECT_EQ(std::string(buffer, moved), "ping");

    // Nothing more waits: the read does not block.
    EXPECT_EQ(server.receive_some(buffer, sizeof buffer, moved, error), platform::e_socket_io::would_block);

    client.close();
    ASSERT_TRUE(server.wait(static_cast<int>(platform::e_socket_wait::read), 2000));
    EXPECT_EQ(server.receive_some(buffer, sizeof buffer, moved, error), platform::e_socket_io::closed);

    // Sending to a closed peer fails instead of raising a signal.
    platform::e_socket_io r = platform::e_socket_io::ok;
    // The first sends may still succeed, since the system learns that the peer is gone only from
    // its answer to them; the loop repeats until one fails.
    for (int i = 0; i < 100 && r != platform::e_socket_io::failed; ++i)
        r = server.send_some("x", 1, moved, error);
    EXPECT_EQ(r, platform::e_socket_io::failed);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // system's reason open.
    EXPECT_EQ(error.rfind("send: ", 0), 0u) << error;
}

TEST(Sockets, ClosedPortFailsWithTheConnectText)
{
    std::uint16_t port = 0;
    {
        platform::tcp_listener listener;
        std::string error;
        ASSERT_TRUE(listener.open_loopback(0, error)) << error;
        // The number outlives the listener's scope, so the connect below aims at a port that was
        // free to bind and has no listener.
        port = listener.port();
    }
    platform::tcp_socket client;
    std::string error;
    bool started = client.connect_start(0x7F000001u, port, error);
    // The refusal may come at once from connect_start or later through connect_finished; both ways
    // must leave the same text.
    if (started)
    {
        client.wait(static_cast<int>(platform::e_socket_wait::write), 2000);
        EXPECT_FALSE(client.connect_finished(error));
    }
    EXPECT_EQ(error, "connect: Connection refused");
}

TEST(Sockets, AcceptWithoutACallerGivesNothing)
{
    platform::tcp_listener listener;
    std::string error;
    ASSERT_TRUE(listener.open_loopback(0, error)) << error;
    EXPECT_FALSE(listener.accept(10).is_open());
}

} // namespace
