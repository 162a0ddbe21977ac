// The vehicle tick on a real "vehicle_tick" worker and a real physics scene: which bodies get a
// water task, what the task reads (wind, host sea), the forces after the wait, the vehicle
// following its first body, client interpolation, and hulls of our own floating through the
// whole pipeline.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/tests/gate_task.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/vehicle_body_fire_map_steps.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/file/vehicle_state.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "vehicle/geometry/c_vehicle_face_piece_node.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class tick_kept_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

class steady_wind final : public vehicle_wind_source
{
public:
    [[nodiscard]] vx_vec3 wind_at(const vx_vec3d&) const override { return {5.0f, 0.0f, -2.0f}; }
};

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string floating_folder = std::string(MV_SOURCE_DIR) + "/vehicle/file/tests/fixtures/floating/";

class VehicleTickPipeline : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        library = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(file_lock, vx_string(rom.c_str()));
        for (const std::string& folder : {rom, floating_folder + "definitions/"})
            library->load_all(file_lock, nullptr, {}, bank, &load_log, vx_string(folder.c_str()));
    }
    static void TearDownTestSuite() { library.reset(); }

    void SetUp() override { scene.init_world(); }

    void TearDown() override
    {
        // The scene owns the physics objects; the bodies only point at them.
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
        {
            vehicle->wait_body_tasks();
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle->bodies)
                body->physics_object = nullptr;
        }
    }

    // A vehicle of `count` empty bodies (no hull, no physics object).
    c_scene_vehicle& add_empty(std::uint32_t count)
    {
        c_scene_vehicle& vehicle = *vehicles.emplace_back(std::make_unique<c_scene_vehicle>(vx_mat4d()));
        for (std::uint32_t i = 0; i < count; ++i)
            vehicle.bodies.push_back(vx_make_owned<c_scene_vehicle_body>(static_cast<std::int32_t>(i)));
        return vehicle;
    }

    vx_physics_scene_object_box* give_box(c_scene_vehicle_body& body, const vx_vec3d& at, float mass = 100.0f)
    {
        body.physics_object = scene.create_box(at, vx_vec3(1.0f, 1.0f, 1.0f), mass, 0, 0, false, true);
        return static_cast<vx_physics_scene_object_box*>(body.physics_object);
    }

    // A one-body vehicle read from a floating fixture, its compartments built, as a box over its
    // voxels with its bottom `draught` under the still sea at x.
    c_scene_vehicle& add_hull(const std::string& file, float mass, double x, double draught)
    {
        c_scene_vehicle& vehicle = *vehicles.emplace_back(std::make_unique<c_scene_vehicle>(vx_mat4d()));
        const std::string bytes = read_file(floating_folder + file + ".xml");
        EXPECT_FALSE(bytes.empty()) << file;
        tick_kept_log log;
        const vx_serialise_context context(library.get(), nullptr, 1);
        vx_archive archive(e_archive_mode::xml, false);
        EXPECT_TRUE(archive.load_input(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        serialise_child_vehicle(context, archive, archive.root(), vehicle, &log);
        EXPECT_FALSE(vehicle.load_failed) << file;
        c_scene_vehicle_body& body = *vehicle.bodies.at(0);
        body.build_door_openings(77);
        c_vehicle_block_shape_set shapes;
        body.rebuild_compartments(shapes, 77, &log);
        EXPECT_EQ(log.lines, "") << file;
        body.compute_voxel_bounds(body.voxel_bounds);
        const vx_vec3d middle = (body.voxel_bounds.min + body.voxel_bounds.max) * 0.5;
        body.centre_of_mass = vx_vec3_from_vec3d(middle);
        const vx_vec3d half = (body.voxel_bounds.max - body.voxel_bounds.min) * 0.5;
        body.physics_object = scene.create_box(vx_vec3d(x, half.y - draught, 0.0), vx_vec3_from_vec3d(half),
                                               mass, 0, 0, false, true);
        return vehicle;
    }

    // One tick in the order of the scene and the container; `fires` steps the bodies' fires.
    void run_tick(const vehicle_tick_world& world = {}, vehicle_body_fire_steps* fires = nullptr)
    {
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->post_body_tick_tasks(worker, world);
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
        {
            ++vehicle->tick_count;
            vehicle_body_tick_args args;
            args.physics_scene = &scene;
            args.fires = fires;
            vehicle->tick_bodies(args);
        }
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->apply_body_tick_results(scene, world.authority);
        scene.tick_synchronous(nullptr, 60, true);
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->update_from_physics();
    }

    static inline vx_fair_mutex file_lock;
    static inline c_sound_bank bank;
    static inline tick_kept_log load_log;
    static inline std::unique_ptr<c_component_definition_library> library;

    vx_physics_scene scene;
    vx_worker_thread worker{"vehicle_tick"};
    std::vector<std::unique_ptr<c_scene_vehicle>> vehicles;
};

TEST_F(VehicleTickPipeline, BodiesWithoutPhysicsGetNoTaskAndNoForce)
{
    c_scene_vehicle& vehicle = add_empty(2);
    run_tick();
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        EXPECT_EQ(body->tick_task, nullptr);
        EXPECT_FALSE(body->compartments.is_in_flight());
        EXPECT_EQ(body->compartments.total_force.y, 0.0f);
    }
}

