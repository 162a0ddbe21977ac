// The game view's collection on its two threads: the producer collects frame N into a fresh
// record's queue at the end of each tick while the render takes frame N-1's handed-over record,
// runs its uploads and reads its queue as the drawing does on the CPU (the camera, the frame
// camera, the culling and the entries). Run under ThreadSanitizer (label "tsan").

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/states/running/c_game_state_simulation.h"
#include "render/pipeline/view_culling.h"
#include "render/states/c_simulation_frame_queue.h"
#include "render/states/simulation_frame_collect.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// What the render read of each record it drew.
struct drawn_frame
{
    std::uint64_t counter = 0;
    bool collected = false;
    std::uint32_t view_flags = 0;
    vx_vec3d eye;
};

// The render's side: the record's queue read as the GL view reads it before drawing.
class reading_presentation final : public c_state_presentation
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
        drawn_frame frame;
        frame.counter = record.frame_counter;
        if (auto* lists = dynamic_cast<c_simulation_frame_queue*>(record.draw_lists.get()))
        {
            c_render_queue& queue = lists->queue;
            frame.collected = lists->collected;
            frame.view_flags = queue.view_flags;
            vx_camera_perspective cull;
            cull.transform = queue.camera.transform;
            cull.field_of_view = queue.camera.field_of_view;
            cull.update(aspect);
            vx_vec3d origin;
            vx_camera_perspective frame_camera;
            render_frame_camera(frame_camera, cull, queue.get_origin(origin), aspect);
            render_cull_queue(queue, frame_camera, aspect);
            frame.eye = queue.camera.transform.translation();
        }
        drawn.push_back(frame);
    }

    static constexpr float aspect = 16.0f / 9.0f;
    std::vector<drawn_frame> drawn;
};

class SimulationFrameCollectThreads : public ::testing::Test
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
        auto owned = std::make_unique<reading_presentation>();
        presentation = owned.get();
        parts.presentation = std::move(owned);
        state = std::make_unique<c_game_state_simulation>(&state_events, nullptr, std::move(parts));
        state->gpu_resources = &resources;
        state->frame_sleep = [](std::uint32_t) {};
    }
    void TearDown() override
    {
        state.reset();
        scene->release(tick_events, c_scene_build_settings{});
        tick_events.execute_all(resources);
        logic_world.reset();
        scene.reset();
    }

    vx_resource_manager resources;
    c_resource_manager_deferred tick_events;
    c_resource_manager_deferred state_events;
    game_to_logic_queue game_events;
    c_save_supervisor saves;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_logic_scene_world> logic_world;
    std::unique_ptr<c_game_state_simulation> state;
    reading_presentation* presentation = nullptr;
};

TEST_F(SimulationFrameCollectThreads, TheTickCollectsTheNextFrameWhileTheRenderReadsTheLast)
{
    constexpr int ticks = 200;
    std::atomic<bool> done = false;
    std::thread producer(
        [&]
        {
            c_game_logic& logic = state->logic();
            for (int i = 0; i < ticks; ++i)
            {
                // The view turns and moves a little each tick, as a walking player's would.
                logic.presentation().view().view_transform.set_translation(
                    {static_cast<double>(i), 2.0, static_cast<double>(i) * 0.5});
                auto lists = std::make_unique<c_simulation_frame_queue>();
                simulation_frame_collect(*lists, *scene, logic, nullptr, &tick_events);
                logic.publish_frame(static_cast<std::uint64_t>(i + 1) * 1000, &tick_events, std::move(lists));
            }
            done = true;
        });
    while (!done)
        state->render_view(game_events);
    producer.join();
    state->render_view(game_events);

    ASSERT_FALSE(presentation->drawn.empty());
    EXPECT_EQ(presentation->drawn.back().counter, static_cast<std::uint64_t>(ticks))
        << "the last tick is drawn";
    for (std::size_t i = 0; i < presentation->drawn.size(); ++i)
    {
        const drawn_frame& frame = presentation->drawn[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(frame.collected);
        EXPECT_EQ(frame.view_flags, view_flag_world | view_flag_vehicles);
        // The record's own tick: its camera is where the view was on that tick.
        const double step = static_cast<double>(frame.counter) - 1.0;
        EXPECT_EQ(frame.eye, (vx_vec3d{step, 2.0, step * 0.5}));
        if (i > 0)
        {
            EXPECT_LE(presentation->drawn[i - 1].counter, frame.counter);
        }
    }
}

} // namespace
