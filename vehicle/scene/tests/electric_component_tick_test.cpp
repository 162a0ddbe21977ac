// Electric parts on the vehicle's own electric network step: motors, generators, batteries,
// breakers, relays, solar panels and diodes over hand-made networks, each tick run as the
// vehicle runs it (pool, published level, component steps, shares back).

#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Gives every kind the same nodes, so a battery made here also has a throttle and a shaft. Parts
// differ only in `kind`, `capacity` and `mirror`.
c_component_definition electric_tick_definition(e_electric_kind kind, float capacity, std::uint8_t mirror = 0)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(31);
    builder.file_name("electric_tick")
        .mirror(mirror)
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Throttle")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Switch")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Value")
        .logic_node({0, 0, 0}, m::input, t::power, 0, "Shaft")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric A")
        .logic_node({0, 0, 0}, m::input, t::electric, 1, "Electric B");
    c_component_definition definition = builder.take();
    definition.mirror_flags = mirror;
    definition.electric_type = static_cast<std::int32_t>(kind);
    definition.electric_charge_capacity = capacity;
    definition.electric_magnitude = 1.0f;
    definition.force_emitter_max_force = 10.0f;
    definition.voxels.emplace_back();
    return definition;
}

// A vehicle's electric networks with parts on them, ticked the way the vehicle ticks them.
class electric_tick_rig
{
public:
    // The vehicle owns the networks. `nets` points at the network objects themselves, which stay
    // put when the owning array grows.
    explicit electric_tick_rig(std::uint32_t network_count)
    {
        for (std::uint32_t i = 0; i < network_count; ++i)
            nets.push_back(
                vehicle.networks.electric_networks.push_back(vx_make_owned<c_vehicle_link_network>()).get());
    }

    // A part of the kind with port a on network `a` and port b on network `b` (-1: none).
    c_scene_vehicle_component_electric& add(e_electric_kind kind, int a, int b = -1, float capacity = 100.0f,
                                            std::uint8_t mirror = 0)
    {
        // Definitions and parts are held by pointer because the part is given the definition's
        // address and the networks are given the addresses of ports inside the part. Neither may
        // move when a later call grows the vectors.
        auto& definition = *definitions.emplace_back(
            std::make_unique<c_component_definition>(electric_tick_definition(kind, capacity, mirror)));
        auto& part = *parts.emplace_back(std::make_unique<c_scene_vehicle_component_electric>());
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        if (a >= 0)
            nets[static_cast<std::size_t>(a)]->add_slot(&part.electric_a);
        if (b >= 0)
            nets[static_cast<std::size_t>(b)]->add_slot(&part.electric_b);
        return part;
    }

    // A plain consumer port on the network.
    c_vehicle_electric_slot& consumer(std::uint32_t network)
    {
        // This port belongs to no part, so no component step draws for it. It takes charge only
        // when a test calls draw_power on it.
        auto& port = *consumers.emplace_back(std::make_unique<c_vehicle_electric_slot>());
        nets[network]->add_slot(&port);
        return port;
    }

    // Pool and publish, then `during` (the component steps' time), then every part's step and the
    // shares back.
    template <typename F>
    void tick(F during)
    {
        // The order decides what `during` sees. Charge is pooled and the level published, the
        // parts step in the order they were added, and `during` runs after them. It therefore
        // reads stores that already include this tick's generation and losses, before
        // end_network_step shares the charge out.
        vehicle.step_networks();
        vehicle.finish_network_step();
        c_vehicle_tick_context context = services.context();
        context.vehicle_is_static = is_static;
        context.day_tick = day_tick;
        context.day_length = day_length;
        for (const auto& part : parts)
            part->simulate_tick(context);
        during();
        vehicle.end_network_step();
    }
    void tick()
    {
        tick([] {});
    }

    [[nodiscard]] float store_charge(std::uint32_t network) const
    {
        // -1 marks a network without a store, so it can't be mistaken for an empty store, which
        // gives 0.
        return nets[network]->store != nullptr ? nets[network]->store->charge : -1.0f;
    }