TEST_F(VehicleTickPipeline, AHostedBodyGetsNoWindAndTheHostsFlatSea)
{
    c_scene_vehicle& vehicle = add_empty(2);
    c_scene_vehicle_body& free_body = *vehicle.bodies.at(0);
    c_scene_vehicle_body& hosted = *vehicle.bodies.at(1);
    give_box(free_body, {0.0, 5.0, 0.0});
    give_box(hosted, {10.0, 5.0, 0.0});
    int host_room = 0;
    hosted.host_compartment = &host_room;
    hosted.host_water_level = 3.5f;
    const steady_wind wind;
    vehicle_tick_world world;
    world.wind = &wind;
    vehicle.post_body_tick_tasks(worker, world);
    ASSERT_NE(hosted.tick_task, nullptr);
    vehicle.wait_body_tasks();
    EXPECT_EQ(free_body.compartments.wind.x, 5.0f);
    EXPECT_EQ(free_body.compartments.wind.z, -2.0f);
    EXPECT_EQ(hosted.compartments.wind.x, 0.0f);
    EXPECT_EQ(hosted.compartments.wind.z, 0.0f);
    EXPECT_TRUE(hosted.compartments.sea_grid.flat);
    EXPECT_EQ(hosted.compartments.sea_grid.min_height, 3.5f);
    EXPECT_EQ(hosted.compartments.sea_grid.max_height, 3.5f);
}

TEST_F(VehicleTickPipeline, AStaticHullGetsATaskButNoForce)
{
    // The same hull pushed 0.3 m under: the dynamic one is lifted, the static one is not.
    c_scene_vehicle& moving = add_hull("box_hull", 900.0f, 60.0, 0.55);
    c_scene_vehicle& fixed = add_hull("box_hull", 900.0f, 90.0, 0.55);
    fixed.bodies.at(0)->is_static = true;
    fixed.tick_count = 41;
    run_tick();
    const c_scene_vehicle_body& lifted = *moving.bodies.at(0);
    const c_scene_vehicle_body& held = *fixed.bodies.at(0);
    EXPECT_NE(held.tick_task, nullptr);
    EXPECT_EQ(held.compartments.tick_count, 41u);
    EXPECT_FALSE(held.compartments.simulate);
    EXPECT_EQ(held.compartments.total_force.y, 0.0f);
    EXPECT_TRUE(lifted.compartments.simulate);
    EXPECT_GT(lifted.compartments.total_force.y, 900.0f * lifted.physics_object->gravity);
    EXPECT_GT(lifted.physics_object->linear_velocity.y, 0.0f);
}

TEST_F(VehicleTickPipeline, TheVehicleFollowsItsFirstBodyAndBodiesUpdateOnlyWhenAllHavePhysics)
{
    c_scene_vehicle& vehicle = add_empty(2);
    give_box(*vehicle.bodies.at(0), {3.0, 40.0, -7.0});
    vehicle.update_from_physics();
    EXPECT_EQ(vehicle.transform.translation().x, 3.0);
    EXPECT_EQ(vehicle.transform.translation().z, -7.0);
    // The second body has no physics object: no body takes its transform.
    EXPECT_EQ(vehicle.bodies.at(0)->motion.transform.translation().x, 0.0);

    give_box(*vehicle.bodies.at(1), {8.0, 40.0, 0.0});
    vehicle.update_from_physics();
    EXPECT_EQ(vehicle.bodies.at(0)->motion.transform.translation().x, 3.0);
    EXPECT_EQ(vehicle.bodies.at(1)->motion.transform.translation().x, 8.0);
}

