// The server tick's order over recording hooks, its timing and counters, and the client's pacing.

#include "game/application/c_application_state_game.h"
#include "net/messages/network_roles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using step_log = std::vector<std::string>;

// Records the session's steps; its network tick rises with the transport step.
class recording_session final : public c_session_hooks
{
public:
    explicit recording_session(step_log& log) : m_log(log) {}

    void set_limits(std::uint32_t, const vx_string&) override {}
    void reset_host(vx_network_api&) override {}
    void start_server_session() override {}
    // Raising the tick before logging means every hook that runs later in the same server tick
    // already sees the new number, so the first pass reports 1 to open_updates.
    void take_transport_events() override
    {
        ++tick;
        m_log.push_back("transport");
    }
    void send_peer_messages() override { m_log.push_back("send"); }
    void close_session() override {}
    [[nodiscard]] std::uint32_t peer_count() const override { return 1; }
    [[nodiscard]] std::uint32_t bytes_in() const override { return 0; }
    [[nodiscard]] std::uint32_t bytes_out() const override { return 0; }
    [[nodiscard]] std::uint64_t network_tick() const override { return tick; }

    void queue_local_client_messages(bool&, const local_request_collector&) override
    {
        m_log.push_back("local");
    }
    void flush_local_client() override { m_log.push_back("flush"); }
    // Pairs the interval with the tick current at the call, which lets one comparison check both
    // the elapsed time and that the transport step ran first.
    void open_updates(std::uint32_t interval_ms) override
    {
        m_log.push_back("updates");
        opened.push_back({tick, interval_ms});
    }
    void update_peer_positions(const body_transform_lookup&) override { m_log.push_back("positions"); }
    // The update goes into the list and is popped straight back out, so ownership passes to the
    // ring within this call and nothing stays behind for the next tick. The downcast holds only
    // because the popped message is the update just added; queueing another message type in looped
    // would break it.
    void process_server_messages(c_game_message_rings& rings, c_client_world_hooks&, std::uint32_t) override
    {
        m_log.push_back("server messages");
        // The loop-back of the previous tick.
        network_message_list_add_update(looped, static_cast<std::uint32_t>(tick), 16);
        rings.server_updates.push_back(vx_owned_ptr<c_network_message_server_to_client_update>(
            static_cast<c_network_message_server_to_client_update*>(looped.pop_front().take())));
    }
    void process_peer_messages(c_game_message_rings& rings, const c_handshake_world&, c_addon_notifications&,
                               std::uint32_t) override
    {
        m_log.push_back("peer messages");
        // Sender 3 comes before 1 on purpose: a handler that sorted by peer would give {1, 3},
        // while arrival order gives {3, 1}.
        for (const std::uint16_t sender : {3, 1})
        {
            auto request = vx_make_owned<c_network_message_client_to_server_request>();
            request->peer_id = sender;
            rings.pending_requests.push_back(std::move(request));
        }
    }
    void broadcast(bool statistics, bool transforms, std::uint32_t) override
    {
        m_log.push_back("broadcast");
        statistics_ticks += statistics ? 1 : 0;
        transform_ticks += transforms ? 1 : 0;
    }
    void remove_departed(std::span<const std::uint64_t> auth_failed, c_addon_notifications&) override
    {
        m_log.push_back("removals");
        // Appends instead of replacing, so a refusal handed over on two ticks would show up twice
        // in the list.
        failed.insert(failed.end(), auth_failed.begin(), auth_failed.end());
    }
    void clear_update_messages() override { m_log.push_back("close updates"); }

    std::uint64_t tick = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> opened;
    std::uint32_t statistics_ticks = 0;
    std::uint32_t transform_ticks = 0;
    std::vector<std::uint64_t> failed;
    c_network_message_list looped;

private:
    // Held by reference and shared with the scene's recorder, so steps of both objects land in one
    // sequence. The log must outlive both.
    step_log& m_log;
};

// The stand-in world that also records the physics wait.
class recording_scene final : public c_scene_hooks
{
public:
    explicit recording_scene(step_log& log) : m_log(log) {}
    void build(vx_platform*, c_resource_manager_deferred&, c_application_data&) override {}
    void reset_session_caches() override {}
    void release() override {}
    [[nodiscard]] c_game_data& game_data() override { return m_game_data; }
    [[nodiscard]] c_sound_bank& sound_bank() override { return m_sound_bank; }
    [[nodiscard]] c_scene_counts counts() const override { return {}; }
    [[nodiscard]] c_scene_clock clock() const override { return {}; }
    void wait_physics_step() override { m_log.push_back("physics wait"); }

private:
    step_log& m_log;
    c_game_data m_game_data;
    c_sound_bank m_sound_bank;
};

