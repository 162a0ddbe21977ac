/*
 * Drives one vehicle seat through its public fields and checks what comes out. A fixture builds a
 * definition, binds and registers the seat's ports, and runs ticks with one shared context. Tests
 * write inputs, modes and occupant pointers straight into the seat, run ticks, then read the
 * outputs and the composite that gathers them. Other cases cover label text, the record in XML and
 * binary, the hinge body queued in a physics scene, and headset endpoints handed out by a small
 * world stub. Inputs have to be set before the tick that is meant to see them.
 */
#include "vehicle/components/c_scene_vehicle_component_seat.h"

#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The seat definition with all 63 nodes, or without the trigger and hotkey nodes.
c_component_definition seat_definition(bool with_keys = true, std::int32_t pose = 0)
{
    // Ports are matched to nodes by kind and order, so the order of these calls is part of the
    // test data. The long form has 10 + 50 + 3 = 63 nodes, the short one 10 + 1 + 3 = 14.
    component_definition_builder builder(1);
    for (int i = 0; i < 10; ++i)
    {
        builder.logic_node({}, e_logic_node_mode::output, e_logic_node_type::number);
    }
    // The 50 are one seated output, one trigger and 48 hotkeys. With a count of 1 the single node
    // goes to the seated output, which comes first, and the trigger and hotkeys stay unbound.
    const int on_off_outputs = with_keys ? 50 : 1;
    for (int i = 0; i < on_off_outputs; ++i)
    {
        builder.logic_node({}, e_logic_node_mode::output, e_logic_node_type::on_off);
    }
    builder.logic_node({}, e_logic_node_mode::output, e_logic_node_type::composite);
    builder.logic_node({}, e_logic_node_mode::input, e_logic_node_type::audio);
    builder.logic_node({}, e_logic_node_mode::output, e_logic_node_type::audio);
    c_component_definition definition = builder.take();
    definition.seat_pose = pose;
    return definition;
}

// A seat on its definition with its ports bound and registered.
struct seat_fixture
{
    // Bound ports point at nodes inside this fixture's own definition, so a fixture has to stay
    // where it was built; a copy's ports would still refer to the first one.
    explicit seat_fixture(bool with_keys = true, std::int32_t pose = 0)
        : definition(seat_definition(with_keys, pose))
    {
        // The definition has to be set first, because binding takes its nodes from it.
        seat.set_definition(&definition);
        seat.bind_ports();
        seat.register_ports();
    }

    // Axis and key inputs set before the call stay in place over the n ticks, so one assignment
    // acts as a held key.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            seat.simulate_tick(context);
        }
    }

    // Declared before the seat, so it is built earlier and destroyed later than the ports that
    // point into it.
    c_component_definition definition;
    c_scene_vehicle_component_seat seat;
    c_vehicle_tick_context context;
};

// Key hints shown as "<...>" around the raw placeholder text, so a test sees what was expanded.
vx_string seat_test_hints(std::string_view text)
{
    // The brackets mark which part of a line went through the callback; text outside them was
    // added by the seat itself.
    return vx_string(("<" + std::string(text) + ">").c_str());
}

} // namespace

// Compares addresses, not values, so two swapped ports fail even though both hold the same
// default. Hotkeys fill slots 12 to 59: 12 + 47 = 59.
TEST(SeatComponent, RegistersItsSixtyThreePortsInTableOrder)
{
    seat_fixture f;
    c_scene_vehicle_component_seat& s = f.seat;
    ASSERT_EQ(s.get_logic_slot_count(), 63u);
    EXPECT_EQ(s.get_logic_slot(0), &s.look_x_output);
    EXPECT_EQ(s.get_logic_slot(1), &s.look_y_output);
    EXPECT_EQ(s.get_logic_slot(2), &s.axis_outputs[0]);
    EXPECT_EQ(s.get_logic_slot(9), &s.axis_outputs[7]);
    EXPECT_EQ(s.get_logic_slot(10), &s.seated_output);
    EXPECT_EQ(s.get_logic_slot(11), &s.trigger_output);
    EXPECT_EQ(s.get_logic_slot(12), &s.hotkey_outputs[0]);
    EXPECT_EQ(s.get_logic_slot(59), &s.hotkey_outputs[47]);
    EXPECT_EQ(s.get_logic_slot(60), &s.composite_output);
    EXPECT_EQ(s.get_logic_slot(61), &s.audio_input);
    EXPECT_EQ(s.get_logic_slot(62), &s.audio_output);
    // Node n of each kind binds in order: the third number output is axis 1.
    EXPECT_EQ(s.axis_outputs[0].node, &f.definition.logic_nodes.at(2));
    // Each kind has its own count: definition node 10 is the first on/off output after ten
    // numbers, and so belongs to the seated port.
    EXPECT_EQ(s.seated_output.node, &f.definition.logic_nodes.at(10));
    EXPECT_NE(s.hotkey_outputs[47].node, nullptr);
}

