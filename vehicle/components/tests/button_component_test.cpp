/*
 * Checks the button kinds for state, outputs, hover text and saved record. A typical test feeds a
 * fixture through press, set_keypad_value or the node input, runs ticks so the component acts on
 * it, then reads its public fields. The expected hold and lever values rest on 60 ticks per
 * second. Nothing is linked to the electric input, so power comes from the infinite_batteries
 * setting alone, and a test cuts it by clearing that flag.
 */
#include "vehicle/components/c_scene_vehicle_component_button.h"

#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// A button of the kind with its two on/off inputs, press output, two number outputs and its
// electric input, bound and registered; "infinite_batteries" on unless a test turns it off.
struct button_fixture
{
    explicit button_fixture(std::int32_t type)
    {
        component_definition_builder builder(8);
        builder.logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off)
            .logic_node({}, e_logic_node_mode::output, e_logic_node_type::on_off)
            .logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off)
            .logic_node({}, e_logic_node_mode::output, e_logic_node_type::number)
            .logic_node({}, e_logic_node_mode::output, e_logic_node_type::number)
            .logic_node({}, e_logic_node_mode::input, e_logic_node_type::electric);
        definition = builder.take();
        // The kind is set before the definition reaches the button, so registering and binding
        // below already run for the right kind.
        definition.button_type = type;
        button.set_definition(&definition);
        button.register_ports();
        button.bind_ports();
        context.settings.infinite_batteries = true;
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            button.simulate_tick(context);
        }
    }
    bool out() const { return button.press_output.value; }

    // Declared before the button, which is given its address, so it is built first and destroyed
    // last.
    c_component_definition definition;
    c_scene_vehicle_component_button button;
    c_vehicle_tick_context context;
};

using button = c_scene_vehicle_component_button;

} // namespace

TEST(ButtonComponent, PushButtonFollowsThePressWhilePowered)
{
    button_fixture f(button::push_button);
    f.button.press(true, {});
    for (int i = 0; i < 3; ++i)
    {
        // Checking after each single tick would catch an output that only pulses when the press
        // begins.
        f.ticks(1);
        EXPECT_TRUE(f.out()) << i;
    }
    f.button.press(false, {});
    f.ticks(1);
    EXPECT_FALSE(f.out());

    // Unpowered (no network, batteries not infinite): a press does nothing.
    f.context.settings.infinite_batteries = false;
    f.button.press(true, {});
    f.ticks(2);
    EXPECT_FALSE(f.button.button_is_on);

    // Power lost while held turns it off.
    button_fixture g(button::push_button);
    // A fresh fixture gets two powered ticks to turn on, so the later change to off can only come
    // from the power cut.
    g.button.press(true, {});
    g.ticks(2);
    ASSERT_TRUE(g.button.button_is_on);
    g.context.settings.infinite_batteries = false;
    g.ticks(1);
    EXPECT_FALSE(g.button.button_is_on);
    EXPECT_FALSE(g.out());
}

TEST(ButtonComponent, ToggleFlipsOncePerPressAndFollowsAChangedNode)
{
    button_fixture f(button::toggle_button);
    f.button.press(true, {});
    // The even count matters: a toggle that flipped on every held tick would flip 20 times and end
    // up off again.
    f.ticks(20);
    EXPECT_TRUE(f.button.button_is_on);
    f.button.press(false, {});
    // Releasing is not a flip; only the next press turns the button off.
    f.ticks(1);
    EXPECT_TRUE(f.button.button_is_on);
    f.button.press(true, {});
    f.ticks(1);
    EXPECT_FALSE(f.button.button_is_on);

    // The node input changing to the opposite of the state sets the state.
    f.button.value_input.value = true;
    f.ticks(1);
    EXPECT_TRUE(f.button.button_is_on);
    // A steady node input does not fight a press.
    f.button.press(true, {});
    // No release came since the last press, so this second press(true) counts as a press of its
    // own. The node input is still true but unchanged, so it does not turn the button back on.
    f.ticks(1);
    EXPECT_FALSE(f.button.button_is_on);
}

