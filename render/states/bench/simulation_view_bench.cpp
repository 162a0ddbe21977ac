// One game-view frame's CPU work outside GL: the tick's record left pending and taken over, the
// camera's update, views and status, and 64 world labels placed (anchored ones projected, every
// one with its object looked up), the drawing steps themselves doing nothing. Reports the share of
// the 16.7 ms frame (goal: at most 1 %) and the heap allocations per frame (goal: none).
//
// Measured (bench preset, this machine at a load average of about 15 on its 8 cores): 4.0 to 4.8 us
// a frame, 0.024 to 0.027 % of the frame. 3 allocations a frame remain: the tick's new record (the
// producer hands whole records over, one per tick) and the camera's status event (allocated by
// its raiser, as every game-to-logic event is); the goal of none is not met.

#include "bench_allocation_counter.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/states/running/c_game_state_simulation.h"
#include "game/states/running/world_label_placement.h"
#include "render/states/c_simulation_view.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

class label_steps final : public c_simulation_view_steps
{
public:
    [[nodiscard]] float aspect() const override { return 16.0f / 9.0f; }
    [[nodiscard]] std::uint64_t now_ns() const override { return now; }
    void prepare(bool) override {}
    void collect(c_logic_frame_record&, const vx_camera_perspective&) override {}
    void collect_nested(frame_nested_view&, const vx_camera_perspective&) override {}
    void set_pipeline_debug(std::int32_t, std::int32_t, std::int32_t) override {}
    void draw_map_markers(const vx_camera&, float) override {}
    void read_photo_values(frame_photo_values&) override {}
    void run_pipeline(c_logic_frame_record&, const vx_camera_perspective&, const vx_camera_perspective&,
                      const vx_camera_perspective&, bool) override
    {
    }
    void create_screen_batch() override {}
    void draw_in_world_screens(c_logic_frame_record&) override {}
    void end_world_state() override {}
    void draw_scene_debug(const vx_camera&, std::uint32_t, std::uint32_t) override {}
    void draw_physics_debug(const vx_camera&, bool) override {}
    void begin_overlay() override {}
    void draw_map(bool, std::uint32_t) override {}
    void draw_map_ui() override {}
    void show_labels(bool, bool) override {}
    void draw_hud(c_logic_frame_record&, const vx_camera&, float, bool) override {}
    void place_label(world_popup& popup) override
    {
        place_world_popup(popup, scene, state->view_camera.view, aspect());
    }
    void draw_dev_ui() override {}

    std::uint64_t now = 0;
    c_scene* scene = nullptr;
    c_game_state_simulation* state = nullptr;
};

class view_presentation final : public c_state_presentation
{
public:
    void build(vx_platform*, vx_render_context*, c_application_data*, c_scene*) override {}
    void update() override {}
    void render(vx_render_context*) override {}
    void on_leave() override {}
    void release(vx_platform*, c_application_data*) override {}
    [[nodiscard]] bool takes_frames() const override { return true; }
    void draw_frame(c_game_state_simulation& state, c_logic_frame_record& record,
                    game_to_logic_queue& events) override
    {
        view.draw(state, record, events);
    }

    label_steps steps;
    c_simulation_view view{steps};
};

void BM_SimulationViewFrame(benchmark::State& bench)
{
    c_scene scene(c_scene::without_workers);
    c_logic_scene_world logic_world(scene, nullptr);
    c_save_supervisor saves;
    c_resource_manager_deferred deferred;
    c_simulation_state_parts parts;
    parts.logic_world = &logic_world;
    parts.role = logic_role{false, false};
    parts.saves = &saves;
    auto owned = std::make_unique<view_presentation>();
    view_presentation& presentation = *owned;
    parts.presentation = std::move(owned);
    c_game_state_simulation state(&deferred, nullptr, std::move(parts));
    state.frame_sleep = [](std::uint32_t) {};
    presentation.steps.scene = &scene;
    presentation.steps.state = &state;
    for (int i = 0; i < 64; ++i)
    {
        vx_mat4d transform;
        transform.set_translation({static_cast<double>(i * 3), 1.0, 20.0 + i});
        const c_object_record& record =
            scene.objects.create_object_record(transform, static_cast<e_dynamic_object_type>(2));
        auto popup = vx_make_owned<world_popup>();
        popup->shown = true;
        popup->in_world = true;
        popup->position = {0.0, 2.0, 0.0};
        popup->parent_object = static_cast<std::int32_t>(record.id);
        popup->render_distance = i % 2 == 0 ? 0.0f : 500.0f;
        state.world_labels.push_back(std::move(popup));
    }
    game_to_logic_queue events;
    std::uint64_t now = 1'000'000'000;
    std::uint64_t allocations = 0;
    std::uint64_t frames = 0;
    for (auto _ : bench)
    {
        now += 16'666'667;
        presentation.steps.now = now + 8'000'000;
        const std::uint64_t before = bench_allocation_count();
        state.logic().presentation().view().view_transform.set_translation(
            {static_cast<double>(frames % 100), 2.0, 0.0});
        state.logic().publish_frame(now, nullptr, nullptr);
        state.render_view(events);
        vx_owned_ptr<c_event_game_to_logic> event;
        while (events.pop(event))
            event = {};
        allocations += bench_allocation_count() - before;
        ++frames;
    }
    bench.counters["share_of_16.7ms_%"] =
        benchmark::Counter(static_cast<double>(frames) * 16.7e-3 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_SimulationViewFrame);

} // namespace
