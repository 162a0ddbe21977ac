#include "server/app/c_server_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

class fake_clock final : public c_server_loop_clock
{
public:
    std::uint64_t now_ms() override { return time; }
    void sleep_ms(std::uint32_t ms) override
    {
        sleeps.push_back(ms);
        time += ms * sleep_percent / 100;
    }

    std::uint64_t time = 5000;
    // A sleep that returns early passes only this share of what was asked.
    std::uint32_t sleep_percent = 100;
    std::vector<std::uint32_t> sleeps;
};

// Each iteration takes `work_ms` of the fake clock (the next entry of `work_plan` when there is one).
class recording_hooks final : public c_server_loop_hooks
{
public:
    explicit recording_hooks(fake_clock& clock) : m_clock(clock) {}

    void iterate() override
    {
        m_clock.time += next < work_plan.size() ? work_plan[next] : work_ms;
        ++next;
    }
    void second_passed(std::uint32_t loop_rate) override { rates.push_back(loop_rate); }
    void periodic_save() override { saves.push_back(iteration()); }
    void panel_moment(std::uint64_t iteration_count) override { panels.push_back(iteration_count); }
    bool idle() override { return next <= idle_until; }
    void idle_wait(c_server_loop_clock& clock, std::uint32_t ms) override
    {
        idle_waits.push_back(next);
        clock.sleep_ms(ms);
    }

    [[nodiscard]] std::uint64_t iteration() const { return next; }

    std::uint32_t work_ms = 1;
    std::vector<std::uint32_t> work_plan;
    std::size_t next = 0;
    std::vector<std::uint32_t> rates;
    std::vector<std::uint64_t> saves;
    std::vector<std::uint64_t> panels;
    // Idle after each of the first this many iterations.
    std::size_t idle_until = 0;
    // The iteration count at each idle wait.
    std::vector<std::size_t> idle_waits;

private:
    fake_clock& m_clock;
};

struct loop_fixture
{
    fake_clock clock;
    recording_hooks hooks{clock};
    c_server_loop loop{clock, hooks};
};

TEST(ServerLoop, QuickIterationsSleepToTheSixteenMillisecondGrid)
{
    loop_fixture f;
    for (int i = 0; i < 5; ++i)
    {
        f.loop.step();
    }
    EXPECT_EQ(f.clock.sleeps, (std::vector<std::uint32_t>{15, 15, 15, 15, 15}));
    EXPECT_EQ(f.clock.time, 5000u + 5 * 16);
}

