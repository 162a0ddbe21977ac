// Couplings between a body's components and the machine islands built over them.

#include "fixture_vehicle.h"

#include "engine/core/tests/case_name.h"
#include "vehicle/bodies/vehicle_body_couplings.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/vehicle_component_coupling.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// Checks in two stages how parts on a vehicle body become connected machines. A fixture defines
// component types and places parts on body 0, then pair_couplings links facing couplings through
// linked_component and partner. The island builders follow those links, group the parts into
// engine, coolant, train, ore or piston islands, and write the island pointer back into the parts.
// Pairing therefore has to come after the last placement and before the build; tests with a lone
// part skip it. The long-chain test sets the links by hand instead and calls the gather directly.
constexpr std::int32_t face_px = 0;
constexpr std::int32_t face_nx = 1;
constexpr std::int32_t face_py = 2;
constexpr std::int32_t face_ny = 3;

// One side of a pairing case. The defaults describe a plain coupling that pairs with another
// default one, so a table row names only the properties it is about.
struct coupling_side
{
    const char* type = "crankshaft";
    std::int32_t gender = 0;
    // Needs agreement from both sides: the table expects no pairing when just one side sets it,
    // even if that side is also bipolar.
    bool alignment_required = false;
    std::int32_t alignment = face_py;
    // Lets opposite alignments match. One side having it is enough: face_py against face_ny pairs
    // when only the second side is bipolar.
    bool bipolar = false;
    // Copied to the definition's mirror_flags. The value 1 flips x, which turns a coupling defined
    // on +x to face -x once placed.
    std::uint8_t mirror = 0;
};

struct pairing_case
{
    // Becomes the suffix of the generated test name, so GoogleTest needs it unique within the
    // table and made of letters, digits or underscores.
    const char* name;
    coupling_side a;
    coupling_side b;
    bool pairs;
};

// GoogleTest finds this by argument-dependent lookup, which is why it sits in the namespace of
// pairing_case. Without it a failing case would be printed as raw bytes.
void PrintTo(const pairing_case& c, std::ostream* out)
{
    *out << c.name;
}

class CouplingPairing : public testing::TestWithParam<pairing_case>
{
};

// Parts of a class that keeps one coupling entry per definition coupling. Part A at x = 0 faces +x; part B at
// x = 1 faces -x (or +x mirrored in x).
TEST_P(CouplingPairing, FacingCouplingsPairAsTheirDefinitionsAllow)
{
    const pairing_case& c = GetParam();
    fixture_vehicle f;
    // Makes a fresh definition with a single coupling on voxel {0, 0, 0}. It returns a pointer
    // because the first definition is still used after the second call, so the fixture must keep
    // earlier definitions at a stable address while it adds more.
    auto define = [&](const coupling_side& side, std::int32_t face)
    {
        c_component_definition& definition = f.define(e_vehicle_component_type::handle);
        definition.mirror_flags = side.mirror;
        component_definition_builder::add_coupling(definition, {}, face, side.type, "", side.gender);
        // The builder call takes no alignment settings, so they are written into the entry it has
        // just appended.
        c_definition_coupling& coupling = definition.couplings.back();
        coupling.alignment_required = side.alignment_required;
        coupling.alignment = side.alignment;
        coupling.allow_bipolar_alignment = side.bipolar;
        return &definition;
    };
    c_component_definition* da = define(c.a, face_px);
    // A mirrored B is defined facing +x, and the mirror turns it to -x, back toward A. Only side b
    // gets this treatment: a row that mirrors side a in x would turn A away from B.
    c_component_definition* db = define(c.b, c.b.mirror != 0 ? face_px : face_nx);
    auto& a = *f.place(0, *da, {0, 0, 0}).as_dynamic_base();
    auto& b = *f.place(0, *db, {1, 0, 0}).as_dynamic_base();

    pair_couplings(f.body(0));

    // Index 0 is the one coupling of the definition, since this component class keeps its entries
    // in definition order. The modular engine parts further down use fixed slots per kind instead.
    vehicle_component_coupling& qa = *a.get_coupling(0);
    vehicle_component_coupling& qb = *b.get_coupling(0);
    if (c.pairs)
    {
        // The link must be complete in both directions: the neighbouring part and the exact
        // coupling on it, seen from A and from B.
        EXPECT_EQ(qa.linked_component, &b);
        EXPECT_EQ(qa.partner, &qb);
        EXPECT_EQ(qb.linked_component, &a);
        EXPECT_EQ(qb.partner, &qa);
    }
    else
    {
        EXPECT_EQ(qa.linked_component, nullptr);
        EXPECT_EQ(qb.linked_component, nullptr);
        EXPECT_EQ(qa.partner, nullptr);
    }
}

