/*
 * Checks how much fuel a newly spawned vehicle receives and what is taken from the stock of the
 * tile it spawns on. One group of tests builds bare fill targets, runs them through a small
 * wrapper and reads the results back from the targets, the stock list and the shortage flags. The
 * other group puts water and reactor components on a vehicle and checks that the same rules reach
 * their volumes and fuel factors. The terms choose the mode: with accounting a fill is limited by
 * the tile's stock, without it the fill is complete and the stock stays untouched.
 */
#include "world/scene/first_spawn_fill.h"

#include "definitions/c_component_definition.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include "net/messages/server_to_client_events.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Terms that make a fill draw on the tile's stock. The case table below departs from them: without
// the edit grid id, or with map_kind 2, the same reactor fills in full instead of running short.
first_spawn_fill_terms workbench_terms()
{
    first_spawn_fill_terms terms;
    terms.has_edit_grid_id = true;
    terms.map_kind = 1;
    terms.is_editable = true;
    terms.edit_grid_position = {1400.0, 0.0, -600.0};
    return terms;
}

// The capacity is given directly in fluid units here, unlike in jet_fluid, where it is a count
// that the fill multiplies by 1.5625.
first_spawn_fill_target diesel_tank(float capacity, float fraction)
{
    first_spawn_fill_target tank;
    tank.water_component_type = 7;
    tank.has_tank = true;
    tank.tank_capacity = capacity;
    tank.fluid_kind = fill_fluid_diesel;
    tank.spawn_fill_fraction = fraction;
    return tank;
}

// The fill fraction stays at its default; the cases still expect a rod fill of 1 when nothing
// limits the uranium.
first_spawn_fill_target reactor(std::int32_t capacity)
{
    first_spawn_fill_target rods;
    rods.nuclear_component_type = 1;
    rods.capacity = capacity;
    return rods;
}

first_spawn_fill_target hopper(std::int32_t capacity, float fraction)
{
    first_spawn_fill_target coal;
    coal.steam_component_type = 5;
    coal.capacity = capacity;
    coal.spawn_fill_fraction = fraction;
    return coal;
}

first_spawn_fill_target jet_fluid(std::int32_t capacity, float fraction)
{
    first_spawn_fill_target fluid;
    fluid.water_component_type = 8;
    fluid.capacity = capacity;
    fluid.fluid_kind = fill_fluid_jet;
    fluid.spawn_fill_fraction = fraction;
    return fluid;
}

// Runs the fill on targets held by value and leaves the results in them, so callers inspect the
// same vector afterwards. The pointers are good only while the vector keeps its size. The caller
// owns the stock, which lets two calls share one tile.
first_spawn_shortages fill(std::vector<first_spawn_fill_target>& targets, const first_spawn_fill_terms& terms,
                           first_spawn_stock_list& stock)
{
    std::vector<first_spawn_fill_target*> pointers;
    for (first_spawn_fill_target& target : targets)
        pointers.push_back(&target);
    return first_spawn_fill(pointers, terms, stock);
}

TEST(FirstSpawnFill, InfiniteMoneyFillsInFullAndLeavesTheStock)
{
    first_spawn_stock_list stock;
    first_spawn_fill_terms terms = workbench_terms();
    terms.infinite_money = true;
    std::vector<first_spawn_fill_target> targets = {diesel_tank(800.0f, 1.0f), reactor(4), hopper(300, 1.0f)};
    EXPECT_FALSE(fill(targets, terms, stock).any());
    EXPECT_EQ(targets[0].tank_total, 800.0f);
    EXPECT_EQ(targets[0].amounts[fill_fluid_diesel], 800.0f);
    EXPECT_EQ(targets[0].tank_fill_ratio, 1.0f);
    EXPECT_EQ(targets[1].fuel_rod_fill, 1.0f);
    EXPECT_EQ(targets[2].coal_count, 300u);
    // Not even an untouched record for the tile may appear.
    EXPECT_TRUE(stock.records.empty());
}

TEST(FirstSpawnFill, SecondVehicleOnATileGetsWhatIsLeft)
{
    first_spawn_stock_list stock;
    std::vector<first_spawn_fill_target> first = {diesel_tank(450.0f, 1.0f)};
    EXPECT_FALSE(fill(first, workbench_terms(), stock).any());
    // The stock tile of (1400, -600) is (1, -1).
    ASSERT_EQ(stock.records.size(), 1u);
    EXPECT_EQ(stock.records.at(0)->tile_x, 1);
    EXPECT_EQ(stock.records.at(0)->tile_z, -1);
    // A tile's record starts with 500 diesel when a fill first needs it: 500 - 450 leaves 50.
    EXPECT_EQ(stock.records.at(0)->diesel, 50.0f);

    std::vector<first_spawn_fill_target> second = {diesel_tank(450.0f, 1.0f)};
    // The same stock list goes in again, so this tank wants 450 and finds 50. It takes those,
    // leaves the tile at 0 and raises the diesel flag alone.
    const first_spawn_shortages shortages = fill(second, workbench_terms(), stock);
    EXPECT_TRUE(shortages.diesel);
    EXPECT_FALSE(shortages.jet || shortages.coal || shortages.uranium);
    EXPECT_EQ(second[0].tank_total, 50.0f);
    EXPECT_EQ(stock.records.at(0)->diesel, 0.0f);
}

