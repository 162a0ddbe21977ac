// Characters ticked by the world's own steps beside real vehicles loaded through the vehicle
// pipeline: a tornado's wind pushes a character standing on a deck unless the tornado is spent or
// the character stands in a shelter zone; a character in a flooded room of a hull reads that
// room's water, floats up in it and is not pushed by the wind there.

#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/tests/test_skeletons.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

class weather_skeleton_meshes final : public character_mesh_library
{
public:
    bool load(c_character_part_mesh& part, c_resource_manager_deferred*, const vx_string& name) override
    {
        const std::string_view n = name.view();
        if (!n.ends_with("survivor_male.anim") && !n.ends_with("survivor_female.anim"))
            return false;
        build_test_skeleton(part.instance, test_chain(4));
        part.mark_loaded(name);
        return true;
    }
};

// A box of blocks `x` by `y` by `z` voxels; with `hollow` only its shell, one block thick.
std::string weather_block_box(int x, int y, int z, bool hollow)
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3" bodies_id="1"><bodies><body unique_id="1"><components>
)";
    for (int i = 0; i < x; ++i)
    {
        for (int j = 0; j < y; ++j)
        {
            for (int k = 0; k < z; ++k)
            {
                const bool shell = i == 0 || j == 0 || k == 0 || i == x - 1 || j == y - 1 || k == z - 1;
                if (hollow && !shell)
                    continue;
                text += "<c d=\"01_block\"><o><vp x=\"" + std::to_string(i) + "\" y=\"" + std::to_string(j) +
                        "\" z=\"" + std::to_string(k) + "\"/></o></c>\n";
            }
        }
    }
    text += "</components></body></bodies></vehicle>\n";
    return text;
}

class SceneCharacterWeather : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        scene.live_objects.meshes = &meshes;
        // The natural wind all but still: what pushes is the tornado's.
        game_settings_get().override_weather = true;
        scene.weather.wind_current = 0.0f;
    }
    void TearDown() override
    {
        for (c_object_record* record : records)
            scene.objects.destroy_record(*record, scene.physics);
        scene.physics.execute_events();
        scene_vehicle_pipeline_fixture::TearDown();
    }

    // The world point of a voxel's centre on the vehicle's first body.
    static vx_vec3d voxel_centre(const c_scene_vehicle& vehicle, const vx_vec3d& voxel)
    {
        const vx_vec3& centre = vehicle.bodies.at(0)->centre_of_mass;
        return vehicle.body_world_transform(0).transform_point(
            vx_vec3d(voxel.x * 0.25 - centre.x, voxel.y * 0.25 - centre.y, voxel.z * 0.25 - centre.z));
    }

    // A mission character whose capsule's centre is at the point.
    c_scene_object_character& spawn(const vx_vec3d& at)
    {
        vx_mat4d transform;
        transform.set_translation(at);
        c_object_record& record = scene.objects.create_character_record(transform, {}, 2);
        scene.objects.spawn_object(record);
        records.push_back(&record);
        EXPECT_TRUE(record.live_object);
        return *record.live_object->as_character();
    }

    // One world tick: the vehicles' body tasks, the characters' tick, the layer list, the vehicle
    // update, the physics step and the read-back with the characters' sync after it.
    void run(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            arguments.network_tick = ++network_tick;
            c_scene_tick_state state{arguments, {}, 1, true, true};
            scene.run_tick_step(1, state);
            scene.run_tick_step(17, state);
            scene.run_tick_step(24, state);
            scene.run_tick_step(33, state);
            scene.physics.tick_synchronous(nullptr, 60, true);
            scene.apply_physics_results();
            for (c_object_record* record : records)
                record->live_object->as_character()->sync_after_physics(scene.physics);
            ++scene.clock.total_ticks;
        }
    }

    // An active tornado whose axis stands `offset` from the point, its column reaching 1 km up.
    void add_tornado(const vx_vec3d& at, const vx_vec3d& offset, bool active)
    {
        c_tornado tornado;
        tornado.base_pos = at + offset - vx_vec3d(0.0, at.y, 0.0);
        tornado.top_pos = tornado.base_pos + vx_vec3d(0.0, 1000.0, 0.0);
        tornado.is_active = active;
        tornado.active_factor = 1.0f;
        tornado.intensity = 1.0f;
        scene.weather.tornadoes.push_back(std::move(tornado));
    }

    weather_skeleton_meshes meshes;
    std::vector<c_object_record*> records;
};

