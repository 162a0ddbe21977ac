/*
 * Exercises the ports that join vehicle components to fluid, torque, electric and rope networks,
 * together with the records that store those ports. A port does nothing useful until add_slot ties
 * it to a network; the exchange calls then read the flow granted to the port, move contents or
 * charge, and leave results such as demand and transferred on the port. The fluid tests build
 * their state through contents_of and fluid_end, while the record tests pass ports through an
 * archive in XML or binary form and compare the text, the byte count or the values read back.
 * Expected numbers are mostly written as the arithmetic that yields them.
 */
#include "vehicle/components/c_component_slot_lists.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_rope_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/tests/byte_text.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Builds contents from type and volume pairs; a type that is not listed keeps the volume it has in
// a new object, and one listed twice takes the last value.
c_fluid_contents contents_of(std::vector<std::pair<e_fluid_type, float>> volumes, float temp = 20.0f)
{
    c_fluid_contents contents;
    for (auto [type, volume] : volumes)
    {
        contents.vol(type) = volume;
    }
    // Writing through vol() leaves vol_total behind, so the sum is taken after the last volume is
    // set. The exchange tests need it, since they share out a flow by each type's part of the
    // total.
    contents.recompute_total();
    contents.temp = temp;
    return contents;
}

// A fluid port in a network of its own.
struct fluid_end
{
    // Both members are constructed before this body runs, so the port's address is valid when the
    // network stores it. The network keeps that pointer, so an object of this type must stay where
    // it was built.
    fluid_end() { network.add_slot(&port); }
    c_vehicle_fluid_network network;
    c_vehicle_fluid_slot port;
};

using component_test::bytes_of;

// Writes one record as a child named "port" and returns the raw output. Failures use EXPECT
// because ASSERT can't be used in a function that returns a value; after a failure the caller goes
// on with whatever the output holds.
template <typename Record>
vx_array<std::uint8_t> write_record(e_archive_mode mode, Record& record)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "port", [&](vx_xml_node* element) { record.serialise(archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// The counterpart of write_record: the same child name has to be used for the XML element to be
// found. A failed ASSERT leaves just this helper, so the calling test continues with the record
// unchanged.
template <typename Record>
void read_record(e_archive_mode mode, const vx_array<std::uint8_t>& input, Record& record)
{
    vx_archive archive(mode, false);
    ASSERT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "port",
                            [&](vx_xml_node* element) { record.serialise(archive, element); });
}

// Cuts the text from "<port" to the last closing bracket, so the comparison ignores what the
// archive writes ahead of the element. Without a port element the whole text comes back, which
// makes the failure message show what was written.
std::string port_element(const vx_array<std::uint8_t>& output)
{
    const std::string text(reinterpret_cast<const char*>(output.data()), output.size());
    const std::size_t begin = text.find("<port");
    const std::size_t end = text.rfind('>');
    return begin == std::string::npos ? text : text.substr(begin, end + 1 - begin);
}

} // namespace

TEST(FluidSlot, PressureAtFollowsFillAndHeight)
{
    struct pressure_case
    {
        const char* name;
        float fill;
        float water;
        float level;
        float point_y;
        float pressure;
    };
    const std::vector<pressure_case> cases = {
        {"empty", 0.0f, 0.0f, 0.0f, 0.0f, -998.0f},
        {"half full at the level", 0.5f, 0.5f, 0.0f, 0.0f, 0.0f},
        {"full", 1.0f, 1.0f, 0.0f, 0.0f, 998.0f},
        {"half full two below the level", 0.5f, 0.5f, 2.0f, 0.0f, 2.0f},
        {"quarter full, half of it air", 0.25f, 0.125f, 1.0f, 0.0f, 0.5f - 2.0f},
    };
    for (const pressure_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fluid_end end;
        end.network.contents.vol(e_fluid_type::fresh_water) = c.water;
        end.network.contents.vol(e_fluid_type::air) = c.fill - c.water;
        // The total is set by hand because the volumes above were written directly, without
        // recompute_total.
        end.network.contents.vol_total = c.fill;
        end.network.level = c.level;
        EXPECT_NEAR(end.port.pressure_at({0.0f, c.point_y, 0.0f}), c.pressure, 1e-3f);
    }
    // A port without a network reports pressure 0, the same number as a half-full network at its
    // level, so is_linked is what tells the two apart.
    c_vehicle_fluid_slot unlinked;
    EXPECT_FALSE(unlinked.is_linked());
    EXPECT_EQ(unlinked.pressure_at({}), 0.0f);
    EXPECT_FLOAT_EQ(fluid_soft_step(0.0f), 0.5f);
}