// Separates the stored axis value from the output, which adds the trim and is clamped. Axes 0 to 3
// have their own sensitivity and trim; the rows for indexes 4 and 7 show fixed behaviour instead.
TEST(SeatComponent, AxesFollowTheirModesSensitivitiesAndTrims)
{
    // One row is one fresh seat. The start value is preloaded, then each entry of inputs is
    // applied for one tick, so the length of inputs is also the number of ticks.
    struct axis_case
    {
        const char* name;
        std::uint32_t axis;
        std::int32_t mode;
        float sensitivity;
        bool analog;
        float trim;
        float start;
        std::vector<float> inputs;
        float value;
        float output;
    };
    // At sensitivity 0.1 a resetting axis closes 1% of the gap per tick: 0 + 0.01 * 1 = 0.01, then
    // 0.01 + 0.01 * 0.99 = 0.0199. A sticky axis adds 0.01 times the input instead, giving 0.03
    // after three ticks. Trim 0.5 on 0.8 makes 1.3, clamped to 1.0, while the stored value stays
    // 0.8. Index 7 goes from 0.5 to 0.49 and its output ignores the trim.
    const axis_case cases[] = {
        {"reset 0.1, one tick", 0, 0, 0.1f, false, 0.0f, 0.0f, {1.0f}, 0.01f, 0.01f},
        {"reset 0.1, 1% of the rest", 0, 0, 0.1f, false, 0.0f, 0.0f, {1.0f, 1.0f}, 0.0199f, 0.0199f},
        {"reset 1.0 takes the input", 1, 0, 1.0f, false, 0.0f, 0.0f, {-0.6f}, -0.6f, -0.6f},
        {"reset analog takes the input", 2, 0, 0.1f, true, 0.0f, 0.0f, {0.7f}, 0.7f, 0.7f},
        {"sticky 0.01 a tick", 3, 1, 0.1f, false, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.03f, 0.03f},
        {"sticky stays on release", 0, 1, 0.1f, false, 0.0f, 0.0f, {1.0f, 1.0f, 0.0f, 0.0f}, 0.02f, 0.02f},
        {"sticky stops at 1", 0, 1, 1.0f, false, 0.0f, 0.0f, {1.0f, 1.0f}, 1.0f, 1.0f},
        {"trim 0.5 on 0.8 clamps the output only", 0, 0, 0.1f, true, 0.5f, 0.0f, {0.8f}, 0.8f, 1.0f},
        {"an unknown mode resets", 1, 7, 1.0f, false, 0.0f, 0.0f, {0.4f}, 0.4f, 0.4f},
        {"axis 5 uses 0.1 and no trim", 4, 0, 1.0f, false, 0.5f, 0.0f, {1.0f}, 0.01f, 0.01f},
        {"axis 8 sticky", 7, 1, 1.0f, false, 0.5f, 0.5f, {-1.0f}, 0.49f, 0.49f},
        {"a NaN input leaves the axis", 0, 0, 1.0f, false, 0.0f, 0.3f, {std::nanf("")}, 0.3f, 0.3f},
    };
    for (const axis_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        seat_fixture f;
        c_scene_vehicle_component_seat& s = f.seat;
        s.axis_modes[c.axis] = c.mode;
        // Filled for the whole array, so the rows for indexes 4 and 7 would show a wrong step if
        // they picked up one of these entries.
        s.axis_sensitivity.fill(c.sensitivity);
        s.analog_input = c.analog ? 1 : 0;
        s.trims.fill(c.trim);
        s.axis_values[c.axis] = c.start;
        for (const float input : c.inputs)
        {
            s.axis_inputs[c.axis] = input;
            f.ticks(1);
        }
        EXPECT_NEAR(s.axis_values[c.axis], c.value, 1e-6f);
        EXPECT_NEAR(s.axis_outputs[c.axis].value, c.output, 1e-6f);
        // An exact comparison, since the channel carries the same number as the output, with trim
        // and clamp applied, and not the raw axis value.
        EXPECT_EQ(s.composite_output.value.channels[c.axis], s.axis_outputs[c.axis].value);
    }
}

