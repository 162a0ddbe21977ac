#include "engine/platform/udp_socket.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{

TEST(UdpSocket, LoopbackRoundTripAndTruncation)
{
    platform::udp_socket a;
    platform::udp_socket b;
    ASSERT_TRUE(a.open({platform::udp_loopback, 0}));
    ASSERT_TRUE(b.open({platform::udp_loopback, 0}));
    const platform::udp_address to_b = b.local_address();
    ASSERT_NE(to_b.port, 0);

    std::array<std::uint8_t, 64> buffer{};
    platform::udp_address from;
    EXPECT_EQ(b.receive(buffer, from), -1); // nothing waits, and it does not block

    const std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
    ASSERT_TRUE(a.send_to(to_b, bytes));
    ASSERT_TRUE(b.wait_readable(1000));
    ASSERT_EQ(b.receive(buffer, from), 5);
    EXPECT_EQ(from, a.local_address());
    EXPECT_EQ(buffer[4], 5);

    // A datagram longer than the buffer is reported longer, so the caller can drop it.
    const std::vector<std::uint8_t> long_bytes(100, 7);
    ASSERT_TRUE(a.send_to(to_b, long_bytes));
    ASSERT_TRUE(b.wait_readable(1000));
    EXPECT_EQ(b.receive(buffer, from), 100);
}

TEST(UdpSocket, RaisedWakeSignalEndsAWaitWithoutADatagram)
{
    platform::udp_socket a;
    ASSERT_TRUE(a.open({platform::udp_loopback, 0}));
    platform::wake_signal wake;
    wake.raise();
    // Would block for a minute without the signal.
    EXPECT_FALSE(a.wait_readable(60000, &wake));
    // The wait cleared it.
    EXPECT_FALSE(wake.clear());
}

TEST(UdpSocket, ParseIpv4Table)
{
    struct row
    {
        const char* text;
        bool ok;
        std::uint32_t ip;
    };
    for (const row& r :
         {row{"127.0.0.1", true, 0x7F000001u}, row{"0.0.0.0", true, 0}, row{"10.1.2.3", true, 0x0A010203u},
          row{"256.0.0.1", false, 0}, row{"", false, 0}, row{"1.2.3", false, 0}})
    {
        std::uint32_t ip = 0;
        EXPECT_EQ(platform::parse_ipv4(r.text, ip), r.ok) << r.text;
        if (r.ok)
        {
            EXPECT_EQ(ip, r.ip) << r.text;
        }
    }
}

} // namespace

namespace
{

// The first wake signal a socket waits with stays registered with it; waits with another signal
// or with none still end as they should.
TEST(UdpSocket, WaitsEndOnTheirOwnSignalOrADatagramWhicheverSignalWasRegistered)
{
    platform::udp_socket a;
    platform::udp_socket b;
    ASSERT_TRUE(a.open({platform::udp_loopback, 0}));
    ASSERT_TRUE(b.open({platform::udp_loopback, 0}));
    platform::wake_signal registered;
    platform::wake_signal other;

    registered.raise();
    EXPECT_FALSE(a.wait_readable(60000, &registered));
    EXPECT_FALSE(registered.clear());

    // Another signal ends the wait and is cleared; the registered one, raised meanwhile, stays
    // raised for its own next wait.
    registered.raise();
    other.raise();
    EXPECT_FALSE(a.wait_readable(60000, &other));
    EXPECT_FALSE(other.clear());
    EXPECT_FALSE(a.wait_readable(60000, &registered));
    EXPECT_FALSE(registered.clear());

    // With no signal a datagram ends the wait, and the registered signal stays raised.
    registered.raise();
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(b.send_to(a.local_address(), bytes));
    EXPECT_TRUE(a.wait_readable(60000));
    EXPECT_TRUE(registered.clear());
    EXPECT_TRUE(a.wait_readable(60000, &registered));
    std::array<std::uint8_t, 8> buffer{};
    platform::udp_address from;
    EXPECT_EQ(a.receive(buffer, from), 3);
    EXPECT_FALSE(a.wait_readable(0, &registered));

    // A moved socket keeps its registration.
    platform::udp_socket moved(std::move(a));
    registered.raise();
    EXPECT_FALSE(moved.wait_readable(60000, &registered));
    EXPECT_FALSE(registered.clear());
}

// A socket joins its event set at its first wait: a datagram that came before is reported at
// once, and one that comes during the first wait ends it.
TEST(UdpSocket, FirstWaitSeesDatagramsFromBeforeAndDuringIt)
{
    platform::udp_socket a;
    platform::udp_socket b;
    ASSERT_TRUE(a.open({platform::udp_loopback, 0}));
    ASSERT_TRUE(b.open({platform::udp_loopback, 0}));
    platform::wake_signal wake;
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(b.send_to(a.local_address(), bytes));
    EXPECT_TRUE(a.wait_readable(60000, &wake));
    std::array<std::uint8_t, 8> buffer{};
    platform::udp_address from;
    EXPECT_EQ(a.receive(buffer, from), 3);

    platform::udp_socket c;
    ASSERT_TRUE(c.open({platform::udp_loopback, 0}));
    std::thread sender(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            (void)b.send_to(c.local_address(), bytes);
        });
    EXPECT_TRUE(c.wait_readable(60000, &wake));
    sender.join();
    EXPECT_EQ(c.receive(buffer, from), 3);
}

} // namespace
