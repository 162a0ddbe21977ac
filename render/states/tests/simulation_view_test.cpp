// The game view's frame without GL: the drawing steps in their order with what each gets, the debug
// steps only under F2, the map branch with the full-screen map, the interpolation factor, the
// below-reference flag and the nested view's test; the game view's collection inputs; and the world
// labels' placement.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/states/c_game_render_assets.h"
#include "game/states/running/c_game_state_simulation.h"
#include "game/states/running/world_label_placement.h"
#include "render/states/c_simulation_frame_queue.h"
#include "render/states/c_simulation_view.h"
#include "render/states/simulation_frame_collect.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Records each step by name, with the values that matter.
class recording_steps final : public c_simulation_view_steps
{
public:
    [[nodiscard]] float aspect() const override { return 2.0f; }
    // A test picks the moment of drawing through `now`. Left at 0, it lies before the fixture's
    // tick start of 1'000'000 ns, where the interpolation factor is clamped to 0.
    [[nodiscard]] std::uint64_t now_ns() const override { return now; }
    void prepare(bool ocean) override { calls.push_back(ocean ? "prepare ocean" : "prepare"); }
    void collect(c_logic_frame_record&, const vx_camera_perspective&) override
    {
        calls.emplace_back("collect");
    }
    void collect_nested(frame_nested_view&, const vx_camera_perspective&) override
    {
        calls.emplace_back("collect nested");
    }
    // Just the selection reaches the list. The tests expect it to be -1 with F2 on as well as off.
    void set_pipeline_debug(std::int32_t selection, std::int32_t, std::int32_t) override
    {
        calls.push_back("pipeline debug " + std::to_string(selection));
    }
    void draw_map_markers(const vx_camera&, float) override { calls.emplace_back("map markers"); }
    void read_photo_values(frame_photo_values&) override { calls.emplace_back("photo values"); }
    // The cameras are not recorded; `second` is what tells the nested view's run from the main
    // one.
    void run_pipeline(c_logic_frame_record&, const vx_camera_perspective&, const vx_camera_perspective&,
                      const vx_camera_perspective&, bool second) override
    {
        calls.emplace_back(second ? "pipeline second" : "pipeline main");
    }
    void create_screen_batch() override { calls.emplace_back("screen batch"); }
    void draw_in_world_screens(c_logic_frame_record&) override { calls.emplace_back("screens"); }
    void end_world_state() override { calls.emplace_back("world state off"); }
    void draw_scene_debug(const vx_camera&, std::uint32_t, std::uint32_t) override
    {
        calls.emplace_back("scene debug");
    }
    // The flag picks the recorded name, so a test can tell the two forms of this step apart.
    void draw_physics_debug(const vx_camera&, bool static_objects) override
    {
        calls.emplace_back(static_objects ? "physics static" : "physics");
    }
    void begin_overlay() override { calls.emplace_back("overlay"); }
    void draw_map(bool debug, std::uint32_t) override { calls.emplace_back(debug ? "map debug" : "map"); }
    void draw_map_ui() override { calls.emplace_back("map ui"); }
    void show_labels(bool, bool) override { calls.emplace_back("labels"); }
    void draw_hud(c_logic_frame_record&, const vx_camera&, float, bool) override
    {
        calls.emplace_back("hud");
    }
    void place_label(world_popup&) override { calls.emplace_back("world label"); }
    void draw_dev_ui() override { calls.emplace_back("dev ui"); }

    // Nothing in this class empties the list, so it grows over successive draws; a test that wants
    // to look at one later frame alone clears it first.
    std::vector<std::string> calls;
    std::uint64_t now = 0;
};

using calls = std::vector<std::string>;