// The composite holds the axes in channels 0 to 7 and look in 8 and 9. Its bits 0 to 29 are the
// first thirty hotkeys, bit 30 is the trigger and bit 31 tells that someone is seated.
TEST(SeatComponent, KeysLookAndOccupancyFillTheirOutputsAndTheComposite)
{
    // These lend non-null addresses to the occupant pointers. They are plain ints, so the tick
    // code run here must test the pointers and not read through them.
    int character = 0;
    int creature = 0;
    {
        SCOPED_TRACE("a toggle held for many ticks flips once; push follows the key");
        seat_fixture f;
        f.seat.hotkey_modes[0] = c_scene_vehicle_component_seat::hotkey_mode_toggle;
        f.seat.hotkey_modes[1] = c_scene_vehicle_component_seat::hotkey_mode_push;
        f.seat.hotkey_inputs[0] = 1;
        f.seat.hotkey_inputs[1] = 1;
        // The even count matters: a toggle that flipped on every tick would be back at false after
        // 30, whereas one flip on the press leaves it true.
        f.ticks(30);
        EXPECT_TRUE(f.seat.hotkey_outputs[0].value);
        EXPECT_TRUE(f.seat.hotkey_outputs[1].value);
        EXPECT_EQ(f.seat.composite_output.value.bools & 3u, 3u);
        // The release needs a tick of its own. Without it the seat would still remember the key as
        // down, and the next press would not count as a new one.
        f.seat.hotkey_inputs[0] = 0;
        f.seat.hotkey_inputs[1] = 0;
        f.ticks(1);
        EXPECT_TRUE(f.seat.hotkey_outputs[0].value);
        EXPECT_FALSE(f.seat.hotkey_outputs[1].value);
        f.seat.hotkey_inputs[0] = 1;
        f.ticks(1);
        // The second press flips the toggle back, so its state survives release but not another
        // press.
        EXPECT_FALSE(f.seat.hotkey_outputs[0].value);
    }
    {
        SCOPED_TRACE("hotkey 31 drives its output but no composite channel; the trigger is channel 31");
        seat_fixture f;
        f.seat.hotkey_modes[30] = c_scene_vehicle_component_seat::hotkey_mode_push;
        f.seat.hotkey_inputs[30] = 1;
        // Index 29 is the last hotkey with a composite bit of its own; index 30 would meet the
        // trigger's bit.
        f.seat.hotkey_modes[29] = c_scene_vehicle_component_seat::hotkey_mode_push;
        f.seat.hotkey_inputs[29] = 1;
        f.seat.trigger_mode = c_scene_vehicle_component_seat::hotkey_mode_push;
        f.seat.trigger_input = 1;
        f.ticks(1);
        EXPECT_TRUE(f.seat.hotkey_outputs[30].value);
        // Compares the whole word, so a stray bit fails too. Bit 31 stays clear because nobody is
        // seated.
        EXPECT_EQ(f.seat.composite_output.value.bools, (1u << 29) | (1u << 30));
    }
    {
        SCOPED_TRACE("without trigger and hotkey nodes channel 31 is left alone");
        seat_fixture f(false);
        // Preset to the opposite of the trigger input, which is 0: if the unbound trigger were
        // still written to the composite, this bit would be cleared.
        f.seat.composite_output.value.bools = 1u << 30;
        f.seat.trigger_mode = c_scene_vehicle_component_seat::hotkey_mode_push;
        f.seat.trigger_input = 0;
        f.seat.hotkey_modes[0] = c_scene_vehicle_component_seat::hotkey_mode_push;
        // Pressed in push mode, yet without a node neither the hotkey's output nor bit 0 may
        // change.
        f.seat.hotkey_inputs[0] = 1;
        f.ticks(1);
        EXPECT_EQ(f.seat.composite_output.value.bools, 1u << 30);
        EXPECT_FALSE(f.seat.hotkey_outputs[0].value);
        // The edge memory moves on anyway: a later binding replays no old press.
        EXPECT_EQ(f.seat.hotkey_inputs_previous[0], 1);
    }
    {
        SCOPED_TRACE("look and occupancy: nobody, a creature, a character");
        seat_fixture f;
        f.seat.look_inputs = {0.3f, -0.2f};
        f.ticks(1);
        EXPECT_EQ(f.seat.look_x_output.value, 0.0f);
        // The tick clears the stored look input as well, which is why the steps below assign it
        // again before ticking.
        EXPECT_EQ(f.seat.look_inputs[0], 0.0f);
        EXPECT_FALSE(f.seat.seated_output.value);
        EXPECT_EQ(f.seat.composite_output.value.bools & (1u << 31), 0u);

        // A creature counts as seated but does not steer the view: the occupancy bit is set while
        // look stays 0.
        f.seat.occupant_creature = reinterpret_cast<c_scene_object_creature*>(&creature);
        f.seat.look_inputs = {0.3f, -0.2f};
        f.ticks(1);
        EXPECT_TRUE(f.seat.seated_output.value);
        EXPECT_EQ(f.seat.look_y_output.value, 0.0f);
        EXPECT_NE(f.seat.composite_output.value.bools & (1u << 31), 0u);

        // The creature pointer is still set here; adding a character is enough for look to pass
        // through.
        f.seat.occupant = reinterpret_cast<c_scene_object_character*>(&character);
        f.seat.look_inputs = {0.3f, -0.2f};
        f.ticks(1);
        EXPECT_EQ(f.seat.look_x_output.value, 0.3f);
        EXPECT_EQ(f.seat.composite_output.value.channels[8], 0.3f);
        EXPECT_EQ(f.seat.composite_output.value.channels[9], -0.2f);
    }
    {
        SCOPED_TRACE("a damaged seat freezes every output; inputs count again after repair");
        seat_fixture f;
        // Full sensitivity lets the axis reach its input in one tick, so the outputs before damage
        // and after repair are exact: 0.5, then -0.5.
        f.seat.axis_sensitivity.fill(1.0f);
        f.seat.axis_inputs[0] = 0.5f;
        f.seat.hotkey_modes[0] = c_scene_vehicle_component_seat::hotkey_mode_push;
        f.ticks(1);
        // Inputs and occupant change after the damage is set, so any output that moved during the
        // next five ticks would show it.
        f.seat.damage = 3;
        f.seat.axis_inputs[0] = -0.5f;
        f.seat.hotkey_inputs[0] = 1;
        f.seat.occupant = reinterpret_cast<c_scene_object_character*>(&character);
        f.ticks(5);
        EXPECT_EQ(f.seat.axis_outputs[0].value, 0.5f);
        EXPECT_FALSE(f.seat.hotkey_outputs[0].value);
        EXPECT_FALSE(f.seat.seated_output.value);
        f.seat.damage = 0;
        // One tick after repair is enough: the key is still held and push mode follows its level,
        // so no new press is needed.
        f.ticks(1);
        EXPECT_EQ(f.seat.axis_outputs[0].value, -0.5f);
        EXPECT_TRUE(f.seat.hotkey_outputs[0].value);
    }
}

