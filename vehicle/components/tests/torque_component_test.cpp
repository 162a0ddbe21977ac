/*
 * Drives one shaft part as clutch, gearbox, meter or crank and checks the coupling it sets between
 * its two torque ports, its outputs, sounds, charge use, record and error text. The rig builds a
 * definition for the wanted kind, binds and registers the ports and keeps an electric network with
 * a full store ready. A case writes inputs on the part, ticks it and reads the ports back.
 * Networks are linked but not stepped, so flow, network mass and charge fraction are set by the
 * case itself. A case that needs power must call power() before the tick that uses it.
 */
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_torque.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using torque_kind = c_scene_vehicle_component_torque::e_kind;
using gear_ratio = c_scene_vehicle_component_torque::e_gear_ratio;

// The four kinds share this node layout and differ only in torque_component_type. The two power
// nodes give the two torque slots, and the two inputs and two outputs of type number or on_off
// give the four logic slots that ports_couple_the_two_shafts counts.
c_component_definition torque_test_definition(torque_kind kind)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(33);
    builder.file_name("torque_test")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Clutch")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Gear")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Speed")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Inertia")
        .logic_node({0, 0, 0}, m::input, t::power, 0, "Shaft 1")
        .logic_node({0, 0, 0}, m::input, t::power, 1, "Shaft 2")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric");
    c_component_definition definition = builder.take();
    definition.torque_component_type = static_cast<std::int32_t>(kind);
    // Reaches the ports as their coupling limit, which is why a later case expects 2 on torque_1.
    definition.force_emitter_max_force = 2.0f;
    for (const char* name : {"gear1", "gear2", "gear3", "gear4"})
        definition.sfx_datas.emplace_back().name = vx_string(name);
    return definition;
}

// Holds pointers between its own members: the part is given the definition, the network the store
// and the part's electric port. A copied rig would therefore still point into the one it came
// from. Members are destroyed in reverse order, so the part goes before its definition.
class torque_test_rig
{
public:
    explicit torque_test_rig(torque_kind kind) : definition(torque_test_definition(kind))
    {
        part.set_definition(&definition);
        // Ports are bound to the definition's nodes before they are registered; the named parts
        // follow, here from an empty context.
        part.bind_ports();
        part.register_ports();
        c_named_part_context parts;
        part.bind_named_parts(parts);
        store.capacity = 10.0f;
        store.charge = 10.0f;
        electric.store = &store;
    }
    // A rig on which this is not called has no electric network, which is how the cases express
    // "unpowered". The charge fraction is written by hand because the rig does not step the
    // network that would share out the store.
    void power()
    {
        electric.add_slot(&part.input_electric);
        part.input_electric.charge_fraction = 1.0f;
    }
    // Runs the part's own step and nothing else, with a new context for each tick, so port values
    // written by a case are still there when the part reads them.
    void tick(std::uint32_t count = 1)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            c_vehicle_tick_context context = services.context();
            part.simulate_tick(context);
        }
    }
    // Counts sources in the start state, not start events: a source started twice still counts
    // once.
    [[nodiscard]] std::uint32_t gear_sounds_played() const
    {
        std::uint32_t played = 0;
        for (const sound_source& source : part.gear_sounds)
            played += source.state == e_sound_source_state::start ? 1u : 0u;
        return played;
    }

    c_component_definition definition;
    c_scene_vehicle_component_torque part;
    recording_vehicle_services services;
    c_vehicle_charge_store store;
    c_vehicle_link_network electric;
};

