// The jet boat of our own and its dry twin, loaded from their rom files and run through the
// scene's own vehicle steps on the flat sea with fuel and batteries spent for real: the boat's
// battery turns its compressor's starter, its chamber burns the jet fuel of its tank, its turbine
// keeps the shaft turning and the battery full, and its exhaust pushes it ahead; the dry twin
// turns only on its starter and stays behind.
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"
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

// Reads the whole file unchanged, from the source tree and not from the working folder. A file
// that will not open gives an empty string.
std::string jet_boat_file_text(const char* name)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Borrowed pointers to one vehicle's parts: the vehicle owns them, so they hold only while it
// lives.
struct jet_boat_parts
{
    c_scene_vehicle* vehicle = nullptr;
    // Indexed by the value of e_jet_stage; a slot stays null when the body has no part of that
    // stage.
    c_scene_vehicle_component_jet_engine* stages[6] = {};
    c_scene_vehicle_component_electric* battery = nullptr;
    c_scene_vehicle_component_water* tank = nullptr;
};

// One pass over the first body's components sorts them into their slots. If two parts share a kind
// or a stage, the later one in the list wins.
jet_boat_parts jet_boat_parts_of(c_scene_vehicle& vehicle)
{
    jet_boat_parts parts;
    parts.vehicle = &vehicle;
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        if (auto* part = owned->as_jet_engine())
            parts.stages[static_cast<int>(part->stage())] = part;
        if (auto* electric = owned->as_electric())
            parts.battery = electric;
        if (auto* water = dynamic_cast<c_scene_vehicle_component_water*>(owned.get()))
            parts.tank = water;
    }
    return parts;
}

// The slot must be filled, as the pointer is followed without a check.
c_scene_vehicle_component_jet_engine& stage_of(const jet_boat_parts& parts, e_jet_stage stage)
{
    return *parts.stages[static_cast<int>(stage)];
}

double jet_fuel_of(const jet_boat_parts& parts)
{
    return parts.tank->contained_volume.vol(e_fluid_type::jet_fuel);
}

class SceneJetBoat : public scene_spent_supplies_fixture
{
};

TEST_F(SceneJetBoat, BurnsItsJetFuelKeepsItsBatteryFullAndLeavesTheDryTwinBehind)
{
    // The two start 50 apart along x with the same flags, so that what tells them apart comes from
    // their files.
    const jet_boat_parts boat =
        jet_boat_parts_of(add(1, jet_boat_file_text("jet_boat.xml"), {30.0, 0.0, 0.0}, false, true));
    const jet_boat_parts dry =
        jet_boat_parts_of(add(2, jet_boat_file_text("jet_boat_dry.xml"), {80.0, 0.0, 0.0}, false, true));
    first_spawn_stock_list stock;
    // Both get the same first fill, and the fuel is read only afterwards; the dry twin must still
    // come out of it with no jet fuel.
    for (const jet_boat_parts* parts : {&boat, &dry})
    {
        (void)first_spawn_fill_vehicle(*parts->vehicle, {}, stock);
        // Slots 0 to 4 are required; the sixth is not, so the loops over all stages below skip
        // null slots.
        for (int s = 0; s < 5; ++s)
            ASSERT_NE(parts->stages[s], nullptr) << s;
        ASSERT_NE(parts->battery, nullptr);
        ASSERT_NE(parts->tank, nullptr);
        // The chain links through the duct: the turbine feeds the exhaust directly.
        const c_scene_vehicle_component_jet_engine& turbine = stage_of(*parts, e_jet_stage::turbine);
        const c_scene_vehicle_component_jet_engine& exhaust = stage_of(*parts, e_jet_stage::exhaust);
        ASSERT_EQ(turbine.downstream_parts.size(), 1u);
        EXPECT_EQ(turbine.downstream_parts.at(0), &exhaust);
        ASSERT_EQ(exhaust.upstream_parts.size(), 1u);
        EXPECT_EQ(exhaust.upstream_parts.at(0), &turbine);
        EXPECT_NE(exhaust.wash_ghost, nullptr);
        EXPECT_NE(stage_of(*parts, e_jet_stage::combustion_chamber).input_fluid.network, nullptr);
        // Equal pointers mean that battery, compressor and turbine sit on one electric network,
        // which is how the starter draws on the battery and the turbine fills it.
        EXPECT_EQ(parts->battery->electric_a.network,
                  stage_of(*parts, e_jet_stage::compressor).electric.network);
        EXPECT_EQ(parts->battery->electric_a.network, turbine.electric.network);
    }
    const double spawn_fuel = jet_fuel_of(boat);
    EXPECT_GT(spawn_fuel, 0.0);
    EXPECT_EQ(jet_fuel_of(dry), 0.0);

    bool finite = true;
    float dry_fastest = 0.0f;
    float battery_highest = 0.0f;
    const std::uint64_t impulses_before = stage_of(boat, e_jet_stage::exhaust).impulses_applied;
    double fuel_at_half = 0.0;
    // The fuel is read again at t == 1500, after 1501 ticks, so that burning is shown in both
    // halves of the run and not just at its start.
    for (int t = 0; t < 3000; ++t)
    {
        tick();
        for (const auto* part : dry.stages)
            if (part != nullptr)
                dry_fastest = std::max(dry_fastest, part->rps);
        // The peak is kept because a level that went over 1 and fell back would not show at the
        // end.
        battery_highest = std::max(battery_highest, boat.battery->battery_level());
        if (t == 1500)
            fuel_at_half = jet_fuel_of(boat);
        // The flag can only go from true to false, so one NaN or infinity in a single tick is
        // enough to fail.
        for (const auto* part : boat.stages)
            if (part != nullptr)
                finite = finite && std::isfinite(part->rps) && std::isfinite(part->air_out) &&
                         std::isfinite(part->temp_out);
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(stage_of(boat, e_jet_stage::turbine).rps, 5.0f) << "runs on its jet fuel";
    EXPECT_GT(stage_of(boat, e_jet_stage::exhaust).impulses_applied, impulses_before);
    EXPECT_LT(fuel_at_half, spawn_fuel);
    EXPECT_LT(jet_fuel_of(boat), fuel_at_half) << "still burning";
    // The shaft is one speed along the chain.
    const float shaft = stage_of(boat, e_jet_stage::turbine).rps;
    // The tolerance is 5 percent of the turbine's speed: at 20 rps each stage must lie within 1 of
    // it.
    for (const e_jet_stage s :
         {e_jet_stage::intake, e_jet_stage::compressor, e_jet_stage::combustion_chamber})
        EXPECT_NEAR(stage_of(boat, s).rps, shaft, 0.05f * shaft) << static_cast<int>(s);
    EXPECT_LE(battery_highest, 1.0f);
    EXPECT_GE(boat.battery->battery_level(), 0.5f);
    EXPECT_LE(dry_fastest, 1.5f) << "the starter alone";

    const vx_vec3d at = boat.vehicle->transform.translation() - vx_vec3d{30.0, 0.0, 0.0};
    const vx_vec3d dry_at = dry.vehicle->transform.translation() - vx_vec3d{80.0, 0.0, 0.0};
    // Only the level distance in x and z counts: if the dry twin drifts 2, the boat must have gone
    // more than 32.
    EXPECT_GT(std::hypot(at.x, at.z), std::hypot(dry_at.x, dry_at.z) + 30.0);
    EXPECT_GT(at.z, 10.0) << "bow first";
    EXPECT_LT(std::fabs(at.y), 2.0) << "afloat";
}

} // namespace
