// What other players' voice and equipment sounds may cost one receiver per second: a real voice
// stream passes whole, a flood is cut to the sender's share, many senders to the receiver's
// total, and each cut is said once per sender, receiver and second.

#include "server/requests/c_fanout_budget.h"
#include "server/session/c_network_peer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{

class captured_log final : public vx_log_output
{
public:
    void write(const char* text) override { text_ += text; }
    [[nodiscard]] const char* name() const override { return "captured"; }
    std::string text_;
};

struct stream
{
    std::uint16_t sender;
    std::uint32_t packet_bytes;
    std::uint32_t packets_per_second;
};

struct fanout_case
{
    const char* label;
    std::array<stream, 3> streams;
    std::uint32_t seconds;
    // What one receiver gets of each stream per second, at most and at least.
    std::uint32_t most_per_stream_second;
    std::uint32_t least_per_stream_second;
};

// Packets are spread evenly over each second; the receiver is peer 9.
TEST(FanoutBudget, BoundsWhatEachReceiverGetsPerSecond)
{
    const fanout_case cases[] = {
        // A speech codec's stream: 50 packets a second of 80 bytes, three speakers at once.
        {"real voice passes whole", {{{1, 80, 50}, {2, 80, 50}, {3, 80, 50}}}, 3, 4000, 4000},
        // Today's per-sender budget allows 2 packets of 4 KiB a tick.
        {"a flood is cut to the sender's share",
         {{{1, 4096, 120}, {2, 0, 0}, {3, 0, 0}}},
         3,
         fanout_sender_bytes_per_second,
         fanout_sender_bytes_per_second - 4096},
    };
    for (const fanout_case& c : cases)
    {
        SCOPED_TRACE(c.label);
        captured_log log;
        c_fanout_budget budget(log);
        std::array<c_network_peer, 3> senders;
        for (std::size_t i = 0; i < senders.size(); ++i)
        {
            senders[i].peer_id = c.streams[i].sender;
            senders[i].set_name("Talker" + std::to_string(i + 1));
        }
        for (std::uint32_t second = 0; second < c.seconds; ++second)
        {
            std::array<std::uint32_t, 3> got{};
            for (std::uint32_t ms = 0; ms < 1000; ++ms)
            {
                for (std::size_t i = 0; i < senders.size(); ++i)
                {
                    const stream& s = c.streams[i];
                    if (s.packets_per_second == 0 ||
                        (ms * s.packets_per_second) / 1000 == ((ms + 1) * s.packets_per_second) / 1000)
                        continue;
                    if (budget.take(senders[i], 9, s.packet_bytes, 10000 + second * 1000 + ms))
                        got[i] += s.packet_bytes;
                }
            }
            for (std::size_t i = 0; i < senders.size(); ++i)
            {
                if (c.streams[i].packets_per_second == 0)
                    continue;
                EXPECT_LE(got[i], c.most_per_stream_second) << "second " << second << " stream " << i;
                EXPECT_GE(got[i], c.least_per_stream_second) << "second " << second << " stream " << i;
            }
        }
    }
}

TEST(FanoutBudget, ManySendersAreBoundedByTheReceiversTotalAndEachCutIsNamedOnce)
{
    captured_log log;
    c_fanout_budget budget(log);
    constexpr std::uint16_t senders = 31;
    std::array<c_network_peer, senders> peers;
    std::uint32_t got = 0;
    for (std::uint16_t i = 0; i < senders; ++i)
    {
        peers[i].peer_id = static_cast<std::uint16_t>(i + 1);
        peers[i].set_name("Talker");
    }
    // Every sender floods within one second.
    for (int round = 0; round < 8; ++round)
    {
        for (c_network_peer& peer : peers)
            got += budget.take(peer, 40, 4096, 5000 + static_cast<std::uint64_t>(round)) ? 4096 : 0;
    }
    EXPECT_LE(got, fanout_receiver_bytes_per_second);
    EXPECT_GT(got, fanout_receiver_bytes_per_second - 4096);
    EXPECT_GT(budget.dropped(), 0u);
    // The cut is said with the sender's id and name (the log's rate then holds the rest back).
    EXPECT_NE(log.text_.find("[WARNING] Voice and equipment sounds of peer "), std::string::npos)
        << log.text_;
    EXPECT_NE(log.text_.find("(Talker) to peer 40 dropped: over 96 KiB/s to one player"), std::string::npos)
        << log.text_;
    // Another receiver has its own budget, and the next second gives this one its whole budget again.
    EXPECT_TRUE(budget.take(peers[0], 41, 4096, 5010));
    EXPECT_TRUE(budget.take(peers[30], 40, 4096, 6100));
}

} // namespace