    // Members are destroyed last to first: the ports and parts go before the definitions they were
    // given, and the vehicle with its networks goes last. Keep this order when adding members.
    c_scene_vehicle vehicle{vx_mat4d()};
    recording_vehicle_services services;
    std::vector<c_vehicle_link_network*> nets;
    std::vector<std::unique_ptr<c_component_definition>> definitions;
    std::vector<std::unique_ptr<c_scene_vehicle_component_electric>> parts;
    std::vector<std::unique_ptr<c_vehicle_electric_slot>> consumers;
    bool is_static = false;
    std::int32_t day_tick = 0;
    std::int32_t day_length = 0;
};

// Each case runs one tick, and the expected speed is (start + push) x 0.995. From rest at full
// throttle that is (0 + 2) x 0.995 = 1.99; at throttle -0.5 from 15 it is (15 - 1) x 0.995 =
// 13.93. Without a push only the factor remains: 25 x 0.995 = 24.875.
TEST(ElectricTick, MotorsDriveTowardTheirTargetAndNeverBrake)
{
    struct motor_case
    {
        const char* name;
        bool infinite;
        // A full battery of capacity 100 shares the motor's network.
        bool battery;
        bool on_network;
        float throttle;
        float start_rps;
        float rps;
    };
    const motor_case cases[] = {
        {"infinite batteries: full push", true, false, true, 1.0f, 0.0f, 2.0f * 0.995f},
        {"full battery: full push", false, true, true, 1.0f, 0.0f, 2.0f * 0.995f},
        {"no network only slows", false, false, false, 1.0f, 10.0f, 10.0f * 0.995f},
        {"empty network only slows", false, false, true, 1.0f, 10.0f, 10.0f * 0.995f},
        {"throttle 0 never moves", true, false, true, 0.0f, 0.0f, 0.0f},
        {"reversed at +15: push -1", true, false, true, -0.5f, 15.0f, 14.0f * 0.995f},
        {"above +20 is not braked", true, false, true, 1.0f, 25.0f, 25.0f * 0.995f},
        {"throttle beyond 1 is clamped", true, false, true, 4.0f, 0.0f, 2.0f * 0.995f},
    };
    for (const motor_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        electric_tick_rig rig(1);
        rig.services.settings.infinite_batteries = c.infinite;
        if (c.battery)
            rig.add(e_electric_kind::battery, 0).electric_a.p_charge = 1.0f;
        auto& motor = rig.add(e_electric_kind::motor, c.on_network ? 0 : -1);
        motor.input_throttle.value = c.throttle;
        motor.rotations_per_second = c.start_rps;
        rig.tick();
        EXPECT_FLOAT_EQ(motor.rotations_per_second, c.rps);
    }

    // Held at throttle 0 for a while it stays still; at full throttle it nears +20.
    electric_tick_rig rig(1);
    rig.services.settings.infinite_batteries = true;
    auto& motor = rig.add(e_electric_kind::motor, 0);
    for (int i = 0; i < 100; ++i)
        rig.tick();
    EXPECT_EQ(motor.rotations_per_second, 0.0f);
    motor.input_throttle.value = 1.0f;
    for (int i = 0; i < 600; ++i)
        rig.tick();
    // The speed settles below the target because the slowdown follows the push: a motor pushed up
    // to 20 still ends its tick at 20 x 0.995 = 19.9.
    EXPECT_GT(motor.rotations_per_second, 15.0f);
    EXPECT_LT(motor.rotations_per_second, 20.0f);
}

