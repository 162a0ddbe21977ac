/*
 * Checks the bridge blocks, which carry one value between a port of the vehicle and the graph. The
 * first two tests cover creation, by bridge type id and by the mode and kind of a logic node. The
 * others follow a bridge in use: what its XML record holds, how a number travels from port to
 * input pin to output pin and out again, and that audio samples are freed with their bridge.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_component_bridge.h"
#include "vehicle/microcontroller/graph/tests/graph_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using graph_test::object_text;
using graph_test::write_record;

TEST(MicroprocessorBridges, FactoryGivesTheTenClassesByTypeId)
{
    // Ids come in pairs: the even one is the input bridge and the odd one after it the output
    // bridge, each with the same kind on both of its pins.
    for (std::uint32_t type = 0; type < 10; ++type)
    {
        vx_owned_ptr<c_microprocessor_component_base> bridge = microprocessor_bridge_create(type);
        ASSERT_TRUE(bridge) << type;
        EXPECT_EQ(bridge->get_type(), type);
        EXPECT_TRUE(bridge->is_bridge());
        EXPECT_EQ(bridge->is_bridge_input(), type % 2 == 0) << type;
        EXPECT_EQ(bridge->is_bridge_output(), type % 2 == 1) << type;
        EXPECT_EQ(bridge->id, 0u);
        ASSERT_EQ(bridge->inputs.size(), 1u);
        ASSERT_EQ(bridge->outputs.size(), 1u);
        // Pins point back to the block that holds them, so the pointer must be the created object
        // itself.
        EXPECT_EQ(bridge->inputs.at(0)->owner, bridge.get());
        EXPECT_EQ(bridge->outputs.at(0)->owner, bridge.get());
        EXPECT_EQ(bridge->inputs.at(0)->index, 0);
        EXPECT_EQ(bridge->inputs.at(0)->get_type(), bridge->outputs.at(0)->get_type());
        EXPECT_EQ(bridge->get_property_number(), 0.0f);
        EXPECT_FALSE(bridge->has_properties());
    }
    // 10 is the first id past the five pairs and gives null, as does the largest id.
    EXPECT_FALSE(microprocessor_bridge_create(10));
    EXPECT_FALSE(microprocessor_bridge_create(4294967295u));
}

TEST(MicroprocessorBridges, NodeTableChoosesClassByModeAndKind)
{
    struct node_case
    {
        std::int32_t mode;
        std::int32_t type;
        std::int32_t bridge; // -1: none
    };
    // Mode 1 picks the input bridge, modes 0 and 2 the output bridge of the same kind. Kind 5, for
    // example, gives bridge 4 in mode 1 and bridge 5 in mode 2. Kinds 2, 3, 4, 8, 9 and -1 have no
    // bridge.
    const node_case cases[] = {
        {1, 0, 0},  {0, 0, 1},  {2, 0, 1},  {1, 1, 2},  {0, 1, 3},   {1, 5, 4},
        {2, 5, 5},  {1, 6, 6},  {0, 6, 7},  {1, 7, 8},  {0, 7, 9},   {1, 2, -1},
        {0, 3, -1}, {1, 4, -1}, {2, 8, -1}, {1, 9, -1}, {0, -1, -1},
    };
    for (const node_case& c : cases)
    {
        vx_owned_ptr<c_microprocessor_component_base> bridge = microprocessor_bridge_create_for_node(
            static_cast<e_logic_node_mode>(c.mode), static_cast<e_logic_node_type>(c.type));
        if (c.bridge < 0)
        {
            EXPECT_FALSE(bridge) << c.mode << " " << c.type;
            continue;
        }
        ASSERT_TRUE(bridge) << c.mode << " " << c.type;
        EXPECT_EQ(bridge->get_type(), static_cast<std::uint32_t>(c.bridge)) << c.mode << " " << c.type;
        EXPECT_EQ(bridge->inputs.at(0)->get_type(), static_cast<e_logic_node_type>(c.type));
    }
}

TEST(MicroprocessorBridges, XmlWritesPinsOnlyWhenTheyHoldAKey)
{
    c_microprocessor_component_bridge_composite_output bridge;
    bridge.id = 5;
    bridge.pos = {1.0f, 2.0f};
    // Flags 5 ask for the design and state passes together, yet pins at their defaults leave no
    // element.
    EXPECT_EQ(object_text(write_record(e_archive_mode::xml, 5, bridge)),
              "<object id=\"5\"><pos x=\"1\" y=\"2\"/></object>");
    bridge.input.link_component_id = 2;
    bridge.output.value.set_bool(0, true);
    EXPECT_EQ(object_text(write_record(e_archive_mode::xml, 5, bridge)),
              "<object id=\"5\"><pos x=\"1\" y=\"2\"/><in1 component_id=\"2\"/><out1><v "
              "bools=\"1\"/></out1></object>");
}

// An input bridge whose port holds 4.0 hands it to its output pin, where a linked block reads it
// the same tick; an output bridge carries a linked block's value out to its port.
TEST(MicroprocessorBridges, CarryAPortValueIntoTheGraphAndBackOut)
{
    c_vehicle_logic_slot_input_f32 vehicle_in;
    c_vehicle_logic_slot_output_f32 vehicle_out;
    c_vehicle_logic_slot_input_bool unrelated;
    microprocessor_port_list ports;
    ports.push_back(&unrelated);
    ports.push_back(&vehicle_out);
    // The matching input port is added last, behind a port of another kind and one of the other
    // direction, so binding has to choose by kind and direction, not by position.
    ports.push_back(&vehicle_in);

    c_microprocessor_component_bridge_f32_input into;
    c_microprocessor_component_bridge_f32_output out_of;
    std::uint32_t inputs_bound = 0;
    std::uint32_t outputs_bound = 0;
    into.input.bind_port(ports, inputs_bound);
    out_of.output.bind_port(ports, outputs_bound);
    // The graph links the output bridge straight to the input bridge's output pin.
    out_of.input.link(&into.output);

    vehicle_in.value = 4.0f;
    // Order matters: the port is pulled into the input pin before that pin is copied to the
    // output, or the graph would see the previous value.
    into.input.pull_from_port();
    into.input.copy_to_output(into.output);
    EXPECT_EQ(into.output.value, 4.0f);

    // latch takes the linked pin's value, so it runs after into.output has been filled; earlier it
    // would have picked up 0.
    out_of.input.latch();
    out_of.input.copy_to_output(out_of.output);
    out_of.output.push_to_port();
    EXPECT_EQ(vehicle_out.value, 4.0f);

    // Unbound pins take part in the copies but reach no port.
    c_microprocessor_component_bridge_f32_output unbound;
    unbound.input.value = 9.0f;
    unbound.input.copy_to_output(unbound.output);
    unbound.output.push_to_port();
    EXPECT_EQ(unbound.output.value, 9.0f);
    EXPECT_EQ(vehicle_out.value, 4.0f);
}

TEST(MicroprocessorBridges, AudioBridgeFreesBothSampleArrays)
{
    auto bridge = std::make_unique<c_microprocessor_component_bridge_audio_input>();
    bridge->input.value.resize(16);
    bridge->output.value.resize(8);
    // The copy must also carry the length: the output goes from 8 samples to 16.
    bridge->input.copy_to_output(bridge->output);
    EXPECT_EQ(bridge->output.value.sample_count(), 16u);
    // Freed once each on destruction (the sanitizer checks).
    bridge.reset();

    vx_owned_ptr<c_microprocessor_component_base> owned = microprocessor_bridge_create(9);
    // The casts are unchecked and rely on type id 9 being the audio output bridge. Its owner knows
    // only the base class, so destroying it must still run the derived destructor that frees both
    // arrays.
    static_cast<c_microprocessor_component_bridge_audio_output&>(*owned).input.value.resize(4);
    static_cast<c_microprocessor_component_bridge_audio_output&>(*owned).output.value.resize(4);
    owned.destroy();
}

} // namespace