struct interpolation_case
{
    const char* name;
    bool authority;
    std::uint32_t length;
    std::uint32_t elapsed;
    // The share of the way moved from 0 to the target at 12.
    double share;
};

class VehicleTickInterpolation : public VehicleTickPipeline,
                                 public testing::WithParamInterface<interpolation_case>
{
};

TEST_P(VehicleTickInterpolation, ClientBodiesMoveTowardTheirTarget)
{
    const interpolation_case& test = GetParam();
    c_scene_vehicle& vehicle = add_empty(1);
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    give_box(body, {0.0, 50.0, 0.0});
    body.motion.smoothed_transform = vx_mat4d();
    body.motion.is_smoothed_set = true;
    vx_mat4d target;
    target.set_rotation_y(std::numbers::pi / 2);
    target.set_translation({12.0, 0.0, 0.0});
    body.motion.target_transform = target;
    body.motion.interpolation_length = test.length;
    vehicle.interpolate_bodies(scene, test.elapsed, test.authority);
    const vx_mat4d& now = body.motion.smoothed_transform;
    EXPECT_NEAR(now.translation().x, 12.0 * test.share, 1e-9);
    // The rotation turns by the same share of the quarter turn about y.
    const double angle = std::atan2(-now.at(2, 0), now.at(0, 0));
    EXPECT_NEAR(angle, std::numbers::pi / 2 * test.share, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, VehicleTickInterpolation,
                         testing::Values(interpolation_case{"OneOfFour", false, 4, 1, 1.0 / 3.0},
                                         interpolation_case{"ThreeOfFour", false, 4, 3, 1.0},
                                         interpolation_case{"FourOfFour", false, 4, 4, 1.0},
                                         interpolation_case{"PastTheLength", false, 4, 9, 1.0},
                                         interpolation_case{"NoLength", false, 0, 0, 1.0},
                                         interpolation_case{"AuthorityMovesNothing", true, 4, 1, 0.0}),
                         [](const testing::TestParamInfo<interpolation_case>& info)
                         { return std::string(info.param.name); });

TEST_F(VehicleTickPipeline, ANonFiniteBodyGetsNoTaskAndIsLoggedOnce)
{
    c_scene_vehicle& vehicle = add_hull("box_hull", 900.0f, 60.0, 0.55);
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    run_tick();
    ASSERT_GT(body.compartments.total_force.y, 0.0f);
    body.physics_object->linear_velocity.y = std::numeric_limits<float>::quiet_NaN();
    vehicle.tick_count = 10;
    tick_kept_log log;
    vehicle_tick_world world;
    world.log = &log;
    for (int tick = 0; tick < 3; ++tick)
    {
        vehicle.post_body_tick_tasks(worker, world);
        EXPECT_EQ(body.tick_task, nullptr);
        vehicle.apply_body_tick_results(scene, true);
    }
    // The set was last prepared in the first tick.
    EXPECT_EQ(body.compartments.tick_count, 0u);
    EXPECT_EQ(vehicle.non_finite_skips, 3u);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), '\n'), 1);
}

