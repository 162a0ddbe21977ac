// The game's own vehicles loaded whole (body build, compartments, hulls), entering a real physics
// scene as their bodies' compounds and ticked through the vehicle pipeline on a real
// "vehicle_tick" worker over a still sea: the skiff and the raft come to rest afloat, the open
// hull floods through the frame in its floor and goes under.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class kept_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

std::string read_rom_vehicle(const char* name)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool finite_matrix(const vx_mat4d& m)
{
    return std::all_of(std::begin(m.m), std::end(m.m), [](double v) { return std::isfinite(v); });
}

// One loaded vehicle with what the load prepared for its bodies.
struct loaded_vehicle
{
    std::unique_ptr<c_scene_vehicle> vehicle;
    vx_ring_array<vx_owned_ptr<vehicle_body_load_data>> builds;
};

class RomVehiclesFloating : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        library = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(file_lock, vx_string(rom.c_str()));
        library->load_all(file_lock, nullptr, {}, bank, &load_log, vx_string(rom.c_str()));
    }
    static void TearDownTestSuite() { library.reset(); }

    void SetUp() override { scene.init_world(); }

    void TearDown() override
    {
        for (loaded_vehicle& loaded : vehicles)
        {
            loaded.vehicle->wait_body_tasks();
            loaded.vehicle->detach_from_scene(links());
        }
    }

    [[nodiscard]] vehicle_scene_links links()
    {
        vehicle_scene_links made;
        made.physics = &scene;
        made.log = &log;
        return made;
    }

    // Loads the rom vehicle whole and brings it into the scene at (x, y, 0).
    c_scene_vehicle& spawn(const char* name, double x, double y, bool use_builds = true, bool fixed = false)
    {
        vx_mat4d at;
        at.set_translation({x, y, 0.0});
        loaded_vehicle& loaded = vehicles.emplace_back();
        loaded.vehicle = std::make_unique<c_scene_vehicle>(at);
        c_scene_vehicle& vehicle = *loaded.vehicle;
        vehicle.vehicle_id = static_cast<std::uint32_t>(vehicles.size());
        vehicle.world_static = fixed;
        const std::string text = read_rom_vehicle(name);
        EXPECT_FALSE(text.empty()) << name;
        vehicle_load_inputs inputs;
        inputs.definitions = library.get();
        inputs.data =
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        inputs.body_builds = &loaded.builds;
        inputs.first_spawn = true;
        inputs.log = &log;
        vehicle.load_from_data(inputs);
        EXPECT_FALSE(vehicle.load_failed) << name;
        vehicle_scene_links entry = links();
        entry.body_builds = use_builds ? &loaded.builds : nullptr;
        vehicle.attach_to_scene(entry);
        return vehicle;
    }

    // One tick in the order of the scene and the container.
    void run_tick()
    {
        for (loaded_vehicle& loaded : vehicles)
            loaded.vehicle->post_body_tick_tasks(worker, {});
        for (loaded_vehicle& loaded : vehicles)
        {
            ++loaded.vehicle->tick_count;
            vehicle_body_tick_args args;
            args.physics_scene = &scene;
            loaded.vehicle->tick_bodies(args);
        }
        for (loaded_vehicle& loaded : vehicles)
            loaded.vehicle->apply_body_tick_results(scene, true);
        scene.tick_synchronous(nullptr, 60, true);
        for (loaded_vehicle& loaded : vehicles)
        {
            loaded.vehicle->update_from_physics();
            finite = finite && finite_matrix(loaded.vehicle->transform);
        }
    }

    // The world height of the body's lowest and highest voxel faces (its box turned by the body).
    static void world_heights(const c_scene_vehicle& vehicle, double& bottom, double& top)
    {
        const c_scene_vehicle_body& body = *vehicle.bodies.at(0);
        vx_aabbd box;
        box.min = body.voxel_bounds.min - vx_vec3d_from_vec3(body.centre_of_mass);
        box.max = body.voxel_bounds.max - vx_vec3d_from_vec3(body.centre_of_mass);
        const vx_aabbd world = vx_aabbd_transform(vehicle.body_world_transform(0), box);
        bottom = world.min.y;
        top = world.max.y;
    }

    static inline vx_fair_mutex file_lock;
    static inline c_sound_bank bank;
    static inline kept_log load_log;
    static inline std::unique_ptr<c_component_definition_library> library;

    kept_log log;
    vx_physics_scene scene;
    vx_worker_thread worker{"vehicle_tick"};
    std::vector<loaded_vehicle> vehicles;
    bool finite = true;
};