// Genders 1 and 2 pair with each other but not with themselves; 0 pairs with 2, and with 0 as in
// AlignedBothEqual. Types are compared as whole strings, so "crankshaft" does not match
// "crankshaft_3".
const pairing_case k_pairing_cases[] = {
    {"Genders11", {.gender = 1}, {.gender = 1}, false},
    {"Genders12", {.gender = 1}, {.gender = 2}, true},
    {"Genders02", {.gender = 0}, {.gender = 2}, true},
    {"Genders22", {.gender = 2}, {.gender = 2}, false},
    {"OtherType", {.type = "crankshaft"}, {.type = "belt"}, false},
    {"TypePrefixIsNotTheType", {.type = "crankshaft"}, {.type = "crankshaft_3"}, false},
    {"AlignedOneSideNoBipolar", {.alignment_required = true}, {}, false},
    {"AlignedOneSideBipolar", {.alignment_required = true, .bipolar = true}, {}, false},
    {"AlignedBothEqual", {.alignment_required = true}, {.alignment_required = true}, true},
    {"AlignedBothOppositeNoBipolar",
     {.alignment_required = true, .alignment = face_py},
     {.alignment_required = true, .alignment = face_ny},
     false},
    {"AlignedBothOppositeBipolar",
     {.alignment_required = true, .alignment = face_py},
     {.alignment_required = true, .alignment = face_ny, .bipolar = true},
     true},
    {"MirroredPartnerFacesBack", {}, {.mirror = 1}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, CouplingPairing, testing::ValuesIn(k_pairing_cases),
                         [](const testing::TestParamInfo<pairing_case>& info)
                         { return std::string(info.param.name); });

// A line of one-voxel parts along x: each gets couplings toward its neighbours.
struct line_part
{
    // Chooses how module_type is read: as the engine module type for a modular engine part, as the
    // steam component type for a steam part.
    e_vehicle_component_type type;
    std::int32_t module_type = 0;
    // Couplings toward +x and -x: type and name.
    std::vector<std::pair<const char*, const char*>> to_next;
    std::vector<std::pair<const char*, const char*>> to_previous;
};

// Gives part i its own definition and places it at x = i, so the +x couplings of part i meet the
// -x couplings of part i + 1. The returned pointers are in the order of the input and do not own
// the parts. Pairing is already done on return, so the caller goes straight to an island builder.
std::vector<c_scene_vehicle_component_base*> build_line(fixture_vehicle& f,
                                                        const std::vector<line_part>& parts)
{
    std::vector<c_scene_vehicle_component_base*> placed;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        // Two voxels stacked in y make the voxel-based sums differ from plain part counts, while
        // the couplings on the lower voxel still touch along x.
        c_component_definition& definition = f.define(parts[i].type, {{0, 0, 0}, {0, 1, 0}});
        // The same number goes into both kind fields; the component type decides which of them
        // matters, so one line description serves engine and steam parts.
        definition.engine_module_type = parts[i].module_type;
        definition.steam_component_type = parts[i].module_type;
        definition.engine_max_force = 100.0f;
        definition.engine_frictionless_force = 7.0f;
        for (const auto& [type, name] : parts[i].to_next)
        {
            component_definition_builder::add_coupling(definition, {}, face_px, type, name);
        }
        for (const auto& [type, name] : parts[i].to_previous)
        {
            component_definition_builder::add_coupling(definition, {}, face_nx, type, name);
        }
        placed.push_back(&f.place(0, definition, {static_cast<std::int32_t>(i), 0, 0}));
    }
    // Has to wait until the whole line is placed, because a coupling can only link to a part that
    // is already on the body.
    pair_couplings(f.body(0));
    return placed;
}

