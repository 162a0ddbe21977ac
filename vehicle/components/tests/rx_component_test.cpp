// Radio antennas through their tick and the link matching: channels, strengths, kind flags,
// power, the rod and the record.
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_rx.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/radio_links_update.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>
#include <string>

namespace
{

constexpr float rx_nan = std::numeric_limits<float>::quiet_NaN();

// The nodes carry no labels, so the two number inputs can be told apart just by their order; keep
// that order when adding nodes. The flags hold the kind bits that decide how the antenna pairs.
c_component_definition rx_definition(std::uint32_t flags = 0, float range = 1000.0f)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(45, flags);
    builder.file_name("rx_test")
        .logic_node({0, 0, 0}, m::input, t::electric)
        .logic_node({0, 0, 0}, m::input, t::composite)
        .logic_node({0, 0, 0}, m::output, t::composite)
        .logic_node({0, 0, 0}, m::input, t::audio)
        .logic_node({0, 0, 0}, m::output, t::audio)
        .logic_node({0, 0, 0}, m::input, t::number)
        .logic_node({0, 0, 0}, m::input, t::number)
        .logic_node({0, 0, 0}, m::output, t::number)
        .logic_node({0, 0, 0}, m::input, t::on_off);
    c_component_definition definition = builder.take();
    // The reach of a link is the sum of both ends' ranges, so two antennas with the default meet
    // at up to 2000 m.
    definition.rx_range = range;
    definition.voxels.emplace_back();
    return definition;
}

// An antenna on a box at a world position, on an electric network whose charge fraction the case
// sets (none when negative).
struct rx_rig
{
    explicit rx_rig(c_component_definition def, const vx_vec3d& at = {}, float charge_fraction = 1.0f)
        : definition(std::move(def))
    {
        // Points at the rig's own copy of the definition, which is declared before the antenna and
        // so outlives it.
        rx.set_definition(&definition);
        rx.bind_ports();
        rx.register_ports();
        rx.reset_runtime();
        body = scene.create_box(at, {1.0f, 1.0f, 1.0f}, 10.0f, 1, -1, false, false);
        // The draw test reads the remaining charge from this store, so its start value of 100 is
        // part of the expected numbers.
        network.own_store = {100.0f, 100.0f};
        network.store = &network.own_store;
        // A negative fraction leaves the port off the network, a case of its own beside a wired
        // port with no charge.
        if (charge_fraction >= 0.0f)
        {
            network.add_slot(&rx.input_electric);
            rx.input_electric.charge_fraction = charge_fraction;
        }
    }

    // Brings this antenna's record up to date but does not look for a partner; that is the work of
    // radio_links_update.
    void tick()
    {
        c_vehicle_tick_context context = services.context(&scene, body);
        rx.simulate_tick(context);
    }

    c_component_definition definition;
    c_scene_vehicle_component_rx rx;
    vx_physics_scene scene;
    vx_physics_scene_object_box* body = nullptr;
    c_vehicle_link_network network;
    recording_vehicle_services services;
};

// Two antennas: a transmitter sending a composite and audio, a listener; each ticks, then the
// matching runs.
struct rx_pair
{
    rx_pair(c_component_definition tx_def, const vx_vec3d& tx_at, c_component_definition rx_def,
            const vx_vec3d& rx_at)
        : tx(std::move(tx_def), tx_at), listener(std::move(rx_def), rx_at)
    {
        // Set for every pair, so a test that wants a silent sender has to switch it off before the
        // tick.
        tx.rx.transmit_input.value = true;
        tx.rx.input_composite.value.bools = 0x5u;
        tx.rx.input_composite.value.channels[0] = 7.0f;
        tx.rx.input_audio.value.resize(4);
        // The audio word holds the bits of a float, not a number to read as an integer; the
        // strength test casts it back before comparing levels.
        tx.rx.input_audio.value.word = std::bit_cast<std::uint32_t>(0.8f);
        // The transmitter is entry 0, which the test with the lost source relies on. The list
        // holds pointers into this object, so a pair must not be copied or moved.
        endpoints.push_back(&tx.rx.radio_record);
        endpoints.push_back(&listener.rx.radio_record);
    }