TEST_F(RomVehiclesFloating, BodiesEnterAsDynamicCompoundsAtTheVehicleTransform)
{
    c_scene_vehicle& skiff = spawn("skiff.xml", 10.0, 2.0);
    c_scene_vehicle& again = spawn("skiff.xml", 20.0, 2.0, false);
    for (c_scene_vehicle* vehicle : {&skiff, &again})
    {
        const c_scene_vehicle_body& body = *vehicle->bodies.at(0);
        const auto* object = dynamic_cast<const vx_physics_scene_object_compound_shape*>(body.physics_object);
        ASSERT_NE(object, nullptr);
        EXPECT_GT(object->mass, 0.0f);
        EXPECT_FLOAT_EQ(object->mass, body.mass);
        // The object sits at the centre of mass; the vehicle transform is found back from it.
        const vx_vec3d centre = vehicle->transform.transform_point(vx_vec3d_from_vec3(body.centre_of_mass));
        const vx_vec3d placed = object->get_transform().translation();
        EXPECT_NEAR(placed.x, centre.x, 1e-5);
        EXPECT_NEAR(placed.y, centre.y, 1e-5);
        EXPECT_NEAR(placed.z, centre.z, 1e-5);
        const vx_vec3d origin = vehicle->vehicle_transform_of_body(0).translation();
        EXPECT_NEAR(origin.y, 2.0, 1e-5);
    }
    // The first used its prepared records and handed them back to their owner, which frees them
    // (the container on the loading worker); the second collected the same hulls again.
    EXPECT_TRUE(vehicles[0].builds.at(0));
    EXPECT_EQ(log.lines, "");
}

TEST_F(RomVehiclesFloating, AStaticVehicleStaysWhereItWasPutAboveTheSea)
{
    c_scene_vehicle& fixed = spawn("raft.xml", 0.0, 30.0, true, true);
    c_scene_vehicle& falling = spawn("raft.xml", 30.0, 30.0);
    EXPECT_EQ(fixed.bodies.at(0)->physics_object->mass, 0.0f);
    for (int tick = 0; tick < 60; ++tick)
        run_tick();
    EXPECT_NEAR(fixed.transform.translation().y, 30.0, 1e-6);
    EXPECT_LT(falling.transform.translation().y, 27.0);
    EXPECT_TRUE(finite);
}

TEST_F(RomVehiclesFloating, SkiffAndRaftRestAfloatAndTheOpenHullFloodsAndGoesUnder)
{
    c_scene_vehicle& skiff = spawn("skiff.xml", 60.0, -0.2);
    c_scene_vehicle& raft = spawn("raft.xml", 20.0, -0.15);
    c_scene_vehicle& hull = spawn("open_hull.xml", 40.0, 0.0);
    const c_vehicle_compartment_set& flooding = hull.bodies.at(0)->compartments;
    ASSERT_EQ(flooding.compartments.size(), 1u);
    ASSERT_EQ(flooding.openings.size(), 1u);
    // The frame in the floor opens at least 3 x 3 cells.
    ASSERT_EQ(hull.bodies.at(0)->openings.size(), 1u);
    EXPECT_GE(hull.bodies.at(0)->openings.at(0)->side_extent, 3);
    EXPECT_GE(hull.bodies.at(0)->openings.at(0)->up_extent, 3);
    std::vector<double> settled;
    for (int tick = 0; tick < 900; ++tick)
    {
        run_tick();
        if (tick == 779)
            for (const c_scene_vehicle* vehicle : {&skiff, &raft})
                settled.push_back(vehicle->transform.translation().y);
    }
    EXPECT_TRUE(finite);
    const c_scene_vehicle* afloat[] = {&skiff, &raft};
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        double bottom = 0.0;
        double top = 0.0;
        world_heights(*afloat[i], bottom, top);
        EXPECT_LT(bottom, 0.0);
        EXPECT_GT(top, 0.0);
        // Two seconds apart within a centimetre.
        EXPECT_NEAR(afloat[i]->transform.translation().y, settled[i], 0.01);
    }
    EXPECT_GT(flooding.compartments.at(0)->fill, 0.99f);
    double bottom = 0.0;
    double top = 0.0;
    world_heights(hull, bottom, top);
    EXPECT_LT(top, 0.0);
    EXPECT_EQ(log.lines, "");
}

} // namespace