// A part of kind 0 starts an engine island even with nothing coupled to it, and no coolant island
// comes with it.
TEST(MachineIslands, OneCylinderIsAnEngineIslandCentredOnItsPosition)
{
    fixture_vehicle f;
    c_component_definition& definition = f.define(e_vehicle_component_type::modular_engine);
    definition.engine_module_type = 0;
    definition.engine_max_force = 250.0f;
    definition.engine_frictionless_force = 3.0f;
    auto& part = f.place<c_scene_vehicle_component_modular_engine>(0, definition, {4, 8, 12});

    build_modular_engine_islands(f.body(0), f.vehicle.engine_islands, f.vehicle.coolant_islands);

    ASSERT_EQ(f.vehicle.engine_islands.size(), 1u);
    EXPECT_EQ(f.vehicle.coolant_islands.size(), 0u);
    const c_vehicle_engine_island& island = *f.vehicle.engine_islands.at(0);
    EXPECT_EQ(part.engine_island, &island);
    EXPECT_EQ(island.part_count, 1u);
    // Centres are in units of four voxels: the part at voxel {4, 8, 12} gives 4 / 4 = 1, 8 / 4 = 2
    // and 12 / 4 = 3.
    EXPECT_DOUBLE_EQ(island.centre[0], 1.0);
    EXPECT_DOUBLE_EQ(island.centre[1], 2.0);
    EXPECT_DOUBLE_EQ(island.centre[2], 3.0);
    // Inertia starts at 1 and adds the part's maximum force: 1 + 250 = 251. The friction sum
    // starts at 0, so it equals the one part's 3.
    EXPECT_FLOAT_EQ(island.inertia, 251.0f);
    EXPECT_FLOAT_EQ(island.friction_sum, 3.0f);
    EXPECT_EQ(island.body, &f.body(0));
}

// Kinds 1 and 8 meet through their manifold couplings. Their coupling names differ, "manifold_a"
// and "coolant_manifold", so for these it is the type that has to match.
TEST(MachineIslands, TwoManifoldPartsFormOneCoolantIsland)
{
    fixture_vehicle f;
    const auto parts = build_line(
        f, {{e_vehicle_component_type::modular_engine, 1, {{"manifold", "manifold_a"}}, {}},
            {e_vehicle_component_type::modular_engine, 8, {}, {{"manifold", "coolant_manifold"}}}});

    build_modular_engine_islands(f.body(0), f.vehicle.engine_islands, f.vehicle.coolant_islands);

    ASSERT_EQ(f.vehicle.coolant_islands.size(), 1u);
    const c_vehicle_coolant_island& island = *f.vehicle.coolant_islands.at(0);
    EXPECT_EQ(parts[0]->as_modular_engine()->coolant_island, &island);
    EXPECT_EQ(parts[1]->as_modular_engine()->coolant_island, &island);
    EXPECT_EQ(island.part_count, 2u);
    // Only the kind 8 part is listed here, though both parts count as members.
    EXPECT_EQ(island.parts_8.size(), 1u);
    // 1 + 40 x two voxels of the cooled part.
    EXPECT_FLOAT_EQ(island.heat_capacity, 81.0f);
    // The island starts full. Its capacity is 1 for the kind 8 part plus a hundredth of the heat
    // capacity: 1 + 81 / 100 = 1.81.
    EXPECT_FLOAT_EQ(island.coolant.volumes[0], 1.0f + 0.81f);
    EXPECT_FLOAT_EQ(island.coolant.vol_total, 1.81f);
    EXPECT_FLOAT_EQ(island.coolant.temp, 20.0f);
    EXPECT_FLOAT_EQ(island.temp, 20.0f);
    // The mean of both parts' positions: voxels x = 0 and x = 1 are 0 and 0.25 in island units,
    // which gives 0.125.
    EXPECT_DOUBLE_EQ(island.centre[0], 0.125);
    // No part starts an engine island.
    EXPECT_EQ(f.vehicle.engine_islands.size(), 0u);
}

// A one-voxel engine piece of the kind at the position with the couplings {type, name, gender,
// face}.
struct piece_coupling
{
    const char* type;
    const char* name;
    std::int32_t gender;
    std::int32_t face;
};

// Unlike build_line, this does not pair: pieces go in one at a time, so the caller runs
// pair_couplings after the last one. Every piece gets its own definition, so a test can change one
// piece's forces without touching another's.
c_scene_vehicle_component_modular_engine& place_piece(fixture_vehicle& f, std::int32_t kind,
                                                      const vx_vec3i& at,
                                                      std::initializer_list<piece_coupling> couplings)
{
    c_component_definition& definition = f.define(e_vehicle_component_type::modular_engine);
    definition.engine_module_type = kind;
    definition.engine_max_force = 100.0f;
    for (const piece_coupling& c : couplings)
    {
        component_definition_builder::add_coupling(definition, {}, c.face, c.type, c.name, c.gender);
    }
    return f.place<c_scene_vehicle_component_modular_engine>(0, definition, at);
}

