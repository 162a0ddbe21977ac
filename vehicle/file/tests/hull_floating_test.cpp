// Hulls read from vehicle files of our own, their compartments rebuilt, floating on a still sea
// in a real physics scene with the water step on a real "vehicle_tick" worker: a closed box hull
// and a raft of plain blocks settle at their draught; a hull with a custom door frame low in its
// end wall floods through the frame's hole and sinks.

#include "definitions/c_component_definition_library.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"

#include "vehicle/file/tests/rom_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using rom_test::text_log;

const std::string hull_fixture_folder = std::string(MV_SOURCE_DIR) + "/vehicle/file/tests/fixtures/";

struct hull_run
{
    std::string file;
    c_vehicle_record vehicle;
    c_scene_vehicle_body* body = nullptr;
    vx_physics_scene_object_box* object = nullptr;
    vx_vec3 centre;
    vx_aabbd bounds;
    std::vector<float> recent_vy;
    bool saw_nan = false;
};

class HullFloating : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        library = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(file_lock, vx_string(rom.c_str()));
        for (const std::string& folder : {rom, hull_fixture_folder + "floating/definitions/"})
        {
            library->load_all(file_lock, nullptr, {}, bank, &load_log, vx_string(folder.c_str()));
        }
    }
    static void TearDownTestSuite() { library.reset(); }

    void SetUp() override { scene.init_world(); }

    void TearDown() override
    {
        // The scene owns the objects; the records only point at them.
        for (const std::unique_ptr<hull_run>& run : runs)
        {
            run->body->wait_tick_task();
            run->body->physics_object = nullptr;
        }
    }

    // Reads the fixture, builds its openings and compartments and puts a box of its voxel bounds
    // into the scene with its bottom `draught` under the sea.
    hull_run& add(const std::string& file, float mass, double x, double draught)
    {
        auto& run = *runs.emplace_back(std::make_unique<hull_run>());
        run.file = file;
        const std::string bytes = rom_test::read_file(hull_fixture_folder + "floating/" + file + ".xml");
        EXPECT_FALSE(bytes.empty()) << file;
        text_log log;
        const vx_serialise_context context(library.get(), nullptr, 1);
        vx_archive archive(e_archive_mode::xml, false);
        EXPECT_TRUE(archive.load_input(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        serialise_child_vehicle(context, archive, archive.root(), run.vehicle, &log);
        EXPECT_FALSE(run.vehicle.load_failed) << file;
        EXPECT_EQ(log.lines, "") << file;
        run.body = run.vehicle.bodies.at(0).get();
        EXPECT_TRUE(run.body->overlap_tally.entries.empty()) << file;
        run.body->build_door_openings(77);
        c_vehicle_block_shape_set shapes;
        run.body->rebuild_compartments(shapes, 77, &log);
        EXPECT_EQ(log.lines, "") << file;
        // The voxel box in body metres, faces included.
        run.body->compute_voxel_bounds(run.bounds);
        const vx_vec3d middle = (run.bounds.min + run.bounds.max) * 0.5;
        run.centre = vx_vec3_from_vec3d(middle);
        const vx_vec3d half = (run.bounds.max - run.bounds.min) * 0.5;
        run.object = scene.create_box(vx_vec3d(x, half.y - draught, 0.0), vx_vec3_from_vec3d(half), mass, 0,
                                      0, false, true);
        run.body->physics_object = run.object;
        return run;
    }

    compartment_water_prepare prepare_of(const hull_run& run) const
    {
        compartment_water_prepare in;
        in.physics_object = run.object;
        vx_mat4d to_origin;
        to_origin.set_translation(vx_vec3d(-run.centre.x, -run.centre.y, -run.centre.z));
        in.world_transform = vx_mat4d::product(run.object->transform, to_origin);
        in.local_bounds = run.bounds;
        in.mass_centre_offset = run.centre;
        in.tick_count = tick_count;
        return in;
    }

    void run_tick()
    {
        for (const std::unique_ptr<hull_run>& run : runs)
            ASSERT_TRUE(run->body->post_water_task(worker, prepare_of(*run), nullptr));
        for (const std::unique_ptr<hull_run>& carried : runs)
            for (const std::unique_ptr<hull_run>& carrier : runs)
                (void)carrier->body->query_water_level(carried->object->transform.translation());
        for (const std::unique_ptr<hull_run>& run : runs)
            run->body->finish_water_task(scene, true, nullptr);
        scene.tick_synchronous(nullptr, 60, true);
        ++tick_count;
        for (const std::unique_ptr<hull_run>& run : runs)
        {
            const vx_vec3d p = run->object->transform.translation();
            run->saw_nan =
                run->saw_nan || !std::isfinite(p.y) || !std::isfinite(run->body->compartments.total_force.y);
            run->recent_vy.push_back(run->object->linear_velocity.y);
            if (run->recent_vy.size() > 60)
                run->recent_vy.erase(run->recent_vy.begin());
        }
    }

    static inline vx_fair_mutex file_lock;
    static inline c_sound_bank bank;
    static inline text_log load_log;
    static inline std::unique_ptr<c_component_definition_library> library;

    vx_physics_scene scene;
    vx_worker_thread worker{"vehicle_tick"};
    std::vector<std::unique_ptr<hull_run>> runs;
    std::uint32_t tick_count = 1;
};

TEST_F(HullFloating, BoxHullAndRaftOfBlocksSettleAtTheirDraught)
{
    // 6 x 6 m footprints: 900 kg wants 9 m^3 (0.25 m), 1000 kg wants 10 m^3 (0.2778 m).
    hull_run& box = add("box_hull", 900.0f, 60.0, 0.25 - 0.02);
    hull_run& raft = add("raft", 1000.0f, 80.0, 10.0 / 36.0 - 0.03);
    // The closed hull is one room; the raft is solid.
    EXPECT_EQ(box.body->compartments.compartments.size(), 1u);
    EXPECT_TRUE(box.body->compartments.openings.empty());
    for (int tick = 0; tick < 600; ++tick)
        run_tick();
    const double draughts[] = {0.25, 10.0 / 36.0};
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        const hull_run& run = *runs[i];
        SCOPED_TRACE(run.file);
        EXPECT_FALSE(run.saw_nan);
        float fastest = 0.0f;
        for (const float vy : run.recent_vy)
            fastest = std::max(fastest, std::fabs(vy));
        EXPECT_LT(fastest, 0.01f);
        const double half = (run.bounds.max.y - run.bounds.min.y) * 0.5;
        EXPECT_NEAR(half - run.object->transform.translation().y, draughts[i], 0.03);
        const double weight = run.object->mass * run.object->gravity;
        EXPECT_NEAR(run.body->compartments.total_force.y, weight, 0.02 * weight);
    }
    (void)raft;
}

