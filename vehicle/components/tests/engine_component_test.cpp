#include "vehicle/components/c_audio_setup.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{

constexpr std::uint32_t engine_record_configuration = 1;
constexpr std::uint32_t engine_record_runtime = 4;

// The engine's ten nodes in the order of its port table, and two sounds.
c_component_definition engine_test_definition()
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(5);
    builder.file_name("engine_test")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Throttle")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Starter")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "RPS")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Temperature")
        .logic_node({0, 0, 0}, m::input, t::power, 0, "Shaft");
    for (const char* label : {"Fuel", "Air", "Coolant in", "Coolant out", "Exhaust 1", "Exhaust 2"})
        builder.logic_node({0, 0, 0}, m::input, t::fluid, 0, label);
    builder.logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric");
    c_component_definition definition = builder.take();
    definition.engine_max_force = 1000.0f;
    definition.electric_magnitude = 1.0f;
    for (const char* name : {"engine", "starter"})
    {
        sfx_data& entry = definition.sfx_datas.emplace_back();
        entry.name = vx_string(name);
        entry.layers.emplace_back();
    }
    return definition;
}

// An engine with real fluid and electric networks; `tick` stands in for the vehicle's network
// step by granting every port the flow of its direction before the engine's own steps.
class engine_test_rig
{
public:
    engine_test_rig()
    {
        engine.set_definition(&definition);
        engine.bind_ports();
        engine.register_ports();
        c_named_part_context parts;
        engine.bind_named_parts(parts);
        services.settings.engine_overheating = true;
        services.settings.vehicle_damage = true;
        electric_store.capacity = 1000.0f;
        electric_store.charge = 1000.0f;
        electric_network.store = &electric_store;
    }

    // Fuel, air and exhaust networks (diesel, air, empty) and the charged electric network.
    void connect_all()
    {
        fuel.contents.vol(e_fluid_type::diesel) = 0.5f;
        fuel.contents.recompute_total();
        fuel.add_slot(&engine.fuel_port);
        air.contents.vol(e_fluid_type::air) = 0.5f;
        air.contents.recompute_total();
        air.add_slot(&engine.air_port);
        exhaust.add_slot(&engine.exhaust_port_1);
        connect_electric();
    }
    void connect_electric()
    {
        electric_network.add_slot(&engine.electric);
        engine.electric.charge_fraction = 1.0f;
    }

    void tick(std::uint32_t count = 1)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            for (c_vehicle_fluid_slot* port : {&engine.fuel_port, &engine.air_port})
                port->flow = port->network != nullptr ? 1.0f : 0.0f;
            engine.exhaust_port_1.flow = engine.exhaust_port_1.network != nullptr ? -1.0f : 0.0f;
            if (hold_network_speed)
                engine.torque.flow = network_speed;
            c_vehicle_tick_context context = services.context();
            context.game_tick = game_tick++;
            context.settings = services.settings;
            engine.emit_point(context);
            engine.simulate_tick(context);
            engine.post_tick(context);
        }
    }

    c_component_definition definition = engine_test_definition();
    c_scene_vehicle_component_engine engine;
    recording_vehicle_services services;
    c_vehicle_fluid_network fuel;
    c_vehicle_fluid_network air;
    c_vehicle_fluid_network exhaust;
    c_vehicle_charge_store electric_store;
    c_vehicle_link_network electric_network;
    c_vehicle_torque_network torque_network;
    bool hold_network_speed = false;
    float network_speed = 0.0f;
    std::uint32_t game_tick = 1;
};

TEST(engine_component, starts_on_its_starter_and_runs_on_combustion)
{
    engine_test_rig rig;
    rig.connect_all();
    rig.engine.input_1_axis.value = 1.0f;
    rig.tick(50);
    EXPECT_EQ(rig.engine.rps, 0.0f) << "no fuel, air or exhaust is asked at standstill";
    EXPECT_EQ(rig.engine.throttle, 0.0f);

    // The starter alone pulls it toward 5 rps.
    rig.engine.input_1_axis.value = 0.0f;
    rig.engine.input_on_off.value = true;
    rig.tick(30);
    EXPECT_GT(rig.engine.rps, 4.5f);
    EXPECT_LT(rig.engine.rps, 5.0f);
    EXPECT_TRUE(rig.engine.starter_sound.is_sounding());
    EXPECT_LT(rig.electric_store.charge, 1000.0f);

    // Above 2 rps combustion takes over, up to the limiter.
    rig.engine.input_on_off.value = false;
    rig.engine.input_1_axis.value = 1.0f;
    rig.tick(400);
    EXPECT_GT(rig.engine.rps, 18.0f);
    EXPECT_LT(rig.engine.rps, rig.engine.rps_limit * 1.1f);
    EXPECT_LT(rig.fuel.contents.vol(e_fluid_type::diesel), 0.5f);
    EXPECT_GT(rig.exhaust.contents.vol(e_fluid_type::exhaust), 0.0f);
    EXPECT_FALSE(rig.engine.starter_sound.is_sounding());
    EXPECT_TRUE(rig.engine.running_sound.is_sounding());
}

