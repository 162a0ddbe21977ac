// Solid rockets over a hand-made body and fuel network: the flat burn, ignition and the sample
// compartment, leaks, fins under power, exhaust effects, the wash probe and the record.
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using rocket_impulse_event = vx_physics_scene::event_set_impulse;
// Comparisons with this value come out false, so an ordinary low/high clamp can pass it through
// unchanged; the fin test uses it as a command.
constexpr float rocket_nan = std::numeric_limits<float>::quiet_NaN();

// A motor (type 0) or booster (type 1) of width d and length h; with fins, a composite and an
// electric node and a fin range of +-0.4.
c_component_definition rocket_definition(std::int32_t rocket_type, std::uint32_t d, std::uint32_t h,
                                         bool fins = false)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    // The nodes are added in a fixed order, motor nodes first and fin nodes after. A booster
    // without fins ends up with no logic nodes at all, which the definition flag test relies on.
    component_definition_builder builder(47);
    builder.file_name("rocket_test");
    if (rocket_type == 0)
    {
        // Only motors get the on/off input that ignites them and the number output that reports
        // fuel, so tests on boosters have to set `triggered` by hand.
        builder.logic_node({0, 0, 0}, m::input, t::on_off).logic_node({0, 0, 0}, m::output, t::number);
    }
    if (fins)
    {
        builder.logic_node({0, 0, 0}, m::input, t::composite).logic_node({0, 0, 0}, m::input, t::electric);
    }
    c_component_definition definition = builder.take();
    definition.rocket_type = rocket_type;
    definition.door_side_dist = d;
    definition.door_up_dist = h;
    // The force direction points down, so the thrust on the body points up and the expected thrust
    // impulses have a positive y.
    definition.force_dir = {0.0f, -1.0f, 0.0f};
    // The range is symmetric, so a fin position of 1 or -1 corresponds to an angle of 0.4 or -0.4.
    definition.dynamic_min_rotation = -0.4f;
    definition.dynamic_max_rotation = 0.4f;
    definition.rudder_surface_area = 0.5f;
    // The voxels form one column along y whatever the width: height 3 gives (0,0,0), (0,1,0) and
    // (0,2,0). The width reaches the component only through `door_side_dist`.
    for (std::uint32_t i = 0; i < h; ++i)
        definition.voxels.emplace_back().position = {0, static_cast<std::int32_t>(i), 0};
    return definition;
}

// One rocket part on a free box, rooting (or joining) a network of the given capacity, with an
// electric network at the given charge fraction (none when negative).
struct rocket_rig
{
    // The rocket, the network and the electric network are joined by raw pointers to members of
    // this same object, so a rig must stay where it was built: a copied or moved rig would still
    // point into the old one.
    explicit rocket_rig(c_component_definition def, std::uint32_t capacity = 10000,
                        float charge_fraction = 1.0f)
        : definition(std::move(def))
    {
        rocket.set_definition(&definition);
        rocket.bind_ports();
        rocket.register_ports();
        // The capacity is written straight into the network instead of being summed from parts, so
        // a test can choose a fuel load that does not follow from the rocket's size.
        network.fuel_capacity = capacity;
        network.fuel_factor = 1.0f;
        rocket.fuel_network = &network;
        // Motors root the network and boosters do not. A test that wants a motor as a mere member
        // clears this after construction.
        rocket.island_root = definition.rocket_type == 0;
        body = scene.create_box({0.0, 10.0, 0.0}, {1.0f, 1.0f, 1.0f}, 1000.0f, 1, -1, false, false);
        electric.own_store = {100.0f, 100.0f};
        electric.store = &electric.own_store;
        // A negative fraction leaves the rocket's electric slot out of the network, which is a
        // different case from a connected slot with charge 0.
        if (charge_fraction >= 0.0f)
        {
            electric.add_slot(&rocket.electric);
            rocket.electric.charge_fraction = charge_fraction;
        }
    }

    // The context is built anew for each tick, so changes a test makes to `services` between
    // ticks, such as dropping authority, count from the next tick on.
    void tick()
    {
        c_vehicle_tick_context context = services.context(&scene, body);
        rocket.simulate_tick(context);
    }

