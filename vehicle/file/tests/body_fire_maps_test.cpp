// A body's fire maps in vehicle data (only with the run-time state), the fluid island child and
// freeing the network set.

#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/file/c_vehicle_network_set.h"
#include "vehicle/file/c_vehicle_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Returns a view and copies nothing, so the string must outlive the span.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Copies the bytes by explicit size, so zero bytes in the output don't end the text early.
std::string text_of(const vx_array<std::uint8_t>& out)
{
    return {reinterpret_cast<const char*>(out.data()), out.size()};
}

// Writes only the fire maps, inside a body element of their own, and returns the XML so that tests
// can search it for element names.
std::string written_body(c_scene_vehicle_body& body, std::uint32_t flags)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "body",
        [&](vx_xml_node* element) {
            serialise_body_fire_maps(body, {nullptr, nullptr, flags}, archive, element, nullptr);
        },
        false);
    vx_array<std::uint8_t> out;
    // EXPECT is used because ASSERT returns without a value and can't be used in a function that
    // returns a string.
    EXPECT_TRUE(archive.copy_output(out));
    return text_of(out);
}

TEST(BodyFireMaps, WrittenOnePerCompartmentOnlyWithRunTimeState)
{
    c_scene_vehicle_body body(1);
    body.compartments.add_compartment();
    body.compartments.add_compartment();
    // Two empty maps to go with the two compartments; nothing is lit, so the output holds map
    // entries without cells.
    body.fires.resize_compartments(2);
    const std::string full = written_body(body, serialise_flags_full);
    // With no outer fire, the outer element must be left out altogether instead of being written
    // empty.
    EXPECT_EQ(full.find("outer_compartment_fires"), std::string::npos) << full;
    EXPECT_NE(full.find("<compartment_fires size=\"2\">"), std::string::npos) << full;
    EXPECT_EQ(full.find("count="), std::string::npos) << full;
    const std::string configuration = written_body(body, 1);
    // The shorter name is also part of "outer_compartment_fires", so this one search rules out
    // both elements.
    EXPECT_EQ(configuration.find("compartment_fires"), std::string::npos) << configuration;

    c_scene_vehicle_body bare(2);
    const std::string none = written_body(bare, serialise_flags_full);
    // A body without compartments still writes the list element, but with no size attribute.
    EXPECT_NE(none.find("<compartment_fires/>"), std::string::npos) << none;
}

TEST(BodyFireMaps, BinaryMapsAreReadWithTheStreamAligned)
{
    // A burning outer cell and one compartment map, then a marker the read must land on.
    std::vector<std::uint8_t> bytes;
    {
        c_scene_vehicle_body source(1);
        source.compartments.add_compartment();
        source.fires.resize_compartments(1);
        ASSERT_TRUE(source.fires.ignite_surface(source.compartments, vx_vec3i(1, 1, 1), 4));
        vx_archive archive(e_archive_mode::binary, true);
        // Binary data has no elements, so null stands in for the node and only the order of the
        // bytes tells the maps apart.
        serialise_body_fire_maps(source, {nullptr, nullptr, serialise_flags_full}, archive, nullptr, nullptr);
        std::uint32_t marker = 0xC0FFEE;
        // The marker follows the maps directly. A read that takes one byte too many or too few
        // would find a different value here.
        archive.get_stream()->serialise_value(marker);
        vx_array<std::uint8_t> out;
        ASSERT_TRUE(archive.copy_output(out));
        bytes.assign(out.data(), out.data() + out.size());
    }
    // This body has no compartment added, so the single map expected below has to come from the
    // bytes and not from existing state.
    c_scene_vehicle_body body(1);
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(bytes));
    serialise_body_fire_maps(body, {nullptr, nullptr, serialise_flags_full}, archive, nullptr, nullptr);
    std::uint32_t marker = 0;
    archive.get_stream()->serialise_value(marker);
    EXPECT_EQ(marker, 0xC0FFEEu);
    EXPECT_FALSE(archive.overrun());
    EXPECT_TRUE(body.fires.fire_near(vx_vec3i(1, 1, 1)));
    EXPECT_EQ(body.fires.compartment_maps.size(), 1u);

    // Without the run-time bit nothing is read.
    vx_archive configuration(e_archive_mode::binary, false);
    ASSERT_TRUE(configuration.load_input(bytes));
    serialise_body_fire_maps(body, {nullptr, nullptr, 1}, configuration, nullptr, nullptr);
    // Same bytes, but flags of 1: the whole input must still be unread.
    EXPECT_EQ(configuration.get_stream()->bytes_left(), bytes.size());
}

