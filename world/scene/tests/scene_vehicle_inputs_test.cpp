// What the scene hands its vehicles: the weather's wind, the ocean and the oil map to the body
// tasks and body ticks, the rail graph to the bogie step, and, on clients, the interpolation
// after the world tick; and hulls of our own floating through the scene's own vehicle steps
// (run under ThreadSanitizer).
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

namespace
{

// The weather's override settings, restored after each test that sets them.
class weather_settings_guard
{
public:
    // Keeps a copy of the whole settings object, so whatever a test changes while the guard lives
    // is put back, even when a failed ASSERT returns from the test early.
    weather_settings_guard() : saved(game_settings_get()) {}
    ~weather_settings_guard() { game_settings_get() = saved; }
    // A copied guard would write the saved settings back a second time, at a moment its owner did
    // not choose.
    weather_settings_guard(const weather_settings_guard&) = delete;
    weather_settings_guard& operator=(const weather_settings_guard&) = delete;

private:
    c_game_settings saved;
};

// The weather set through its overrides: no images needed.
void set_wind(c_scene_weather& weather, float direction, float strength)
{
    // These flags sit in the process-wide settings and outlive the weather object passed in, so a
    // caller holds a weather_settings_guard first.
    game_settings_get().override_weather = true;
    game_settings_get().override_wind = true;
    weather.wind_direction = direction;
    weather.wind_current = strength;
}

TEST(SceneVehicleWind, TheWeatherSampleGivesTheWindVectorKeptOutByShelters)
{
    struct wind_case
    {
        const char* name;
        float direction;
        float strength;
        vx_vec3d at;
        vx_vec3 wind;
    };
    const weather_settings_guard guard;
    c_scene_weather weather;
    // A shelter about (0, 0, 1000): inner box ±1, outer ±3.
    vx_mat4d to_zone;
    // Element 14 is the z translation, so the world point (2, 0, 1000) becomes (2, 0, 0) in the
    // zone's own space, where the boxes are given.
    to_zone.m[14] = -1000.0;
    weather.add_shelter_zone(7, {-1, -1, -1}, {1, 1, 1}, {-3, -3, -3}, {3, 3, 3}, to_zone);
    // The last row lies at x = 2 between the inner face at 1 and the outer face at 3. That is (2 -
    // 1) / (3 - 1) = 0.5 of the way out, so half of the full 40 gets through.
    const wind_case cases[] = {
        {"calm still blows a little", 0.0f, 0.0f, {1500.0, 3.0, -200.0}, {0.0f, 0.0f, 0.01f}},
        {"quarter turn at full strength",
         std::numbers::pi_v<float> / 2,
         1.0f,
         {1500.0, 3.0, -200.0},
         {-40.0f, 0.0f, 0.0f}},
        {"half turn at half strength",
         std::numbers::pi_v<float>,
         0.5f,
         {1500.0, 3.0, -200.0},
         {0.0f, 0.0f, -20.005f}},
        {"inside a shelter", 0.0f, 1.0f, {0.0, 0.0, 1000.0}, {0.0f, 0.0f, 0.0f}},
        {"half-way out of a shelter", 0.0f, 1.0f, {2.0, 0.0, 1000.0}, {0.0f, 0.0f, 20.0f}},
    };
    // Made once, before the loop changes the weather: the cases pass only if wind_at reads the
    // weather at the time of the call and not when the object was built.
    const scene_vehicle_wind wind(weather);
    for (const wind_case& c : cases)
    {
        set_wind(weather, c.direction, c.strength);
        const vx_vec3 found = wind.wind_at(c.at);
        // The float pi is not exact, so its sine leaves a tiny component where the table says 0.
        // The tolerance takes that up, while y has to be exactly 0.
        EXPECT_NEAR(found.x, c.wind.x, 1e-4f) << c.name;
        EXPECT_EQ(found.y, 0.0f) << c.name;
        EXPECT_NEAR(found.z, c.wind.z, 1e-4f) << c.name;
    }
}

// A one-block vehicle that notes what the scene hands its steps.
class input_recording_vehicle final : public c_scene_vehicle
{
public:
    // The loaded block gives the vehicle its body 0, which the fixture's add and the wind and oil
    // samples below depend on.
    input_recording_vehicle() : c_scene_vehicle(vx_mat4d())
    {
        fixture_vehicles::load_text(*this, vehicle_one_block);
    }

