#include "net/testing/lossy_datagram_pipe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using byte_list = std::vector<std::uint8_t>;

byte_list numbered(std::uint32_t n)
{
    return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
}

std::uint32_t number_of(const byte_list& datagram)
{
    return datagram[0] | (std::uint32_t{datagram[1]} << 8);
}

// Sends n numbered datagrams from a, one per virtual ms, and collects what b receives
// until the pipe is empty.
std::vector<std::uint32_t> run(lossy_datagram_pipe& pipe, std::uint32_t n)
{
    std::vector<std::uint32_t> received;
    byte_list datagram;
    for (std::uint32_t i = 0; i < n || pipe.in_flight(e_pipe_end::b) > 0; ++i)
    {
        if (i < n)
        {
            EXPECT_TRUE(pipe.send(e_pipe_end::a, numbered(i)));
        }
        while (pipe.receive(e_pipe_end::b, datagram))
        {
            received.push_back(number_of(datagram));
        }
        pipe.advance(1);
    }
    return received;
}

TEST(LossyDatagramPipe, ClearPipeDeliversInOrderAfterTheDelay)
{
    lossy_pipe_settings settings;
    settings.delay_ms = 10;
    lossy_datagram_pipe pipe(1, settings, 500);
    ASSERT_TRUE(pipe.send(e_pipe_end::a, numbered(1)));
    byte_list datagram;
    pipe.advance(9);
    EXPECT_FALSE(pipe.receive(e_pipe_end::b, datagram));
    EXPECT_FALSE(pipe.receive(e_pipe_end::a, datagram));
    pipe.advance(1);
    EXPECT_EQ(pipe.now(), 510u);
    ASSERT_TRUE(pipe.receive(e_pipe_end::b, datagram));
    EXPECT_EQ(number_of(datagram), 1u);
    EXPECT_FALSE(pipe.receive(e_pipe_end::b, datagram));

    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < 200; ++i)
    {
        expected.push_back(i);
    }
    EXPECT_EQ(run(pipe, 200), expected);
}

TEST(LossyDatagramPipe, DropsDuplicatesAndReordersAsSeeded)
{
    lossy_pipe_settings settings;
    settings.drop = 0.2;
    settings.duplicate = 0.1;
    settings.reorder = 0.1;
    settings.delay_ms = 2;
    settings.jitter_ms = 5;
    settings.reorder_delay_ms = 30;
    lossy_datagram_pipe pipe(42, settings);
    const std::vector<std::uint32_t> received = run(pipe, 2000);

    const lossy_pipe_statistics& stats = pipe.statistics();
    EXPECT_EQ(stats.sent, 2000u);
    EXPECT_NEAR(static_cast<double>(stats.dropped), 400.0, 80.0);
    EXPECT_NEAR(static_cast<double>(stats.duplicated), 160.0, 60.0);
    EXPECT_EQ(received.size(), stats.sent - stats.dropped + stats.duplicated);

    std::uint32_t out_of_order = 0;
    for (std::size_t i = 1; i < received.size(); ++i)
    {
        out_of_order += received[i] < received[i - 1] ? 1 : 0;
    }
    EXPECT_GT(out_of_order, 50u);

    lossy_datagram_pipe again(42, settings);
    EXPECT_EQ(run(again, 2000), received);
    lossy_datagram_pipe other(43, settings);
    EXPECT_NE(run(other, 2000), received);
}

TEST(LossyDatagramPipe, CarriesOnlyWholeDatagramsUpTo1200Bytes)
{
    lossy_datagram_pipe pipe(1, lossy_pipe_settings{});
    EXPECT_FALSE(pipe.send(e_pipe_end::a, byte_list{}));
    EXPECT_FALSE(pipe.send(e_pipe_end::a, byte_list(1201, 0)));
    EXPECT_TRUE(pipe.send(e_pipe_end::b, byte_list(1200, 7)));
    byte_list datagram;
    ASSERT_TRUE(pipe.receive(e_pipe_end::a, datagram));
    EXPECT_EQ(datagram, byte_list(1200, 7));
    EXPECT_EQ(pipe.statistics().sent, 1u);
}

TEST(LossyDatagramPipe, ClockWrapsLikeTheEngineClock)
{
    lossy_pipe_settings settings;
    settings.delay_ms = 5;
    lossy_datagram_pipe pipe(1, settings, 0xFFFFFFFEu);
    ASSERT_TRUE(pipe.send(e_pipe_end::a, numbered(3)));
    pipe.advance(5);
    EXPECT_EQ(pipe.now(), 3u);
    byte_list datagram;
    EXPECT_TRUE(pipe.receive(e_pipe_end::b, datagram));
}

} // namespace