// A body driven to a non-finite state through the physics step goes back to its last finite place
// at rest, the vehicle follows it, one line names the vehicle once however often it happens, and
// the state written meanwhile holds no NaN or infinity.
TEST_F(VehicleTickPipeline, ABodyTurnedNonFiniteIsPutBackAtRestWithOneLine)
{
    c_scene_vehicle& vehicle = add_hull("box_hull", 900.0f, 60.0, 0.55);
    vehicle.vehicle_id = 17;
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    tick_kept_log log;
    const auto tick_and_keep = [&]
    {
        run_tick();
        vehicle.keep_bodies_finite(scene, &log);
        vehicle.update_from_physics();
    };
    for (int tick = 0; tick < 5; ++tick)
        tick_and_keep();
    ASSERT_TRUE(body.has_last_finite_transform);
    const vx_mat4d last = body.physics_object->get_transform();
    EXPECT_EQ(log.lines, "");

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        scene.set_linear_velocity(body.physics_object, {std::numeric_limits<float>::infinity(), 0.0f, 0.0f});
        run_tick();
        ASSERT_FALSE(transform_is_finite(body.physics_object->get_transform()) &&
                     std::isfinite(body.physics_object->linear_velocity.x))
            << "the step left the body finite";

        // Written before the guard runs: nothing that is not a number reaches the text.
        vx_archive out(e_archive_mode::xml, true);
        ASSERT_TRUE(serialise_vehicle_state(vehicle, {nullptr, nullptr, 6}, out, out.root()));
        vx_array<std::uint8_t> text;
        ASSERT_TRUE(out.copy_output(text));
        const std::string written(reinterpret_cast<const char*>(text.data()), text.size());
        EXPECT_EQ(written.find("nan"), std::string::npos) << written;
        EXPECT_EQ(written.find("inf"), std::string::npos) << written;

        EXPECT_EQ(vehicle.keep_bodies_finite(scene, &log), 1u);
        EXPECT_FALSE(
            body.physics_object->get_transform().differs(round == 0 ? last : body.last_finite_transform));
        EXPECT_EQ(body.physics_object->linear_velocity.x, 0.0f);
        EXPECT_EQ(body.physics_object->angular_velocity.y, 0.0f);
        vehicle.update_from_physics();
        EXPECT_TRUE(transform_is_finite(vehicle.transform));
        for (int tick = 0; tick < 3; ++tick)
            tick_and_keep();
        EXPECT_TRUE(transform_is_finite(body.physics_object->get_transform()));
    }
    EXPECT_EQ(vehicle.non_finite_restores, 2u);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), '\n'), 1) << log.lines;
    EXPECT_NE(log.lines.find("Vehicle 17 body"), std::string::npos) << log.lines;
}

TEST_F(VehicleTickPipeline, HullsFloatThroughTheWholePipeline)
{
    // 6 x 6 m footprints: 900 kg wants 0.25 m, 1000 kg wants 0.2778 m.
    const double draughts[] = {0.25, 10.0 / 36.0};
    add_hull("box_hull", 900.0f, 60.0, 0.23);
    add_hull("raft", 1000.0f, 80.0, 10.0 / 36.0 - 0.03);
    bool finite = true;
    for (int tick = 0; tick < 600; ++tick)
    {
        run_tick();
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            finite = finite && std::isfinite(vehicle->transform.translation().y);
    }
    EXPECT_TRUE(finite);
    for (std::size_t i = 0; i < vehicles.size(); ++i)
    {
        const c_scene_vehicle_body& body = *vehicles[i]->bodies.at(0);
        const double half = (body.voxel_bounds.max.y - body.voxel_bounds.min.y) * 0.5;
        // The box stands about the centre of mass; the vehicle origin lies that far below it.
        const double centre = vehicles[i]->body_world_transform(0).translation().y;
        EXPECT_NEAR(half - centre, draughts[i], 0.03) << i;
        EXPECT_NEAR(vehicles[i]->transform.translation().y, centre - body.centre_of_mass.y, 1e-4) << i;
        EXPECT_LT(std::fabs(body.physics_object->linear_velocity.y), 0.01f) << i;
        EXPECT_EQ(body.compartments.tick_count, 599u) << i;
    }
}

// ---- the update thread's compartment changes against the running tasks (run under TSan) -----

class VehicleTickThreads : public VehicleTickPipeline
{
};