// A flow is shared out by each type's part of the source, and the part of a masked type is dropped
// rather than given to the others. Here 1 unit from 2 water and 2 diesel would be 0.5 of each;
// with the diesel bit cleared just the 0.5 water moves, and transferred reports 0.5, not the 1
// that was granted.
TEST(FluidSlot, ExchangeWithTankMovesOnlyMaskedTypes)
{
    fluid_end end;
    end.network.contents = contents_of({{e_fluid_type::fresh_water, 2.0f}, {e_fluid_type::diesel, 2.0f}});
    c_fluid_contents tank = contents_of({});
    c_fluid_contents record = contents_of({});
    end.port.flow = 1.0f;
    end.port.exchange_with_tank({}, tank, 10.0f, 0.0f, 1.0f, false, false, fluid_type_mask_all & ~(1u << 1),
                                record);
    EXPECT_FLOAT_EQ(end.network.contents.vol(e_fluid_type::fresh_water), 1.5f);
    EXPECT_FLOAT_EQ(end.network.contents.vol(e_fluid_type::diesel), 2.0f);
    EXPECT_FLOAT_EQ(end.network.contents.vol_total, 3.5f);
    EXPECT_FLOAT_EQ(tank.vol(e_fluid_type::fresh_water), 0.5f);
    EXPECT_FLOAT_EQ(tank.vol(e_fluid_type::diesel), 0.0f);
    EXPECT_FLOAT_EQ(end.port.transferred, 0.5f);
    EXPECT_EQ(end.port.flow, 0.0f); // consumed
}

// A granted flow of -3 takes 1 from the tank in each call, so 5 becomes 4 and then 3, and the
// network ends with 2. The limit applies to draining the tank: the temperature test below moves 2
// units the other way in one call.
TEST(FluidSlot, TankDrainsAtMostOneUnitPerCall)
{
    fluid_end end;
    c_fluid_contents tank = contents_of({{e_fluid_type::diesel, 5.0f}});
    for (float left : {4.0f, 3.0f})
    {
        c_fluid_contents record = contents_of({});
        // Set again on each pass, because the exchange resets the flow to 0 once it has used it.
        end.port.flow = -3.0f;
        end.port.exchange_with_tank({}, tank, 10.0f, 0.0f, 1.0f, false, false, fluid_type_mask_all, record);
        EXPECT_FLOAT_EQ(tank.vol(e_fluid_type::diesel), left);
        EXPECT_FLOAT_EQ(end.port.transferred, -1.0f);
    }
    EXPECT_FLOAT_EQ(end.network.contents.vol(e_fluid_type::diesel), 2.0f);
}