// Members are destroyed in reverse order of declaration, so the view goes before the steps it was
// built on, and the state before the logic world and the save supervisor it was given pointers to.
// Keep that order when adding a member.
class SimulationView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The logic world is built on the scene and the state on the logic world, which fixes the
        // order of these three.
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        logic_world = std::make_unique<c_logic_scene_world>(*scene, nullptr);
        c_simulation_state_parts parts;
        parts.logic_world = logic_world.get();
        parts.role = logic_role{false, false};
        parts.saves = &saves;
        state = std::make_unique<c_game_state_simulation>(&deferred, nullptr, std::move(parts));
        // The tick runs from 1 ms to 17 ms on the clock of `now_ns`, so its middle is at 9 ms.
        record.tick_start_ns = 1'000'000;
        record.tick_duration_ns = 16'000'000;
    }

    c_resource_manager_deferred deferred;
    c_save_supervisor saves;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_logic_scene_world> logic_world;
    std::unique_ptr<c_game_state_simulation> state;
    c_logic_frame_record record;
    recording_steps steps;
    c_simulation_view view{steps};
    game_to_logic_queue events;
};

TEST_F(SimulationView, AFrameRunsItsStepsInOrderAndTheDebugStepsOnlyUnderFTwo)
{
    // One popup accounts for the single "world label" entry expected in each of the two full
    // lists.
    state->world_labels.push_back(vx_make_owned<world_popup>());
    view.draw(*state, record, events);
    // The whole list is compared, so a step that is added, dropped or moved fails the test. The
    // screen batch appears here because this is the view's first frame.
    const calls plain = {"prepare",      "collect", "pipeline debug -1", "map markers", "pipeline main",
                         "screen batch", "screens", "world state off",   "overlay",     "map ui",
                         "labels",       "hud",     "world label",       "dev ui"};
    EXPECT_EQ(steps.calls, plain);
    // The draw must leave at least one event in the queue; the content of that event is not looked
    // at.
    vx_owned_ptr<c_event_game_to_logic> status;
    EXPECT_TRUE(events.pop(status)) << "the camera reported its status";

    // The second frame makes no screen batch; F2 with the physics layers adds the debug steps.
    steps.calls.clear();
    state->vehicle_debug_mode = 1;
    // With this flag the physics step is expected in its form with static objects; the value 0x10
    // used further down brings no physics step at all.
    state->debug_view_flags = 0x2000;
    state->ocean_render_enabled = true;
    view.draw(*state, record, events);
    // Both debug steps come after the world state is switched off and before the overlay begins.
    // The remaining order is that of the first frame, less the screen batch.
    const calls debug = {"prepare ocean",
                         "collect",
                         "pipeline debug -1",
                         "map markers",
                         "pipeline main",
                         "screens",
                         "world state off",
                         "scene debug",
                         "physics static",
                         "overlay",
                         "map ui",
                         "labels",
                         "hud",
                         "world label",
                         "dev ui"};
    EXPECT_EQ(steps.calls, debug);

    // F2 without a physics layer draws the world's layers only.
    steps.calls.clear();
    // The same view draws a third time with F2 still on, so the flags alone account for the
    // missing physics steps. Counts are enough here, as the order was checked above.
    state->debug_view_flags = 0x10;
    view.draw(*state, record, events);
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "scene debug"), 1);
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "physics"), 0);
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "physics static"), 0);
}

TEST_F(SimulationView, TheFullScreenMapReplacesTheWorldAndTheHud)
{
    record.map_open = true;
    state->vehicle_debug_mode = 1;
    view.draw(*state, record, events);
    // Collection still runs, while the marker, pipeline, screen and HUD steps are gone, and so is
    // the screen batch although this is a first frame. With F2 on, the scene debug step is present
    // and the map step gets its debug flag.
    const calls map = {"prepare",     "collect", "pipeline debug -1", "world state off",
                       "scene debug", "overlay", "map debug",         "map ui",
                       "labels",      "dev ui"};
    EXPECT_EQ(steps.calls, map);
    // In photo mode neither map step runs, and the photo panel's values are read.
    steps.calls.clear();
    // The map and the debug mode are switched back off first, so that photo mode is what sets this
    // frame apart from an ordinary one.
    record.map_open = false;
    state->vehicle_debug_mode = 0;
    state->photo_mode_active = true;
    view.draw(*state, record, events);
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "photo values"), 1);
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "map ui"), 0);
}