    // The pushes queued since the last call, in order.
    std::vector<vx_vec3> take_impulses()
    {
        // The queue is read and not emptied. `seen` is the index of the next unread impulse and
        // persists between calls, so each impulse is returned once; the loop ends when the lookup
        // yields null.
        std::vector<vx_vec3> forces;
        for (; const rocket_impulse_event* event = queued_command<rocket_impulse_event>(scene, seen); ++seen)
            forces.push_back(event->force);
        return forces;
    }

    c_component_definition definition;
    c_scene_vehicle_component_solid_rocket rocket;
    c_vehicle_rocket_fuel_island network;
    vx_physics_scene scene;
    // Null until the constructor has made the box in `scene`; the rig keeps only this plain
    // pointer to it.
    vx_physics_scene_object_box* body = nullptr;
    c_vehicle_link_network electric;
    recording_vehicle_services services;
    // Counts impulse events alone, since the lookup is by event type; other queued commands do not
    // shift it.
    std::uint32_t seen = 0;
};

} // namespace

// Runs each motor to burn-out and records the fuel used tick by tick, so that a burn that tapers
// off or overshoots the capacity shows up, and not just a wrong total.
TEST(solid_rocket_component, a_motor_burns_flatly_until_the_network_is_spent)
{
    struct burn_case
    {
        const char* name;
        std::uint32_t width;
        float burn_rate;
        std::uint32_t capacity;
        // The three expected values fit 400 x width x width x rate + 1: 401 for width 1 at full
        // rate, 5 at rate 0.01, and 1601 for width 2.
        std::uint32_t per_tick;
        std::uint32_t full_ticks;
        // What remains for the final, partial tick, or 0 when the capacity divides evenly. For the
        // first case 24 x 401 = 9624, which leaves 376 of 10000; for the third 2 x 1601 = 3202,
        // which leaves 98 of 3300.
        std::uint32_t last;
    };
    const burn_case cases[] = {
        // A lone motor of width 1 and length 2 holds 10000 units (each part counted once).
        {"full rate", 1, 1.0f, 10000, 401, 24, 376},
        {"lowest rate", 1, 0.01f, 100, 5, 20, 0},
        {"width 2", 2, 1.0f, 3300, 1601, 2, 98},
    };
    for (const burn_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rocket_rig rig(rocket_definition(0, c.width, 2), c.capacity);
        rig.rocket.burn_rate = c.burn_rate;
        EXPECT_EQ(rig.rocket.burn_per_tick(), c.per_tick);
        rig.rocket.input_bool.value = true;
        std::vector<std::uint32_t> burned;
        // The limit of 200 ticks keeps a motor that fails to ignite or burn from looping forever;
        // the size check below then reports it.
        for (int tick = 0; tick < 200 && rig.network.fuel_burned < rig.network.fuel_capacity; ++tick)
        {
            const std::uint32_t before = rig.network.fuel_burned;
            rig.tick();
            burned.push_back(rig.network.fuel_burned - before);
        }
        // One entry per tick that burned: 25 for the first case, 20 for the second, where no
        // partial tick follows, and 3 for the third.
        ASSERT_EQ(burned.size(), c.full_ticks + (c.last != 0 ? 1u : 0u));
        for (std::uint32_t i = 0; i < c.full_ticks; ++i)
            EXPECT_EQ(burned[i], c.per_tick) << i;
        if (c.last != 0)
        {
            EXPECT_EQ(burned.back(), c.last);
        }
        EXPECT_EQ(rig.network.fuel_burned, c.capacity);
        // Spent: no more thrust, the fuel output reads 0 the next tick, the motor stays triggered.
        rig.tick();
        EXPECT_TRUE(rig.rocket.triggered);
        EXPECT_EQ(rig.rocket.output_float_1.value, 0.0f);
        EXPECT_EQ(rig.rocket.thrust.length_squared(), 0.0f);
    }
}