TEST(ElectricTick, GeneratorsBrakeTheirShaftAndChargeTheirNetwork)
{
    // Off any network the generator still loads its shaft, which loses a quarter of its speed in
    // one tick: 1000 x 0.75 = 750.
    electric_tick_rig alone(1);
    auto& idle = alone.add(e_electric_kind::generator, -1);
    idle.rotations_per_second = 1000.0f;
    alone.tick();
    EXPECT_FLOAT_EQ(idle.rotations_per_second, 750.0f);

    electric_tick_rig rig(1);
    auto& battery = rig.add(e_electric_kind::battery, 0);
    battery.electric_a.p_charge = 0.5f;
    auto& generator = rig.add(e_electric_kind::generator, 0);
    generator.rotations_per_second = 56.0f;
    // g = 0.1, power = 1 x 10 x 0.1 x 56 x 0.1 = 5.6.
    float charge_during = 0.0f;
    // Read in the callback, before the store is shared out. The battery put in 10 x 0.5 = 5 units
    // and the generator added 5.6, so the store may stand at 10.6 for the rest of the tick.
    rig.tick([&] { charge_during = rig.store_charge(0); });
    EXPECT_FLOAT_EQ(charge_during, 5.0f + 5.6f);
    // The output is a rate per second while the store gains per tick: 5.6 x 60 = 336.
    EXPECT_FLOAT_EQ(generator.output_value.value, 5.6f * 60.0f);
    EXPECT_FLOAT_EQ(generator.rotations_per_second, 56.0f * 0.9f);
    // Only bounds are checked: some of the generated charge must reach the battery, and its level
    // must not pass full.
    EXPECT_GT(battery.electric_a.p_charge, 0.5f);
    EXPECT_LE(battery.electric_a.p_charge, 1.0f);

    generator.set_damage(1);
    // The shaft is put back to the speed that made 5.6 before, so only the damage can explain an
    // output of 0.
    generator.rotations_per_second = 56.0f;
    rig.tick();
    EXPECT_EQ(generator.output_value.value, 0.0f) << "a damaged generator makes nothing";
}

// At level 0.5 a battery of capacity 100 holds 50 units. It lends the store 10 units of room at
// its own level, so 5 units go in and 45 stay, level 0.45. The draw takes 1, the other 4 come
// back, and 49 units remain, level 0.49.
TEST(ElectricTick, BatteriesShareTenUnitsAndGetTheRestBack)
{
    electric_tick_rig rig(1);
    auto& battery = rig.add(e_electric_kind::battery, 0);
    battery.electric_a.p_charge = 0.5f;
    c_vehicle_electric_slot& load = rig.consumer(0);
    float kept = 0.0f;
    float served = 0.0f;
    rig.tick(
        [&]
        {
            EXPECT_FLOAT_EQ(rig.nets[0]->store->capacity, 10.0f);
            kept = battery.electric_a.p_charge;
            // At level 0.5, asking for 2 takes 1 unit.
            served = load.draw_power(rig.services.settings, 2.0f);
        });
    EXPECT_FLOAT_EQ(kept, 0.45f);
    // The result is the share of the request that was met, 1 of 2, and not the amount taken.
    EXPECT_FLOAT_EQ(served, 0.5f);
    EXPECT_FLOAT_EQ(battery.electric_a.p_charge, 0.49f);
    EXPECT_FLOAT_EQ(battery.output_value.value, 0.5f) << "the level as published this tick";
    rig.tick();
    EXPECT_FLOAT_EQ(load.charge_fraction, 0.49f);
    EXPECT_FLOAT_EQ(battery.output_value.value, 0.49f);

    // On a static vehicle it reads full every tick, whatever is drawn.
    rig.is_static = true;
    // Each draw asks for ten times the store's room of 10, so a battery that was not refilled
    // would show a lower level.
    for (int i = 0; i < 3; ++i)
        rig.tick([&] { (void)load.draw_power(rig.services.settings, 100.0f); });
    EXPECT_EQ(battery.electric_a.p_charge, 1.0f);
    EXPECT_EQ(battery.output_value.value, 1.0f);
}

