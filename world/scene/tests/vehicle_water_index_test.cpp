// The vehicle water index over real hulls loaded through the vehicle pipeline: the flooded-room
// answers of the animals', creatures' and characters' water queries are the same with the index as walking
// every vehicle, at points in the rooms, beside the hulls and far away, and a vehicle that left
// since the rebuild is never reached.

#include "engine/core/vx_worker_pool.h"
#include "world/scene/scene_animals.h"
#include "world/scene/scene_characters.h"
#include "world/scene/scene_creatures.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"
#include "world/scene/vehicle_water_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A closed shell of blocks `n` voxels on each side: one room inside.
std::string hollow_cube(int n)
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3" bodies_id="1"><bodies><body unique_id="1"><components>
)";
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
            {
                if (i != 0 && j != 0 && k != 0 && i != n - 1 && j != n - 1 && k != n - 1)
                    continue;
                text += "<c d=\"01_block\"><o><vp x=\"" + std::to_string(i) + "\" y=\"" + std::to_string(j) +
                        "\" z=\"" + std::to_string(k) + "\"/></o></c>\n";
            }
    text += "</components></body></bodies></vehicle>\n";
    return text;
}

class VehicleWaterIndex : public scene_vehicle_pipeline_fixture
{
protected:
    void flood(c_scene_vehicle& hull)
    {
        ASSERT_EQ(hull.bodies.at(0)->compartments.compartments.size(), 1u);
        c_vehicle_compartment& room = *hull.bodies.at(0)->compartments.compartments.at(0);
        room.contents.vol(e_fluid_type::sea_water) = room.volume * 0.8f;
        room.contents.vol_total = room.volume * 0.8f;
        room.fill = 0.8f;
    }
};

TEST_F(VehicleWaterIndex, AnswersAsAWalkOverEveryVehicleAndSkipsOnesThatLeft)
{
    // Two flooded hulls 300 m apart (different cells) and a dry one between, fixed in the air.
    const std::vector<vx_vec3d> places{{0.0, 40.0, 0.0}, {150.0, 40.0, 0.0}, {300.0, 40.0, 300.0}};
    c_scene_vehicle& a = add(1, hollow_cube(10), places[0], true);
    (void)add(2, hollow_cube(10), places[1], true);
    c_scene_vehicle& c = add(3, hollow_cube(10), places[2], true);
    flood(a);
    flood(c);
    for (int i = 0; i < 3; ++i)
        tick();

    vehicle_water_index index;
    index.rebuild(scene.vehicles);
    const scene_animal_water walked(scene.vehicles);
    const scene_animal_water indexed(scene.vehicles, &index);
    const scene_creature_water creature_walked(scene.vehicles);
    const scene_creature_water creature_indexed(scene.vehicles, &index);
    const scene_character_surroundings character_walked(scene);
    const scene_character_surroundings character_indexed(scene, &index);
    std::vector<vx_vec3d> points;
    for (const vx_vec3d& at : places)
        for (double dx : {-3.0, -0.5, 0.0, 0.7, 1.1, 2.4, 30.0})
            for (double dy : {-1.0, 0.0, 0.6})
                points.push_back(at + vx_vec3d(dx, dy, dx * 0.5));
    points.push_back({5000.0, 0.0, -5000.0});
    int wet = 0;
    int wet_eyes = 0;
    for (const vx_vec3d& p : points)
    {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        double level_walked = -1.0;
        double level_indexed = -1.0;
        vx_vec3 v_walked;
        vx_vec3 v_indexed;
        const bool in_walked = walked.flooded_at(p, level_walked, v_walked);
        ASSERT_EQ(indexed.flooded_at(p, level_indexed, v_indexed), in_walked);
        EXPECT_EQ(level_indexed, level_walked);
        creature_vehicle_water_hit hit_walked;
        creature_vehicle_water_hit hit_indexed;
        const bool creature_in = creature_walked.water_at(p, hit_walked);
        ASSERT_EQ(creature_indexed.water_at(p, hit_indexed), creature_in);
        EXPECT_EQ(hit_indexed.vehicle_id, hit_walked.vehicle_id);
        EXPECT_EQ(hit_indexed.level, hit_walked.level);
        character_vehicle_water eye_walked;
        character_vehicle_water eye_indexed;
        const bool character_in =
            character_walked.vehicle_water_at(p, p + vx_vec3d(0.0, -1.0, 0.0), eye_walked);
        ASSERT_EQ(character_indexed.vehicle_water_at(p, p + vx_vec3d(0.0, -1.0, 0.0), eye_indexed),
                  character_in);
        EXPECT_EQ(eye_indexed.vehicle_id, eye_walked.vehicle_id);
        EXPECT_EQ(eye_indexed.level, eye_walked.level);
        wet += in_walked ? 1 : 0;
        wet_eyes += character_in ? 1 : 0;
    }
    EXPECT_GT(wet, 4) << "some points lie in the flooded rooms";
    EXPECT_GT(wet_eyes, 4);

    // Hull 1 leaves after the rebuild: the index does not reach it.
    scene.vehicles.remove_vehicle(1, scene.physics);
    scene.physics.execute_events();
    double level = 0.0;
    vx_vec3 velocity;
    EXPECT_FALSE(indexed.flooded_at(places[0] + vx_vec3d(0.7, 0.0, 0.35), level, velocity));
    character_vehicle_water eye;
    EXPECT_FALSE(character_indexed.vehicle_water_at(places[0] + vx_vec3d(0.7, 0.0, 0.35), places[0], eye));
}

// Many vehicles: the spheres measured side by side on a pool place every vehicle where the
// one-thread rebuild does, so each point visits the same vehicles in the same order.
TEST_F(VehicleWaterIndex, SpheresMeasuredSideBySideVisitAsMeasuredOnOneThread)
{
    constexpr int hulls = static_cast<int>(vehicle_water_index::measured_side_by_side_from) + 6;
    std::vector<vx_vec3d> places;
    for (int i = 0; i < hulls; ++i)
    {
        places.push_back({40.0 * (i % 10), 40.0 + (i % 3), 90.0 * (i / 10)});
        (void)add(static_cast<std::uint32_t>(i + 1), hollow_cube(4), places.back(), true);
    }
    tick();
    vx_worker_pool helpers("physics", 3);
    vehicle_water_index apart;
    vehicle_water_index one_thread;
    apart.rebuild(scene.vehicles, &helpers);
    one_thread.rebuild(scene.vehicles);
    const auto visited = [&](const vehicle_water_index& index, const vx_vec3d& p)
    {
        std::vector<std::uint32_t> ids;
        (void)index.visit_near(scene.vehicles, p,
                               [&](const vehicle_local_entry& entry)
                               {
                                   ids.push_back(entry.vehicle_id);
                                   return false;
                               });
        return ids;
    };
    std::size_t reached = 0;
    for (const vx_vec3d& at : places)
    {
        for (const double d : {-20.0, 0.0, 0.5, 19.0})
        {
            const vx_vec3d p = at + vx_vec3d(d, 0.0, d * 0.5);
            const std::vector<std::uint32_t> ids = visited(one_thread, p);
            ASSERT_EQ(visited(apart, p), ids) << p.x << " " << p.z;
            reached += ids.size();
        }
    }
    EXPECT_GE(reached, places.size()) << "each hull is reached from its own place";
}

} // namespace