    // Samples wind and oil at body 0's world position, then hands on to the base class so that the
    // body's real task is still posted and takes its own wind. A missing oil map is noted as -1,
    // which stands apart from the field's initial 0.
    void post_body_tick_tasks(vx_task_poster& worker, const vehicle_tick_world& world) override
    {
        const vx_vec3d at = body_world_transform(0).translation();
        ++posts;
        wind = world.wind != nullptr ? world.wind->wind_at(at) : vx_vec3{};
        oil = world.oil_map != nullptr ? world.oil_map->get_at(at) : -1.0f;
        ocean = world.ocean;
        c_scene_vehicle::post_body_tick_tasks(worker, world);
    }
    // Notes the pointers and still runs the real body tick, so recording does not change what the
    // bodies do.
    void tick_bodies(const vehicle_body_tick_args& args) override
    {
        body_ocean = args.ocean;
        body_oil_map = args.oil_map;
        c_scene_vehicle::tick_bodies(args);
    }
    // Replaces the base step with one fixed source, whose position and strength the test looks for
    // in the layers' list. Both a null sink and an empty one are passed over.
    void publish_engine_sources(const vehicle_engine_source_sink* sink) override
    {
        if (sink != nullptr && *sink)
            (*sink)({1.0, 2.0, 3.0}, 0.5f);
    }
    // The base step is left out on purpose of the recording: the clock value is all that is kept
    // from the island world.
    void step_islands(const vehicle_island_world& world) override { clock_tick = world.clock_tick; }
    // Reads the rail graph through the interface the bogies are given. Without a graph it returns
    // early and the fields keep their initial false and 0, which the test's expectations reject.
    void step_train_bogies(const vehicle_train_step& step) override
    {
        if (step.tracks == nullptr)
            return;
        const vehicle_track_node* first = step.tracks->node(0);
        // True for a graph of exactly two nodes: indices 0 and 1 are found and index 2 gives null.
        track_nodes = first != nullptr && step.tracks->node(1) != nullptr && step.tracks->node(2) == nullptr;
        first_is_junction = first != nullptr && first->junction;
        first_edges = first != nullptr ? static_cast<std::uint32_t>(first->edges.size()) : 0u;
        std::vector<vehicle_track_segment> segments;
        // The query point is the middle of the test's edge, which runs from x = 0 to x = 10.
        step.tracks->segments_at({5.0, 0.0, 0.0}, segments);
        segments_found = static_cast<std::uint32_t>(segments.size());
    }

    // Counts the calls, so a tick that posted its body tasks twice would show.
    std::uint32_t posts = 0;
    std::uint64_t clock_tick = 0;
    vx_vec3 wind;
    float oil = 0.0f;
    const vehicle_ocean* ocean = nullptr;
    const vehicle_ocean* body_ocean = nullptr;
    vehicle_oil_map* body_oil_map = nullptr;
    bool track_nodes = false;
    bool first_is_junction = false;
    std::uint32_t first_edges = 0;
    std::uint32_t segments_found = 0;
};

class SceneVehicleInputs : public testing::Test
{
protected:
    // Each test starts with both roles set. The roles are process-wide, so they are reset first,
    // and tests that need a client reset them again and set both to false.
    void SetUp() override
    {
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene.physics.init_world();
        scene.physics.execute_events();
    }
    void TearDown() override
    {
        // The physics scene owns the boxes; the bodies only point at them.
        for (const vx_owned_ptr<vehicle_local_entry>& entry : scene.vehicles.entries)
        {
            // Waits before the pointers are cleared, so that no body task is still running on a
            // worker while its body is changed here.
            entry->vehicle->wait_body_tasks();
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
                body->physics_object = nullptr;
        }
        network_roles_reset_for_tests();
    }

    // Adds a vehicle of the given type that skips the load: it is marked ready at once and its
    // body 0 gets a box. The box's half extents of 0.125 make a 0.25 m cube, the size of one
    // block. Vehicle must have a body 0 after construction. The returned reference stays valid
    // because the move hands over ownership and leaves the object where it is.
    template <typename Vehicle>
    Vehicle& add(std::uint32_t id, const vx_vec3d& at)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = id;
        auto owned = vx_make_owned<Vehicle>();
        Vehicle& vehicle = *owned;
        scene.vehicles.add_vehicle(arguments, std::move(owned))->state = vehicle_state_ready;
        vehicle.bodies.at(0)->physics_object =
            scene.physics.create_box(at, vx_vec3(0.125f, 0.125f, 0.125f), 10.0f, 0, 0, false, true);
        scene.physics.execute_events();
        return vehicle;
    }