TEST(ElectricTick, DrawsAreServedAtMostInFull)
{
    // A store above its capacity (a port charged past full by hand) serves a draw in full only.
    electric_tick_rig rig(1);
    auto& battery = rig.add(e_electric_kind::battery, 0, -1, 10.0f);
    battery.electric_a.p_charge = 3.0f;
    c_vehicle_electric_slot& load = rig.consumer(0);
    // The steps are called by hand instead of through tick, so no part steps and only the draw
    // below changes the store.
    rig.vehicle.step_networks();
    rig.vehicle.finish_network_step();
    ASSERT_FLOAT_EQ(load.charge_fraction, 3.0f);
    // The store starts with 3 x 10 = 30 units. Scaled by level 3, a request for 1 would take 3
    // units; it is held to 1, which leaves 29.
    EXPECT_FLOAT_EQ(load.draw_power(rig.services.settings, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(rig.nets[0]->store->charge, 29.0f);
    rig.vehicle.end_network_step();
    EXPECT_EQ(battery.electric_a.p_charge, 1.0f) << "no level above 1 survives the tick";
}

TEST(ElectricTick, BreakersAndRelaysJoinNetworks)
{
    struct join_case
    {
        const char* name;
        e_electric_kind kind;
        bool on;
        std::uint32_t damage;
        bool joined;
    };
    const join_case cases[] = {
        {"closed breaker", e_electric_kind::circuit_breaker, true, 0, true},
        {"open breaker", e_electric_kind::circuit_breaker, false, 0, false},
        {"relay on", e_electric_kind::relay, true, 0, true},
        {"relay off", e_electric_kind::relay, false, 0, false},
    };
    for (const join_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The battery is on network 0 and the consumer on network 1, so a level can reach the
        // consumer only through the part that joins them.
        electric_tick_rig rig(2);
        rig.add(e_electric_kind::battery, 0).electric_a.p_charge = 1.0f;
        auto& join = rig.add(c.kind, 0, 1);
        join.input_on_off.value = c.on;
        c_vehicle_electric_slot& far = rig.consumer(1);
        // A join made in a part's step comes after that tick's publish and can show in the far
        // level one tick later at the earliest, hence two ticks.
        rig.tick();
        rig.tick();
        EXPECT_EQ(far.charge_fraction > 0.0f, c.joined);

        // Damaged, it keeps what it was whatever its input says.
        join.set_damage(2);
        // The input is reversed together with the damage, so a part that still followed its input
        // would give the opposite result.
        join.input_on_off.value = !c.on;
        rig.tick();
        rig.tick();
        EXPECT_EQ(far.charge_fraction > 0.0f, c.joined);
    }
}

TEST(ElectricTick, SolarPanelsChargeBySunAndWeather)
{
    struct solar_case
    {
        const char* name;
        std::int32_t day_tick;
        std::int32_t day_length;
        std::uint8_t mirror;
        float rain;
        float fog;
        bool charges;
    };
    // What counts is the day tick's share of the day length: 240 of 1000 is 0.24, just before the
    // quarter, and gives nothing, while 650 of 1000 still charges. Rain of 0.5 lets some charge
    // through; rain or fog of 1 stops it.
    const solar_case cases[] = {
        {"noon facing up", 500, 1000, 0, 0.0f, 0.0f, true},
        {"afternoon", 650, 1000, 0, 0.0f, 0.0f, true},
        {"light rain", 500, 1000, 0, 0.5f, 0.0f, true},
        {"night", 0, 1000, 0, 0.0f, 0.0f, false},
        {"before a quarter of the day", 240, 1000, 0, 0.0f, 0.0f, false},
        {"facing away", 500, 1000, 2, 0.0f, 0.0f, false},
        {"full rain", 500, 1000, 0, 1.0f, 0.0f, false},
        {"full fog", 500, 1000, 0, 0.0f, 1.0f, false},
        {"a day of no length", 500, 0, 0, 0.0f, 0.0f, false},
    };
    for (const solar_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        electric_tick_rig rig(1);
        rig.add(e_electric_kind::battery, 0).electric_a.p_charge = 0.5f;
        rig.add(e_electric_kind::solar_panel, 0, -1, 0.0f, c.mirror);
        rig.day_tick = c.day_tick;
        rig.day_length = c.day_length;
        rig.services.rain_and_fog = {c.rain, c.fog};
        float charge = 0.0f;
        rig.tick([&] { charge = rig.store_charge(0); });
        EXPECT_EQ(charge > 5.0f, c.charges) << charge;
        // The battery alone puts 5 units in the store, so this limits a panel's gain to about
        // 0.0001 units a tick.
        EXPECT_LE(charge, 5.0f + 0.0001f);
        EXPECT_TRUE(std::isfinite(charge));
    }
    EXPECT_EQ(electric_daylight(500, 1000), 1.0f);
    EXPECT_EQ(electric_daylight(0, 1000), 0.0f);
    // 375 lies halfway between 250, a quarter of the day, and 500, noon, and gives half the light.
    // A day length of 0 or less gives none instead of a division by zero.
    EXPECT_FLOAT_EQ(electric_daylight(375, 1000), 0.5f);
    EXPECT_EQ(electric_daylight(10, 0), 0.0f);
    EXPECT_EQ(electric_daylight(10, -5), 0.0f);
}

TEST(ElectricTick, DiodesMoveChargeOneWay)
{
    struct diode_case
    {
        const char* name;
        bool infinite;
        float charge_a;
        float charge_b;
        std::uint32_t damage;
        // Store a's and store b's charge after the diode's step.
        float store_a;
        float store_b;
    };
    // Stores start at 10 x level. From a full a 0.01 moves, from a half full one 0.01 x 0.5 =
    // 0.005. In the nearly full case b holds 10 units in 10.01 of room, level about 0.999, and the
    // missing 0.001 is what moves. With infinite batteries b gains while a loses nothing.
    const diode_case cases[] = {
        {"full to empty", false, 1.0f, 0.0f, 0, 10.0f - 0.01f, 0.01f},
        {"infinite batteries keep network a", true, 1.0f, 0.0f, 0, 10.0f, 0.01f},
        {"half to empty gives half", false, 0.5f, 0.0f, 0, 5.0f - 0.005f, 0.005f},
        {"empty a moves nothing", false, 0.0f, 0.0f, 0, 0.0f, 0.0f},
        {"nearly full b takes what is missing", false, 1.0f, 1.0f, 0, 10.0f - 0.001f, 10.001f},
        {"damaged moves nothing", false, 1.0f, 0.0f, 1, 10.0f, 0.0f},
    };
    for (const diode_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        electric_tick_rig rig(2);
        rig.services.settings.infinite_batteries = c.infinite;
        rig.add(e_electric_kind::battery, 0).electric_a.p_charge = c.charge_a;
        rig.add(e_electric_kind::battery, 1).electric_a.p_charge = c.charge_b;
        auto& diode = rig.add(e_electric_kind::diode, 0, 1);
        diode.set_damage(c.damage);
        float a = -1.0f;
        float b = -1.0f;
        rig.tick(
            [&]
            {
                a = rig.store_charge(0);
                b = rig.store_charge(1);
            });
        // The diode's own ports add 0.01 of empty capacity to each pool.
        EXPECT_NEAR(a, c.store_a, 2e-4f);
        // The tolerance covers the slight drop in level that this extra room causes, yet stays
        // well below the smallest expected move, 0.001.
        EXPECT_NEAR(b, c.store_b, 2e-4f);
    }
    // Charge never flows back from b to a.
    electric_tick_rig rig(2);
    // Now the full battery is on b's side, so any flow back would lift a above exactly 0.
    rig.add(e_electric_kind::battery, 0).electric_a.p_charge = 0.0f;
    rig.add(e_electric_kind::battery, 1).electric_a.p_charge = 1.0f;
    rig.add(e_electric_kind::diode, 0, 1);
    float a = -1.0f;
    rig.tick([&] { a = rig.store_charge(0); });
    EXPECT_EQ(a, 0.0f);
}

} // namespace