constexpr std::int32_t face_pz = 4;

TEST(MachineIslands, AnEngineIslandListsEachOfItsCoolantIslandsOnce)
{
    fixture_vehicle f;
    // Crankshaft P with cylinders X (+x), Y (-x) and Z (+y); X and Z share their manifold through
    // the corner piece M; Y has one of its own. A cylinder of the uncoupled kind stands apart.
    auto& p = place_piece(f, 0, {0, 0, 0},
                          {{"cylinder", "cylinder_a", 2, face_px},
                           {"cylinder", "cylinder_b", 2, face_nx},
                           {"cylinder", "cylinder_c", 2, face_py}});
    auto& x =
        place_piece(f, 1, {1, 0, 0},
                    {{"cylinder", "cylinder_straight", 1, face_nx}, {"manifold", "manifold_a", 0, face_py}});
    auto& y = place_piece(f, 1, {-1, 0, 0}, {{"cylinder", "cylinder_straight", 1, face_px}});
    auto& z =
        place_piece(f, 1, {0, 1, 0},
                    {{"cylinder", "cylinder_straight", 1, face_ny}, {"manifold", "manifold_b", 0, face_px}});
    // M closes the corner at {1, 1, 0}: its -y face meets X's manifold and its -x face meets Z's.
    // X and Z have no manifold link to each other, so the shared coolant island depends on the
    // walk passing through M.
    auto& m = place_piece(f, 14, {1, 1, 0},
                          {{"manifold", "manifold_a", 0, face_ny}, {"manifold", "manifold_b", 0, face_nx}});
    auto& alone = place_piece(f, 2, {0, 0, 1}, {{"cylinder", "cylinder_straight", 1, face_pz}});
    pair_couplings(f.body(0));

    build_modular_engine_islands(f.body(0), f.vehicle.engine_islands, f.vehicle.coolant_islands);

    // The three are X with Z and M, then Y, then the lone cylinder. The indices checked below
    // follow the order in which the first part of each island was placed.
    ASSERT_EQ(f.vehicle.coolant_islands.size(), 3u);
    ASSERT_EQ(f.vehicle.engine_islands.size(), 1u);
    c_vehicle_coolant_island* xz = f.vehicle.coolant_islands.at(0).get();
    c_vehicle_coolant_island* lone_y = f.vehicle.coolant_islands.at(1).get();
    EXPECT_EQ(x.coolant_island, xz);
    EXPECT_EQ(z.coolant_island, xz);
    EXPECT_EQ(m.coolant_island, xz);
    EXPECT_EQ(y.coolant_island, lone_y);
    // M is a member but adds no heat: three parts, yet only the one-voxel cylinders X and Z count,
    // giving 1 + 40 x 2 = 81.
    EXPECT_EQ(xz->part_count, 3u);
    EXPECT_FLOAT_EQ(xz->heat_capacity, 1.0f + 40.0f * 2);
    // The uncoupled kind binds no coupling: a coolant island of its own, never on the crank.
    EXPECT_EQ(alone.get_coupling_count(), 0u);
    EXPECT_EQ(alone.coolant_island, f.vehicle.coolant_islands.at(2).get());
    EXPECT_FLOAT_EQ(alone.coolant_island->heat_capacity, 41.0f);
    EXPECT_EQ(alone.engine_island, nullptr);
    const c_vehicle_engine_island& engine = *f.vehicle.engine_islands.at(0);
    EXPECT_EQ(p.engine_island, &engine);
    EXPECT_EQ(m.engine_island, nullptr);
    // The crankshaft and three cylinders. M is reached only through manifolds, which do not extend
    // an engine island, so its engine_island stays null.
    EXPECT_EQ(engine.part_count, 4u);
    EXPECT_EQ(engine.cooled_part_count, 3u);
    // Three cooled cylinders but two entries: X and Z lead to the same coolant island, and the
    // second encounter must not add it again.
    ASSERT_EQ(engine.coolant_islands.size(), 2u);
    EXPECT_EQ(engine.coolant_islands.at(0), xz);
    EXPECT_EQ(engine.coolant_islands.at(1), lone_y);
    // All four members have a maximum force of 100, so the inertia is 1 + 400 = 401.
    EXPECT_FLOAT_EQ(engine.inertia, 1.0f + 4 * 100.0f);
}

