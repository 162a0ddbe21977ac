// The fluid component's processing sub-types: the cannon's aim, the radiator's and exchangers'
// heat, the converters, the tap's cut by height, the centrifuge's order, and the water jet's
// thrust on the real physics scene.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using wkind = e_water_component_type;

// Builds a part with four fluid nodes, an on/off, one or three number inputs, an electric and a
// shaft node. Its four voxels lie in a row along x.
c_component_definition process_definition(wkind sub_type, bool aimable)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(24);
    builder.file_name("fluid_process_test");
    for (const char* name : {"A", "B", "C", "D"})
        builder.logic_node({0, 0, 0}, m::input, t::fluid, 0, name);
    builder.logic_node({0, 0, 0}, m::input, t::on_off, 0, "On")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Yaw");
    // The two pitch inputs are what sets an aimable part apart: with them the cannon fires along
    // its nozzle, without them along local y.
    if (aimable)
        builder.logic_node({0, 0, 0}, m::input, t::number, 0, "Pitch")
            .logic_node({0, 0, 0}, m::input, t::number, 0, "Pitch 2");
    builder.logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric")
        .logic_node({0, 0, 0}, m::input, t::power, 0, "Shaft");
    c_component_definition definition = builder.take();
    definition.water_component_type = static_cast<std::int32_t>(sub_type);
    for (int i = 0; i < 4; ++i)
        definition.voxels.push_back(c_definition_voxel{}).position = {i, 0, 0};
    return definition;
}

// Holds a component with everything a tick needs around it. The networks start unconnected and the
// scene, object and compartments are null, so each test attaches only what its sub-type uses.
struct process_rig
{
    explicit process_rig(wkind sub_type, bool aimable = false)
        : definition(process_definition(sub_type, aimable))
    {
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
    }
    void tick()
    {
        // The context is built anew for each tick, so changes a test makes to the settings,
        // compartments or scene between ticks take effect on the next one.
        c_vehicle_tick_context c = services.context(scene, object);
        c.settings = services.settings;
        c.compartments = compartments;
        c.game_tick = tick_count++;
        part.simulate_tick(c);
    }

    c_component_definition definition;
    c_scene_vehicle_component_water part;
    recording_vehicle_services services;
    std::array<c_vehicle_fluid_network, 4> networks;
    c_vehicle_compartment_set* compartments = nullptr;
    vx_physics_scene* scene = nullptr;
    vx_physics_scene_object* object = nullptr;
    std::uint32_t tick_count = 0;
};

// Sets one fluid and leaves the others in place, so two calls with different fluids give a
// mixture, while a second call with the same fluid replaces its amount. The temperature belongs to
// the whole contents, and the last call decides it.
void hold(c_fluid_contents& contents, e_fluid_type type, float amount, float temperature = 20.0f)
{
    contents.vol(type) = amount;
    contents.recompute_total();
    contents.temp = temperature;
}

} // namespace

TEST(WaterProcess, UnpoweredCannonAimsBackToZeroAndStillFires)
{
    for (const bool aimable : {false, true})
    {
        SCOPED_TRACE(aimable);
        process_rig rig(wkind::water_cannon, aimable);
        rig.networks[0].add_slot(&rig.part.fluid_1);
        hold(rig.networks[0].contents, e_fluid_type::fresh_water, 5.0f);
        // The part starts turned away from zero with full yaw commanded, so reaching exactly 0 in
        // one tick shows that the command is ignored without power.
        rig.part.input_rotation = {0.5f, 0.3f};
        rig.part.input_pivot.value = 1.0f;
        rig.part.fluid_1.flow = 1.0f;
        // Keeps the nozzle far above the sea, so that water pressure at depth plays no part here.
        rig.services.sea_level = -100.0;
        rig.tick();
        EXPECT_EQ(rig.part.input_rotation.x, 0.0f);
        EXPECT_EQ(rig.part.input_rotation.y, 0.0f);
        ASSERT_EQ(rig.services.bubbles.size(), 1u);
        // Along local y for the fixed cannon, along the zero-yaw, zero-pitch nozzle (z) aimed.
        const vx_vec3 expected = aimable ? vx_vec3{0.0f, 0.0f, 1.0f} : vx_vec3{0.0f, 1.0f, 0.0f};
        const vx_vec3 velocity = rig.services.bubbles.at(0).velocity;
        const float length = velocity.length();
        ASSERT_GT(length, 0.0f);
        // The dot product divided by the length is the cosine of the angle between the two, so
        // this checks the direction alone, whatever the speed.
        EXPECT_NEAR(velocity.dot(expected) / length, 1.0f, 1e-5f);
    }
}