    c_scene scene;
};

TEST_F(SceneVehicleInputs, AVehicleSeesTheScenesWindOceanOilRailsAndClock)
{
    // Declared before set_wind, so the copy it restores is taken before the override flags go on.
    const weather_settings_guard guard;
    set_wind(scene.weather, std::numbers::pi_v<float> / 2, 0.5f);
    // The oil buffers are constructed before add_at writes into them.
    for (oil_map_buffer& buffer : scene.oil.buffers)
        buffer.construct();
    const vx_vec3d at{1500.0, 20.0, -2500.0};
    scene.oil.add_at(at, 40.0f, 7);
    const std::uint32_t a = scene.paths.add_node({0.0, 0.0, 0.0});
    const std::uint32_t b = scene.paths.add_node({10.0, 0.0, 0.0});
    scene.paths.add_edge(a, b);
    scene.paths.update_edges();
    scene.paths.nodes.at(a).junction = 1;
    input_recording_vehicle& vehicle = add<input_recording_vehicle>(4, at);
    // A value unlike the network tick of 1 below, so a step that handed the islands the wrong
    // counter would be caught.
    scene.clock.total_ticks = 4321;

    c_scene_tick_arguments arguments;
    arguments.network_tick = 1;
    c_scene_tick_state state{arguments, {}, 1, true, true};
    // Step 1 posts the body tasks and step 33 runs the container's update; the other steps of the
    // world tick are not needed for these inputs.
    scene.run_tick_step(1, state);
    scene.run_tick_step(33, state);

    EXPECT_EQ(vehicle.posts, 1u);
    // A quarter turn at half strength: 0.01 + 0.5 * 39.99 = 20.005, pointing along -x.
    EXPECT_NEAR(vehicle.wind.x, -20.005f, 1e-4f);
    EXPECT_NEAR(vehicle.wind.z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(vehicle.oil, 40.0f);
    EXPECT_EQ(vehicle.ocean, &scene.ocean);
    EXPECT_EQ(vehicle.body_ocean, &scene.ocean);
    EXPECT_EQ(vehicle.body_oil_map, &scene.oil);
    // The body's task took the same wind.
    EXPECT_NEAR(vehicle.bodies.at(0)->compartments.wind.x, -20.005f, 1e-4f);
    EXPECT_TRUE(vehicle.track_nodes);
    EXPECT_TRUE(vehicle.first_is_junction);
    EXPECT_EQ(vehicle.first_edges, 1u);
    // Both directions of the one edge.
    EXPECT_EQ(vehicle.segments_found, 2u);
    // The engine islands' sources reach the layers' list for this tick; the islands read the clock.
    ASSERT_EQ(scene.layers.tick_list.size(), 1u);
    EXPECT_EQ(scene.layers.tick_list.at(0).position, (vx_vec3d{1.0, 2.0, 3.0}));
    EXPECT_EQ(scene.layers.tick_list.at(0).strength, 0.5f);
    EXPECT_EQ(vehicle.clock_tick, 4321u);
}

// A one-block vehicle of the fixture definitions.
class block_vehicle final : public c_scene_vehicle
{
public:
    block_vehicle() : c_scene_vehicle(vx_mat4d()) { fixture_vehicles::load_text(*this, vehicle_one_block); }
};

// One interpolation step for a body whose target is at x = 12. The expected share is 1 / (length -
// ticks since the target): with length 4 and one tick gone it is 1 / 3, which puts the body at x =
// 4.
struct interpolation_case
{
    const char* name;
    bool authority;
    std::uint32_t length;
    std::int32_t target_tick;
    std::uint64_t network_tick;
    // The share of the way from the origin to the target at x = 12.
    double share;
};

// The base fixture is also used by plain TEST_F tests, so the parameter is mixed in here and not
// there.
class SceneVehicleInterpolation : public SceneVehicleInputs,
                                  public testing::WithParamInterface<interpolation_case>
{
};

TEST_P(SceneVehicleInterpolation, ClientBodiesMoveAfterTheWorldTick)
{
    const interpolation_case& test = GetParam();
    // SetUp has already set both roles, so they are cleared before the case's own are set.
    network_roles_reset_for_tests();
    set_network_roles(test.authority, test.authority);
    block_vehicle& vehicle = add<block_vehicle>(5, {0.0, 50.0, 0.0});
    c_vehicle_motion_state& motion = vehicle.bodies.at(0)->motion;
    // Two syncs: the first places the body, the second is its target.
    motion.set_target_transform(test.target_tick, vx_mat4d());
    vx_mat4d target;
    target.set_translation({12.0, 0.0, 0.0});
    motion.set_target_transform(test.target_tick, target);
    // Set after the syncs, so the case's length is the one in force when the step runs.
    motion.interpolation_length = test.length;
    // One call makes one interpolation step, starting from the origin where the first sync placed
    // the body.
    scene.prepare_physics_step(test.network_tick);
    EXPECT_NEAR(motion.smoothed_transform.translation().x, 12.0 * test.share, 1e-9);
}

// With all 4 ticks gone nothing remains to divide by and the body lands on its target. A target 10
// ticks ahead counts as 0 gone, giving 1 / 4. In the wrapped case the low 32 bits of the network
// tick are 0 and the received tick is -1, so 0 - (-1) = 1 tick has gone and the share is 1 / 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneVehicleInterpolation,
    testing::Values(interpolation_case{"OneTickOfFour", false, 4, 100, 101, 1.0 / 3.0},
                    interpolation_case{"FourTicksOfFourSnap", false, 4, 100, 104, 1.0},
                    interpolation_case{"TargetAheadCountsAsNoTick", false, 4, 100, 90, 0.25},
                    // The received tick is 32 bits; the network tick has passed 2^32.
                    interpolation_case{"ReceivedTickWrapped", false, 4, -1, 0x100000000ull, 1.0 / 3.0},
                    interpolation_case{"AuthorityMovesNothing", true, 4, 100, 101, 0.0}),
    [](const testing::TestParamInfo<interpolation_case>& info) { return std::string(info.param.name); });

