/*
 * Checks that the wait answers a query already sent to it, within its budget, and still lasts its
 * full time. Where the port is open, a tool socket sends the query over loopback before the wait
 * starts; afterwards the elapsed time, the reply's size and, for the cases that only sleep, the
 * number of sleeps are compared.
 */
#include "server/app/wait_answering_queries.h"

#include "engine/platform/time.h"
#include "net/transport/game_server_registration.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{

// Real time, counting the sleeps.
class counting_clock final : public c_server_loop_clock
{
public:
    std::uint64_t now_ms() override { return platform::monotonic_ns() / 1'000'000u; }
    void sleep_ms(std::uint32_t ms) override
    {
        ++sleeps;
        platform::sleep_ms(ms);
    }
    int sleeps = 0;
};

// Opens the registration's query port on a free loopback pair.
bool open_on_loopback(game_server_registration& reg)
{
    // Another process can take a port between the closing of the probe and the opening of the
    // registration, hence the repeated tries.
    for (int i = 0; i < 20; ++i)
    {
        platform::udp_socket probe;
        if (!probe.open({platform::udp_loopback, 0}))
            return false;
        const std::uint16_t port = probe.local_address().port;
        probe.close();
        // The registration is asked for the port below the probe's: 50001 gives 50000. A probe
        // port of 1 would give 0, so it is passed over.
        if (port > 1 && reg.open_query_port(platform::udp_loopback, static_cast<std::uint16_t>(port - 1)))
            return true;
    }
    return false;
}

TEST(WaitAnsweringQueries, AnswersAQueryDuringTheWaitWithinItsBudgetAndWaitsTheWholeTime)
{
    struct wait_case
    {
        const char* what;
        bool port_open;
        std::uint32_t budget;
        bool answered;
    };
    const wait_case cases[] = {
        {"a query waiting is answered at once", true, 4, true},
        {"a spent budget leaves it for the next iteration", true, 0, false},
        {"without a query port it sleeps", false, 4, false},
    };
    for (const wait_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        game_server_registration reg;
        if (c.port_open)
            ASSERT_TRUE(open_on_loopback(reg));
        platform::udp_socket tool;
        ASSERT_TRUE(tool.open({platform::udp_loopback, 0}));
        // 17 letters and spaces plus the written zero make 18; without the length the string would
        // end before that zero.
        const std::string body("Server Info Query\0", 18);
        std::vector<std::uint8_t> query = {0xFF, 0xFF, 0xFF, 0xFF, 0x54};
        query.insert(query.end(), body.begin(), body.end());
        if (c.port_open)
            ASSERT_TRUE(tool.send_to(reg.query_address(), query));

        counting_clock clock;
        const std::uint64_t start = clock.now_ms();
        wait_answering_queries(reg, clock, 150, c.budget);
        const std::uint64_t waited = clock.now_ms() - start;
        EXPECT_GE(waited, 150u);
        EXPECT_LT(waited, 1000u);

        std::array<std::uint8_t, 1400> reply{};
        platform::udp_address from;
        // The challenge answer is 9 bytes.
        EXPECT_EQ(tool.receive(reply, from) == 9, c.answered);
        if (!c.port_open || c.budget == 0)
        {
            // The first pass already finds no port or a spent budget, so one sleep covers all the
            // time left.
            EXPECT_EQ(clock.sleeps, 1);
        }
    }
}

} // namespace