TEST(WaterProcess, SubmergedCannonNeedsPressureAboveItsDepth)
{
    // The nozzle sits 0.5 m above the part; the sea's surface is the network's pressure above it
    // (no headroom) or 20 below that (headroom 20).
    for (const float headroom : {0.0f, 20.0f})
    {
        SCOPED_TRACE(headroom);
        process_rig rig(wkind::water_cannon);
        rig.networks[0].add_slot(&rig.part.fluid_1);
        hold(rig.networks[0].contents, e_fluid_type::fresh_water, 5.0f);
        // Read only after the network is attached and filled, because the pressure comes from the
        // network's contents.
        const float pressure = rig.part.fluid_1.pressure_at({0.0f, 0.5f, 0.0f});
        // Places the surface so that the nozzle's depth is the pressure less the headroom. With
        // headroom 0 the two are equal and cancel out; with 20 the network has 20 to spare.
        rig.services.sea_level = 0.5 + static_cast<double>(pressure - headroom);
        rig.part.fluid_1.flow = 1.0f;
        rig.tick();
        ASSERT_EQ(rig.services.bubbles.size(), 1u);
        // The pressure factor is 0 at the depth: the droplets only fall out of the nozzle.
        if (headroom > 0.0f)
            EXPECT_GT(rig.services.bubbles.at(0).velocity.length(), 0.0f);
        else
            EXPECT_EQ(rig.services.bubbles.at(0).velocity.length(), 0.0f);
    }
}

TEST(WaterProcess, RadiatorAndExchangersMoveHeat)
{
    // Radiator still in a closed compartment, ambient 20, water at 80: one tick of drift.
    for (const bool fan : {false, true})
    {
        SCOPED_TRACE(fan);
        process_rig rig(wkind::radiator);
        c_vehicle_compartment room;
        rig.part.compartment = &room;
        rig.part.input_on_off.value = fan;
        // Lets the fan run although no electric network is attached.
        rig.services.settings.infinite_batteries = true;
        hold(rig.part.contained_volume, e_fluid_type::fresh_water, 4.0f, 80.0f);
        rig.tick();
        // The water closes 0.002 of its 60 degree gap to the ambient per tick, or three times that
        // with the fan: 80 falls to 79.88 without it and to 79.64 with it.
        EXPECT_NEAR(rig.part.contained_volume.temp, 80.0f - 60.0f * 0.002f * (fan ? 3.0f : 1.0f), 1e-4f);
        // The measured output carries the temperature from after this tick's change, not the one
        // before it.
        EXPECT_EQ(rig.part.output_measure.value, rig.part.contained_volume.temp);
    }
    {
        // Exchanger 17 with air only on the primary side: nothing flows into the primary.
        process_rig rig(wkind::heat_exchanger_air);
        hold(rig.part.contained_volume, e_fluid_type::air, 1.0f, 20.0f);
        hold(rig.part.contained_volume_secondary, e_fluid_type::fresh_water, 1.0f, 80.0f);
        rig.tick();
        EXPECT_FLOAT_EQ(rig.part.contained_volume.temp, 20.0f);
        // Two steps in this order: the secondary side first gives up 0.02 of the 60 degree gap,
        // going from 80 to 78.8, then moves 0.001 of the remaining gap towards 20, ending near
        // 78.74.
        const float pulled = 80.0f - 60.0f * 0.02f;
        EXPECT_NEAR(rig.part.contained_volume_secondary.temp, pulled + (20.0f - pulled) * 0.001f, 1e-4f);
        EXPECT_EQ(rig.part.output_measure_2.value, rig.part.contained_volume_secondary.temp);
    }
}

