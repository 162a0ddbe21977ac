// The network steps and the machine island step over hand-made networks and islands: fluid
// grants scaled and ramped, torque through gear links (jams, dead gears, no inertia), electric
// pools shared across links (batteries of every size, none at all), and the island values.

#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Comparisons with NaN are false, so a guard such as "x <= 0" lets it through. The rows using it
// check that a request, a ratio or a force of this kind stops at the step and does not spread.
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();

// ---- fluid --------------------------------------------------------------------------------

struct fluid_case
{
    // Becomes part of the test's name, so it may hold only letters and digits and has to be unique
    // within its suite. The same goes for the other case tables here.
    const char* name;
    float fill;
    // Positive demands take fluid out, negative ones put it in. The three lists run side by side,
    // one entry for each port, and need the same length.
    std::vector<float> demands;
    std::vector<float> previous;
    std::vector<float> granted;
};

// Adds nothing to the base; it ties the suite's name to its parameter type.
class VehicleFluidNetworkStep : public testing::TestWithParam<fluid_case>
{
};

TEST_P(VehicleFluidNetworkStep, GrantsAreScaledToTheContentsAndRamped)
{
    const fluid_case& test = GetParam();
    c_scene_vehicle vehicle{vx_mat4d()};
    auto& network = *vehicle.networks.fluid_networks.push_back(vx_make_owned<c_vehicle_fluid_network>());
    network.contents.vol_total = test.fill;
    // The network is handed raw pointers to the slots. Holding each slot in its own allocation
    // keeps its address fixed while this vector grows.
    std::vector<std::unique_ptr<c_vehicle_fluid_slot>> slots;
    for (std::size_t i = 0; i < test.demands.size(); ++i)
    {
        auto& slot = *slots.emplace_back(std::make_unique<c_vehicle_fluid_slot>());
        slot.demand = test.demands[i];
        slot.previous_flow = test.previous[i];
        network.add_slot(&slot);
    }
    vehicle.step_networks();
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        EXPECT_NEAR(slots[i]->flow, test.granted[i], 1e-6f) << i;
        // The flow just granted becomes the starting point of the next step's ramp.
        EXPECT_EQ(slots[i]->previous_flow, slots[i]->flow) << i;
        // A demand lasts for one step: it is used up here and has to be set again before the next.
        EXPECT_EQ(slots[i]->demand, 0.0f) << i;
    }
    // Holds for the row without ports too, where an average over the ports would be zero divided
    // by zero.
    EXPECT_TRUE(std::isfinite(network.centre.x) && std::isfinite(network.centre.y) &&
                std::isfinite(network.centre.z));
    vehicle.end_network_step();
    // The centre is a value of the running step only; ending the step puts it back to the origin.
    EXPECT_EQ(network.centre.x, 0.0);
}

// Requests are scaled, multiplied by 0.6 and then ramped. The first two rows start from flows of
// 0.5 and -1, far enough out for the ramp not to bind. With a previous flow of 0.004, a request
// worth 0.6 is held to 0.005, while a turn to inflow goes straight to -0.001. A grant of nothing
// is not ramped: from 0.002 the empty network drops to 0 at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleFluidNetworkStep,
    testing::Values(
        // out 0.3 over f 0.2: two thirds of each request, then x 0.6.
        fluid_case{"OverdrawGetsTwoThirds", 0.2f, {0.2f, 0.1f}, {0.5f, 0.5f}, {0.08f, 0.04f}},
        // in 0.2 over room 0.1: half of it.
        fluid_case{"InflowScaledToTheRoom", 0.9f, {-0.2f}, {-1.0f}, {-0.06f}},
        fluid_case{"FromSmallNegativeAtMostPlusOneThousandth", 1.0f, {1.0f}, {-0.0005f}, {0.001f}},
        fluid_case{"FromPositiveUpByOneThousandth", 1.0f, {1.0f}, {0.004f}, {0.005f}},
        fluid_case{"FromPositiveDownToMinusOneThousandth", 0.0f, {-1.0f}, {0.004f}, {-0.001f}},
        fluid_case{"NothingAskedFromRest", 0.5f, {0.0f}, {0.0f}, {0.0f}},
        fluid_case{"EmptyNetworkGivesNothing", 0.0f, {0.3f}, {0.002f}, {0.0f}},
        // No ports: nothing divides by the count, the centre stays at the origin.
        fluid_case{"NetworkWithoutPorts", 0.5f, {}, {}, {}},
        fluid_case{"NonFiniteRequestGrantsNothing", 0.5f, {nan_value}, {0.0f}, {0.0f}}),
    [](const testing::TestParamInfo<fluid_case>& info) { return std::string(info.param.name); });

