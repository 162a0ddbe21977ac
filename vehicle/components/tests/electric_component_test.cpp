// Electric parts and heaters on their own: records in both forms and from hostile files, the
// battery level and its script value, the battery-level event, breaker presses and pulses, and
// the heater's heat, heat source and flicker over hand-made networks.
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_heater.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_flicker.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{

// Each test builds a definition in memory, binds a lone part to it and then works on the part's
// public fields, so no vehicle or loader is involved. The two fixture structs do the set-up in the
// order the parts need: definition, bound ports, registered ports. State moves through the record
// helpers, which write a part to bytes and read them into a second part. It also moves through
// ticks, whose context comes from recording services that keep the events and heat sources a part
// raises. The heater fixture adds a one-slot network and a store, which the tests fill by hand.
constexpr std::uint32_t electric_record_flags = 1u | 4u;

// One node layout serves all kinds; only electric_type tells them apart. The default capacity of
// 100 is what later tests expect on a battery's first port, so changing it changes their numbers.
c_component_definition electric_test_definition(e_electric_kind kind, float capacity = 100.0f)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(31);
    builder.file_name("electric_test")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Throttle")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Switch")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Value")
        .logic_node({0, 0, 0}, m::input, t::power, 0, "Shaft")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric A")
        .logic_node({0, 0, 0}, m::input, t::electric, 1, "Electric B");
    c_component_definition definition = builder.take();
    definition.electric_type = static_cast<std::int32_t>(kind);
    definition.electric_charge_capacity = capacity;
    definition.electric_magnitude = 1.0f;
    definition.force_emitter_max_force = 10.0f;
    definition.voxels.emplace_back();
    return definition;
}

// Owns the definition together with the part, because the part is given a pointer to it. Keep an
// instance where it was built: a copy's part would still refer to the first one's definition.
struct electric_part
{
    explicit electric_part(e_electric_kind kind, float capacity = 100.0f)
        : definition(electric_test_definition(kind, capacity))
    {
        // The definition must come first, since bind_ports takes no argument and sets charge and
        // capacity by the kind found there. After these three calls a battery already holds its
        // spawn charge.
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
    }
    // Declared before the part so that it is built first and destroyed last; the part's pointer to
    // it stays valid through the part's destructor.
    c_component_definition definition;
    c_scene_vehicle_component_electric part;
};

// A template so that electric parts and heaters share it. The part is taken by non-const reference
// because the same serialise method both writes and reads, depending on the archive.
template <typename T>
vx_array<std::uint8_t> electric_record_write(e_archive_mode mode, T& part)
{
    vx_archive archive(mode, true);
    // The element name must match the one electric_record_read opens and the one in the
    // hand-written XML texts, or the reader would not find the record.
    archive.serialise_child(
        archive.root(), "c",
        [&](vx_xml_node* element) { part.serialise(electric_record_flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    // EXPECT rather than ASSERT: a fatal gtest assertion returns without a value, which a function
    // returning an array can't do.
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// The result says only that the archive did not run past its input. Out-of-range values still
// return true, so callers must check the fields themselves.
template <typename T>
bool electric_record_read(e_archive_mode mode, const vx_array<std::uint8_t>& input, T& part)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element)
                            { part.serialise(electric_record_flags, archive, element); });
    return !archive.overrun();
}

// The written values lie inside the accepted ranges and are exact binary fractions or whole
// numbers, so neither clamping nor rounding blurs the exact comparisons.
TEST(ElectricComponent, RecordRoundTripsInBothForms)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        electric_part written(e_electric_kind::circuit_breaker);
        written.part.default_state = true;
        written.part.spawn_charge = 0.25f;
        written.part.throttle = -0.5f;
        written.part.rotations_per_second = 12.5f;
        written.part.input_button = true;
        written.part.input_state = true;
        written.part.input_on_off.value = true;
        written.part.electric_a.p_charge = 0.75f;
        written.part.electric_a.emp = 7;
        written.part.electric_b.p_capacity = 3.0f;
        written.part.torque.flow = 4.0f;
        const vx_array<std::uint8_t> bytes = electric_record_write(mode, written.part);
        // A fresh breaker binds both ports with capacity 0, so the 3 found later on electric_b can
        // only have come from the record.
        electric_part read(e_electric_kind::circuit_breaker);
        ASSERT_TRUE(electric_record_read(mode, bytes, read.part));
        EXPECT_TRUE(read.part.default_state);
        EXPECT_EQ(read.part.spawn_charge, 0.25f);
        EXPECT_EQ(read.part.throttle, -0.5f);
        EXPECT_EQ(read.part.rotations_per_second, 12.5f);
        EXPECT_TRUE(read.part.input_button);
        EXPECT_TRUE(read.part.input_state);
        EXPECT_TRUE(read.part.input_on_off.value);
        EXPECT_EQ(read.part.electric_a.p_charge, 0.75f);
        EXPECT_EQ(read.part.electric_a.emp, 7u);
        EXPECT_EQ(read.part.electric_b.p_capacity, 3.0f);
        EXPECT_EQ(read.part.torque.flow, 4.0f);
    }
}