// No target transform is ever set here, so a client step that moved the body anyway, for instance
// towards an origin it was never sent, would change x from 3.
TEST_F(SceneVehicleInputs, ABodyWithoutATargetStaysWhereItIs)
{
    network_roles_reset_for_tests();
    set_network_roles(false, false);
    block_vehicle& vehicle = add<block_vehicle>(6, {3.0, 50.0, 0.0});
    c_vehicle_motion_state& motion = vehicle.bodies.at(0)->motion;
    motion.smoothed_transform.set_translation({3.0, 50.0, 0.0});
    scene.prepare_physics_step(10);
    EXPECT_EQ(motion.smoothed_transform.translation().x, 3.0);
}

// ---- hulls floating through the scene's vehicle steps -----------------------------------------

class kept_log final : public vx_log_output
{
public:
    // Texts are appended as they come, so an empty string means that nothing at all was logged;
    // add_hull relies on that.
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

const std::string floating_folder = std::string(MV_SOURCE_DIR) + "/vehicle/file/tests/fixtures/floating/";

class SceneVehicleFloating : public SceneVehicleInputs
{
protected:
    // Loads the definitions once for all tests of the suite: first the game's own folder, then the
    // fixtures' folder, both into the same library.
    static void SetUpTestSuite()
    {
        library = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(file_lock, vx_string(rom.c_str()));
        for (const std::string& folder : {rom, floating_folder + "definitions/"})
            library->load_all(file_lock, nullptr, {}, bank, &load_log, vx_string(folder.c_str()));
    }
    // Runs after the last test's scene is destroyed, so the definitions outlive the vehicles that
    // were read with them.
    static void TearDownTestSuite() { library.reset(); }