TEST_F(VehicleTickThreads, ChangesMadeWhileTheTaskRunsApplyInOrderAtTheBodysTick)
{
    c_scene_vehicle& vehicle = add_hull("box_hull", 900.0f, 60.0, 0.25);
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    ASSERT_FALSE(body.compartments.compartments.empty());
    c_vehicle_compartment& room = *body.compartments.compartments.at(0);
    ASSERT_GT(room.volume, 10.0f);
    // The worker is held, so the body's task waits behind the gate: the set is in flight.
    gate_task gate;
    ASSERT_TRUE(worker.post(&gate));
    gate.wait_running();
    vehicle.post_body_tick_tasks(worker);
    ASSERT_TRUE(body.compartments.is_in_flight());
    // In order: the first take finds nothing, the second finds the water just added, the set
    // temperature comes last.
    const compartment_contents_change changes[] = {
        {0, e_compartment_change::add_fluid, e_fluid_type::fresh_water, -5.0f},
        {0, e_compartment_change::add_fluid, e_fluid_type::fresh_water, 10.0f, 40.0f},
        {0, e_compartment_change::add_fluid, e_fluid_type::fresh_water, -4.0f},
        {0, e_compartment_change::set_temperature, e_fluid_type::fresh_water, 5.0f},
    };
    for (const compartment_contents_change& change : changes)
        body.compartments.change_contents(change);
    EXPECT_EQ(room.contents.vol_total, 0.0f);
    EXPECT_EQ(body.compartments.queued_changes.size(), 4u);
    gate.open();

    ++vehicle.tick_count;
    vehicle_body_tick_args args;
    args.physics_scene = &scene;
    vehicle.tick_bodies(args);
    EXPECT_FALSE(body.compartments.is_in_flight());
    EXPECT_TRUE(body.compartments.queued_changes.empty());
    EXPECT_FLOAT_EQ(room.contents.vol(e_fluid_type::fresh_water), 6.0f);
    // The climate step after the wait moves it by a hundred-thousandth toward the air's.
    EXPECT_NEAR(room.contents.temp, 5.0f, 0.001f);
    // The snapshot taken after the wait already holds them.
    ASSERT_FALSE(body.compartments.water_snapshot.compartments.empty());
    EXPECT_FLOAT_EQ(body.compartments.water_snapshot.compartments.at(0).fill, 6.0f / room.volume);
    vehicle.apply_body_tick_results(scene, true);

    // A change while nothing is in flight applies at once.
    body.compartments.change_contents({0, e_compartment_change::add_fluid, e_fluid_type::fresh_water, 1.0f});
    EXPECT_FLOAT_EQ(room.contents.vol(e_fluid_type::fresh_water), 7.0f);
}

TEST_F(VehicleTickThreads, AVehicleLeavingTheSceneKeepsTheChangesOfItsLastTick)
{
    c_scene_vehicle& vehicle = add_hull("box_hull", 900.0f, 60.0, 0.25);
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    ASSERT_FALSE(body.compartments.compartments.empty());
    vehicle.post_body_tick_tasks(worker);
    body.compartments.change_contents({0, e_compartment_change::add_fluid, e_fluid_type::sea_water, 3.0f});
    vehicle.wait_body_tasks();
    EXPECT_FLOAT_EQ(body.compartments.compartments.at(0)->contents.vol(e_fluid_type::sea_water), 3.0f);
}

TEST_F(VehicleTickThreads, FloatingHullsTakeChangesWhileTheirTasksRun)
{
    const double draughts[] = {0.25, 10.0 / 36.0};
    add_hull("box_hull", 900.0f, 60.0, 0.23);
    add_hull("raft", 1000.0f, 80.0, 10.0 / 36.0 - 0.03);
    constexpr int ticks = 600;
    constexpr float drop = 0.0001f;
    float queried = 0.0f;
    for (int tick = 0; tick < ticks; ++tick)
    {
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->post_body_tick_tasks(worker);
        // While the tasks run: the carrier search's query and a water component's change.
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
        {
            const vx_vec3d centre = vehicle->body_world_transform(0).translation();
            const void* compartment = nullptr;
            float level = 0.0f;
            if (vehicle->query_water_level(0, centre, compartment, level))
                queried += 1.0f;
            vehicle->bodies.at(0)->compartments.change_contents(
                {0, e_compartment_change::add_fluid, e_fluid_type::fresh_water, drop});
        }
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
        {
            ++vehicle->tick_count;
            vehicle_body_tick_args args;
            args.physics_scene = &scene;
            vehicle->tick_bodies(args);
        }
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->apply_body_tick_results(scene, true);
        scene.tick_synchronous(nullptr, 60, true);
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->update_from_physics();
    }
    EXPECT_GT(queried, 0.0f);
    for (std::size_t i = 0; i < vehicles.size(); ++i)
    {
        const c_scene_vehicle_body& body = *vehicles[i]->bodies.at(0);
        const double half = (body.voxel_bounds.max.y - body.voxel_bounds.min.y) * 0.5;
        // The box stands about the centre of mass; the vehicle origin lies that far below it.
        const double centre = vehicles[i]->body_world_transform(0).translation().y;
        EXPECT_NEAR(half - centre, draughts[i], 0.03) << i;
        EXPECT_TRUE(body.compartments.queued_changes.empty()) << i;
        // Every tick's drop arrived (a body without compartments drops them all).
        if (!body.compartments.compartments.empty())
        {
            EXPECT_NEAR(body.compartments.compartments.at(0)->contents.vol(e_fluid_type::fresh_water),
                        drop * ticks, 1e-5)
                << i;
        }
    }
}

// ---- occupancy, rope anchors, fire ignition ---------------------------------------------------