// The flags are named from the network's side: no_outflow stops a positive flow and no_inflow a
// negative one. Setting both does not close the port; the two cancel out and the flow passes as if
// neither were set, so the tank goes from 2 to 3 or from 2 to 1.
TEST(FluidSlot, FlagsBlockDirectionsAndDemand)
{
    struct flag_case
    {
        const char* name;
        float flow;
        bool no_inflow;
        bool no_outflow;
        float tank_after;
    };
    // Network holds 2, tank 2; a positive flow moves 1 out of the network, a negative 1 in.
    const std::vector<flag_case> cases = {
        {"out, no flags", 1.0f, false, false, 3.0f}, {"out, no outflow", 1.0f, false, true, 2.0f},
        {"out, both flags", 1.0f, true, true, 3.0f}, {"in, no inflow", -1.0f, true, false, 2.0f},
        {"in, both flags", -1.0f, true, true, 1.0f},
    };
    for (const flag_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fluid_end end;
        end.network.contents = contents_of({{e_fluid_type::fresh_water, 2.0f}});
        c_fluid_contents tank = contents_of({{e_fluid_type::fresh_water, 2.0f}});
        c_fluid_contents record = contents_of({});
        end.port.flow = c.flow;
        end.port.exchange_with_tank({}, tank, 10.0f, 0.0f, 1.0f, c.no_inflow, c.no_outflow,
                                    fluid_type_mask_all, record);
        EXPECT_FLOAT_EQ(tank.vol_total, c.tank_after);
    }

    // Demand: a tank at lower pressure draws out of the network, halved and scaled by the valve.
    fluid_end end;
    end.network.contents = contents_of({{e_fluid_type::fresh_water, 0.5f}}); // pressure 0 at the level
    c_fluid_contents tank = contents_of({});
    c_fluid_contents record = contents_of({});
    // No flow is granted here, so nothing but the demand is of interest. It comes to 0.25 x 0.5 x
    // 0.5 = 0.0625, the last factor being the valve argument of 0.5.
    end.port.exchange_with_tank({}, tank, 1.0f, -2.0f, 0.5f, false, false, fluid_type_mask_all, record);
    EXPECT_FLOAT_EQ(end.port.demand, (0.5f - 0.25f) * 0.5f * 0.5f);
    // The same call with no_outflow overwrites the earlier demand with 0, so a blocked port stops
    // asking for flow instead of keeping its old request.
    end.port.exchange_with_tank({}, tank, 1.0f, -2.0f, 0.5f, false, true, fluid_type_mask_all, record);
    EXPECT_EQ(end.port.demand, 0.0f);
}

// The receiver's old temperature is weighted by its volume after the transfer, and the incoming
// one by the amount moved. A tank of 1 at 20 degrees that takes 2 at 80 ends at (20 x 3 + 80 x 2)
// / 5 = 44. In the other direction the network goes from 20 to 100 / 3, about 33.3.
TEST(FluidSlot, TemperatureAveragesBothWays)
{
    {
        fluid_end end;
        end.network.contents = contents_of({{e_fluid_type::fresh_water, 4.0f}}, 80.0f);
        c_fluid_contents tank = contents_of({{e_fluid_type::fresh_water, 1.0f}}, 20.0f);
        c_fluid_contents record = contents_of({});
        end.port.flow = 2.0f;
        end.port.exchange_with_tank({}, tank, 10.0f, 0.0f, 1.0f, false, false, fluid_type_mask_all, record);
        EXPECT_FLOAT_EQ(tank.vol_total, 3.0f);
        EXPECT_FLOAT_EQ(tank.temp, (20.0f * 3.0f + 80.0f * 2.0f) / 5.0f);
    }
    {
        fluid_end end;
        end.network.contents = contents_of({{e_fluid_type::fresh_water, 1.0f}}, 20.0f);
        c_fluid_contents tank = contents_of({{e_fluid_type::fresh_water, 1.0f}}, 60.0f);
        c_fluid_contents record = contents_of({});
        end.port.flow = -1.0f;
        end.port.exchange_with_tank({}, tank, 10.0f, 0.0f, 1.0f, false, false, fluid_type_mask_all, record);
        EXPECT_FLOAT_EQ(end.network.contents.vol_total, 2.0f);
        EXPECT_FLOAT_EQ(end.network.contents.temp, (20.0f * 2.0f + 60.0f * 1.0f) / 3.0f);
        EXPECT_FLOAT_EQ(end.port.transferred, -1.0f);
    }
}