// Two rules are kept apart here. A finite value out of range goes to the nearest bound, as a
// throttle of -7 reads -1. A value that isn't finite takes the field's default, so a spawn charge
// of nan reads 1 while -2 reads 0.
TEST(ElectricComponent, HostileRecordValuesReadTheirDefaultsOrClamp)
{
    struct record_case
    {
        const char* name;
        const char* attributes;
        const char* children;
        float spawn_charge;
        float throttle;
        float rps;
        // This column and the next are compared only in rows that have an electric_a child; in the
        // other rows they have no effect.
        float p_charge;
        float p_capacity;
    };
    const record_case cases[] = {
        {"spawn charge above 1", R"(spawn_charge="1.7")", "", 1.0f, 0.0f, 0.0f, 1.7f, 100.0f},
        {"negative spawn charge", R"(spawn_charge="-2")", "", 0.0f, 0.0f, 0.0f, 0.0f, 100.0f},
        {"not-a-number values", R"(spawn_charge="nan" throttle="nan" rotations_per_second="inf")",
         R"(<electric_a p_charge="nan" p_capacity="inf"/>)", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"charge above 1 and throttle beyond", R"(throttle="-7")",
         R"(<electric_a p_charge="3" p_capacity="100"/>)", 1.0f, -1.0f, 0.0f, 1.0f, 100.0f},
    };
    for (const record_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Builds the whole record by hand, since a part written by the helper could not hold some
        // of these texts, such as an attribute left out.
        const std::string text = std::string("<c ") + c.attributes + ">" + c.children + "</c>";
        electric_part battery(e_electric_kind::battery);
        ASSERT_TRUE(electric_record_read(e_archive_mode::xml, component_test::bytes_of(text), battery.part));
        EXPECT_EQ(battery.part.spawn_charge, c.spawn_charge);
        EXPECT_EQ(battery.part.throttle, c.throttle);
        EXPECT_EQ(battery.part.rotations_per_second, c.rps);
        // A record without the child keeps what bind_ports set; the spawn charge of a file
        // applies at the next bind.
        if (c.children[0] != '\0')
        {
            EXPECT_EQ(battery.part.electric_a.p_charge, std::min(c.p_charge, 1.0f));
            EXPECT_EQ(battery.part.electric_a.p_capacity, c.p_capacity);
        }
        // Binding again overwrites the port's charge with the spawn charge. In the not-a-number
        // row the charge was read as 0 and the spawn charge as 1, so the port goes from 0 to 1.
        battery.part.bind_ports();
        EXPECT_EQ(battery.part.electric_a.p_charge, c.spawn_charge);
    }
}

