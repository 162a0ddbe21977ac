// Rope hooks, connectors, the magnet and the parachute: their per-tick steps and records.

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_scene_vehicle_component_magall.h"
#include "vehicle/components/c_scene_vehicle_component_parachute.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using m = e_logic_node_mode;
using t = e_logic_node_type;
using hook = c_scene_vehicle_component_rope_hook;
using connector = c_scene_vehicle_component_connector;
using magnet = c_scene_vehicle_component_magall;
using parachute = c_scene_vehicle_component_parachute;

using component_test::read_record;
using component_test::write_record;

// Builds one layout for both kinds of hook, so a difference between two hooks in a test can come
// only from the subtype. The three on/off inputs matter: subtype 3 uses the first two for reeling
// and the third for its value, while subtype 0 takes its value from the first. Their order here is
// therefore part of what the tests check.
c_component_definition hook_definition(std::uint32_t subtype)
{
    component_definition_builder builder(48);
    builder.file_name("hook_test")
        .logic_node({0, 0, 0}, m::input, t::rope, 0, "Rope")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "A")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "B")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "C")
        .logic_node({0, 0, 0}, m::output, t::on_off, 0, "Out")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Length")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Power")
        .logic_node({0, 0, 0}, m::input, t::fluid, 0, "Fluid");
    c_component_definition definition = builder.take();
    definition.logic_gate_subtype = subtype;
    definition.cable_length = 20.0f;
    return definition;
}

// Two hooks tied as the rope store ties them.
struct hook_pair
{
    // The defaults make a the winch kind (3) and b the plain kind (0). Each hook keeps a pointer
    // to the definition stored beside it, so a copied or moved pair would have hooks pointing at
    // the old object's definitions.
    explicit hook_pair(std::uint32_t subtype_a = 3, std::uint32_t subtype_b = 0)
        : definition_a(hook_definition(subtype_a)), definition_b(hook_definition(subtype_b))
    {
        for (auto [part, definition] : {std::pair{&a, &definition_a}, std::pair{&b, &definition_b}})
        {
            // The order matters: bind_ports looks nodes up in the definition, so the definition
            // has to be set first, and the ports are bound before they are registered as slots.
            part->set_definition(definition);
            part->bind_ports();
            part->register_ports();
        }
        // The partner pointers are set on both sides by hand, because value passing, bridging and
        // untying all reach the other hook through them.
        a.partner = &b;
        b.partner = &a;
        // One end of the pair drives the fluid exchange. Infinite batteries are on so that a test
        // which is not about power does not lose its reel inputs to an empty supply.
        a.drives_fluid = true;
        services.settings.infinite_batteries = true;
    }
    // Both hooks finish simulate_tick before either runs post_tick, and they share one context.
    // Calling both steps on a and then both on b would let b's first step see what a's second step
    // had already done.
    void tick()
    {
        c_vehicle_tick_context context = services.context();
        for (hook* part : {&a, &b})
            part->simulate_tick(context);
        for (hook* part : {&a, &b})
            part->post_tick(context);
    }

    // The definitions are declared before the hooks, so they are destroyed after them and stay
    // valid while the hook destructors run. Of the two hooks, b goes first, while a still points
    // at it.
    c_component_definition definition_a;
    c_component_definition definition_b;
    hook a;
    hook b;
    recording_vehicle_services services;
};

} // namespace

TEST(RopeHookComponent, PortsByKind)
{
    hook_pair pair;
    // The winch kind takes its on/off input at the third on/off input node and both reel inputs.
    EXPECT_EQ(pair.a.input_bool.node, pair.definition_a.find_logic_node_by_index(2, m::input, t::on_off));
    EXPECT_EQ(pair.a.winch_down.node, pair.definition_a.find_logic_node_by_index(0, m::input, t::on_off));
    EXPECT_EQ(pair.a.winch_up.node, pair.definition_a.find_logic_node_by_index(1, m::input, t::on_off));
    EXPECT_NE(pair.a.output_float.node, nullptr);
    EXPECT_EQ(pair.b.input_bool.node, pair.definition_b.find_logic_node_by_index(0, m::input, t::on_off));
    EXPECT_EQ(pair.b.winch_down.node, nullptr);
    EXPECT_EQ(pair.b.output_float.node, nullptr);
    // Registration order: composite in/out, on/off in/out, video, audio, reel inputs, number.
    ASSERT_EQ(pair.a.get_logic_slot_count(), 11u);
    EXPECT_EQ(pair.a.get_logic_slot(2), &pair.a.input_bool);
    EXPECT_EQ(pair.a.get_logic_slot(8), &pair.a.winch_down);
    EXPECT_EQ(pair.a.get_logic_slot(10), &pair.a.output_float);
    EXPECT_EQ(pair.a.get_rope_slot(0), &pair.a.rope_port);
    EXPECT_EQ(pair.a.get_sail_slot(0), &pair.a.sail_port);
    EXPECT_TRUE(pair.a.query_definition_flag());
    EXPECT_FALSE(pair.b.query_definition_flag());
    // Only the winch kind reports missing wires.
    EXPECT_TRUE(pair.a.has_error());
    EXPECT_EQ(std::string(pair.a.error_lines().view()),
              "Electric not connected\nMissing Down Input\nMissing Up Input");
    EXPECT_FALSE(pair.b.has_error());
}

// Covers the rules that need no tick: how a change of damage level marks the rope for snapping,
// and which subtypes may be joined.
TEST(RopeHookComponent, DamageSnapAndLinkRules)
{
    hook_pair pair(3, 1);
    struct damage_case
    {
        std::uint32_t from;
        std::uint32_t to;
        bool before;
        bool snap;
    };
    // Raising or repeating a non-zero level raises it; lowering clears it; 0 to 0 leaves it.
    const damage_case damages[] = {{0, 3, false, true},
                                   {3, 3, false, true},
                                   {3, 1, true, false},
                                   {4, 0, true, false},
                                   {0, 0, true, true}};
    for (const damage_case& c : damages)
    {
        // The level is written straight to the field, which skips set_damage and its effect on the
        // flag; only the call below is being measured.
        pair.b.damage = c.from;
        pair.b.snap_pending = c.before;
        (void)pair.b.set_damage(c.to);
        EXPECT_EQ(pair.b.snap_pending, c.snap) << c.from << " -> " << c.to;
    }
    // The last row left the level at 0, so this is a rise by 80, and 50 comes back: the level is
    // capped.
    EXPECT_EQ(pair.b.set_damage(80), 50u);

    const c_component_definition zero = hook_definition(0);
    const c_component_definition two = hook_definition(2);
    hook plain;
    // set_definition takes a non-const pointer, so the const is cast away here. The two
    // definitions are const objects, and writing to them through that pointer would be undefined
    // behaviour.
    plain.set_definition(const_cast<c_component_definition*>(&zero));
    hook cable;
    cable.set_definition(const_cast<c_component_definition*>(&two));
    EXPECT_FALSE(pair.a.is_incompatible_with(plain)) << "a winch joins any hook";
    // Among hooks that are not winches the subtypes have to suit each other: 1 with 2 is refused,
    // 1 with 1 is accepted. allows_rope_link_with is a separate question, where 0 with 0 is
    // refused and 0 with 2 is allowed.
    EXPECT_TRUE(pair.b.is_incompatible_with(cable));
    EXPECT_FALSE(pair.b.is_incompatible_with(pair.b));
    EXPECT_FALSE(plain.allows_rope_link_with(plain));
    EXPECT_TRUE(plain.allows_rope_link_with(cable));
}

