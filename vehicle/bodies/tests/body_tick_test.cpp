// The body tick: its edge cases as one table (wheel groups, seals, breach flow, conversion, door
// spray, train wheels), the seal life cycle in a real physics scene, and fire damage.

#include "engine/physics/tests/physics_test_util.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/tests/body_tick_fixture.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace
{

// One body in a world of recording services, with a loose physics object at the origin.
struct tick_world
{
    tick_world()
    {
        body.physics_object = object.get();
        services.sea_level = 0.0;
    }
    // The box belongs to this struct and not to the body, so the body is parted from it before the
    // members are destroyed.
    ~tick_world() { body.physics_object = nullptr; }

    // Builds a new set of arguments on each call, so a case can change its copy without touching
    // later ticks. The vehicle id 77, the body index 2 and the body's own id 1 all differ, so a
    // check can tell which of them was passed on.
    vehicle_body_tick_args args()
    {
        vehicle_body_tick_args a;
        a.ocean = &services;
        a.particles = &services;
        a.host = &host;
        a.scripts = &scripts;
        a.oil_map = &oil;
        a.fires = &fires;
        a.vehicle_id = 77;
        a.body_index = 2;
        return a;
    }

    // A second body (another vehicle) with its own loose physics object at `position`.
    c_scene_vehicle_body& add_partner(const vx_vec3d& position)
    {
        partner_object = loose_physics_object(position);
        partner = std::make_unique<c_scene_vehicle_body>(9);
        partner->physics_object = partner_object.get();
        return *partner;
    }

    // A seal of this body at the origin cell facing the partner's door at its origin cell.
    vehicle_door_seal& add_seal(bool wanted)
    {
        // The partner's address is read here, so add_partner has to run first. Both doors have the
        // same axes and sit at the same cell, so whether they line up depends on where the
        // partner's box was placed, unless a case turns an axis.
        vehicle_door_seal& seal = body.sealing_doors.emplace_back();
        seal.partner.body = partner.get();
        seal.axis_a = {1, 0, 0};
        seal.axis_b = {0, 1, 0};
        seal.partner.axis_a = {1, 0, 0};
        seal.partner.axis_b = {0, 1, 0};
        seal.size_a = 4;
        seal.size_b = 8;
        seal.seal_value = 77;
        seal.seal_wanted = wanted;
        return seal;
    }

    // Declared ahead of the body and so destroyed after it. The partner's box stands before the
    // partner for the same reason.
    std::unique_ptr<vx_physics_scene_object_box> object = loose_physics_object({0.0, 0.0, 0.0});
    c_scene_vehicle_body body{1};
    std::unique_ptr<vx_physics_scene_object_box> partner_object;
    std::unique_ptr<c_scene_vehicle_body> partner;
    recording_vehicle_services services;
    recording_host host;
    recording_scripts scripts;
    recording_oil_map oil;
    recording_fires fires;
    c_component_definition block = one_voxel_definition(0);
};

// A breach between compartment 0 (flooded with the given contents, its heights in world metres)
// and the outside, one damaged block on each side, its voxel box at `box_y` (cells).
void add_flooded_breach(tick_world& world, float sea_water, float diesel, float jet_fuel, float oil,
                        std::int32_t box_y)
{
    c_vehicle_compartment& compartment = world.body.compartments.add_compartment();
    compartment.volume = 100.0f;
    compartment.contents.vol(e_fluid_type::sea_water) = sea_water;
    compartment.contents.vol(e_fluid_type::diesel) = diesel;
    compartment.contents.vol(e_fluid_type::jet_fuel) = jet_fuel;
    compartment.contents.vol(e_fluid_type::crude_oil) = oil;
    // Writing single fluids does not bring the total up to date, and the fill below is taken from
    // the total: 50 in a volume of 100 gives 0.5.
    compartment.contents.recompute_total();
    compartment.fill = compartment.contents.vol_total / compartment.volume;
    // The compartment lies between 10 and 12 m, so a case puts it above the waterline with a sea
    // level of -100 and below it with 100.
    compartment.bottom_height = 10.0f;
    compartment.top_height = 12.0f;
    c_scene_vehicle_component_base* inner = place_component(world.body, 0, world.block, {0, box_y, 0});
    c_scene_vehicle_component_base* outer = place_component(world.body, 0, world.block, {1, box_y, 0});
    // Both blocks must be damaged for the breach to stay open; repairing just one of them is
    // enough to remove it.
    inner->damage = 3;
    outer->damage = 3;
    vehicle_body_breach& breach = world.body.breaches.emplace_back();
    // The point is in metres and the box in cells of 0.25 m, so a box_y of 200 puts it at 50 m.
    breach.outside_point = {0.25f, box_y * 0.25f, 0.0f};
    breach.voxel_min = {0, box_y, 0};
    breach.voxel_max = {1, box_y, 0};
    // A side is keyed by compartment index, with -1 for the outside. Compartment 0 is added first,
    // so sides.at(0) is the inside and sides.at(1) the outside, and the cases that rewrite a key
    // rely on that order. A hole holds its cell and the direction towards the block across the
    // breach.
    vehicle_body_breach::find_or_add_side(breach.sides, 0).holes.push_back({{0, box_y, 0}, {1, 0, 0}});
    vehicle_body_breach::find_or_add_side(breach.sides, -1).holes.push_back({{1, box_y, 0}, {-1, 0, 0}});
}

// One row of the table: arrange sets up a new world, the loop ticks it once, and check reads the
// result.
struct tick_case
{
    const char* name;
    std::function<void(tick_world&)> arrange;
    std::function<void(tick_world&)> check;
};

TEST(BodyTick, EdgeCases)
{
    const tick_case cases[] = {
        {"no physics object does nothing",
         [](tick_world& w)
         {
             // The seal and the breach are set up as well, so there is work the tick would do if
             // it went on without a physics object.
             w.body.physics_object = nullptr;
             w.add_partner({0.0, 0.0, 0.0});
             w.add_seal(true);
             add_flooded_breach(w, 50.0f, 0.0f, 0.0f, 0.0f, 200);
         },
         [](tick_world& w)
         {
             EXPECT_TRUE(w.host.events.empty());
             EXPECT_EQ(w.fires.ticks, 0u);
             EXPECT_FLOAT_EQ(w.body.compartments.compartments.at(0)->contents.vol_total, 50.0f);
         }},
        {"wheel groups share the mean speed, flipped wheels negated",
         [](tick_world& w)
         {
             // Static because the placed components are given its address and are still used by
             // the tick and the check after this function has returned.
             static c_component_definition wheel_definition = one_voxel_definition(41);
             auto* a = place_component(w.body, 41, wheel_definition, {0, 0, 0})->as_wheel_advanced();
             auto* b = place_component(w.body, 41, wheel_definition, {4, 0, 0})->as_wheel_advanced();
             a->rotation_speed = 2.0f;
             a->mass = 1.0f;
             b->rotation_speed = -4.0f;
             // A flipped wheel counts with its sign turned, so -4 enters the mean as 4.
             b->spin_reversed = 1;
             b->mass = 3.0f;
             w.body.wheel_groups.emplace_back().push_back(a);
             w.body.wheel_groups.back().push_back(b);
         },
         [](tick_world& w)
         {
             auto* a = w.body.wheel_groups.at(0).at(0)->as_wheel_advanced();
             auto* b = w.body.wheel_groups.at(0).at(1)->as_wheel_advanced();
             // The mean of 2 and 4 is 3, written back as 3 to the plain wheel and -3 to the
             // flipped one. The masses 1 and 3 likewise become 2 on both.
             EXPECT_FLOAT_EQ(a->rotation_speed, 3.0f);
             EXPECT_FLOAT_EQ(b->rotation_speed, -3.0f);
             EXPECT_FLOAT_EQ(a->mass, 2.0f);
             EXPECT_FLOAT_EQ(b->mass, 2.0f);
             EXPECT_EQ(a->linked, 1);
             EXPECT_EQ(b->linked, 1);
         }},
        {"a tread loop of three track wheels turns together",
         [](tick_world& w)
         {
             // The inner function runs once, on the first pass, and the definition then outlives
             // the case.
             static c_component_definition track_definition = []
             {
                 c_component_definition d = one_voxel_definition(41);
                 d.wheel_type = 1;
                 d.wheel_wishbone_length = 0.25f;
                 return d;
             }();
             auto* a = place_component(w.body, 41, track_definition, {0, 0, 0})->as_wheel_advanced();
             auto* b = place_component(w.body, 41, track_definition, {0, 0, 4})->as_wheel_advanced();
             auto* c = place_component(w.body, 41, track_definition, {0, 0, 8})->as_wheel_advanced();
             // The loop is found from the placed wheels, so all three must be in the body before
             // this call.
             w.body.build_tread_loops();
             // A failed ASSERT leaves only this function; the loop would still tick the world and
             // run the check.
             ASSERT_EQ(w.body.wheel_groups.size(), 1u);
             ASSERT_EQ(w.body.wheel_groups.at(0).size(), 3u);
             // With the flipped wheel's sign turned the speeds are 3, 6 and 0, with mean 3. The
             // masses 1, 2 and 6 sum to 9 and also give 3.
             a->rotation_speed = 3.0f;
             a->mass = 1.0f;
             b->rotation_speed = -6.0f;
             b->spin_reversed = 1;
             b->mass = 2.0f;
             c->rotation_speed = 0.0f;
             c->mass = 6.0f;
         },
         [](tick_world& w)
         {
             for (c_scene_vehicle_component_base* member : w.body.wheel_groups.at(0))
             {
                 auto* wheel = member->as_wheel_advanced();
                 EXPECT_FLOAT_EQ(wheel->rotation_speed, wheel->spin_reversed != 0 ? -3.0f : 3.0f);
                 EXPECT_FLOAT_EQ(wheel->mass, 3.0f);
                 EXPECT_EQ(wheel->linked, 1);
                 // Linked track wheels grip harder and roll on.
                 EXPECT_FLOAT_EQ(wheel->grip_coefficient(), 1.0f);
                 EXPECT_FLOAT_EQ(wheel->rolling_factor(), 0.975f);
             }
         }},
        {"a client runs no seals but its breaches flow",
         [](tick_world& w)
         {
             // The doors are aligned and the seal is wanted, so the missing authority is the only
             // thing that holds it back. The breach drains all the same, since the flow does not
             // ask for authority.
             w.host.authority = false;
             w.add_partner({0.0, 0.0, 0.0});
             w.add_seal(true);
             w.services.sea_level = -100.0;
             add_flooded_breach(w, 50.0f, 0.0f, 0.0f, 0.0f, 0);
         },
         [](tick_world& w)
         {
             EXPECT_TRUE(w.host.events.empty());
             EXPECT_FALSE(w.body.sealing_doors.at(0).sealed);
             EXPECT_LT(w.body.compartments.compartments.at(0)->contents.vol_total, 50.0f);
         }},
        {"doors 0.07 m apart are aligned",
         [](tick_world& w)
         {
             // This row and the next stand on either side of the alignment limit: 0.07 m still
             // passes and 0.071 m does not.
             w.add_partner({0.07, 0.0, 0.0});
             // With no seal wanted, lining up is the only change, so exactly one event goes out
             // and its flag_a stays false.
             w.add_seal(false);
         },
         [](tick_world& w)
         {
             EXPECT_FALSE(w.body.sealing_doors.at(0).misaligned);
             ASSERT_EQ(w.host.events.size(), 1u);
             EXPECT_EQ(w.host.events[0].door_index, 0u);
             EXPECT_EQ(w.host.events[0].vehicle_id, 77u);
             EXPECT_EQ(w.host.events[0].body_id, 1u);
             EXPECT_FALSE(w.host.events[0].flag_a);
             EXPECT_FALSE(w.host.events[0].flag_b);
         }},
        {"doors 0.071 m apart are not",
         [](tick_world& w)
         {
             // The offset is on y here and on x in the row above. The seal is wanted but must not
             // close, and since nothing changes nothing is sent.
             w.add_partner({0.0, 0.071, 0.0});
             w.add_seal(true);
         },
         [](tick_world& w)
         {
             EXPECT_TRUE(w.body.sealing_doors.at(0).misaligned);
             EXPECT_FALSE(w.body.sealing_doors.at(0).sealed);
             EXPECT_TRUE(w.host.events.empty());
         }},
        {"doors in one place with a turned axis are not aligned",
         [](tick_world& w)
         {
             w.add_partner({0.0, 0.0, 0.0});
             // The positions coincide, so only the comparison of the axes can refuse this pair.
             w.add_seal(true).partner.axis_a = {0, 0, 1};
         },
         [](tick_world& w) { EXPECT_TRUE(w.body.sealing_doors.at(0).misaligned); }},
        {"a flooded compartment breached above the waterline drains into the oil map",
         [](tick_world& w)
         {
             // The sea lies far below the compartment, so the flow can only go out. The fluids are
             // chosen to sum to 50, the base of the shares checked below.
             w.services.sea_level = -100.0;
             add_flooded_breach(w, 46.0f, 1.0f, 1.0f, 2.0f, 0);
         },
         [](tick_world& w)
         {
             const c_fluid_contents& contents = w.body.compartments.compartments.at(0)->contents;
             // One hole drains 0.0003 of the 50, every fluid in proportion.
             EXPECT_NEAR(contents.vol_total, 50.0f - 0.0003f, 1e-5f);
             // Each fluid loses the same fraction, 0.0003 / 50, so the crude oil drops from 2 by
             // 0.000012.
             EXPECT_NEAR(contents.vol(e_fluid_type::crude_oil), 2.0f * (1.0f - 0.0003f / 50.0f), 1e-6f);
             ASSERT_EQ(w.oil.changes.size(), 1u);
             // Diesel, jet fuel and crude oil all go into the oil map as one amount: 1 + 1 + 2 = 4
             // of the 50, or 0.000024 of the 0.0003 drained. The sea water is not reported.
             EXPECT_NEAR(w.oil.changes[0].amount, 4.0f * 0.0003f / 50.0f, 1e-7f);
             EXPECT_EQ(w.oil.changes[0].vehicle_id, 77);
             // The fill must follow the new total within the same tick.
             EXPECT_NEAR(w.body.compartments.compartments.at(0)->fill, contents.vol_total / 100.0f, 1e-7f);
         }},
        {"the sea floods in below the waterline and brings its oil",
         [](tick_world& w)
         {
             w.services.sea_level = 100.0;
             w.oil.amount = 10.0f;
             add_flooded_breach(w, 0.0f, 0.0f, 0.0f, 0.0f, 0);
         },
         [](tick_world& w)
         {
             const c_fluid_contents& contents = w.body.compartments.compartments.at(0)->contents;
             EXPECT_NEAR(contents.vol(e_fluid_type::sea_water), 0.0003f, 1e-8f);
             // t = min(f, oil · f / 20) = 0.00015.
             EXPECT_NEAR(contents.vol(e_fluid_type::crude_oil), 0.00015f, 1e-8f);
             ASSERT_EQ(w.oil.changes.size(), 1u);
             // The map gives up exactly what the compartment took in, so the oil is moved and not
             // made.
             EXPECT_NEAR(w.oil.changes[0].amount, -0.00015f, 1e-8f);
         }},
        {"a compartment of volume 0 takes nothing in and has fill 0",
         [](tick_world& w)
         {
             w.services.sea_level = 100.0;
             add_flooded_breach(w, 0.0f, 0.0f, 0.0f, 0.0f, 0);
             // Set after the breach is built, because the helper divides by the volume to get the
             // fill.
             w.body.compartments.compartments.at(0)->volume = 0.0f;
         },
         [](tick_world& w)
         {
             const c_vehicle_compartment& compartment = *w.body.compartments.compartments.at(0);
             EXPECT_FLOAT_EQ(compartment.contents.vol_total, 0.0f);
             // Dividing 0 by 0 would give a value that equals nothing, so the fill needs its own
             // answer for a volume of 0.
             EXPECT_FLOAT_EQ(compartment.fill, 0.0f);
             EXPECT_TRUE(w.oil.changes.empty());
         }},
        {"between two compartments every fluid moves in proportion",
         [](tick_world& w)
         {
             w.services.sea_level = -100.0;
             add_flooded_breach(w, 40.0f, 0.0f, 0.0f, 10.0f, 0);
             c_vehicle_compartment& lower = w.body.compartments.add_compartment();
             lower.volume = 100.0f;
             lower.bottom_height = 0.0f;
             lower.top_height = 2.0f;
             // The second compartment has index 1, so giving its key to the outside side turns the
             // breach into an opening between the two compartments. Compartment 0 lies higher and
             // drains into it.
             w.body.breaches.at(0).sides.at(1).compartment_key = 1;
         },
         [](tick_world& w)
         {
             const c_vehicle_compartment& lower = *w.body.compartments.compartments.at(1);
             // The 0.0003 that passes is split as the source is: 40 / 50 of it, 0.00024, is sea
             // water and 10 / 50, 0.00006, is crude oil.
             EXPECT_NEAR(lower.contents.vol(e_fluid_type::sea_water), 0.0003f * 40.0f / 50.0f, 1e-8f);
             EXPECT_NEAR(lower.contents.vol(e_fluid_type::crude_oil), 0.0003f * 10.0f / 50.0f, 1e-8f);
             EXPECT_NEAR(lower.fill, 0.0003f / 100.0f, 1e-9f);
             EXPECT_NEAR(w.body.compartments.compartments.at(0)->contents.vol_total, 50.0f - 0.0003f, 1e-5f);
             // Neither side is the sea, so the oil stays in the vehicle and the map hears nothing.
             EXPECT_TRUE(w.oil.changes.empty());
         }},
        {"sides all at -1000 move nothing",
         [](tick_world& w)
         {
             w.services.sea_level = -100.0;
             add_flooded_breach(w, 50.0f, 1.0f, 1.0f, 1.0f, 0);
             // Both sides outside: -1 and a key past the compartment list.
             w.body.breaches.at(0).sides.at(0).compartment_key = 5;
         },
         [](tick_world& w)
         {
             // 50 + 1 + 1 + 1 is untouched. The breach itself stays, as its blocks are still
             // damaged.
             EXPECT_FLOAT_EQ(w.body.compartments.compartments.at(0)->contents.vol_total, 53.0f);
             EXPECT_TRUE(w.oil.changes.empty());
             EXPECT_EQ(w.body.breaches.size(), 1u);
         }},
        {"a repaired block closes its hole and the breach goes",
         [](tick_world& w)
         {
             w.services.sea_level = -100.0;
             add_flooded_breach(w, 50.0f, 0.0f, 0.0f, 0.0f, 0);
             // Only the outer block is repaired. Its side loses its one hole, and the breach must
             // go before any water flows in that tick, as the full 50 shows.
             w.body.get_component_at_voxel({1, 0, 0})->damage = 0;
         },
         [](tick_world& w)
         {
             EXPECT_TRUE(w.body.breaches.empty());
             EXPECT_FLOAT_EQ(w.body.compartments.compartments.at(0)->contents.vol_total, 50.0f);
         }},
        {"a door spray at exactly 0.1 m sprays nothing",
         [](tick_world& w)
         {
             // The opening keeps a pointer to the rectangle, so it has to outlive this function.
             static c_vehicle_opening_rect rect;
             rect.open = true;
             rect.normal = {1, 0, 0};
             c_vehicle_compartment& compartment = w.body.compartments.add_compartment();
             compartment.volume = 10.0f;
             compartment.contents.vol(e_fluid_type::sea_water) = 5.0f;
             compartment.contents.recompute_total();
             // Half full between heights 0 and 1 puts the water inside at 0.5 m.
             compartment.fill = 0.5f;
             compartment.bottom_height = 0.0f;
             compartment.top_height = 1.0f;
             auto& opening =
                 w.body.compartments.openings.emplace_back(vx_make_owned<c_vehicle_compartment_opening>());
             opening->near_compartment = &compartment;
             opening->rect = &rect;
             // An upright square, 1 m on a side, in the plane x = 0. It spans the whole height of
             // the compartment, so both water levels used below cross it.
             opening->corners = {vx_vec3{0, 0, 0}, vx_vec3{0, 1, 0}, vx_vec3{0, 1, 1}, vx_vec3{0, 0, 1}};
             // A gap of 0.1 m between the two levels is the limit itself, which must not spray
             // yet.
             w.services.sea_level = 0.5 - 0.1;
         },
         [](tick_world& w)
         {
             // The loop has already ticked this world once with the plain arguments; this tick
             // repeats it with effects switched on.
             w.body.tick(
                 [&]
                 {
                     auto a = w.args();
                     a.draws_effects = true;
                     return a;
                 }());
             EXPECT_EQ(w.body.door_spray_particles, 0u);
             // The gap is now 0.2 m, past the limit, so the same door has to spray.
             w.services.sea_level = 0.3;
             w.body.tick(
                 [&]
                 {
                     auto a = w.args();
                     a.draws_effects = true;
                     return a;
                 }());
             EXPECT_GT(w.body.door_spray_particles, 0u);
             ASSERT_FALSE(w.services.particles.empty());
             EXPECT_EQ(w.services.particles.at(0).kind, 15);
             // Particles start between the two levels, from the sea at 0.3 m up to the inside
             // water at 0.5 m.
             EXPECT_LE(w.services.particles.at(0).position.y, 0.5 + 1e-9);
             EXPECT_GE(w.services.particles.at(0).position.y, 0.3 - 1e-9);
         }},
        {"train wheels wrap their angle",
         [](tick_world& w)
         {
             static c_component_definition train_definition = []
             {
                 c_component_definition d = one_voxel_definition(36);
                 d.force_emitter_max_force = 1000.0f;
                 // This radius makes the circumference 1 m, so a speed in metres per second is
                 // also the number of turns per second.
                 d.wheel_radius = static_cast<float>(1.0 / (2.0 * std::numbers::pi));
                 return d;
             }();
             auto* train = place_component(w.body, 36, train_definition, {0, 0, 0})->as_train();
             train->master = train;
             vehicle_train_group_state& group = w.body.train_groups.emplace_back();
             group.train = train;
             group.members.push_back(train);
             group.gathered_input = 1400.0f;
             // Close to a whole turn, so that one tick passes it: 0.99 + 5 / 60 is about 1.0733,
             // which wraps to 0.0733.
             group.angle = 0.99f;
         },
         [](tick_world& w)
         {
             // Standing still: 1400 · 100 · 0.05 / 1400 = 5 turns a second.
             EXPECT_NEAR(w.body.train_groups.at(0).angle, 0.99 + 5.0 / 60.0 - 1.0, 1e-5);
             // The tick keeps the gathered input as the previous one and clears it, so the next
             // tick starts to gather from 0.
             EXPECT_FLOAT_EQ(w.body.train_groups.at(0).previous_input, 1400.0f);
             EXPECT_FLOAT_EQ(w.body.train_groups.at(0).gathered_input, 0.0f);
         }},
        {"running backwards keeps the drive factor 0.05",
         [](tick_world& w)
         {
             static c_component_definition train_definition = []
             {
                 c_component_definition d = one_voxel_definition(36);
                 d.force_emitter_max_force = 1000.0f;
                 d.wheel_radius = static_cast<float>(1.0 / (2.0 * std::numbers::pi));
                 return d;
             }();
             auto* train = place_component(w.body, 36, train_definition, {0, 0, 0})->as_train();
             train->master = train;
             vehicle_train_group_state& group = w.body.train_groups.emplace_back();
             group.train = train;
             group.members.push_back(train);
             // The input gives 5 turns a second, as when standing still. Rolling back at 1 m/s on
             // a wheel 1 m round takes one away, so one tick turns it by 4 / 60.
             group.gathered_input = 1400.0f;
             // Moving along +z is backwards (v = -1 m/s).
             w.object->linear_velocity = {0.0f, 0.0f, 1.0f};
         },
         [](tick_world& w) { EXPECT_NEAR(w.body.train_groups.at(0).angle, (5.0 - 1.0) / 60.0, 1e-5); }},
        {"a train group without members or wheel radius gives 0 for those terms",
         [](tick_world& w)
         {
             static c_component_definition train_definition = []
             {
                 c_component_definition d = one_voxel_definition(36);
                 // A radius of 0 leaves no circumference to divide the speed by, so the rolling
                 // term must become 0 even though the body moves at 3 m/s.
                 d.wheel_radius = 0.0f;
                 return d;
             }();
             auto* train = place_component(w.body, 36, train_definition, {0, 0, 0})->as_train();
             train->master = train;
             vehicle_train_group_state& group = w.body.train_groups.emplace_back();
             // No member is pushed, so the input of 1400 has nothing to drive and the angle stays
             // at 0.25.
             group.train = train;
             group.gathered_input = 1400.0f;
             group.angle = 0.25f;
             w.object->linear_velocity = {0.0f, 0.0f, -3.0f};
         },
         [](tick_world& w) { EXPECT_FLOAT_EQ(w.body.train_groups.at(0).angle, 0.25f); }},
    };
    for (const tick_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each row keeps seals, compartments and recorded calls from reaching the
        // next one.
        tick_world world;
        c.arrange(world);
        world.body.tick(world.args());
        c.check(world);
    }
}

TEST(BodyTick, ConversionByTemperature)
{
    struct conversion_case
    {
        float temperature;
        float diesel;
        float jet_fuel;
        float oil;
        float expected_diesel;
        float expected_jet_fuel;
        float expected_oil;
    };
    // A step turns 0.02 of crude oil into 0.01 diesel and 0.01 jet fuel, or the reverse, and runs
    // only when the full amount is there. In the last row the 0.005 of jet fuel falls short, so
    // nothing combines.
    const conversion_case cases[] = {
        // At 300 degrees 0.015 of oil is too little to crack.
        {301.0f, 0.0f, 0.0f, 0.015f, 0.0f, 0.0f, 0.015f},
        {301.0f, 0.0f, 0.0f, 0.02f, 0.01f, 0.01f, 0.0f},
        // 300 itself is not above 300: diesel and jet fuel combine.
        {300.0f, 0.01f, 0.01f, 0.0f, 0.0f, 0.0f, 0.02f},
        {20.0f, 0.01f, 0.005f, 0.0f, 0.01f, 0.005f, 0.0f},
    };
    for (const conversion_case& c : cases)
    {
        SCOPED_TRACE(c.temperature);
        c_fluid_contents contents;
        contents.temp = c.temperature;
        contents.vol(e_fluid_type::diesel) = c.diesel;
        contents.vol(e_fluid_type::jet_fuel) = c.jet_fuel;
        contents.vol(e_fluid_type::crude_oil) = c.oil;
        // Deliberately not the sum of the fluids. Both directions keep the sum as it is, so the
        // conversion must leave the stored total alone, and a recomputed one would show at once.
        contents.vol_total = 7.0f;
        fluid_contents_convert_by_temperature(contents);
        EXPECT_NEAR(contents.vol(e_fluid_type::diesel), c.expected_diesel, 1e-7f);
        EXPECT_NEAR(contents.vol(e_fluid_type::jet_fuel), c.expected_jet_fuel, 1e-7f);
        EXPECT_NEAR(contents.vol(e_fluid_type::crude_oil), c.expected_oil, 1e-7f);
        EXPECT_FLOAT_EQ(contents.vol_total, 7.0f);
    }
}

TEST(BodyTick, ClimateSamplesEvery16TicksAndWarmsSlowly)
{
    tick_world world;
    c_vehicle_compartment& first = world.body.compartments.add_compartment();
    // Compartments are held by pointer, so the reference to the first stays good after the second
    // is added.
    c_vehicle_compartment& second = world.body.compartments.add_compartment();
    first.contents.temp = 20.0f;
    // Kept so that the check can show the first compartment's target did not move on a tick that
    // is not its own.
    const float start_target = first.temperature_blend.target;
    world.services.temperature = 320.0f;
    // Compartment 1 samples on tick 15 ((1 + 15) % 16 == 0); compartment 0 does not.
    world.body.update_compartment_climate(&world.services, 15);
    EXPECT_FLOAT_EQ(first.temperature_blend.target, start_target);
    EXPECT_FLOAT_EQ(second.temperature_blend.target, 320.0f);
    // 200 ticks hold at least twelve samplings for each compartment and give the blend time to
    // arrive at its target.
    for (std::uint32_t tick = 16; tick < 16 + 200; ++tick)
    {
        world.body.update_compartment_climate(&world.services, tick);
    }
    EXPECT_FLOAT_EQ(first.temperature_blend.get(), 320.0f);
    // The contents follow the ambient value by 0.00001 a tick: still close to 20.
    EXPECT_GT(first.contents.temp, 20.0f);
    // The difference is 300 degrees at most, so a tick adds at most 0.003 and 200 ticks about 0.6.
    EXPECT_LT(first.contents.temp, 21.0f);
}

TEST(BodyTick, ClimateConvertsTheTanksOfRefineryKinds)
{
    struct tank_case
    {
        std::int32_t subtype;
        bool converts;
    };
    // Kinds 8 and 20 convert what they hold; 7 stands for a tank that only stores it.
    for (const tank_case c : {tank_case{8, true}, tank_case{20, true}, tank_case{7, false}})
    {
        SCOPED_TRACE(c.subtype);
        tick_world world;
        c_component_definition tank_definition = one_voxel_definition(24);
        tank_definition.water_component_type = c.subtype;
        auto* tank = place_component(world.body, 24, tank_definition, {0, 0, 0})->as_water();
        // Well above 300, so crude oil cracks if the tank converts at all.
        tank->contained_volume.temp = 400.0f;
        tank->contained_volume.vol(e_fluid_type::crude_oil) = 1.0f;
        // No source of temperatures is given: the tank converts by the temperature of its own
        // contents.
        world.body.update_compartment_climate(nullptr, 1);
        // One call makes one step, which takes 0.02 from the 1.0 of oil.
        EXPECT_FLOAT_EQ(tank->contained_volume.vol(e_fluid_type::crude_oil), c.converts ? 0.98f : 1.0f);
    }
}

TEST(BodyTick, BubblesLeaveFromTheFrontAndMove)
{
    tick_world world;
    vx_ring_array<water_bubble>& bubbles = world.body.bubbles.bubbles;
    // The fields are position, movement per tick and remaining life. This bubble is spent and at
    // the front, so it is dropped.
    bubbles.push_back({{0, 0, 0}, {1, 0, 0}, 0});
    bubbles.push_back({{0, 0, 0}, {0, 1, 0}, 2});
    // A spent bubble behind a living one stays until it reaches the front.
    bubbles.push_back({{0, 0, 0}, {0, 0, 1}, 0});
    world.body.tick(world.args());
    ASSERT_EQ(bubbles.size(), 2u);
    // The living bubble moves by its whole step and its life falls from 2 to 1.
    EXPECT_DOUBLE_EQ(bubbles.at(0).position.y, 1.0);
    EXPECT_EQ(bubbles.at(0).life, 1);
    EXPECT_DOUBLE_EQ(bubbles.at(1).position.z, 1.0);
    // The spent bubble behind it still moves, but its life stays at 0 and does not go below.
    EXPECT_EQ(bubbles.at(1).life, 0);
}

TEST(BodyTick, ComponentsFeedTheBodysOwnBubbles)
{
    tick_world world;
    const c_vehicle_tick_context context = world.body.tick_context(world.args());
    ASSERT_NE(context.bubbles, nullptr);
    // The box is added through the context alone, so finding its bubbles in the body's list shows
    // that the context points there and not at a copy.
    context.bubbles->add_box({1, 2, 3}, {}, {0.2f, 0.2f, 0.2f}, 1.0f);
    EXPECT_EQ(world.body.bubbles.bubbles.size(), 5u);
}

TEST(BodyTick, FireDamageReportsEachComponentOnce)
{
    tick_world world;
    c_scene_vehicle_component_base* fresh = place_component(world.body, 0, world.block, {0, 0, 0});
    c_scene_vehicle_component_base* damaged = place_component(world.body, 0, world.block, {40, 0, 0});
    damaged->damage = 3;
    // The fire reaches both components on both ticks, so any repeated damage or report would show.
    world.fires.reach = {fresh, damaged};
    world.body.tick(world.args());
    world.body.tick(world.args());
    // The first tick raises the untouched block to 1. From then on it counts as damaged, as the
    // other does from the start, and fire leaves both alone.
    EXPECT_EQ(fresh->damage, 1u);
    EXPECT_EQ(damaged->damage, 3u);
    ASSERT_EQ(world.scripts.reports.size(), 1u);
    EXPECT_EQ(world.scripts.reports[0].vehicle_id, 77u);
    EXPECT_EQ(world.scripts.reports[0].voxel, (vx_vec3i{0, 0, 0}));
    EXPECT_EQ(world.scripts.reports[0].amount, 1);
    EXPECT_EQ(world.scripts.reports[0].body_index, 2);
    // The box -1 .. 1 touches the chunks -1 and 0 on every axis.
    EXPECT_EQ(world.body.damage_chunk_rebuilds, 8u);
    EXPECT_TRUE(world.body.fire_burnt.empty());
    // The list gives up its storage after the tick and is not merely emptied.
    EXPECT_EQ(world.body.fire_burnt.capacity(), 0u);
}

// ---- seals in a physics scene ------------------------------------------------------------

class SealLifecycle : public PhysicsSceneFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first, since it sets up the scene the boxes are made in.
        PhysicsSceneFixture::SetUp();
        // Two boxes 2 m apart held where they are; the doors 1 m from each meet in the middle.
        body.physics_object = scene.create_box({0.0, 10.0, 0.0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, true, true);
        partner = std::make_unique<c_scene_vehicle_body>(9);
        partner->physics_object =
            scene.create_box({2.0, 10.0, 0.0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, true, true);
        vehicle_door_seal& seal = body.sealing_doors.emplace_back();
        // Four cells of 0.25 m put this door at x = 1. The partner stands at x = 2 and its door
        // four cells back, also at 1.
        seal.position = {4, 0, 0};
        seal.partner.body = partner.get();
        seal.partner.position = {-4, 0, 0};
        seal.axis_a = seal.partner.axis_a = {1, 0, 0};
        seal.axis_b = seal.partner.axis_b = {0, 1, 0};
        seal.size_a = 4;
        seal.size_b = 4;
        run_ticks(1);
        // The starting count is taken once the boxes are in, so that constraints() reports only
        // welds made later.
        constraints_before = scene.simulation().world().getNumConstraints();
    }
    void TearDown() override { body.physics_object = nullptr; }

    // Runs the seal step alone, without the rest of the body tick, and then steps the physics
    // once.
    void tick()
    {
        body.update_door_seals(&scene, &host);
        run_ticks(1);
    }
    [[nodiscard]] int constraints()
    {
        return scene.simulation().world().getNumConstraints() - constraints_before;
    }

    c_scene_vehicle_body body{1};
    std::unique_ptr<c_scene_vehicle_body> partner;
    recording_host host;
    int constraints_before = 0;
};

TEST_F(SealLifecycle, AlignmentWeldsAndEachChangeIsSentOnce)
{
    vehicle_door_seal& seal = body.sealing_doors.at(0);
    seal.seal_wanted = true;
    tick();
    EXPECT_TRUE(seal.sealed);
    ASSERT_NE(seal.constraint, nullptr);
    EXPECT_EQ(constraints(), 1);
    // Lined up, then sealed: two changes.
    ASSERT_EQ(host.events.size(), 2u);
    // The events show that flag_a carries the sealed state: false when the doors line up, true
    // once they are welded.
    EXPECT_FALSE(host.events[0].flag_b);
    EXPECT_FALSE(host.events[0].flag_a);
    EXPECT_TRUE(host.events[1].flag_a);
    // Nothing has changed since the last tick, so no event is sent and no second weld is made.
    tick();
    EXPECT_EQ(host.events.size(), 2u);
    EXPECT_EQ(constraints(), 1);

    // Dropping the wish alone opens the seal: the weld leaves the physics world and the change is
    // sent as a third event.
    seal.seal_wanted = false;
    tick();
    EXPECT_FALSE(seal.sealed);
    EXPECT_EQ(seal.constraint, nullptr);
    EXPECT_EQ(constraints(), 0);
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_FALSE(host.events[2].flag_a);
}

TEST_F(SealLifecycle, ClientsNeverWeld)
{
    host.authority = false;
    // The doors are lined up and the seal is wanted, the same start that welds on an authority.
    body.sealing_doors.at(0).seal_wanted = true;
    tick();
    EXPECT_FALSE(body.sealing_doors.at(0).sealed);
    EXPECT_EQ(body.sealing_doors.at(0).constraint, nullptr);
    EXPECT_EQ(constraints(), 0);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(SealLifecycle, APartnerThatLeavesTakesItsWeldAlong)
{
    vehicle_door_seal& seal = body.sealing_doors.at(0);
    seal.seal_wanted = true;
    tick();
    ASSERT_EQ(constraints(), 1);
    // The partner's vehicle leaves the scene: its seals are released before its body goes.
    body.release_door_seals(&scene, partner.get());
    // The box is reached through the partner body, so its pointer has to be saved before that body
    // is destroyed. The weld refers to the box, so the order is seals first, then the body, then
    // the box.
    auto* partner_object = static_cast<vx_physics_scene_object_box*>(partner->physics_object);
    partner.reset();
    scene.destroy_box(partner_object);
    run_ticks(1);
    // The cleared pointer is what keeps the next seal step away from the destroyed body; the seal
    // is still wanted at that point.
    EXPECT_EQ(seal.partner.body, nullptr);
    EXPECT_EQ(seal.constraint, nullptr);
    EXPECT_FALSE(seal.sealed);
    EXPECT_EQ(constraints(), 0);
    // The next tick does not follow the partner.
    tick();
    EXPECT_FALSE(seal.sealed);
    EXPECT_EQ(constraints(), 0);
}

} // namespace

TEST(BodyTick, ARemovedWheelLeavesItsTrackAndTheMovingParts)
{
    c_scene_vehicle_body body;
    c_component_definition track = one_voxel_definition(41);
    track.wheel_type = 1;
    track.wheel_wishbone_length = 0.25f;
    auto* a = place_component(body, 41, track, {0, 0, 0})->as_wheel_advanced();
    auto* b = place_component(body, 41, track, {0, 0, 4})->as_wheel_advanced();
    body.build_tread_loops();
    ASSERT_EQ(body.wheel_groups.size(), 1u);
    // The list points at state inside the wheels themselves, so removing a wheel has to take its
    // entry out as well.
    body.moving_parts.push_back(&a->sync_state);
    body.moving_parts.push_back(&b->sync_state);
    // The wheel is named in both the moving parts and its track, and both must forget it. From
    // here on a is not used again.
    ASSERT_TRUE(body.remove_component(a));
    ASSERT_EQ(body.moving_parts.size(), 1u);
    EXPECT_EQ(body.moving_parts.at(0), &b->sync_state);
    ASSERT_EQ(body.wheel_groups.at(0).size(), 1u);
    EXPECT_EQ(body.wheel_groups.at(0).at(0), b);
    // A track left with a single wheel is still a group, and syncing it must work and keep the
    // wheel linked.
    body.sync_wheel_groups();
    EXPECT_EQ(b->linked, 1);
}

// The body lowers its ports' disturbance counters only while one may be raised: every way of
// raising one (a pulse, a loaded record, a component added with one raised) must be lowered to 0
// tick by tick as if every port were lowered every tick.
TEST(BodyTick, EveryRaisedDisturbanceCounterIsLoweredToZeroTickByTick)
{
    enum class e_raise
    {
        pulse,
        loaded,
        added
    };
    for (const e_raise raise : {e_raise::pulse, e_raise::loaded, e_raise::added})
    {
        SCOPED_TRACE(static_cast<int>(raise));
        tick_world world;
        component_definition_builder builder(31);
        builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric, 0, "Electric");
        c_component_definition definition = builder.take();
        // The definition gets a voxel so that the component takes up a cell in the body.
        definition.voxels.emplace_back();
        auto* part = static_cast<c_scene_vehicle_component_electric*>(
            place_component(world.body, 31, definition, {0, 0, 0}));
        ASSERT_NE(part, nullptr);
        part->bind_ports();
        part->register_ports();
        c_vehicle_electric_slot& port = part->electric_a;
        // Settled: nothing raised, so the body stops looking.
        world.body.tick(world.args());
        // The flag must be down first. If the body were still looking, the counters would fall
        // even when a raise had failed to report itself.
        ASSERT_FALSE(world.body.ports_disturbed);

        // The component whose counter is followed: the first one, except where the raise comes
        // from adding a second.
        c_scene_vehicle_component_electric* lowered = part;
        std::unique_ptr<c_scene_vehicle_body> other;
        if (raise == e_raise::pulse)
        {
            part->add_port_counters(3);
        }
        else if (raise == e_raise::loaded)
        {
            vx_archive writing(e_archive_mode::xml, true);
            // The counter is raised only long enough to be written into the record and is then set
            // back to 0, so the load is the only thing that can bring the 3 back.
            port.emp = 3;
            writing.serialise_child(
                writing.root(), "p", [&](vx_xml_node* element) { port.serialise(writing, element); }, false);
            vx_array<std::uint8_t> record;
            ASSERT_TRUE(writing.copy_output(record));
            port.emp = 0;
            vx_archive reading(e_archive_mode::xml, false);
            ASSERT_TRUE(reading.load_input(record));
            reading.serialise_child(
                reading.root(), "p", [&](vx_xml_node* element) { port.serialise(reading, element); }, false);
        }
        else
        {
            // The second part goes into the next cell, as the first cell is taken. Its counter is
            // raised before the next tick runs, so putting the part in must have set the body
            // looking again.
            lowered = static_cast<c_scene_vehicle_component_electric*>(
                place_component(world.body, 31, definition, {1, 0, 0}));
            ASSERT_NE(lowered, nullptr);
            lowered->bind_ports();
            lowered->register_ports();
            lowered->electric_a.emp = 3;
        }
        // All three ways must start from the same 3, or the steps below would not compare.
        ASSERT_EQ(lowered->electric_a.emp, 3u);
        // The second 0 shows that a counter at rest stays there; an unsigned one lowered once more
        // would wrap to a huge value.
        for (std::uint32_t expected : {2u, 1u, 0u, 0u})
        {
            world.body.tick(world.args());
            EXPECT_EQ(lowered->electric_a.emp, expected);
        }
        // With the counter back at 0 the body must stop looking again, or it would go through its
        // ports on each tick from then on.
        EXPECT_FALSE(world.body.ports_disturbed);
    }
}