// A trim lives twice, as a property with its text and as the plain float used by the axes. Loading
// copies property to float; a tick copies a changed float back.
TEST(SeatComponent, TrimsChangedAtRunTimeReachTheirPropertiesAndSpawnDefaultsGoBack)
{
    seat_fixture f;
    f.seat.trim_properties[1].construct_from_text(vx_string("0.25"));
    f.seat.apply_loaded_state();
    EXPECT_EQ(f.seat.trims[1], 0.25f);
    f.ticks(1);
    // An unchanged trim keeps the typed text.
    EXPECT_EQ(f.seat.trim_properties[1].text, "0.25");
    // Writes the float alone, as a change during play would. The next tick has to notice the
    // difference and renew both the property's number and its text.
    f.seat.trims[1] = 0.5f;
    f.ticks(1);
    EXPECT_EQ(f.seat.trim_properties[1].value, 0.5f);
    EXPECT_EQ(f.seat.trim_properties[1].text, "0.5");
}

// The flag argument chooses plain prefixes when true. When false, indexes with a key placeholder
// go through the hint callback and the others keep the plain prefix.
TEST(SeatComponent, LabelLinesAndNames)
{
    seat_fixture f;
    c_scene_vehicle_component_seat& s = f.seat;
    // Without a label there is no line at all, not even the prefix.
    EXPECT_EQ(s.get_axis_label_line(0, false, seat_test_hints), "");
    s.axis_labels[0] = "Rudder";
    s.axis_labels[5] = "Flaps";
    s.hotkey_labels[0] = "Horn";
    s.hotkey_labels[6] = "Lights";
    s.trigger_label = "Fire";
    EXPECT_EQ(s.get_axis_label_line(0, false, seat_test_hints),
              "<[$[action_left]]/[$[action_right]] >Rudder");
    EXPECT_EQ(s.get_axis_label_line(0, true, seat_test_hints), "[axis 1]  Rudder");
    // Index 5 has no key placeholder, so it looks the same with the flag off. The count in the
    // text starts at 1, hence "axis 6".
    EXPECT_EQ(s.get_axis_label_line(5, false, seat_test_hints), "[axis 6]  Flaps");
    EXPECT_EQ(s.get_hotkey_label_line(0, false, seat_test_hints), "<[$[action_hotkey_1]] >Horn");
    // Hotkey 7 always gets the plain prefix.
    EXPECT_EQ(s.get_hotkey_label_line(6, false, seat_test_hints), "[Button 7] Lights");
    EXPECT_EQ(s.get_trigger_label_line(true, seat_test_hints), "[Trigger] Fire");
    EXPECT_EQ(s.get_trigger_label_line(false, seat_test_hints), "<[$[action_trigger]] >Fire");
    // Unlike the label lines, the whole name is passed to the callback, so the brackets enclose
    // "Axis 4" as well.
    EXPECT_EQ(c_scene_vehicle_component_seat::get_axis_name(3, seat_test_hints),
              "<Axis 4 [$[action_throttle_up]]/[$[action_throttle_down]]>");
    EXPECT_EQ(c_scene_vehicle_component_seat::get_axis_name(7, seat_test_hints), "Axis 8");
    // Index 8 is one past the last axis and yields an empty name.
    EXPECT_EQ(c_scene_vehicle_component_seat::get_axis_name(8, seat_test_hints), "");
    EXPECT_EQ(c_scene_vehicle_component_seat::get_hotkey_name(11, seat_test_hints),
              "<Hotkey 12 [$[action_hotkey_12]]>");
}