// Follows one pair through its life: values cross while both ends are sound, freeze when one end
// reaches damage 5, resume below it, and are cleared when the rope is untied.
TEST(RopeHookComponent, ValuesPassUntilDamageAndUntying)
{
    hook_pair pair;
    pair.a.input_bool.value = true;
    pair.a.input_composite.value.channels[3] = 7.0f;
    pair.b.input_bool.value = true;
    // Both lengths are set by hand to the same number, so that after untying the side that is
    // zeroed can be told from the side that keeps its value.
    pair.a.output_float.value = 12.0f;
    pair.b.output_float.value = 12.0f;
    pair.tick();
    // Each output shows the other hook's input: b's output comes from a's input and a's output
    // from b's. The composite value follows the same route, seen here on channel 3.
    EXPECT_TRUE(pair.b.output_bool.value);
    EXPECT_TRUE(pair.a.output_bool.value);
    EXPECT_EQ(pair.b.output_composite.value.channels[3], 7.0f);
    // Bridged both ways below damage 5.
    EXPECT_EQ(pair.a.electric_port.linked_port, &pair.b.electric_port);
    EXPECT_EQ(pair.b.electric_port.linked_port, &pair.a.electric_port);

    // Damage 5 on one end cuts the bridge and stops the values.
    pair.b.damage = 5;
    // The input changes while the link is cut. b's output staying true shows that the last value
    // received is held, not cleared; at damage 4 the next tick delivers the false and restores the
    // bridge.
    pair.a.input_bool.value = false;
    pair.tick();
    EXPECT_EQ(pair.a.electric_port.linked_port, nullptr);
    EXPECT_EQ(pair.b.electric_port.linked_port, nullptr);
    EXPECT_TRUE(pair.b.output_bool.value) << "nothing passes at damage 5";
    pair.b.damage = 4;
    pair.tick();
    EXPECT_FALSE(pair.b.output_bool.value);
    EXPECT_NE(pair.a.electric_port.linked_port, nullptr);

    // Untying clears both sides' received outputs; the partner keeps its last length.
    pair.a.fluid_port.flow = 0.3f;
    pair.b.fluid_port.flow = 0.3f;
    // Called on one hook, yet it has to clean up both: partner pointers, bridges, flows and
    // received outputs. Before the call a's output is true, because b's input is still on, so the
    // false checked below is a real change.
    pair.a.unlink_partner();
    EXPECT_EQ(pair.a.partner, nullptr);
    EXPECT_EQ(pair.b.partner, nullptr);
    EXPECT_FALSE(pair.a.output_bool.value);
    EXPECT_EQ(pair.b.output_composite.value.channels[3], 0.0f);
    EXPECT_EQ(pair.a.electric_port.linked_port, nullptr);
    EXPECT_EQ(pair.b.electric_port.linked_port, nullptr);
    EXPECT_EQ(pair.a.fluid_port.flow, 0.0f);
    EXPECT_EQ(pair.b.fluid_port.flow, 0.0f);
    EXPECT_FALSE(pair.a.drives_fluid);
    EXPECT_EQ(pair.a.output_float.value, 0.0f);
    EXPECT_EQ(pair.b.output_float.value, 12.0f);
}

// Checks the destructor path, where unlink_partner is not called by the test. The surviving hook
// must not be left with a partner or a bridged port inside a destroyed object.
TEST(RopeHookComponent, APartnerDestroyedFirstLeavesNoPointerBehind)
{
    auto definition = hook_definition(3);
    hook a;
    a.set_definition(&definition);
    a.bind_ports();
    a.register_ports();
    {
        hook b;
        b.set_definition(&definition);
        b.bind_ports();
        b.register_ports();
        a.partner = &b;
        b.partner = &a;
        // The bridge is set by hand, as no tick runs here that would create it.
        a.electric_port.linked_port = &b.electric_port;
        b.electric_port.linked_port = &a.electric_port;
    }
    // The inner block has ended, so b no longer exists. Its destructor must have reached back
    // through its partner pointer to clear these two fields.
    EXPECT_EQ(a.partner, nullptr);
    EXPECT_EQ(a.electric_port.linked_port, nullptr);
}

