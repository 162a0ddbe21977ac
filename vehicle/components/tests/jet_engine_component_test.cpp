/*
 * Tests the jet engine part stage by stage, then as linked assemblies, and then its networks, wash
 * ghost, saved record and registration. A test builds parts on the stack, sets their public fields
 * directly, runs one or more ticks and reads the fields back. Linked parts pass air, shaft speed
 * and damage through their upstream and downstream lists, and the tick helper finishes one phase
 * for all parts before it starts the next. The tests never step the physics scene: impulses and
 * ghost removals are read from its command queue, and ghost contacts are put in by hand.
 */
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using jet = c_scene_vehicle_component_jet_engine;
using impulse_event = vx_physics_scene::event_set_impulse_threshold;

// A jet part definition of the stage with every node its stage binds.
c_component_definition jet_definition(e_jet_stage stage, std::uint32_t flags = 0, std::uint8_t mirror = 0)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(34, flags);
    builder.file_name("jet_test").mirror(mirror);
    // All nine nodes are declared whatever the stage, and each stage uses those it needs: an
    // exhaust ends up with 6 logic slots, as the registration test counts.
    builder.logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Bool")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Number")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Nozzle")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Air")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Temp")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "RPS")
        .logic_node({0, 0, 0}, m::input, t::fluid, 0, "Fuel")
        .logic_node({0, 0, 0}, m::input, t::power, 0, "Shaft");
    c_component_definition definition = builder.take();
    // The stage is read from the definition, so it has to be in place before the part is given the
    // definition.
    definition.jet_engine_component_type = static_cast<std::int32_t>(stage);
    // A magnitude of 1 keeps the generator sums short: at 500 rps a turbine makes 500 x 1 x 0.02 =
    // 10 in a tick.
    definition.electric_magnitude = 1.0f;
    definition.door_up_dist = 2;
    definition.force_emitter_blade_physics_length = 0.5f;
    return definition;
}

// One part with its definition, ticked like the body ticks it.
struct jet_part
{
    // The definition member stands before the part and so is complete when the body passes its
    // address on. The part points into this object, so a jet_part has to stay where it was built.
    explicit jet_part(e_jet_stage stage, std::uint32_t flags = 0, std::uint8_t mirror = 0)
        : definition(jet_definition(stage, flags, mirror))
    {
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
    }
    c_component_definition definition;
    jet part;
};

// Records the joint on both sides, since parts look both ways along the assembly. The lists hold
// plain pointers, so both parts must outlive their use, and a second call would list the pair
// twice.
void link(jet& from, jet& to)
{
    from.downstream_parts.push_back(&to);
    to.upstream_parts.push_back(&from);
}

// Each phase runs over all parts before the next one starts, so post_tick sees neighbours that
// have finished simulate_tick. Without a scene and body the parts run with no physics, which even
// an exhaust accepts.
void tick_all(recording_vehicle_services& services, const std::vector<jet*>& parts, std::uint32_t count,
              vx_physics_scene* scene = nullptr, vx_physics_scene_object* body = nullptr)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_vehicle_tick_context context = services.context(scene, body);
        // Copies the test's current settings into the fresh context, so a change to
        // services.settings counts from the next tick on.
        context.settings = services.settings;
        for (jet* p : parts)
            p->emit_point(context);
        for (jet* p : parts)
            p->simulate_tick(context);
        for (jet* p : parts)
            p->post_tick(context);
    }
}

// ---- stages -----------------------------------------------------------------------------------