    // A ready one-body vehicle read from a floating fixture, its compartments built, as a box
    // over its voxels with its bottom `draught` under the still sea at x.
    c_scene_vehicle& add_hull(std::uint32_t id, const std::string& file, float mass, double x, double draught)
    {
        auto owned = vx_make_owned<c_scene_vehicle>(vx_mat4d());
        c_scene_vehicle& vehicle = *owned;
        std::ifstream in(floating_folder + file + ".xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        EXPECT_FALSE(bytes.empty()) << file;
        kept_log log;
        const vx_serialise_context context(library.get(), nullptr, 1);
        vx_archive archive(e_archive_mode::xml, false);
        // The span only points into bytes, which stays alive until the function returns and so
        // through the reading below.
        EXPECT_TRUE(archive.load_input(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        serialise_child_vehicle(context, archive, archive.root(), vehicle, &log);
        EXPECT_FALSE(vehicle.load_failed) << file;
        c_scene_vehicle_body& body = *vehicle.bodies.at(0);
        body.build_door_openings(id);
        c_vehicle_block_shape_set shapes;
        body.rebuild_compartments(shapes, id, &log);
        EXPECT_EQ(log.lines, "") << file;
        body.compute_voxel_bounds(body.voxel_bounds);
        const vx_vec3d middle = (body.voxel_bounds.min + body.voxel_bounds.max) * 0.5;
        // The box is symmetric about its own centre, so the centre of mass is put at the middle of
        // the voxel bounds to make the two line up.
        body.centre_of_mass = vx_vec3_from_vec3d(middle);
        const vx_vec3d half = (body.voxel_bounds.max - body.voxel_bounds.min) * 0.5;
        // A centre at half.y - draught puts the bottom at -draught: for a draught of 0.23 the
        // underside starts at y = -0.23, with the still sea at 0.
        body.physics_object = scene.physics.create_box(vx_vec3d(x, half.y - draught, 0.0),
                                                       vx_vec3_from_vec3d(half), mass, 0, 0, false, true);
        scene.physics.execute_events();
        vehicle_add_arguments arguments;
        arguments.vehicle_id = id;
        scene.vehicles.add_vehicle(arguments, std::move(owned))->state = vehicle_state_ready;
        return vehicle;
    }

    // Static because the suite's set-up is a static function and fills these before any fixture
    // object exists.
    static inline vx_fair_mutex file_lock;
    static inline c_sound_bank bank;
    static inline kept_log load_log;
    static inline std::unique_ptr<c_component_definition_library> library;
};

// The draughts follow from mass / (36 * 100), that is 100 kg carried for each cubic metre
// displaced: 900 / 3600 = 0.25 and 1000 / 3600 = 0.2778.
TEST_F(SceneVehicleFloating, HullsFloatThroughTheScenesVehicleSteps)
{
    // 6 x 6 m footprints: 900 kg wants 0.25 m, 1000 kg wants 0.2778 m.
    const double draughts[] = {0.25, 10.0 / 36.0};
    // The hulls start 0.02 and 0.03 m higher than they should rest, so they have to settle. With
    // centres 20 m apart and 6 m footprints, 14 m of water lies between them.
    c_scene_vehicle* hulls[] = {&add_hull(11, "box_hull", 900.0f, 60.0, 0.23),
                                &add_hull(12, "raft", 1000.0f, 80.0, 10.0 / 36.0 - 0.03)};
    c_scene_tick_arguments arguments;
    bool finite = true;
    for (std::uint64_t tick = 1; tick <= 600; ++tick)
    {
        arguments.network_tick = tick;
        c_scene_tick_state state{arguments, {}, 1, true, true};
        // The body tasks at the start of the world tick, the container's update at its end.
        scene.run_tick_step(1, state);
        scene.run_tick_step(33, state);
        // Physics runs after the vehicle steps, and its results are applied before the next tick's
        // body tasks are posted.
        scene.physics.tick_synchronous(nullptr, 60, true);
        scene.apply_physics_results();
        // The flag stays false once any tick gives a height that is not finite, so a failure
        // part-way is still reported after the loop.
        for (const c_scene_vehicle* hull : hulls)
            finite = finite && std::isfinite(hull->transform.translation().y);
    }
    EXPECT_TRUE(finite);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const c_scene_vehicle_body& body = *hulls[i]->bodies.at(0);
        const double half = (body.voxel_bounds.max.y - body.voxel_bounds.min.y) * 0.5;
        // The box stands about the centre of mass; the vehicle origin lies that far below it.
        const double centre = hulls[i]->body_world_transform(0).translation().y;
        EXPECT_NEAR(half - centre, draughts[i], 0.03) << i;
        // The right depth alone could be a hull passing through it while bobbing; a vertical speed
        // near 0 shows that it has come to rest.
        EXPECT_LT(std::fabs(body.physics_object->linear_velocity.y), 0.01f) << i;
        // One count for each of the 600 ticks: no tick was skipped and none was counted twice.
        EXPECT_EQ(hulls[i]->tick_count, 600u) << i;
        EXPECT_FALSE(body.compartments.is_in_flight()) << i;
    }
}

} // namespace
