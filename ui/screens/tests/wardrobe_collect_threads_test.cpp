// The wardrobe's view on its two threads: the tick thread runs the wardrobe state's frame step and
// tick (which collects the view) and, as the client's tick did while the wardrobe showed, the game
// view's collection over the same scene, while the render thread draws the presentation over and
// over. Drawing reads only the queue handed over, so the scene is read and written by the tick
// thread alone. Run under ThreadSanitizer (label "tsan").

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/states/running/c_game_state_character_editor.h"
#include "game/states/running/c_game_state_simulation.h"
#include "render/collector/render_collect_context.h"
#include "render/pipeline/view_culling.h"
#include "render/states/c_simulation_frame_queue.h"
#include "render/states/simulation_frame_collect.h"
#include "ui/screens/c_wardrobe_presentation.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// A character on the turntable that walks one metre along x each tick.
class walking_turntable_world final : public c_character_editor_world
{
public:
    c_character_visual_data* local_character_look() override { return &m_look; }
    void reload_meshes(std::uint32_t) override {}
    void set_editor_pose(bool) override {}
    character_editor_pivot place_on_turntable(float) override
    {
        character_editor_pivot pivot;
        pivot.position = {static_cast<double>(m_steps), 0.0, 1000.0};
        pivot.capsule_height = 1.8f;
        pivot.capsule_radius = 0.3f;
        return pivot;
    }
    void simulate_character() override { ++m_steps; }
    void store_local_look(const c_character_visual_data&) override {}
    void restore_large_item_slot() override {}
    void hold_environment_audio() override {}

private:
    c_character_visual_data m_look;
    int m_steps = 0;
};

class WardrobeCollectThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        logic_world = std::make_unique<c_logic_scene_world>(*scene, nullptr);
        c_simulation_state_parts simulation_parts;
        simulation_parts.logic_world = logic_world.get();
        simulation_parts.role = logic_role{false, false};
        simulation_parts.saves = &saves;
        simulation =
            std::make_unique<c_game_state_simulation>(&state_events, nullptr, std::move(simulation_parts));

        auto owned = std::make_unique<c_wardrobe_presentation>(nullptr, nullptr);
        presentation = owned.get();
        c_character_editor_state_parts parts;
        parts.dedicated_server = false;
        parts.presentation = std::move(owned);
        parts.world = std::make_unique<walking_turntable_world>();
        wardrobe = std::make_unique<c_game_state_character_editor>(&state_events, nullptr, std::move(parts));
        wardrobe->build(nullptr, nullptr, nullptr, scene.get(), logic_events);
        wardrobe->on_enter(nullptr, nullptr, state_switch);
    }
    void TearDown() override
    {
        wardrobe->on_leave(nullptr, nullptr, state_switch);
        wardrobe->release(nullptr, nullptr);
        wardrobe.reset();
        simulation.reset();
        scene->release(tick_events, c_scene_build_settings{});
        tick_events.execute_all(resources);
        logic_world.reset();
        scene.reset();
    }

    vx_resource_manager resources;
    c_resource_manager_deferred tick_events;
    c_resource_manager_deferred state_events;
    game_to_logic_queue game_events;
    logic_to_game_queue logic_events;
    game_state_switch state_switch;
    c_save_supervisor saves;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_logic_scene_world> logic_world;
    std::unique_ptr<c_game_state_simulation> simulation;
    std::unique_ptr<c_game_state_character_editor> wardrobe;
    c_wardrobe_presentation* presentation = nullptr;
};

TEST_F(WardrobeCollectThreads, TheTickCollectsTheWardrobeWhileTheRenderDrawsTheLastView)
{
    constexpr int ticks = 200;
    // The frame step places the camera, then the tick walks the character on and collects.
    const auto tick = [&]
    {
        wardrobe->update_frame(nullptr, nullptr, state_switch);
        wardrobe->update_tick(nullptr, nullptr, state_switch, game_events, logic_events);
        c_simulation_frame_queue lists;
        simulation_frame_collect(lists, *scene, simulation->logic(), nullptr, &tick_events);
    };
    tick();
    std::vector<vx_vec3d> eyes;
    presentation->draw();
    eyes.push_back(presentation->view().camera().transform.translation());
    std::atomic<bool> done = false;
    std::thread ticking(
        [&]
        {
            for (int i = 1; i < ticks; ++i)
                tick();
            done = true;
        });
    while (!done)
    {
        presentation->draw();
        eyes.push_back(presentation->view().camera().transform.translation());
    }
    ticking.join();
    presentation->draw();
    eyes.push_back(presentation->view().camera().transform.translation());

    // Every drawn view is one tick's whole queue: the camera on the character of that tick, its
    // origin and the wardrobe's flags.
    const c_render_queue& queue = presentation->view().queue();
    EXPECT_EQ(queue.view_flags, view_flag_character_view | view_flag_own_character);
    vx_vec3d expected_origin;
    render_origin_from_position(expected_origin, eyes.back());
    vx_vec3d origin;
    EXPECT_EQ(queue.get_origin(origin), expected_origin);
    const vx_vec3 offset = c_game_state_character_editor::body_offset;
    EXPECT_NEAR(eyes.back().x, static_cast<double>(ticks - 1) + offset.x, 1e-9) << "the last tick is drawn";
    for (std::size_t i = 0; i < eyes.size(); ++i)
    {
        SCOPED_TRACE(i);
        if (i > 0)
        {
            EXPECT_LE(eyes[i - 1].x, eyes[i].x) << "a view drawn is never older than the one before";
        }
        EXPECT_NEAR(eyes[i].z, 1000.0 + offset.z, 1e-9);
    }
}

} // namespace