// Two separate rules: a reel input is remembered only with power and damage of at most 5, and
// fluid crosses the rope only when one of the hooks is marked as the driver.
TEST(RopeHookComponent, ReelInputsNeedPowerAndOnlyTheDriverMovesFluid)
{
    struct reel_case
    {
        const char* name;
        bool infinite;
        float charge;
        std::uint32_t damage;
        bool kept;
    };
    // Infinite batteries stand in for a charge of 0, and a charge of 0.5 is enough without them.
    // The damage limit is one step later than for the bridge: damage 5 cuts the bridge but keeps
    // the reel inputs, and 6 clears them.
    const reel_case cases[] = {
        {"infinite batteries", true, 0.0f, 0, true},    {"charge", false, 0.5f, 0, true},
        {"no supply", false, 0.0f, 0, false},           {"damage 5 keeps them", true, 0.0f, 5, true},
        {"damage 6 clears them", true, 0.0f, 6, false},
    };
    for (const reel_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hook_pair pair;
        pair.services.settings.infinite_batteries = c.infinite;
        pair.a.electric_port.charge_fraction = c.charge;
        pair.a.damage = c.damage;
        pair.a.winch_down.value = true;
        pair.a.winch_up.value = true;
        pair.tick();
        // The kept value is read from the previous_ fields, which show what the tick accepted
        // after checking power and damage.
        EXPECT_EQ(pair.a.previous_winch_down, c.kept);
        EXPECT_EQ(pair.a.previous_winch_up, c.kept);
    }

    // Only the driving hook exchanges: two networks apart, one full and one empty.
    hook_pair pair;
    c_vehicle_fluid_network full;
    c_vehicle_fluid_network empty;
    // The volume and the total are set together, since the network keeps the total as a field of
    // its own and the two must agree.
    full.contents.volumes[0] = 1.0f;
    full.contents.vol_total = 1.0f;
    full.add_slot(&pair.a.fluid_port);
    empty.add_slot(&pair.b.fluid_port);
    // With a's flag taken away neither hook drives, which gives the baseline: three ticks with
    // strong flows on both ports and not a drop moved.
    pair.a.drives_fluid = false;
    for (int i = 0; i < 3; ++i)
    {
        // The flows are written again before each tick, so the result does not depend on what the
        // previous tick left in the ports. The signs are opposite, giving a flow out of the full
        // side and into the empty one.
        pair.a.fluid_port.flow = 1.0f;
        pair.b.fluid_port.flow = -1.0f;
        pair.tick();
    }
    EXPECT_EQ(full.contents.volumes[0], 1.0f) << "without a driver nothing moves";
    // Now the other hook drives. The exchange depends on the flag, not on which end holds the
    // fluid or which one is the winch.
    pair.b.drives_fluid = true;
    for (int i = 0; i < 3; ++i)
    {
        pair.a.fluid_port.flow = 1.0f;
        pair.b.fluid_port.flow = -1.0f;
        pair.tick();
    }
    EXPECT_LT(full.contents.volumes[0], 1.0f) << "the driving end moves fluid";
}

TEST(RopeHookComponent, SpeedRecord)
{
    struct speed_case
    {
        const char* text;
        float expected;
    };
    // A missing value gives the default 1. Numbers are clamped to 0.1 to 10, so 0 becomes 0.1 and
    // 40 becomes 10. A nan cannot be clamped by comparison, since comparisons with it are false,
    // and goes back to the default.
    const speed_case cases[] = {
        {"<c/>", 1.0f},
        {"<c input_velocity=\"5\"/>", 5.0f},
        {"<c input_velocity=\"0\"/>", 0.1f},
        {"<c input_velocity=\"40\"/>", 10.0f},
        {"<c input_velocity=\"nan\"/>", 1.0f},
    };
    auto definition = hook_definition(3);
    for (const speed_case& c : cases)
    {
        hook part;
        part.set_definition(&definition);
        part.bind_ports();
        (void)read_record(e_archive_mode::xml, component_test::bytes_of(c.text), part, 1u);
        EXPECT_FLOAT_EQ(part.input_velocity, c.expected) << c.text;
    }
    hook part;
    part.set_definition(&definition);
    part.bind_ports();
    part.register_ports();
    const std::string written = component_test::text_of(write_record(e_archive_mode::xml, part, 1u));
    // A hook still at its default speed writes no attribute at all. Reading such a record gives 1,
    // as the first row above shows, so nothing is lost.
    EXPECT_EQ(written.find("input_velocity"), std::string::npos) << written;
}

namespace
{

// The kind and the flags vary by test while the nodes stay the same. The magnet force of 1 keeps
// the pull formula easy to work out by hand, and the offset of 0.5 puts the anchor 0.125 from the
// body's centre along x.
c_component_definition connector_definition(std::int32_t kind, std::uint32_t flags = 0)
{
    component_definition_builder builder(17, flags);
    builder.file_name("connector_test")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Attract")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Data")
        .logic_node({0, 0, 0}, m::output, t::on_off, 0, "Coupled")
        .logic_node({0, 0, 0}, m::output, t::on_off, 0, "Data Out")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Number")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Number Out")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Power");
    c_component_definition definition = builder.take();
    definition.connector_type = kind;
    definition.magnet_force = 1.0f;
    definition.magnet_offset = {0.5f, 0.0f, 0.0f};
    return definition;
}

// A connector on a box in a physics scene that is never stepped. What a tick does to the body is
// read from the commands it leaves in the scene's queue, not from any movement.
struct connector_rig
{
    explicit connector_rig(std::int32_t kind = 0, std::uint32_t flags = 0)
        : definition(connector_definition(kind, flags))
    {
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        scene.init_world();
        body = scene.create_box({0.0, 10.0, 0.0}, {0.5f, 0.5f, 0.5f}, 100.0f, 1, -1, true, false);
        // Runs the queued creation of the box, so the queue no longer holds it when the connector
        // starts to tick.
        scene.execute_events();
        services.settings.infinite_batteries = true;
    }
    c_vehicle_tick_context context() { return services.context(&scene, body); }
    void tick()
    {
        c_vehicle_tick_context c = context();
        part.simulate_tick(c);
        part.post_tick(c);
    }
    // Counts the impulse commands waiting in the queue. The rig runs no events after its
    // constructor, so the count adds up over all the ticks of a test.
    [[nodiscard]] std::uint32_t impulses() const
    {
        return queued_command_count<vx_physics_scene::event_set_impulse>(scene);
    }

    c_component_definition definition;
    connector part;
    vx_physics_scene scene;
    vx_physics_scene_object* body = nullptr;
    recording_vehicle_services services;
};

} // namespace

TEST(ConnectorComponent, LatchDamageAndPower)
{
    // Passive: one tick of input gives 120 ticks of release.
    {
        connector_rig rig(0, connector_passive_flag);
        rig.tick();
        EXPECT_TRUE(rig.part.is_attracting) << "a passive latch attracts without input";
        rig.part.input_on_off.value = true;
        // This single tick with input on starts the release. It is the first released tick, which
        // is why the count below begins at 1.
        rig.tick();
        rig.part.input_on_off.value = false;
        std::uint32_t released = 1;
        // The bound of 200 keeps a latch that fails to return from hanging the test. The tick that
        // attracts again is counted too: the input tick and the 119 after it are released, which
        // makes 120, and the next one ends the loop at 121.
        while (!rig.part.is_attracting && released < 200)
        {
            rig.tick();
            ++released;
        }
        EXPECT_EQ(released, 121u);
        rig.part.input_on_off.value = true;
        // Held input renews the release on each tick, so the countdown does not get the chance to
        // run out.
        for (int i = 0; i < 5; ++i)
            rig.tick();
        EXPECT_FALSE(rig.part.is_attracting) << "input on every tick stays released";
    }
    struct power_case
    {
        const char* name;
        bool infinite;
        float charge;
        std::uint32_t damage;
        bool attracting;
    };
    // The input is on in each row, so supply and damage decide. The damaged row has both infinite
    // batteries and a full charge, which leaves the damage of 1 as the one possible cause.
    const power_case cases[] = {
        {"powered", false, 1.0f, 0, true},
        {"no power", false, 0.0f, 0, false},
        {"infinite batteries", true, 0.0f, 0, true},
        {"damaged", true, 1.0f, 1, false},
    };
    for (const power_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        connector_rig rig;
        rig.services.settings.infinite_batteries = c.infinite;
        rig.part.input_electric.charge_fraction = c.charge;
        rig.part.damage = c.damage;
        rig.part.input_on_off.value = true;
        // The point lies about 0.24 from the anchor, close enough to be pulled, so a missing
        // impulse cannot be put down to distance.
        rig.part.attract_points.push_back({{0.0, 10.2, 0.0}, 50.0f});
        rig.tick();
        EXPECT_EQ(rig.part.is_attracting, c.attracting);
        EXPECT_EQ(rig.impulses() > 0, c.attracting) << "a damaged connector never pulls";
        // The list is emptied even when the connector did not attract. Otherwise old points would
        // pile up and act all at once when power returned.
        EXPECT_TRUE(rig.part.attract_points.empty());
    }
}