TEST(FirstSpawnFill, CasesOfAccountingAndFaults)
{
    struct fill_case
    {
        const char* name;
        first_spawn_fill_terms terms;
        first_spawn_fill_target target;
        // What the target holds afterwards: coal, rod fill, fluid total.
        std::uint32_t coal;
        float rods;
        float fluid;
        bool shortage;
    };
    // Each variant departs from the workbench terms in a single field, so a differing result can
    // be put down to that field.
    first_spawn_fill_terms no_name = workbench_terms();
    no_name.has_edit_grid_id = false;
    first_spawn_fill_terms mission = workbench_terms();
    mission.map_kind = 2;
    first_spawn_fill_terms lost = workbench_terms();
    lost.edit_grid_position = {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // On an untouched tile the limits seen here are 100 coal, 200 jet fuel and no uranium. A jet
    // capacity of 64 gives 64 x 1.5625 = 100 and fits; 256 gives 400, so 200 arrive and a shortage
    // is reported. The largest hopper expects exactly 2147483647 coal, a number a float cannot
    // hold: it would round to 2147483648.
    const std::vector<fill_case> cases = {
        {"reactor on a tile without uranium", workbench_terms(), reactor(4), 0, 0.0f, 0.0f, true},
        {"reactor without a name fills in full", no_name, reactor(4), 0, 1.0f, 0.0f, false},
        {"mission vehicle fills in full", mission, reactor(4), 0, 1.0f, 0.0f, false},
        {"reactor of capacity 0 fills nothing", no_name, reactor(0), 0, 0.0f, 0.0f, false},
        {"hopper takes the tile's 100 coal", workbench_terms(), hopper(250, 1.0f), 100, 0.0f, 0.0f, true},
        {"hopper at half takes 40", workbench_terms(), hopper(80, 0.5f), 40, 0.0f, 0.0f, false},
        {"fraction above 1 counts 1", no_name, hopper(80, 7.0f), 80, 0.0f, 0.0f, false},
        {"fraction below 0 counts 0", no_name, hopper(80, -1.0f), 0, 0.0f, 0.0f, false},
        {"fraction NaN counts 0", no_name, hopper(80, nan), 0, 0.0f, 0.0f, false},
        {"largest hopper counted in 64 bits", no_name, hopper(std::numeric_limits<std::int32_t>::max(), 1.0f),
         static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()), 0.0f, 0.0f, false},
        {"jet fluid 64 x 1.5625", workbench_terms(), jet_fluid(64, 1.0f), 0, 0.0f, 100.0f, false},
        {"jet fluid beyond the stock", workbench_terms(), jet_fluid(256, 1.0f), 0, 0.0f, 200.0f, true},
        {"position not finite draws from tile 0, 0", lost, hopper(10, 1.0f), 10, 0.0f, 0.0f, false},
        {"tank without a tank fills nothing", no_name,
         []
         {
             first_spawn_fill_target t = diesel_tank(100.0f, 1.0f);
             t.has_tank = false;
             return t;
         }(),
         0, 0.0f, 0.0f, false},
    };
    for (const fill_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new stock for each case keeps the rows independent: the hopper that takes 100 coal
        // would otherwise leave none for the next one, which expects 40.
        first_spawn_stock_list stock;
        std::vector<first_spawn_fill_target> targets = {c.target};
        const first_spawn_shortages shortages = fill(targets, c.terms, stock);
        EXPECT_EQ(shortages.any(), c.shortage);
        EXPECT_EQ(targets[0].coal_count, c.coal);
        EXPECT_EQ(targets[0].fuel_rod_fill, c.rods);
        EXPECT_EQ(targets[0].total, c.fluid);
    }
}

