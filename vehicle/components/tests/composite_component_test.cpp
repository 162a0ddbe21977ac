/*
 * Drives a composite block through ticks, presses, labels and records, and checks the lamp
 * colours, instrument readings and output that result. A composite_rig holds one block of a chosen
 * sub-type together with its definition, charge store and network; tests write the inputs and
 * instruments directly, tick, then read the fields back. Inputs go in before the tick, since that
 * is where readings and output are worked out. The record tests save one rig and load the bytes
 * into a fresh one, or load damaged and hand-written input and check what state is left.
 */
#include "engine/core/math/vx_vec.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace
{

using composite = c_scene_vehicle_component_composite;
using e_type = composite::e_instrument_type;

// Writing and reading a record both use this value, so the two sides agree on which parts are
// present.
constexpr std::uint32_t composite_record_flags = 1u | 4u;
constexpr float composite_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float composite_inf = std::numeric_limits<float>::infinity();

// Points in each quarter of the panel (component space, x and z).
const vx_vec3 quarter_points[4] = {
    {0.06f, 0.0f, 0.06f}, {0.06f, 0.0f, -0.06f}, {-0.06f, 0.0f, 0.06f}, {-0.06f, 0.0f, -0.06f}};

// A composite block of the sub-type on a network with a full store, bound and registered.
struct composite_rig
{
    // The sub-type goes into the definition before the part receives it, and the ports are bound
    // before they are registered. The network and the part are given plain pointers to the rig's
    // own members, so the rig has to stay alive, and in place, while they are used.
    explicit composite_rig(std::int32_t kind)
    {
        using m = e_logic_node_mode;
        using t = e_logic_node_type;
        component_definition_builder builder(38, 0);
        builder.file_name("composite_test")
            .logic_node({0, 0, 0}, m::input, t::composite, 0, "In")
            .logic_node({0, 0, 0}, m::output, t::composite, 0, "Out")
            .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Backlight")
            .logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric");
        definition = std::make_unique<c_component_definition>(builder.take());
        definition->composite_type = kind;
        part.set_definition(definition.get());
        part.bind_ports();
        part.register_ports();
        network.add_slot(&part.electric);
        network.store = &store;
        part.electric.charge_fraction = 1.0f;
    }
    // Overwrites the charge fraction on each call, so a level passed once does not carry over to a
    // later tick() without an argument. Presses made after tick(0.0f) meet an unpowered part.
    void tick(float level = 1.0f)
    {
        part.electric.charge_fraction = level;
        c_vehicle_tick_context context = services.context();
        part.simulate_tick(context);
    }
    // The type is assigned before resize_col_extra because the number of extra colours depends on
    // it: eight for bar and radial segments, none for a seven-segment digit. Mode, rotation and
    // name keep their earlier values. The reference points into the part, so later writes through
    // it are seen by the next tick.
    composite::instrument_data& set(std::uint32_t quarter, e_type type, std::uint8_t channel)
    {
        composite::instrument_data& instrument = part.instruments[quarter];
        instrument.type = type;
        instrument.channel = channel;
        instrument.resize_col_extra();
        return instrument;
    }

    // Members are destroyed from the last to the first, so the network goes before the store and
    // the slot it points to, and the part goes before its definition. Keep this order when adding
    // members.
    std::unique_ptr<c_component_definition> definition;
    composite part;
    recording_vehicle_services services;
    c_vehicle_charge_store store{10.0f, 10.0f};
    c_vehicle_link_network network;
};

std::string composite_seed_path(const char* name)
{
    return std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/component_records/" + name + ".bin";
}

// ---- lamps ----------------------------------------------------------------------------------------

TEST(CompositeLamp, ColourFromThreeChannels)
{
    struct colour_case
    {
        const char* name;
        composite::e_color_mode mode;
        float a;
        float b;
        float c;
        vx_color colour;
        bool lit;
    };
    // RGB channels are clamped to 0..1, multiplied by 255 and cut to whole numbers: 0.5 gives
    // 127.5 and so 127, and 0.005 gives 1.275 and so 1. That last colour is not black, yet the
    // lamp still counts as dark. NaN and infinity read as 0, whereas the finite 1e30 clamps to 1
    // and gives 255.
    const colour_case cases[] = {
        {"rgb clamped", composite::e_color_mode::rgb, 1.5f, 0.5f, -1.0f, {255, 127, 0, 255}, true},
        {"rgb dark", composite::e_color_mode::rgb, 0.0f, 0.005f, 0.0f, {0, 1, 0, 255}, false},
        {"rgb non-finite",
         composite::e_color_mode::rgb,
         composite_nan,
         composite_inf,
         1e30f,
         {0, 0, 255, 255},
         true},
        {"hsv", composite::e_color_mode::hsv, 1.25f, 1.0f, 0.5f, vx_color_from_hsv(0.25f, 1.0f, 0.5f), true},
        {"hsv non-finite", composite::e_color_mode::hsv, composite_nan, -composite_inf, composite_nan,
         vx_color_from_hsv(0.0f, 0.0f, 0.0f), false},
    };
    for (const colour_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        composite_rig rig(composite::type_lamp_lit);
        rig.part.color_mode = c.mode;
        rig.part.input_composite.value.channels[0] = c.a;
        rig.part.input_composite.value.channels[1] = c.b;
        rig.part.input_composite.value.channels[2] = c.c;
        rig.tick();
        EXPECT_EQ(rig.part.lamp_color, c.colour);
        EXPECT_EQ(rig.part.backlight_on, c.lit);
        // The store starts at 10, so any draw shows as a charge below that.
        EXPECT_EQ(rig.store.charge < 10.0f, c.lit) << "draws only while lit";
    }
    // HSV (1.25, 1, 0.5): hue 0.25 at half value.
    EXPECT_EQ(vx_color_from_hsv(0.25f, 1.0f, 0.5f).b, 0);
}

TEST(CompositeLamp, ChannelNumbersWrapIntoTheThirtyTwo)
{
    composite_rig rig(composite::type_lamp_glow);
    // Channel numbers wrap modulo 32, negative ones too: -1 reads index 31, 33 reads index 1, and
    // 1000 = 31 * 32 + 8 reads index 8. Their values 1, 0.5 and 0.2 become 255, 127 and 51.
    rig.part.input_ch_1 = -1;
    rig.part.input_ch_2 = 33;
    rig.part.input_ch_3 = 1000;
    rig.part.input_composite.value.channels[31] = 1.0f;
    rig.part.input_composite.value.channels[1] = 0.5f;
    rig.part.input_composite.value.channels[8] = 0.2f;
    rig.tick();
    EXPECT_EQ(rig.part.lamp_color, (vx_color{255, 127, 51, 255}));
}

TEST(CompositeLamp, DamageFlickersAndThenDarkens)
{
    composite_rig rig(composite::type_lamp_lit);
    rig.part.input_composite.value.channels[0] = 1.0f;
    rig.part.damage = 1;
    std::string seen;
    for (int i = 0; i < 36; ++i)
    {
        rig.tick();
        seen += rig.part.backlight_on ? '1' : '0';
    }
    // At damage 1 the lamp is lit for nine ticks and dark for 26; the 36th tick shows it coming
    // back on after those 35.
    EXPECT_EQ(seen, std::string(9, '1') + std::string(26, '0') + "1");
    // The flicker has only just lit the lamp again, so going dark on the very next tick comes from
    // the higher damage.
    rig.part.damage = 2;
    rig.tick();
    EXPECT_FALSE(rig.part.backlight_on);
}

// ---- panels ---------------------------------------------------------------------------------------

TEST(CompositeLamp, TransformAndBoundsOfTheLampThatLights)
{
    struct lamp_case
    {
        std::int32_t kind;
        bool emits;
    };
    const lamp_case cases[] = {
        {composite::type_lamp_lit, true}, {composite::type_lamp_glow, false}, {composite::type_panel, false}};
    for (const lamp_case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        composite_rig rig(c.kind);
        rig.definition->light_position = {0, 2, 0};
        rig.definition->light_range = 10.0f;
        rig.part.voxel_position = {4, 0, 0};
        // A quarter turn about z: x to y, y to -x.
        rig.part.orientation.m[0] = 0;
        // The matrix is stored by columns of three: m[0..2] becomes (0, 1, 0) and m[3..5] becomes
        // (-1, 0, 0). The third column keeps its identity value.
        rig.part.orientation.m[1] = 1;
        rig.part.orientation.m[3] = -1;
        rig.part.orientation.m[4] = 0;
        vx_mat4d body;
        body.set_translation({10.0, 20.0, 30.0});
        rig.part.update_lamp_transform(body);
        // The light offset (0, 2, 0) turns into (-2, 0, 0), which with the voxel at x = 4 leaves 2
        // voxels. At a quarter unit each that is 0.5, added to the body's 10.
        EXPECT_EQ(rig.part.transform_current.translation(), (vx_vec3d{10.5, 20.0, 30.0}));
        // The part's quarter turn moves the light's offset but leaves the lamp's first axis
        // unturned.
        EXPECT_EQ(rig.part.transform_current.column3(0), (vx_vec3d{1.0, 0.0, 0.0}));
        // The collection keeps the previous transform itself.
        EXPECT_EQ(rig.part.transform_previous, vx_mat4d());
        rig.part.input_composite.value.channels[0] = 1.0f;
        rig.part.input_on_off.value = true;
        rig.tick();
        EXPECT_EQ(rig.part.has_world_bounds(), c.emits);
        const vx_aabbd box = rig.part.get_world_bounds();
        // The box reaches light_range to each side of the lamp: 10.5 - 10 = 0.5 and 10.5 + 10 =
        // 20.5 along x. The glow lamp and the panel report no bounds and return a default box,
        // even with the same range in their definition.
        const vx_aabbd expected =
            c.kind == composite::type_lamp_lit ? vx_aabbd{{0.5, 10.0, 20.0}, {20.5, 30.0, 40.0}} : vx_aabbd{};
        EXPECT_EQ(box, expected);
    }
}

TEST(CompositePanel, ColourInitialisationReachesEveryInstrument)
{
    composite_rig panel(composite::type_panel);
    panel.set(1, e_type::radial_segment, 0);
    panel.set(2, e_type::bar_segment, 0);
    // The packed colour is read from its low byte up: 0x44 is red, 0x33 green, 0x22 blue and the
    // top byte 0x11 alpha.
    panel.part.set_all_colours(0x11223344u);
    const vx_color packed{0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(panel.part.color_base, 0x11223344u);
    for (const composite::instrument_data& instrument : panel.part.instruments)
    {
        EXPECT_EQ(instrument.col, packed);
        for (const vx_color& extra : instrument.col_extra)
            EXPECT_EQ(extra, packed);
    }
    // Without this size check the inner loop above would also pass on an empty list of extra
    // colours.
    EXPECT_EQ(panel.part.instruments[1].col_extra.size(), 8u);
    // A lamp has no instruments to paint.
    composite_rig lamp(composite::type_lamp_lit);
    lamp.part.set_all_colours(0x11223344u);
    EXPECT_EQ(lamp.part.instruments[0].col, (vx_color{255, 255, 255, 255}));
}

TEST(CompositePanel, InstrumentsReadTheirChannels)
{
    // A mode2 of 1 makes a segment instrument take its bits from the bools, shifted down by its
    // channel, instead of from the number. With channel 4, 0x1F0 becomes 0x1F and 0xFF0 becomes
    // 0xFF.
    struct reading_case
    {
        const char* name;
        e_type type;
        std::uint8_t mode2;
        float number;
        std::uint32_t bools;
        float val_float;
        std::uint32_t val_bits;
    };
    // Shared digit patterns show the limits: 12 gives the same one as 1e30, -0.6 the same as
    // -1e30, and -0.2 the same as NaN. Radial and bar readings keep the low byte of the whole
    // number, so 257.4 becomes 257 and then 1; it wraps and is not clamped. The extremes 1e30 and
    // -1e30 give 0xFF and 0, the low bytes of the largest and smallest 32-bit integers. Infinity
    // reads as 0, not as a very large number.
    const reading_case cases[] = {
        {"digit 3.5", e_type::seven_segment, 0, 3.5f, 0, 0.0f, 102},
        {"digit -0.2", e_type::seven_segment, 0, -0.2f, 0, 0.0f, 63},
        {"digit -0.6", e_type::seven_segment, 0, -0.6f, 0, 0.0f, 64},
        {"digit 12", e_type::seven_segment, 0, 12.0f, 0, 0.0f, 111},
        {"digit nan", e_type::seven_segment, 0, composite_nan, 0, 0.0f, 63},
        {"digit 1e30", e_type::seven_segment, 0, 1e30f, 0, 0.0f, 111},
        {"digit -1e30", e_type::seven_segment, 0, -1e30f, 0, 0.0f, 64},
        {"digit bits", e_type::seven_segment, 1, 0.0f, 0x1F0u, 0.0f, 0x1Fu},
        {"radial 5", e_type::radial_segment, 0, 5.0f, 0, 0.0f, 5},
        {"radial 1e30", e_type::radial_segment, 0, 1e30f, 0, 0.0f, 0xFF},
        {"radial -1e30", e_type::radial_segment, 0, -1e30f, 0, 0.0f, 0},
        {"radial inf", e_type::radial_segment, 0, composite_inf, 0, 0.0f, 0},
        {"bar 257", e_type::bar_segment, 0, 257.4f, 0, 0.0f, 1},
        {"bar bits", e_type::bar_segment, 1, 0.0f, 0xFF0u, 0.0f, 0xFFu},
        {"dial", e_type::dial, 0, 0.75f, 0, 0.75f, 0},
        {"dial nan", e_type::dial, 0, composite_nan, 0, 0.0f, 0},
        {"gauge -inf", e_type::gauge, 0, -composite_inf, 0, 0.0f, 0},
    };
    for (const reading_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        composite_rig rig(composite::type_panel);
        composite::instrument_data& instrument = rig.set(0, c.type, 4);
        instrument.mode2 = c.mode2;
        rig.part.input_composite.value.channels[4] = c.number;
        rig.part.input_composite.value.bools = c.bools;
        rig.tick();
        EXPECT_EQ(instrument.val_bits, c.val_bits);
        // A NaN passed through to val_float would fail here, because NaN does not compare equal
        // even to itself.
        EXPECT_EQ(instrument.val_float, c.val_float);
    }
}

TEST(CompositePanel, EveryChannelByteStaysInsideTheThirtyTwo)
{
    composite_rig rig(composite::type_panel);
    // Channel i holds i + 1, so a reading of 0 can't be mistaken for a real channel.
    for (std::uint32_t i = 0; i < 32; ++i)
        rig.part.input_composite.value.channels[i] = static_cast<float>(i + 1);
    rig.part.input_composite.value.bools = 0xA5A5A5A5u;
    const e_type kinds[4] = {e_type::dial, e_type::indicator, e_type::seven_segment, e_type::bar_segment};
    for (std::uint32_t value = 0; value < 256; ++value)
    {
        // Only the dial's value is checked below. The other quarters send each channel byte
        // through their own read paths, with the bar in bits mode, where a shift by 32 or more
        // would be undefined behaviour.
        for (std::uint32_t q = 0; q < 4; ++q)
            rig.set(q, kinds[q], static_cast<std::uint8_t>(value)).mode2 = q == 3 ? 1 : 0;
        rig.tick();
        // The low five bits select the channel: byte 255 gives index 31 and so reads 32.
        EXPECT_EQ(rig.part.instruments[0].val_float, static_cast<float>((value & 31u) + 1));
    }
    // A dial saved with channel 40 reads channel 9 as shown (index 8).
    rig.set(0, e_type::dial, 40);
    rig.tick();
    EXPECT_EQ(rig.part.instruments[0].val_float, 9.0f);
}

TEST(CompositePanel, PassesEveryChannelThroughAndButtonsWriteTheirs)
{
    composite_rig rig(composite::type_panel);
    for (std::uint32_t i = 0; i < 32; ++i)
        rig.part.input_composite.value.channels[i] = static_cast<float>(i) * 0.5f;
    rig.part.input_composite.value.bools = 0xF0F0F0F1u;
    rig.set(0, e_type::flip_switch, 3).val_bool = true;
    rig.set(1, e_type::button, 0).val_bool = false;
    rig.tick();
    // Multiples of 0.5 are exact in a float, so the channels can be compared for plain equality.
    EXPECT_EQ(rig.part.output_composite.value.channels, rig.part.input_composite.value.channels);
    // Buttons write false as well as true: the switch sets bit 3 and the unpressed button clears
    // the incoming bit 0, turning the last byte from 0xF1 into 0xF8. The two dials write no bits.
    EXPECT_EQ(rig.part.output_composite.value.bools, 0xF0F0F0F8u);

    // A damaged panel freezes its output and instruments.
    rig.part.damage = 1;
    rig.part.input_composite.value.channels[0] = 99.0f;
    rig.part.instruments[0].val_bool = false;
    rig.tick();
    // Channel 0 still holds the 0 from the tick before the damage, not 99, and bit 3 stays set
    // below although the switch is now off.
    EXPECT_EQ(rig.part.output_composite.value.channels[0], 0.0f);
    EXPECT_EQ(rig.part.output_composite.value.bools, 0xF0F0F0F8u);
    EXPECT_FALSE(rig.part.backlight_on);
}

TEST(CompositePanel, PressesFollowTheQuarterAndThePower)
{
    struct press_case
    {
        const char* name;
        e_type type;
        std::uint8_t mode;
        float level;
        // Press, release, press.
        bool after[3];
        bool clicked;
    };
    // A push button follows the press and its release. In mode 1 a press flips the state and a
    // release is ignored, giving true, true, false. Buttons without power neither change nor
    // click, while a flip switch works either way.
    const press_case cases[] = {
        {"push powered", e_type::button, 0, 1.0f, {true, false, true}, true},
        {"toggle powered", e_type::button, 1, 1.0f, {true, true, false}, true},
        {"arrow toggle", e_type::arrow_button, 1, 1.0f, {true, true, false}, true},
        {"push unpowered", e_type::button, 0, 0.0f, {false, false, false}, false},
        {"toggle unpowered", e_type::button, 1, 0.0f, {false, false, false}, false},
        {"flip unpowered", e_type::flip_switch, 0, 0.0f, {true, true, false}, true},
    };
    for (const press_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        composite_rig rig(composite::type_panel);
        rig.set(3, c.type, 0).mode = c.mode;
        // The tick has to come before the presses, because it sets the charge level; without it
        // the unpowered cases would run on the full charge from the constructor.
        rig.tick(c.level);
        const bool actions[3] = {true, false, true};
        for (int i = 0; i < 3; ++i)
        {
            rig.part.press(actions[i], quarter_points[3]);
            EXPECT_EQ(rig.part.instruments[3].val_bool, c.after[i]) << i;
        }
        EXPECT_EQ(rig.part.click_pending, c.clicked);
    }
}

TEST(CompositePanel, OnlyAButtonQuarterTakesAPress)
{
    composite_rig rig(composite::type_panel);
    rig.set(0, e_type::dial, 0);
    rig.set(3, e_type::flip_switch, 0);
    // One pressable quarter is enough for the whole panel to accept a press; the point then
    // decides whether that quarter is the one hit.
    EXPECT_TRUE(rig.part.accepts_press());
    EXPECT_FALSE(rig.part.accepts_press_at(quarter_points[0]));
    EXPECT_TRUE(rig.part.accepts_press_at(quarter_points[3]));
    // The switch sits in the quarter where x and z are both negative. Comparisons with NaN are
    // false, so a bare test for positive x would put this point in that same quarter; non-finite
    // points must be turned away before a quarter is chosen.
    EXPECT_FALSE(rig.part.accepts_press_at({composite_nan, 0.0f, -0.06f}));
    EXPECT_FALSE(rig.part.accepts_press_at({-0.06f, 0.0f, -composite_inf}));
    rig.part.press(true, {composite_nan, 0.0f, -0.06f});
    EXPECT_FALSE(rig.part.instruments[3].val_bool);

    composite_rig lamp(composite::type_lamp_lit);
    EXPECT_FALSE(lamp.part.accepts_press());
    EXPECT_FALSE(lamp.part.accepts_press_at(quarter_points[3]));
}

TEST(CompositePanel, ReleaseDropsHeldPushButtonsOnly)
{
    composite_rig rig(composite::type_panel);
    rig.set(0, e_type::button, 0);
    rig.set(1, e_type::button, 1).mode = 1;
    rig.set(2, e_type::flip_switch, 2);
    rig.tick();
    for (const vx_vec3& point : quarter_points)
        rig.part.press(true, point);
    rig.tick();
    // Bits 0, 1 and 2 come from the push button, the toggle and the flip switch. The fourth
    // quarter was left as a dial, so its press changes nothing.
    EXPECT_EQ(rig.part.output_composite.value.bools, 0x7u);
    rig.part.release_press();
    // The release changes the button's state, and the next tick carries it to the output: 0x7
    // loses bit 0 and becomes 0x6, while the toggle and the switch keep theirs.
    rig.tick();
    EXPECT_EQ(rig.part.output_composite.value.bools, 0x6u);
}

TEST(CompositePanel, NamesAndValueTexts)
{
    composite_rig rig(composite::type_panel);
    // No tick runs in this test, so the texts come from the values stored here and not from the
    // input channels.
    rig.set(0, e_type::dial, 0).val_float = 0.75f;
    rig.set(1, e_type::flip_switch, 0).val_bool = true;
    rig.set(2, e_type::seven_segment, 0);
    rig.part.instruments[0].name = vx_string("Depth");
    // A single named instrument makes the whole panel count as named.
    EXPECT_TRUE(rig.part.has_custom_name());
    EXPECT_EQ(std::string(rig.part.display_name_at(quarter_points[1]).c_str()), "Toggle Button");
    // The same 0.75 is printed in short form at level 1, and with a label and six decimals at
    // level 2. An instrument without a name uses the name of its kind.
    EXPECT_EQ(std::string(rig.part.format_value_at(quarter_points[0], 1, {}).c_str()), "Depth\n<1>0.75");
    EXPECT_EQ(std::string(rig.part.format_value_at(quarter_points[1], 1, {}).c_str()),
              "Toggle Button\n<1><2>On");
    // A seven-segment digit gives an empty text, without even the name of its kind.
    EXPECT_EQ(std::string(rig.part.format_value_at(quarter_points[2], 1, {}).c_str()), "");
    const std::string long_form = rig.part.format_value_at(quarter_points[0], 2, {}).c_str();
    EXPECT_NE(long_form.find("Value"), std::string::npos) << long_form;
    EXPECT_NE(long_form.find("0.750000"), std::string::npos) << long_form;
}

TEST(CompositePanel, PaintSlotsAtTheEnds)
{
    struct slot_case
    {
        e_type type;
        float x;
        float y;
        std::int32_t slot;
    };
    // Bar slots run from left to right, with x beyond either end held to slot 0 or 7, and the
    // middle belongs to slot 4. Radial slots advance from +x towards -y, two to a quarter turn:
    // straight down is slot 2 and just past the half turn is slot 4. The exact centre gives slot
    // 0. A kind without segments, or a NaN position, gives -1.
    const slot_case cases[] = {
        {e_type::bar_segment, -1.0f, 0.0f, 0},     {e_type::bar_segment, 1.0f, 0.0f, 7},
        {e_type::bar_segment, 0.0f, 0.0f, 4},      {e_type::radial_segment, 0.0f, 0.0f, 0},
        {e_type::radial_segment, 0.05f, 0.0f, 0},  {e_type::radial_segment, 0.05f, -0.0001f, 0},
        {e_type::radial_segment, 0.0f, -0.05f, 2}, {e_type::radial_segment, -0.05f, 0.0001f, 4},
        {e_type::dial, 0.05f, 0.0f, -1},           {e_type::bar_segment, composite_nan, 0.0f, -1},
    };
    for (const slot_case& c : cases)
        EXPECT_EQ(instrument_paint_slot(c.type, c.x, c.y), c.slot) << c.x << "," << c.y;
}

// ---- records --------------------------------------------------------------------------------------

TEST(CompositeRecord, RoundTripsInBothModes)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        // No tick runs on either rig, so the comparison covers what the record carries and not
        // values worked out again from the inputs.
        composite_rig source(composite::type_panel);
        source.part.input_ch_1 = 7;
        source.part.color_mode = composite::e_color_mode::hsv;
        source.set(0, e_type::dial, 3).val_float = 0.75f;
        source.part.instruments[0].name = vx_string("Depth");
        // The limit keeps its source text, so "0.50" has to come back with its trailing zero and
        // not as a reprinted number.
        source.part.instruments[0].min.construct_from_text(vx_string("0.50"));
        source.set(1, e_type::radial_segment, 9).val_bits = 5;
        source.part.instruments[1].col_extra.at(2) = {1, 2, 3, 4};
        source.set(3, e_type::flip_switch, 3).val_bool = true;
        source.part.instruments[3].rot = 2;
        source.part.backlight_on = true;
        source.part.damage_counter = 12;
        source.part.output_composite.value.bools = 8;
        const vx_array<std::uint8_t> bytes =
            component_test::write_record(mode, source.part, composite_record_flags);

        composite_rig back(composite::type_panel);
        ASSERT_TRUE(component_test::read_record(mode, bytes, back.part, composite_record_flags));
        EXPECT_EQ(back.part.input_ch_1, 7);
        EXPECT_EQ(back.part.color_mode, composite::e_color_mode::hsv);
        EXPECT_EQ(back.part.instruments[0].val_float, 0.75f);
        EXPECT_EQ(std::string(back.part.instruments[0].name.c_str()), "Depth");
        EXPECT_EQ(std::string(back.part.instruments[0].min.text.c_str()), "0.50");
        EXPECT_EQ(back.part.instruments[1].val_bits, 5u);
        // An ASSERT is used because the at(2) below needs the list to have been sized during the
        // read.
        ASSERT_EQ(back.part.instruments[1].col_extra.size(), 8u);
        EXPECT_EQ(back.part.instruments[1].col_extra.at(2), (vx_color{1, 2, 3, 4}));
        EXPECT_EQ(back.part.instruments[1].channel, 9);
        EXPECT_EQ(back.part.instruments[3].type, e_type::flip_switch);
        EXPECT_TRUE(back.part.instruments[3].val_bool);
        EXPECT_EQ(back.part.instruments[3].rot, 2);
        EXPECT_TRUE(back.part.backlight_on);
        EXPECT_EQ(back.part.damage_counter, 12u);
        EXPECT_EQ(back.part.output_composite.value.bools, 8u);
        // Quarter 2 was never touched in the source, so it shows what a reader gets for an
        // instrument left at its defaults.
        EXPECT_EQ(back.part.instruments[2].type, e_type::dial) << "absent keys read defaults";
        EXPECT_EQ(back.part.instruments[2].min.value, -1.0f);
    }
}