// Joins a kind 7 connector to a kind 8 one and follows the values both ways. The link is made by
// attach with null scenes and bodies, so no physics takes part.
TEST(ConnectorComponent, ValuesAcrossThePair)
{
    connector_rig carrier(7);
    connector_rig store(8);
    carrier.part.attach(nullptr, nullptr, {}, store.part, nullptr, {});
    store.part.ordinance_type = 6;
    carrier.part.input_float.value = 2.5f;
    carrier.part.input_bool.value = true;
    // A decoy: the store's own number input is 9, but the carrier must show the store's
    // ordinance_type of 6 instead. In the other direction the carrier's 2.5 arrives unchanged.
    store.part.input_float.value = 9.0f;
    carrier.tick();
    store.tick();
    EXPECT_EQ(carrier.part.output_float.value, 6.0f) << "the carrier reads the ordnance type";
    EXPECT_EQ(store.part.output_float.value, 2.5f);
    EXPECT_TRUE(store.part.output_bool2.value);
    // The carrier's on/off input becomes the launch signal on the store. Unlike a plain value it
    // is latched: with the input off again it stays true below, until reset_runtime clears it.
    EXPECT_TRUE(store.part.is_launch);
    EXPECT_TRUE(store.part.output_bool.value) << "kind 8 shows the launch signal";
    EXPECT_TRUE(carrier.part.output_bool.value) << "kind 7 shows the coupling";
    carrier.part.input_bool.value = false;
    carrier.tick();
    store.tick();
    EXPECT_TRUE(store.part.is_launch) << "kept until reset";
    store.part.reset_runtime();
    EXPECT_FALSE(store.part.is_launch);
    // After a reset the kind 8 connector has a capacity of 300 and acts as a source of
    // electricity, which the kind 7 one does not.
    EXPECT_EQ(store.part.input_electric.p_capacity, 300.0f);
    EXPECT_TRUE(store.part.input_electric.is_source);
    EXPECT_FALSE(carrier.part.input_electric.is_source);
    EXPECT_EQ(std::string(ordinance_type_text(12)), "Cannon");
    // 0 has no text, while 12 has one. The panel offers 12 options, so code that shows the text
    // must be ready for a null at 0.
    EXPECT_EQ(ordinance_type_text(0), nullptr);
    EXPECT_EQ(store.part.panel_rows().at(0).options.size(), 12u);
    // Undoes the pairing while both rigs exist. The store is declared last and would be destroyed
    // first, while still coupled.
    carrier.part.detach(nullptr);
}

TEST(ConnectorComponent, PullsDrawsAndTheAuthority)
{
    // Ten entries, none in range: ten draws of 0.099999994 and no impulse.
    {
        connector_rig rig;
        rig.services.settings.infinite_batteries = false;
        // A real network with a battery is needed because infinite batteries are off here. The
        // charge fraction is set by hand, as nothing updates it from the store in this test.
        c_vehicle_link_network network;
        network.store = &network.own_store;
        network.own_store.charge = 100.0f;
        network.own_store.capacity = 100.0f;
        rig.part.input_electric.network = &network;
        rig.part.input_electric.charge_fraction = 1.0f;
        rig.part.input_on_off.value = true;
        for (int i = 0; i < 10; ++i)
            rig.part.attract_points.push_back({{50.0, 10.0, 0.0}, 10.0f});
        rig.tick();
        EXPECT_EQ(rig.impulses(), 0u);
        // The draw is made for each entry in the list, whether or not it is near enough to pull:
        // ten entries take about 1.0 in all and leave the store at about 99.0.
        EXPECT_NEAR(network.own_store.charge, 100.0f - 10.0f * 0.099999994f, 1e-4f);
    }
    // In range: one impulse toward the point at the anchor; none off the authority; none when
    // coupled, whose lists are only emptied.
    for (const int variant : {0, 1, 2})
    {
        connector_rig rig;
        rig.services.authority = variant != 1;
        connector other;
        if (variant == 2)
            rig.part.attach(nullptr, nullptr, {}, other, nullptr, {});
        rig.part.input_on_off.value = true;
        rig.part.attract_points.push_back({{0.125, 10.5, 0.0}, 10.0f});
        rig.part.align_points.push_back({{0.125, 10.5, 0.0}, 10.0f});
        rig.tick();
        EXPECT_TRUE(rig.part.attract_points.empty());
        EXPECT_TRUE(rig.part.align_points.empty());
        if (variant != 0)
        {
            EXPECT_EQ(rig.impulses(), 0u) << variant;
            rig.part.detach(nullptr);
            continue;
        }
        // One attract pull and the alignment points within a metre.
        ASSERT_GE(rig.impulses(), 1u);
        // The first command is the attract pull; the alignment impulses come after it, so their
        // number does not disturb this check.
        const auto* first = queued_command<vx_physics_scene::event_set_impulse>(rig.scene);
        ASSERT_NE(first, nullptr);
        // d = (0, 0.5, 0), s = 0.25: k = 10 x 1 x 60 / 1.25.
        EXPECT_NEAR(first->force.y, 0.5f * 10.0f * 60.0f / 1.25f, 1e-3f);
        EXPECT_NEAR(first->point.x, 0.125f, 1e-6f);
    }
}

namespace
{

c_component_definition magnet_definition()
{
    component_definition_builder builder(27, 1);
    builder.file_name("magnet_test")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Grab")
        .logic_node({0, 0, 0}, m::output, t::on_off, 0, "Holding")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Force")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Power");
    c_component_definition definition = builder.take();
    definition.magnet_offset = {0.5f, 0.0f, 0.0f};
    return definition;
}