TEST(engine_component, infinite_fuel_runs_without_fluid_ports)
{
    engine_test_rig rig;
    rig.services.settings.infinite_fuel = true;
    rig.engine.rps = 3.0f;
    rig.engine.input_1_axis.value = 1.0f;
    rig.tick(200);
    EXPECT_GT(rig.engine.rps, 15.0f);

    engine_test_rig dry;
    dry.engine.rps = 3.0f;
    dry.engine.input_1_axis.value = 1.0f;
    dry.tick(200);
    EXPECT_LT(dry.engine.rps, 3.0f) << "without fuel it coasts down";
}

struct engine_limiter_case
{
    float rps;
    std::uint32_t damage;
    bool cut;
};

TEST(engine_component, limiter_cuts_for_one_tick_and_later_when_damaged)
{
    const engine_limiter_case cases[] = {
        {19.9f, 0, false}, {20.1f, 0, true}, {20.1f, 1, false}, {24.9f, 1, false}, {25.1f, 1, true},
    };
    for (const engine_limiter_case& c : cases)
    {
        engine_test_rig rig;
        rig.services.settings.infinite_fuel = true;
        rig.services.settings.engine_overheating = false;
        rig.engine.damage = c.damage;
        rig.engine.rps = c.rps;
        rig.engine.input_1_axis.value = 1.0f;
        rig.tick();
        EXPECT_EQ(rig.engine.throttle, c.cut ? 0.0f : 1.0f) << c.rps << " damage " << c.damage;
    }
}

TEST(engine_component, interference_cuts_by_its_counter)
{
    EXPECT_FALSE(engine_emp_cuts(0));
    EXPECT_FALSE(engine_emp_cuts(25));
    EXPECT_TRUE(engine_emp_cuts(101));
    EXPECT_TRUE(engine_emp_cuts(301));
    engine_test_rig rig;
    rig.services.settings.infinite_fuel = true;
    rig.engine.rps = 10.0f;
    rig.engine.input_1_axis.value = 1.0f;
    rig.engine.electric.emp = 101;
    rig.tick();
    EXPECT_EQ(rig.engine.throttle, 0.0f);
}

TEST(engine_component, jacket_and_ambient_exchange_heat)
{
    engine_test_rig rig;
    rig.engine.temp = 100.0f;
    rig.tick();
    EXPECT_NEAR(rig.engine.temp, 60.0f, 0.05f);
    EXPECT_FLOAT_EQ(rig.engine.coolant.temp, 60.0f);

    // No coolant: held at 8 rps it settles near ambient + 7.5 x 8.
    engine_test_rig dry;
    dry.engine.coolant.init();
    dry.services.temperature = 20.0f;
    for (int i = 0; i < 12000; ++i)
    {
        dry.engine.rps = 8.0f;
        dry.tick();
    }
    EXPECT_NEAR(dry.engine.temp, 20.0f + 7.5f * 8.0f, 1.0f);
}

TEST(engine_component, overheating_damages_and_sets_fire)
{
    engine_test_rig rig;
    rig.engine.coolant.init();
    rig.engine.temp = 400.0f;
    rig.tick();
    EXPECT_EQ(rig.engine.damage, 1u);
    ASSERT_EQ(rig.services.component_events.size(), 1u) << "first damage lists the engine";
    EXPECT_EQ(rig.services.component_events.at(0).component, &rig.engine);
    rig.tick(299);
    EXPECT_EQ(rig.engine.damage, 1u);
    EXPECT_FALSE(rig.engine.fire);
    rig.tick();
    EXPECT_EQ(rig.engine.damage, 2u);
    EXPECT_TRUE(rig.engine.fire);
    ASSERT_EQ(rig.services.particles.size(), 1u);
    EXPECT_EQ(rig.services.particles.at(0).kind, 14);
    rig.tick(10);
    EXPECT_EQ(rig.services.particles.size(), 1u) << "one explosion only";
    rig.engine.set_damage(0);
    EXPECT_FALSE(rig.engine.fire);

    // Either setting off: hot without harm.
    engine_test_rig safe;
    safe.services.settings.engine_overheating = false;
    safe.engine.temp = 400.0f;
    safe.tick(10);
    EXPECT_EQ(safe.engine.damage, 0u);
    EXPECT_TRUE(safe.services.component_events.empty());
}

struct engine_alarm_case
{
    float diesel;
    float water;
    bool fires;
};