TEST_F(HullFloating, HullWithAFrameHoleBelowTheWaterlineFloodsAndSinks)
{
    // 2.5 x 5 m footprint, 1875 kg: 18.75 m^3, 1.5 m deep; the hole's top is 1.25 m up.
    hull_run& open = add("open_hull", 1875.0f, 100.0, 1.5);
    c_vehicle_compartment_set& set = open.body->compartments;
    ASSERT_EQ(open.body->openings.size(), 1u);
    EXPECT_EQ(open.body->openings.at(0)->side_extent, 3);
    EXPECT_EQ(open.body->openings.at(0)->up_extent, 2);
    ASSERT_EQ(set.compartments.size(), 1u);
    ASSERT_EQ(set.openings.size(), 1u);
    // Oil moved by the flow is booked to the vehicle of the build.
    EXPECT_EQ(set.vehicle_id, 77u);
    const c_vehicle_compartment_opening& hole = *set.openings.at(0);
    EXPECT_TRUE((hole.near_compartment == nullptr) != (hole.far_compartment == nullptr));

    const double start_y = open.object->transform.translation().y;
    bool reported = false;
    for (int tick = 0; tick < 60 * 60 && !reported; ++tick)
    {
        run_tick();
        const c_vehicle_compartment& room = *set.compartments.at(0);
        if (room.fill > 0.3f)
        {
            // The query (over the snapshot of the last wait) reports the room's water level.
            const vx_vec3d inside = set.tick_transform.transform_point(
                vx_vec3d(room.centroid.x, room.centroid.y, room.centroid.z));
            const water_level_result found = open.body->query_water_level(inside);
            ASSERT_TRUE(found.found);
            EXPECT_EQ(found.compartment_index, 0u);
            EXPECT_NEAR(found.level, room.bottom_height + (room.top_height - room.bottom_height) * room.fill,
                        1e-4f);
            reported = true;
        }
    }
    EXPECT_TRUE(reported);
    for (int tick = 0; tick < 60 * 30; ++tick)
        run_tick();
    const c_vehicle_compartment& room = *set.compartments.at(0);
    EXPECT_GT(room.fill, 0.9f);
    EXPECT_LT(open.object->transform.translation().y, start_y - 5.0);
    EXPECT_FALSE(open.saw_nan);
}

} // namespace