TEST(JetEngineStages, ChamberBurnsOnlyAboveHalfARotationWithFuelAndAir)
{
    struct chamber_case
    {
        const char* what;
        float rps;
        float air_in;
        float throttle;
        bool infinite_fuel;
        float expected_air_out;
        float expected_temp_out;
    };
    // The burn is throttle x air share, where 10 of air is a full share. Air out is air in + 1600
    // x burn x rps, and the temperature rises by 2 x burn. With 5 of air at 20 rps the burn is
    // 0.5, giving 5 + 800 x 20 = 16005 and 3 + 1 = 4. A shaft at exactly 0.5 rps does not burn
    // yet.
    const chamber_case cases[] = {
        {"slow shaft passes air unchanged", 0.5f, 10.0f, 1.0f, true, 10.0f, 3.0f},
        {"full throttle, enough air and fuel", 20.0f, 10.0f, 1.0f, true, 10.0f + 1600.0f * 20.0f,
         3.0f + 2.0f},
        {"closed throttle passes air", 20.0f, 10.0f, 0.0f, true, 10.0f, 3.0f},
        {"half the air gives half the burn", 20.0f, 5.0f, 1.0f, true, 5.0f + 800.0f * 20.0f, 3.0f + 1.0f},
        {"no tank and no free fuel burns nothing", 20.0f, 10.0f, 1.0f, false, 10.0f, 3.0f},
    };
    for (const chamber_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        jet_part chamber(e_jet_stage::combustion_chamber);
        recording_vehicle_services services;
        services.settings.infinite_fuel = c.infinite_fuel;
        chamber.part.rps = c.rps;
        chamber.part.air_in = c.air_in;
        chamber.part.temp_in = 3.0f;
        chamber.part.input_f32.value = c.throttle;
        c_vehicle_tick_context context = services.context();
        context.settings = services.settings;
        chamber.part.simulate_tick(context);
        EXPECT_FLOAT_EQ(chamber.part.air_out, c.expected_air_out);
        EXPECT_FLOAT_EQ(chamber.part.temp_out, c.expected_temp_out);
        // The air is used up whether or not it burned, so none of it can be counted again in the
        // next tick.
        EXPECT_EQ(chamber.part.air_in, 0.0f);
        EXPECT_EQ(chamber.part.output_f32_1.value, chamber.part.air_out);
        EXPECT_EQ(chamber.part.output_f32_3.value, chamber.part.rps);
        // simulate_tick leaves the current speed in rps_prev, which gives neighbours a settled
        // value to read while post_tick changes rps part by part.
        EXPECT_EQ(chamber.part.rps_prev, chamber.part.rps);
    }
}

TEST(JetEngineStages, ChamberTakesJetFuelFromItsNetwork)
{
    jet_part chamber(e_jet_stage::combustion_chamber);
    c_vehicle_fluid_network fuel;
    fuel.contents.vol(e_fluid_type::jet_fuel) = 1.0f;
    // The volume of one fluid was written directly, which leaves the stored total behind, so the
    // total is worked out again before the network is used.
    fuel.contents.recompute_total();
    fuel.add_slot(&chamber.part.input_fluid);
    recording_vehicle_services services;
    chamber.part.rps = 20.0f;
    chamber.part.air_in = 10.0f;
    chamber.part.input_f32.value = 1.0f;
    // Nothing steps the fluid network here, so the flow it would give the slot is set by hand.
    chamber.part.input_fluid.flow = 1.0f;
    c_vehicle_tick_context context = services.context();
    chamber.part.simulate_tick(context);
    // More air out than the 10 that went in means that fuel burned, and the lower volume below
    // shows that it came from this network.
    EXPECT_GT(chamber.part.air_out, 10.0f);
    EXPECT_LT(fuel.contents.vol(e_fluid_type::jet_fuel), 1.0f);
    EXPECT_EQ(chamber.part.sound_triggers.active, 1);
}

