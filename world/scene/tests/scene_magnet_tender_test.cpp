// The magnet tender through the real container with spent supplies: the lamp on the second float
// has no battery of its own; while the rope ties the two winch hooks their electric networks are
// one, so the lamp sees the first float's battery. A hook damaged past 4 cuts the bridge. Cut in two
// vehicles, a rope tied between their hooks does the same, and removing the far vehicle leaves no
// port of the near one pointing into it.

#include "vehicle/components/c_scene_vehicle_component_indicator.h"
#include "vehicle/components/c_scene_vehicle_component_magall.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "world/objects/ropes/c_scene_ropes.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string magnet_tender_text()
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/magnet_tender.xml", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tender without the body of that unique id: one float as a vehicle of its own (links to the
// other float's parts are dropped on loading).
std::string tender_without_body(const std::string& text, const char* unique_id)
{
    const std::string open = std::string("<body unique_id=\"") + unique_id + "\">";
    const std::string close = "</body>";
    std::string out = text;
    const std::size_t at = out.find(open);
    const std::size_t end = out.find(close, at);
    if (at != std::string::npos && end != std::string::npos)
        out.erase(at, end + close.size() - at);
    return out;
}

template <typename T>
T* body_component(c_scene_vehicle& vehicle, std::uint32_t body)
{
    for (const auto& owned : vehicle.bodies.at(body)->components)
    {
        if (auto* found = dynamic_cast<T*>(owned.get()))
            return found;
    }
    return nullptr;
}

class SceneMagnetTender : public scene_spent_supplies_fixture
{
protected:
    void tick_with_ropes()
    {
        tick();
        c_scene_tick_state state{arguments, {}, 1, true, true};
        scene.run_tick_step(34, state);
    }
};

TEST_F(SceneMagnetTender, TheRopeCarriesTheBatteryToTheFarLampUntilAHookIsDamaged)
{
    c_scene_vehicle& tender = add(61, magnet_tender_text(), {40.0, 0.5, 40.0}, false, 1);
    ASSERT_EQ(tender.bodies.size(), 2u);
    auto* near_hook = body_component<c_scene_vehicle_component_rope_hook>(tender, 0);
    auto* far_hook = body_component<c_scene_vehicle_component_rope_hook>(tender, 1);
    auto* lamp = body_component<c_scene_vehicle_component_indicator>(tender, 1);
    ASSERT_NE(near_hook, nullptr);
    ASSERT_NE(far_hook, nullptr);
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(near_hook->partner, far_hook) << "the rope link ties the two hooks";

    for (int i = 0; i < 10; ++i)
        tick_with_ropes();
    EXPECT_EQ(near_hook->electric_port.linked_port, &far_hook->electric_port);
    EXPECT_GT(lamp->electric.charge_fraction, 0.1f) << "the battery's level reaches across the rope";
    EXPECT_TRUE(lamp->value_bool) << "hook 1's on/off input came along the rope";

    // Damage above 4 on either end cuts the bridge; the far float has no supply of its own.
    (void)far_hook->set_damage(5);
    for (int i = 0; i < 3; ++i)
        tick_with_ropes();
    EXPECT_EQ(near_hook->electric_port.linked_port, nullptr);
    EXPECT_EQ(far_hook->electric_port.linked_port, nullptr);
    EXPECT_EQ(lamp->electric.charge_fraction, 0.0f);
}

// Each magnet of the first float faces a block of the second, so all of them grab it at the pose it
// was built in, within the first ticks. A magnet facing an empty voxel reaches the second float only
// with the edge of its reach and grabs whenever the floats happen to bob into it.
TEST_F(SceneMagnetTender, EveryMagnetGrabsTheSecondFloatWithinTheFirstTicks)
{
    c_scene_vehicle& tender = add(61, magnet_tender_text(), {40.0, 0.5, 40.0}, false, 1);
    ASSERT_EQ(tender.bodies.size(), 2u);
    for (int i = 0; i < 5; ++i)
        tick();
    std::uint32_t magnets = 0;
    for (const auto& owned : tender.bodies.at(0)->components)
    {
        const auto* magnet = dynamic_cast<const c_scene_vehicle_component_magall*>(owned.get());
        if (magnet == nullptr)
            continue;
        ++magnets;
        EXPECT_NE(magnet->grab_joint, nullptr) << "the magnet at " << magnet->voxel_position.x << ","
                                               << magnet->voxel_position.y << "," << magnet->voxel_position.z;
    }
    EXPECT_EQ(magnets, 3u);
}

TEST_F(SceneMagnetTender, ARopeTiedBetweenTwoVehiclesCarriesTheBatteryUntilTheFarOneIsRemoved)
{
    const std::string text = magnet_tender_text();
    // The far float 3 m beside where the tender holds it, out of the magnet's reach.
    c_scene_vehicle& near_float = add(61, tender_without_body(text, "2"), {40.0, 0.5, 40.0}, false, 1);
    c_scene_vehicle& far_float = add(62, tender_without_body(text, "1"), {40.0, 0.5, 43.0}, false, 1);
    ASSERT_EQ(near_float.bodies.size(), 1u);
    ASSERT_EQ(far_float.bodies.size(), 1u);
    auto* near_hook = body_component<c_scene_vehicle_component_rope_hook>(near_float, 0);
    auto* far_hook = body_component<c_scene_vehicle_component_rope_hook>(far_float, 0);
    auto* lamp = body_component<c_scene_vehicle_component_indicator>(far_float, 0);
    ASSERT_NE(near_hook, nullptr);
    ASSERT_NE(far_hook, nullptr);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(near_hook->partner, nullptr) << "a float alone has no rope link";

    ASSERT_NE(scene.ropes.create_rope(nullptr, &scene.physics, &near_float, near_hook, &far_float, far_hook,
                                      0, 0.0f, true),
              nullptr);
    EXPECT_EQ(near_hook->partner, far_hook);
    EXPECT_EQ(far_hook->partner, near_hook);
    for (int i = 0; i < 10; ++i)
        tick_with_ropes();
    EXPECT_EQ(near_hook->electric_port.linked_port, &far_hook->electric_port);
    EXPECT_GT(lamp->electric.charge_fraction, 0.1f) << "the battery's level reaches the other vehicle";
    EXPECT_TRUE(lamp->value_bool) << "hook 1's on/off input came along the rope";

    // The far vehicle goes as the world removes one: its ropes first, then the vehicle.
    scene.ropes.on_vehicle_removed(nullptr, &scene.physics, 62);
    ASSERT_TRUE(scene.vehicles.remove_vehicle(62, scene.physics));
    scene.physics.execute_events();
    EXPECT_EQ(near_hook->partner, nullptr);
    EXPECT_EQ(near_hook->electric_port.linked_port, nullptr);
    EXPECT_EQ(scene.ropes.find_rope_by_hook(near_hook), -1);
    // The near vehicle ticks on without touching what went (the address sanitizer watches).
    for (int i = 0; i < 5; ++i)
        tick_with_ropes();
    EXPECT_EQ(near_hook->partner, nullptr);
}

} // namespace