// The record carries both numbers, spawn charge 0.5 and actual charge 0.8125. Reading it before
// bind_ports leaves 0.5 on the port; reading it after leaves 0.8125.
TEST(ElectricComponent, LoadedStateRestoresTheChargeAfterTheSpawnCharge)
{
    // The loader's order: configuration, bind_ports (spawn charge), then the saved state.
    electric_part saved(e_electric_kind::battery);
    saved.part.spawn_charge = 0.5f;
    saved.part.electric_a.p_charge = 0.8125f;
    const vx_array<std::uint8_t> bytes = electric_record_write(e_archive_mode::binary, saved.part);

    electric_part loaded(e_electric_kind::battery);
    {
        vx_archive archive(e_archive_mode::binary, false);
        ASSERT_TRUE(archive.load_input(bytes));
        // The same flags as the helpers use, so this first read already brings in the saved
        // charge; the bind that follows then replaces it.
        archive.serialise_child(archive.root(), "c",
                                [&](vx_xml_node* element)
                                { loaded.part.serialise(1u | 4u, archive, element); });
    }
    loaded.part.bind_ports();
    EXPECT_EQ(loaded.part.electric_a.p_charge, 0.5f) << "a new vehicle starts at its spawn charge";
    const vx_array<std::uint8_t> state = electric_record_write(e_archive_mode::binary, saved.part);
    // Must follow bind_ports. Swapped, the bind would put the charge back to 0.5 and a saved
    // vehicle would lose its real battery level.
    ASSERT_TRUE(electric_record_read(e_archive_mode::binary, state, loaded.part));
    EXPECT_EQ(loaded.part.electric_a.p_charge, 0.8125f);
    EXPECT_EQ(loaded.part.electric_a.p_capacity, 100.0f);
}

// All kinds get a definition with capacity 100, yet only the battery shows it. Generator, solar
// panel and diode hold small amounts of 0.1 or 0.01, and the other kinds hold nothing.
TEST(ElectricComponent, PortsTakeTheirChargeAndStorageByKind)
{
    struct kind_case
    {
        e_electric_kind kind;
        bool storage;
        float capacity_a;
        float capacity_b;
    };
    const kind_case cases[] = {
        {e_electric_kind::motor, false, 0.0f, 0.0f},    {e_electric_kind::generator, true, 0.1f, 0.0f},
        {e_electric_kind::battery, true, 100.0f, 0.0f}, {e_electric_kind::circuit_breaker, false, 0.0f, 0.0f},
        {e_electric_kind::relay, false, 0.0f, 0.0f},    {e_electric_kind::solar_panel, true, 0.01f, 0.0f},
        {e_electric_kind::diode, true, 0.01f, 0.01f},
    };
    for (const kind_case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.kind));
        electric_part part(c.kind);
        EXPECT_EQ(part.part.electric_a.is_source, c.storage);
        // The source flag follows the kind for both ports alike, even where the second port has no
        // capacity, as on a battery.
        EXPECT_EQ(part.part.electric_b.is_source, c.storage);
        EXPECT_FLOAT_EQ(part.part.electric_a.p_capacity, c.capacity_a);
        EXPECT_FLOAT_EQ(part.part.electric_b.p_capacity, c.capacity_b);
        // The slot counts do not vary with the kind: two electric and one torque, even for parts
        // that store nothing.
        EXPECT_EQ(part.part.get_electric_slot_count(), 2u);
        EXPECT_EQ(part.part.get_torque_slot_count(), 1u);
        EXPECT_EQ(part.part.electric_a.owner, &part.part);
    }
}

