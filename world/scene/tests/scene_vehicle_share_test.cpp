// Each vehicle's share of the tick through the container and the world tick: a vehicle that holds
// more than its share steps its parts less often with one line naming it, one whose contacts put
// it far over is put to sleep (its parts stop, its body sleeps at rest) with one line, and a light
// vehicle beside them keeps stepping every tick, never named.

#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_world.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string share_buoy()
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/signal_buoy.xml", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The buoy with `extra` more lights stacked above its deck: more parts that tick.
std::string lit_buoy(int extra)
{
    std::string text = share_buoy();
    std::string lights;
    for (int i = 0; i < extra; ++i)
        lights += "<c d=\"small_light\"><o r=\"1,0,0,0,1,0,0,0,1\" sc=\"1\"><vp x=\"" +
                  std::to_string(i % 4) + "\" y=\"" + std::to_string(2 + i / 16) + "\" z=\"" +
                  std::to_string(i / 4 % 4) + "\"/></o></c>";
    text.insert(text.rfind("</components>"), lights);
    return text;
}

std::size_t share_count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class SceneVehicleShare : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        scene.vehicles.load_log = &log;
    }
    void TearDown() override
    {
        scene.vehicles.load_log = nullptr;
        scene_vehicle_pipeline_fixture::TearDown();
    }

    scene_pipeline_log log;
};

TEST_F(SceneVehicleShare, AHeavyVehicleStepsLessOftenWithOneLineWhileALightOneKeepsItsRate)
{
    scene.vehicles.tick_share = 40;
    c_scene_vehicle& light = add(41, share_buoy(), {40.0, 0.0, 40.0}, true);
    c_scene_vehicle& heavy = add(42, lit_buoy(80), {80.0, 0.0, 40.0}, true);
    ASSERT_LE(light.tick_account.held_cost(), 40u);
    // Over twice its share, not over three times: every third tick.
    ASSERT_GT(heavy.tick_account.held_cost(), 80u);
    ASSERT_LE(heavy.tick_account.held_cost(), 120u);
    const std::uint64_t light_start = light.tick_count;
    const std::uint64_t heavy_start = heavy.tick_count;
    for (int i = 0; i < 120; ++i)
        tick();
    EXPECT_EQ(light.tick_count - light_start, 120u);
    EXPECT_EQ(heavy.tick_count - heavy_start, 40u);
    EXPECT_EQ(share_count(log.lines, "\n"), 1u) << log.lines;
    EXPECT_EQ(share_count(log.lines, "[WARNING] Vehicle 42 (at 80, 0, 40) costs "), 1u) << log.lines;
    EXPECT_NE(log.lines.find("over its share of the tick (40): it steps once every 3 ticks\n"),
              std::string::npos)
        << log.lines;
    EXPECT_EQ(share_count(log.lines, "Vehicle 41"), 0u) << log.lines;
}

TEST_F(SceneVehicleShare, AVehicleFarOverItsShareByItsContactsSleepsAndStaysAsleep)
{
    c_scene_vehicle& light = add(41, share_buoy(), {40.0, 0.0, 40.0}, true);
    c_scene_vehicle& heavy = add(43, share_buoy(), {80.0, 5.0, 40.0});
    const std::uint64_t light_start = light.tick_count;
    std::uint64_t heavy_steps = heavy.tick_count;
    for (int i = 0; i < 120; ++i)
    {
        // What the physics step would have found: a pile of contacts on the heavy one.
        scene.vehicles.contact_points[43] = 10000;
        tick();
        if (i == 20)
            heavy_steps = heavy.tick_count;
    }
    EXPECT_EQ(light.tick_count - light_start, 120u);
    // Asleep within a few ticks: no step after that.
    EXPECT_EQ(heavy.tick_count, heavy_steps);
    EXPECT_EQ(heavy.tick_account.state(), vehicle_tick_account::e_state::asleep);
    vx_physics_scene_object* object = heavy.bodies.at(0)->physics_object;
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->body.get(), nullptr);
    EXPECT_EQ(object->body->getActivationState(), ISLAND_SLEEPING);
    EXPECT_EQ(object->body->getLinearVelocity().length2(), 0.0);
    EXPECT_EQ(share_count(log.lines, "\n"), 1u) << log.lines;
    EXPECT_NE(log.lines.find("[WARNING] Vehicle 43 (at 80, "), std::string::npos) << log.lines;
    EXPECT_NE(
        log.lines.find("10000 contact points), over its share of the tick (4096): it is put to sleep\n"),
        std::string::npos)
        << log.lines;
}

} // namespace