// ---- torque -------------------------------------------------------------------------------

// Networks 0..n-1 with one port each (mass, speed); gear links from network `from` to `to`.
struct gear_link
{
    std::uint32_t from;
    std::uint32_t to;
    // A ratio of 2 halves the inertia that arrives and doubles the speed, so its size cancels out
    // of the momentum and only its sign is left.
    float ratio;
    float factor;
};

struct torque_case
{
    const char* name;
    std::vector<float> masses;
    std::vector<float> speeds;
    // The speed each network has before the step. Like the other per-network lists it is indexed
    // by network and must be as long as masses.
    std::vector<float> start_rps;
    std::vector<gear_link> links;
    // After step_networks.
    std::vector<float> momentum_in;
    std::vector<float> inertia_in;
    // After finish_network_step.
    std::vector<float> rps;
};

class VehicleTorqueNetworkStep : public testing::TestWithParam<torque_case>
{
};

TEST_P(VehicleTorqueNetworkStep, SpeedsAndGearMomentum)
{
    const torque_case& test = GetParam();
    c_scene_vehicle vehicle{vx_mat4d()};
    // Owns the ports that the networks point to. The first entries are the mass ports in network
    // order; the gear ports follow in pairs.
    std::vector<std::unique_ptr<c_vehicle_torque_slot>> slots;
    std::vector<c_vehicle_torque_network*> nets;
    for (std::size_t i = 0; i < test.masses.size(); ++i)
    {
        auto& network =
            *vehicle.networks.torque_networks.push_back(vx_make_owned<c_vehicle_torque_network>());
        network.speed = test.start_rps[i];
        auto& slot = *slots.emplace_back(std::make_unique<c_vehicle_torque_slot>());
        slot.mass = test.masses[i];
        slot.demand = test.speeds[i];
        network.add_slot(&slot);
        nets.push_back(&network);
    }
    for (const gear_link& link : test.links)
    {
        // A gear port of its own on each side.
        auto& near = *slots.emplace_back(std::make_unique<c_vehicle_torque_slot>());
        auto& far = *slots.emplace_back(std::make_unique<c_vehicle_torque_slot>());
        nets[link.from]->add_slot(&near);
        nets[link.to]->add_slot(&far);
        // Only the near port gets a partner, a ratio and a factor, so a link passes momentum from
        // `from` to `to` and not back. Gears both ways take two links, as in the row of the
        // agreeing loop.
        near.partner = &far;
        near.ratio = link.ratio;
        near.factor = link.factor;
    }
    vehicle.step_networks();
    // Read between the two calls, because finish_network_step uses the gathered momentum and sets
    // it back to 0.
    for (std::size_t i = 0; i < nets.size(); ++i)
    {
        EXPECT_NEAR(nets[i]->momentum_in, test.momentum_in[i], 1e-4f) << i;
        EXPECT_NEAR(nets[i]->inertia_in, test.inertia_in[i], 1e-4f) << i;
    }
    vehicle.finish_network_step();
    for (std::size_t i = 0; i < nets.size(); ++i)
    {
        EXPECT_NEAR(nets[i]->speed, test.rps[i], 1e-4f) << i;
        // Must hold for the row with the NaN ratio and for the one whose inertia sum is below
        // zero.
        EXPECT_TRUE(std::isfinite(nets[i]->effective_inertia)) << i;
        EXPECT_EQ(nets[i]->momentum_in, 0.0f) << i;
        // The finished speed is handed to the ports as well, gear ports included, so the
        // components see the network's speed through their own port.
        for (const c_vehicle_torque_slot* slot : nets[i]->slots)
            EXPECT_EQ(slot->flow, nets[i]->speed) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleTorqueNetworkStep,
    testing::Values(
        // R: (0 + 1 x 10) / 2 = 5, inertia 2. The second gets 5 x 2 x 0.95 and 2 x 0.95 / 2.
        torque_case{"RatioTwoFactorOne",
                    {1.0f, 0.0f},
                    {10.0f, 0.0f},
                    {0.0f, 0.0f},
                    {{0, 1, 2.0f, 1.0f}},
                    {0.0f, 9.5f},
                    {0.0f, 0.95f},
                    {5.0f, 9.5f / 1.95f}},
        torque_case{"NegativeRatioTurnsBackwards",
                    {1.0f, 0.0f},
                    {10.0f, 0.0f},
                    {0.0f, 0.0f},
                    {{0, 1, -2.0f, 1.0f}},
                    {0.0f, -9.5f},
                    {0.0f, 0.95f},
                    {5.0f, -9.5f / 1.95f}},
        torque_case{"RatioZeroPassesNothing",
                    {1.0f, 0.0f},
                    {10.0f, 0.0f},
                    {0.0f, 0.0f},
                    {{0, 1, 0.0f, 1.0f}},
                    {0.0f, 0.0f},
                    {0.0f, 0.0f},
                    {5.0f, 0.0f}},
        torque_case{"RatioNotFinitePassesNothing",
                    {1.0f, 0.0f},
                    {10.0f, 0.0f},
                    {0.0f, 0.0f},
                    {{0, 1, nan_value, 1.0f}},
                    {0.0f, 0.0f},
                    {0.0f, 0.0f},
                    {5.0f, 0.0f}},
        torque_case{"FactorTooSmallPassesNothing",
                    {1.0f, 0.0f},
                    {10.0f, 0.0f},
                    {0.0f, 0.0f},
                    {{0, 1, 1.0f, 0.001f}},
                    {0.0f, 0.0f},
                    {0.0f, 0.0f},
                    {5.0f, 0.0f}},
        // 1 + (-2) is not above 0: the speed stays and no gear gets anything from it.
        torque_case{"InertiaSumNotAboveZeroKeepsRps",
                    {-2.0f, 0.0f},
                    {10.0f, 0.0f},
                    {3.0f, 0.0f},
                    {{0, 1, 1.0f, 1.0f}},
                    {0.0f, 0.0f},
                    {0.0f, 0.0f},
                    {3.0f, 0.0f}},
        // Ratios 1, 1, 1.5 around a loop: every root jams all three, so no momentum is left;
        // each jam adds the root's inertia (1) to the inertia the gears brought before it.
        // Root 0 brings 0.95 and 0.9025; root 1: 0.95 and 0.9025 / 1.5; root 2: 0.95 / 1.5
        // and 0.9025 / 1.5.
        torque_case{
            "LoopOfDisagreeingGearsJams",
            {0.0f, 0.0f, 0.0f},
            {0.0f, 0.0f, 0.0f},
            {4.0f, 2.0f, 1.0f},
            {{0, 1, 1.0f, 1.0f}, {1, 2, 1.0f, 1.0f}, {2, 0, 1.5f, 1.0f}},
            {0.0f, 0.0f, 0.0f},
            {3.0f + 0.9025f / 1.5f + 0.95f / 1.5f, 3.0f + 0.95f + 0.9025f / 1.5f, 3.0f + 0.9025f + 0.95f},
            {4.0f / (4.0f + 0.9025f / 1.5f + 0.95f / 1.5f), 2.0f / (4.0f + 0.95f + 0.9025f / 1.5f),
             1.0f / (4.0f + 0.9025f + 0.95f)}},
        // Ratios that agree around the loop: the loop closes without a jam; the second network
        // (at rest) passes no momentum back, only inertia.
        torque_case{"LoopOfAgreeingGearsFlows",
                    {1.0f, 0.0f},
                    {10.0f, 0.0f},
                    {0.0f, 0.0f},
                    {{0, 1, 1.0f, 1.0f}, {1, 0, 1.0f, 1.0f}},
                    {0.0f, 9.5f},
                    {0.95f, 1.9f},
                    {10.0f / 2.95f, 9.5f / 2.9f}}),
    [](const testing::TestParamInfo<torque_case>& info) { return std::string(info.param.name); });

// ---- electric -----------------------------------------------------------------------------

struct battery
{
    // Index of the network the battery is connected to; it must be below network_count.
    std::uint32_t network;
    float capacity;
    float charge;
    // After step_networks, the published level, and after end_network_step.
    float charge_in_pool;
    float level;
    float charge_after;
};

struct electric_case
{
    const char* name;
    std::uint32_t network_count;
    std::vector<battery> batteries;
    // Pairs of networks joined through linked ports.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
};

class VehicleElectricNetworkStep : public testing::TestWithParam<electric_case>
{
};

TEST_P(VehicleElectricNetworkStep, BatteriesPoolAndGetTheirShareBack)
{
    const electric_case& test = GetParam();
    c_scene_vehicle vehicle{vx_mat4d()};
    std::vector<c_vehicle_link_network*> nets;
    for (std::uint32_t i = 0; i < test.network_count; ++i)
    {
        auto& network =
            *vehicle.networks.electric_networks.push_back(vx_make_owned<c_vehicle_link_network>());
        // Marks the own store: a network reached through a link must leave it alone.
        network.own_store = {7.0f, 7.0f};
        nets.push_back(&network);
    }
    std::vector<std::unique_ptr<c_vehicle_electric_slot>> slots;
    // The batteries are added before the link ports, so slots[i] is battery i in the checks below.
    for (const battery& cell : test.batteries)
    {
        auto& slot = *slots.emplace_back(std::make_unique<c_vehicle_electric_slot>());
        slot.is_source = true;
        slot.p_capacity = cell.capacity;
        slot.p_charge = cell.charge;
        nets[cell.network]->add_slot(&slot);
    }
    for (const auto& [a, b] : test.links)
    {
        auto& near = *slots.emplace_back(std::make_unique<c_vehicle_electric_slot>());
        auto& far = *slots.emplace_back(std::make_unique<c_vehicle_electric_slot>());
        nets[a]->add_slot(&near);
        nets[b]->add_slot(&far);
        // Joined in both directions, unlike the gear ports, so the pool can be reached from either
        // network.
        near.linked_port = &far;
        far.linked_port = &near;
    }
    vehicle.step_networks();
    vehicle.finish_network_step();
    for (std::size_t i = 0; i < test.batteries.size(); ++i)
    {
        // Checked while the pool still holds the charge: the battery has handed over its part and
        // the level is already published to its port.
        EXPECT_NEAR(slots[i]->p_charge, test.batteries[i].charge_in_pool, 1e-6f) << i;
        EXPECT_NEAR(slots[i]->charge_fraction, test.batteries[i].level, 1e-6f) << i;
    }
    for (const auto& [a, b] : test.links)
    {
        // One pool: the first network's own; the other's own store untouched.
        EXPECT_EQ(nets[b]->store, &nets[a]->own_store);
        // The checks take the first network of a pair as the owner of the pool, so a row has to
        // name the network that comes first in the vehicle first.
        EXPECT_EQ(nets[b]->own_store.capacity, 7.0f);
    }
    vehicle.end_network_step();
    for (std::size_t i = 0; i < test.batteries.size(); ++i)
        EXPECT_NEAR(slots[i]->p_charge, test.batteries[i].charge_after, 1e-6f) << i;
    // After the step no network points at a pool, so a pointer into another network's own_store
    // does not last beyond the step that set it.
    for (const c_vehicle_link_network* network : nets)
        EXPECT_EQ(network->store, nullptr);
}

// Charge is a fraction of the capacity. The battery of 20 at 0.8 keeps 0.4, and the level of 0.8 x
// 0.5 brings 0.4 back, so it ends where it began. In the linked row the pool holds 10 x 1 + 10 x 0
// over 20, a level of 0.5, while the third network has no link and stays at 0.2. A battery of
// capacity 0 is still told the level, though its charge is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleElectricNetworkStep,
    testing::Values(
        // 20: half its charge to the pool, level x 0.5 back.
        electric_case{"LargeBatteryGivesHalf", 1, {{0, 20.0f, 0.8f, 0.4f, 0.8f, 0.8f}}, {}},
        // 5: all of it, the whole level back.
        electric_case{"SmallBatteryGivesAll", 1, {{0, 5.0f, 0.6f, 0.0f, 0.6f, 0.6f}}, {}},
        // 10 at 1 and 10 at 0 share a level of 0.5.
        electric_case{"TwoBatteriesEvenOut",
                      1,
                      {{0, 10.0f, 1.0f, 0.0f, 0.5f, 0.5f}, {0, 10.0f, 0.0f, 0.0f, 0.5f, 0.5f}},
                      {}},
        // Capacity 0 stays out and keeps its charge; the other sets the level.
        electric_case{"CapacityZeroStaysOut",
                      1,
                      {{0, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f}, {0, 5.0f, 1.0f, 0.0f, 1.0f, 1.0f}},
                      {}},
        electric_case{"OnlyCapacityZeroGivesLevelZero", 1, {{0, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f}}, {}},
        electric_case{"NegativeCapacityStaysOut", 1, {{0, -4.0f, 0.5f, 0.5f, 0.0f, 0.5f}}, {}},
        // Linked networks share the first one's pool.
        electric_case{"LinkedNetworksShareOnePool",
                      3,
                      {{0, 10.0f, 1.0f, 0.0f, 0.5f, 0.5f},
                       {1, 10.0f, 0.0f, 0.0f, 0.5f, 0.5f},
                       {2, 10.0f, 0.2f, 0.0f, 0.2f, 0.2f}},
                      {{0, 1}}}),
    [](const testing::TestParamInfo<electric_case>& info) { return std::string(info.param.name); });