// Writes one filled seat in each mode and reads it into a fresh seat. Setting the last hotkey,
// index 47, shows that the record covers the full range.
TEST(SeatComponent, RecordRoundTripsInBothModes)
{
    seat_fixture source;
    c_scene_vehicle_component_seat& s = source.seat;
    s.hat = 11;
    s.ai_type = c_scene_vehicle_component_seat::ai_gunner;
    // The trailing zero tells typed text from a reformatted number: 0.5 printed again would lose
    // it.
    s.trim_properties[2].construct_from_text(vx_string("0.50"));
    s.axis_sensitivity = {0.2f, 0.3f, 0.4f, 0.5f};
    s.trigger_mode = 1;
    s.trigger_label = "Fire";
    s.hotkey_modes[47] = 1;
    s.hotkey_labels[47] = "Last";
    s.axis_modes[6] = 1;
    s.axis_labels[6] = "Seventh";
    for (std::uint32_t i = 0; i < 8; ++i)
    {
        // Eighths, sixteenths and thirty-seconds: exact in the XML text.
        s.axis_values[i] = static_cast<float>(i + 1) / 8.0f;
        // The three arrays use different divisors and a sign, so a mix-up at one index shows. For
        // i = 0 they are 0.125, -0.0625 and 0.03125.
        s.axis_inputs[i] = -static_cast<float>(i + 1) / 16.0f;
        s.axis_outputs[i].value = static_cast<float>(i + 1) / 32.0f;
    }
    s.look_inputs = {0.25f, -0.75f};
    s.trims = {0.0f, 0.125f, 0.0f, -0.5f};
    s.hotkey_outputs[12].value = true;
    s.trigger_output.value = true;

    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        vx_array<std::uint8_t> bytes;
        {
            vx_archive writer(mode, true);
            writer.serialise_child(
                writer.root(), "o",
                [&](vx_xml_node* node) { s.serialise(serialise_flags_full, writer, node); }, false);
            ASSERT_TRUE(writer.copy_output(bytes));
        }
        if (mode == e_archive_mode::xml)
        {
            // Built with an explicit size, since the archive output is a byte array and need not
            // end in a zero.
            const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            EXPECT_NE(text.find("axis_value_7=\"1\""), std::string::npos);
            EXPECT_NE(text.find("look_input_1=\"-0.75\""), std::string::npos);
            EXPECT_EQ(text.find("nan"), std::string::npos);
        }
        seat_fixture target;
        c_scene_vehicle_component_seat& t = target.seat;
        vx_archive reader(mode, false);
        ASSERT_TRUE(reader.load_input(bytes));
        // Only XML has a node to look up. A binary read starts directly at the first byte, so the
        // child written above must add no bytes ahead of the seat's fields.
        vx_xml_node* node =
            mode == e_archive_mode::xml ? vx_xml_document::first_child(reader.root(), "o") : nullptr;
        t.serialise(serialise_flags_full, reader, node);
        // Catches a reader that asks for more than was written, for instance a field read in
        // binary that the writer skips.
        EXPECT_FALSE(reader.overrun());
        EXPECT_EQ(t.hat, 11);
        EXPECT_EQ(t.ai_type, c_scene_vehicle_component_seat::ai_gunner);
        EXPECT_EQ(t.trim_properties[2].text, "0.50");
        EXPECT_EQ(t.axis_sensitivity, s.axis_sensitivity);
        EXPECT_EQ(t.trigger_label, "Fire");
        EXPECT_EQ(t.hotkey_modes[47], 1);
        EXPECT_EQ(t.hotkey_labels[47], "Last");
        EXPECT_EQ(t.axis_labels[6], "Seventh");
        for (std::uint32_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ(t.axis_values[i], s.axis_values[i]) << i;
            EXPECT_EQ(t.axis_inputs[i], s.axis_inputs[i]) << i;
            EXPECT_EQ(t.axis_outputs[i].value, s.axis_outputs[i].value) << i;
        }
        EXPECT_EQ(t.look_inputs, s.look_inputs);
        EXPECT_EQ(t.trims, s.trims);
        EXPECT_TRUE(t.hotkey_outputs[12].value);
        EXPECT_TRUE(t.trigger_output.value);
    }
}