// While a battery is pooled, p_charge alone understates its level, because part of its charge sits
// in the network. The level adds both shares and divides by the capacity, and the script value
// must agree with it.
TEST(ElectricComponent, BatteryLevelIsTheTrueChargePooledOrNot)
{
    struct level_case
    {
        const char* name;
        float capacity;
        float p_charge;
        bool pooled;
        float published;
        float level;
    };
    // First row: 0.45 of 100 is 45 in the battery, and its pool share of 10 at level 0.5 is 5, so
    // 50 of 100 gives 0.5. With capacity 5 the whole charge is pooled, so p_charge is 0 and the
    // level is the published 0.3. Pushed above capacity, 95 plus 15 makes 110 of 100, which is cut
    // to 1. Capacity 0 must give 0 and not a division by zero.
    const level_case cases[] = {
        // Pooled: min(c, 10) of the charge is in the pool this tick.
        {"capacity 100 pooled", 100.0f, 0.45f, true, 0.5f, 0.5f},
        {"capacity 100 alone", 100.0f, 0.9f, false, 0.0f, 0.9f},
        {"capacity 10 pooled", 10.0f, 0.0f, true, 0.7f, 0.7f},
        {"capacity 10 alone", 10.0f, 0.7f, false, 0.0f, 0.7f},
        {"capacity 5 pooled", 5.0f, 0.0f, true, 0.3f, 0.3f},
        {"capacity 5 alone", 5.0f, 0.3f, false, 0.0f, 0.3f},
        {"pushed above capacity reads full", 100.0f, 0.95f, true, 1.5f, 1.0f},
        {"no capacity", 0.0f, 0.6f, false, 0.0f, 0.0f},
    };
    for (const level_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        electric_part battery(e_electric_kind::battery, c.capacity);
        // The second value stays 0 in all rows, so a pooled level above p_charge can only come
        // from the port's published fraction and not from the store.
        c_vehicle_charge_store store{10.0f, 0.0f};
        c_vehicle_link_network network;
        // Rows marked alone leave the port out of the network, and the level is then just
        // p_charge.
        if (c.pooled)
        {
            network.add_slot(&battery.part.electric_a);
            network.store = &store;
        }
        battery.part.electric_a.p_charge = c.p_charge;
        battery.part.electric_a.charge_fraction = c.published;
        EXPECT_FLOAT_EQ(battery.part.battery_level(), c.level);

        // The deleter closes the Lua state on each way out of the loop body, including the early
        // return of a failed ASSERT.
        std::unique_ptr<lua_State, decltype(&lua_close)> owner(luaL_newstate(), &lua_close);
        lua_State* state = owner.get();
        ASSERT_NE(state, nullptr);
        lua_newtable(state);
        // The lookup goes through the returned index, so it does not depend on what the call
        // leaves on top of the stack.
        const int table = battery.part.push_lua_data(state, -1);
        lua_getfield(state, table, "charge");
        EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(state, -1)), c.level);
    }
    // Other kinds report no charge.
    electric_part generator(e_electric_kind::generator);
    // A full charge is set on purpose: the 0 reported below then shows that the kind decides, not
    // an empty port.
    generator.part.electric_a.p_charge = 1.0f;
    std::unique_ptr<lua_State, decltype(&lua_close)> owner(luaL_newstate(), &lua_close);
    lua_newtable(owner.get());
    const int table = generator.part.push_lua_data(owner.get(), -1);
    lua_getfield(owner.get(), table, "charge");
    // lua_tonumber also gives 0 for nil, so this holds whether the field is present as 0 or
    // absent.
    EXPECT_EQ(lua_tonumber(owner.get(), -1), 0.0);
}