// The factor is the inverse of the printed ratio, so 5:2 gives 2 / 5 = 0.4. A value outside the
// table, such as 9, must fall back to factor 1 and an empty text.
TEST(torque_component, ratio_table)
{
    EXPECT_EQ(c_scene_vehicle_component_torque::gear_ratio_text(gear_ratio::reverse), "1:-1");
    EXPECT_EQ(c_scene_vehicle_component_torque::gear_ratio_text(gear_ratio::two_one), "2:1");
    EXPECT_EQ(c_scene_vehicle_component_torque::gear_ratio_text(gear_ratio::three_one), "3:1");
    EXPECT_FLOAT_EQ(c_scene_vehicle_component_torque::gear_ratio_factor(gear_ratio::reverse), -1.0f);
    EXPECT_FLOAT_EQ(c_scene_vehicle_component_torque::gear_ratio_factor(gear_ratio::five_two), 0.4f);
    EXPECT_FLOAT_EQ(c_scene_vehicle_component_torque::gear_ratio_factor(static_cast<gear_ratio>(9)), 1.0f);
    EXPECT_TRUE(c_scene_vehicle_component_torque::gear_ratio_text(static_cast<gear_ratio>(9)).empty());
}

TEST(torque_component, ports_couple_the_two_shafts)
{
    torque_test_rig rig(torque_kind::gearbox);
    EXPECT_EQ(rig.part.torque_1.partner, &rig.part.torque_2);
    EXPECT_EQ(rig.part.torque_2.partner, &rig.part.torque_1);
    EXPECT_FLOAT_EQ(rig.part.torque_1.coupling_limit, 2.0f);
    EXPECT_FLOAT_EQ(rig.part.torque_1.ratio, 1.0f);
    EXPECT_EQ(rig.part.slot_lists.torque.size(), 2u);
    EXPECT_EQ(rig.part.slot_lists.logic.size(), 4u);
    // The part asks for one list only: the simulate step does its whole work, so nothing may
    // appear in the lists before or after it.
    EXPECT_TRUE(rig.part.query_definition_flag());
    c_vehicle_tick_lists lists;
    rig.part.register_in_vehicle(lists);
    EXPECT_EQ(lists.simulate.size(), 1u);
    EXPECT_TRUE(lists.pre_tick.empty());
    EXPECT_TRUE(lists.post_tick.empty());
}

// Input 0.5 gives 0.015625, which is 0.5 to the sixth power, so the clutch bites late. Input 2 is
// held at 1 and input -1 at 0, and without power the factor is 0 whatever the input.
struct clutch_case
{
    float input;
    bool powered;
    float factor;
};

TEST(torque_component, clutch_engages_with_power)
{
    const clutch_case cases[] = {
        {0.5f, true, 0.015625f}, {1.0f, true, 1.0f},  {2.0f, true, 1.0f},
        {0.5f, false, 0.0f},     {-1.0f, true, 0.0f},
    };
    for (const clutch_case& c : cases)
    {
        torque_test_rig rig(torque_kind::clutch);
        if (c.powered)
            rig.power();
        rig.part.input_float_1.value = c.input;
        rig.tick();
        EXPECT_FLOAT_EQ(rig.part.torque_1.factor, c.factor) << c.input;
        EXPECT_FLOAT_EQ(rig.part.torque_2.factor, c.factor) << c.input;
    }
}