// Checks the size and order of the queued impulses, first at a burn low enough to stay under the
// thrust limit and then at one far above it.
TEST(solid_rocket_component, thrust_pushes_against_the_force_direction_within_its_limit)
{
    rocket_rig rig(rocket_definition(0, 1, 2));
    // At this rate a tick burns 5 units, and 5 x 60 = 300 stays below the limit of 1000, so the
    // unclamped thrust can be seen.
    rig.rocket.burn_rate = 0.01f;
    rig.rocket.input_bool.value = true;
    rig.tick();
    const std::vector<vx_vec3> pushes = rig.take_impulses();
    // The thrust (5 x 60 up), then the fuel's weight.
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_NEAR(pushes[0].y, 300.0f, 1e-3f);
    // The weight is taken after the tick's burn, hence 10000 - 5 units left: -20 x 0.9995 =
    // -19.99. Using the fuel from before the burn would give -20 and fail the tolerance.
    EXPECT_NEAR(pushes[1].y, -10.0f * 2.0f * (10000.0f - 5.0f) / 10000.0f, 1e-3f);

    rig.rocket.burn_rate = 1.0f;
    rig.tick();
    // Unclamped, 401 x 60 would be 24060. Index 0 is the thrust because it is queued ahead of the
    // fuel's weight.
    EXPECT_NEAR(rig.take_impulses()[0].y, 1000.0f, 1e-3f);

    // Only the authority pushes; the burn goes on everywhere.
    rig.services.authority = false;
    // Taken after two ticks at different rates, so the check below measures only the tick without
    // authority. That tick must queue neither thrust nor weight, yet still burn 401 units.
    const std::uint32_t before = rig.network.fuel_burned;
    rig.tick();
    EXPECT_TRUE(rig.take_impulses().empty());
    EXPECT_EQ(rig.network.fuel_burned, before + 401);
}

// Follows one motor through idle, blocked, freed and switched off again. The order matters: once
// `triggered` is set it stays set, so the blocked case has to come before the one that ignites.
TEST(solid_rocket_component, ignition_latches_and_waits_for_a_free_sample_point)
{
    rocket_rig rig(rocket_definition(0, 1, 2));
    rig.tick();
    EXPECT_FALSE(rig.rocket.triggered);
    EXPECT_EQ(rig.network.fuel_burned, 0u);
    // An idle root motor already reports the remaining fuel, so the output does not depend on
    // ignition.
    EXPECT_EQ(rig.rocket.output_float_1.value, 10000.0f);

    // Inside a compartment: the input does nothing.
    struct compartment_stand_in
    {
        alignas(8) unsigned char bytes[8];
    } stand_in{};
    vehicle_compartment_voxel_map map;
    // The map sends voxel (0,0,0) to index 0, which selects the first entry of `list`. Both are
    // needed for `bind_compartment` to find a compartment.
    map.insert(vx_make_owned<std::int32_t>(0), vx_vec3i{0, 0, 0});
    vehicle_compartment_list list;
    list.push_back(reinterpret_cast<c_vehicle_compartment*>(&stand_in));
    rig.rocket.bind_compartment(map, list, 0);
    ASSERT_NE(rig.rocket.sample_compartment, nullptr);
    rig.rocket.input_bool.value = true;
    rig.tick();
    EXPECT_FALSE(rig.rocket.triggered);

    // A rebuild that leaves the point outside frees it.
    vehicle_compartment_voxel_map empty;
    // The list still holds its entry; only the voxel lookup now finds nothing. That alone has to
    // clear the earlier pointer, or the motor would stay blocked.
    rig.rocket.bind_compartment(empty, list, 0);
    EXPECT_EQ(rig.rocket.sample_compartment, nullptr);
    rig.tick();
    EXPECT_TRUE(rig.rocket.triggered);
    rig.rocket.input_bool.value = false;
    rig.tick();
    EXPECT_TRUE(rig.rocket.triggered);
    // Two burning ticks of 401: the igniting tick already burns, and the tick after the input went
    // false burns as well.
    EXPECT_EQ(rig.network.fuel_burned, 802u);
}