TEST(MachineIslands, AMissingCouplingLeavesItsLinkEmptyAndTheRestJoins)
{
    fixture_vehicle f;
    // The crankshaft's definition lacks "cylinder_b": that link stays empty; "cylinder_a" joins.
    auto& p = place_piece(f, 0, {0, 0, 0}, {{"cylinder", "cylinder_a", 2, face_px}});
    place_piece(f, 1, {1, 0, 0}, {{"cylinder", "cylinder_straight", 1, face_nx}});
    pair_couplings(f.body(0));
    build_modular_engine_islands(f.body(0), f.vehicle.engine_islands, f.vehicle.coolant_islands);

    // A kind 0 part has six slots whatever its definition contains. Slot 2 belongs to "cylinder_a"
    // and slot 3 to "cylinder_b"; a name absent from the definition leaves its slot in place with
    // a null definition, so the later slots keep their indices.
    ASSERT_EQ(p.get_coupling_count(), 6u);
    EXPECT_EQ(p.get_coupling(0)->definition, nullptr);
    EXPECT_NE(p.get_coupling(2)->linked_component, nullptr);
    EXPECT_EQ(p.get_coupling(3)->definition, nullptr);
    EXPECT_EQ(p.get_coupling(3)->linked_component, nullptr);
    ASSERT_NE(p.engine_island, nullptr);
    EXPECT_EQ(p.engine_island->cooled_part_count, 1u);
}

TEST(MachineIslands, ANegativeOrNonFiniteForceAddsNothing)
{
    fixture_vehicle f;
    auto& p = place_piece(f, 0, {0, 0, 0}, {{"cylinder", "cylinder_a", 2, face_px}});
    auto& x = place_piece(f, 1, {1, 0, 0}, {{"cylinder", "cylinder_straight", 1, face_nx}});
    // The values are changed after placement but before the build, and the sums must reflect them,
    // so the forces have to be read from the definition no earlier than this point.
    p.definition->engine_max_force = -50.0f;
    p.definition->engine_frictionless_force = std::numeric_limits<float>::quiet_NaN();
    x.definition->engine_max_force = std::numeric_limits<float>::infinity();
    x.definition->engine_frictionless_force = -3.0f;
    pair_couplings(f.body(0));
    build_modular_engine_islands(f.body(0), f.vehicle.engine_islands, f.vehicle.coolant_islands);
    ASSERT_EQ(f.vehicle.engine_islands.size(), 1u);
    // Exact comparison is intended. Skipped forces leave the starting values 1 and 0 untouched,
    // whereas adding the infinity or the NaN would spoil the whole sum.
    EXPECT_EQ(f.vehicle.engine_islands.at(0)->inertia, 1.0f);
    EXPECT_EQ(f.vehicle.engine_islands.at(0)->friction_sum, 0.0f);
}

// Each coolant manifold adds 1 to the capacity and the heat capacity adds a hundredth of itself: 2
// + 201 / 100 = 4.01. The manifolds bring no heat of their own, so the 201 comes from the cylinder
// alone.
TEST(MachineIslands, TwoCoolantManifoldsStartTheIslandFullOfFreshWater)
{
    fixture_vehicle f;
    // A cylinder of five voxels' heat (1 + 40 x 5 = 201) with two coolant manifolds.
    c_component_definition& cylinder = f.define(e_vehicle_component_type::modular_engine,
                                                {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}});
    cylinder.engine_module_type = 1;
    component_definition_builder::add_coupling(cylinder, {}, face_px, "manifold", "manifold_a");
    component_definition_builder::add_coupling(cylinder, {}, face_nx, "manifold", "manifold_b");
    f.place(0, cylinder, {0, 0, 0});
    place_piece(f, 8, {1, 0, 0}, {{"manifold", "coolant_manifold", 0, face_nx}});
    place_piece(f, 8, {-1, 0, 0}, {{"manifold", "coolant_manifold", 0, face_px}});
    pair_couplings(f.body(0));
    build_modular_engine_islands(f.body(0), f.vehicle.engine_islands, f.vehicle.coolant_islands);

    ASSERT_EQ(f.vehicle.coolant_islands.size(), 1u);
    const c_vehicle_coolant_island& island = *f.vehicle.coolant_islands.at(0);
    EXPECT_FLOAT_EQ(island.heat_capacity, 201.0f);
    EXPECT_FLOAT_EQ(island.coolant_capacity(), 4.01f);
    EXPECT_FLOAT_EQ(island.coolant.vol(e_fluid_type::fresh_water), 4.01f);
    EXPECT_FLOAT_EQ(island.coolant.vol_total, 4.01f);
    EXPECT_FLOAT_EQ(island.coolant.temp, 20.0f);
}