// Input off selects gear_ratio_1 and input on gear_ratio_2. A change is made when the wanted
// factor differs from the one in use; it costs 0.001 of charge and starts one sound.
TEST(torque_component, gearbox_changes_once_per_selection)
{
    torque_test_rig rig(torque_kind::gearbox);
    rig.power();
    rig.part.gear_ratio_2 = gear_ratio::two_one;
    rig.tick();
    EXPECT_EQ(rig.gear_sounds_played(), 0u);
    // Taken after the first tick, so the difference measured below belongs to the gear change
    // alone.
    const float charge = rig.store.charge;
    rig.part.input_bool_1.value = true;
    rig.tick();
    EXPECT_FLOAT_EQ(rig.part.torque_1.ratio, 0.5f);
    // The second shaft gets the reciprocal: 2:1 is 0.5 on torque_1 and 1 / 0.5 = 2 on torque_2.
    EXPECT_FLOAT_EQ(rig.part.torque_2.ratio, 2.0f);
    EXPECT_NEAR(charge - rig.store.charge, 0.001f, 1e-6f);
    EXPECT_EQ(rig.gear_sounds_played(), 1u);
    // The selection is unchanged for ten ticks, so neither another sound nor more charge may be
    // spent.
    rig.tick(10);
    EXPECT_EQ(rig.gear_sounds_played(), 1u);
    EXPECT_NEAR(charge - rig.store.charge, 0.001f, 1e-6f);

    // Reverse: a negative ratio both ways.
    rig.part.gear_ratio_2 = gear_ratio::reverse;
    rig.tick();
    EXPECT_FLOAT_EQ(rig.part.torque_1.ratio, -1.0f);
    EXPECT_FLOAT_EQ(rig.part.torque_2.ratio, -1.0f);

    // Without power the ratio stays; an unknown ratio value means 1.
    torque_test_rig dead(torque_kind::gearbox);
    dead.part.gear_ratio_1 = gear_ratio::three_one;
    dead.tick();
    EXPECT_FLOAT_EQ(dead.part.torque_1.ratio, 1.0f);
    dead.power();
    dead.part.gear_ratio_1 = static_cast<gear_ratio>(9);
    // Moved away from 1 by hand; otherwise the final check would pass even if the unknown ratio
    // had been ignored.
    dead.part.torque_1.ratio = 0.5f;
    dead.tick();
    EXPECT_FLOAT_EQ(dead.part.torque_1.ratio, 1.0f);
}

// Power and a full input would give an undamaged clutch a factor of 1, so the zeros here come from
// the damage. The press is tried after the damage is set and must not be taken.
TEST(torque_component, damage_decouples_and_blocks_the_crank)
{
    for (torque_kind kind :
         {torque_kind::clutch, torque_kind::gearbox, torque_kind::meter, torque_kind::crank})
    {
        torque_test_rig rig(kind);
        rig.power();
        rig.part.input_float_1.value = 1.0f;
        rig.part.damage = 1;
        rig.tick();
        EXPECT_EQ(rig.part.torque_1.factor, 0.0f);
        EXPECT_EQ(rig.part.torque_2.factor, 0.0f);
        rig.part.press(true, {});
        EXPECT_FALSE(rig.part.get_press_state());
    }
}

// Without a network the output reads 0. Once linked, the first output repeats the port's flow and
// the second the mass of its network, while the factor of 1 leaves the shaft fully coupled.
TEST(torque_component, meter_reads_its_network)
{
    torque_test_rig rig(torque_kind::meter);
    rig.tick();
    EXPECT_EQ(rig.part.output_float_1.value, 0.0f);
    c_vehicle_torque_network network;
    network.add_slot(&rig.part.torque_1);
    rig.part.torque_1.flow = 12.5f;
    rig.part.torque_1.network_mass = 3.0f;
    rig.tick();
    EXPECT_EQ(rig.part.output_float_1.value, 12.5f);
    EXPECT_EQ(rig.part.output_float_2.value, 3.0f);
    EXPECT_EQ(rig.part.torque_1.factor, 1.0f);
}

// Held down, the crank approaches a drive of 0.9 instead of jumping to it. Its turn value falls
// back after each full turn, and the click counter has to agree with the number of those falls.
TEST(torque_component, crank_winds_up_and_counts_turns)
{
    torque_test_rig rig(torque_kind::crank);
    EXPECT_TRUE(rig.part.accepts_press());
    rig.part.press(true, {});
    EXPECT_TRUE(rig.part.get_press_state());
    float last_turn = 0.0f;
    std::uint32_t wraps = 0;
    for (int i = 0; i < 2000; ++i)
    {
        rig.tick();
        // A smaller value than on the tick before can only mean a wrap while the crank turns one
        // way by less than a turn per tick.
        if (rig.part.crank_turn < last_turn)
            ++wraps;
        last_turn = rig.part.crank_turn;
    }
    EXPECT_NEAR(rig.part.crank_drive, 0.9f, 1e-4f);
    EXPECT_EQ(rig.part.crank_click_turns, wraps);
    EXPECT_GT(wraps, 20u);

    // In a network its speed follows the network.
    c_vehicle_torque_network network;
    network.add_slot(&rig.part.torque_1);
    // With a network linked, this value replaces the speed the crank had wound up to.
    rig.part.torque_1.flow = 0.25f;
    rig.tick();
    EXPECT_EQ(rig.part.crank_speed, 0.25f);
    EXPECT_EQ(rig.part.torque_1.mass, 2.0f);
    rig.part.release_press();
    EXPECT_FALSE(rig.part.input_interactive);
}