// Covers rockets that do not drive a burn, then two limits on the fuel count: a leak larger than
// what is left, and a count that starts above the capacity.
TEST(solid_rocket_component, boosters_and_networks_without_a_root_only_hold_fuel)
{
    // A booster never thrusts, whatever its input; a motor that is not the root leaves the
    // network's outputs alone.
    rocket_rig booster(rocket_definition(1, 1, 2));
    // Set directly because a booster has no on/off node, so the test shows that even a triggered
    // booster burns nothing.
    booster.rocket.triggered = true;
    booster.tick();
    EXPECT_EQ(booster.network.fuel_burned, 0u);

    rocket_rig follower(rocket_definition(0, 1, 2));
    follower.rocket.island_root = false;
    follower.rocket.input_bool.value = true;
    // An arbitrary marker: if the follower wrote the network's fuel to its output, 7 would be
    // replaced by 10000.
    follower.rocket.output_float_1.value = 7.0f;
    follower.tick();
    EXPECT_FALSE(follower.rocket.triggered);
    EXPECT_EQ(follower.rocket.output_float_1.value, 7.0f);

    // A damaged booster drains the shared network at d x d x h x 100 a tick.
    rocket_rig damaged(rocket_definition(1, 2, 3), 5000);
    // With width 2 and height 3 the leak is 2 x 2 x 3 x 100 = 1200 a tick. Five ticks would take
    // 6000, so the last one must stop at the capacity of 5000.
    damaged.rocket.damage = 5;
    damaged.tick();
    EXPECT_EQ(damaged.network.fuel_burned, 1200u);
    for (int i = 0; i < 4; ++i)
        damaged.tick();
    EXPECT_EQ(damaged.network.fuel_burned, 5000u);
    // Spent: no weight any more.
    static_cast<void>(damaged.take_impulses());
    damaged.tick();
    EXPECT_TRUE(damaged.take_impulses().empty());

    // A burned count past the capacity (a hostile save) neither thrusts nor wraps.
    rocket_rig hostile(rocket_definition(0, 1, 2), 100);
    // The counts are unsigned, so a plain 100 - 4000 would wrap to a huge amount of remaining
    // fuel. The tick has to bring the count down to the capacity and report 0 left.
    hostile.network.fuel_burned = 4000;
    hostile.rocket.triggered = true;
    hostile.tick();
    EXPECT_EQ(hostile.network.fuel_burned, 100u);
    EXPECT_EQ(hostile.rocket.output_float_1.value, 0.0f);
    EXPECT_EQ(hostile.rocket.thrust.length_squared(), 0.0f);
}

// Each case gets a fresh rig and a single tick, so the expected position is what one tick can
// reach from 0 with the power available.
TEST(solid_rocket_component, fins_move_by_the_served_share)
{
    struct fin_case
    {
        const char* name;
        // Passed to the rig, where -1 means no electric connection. The infinite batteries case
        // uses 0 to show that the setting alone supplies the power.
        float charge_fraction;
        bool infinite;
        float command;
        float expected_position;
    };
    const fin_case cases[] = {
        {"full charge reaches a command of 10", 1.0f, false, 10.0f, 1.0f},
        {"20 is clamped to the same", 1.0f, false, 20.0f, 1.0f},
        {"half charge moves half way", 0.5f, false, 10.0f, 0.5f},
        {"infinite batteries in one tick", 0.0f, true, -10.0f, -1.0f},
        {"without a network not at all", -1.0f, false, 10.0f, 0.0f},
        {"a command that is not a number reads 0", 1.0f, false, rocket_nan, 0.0f},
    };
    for (const fin_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rocket_rig rig(rocket_definition(1, 1, 1, true), 10000, c.charge_fraction);
        rig.services.settings.infinite_batteries = c.infinite;
        rig.rocket.input_composite.value.channels[0] = c.command;
        rig.tick();
        EXPECT_NEAR(rig.rocket.fin_position_1, c.expected_position, 1e-5f);
        // The angle is the position scaled by the definition's range: position 0.5 gives 0.2.
        EXPECT_NEAR(rig.rocket.fin_angle_1, 0.4f * c.expected_position, 1e-5f);
        // Only channel 0 carries a command, so the second fin must stay at rest.
        EXPECT_EQ(rig.rocket.fin_position_2, 0.0f);
    }
    // Mirrored in x, not in y: fin 1's input is reversed.
    c_component_definition mirrored = rocket_definition(1, 1, 1, true);
    // The flag has to be set before the rig is built, because the constructor hands the definition
    // to the rocket and the fin signs are checked straight after.
    mirrored.mirror_flags = 1;
    rocket_rig rig(std::move(mirrored));
    EXPECT_EQ(rig.rocket.fin_sign_1, 1u);
    EXPECT_EQ(rig.rocket.fin_sign_2, 0u);
    rig.rocket.input_composite.value.channels[0] = 10.0f;
    rig.tick();
    // The command of 10 would give position 1 unmirrored; the reversed sign turns it into -1.
    EXPECT_NEAR(rig.rocket.fin_position_1, -1.0f, 1e-5f);
}

