// The network steps spread over the vehicle tick pool: a vehicle whose ports reach another
// vehicle, or are reached from one (even from one side only), stays in the serial pass with that
// vehicle; a port of no known vehicle keeps every vehicle there; the others step once, apart.

#include "engine/core/vx_worker_pool.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/vehicle_network_steps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class network_rig_component final : public c_scene_vehicle_component_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override
    {
        return e_vehicle_component_type::block;
    }
};

// A vehicle with one body, one component and one torque network of one port (mass 1, asking
// for 10: a step and its finish turn it at 5), and an electric network of one port.
struct network_rig_vehicle
{
    network_rig_vehicle()
    {
        body.vehicle = &vehicle;
        component.body = &body;
        torque.owner = &component;
        torque.mass = 1.0f;
        torque.demand = 10.0f;
        network = vehicle.networks.torque_networks.push_back(vx_make_owned<c_vehicle_torque_network>()).get();
        network->add_slot(&torque);
        electric.owner = &component;
        vehicle.networks.electric_networks.push_back(vx_make_owned<c_vehicle_link_network>())
            ->add_slot(&electric);
    }
    c_scene_vehicle vehicle{vx_mat4d()};
    c_scene_vehicle_body body;
    network_rig_component component;
    c_vehicle_torque_slot torque;
    c_vehicle_electric_slot electric;
    c_vehicle_torque_network* network = nullptr;
};

struct plan_case
{
    std::string name;
    std::uint32_t vehicles;
    bool with_pool;
    // Index pairs: the first's torque port takes the second's as its partner (one side only).
    std::vector<std::pair<int, int>> torque_partners;
    // The same for the electric ports.
    std::vector<std::pair<int, int>> electric_links;
    // A vehicle whose component has no body (-1: none).
    int unknown_owner;
    // The vehicles that stay in the serial pass.
    std::vector<int> serial;
    bool all_serial;
};

class VehicleNetworkSteps : public testing::TestWithParam<plan_case>
{
};

TEST_P(VehicleNetworkSteps, LinkedVehiclesStayInTheSerialPassAndTheRestStepOnceApart)
{
    const plan_case& test = GetParam();
    std::vector<std::unique_ptr<network_rig_vehicle>> rigs;
    std::vector<c_scene_vehicle*> vehicles;
    for (std::uint32_t i = 0; i < test.vehicles; ++i)
        vehicles.push_back(&rigs.emplace_back(std::make_unique<network_rig_vehicle>())->vehicle);
    for (const auto& [from, to] : test.torque_partners)
        rigs[from]->torque.partner = &rigs[to]->torque;
    for (const auto& [from, to] : test.electric_links)
        rigs[from]->electric.linked_port = &rigs[to]->electric;
    if (test.unknown_owner >= 0)
        rigs[test.unknown_owner]->component.body = nullptr;
    vx_worker_pool pool("vehicle_tick", 3);
    vehicle_network_steps steps;
    // Twice over the same object: the second plan starts afresh.
    for (int round = 0; round < 2; ++round)
    {
        steps.plan(vehicles, test.with_pool ? &pool : nullptr);
        for (std::uint32_t i = 0; i < test.vehicles; ++i)
        {
            const bool serial = test.all_serial || std::find(test.serial.begin(), test.serial.end(),
                                                             static_cast<int>(i)) != test.serial.end();
            EXPECT_EQ(steps.apart(i), !serial) << "vehicle " << i << ", round " << round;
        }
        for (const auto& rig : rigs)
        {
            rig->network->speed = 0.0f;
            rig->torque.flow = 0.0f;
        }
        steps.step_apart(test.with_pool ? &pool : nullptr);
        for (std::uint32_t i = 0; i < test.vehicles; ++i)
        {
            // Stepped and finished once: (0 + 1 x 10) / 2 = 5, kept by the finish; twice would
            // be 7.5. The serial pass's vehicles are left to it.
            EXPECT_EQ(rigs[i]->torque.flow, steps.apart(i) ? 5.0f : 0.0f) << "vehicle " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleNetworkSteps,
    testing::Values(
        plan_case{"NoLinksAllApart", 40, true, {}, {}, -1, {}, false},
        plan_case{"TorquePartnerOneSideKeepsBoth", 40, true, {{3, 7}}, {}, -1, {3, 7}, false},
        plan_case{"ElectricLinkOneSideKeepsBoth", 40, true, {}, {{30, 10}}, -1, {10, 30}, false},
        plan_case{"ChainKeepsEveryLinkedVehicle", 40, true, {{1, 2}}, {{2, 5}}, -1, {1, 2, 5}, false},
        plan_case{"PartnerInTheSameVehicleStaysApart", 40, true, {{4, 4}}, {{6, 6}}, -1, {}, false},
        plan_case{"UnknownOwnerKeepsAll", 40, true, {}, {}, 12, {}, true},
        plan_case{"TooFewVehicles", vehicle_network_steps::least_spread - 1, true, {}, {}, -1, {}, true},
        plan_case{"NoPool", 40, false, {}, {}, -1, {}, true}),
    [](const testing::TestParamInfo<plan_case>& info) { return info.param.name; });

} // namespace