// ---- machine islands ------------------------------------------------------------------------

struct engine_case
{
    const char* name;
    float rps;
    float inertia;
    // Goes into friction_sum. Equal to the inertia it leaves the speed as it is; at 0 the speed
    // loses one percent in a step.
    float frictionless;
    float pitch;
    float rps_after;
    float pitch_after;
    float volume_after;
};

class VehicleEngineIslandStep : public testing::TestWithParam<engine_case>
{
};

TEST_P(VehicleEngineIslandStep, SpeedDecaysAndThePitchFollows)
{
    const engine_case& test = GetParam();
    c_scene_vehicle vehicle{vx_mat4d()};
    auto& island = *vehicle.engine_islands.push_back(vx_make_owned<c_vehicle_engine_island>());
    island.rps = test.rps;
    island.inertia = test.inertia;
    island.friction_sum = test.frictionless;
    island.sound_pitch = test.pitch;
    // Set beforehand so that the last check shows the step releasing the starter; it has to be
    // engaged anew for every step.
    island.starter_engaged = true;
    vehicle.step_islands({});
    EXPECT_NEAR(island.rps, test.rps_after, 1e-4f);
    EXPECT_NEAR(island.sound_pitch, test.pitch_after, 1e-6f);
    EXPECT_NEAR(island.sound_volume, test.volume_after, 1e-6f);
    EXPECT_FALSE(island.starter_engaged);
}