TEST(CompositeRecord, OldKindsAndBadValuesRead)
{
    struct legacy_case
    {
        const char* type;
        e_type read;
        std::uint8_t rot;
        std::uint8_t mode2;
    };
    // Types 7, 9 and 6 load as one arrow button kind turned by 1, 2 and 3 steps, and type 10 loads
    // as a seven-segment digit in bits mode. The unknown 77 is kept as its number.
    const legacy_case cases[] = {
        {"7", e_type::arrow_button, 1, 0},     {"9", e_type::arrow_button, 2, 0},
        {"6", e_type::arrow_button, 3, 0},     {"10", e_type::seven_segment, 0, 1},
        {"77", static_cast<e_type>(77), 0, 0},
    };
    for (const legacy_case& c : cases)
    {
        SCOPED_TRACE(c.type);
        composite_rig rig(composite::type_panel);
        // Element names count from one, so display_1 fills instruments[0] and display_2 fills
        // instruments[1].
        const std::string text = std::string("<c><display_1 type=\"") + c.type +
                                 "\" val_float=\"nan\"/><display_2 type=\"12\" val_float=\"-inf\"/></c>";
        ASSERT_TRUE(component_test::read_record(e_archive_mode::xml, component_test::bytes_of(text), rig.part,
                                                composite_record_flags));
        EXPECT_EQ(rig.part.instruments[0].type, c.read);
        EXPECT_EQ(rig.part.instruments[0].rot, c.rot);
        EXPECT_EQ(rig.part.instruments[0].mode2, c.mode2);
        EXPECT_EQ(rig.part.instruments[0].val_float, 0.0f);
        EXPECT_EQ(rig.part.instruments[1].val_float, 0.0f);
        // The text lists no extra colours, so these eight come from sizing the list to the kind
        // during the read. The non-segment and digit kinds get none.
        EXPECT_EQ(rig.part.instruments[1].col_extra.size(), 8u);
        EXPECT_EQ(rig.part.instruments[0].col_extra.size(), 0u);
        // An unknown kind stays inert.
        rig.tick();
    }
}