TEST(WaterProcess, ConvertersKeepTheirThresholds)
{
    {
        process_rig rig(wkind::desalinator);
        // 0.0002 of sea water is too little to convert and must give no fresh water at all. The
        // 0.0005 held for the next tick is enough, and that tick makes 0.0003.
        hold(rig.part.contained_volume, e_fluid_type::sea_water, 0.0002f);
        rig.tick();
        EXPECT_EQ(rig.part.contained_volume.vol(e_fluid_type::fresh_water), 0.0f);
        hold(rig.part.contained_volume, e_fluid_type::sea_water, 0.0005f);
        rig.tick();
        // The tolerance is far smaller than elsewhere because the amount itself is only 0.0003.
        EXPECT_NEAR(rig.part.contained_volume.vol(e_fluid_type::fresh_water), 0.0003f, 1e-7f);
    }
    {
        // A centrifuge holding fresh and sea water sends the sea water out first.
        process_rig rig(wkind::centrifuge);
        rig.networks[1].add_slot(&rig.part.fluid_2);
        rig.networks[2].add_slot(&rig.part.fluid_3);
        c_vehicle_torque_network shaft;
        shaft.add_slot(&rig.part.torque_value);
        // Shaft flow drives the centrifuge; the torque network gives the part's slot something to
        // belong to.
        rig.part.torque_value.flow = 25.0f;
        hold(rig.part.contained_volume, e_fluid_type::fresh_water, 1.0f);
        hold(rig.part.contained_volume, e_fluid_type::sea_water, 1.0f);
        rig.tick();
        // All the sea water has moved to the secondary volume in one tick while the fresh water
        // has not moved, so the two are taken in turn and not in proportion.
        EXPECT_FLOAT_EQ(rig.part.contained_volume_secondary.vol(e_fluid_type::sea_water), 1.0f);
        EXPECT_FLOAT_EQ(rig.part.contained_volume_secondary.vol(e_fluid_type::fresh_water), 0.0f);
        EXPECT_FLOAT_EQ(rig.part.contained_volume.vol(e_fluid_type::fresh_water), 1.0f);
        // By now the primary volume holds only fresh water, so this tick shows that a single fluid
        // is not sent on.
        rig.part.torque_value.flow = 0.0f;
        rig.tick();
        EXPECT_FLOAT_EQ(rig.part.contained_volume.vol(e_fluid_type::fresh_water), 1.0f)
            << "one fluid alone stays";
    }
}

TEST(WaterProcess, DistillationTapCutsByHeightAboveTheFloor)
{
    struct tap_case
    {
        float floor_below;
        e_fluid_type drawn;
    };
    // The cuts change at 2 and at 8 above the floor, and a height exactly on a border belongs to
    // the upper cut: 1.9 draws crude oil and 2.0 diesel, 7.9 diesel and 8.0 jet fuel.
    for (const tap_case c : {tap_case{1.0f, e_fluid_type::crude_oil}, tap_case{1.9f, e_fluid_type::crude_oil},
                             tap_case{2.0f, e_fluid_type::diesel}, tap_case{7.9f, e_fluid_type::diesel},
                             tap_case{8.0f, e_fluid_type::jet_fuel}})
    {
        SCOPED_TRACE(c.floor_below);
        process_rig rig(wkind::distillation_tap);
        rig.networks[0].add_slot(&rig.part.fluid_1);
        c_vehicle_compartment_set set;
        c_vehicle_compartment& room = *set.compartments.push_back(vx_make_owned<c_vehicle_compartment>());
        room.volume = 100.0f;
        for (const e_fluid_type type :
             {e_fluid_type::crude_oil, e_fluid_type::diesel, e_fluid_type::jet_fuel})
            room.contents.vol(type) = 10.0f;
        room.contents.recompute_total();
        // The part sits at height 0, so putting the floor this far below makes floor_below the
        // tap's height above it.
        room.bottom_height = -c.floor_below;
        room.top_height = 10.0f;
        // Taken after the volumes and heights are set, so that the snapshot describes the filled
        // room.
        set.take_water_snapshot();
        // The index and the pointer must name the same room, here the only one in the set.
        rig.part.compartment_index = 0;
        rig.part.compartment = &room;
        rig.compartments = &set;
        // A negative flow draws from the room into the network.
        rig.part.fluid_1.flow = -0.5f;
        rig.tick();
        // The mask has one bit per fluid id, and exactly one may be set: the tap draws a single
        // cut at a time.
        EXPECT_EQ(rig.part.tap_mask, 1u << static_cast<std::uint32_t>(c.drawn));
        EXPECT_LT(room.contents.vol(c.drawn), 10.0f);
        EXPECT_GT(rig.networks[0].contents.vol(c.drawn), 0.0f);
        // The other two fluids must still total 20, so the room's total is 20 plus what is left of
        // the drawn one.
        EXPECT_NEAR(room.contents.vol_total, 20.0f + room.contents.vol(c.drawn), 1e-4f)
            << "only the cut moves";
    }
}

namespace
{

// A water jet on a box without gravity in the real physics scene, its network full of sea water.
struct jet_rig : process_rig
{
    // Built as aimable because the two pitch inputs steer the water between the nozzles. The base
    // class is constructed before the physics scene, so its scene and object pointers can only be
    // filled in here.
    jet_rig() : process_rig(wkind::water_jet, true)
    {
        physics.init_world();
        // At y = -2 with the sea level at 0 the box is under water.
        box = physics.create_box({0.0, -2.0, 0.0}, {0.5f, 0.5f, 0.5f}, 100.0f, 0, 0, false, true);
        // With no gravity, any velocity the box has after a step comes from the jet.
        physics.set_gravity(box, 0.0f);
        physics.execute_events();
        scene = &physics;
        object = box;
        networks[0].add_slot(&part.fluid_1);
        hold(networks[0].contents, e_fluid_type::sea_water, 50.0f);
        services.sea_level = 0.0;
        services.settings.infinite_batteries = true;
    }
    // Runs one tick with the jet turning at the given speed. The tick first takes 1 percent off
    // jet_speed, so it is set higher beforehand: about 101.01 x 0.99 gives 100.
    void spin(float speed)
    {
        part.jet_speed = speed / 0.99f;
        part.fluid_1.flow = 1.0f;
        tick();
    }