TEST(ButtonComponent, HoldButtonFillsOverItsDurationAndDecays)
{
    {
        SCOPED_TRACE("2 s: on in the tick the progress reaches exactly 1");
        button_fixture f(button::hold_button);
        f.button.hold_duration = 2.0f;
        f.button.press(true, {});
        int ticks = 0;
        // The limit of 200 ticks ends the loop when the button never turns on, and the range check
        // below then fails.
        while (!f.button.button_is_on && ticks < 200)
        {
            f.ticks(1);
            ++ticks;
        }
        // 2 s at 60 ticks per second is 120 ticks; one tick either way allows for rounding in the
        // summed progress.
        EXPECT_GE(ticks, 119);
        EXPECT_LE(ticks, 121);
        // The exact comparison needs the progress to be capped at 1, since a sum of small steps
        // could land beside it.
        EXPECT_EQ(f.button.key_anim_value, 1.0f);
        // Pressing again turns it off at once; the held press starts no new fill.
        f.button.press(false, {});
        f.ticks(1);
        f.button.press(true, {});
        f.ticks(1);
        EXPECT_FALSE(f.button.button_is_on);
        const float after = f.button.key_anim_value;
        // The press is still held during these ticks, so a falling progress shows that the hold is
        // not filling again.
        f.ticks(5);
        EXPECT_LT(f.button.key_anim_value, after);
        EXPECT_FALSE(f.button.button_is_on);
    }
    {
        SCOPED_TRACE("release before full: the progress falls by 0.025 + 0.075 x (1 - p)");
        button_fixture f(button::hold_button);
        f.button.hold_duration = 1.0f;
        f.button.press(true, {});
        // 30 ticks of a 60-tick fill give a progress of about 0.5.
        f.ticks(30);
        const float p = f.button.key_anim_value;
        EXPECT_NEAR(p, 0.5f, 1e-4f);
        f.button.press(false, {});
        f.ticks(1);
        // With p = 0.5 the fall is 0.025 + 0.075 x 0.5 = 0.0625, leaving 0.4375; the fall grows as
        // the progress gets lower.
        EXPECT_NEAR(f.button.key_anim_value, p - (0.025f + 0.075f * (1.0f - p)), 1e-5f);
    }
    {
        SCOPED_TRACE("a duration of 0 fills in one tick");
        button_fixture f(button::hold_button);
        f.button.hold_duration = 0.0f;
        f.button.press(true, {});
        f.ticks(1);
        EXPECT_TRUE(f.button.button_is_on);
    }
}

TEST(ButtonComponent, KeySwitchWorksOnlyWhileUnlocked)
{
    button_fixture f(button::lockable_toggle);
    // The node input is the lock here: false means locked, and the press is dropped.
    f.button.press(true, {});
    f.ticks(1);
    EXPECT_FALSE(f.button.button_is_on);
    EXPECT_FALSE(f.button.input_from_world);
    f.button.value_input.value = true;
    // Unlocking alone does not turn the switch on, and the press refused while locked is not made
    // up for later.
    f.ticks(1);
    EXPECT_FALSE(f.button.button_is_on);
    f.button.press(true, {});
    f.ticks(1);
    EXPECT_TRUE(f.button.button_is_on);
    EXPECT_EQ(f.button.key_blend.target, 1.0f);
}

TEST(ButtonComponent, LeverMovesBySensitivityWithinItsRange)
{
    button_fixture f(button::lever);
    ASSERT_EQ(f.button.output_value, 0.0f);
    // The first component of the press position picks the direction: 0.2 raises the lever and 0.0,
    // used further down, lowers it.
    f.button.press(true, {0.2f, 0.0f, 0.0f});
    f.ticks(1);
    // One tick moves the lever by 1/60, so the full range from 0 to 1 takes 60 ticks.
    EXPECT_NEAR(f.button.output_value, 1.0f / 60.0f, 1e-6f);
    EXPECT_TRUE(f.button.button_is_on);
    // 101 ticks in all would give about 1.68, so the exact 1 below shows the stop at the maximum.
    f.ticks(100);
    EXPECT_EQ(f.button.output_value, 1.0f);
    EXPECT_EQ(f.button.float_output.value, 1.0f);

    // Both sides at once (hand and node) leave it where it is.
    f.button.press(true, {0.0f, 0.0f, 0.0f});
    f.button.value_input.value = true;
    // The hand lowers while the node raises, and the two cancel out on every tick.
    f.ticks(10);
    EXPECT_EQ(f.button.output_value, 1.0f);

    // Lowering stops at the minimum; released, the lever is off.
    f.button.value_input.value = false;
    // The hand press is still held, so with the node off the lever goes down; 60 ticks cover the
    // range and the rest test the stop.
    f.ticks(100);
    EXPECT_EQ(f.button.output_value, 0.0f);
    f.button.release_press();
    f.ticks(1);
    EXPECT_FALSE(f.button.button_is_on);
}