// Finite levels are clamped to 0..1 and accepted. NaN, infinity and parts that aren't batteries
// are refused with false, and the stored charge is left as it was.
TEST(ElectricComponent, BatteryLevelEventTakesFiniteLevelsOnBatteriesOnly)
{
    electric_part battery(e_electric_kind::battery);
    EXPECT_TRUE(battery.part.set_battery_level(0.25f));
    EXPECT_EQ(battery.part.electric_a.p_charge, 0.25f);
    EXPECT_TRUE(battery.part.set_battery_level(4.0f));
    EXPECT_EQ(battery.part.electric_a.p_charge, 1.0f);
    EXPECT_TRUE(battery.part.set_battery_level(-1.0f));
    EXPECT_EQ(battery.part.electric_a.p_charge, 0.0f);
    EXPECT_FALSE(battery.part.set_battery_level(std::numeric_limits<float>::quiet_NaN()));
    // Infinity is refused and not clamped like 4.0; otherwise the charge would jump from 0 to 1
    // here.
    EXPECT_FALSE(battery.part.set_battery_level(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(battery.part.electric_a.p_charge, 0.0f);
    electric_part motor(e_electric_kind::motor);
    EXPECT_FALSE(motor.part.set_battery_level(0.5f));
    EXPECT_EQ(motor.part.electric_a.p_charge, 0.0f);
}

// The press state true means closed, with the two ports linked to each other; false means open,
// with no link. A press counts on the change from released to held, so how long the button is held
// does not matter.
TEST(ElectricComponent, BreakerTogglesOncePerPressAndOpensOnAPulse)
{
    electric_part breaker(e_electric_kind::circuit_breaker);
    breaker.part.default_state = true;
    // Takes the starting press state from default_state, which is why the breaker counts as closed
    // before its first tick.
    breaker.part.apply_loaded_state();
    EXPECT_TRUE(breaker.part.get_press_state());
    EXPECT_TRUE(breaker.part.accepts_press());
    recording_vehicle_services services;
    const auto tick = [&]
    {
        c_vehicle_tick_context context = services.context();
        breaker.part.simulate_tick(context);
    };
    tick();
    // The link is made in both directions, and the tests read it after a tick, which brings it in
    // line with the press state.
    EXPECT_EQ(breaker.part.electric_a.linked_port, &breaker.part.electric_b);
    EXPECT_EQ(breaker.part.electric_b.linked_port, &breaker.part.electric_a);

    breaker.part.press(true, {});
    tick();
    EXPECT_FALSE(breaker.part.get_press_state());
    EXPECT_EQ(breaker.part.electric_a.linked_port, nullptr);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_FALSE(breaker.part.get_press_state()) << "a held button toggles once";
    breaker.part.press(false, {});
    // The release gets a tick of its own so that the breaker sees the button up before the next
    // press.
    tick();
    breaker.part.press(true, {});
    tick();
    EXPECT_TRUE(breaker.part.get_press_state()) << "pressed again after a release";

    // A pulse opens it although the button is still held, and it stays open.
    breaker.part.add_port_counters(50);
    // The pulse opens the press state at once, before any tick; the tick that follows is when the
    // missing link is checked.
    EXPECT_EQ(breaker.part.electric_a.emp, 50u);
    EXPECT_FALSE(breaker.part.get_press_state());
    // The button is still held from the last press. If a held button counted again here, the
    // breaker would close right after the pulse.
    tick();
    EXPECT_FALSE(breaker.part.get_press_state());
    EXPECT_EQ(breaker.part.electric_a.linked_port, nullptr);

    // Damaged, it keeps its joins whatever is pressed.
    breaker.part.press(false, {});
    tick();
    breaker.part.press(true, {});
    tick();
    EXPECT_TRUE(breaker.part.get_press_state());
    // Damage is set while the breaker is closed. The release and press that follow would open a
    // sound breaker, so a state that is still true shows the press was ignored.
    breaker.part.set_damage(3);
    breaker.part.press(false, {});
    tick();
    breaker.part.press(true, {});
    tick();
    EXPECT_TRUE(breaker.part.get_press_state());
    EXPECT_EQ(breaker.part.electric_a.linked_port, &breaker.part.electric_b);

    electric_part motor(e_electric_kind::motor);
    EXPECT_FALSE(motor.part.accepts_press());
    // Refusing presses does not shield a part from pulses: the counter reaches a motor's ports
    // too, here the second one.
    motor.part.add_port_counters(50);
    EXPECT_EQ(motor.part.electric_b.emp, 50u);
}

// Detail 0 gives the bare name, 1 adds a line with the switch state, and 2 adds the On/Off input
// with its value. A relay takes the state from its on/off input, and a battery has no such line
// even at detail 1.
TEST(ElectricComponent, HoverTextShowsTheSwitchStateByDetail)
{
    electric_part relay(e_electric_kind::relay);
    relay.part.input_on_off.value = true;
    const vehicle_game_settings settings;
    const std::string name = relay.part.get_display_name().c_str();
    EXPECT_EQ(std::string(relay.part.format_value(0.0f, 0, settings).c_str()), name);
    EXPECT_EQ(std::string(relay.part.format_value(0.0f, 1, settings).c_str()), name + "\n<2>On");
    relay.part.input_on_off.value = false;
    EXPECT_EQ(std::string(relay.part.format_value(0.0f, 1, settings).c_str()), name + "\n<3>Off");
    const std::string detailed = relay.part.format_value(0.0f, 2, settings).c_str();
    // At this detail only fragments are searched for, so the layout around them may change without
    // breaking the test.
    EXPECT_NE(detailed.find("On/Off"), std::string::npos) << detailed;
    EXPECT_NE(detailed.find("False"), std::string::npos) << detailed;
    electric_part battery(e_electric_kind::battery);
    EXPECT_EQ(std::string(battery.part.format_value(0.0f, 1, settings).c_str()),
              std::string(battery.part.get_display_name().c_str()));
}

// Two damage calls and two post_tick calls must still add up to one event; without that guard a
// damaged battery would report again each tick.
TEST(ElectricComponent, DamagedBatteryRaisesOneEventAndLeavesThePool)
{
    electric_part battery(e_electric_kind::battery);
    recording_vehicle_services services;
    services.settings.vehicle_damage = true;
    battery.part.set_damage(1);
    battery.part.set_damage(2);
    c_vehicle_tick_context context = services.context();
    context.settings.vehicle_damage = true;
    battery.part.simulate_tick(context);
    // With capacity 0 the battery no longer adds anything to a network's pool, and its charge is
    // dropped with it.
    EXPECT_EQ(battery.part.electric_a.p_capacity, 0.0f);
    EXPECT_EQ(battery.part.electric_a.p_charge, 0.0f);
    battery.part.post_tick(context);
    battery.part.post_tick(context);
    EXPECT_EQ(services.component_events.size(), 1u);
    // Repaired, it gets its capacity back and starts empty.
    battery.part.set_damage(0);
    // The tick, not the set_damage call, is followed by the capacity check. The old charge is not
    // remembered, so damaging and repairing a battery can't be used to keep or gain charge.
    battery.part.simulate_tick(context);
    EXPECT_EQ(battery.part.electric_a.p_capacity, 100.0f);
    EXPECT_EQ(battery.part.electric_a.p_charge, 0.0f);

    electric_part motor(e_electric_kind::motor);
    motor.part.set_damage(1);
    // The same context and services are reused, so the event count stays at 1 only if the motor
    // adds none.
    motor.part.post_tick(context);
    EXPECT_EQ(services.component_events.size(), 1u) << "only batteries raise the event";
}

// ---- heater -----------------------------------------------------------------------------------

c_component_definition heater_test_definition()
{
    component_definition_builder builder(39);
    builder.file_name("heater_test")
        .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off, 0, "On")
        .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric, 1, "Electric");
    return builder.take();
}