// A magnet on a small body and a box touching its face, in a real physics scene without gravity.
struct magnet_rig
{
    explicit magnet_rig(float target_mass = 10.0f, std::int32_t owner_kind = 1)
        : definition(magnet_definition())
    {
        scene.init_world();
        body = scene.create_box({0.0, 10.0, 0.0}, {0.1f, 0.1f, 0.1f}, 50.0f, 1, -1, false, true);
        target = scene.create_box({0.35, 10.0, 0.0}, {0.15f, 0.15f, 0.15f}, target_mass, 1, -1, false, true);
        body_owner.kind = physics_owner_record::kind_vehicle_body;
        target_owner.kind = owner_kind;
        // The magnet learns what it touches from the owner record behind user_data. With
        // owner_kind 0 the target gets no record at all, which is a different case from a record
        // of an unwelcome kind.
        body->user_data.store(&body_owner);
        if (owner_kind != 0)
            target->user_data.store(&target_owner);
        scene.set_gravity(body, 0.0f);
        scene.set_gravity(target, 0.0f);
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        // Creates the two boxes before the sensor is attached to one of them.
        scene.execute_events();
        part.create_physics(scene, body, {});
        services.settings.infinite_batteries = true;
        services.peers = 2;
        // The sensor's contacts are gathered during a physics step. Without this one the first
        // tick would find nothing to grab.
        step();
    }
    // The magnet's sensor and joint go before the scene does, and the events are run so that their
    // removal is carried out. One test has already released the physics by then, so
    // release_physics must accept a second call.
    ~magnet_rig()
    {
        part.release_physics(scene);
        scene.execute_events();
    }
    void step() { scene.tick_synchronous(nullptr, 60, true); }
    // Switches the magnet on and runs its tick; true when it grabbed the target.
    bool switch_on()
    {
        part.input_on_off.value = true;
        tick();
        return part.grab_joint != nullptr;
    }
    // Runs the magnet's step but not the physics, so a test chooses when contacts and joint forces
    // are refreshed. The vehicle id of 7 is there to be found again in the recorded events.
    void tick()
    {
        c_vehicle_tick_context context = services.context(&scene, body);
        context.vehicle_id = 7;
        part.simulate_tick(context);
    }

    c_component_definition definition;
    magnet part;
    vx_physics_scene scene;
    vx_physics_scene_object* body = nullptr;
    vx_physics_scene_object* target = nullptr;
    physics_owner_record body_owner;
    physics_owner_record target_owner;
    recording_vehicle_services services;
};

} // namespace

TEST(MagnetComponent, OwnerKindsDecideWhatIsHeld)
{
    struct owner_case
    {
        const char* name;
        float mass;
        std::int32_t kind;
        bool held;
    };
    // The last two rows both lack an owner record and differ in mass alone: a movable box without
    // an owner is refused, and a static one with mass 0 is held.
    const owner_case cases[] = {
        {"vehicle body", 10.0f, 1, true}, {"kind 3", 10.0f, 3, true},    {"kind 6", 10.0f, 6, true},
        {"character", 10.0f, 2, false},   {"no owner", 10.0f, 0, false}, {"static world", 0.0f, 0, true},
    };
    for (const owner_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        magnet_rig rig(c.mass, c.kind);
        rig.part.input_on_off.value = true;
        rig.tick();
        EXPECT_EQ(rig.part.grab_joint != nullptr, c.held);
        EXPECT_EQ(rig.part.output_bool.value, c.held);
        EXPECT_EQ(rig.part.held_object, c.held ? rig.target : nullptr);
    }
}

// Follows the delay between a change and its event. The grab is on tick 1 and its event on tick 2;
// ticks 3 and 4 are quiet. The release is on tick 5 and its event on tick 6.
TEST(MagnetComponent, EventOncePerChangeAndRelease)
{
    magnet_rig rig;
    ASSERT_TRUE(rig.switch_on());
    EXPECT_TRUE(rig.services.magnet_events.empty()) << "the change goes out on the next tick";
    rig.tick();
    ASSERT_EQ(rig.services.magnet_events.size(), 1u);
    EXPECT_TRUE(rig.services.magnet_events[0].held);
    EXPECT_EQ(rig.services.magnet_events[0].force, 0) << "0 on the tick a hold begins";
    EXPECT_EQ(rig.services.magnet_events[0].vehicle_id, 7u);
    rig.tick();
    rig.tick();
    EXPECT_EQ(rig.services.magnet_events.size(), 1u) << "no event without a change";

    // Switched off: released on the next tick, the callback gone, one event.
    rig.part.input_on_off.value = false;
    rig.tick();
    EXPECT_EQ(rig.part.grab_joint, nullptr);
    EXPECT_EQ(rig.part.held_object, nullptr);
    EXPECT_FALSE(rig.part.output_bool.value);
    // The target must forget the magnet at the release. A listener left behind would be called
    // when the target is destroyed, long after the hold ended.
    EXPECT_TRUE(rig.target->destroy_listeners.empty());
    rig.tick();
    ASSERT_EQ(rig.services.magnet_events.size(), 2u);
    EXPECT_FALSE(rig.services.magnet_events[1].held);
}