    // Both ticks come first because they refresh the channel and power in the records that the
    // matching reads. The listener's outputs are written by the matching, so they are current as
    // soon as this returns.
    void tick()
    {
        tx.tick();
        listener.tick();
        radio_links_update(endpoints);
    }

    // Each antenna has its own scene, network and services, so the two can affect one another
    // through their records alone.
    rx_rig tx;
    rx_rig listener;
    vx_ring_array<link_endpoint*> endpoints;
};

} // namespace

TEST(rx_component, channels_round_through_the_checked_conversion)
{
    struct channel_case
    {
        float input;
        std::int32_t expected;
    };
    // Rounds to the nearest: 2.5 becomes 3 and -0.6 becomes -1, where truncation would give 2 and
    // 0. Finite values beyond the 32-bit range stop at its ends, while an infinity counts as 0. A
    // plain cast of such values is undefined in C++, hence the check before converting.
    const channel_case cases[] = {
        {2.4f, 2},
        {2.5f, 3},
        {-0.6f, -1},
        {rx_nan, 0},
        {std::numeric_limits<float>::infinity(), 0},
        {3e9f, std::numeric_limits<std::int32_t>::max()},
        {-3e9f, std::numeric_limits<std::int32_t>::min()},
    };
    for (const channel_case& c : cases)
    {
        SCOPED_TRACE(c.input);
        rx_rig rig(rx_definition());
        rig.rx.input_channel.value = c.input;
        rig.tick();
        EXPECT_EQ(rig.rx.radio_record.channel, c.expected);
    }
    // Bit 25 takes the second number input (node 0) and binds the channel input to node 1.
    rx_rig always_heard(rx_definition(1u << 25));
    EXPECT_NE(always_heard.rx.input_channel.node, always_heard.rx.output_channel.node);
    // The two values differ so that the record shows its source: it takes 4 from output_channel
    // and ignores the 9.
    always_heard.rx.input_channel.value = 9.0f;
    always_heard.rx.output_channel.value = 4.0f;
    always_heard.tick();
    EXPECT_EQ(always_heard.rx.radio_record.channel, 4);
}

TEST(rx_component, strength_follows_distance_ranges_and_the_sea)
{
    struct strength_case
    {
        const char* name;
        vx_vec3d tx_at;
        vx_vec3d rx_at;
        float expected;
    };
    // Strength is 1 - distance / reach, with a floor of 0: 1500 m of 2000 leaves 0.25, and 5000 m
    // gives 0 instead of -1.5. The path through the sea shortens the reach to 1250 m, so 20 m
    // costs 0.016 instead of 0.01. For the audio level, 0.5 still gives the full 0.8, while 0.25
    // halves it to 0.4.
    const strength_case cases[] = {
        {"1000 m with ranges 1000 and 1000", {0.0, 0.0, 0.0}, {1000.0, 0.0, 0.0}, 0.5f},
        {"none at 2000 m", {0.0, 0.0, 0.0}, {2000.0, 0.0, 0.0}, 0.0f},
        {"none beyond", {0.0, 0.0, 0.0}, {5000.0, 0.0, 0.0}, 0.0f},
        // Half the path under water: the reach falls to 62.5 %.
        {"from 10 to -10", {0.0, 10.0, 0.0}, {0.0, -10.0, 0.0}, 1.0f - 20.0f / (2000.0f * 0.625f)},
        {"1500 m", {0.0, 0.0, 0.0}, {0.0, 0.0, -1500.0}, 0.25f},
    };
    for (const strength_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rx_pair pair(rx_definition(), c.tx_at, rx_definition(), c.rx_at);
        pair.tick();
        const c_scene_vehicle_component_rx& heard = pair.listener.rx;
        EXPECT_NEAR(heard.signal_strength.value, c.expected, 1e-5f);
        if (c.expected > 0.0f)
        {
            EXPECT_EQ(heard.output_composite.value.bools, 0x5u);
            EXPECT_EQ(heard.output_composite.value.channels[0], 7.0f);
            ASSERT_EQ(heard.output_audio.value.sample_count(), 4u);
            // The audio level scales by clamp(2 x strength, 0, 1); the composite arrives unscaled.
            EXPECT_NEAR(std::bit_cast<float>(heard.output_audio.value.word),
                        0.8f * std::min(1.0f, 2.0f * c.expected), 1e-5f);
        }
        else
        {
            // The transmitter is still sending here; out of reach, the listener gets empty data
            // and not a weak copy.
            EXPECT_EQ(heard.output_composite.value.bools, 0u);
            EXPECT_EQ(heard.output_audio.value.sample_count(), 0u);
        }
        // The transmitter only transmits: cleared outputs, strength 0.
        EXPECT_EQ(pair.tx.rx.signal_strength.value, 0.0f);
        EXPECT_EQ(pair.tx.rx.output_composite.value.bools, 0u);
    }
}