// Two ports trade only what both were granted: the flows must have opposite signs, and the smaller
// size decides the amount.
TEST(FluidSlot, ExchangeBetweenNetworks)
{
    // Forward: A grants 1, B grants -3: the matched amount 1 of A's 4 moves.
    {
        fluid_end a;
        fluid_end b;
        a.network.contents = contents_of({{e_fluid_type::fresh_water, 4.0f}}, 60.0f);
        b.network.contents = contents_of({}, 10.0f);
        a.port.flow = 1.0f;
        b.port.flow = -3.0f;
        c_fluid_contents record = contents_of({});
        // The result has the opposite sign to a.port.transferred: it is negative when A gives and
        // positive when A receives. Here A gives 1, so the result is -1 while its transferred
        // value is 1.
        const float result =
            a.port.exchange_between(b.port, {}, {}, 0.0f, 1.0f, false, fluid_type_mask_all, record);
        EXPECT_FLOAT_EQ(result, -1.0f);
        EXPECT_FLOAT_EQ(a.network.contents.vol_total, 3.0f);
        EXPECT_FLOAT_EQ(b.network.contents.vol_total, 1.0f);
        // Weighted by the receiving network's new total and the moved amount.
        EXPECT_FLOAT_EQ(b.network.contents.temp, (10.0f * 1.0f + 60.0f * 1.0f) / 2.0f);
        EXPECT_FLOAT_EQ(a.port.transferred, 1.0f);
        EXPECT_FLOAT_EQ(b.port.transferred, -1.0f);
        EXPECT_EQ(a.port.flow, 0.0f);
        EXPECT_EQ(b.port.flow, 0.0f);
    }
    // Backward, and blocked by the one-way flag.
    for (bool one_way : {false, true})
    {
        SCOPED_TRACE(one_way);
        fluid_end a;
        fluid_end b;
        a.network.contents = contents_of({{e_fluid_type::fresh_water, 2.0f}}, 20.0f);
        b.network.contents = contents_of({{e_fluid_type::fresh_water, 4.0f}}, 80.0f);
        a.port.flow = -2.0f;
        b.port.flow = 2.0f;
        c_fluid_contents record = contents_of({});
        const float result =
            a.port.exchange_between(b.port, {}, {}, 0.0f, 1.0f, one_way, fluid_type_mask_all, record);
        EXPECT_FLOAT_EQ(result, one_way ? 0.0f : 2.0f);
        EXPECT_FLOAT_EQ(a.network.contents.vol_total, one_way ? 2.0f : 4.0f);
        EXPECT_FLOAT_EQ(b.network.contents.vol_total, one_way ? 4.0f : 2.0f);
        EXPECT_FLOAT_EQ(a.network.contents.temp, one_way ? 20.0f : (20.0f * 4.0f + 80.0f * 2.0f) / 6.0f);
    }
    // The same network on both sides, or a port without one: nothing.
    fluid_end a;
    c_vehicle_fluid_slot second;
    a.network.add_slot(&second);
    // Adding a member twice must not list it twice: the count stays at 2, the port of the
    // fluid_end and this second one.
    a.network.add_slot(&second); // a member already
    EXPECT_EQ(a.network.slots.size(), 2u);
    a.port.flow = 1.0f;
    second.flow = -1.0f;
    c_fluid_contents record = contents_of({});
    EXPECT_EQ(a.port.exchange_between(second, {}, {}, 0.0f, 1.0f, false, fluid_type_mask_all, record), 0.0f);
    // When the exchange is refused for this reason the granted flow is left in place, unlike in a
    // completed exchange, which sets it to 0.
    EXPECT_EQ(a.port.flow, 1.0f);
}