struct occupant_case
{
    const char* name;
    bool seat_first;
    bool seat_second;
    bool on_ladder;
    bool occupied;
};

class VehicleOccupancy : public testing::TestWithParam<occupant_case>
{
};

TEST_P(VehicleOccupancy, SeatsAndLaddersCount)
{
    const occupant_case& test = GetParam();
    c_scene_vehicle vehicle{vx_mat4d()};
    auto& body = *vehicle.bodies.push_back(vx_make_owned<c_scene_vehicle_body>(0));
    // A second body carries the ladder: every body is looked at.
    auto& second = *vehicle.bodies.push_back(vx_make_owned<c_scene_vehicle_body>(1));
    auto seat = vx_make_owned<c_scene_vehicle_component_seat>();
    auto ladder = vx_make_owned<c_scene_vehicle_component_ladder>();
    int character = 0;
    if (test.seat_first)
        seat->occupant = reinterpret_cast<c_scene_object_character*>(&character);
    if (test.seat_second)
        seat->occupant_creature = reinterpret_cast<c_scene_object_creature*>(&character);
    if (test.on_ladder)
        ladder->climbing_reference = &character;
    body.components.push_back(std::move(seat));
    second.components.push_back(std::move(ladder));
    EXPECT_EQ(vehicle.has_occupants(), test.occupied);
}

INSTANTIATE_TEST_SUITE_P(Cases, VehicleOccupancy,
                         testing::Values(occupant_case{"Nobody", false, false, false, false},
                                         occupant_case{"Seated", true, false, false, true},
                                         occupant_case{"SecondSeatReference", false, true, false, true},
                                         occupant_case{"OnlyOnTheLadder", false, false, true, true}),
                         [](const testing::TestParamInfo<occupant_case>& info)
                         { return std::string(info.param.name); });

struct anchor_case
{
    const char* name;
    std::uint8_t mirror_flags;
    // The local point before the body's centre of mass is taken off.
    vx_vec3d expected;
};

class VehicleRopeAnchor : public VehicleTickPipeline, public testing::WithParamInterface<anchor_case>
{
};

TEST_P(VehicleRopeAnchor, HookOffsetFollowsTheMirrorInY)
{
    const anchor_case& test = GetParam();
    c_scene_vehicle& vehicle = add_empty(1);
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    body.centre_of_mass = vx_vec3(0.5f, 0.0f, 0.0f);
    give_box(body, {10.0, 20.0, 30.0});
    c_component_definition definition;
    definition.constraint_pos_parent = vx_vec3(0.0f, 0.5f, 0.0f);
    definition.rope_hook_offset = vx_vec3(0.0f, 0.25f, 0.125f);
    definition.mirror_flags = test.mirror_flags;
    c_scene_vehicle_component_seat component;
    component.definition = &definition;
    component.voxel_position = vx_vec3i(4, 0, 0);
    // A quarter turn about z: local +y points along -x.
    component.orientation.m[0] = 0;
    component.orientation.m[1] = 1;
    component.orientation.m[3] = -1;
    component.orientation.m[4] = 0;

    vx_physics_scene_object* object = nullptr;
    vx_vec3d local;
    vx_vec3d world;
    EXPECT_FALSE(vehicle_component_rope_anchor(component, object, local, world));
    EXPECT_EQ(object, nullptr);
    component.body = &body;
    ASSERT_TRUE(vehicle_component_rope_anchor(component, object, local, world));
    EXPECT_EQ(object, body.physics_object);
    EXPECT_NEAR(local.x, test.expected.x - 0.5, 1e-9);
    EXPECT_NEAR(local.y, test.expected.y, 1e-9);
    EXPECT_NEAR(local.z, test.expected.z, 1e-9);
    EXPECT_NEAR(world.x, 10.0 + local.x, 1e-9);
    EXPECT_NEAR(world.z, 30.0 + local.z, 1e-9);
    component.body = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, VehicleRopeAnchor,
                         // Cell 1 m along x; the pivot 0.5 up turns to -0.5 x; the hook (0.25 up, 0.125 z)
                         // turns to -0.25 x and stays 0.125 z, negated whole when mirrored in y.
                         testing::Values(anchor_case{"NotMirrored", 0, {1.0 - 0.5 - 0.25, 0.0, 0.125}},
                                         anchor_case{"MirroredInY", 2, {1.0 - 0.5 + 0.25, 0.0, -0.125}},
                                         anchor_case{"MirroredInXOnly", 1, {1.0 - 0.5 - 0.25, 0.0, 0.125}}),
                         [](const testing::TestParamInfo<anchor_case>& info)
                         { return std::string(info.param.name); });