TEST(MagnetComponent, OverloadCooldownAndTheLimit)
{
    struct force_case
    {
        const char* name;
        float charge;
        float force;
        bool kept;
    };
    // Supply 0.5: the limit is 100; exactly at it holds.
    const force_case cases[] = {
        {"at the limit", 0.5f, 100.0f, true},
        {"above it", 0.5f, 100.5f, false},
        {"full supply", 1.0f, 150.7f, true},
    };
    for (const force_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        magnet_rig rig;
        rig.services.settings.infinite_batteries = true;
        ASSERT_TRUE(rig.switch_on());
        // Infinite batteries were needed for the grab and are now turned off, since with them the
        // charge fraction would not set the limit.
        rig.services.settings.infinite_batteries = false;
        rig.part.electric_port.charge_fraction = c.charge;
        // The joint's force is written by hand and no physics step follows, so the magnet sees
        // exactly this number. That makes a test at the very limit possible.
        rig.part.grab_joint->applied_impulse = c.force;
        rig.tick();
        EXPECT_EQ(rig.part.grab_joint != nullptr, c.kept);
        if (c.kept)
        {
            EXPECT_FLOAT_EQ(rig.part.output_float.value, c.force);
            continue;
        }
        EXPECT_TRUE(rig.target->destroy_listeners.empty());
        // 30 ticks without a grab, then it grabs again.
        rig.services.settings.infinite_batteries = true;
        int waited = 0;
        while (rig.part.grab_joint == nullptr && waited < 60)
        {
            rig.tick();
            ++waited;
        }
        // The release sets 30 and the same tick takes one off, which leaves 29. Twenty-nine ticks
        // count that down to 0 and the thirtieth grabs again. The contacts are still those of the
        // earlier step, so the target is found.
        EXPECT_EQ(waited, 30);
    }
    // The force goes out truncated: an overload at supply 0.5 keeps the last force on the output.
    magnet_rig rig;
    // The first tick grabs and the second sends the event for it, so the overload on the third
    // tick is reported by the fourth as the second event.
    rig.part.input_on_off.value = true;
    rig.tick();
    rig.tick();
    rig.services.settings.infinite_batteries = false;
    rig.part.electric_port.charge_fraction = 0.5f;
    rig.part.grab_joint->applied_impulse = 150.7f;
    rig.tick();
    EXPECT_EQ(rig.part.grab_joint, nullptr);
    rig.tick();
    ASSERT_EQ(rig.services.magnet_events.size(), 2u);
    // 150.7 is cut to the whole number 150. A machine that takes its state from the event
    // therefore shows 150.0, without the fraction.
    EXPECT_EQ(rig.services.magnet_events[1].force, 150);
    rig.part.apply_held_state(true, rig.services.magnet_events[1].force);
    EXPECT_EQ(rig.part.output_float.value, 150.0f);
}

// The holding force is what the physics step reads back from the joint: a gentle tug on the held
// box shows on the number output and holds; a hard yank overloads it.
TEST(MagnetComponent, TheHoldingForceIsTheJointsReadBackImpulse)
{
    struct yank_case
    {
        const char* name;
        float speed;
        bool kept;
    };
    // The two speeds lie far to either side of the limit. With a mass of 10 the target's momentum
    // is 10 for the tug and 4000 for the yank, so small differences in how the joint is solved
    // cannot change the outcome.
    const yank_case cases[] = {
        {"a tug", 1.0f, true},
        {"a yank", 400.0f, false},
    };
    for (const yank_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        magnet_rig rig;
        ASSERT_TRUE(rig.switch_on());
        rig.step();
        rig.tick();
        rig.scene.set_linear_velocity(rig.target, {0.0f, 0.0f, c.speed});
        // The velocity takes effect and the joint answers within this step. The tick below then
        // judges the impulse read back, so the step has to come first.
        rig.step();
        const float impulse = std::fabs(rig.part.grab_joint->applied_impulse);
        EXPECT_GT(impulse, 0.0f) << "feedback is read back after the step";
        rig.tick();
        EXPECT_EQ(rig.part.grab_joint != nullptr, c.kept) << impulse;
        EXPECT_EQ(rig.part.output_bool.value, c.kept);
        if (c.kept)
        {
            EXPECT_FLOAT_EQ(rig.part.output_float.value, impulse);
        }
        else
        {
            EXPECT_EQ(rig.part.cooldown, 29u) << "30 ticks, one gone at the release";
        }
    }
}

// The magnet and the held box pulled apart (or pushed together) at the grab point, so neither
// turns: whatever the direction, the number output is the pull over the 1/60 s step, and a
// sideways pull above the limit breaks the hold like any other.
TEST(MagnetComponent, APullInAnyDirectionShowsAsTheHoldingForce)
{
    struct pull_case
    {
        const char* name;
        vx_vec3 force;
        bool kept;
    };
    // The expected output is the length divided by 60: 3000 gives 50, 6000 gives 100 and 15000
    // gives 250. The slanted pull has 150 on each axis but about 212 in length, so a check made
    // axis by axis would miss it.
    const pull_case cases[] = {
        {"apart along x", {3000.0f, 0.0f, 0.0f}, true},
        {"across along y", {0.0f, 3000.0f, 0.0f}, true},
        {"across along z", {0.0f, 0.0f, -3000.0f}, true},
        {"together along x", {-6000.0f, 0.0f, 0.0f}, true},
        {"sideways above the limit", {0.0f, 0.0f, 15000.0f}, false},
        {"slanted above the limit", {0.0f, 9000.0f, 9000.0f}, false},
    };
    for (const pull_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        magnet_rig rig;
        ASSERT_TRUE(rig.switch_on());
        rig.step();
        // The bodies do not turn, so the pivots in their own spaces are the points from their centres.
        const vx_vec3 on_body = vx_vec3_from_vec3d(rig.part.grab_joint->pivot_a);
        const vx_vec3 on_target = vx_vec3_from_vec3d(rig.part.grab_joint->pivot_b);
        const float expected = c.force.length() / 60.0f;
        // The pull is repeated for up to 20 ticks to let the joint's answer settle near the
        // expected value, which is then compared to within 5%. The loop ends early when the hold
        // breaks.
        for (int tick = 0; tick < 20 && rig.part.grab_joint != nullptr; ++tick)
        {
            rig.scene.apply_impulse(rig.target, c.force, on_target, true);
            // The magnet's body gets the opposite force. The two cancel for the pair as a whole,
            // so it does not drift and the joint carries the full pull.
            rig.scene.apply_impulse(rig.body, vx_vec3() - c.force, on_body, true);
            rig.step();
            rig.tick();
            if (c.kept)
            {
                ASSERT_NE(rig.part.grab_joint, nullptr) << "tick " << tick;
            }
        }
        if (c.kept)
        {
            EXPECT_NEAR(rig.part.output_float.value, expected, expected * 0.05f);
            EXPECT_TRUE(rig.part.output_bool.value);
            continue;
        }
        EXPECT_EQ(rig.part.grab_joint, nullptr);
        EXPECT_FALSE(rig.part.output_bool.value);
        // The loop ended on the tick of the release, so this is the cooldown just after its first
        // count.
        EXPECT_EQ(rig.part.cooldown, 29u);
        EXPECT_TRUE(rig.target->destroy_listeners.empty());
    }
}

// Without authority a magnet does not decide for itself: the tick neither grabs nor sends an
// event, although the input is on and the target is in reach. Its state comes through
// apply_held_state.
TEST(MagnetComponent, AClientWaitsForTheEvent)
{
    magnet_rig rig;
    rig.services.authority = false;
    rig.part.input_on_off.value = true;
    rig.tick();
    EXPECT_EQ(rig.part.grab_joint, nullptr);
    EXPECT_FALSE(rig.part.output_bool.value) << "no local guess";
    EXPECT_TRUE(rig.services.magnet_events.empty());
    rig.part.apply_held_state(true, 42);
    EXPECT_TRUE(rig.part.is_held);
    EXPECT_TRUE(rig.part.output_bool.value);
    // There is no joint on this side, and the tick must not take that as a lost hold.
    rig.tick();
    EXPECT_TRUE(rig.part.output_bool.value) << "only the next event changes it";
    rig.part.apply_held_state(false, 0);
    EXPECT_FALSE(rig.part.output_bool.value);
}