TEST(ButtonComponent, LeverRangeIsPutInOrderWhenBound)
{
    button_fixture f(button::lever);
    f.button.min_lever_value.construct_from_text(vx_string("5"));
    f.button.max_lever_value.construct_from_text(vx_string("-1"));
    f.button.starting_lever_value.construct_from_text(vx_string("9.0"));
    // The fixture bound the button once with the default range, so it has to be bound again for
    // the new texts to count.
    f.button.bind_ports();
    // The limits 5 and -1 are swapped to give -1 to 5, then the start of 9 is brought down to 5.
    // The texts themselves are rewritten, and the output begins at the start value.
    EXPECT_EQ(f.button.min_lever_value.text, "-1");
    EXPECT_EQ(f.button.max_lever_value.text, "5");
    EXPECT_EQ(f.button.starting_lever_value.text, "5");
    EXPECT_EQ(f.button.output_value, 5.0f);
}

TEST(ButtonComponent, KeypadsOutputArrivedNumbers)
{
    button_fixture one(button::keypad);
    EXPECT_TRUE(one.button.set_keypad_value(0, 42.5f));
    // The index picks the value, 0 or 1; index 2 is refused and reported by the return value.
    EXPECT_FALSE(one.button.set_keypad_value(2, 1.0f));
    one.ticks(1);
    EXPECT_EQ(one.button.float_output.value, 42.5f);
    // A NaN is replaced by 0 before it reaches the number output.
    one.button.set_keypad_value(0, std::nanf(""));
    one.ticks(1);
    EXPECT_EQ(one.button.float_output.value, 0.0f);

    button_fixture two(button::keypad_two_values);
    two.button.set_keypad_value(0, 1.5f);
    two.button.set_keypad_value(1, -2.5f);
    // Both numbers arrive before the same tick and share one pulse: the press output is on for two
    // ticks and off in the third.
    two.ticks(1);
    EXPECT_TRUE(two.out());
    EXPECT_EQ(two.button.float_output_2.value, -2.5f);
    two.ticks(1);
    EXPECT_TRUE(two.out());
    two.ticks(1);
    EXPECT_FALSE(two.out());
}

TEST(ButtonComponent, UnlinkedElectricPortWithoutInfiniteBatteries)
{
    button_fixture f(button::toggle_button);
    f.context.settings.infinite_batteries = false;
    // The error depends on the missing link, not on the settings, which has_error is not given.
    EXPECT_TRUE(f.button.has_error());
    f.button.press(true, {});
    f.ticks(3);
    EXPECT_FALSE(f.button.button_is_on);
    EXPECT_FALSE(f.out());
    // With a state already on, the press output still needs the draw served.
    f.button.button_is_on = true;
    // The state is set directly, past the press that needs power, so this checks the output's own
    // need for power.
    f.ticks(1);
    EXPECT_FALSE(f.out());
}

TEST(ButtonComponent, HoverTextsByDetailLevel)
{
    struct text_case
    {
        std::int32_t type;
        bool on;
        bool node;
        float argument;
        const char* text;
    };
    // The fields are set by hand without a tick, so the texts depend on them alone. For a lockable
    // toggle, node means unlocked; for a lever, the argument is the aimed position, where 0.2
    // shows [+] and 0.1 shows [-].
    const text_case cases[] = {
        {button::toggle_button, true, false, 0.0f, "\n<2>On"},
        {button::push_button, false, false, 0.0f, "\n<3>Off"},
        {button::lockable_toggle, false, true, 0.0f, "\n<3>Off<1>, <2>Unlocked"},
        {button::lockable_toggle, true, false, 0.0f, "\n<2>On<1>, <3>Locked"},
        {button::lever, false, false, 0.2f, "\n0.25 <2>[+]<0>"},
        {button::lever, false, false, 0.1f, "\n0.25 <3>[-]<0>"},
        {button::keypad, false, false, 0.0f, "\n0.25"},
        {button::keypad_two_values, false, false, 0.0f, "\n0.25, -3.00"},
    };
    for (const text_case& c : cases)
    {
        SCOPED_TRACE(c.text);
        button_fixture f(c.type);
        f.button.custom_name = "Name";
        f.button.button_is_on = c.on;
        f.button.input_from_node = c.node;
        f.button.output_value = 0.25f;
        f.button.output_value_2 = -3.0f;
        // Detail level 0 gives the part that level 1 begins with, so each case lists only what
        // level 1 adds.
        const std::string name = f.button.format_value(c.argument, 0, vehicle_game_settings{}).c_str();
        EXPECT_EQ(std::string(f.button.format_value(c.argument, 1, vehicle_game_settings{}).c_str()),
                  name + c.text);
    }
    button_fixture hold(button::hold_button);
    // A progress of 0.42 is shown as a whole percentage while the button is being held.
    hold.button.key_anim_value = 0.42f;
    hold.button.input_from_world = true;
    const std::string text = hold.button.format_value(0.0f, 1, vehicle_game_settings{}).c_str();
    EXPECT_NE(text.find("\nStarting 42%"), std::string::npos) << text;
}