// Brackets the speed threshold with 14 and 30, and shows that a sample compartment suppresses the
// push even at the higher speed.
TEST(solid_rocket_component, fins_push_only_above_fifteen_metres_a_second)
{
    struct air_case
    {
        const char* name;
        vx_vec3 velocity;
        bool compartment;
        bool pushes;
    };
    const air_case cases[] = {
        {"still", {0.0f, 0.0f, 0.0f}, false, false},
        {"sideways at 14", {14.0f, 0.0f, 0.0f}, false, false},
        {"sideways at 30", {30.0f, 0.0f, 0.0f}, false, true},
        {"sideways at 30 with a sample compartment", {30.0f, 0.0f, 0.0f}, true, false},
    };
    for (const air_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A capacity of 0 means no fuel weight is queued, so any impulse counted below comes from
        // the fins.
        rocket_rig rig(rocket_definition(1, 1, 1, true), 0);
        struct
        {
            alignas(8) unsigned char bytes[8];
        } stand_in{};
        if (c.compartment)
            rig.rocket.sample_compartment = reinterpret_cast<c_vehicle_compartment*>(&stand_in);
        rig.body->linear_velocity = c.velocity;
        rig.tick();
        const std::vector<vx_vec3> pushes = rig.take_impulses();
        ASSERT_EQ(pushes.size(), c.pushes ? 1u : 0u);
        if (c.pushes)
        {
            // Against the sideways air: 0.01 x 15 x 1 x 0.5 x 10 x 30.
            EXPECT_NEAR(pushes[0].x, -0.01f * 15.0f * 0.5f * 10.0f * 30.0f, 1e-3f);
        }
    }
}

// Follows the effects through a burn of exactly three ticks, then repeats the fade from full
// strength.
TEST(solid_rocket_component, the_flame_fades_and_the_light_goes_dark_after_burn_out)
{
    // Three ticks of 401 units use up the fuel with no partial tick, so burn-out falls on the
    // third call.
    rocket_rig rig(rocket_definition(0, 1, 2), 3 * 401);
    rig.rocket.input_bool.value = true;
    rig.tick();
    ASSERT_TRUE(rig.rocket.flame);
    ASSERT_TRUE(rig.rocket.exhaust_light);
    ASSERT_TRUE(rig.rocket.smoke_emitter);
    EXPECT_EQ(rig.rocket.smoke_emitter->kind(), 2);
    EXPECT_EQ(rig.rocket.strip_emitter->kind(), 4);
    EXPECT_FLOAT_EQ(rig.rocket.flame_level, 0.025f);
    EXPECT_GT(rig.rocket.exhaust_light->colour.x, 0.0f);
    rig.tick();
    EXPECT_FLOAT_EQ(rig.rocket.flame_level, 0.05f);

    // The tick that burns the last fuel ends the burn: the light is dark at once and kept, the
    // flame falls 0.025 a tick and goes at 0.
    rig.tick();
    EXPECT_EQ(rig.network.fuel_burned, 3u * 401u);
    ASSERT_TRUE(rig.rocket.exhaust_light);
    EXPECT_EQ(rig.rocket.exhaust_light->colour.x, 0.0f);
    EXPECT_EQ(rig.rocket.exhaust_light->range, 0.0f);
    // The light's remaining time is held at its total, so it does not run out while dark.
    EXPECT_EQ(rig.rocket.exhaust_light->ticks_left, rig.rocket.exhaust_light->ticks_total);
    EXPECT_FLOAT_EQ(rig.rocket.flame_level, 0.025f);
    rig.tick();
    EXPECT_FALSE(rig.rocket.flame);
    EXPECT_TRUE(rig.rocket.exhaust_light);

    // From full strength the flame lasts 40 ticks from burn-out.
    rocket_rig full(rocket_definition(0, 1, 2), 401 * 45);
    full.rocket.input_bool.value = true;
    // Starts at 1 to count the burn-out tick, which ran in the loop above. The other 39 ticks take
    // 0.975 down to 0, which makes 40.
    int ticks = 1;
    while (full.network.fuel_burned < full.network.fuel_capacity)
        full.tick();
    EXPECT_FLOAT_EQ(full.rocket.flame_level, 0.975f);
    while (full.rocket.flame && ticks < 100)
    {
        full.tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 40);
}