// The parent of every node is the body: its physics transform, empty bounds at the origin.
class body_parent final : public vehicle_fire_parent_resolver
{
public:
    explicit body_parent(c_scene_vehicle_body* body_) : body(body_) {}
    [[nodiscard]] bool get_parent_transform(std::uint32_t, vx_mat4d& transform) const override
    {
        transform = vx_mat4d();
        return true;
    }
    void get_parent_bounds(std::uint32_t, vx_aabbd& bounds) const override { bounds = vx_aabbd(); }
    [[nodiscard]] c_scene_vehicle_body* get_parent_body(std::uint32_t) const override { return body; }
    c_scene_vehicle_body* body;
};

struct ignition_case
{
    const char* name;
    // Cells above a floor cell.
    std::int32_t height;
    bool armed;
    bool starts;
};

class VehicleFireIgnition : public VehicleTickPipeline, public testing::WithParamInterface<ignition_case>
{
};

TEST_P(VehicleFireIgnition, ANodeLightsTheFirstFloorWithinReachOnce)
{
    const ignition_case& test = GetParam();
    c_scene_vehicle& vehicle = add_hull("box_hull", 900.0f, 60.0, 0.25);
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    // The highest cell of the hull's middle column with an upward full face (the roof's top):
    // nothing of the hull lies above it.
    const std::int32_t x =
        static_cast<std::int32_t>(std::floor((body.voxel_bounds.min.x + body.voxel_bounds.max.x) * 2.0));
    const std::int32_t z =
        static_cast<std::int32_t>(std::floor((body.voxel_bounds.min.z + body.voxel_bounds.max.z) * 2.0));
    std::optional<vx_vec3i> floor;
    for (std::int32_t y = static_cast<std::int32_t>(std::ceil(body.voxel_bounds.max.y * 4.0)) + 2;
         y >= static_cast<std::int32_t>(std::floor(body.voxel_bounds.min.y * 4.0)) - 2 && !floor; --y)
    {
        const c_vehicle_face_piece_node* faces = body.compartments.face_map.find(vx_vec3i(x, y, z));
        if (faces != nullptr && (faces->present & piece_mask_bit(2)) != 0)
            floor = vx_vec3i(x, y, z);
    }
    ASSERT_TRUE(floor.has_value());
    const vx_vec3i node_cell(floor->x, floor->y + test.height, floor->z);
    const vx_vec3d local(node_cell.x * 0.25 - body.centre_of_mass.x,
                         node_cell.y * 0.25 - body.centre_of_mass.y,
                         node_cell.z * 0.25 - body.centre_of_mass.z);
    const vx_vec3d world = body.physics_object->get_transform().transform_point(local);

    vehicle_fire_node_record node;
    node.parent_id = 5;
    node.relative_transform.set_translation(
        vx_vec3(static_cast<float>(world.x), static_cast<float>(world.y), static_cast<float>(world.z)));
    node.armed = test.armed;
    const body_parent parent(&body);
    fire_record_ignite_vehicle_body(node, parent);
    EXPECT_NEAR(node.position.y, world.y, 1e-4);
    EXPECT_EQ(node.ignited, test.armed);
    EXPECT_EQ(!body.fires.empty(), test.starts);
    // An ignited node never tries again.
    body.extinguish_all_fires();
    fire_record_ignite_vehicle_body(node, parent);
    EXPECT_TRUE(body.fires.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleFireIgnition,
    testing::Values(ignition_case{"OnTheFloor", 0, true, true}, ignition_case{"SevenCellsUp", 7, true, true},
                    ignition_case{"EightCellsUp", 8, true, false},
                    ignition_case{"NineCellsUp", 9, true, false}, ignition_case{"NotArmed", 0, false, false}),
    [](const testing::TestParamInfo<ignition_case>& info) { return std::string(info.param.name); });

} // namespace