// A heater alone on a network with its own store. The members point at each other, so a rig must
// not be copied or moved after construction.
struct heater_rig
{
    explicit heater_rig(const vx_vec3i& voxel = {8, 0, 0}) : definition(heater_test_definition())
    {
        // Set before the calls below because they derive flicker_phase from the position; assigned
        // afterwards, the phase would still belong to the old voxel.
        part.voxel_position = voxel;
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        network.add_slot(&part.electric);
        network.store = &store;
    }
    // One tick at the published level with a full store unless told otherwise.
    void tick(float level = 1.0f)
    {
        // Refilled on each call, so the heater's own use never drains the network over a long run.
        // A level of 0.5 gives 5 of 10 in the store and 0.5 published on the port, which keeps the
        // two in step.
        store = {10.0f, 10.0f * level};
        part.electric.charge_fraction = level;
        c_vehicle_tick_context context = services.context();
        part.simulate_tick(context);
    }
    // The services keep only weak references, so this returns null when no source was opened or
    // the heater has let go of the last one. The raw pointer is good only while the heater still
    // holds the source.
    [[nodiscard]] recorded_heat_source* source() const
    {
        if (services.heat_sources.empty())
            return nullptr;
        return static_cast<recorded_heat_source*>(services.heat_sources.back().lock().get());
    }

    c_component_definition definition;
    c_scene_vehicle_component_heater part;
    recording_vehicle_services services;
    c_vehicle_charge_store store;
    c_vehicle_link_network network;
};