// Takes the probe through creation, registration, use and release, filling its contacts by hand
// instead of relying on collisions.
TEST(solid_rocket_component, the_wash_probe_collects_only_while_burning)
{
    rocket_rig rig(rocket_definition(0, 1, 2));
    rig.rocket.create_physics(rig.scene, rig.body, {});
    ASSERT_NE(rig.rocket.wash_probe, nullptr);
    c_vehicle_tick_lists lists;
    rig.rocket.register_in_vehicle(lists);
    EXPECT_EQ(lists.simulate.size(), 1u);
    EXPECT_EQ(lists.physics_effect.size(), 1u);
    EXPECT_EQ(lists.rocket.size(), 1u);

    // More contacts than the limit: the list stops at the limit.
    for (int i = 0; i < 100; ++i)
        rig.rocket.wash_probe->contacts.push_back({{0.0, static_cast<double>(i), 0.0}, {}, rig.body});
    // The motor has not ignited yet, so the contacts waiting in the probe must be ignored.
    rig.rocket.step_physics_effects(rig.scene, rig.body->get_transform(), {});
    EXPECT_TRUE(rig.rocket.wash_contacts.empty());
    rig.rocket.input_bool.value = true;
    // Ignition happens in the simulate tick, so it has to run before the effects step for the
    // probe to count as burning.
    rig.tick();
    rig.rocket.step_physics_effects(rig.scene, rig.body->get_transform(), {});
    ASSERT_EQ(rig.rocket.wash_contacts.size(), c_scene_vehicle_component_solid_rocket::wash_contact_limit);
    EXPECT_FLOAT_EQ(rig.rocket.wash_contacts.at(0).strength, 50.0f);

    rig.rocket.release_physics(rig.scene);
    EXPECT_EQ(rig.rocket.wash_probe, nullptr);
    // Release both clears the pointer and queues exactly one destroy command for the ghost.
    EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_ghost>(rig.scene), 1u);

    // A booster has no probe.
    rocket_rig booster(rocket_definition(1, 1, 2));
    booster.rocket.create_physics(booster.scene, booster.body, {});
    EXPECT_EQ(booster.rocket.wash_probe, nullptr);
}