// Steam takes up 100 times the volume of the liquid it comes from. At 105 degrees 5 units of steam
// appear, which costs 0.05 of liquid, split evenly as 0.025 from each of the two waters.
// Condensing 5 of the 50 steam gives back 0.05 of fresh water. Boiling cools the contents and
// condensing warms them, by steam moved / vol_total x 0.01.
TEST(FluidContents, BoilAndCondense)
{
    c_fluid_contents boiling =
        contents_of({{e_fluid_type::fresh_water, 10.0f}, {e_fluid_type::sea_water, 10.0f}}, 105.0f);
    boiling.boil_condense(1.0f, 100.0f, 100.0f);
    EXPECT_FLOAT_EQ(boiling.vol(e_fluid_type::steam), 5.0f);
    EXPECT_FLOAT_EQ(boiling.vol(e_fluid_type::fresh_water), 9.975f);
    EXPECT_FLOAT_EQ(boiling.vol(e_fluid_type::sea_water), 9.975f);
    EXPECT_FLOAT_EQ(boiling.temp, 105.0f - 5.0f / 20.0f * 0.01f);
    // The volumes now add up to 24.95, so a caller that needs a true total has to call
    // recompute_total after this step.
    EXPECT_FLOAT_EQ(boiling.vol_total, 20.0f); // not recomputed

    c_fluid_contents condensing =
        contents_of({{e_fluid_type::fresh_water, 1.0f}, {e_fluid_type::steam, 50.0f}}, 80.0f);
    condensing.boil_condense(1.0f, 100.0f, 100.0f);
    EXPECT_FLOAT_EQ(condensing.vol(e_fluid_type::steam), 45.0f);
    EXPECT_FLOAT_EQ(condensing.vol(e_fluid_type::fresh_water), 1.05f);
    EXPECT_FLOAT_EQ(condensing.temp, 80.0f + 5.0f / 51.0f * 0.01f);

    // With a total of 0 the temperature step would divide by zero, so it is left out and 105
    // stays. The volumes still change, which shows that boiling does not depend on the total.
    c_fluid_contents no_total = contents_of({{e_fluid_type::fresh_water, 10.0f}}, 105.0f);
    no_total.vol_total = 0.0f;
    no_total.boil_condense(1.0f, 100.0f, 100.0f);
    EXPECT_FLOAT_EQ(no_total.vol(e_fluid_type::steam), 5.0f);
    EXPECT_EQ(no_total.temp, 105.0f);

    // clear_volumes empties the contents but keeps their temperature; init also puts the
    // temperature back to 20.
    c_fluid_contents cleared = condensing;
    cleared.clear_volumes();
    EXPECT_EQ(cleared.vol_total, 0.0f);
    EXPECT_EQ(cleared.vol(e_fluid_type::steam), 0.0f);
    EXPECT_EQ(cleared.temp, condensing.temp);
    cleared.init();
    EXPECT_EQ(cleared.temp, 20.0f);
    EXPECT_EQ(fluid_type_name_text(e_fluid_type::saturated_slurry), 2376u);
    EXPECT_FALSE(fluid_type_is_liquid(e_fluid_type::steam));
}

// The speed argument is both input and output. Outside a network the call leaves it at 7 and
// stores nothing on the port. Inside one, the port publishes its mass and demand for the network
// and hands back its flow as the new speed.
TEST(TorqueSlot, ExchangeOnlyInANetwork)
{
    c_vehicle_torque_slot port;
    EXPECT_EQ(port.factor, 1.0f);
    EXPECT_EQ(port.ratio, 1.0f);
    EXPECT_EQ(port.coupling_limit, 1.0f);
    float speed = 7.0f;
    port.exchange(2.0f, 3.0f, speed);
    EXPECT_EQ(speed, 7.0f);
    EXPECT_EQ(port.mass, 0.0f);

    c_vehicle_torque_network network;
    network.add_slot(&port);
    network.add_slot(&port);
    EXPECT_EQ(network.slots.size(), 1u);
    port.flow = 12.0f;
    port.exchange(2.0f, 3.0f, speed);
    EXPECT_EQ(speed, 12.0f);
    EXPECT_EQ(port.mass, 2.0f);
    EXPECT_EQ(port.demand, 3.0f);
}