// A bad number falls back by itself, not the whole record: x = nan becomes the default 0.1 while y
// = 0.5 beside it is kept. Axis values, axis inputs and trims fall back to 0.
TEST(SeatComponent, NumbersThatAreNotFiniteReadAsDefaults)
{
    seat_fixture f;
    vx_archive reader(e_archive_mode::xml, false);
    const std::string text = "<o axis_value_0=\"nan\" axis_input_1=\"inf\" trim2=\"nan\">"
                             "<axis_sensitivity x=\"nan\" y=\"0.5\"/></o>";
    vx_array<std::uint8_t> bytes(static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), bytes.data());
    ASSERT_TRUE(reader.load_input(bytes));
    f.seat.serialise(serialise_flags_full, reader, vx_xml_document::first_child(reader.root(), "o"));
    EXPECT_EQ(f.seat.axis_values[0], 0.0f);
    EXPECT_EQ(f.seat.axis_inputs[1], 0.0f);
    EXPECT_EQ(f.seat.trims[2], 0.0f);
    EXPECT_EQ(f.seat.axis_sensitivity[0], 0.1f);
    EXPECT_EQ(f.seat.axis_sensitivity[1], 0.5f);
}

TEST(SeatComponent, HangingSeatMakesItsBoxAndHingeThroughTheQueue)
{
    for (const bool authority : {true, false})
    {
        SCOPED_TRACE(authority ? "authority" : "client");
        vx_physics_scene scene;
        seat_fixture f(true, c_scene_vehicle_component_seat::hanging_seat_pose);
        f.seat.is_authority = authority;
        // The seat hangs from this box. It belongs to the test and must exist before the seat
        // builds its hinge.
        vx_physics_scene_object_box* body =
            scene.create_box({0.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, 1, false, false);
        f.seat.create_physics(scene, body, {});
        ASSERT_NE(f.seat.swing_body, nullptr);
        ASSERT_NE(f.seat.hanging_hinge, nullptr);
        // The filter is chosen while the body is created, so is_authority has to be set before
        // create_physics.
        EXPECT_EQ(f.seat.swing_body->collision_group, authority ? 0 : 128);
        EXPECT_EQ(f.seat.swing_body->collision_mask, authority ? 0 : 160);
        // Two boxes are the parent made by the test and the seat's swing body. The commands are
        // counted while still queued, as the scene is not stepped here.
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_create_box>(scene), 2u);
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_create_constraint_hinge>(scene), 1u);
        // The body refers to an array inside the seat, so the seat has to outlive the body or
        // release it first.
        EXPECT_EQ(f.seat.swing_body->user_data.load(), f.seat.hanging_user_data.data());
        // Released before the parent is destroyed, so that the hinge does not outlast one of its
        // two bodies. Both seat pointers must be null afterwards.
        f.seat.release_physics(scene);
        EXPECT_EQ(f.seat.swing_body, nullptr);
        EXPECT_EQ(f.seat.hanging_hinge, nullptr);
        scene.destroy_box(body);
    }
    // Any other pose makes nothing.
    vx_physics_scene scene;
    seat_fixture plain;
    vx_physics_scene_object_box* body = scene.create_box({}, {1.0f, 1.0f, 1.0f}, 1.0f, 1, 1, false, false);
    plain.seat.create_physics(scene, body, {});
    EXPECT_EQ(plain.seat.swing_body, nullptr);
    scene.destroy_box(body);
}