// Two bodies whose compartments together pass the climate budget: the bodies share one budget a
// tick in body order, each going on where it stopped; a vehicle that keeps using up its budget is
// named once, and again only after a tick that left budget over.
TEST_F(VehicleTickPipeline, TheClimateBudgetIsSharedInBodyOrderAndItsHitIsNamedOnce)
{
    c_scene_vehicle& vehicle = add_empty(2);
    vehicle.vehicle_id = 42;
    constexpr std::uint32_t units = 64;
    vehicle.climate_tick_budget = units;
    constexpr std::uint32_t per_body = units * 3 / 4;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (std::uint32_t i = 0; i < per_body; ++i)
            (void)body->compartments.add_compartment();
    }
    give_box(*vehicle.bodies.at(0), {0.0, 50.0, 0.0});
    give_box(*vehicle.bodies.at(1), {10.0, 50.0, 0.0});
    const c_vehicle_climate_pass& first = vehicle.bodies.at(0)->climate_pass;
    const c_vehicle_climate_pass& second = vehicle.bodies.at(1)->climate_pass;
    tick_kept_log log;
    vehicle_tick_world world;
    world.log = &log;

    // Tick 1: the first body whole, the second up to the end of the budget.
    run_tick(world);
    EXPECT_EQ(first.passes(), 1u);
    EXPECT_EQ(second.passes(), 0u);
    EXPECT_EQ(second.next_compartment(), units - per_body);
    // Tick 2 starts at the second body where it stopped, then the first again: every tick uses up
    // the budget.
    run_tick(world);
    EXPECT_EQ(second.passes(), 1u);
    EXPECT_EQ(first.passes(), 1u);
    EXPECT_EQ(first.next_compartment(), units - (2 * per_body - units));
    EXPECT_EQ(vehicle.budget_ticks(), 2u);

    const std::string line = "[WARNING] Vehicle 42 keeps using up its tick budget: its compartment climate "
                             "steps are spread over several ticks\n";
    for (std::uint32_t tick = 2; tick < c_scene_vehicle::vehicle_budget_report_ticks * 2; ++tick)
        run_tick(world);
    EXPECT_EQ(log.lines, line);

    // A tick with budget over ends the run; the next run of hits is named again.
    vehicle.bodies.at(1)->compartments.compartments.destroy();
    run_tick(world);
    EXPECT_EQ(vehicle.budget_ticks(), 0u);
    for (std::uint32_t i = 0; i < per_body; ++i)
        (void)vehicle.bodies.at(1)->compartments.add_compartment();
    for (std::uint32_t tick = 0; tick < c_scene_vehicle::vehicle_budget_report_ticks; ++tick)
        run_tick(world);
    EXPECT_EQ(log.lines, line + line);
}

// A burning body whose fire step and water check each need three whole budgets (a unit to begin
// and one a cell): both go on over several ticks, every tick uses up both budgets, and the
// vehicle is named once for the two.
TEST_F(VehicleTickPipeline, ABurningVehicleThatKeepsUsingUpItsFireBudgetsIsNamedOnce)
{
    c_scene_vehicle& vehicle = add_empty(1);
    vehicle.vehicle_id = 43;
    vehicle.fire_step_tick_budget = 16;
    vehicle.fire_tick_budget = 16;
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    // Held high over the sea: no cell goes out.
    give_box(body, {0.0, 50.0, 0.0}, 0.0f);
    constexpr std::int32_t cells = 3 * 16 - 1;
    for (std::int32_t x = 0; x < cells; ++x)
        ASSERT_TRUE(body.fires.outer_map.ignite({x * 2, 0, 0}, 2, body.fires.active_nodes));
    tick_kept_log log;
    vehicle_tick_world world;
    world.log = &log;
    vehicle_body_fire_map_steps fires(vehicle.vehicle_id, true, nullptr);

    for (std::uint32_t tick = 0; tick < c_scene_vehicle::vehicle_budget_report_ticks + 60; ++tick)
        run_tick(world, &fires);
    EXPECT_EQ(log.lines, "[WARNING] Vehicle 43 keeps using up its tick budget: its fire steps and fire "
                         "checks are spread over several ticks\n");
    // Each step and pass took several ticks, and every cell still burns.
    EXPECT_GT(body.fires.steps(), 0u);
    EXPECT_LT(body.fires.steps(), c_scene_vehicle::vehicle_budget_report_ticks / 2);
    EXPECT_GT(body.fires.water_pass.passes(), 0u);
    EXPECT_LT(body.fires.water_pass.passes(), c_scene_vehicle::vehicle_budget_report_ticks / 2);
    EXPECT_EQ(body.fires.count_cells(), cells);
}
