// Fluid and torque networks of a body from fixture definitions of our own: a tank with one fluid
// transfer surface, a gearbox with one torque surface, and pipes and a shaft as transmission lines.

#include "definitions/c_component_definition.h"
#include "engine/core/data_file.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/tests/body_test_support.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/component_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The fixture files are shared with the lifecycle test, so a change to one of them affects both.
const std::string networks_fixture_folder =
    std::string(MV_SOURCE_DIR) + "/vehicle/bodies/tests/fixtures/networks/";

using body_test::k_identity;
using body_test::text_log;
using body_test::turn_of;
// Half turns: about y (+x to -x, z to -z), about x (y to -y), about z (x to -x, y to -y).
const vx_mat3i k_half_y = turn_of({-1, 0, 0, 0, 1, 0, 0, 0, -1});
const vx_mat3i k_half_x = turn_of({1, 0, 0, 0, -1, 0, 0, 0, -1});
const vx_mat3i k_half_z = turn_of({-1, 0, 0, 0, -1, 0, 0, 0, 1});

// One component of a case. The body comes last and defaults to 0, so a case names it just when it
// needs the second body.
struct placed
{
    const char* definition;
    vx_vec3i position;
    vx_mat3i turn;
    // Which body of two.
    int body = 0;
};

// One row of the table below. The name also becomes part of the gtest name, so it must be unique
// and made of letters, digits or underscores.
struct network_case
{
    const char* name;
    std::vector<placed> parts;
    // Both counts are totals over the two bodies.
    std::uint32_t fluid_networks;
    std::uint32_t torque_networks;
    // Indices of parts (tanks or gearboxes) expected in one network together; the rest have none.
    std::vector<int> linked;
};

// Loads the definitions once for the whole suite, and the cases share them. Cases must leave them
// unchanged, or the result would depend on the order of the tests.
class BodyNetworks : public ::testing::TestWithParam<network_case>
{
protected:
    static void SetUpTestSuite()
    {
        definitions = new std::map<std::string, c_component_definition>;
        vx_fair_mutex lock;
        for (const char* name : {"fixture_tank", "fixture_pipe", "fixture_pipe_tee", "fixture_pipe_elbow",
                                 "fixture_shaft", "fixture_gearbox"})
        {
            text_log log;
            // The lookup creates the empty entry that the loader then fills. Entries of a std::map
            // stay in place, so components can point to them while others are added.
            c_component_definition& definition = (*definitions)[name];
            ASSERT_TRUE(component_definition_load_file(
                lock, vx_string((networks_fixture_folder + name + ".xml").c_str()), definition, &log,
                data_location_path))
                << log.lines;
            // A load that succeeds but writes to the log fails as well, so a questionable fixture
            // is noticed here and not as a wrong network later.
            ASSERT_EQ(log.lines, "");
        }
    }
    static void TearDownTestSuite()
    {
        delete definitions;
        // Set back to null because gtest can set the suite up again when tests are repeated.
        definitions = nullptr;
    }

    static std::map<std::string, c_component_definition>* definitions;
};

std::map<std::string, c_component_definition>* BodyNetworks::definitions = nullptr;

// Gives the component's first fluid slot, or null if it is not a dynamic component or has no such
// slot. The fixture tank has a single port, so slot 0 is enough.
c_vehicle_fluid_slot* fluid_port(c_scene_vehicle_component_base* component)
{
    auto* dynamic = component->as_dynamic_base();
    return dynamic != nullptr && dynamic->get_fluid_slot_count() > 0 ? dynamic->get_fluid_slot(0) : nullptr;
}

// The same for torque; the gearbox has a single port as well.
c_vehicle_torque_slot* torque_port(c_scene_vehicle_component_base* component)
{
    auto* dynamic = component->as_dynamic_base();
    return dynamic != nullptr && dynamic->get_torque_slot_count() > 0 ? dynamic->get_torque_slot(0) : nullptr;
}

TEST_P(BodyNetworks, PortsShareANetworkOnlyWhenGeometryJoinsThem)
{
    const network_case& c = GetParam();
    c_scene_vehicle_body bodies[2];
    std::vector<c_scene_vehicle_component_base*> components;
    for (const placed& part : c.parts)
    {
        c_scene_vehicle_body& body = bodies[part.body];
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component((*definitions)[part.definition], {part.position, &body}, 0);
        ASSERT_NE(component, nullptr);
        component->orientation = part.turn;
        // Kept before the add, while the local pointer still owns the component. The order matches
        // c.parts, which is what the indices in linked rely on.
        components.push_back(component.get());
        ASSERT_TRUE(body.add_component(component)) << part.definition;
    }
    vx_ring_array<vx_owned_ptr<c_vehicle_fluid_network>> fluid;
    vx_ring_array<vx_owned_ptr<c_vehicle_torque_network>> torque;
    // Both bodies are linked in each case, even when the second one is empty. They append to the
    // same arrays, but each links just its own components.
    for (c_scene_vehicle_body& body : bodies)
    {
        body.link_fluid_and_torque_networks(fluid, torque);
    }
    EXPECT_EQ(fluid.size(), c.fluid_networks);
    EXPECT_EQ(torque.size(), c.torque_networks);

    // An untyped pointer, so that fluid and torque networks go through the same check. Networks
    // are compared by address: the first linked port sets the value and the others must match it.
    const void* shared = nullptr;
    for (std::size_t i = 0; i < components.size(); ++i)
    {
        const bool should_link =
            std::find(c.linked.begin(), c.linked.end(), static_cast<int>(i)) != c.linked.end();
        c_vehicle_fluid_slot* f = fluid_port(components[i]);
        c_vehicle_torque_slot* t = torque_port(components[i]);
        // The fluid port is asked first and the torque port second, which loses nothing because a
        // fixture has one kind of port at most.
        const void* network = f != nullptr ? static_cast<const void*>(f->network)
                                           : (t != nullptr ? static_cast<const void*>(t->network) : nullptr);
        // Pipes and shafts have no port of their own and so nothing to compare.
        if (f == nullptr && t == nullptr)
        {
            continue;
        }
        SCOPED_TRACE(i);
        if (!should_link)
        {
            // A port whose network was dropped must not keep a pointer to it.
            EXPECT_EQ(network, nullptr);
            continue;
        }
        ASSERT_NE(network, nullptr);
        if (shared == nullptr)
        {
            shared = network;
        }
        EXPECT_EQ(network, shared);
    }
    if (!c.linked.empty() && c.fluid_networks == 1)
    {
        // Each linked component brings exactly one slot, so the network holds as many slots as
        // linked has entries. Pipes add none.
        EXPECT_EQ(fluid.at(0)->slots.size(), c.linked.size());
        EXPECT_EQ(fluid.at(0)->contents.temp, 20.0f);
    }
}