namespace
{

// World layers that hand out headset endpoints and answer nothing else.
class headset_layers final : public vehicle_world_layers
{
public:
    bool accepts_noise_sources() const override { return false; }
    void add_noise_source(const vx_vec3d&, float) override {}
    float temperature_at(const vx_vec3d&) const override { return 20.0f; }
    float source_strength_at(const vx_vec3d&) const override { return 0.0f; }
    // Makes a new endpoint per call and shares it with the caller, so the test can look at what
    // the seat writes into it. The member remembers the latest one.
    std::shared_ptr<vehicle_headset_source> obtain_headset_source() override
    {
        source = std::make_shared<vehicle_headset_source>();
        return source;
    }
    std::shared_ptr<vehicle_headset_listener> obtain_headset_listener() override
    {
        listener = std::make_shared<vehicle_headset_listener>();
        return listener;
    }
    // Stays null until the seat asks, which is how the test sees that nothing was requested.
    std::shared_ptr<vehicle_headset_source> source;
    std::shared_ptr<vehicle_headset_listener> listener;
};

} // namespace

TEST(SeatComponent, HeadsetEndpointsFollowTheSeatedPlayer)
{
    seat_fixture f;
    headset_layers layers;
    f.context.world_layers = &layers;
    // Set after the ports were bound; it should turn up as the listener's range, since the seat
    // reads it from the definition it points to.
    f.definition.radar_range = 300.0f;
    f.ticks(1);
    // Without a hat the endpoints are not touched.
    EXPECT_EQ(layers.source, nullptr);

    int character = 0;
    f.seat.hat = 11;
    f.seat.occupant = reinterpret_cast<c_scene_object_character*>(&character);
    f.seat.seated_peer_id = 4;
    // Twice the ring size on purpose, so that the cap on the listener's samples is exercised and
    // not just met.
    f.seat.audio_input.value.resize(vehicle_headset_source::ring_size * 2);
    f.ticks(1);
    ASSERT_NE(layers.source, nullptr);
    ASSERT_NE(layers.listener, nullptr);
    EXPECT_EQ(layers.source->key, 4);
    EXPECT_TRUE(layers.source->active);
    EXPECT_EQ(f.seat.audio_output.value.sample_count(), vehicle_headset_source::ring_size);
    EXPECT_EQ(layers.listener->key, 4);
    EXPECT_EQ(layers.listener->range, 300.0f);
    // Never more samples than a ring holds.
    EXPECT_EQ(layers.listener->samples.size(), vehicle_headset_source::ring_size);

    // Hat and peer id stay as they were, so the reset has to come from the missing occupant alone.
    f.seat.occupant = nullptr;
    f.ticks(1);
    // The same endpoint objects are still held and are put into an idle state: unused key, no
    // samples, and the listener moved to y = -100.
    EXPECT_EQ(layers.source->key, headset_unused_key);
    EXPECT_FALSE(layers.source->active);
    EXPECT_EQ(f.seat.audio_output.value.sample_count(), 0u);
    EXPECT_EQ(layers.listener->key, headset_unused_key);
    EXPECT_EQ(layers.listener->position.y, -100.0);
    EXPECT_TRUE(layers.listener->samples.empty());
}