// The pitch aims at rps / 16 with 4 as its ceiling. It drops to the target at once (50 gives
// 3.125, 10 gives 0.625) but climbs by at most 0.05 in a step, so 1.0 becomes 1.05 although 64
// aims at 4. At an rps of 1 it sinks by 0.005 a step and stops at 0, where the volume goes to 0
// too. An inertia of 0 must leave the speed alone and not divide by it.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleEngineIslandStep,
    testing::Values(engine_case{"NoFrictionKeepsRps", 50.0f, 4.0f, 4.0f, 4.0f, 50.0f, 3.125f, 1.0f},
                    engine_case{"AllFrictionLosesOnePercent", 100.0f, 4.0f, 0.0f, 4.0f, 99.0f, 4.0f, 1.0f},
                    engine_case{"SlowPitchFalls", 1.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.495f, 1.0f},
                    engine_case{"SlowPitchStopsAtZero", 1.0f, 1.0f, 1.0f, 0.003f, 1.0f, 0.0f, 0.0f},
                    engine_case{"FastPitchClimbs", 64.0f, 1.0f, 1.0f, 1.0f, 64.0f, 1.05f, 1.0f},
                    engine_case{"FastPitchStopsAtFour", 64.0f, 1.0f, 1.0f, 3.98f, 64.0f, 4.0f, 1.0f},
                    engine_case{"ForceSumZeroKeepsRps", 10.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.625f, 1.0f}),
    [](const testing::TestParamInfo<engine_case>& info) { return std::string(info.param.name); });