TEST(engine_component, coolant_alarm_judges_volumes)
{
    const engine_alarm_case cases[] = {
        {10.0f, 10.0f, true},
        {0.0f, 20.0f, false},
        {3.0f, 17.0f, false},
        {0.0f, 0.0f, false},
    };
    for (const engine_alarm_case& c : cases)
    {
        engine_test_rig rig;
        rig.engine.coolant.init();
        rig.engine.coolant.vol(e_fluid_type::diesel) = c.diesel;
        rig.engine.coolant.vol(e_fluid_type::fresh_water) = c.water;
        rig.engine.coolant.recompute_total();
        rig.engine.coolant.temp = 220.0f;
        c_vehicle_tick_context context = rig.services.context();
        rig.engine.post_tick(context);
        rig.engine.post_tick(context);
        EXPECT_EQ(rig.services.component_events.size(), c.fires ? 1u : 0u) << c.diesel << " " << c.water;
        if (!c.fires)
            continue;
        // Re-armed below 200.
        rig.engine.coolant.temp = 190.0f;
        rig.engine.post_tick(context);
        rig.engine.coolant.temp = 220.0f;
        rig.engine.post_tick(context);
        EXPECT_EQ(rig.services.component_events.size(), 2u);
        // Suppressed events are dropped.
        context.suppress_events = true;
        rig.engine.coolant_alarm = false;
        rig.engine.post_tick(context);
        EXPECT_EQ(rig.services.component_events.size(), 2u);
    }
}

TEST(engine_component, a_shaft_driven_backwards_stays_finite)
{
    engine_test_rig rig;
    rig.connect_all();
    rig.torque_network.add_slot(&rig.engine.torque);
    rig.hold_network_speed = true;
    rig.network_speed = -5.0f / 3.0f;
    rig.engine.input_1_axis.value = 1.0f;
    rig.engine.input_on_off.value = true;
    rig.tick(20);
    for (float value : {rig.engine.rps, rig.engine.temp, rig.engine.throttle, rig.engine.output_rps.value,
                        rig.engine.torque.demand, rig.engine.fuel_port.demand, rig.engine.air_port.demand,
                        rig.fuel.contents.vol_total, rig.exhaust.contents.vol_total})
        EXPECT_TRUE(std::isfinite(value));
}

TEST(engine_component, sonar_and_sound_points)
{
    engine_test_rig rig;
    rig.services.settings.infinite_fuel = true;
    rig.engine.rps = 10.0f;
    rig.tick();
    ASSERT_EQ(rig.services.emitted_noise.size(), 1u);
    EXPECT_FLOAT_EQ(rig.services.emitted_noise.at(0).loudness, 1000.0f * 10.0f / 10000.0f);
    EXPECT_EQ(rig.services.noise_sources.size(), 1u) << "the running sound while the layers take points";
    rig.services.accepting_noise = false;
    rig.tick();
    EXPECT_EQ(rig.services.emitted_noise.size(), 2u);
    EXPECT_EQ(rig.services.noise_sources.size(), 1u);
}

TEST(engine_component, errors_follow_connections)
{
    engine_test_rig rig;
    EXPECT_TRUE(rig.engine.has_error());
    EXPECT_EQ(rig.engine.error_lines().view(), "Electric not connected\nMissing On/Off\nMissing Number");
    rig.engine.on_connection_changed({0, 0, 0}, static_cast<std::int32_t>(e_logic_node_type::electric), 1);
    rig.engine.on_connection_changed({0, 0, 0}, static_cast<std::int32_t>(e_logic_node_type::on_off), 1);
    EXPECT_EQ(rig.engine.error_lines().view(), "Missing Number");
    rig.engine.on_connection_changed({0, 0, 0}, static_cast<std::int32_t>(e_logic_node_type::number), 1);
    EXPECT_FALSE(rig.engine.has_error());
    rig.engine.on_connection_changed({0, 0, 0}, static_cast<std::int32_t>(e_logic_node_type::electric), 0);
    EXPECT_EQ(rig.engine.error_lines().view(), "Electric not connected");
}

vx_array<std::uint8_t> engine_test_write(e_archive_mode mode, c_scene_vehicle_component_engine& engine)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c",
        [&](vx_xml_node* element)
        { engine.serialise(engine_record_configuration | engine_record_runtime, archive, element); },
        false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

bool engine_test_read(e_archive_mode mode, const vx_array<std::uint8_t>& input,
                      c_scene_vehicle_component_engine& engine)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(
        archive.root(), "c",
        [&](vx_xml_node* element)
        { engine.serialise(engine_record_configuration | engine_record_runtime, archive, element); });
    return !archive.overrun();
}

vx_array<std::uint8_t> engine_test_bytes(const std::string& text)
{
    return component_test::bytes_of(text);
}