// The heat climbs by 1/300 a tick towards the share of power served, so 300 ticks reach 1 and a
// half-full network stops at 0.5. Infinite batteries count as full service even at level 0. Two
// ticks give about 0.0067, too little for a source.
TEST(HeaterComponent, HeatsToTheServedShareAndHoldsOneSource)
{
    struct heat_case
    {
        const char* name;
        bool infinite;
        float level;
        int ticks;
        float heat;
        bool source;
    };
    const heat_case cases[] = {
        {"empty network stays cold", false, 0.0f, 2000, 0.0f, false},
        {"infinite batteries heat fully", true, 0.0f, 300, 1.0f, true},
        {"full network heats fully in 5 s", false, 1.0f, 300, 1.0f, true},
        {"half network heats to half", false, 0.5f, 600, 0.5f, true},
        {"two ticks stay below the threshold", false, 1.0f, 2, 2.0f / 300.0f, false},
    };
    for (const heat_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        heater_rig rig;
        rig.part.input_on_off.value = true;
        rig.services.settings.infinite_batteries = c.infinite;
        for (int i = 0; i < c.ticks; ++i)
            rig.tick(c.level);
        // The tolerance covers rounding summed over hundreds of small float steps.
        EXPECT_NEAR(rig.part.heat_factor, c.heat, 1e-4f);
        EXPECT_EQ(rig.part.holds_heat_source(), c.source);
        // The list keeps an entry after its source has expired, so a heater that dropped and
        // reopened its source would show up here as a second entry.
        EXPECT_LE(rig.services.heat_sources.size(), 1u) << "at most one source per heater";
        if (c.source)
        {
            ASSERT_NE(rig.source(), nullptr);
            EXPECT_EQ(rig.source()->kind, 0);
            EXPECT_EQ(rig.source()->radius, 10.0f);
            // Compared exactly: the source must be updated with the heat on the same tick, not one
            // tick late.
            EXPECT_EQ(rig.source()->intensity, rig.part.heat_factor);
        }
    }
}

// Cooling to the release point is far slower than heating: 1189 ticks against the 300 that full
// heating takes.
TEST(HeaterComponent, SwitchedOffFromFullReleasesItsSourceOnTick1189)
{
    heater_rig rig;
    rig.part.input_on_off.value = true;
    for (int i = 0; i < 400; ++i)
        rig.tick();
    ASSERT_NEAR(rig.part.heat_factor, 1.0f, 1e-5f);
    // Removes the rounding left from heating up. The test expects an exact tick, and a tiny offset
    // at the start could move the release by one.
    rig.part.heat_factor = 1.0f;
    rig.part.input_on_off.value = false;
    int released_on = 0;
    // Stops at the first tick without a source. The limit of 1300 ends the loop if the source is
    // never released, and released_on then stays 0.
    for (int t = 1; t <= 1300 && released_on == 0; ++t)
    {
        rig.tick();
        if (!rig.part.holds_heat_source())
            released_on = t;
    }
    EXPECT_EQ(released_on, 1189);
    EXPECT_TRUE(rig.services.heat_sources.back().expired()) << "the heater let go of its record";
    EXPECT_FALSE(rig.part.is_on);

    // Destroying a warm heater lets go too.
    c_component_definition definition = heater_test_definition();
    recording_vehicle_services services;
    // Lets this heater warm up although it is joined to no network.
    services.settings.infinite_batteries = true;
    auto warm = std::make_unique<c_scene_vehicle_component_heater>();
    warm->set_definition(&definition);
    warm->bind_ports();
    warm->register_ports();
    warm->input_on_off.value = true;
    // Ten ticks bring the heat to about 0.033, enough to open a source.
    for (int i = 0; i < 10; ++i)
    {
        c_vehicle_tick_context context = services.context();
        warm->simulate_tick(context);
    }
    ASSERT_EQ(services.heat_sources.size(), 1u);
    EXPECT_FALSE(services.heat_sources.back().expired());
    warm.reset();
    // The weak reference expires only when the last owner is gone, so this shows that the
    // destroyed heater was the sole one.
    EXPECT_TRUE(services.heat_sources.back().expired());
}