struct coolant_case
{
    const char* name;
    float block_temp;
    // Fluid type and volume held by the coolant.
    std::uint32_t fluid_type;
    float volume;
    // The expected value of island.scaling after one step.
    float wear_after;
    bool exchanges_heat;
};

class VehicleCoolantIslandStep : public testing::TestWithParam<coolant_case>
{
};

TEST_P(VehicleCoolantIslandStep, WearAndHeatExchange)
{
    const coolant_case& test = GetParam();
    c_scene_vehicle vehicle{vx_mat4d()};
    auto& island = *vehicle.coolant_islands.push_back(vx_make_owned<c_vehicle_coolant_island>());
    island.temp = test.block_temp;
    // Colder than the block in every row, so where heat flows, the block cools and the coolant
    // warms.
    island.coolant.temp = 20.0f;
    // The amount is kept twice, by fluid type and as a total, and the test has to set both alike
    // by hand.
    island.coolant.volumes[test.fluid_type] = test.volume;
    island.coolant.vol_total = test.volume;
    island.heat_capacity = 1000.0f;
    // The eased ambient sits at the block temperature: no drift.
    island.smoothed_temp =
        c_math_blend_value<float>(test.block_temp, 16.0f, e_blend_mode_linear, e_blend_kind_power);
    // Requests gather in the accumulator; the step publishes the sum as fuel_throttle and empties
    // it. Without the emptying, the next step would count the same 0.7 again.
    island.fuel_throttle_accumulator = 0.7f;
    vehicle.step_islands({});
    EXPECT_NEAR(island.scaling, test.wear_after, 1e-6f);
    EXPECT_EQ(island.fuel_throttle, 0.7f);
    EXPECT_EQ(island.fuel_throttle_accumulator, 0.0f);
    if (test.exchanges_heat)
    {
        // Only the direction of the exchange is checked, not its amount.
        EXPECT_LT(island.temp, test.block_temp);
        EXPECT_GT(island.coolant.temp, 20.0f);
    }
    else
    {
        // Exact equality works because nothing else moves the temperature either: the eased
        // ambient was set to match the block above.
        EXPECT_EQ(island.temp, test.block_temp);
        EXPECT_EQ(island.coolant.temp, 20.0f);
    }
}