TEST(engine_component, record_round_trips_and_reads_safely)
{
    c_component_definition definition = engine_test_definition();
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        c_scene_vehicle_component_engine written;
        written.set_definition(&definition);
        written.bind_ports();
        written.register_ports();
        written.max_force_scale = 0.0f;
        written.rps_limit = 42.0f;
        written.rps = 17.5f;
        written.temp = 88.0f;
        written.fire = true;
        written.input_1_axis.value = 0.75f;
        const vx_array<std::uint8_t> bytes = engine_test_write(mode, written);
        if (mode == e_archive_mode::xml)
        {
            const std::string text = component_test::text_of(bytes);
            EXPECT_NE(text.find("max_force_scale=\"0"), std::string::npos) << text;
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        }
        c_scene_vehicle_component_engine read;
        read.set_definition(&definition);
        read.bind_ports();
        ASSERT_TRUE(engine_test_read(mode, bytes, read));
        EXPECT_EQ(read.max_force_scale, 0.0f);
        EXPECT_EQ(read.rps_limit, 42.0f);
        EXPECT_EQ(read.rps, 17.5f);
        EXPECT_EQ(read.temp, 88.0f);
        EXPECT_TRUE(read.fire);
        EXPECT_EQ(read.input_1_axis.value, 0.75f);
    }

    // 1 is written too, so the key is never absent from our files.
    c_scene_vehicle_component_engine full;
    full.set_definition(&definition);
    full.bind_ports();
    full.register_ports();
    EXPECT_NE(
        component_test::text_of(engine_test_write(e_archive_mode::xml, full)).find("max_force_scale=\"1"),
        std::string::npos);

    struct hostile_case
    {
        const char* attributes;
        float max_force_scale;
        float rps_limit;
        float rps;
        float temp;
    };
    const hostile_case cases[] = {
        {"", 1.0f, 20.0f, 0.0f, 0.0f},
        {"max_force_scale=\"nan\" rps_limit=\"inf\" rps=\"nan\" temp=\"-inf\"", 1.0f, 20.0f, 0.0f, 0.0f},
        {"max_force_scale=\"7\" rps_limit=\"1\"", 1.0f, 5.0f, 0.0f, 0.0f},
        {"max_force_scale=\"-3\" rps_limit=\"900\"", 0.0f, 100.0f, 0.0f, 0.0f},
    };
    for (const hostile_case& c : cases)
    {
        c_scene_vehicle_component_engine read;
        read.set_definition(&definition);
        read.bind_ports();
        read.temp = 55.0f;
        ASSERT_TRUE(engine_test_read(e_archive_mode::xml,
                                     engine_test_bytes(std::string("<c ") + c.attributes + "/>"), read));
        EXPECT_EQ(read.max_force_scale, c.max_force_scale) << c.attributes;
        EXPECT_EQ(read.rps_limit, c.rps_limit) << c.attributes;
        EXPECT_EQ(read.rps, c.rps) << c.attributes;
        EXPECT_EQ(read.temp, c.temp) << c.attributes;
    }
}

TEST(engine_component, registers_binds_and_resets)
{
    engine_test_rig rig;
    c_vehicle_tick_lists lists;
    rig.engine.register_in_vehicle(lists);
    EXPECT_EQ(lists.pre_tick.size(), 1u);
    EXPECT_EQ(lists.simulate.size(), 1u);
    EXPECT_EQ(lists.post_tick.size(), 1u);
    EXPECT_EQ(rig.engine.coolant.vol_total, 20.0f);
    EXPECT_EQ(rig.engine.coolant.vol(e_fluid_type::fresh_water), 20.0f);
    EXPECT_EQ(rig.engine.slot_lists.logic.size(), 4u);
    EXPECT_EQ(rig.engine.slot_lists.fluid.size(), 6u);
    EXPECT_EQ(rig.engine.slot_lists.torque.size(), 1u);
    EXPECT_EQ(rig.engine.slot_lists.electric.size(), 1u);
    EXPECT_EQ(rig.engine.coolant_in_port.node->label.view(), "Coolant in");
    EXPECT_EQ(rig.engine.exhaust_port_1.node->label.view(), "Exhaust 1");
    EXPECT_TRUE(rig.engine.running_sound.is_bound());
    EXPECT_TRUE(rig.engine.starter_sound.is_bound());
    c_audio_setup audio;
    rig.engine.bind_sounds(audio);
    EXPECT_FALSE(rig.engine.sound_bank_name.is_empty());
    rig.engine.unbind_named_parts();
    EXPECT_FALSE(rig.engine.running_sound.is_bound());

    rig.engine.rps = 9.0f;
    rig.engine.temp = 99.0f;
    rig.engine.fire = true;
    rig.engine.reset_runtime();
    EXPECT_EQ(rig.engine.rps, 0.0f);
    EXPECT_EQ(rig.engine.temp, 20.0f);
    EXPECT_FALSE(rig.engine.fire);
}

} // namespace
