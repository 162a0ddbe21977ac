// The modular launch of our own and its dry twin, loaded from their rom files and run through the
// scene's own vehicle steps on the flat sea with fuel and batteries spent for real: the starter on
// the drive belt spins the crank past 2 rps, the two cylinders take over on the diesel their
// intake draws, the alternator on the belt charges the battery and the clutch drives the
// propeller; the dry twin turns only on its starter and stays behind.
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "world/scene/first_spawn_fill.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Loads both boats into one fixture scene, collects the parts each test step needs from their
// first body, and fills their supplies before anything is measured. The wiring checks come next,
// since the speed, diesel and charge readings follow pointers those checks prove present. A single
// run of 1800 ticks then advances both boats together, tracking values that must hold throughout,
// while the remaining limits are read from the state after the last tick.
std::string modular_file_text(const char* name)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Borrowed pointers into one vehicle, whose bodies own the components, so they are good only while
// that vehicle lives. A member left null means the search found no such part.
struct modular_launch
{
    c_scene_vehicle* vehicle = nullptr;
    c_scene_vehicle_component_electric* battery = nullptr;
    c_scene_vehicle_component_water* tank = nullptr;
    c_scene_vehicle_component_modular_engine* crank = nullptr;
    c_scene_vehicle_component_modular_engine* alternator = nullptr;
    c_scene_vehicle_component_modular_engine* clutch = nullptr;
};

// Searches the first body only. Nothing stops at a first match, so when two components fit the
// same member the later one in the list wins.
modular_launch modular_launch_of(c_scene_vehicle& vehicle)
{
    modular_launch parts;
    parts.vehicle = &vehicle;
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        if (auto* electric = owned->as_electric())
            parts.battery = electric;
        // The cast alone would accept any water component; the sub type check keeps the others
        // from replacing the tank.
        if (auto* water = dynamic_cast<c_scene_vehicle_component_water*>(owned.get());
            water != nullptr && water->sub_type() == static_cast<std::int32_t>(e_water_component_type::tank))
            parts.tank = water;
        if (auto* piece = owned->as_modular_engine())
        {
            const auto k = static_cast<e_engine_module_type>(piece->kind());
            if (k == e_engine_module_type::crankshaft)
                parts.crank = piece;
            else if (k == e_engine_module_type::alternator)
                parts.alternator = piece;
            else if (k == e_engine_module_type::clutch)
                parts.clutch = piece;
        }
    }
    return parts;
}

// Reads through the tank pointer unchecked, so call it only after the test has asserted the tank
// is there.
double diesel_of(const modular_launch& parts)
{
    return parts.tank->contained_volume.vol(e_fluid_type::diesel);
}

// A crank with no engine island counts as standing still, which lets the tick loop call this
// without a check of its own.
float rps_of(const modular_launch& parts)
{
    return parts.crank->engine_island != nullptr ? parts.crank->engine_island->rps : 0.0f;
}

class SceneModularLaunch : public scene_spent_supplies_fixture
{
};