// Wear starts above 100 degrees: 100 gives 0 and 200 gives 0.01. The last row uses type 6, which
// exchanges heat in the first two rows, so there the empty volume alone prevents it.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleCoolantIslandStep,
    testing::Values(coolant_case{"AtOneHundredNoWear", 100.0f, 6, 1000.0f, 0.0f, true},
                    coolant_case{"AtTwoHundredWearsOneHundredth", 200.0f, 6, 1000.0f, 0.01f, true},
                    coolant_case{"TypeThreeExchangesNothing", 150.0f, 3, 1000.0f, 0.0f, false},
                    coolant_case{"TypeFourExchangesNothing", 150.0f, 4, 1000.0f, 0.0f, false},
                    coolant_case{"TypeSevenExchangesNothing", 150.0f, 7, 1000.0f, 0.0f, false},
                    coolant_case{"EmptyCoolantExchangesNothing", 150.0f, 6, 0.0f, 0.0f, false}),
    [](const testing::TestParamInfo<coolant_case>& info) { return std::string(info.param.name); });

struct piston_case
{
    const char* name;
    float rps;
    float force;
    // Measured in turns, from 0 up to 1.
    float cam;
    float rps_after;
    float cam_after;
};

class VehiclePistonIslandStep : public testing::TestWithParam<piston_case>
{
};

TEST_P(VehiclePistonIslandStep, CamsTurnWithinLimits)
{
    const piston_case& test = GetParam();
    c_scene_vehicle vehicle{vx_mat4d()};
    auto& island = *vehicle.piston_islands.push_back(vx_make_owned<c_vehicle_piston_island>());
    island.rotations_per_second = test.rps;
    island.force = test.force;
    island.cam_rotation = test.cam;
    vehicle.step_islands({});
    EXPECT_NEAR(island.rotations_per_second, test.rps_after, 1e-5f);
    EXPECT_NEAR(island.cam_rotation, test.cam_after, 1e-5f);
    // The force is used up by the step, and a force that is not finite is cleared as well, so it
    // cannot act a second time.
    EXPECT_EQ(island.force, 0.0f);
}

// One step is a sixtieth of a second: 10 turns per second move the cam by 1/6, so 0.9 wraps to
// about 0.067 and, backwards, 0.1 wraps to about 0.933. The speed is held at 10 in both directions
// even with a force pushing further. The cam moves by the new speed, 1.98 / 60 and not 2 / 60. A
// NaN force sets the speed to 0 and leaves the cam where it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehiclePistonIslandStep,
    testing::Values(piston_case{"HeldAtTheLimit", 10.0f, 5.0f, 0.0f, 10.0f, 1.0f / 6.0f},
                    piston_case{"CamWrapsPastOne", 10.0f, 5.0f, 0.9f, 10.0f, 0.9f + 1.0f / 6.0f - 1.0f},
                    piston_case{"BackwardsWrapsBelowZero", -10.0f, -5.0f, 0.1f, -10.0f,
                                0.1f - 1.0f / 6.0f + 1.0f},
                    piston_case{"SlowsByOnePercent", 2.0f, 0.0f, 0.0f, 1.98f, 1.98f / 60.0f},
                    piston_case{"NonFiniteForceStops", 2.0f, nan_value, 0.5f, 0.0f, 0.5f}),
    [](const testing::TestParamInfo<piston_case>& info) { return std::string(info.param.name); });

} // namespace
