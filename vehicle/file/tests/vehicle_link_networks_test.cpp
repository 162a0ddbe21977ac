// Electric and rope networks from the vehicle's wires.

#include "fixture_vehicle.h"

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_rope_slot.h"
#include "vehicle/file/vehicle_link_networks.h"
#include "vehicle/file/vehicle_load_fixups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace
{

// Parts of one voxel with one port of the type at their origin.
class LinkNetworks : public testing::Test
{
protected:
    // Each call makes a fresh definition with its port at the local origin, so a wire end is
    // simply the cell the part was placed at. The returned reference lets a test look up the
    // part's slot after linking.
    c_scene_vehicle_component_base& part(std::uint32_t body, const vx_vec3i& at,
                                         e_logic_node_type type = e_logic_node_type::electric)
    {
        c_component_definition& definition = f.define(e_vehicle_component_type::handle);
        component_definition_builder::add_logic_node(definition, {}, e_logic_node_mode::input, type);
        return f.place(body, definition, at);
    }
    // A link is stored as two cells and a type, with no pointer to a part. The ports behind the
    // cells are filled in by link_electric_and_rope_networks, so a test can name a cell that holds
    // no fitting port.
    void wire(const vx_vec3i& a, const vx_vec3i& b, e_logic_node_type type = e_logic_node_type::electric)
    {
        c_vehicle_logic_node_link& link = f.vehicle.logic_node_links.emplace_back();
        link.voxel_pos_0 = a;
        link.voxel_pos_1 = b;
        link.type = type;
    }
    // Slot 0 is enough because every part built here has a single port. The result of
    // as_dynamic_base is used unchecked, so pass a part of a kind that has a dynamic base.
    static c_vehicle_electric_slot* electric(c_scene_vehicle_component_base& component)
    {
        return component.as_dynamic_base()->get_electric_slot(0);
    }
    static c_vehicle_rope_slot* rope(c_scene_vehicle_component_base& component)
    {
        return component.as_dynamic_base()->get_rope_slot(0);
    }

    fixture_vehicle f;
};

// The first two wires make the networks {a, b} and {c, d}; the third joins b to c. The later
// network's slots are appended to the earlier one, giving a, b, c, d in a single network.
TEST_F(LinkNetworks, AWireBetweenTwoNetworksMergesThemAtTheFirstOnesPlace)
{
    auto& a = part(0, {0, 0, 0});
    auto& b = part(0, {1, 0, 0});
    auto& c = part(0, {2, 0, 0});
    auto& d = part(0, {3, 0, 0});
    wire({0, 0, 0}, {1, 0, 0});
    wire({2, 0, 0}, {3, 0, 0});
    wire({1, 0, 0}, {2, 0, 0});
    group_bodies(f.vehicle);

    link_electric_and_rope_networks(f.vehicle);

    ASSERT_EQ(f.vehicle.networks.electric_networks.size(), 1u);
    c_vehicle_link_network& network = *f.vehicle.networks.electric_networks.at(0);
    ASSERT_EQ(network.slots.size(), 4u);
    EXPECT_EQ(network.slots.at(0), electric(a));
    EXPECT_EQ(network.slots.at(1), electric(b));
    EXPECT_EQ(network.slots.at(2), electric(c));
    EXPECT_EQ(network.slots.at(3), electric(d));
    // The back pointers of c and d must follow the merge, or they would still name the network
    // that was given up.
    for (auto* component : {&a, &b, &c, &d})
    {
        EXPECT_EQ(electric(*component)->network, &network);
    }
    // The joining wire gets its ports in its own end order: cell (1, 0, 0) is b and cell (2, 0, 0)
    // is c.
    EXPECT_EQ(f.vehicle.logic_node_links.at(2).network_port_0, electric(b));
    EXPECT_EQ(f.vehicle.logic_node_links.at(2).network_port_1, electric(c));
}

TEST_F(LinkNetworks, AMergeKeepsTheEarlierNetworkWhicheverEndItHolds)
{
    auto& a = part(0, {0, 0, 0});
    auto& b = part(0, {1, 0, 0});
    auto& c = part(0, {2, 0, 0});
    auto& d = part(0, {3, 0, 0});
    wire({0, 0, 0}, {1, 0, 0});
    wire({2, 0, 0}, {3, 0, 0});
    // The second end lies in the earlier network.
    wire({3, 0, 0}, {0, 0, 0});
    group_bodies(f.vehicle);

    link_electric_and_rope_networks(f.vehicle);

    ASSERT_EQ(f.vehicle.networks.electric_networks.size(), 1u);
    c_vehicle_link_network& network = *f.vehicle.networks.electric_networks.at(0);
    ASSERT_EQ(network.slots.size(), 4u);
    EXPECT_EQ(network.slots.at(0), electric(a));
    EXPECT_EQ(network.slots.at(1), electric(b));
    // d comes before c although the second wire named c first: the slot that the joining wire
    // touches leads, and the rest of its network follows.
    EXPECT_EQ(network.slots.at(2), electric(d));
    EXPECT_EQ(network.slots.at(3), electric(c));
}

TEST_F(LinkNetworks, RopeWiresCrossUnjoinedBodiesAndElectricOnesDoNot)
{
    auto& rope_0 = part(0, {0, 0, 0}, e_logic_node_type::rope);
    auto& rope_1 = part(1, {5, 0, 0}, e_logic_node_type::rope);
    auto& electric_0 = part(0, {1, 0, 0});
    auto& electric_1 = part(1, {6, 0, 0});
    wire({0, 0, 0}, {5, 0, 0}, e_logic_node_type::rope);
    wire({1, 0, 0}, {6, 0, 0});
    group_bodies(f.vehicle);
    // The checks below tell rope from electric only while the two bodies lie in separate groups,
    // so the test stops here if they do not.
    ASSERT_EQ(f.vehicle.body_group_count, 2u);

    link_electric_and_rope_networks(f.vehicle);

    ASSERT_EQ(f.vehicle.networks.rope_networks.size(), 1u);
    EXPECT_EQ(rope(rope_0)->network, f.vehicle.networks.rope_networks.at(0).get());
    EXPECT_EQ(rope(rope_1)->network, f.vehicle.networks.rope_networks.at(0).get());
    EXPECT_EQ(f.vehicle.networks.electric_networks.size(), 0u);
    EXPECT_EQ(electric(electric_0)->network, nullptr);
    EXPECT_EQ(electric(electric_1)->network, nullptr);
    // The port exists at cell (1, 0, 0), yet the end stays null: a wire that may not connect gets
    // neither a network nor a port.
    EXPECT_EQ(f.vehicle.logic_node_links.at(1).network_port_0, nullptr);
}

// Both ends resolve to the same slot, which must be listed once and not once for each end.
TEST_F(LinkNetworks, AWireToItselfMakesANetworkOfOne)
{
    auto& a = part(0, {0, 0, 0});
    wire({0, 0, 0}, {0, 0, 0});
    link_electric_and_rope_networks(f.vehicle);
    ASSERT_EQ(f.vehicle.networks.electric_networks.size(), 1u);
    EXPECT_EQ(f.vehicle.networks.electric_networks.at(0)->slots.size(), 1u);
    EXPECT_EQ(electric(a)->network, f.vehicle.networks.electric_networks.at(0).get());
}

// The parts carry electric ports, so a network could appear only if the linker went by the ports
// and ignored the type of the wire.
TEST_F(LinkNetworks, WiresOfOtherTypesChangeNoNetwork)
{
    for (e_logic_node_type type :
         {e_logic_node_type::on_off, e_logic_node_type::number, e_logic_node_type::composite,
          e_logic_node_type::video, e_logic_node_type::audio, e_logic_node_type::fluid,
          e_logic_node_type::power})
    {
        SCOPED_TRACE(static_cast<int>(type));
        // Links are cleared each round so that just one type is tested at a time. The parts stay
        // in the fixture, which is why each pair gets its own z: a type of value 3 would sit at z
        // = 30.
        f.vehicle.logic_node_links.destroy();
        auto& a = part(0, {0, 0, 10 * static_cast<std::int32_t>(type)});
        auto& b = part(0, {1, 0, 10 * static_cast<std::int32_t>(type)});
        wire(a.voxel_position, b.voxel_position, type);
        link_electric_and_rope_networks(f.vehicle);
        EXPECT_EQ(f.vehicle.networks.electric_networks.size(), 0u);
        EXPECT_EQ(electric(a)->network, nullptr);
        EXPECT_EQ(electric(b)->network, nullptr);
    }
}

TEST_F(LinkNetworks, AWireEndWithoutAPortLeavesTheLinkAsItWas)
{
    auto& a = part(0, {0, 0, 0});
    auto& rope_part = part(0, {1, 0, 0}, e_logic_node_type::rope);
    wire({0, 0, 0}, {1, 0, 0});
    // The marker is a slot outside the vehicle. If the linker wrote port 0 before finding that end
    // 1 has no electric port, even writing null, the marker would be gone.
    c_vehicle_rope_slot marker;
    f.vehicle.logic_node_links.at(0).network_port_0 = &marker;
    link_electric_and_rope_networks(f.vehicle);
    EXPECT_EQ(f.vehicle.logic_node_links.at(0).network_port_0, &marker);
    EXPECT_EQ(f.vehicle.logic_node_links.at(0).network_port_1, nullptr);
    EXPECT_EQ(electric(a)->network, nullptr);
    EXPECT_EQ(rope(rope_part)->network, nullptr);
}

TEST_F(LinkNetworks, PortsNoWireReachesHaveNoNetworkAfterARebuild)
{
    auto& a = part(0, {0, 0, 0});
    auto& b = part(0, {1, 0, 0});
    auto& c = part(0, {2, 0, 0});
    wire({0, 0, 0}, {1, 0, 0});
    wire({1, 0, 0}, {2, 0, 0});
    link_electric_and_rope_networks(f.vehicle);
    // Without this check the final null for c would also hold if c had never joined a network.
    ASSERT_NE(electric(c)->network, nullptr);

    // Dropping the wire between b and c leaves c unwired. The second run has to clear c's old
    // pointer and replace the network list; appending to it would leave two networks.
    f.vehicle.logic_node_links.pop_back();
    link_electric_and_rope_networks(f.vehicle);

    ASSERT_EQ(f.vehicle.networks.electric_networks.size(), 1u);
    EXPECT_EQ(f.vehicle.networks.electric_networks.at(0)->slots.size(), 2u);
    EXPECT_NE(electric(a)->network, nullptr);
    EXPECT_EQ(electric(b)->network, electric(a)->network);
    EXPECT_EQ(electric(c)->network, nullptr);
}

TEST_F(LinkNetworks, PortLookupTurnsTheVoxelIntoTheComponentFrame)
{
    c_component_definition& definition = f.define(e_vehicle_component_type::handle, {{0, 0, 0}, {1, 0, 0}});
    component_definition_builder::add_logic_node(definition, {1, 0, 0}, e_logic_node_mode::input,
                                                 e_logic_node_type::electric);
    // A quarter turn about z: local +x lies along body +y.
    vx_mat3i turn;
    // The first three numbers are where local x goes, (0, 1, 0). The port at local (1, 0, 0)
    // therefore lies at (4, 4, 4) + (0, 1, 0) = (4, 5, 4).
    const std::int32_t columns[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(std::begin(columns), std::end(columns), turn.m);
    auto& component = f.place(0, definition, {4, 4, 4}, turn);

    EXPECT_EQ(find_electric_slot_at_voxel(f.vehicle, 0, {4, 5, 4}), electric(component));
    // This cell belongs to the part but holds no port, so occupying a voxel is not enough for a
    // match.
    EXPECT_EQ(find_electric_slot_at_voxel(f.vehicle, 0, {4, 4, 4}), nullptr);
    EXPECT_EQ(find_rope_slot_at_voxel(f.vehicle, 0, {4, 5, 4}), nullptr);
    EXPECT_EQ(find_electric_slot_at_voxel(f.vehicle, 1, {4, 5, 4}), nullptr);
    EXPECT_EQ(find_electric_slot_at_voxel(f.vehicle, 0, {9, 9, 9}), nullptr);
}

} // namespace