TEST(ButtonComponent, RecordRoundTripsAndReadsOldFilesAsWritten)
{
    // The values set here differ from those of a fresh button, so finding them in the target
    // proves that they came from the record.
    button_fixture source(button::keypad);
    source.button.button_is_on = true;
    source.button.output_value = 42.5f;
    source.button.float_output.value = 42.5f;
    source.button.val_1_name = "Heading";
    source.button.key_anim_value = 0.5f;
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        vx_array<std::uint8_t> bytes;
        {
            vx_archive writer(mode, true);
            writer.serialise_child(
                writer.root(), "o",
                [&](vx_xml_node* node) { source.button.serialise(serialise_flags_full, writer, node); },
                false);
            ASSERT_TRUE(writer.copy_output(bytes));
        }
        if (mode == e_archive_mode::xml)
        {
            const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // The attribute beside the child of the same name.
            EXPECT_NE(text.find(" output_float=\"42.5\""), std::string::npos) << text;
            EXPECT_NE(text.find("<output_float value=\"42.5\"/>"), std::string::npos) << text;
        }
        button_fixture target(button::keypad);
        vx_archive reader(mode, false);
        ASSERT_TRUE(reader.load_input(bytes));
        // An XML read must start at the "o" element, while a binary read takes its values from the
        // stream and gets no node.
        target.button.serialise(serialise_flags_full, reader,
                                mode == e_archive_mode::xml ? vx_xml_document::first_child(reader.root(), "o")
                                                            : nullptr);
        EXPECT_FALSE(reader.overrun());
        EXPECT_TRUE(target.button.button_is_on);
        EXPECT_EQ(target.button.output_value, 42.5f);
        EXPECT_EQ(target.button.float_output.value, 42.5f);
        EXPECT_EQ(target.button.val_1_name, "Heading");
        // The source never changed this field, so the default of 1 is written and read back; the
        // record further down lacks it and gives 0 instead.
        EXPECT_EQ(target.button.hold_duration, 1.0f);
        EXPECT_EQ(target.button.key_anim_value, 0.5f);
    }

    // A record without "hold_duration" loads 0; numbers that are not finite read as defaults.
    button_fixture old(button::hold_button);
    const std::string text = "<o sensitivity=\"nan\" output_float=\"inf\" key_anim_value=\"nan\"/>";
    vx_array<std::uint8_t> bytes(static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), bytes.data());
    vx_archive reader(e_archive_mode::xml, false);
    ASSERT_TRUE(reader.load_input(bytes));
    old.button.serialise(serialise_flags_full, reader, vx_xml_document::first_child(reader.root(), "o"));
    // A new button starts with 1 here, so 0 shows that loading overwrites the field even when the
    // attribute is absent.
    EXPECT_EQ(old.button.hold_duration, 0.0f);
    EXPECT_EQ(old.button.sensitivity, 1.0f);
    EXPECT_EQ(old.button.output_value, 0.0f);
    EXPECT_EQ(old.button.key_anim_value, 0.0f);
}

TEST(ButtonComponent, SpawnDefaultsAndPressSlots)
{
    button_fixture f(button::toggle_button);
    f.button.default_state = true;
    // Loading copies the default state into both the button and its press output at once, with no
    // tick in between.
    f.button.apply_loaded_state();
    EXPECT_TRUE(f.button.button_is_on);
    EXPECT_TRUE(f.button.press_output.value);
    EXPECT_TRUE(f.button.get_press_state());
    EXPECT_TRUE(f.button.accepts_press());

    button_fixture k(button::keypad);
    // A keypad takes numbers through set_keypad_value and ignores a press.
    k.button.press(true, {});
    EXPECT_FALSE(k.button.input_from_world);
    button_fixture l(button::lever);
    // A press on the lowering side of a lever uses a second slot, and release_press clears it
    // without waiting for a tick.
    l.button.press(true, {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(l.button.input_from_world_2);
    l.button.release_press();
    EXPECT_FALSE(l.button.input_from_world_2);
}