// 28 is the last kind with a layout. For 29 the part is still created and placed, but the coupling
// in its definition is not bound and neither builder list receives an island.
TEST(MachineIslands, AKindPast28HasNoCouplingsPortsOrIsland)
{
    fixture_vehicle f;
    auto& piece = place_piece(f, 29, {0, 0, 0}, {{"manifold", "manifold_a", 0, face_px}});
    pair_couplings(f.body(0));
    build_modular_engine_islands(f.body(0), f.vehicle.engine_islands, f.vehicle.coolant_islands);
    EXPECT_EQ(piece.get_coupling_count(), 0u);
    EXPECT_EQ(piece.get_logic_slot_count(), 0u);
    EXPECT_EQ(piece.get_fluid_slot_count(), 0u);
    EXPECT_EQ(f.vehicle.coolant_islands.size() + f.vehicle.engine_islands.size(), 0u);
}

// With no neighbour there is nothing to pair, so the build runs directly on the placed part. The
// part becomes its own master, and as the only member it is also the island's first.
TEST(MachineIslands, ALoneTrainComponentLeadsItselfAndIsAnEnd)
{
    fixture_vehicle f;
    auto& train =
        f.place<c_scene_vehicle_component_train>(0, f.define(e_vehicle_component_type::train), {0, 0, 3});

    build_train_islands(f.body(0));

    ASSERT_EQ(f.body(0).train_islands.size(), 1u);
    EXPECT_EQ(train.master, &train);
    EXPECT_EQ(train.on_track, 1u);
    EXPECT_EQ(train.train_island, f.body(0).train_islands.at(0).get());
    EXPECT_EQ(f.body(0).train_islands.at(0)->member_count, 1u);
    EXPECT_EQ(f.body(0).train_islands.at(0)->first_member, &train);

    // A rebuild replaces the island and leaves no part pointing at the old one.
    build_train_islands(f.body(0));
    // The count stays at 1 because the second build clears the body's earlier islands instead of
    // adding to them. The part's pointer has to be renewed at the same time, or it would refer to
    // a destroyed island.
    ASSERT_EQ(f.body(0).train_islands.size(), 1u);
    EXPECT_EQ(train.train_island, f.body(0).train_islands.at(0).get());
}

TEST(MachineIslands, TrainCouplingsOfEqualNameJoinOneIslandAndFeedASteamPart)
{
    // Train - train - steam along x; the couplings carry the name "a" except the second train's
    // toward the third part, which differs when `same_name` is false.
    for (bool same_name : {true, false})
    {
        fixture_vehicle g;
        c_component_definition& first = g.define(e_vehicle_component_type::train);
        component_definition_builder::add_coupling(first, {}, face_px, "train", "a");
        c_component_definition& second = g.define(e_vehicle_component_type::train);
        component_definition_builder::add_coupling(second, {}, face_nx, "train", "a");
        // The only difference between the two passes. The steam part's coupling is always named
        // "a", so with "b" here the type still matches and just the name keeps the parts from
        // joining.
        component_definition_builder::add_coupling(second, {}, face_px, "train", same_name ? "a" : "b");
        // Locomotive cylinders link every coupling of their definition.
        c_component_definition& boiler = g.define(e_vehicle_component_type::steam);
        boiler.steam_component_type = 10;
        component_definition_builder::add_coupling(boiler, {}, face_nx, "train", "a");
        auto& t0 = g.place<c_scene_vehicle_component_train>(0, first, {0, 0, 0});
        auto& t1b = g.place<c_scene_vehicle_component_train>(0, second, {1, 0, 0});
        auto& steam = g.place<c_scene_vehicle_component_steam>(0, boiler, {2, 0, 0});
        pair_couplings(g.body(0));
        build_train_islands(g.body(0));
        ASSERT_EQ(g.body(0).train_islands.size(), 1u);
        EXPECT_EQ(t0.train_island, t1b.train_island);
        // The steam part is not a member even when it is connected: it only records the island in
        // fed_train_island, and the count stays at two trains in both passes.
        EXPECT_EQ(g.body(0).train_islands.at(0)->member_count, 2u);
        // With the name "b" the pointer must be null, while the two trains remain joined through
        // their own "a" couplings.
        EXPECT_EQ(steam.fed_train_island, same_name ? t0.train_island : nullptr);
    }
}