TEST(HeaterComponent, DamageFlickersOrStopsTheHeater)
{
    // Voxel (8, 0, 0) has flicker phase 0: works ticks 1-5 of every 11.
    heater_rig light;
    // Fatal, because the expected pattern below is valid only for phase 0; another phase would
    // shift it.
    ASSERT_EQ(light.part.flicker_phase, 0u);
    light.part.input_on_off.value = true;
    light.part.set_damage(1);
    std::string pattern;
    for (int t = 1; t <= 22; ++t)
    {
        light.tick();
        pattern.push_back(light.part.is_on ? '1' : '0');
    }
    // Two full cycles of 11 ticks, each 5 on and 6 off, so the repeat is checked as well as the
    // first cycle.
    EXPECT_EQ(pattern, "1111100000011111000000");

    heater_rig heavy;
    heavy.part.input_on_off.value = true;
    heavy.part.set_damage(2);
    for (int t = 0; t < 50; ++t)
        heavy.tick();
    EXPECT_FALSE(heavy.part.is_on);
    // Exactly 0: at damage 2 the heater gets no working ticks at all, so no heat ever builds up.
    EXPECT_EQ(heavy.part.heat_factor, 0.0f);
}

// Negative coordinates are the point of this test. A signed remainder in C++ can be negative,
// which would fall outside the 11-tick cycle; each phase listed here lies between 0 and 10.
TEST(HeaterComponent, FlickerPhaseUsesUnsignedArithmetic)
{
    struct phase_case
    {
        vx_vec3i voxel;
        std::uint32_t phase;
    };
    const phase_case cases[] = {
        {{8, 0, 0}, 0u}, {{0, 0, 0}, 4u}, {{-1, -1, -1}, 3u}, {{-5000, 0, 0}, 0u}, {{-100000, -3, 7}, 8u},
    };
    for (const phase_case& c : cases)
    {
        SCOPED_TRACE(c.voxel.x);
        EXPECT_EQ(component_flicker_phase(c.voxel), c.phase);
        heater_rig rig(c.voxel);
        // The free function and the phase stored in a placed heater must agree, so both are
        // checked for each voxel.
        EXPECT_EQ(rig.part.flicker_phase, c.phase);
    }
}

TEST(HeaterComponent, RecordRoundTripsAndReadsSafely)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        heater_rig written;
        written.part.heat_factor = 0.625f;
        written.part.is_on = true;
        written.part.damage_counter = 9;
        written.part.electric.emp = 4;
        written.part.input_on_off.value = true;
        const vx_array<std::uint8_t> bytes = electric_record_write(mode, written.part);
        heater_rig read;
        ASSERT_TRUE(electric_record_read(mode, bytes, read.part));
        EXPECT_EQ(read.part.heat_factor, 0.625f);
        EXPECT_TRUE(read.part.is_on);
        EXPECT_EQ(read.part.damage_counter, 9u);
        EXPECT_EQ(read.part.electric.emp, 4u);
        EXPECT_TRUE(read.part.input_on_off.value);
    }
    // Infinity reads as 0 like nan, not as full heat, while the finite 9 further down is clamped
    // to 1. A damaged record therefore can't start a heater hot through a value that isn't finite.
    for (const char* value : {"nan", "inf", "-3"})
    {
        heater_rig read;
        const std::string text = std::string("<c heat_factor=\"") + value + "\"/>";
        ASSERT_TRUE(electric_record_read(e_archive_mode::xml, component_test::bytes_of(text), read.part));
        EXPECT_EQ(read.part.heat_factor, 0.0f) << value;
    }
    heater_rig hot;
    ASSERT_TRUE(electric_record_read(e_archive_mode::xml, component_test::bytes_of(R"(<c heat_factor="9"/>)"),
                                     hot.part));
    EXPECT_EQ(hot.part.heat_factor, 1.0f);
}

// The rig's electric port is already in a network, yet the heater still reports it as not
// connected: the errors go by the editor_connected counts and not by the live network.
TEST(HeaterComponent, ErrorsFollowConnections)
{
    heater_rig rig;
    EXPECT_TRUE(rig.part.has_error());
    // The whole text is compared, so the order of the messages and the lack of a trailing newline
    // matter too.
    EXPECT_EQ(std::string(rig.part.error_lines().c_str()), "Electric not connected\nMissing On/Off");
    rig.part.electric.editor_connected = 1;
    rig.part.input_on_off.editor_connected = 1;
    EXPECT_FALSE(rig.part.has_error());
    electric_part motor(e_electric_kind::motor);
    EXPECT_EQ(std::string(motor.part.error_lines().c_str()), "Electric not connected\nInput not connected");
}

} // namespace