// draw_power returns the part of the asked amount that was delivered. The supply is
// charge_fraction x (1 - emp / 300), held at 0 once emp passes 300: with emp 150 it is 0.5 x 0.5 =
// 0.25, so a request for 4 takes 1 from the store. A store with 0.5 left can't give the 2 wanted,
// so it empties and the result is 0.5 / 4 = 0.125. Asking for 0 returns 0 instead of dividing by
// it.
TEST(ElectricSlot, DrawPowerAndSupplyFactor)
{
    struct draw_case
    {
        const char* name;
        bool infinite;
        bool in_network;
        std::uint32_t emp;
        float charge;
        float amount;
        float result;
        float charge_after;
    };
    const std::vector<draw_case> cases = {
        {"infinite batteries take nothing", true, true, 0, 10.0f, 4.0f, 1.0f, 10.0f},
        {"no network", false, false, 0, 10.0f, 4.0f, 0.0f, 10.0f},
        {"plain draw", false, true, 0, 10.0f, 4.0f, 0.5f, 8.0f},
        {"half disturbed", false, true, 150, 10.0f, 4.0f, 0.25f, 9.0f},
        {"emp 300 gets nothing", false, true, 300, 10.0f, 4.0f, 0.0f, 10.0f},
        {"emp above 300 gets nothing", false, true, 900, 10.0f, 4.0f, 0.0f, 10.0f},
        {"short of charge", false, true, 0, 0.5f, 4.0f, 0.125f, 0.0f},
        {"amount 0", false, true, 0, 10.0f, 0.0f, 0.0f, 10.0f},
    };
    for (const draw_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vehicle_game_settings settings;
        settings.infinite_batteries = c.infinite;
        c_vehicle_charge_store store{20.0f, c.charge};
        c_vehicle_link_network network;
        network.store = &store;
        c_vehicle_electric_slot port;
        if (c.in_network)
        {
            network.add_slot(&port);
        }
        port.emp = c.emp;
        // The draw uses this value on the port and does not work out a fraction from the store, so
        // the two can be set independently for each row.
        port.charge_fraction = 0.5f;
        EXPECT_FLOAT_EQ(port.draw_power(settings, c.amount), c.result);
        EXPECT_FLOAT_EQ(store.charge, c.charge_after);
    }
    // supply_factor needs no network: 0.8 x (1 - 75 / 300) = 0.6. A true second argument or the
    // infinite battery setting skips both the charge and the disturbance and gives 1.
    vehicle_game_settings settings;
    c_vehicle_electric_slot port;
    port.charge_fraction = 0.8f;
    port.emp = 75;
    EXPECT_FLOAT_EQ(port.supply_factor(settings, false), 0.6f);
    EXPECT_EQ(port.supply_factor(settings, true), 1.0f);
    settings.infinite_batteries = true;
    EXPECT_EQ(port.supply_factor(settings, false), 1.0f);
}

// Follows one component's ports through its bulk calls. clear_port_values cuts the links and
// zeroes the working values but keeps network_mass and the factors; reset_ports goes further and
// restores the initial state, which for a fluid port means a demand of 1, not 0.
TEST(ResourceSlots, ExtendedBaseResetsClearsAndCounts)
{
    c_scene_vehicle_component_handle component;
    c_vehicle_fluid_slot fluid;
    c_vehicle_torque_slot torque;
    c_vehicle_electric_slot electric;
    c_vehicle_rope_slot rope;
    // These two calls also set the port's owner, which the plain push_back used for the electric
    // and rope lists below does not do.
    component.slot_lists.add_fluid_slot(&fluid, &component);
    component.slot_lists.add_torque_slot(&torque, &component);
    component.slot_lists.electric.push_back(&electric);
    component.slot_lists.rope.push_back(&rope);
    EXPECT_EQ(fluid.owner, &component);
    EXPECT_EQ(torque.owner, &component);

    c_vehicle_fluid_network fluid_network;
    c_vehicle_torque_network torque_network;
    c_vehicle_link_network link_network;
    // Moves the checked values away from their defaults, so that a reset that skips one would
    // show. The torque port serves as its own partner simply to have a pointer that isn't null. It
    // runs again before the second call because the first one removed the links.
    const auto link_all = [&]
    {
        fluid_network.add_slot(&fluid);
        torque_network.add_slot(&torque);
        link_network.add_slot(&electric);
        link_network.add_slot(&rope);
        fluid.demand = 0.5f;
        fluid.flow = 2.0f;
        torque.mass = torque.demand = torque.flow = torque.network_mass = 3.0f;
        torque.factor = torque.ratio = 4.0f;
        torque.partner = &torque;
    };
    link_all();
    component.clear_port_values();
    EXPECT_EQ(fluid.network, nullptr);
    EXPECT_EQ(fluid.demand, 0.0f);
    EXPECT_EQ(torque.network, nullptr);
    EXPECT_EQ(torque.flow, 0.0f);
    EXPECT_EQ(torque.network_mass, 3.0f); // kept
    EXPECT_EQ(torque.factor, 4.0f);
    EXPECT_EQ(electric.network, nullptr);
    EXPECT_EQ(rope.network, nullptr);

    link_all();
    component.reset_ports();
    EXPECT_EQ(fluid.demand, 1.0f);
    EXPECT_EQ(fluid.flow, 0.0f);
    EXPECT_EQ(torque.network_mass, 0.0f);
    EXPECT_EQ(torque.partner, nullptr);
    EXPECT_EQ(torque.factor, 1.0f);
    EXPECT_EQ(torque.ratio, 1.0f);
    EXPECT_EQ(electric.network, nullptr);

    // The counter is unsigned, so subtracting has to stop at 0 rather than wrap to a huge value: 5
    // less 1 is 4, then -10 gives 0, and a further decrement stays at 0.
    component.add_port_counters(5);
    component.decrement_port_counters();
    EXPECT_EQ(electric.emp, 4u);
    component.add_port_counters(-10);
    EXPECT_EQ(electric.emp, 0u);
    component.decrement_port_counters();
    EXPECT_EQ(electric.emp, 0u);

    component.slot_lists.clear();
    // Capacity is checked as well as size, so clear has to release the fluid list's storage and
    // not just empty it.
    EXPECT_EQ(component.slot_lists.fluid.capacity(), 0u);
    EXPECT_EQ(component.slot_lists.electric.size(), 0u);
}