    vx_physics_scene physics;
    vx_physics_scene_object* box = nullptr;
};

} // namespace

TEST(WaterProcess, WaterJetThrustsThroughItsNozzles)
{
    struct jet_case
    {
        const char* name;
        float w1;
        float w2;
        std::array<bool, 3> spraying;
        // Where the body goes: against the open nozzles.
        vx_vec3 push;
    };
    // Each input moves half of the thrust from the main nozzle to its own side nozzle. In the
    // "half" row w1 = 0.5 leaves the main nozzle 0.75, gives the first side nozzle 0.25 and the
    // second none. That row checks only the sideways push, along +x, although the main nozzle
    // still pushes along -y.
    const std::vector<jet_case> cases{
        {"main nozzle only", 0.0f, 0.0f, {true, false, false}, {0.0f, -1.0f, 0.0f}},
        {"both side nozzles", 1.0f, 1.0f, {false, true, true}, {0.0f, 1.0f, 0.0f}},
        {"half", 0.5f, 0.0f, {true, true, false}, {1.0f, 0.0f, 0.0f}},
    };
    for (const jet_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        jet_rig rig;
        rig.part.input_pitch.value = c.w1;
        rig.part.input_pitch_2.value = c.w2;
        rig.spin(100.0f);
        // Three impulses are counted in every row, even for a nozzle whose share is zero, so the
        // count does not tell which nozzles spray.
        EXPECT_EQ(rig.part.impulses_applied, 3u);
        // Thrust held to 6 from 100 x 0.1, shared by the weights; the side nozzles point along
        // (0.8, 0.4), not a unit direction.
        const float side = std::sqrt(0.8f * 0.8f + 0.4f * 0.4f);
        const float expected = 6.0f * (((1.0f - c.w1) + (1.0f - c.w2)) * 0.5f + (c.w1 + c.w2) * 0.5f * side);
        float total = 0.0f;
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            const auto& emitter = rig.part.jet_emitters[i];
            EXPECT_EQ(emitter != nullptr && emitter->emitted == 1, c.spraying[i]) << i;
            // Droplets leave at 0.05 times the nozzle's thrust, so dividing by that gets the
            // thrust back: a speed of 0.3 stands for 6. An emitter may not exist for a nozzle that
            // has not sprayed.
            if (emitter != nullptr)
                total += emitter->last_velocity.length() / 0.05f;
        }
        EXPECT_NEAR(total, expected, 1e-3f);
        // Moving water loads the jet, which keeps 0.8 of its speed in this tick.
        EXPECT_NEAR(rig.part.jet_speed, 100.0f * 0.8f, 1e-3f);
        rig.physics.execute_events();
        // The velocity is read only after a physics step, once the impulses have acted on the box.
        rig.physics.tick_synchronous(nullptr, 60, true);
        const vx_vec3 velocity = rig.box->linear_velocity;
        EXPECT_GT(velocity.dot(c.push), 0.01f) << velocity.x << " " << velocity.y << " " << velocity.z;
    }
}

// The two cases stop at different points. Inside a compartment no impulse is applied at all; with
// an empty network the three impulses are still counted, but no emitter is created and the jet
// keeps its speed.
TEST(WaterProcess, WaterJetGivesNoThrustInACompartmentOrFromAnEmptyNetwork)
{
    {
        jet_rig rig;
        c_vehicle_compartment room;
        rig.part.compartment = &room;
        rig.spin(50.0f);
        EXPECT_EQ(rig.part.impulses_applied, 0u);
    }
    {
        jet_rig rig;
        // The rig's constructor filled the network with 50 of sea water, so it has to be emptied
        // before the tick.
        rig.networks[0].contents.clear_volumes();
        rig.spin(50.0f);
        EXPECT_EQ(rig.part.impulses_applied, 3u);
        EXPECT_EQ(rig.part.jet_speed, 50.0f) << "no water taken, no load";
        for (const auto& emitter : rig.part.jet_emitters)
            EXPECT_EQ(emitter, nullptr);
    }
}