// Every pair stands 500 m apart on the same channel, well within reach, so a strength of 0 has to
// come from the flags or the transmit switches.
TEST(rx_component, kind_flags_decide_who_listens_and_who_is_heard)
{
    struct flag_case
    {
        const char* name;
        std::uint32_t tx_flags;
        bool tx_transmits;
        std::uint32_t rx_flags;
        bool rx_transmits;
        bool heard;
    };
    // The case names call these four flags 2, 4, 8 and 16. They sit at bits 24, 25, 26 and 28 of
    // the definition, so bit 27 is skipped and a plain shift by 23 would not fit the last one.
    constexpr std::uint32_t receiver = 1u << 24;
    constexpr std::uint32_t always = 1u << 25;
    constexpr std::uint32_t video = 1u << 26;
    constexpr std::uint32_t kind = 1u << 28;
    // The last three rows fix the pairing rule: a difference in flag 8 alone is accepted, and so
    // is one where both ends share flag 16. A pair is refused when flags 8 and 16 both differ.
    const flag_case cases[] = {
        {"plain pair", 0, true, 0, false, true},
        {"a silent link is not heard", 0, false, 0, false, false},
        {"flag 4 is heard with transmit off", always, false, 0, false, true},
        {"flag 2 listens while transmitting", 0, true, receiver, true, true},
        {"a pure transmitter never listens", 0, true, 0, true, false},
        {"video and radio sharing flag 16 pair", video | kind, true, kind, false, true},
        {"differing in flags 8 and 16 never pair", video | kind, true, 0, false, false},
        {"differing in flag 8 only pair", video, true, 0, false, true},
    };
    for (const flag_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rx_pair pair(rx_definition(c.tx_flags), {0.0, 0.0, 0.0}, rx_definition(c.rx_flags),
                     {500.0, 0.0, 0.0});
        pair.tx.rx.transmit_input.value = c.tx_transmits;
        pair.listener.rx.transmit_input.value = c.rx_transmits;
        pair.tick();
        // Bit 0 of the record is set in every row, whether or not the listener transmits, so it
        // says nothing about being heard.
        EXPECT_EQ(pair.listener.rx.radio_record.flags & 1u, 1u);
        // At 500 m of a 2000 m reach the strength is 1 - 0.25 = 0.75.
        EXPECT_NEAR(pair.listener.rx.signal_strength.value, c.heard ? 0.75f : 0.0f, 1e-5f);
    }
}

TEST(rx_component, power_factor_draw_and_damage)
{
    struct power_case
    {
        const char* name;
        float charge_fraction;
        std::uint32_t emp;
        bool infinite;
        float expected;
    };
    // The emp count lowers the factor in proportion and reaches 0 at 300, so 150 leaves half. The
    // infinite batteries row has a charge of 0, which shows that the setting overrides the port.
    const power_case cases[] = {
        {"full charge", 1.0f, 0, false, 1.0f},       {"no charge", 0.0f, 0, false, 0.0f},
        {"emp at 300", 1.0f, 300, false, 0.0f},      {"emp at 150", 1.0f, 150, false, 0.5f},
        {"infinite batteries", 0.0f, 0, true, 1.0f}, {"no network", -1.0f, 0, false, 0.0f},
    };
    for (const power_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rx_rig rig(rx_definition(), {}, c.charge_fraction);
        rig.rx.input_electric.emp = c.emp;
        rig.services.settings.infinite_batteries = c.infinite;
        rig.tick();
        EXPECT_FLOAT_EQ(rig.rx.radio_record.power, c.expected);
    }

    // 0.0001 x 1000 / 10000 a tick listening, four times that while transmitting; the first tick
    // draws as a transmitter (was_transmitting starts at 1).
    rx_rig rig(rx_definition());
    rig.tick();
    // Floats near 100 lie about 7.6e-6 apart, so the tolerance is little more than one step of the
    // stored charge.
    EXPECT_NEAR(rig.network.own_store.charge, 100.0f - 4e-5f, 1e-5f);
    rig.tick();
    EXPECT_NEAR(rig.network.own_store.charge, 100.0f - 5e-5f, 1e-5f);
    // The draw goes by the state of the tick before. The first tick after this still costs 1e-5
    // and the second costs 4e-5, which brings the total from 5e-5 to 1e-4.
    rig.rx.transmit_input.value = true;
    rig.tick();
    rig.tick();
    EXPECT_NEAR(rig.network.own_store.charge, 100.0f - 1.0e-4f, 1e-5f);

    // A damaged link draws nothing and keeps its last power factor.
    rig.rx.damage = 10;
    // With the charge at 0, a newly computed factor would be 0, so the 1 expected below can only
    // be the value kept from the last undamaged tick.
    rig.rx.input_electric.charge_fraction = 0.0f;
    const float before = rig.network.own_store.charge;
    rig.tick();
    EXPECT_EQ(rig.network.own_store.charge, before);
    EXPECT_FLOAT_EQ(rig.rx.radio_record.power, 1.0f);
}