// XML leaves out values equal to their defaults, so an untouched torque port is an empty element.
// Binary has no names to tell fields apart and writes them even at their defaults: the same port
// takes 24 bytes.
TEST(ResourceSlotRecord, DefaultsOmittedAndValuesRoundTrip)
{
    c_vehicle_torque_slot torque;
    EXPECT_EQ(port_element(write_record(e_archive_mode::xml, torque)), "<port/>");
    EXPECT_EQ(write_record(e_archive_mode::binary, torque).size(), 24u);
    torque.editor_connected = 1;
    torque.flow = 2.0f;
    torque.ratio = 0.5f;
    const vx_array<std::uint8_t> xml = write_record(e_archive_mode::xml, torque);
    EXPECT_EQ(port_element(xml), "<port editor_connected=\"1\" flow=\"2\" ratio=\"0.5\"/>");
    c_vehicle_torque_slot back;
    read_record(e_archive_mode::xml, xml, back);
    EXPECT_EQ(back.flow, 2.0f);
    EXPECT_EQ(back.ratio, 0.5f);
    // The factor was not written, so the reader fills in its default of 1 for the missing
    // attribute.
    EXPECT_EQ(back.factor, 1.0f);

    // Non-finite values read as their defaults.
    read_record(e_archive_mode::xml, bytes_of("<port factor=\"nan\" mass=\"inf\" ratio=\"-inf\"/>"), back);
    EXPECT_EQ(back.factor, 1.0f);
    EXPECT_EQ(back.ratio, 1.0f);
    EXPECT_EQ(back.mass, 0.0f);

    c_vehicle_fluid_slot fluid;
    fluid.demand = -0.25f;
    EXPECT_EQ(write_record(e_archive_mode::binary, fluid).size(), 12u);
    EXPECT_EQ(port_element(write_record(e_archive_mode::xml, fluid)), "<port demand=\"-0.25\"/>");

    c_vehicle_electric_slot electric;
    electric.emp = 7;
    electric.p_capacity = 3.0f;
    const vx_array<std::uint8_t> binary = write_record(e_archive_mode::binary, electric);
    EXPECT_EQ(binary.size(), 16u);
    c_vehicle_electric_slot electric_back;
    read_record(e_archive_mode::binary, binary, electric_back);
    EXPECT_EQ(electric_back.emp, 7u);
    EXPECT_EQ(electric_back.p_capacity, 3.0f);
}