// Four parts in one line form two separate groups. The bin and the first piston part touch, but
// neither has a coupling toward the other, so the coal store ends at x = 1 and the crank begins at
// x = 2.
TEST(MachineIslands, ACoalCouplingJoinsAHopperAndABinInOneStoreAndPistonsShareACrank)
{
    fixture_vehicle f;
    const auto parts = build_line(f, {{e_vehicle_component_type::steam, 5, {{"coal", "x+"}}, {}},
                                      {e_vehicle_component_type::steam, 7, {}, {{"coal", "x-"}}},
                                      {e_vehicle_component_type::steam, 3, {{"steam_piston", "b"}}, {}},
                                      {e_vehicle_component_type::steam, 3, {}, {{"steam_piston", "a"}}}});

    build_steam_islands(f.body(0), f.vehicle.ore_islands, f.vehicle.piston_islands);

    ASSERT_EQ(f.vehicle.ore_islands.size(), 1u);
    ASSERT_EQ(f.vehicle.piston_islands.size(), 1u);
    c_scene_vehicle_component_steam* hopper = parts[0]->as_steam();
    c_scene_vehicle_component_steam* bin = parts[1]->as_steam();
    EXPECT_EQ(hopper->ore_island, f.vehicle.ore_islands.at(0).get());
    EXPECT_EQ(bin->ore_island, f.vehicle.ore_islands.at(0).get());
    EXPECT_EQ(hopper->piston_island, nullptr);
    // Two voxels each.
    EXPECT_EQ(f.vehicle.ore_islands.at(0)->capacity, 4u);
    // The two groups exclude each other: the piston parts share one piston island and have no ore
    // island, just as the hopper has no piston island.
    for (int i : {2, 3})
    {
        EXPECT_EQ(parts[static_cast<std::size_t>(i)]->as_steam()->piston_island,
                  f.vehicle.piston_islands.at(0).get());
        EXPECT_EQ(parts[static_cast<std::size_t>(i)]->as_steam()->ore_island, nullptr);
    }
}

// Hopper - hopper - firebox along x through the hoppers' "x-" and "x+" and the firebox's "in": one
// store of 8 + 8 + 10 pieces; a store of dispensers, smelters and drills only holds nothing.
TEST(MachineIslands, TwoHoppersAndAFireboxShareAStoreOfTheirCapacities)
{
    fixture_vehicle f;
    c_component_definition& hopper =
        f.define(e_vehicle_component_type::steam,
                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}});
    hopper.steam_component_type = 5;
    // The hopper is two voxels wide, so its +x coupling sits on voxel x = 1. With hoppers at x =
    // -2 and x = 0, the first one's coupling is at -1 and faces the second's at 0; the second's is
    // at 1 and faces the firebox at 2.
    component_definition_builder::add_coupling(hopper, {0, 0, 0}, face_nx, "coal", "x-", 0);
    component_definition_builder::add_coupling(hopper, {1, 0, 0}, face_px, "coal", "x+", 0);
    c_component_definition& firebox = f.define(e_vehicle_component_type::steam);
    firebox.steam_component_type = 4;
    // Gender 2 pairs with the hoppers' 0. The firebox is a single voxel yet adds 10 to the store,
    // so its share does not follow its voxel count as the hoppers' 8 does.
    component_definition_builder::add_coupling(firebox, {0, 0, 0}, face_nx, "coal", "in", 2);
    auto& first = f.place<c_scene_vehicle_component_steam>(0, hopper, {-2, 0, 0});
    auto& second = f.place<c_scene_vehicle_component_steam>(0, hopper, {0, 0, 0});
    auto& fire = f.place<c_scene_vehicle_component_steam>(0, firebox, {2, 0, 0});
    c_component_definition& drill = f.define(e_vehicle_component_type::steam);
    drill.steam_component_type = 9;
    c_component_definition& dispenser = f.define(e_vehicle_component_type::steam);
    dispenser.steam_component_type = 6;
    component_definition_builder::add_coupling(drill, {0, 0, 0}, face_px, "coal", "out", 1);
    component_definition_builder::add_coupling(dispenser, {0, 0, 0}, face_nx, "coal", "in", 2);
    // Placed at y = 5, clear of the hoppers, so that the drill and dispenser pair only with each
    // other and form a second store.
    auto& digger = f.place<c_scene_vehicle_component_steam>(0, drill, {0, 5, 0});
    auto& chute = f.place<c_scene_vehicle_component_steam>(0, dispenser, {1, 5, 0});
    pair_couplings(f.body(0));

    build_steam_islands(f.body(0), f.vehicle.ore_islands, f.vehicle.piston_islands);

    ASSERT_EQ(f.vehicle.ore_islands.size(), 2u);
    EXPECT_EQ(first.ore_island, second.ore_island);
    EXPECT_EQ(second.ore_island, fire.ore_island);
    ASSERT_NE(fire.ore_island, nullptr);
    EXPECT_EQ(fire.ore_island->capacity, 26u);
    ASSERT_NE(digger.ore_island, nullptr);
    EXPECT_EQ(digger.ore_island, chute.ore_island);
    // A store exists and both parts point to it, but neither kind adds capacity. Code that uses an
    // ore island therefore has to cope with a capacity of 0.
    EXPECT_EQ(digger.ore_island->capacity, 0u);
}