class ServerTick : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The roles live outside the fixture, so they are cleared before being set here and again
        // in TearDown; otherwise a test would inherit those of the one before.
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        auto session = std::make_unique<recording_session>(log);
        // Taken before the move, because ownership passes on to the state below. The pointer is
        // good only while the state keeps its session.
        m_session = session.get();
        c_application_state_game_parts parts;
        parts.session = std::move(session);
        parts.scene = std::make_unique<recording_scene>(log);
        // Reads the member on each call, so a test moves the clock between ticks just by assigning
        // time.
        parts.clock = [this] { return time; };
        parts.request_handler = [this](c_network_message_client_to_server_request& request)
        { handled.push_back(request.peer_id); };
        state = std::make_unique<c_application_state_game>(std::move(parts));
    }
    void TearDown() override { network_roles_reset_for_tests(); }

    // Declared ahead of state, so it is destroyed after it and the recorders never hold a dangling
    // reference.
    step_log log;
    std::uint32_t time = 40;
    std::vector<std::uint16_t> handled;
    recording_session* m_session = nullptr;
    std::unique_ptr<c_application_state_game> state;
};

TEST_F(ServerTick, StepsRunInTheirOrder)
{
    state->server_tick();
    // The physics wait comes from the scene and the other eleven entries from the session.
    // Comparing the whole list also fails on a step that is repeated or left out.
    const step_log expected{"physics wait", "transport", "local",           "flush",
                            "updates",      "positions", "server messages", "peer messages",
                            "broadcast",    "removals",  "close updates",   "send"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(handled, (std::vector<std::uint16_t>{3, 1})) << "requests in arrival order";
    EXPECT_TRUE(state->rings.pending_requests.empty());
    EXPECT_TRUE(state->rings.server_updates.empty()) << "the loop-back consumes the tick's updates";
}

// With no earlier tick, the interval is the clock itself, 40. Then 5000 - 40 = 4960 is cut to 100.
// The last one is 5016 - 5000 = 16, which shows that the real clock value is remembered and not
// the capped one: counting from 140 would give 100 again.
TEST_F(ServerTick, FirstIntervalIsTheClockCappedAndTheNetworkTickRisesFirst)
{
    state->server_tick();
    time = 5000;
    state->server_tick();
    time = 5016;
    state->server_tick();
    const std::vector<std::pair<std::uint64_t, std::uint32_t>> expected{{1, 40}, {2, 100}, {3, 16}};
    EXPECT_EQ(m_session->opened, expected);
}

// 160 is a multiple of both periods, so the totals are 160 / 16 = 10 and 160 / 10 = 16 wherever in
// its period each one fires. The clock stays at 40 throughout, so the cadence follows ticks and
// not milliseconds.
TEST_F(ServerTick, StatisticsEverySixteenthTickTransformsEveryTenth)
{
    for (int tick = 0; tick < 160; ++tick)
    {
        state->server_tick();
    }
    EXPECT_EQ(m_session->statistics_ticks, 10u);
    EXPECT_EQ(m_session->transform_ticks, 16u);
}

// Both callbacks arrive before a tick. The code 0 for 0x11 is no refusal and never reaches the
// session, while the nonzero code for 0x22 does. The second tick proves that the pending refusals
// are emptied once handed over.
TEST_F(ServerTick, LateTicketRefusalsReachTheRemovalStepOnce)
{
    state->auth_ticket_callback(0x11, 0);
    state->auth_ticket_callback(0x22, 5);
    state->server_tick();
    state->server_tick();
    EXPECT_EQ(m_session->failed, (std::vector<std::uint64_t>{0x22}));
}

// An empty buffer gives a count of 0 even after 40 ms. With one to five buffered, the count is the
// whole part of 40 / 16, which is 2, and ten buffered raise it to 7. Both 14 and 30 buffered stop
// at 10. Lengths 0 and 0.5 give a period of 1, so 5 ms yield 5 and nothing divides by zero, while
// 150 and -3 both give a period of 100.
TEST(ClientUpdatePacing, WorkedValues)
{
    struct pacing_case
    {
        std::uint32_t buffered;
        std::uint32_t elapsed;
        float length;
        std::uint32_t period;
        std::uint32_t count;
    };
    const pacing_case cases[] = {
        {0, 40, 16.0f, 16, 0},  {1, 40, 16.0f, 16, 2},    {4, 40, 16.0f, 16, 2},    {5, 40, 16.0f, 16, 2},
        {10, 40, 16.0f, 16, 7}, {14, 100, 16.0f, 16, 10}, {30, 100, 16.0f, 16, 10}, {9, 24, 8.0f, 12, 4},
        {1, 5, 0.0f, 1, 5},     {1, 5, 0.5f, 1, 5},       {1, 100, 150.0f, 100, 1}, {1, 100, -3.0f, 100, 1},
        {5, 100, 80.0f, 73, 1},
    };
    for (const pacing_case& c : cases)
    {
        const c_update_pacing pacing = client_update_pacing(c.buffered, c.elapsed, c.length);
        // The cases carry no label, so the inputs are streamed to tell which row failed.
        EXPECT_EQ(pacing.period_ms, c.period)
            << c.buffered << " buffered, " << c.elapsed << " ms, " << c.length;
        EXPECT_EQ(pacing.count, c.count) << c.buffered << " buffered, " << c.elapsed << " ms, " << c.length;
    }
}

} // namespace