vx_array<std::uint8_t> torque_test_write(e_archive_mode mode, c_scene_vehicle_component_torque& part)
{
    return component_test::write_record(mode, part, 5);
}

// Hands the result back so that the caller can stop with ASSERT_TRUE before it compares fields
// that were not read.
bool torque_test_read(e_archive_mode mode, const vx_array<std::uint8_t>& input,
                      c_scene_vehicle_component_torque& part)
{
    return component_test::read_record(mode, input, part, 5);
}

TEST(torque_component, record_keeps_ratios_as_read)
{
    c_component_definition definition = torque_test_definition(torque_kind::gearbox);
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        c_scene_vehicle_component_torque written;
        written.set_definition(&definition);
        written.bind_ports();
        written.register_ports();
        // An unknown ratio has to survive the round trip as 9: the fallback to factor 1 belongs to
        // the use of the value, not to the record.
        written.gear_ratio_1 = static_cast<gear_ratio>(9);
        // Equal to the constructor's value, yet it must be written, because a record without it
        // reads as 2:1.
        written.gear_ratio_2 = gear_ratio::one;
        written.input_interactive = true;
        written.torque_1.flow = 4.0f;
        const vx_array<std::uint8_t> bytes = torque_test_write(mode, written);
        c_scene_vehicle_component_torque read;
        read.set_definition(&definition);
        ASSERT_TRUE(torque_test_read(mode, bytes, read));
        EXPECT_EQ(static_cast<std::uint32_t>(read.gear_ratio_1), 9u);
        EXPECT_EQ(read.gear_ratio_2, gear_ratio::one);
        EXPECT_TRUE(read.input_interactive);
        EXPECT_EQ(read.torque_1.flow, 4.0f);
    }
    // A new gearbox has "1:1" twice; a record without "gear_ratio_2" reads "2:1".
    c_scene_vehicle_component_torque fresh;
    EXPECT_EQ(fresh.gear_ratio_2, gear_ratio::one);
    fresh.set_definition(&definition);
    // The empty record overwrites the constructor's 1:1 in gear_ratio_2 with 2:1 but leaves
    // gear_ratio_1 at 1:1.
    ASSERT_TRUE(torque_test_read(e_archive_mode::xml, component_test::bytes_of("<c/>"), fresh));
    EXPECT_EQ(fresh.gear_ratio_1, gear_ratio::one);
    EXPECT_EQ(fresh.gear_ratio_2, gear_ratio::two_one);
}

// Lines are joined by a newline, with the electric one first, and each goes away when a connection
// of its node type is reported. The shafts are never reported here, and still no error remains at
// the end.
TEST(torque_component, errors_name_missing_connections)
{
    torque_test_rig rig(torque_kind::clutch);
    EXPECT_EQ(rig.part.error_lines().view(), "Electric not connected\nInput not connected");
    rig.part.on_connection_changed({0, 0, 0}, static_cast<std::int32_t>(e_logic_node_type::number), 1);
    EXPECT_EQ(rig.part.error_lines().view(), "Electric not connected");
    rig.part.on_connection_changed({0, 0, 0}, static_cast<std::int32_t>(e_logic_node_type::electric), 1);
    EXPECT_FALSE(rig.part.has_error());
}

} // namespace