// Map counts no list can hold: XML reads no map; binary reads none and ends the read.
TEST(BodyFireMaps, MapCountsAboveTheListLimitReadNoMap)
{
    // The same body serves the XML and the binary case, and must have no compartment maps after
    // either.
    c_scene_vehicle_body body(1);
    const std::string text = "<body><compartment_fires size=\"32769\"><f/></compartment_fires></body>";
    vx_archive xml(e_archive_mode::xml, false);
    ASSERT_TRUE(xml.load_input(bytes_of(text)));
    serialise_body_fire_maps(body, {nullptr, nullptr, serialise_flags_full}, xml,
                             vx_xml_document::first_child(xml.root(), "body"), nullptr);
    EXPECT_TRUE(body.fires.compartment_maps.empty());

    // Outer map: no cells; then a map count of 0x8001 with bytes behind it.
    const std::vector<std::uint8_t> bytes = {0, 0, 0, 0, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    vx_archive binary(e_archive_mode::binary, false);
    ASSERT_TRUE(binary.load_input(bytes));
    serialise_body_fire_maps(body, {nullptr, nullptr, serialise_flags_full}, binary, nullptr, nullptr);
    EXPECT_TRUE(body.fires.compartment_maps.empty());
    // The bytes 0x01 0x80 read low byte first as 0x8001, or 32769. Eight bytes still follow, so
    // the overrun comes from refusing the count and not from running out of input.
    EXPECT_TRUE(binary.overrun());
}

TEST(FluidIslandChild, HoldsItsContentsOnlyWithRunTimeState)
{
    c_vehicle_fluid_network network;
    network.contents.temp = 55.0f;
    // Only 4 and 5 contain the bit worth 4, so flags of 1 must write nothing, and the bit must
    // work with or without its neighbour.
    for (const std::uint32_t flags : {1u, 4u, 5u})
    {
        SCOPED_TRACE(flags);
        vx_archive archive(e_archive_mode::xml, true);
        serialise_child_f_island({nullptr, nullptr, flags}, archive, archive.root(), "f_island_0", network);
        vx_array<std::uint8_t> out;
        ASSERT_TRUE(archive.copy_output(out));
        const bool expected = (flags & 4u) != 0;
        EXPECT_EQ(text_of(out).find("<f_island_0>") != std::string::npos, expected) << text_of(out);
        EXPECT_EQ(text_of(out).find("<volume") != std::string::npos, expected) << text_of(out);

        vx_archive binary(e_archive_mode::binary, true);
        serialise_child_f_island({nullptr, nullptr, flags}, binary, binary.root(), "f_island_0", network);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(binary.copy_output(bytes));
        // Without the bit the binary form must not hold even a placeholder byte.
        EXPECT_EQ(bytes.size() > 0, expected);
    }
}

TEST(VehicleNetworkSet, FreeDeletesEveryNetworkAndLeavesTheSetReusable)
{
    c_vehicle_network_set set;
    // Lives on the stack and is only referred to by the network, so freeing the set must leave it
    // alone; the second round uses it again.
    c_vehicle_electric_slot port;
    // The second round fills the set that was just freed, which shows that it can be used again.
    for (int round = 0; round < 2; ++round)
    {
        // The null slot makes freeing cope with a slot entry that points at nothing.
        set.fluid_networks.emplace_back(vx_make_owned<c_vehicle_fluid_network>())->slots.push_back(nullptr);
        set.torque_networks.emplace_back(vx_make_owned<c_vehicle_torque_network>());
        set.electric_networks.emplace_back(vx_make_owned<c_vehicle_link_network>())->add_slot(&port);
        set.rope_networks.emplace_back(vx_make_owned<c_vehicle_link_network>());
        set.third_networks.emplace_back(vx_make_owned<c_vehicle_link_network>());
        vehicle_list_set_free(set);
        EXPECT_TRUE(set.fluid_networks.empty());
        EXPECT_TRUE(set.torque_networks.empty());
        EXPECT_TRUE(set.electric_networks.empty());
        EXPECT_TRUE(set.rope_networks.empty());
        EXPECT_TRUE(set.third_networks.empty());
    }
}

} // namespace