TEST_F(SimulationView, TheFactorIsClampedAndOneUnderThePhysicsView)
{
    struct factor_case
    {
        std::uint64_t start;
        std::uint64_t duration;
        std::uint64_t now;
        bool physics;
        float expected;
    };
    // The factor is (now - start) / duration held to 0..1: (1500 - 1000) / 1000 is 0.5, and 9000
    // would give 8 and becomes 1. A time before the start must give 0, although the unsigned
    // difference 500 - 1000 would wrap to a huge value. A duration of 0 gives 1, and the physics
    // view gives 1 where 1200 would otherwise give 0.2.
    const factor_case cases[] = {
        {1000, 1000, 1500, false, 0.5f}, {1000, 1000, 500, false, 0.0f},  {1000, 1000, 9000, false, 1.0f},
        {1000, 0, 1001, false, 1.0f},    {1000, 1000, 1000, false, 0.0f}, {1000, 1000, 1200, true, 1.0f},
    };
    for (const factor_case& c : cases)
    {
        c_logic_frame_record r;
        r.tick_start_ns = c.start;
        r.tick_duration_ns = c.duration;
        EXPECT_FLOAT_EQ(c_simulation_view::interpolation_factor(r, c.now, c.physics), c.expected)
            << c.start << " + " << c.duration << " at " << c.now;
    }
    // Stored in the record; the camera below the interpolated reference sets the flag.
    steps.now = record.tick_start_ns + record.tick_duration_ns / 2;
    // Halfway through the tick, the reference between -2 and 2 interpolates to 0, exactly the
    // camera's height. The expected flag shows that equality counts as below.
    record.reference_height_previous = -2.0f;
    record.reference_height = 2.0f;
    view.draw(*state, record, events);
    EXPECT_FLOAT_EQ(record.interpolation, 0.5f);
    EXPECT_TRUE(record.below_reference) << "the camera at 0 is at the reference 0";
    // Cleared by hand, so that a true value left by the previous draw cannot be mistaken for a new
    // one. The reference now interpolates to -3, which is under the camera at 0.
    record.below_reference = false;
    record.reference_height_previous = -4.0f;
    record.reference_height = -2.0f;
    view.draw(*state, record, events);
    EXPECT_FALSE(record.below_reference);
}

TEST_F(SimulationView, TheNestedViewIsDrawnOnlyWhenEnabledAndSeen)
{
    // The nested view owns a record of its own, separate from the outer one; both have to exist
    // before the draw for its steps to have something to work on.
    record.nested_view = std::make_unique<frame_nested_view>();
    record.nested_view->record = std::make_unique<c_logic_frame_record>();
    record.nested_view->enabled = true;
    // In front of the camera (it looks along +z).
    record.nested_view->bounds = vx_aabbd({-1, -1, 9}, {1, 1, 11});
    view.draw(*state, record, events);
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "collect nested"), 1);
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "pipeline second"), 1);
    // The nested record gets a full factor of 1, even though `steps.now` is 0 here and lies before
    // the outer record's tick start.
    EXPECT_EQ(record.nested_view->record->interpolation, 1.0f);
    // Behind it, or not enabled: not drawn.
    for (const bool behind : {true, false})
    {
        // Each turn breaks one condition and keeps the other: first an enabled view whose box lies
        // at z -11 to -9, then a disabled view whose box is back in front. Either one must be
        // enough to stop the second pipeline run.
        steps.calls.clear();
        record.nested_view->bounds =
            behind ? vx_aabbd({-1, -1, -11}, {1, 1, -9}) : vx_aabbd({-1, -1, 9}, {1, 1, 11});
        record.nested_view->enabled = !behind ? false : true;
        view.draw(*state, record, events);
        EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "pipeline second"), 0) << behind;
    }
}

