#include "engine/platform/udp_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Batches whose runs of one size to one address are sent as one segmented send: each datagram
// still arrives alone, whole and in order, whatever the sizes and destinations around it.
struct batch_shape_case
{
    const char* name;
    std::vector<std::size_t> sizes;
    std::vector<int> to; // 0 or 1: which receiver
};

TEST(UdpSocket, BatchedDatagramsArriveOneByOneWholeAndInOrder)
{
    std::vector<std::size_t> seventy(70, 812);
    const std::vector<batch_shape_case> cases = {
        {"one", {812}, {0}},
        {"run of twenty", std::vector<std::size_t>(20, 812), std::vector<int>(20, 0)},
        {"shorter last then more", {812, 812, 812, 100, 812, 812}, {0, 0, 0, 0, 0, 0}},
        {"growing sizes", {100, 812, 812, 50, 60, 70}, {0, 0, 0, 0, 0, 0}},
        {"two receivers interleaved", {812, 812, 812, 812, 812, 812}, {0, 1, 0, 1, 1, 0}},
        {"two receivers in runs", {812, 812, 812, 300, 812, 812}, {0, 0, 1, 1, 1, 1}},
        {"more than one call", seventy, std::vector<int>(70, 1)},
    };
    for (const batch_shape_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::udp_socket sender;
        std::array<platform::udp_socket, 2> receivers;
        ASSERT_TRUE(sender.open({platform::udp_loopback, 0}));
        for (platform::udp_socket& r : receivers)
            ASSERT_TRUE(r.open({platform::udp_loopback, 0}));
        std::vector<std::vector<std::uint8_t>> payloads;
        std::vector<platform::udp_batch_entry> entries;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
        {
            payloads.emplace_back(c.sizes[i], static_cast<std::uint8_t>(i * 7 + 1));
            payloads.back()[0] = static_cast<std::uint8_t>(i);
        }
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            entries.push_back(
                {payloads[i], receivers[static_cast<std::size_t>(c.to[i])].local_address(), c.sizes[i]});
        ASSERT_EQ(sender.send_batch(entries), entries.size());
        for (int r = 0; r < 2; ++r)
        {
            std::vector<std::size_t> expected;
            for (std::size_t i = 0; i < c.sizes.size(); ++i)
                if (c.to[i] == r)
                    expected.push_back(i);
            for (const std::size_t i : expected)
            {
                std::array<std::uint8_t, 2048> buffer{};
                platform::udp_address from;
                ASSERT_TRUE(receivers[static_cast<std::size_t>(r)].wait_readable(1000));
                const int got = receivers[static_cast<std::size_t>(r)].receive(buffer, from);
                ASSERT_EQ(got, static_cast<int>(c.sizes[i]));
                EXPECT_EQ(from, sender.local_address());
                EXPECT_TRUE(std::equal(payloads[i].begin(), payloads[i].end(), buffer.begin()))
                    << "datagram " << i;
            }
            std::array<std::uint8_t, 2048> buffer{};
            platform::udp_address from;
            EXPECT_EQ(receivers[static_cast<std::size_t>(r)].receive(buffer, from), -1) << "nothing more";
        }
    }
}

} // namespace