// A held object keeps a callback that points at the magnet. Each block ends the hold in a
// different way and checks that neither side is left pointing at the other.
TEST(MagnetComponent, EveryWayOutDropsTheDestroyCallback)
{
    // The held object destroyed first: its callback releases the magnet.
    {
        magnet_rig rig;
        rig.part.input_on_off.value = true;
        rig.tick();
        ASSERT_NE(rig.part.held_object, nullptr);
        // destroy_box wants the box type. The target was made by create_box, so the cast is
        // correct. The destruction itself, and with it the callback, happens when the events run.
        rig.scene.destroy_box(static_cast<vx_physics_scene_object_box*>(rig.target));
        rig.scene.execute_events();
        // The next step gathers the sensor's contacts afresh.
        rig.step();
        EXPECT_EQ(rig.part.held_object, nullptr);
        EXPECT_EQ(rig.part.grab_joint, nullptr);
        EXPECT_FALSE(rig.part.output_bool.value);
        // The input is still on, so this tick looks for something to grab again. The step above
        // has dropped the destroyed box from the contacts, and the tick must not reach for it.
        rig.tick();
    }
    // The physics released while holding.
    {
        magnet_rig rig;
        rig.part.input_on_off.value = true;
        rig.tick();
        rig.part.release_physics(rig.scene);
        EXPECT_EQ(rig.part.grab_sensor, nullptr);
        EXPECT_EQ(rig.part.grab_joint, nullptr);
        EXPECT_TRUE(rig.target->destroy_listeners.empty());
    }
    // Damage while holding, then the magnet destroyed while holding.
    {
        magnet_rig rig;
        rig.part.input_on_off.value = true;
        rig.tick();
        rig.part.damage = 1;
        rig.tick();
        EXPECT_EQ(rig.part.grab_joint, nullptr);
        EXPECT_TRUE(rig.target->destroy_listeners.empty());
    }
    {
        magnet_rig rig;
        auto early = std::make_unique<magnet>();
        early->set_definition(&rig.definition);
        early->bind_ports();
        early->register_ports();
        // The hold is set up by hand on a magnet without sensor or joint, so what is tested is the
        // destructor alone. It has to remove the callback registered under the magnet's own
        // address.
        early->held_object = rig.target;
        rig.target->add_destroy_callback(early.get(), &magnet::on_held_object_destroyed);
        early.reset();
        EXPECT_TRUE(rig.target->destroy_listeners.empty());
    }
}

namespace
{

struct parachute_rig
{
    parachute_rig()
    {
        component_definition_builder builder(35);
        builder.file_name("parachute_test").logic_node({0, 0, 0}, m::input, t::on_off, 0, "Arm");
        definition = builder.take();
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        scene.init_world();
        body = scene.create_box({0.0, 100.0, 0.0}, {0.5f, 0.5f, 0.5f}, 200.0f, 1, -1, false, true);
        scene.execute_events();
        part.input_bool.value = true;
    }
    // The velocity is written straight to the body and the physics is not stepped, so the
    // parachute sees exactly the speed the test names, tick after tick, whatever braking it has
    // queued.
    void tick(const vx_vec3& velocity)
    {
        body->linear_velocity = velocity;
        c_vehicle_tick_context context = services.context(&scene, body);
        part.simulate_tick(context);
    }
    [[nodiscard]] const vx_physics_scene::event_set_impulse* last_impulse() const
    {
        const std::uint32_t n = queued_command_count<vx_physics_scene::event_set_impulse>(scene);
        // The check for 0 comes first because n is unsigned: n - 1 would wrap round to a huge
        // index. The queue is not emptied between ticks, so the last entry is the newest impulse.
        return n == 0 ? nullptr : queued_command<vx_physics_scene::event_set_impulse>(scene, n - 1);
    }

    c_component_definition definition;
    parachute part;
    vx_physics_scene scene;
    vx_physics_scene_object* body = nullptr;
    recording_vehicle_services services;
};

} // namespace

TEST(ParachuteComponent, OpensOnceBrakesAndCollapses)
{
    struct case_row
    {
        const char* name;
        bool armed;
        std::uint32_t damage;
        float speed;
        bool opens;
    };
    // A speed of 20 is not enough and 25 is, so the canopy needs more than 20 to open. The unarmed
    // and damaged rows use the speed that opens it, leaving the switch or the damage as the
    // reason.
    const case_row cases[] = {
        {"at rest", true, 0, 0.0f, false},  {"at 20", true, 0, 20.0f, false},
        {"a fall", true, 0, 25.0f, true},   {"unarmed", false, 0, 25.0f, false},
        {"damaged", true, 1, 25.0f, false},
    };
    for (const case_row& c : cases)
    {
        SCOPED_TRACE(c.name);
        parachute_rig rig;
        rig.part.input_bool.value = c.armed;
        rig.part.damage = c.damage;
        rig.tick({0.0f, -c.speed, 0.0f});
        EXPECT_EQ(rig.part.is_open, c.opens);
        EXPECT_EQ(rig.part.is_used, c.opens);
    }

    parachute_rig rig;
    // A binding, as a process with a sound output gives it; the sound follows the canopy.
    int audio = 0;
    rig.part.sound.audio_binding = &audio;
    // The tick that opens the canopy finds it still folded, with nothing to brake with. The forty
    // ticks after it let the factor grow to its full 1.
    rig.tick({0.0f, -30.0f, 0.0f});
    ASSERT_TRUE(rig.part.is_open);
    EXPECT_TRUE(rig.part.sound.on);
    EXPECT_EQ(rig.last_impulse(), nullptr) << "the canopy is still closed";
    for (int i = 0; i < 40; ++i)
        rig.tick({0.0f, -30.0f, 0.0f});
    EXPECT_FLOAT_EQ(rig.part.parachute_factor, 1.0f);
    const auto* brake = rig.last_impulse();
    ASSERT_NE(brake, nullptr);
    // Upward, at most (s - 5) x mass and within the clamp of 100 at scale 1.
    EXPECT_GT(brake->force.y, 0.0f);
    // At 30 the first bound would be (30 - 5) x 200 = 5000, so here it is the clamp of 100 that
    // decides.
    EXPECT_LE(brake->force.y, 100.0f + 1e-3f);
    EXPECT_NEAR(rig.part.resistance_dir.y, 1.0f, 1e-3f);
    // Exactly 5 counts as fast: the counter stays 0 and nothing brakes.
    const std::uint32_t before = queued_command_count<vx_physics_scene::event_set_impulse>(rig.scene);
    // The braking grows from a speed of 5, so at exactly 5 there is no force left to apply. This
    // tick also shows that the count of slow ticks starts from 0 for the loop below.
    rig.tick({0.0f, -5.0f, 0.0f});
    EXPECT_EQ(rig.part.stall_tick_counter, 0);
    EXPECT_EQ(queued_command_count<vx_physics_scene::event_set_impulse>(rig.scene), before);
    // The 31st slow tick collapses it for good.
    for (int i = 0; i < 30; ++i)
        rig.tick({0.0f, -1.0f, 0.0f});
    EXPECT_TRUE(rig.part.is_open);
    rig.tick({0.0f, -1.0f, 0.0f});
    EXPECT_FALSE(rig.part.is_open);
    // At 40 a fresh parachute would open. is_used stays true after the collapse and blocks it
    // until reset_runtime clears it.
    rig.tick({0.0f, -40.0f, 0.0f});
    EXPECT_FALSE(rig.part.is_open) << "never twice";
    EXPECT_TRUE(rig.part.is_used);
    EXPECT_FALSE(rig.part.sound.on);
    // The sound is switched off at the collapse but fades rather than stops; two ticks later its
    // level has begun to fall.
    EXPECT_LT(rig.part.sound.level, 1.0f);
    rig.part.reset_runtime();
    rig.tick({0.0f, -40.0f, 0.0f});
    EXPECT_TRUE(rig.part.is_open) << "a reset packs it again";

    // Off the authority nothing is applied.
    parachute_rig client;
    client.services.authority = false;
    for (int i = 0; i < 10; ++i)
        client.tick({0.0f, -30.0f, 0.0f});
    EXPECT_EQ(client.last_impulse(), nullptr);
}