// An unturned tank or gearbox has its port towards +x, and k_half_y points it to -x. At x = 0 and
// 1 the first two cases thus differ just in the turns: ports facing each other make one network,
// ports facing away make none. A run that reaches a single port leaves no network, so its count is
// 0 and the port stays null. In the tee case the elbow at (2, 0, 0) is entered from the tee on its
// closed side and is then marked as visited; with an elbow in place of the tee, the flood arrives
// over y = 1 and gets through.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyNetworks,
    ::testing::Values(
        network_case{"TwoTanksFaceToFace",
                     {{"fixture_tank", {0, 0, 0}, k_identity}, {"fixture_tank", {1, 0, 0}, k_half_y}},
                     1,
                     0,
                     {0, 1}},
        network_case{"TwoTanksBackToBack",
                     {{"fixture_tank", {0, 0, 0}, k_half_y}, {"fixture_tank", {1, 0, 0}, k_identity}},
                     0,
                     0,
                     {}},
        network_case{"TwoTanksThroughAPipeRun",
                     {{"fixture_tank", {0, 0, 0}, k_identity},
                      {"fixture_pipe", {1, 0, 0}, k_identity},
                      {"fixture_pipe", {2, 0, 0}, k_identity},
                      {"fixture_tank", {3, 0, 0}, k_half_y}},
                     1,
                     0,
                     {0, 3}},
        network_case{"APipeRunReachingOnePortIsDissolved",
                     {{"fixture_tank", {0, 0, 0}, k_identity},
                      {"fixture_pipe", {1, 0, 0}, k_identity},
                      {"fixture_pipe", {2, 0, 0}, k_identity}},
                     0,
                     0,
                     {}},
        // The tee sends the flood into the elbow's blind side first; the way round over the top
        // reaches the elbow's good side later, but the elbow was visited already.
        network_case{"ALineReachedFromItsBlindSideFirstPassesNothing",
                     {{"fixture_tank", {0, 0, 0}, k_identity},
                      {"fixture_pipe_tee", {1, 0, 0}, k_identity},
                      {"fixture_pipe_elbow", {2, 0, 0}, k_identity},
                      {"fixture_pipe_elbow", {1, 1, 0}, k_half_x},
                      {"fixture_pipe_elbow", {2, 1, 0}, k_half_z},
                      {"fixture_tank", {3, 0, 0}, k_half_y}},
                     0,
                     0,
                     {}},
        network_case{"TheSameLineReachedOnlyFromAGoodSidePasses",
                     {{"fixture_tank", {0, 0, 0}, k_identity},
                      {"fixture_pipe_elbow", {1, 0, 0}, k_half_y},
                      {"fixture_pipe_elbow", {2, 0, 0}, k_identity},
                      {"fixture_pipe_elbow", {1, 1, 0}, k_half_x},
                      {"fixture_pipe_elbow", {2, 1, 0}, k_half_z},
                      {"fixture_tank", {3, 0, 0}, k_half_y}},
                     1,
                     0,
                     {0, 5}},
        network_case{"TwoGearboxesThroughAShaft",
                     {{"fixture_gearbox", {0, 0, 0}, k_identity},
                      {"fixture_shaft", {1, 0, 0}, k_identity},
                      {"fixture_gearbox", {2, 0, 0}, k_half_y}},
                     0,
                     1,
                     {0, 2}},
        network_case{"ATorqueChainBesideAFluidPortJoinsNoFluidPort",
                     {{"fixture_gearbox", {0, 0, 0}, k_identity},
                      {"fixture_shaft", {1, 0, 0}, k_identity},
                      {"fixture_tank", {2, 0, 0}, k_half_y}},
                     0,
                     0,
                     {}},
        network_case{"AShaftPassesAFluidFloodThroughItsSurfaces",
                     {{"fixture_tank", {0, 0, 0}, k_identity},
                      {"fixture_shaft", {1, 0, 0}, k_identity},
                      {"fixture_tank", {2, 0, 0}, k_half_y}},
                     1,
                     0,
                     {0, 2}},
        network_case{"NothingLinksAcrossTwoBodies",
                     {{"fixture_tank", {0, 0, 0}, k_identity, 0}, {"fixture_tank", {1, 0, 0}, k_half_y, 1}},
                     0,
                     0,
                     {}}),
    [](const ::testing::TestParamInfo<network_case>& info) { return info.param.name; });

} // namespace