TEST(JetEngineStages, ExhaustThrustThresholdAndCut)
{
    struct exhaust_case
    {
        const char* what;
        float air_in;
        float cut;
        bool authority;
        std::uint32_t impulses;
        float air_in_after;
    };
    // The threshold is strict: at 1000 the air stays in the part and nothing is queued. 1003 gives
    // 3 x 32 = 96, just under the limit of 100, where 1004 would give 128. A full cut still queues
    // one impulse, of zero force. Off the authority the air is used up all the same, and only the
    // impulse is left out.
    const exhaust_case cases[] = {
        {"at the threshold nothing", 1000.0f, 0.0f, true, 0, 1000.0f},
        {"above it thrust", 1003.0f, 0.0f, true, 1, 0.0f},
        {"half cut", 1003.0f, 0.5f, true, 1, 0.0f},
        {"full cut no push", 1003.0f, 1.0f, true, 1, 0.0f},
        {"off the authority no impulse", 1003.0f, 0.0f, false, 0, 0.0f},
    };
    for (const exhaust_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        jet_part exhaust(e_jet_stage::exhaust);
        recording_vehicle_services services;
        services.authority = c.authority;
        // Each case has its own scene, so the queue holds the impulses of that case alone.
        vx_physics_scene scene;
        vx_physics_scene_object_box* body =
            scene.create_box({0.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
        exhaust.part.air_in = c.air_in;
        exhaust.part.input_f32.value = c.cut;
        c_vehicle_tick_context context = services.context(&scene, body);
        exhaust.part.simulate_tick(context);
        EXPECT_EQ(exhaust.part.air_in, c.air_in_after);
        EXPECT_EQ(exhaust.part.air_out, c.air_in);
        // This must stop the test on a mismatch, because the code below dereferences the queued
        // command.
        ASSERT_EQ(queued_command_count<impulse_event>(scene), c.impulses);
        if (c.impulses == 1)
        {
            const vx_vec3 force = queued_command<impulse_event>(scene)->force;
            // Along the part's -y, (air - 1000) x 32, cut by the input (below the limit of 100).
            EXPECT_NEAR(force.y, -(c.air_in - 1000.0f) * 32.0f * (1.0f - c.cut), 1e-3f);
            EXPECT_EQ(force.x, 0.0f);
            EXPECT_EQ(force.z, 0.0f);
        }
    }
}

TEST(JetEngineStages, RotatingExhaustTurnsOnlyWithPower)
{
    for (const bool infinite : {false, true})
    {
        SCOPED_TRACE(infinite);
        jet_part exhaust(e_jet_stage::exhaust, jet::rotating_exhaust_flag);
        recording_vehicle_services services;
        services.settings.infinite_batteries = infinite;
        exhaust.part.input_f32_2.value = 1.0f;
        tick_all(services, {&exhaust.part}, 2);
        // 0.05235988 is pi / 60, or 3 degrees a tick at full input, so two powered ticks turn the
        // nozzle by about 0.1047. Without power it stays at 0.
        EXPECT_NEAR(exhaust.part.prop_rotation, infinite ? 2.0f * 0.05235988f : 0.0f, 1e-6f);
    }
}

TEST(JetEngineStages, CompressorStarterTurbineAndIntakeSteps)
{
    recording_vehicle_services services;
    // The starter alone, fully served, settles near 1 rps and flips its sound once.
    jet_part compressor(e_jet_stage::compressor);
    // A store this large next to the starter's draw keeps the battery from running down over the
    // 1001 ticks.
    c_vehicle_charge_store store{1000.0f, 1000.0f};
    c_vehicle_link_network network;
    network.store = &store;
    network.add_slot(&compressor.part.electric);
    // The network is not stepped here, so the share of charge that the slot sees is set by hand. 1
    // means fully served.
    compressor.part.electric.charge_fraction = 1.0f;
    compressor.part.input_bool.value = true;
    tick_all(services, {&compressor.part}, 1);
    EXPECT_EQ(compressor.part.sound_triggers.active, 1);
    tick_all(services, {&compressor.part}, 1000);
    EXPECT_NEAR(compressor.part.rps, 1.0f, 0.05f);
    compressor.part.input_bool.value = false;
    // One tick after the switch goes off the sound must be off, though the shaft is still turning.
    tick_all(services, {&compressor.part}, 1);
    EXPECT_EQ(compressor.part.sound_triggers.active, 0);

    // A damaged turbine gains nothing from the air and loses 2 % above 200 rps.
    jet_part turbine(e_jet_stage::turbine);
    turbine.part.set_damage(1);
    turbine.part.rps = 400.0f;
    turbine.part.air_in = 10000.0f;
    tick_all(services, {&turbine.part}, 1);
    // 400 x 0.98 = 392. Any gain from the 10000 of air would show as a higher speed.
    EXPECT_FLOAT_EQ(turbine.part.rps, 400.0f * 0.98f);

    // A backward shaft slows toward 0, never speeds up.
    jet_part backward(e_jet_stage::turbine);
    backward.part.rps = -500.0f;
    tick_all(services, {&backward.part}, 100);
    EXPECT_GT(backward.part.rps, -500.0f);
    // Together the two bounds say that the shaft has slowed and has not swung past 0 into forward
    // rotation.
    EXPECT_LE(backward.part.rps, 0.0f);

    // A still intake takes in no ram air; one inside a closed room does nothing at all.
    jet_part intake(e_jet_stage::intake);
    // A leftover value is planted so that the 0 below must have been written by the tick.
    intake.part.air_out = 7.0f;
    tick_all(services, {&intake.part}, 1);
    EXPECT_EQ(intake.part.air_out, 0.0f);
    // Only the fact that the pointer is not null matters. The object behind it is no compartment,
    // so the intake must not read through it.
    c_vehicle_compartment* room = reinterpret_cast<c_vehicle_compartment*>(&services);
    intake.part.compartment = room;
    intake.part.air_out = 7.0f;
    intake.part.rps = 3.0f;
    tick_all(services, {&intake.part}, 1);
    EXPECT_EQ(intake.part.air_out, 7.0f);
    // The speed output is still written inside a room. An intake shows its speed on output_f32_2,
    // where a chamber uses output_f32_3.
    EXPECT_EQ(intake.part.output_f32_2.value, 3.0f);
}

// ---- assembly ---------------------------------------------------------------------------------

TEST(JetEngineAssembly, NeighboursShaftAndDamage)
{
    recording_vehicle_services services;
    {
        // Two turbines at 10 and 20 rps: the first becomes (10 + 20 + 10) / 3.
        jet_part a(e_jet_stage::turbine);
        jet_part b(e_jet_stage::turbine);
        link(a.part, b.part);
        a.part.rps = a.part.rps_prev = 10.0f;
        b.part.rps = b.part.rps_prev = 20.0f;
        c_vehicle_tick_context context = services.context();
        a.part.post_tick(context);
        // The walk starts at the part itself, so it adds a's 10 and b's 20. The part's own speed
        // goes in once more, which makes 40 shared by 3, about 13.33.
        EXPECT_FLOAT_EQ(a.part.rps, 40.0f / 3.0f);
        // Listed twice, still counted once.
        a.part.rps = 10.0f;
        a.part.downstream_parts.push_back(&b.part);
        a.part.post_tick(context);
        EXPECT_FLOAT_EQ(a.part.rps, 40.0f / 3.0f);
        // An exhaust is never entered by the walk.
        jet_part exhaust(e_jet_stage::exhaust);
        // A speed far from the others makes a wrong visit plain: with the exhaust counted the
        // result would be (10 + 20 + 1000 + 10) / 4 = 260.
        exhaust.part.rps_prev = 1000.0f;
        link(b.part, exhaust.part);
        a.part.rps = 10.0f;
        a.part.post_tick(context);
        EXPECT_FLOAT_EQ(a.part.rps, 40.0f / 3.0f);
    }
    {
        // The exchange counts a part listed twice once.
        jet_part a(e_jet_stage::compressor);
        jet_part b(e_jet_stage::turbine);
        link(a.part, b.part);
        a.part.downstream_parts.push_back(&b.part);
        a.part.air_out = 10.0f;
        b.part.air_in = 20.0f;
        a.part.exchange_with_neighbours();
        // (10 + 20) / 2 = 15. Counting the turbine twice would give (10 + 20 + 20) / 3, about
        // 16.7.
        EXPECT_FLOAT_EQ(a.part.air_out, 15.0f);
    }
    {
        // set_damage(0) clears fire; an intake under water damages every part of its assembly.
        jet_part intake(e_jet_stage::intake);
        jet_part compressor(e_jet_stage::compressor);
        jet_part exhaust(e_jet_stage::exhaust);
        link(intake.part, compressor.part);
        link(compressor.part, exhaust.part);
        services.settings.vehicle_damage = true;
        // Raises the sea above the intake. Water does its harm only while vehicle_damage is on,
        // which is why the setting is switched on first.
        services.sea_level = 10.0;
        intake.part.rps = 5.0f;
        c_vehicle_tick_context context = services.context();
        context.settings = services.settings;
        intake.part.simulate_tick(context);
        // Only the intake is ticked, so the damage on the exhaust, two links away, was carried
        // there by the walk through the assembly.
        for (jet* p : {&intake.part, &compressor.part, &exhaust.part})
            EXPECT_EQ(p->damage, 1u);
        EXPECT_FLOAT_EQ(intake.part.rps, 4.0f);
        exhaust.part.fire = true;
        exhaust.part.set_damage(0);
        EXPECT_FALSE(exhaust.part.fire);
        // The services are shared by the blocks of this test, so both changes are put back.
        services.settings.vehicle_damage = false;
        services.sea_level = 0.0;
    }
    {
        // A chamber above 200 rps catches fire only with both settings on.
        for (const int mask : {0, 1, 2, 3})
        {
            SCOPED_TRACE(mask);
            jet_part chamber(e_jet_stage::combustion_chamber);
            jet_part turbine(e_jet_stage::turbine);
            link(chamber.part, turbine.part);
            recording_vehicle_services own;
            // Bit 0 is overheating and bit 1 is damage, so the four masks cover each combination
            // and only 3 has both on.
            own.settings.engine_overheating = (mask & 1) != 0;
            own.settings.vehicle_damage = (mask & 2) != 0;
            chamber.part.rps = 250.0f;
            // The turbine is left out of the tick, so damage found on it must have come from the
            // burning chamber.
            tick_all(own, {&chamber.part}, 1);
            EXPECT_EQ(chamber.part.fire, mask == 3);
            EXPECT_EQ(turbine.part.damage, mask == 3 ? 1u : 0u);
        }
    }
    {
        // reset_runtime empties both lists.
        jet_part a(e_jet_stage::turbine);
        jet_part b(e_jet_stage::turbine);
        link(a.part, b.part);
        b.part.reset_runtime();
        // Only the lists of the part that was reset are checked; a, on the other side of the link,
        // is not looked at.
        EXPECT_TRUE(b.part.upstream_parts.empty());
        EXPECT_TRUE(b.part.downstream_parts.empty());
    }
}

TEST(JetEngineElectric, TurbineChargesButNeverOverfills)
{
    recording_vehicle_services services;
    jet_part turbine(e_jet_stage::turbine);
    EXPECT_TRUE(turbine.part.electric.is_source);
    EXPECT_FLOAT_EQ(turbine.part.electric.p_capacity, 0.025f);
    // Room for just 1 unit is left, less than one tick makes at 500 rps, so the cut at the
    // capacity is reached at once.
    c_vehicle_charge_store store{10.0f, 9.0f};
    c_vehicle_link_network network;
    network.store = &store;
    network.add_slot(&turbine.part.electric);
    turbine.part.rps = 500.0f;
    tick_all(services, {&turbine.part}, 1);
    EXPECT_FLOAT_EQ(store.charge, 10.0f) << "g = 500 x 1 x 0.02 = 10, cut to the room of 1";
    // Ten more ticks on a full store must add nothing.
    tick_all(services, {&turbine.part}, 10);
    EXPECT_FLOAT_EQ(store.charge, 10.0f);

    // On a shaft network the turbine takes the network speed, never below 0.
    c_vehicle_torque_network shaft;
    shaft.add_slot(&turbine.part.torque);
    // The flow of a shaft slot is its network's speed. It is set by hand, and the turbine takes it
    // over in place of its own speed: -30 becomes 0 and 30 stays 30.
    turbine.part.torque.flow = -30.0f;
    tick_all(services, {&turbine.part}, 1);
    EXPECT_EQ(turbine.part.rps, 0.0f);
    turbine.part.torque.flow = 30.0f;
    tick_all(services, {&turbine.part}, 1);
    EXPECT_FLOAT_EQ(turbine.part.rps, 30.0f);
    EXPECT_EQ(turbine.part.torque.mass, 160.0f);
}

// ---- wash ---------------------------------------------------------------------------------------

TEST(JetEngineWash, GhostShapePlaceAndHits)
{
    for (const std::uint8_t mirror : {std::uint8_t{0}, std::uint8_t{2}})
    {
        SCOPED_TRACE(mirror);
        jet_part exhaust(e_jet_stage::exhaust, 0, mirror);
        vx_physics_scene scene;
        vx_physics_scene_object_box* body =
            scene.create_box({0.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
        exhaust.part.create_physics(scene, body, {});
        ASSERT_NE(exhaust.part.wash_ghost, nullptr);
        const auto* box = static_cast<const btBoxShape*>(exhaust.part.wash_ghost->shape.get());
        // Bullet keeps a collision margin inside a box's stated size, so the extents with margin
        // are the ones that match the size asked for.
        const btVector3 half = box->getHalfExtentsWithMargin();
        EXPECT_NEAR(half.x(), 1.0, 1e-6);
        EXPECT_NEAR(half.y(), 3.8, 1e-6);
        EXPECT_NEAR(half.z(), 1.0, 1e-6);
        const vx_vec3d centre = exhaust.part.wash_ghost->get_transform().translation();
        // The body sits at y 5 and the box starts at the part, so its centre is one half length
        // away: 8.8 unmirrored, 1.2 with mirror 2.
        EXPECT_NEAR(centre.y, 5.0 + (mirror != 0 ? -3.8 : 3.8), 1e-5);
        // The ghost points at a record stored inside the part, so the part has to stay alive and
        // in place until release_physics.
        EXPECT_EQ(exhaust.part.wash_ghost->user_data.load(), &exhaust.part.wash_user_record);
        EXPECT_EQ(exhaust.part.wash_user_record.kind, 5);

        // Hits only while hot, one per contact, at most the limit, strength from the cut.
        for (std::uint32_t i = 0; i < jet::wash_hit_limit + 3; ++i)
            exhaust.part.wash_ghost->contacts.push_back({{0.0, 0.0, 0.0}, {}, body});
        // temp_out is still 0 here, so the contacts lead to no hits.
        exhaust.part.step_physics_effects(scene, body->get_transform(), {});
        EXPECT_TRUE(exhaust.part.wash_hits.empty());
        exhaust.part.temp_out = 1.0f;
        exhaust.part.input_f32.value = 1.0f;
        exhaust.part.step_physics_effects(scene, body->get_transform(), {});
        ASSERT_EQ(exhaust.part.wash_hits.size(), jet::wash_hit_limit);
        // The three contacts over the limit are counted, not silently lost. Exactly 3 also shows
        // that the cold call before added nothing to the count.
        EXPECT_EQ(exhaust.part.dropped_wash_hits, 3u);
        EXPECT_FLOAT_EQ(exhaust.part.wash_hits.at(0).strength, 5.0f);
        exhaust.part.release_physics(scene);
        EXPECT_EQ(exhaust.part.wash_ghost, nullptr);
        // A second release must do nothing: the pointer is already null and the queue still holds
        // one destroy command.
        exhaust.part.release_physics(scene);
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_ghost>(scene), 1u);
    }
    // A rotating exhaust's box lies along z.
    jet_part rotating(e_jet_stage::exhaust, jet::rotating_exhaust_flag);
    // The extents depend on the definition's flag, so they can be asked for with no scene and no
    // ghost. The long side moves from y to z.
    const vx_vec3 half = rotating.part.wash_half_extents();
    EXPECT_EQ(half.z, 3.8f);
    EXPECT_EQ(half.y, 1.0f);
    // Other stages make no ghost.
    jet_part turbine(e_jet_stage::turbine);
    vx_physics_scene scene;
    vx_physics_scene_object_box* body =
        scene.create_box({0.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
    turbine.part.create_physics(scene, body, {});
    EXPECT_EQ(turbine.part.wash_ghost, nullptr);
}

// ---- record -------------------------------------------------------------------------------------

vx_array<std::uint8_t> write_part(e_archive_mode mode, jet& part, std::uint32_t flags)
{
    vx_archive archive(mode, true);
    // The child name "c" must be the same here, in read_part and in the handwritten XML further
    // down.
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { part.serialise(flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Input that does not load returns false before the part is touched. Input that ends too early
// also returns false, but by then the part holds what was read so far.
bool read_part(e_archive_mode mode, const vx_array<std::uint8_t>& input, jet& part, std::uint32_t flags)
{
    vx_archive archive(mode, false);
    if (!archive.load_input(input))
        return false;
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { part.serialise(flags, archive, element); });
    return !archive.overrun();
}

TEST(JetEngineRecord, RoundTripsAndNonFiniteValues)
{
    jet_part source(e_jet_stage::turbine);
    // The values are all different, so swapped fields would show, and all are exact in binary, so
    // they can be compared for equality even after a trip through XML text.
    source.part.air_in = 1.5f;
    source.part.air_out = 2.5f;
    source.part.temp_in = 3.5f;
    source.part.temp_out = 4.5f;
    source.part.rps = 55.0f;
    source.part.rps_prev = 54.0f;
    source.part.prop_rotation = 0.25f;
    source.part.fire = true;
    source.part.electric.p_charge = 0.5f;
    source.part.output_f32_3.value = 55.0f;
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        // A fresh part for each mode, so values from the XML pass cannot make the binary pass
        // succeed.
        jet_part read(e_jet_stage::turbine);
        ASSERT_TRUE(read_part(mode, write_part(mode, source.part, 4u), read.part, 4u));
        EXPECT_EQ(read.part.air_in, 1.5f);
        EXPECT_EQ(read.part.air_out, 2.5f);
        EXPECT_EQ(read.part.temp_in, 3.5f);
        EXPECT_EQ(read.part.temp_out, 4.5f);
        EXPECT_EQ(read.part.rps, 55.0f);
        EXPECT_EQ(read.part.rps_prev, 54.0f);
        EXPECT_EQ(read.part.prop_rotation, 0.25f);
        EXPECT_TRUE(read.part.fire);
        EXPECT_EQ(read.part.electric.p_charge, 0.5f);
        EXPECT_EQ(read.part.output_f32_3.value, 55.0f);
    }
    // Configuration alone writes none of the state.
    const std::string config = component_test::text_of(write_part(e_archive_mode::xml, source.part, 1u));
    EXPECT_EQ(config.find("rps"), std::string::npos) << config;

    jet_part read(e_jet_stage::turbine);
    // Not-a-number and both infinities are spread over the seven stored floats. The read itself
    // must succeed, with each such value replaced by 0.
    ASSERT_TRUE(read_part(e_archive_mode::xml,
                          component_test::bytes_of("<c air_in=\"nan\" air_out=\"inf\" temp_in=\"-inf\" "
                                                   "temp_out=\"nan\" rps=\"inf\" rps_prev=\"nan\" "
                                                   "prop_rotation=\"nan\"/>"),
                          read.part, 4u));
    for (const float value : {read.part.air_in, read.part.air_out, read.part.temp_in, read.part.temp_out,
                              read.part.rps, read.part.rps_prev, read.part.prop_rotation})
        EXPECT_EQ(value, 0.0f);
    // A binary record cut short reads what it holds and stops.
    const vx_array<std::uint8_t> full = write_part(e_archive_mode::binary, source.part, 4u);
    // Tries each shorter length from 0 up to one byte less than the full record, so the cut falls
    // inside fields as well as between them. The result of read_part is dropped because a short
    // record may well report failure; what counts is that rps stays finite.
    for (std::uint32_t length = 0; length < full.size(); ++length)
    {
        vx_array<std::uint8_t> cut(length);
        for (std::uint32_t i = 0; i < length; ++i)
            cut.at(i) = full.at(i);
        jet_part partial(e_jet_stage::turbine);
        (void)read_part(e_archive_mode::binary, cut, partial.part, 4u);
        EXPECT_TRUE(std::isfinite(partial.part.rps));
    }
}

// A whole assembly at full throttle with free fuel for ten minutes: every value stays finite, the
// shaft within its ceiling, and the saved records hold no "nan" or "inf".
TEST(JetEngineAssembly, TenMinutesAtFullThrottleStayFinite)
{
    recording_vehicle_services services;
    services.settings.infinite_fuel = true;
    jet_part intake(e_jet_stage::intake);
    jet_part compressor(e_jet_stage::compressor);
    jet_part chamber(e_jet_stage::combustion_chamber);
    jet_part turbine(e_jet_stage::turbine);
    jet_part exhaust(e_jet_stage::exhaust);
    // The generator of the project's own small turbine, which keeps the starter's battery up.
    turbine.definition.electric_magnitude = 40000.0f;
    // The links follow the path of the air, from the intake to the exhaust.
    link(intake.part, compressor.part);
    link(compressor.part, chamber.part);
    link(chamber.part, turbine.part);
    link(turbine.part, exhaust.part);
    // Starting half full leaves room both for the starter to draw and for the turbine to charge.
    c_vehicle_charge_store store{10.0f, 5.0f};
    c_vehicle_link_network network;
    network.store = &store;
    // Starter and generator share one network and so one store, which is how the turbine pays for
    // the starter.
    network.add_slot(&compressor.part.electric);
    network.add_slot(&turbine.part.electric);
    compressor.part.input_bool.value = true;
    chamber.part.input_f32.value = 1.0f;
    const std::vector<jet*> parts = {&intake.part, &compressor.part, &chamber.part, &turbine.part,
                                     &exhaust.part};
    bool finite = true;
    float fastest = 0.0f;
    // 36000 ticks at 60 a second are 600 seconds.
    for (std::uint32_t t = 0; t < 36000; ++t)
    {
        // With no network step, both slots are given the store's present level each tick: 5 / 10 =
        // 0.5 at the start.
        const float level = store.charge / store.capacity;
        compressor.part.electric.charge_fraction = level;
        turbine.part.electric.charge_fraction = level;
        tick_all(services, parts, 1);
        // The result is gathered in one flag and checked after the loop, so a bad value gives one
        // failure and not thousands.
        for (const jet* p : parts)
            finite = finite && std::isfinite(p->rps) && std::isfinite(p->air_in) &&
                     std::isfinite(p->air_out) && std::isfinite(p->temp_in) && std::isfinite(p->temp_out) &&
                     std::isfinite(p->prop_rotation);
        // std::max keeps its first argument when the second is NaN, so a NaN speed would not show
        // up here. The flag above is what catches it.
        fastest = std::max(fastest, turbine.part.rps);
        ASSERT_LE(store.charge, store.capacity);
    }
    EXPECT_TRUE(finite);
    // The starter alone settles near 1 rps, so a speed above 5 can only come from burning fuel.
    EXPECT_GT(fastest, 5.0f) << "it ran";
    EXPECT_LE(fastest, jet::rps_ceiling);
    for (jet* p : parts)
    {
        const std::string text = component_test::text_of(write_part(e_archive_mode::xml, *p, 4u));
        // This searches the whole text, names included, so a stored field whose name contains
        // "nan" or "inf" would fail here too.
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    }
}

TEST(JetEngineRegistration, ListsPortsAndErrors)
{
    jet_part exhaust(e_jet_stage::exhaust);
    c_vehicle_tick_lists lists;
    // One call enters the part in five lists: the three tick phases, the physics effects and the
    // vehicle's jet parts.
    exhaust.part.register_in_vehicle(lists);
    EXPECT_EQ(lists.pre_tick.size(), 1u);
    EXPECT_EQ(lists.simulate.size(), 1u);
    EXPECT_EQ(lists.post_tick.size(), 1u);
    EXPECT_EQ(lists.physics_effect.size(), 1u);
    EXPECT_EQ(lists.jet.size(), 1u);
    EXPECT_EQ(exhaust.part.get_logic_slot_count(), 6u);
    EXPECT_FALSE(exhaust.part.electric.is_source);
    // This exhaust has no links and its electric slot is in no network, which gives both errors.
    // They come in this order, joined by a newline with none at the end.
    EXPECT_EQ(exhaust.part.error_lines(), "Electric not connected\nMissing Input");
    EXPECT_EQ(exhaust.part.get_type(), e_vehicle_component_type::jet_engine);
}

} // namespace