// The game view hands the collector the asset set's movable models: a live crate in front of the
// camera reaches the queue with the asset set's crate model, and draws nothing without the set.
TEST_F(SimulationView, TheGameViewDrawsMovablesWithTheAssetSetsModels)
{
    // Lives on the stack and is lent to the mesh by plain pointer, so it is declared before the
    // asset set that will hold the mesh and is taken out again at the end of the test.
    c_resource_object_geometry geometry;
    c_game_render_assets assets;
    auto* mesh = new c_resource_mesh(vx_string("crate"));
    mesh->parts.set_count(1);
    mesh->parts.at(0).geometry.object = &geometry;
    // The slot takes over the mesh, while the raw pointer stays usable for as long as the slot
    // keeps it. The slot's index is the movable type, the same value that the crate object carries
    // below.
    assets.meshes_movables[movable_object_type_crate].reset_new(mesh);

    c_object_record crate;
    auto* movable = new c_scene_object_movable();
    movable->type = movable_object_type_crate;
    movable->transform.set_translation({0.0, 0.0, 10.0});
    // The record takes over the movable, so the test does not delete it.
    crate.live_object.reset(movable);
    crate.type = dynamic_object_type_crate;
    crate.state = 4;
    scene->objects.add_live(crate);

    render_placement_preview placement;
    const render_collect_inputs inputs = simulation_collect_inputs(state->logic(), &assets, placement);
    // Equal data pointers show that the inputs refer to the asset set's own table and not to a
    // copy, so the set must outlive their use.
    EXPECT_EQ(inputs.movable_models.data(), assets.meshes_movables.data());
    EXPECT_EQ(inputs.movable_models.size(), std::size_t{movable_object_type_count});
    // Without an asset set the span of models is empty, which is a valid input and not an error.
    EXPECT_TRUE(simulation_collect_inputs(state->logic(), nullptr, placement).movable_models.empty());

    for (const bool with_assets : {true, false})
    {
        SCOPED_TRACE(with_assets);
        // A fresh queue for each turn, so that the crate collected with the assets cannot be
        // counted again in the turn without them.
        c_simulation_frame_queue lists;
        simulation_frame_collect(lists, *scene, state->logic(), with_assets ? &assets : nullptr, nullptr);
        // An assertion and not an expectation, because the element read below exists only if the
        // count is right.
        ASSERT_EQ(lists.queue.opaque_meshes_late.size(), with_assets ? 1u : 0u);
        if (with_assets)
            EXPECT_EQ(lists.queue.opaque_meshes_late.at(0).transform.translation(),
                      (vx_vec3{0.0f, 0.0f, 10.0f}));
    }
    // The crate record is a local of this test, while the scene belongs to the fixture and
    // outlives it, so the record has to leave the scene's live objects before it is destroyed.
    scene->objects.remove_live(crate);
    // Takes the stack geometry back out before the asset set, which still holds the mesh, is
    // destroyed.
    mesh->parts.at(0).geometry.object = nullptr;
}

TEST(WorldLabels, AtTheMaximumDistanceHiddenAndBehindTheCameraAtTheEdge)
{
    vx_camera_perspective camera;
    camera.near_plane = 0.025f;
    camera.far_plane = 20100.0f;
    camera.update(1.0f);
    struct label_case
    {
        const char* name;
        vx_vec3d position;
        float max_distance;
        bool visible;
        bool at_edge;
    };
    // The first three labels stand 10 m from the camera: a limit of 10.5 shows them, while 10.0
    // and 9.0 hide them, so the distance has to be strictly less than the limit. The label behind
    // the camera is also 10 m away but has a limit of 0 and stays visible, so 0 means no limit.
    const label_case cases[] = {
        {"ahead, nearer than its distance", {0, 0, 10}, 10.5f, true, false},
        {"exactly at its distance", {0, 0, 10}, 10.0f, false, false},
        {"beyond it", {0, 0, 10}, 9.0f, false, false},
        {"behind the camera", {0, 0, -10}, 0.0f, true, true},
        {"on the camera", {0, 0, 0}, 0.0f, true, false},
    };
    for (const label_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        world_popup popup;
        popup.shown = true;
        popup.in_world = true;
        popup.position = c.position;
        popup.render_distance = c.max_distance;
        place_world_popup(popup, nullptr, camera, 1.0f);
        EXPECT_EQ(popup.visible, c.visible);
        // Matters most for the label on the camera itself, where a perspective divide by a depth
        // of 0 would give infinity or NaN.
        EXPECT_TRUE(std::isfinite(popup.screen.x) && std::isfinite(popup.screen.y));
        // The larger of the two magnitudes measures how far out the label sits towards a square
        // border. A label pinned to any side of the square reads 0.9, whichever axis it left by.
        const float edge = std::fmax(std::fabs(popup.screen.x), std::fabs(popup.screen.y));
        if (c.at_edge)
            EXPECT_NEAR(edge, 0.9f, 1e-5f);
        else
            EXPECT_LT(edge, 0.9f);
    }
    // A screen label keeps its place, corrected for the aspect.
    world_popup screen;
    screen.shown = true;
    // A screen label takes its screen y from the third component, not the second: 0.25 is what
    // comes out as y below.
    screen.position = {0.5, 0.0, 0.25};
    // At aspect 2 the width is stretched: x becomes 0.5 * 2 = 1.0 and y stays 0.25. At aspect 0.5
    // the height is stretched instead: x stays 0.5 and y becomes 0.25 / 0.5 = 0.5.
    place_world_popup(screen, nullptr, camera, 2.0f);
    EXPECT_FLOAT_EQ(screen.screen.x, 1.0f);
    EXPECT_FLOAT_EQ(screen.screen.y, 0.25f);
    place_world_popup(screen, nullptr, camera, 0.5f);
    EXPECT_FLOAT_EQ(screen.screen.x, 0.5f);
    EXPECT_FLOAT_EQ(screen.screen.y, 0.5f);
}