// A long chain of coupled parts: the gather must not use the thread's stack per part.
struct chain_run
{
    std::vector<std::unique_ptr<c_scene_vehicle_component_base>>* parts;
    c_scene_vehicle_body* body;
    c_vehicle_engine_island* island;
};

// Starts at the first part, so the walk has to follow the whole chain to reach the last one. It
// makes no assertions itself; the results are checked after the join.
void* gather_chain(void* argument)
{
    auto* run = static_cast<chain_run*>(argument);
    c_vehicle_engine_island::gather(*run->body, run->parts->front()->as_modular_engine(), *run->island);
    return nullptr;
}

TEST(MachineIslands, ALongCoupledChainGathersOnASmallStack)
{
    // 20000 parts on a 256 KiB stack leave about 13 bytes per part, less than a call frame needs,
    // so a gather that recursed from part to part would overflow.
    constexpr std::uint32_t count = 20000;
    fixture_vehicle f;
    c_component_definition& definition = f.define(e_vehicle_component_type::modular_engine);
    component_definition_builder::add_coupling(definition, {}, face_nx, "crankshaft", "crankshaft_a");
    component_definition_builder::add_coupling(definition, {}, face_px, "crankshaft", "crankshaft_b");
    // Declared after the fixture, so the parts are destroyed before the body and the definition
    // they were created with.
    std::vector<std::unique_ptr<c_scene_vehicle_component_base>> parts;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        parts.push_back(create_component(definition, {{}, &f.body(0)}, 1));
    }
    // The parts are created without being placed on the body, so pair_couplings is not used and
    // the links are written by hand. Both directions are set, as pairing would do. The bound i + 1
    // < count leaves the two outer ends unlinked.
    for (std::uint32_t i = 0; i + 1 < count; ++i)
    {
        vehicle_component_coupling& out = *parts[i]->as_dynamic_base()->get_coupling(1);
        vehicle_component_coupling& in = *parts[i + 1]->as_dynamic_base()->get_coupling(0);
        out.partner = &in;
        out.linked_component = parts[i + 1].get();
        in.partner = &out;
        in.linked_component = parts[i].get();
    }
    c_vehicle_engine_island island;
    chain_run run{&parts, &f.body(0), &island};

    // Raw pthreads are used because std::thread offers no way to choose the stack size.
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, gather_chain, &run), 0);
    // The join also orders the memory accesses: the island and parts may be read below only
    // because the thread has finished writing them.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);

    EXPECT_EQ(island.part_count, count);
    // The last part has to carry the island pointer as well, which shows that the far end was
    // really visited and not merely counted.
    EXPECT_EQ(parts.back()->as_modular_engine()->engine_island, &island);
}

} // namespace