TEST(rx_component, a_listener_whose_source_goes_gets_cleared_outputs)
{
    rx_pair pair(rx_definition(), {0.0, 0.0, 0.0}, rx_definition(), {1000.0, 0.0, 0.0});
    pair.tick();
    // The link has to work first; otherwise the cleared outputs below would prove nothing.
    ASSERT_NEAR(pair.listener.rx.signal_strength.value, 0.5f, 1e-5f);
    // Removes the transmitter's record and moves the last entry, the listener, into its place, so
    // the listener is still in the list for the next matching.
    pair.endpoints.erase_swap_last(0);
    // Runs without a listener tick: the matching itself clears the outputs of a listener that has
    // lost its source.
    radio_links_update(pair.endpoints);
    EXPECT_EQ(pair.listener.rx.signal_strength.value, 0.0f);
    EXPECT_EQ(pair.listener.rx.output_composite.value.channels[0], 0.0f);
    EXPECT_EQ(pair.listener.rx.output_audio.value.sample_count(), 0u);
}

TEST(rx_component, the_rod_needs_a_mesh_name_and_a_length)
{
    c_component_definition none = rx_definition();
    rx_rig bare(std::move(none));
    bare.rx.create_physics(bare.scene, bare.body, {});
    EXPECT_EQ(bare.rx.antenna_body, nullptr);
    EXPECT_EQ(queued_command_count<vx_physics_scene::event_create_constraint_cone_twist>(bare.scene), 0u);

    // A value that is not a number fails every ordered comparison, so a test for length <= 0 would
    // let it through. The length has to be tested as greater than 0.
    for (float length : {0.0f, -1.0f, rx_nan})
    {
        c_component_definition flat = rx_definition();
        // The mesh name is present, so the length is the one thing left that can prevent the rod.
        flat.mesh_0_name = vx_string("data/meshes/rx_small_rod.mesh");
        flat.rx_length = length;
        rx_rig rig(std::move(flat));
        rig.rx.create_physics(rig.scene, rig.body, {});
        EXPECT_EQ(rig.rx.antenna_body, nullptr) << length;
    }

    c_component_definition rod = rx_definition();
    rod.mesh_0_name = vx_string("data/meshes/rx_small_rod.mesh");
    rod.rx_length = 2.0f;
    rod.constraint_pos_parent = {0.0f, 0.125f, 0.0f};
    rx_rig rig(std::move(rod));
    // Voxels are 0.25 apart, so index 4 puts the rod at x = 1.
    rig.rx.voxel_position = {4, 0, 0};
    rig.rx.create_physics(rig.scene, rig.body, {});
    ASSERT_NE(rig.rx.antenna_body, nullptr);
    ASSERT_NE(rig.rx.antenna_joint, nullptr);
    // The length of 2 becomes a half extent of 1 along y. The rod's centre is therefore 1 above
    // its foot, and the 0.125 offset brings it to 1.125.
    EXPECT_EQ(rig.rx.antenna_body->half_extents, (vx_vec3{0.1f, 1.0f, 0.1f}));
    // The rod stands on the voxel: 1 + 0.125 up from x = 1.
    const vx_vec3d placed = rig.rx.antenna_body->get_transform().translation();
    EXPECT_NEAR(placed.x, 1.0, 1e-6);
    EXPECT_NEAR(placed.y, 1.125, 1e-6);
    const auto* power = queued_command<vx_physics_scene::event_set_constraint_cone_twist_power>(rig.scene);
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(power->on);
    EXPECT_FLOAT_EQ(power->maximum_impulse, 0.4f);
    const auto* limits = queued_command<vx_physics_scene::event_set_constraint_cone_twist_limits>(rig.scene);
    ASSERT_NE(limits, nullptr);
    // Both swing limits are a quarter turn and the twist limit is an eighth, in radians.
    EXPECT_FLOAT_EQ(limits->swing_span_1, 1.5707964f);
    EXPECT_FLOAT_EQ(limits->swing_span_2, 1.5707964f);
    EXPECT_FLOAT_EQ(limits->twist_span, 0.7853982f);
    EXPECT_FLOAT_EQ(limits->softness, 1.0f);
    EXPECT_FLOAT_EQ(limits->bias_factor, 0.3f);

    // Released joint first, then the rod.
    const std::uint32_t before = rig.scene.events().size();
    rig.rx.release_physics(rig.scene);
    // Exactly two commands must be added, since the checks below index them by position. The joint
    // refers to the rod, so it has to go while the rod still exists.
    ASSERT_EQ(rig.scene.events().size(), before + 2);
    EXPECT_NE(dynamic_cast<const vx_physics_scene::event_destroy_constraint_cone_twist*>(
                  rig.scene.events().at(before)),
              nullptr);
    EXPECT_NE(dynamic_cast<const vx_physics_scene::event_destroy_box*>(rig.scene.events().at(before + 1)),
              nullptr);
    EXPECT_EQ(rig.rx.antenna_body, nullptr);
}