TEST(FirstSpawnFill, WarningsGoInTheOrderDieselJetCoalUranium)
{
    // Two peers, so the loop below also shows that the host and the other player both get the full
    // set of warnings.
    fake_session session;
    session.add(0, "host");
    session.add(2, "Diver");
    first_spawn_shortages shortages;
    shortages.coal = true;
    shortages.uranium = true;
    shortages.diesel = true;
    shortages.jet = true;
    warn_first_spawn_shortages(session, shortages);
    const std::vector<std::string> expected = {
        "Missing required diesel to fill tanks to requested level",
        "Missing required jet fuel to fill tanks to requested level",
        "Missing required coal to fill ducts/hopper to requested level",
        "Missing required uranium ingots to fill fuel rods to requested level",
    };
    for (const fake_peer& peer : session.peers)
    {
        // Stops the test on a wrong count, because the loop would otherwise index past the end of
        // events.
        ASSERT_EQ(peer.events.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
        {
            // The cast is unchecked: it relies on warn_first_spawn_shortages appending nothing but
            // HUD notifications.
            const auto& event =
                static_cast<const c_server_to_client_event_add_hud_notification&>(*peer.events[i]);
            EXPECT_EQ(event.title.view(), "WARNING");
            EXPECT_EQ(std::string(event.text.view()), expected[i]);
            EXPECT_EQ(event.kind.as<std::uint32_t>(), 7u);
        }
    }
}

// A vehicle of one body holding fluid parts (owned here) and one compartment.
struct fill_vehicle_rig
{
    // The compartment has a volume of 40 with 10 of fresh water in it, so 30 are free for a
    // filler. The total is recomputed because the fresh water was written straight into its slot.
    fill_vehicle_rig() : vehicle(vx_mat4d())
    {
        body = vehicle.bodies.push_back(vx_make_owned<c_scene_vehicle_body>(1)).get();
        room = body->compartments.compartments.push_back(vx_make_owned<c_vehicle_compartment>()).get();
        room->volume = 40.0f;
        room->contents.vol(e_fluid_type::fresh_water) = 10.0f;
        room->contents.recompute_total();
    }
    // Adds a part with a definition of its own. The voxel count sets how much a part of kind 8
    // holds (64 voxels give 100 units at a full fill), while kind 7 is tied to the compartment and
    // fills that instead.
    c_scene_vehicle_component_water& add(std::int32_t kind, std::uint32_t voxels, std::uint32_t fluid,
                                         float fill)
    {
        c_component_definition& definition =
            *definitions.emplace_back(std::make_unique<c_component_definition>());
        definition.water_component_type = kind;
        for (std::uint32_t i = 0; i < voxels; ++i)
            definition.voxels.push_back(c_definition_voxel{});
        // Held by unique_ptr, so the returned reference and the vehicle's raw pointer survive
        // growth of the vector.
        auto& part = *parts.emplace_back(std::make_unique<c_scene_vehicle_component_water>());
        part.set_definition(&definition);
        part.fluid_type = fluid;
        part.fluid_fill = fill;
        if (kind == 7)
        {
            part.compartment = room;
            part.compartment_index = 0;
        }
        body->dynamic_components.push_back(&part);
        return part;
    }

    // Rods share the tile's uranium in the order they are added, as the test with two rods shows.
    c_scene_vehicle_component_nuclear& add_reactor_part(e_nuclear_kind kind, std::uint32_t voxels)
    {
        c_component_definition& definition =
            *definitions.emplace_back(std::make_unique<c_component_definition>());
        definition.nuclear_component_type = static_cast<std::int32_t>(kind);
        for (std::uint32_t i = 0; i < voxels; ++i)
            definition.voxels.push_back(c_definition_voxel{});
        auto& part = *reactor_parts.emplace_back(std::make_unique<c_scene_vehicle_component_nuclear>());
        part.set_definition(&definition);
        body->dynamic_components.push_back(&part);
        return part;
    }

    // These three lists must stay above vehicle: members are destroyed in reverse order, so the
    // vehicle with its raw part pointers goes first, then the parts, then the definitions they
    // point to.
    std::vector<std::unique_ptr<c_component_definition>> definitions;
    std::vector<std::unique_ptr<c_scene_vehicle_component_water>> parts;
    std::vector<std::unique_ptr<c_scene_vehicle_component_nuclear>> reactor_parts;
    c_scene_vehicle vehicle;
    // This pointer and the next refer to objects the vehicle owns and are good only as long as it
    // lives.
    c_scene_vehicle_body* body = nullptr;
    c_vehicle_compartment* room = nullptr;
};

TEST(FirstSpawnFillVehicle, FuelTanksAndFillersOfADebugSpawnFillWhole)
{
    fill_vehicle_rig rig;
    auto& diesel = rig.add(8, 64, fill_fluid_diesel, 0.5f);
    auto& filler = rig.add(7, 1, fill_fluid_jet, 1.0f);
    auto& water = rig.add(8, 64, 0, 1.0f);
    first_spawn_stock_list stock;
    const first_spawn_shortages shortages =
        first_spawn_fill_vehicle(rig.vehicle, first_spawn_fill_terms{}, stock);
    EXPECT_FALSE(shortages.any());
    // 64 voxels x 1.5625 at a fill of 0.5 give 50.
    EXPECT_FLOAT_EQ(diesel.contained_volume.vol(e_fluid_type::diesel), 50.0f);
    EXPECT_FLOAT_EQ(diesel.contained_volume.vol_total, 50.0f);
    EXPECT_FALSE(diesel.spawner_pending);
    EXPECT_FALSE(filler.spawner_pending);
    // The filler's compartment takes its free room.
    EXPECT_FLOAT_EQ(rig.room->contents.vol(e_fluid_type::jet_fuel), 30.0f);
    EXPECT_FLOAT_EQ(rig.room->contents.vol_total, 40.0f);
    EXPECT_FLOAT_EQ(rig.room->fill, 1.0f);
    EXPECT_EQ(water.contained_volume.vol_total, 0.0f) << "other fluids are the loader's";
    // A part left alone keeps its pending flag, while the two filled parts have theirs cleared.
    EXPECT_TRUE(water.spawner_pending);
    EXPECT_TRUE(stock.records.empty()) << "no stock is touched without accounting";
}

TEST(FirstSpawnFillVehicle, AWorkbenchSpawnTakesWhatTheTileHolds)
{
    fill_vehicle_rig rig;
    // 640 voxels at a full fill want 1000 units; the tile holds 500.
    auto& diesel = rig.add(8, 640, fill_fluid_diesel, 1.0f);
    first_spawn_stock_list stock;
    const first_spawn_shortages shortages = first_spawn_fill_vehicle(rig.vehicle, workbench_terms(), stock);
    EXPECT_TRUE(shortages.diesel);
    EXPECT_FALSE(shortages.jet);
    EXPECT_FLOAT_EQ(diesel.contained_volume.vol(e_fluid_type::diesel), 500.0f);
    ASSERT_EQ(stock.records.size(), 1u);
    // A short fill empties the tile and hands over what was there; it is not refused.
    EXPECT_EQ(stock.records.at(0)->diesel, 0.0f);

    // The warning reaches every player.
    fake_session session;
    session.add(2, "Diver");
    warn_first_spawn_shortages(session, shortages);
    ASSERT_EQ(session.peers.at(0).events.size(), 1u);
    EXPECT_EQ(std::string(static_cast<const c_server_to_client_event_add_hud_notification&>(
                              *session.peers.at(0).events[0])
                              .text.view()),
              "Missing required diesel to fill tanks to requested level");
}

TEST(FirstSpawnFillVehicle, FuelRodsTakeTheUraniumTheyWereGiven)
{
    {
        // Without accounting every rod is full; assemblies take nothing.
        fill_vehicle_rig rig;
        auto& rod = rig.add_reactor_part(e_nuclear_kind::fuel_rod, 4);
        auto& assembly = rig.add_reactor_part(e_nuclear_kind::assembly, 12);
        first_spawn_stock_list stock;
        EXPECT_FALSE(first_spawn_fill_vehicle(rig.vehicle, first_spawn_fill_terms{}, stock).any());
        EXPECT_EQ(rod.fuel_factor, 1.0f);
        EXPECT_EQ(assembly.fuel_factor, 0.0f);
    }
    {
        // A workbench spawn on a tile holding 6 ingots: the first 4-voxel rod is full, the second
        // half full, and the players are told.
        fill_vehicle_rig rig;
        auto& first = rig.add_reactor_part(e_nuclear_kind::fuel_rod, 4);
        auto& second = rig.add_reactor_part(e_nuclear_kind::fuel_rod, 4);
        first_spawn_stock_list stock;
        // The stock is seeded through first_spawn_stock_tile so that the fill finds this record; a
        // tile it had to create itself would hold no uranium.
        const vx_vec2i tile = first_spawn_stock_tile(workbench_terms().edit_grid_position);
        stock.find_or_add(tile.x, tile.y).uranium = 6;
        const first_spawn_shortages shortages =
            first_spawn_fill_vehicle(rig.vehicle, workbench_terms(), stock);
        EXPECT_TRUE(shortages.uranium);
        EXPECT_EQ(first.fuel_factor, 1.0f);
        // The first rod takes 4 of the 6 ingots, so 2 are left for the 4 wanted here: 2 / 4 = 0.5.
        EXPECT_EQ(second.fuel_factor, 0.5f);
        EXPECT_EQ(stock.records.at(0)->uranium, 0);
    }
}

} // namespace
