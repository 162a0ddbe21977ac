// The steam plant of our own, loaded from its rom file as a fixed platform on the flat sea and run
// through the scene's own vehicle steps with fuel spent for real: the hopper and the firebox share
// one store of the hopper's eight coal, the firebox takes one coal to light and one to stoke, the oil
// burner passes 200 degrees on the diesel of its tank, and its hot jacket water boils the boiler's
// feed water into steam.
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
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

// Reads a plant's xml as text, spawns it through the base fixture, fills its stocks and steps it
// tick by tick, checking its links before the run and its temperatures, volumes and flows after
// it. Components are found by kind on the vehicle's first body, so the tests don't depend on their
// order in the file. Filling has to come before the first tick, since the starting amounts are the
// baselines for later checks. A file that can't be opened gives an empty string here, not an
// error.
std::string plant_file_text(const char* file = "steam_plant.xml")
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Borrowed pointers into the vehicle's first body, which keeps ownership, so they are good only
// while the vehicle lives. Null means that no such part was found.
struct steam_plant
{
    c_scene_vehicle_component_steam* hopper = nullptr;
    c_scene_vehicle_component_steam* firebox = nullptr;
    c_scene_vehicle_component_steam* burner = nullptr;
    c_scene_vehicle_component_steam* boiler = nullptr;
    c_scene_vehicle_component_water* diesel_tank = nullptr;
};

// When two parts of one kind exist, the later one in the component list replaces the earlier.
steam_plant steam_plant_of(c_scene_vehicle& vehicle)
{
    steam_plant parts;
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        // Both the fluid type and the tank sub type must match, so a tank of another fluid is
        // passed over.
        if (auto* water = dynamic_cast<c_scene_vehicle_component_water*>(owned.get());
            water != nullptr && water->fluid_type == 1 &&
            water->sub_type() == static_cast<std::int32_t>(e_water_component_type::tank))
            parts.diesel_tank = water;
        // Null for a component that isn't a steam part; it must be skipped before its kind is
        // asked for.
        c_scene_vehicle_component_steam* steam = owned->as_steam();
        if (steam == nullptr)
            continue;
        switch (static_cast<e_steam_component_type>(steam->steam_kind()))
        {
        case e_steam_component_type::hopper:
            parts.hopper = steam;
            break;
        case e_steam_component_type::firebox:
            parts.firebox = steam;
            break;
        case e_steam_component_type::oil_burner:
            parts.burner = steam;
            break;
        case e_steam_component_type::boiler:
            parts.boiler = steam;
            break;
        // Other steam kinds, such as a turbine or condenser, have no slot in the struct and are
        // passed over.
        default:
            break;
        }
    }
    return parts;
}

class SceneSteamPlant : public scene_spent_supplies_fixture
{
};

TEST_F(SceneSteamPlant, BurnsCoalAndDieselAndBoilsItsFeedWater)
{
    c_scene_vehicle& vehicle = add(1, plant_file_text(), {40.0, 0.5, 0.0}, true, true);
    first_spawn_stock_list stock;
    (void)first_spawn_fill_vehicle(vehicle, {}, stock);
    const steam_plant plant = steam_plant_of(vehicle);
    // These assert instead of expect because the lines below dereference each pointer; a null ends
    // the test here.
    ASSERT_NE(plant.hopper, nullptr);
    ASSERT_NE(plant.firebox, nullptr);
    ASSERT_NE(plant.burner, nullptr);
    ASSERT_NE(plant.boiler, nullptr);
    ASSERT_NE(plant.diesel_tank, nullptr);
    ASSERT_NE(plant.hopper->ore_island, nullptr);
    // Compares addresses: with one shared store, the count read through the hopper also shows what
    // the firebox takes.
    EXPECT_EQ(plant.hopper->ore_island, plant.firebox->ore_island);
    // Capacity is not content: of 18 places only 8 hold coal at the start, leaving 10 free.
    EXPECT_EQ(plant.hopper->ore_island->capacity, 18u) << "eight cells and the firebox's ten";
    EXPECT_EQ(plant.hopper->ore_island->amounts[0], 8);
    // Checks ports 1 to 4 of the burner; port 0 is not looked at.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(plant.burner->fluid_inputs[static_cast<std::size_t>(i + 1)].is_linked()) << i + 1;
    EXPECT_TRUE(plant.boiler->fluid_inputs[2].is_linked()) << "feed water";
    const float spawn_diesel = plant.diesel_tank->contained_volume.vol(e_fluid_type::diesel);
    EXPECT_GT(spawn_diesel, 0.0f);

    float firebox_early = 0.0f;
    bool finite = true;
    // -1 stands for "not yet"; the first tick that meets the condition is kept, for the printed
    // line only.
    int burner_past_200 = -1;
    int boiling = -1;
    // At 60 ticks a second this is 70 seconds.
    for (int t = 0; t < 4200; ++t)
    {
        tick();
        if (burner_past_200 < 0 && plant.burner->temperature > 200.0f)
            burner_past_200 = t;
        // Steam and a temperature above 100 must occur in the same tick to count as boiling.
        if (boiling < 0 && plant.boiler->contained_volume.vol(e_fluid_type::steam) > 0.0f &&
            plant.boiler->contained_volume.temp > 100.0f)
            boiling = t;
        // Runs after that pass's tick, so 601 ticks have gone by: 8 - 1 - 1 = 6 coal. The
        // temperature taken here is the baseline for the last check.
        if (t == 600)
        {
            EXPECT_EQ(plant.hopper->ore_island->amounts[0], 6) << "one coal lit the firebox, one was stoked";
            firebox_early = plant.firebox->temperature;
        }
        // Once false it stays false, so a single bad tick fails the test even if the value
        // recovers.
        finite = finite && std::isfinite(plant.burner->temperature) &&
                 std::isfinite(plant.boiler->contained_volume.temp);
    }
    EXPECT_TRUE(finite);
    const c_fluid_contents& boiler = plant.boiler->contained_volume;
    std::printf("burner past 200 at tick %d, boiling at tick %d\n", burner_past_200, boiling);
    std::printf(
        "burner %.1f boiler %.1f steam %.3f loop %.1f (%.2f) jacket %.1f (%.2f) firebox %.1f -> %.1f diesel "
        "%.3f -> %.3f coal %d\n",
        plant.burner->temperature, boiler.temp, boiler.vol(e_fluid_type::steam),
        plant.boiler->contained_volume_secondary.temp, plant.boiler->contained_volume_secondary.vol_total,
        plant.burner->contained_volume.temp, plant.burner->contained_volume.vol_total, firebox_early,
        plant.firebox->temperature, spawn_diesel,
        plant.diesel_tank->contained_volume.vol(e_fluid_type::diesel), plant.hopper->ore_island->amounts[0]);
    // Judged on the last tick, so having passed 200 earlier in the run isn't enough.
    EXPECT_GT(plant.burner->temperature, 200.0f);
    EXPECT_LT(plant.diesel_tank->contained_volume.vol(e_fluid_type::diesel), spawn_diesel);
    EXPECT_GT(boiler.vol(e_fluid_type::steam), 0.0f);
    EXPECT_GT(boiler.temp, 100.0f);
    EXPECT_EQ(plant.boiler->damage, 0u);
    EXPECT_GT(plant.firebox->temperature, firebox_early);
}

