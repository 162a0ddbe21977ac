/*
 * Checks the property blocks of a microcontroller graph from three sides: their XML and binary
 * records, the lines they display, and the lookup by name that a group offers to scripts. The
 * tests build blocks directly or through the factory by type number, edit them, and compare
 * members, written records or display text with literals. A dropdown's current value changes on a
 * rebuild or a read, not when its index is edited, so the order of edit, rebuild and query
 * matters. Display lines of control, timer and PID blocks are covered too. The tests share helpers
 * but no state.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_component_group.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_control.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_pid.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_property.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_timer.h"
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"
#include "vehicle/microcontroller/graph/tests/graph_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using graph_test::bytes_of;
using graph_test::design_pass;
using graph_test::object_text;
using graph_test::read_record;
using graph_test::state_pass;
using graph_test::write_record;

// Reads one object element into an existing block, design keys and runtime state together. The
// block is not reset first, so a test can see which members a missing key sets to a file default
// and which it leaves as they were.
template <typename Block>
void property_read_xml(const char* object, Block& block)
{
    read_record(e_archive_mode::xml, design_pass | state_pass, bytes_of(object), block);
}

// The display lines as "name: value" joined by " | ".
std::string property_lines(c_microprocessor_component_base& block)
{
    vx_ring_array<microprocessor_property_line> lines;
    block.collect_display_properties(lines);
    std::string text;
    for (const microprocessor_property_line& line : lines)
    {
        // The separator goes before each line but the first, so a block without lines gives an
        // empty string; the test for control blocks relies on that.
        if (!text.empty())
        {
            text += " | ";
        }
        text += std::string(line.name.view()) + ": " + std::string(line.value.view());
    }
    return text;
}

// construct_from_value fills the number and its text together: 2.5 gives the value 2.5 and the
// text "2.5", as the record test below expects to find them written.
c_microprocessor_component_property_selector::option property_option(const char* label, float value)
{
    c_microprocessor_component_property_selector::option option;
    option.label = vx_string(label);
    option.value.construct_from_value(value);
    return option;
}

// Clamping belongs to reading a record. A slider edited in code keeps an out-of-range number, and
// a clamped one keeps the text it was read with, so number and text can disagree afterwards.
TEST(MicroprocessorPropertyBlocks, SliderClampsOnlyAfterReading)
{
    c_microprocessor_component_property_slider fresh;
    microprocessor_tick_args args;
    // A new slider puts out 0 and spans 0 to 10. The first two cases below leave out min and max
    // and rely on this range.
    fresh.evaluate(args);
    EXPECT_EQ(fresh.out.value, 0.0f);
    EXPECT_EQ(fresh.minimum.value, 0.0f);
    EXPECT_EQ(fresh.maximum.value, 10.0f);
    EXPECT_EQ(fresh.rounding.value, 1.0f);

    struct slider_case
    {
        const char* name;
        const char* object;
        float number;
        const char* text;
    };
    // The last three cases have min above max, and the value is still held between the two: 15
    // becomes 10, -5 becomes 0 and 5 stays. Their max element has a text but no value attribute,
    // which reads as 0; had it kept the default 10, -5 would have ended at 10.
    const std::vector<slider_case> cases = {
        {"15 in 0..10", R"(<object><v text="15" value="15"/></object>)", 10.0f, "15"},
        {"-2 in 0..10", R"(<object><v text="-2" value="-2"/></object>)", 0.0f, "-2"},
        {"15 in 10..0", R"(<object><min value="10"/><max text="0"/><v text="15" value="15"/></object>)",
         10.0f, "15"},
        {"-5 in 10..0", R"(<object><min value="10"/><max text="0"/><v text="-5" value="-5"/></object>)", 0.0f,
         "-5"},
        {"5 in 10..0", R"(<object><min value="10"/><max text="0"/><v text="5" value="5"/></object>)", 5.0f,
         "5"},
    };
    for (const slider_case& test : cases)
    {
        c_microprocessor_component_property_slider slider;
        property_read_xml(test.object, slider);
        EXPECT_EQ(slider.value.value, test.number) << test.name;
        EXPECT_EQ(slider.value.text, vx_string(test.text)) << test.name;
        // The getters agree with the members: for 15 in 0..10 the number getter gives the clamped
        // 10 while the text getter still gives "15".
        EXPECT_EQ(slider.get_property_number(), test.number) << test.name;
        EXPECT_EQ(slider.get_property_text(), vx_string(test.text)) << test.name;
    }

    // Writing does not clamp, and the binary form clamps on reading as well.
    c_microprocessor_component_property_slider out_of_range;
    out_of_range.value.construct_from_value(15.0f);
    const vx_array<std::uint8_t> bytes = write_record(e_archive_mode::binary, design_pass, out_of_range);
    EXPECT_EQ(out_of_range.value.value, 15.0f);
    c_microprocessor_component_property_slider read;
    // Only the design pass is read, so the clamp is part of that pass. The 15 is limited by the
    // slider's default range of 0 to 10.
    read_record(e_archive_mode::binary, design_pass, bytes, read);
    EXPECT_EQ(read.value.value, 10.0f);
    EXPECT_EQ(read.value.text, vx_string("15"));
}

// A dropdown holds its selection in two parts: an index into the options and a separately stored
// current value. The text getter follows the index at once, while the number getter gives the
// stored value, which rebuild_from_properties takes from the selected option.
TEST(MicroprocessorPropertyBlocks, DropdownDerivesItsValueOnRebuild)
{
    c_microprocessor_component_property_selector dropdown;
    dropdown.options.push_back(property_option("A", 1.0f));
    dropdown.options.push_back(property_option("B", 2.0f));
    dropdown.selected_index = 1;
    microprocessor_tick_args args;
    // Index 1 already points at B, yet without a rebuild the output is still 0.
    dropdown.evaluate(args);
    EXPECT_EQ(dropdown.out.value, 0.0f);
    dropdown.rebuild_from_properties();
    dropdown.evaluate(args);
    EXPECT_EQ(dropdown.out.value, 2.0f);
    EXPECT_EQ(dropdown.get_property_number(), 2.0f);
    EXPECT_EQ(dropdown.get_property_text(), vx_string("B"));
    EXPECT_EQ(property_lines(dropdown), "Label: value | Value: B (2) | items: x2");

    // Out of range: the current value keeps what it held until the next rebuild.
    dropdown.selected_index = 2;
    // With two options, index 2 is the first one past the end: the text is empty and the display
    // says "none set", while the number is still the 2 taken from B. The rebuild below turns it
    // into 0.
    EXPECT_EQ(dropdown.get_property_number(), 2.0f);
    EXPECT_EQ(dropdown.get_property_text(), vx_string(""));
    EXPECT_EQ(property_lines(dropdown), "Label: value | Value: none set | items: x2");
    dropdown.rebuild_from_properties();
    EXPECT_EQ(dropdown.get_property_number(), 0.0f);
    // The largest unsigned index must count as out of range too; a bounds check that added one to
    // it would wrap around to 0 and pass.
    dropdown.selected_index = 0xFFFFFFFFu;
    dropdown.rebuild_from_properties();
    EXPECT_EQ(dropdown.get_property_number(), 0.0f);

    c_microprocessor_component_property_selector empty;
    EXPECT_EQ(property_lines(empty), "Label: value | Value: none set | items: x0");
}

// A read replaces the option list instead of adding to it, and restores index and current value as
// stored, without checking one against the other.
TEST(MicroprocessorPropertyBlocks, DropdownRecordEmptiesTheListBeforeReading)
{
    c_microprocessor_component_property_selector dropdown;
    dropdown.name = vx_string("gear");
    dropdown.options.push_back(property_option("label", 1.0f));
    // The two labels test opposite cases: "label" is the file default and is left out of the XML,
    // while an empty label differs from it and must be written as l="".
    dropdown.options.push_back(property_option("", 2.5f));
    dropdown.selected_index = 1;
    // Set by hand because no rebuild runs here; it is written as v="2.5" beside the index.
    dropdown.current_value = 2.5f;
    const vx_array<std::uint8_t> xml = write_record(e_archive_mode::xml, design_pass, dropdown);
    EXPECT_EQ(object_text(xml), R"(<object name="gear" v="2.5" i="1"><items><i><v text="1" value="1"/></i>)"
                                R"(<i l=""><v text="2.5" value="2.5"/></i></items></object>)");

    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        c_microprocessor_component_property_selector read;
        // With one stale option and two reads, a reader that only appended would end with 1 + 2 +
        // 2 = 5 options instead of 2.
        read.options.push_back(property_option("stale", 9.0f));
        const vx_array<std::uint8_t> bytes = write_record(mode, design_pass, dropdown);
        read_record(mode, design_pass, bytes, read);
        read_record(mode, design_pass, bytes, read);
        ASSERT_EQ(read.options.size(), 2u);
        EXPECT_EQ(read.name, vx_string("gear"));
        EXPECT_EQ(read.options.at(0).label, vx_string("label"));
        EXPECT_EQ(read.options.at(1).label, vx_string(""));
        EXPECT_EQ(read.options.at(1).value.value, 2.5f);
        EXPECT_EQ(read.selected_index, 1u);
        EXPECT_EQ(read.current_value, 2.5f);
    }

    // An option element without "l" reads the label "label"; one without "v" keeps a new option's 0.
    c_microprocessor_component_property_selector read;
    // Index 7 is kept although there are two options, and the number is the stored 3 because
    // nothing rebuilds the block. The text is looked up by index and so comes out empty.
    property_read_xml(R"(<object i="7" v="3"><items><i/><i l="x"/></items></object>)", read);
    ASSERT_EQ(read.options.size(), 2u);
    EXPECT_EQ(read.options.at(0).label, vx_string("label"));
    EXPECT_EQ(read.options.at(1).value.text, vx_string("0"));
    EXPECT_EQ(read.selected_index, 7u);
    EXPECT_EQ(read.get_property_number(), 3.0f);
    EXPECT_EQ(read.get_property_text(), vx_string(""));
}

// A key is left out when its value equals the file default, and a missing key reads as that
// default. The file default can differ from what a new block holds: a new text block is named
// "Label" but a missing n reads as "number", so "Label" has to be written out. Changing a file
// default changes what records without that key mean.
TEST(MicroprocessorPropertyBlocks, FileDefaultsDifferFromNewBlocks)
{
    struct default_case
    {
        const char* name;
        std::uint32_t type;
        // Applied to a new block before writing; empty leaves it new.
        std::function<void(c_microprocessor_component_base&)> edit;
        const char* written;
    };
    // A zero is written as text alone, which is why the new number and slider have a v element
    // without a value attribute, while the slider's 10 and 1 carry both.
    const std::vector<default_case> cases = {
        {"new text block", 58, {}, R"(<object n="Label"/>)"},
        {"text block named number", 58,
         [](c_microprocessor_component_base& block)
         { dynamic_cast<c_microprocessor_component_property_text&>(block).name = vx_string("number"); },
         R"(<object/>)"},
        {"new tooltip number", 43, {}, R"(<object l="value"/>)"},
        {"new tooltip on/off", 44, {}, R"(<object l="value" on="on" off="off"/>)"},
        {"new toggle", 33, {}, R"(<object/>)"},
        {"new number", 34, {}, R"(<object><v text="0"/></object>)"},
        {"new slider",
         19,
         {},
         R"(<object><min text="0"/><max text="10" value="10"/><int text="1" value="1"/><v text="0"/></object>)"},
        {"new dropdown", 20, {}, R"(<object><items/></object>)"},
    };
    for (const default_case& test : cases)
    {
        vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(test.type);
        ASSERT_TRUE(block) << test.name;
        // An empty std::function throws when called, so cases without an edit skip it.
        if (test.edit)
        {
            test.edit(*block);
        }
        EXPECT_EQ(object_text(write_record(e_archive_mode::xml, design_pass, *block)), test.written)
            << test.name;
    }

    // Elements without their keys read the file defaults.
    c_microprocessor_component_property_text text;
    property_read_xml("<object/>", text);
    EXPECT_EQ(text.name, vx_string("number"));
    c_microprocessor_component_property_output_number number_tooltip;
    property_read_xml("<object/>", number_tooltip);
    // The tooltip labels start as "value", "on" and "off" and are overwritten here, since an empty
    // string is their file default.
    EXPECT_EQ(number_tooltip.label, vx_string(""));
    c_microprocessor_component_property_output_bool bool_tooltip;
    property_read_xml("<object/>", bool_tooltip);
    EXPECT_EQ(bool_tooltip.label, vx_string(""));
    EXPECT_EQ(bool_tooltip.on_label, vx_string(""));
    EXPECT_EQ(bool_tooltip.off_label, vx_string(""));
    c_microprocessor_component_property_toggle toggle;
    property_read_xml("<object/>", toggle);
    EXPECT_EQ(toggle.name, vx_string("toggle"));
    EXPECT_EQ(toggle.on_label, vx_string("on"));
    // A property element that is absent leaves the property as it was.
    c_microprocessor_component_property_slider slider;
    // A name that is present but empty is taken as empty; it is not treated as missing.
    property_read_xml(R"(<object name=""/>)", slider);
    EXPECT_EQ(slider.name, vx_string(""));
    EXPECT_EQ(slider.maximum.text, vx_string("10"));
    EXPECT_EQ(slider.rounding.value, 1.0f);
}

// Property blocks answer the number, text and toggle getters alike. Where a kind has no such value
// it gives a neutral answer, such as 0 for a text block or false for a number.
TEST(MicroprocessorPropertyBlocks, GettersAndDisplayLines)
{
    c_microprocessor_component_property_toggle toggle;
    toggle.name = vx_string("lights");
    toggle.on_label = vx_string("bright");
    toggle.off_label = vx_string("dark");
    // A toggle's number is 0 even when it is on; the script lookup test covers that case.
    EXPECT_EQ(toggle.get_property_number(), 0.0f);
    EXPECT_EQ(toggle.get_property_text(), vx_string("dark"));
    EXPECT_FALSE(toggle.get_toggle_state());
    EXPECT_EQ(property_lines(toggle), "Name: lights | Labels: bright/dark | Value: off");
    toggle.state = true;
    EXPECT_EQ(toggle.get_property_text(), vx_string("bright"));
    EXPECT_TRUE(toggle.get_toggle_state());
    EXPECT_EQ(property_lines(toggle), "Name: lights | Labels: bright/dark | Value: on");
    microprocessor_tick_args args;
    toggle.evaluate(args);
    EXPECT_TRUE(toggle.out.value);

    c_microprocessor_component_property_number number;
    // Building from text keeps the spelling: the getter returns "0.50", while the display line
    // formats the parsed number with six decimals. The toggle getter stays false although the
    // number is not zero.
    number.value.construct_from_text(vx_string("0.50"));
    number.evaluate(args);
    EXPECT_EQ(number.out.value, 0.5f);
    EXPECT_EQ(number.get_property_text(), vx_string("0.50"));
    EXPECT_FALSE(number.get_toggle_state());
    EXPECT_EQ(property_lines(number), "Name: number | Value: 0.500000");

    c_microprocessor_component_property_text text;
    text.text = vx_string("hello");
    EXPECT_EQ(text.get_property_number(), 0.0f);
    EXPECT_EQ(text.get_property_text(), vx_string("hello"));
    EXPECT_TRUE(text.inputs.empty());
    EXPECT_TRUE(text.outputs.empty());
    EXPECT_EQ(property_lines(text), "Name: Label | Value: hello");

    c_microprocessor_component_property_slider slider;
    slider.minimum.construct_from_value(-1.5f);
    slider.value.construct_from_value(2.25f);
    EXPECT_EQ(property_lines(slider), "Name: value | Range: -1.50 - 10.00 | Rounding: 1.00 | Value: 2.25");

    // Tooltip blocks have no property name and are never found.
    c_microprocessor_component_property_output_number tooltip_number;
    EXPECT_EQ(tooltip_number.get_property_name(), vx_string(""));
    EXPECT_EQ(property_lines(tooltip_number), "Property Name: value | Display: Always");
    tooltip_number.mode = c_microprocessor_component_property_output_number::e_mode::if_no_error;
    EXPECT_EQ(property_lines(tooltip_number), "Property Name: value | Display: If No Error");
    // 5 is not one of the known display modes, so the display part is dropped from the lines.
    tooltip_number.mode = static_cast<c_microprocessor_component_property_output_number::e_mode>(5);
    EXPECT_EQ(property_lines(tooltip_number), "Property Name: value");
    c_microprocessor_component_property_output_bool tooltip_bool;
    tooltip_bool.mode = c_microprocessor_component_property_output_bool::e_mode::if_on;
    EXPECT_EQ(property_lines(tooltip_bool), "Property Name: value | Labels: on/off | Display: If On");
    // Walks type numbers 0 to 59 and passes over those for which the factory returns null.
    // has_properties() is asserted only for property blocks, because other kinds, such as the
    // pulse with its mode line, have display lines too.
    for (std::uint32_t type = 0; type < 60; ++type)
    {
        if (vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(type))
        {
            const bool property_block = type == 19 || type == 20 || type == 33 || type == 34 || type == 43 ||
                                        type == 44 || type == 58;
            if (property_block)
            {
                EXPECT_TRUE(block->has_properties()) << type;
            }
            // The tooltips, 43 and 44, are property blocks without a property name. The other five
            // must start with a name that is not empty, and blocks of other types must have none.
            const bool named = property_block && type != 43 && type != 44;
            EXPECT_EQ(block->get_property_name().is_empty(), !named) << type;
        }
    }
}

// Both tooltip kinds use the same mode numbers: 0 shows the line regardless, 1 while the signal is
// on, 2 while it is off. A number outside that range, such as 3 or -1, behaves like 0.
TEST(MicroprocessorPropertyBlocks, TooltipModesShowTheirLine)
{
    struct shown_case
    {
        std::int32_t mode;
        bool signal;
        bool shown;
    };
    const std::vector<shown_case> cases = {
        {0, false, true}, {0, true, true},  {1, false, false}, {1, true, true},
        {2, false, true}, {2, true, false}, {3, true, true},   {-1, false, true},
    };
    for (const shown_case& test : cases)
    {
        c_microprocessor_component_property_output_number number;
        number.mode = static_cast<c_microprocessor_component_property_output_number::e_mode>(test.mode);
        number.in_error.value = test.signal;
        EXPECT_EQ(number.is_shown(), test.shown) << test.mode << " " << test.signal;
        c_microprocessor_component_property_output_bool on_off;
        on_off.mode = static_cast<c_microprocessor_component_property_output_bool::e_mode>(test.mode);
        on_off.in_signal.value = test.signal;
        EXPECT_EQ(on_off.is_shown(), test.shown) << test.mode << " " << test.signal;
    }

    // A mode outside 0..2 is written back as read.
    c_microprocessor_component_property_output_bool read;
    // Only m is written back, because the read set the three labels to empty, which is their file
    // default.
    property_read_xml(R"(<object m="9"/>)", read);
    EXPECT_EQ(static_cast<std::int32_t>(read.mode), 9);
    EXPECT_EQ(object_text(write_record(e_archive_mode::xml, design_pass, read)), R"(<object m="9"/>)");
}

// Each block formats its settings in its own way, and for these types has_properties() must be
// true exactly when there is something to display.
TEST(MicroprocessorPropertyBlocks, ControlTimerAndPidDisplayLines)
{
    struct lines_case
    {
        std::uint32_t type;
        std::function<void(c_microprocessor_component_base&)> edit;
        const char* lines;
    };
    // A discharge of 0.25 seconds appears as 0.2: it lies exactly halfway at one decimal and
    // rounds to the even digit. Pulse mode 7 falls back to the text "always", and the up/down
    // counter adds its range only when clamping is enabled.
    const std::vector<lines_case> cases = {
        {48, {}, "mode: off -> on"},
        {48,
         [](c_microprocessor_component_base& block)
         {
             dynamic_cast<c_microprocessor_component_pulse&>(block).mode =
                 c_microprocessor_component_pulse::e_mode::on_to_off;
         },
         "mode: on -> off"},
        {48,
         [](c_microprocessor_component_base& block)
         {
             dynamic_cast<c_microprocessor_component_pulse&>(block).mode =
                 static_cast<c_microprocessor_component_pulse::e_mode>(7);
         },
         "mode: always"},
        {26,
         [](c_microprocessor_component_base& block)
         { dynamic_cast<c_microprocessor_component_capacitor&>(block).discharge_time = 0.25f; },
         "Charge: 1.0 sec | Discharge: 0.2 sec"},
        {27, {}, "On: 1.0 sec | Off: 1.0 sec"},
        {37, {}, "increment: 1.00 | reset value: 0.00 | clamp: Disabled"},
        {37,
         [](c_microprocessor_component_base& block)
         {
             auto& counter = dynamic_cast<c_microprocessor_component_up_down&>(block);
             counter.clamp_mode = c_microprocessor_component_up_down::e_mode::enabled;
             counter.min_value.construct_from_value(-2.0f);
             counter.max_value.construct_from_value(5.5f);
         },
         "increment: 1.00 | reset value: 0.00 | clamp: Enabled | Range: -2.00 - 5.50"},
        {49, {}, "units: seconds"},
        {52,
         [](c_microprocessor_component_base& block)
         {
             dynamic_cast<c_microprocessor_component_rtf&>(block).time_unit =
                 static_cast<c_microprocessor_component_rtf::e_time_unit>(3);
         },
         "units: ticks"},
        {23,
         [](c_microprocessor_component_base& block)
         { dynamic_cast<c_microprocessor_component_pid_controller&>(block).ki.construct_from_value(0.5f); },
         "P: 0.000000 | I: 0.500000 | D: 0.000000"},
        {24, {}, ""},
        {39, {}, ""},
        {21, {}, ""},
    };
    for (const lines_case& test : cases)
    {
        vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(test.type);
        ASSERT_TRUE(block) << test.type;
        if (test.edit)
        {
            test.edit(*block);
        }
        EXPECT_EQ(property_lines(*block), test.lines) << test.type;
        // An empty expected string has the terminator as its first character, so such a case
        // expects has_properties() to be false.
        EXPECT_EQ(block->has_properties(), test.lines[0] != '\0') << test.type;
    }
}

// Property blocks of each named kind in a group, as a design holds them.
TEST(MicroprocessorPropertyBlocks, GroupFindsBlocksByNameForScripts)
{
    // A lookup takes the first block whose property name matches, and a group's own blocks come
    // before those of its nested groups. The blocks below are arranged so that the answers show
    // both rules.
    c_microprocessor_component_group group;
    // The group owns the new block. The returned reference is to the block itself, not to the
    // owning pointer in the list, so it stays valid when more blocks are added.
    auto add = [](c_microprocessor_component_group& target,
                  std::uint32_t type) -> c_microprocessor_component_base&
    { return *target.components.push_back(microprocessor_component_create(type)); };

    // The tooltip comes first and has the label "mode", but a label is not a property name, so it
    // must not hide the toggles after it.
    auto& tooltip = dynamic_cast<c_microprocessor_component_property_output_bool&>(add(group, 44));
    tooltip.label = vx_string("mode");
    auto& first = dynamic_cast<c_microprocessor_component_property_toggle&>(add(group, 33));
    first.name = vx_string("mode");
    first.state = true;
    first.on_label = vx_string("sport");
    // This second "mode" is off and has default labels, so the answers "sport" and true can only
    // come from the first.
    auto& second = dynamic_cast<c_microprocessor_component_property_toggle&>(add(group, 33));
    second.name = vx_string("mode");
    auto& slider = dynamic_cast<c_microprocessor_component_property_slider&>(add(group, 19));
    slider.name = vx_string("Speed");
    slider.value.construct_from_text(vx_string("4.50"));
    auto& nested = *group.groups.push_back(vx_make_owned<c_microprocessor_component_group>());
    // Shares the name "Speed" with the slider in the outer group; the lookup must give the
    // slider's 4.5 and "4.50", not this toggle.
    auto& inner_toggle = dynamic_cast<c_microprocessor_component_property_toggle&>(add(nested, 33));
    inner_toggle.name = vx_string("Speed");
    auto& inner_text = dynamic_cast<c_microprocessor_component_property_text&>(add(nested, 58));
    inner_text.name = vx_string("note");
    inner_text.text = vx_string("inside");
    auto& inner_dropdown = dynamic_cast<c_microprocessor_component_property_selector&>(add(nested, 20));
    inner_dropdown.name = vx_string("gear");
    inner_dropdown.options.push_back(property_option("R", -1.0f));
    // Reaches nested groups as well: the inner dropdown gets the current value -1 from its option
    // R, which the "gear" case expects.
    group.rebuild_blocks();

    struct lookup_case
    {
        const char* name;
        float number;
        const char* text;
        bool on;
    };
    // Names match with case, so "speed" finds nothing. An empty name gets the same neutral answers
    // as an unknown one, even though the tooltip's property name is empty.
    const std::vector<lookup_case> cases = {
        {"mode", 0.0f, "sport", true},   {"Speed", 4.5f, "4.50", false}, {"speed", 0.0f, "", false},
        {"note", 0.0f, "inside", false}, {"gear", -1.0f, "R", false},    {"", 0.0f, "", false},
        {"unknown", 0.0f, "", false},    {"value", 0.0f, "", false},
    };
    c_lua_script_property_interface& properties = group;
    for (const lookup_case& test : cases)
    {
        const vx_string name(test.name);
        EXPECT_EQ(properties.get_number(name), test.number) << test.name;
        EXPECT_EQ(properties.get_text(name), vx_string(test.text)) << test.name;
        EXPECT_EQ(properties.get_bool(name), test.on) << test.name;
    }
    EXPECT_EQ(group.find_block_by_property_name(vx_string("mode")), &first);

    // The answer is a copy: removing the block afterwards leaves it intact.
    vx_string text = properties.get_text(vx_string("note"));
    // From here on inner_toggle, inner_text and inner_dropdown refer to blocks that are gone and
    // must not be used.
    nested.components.destroy();
    EXPECT_EQ(text, vx_string("inside"));
    EXPECT_EQ(properties.get_text(vx_string("note")), vx_string(""));
}

} // namespace