TEST(WorldLabels, AnAnchorFollowsItsObjectFoundByIdAndStaysWhenUnknown)
{
    c_scene scene(c_scene::without_workers);
    vx_mat4d transform;
    transform.set_translation({100.0, 0.0, 0.0});
    const c_object_record& record =
        scene.objects.create_object_record(transform, static_cast<e_dynamic_object_type>(2));
    world_popup popup;
    popup.position = {1.0, 2.0, 3.0};
    // The label's position then counts as an offset from the object: 100 + 1 gives 101.
    popup.parent_object = static_cast<std::int32_t>(record.id);
    EXPECT_EQ(world_popup_anchor(popup, &scene).x, 101.0);
    // The scene holds a single record, so this id matches nothing and the label's own x of 1 is
    // used unchanged.
    popup.parent_object = static_cast<std::int32_t>(record.id + 50);
    EXPECT_EQ(world_popup_anchor(popup, &scene).x, 1.0);
}

// A vehicle anchor is the loaded vehicle's place (state 5 with bodies) before its registry
// record's stored transform, and either comes before an object of the label.
TEST(WorldLabels, AVehicleAnchorIsTheLoadedVehicleBeforeItsRegistryRecord)
{
    c_scene scene(c_scene::without_workers);
    vx_mat4d stored;
    stored.set_translation({-300.0, 0.0, 0.0});
    const std::uint32_t id = scene.vehicle_registry.add_record(stored).id;
    vx_mat4d at_object;
    at_object.set_translation({100.0, 0.0, 0.0});
    world_popup popup;
    // The offset of 1 in x is added to whichever anchor wins, so the result names its source: -299
    // for the registry at -300, 51 for the loaded vehicle at 50, and 101 for the object at 100,
    // which must not appear here.
    popup.position = {1.0, 2.0, 3.0};
    popup.parent_vehicle = static_cast<std::int32_t>(id);
    popup.parent_object = static_cast<std::int32_t>(
        scene.objects.create_object_record(at_object, static_cast<e_dynamic_object_type>(2)).id);
    EXPECT_EQ(world_popup_anchor(popup, &scene).x, -299.0);

    vehicle_local_entry* entry = add_ready_vehicle(scene.vehicles, id, {50.0, 0.0, 0.0});
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(world_popup_anchor(popup, &scene).x, 51.0);
    // Unloading, it is where the registry last stored it.
    entry->state = vehicle_state_unloading;
    EXPECT_EQ(world_popup_anchor(popup, &scene).x, -299.0);
    // The vehicles are taken down while the scene's physics, which the call needs, is still alive.
    scene.vehicles.remove_all(scene.physics);
}

} // namespace