// The same plant with its boiler's steam led out through a turbine, whose shaft runs through a
// torque meter, into a condenser cooled by sea water that a pump on its own battery draws up through
// pipes from below the surface and lets back down: over ninety seconds the turbine spins its shaft,
// the loop stays near the sea's temperature and the condenser holds the fresh water it made.
TEST_F(SceneSteamPlant, TheTurbinePlantsSteamSpinsItsShaftAndCondensesIntoFreshWater)
{
    c_scene_vehicle& vehicle =
        add(1, plant_file_text("steam_turbine_plant.xml"), {40.0, 0.5, 0.0}, true, true);
    first_spawn_stock_list stock;
    (void)first_spawn_fill_vehicle(vehicle, {}, stock);
    // Looked up here because steam_plant_of keeps neither of these two kinds.
    c_scene_vehicle_component_steam* turbine = nullptr;
    c_scene_vehicle_component_steam* condenser = nullptr;
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        c_scene_vehicle_component_steam* steam = owned->as_steam();
        if (steam != nullptr &&
            steam->steam_kind() == static_cast<std::int32_t>(e_steam_component_type::turbine))
            turbine = steam;
        if (steam != nullptr &&
            steam->steam_kind() == static_cast<std::int32_t>(e_steam_component_type::condenser))
            condenser = steam;
    }
    ASSERT_NE(turbine, nullptr);
    ASSERT_NE(condenser, nullptr);
    EXPECT_TRUE(turbine->fluid_inputs[0].is_linked()) << "the boiler's steam";
    EXPECT_TRUE(turbine->fluid_inputs[1].is_linked()) << "the condenser's steam in";
    EXPECT_NE(turbine->torque_value_1.network, nullptr) << "the torque meter";
    // The message prints the index plus one: a failure on input 0 reads as 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(condenser->fluid_inputs[static_cast<std::size_t>(i)].is_linked()) << i + 1;
    bool finite = true;
    float top_flow = 0.0f;
    for (int t = 0; t < 90 * 60; ++t)
    {
        tick();
        finite = finite && std::isfinite(turbine->speed) && std::isfinite(turbine->torque_value_1.flow);
        // Starts at zero, so a negative flow never shows, and a NaN leaves it unchanged. It is
        // only printed; the check below uses the final flow.
        top_flow = std::max(top_flow, turbine->torque_value_1.flow);
    }
    const float fresh = condenser->contained_volume.vol(e_fluid_type::fresh_water);
    std::printf("turbine speed %.3f flow %.3f (top %.3f), condenser fresh water %.3f steam %.3f temp %.1f\n",
                turbine->speed, turbine->torque_value_1.flow, top_flow, fresh,
                condenser->contained_volume.vol(e_fluid_type::steam), condenser->contained_volume.temp);
    // The condenser holds two separate volumes: fresh water is measured in the main one, the sea
    // water that cools it in this secondary one.
    const c_fluid_contents& loop = condenser->contained_volume_secondary;
    std::printf("loop total %.3f temp %.1f fresh %.3f sea %.3f air %.3f; ports %.3f %.3f\n", loop.vol_total,
                loop.temp, loop.vol(e_fluid_type::fresh_water), loop.vol(e_fluid_type::sea_water),
                loop.vol(e_fluid_type::air), condenser->fluid_inputs[0].pressure_at({}),
                condenser->fluid_inputs[1].pressure_at({}));
    EXPECT_TRUE(finite);
    // Taken at the end of the 5400 ticks, so a brief early peak can't pass it.
    EXPECT_GT(turbine->torque_value_1.flow, 1.0f);
    EXPECT_GT(fresh, 0.0f);
    EXPECT_GT(loop.vol(e_fluid_type::sea_water), 0.0f) << "the pump keeps sea water in the loop";
    // A loose upper bound, which a loop that kept heating up would cross.
    EXPECT_LT(loop.temp, 50.0f);
}

} // namespace