TEST(HoldingComponentRecords, RoundTripsInBothModesAndHostileValues)
{
    // Both formats run through the same checks, so a field written in one and forgotten in the
    // other is caught.
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        parachute_rig source;
        source.part.scale = 0.75f;
        source.part.is_used = true;
        source.part.parachute_factor = 0.4f;
        source.part.resistance_dir = {0.0f, 1.0f, 0.0f};
        source.part.stall_tick_counter = 3;
        source.part.trail_position = {1.0, 2.0, 3.0};
        parachute_rig copy;
        ASSERT_TRUE(read_record(mode, write_record(mode, source.part, 5u), copy.part, 5u));
        EXPECT_EQ(copy.part.scale, 0.75f);
        EXPECT_TRUE(copy.part.is_used);
        EXPECT_TRUE(copy.part.input_bool.value);
        EXPECT_EQ(copy.part.stall_tick_counter, 3);
        EXPECT_EQ(copy.part.trail_position.z, 3.0);

        magnet_rig magnet_source;
        magnet_source.part.is_attracting = true;
        magnet_source.part.output_float.value = 12.0f;
        magnet copy_magnet;
        copy_magnet.set_definition(&magnet_source.definition);
        // The magnet that reads has a definition and bound ports but no sensor or physics, so
        // loading a record must not depend on them.
        copy_magnet.bind_ports();
        ASSERT_TRUE(read_record(mode, write_record(mode, magnet_source.part, 5u), copy_magnet, 5u));
        EXPECT_TRUE(copy_magnet.is_attracting);
        EXPECT_EQ(copy_magnet.output_float.value, 12.0f);

        connector_rig connector_source(8);
        connector_source.part.ordinance_type = 9;
        connector_source.part.is_launch = true;
        connector_source.part.slider_target_pos = 0.5f;
        // The copy is given the same kind, as a record is read into a connector whose definition
        // is already set.
        connector_rig connector_copy(8);
        ASSERT_TRUE(
            read_record(mode, write_record(mode, connector_source.part, 5u), connector_copy.part, 5u));
        EXPECT_EQ(connector_copy.part.ordinance_type, 9);
        EXPECT_TRUE(connector_copy.part.is_launch);
        EXPECT_EQ(connector_copy.part.slider_target_pos, 0.5f);

        hook_pair hooks;
        hooks.a.input_velocity = 4.0f;
        hooks.a.output_float.value = 9.0f;
        hooks.a.winch_down.value = true;
        hook_pair copies;
        ASSERT_TRUE(read_record(mode, write_record(mode, hooks.a, 5u), copies.a, 5u));
        EXPECT_EQ(copies.a.input_velocity, 4.0f);
        EXPECT_EQ(copies.a.output_float.value, 9.0f);
        // The reel inputs and the number output exist on the winch kind, which is the default for
        // a in both pairs. The plain hook b has no nodes bound to them.
        EXPECT_TRUE(copies.a.winch_down.value);
    }
    // Hostile values from a file.
    parachute_rig rig;
    // Bad numbers do not make the read fail. The scale of 7 is brought down to 1, and nan and
    // infinity become 0, so they cannot spread from a saved file into the forces and positions.
    ASSERT_TRUE(
        read_record(e_archive_mode::xml,
                    component_test::bytes_of("<c scale=\"7\" parachute_factor=\"nan\"><resistance_dir "
                                             "x=\"inf\"/><trail_position y=\"nan\"/></c>"),
                    rig.part, 5u));
    EXPECT_EQ(rig.part.scale, 1.0f);
    EXPECT_EQ(rig.part.parachute_factor, 0.0f);
    EXPECT_EQ(rig.part.resistance_dir.x, 0.0f);
    EXPECT_EQ(rig.part.trail_position.y, 0.0);
    connector_rig connector(0);
    ASSERT_TRUE(read_record(e_archive_mode::xml, component_test::bytes_of("<c slider_target_pos=\"nan\"/>"),
                            connector.part, 4u));
    EXPECT_EQ(connector.part.slider_target_pos, 0.0f);
    // A binary record cut short stops at the end of the stream.
    parachute_rig whole;
    vx_array<std::uint8_t> bytes = write_record(e_archive_mode::binary, whole.part, 5u);
    // Half the bytes are kept, so the stream ends part way through the record. The result of the
    // read is ignored: what counts is that it returns and leaves a finite number in the field.
    bytes.set_count(bytes.size() / 2);
    parachute_rig cut;
    (void)read_record(e_archive_mode::binary, bytes, cut.part, 5u);
    EXPECT_TRUE(std::isfinite(cut.part.parachute_factor));
}