// Three parts: a round trip in both archive formats, out-of-range text values, and a binary flag
// byte that is neither 0 nor 1.
TEST(solid_rocket_component, record_round_trips_and_clamps_what_files_say)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        rocket_rig written(rocket_definition(0, 1, 2, true));
        // The numbers are exactly representable in binary, so the plain equality checks hold after
        // the text format too.
        written.rocket.burn_rate = 0.25f;
        written.rocket.fuel_factor = 0.5f;
        written.rocket.fin_factor = 0.75f;
        written.rocket.triggered = true;
        written.rocket.output_float_1.value = 123.0f;
        written.rocket.input_composite.value.channels[1] = 4.0f;
        vx_archive out(mode, true);
        out.serialise_child(
            out.root(), "c", [&](vx_xml_node* element) { written.rocket.serialise(7, out, element); }, false);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(out.copy_output(bytes));

        // A separate rig reads the record, so the values found below can only come from the
        // archive.
        rocket_rig read(rocket_definition(0, 1, 2, true));
        vx_archive in(mode, false);
        ASSERT_TRUE(in.load_input(bytes));
        in.serialise_child(in.root(), "c",
                           [&](vx_xml_node* element) { read.rocket.serialise(7, in, element); });
        EXPECT_FALSE(in.overrun());
        EXPECT_EQ(read.rocket.burn_rate, 0.25f);
        EXPECT_EQ(read.rocket.fuel_factor, 0.5f);
        EXPECT_EQ(read.rocket.fin_factor, 0.75f);
        EXPECT_TRUE(read.rocket.triggered);
        EXPECT_EQ(read.rocket.output_float_1.value, 123.0f);
        EXPECT_EQ(read.rocket.input_composite.value.channels[1], 4.0f);
    }

    struct clamp_case
    {
        const char* text;
        float burn_rate;
        float fuel_factor;
        float fin_factor;
    };
    const clamp_case cases[] = {
        {R"(<c burn_rate="nan" fuel_factor="inf" fin_factor="-inf"/>)", 1.0f, 1.0f, 1.0f},
        {R"(<c burn_rate="0" fuel_factor="7" fin_factor="-2"/>)", 0.01f, 1.0f, 0.01f},
    };
    for (const clamp_case& c : cases)
    {
        SCOPED_TRACE(c.text);
        rocket_rig rig(rocket_definition(0, 1, 2));
        vx_archive in(e_archive_mode::xml, false);
        ASSERT_TRUE(in.load_input(component_test::bytes_of(c.text)));
        in.serialise_child(in.root(), "c",
                           [&](vx_xml_node* element) { rig.rocket.serialise(7, in, element); });
        EXPECT_EQ(rig.rocket.burn_rate, c.burn_rate);
        EXPECT_EQ(rig.rocket.fuel_factor, c.fuel_factor);
        EXPECT_EQ(rig.rocket.fin_factor, c.fin_factor);
    }

    // "triggered" reads true only for the byte 1.
    rocket_rig rig(rocket_definition(0, 1, 2));
    vx_archive out(e_archive_mode::binary, true);
    out.serialise_child(
        out.root(), "c", [&](vx_xml_node* element) { rig.rocket.serialise(7, out, element); }, false);
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(out.copy_output(bytes));
    // This relies on `triggered` being the last byte of the binary record. If a field were written
    // after it, this line would alter that field instead.
    bytes.data()[bytes.size() - 1] = 2;
    // Set to true after writing, so the false expected at the end has to come from reading the
    // byte 2.
    rig.rocket.triggered = true;
    vx_archive in(e_archive_mode::binary, false);
    ASSERT_TRUE(in.load_input(bytes));
    in.serialise_child(in.root(), "c", [&](vx_xml_node* element) { rig.rocket.serialise(7, in, element); });
    EXPECT_FALSE(rig.rocket.triggered);
}

// Compares a motor, a plain booster and a finned booster. In these three the flag is true where
// the definition has logic nodes.
TEST(solid_rocket_component, errors_and_definition_flag)
{
    rocket_rig motor(rocket_definition(0, 1, 2));
    EXPECT_TRUE(motor.rocket.query_definition_flag());
    EXPECT_TRUE(motor.rocket.has_error());
    // The motor's on/off input is not connected in the rig, which is enough to raise the error; a
    // booster has no such input and reports none.
    EXPECT_EQ(std::string(motor.rocket.error_lines().view()), "Missing On/Off");
    rocket_rig booster(rocket_definition(1, 1, 2));
    EXPECT_FALSE(booster.rocket.query_definition_flag());
    EXPECT_FALSE(booster.rocket.has_error());
    EXPECT_FALSE(booster.rocket.shows_interaction_hint());
    rocket_rig finned(rocket_definition(1, 1, 1, true));
    EXPECT_TRUE(finned.rocket.query_definition_flag());

    // A reset empties the network and the flame.
    motor.rocket.flame_level = 0.5f;
    motor.network.fuel_burned = 10;
    // The capacity goes to 0 along with the burned count, so the network holds no fuel after a
    // reset until a capacity is set again.
    motor.rocket.reset_runtime();
    EXPECT_EQ(motor.network.fuel_capacity, 0u);
    EXPECT_EQ(motor.network.fuel_burned, 0u);
    EXPECT_EQ(motor.rocket.flame_level, 0.0f);
}