TEST(rx_component, record_keeps_the_state_in_both_forms)
{
    // Runs the same round trip in text and in binary, so a field that is written but not read
    // back, or the reverse, shows up in either form.
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        rx_rig written(rx_definition());
        written.rx.input_channel.value = 3.0f;
        written.rx.output_channel.value = 5.0f;
        written.rx.signal_strength.value = 0.6f;
        written.rx.input_electric.p_charge = 0.5f;
        vx_archive out(mode, true);
        out.serialise_child(
            out.root(), "c", [&](vx_xml_node* element) { written.rx.serialise(7, out, element); }, false);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(out.copy_output(bytes));
        // The key names are looked for in the text form alone; the binary form is checked by
        // reading it back.
        if (mode == e_archive_mode::xml)
        {
            const std::string text = component_test::text_of(bytes);
            for (const char* key : {"input_electric", "input_channel", "output_channel", "signal_strength"})
                EXPECT_NE(text.find(key), std::string::npos) << key;
        }

        // Reads into a newly built antenna, so the values compared below come from the bytes and
        // not from the one that was written.
        rx_rig read(rx_definition());
        vx_archive in(mode, false);
        ASSERT_TRUE(in.load_input(bytes));
        in.serialise_child(in.root(), "c", [&](vx_xml_node* element) { read.rx.serialise(7, in, element); });
        EXPECT_FALSE(in.overrun());
        // The comparisons are exact, so the text form too must keep enough digits for a value such
        // as 0.6 to return as the same float.
        EXPECT_EQ(read.rx.input_channel.value, 3.0f);
        EXPECT_EQ(read.rx.output_channel.value, 5.0f);
        EXPECT_EQ(read.rx.signal_strength.value, 0.6f);
        EXPECT_EQ(read.rx.input_electric.p_charge, 0.5f);
    }
}

TEST(rx_component, errors_name_the_missing_wires)
{
    rx_rig rig(rx_definition());
    EXPECT_TRUE(rig.rx.has_error());
    EXPECT_EQ(std::string(rig.rx.error_lines().view()), "Electric not connected");
    // The rig has been on a charged network from the start, yet the error stood until now: it
    // follows this flag. The other nodes may stay unwired without counting as an error.
    rig.rx.input_electric.editor_connected = 1;
    EXPECT_FALSE(rig.rx.has_error());
}