TEST(CompositeRecord, CutBinaryStopsAtTheEnd)
{
    composite_rig source(composite::type_panel);
    source.set(0, e_type::bar_segment, 3);
    source.part.instruments[0].name = vx_string("Level");
    const vx_array<std::uint8_t> binary =
        component_test::write_record(e_archive_mode::binary, source.part, composite_record_flags);
    // Tries each proper prefix of the record, from no bytes up to one byte short of the whole.
    for (std::uint32_t length = 0; length < binary.size(); ++length)
    {
        vx_array<std::uint8_t> cut;
        cut.set_count(length);
        // An empty array may hand out a null pointer, and memcpy requires valid pointers even for
        // a length of zero.
        if (length > 0)
            std::memcpy(cut.data(), binary.data(), length);
        composite_rig back(composite::type_panel);
        (void)component_test::read_record(e_archive_mode::binary, cut, back.part, composite_record_flags);
        // Whether a cut record reads as a success is left open; what must hold is that no
        // instrument ends up with more than eight extra colours and that the half-filled part can
        // still tick.
        for (const composite::instrument_data& instrument : back.part.instruments)
            EXPECT_LE(instrument.col_extra.size(), 8u);
        back.tick();
    }
}

} // namespace

// The records fuzz target reads a colour lamp and an instrument panel as its lamp kind with low
// bits 2 and 3; with MV_WRITE_FUZZ_SEEDS set their seeds are written afresh.
TEST(CompositeRecord, FuzzSeedsReadBackWhole)
{
    // Neither part is ticked before its record is checked, so fields that a tick would work out,
    // such as backlight_on, are set by hand.
    composite_rig lamp(composite::type_lamp_lit);
    lamp.part.color_mode = composite::e_color_mode::hsv;
    lamp.part.input_ch_1 = -1;
    lamp.part.input_ch_3 = 40;
    lamp.part.backlight_on = true;
    lamp.part.input_composite.value.channels[31] = 0.5f;
    // The number passed is 47 * 4 + 2 = 190 for the lamp and 191 for the panel. The lambda
    // supplies a fresh rig of the same sub-type for the reading side.
    component_test::check_fuzz_seed(composite_seed_path("composite_lamp"), (47u << 2) | 2u, 3u, lamp.part,
                                    [] { return std::make_unique<composite_rig>(composite::type_lamp_lit); });
    composite_rig panel(composite::type_panel);
    panel.set(0, e_type::dial, 3).val_float = 0.75f;
    panel.set(1, e_type::radial_segment, 4).val_bits = 5;
    // Index 3 is valid only because set() has just sized the list for a radial segment.
    panel.part.instruments[1].col_extra.at(3) = {10, 20, 30, 255};
    panel.set(2, e_type::button, 2).name = vx_string("Horn");
    panel.set(3, e_type::flip_switch, 3).val_bool = true;
    // Bit 3 is what the flip switch on channel 3 would write in a tick, so the saved output agrees
    // with the instruments.
    panel.part.output_composite.value.set_bool(3, true);
    component_test::check_fuzz_seed(composite_seed_path("composite_panel"), (47u << 2) | 3u, 3u, panel.part,
                                    [] { return std::make_unique<composite_rig>(composite::type_panel); });
}
