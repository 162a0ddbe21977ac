// The logic's frame records reaching the game view: the producer leaves whole records under the
// frame lock, the state's render takes the newest, runs its deferred events once in order and
// hands its camera block on; a record the render never took passes its events on; without a
// record the render sleeps. The last suite runs the producer on its own thread against the render.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "game/application/c_application_ui_hooks.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/states/running/c_game_state_simulation.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// Takes frames and counts what it was given to draw.
class frame_presentation final : public c_state_presentation
{
public:
    void build(vx_platform*, vx_render_context*, c_application_data*, c_scene*) override {}
    void update() override {}
    void render(vx_render_context*) override {}
    void on_leave() override {}
    void release(vx_platform*, c_application_data*) override {}
    [[nodiscard]] bool takes_frames() const override { return true; }
    void draw_frame(c_game_state_simulation&, c_logic_frame_record& record, game_to_logic_queue&) override
    {
        drawn.push_back(record.frame_counter);
    }

    std::vector<std::uint64_t> drawn;
};

// Draw lists that count how many exist.
class counted_lists final : public c_logic_frame_draw_lists
{
public:
    explicit counted_lists(std::atomic<int>& live) : m_live(live) { ++m_live; }
    ~counted_lists() override { --m_live; }

private:
    std::atomic<int>& m_live;
};

class SimulationFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        logic_world = std::make_unique<c_logic_scene_world>(*scene, nullptr);
        c_simulation_state_parts parts;
        parts.logic_world = logic_world.get();
        parts.role = logic_role{false, false};
        parts.saves = &saves;
        auto owned = std::make_unique<frame_presentation>();
        presentation = owned.get();
        parts.presentation = std::move(owned);
        state = std::make_unique<c_game_state_simulation>(&state_events, nullptr, std::move(parts));
        state->gpu_resources = &resources;
        state->frame_sleep = [this](std::uint32_t ms) { sleeps.push_back(ms); };
    }
    void TearDown() override
    {
        state.reset();
        for (c_resource_handle& handle : handles)
            tick_events.queue_destroy_object(handle);
        tick_events.execute_all(resources);
        logic_world.reset();
        scene.reset();
    }

    // A tick that queued `count` geometry creates; its record left pending.
    void tick(std::uint64_t now_ns, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            handles.emplace_back();
            tick_events.create_geometry(handles.back());
        }
        state->logic().publish_frame(now_ns, &tick_events, std::make_unique<counted_lists>(live_lists));
    }
    // Geometries whose create ran.
    [[nodiscard]] int made() const
    {
        int count = 0;
        for (const c_resource_handle& handle : handles)
            count +=
                dynamic_cast<const c_resource_object_geometry&>(*handle.object).resource != nullptr ? 1 : 0;
        return count;
    }

    vx_resource_manager resources;
    c_resource_manager_deferred tick_events;
    c_resource_manager_deferred state_events;
    std::deque<c_resource_handle> handles;
    std::atomic<int> live_lists = 0;
    game_to_logic_queue game_events;
    c_save_supervisor saves;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_logic_scene_world> logic_world;
    std::unique_ptr<c_game_state_simulation> state;
    frame_presentation* presentation = nullptr;
    std::vector<std::uint32_t> sleeps;
};

