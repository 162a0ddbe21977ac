// The drill rig of our own, loaded from its rom file as a fixed rig on the base island (the tile
// added through the world's own tile step, so its iron rock is the world's) and run through the
// scene's vehicle steps and the drilling pass: its motor spins the drill on the rig's battery, the
// drill grinds the iron rock one piece at a time into the large hopper, and the smelter coupled to
// the hopper turns ten of them into an iron ingot.
#include "engine/core/tests/file_text.h"
#include "engine/serialise/vx_xml_document.h"
#include "game/logic/mineral_drilling.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "world/objects/c_mineral_manager.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"
#include "world/tiles/c_scene_tile_definition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

c_scene_vehicle_component_steam* steam_part(c_scene_vehicle& vehicle, e_steam_component_type kind)
{
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        c_scene_vehicle_component_steam* steam = owned->as_steam();
        if (steam != nullptr && steam->steam_kind() == static_cast<std::int32_t>(kind))
            return steam;
    }
    return nullptr;
}

class DrillRig : public scene_spent_supplies_fixture
{
protected:
    // The base island's tile at the world's origin, as the world adds it.
    void add_base_island()
    {
        vx_xml_document document(false);
        ASSERT_TRUE(
            document.parse_text(file_text(std::string(MV_SOURCE_DIR) + "/rom/data/tiles/island12.xml")));
        serialise_child_definition(document, document.root(), tile);
        const tile_add_context parts = scene.tile_add_parts(true);
        ASSERT_NE(scene.tiles.add_tile(parts, 0, 0, "data/tiles/island12.xml", &tile, true), nullptr);
    }

    // One server tick: the drilling pass, then the world's vehicle steps.
    void step()
    {
        mineral_drilling_context context{scene.minerals, scene.layers, nullptr,
                                         [this](vx_owned_ptr<c_client_to_server_request>) { ++lumps; }};
        update_mineral_drilling(drilling, context);
        tick();
    }

    c_scene_tile_definition tile;
    mineral_drilling drilling;
    int lumps = 0;
};

TEST_F(DrillRig, GrindsTheBaseIslandsIronRockIntoItsHopperAndSmeltsAnIngot)
{
    add_base_island();
    const c_mineral_rock* iron = nullptr;
    for (std::uint32_t i = 0; i < scene.minerals.rocks.size(); ++i)
    {
        if (scene.minerals.rocks.at(i).type == 1)
            iron = &scene.minerals.rocks.at(i);
    }
    ASSERT_NE(iron, nullptr) << "the base island's iron rock";
    const vx_vec3d rock = iron->transform.translation();
    // The drill's tip, 1.25 m below its centre, in the rock's box.
    c_scene_vehicle& rig = add(1, file_text(std::string(MV_SOURCE_DIR) + "/rom/data/debris/drill_rig.xml"),
                               rock + vx_vec3d(0.0, 1.0, 0.0), true, 1);
    c_scene_vehicle_component_steam* drill = steam_part(rig, e_steam_component_type::drill);
    c_scene_vehicle_component_steam* hopper = steam_part(rig, e_steam_component_type::hopper);
    c_scene_vehicle_component_steam* smelter = steam_part(rig, e_steam_component_type::smelter);
    ASSERT_NE(drill, nullptr);
    ASSERT_NE(hopper, nullptr);
    ASSERT_NE(smelter, nullptr);
    ASSERT_NE(hopper->ore_island, nullptr);
    EXPECT_EQ(drill->ore_island, hopper->ore_island) << "the drill's coal coupling";
    EXPECT_EQ(smelter->ore_island, hopper->ore_island) << "the smelter's coal coupling";
    EXPECT_EQ(hopper->ore_island->capacity, 27u);
    EXPECT_TRUE(drill->torque_value_1.network != nullptr) << "the motor's shaft";
    const c_vehicle_ore_island& store = *hopper->ore_island;
    EXPECT_EQ(store.amounts, (std::array<std::int32_t, 12>{})) << "nothing at spawn";

    // The iron ore rises one piece at a time until a batch takes ten and makes one ingot.
    std::vector<std::int32_t> ore_seen{0};
    int ingot_at = -1;
    float top_speed = 0.0f;
    bool finite = true;
    for (int t = 0; t < 60 * 60 && ingot_at < 0; ++t)
    {
        step();
        top_speed = std::max(top_speed, drill->speed);
        finite = finite && std::isfinite(drill->speed);
        if (store.amounts[1] != ore_seen.back())
            ore_seen.push_back(store.amounts[1]);
        if (store.amounts[6] > 0)
            ingot_at = t;
    }
    std::printf("drill top speed %.2f, ingot at tick %d, ore levels seen %zu\n", top_speed, ingot_at,
                ore_seen.size());
    EXPECT_TRUE(finite);
    ASSERT_GE(ingot_at, 0) << "top speed " << top_speed << ", ore " << store.amounts[1];
    EXPECT_GE(ingot_at, 301) << "the smelter's counter runs from the first piece";
    EXPECT_EQ(store.amounts[6], 1);
    // 0, one piece at a time up to at least 9, then the batch.
    ASSERT_GE(ore_seen.size(), 11u);
    for (std::size_t i = 1; i + 1 < ore_seen.size(); ++i)
        EXPECT_EQ(ore_seen[i], static_cast<std::int32_t>(i)) << "one piece at a time";
    // The batch took ten (a piece ground in the same tick counts on from there).
    const std::int32_t before = ore_seen[ore_seen.size() - 2];
    EXPECT_TRUE(ore_seen.back() == before - 10 || ore_seen.back() == before - 9)
        << before << " " << ore_seen.back();
    EXPECT_EQ(lumps, 0) << "the store had room for every piece";
    EXPECT_LT(iron->count, 100);
}

} // namespace