TEST_F(SceneCharacterWeather, ATornadosWindPushesAStandingCharacterUnlessSpentOrSheltered)
{
    struct wind_case
    {
        const char* what;
        bool tornado;
        bool active;
        bool sheltered;
        bool pushed;
    };
    const wind_case cases[] = {
        {"no tornado", false, false, false, false},
        {"an active tornado 200 m away", true, true, false, true},
        {"a spent tornado", true, false, false, false},
        {"an active tornado, the character in a shelter zone", true, true, true, false},
    };
    // A wide deck of blocks, fixed in the air above the sea.
    c_scene_vehicle& deck = add(7, weather_block_box(40, 1, 40, false), {0.0, 20.0, 0.0}, true);
    ASSERT_NE(deck.bodies.at(0)->physics_object, nullptr);
    const vx_vec3d middle = voxel_centre(deck, {20.0, 0.0, 20.0});
    const vx_vec3d toward{1.0, 0.0, 0.0};
    for (const wind_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scene.weather.tornadoes.destroy();
        scene.weather.shelter_zones.destroy();
        c_scene_object_character& character = spawn(middle + vx_vec3d(0.0, 0.125 + 0.83 + 0.05, 0.0));
        run(60);
        const vx_vec3d standing = character.transform.translation();
        ASSERT_NEAR(standing.y, middle.y + 0.125 + 0.83, 0.05);
        if (c.tornado)
            add_tornado(standing, toward * 200.0, c.active);
        if (c.sheltered)
        {
            weather_shelter_zone zone;
            zone.inner_min = standing - vx_vec3d(3.0, 3.0, 3.0);
            zone.inner_max = standing + vx_vec3d(3.0, 3.0, 3.0);
            zone.outer_min = zone.inner_min - vx_vec3d(1.0, 1.0, 1.0);
            zone.outer_max = zone.inner_max + vx_vec3d(1.0, 1.0, 1.0);
            scene.weather.shelter_zones.push_back(zone);
        }
        run(60);
        const vx_vec3d moved = character.transform.translation() - standing;
        const double across = std::sqrt(moved.x * moved.x + moved.z * moved.z);
        if (c.pushed)
        {
            // Drawn in toward the column (the braked wheel holds the feet: the body leans and
            // creeps) and swept round it.
            EXPECT_GT(across, 0.05);
            EXPECT_GT(moved.x, 0.0);
        }
        else
        {
            EXPECT_LT(across, 0.01);
        }
        scene.objects.destroy_record(*records.back(), scene.physics);
        records.pop_back();
        scene.physics.execute_events();
    }
}

TEST_F(SceneCharacterWeather, ACharacterInAFloodedRoomFloatsInItsWaterAndIsNotBlownAbout)
{
    // A closed hull of 10 x 14 x 10 blocks: one room of 2 x 3 x 2 m inside, fixed in the air.
    c_scene_vehicle& hull = add(9, weather_block_box(10, 14, 10, true), {0.0, 40.0, 0.0}, true);
    c_scene_vehicle_body& body = *hull.bodies.at(0);
    ASSERT_NE(body.physics_object, nullptr);
    ASSERT_EQ(body.compartments.compartments.size(), 1u);
    c_vehicle_compartment& room = *body.compartments.compartments.at(0);
    ASSERT_GT(room.volume, 0.0f);
    // Four fifths full of sea water.
    room.contents.vol(e_fluid_type::sea_water) = room.volume * 0.8f;
    room.contents.vol_total = room.volume * 0.8f;
    room.fill = 0.8f;
    run(2);

    const vx_vec3d floor_centre = voxel_centre(hull, {5.0, 0.0, 5.0});
    const double floor_top = floor_centre.y + 0.125;
    c_scene_object_character& character = spawn(floor_centre + vx_vec3d(0.0, 0.125 + 0.83 + 0.05, 0.0));
    run(1);
    // The eyes are under the room's water: its level and the hull's ids.
    EXPECT_EQ(character.in_vehicle_water, 1);
    EXPECT_EQ(character.water_vehicle_id, 9u);
    EXPECT_EQ(character.water_body_index, 0u);
    const void* compartment = nullptr;
    float level = 0.0f;
    ASSERT_TRUE(hull.query_water_level(0, character.transform.translation(), compartment, level));
    EXPECT_EQ(compartment, &room);
    EXPECT_FLOAT_EQ(character.vehicle_water_level, level);
    EXPECT_GT(level, floor_top + 2.0);

    // It comes up off the floor and floats.
    run(600);
    EXPECT_EQ(character.in_vehicle_water, 1);
    EXPECT_GT(character.transform.translation().y, floor_top + 0.83 + 0.3);
    EXPECT_GT(character.submersion, 0.25f);
    EXPECT_LE(character.submersion, 1.0f);

    // An active tornado beside the hull pushes nothing in its water.
    const vx_vec3d floating = character.transform.translation();
    add_tornado(floating, {200.0, 0.0, 0.0}, true);
    run(60);
    const vx_vec3d moved = character.transform.translation() - floating;
    EXPECT_LT(std::sqrt(moved.x * moved.x + moved.z * moved.z), 0.1);
}

} // namespace