TEST_F(SimulationFrame, ThePendingRecordIsTakenItsEventsRunOnceAndTheOldOneGoes)
{
    state->logic().presentation().view().view_transform.set_translation({4.0, 5.0, 6.0});
    tick(1'000, 3);
    EXPECT_EQ(made(), 0) << "nothing runs before the render takes the record";
    state->render_view(game_events);
    EXPECT_EQ(made(), 3);
    EXPECT_EQ(presentation->drawn, std::vector<std::uint64_t>{1});
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(state->view_camera.base_transform.m[12], 4.0) << "the camera took the record's block";
    EXPECT_EQ(state->logic().frames().pending_frame(), nullptr);

    // No new record: the current one is drawn again, its events not run twice.
    state->render_view(game_events);
    EXPECT_EQ(presentation->drawn, (std::vector<std::uint64_t>{1, 1}));
    EXPECT_EQ(state->logic().frames().current_frame()->queued_event_count(), 0u);

    // A new one replaces it; the old record and its lists go.
    tick(2'000, 1);
    EXPECT_EQ(live_lists, 2);
    state->render_view(game_events);
    EXPECT_EQ(live_lists, 1);
    EXPECT_EQ(made(), 4);
    EXPECT_EQ(presentation->drawn.back(), 2u);
    // The previous tick's anchor is the new record's previous one.
    state->logic().presentation().view().view_transform.set_translation({7.0, 5.0, 6.0});
    tick(3'000, 0);
    state->render_view(game_events);
    EXPECT_EQ(state->view_camera.previous_base_transform.m[12], 4.0);
    EXPECT_EQ(state->view_camera.base_transform.m[12], 7.0);
}

TEST_F(SimulationFrame, ARecordNeverTakenPassesItsEventsOnInOrder)
{
    tick(1'000, 2);
    tick(2'000, 3);
    EXPECT_EQ(live_lists, 1) << "the untaken record was deleted";
    ASSERT_NE(state->logic().frames().pending_frame(), nullptr);
    EXPECT_EQ(state->logic().frames().pending_frame()->queued_event_count(), 5u);
    // Its create and this tick's destroy of the same geometry run in that order.
    tick_events.queue_destroy_object(handles.front());
    tick(3'000, 0);
    state->render_view(game_events);
    EXPECT_EQ(state->logic().frames().current_frame()->queued_event_count(), 0u);
    EXPECT_EQ(handles.front().object, nullptr);
    handles.pop_front();
    EXPECT_EQ(made(), 4);
    EXPECT_EQ(presentation->drawn, std::vector<std::uint64_t>{3});
}

TEST_F(SimulationFrame, WithoutARecordOrWithTheMapOpenTheRenderSleeps)
{
    state->render_view(game_events);
    EXPECT_EQ(sleeps, std::vector<std::uint32_t>{c_game_state_simulation::idle_sleep_ms});
    EXPECT_TRUE(presentation->drawn.empty());
    // The full-screen map: the record is drawn (its map branch) and the render sleeps too.
    struct map_open_ui final : c_application_ui_hooks
    {
        [[nodiscard]] bool map_minimised() const override { return false; }
    } ui;
    state->ui = &ui;
    tick(1'000, 0);
    state->render_view(game_events);
    EXPECT_EQ(presentation->drawn.size(), 1u);
    EXPECT_TRUE(state->logic().frames().current_frame()->map_open);
    EXPECT_EQ(sleeps.size(), 2u);
    state->ui = nullptr;
}

TEST_F(SimulationFrame, StartingTheTicksFlushesTheRecordsUnlessThePhysicsViewKeepsThem)
{
    tick(1'000, 1);
    state->render_view(game_events);
    tick(2'000, 2);
    state->vehicle_debug_mode = 1;
    state->flush_frames();
    EXPECT_NE(state->logic().frames().pending_frame(), nullptr);
    state->vehicle_debug_mode = 0;
    state->flush_frames();
    EXPECT_EQ(state->logic().frames().pending_frame(), nullptr);
    EXPECT_EQ(state->logic().frames().current_frame(), nullptr);
    EXPECT_EQ(made(), 3) << "the flushed record's events ran";
    EXPECT_EQ(live_lists, 0);
}

// The producer on its own thread as the update thread runs it, the render on this one.
TEST_F(SimulationFrame, SimulationFrameThreadsExchangeOnlyWholeRecords)
{
    constexpr int ticks = 400;
    std::atomic<bool> done = false;
    std::thread producer(
        [&]
        {
            for (int i = 0; i < ticks; ++i)
            {
                handles.emplace_back();
                tick_events.create_geometry(handles.back());
                state->logic().publish_frame(static_cast<std::uint64_t>(i + 1) * 1000, &tick_events,
                                             std::make_unique<counted_lists>(live_lists));
            }
            done = true;
        });
    while (!done)
        state->render_view(game_events);
    producer.join();
    state->render_view(game_events);
    EXPECT_EQ(made(), ticks) << "every create ran once";
    EXPECT_EQ(state->logic().frames().current_frame()->frame_counter, static_cast<std::uint64_t>(ticks));
    for (std::size_t i = 1; i < presentation->drawn.size(); ++i)
        EXPECT_LE(presentation->drawn[i - 1], presentation->drawn[i]);
}

} // namespace