TEST_F(SceneModularLaunch, StartsOnItsBeltRunsOnDieselChargesAndLeavesTheDryTwinBehind)
{
    // The boats spawn 50 apart along x. These positions are subtracted again at the end to get the
    // distance moved, so change both places together.
    const modular_launch launch =
        modular_launch_of(add(1, modular_file_text("modular_launch.xml"), {30.0, 0.0, 0.0}, false, true));
    const modular_launch dry =
        modular_launch_of(add(2, modular_file_text("modular_launch_dry.xml"), {80.0, 0.0, 0.0}, false, true));
    first_spawn_stock_list stock;
    for (const modular_launch* parts : {&launch, &dry})
    {
        (void)first_spawn_fill_vehicle(*parts->vehicle, {}, stock);
        // A failed ASSERT leaves the test at once, which protects the unchecked reads below from a
        // missing part.
        ASSERT_NE(parts->battery, nullptr);
        ASSERT_NE(parts->tank, nullptr);
        ASSERT_NE(parts->crank, nullptr);
        ASSERT_NE(parts->alternator, nullptr);
        ASSERT_NE(parts->clutch, nullptr);
        // One crank train with both cylinders on one coolant island; the belt pieces and the
        // clutch on it; the alternator on the battery's network and the clutch on the shaft.
        ASSERT_NE(parts->crank->engine_island, nullptr);
        EXPECT_EQ(parts->crank->engine_island->cooled_part_count, 2u);
        ASSERT_EQ(parts->crank->engine_island->coolant_islands.size(), 1u);
        const c_vehicle_coolant_island& coolant = *parts->crank->engine_island->coolant_islands.at(0);
        EXPECT_EQ(coolant.parts_9.size(), 1u);
        EXPECT_EQ(coolant.parts_28.size(), 1u);
        EXPECT_EQ(coolant.parts_10_to_12.size(), 1u);
        // The same island pointer means the alternator shares the crank's speed instead of turning
        // on a train of its own.
        EXPECT_EQ(parts->alternator->engine_island, parts->crank->engine_island);
        EXPECT_EQ(parts->clutch->engine_island, parts->crank->engine_island);
        EXPECT_EQ(parts->alternator->electric.network, parts->battery->electric_a.network);
        EXPECT_NE(parts->clutch->torque_ports[0].network, nullptr);
    }
    // Taken after the fill, so later comparisons measure what the run used and not what the fill
    // added.
    const double spawn_diesel = diesel_of(launch);
    EXPECT_GT(spawn_diesel, 0.0);
    EXPECT_EQ(diesel_of(dry), 0.0);
    const float spawn_level = launch.battery->battery_level();

    // Latched over the run: one non-finite reading in any tick keeps it false, even if the last
    // tick looks normal.
    bool finite = true;
    float dry_fastest = 0.0f;
    bool past_two = false;
    for (int t = 0; t < 1800; ++t)
    {
        tick();
        dry_fastest = std::max(dry_fastest, rps_of(dry));
        // Also latched, because this asks whether the speed was ever reached; the speed at the end
        // has its own check.
        past_two = past_two || rps_of(launch) > 2.0f;
        finite = finite && std::isfinite(rps_of(launch)) && std::isfinite(launch.battery->battery_level()) &&
                 std::isfinite(diesel_of(launch));
        // Checked in each tick, so a charge that briefly passes full fails even if it falls back
        // later.
        EXPECT_LE(launch.battery->battery_level(), 1.0f);
    }
    EXPECT_TRUE(finite);
    EXPECT_TRUE(past_two);
    // Read after the last tick, so an engine that caught and then stalled fails here although it
    // once passed 2 rps.
    EXPECT_GT(rps_of(launch), 5.0f) << "runs on its diesel, past what the starter reaches";
    EXPECT_LT(rps_of(launch), 61.0f);
    EXPECT_LT(diesel_of(launch), spawn_diesel);
    // Starting costs charge, so ending at or above the spawn level means the battery got back at
    // least what was drawn.
    EXPECT_GE(launch.battery->battery_level(), spawn_level);
    EXPECT_LE(dry_fastest, 5.5f) << "the starter alone";
    // Looked up again through the crank, as the reference used in the wiring checks ended with
    // that loop.
    const c_vehicle_coolant_island& coolant = *launch.crank->engine_island->coolant_islands.at(0);
    EXPECT_GT(coolant.temp, 20.0f);
    EXPECT_LT(coolant.temp, 115.0f);

    const vx_vec3d at = launch.vehicle->transform.translation() - vx_vec3d{30.0, 0.0, 0.0};
    const vx_vec3d dry_at = dry.vehicle->transform.translation() - vx_vec3d{80.0, 0.0, 0.0};
    // Uses distance in the horizontal plane, so heading does not matter. If the twin drifts 3, the
    // launch must move more than 13; an offset of x 5 and z 12 gives exactly 13 and fails.
    EXPECT_GT(std::hypot(at.x, at.z), std::hypot(dry_at.x, dry_at.z) + 10.0);
    // Spawn height is 0, so this limits the change in height both ways: sinking by 1 fails just as
    // rising by 1 does.
    EXPECT_LT(std::fabs(at.y), 1.0) << "afloat";
    std::printf("launch rps %.2f temp %.1f battery %.3f (spawn %.3f) diesel %.3f->%.3f moved %.1f dry %.1f "
                "dry fastest %.2f\n",
                rps_of(launch), coolant.temp, launch.battery->battery_level(), spawn_level, spawn_diesel,
                diesel_of(launch), std::hypot(at.x, at.z), std::hypot(dry_at.x, dry_at.z), dry_fastest);
}

} // namespace