TEST(ServerLoop, AfterASlowIterationItRunsWithoutSleepUntilTheAnchorLeadsAgain)
{
    loop_fixture f;
    f.hooks.work_plan = {40};
    f.hooks.work_ms = 0;
    std::vector<bool> slept;
    for (int i = 0; i < 5; ++i)
    {
        const std::size_t before = f.clock.sleeps.size();
        f.loop.step();
        slept.push_back(f.clock.sleeps.size() > before);
    }
    // 40 ms of work: the anchor is 24 ms behind; one iteration catches up 16 ms, the next sleeps 8.
    EXPECT_EQ(slept, (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(f.clock.sleeps.front(), 8u);
    EXPECT_EQ(f.clock.time, 5000u + 5 * 16);
}

TEST(ServerLoop, TheAnchorNeverLeadsTheClockByMoreThanAHundredMilliseconds)
{
    loop_fixture f;
    // Sleeps that return at once let the anchor run ahead of the clock.
    f.clock.sleep_percent = 0;
    f.hooks.work_ms = 0;
    std::uint64_t largest_lead = 0;
    for (int i = 0; i < 100; ++i)
    {
        f.loop.step();
        ASSERT_LE(f.loop.frame_anchor(), f.clock.time + c_server_loop::max_lead_ms);
        if (f.loop.frame_anchor() > f.clock.time)
        {
            largest_lead = std::max(largest_lead, f.loop.frame_anchor() - f.clock.time);
        }
    }
    EXPECT_EQ(largest_lead, c_server_loop::max_lead_ms);
    // So no sleep asks for more than the lead and one frame.
    EXPECT_EQ(*std::max_element(f.clock.sleeps.begin(), f.clock.sleeps.end()),
              c_server_loop::max_lead_ms + c_server_loop::frame_ms);
}

TEST(ServerLoop, IdleItRunsGroupsOfFourAndSleepsOnceAGroupToTheSameGrid)
{
    loop_fixture f;
    f.hooks.idle_until = 400;
    std::vector<std::uint64_t> ends;
    for (int i = 0; i < 400; ++i)
    {
        f.loop.step();
        ends.push_back(f.clock.time);
    }
    // One wait after every fourth iteration, through the hooks, and no other sleep.
    ASSERT_EQ(f.hooks.idle_waits.size(), 100u);
    for (std::size_t g = 0; g < f.hooks.idle_waits.size(); ++g)
    {
        EXPECT_EQ(f.hooks.idle_waits[g], 4 * (g + 1));
    }
    EXPECT_TRUE(std::ranges::all_of(f.clock.sleeps, [](std::uint32_t ms) { return ms == 60; }));
    // The rate is one iteration a frame: 400 of them take 400 frames.
    EXPECT_EQ(f.clock.time, 5000u + 400 * 16);
    for (std::size_t i = 3; i < ends.size(); i += 4)
    {
        EXPECT_EQ(ends[i], 5000u + (i + 1) * 16) << "group ending at iteration " << i;
    }
    ASSERT_FALSE(f.hooks.rates.empty());
    for (const std::uint32_t rate : f.hooks.rates)
    {
        EXPECT_GE(rate, 62u);
        EXPECT_LE(rate, 66u);
    }
}

TEST(ServerLoop, LeavingIdleMidGroupSleepsTheLeadAwayAndPacesEachIterationAgain)
{
    loop_fixture f;
    f.hooks.idle_until = 2;
    for (int i = 0; i < 6; ++i)
    {
        f.loop.step();
    }
    // Two grouped iterations ran at once; the third (not idle) sleeps to the grid the group
    // left ahead, and each one after it sleeps its own frame.
    EXPECT_TRUE(f.hooks.idle_waits.empty());
    EXPECT_EQ(f.clock.sleeps, (std::vector<std::uint32_t>{45, 15, 15, 15}));
    EXPECT_EQ(f.clock.time, 5000u + 6 * 16);
}

TEST(ServerLoop, UnpacedItNeverSleepsAndStillCountsSecondsPanelsAndSaves)
{
    fake_clock clock;
    recording_hooks hooks{clock};
    c_server_loop loop{clock, hooks, 120, false};
    for (int i = 0; i < 600; ++i)
    {
        loop.step();
    }
    EXPECT_TRUE(clock.sleeps.empty());
    // 1 ms per iteration and no sleep: 600 ms have passed, so no second yet.
    EXPECT_TRUE(hooks.rates.empty());
    EXPECT_EQ(clock.time, 5000u + 600);
    EXPECT_EQ(hooks.saves, (std::vector<std::uint64_t>{120, 240, 360, 480, 600}));
    EXPECT_EQ(hooks.panels.size(), 10u);
    for (int i = 0; i < 400; ++i)
    {
        loop.step();
    }
    // The second is noticed at the 1000th iteration, which ended 1000 ms after the start.
    ASSERT_EQ(hooks.rates.size(), 1u);
    EXPECT_EQ(hooks.rates[0], 1000u);
}

// The test aid's shorter grid; a frame out of 1-16 keeps the usual one.
TEST(ServerLoop, AShorterFrameSleepsToItsGridAndCountsSecondsAtItsRate)
{
    struct frame_case
    {
        std::uint32_t frame;
        std::uint32_t grid;
    };
    for (const frame_case c : {frame_case{8, 8}, frame_case{5, 5}, frame_case{1, 1}, frame_case{16, 16},
                               frame_case{0, 16}, frame_case{17, 16}, frame_case{1000, 16}})
    {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        fake_clock clock;
        recording_hooks hooks{clock};
        c_server_loop loop{clock, hooks, 0, true, c.frame};
        const std::uint32_t steps = 2000 / c.grid;
        for (std::uint32_t i = 0; i < steps; ++i)
        {
            loop.step();
        }
        // 1 ms of work each: the rest of the frame is slept.
        if (c.grid > 1)
        {
            EXPECT_EQ(clock.sleeps.size(), steps);
            EXPECT_TRUE(
                std::ranges::all_of(clock.sleeps, [&](std::uint32_t ms) { return ms == c.grid - 1; }));
        }
        else
        {
            EXPECT_TRUE(clock.sleeps.empty());
        }
        EXPECT_EQ(clock.time, 5000u + steps * c.grid);
        // The second is noticed at the first iteration whose work ended 1000 ms after the start.
        ASSERT_FALSE(hooks.rates.empty());
        EXPECT_EQ(hooks.rates[0], (999u + c.grid - 1) / c.grid + 1);
    }
}

TEST(ServerLoop, MeasuresTheLoopRateOnceASecond)
{
    loop_fixture f;
    while (f.hooks.rates.empty())
    {
        f.loop.step();
    }
    // The 16 ms grid: the second is noticed at the 64th iteration, which began at 1008 ms.
    ASSERT_EQ(f.hooks.rates.size(), 1u);
    EXPECT_EQ(f.hooks.rates[0], 64u);
    EXPECT_EQ(f.loop.loop_rate(), f.hooks.rates[0]);
}

TEST(ServerLoop, PanelEverySixtyAndOneSaveAtThirtySixThousand)
{
    loop_fixture f;
    for (int i = 0; i < 36000; ++i)
    {
        f.loop.step();
    }
    ASSERT_EQ(f.hooks.panels.size(), 600u);
    EXPECT_EQ(f.hooks.panels.front(), 60u);
    EXPECT_EQ(f.hooks.panels.back(), 36000u);
    EXPECT_EQ(f.hooks.saves, (std::vector<std::uint64_t>{36000}));
    EXPECT_EQ(f.loop.uptime_ms(), 36000u * 16);
}

// A configured count replaces the 36000; 0 keeps it.
TEST(ServerLoop, AConfiguredSaveIntervalSavesAtItsMultiples)
{
    fake_clock clock;
    recording_hooks hooks{clock};
    c_server_loop loop{clock, hooks, 250};
    for (int i = 0; i < 1000; ++i)
    {
        loop.step();
    }
    EXPECT_EQ(hooks.saves, (std::vector<std::uint64_t>{250, 500, 750, 1000}));
}

} // namespace
