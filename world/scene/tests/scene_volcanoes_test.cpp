// The volcano tiles of the rom through the tile loader, and the scene's volcano steps: the tick
// fills each record's tile, an eruption throws rock objects on the authority only, and its heat
// reaches the component services.

#include "engine/serialise/vx_xml_document.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/tiles/c_scene_tile_definition.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

// ASSERT_TRUE returns from the enclosing function and needs it to be void, so the tile comes back
// through `definition`. A failed parse ends this helper alone; SetUp carries on with the
// definition unfilled.
void read_rom_tile(const char* name, c_scene_tile_definition& definition)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/tiles" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    vx_xml_document document(false);
    ASSERT_TRUE(document.parse_text(text.str().c_str())) << name;
    serialise_child_definition(document, document.root(), definition);
}

// Scans every object record on each call, so a test can call it between ticks and compare the
// counts.
std::uint32_t objects_of_type(const c_scene& scene, std::int32_t type)
{
    std::uint32_t count = 0;
    for (const vx_owned_ptr<c_object_record>& record : scene.objects.records())
        count += record->type == type ? 1u : 0u;
    return count;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own scene holding
// both volcano tiles: tile_22 at (5, 6) can erupt, tile_11 at (4, 7) only smokes.
class SceneVolcanoes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        read_rom_tile("island_42_volcano_tile_22.xml", centre);
        read_rom_tile("island_42_volcano_tile_11.xml", corner);
        const tile_add_context parts = scene->tile_add_parts(true);
        ASSERT_NE(
            scene->tiles.add_tile(parts, 5, 6, "data/tiles/island_42_volcano_tile_22.xml", &centre, true),
            nullptr);
        ASSERT_NE(
            scene->tiles.add_tile(parts, 4, 7, "data/tiles/island_42_volcano_tile_11.xml", &corner, true),
            nullptr);
    }

    // Steps 11 and 12 of the world tick.
    void tick(bool authority, std::uint32_t ticks)
    {
        for (std::uint32_t i = 0; i < ticks; ++i)
        {
            // The state is built anew for each tick, while `arguments` is shared by them all.
            c_scene_tick_state state{arguments, {}, 1, authority, true};
            scene->run_tick_step(11, state);
            scene->run_tick_step(12, state);
            // The steps are run directly, so the clock is moved by hand, and only after both have
            // seen the same total_ticks.
            ++scene->clock.total_ticks;
        }
    }

    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_scene_tile_definition centre;
    c_scene_tile_definition corner;
    c_scene_tick_arguments arguments;
};

} // namespace

TEST_F(SceneVolcanoes, EachVolcanoTileMakesOneRecordFromItsMarker)
{
    ASSERT_EQ(scene->volcanoes.records.size(), 2u);
    const volcano_record* erupting = scene->volcanoes.find(make_tile_key(5, 6));
    const volcano_record* smoking = scene->volcanoes.find(make_tile_key(4, 7));
    ASSERT_NE(erupting, nullptr);
    ASSERT_NE(smoking, nullptr);
    // x and z are 1000 times the tile's 5 and 6.
    EXPECT_EQ(erupting->position, (vx_vec3d{5000.0, 120.0, 6000.0}));
    EXPECT_EQ(erupting->radius, 40.0f);
    EXPECT_EQ(erupting->eruption_radius, 300.0f);
    EXPECT_TRUE(erupting->is_eruption_capable);
    EXPECT_EQ(erupting->heightmap_filename.view(), "graphics/volcano/volcano_cone.txtr");
    EXPECT_EQ(erupting->heightmap_size, (vx_vec3{1000.0f, 250.0f, 1000.0f}));
    EXPECT_FALSE(smoking->is_eruption_capable);
    EXPECT_EQ(smoking->particle_effect, 1u);
    // The same tile placed again adds nothing.
    const tile_add_context parts = scene->tile_add_parts(true);
    (void)scene->tiles.add_tile(parts, 5, 6, "data/tiles/island_42_volcano_tile_22.xml", &centre, false);
    EXPECT_EQ(scene->volcanoes.records.size(), 2u);
}

// The phases add up on one clock: 1 + 999 ticks of waiting, 101 off the authority, 100 on it, then
// 300 more, by which the eruption is over.
TEST_F(SceneVolcanoes, AnEruptionThrowsRocksOnTheAuthorityAndItsHeatReachesTheComponents)
{
    // Both references are used across all the ticks below, so the records must stay in place
    // meanwhile.
    volcano_record& volcano = *scene->volcanoes.find(make_tile_key(5, 6));
    volcano_record& smoking = *scene->volcanoes.find(make_tile_key(4, 7));
    ASSERT_TRUE(volcano.trigger());
    EXPECT_FALSE(smoking.trigger());
    tick(true, 1);
    EXPECT_EQ(volcano.tile, scene->tiles.find_tile(make_tile_key(5, 6)));
    EXPECT_EQ(smoking.volcanic_heat, 0.2f);
    tick(true, 999);
    ASSERT_TRUE(volcano.is_eruption_triggered);
    // Off the authority the eruption starts and runs the same, and throws nothing.
    tick(false, 101);
    EXPECT_TRUE(volcano.is_erupting);
    // Zero here means that the rocks counted next all come from the 100 authority ticks that
    // follow.
    EXPECT_EQ(objects_of_type(*scene, 70), 0u);
    tick(true, 100);
    const std::uint32_t rocks = objects_of_type(*scene, 70);
    // One rock a countdown of 15 to 45 ticks and more.
    EXPECT_GE(rocks, 2u);
    // 100 ticks hold two whole countdowns of 45 and six of 15; the upper bound leaves a little
    // room above that.
    EXPECT_LE(rocks, 8u);
    ASSERT_TRUE(volcano.heat_source);
    EXPECT_GT(scene->vehicle_services.ash_strength_at(volcano.position), 0.0f);
    tick(true, 300);
    EXPECT_FALSE(volcano.is_erupting);
    // 300 / 1280 is about 0.234, and the tolerance of 0.01 is worth nearly 13 steps of 1 / 1280.
    EXPECT_NEAR(volcano.volcanic_heat, 300.0f / 1280.0f, 0.01f);
}