// The number in a vol_ attribute is the fluid type's index, and volumes of 0 are left out. The
// temperature is written even at 20, which is also what a reader puts in place of nan. Negative
// volumes and an infinite rad become 0.
TEST(FluidContentsRecord, ReadValuesAreMadeSafe)
{
    c_fluid_contents contents = contents_of({{e_fluid_type::steam, 2.0f}}, 20.0f);
    EXPECT_EQ(port_element(write_record(e_archive_mode::xml, contents)),
              "<port vol_total=\"2\" temp=\"20\" vol_7=\"2\"/>");
    EXPECT_EQ(write_record(e_archive_mode::binary, contents).size(), 52u);

    c_fluid_contents back;
    read_record(e_archive_mode::xml,
                bytes_of("<port vol_total=\"-1\" temp=\"nan\" rad=\"inf\" vol_3=\"-2\" vol_9=\"1.5\"/>"),
                back);
    // The total is read as its own value: -1 becomes 0 and stays there although vol_9 holds 1.5,
    // so reading does not add up the volumes.
    EXPECT_EQ(back.vol_total, 0.0f);
    EXPECT_EQ(back.temp, 20.0f);
    EXPECT_EQ(back.rad, 0.0f);
    EXPECT_EQ(back.vol(e_fluid_type::air), 0.0f);
    EXPECT_EQ(back.vol(e_fluid_type::saturated_slurry), 1.5f);
}

// A rope port is written as a child element of its own, and just when editor_connected isn't 0.
// That is why the test wraps it in a parent "c" instead of using write_record.
TEST(RopeSlotElement, ElementOnlyWhenConnected)
{
    const auto write_component = [](e_archive_mode mode, c_vehicle_rope_slot& slot)
    {
        vx_archive archive(mode, true);
        archive.serialise_child(
            archive.root(), "c",
            [&](vx_xml_node* element) { serialise_child_rope_slot(archive, element, slot); }, false);
        vx_array<std::uint8_t> output;
        EXPECT_TRUE(archive.copy_output(output));
        return output;
    };
    const auto read_component =
        [](e_archive_mode mode, const vx_array<std::uint8_t>& input, c_vehicle_rope_slot& slot)
    {
        vx_archive archive(mode, false);
        ASSERT_TRUE(archive.load_input(input));
        archive.serialise_child(archive.root(), "c",
                                [&](vx_xml_node* element)
                                { serialise_child_rope_slot(archive, element, slot); });
    };
    c_vehicle_rope_slot slot;
    const vx_array<std::uint8_t> empty = write_component(e_archive_mode::xml, slot);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(empty.data()), empty.size()).find("rope_slot"),
              std::string::npos);
    slot.editor_connected = 3;
    const vx_array<std::uint8_t> xml = write_component(e_archive_mode::xml, slot);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(xml.data()), xml.size())
                  .find("<rope_slot editor_connected=\"3\"/>"),
              std::string::npos);

    c_vehicle_rope_slot back;
    // 9 differs from both the stored 3 and the default 0, so each read below shows whether it
    // kept, loaded or reset the value. An absent element keeps it, while a present but empty one
    // sets it to 0.
    back.editor_connected = 9;
    read_component(e_archive_mode::xml, bytes_of("<c/>"), back); // absent: unchanged
    EXPECT_EQ(back.editor_connected, 9u);
    read_component(e_archive_mode::xml, xml, back);
    EXPECT_EQ(back.editor_connected, 3u);
    read_component(e_archive_mode::xml, bytes_of("<c><rope_slot/></c>"), back);
    EXPECT_EQ(back.editor_connected, 0u);

    const vx_array<std::uint8_t> binary = write_component(e_archive_mode::binary, slot);
    EXPECT_EQ(binary.size(), 4u);
    back.editor_connected = 9;
    // The length is given explicitly because the text contains zero bytes and would otherwise end
    // after the first byte. Loading still succeeds; it is the four-byte field that finds too
    // little input and leaves the port as it was.
    read_component(e_archive_mode::binary, bytes_of(std::string_view("\x05\x00\x00", 3)),
                   back); // 3 bytes: no read
    EXPECT_EQ(back.editor_connected, 9u);
    read_component(e_archive_mode::binary, binary, back);
    EXPECT_EQ(back.editor_connected, 3u);
}
