// The body set-up when a vehicle enters the scene: rows of pieces walked on the voxel grid for
// slider tracks, pistons, ladders, jet engines and gun barrels.

#include "engine/physics/vx_physics_commands_constraints.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// A body with one-voxel components of definitions made here.
class mechanism_body
{
public:
    // Makes a definition with a single voxel and returns a reference that stays valid: the vector
    // holds owning pointers, so its growth moves the pointers and not the definitions. Callers set
    // further fields on the result before they place a component of it.
    c_component_definition& define(std::int32_t type, const char* name, std::uint8_t mirror = 0,
                                   std::uint32_t voxel_flags = 0)
    {
        auto definition = std::make_unique<c_component_definition>(
            component_definition_builder(type).file_name(name).mirror(mirror).take());
        c_definition_voxel voxel;
        voxel.flags = voxel_flags;
        definition->voxels.push_back(voxel);
        definitions.push_back(std::move(definition));
        return *definitions.back();
    }

    // Creates the component that fits the definition's type and hands it to the body. A refused
    // add fails the test but still returns, because EXPECT does not leave the function.
    c_scene_vehicle_component_base& place(c_component_definition& definition, const vx_vec3i& position,
                                          const vx_mat3i& orientation = vx_mat3i())
    {
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component_by_type(static_cast<std::uint32_t>(definition.type));
        component->set_definition(&definition);
        component->voxel_position = position;
        component->orientation = orientation;
        // Taken before the add, since the local owning pointer may be empty after it.
        c_scene_vehicle_component_base* placed = component.get();
        EXPECT_TRUE(body.add_component(component));
        return *placed;
    }

    // Declared before the body, so that it is destroyed after the body's components, which point
    // to these definitions.
    std::vector<std::unique_ptr<c_component_definition>> definitions;
    c_scene_vehicle_body body;
};

// Each call makes a new definition, even though the name is the same. Pieces that should form one
// track must therefore share the result of one call.
c_component_definition& slider_definition(mechanism_body& fixture)
{
    c_component_definition& definition = fixture.define(17, "slider_track");
    definition.connector_type = 6;
    return definition;
}

TEST(BodyRails, SinglePieceIsItsOwnTrack)
{
    mechanism_body fixture;
    auto& piece = *fixture.place(slider_definition(fixture), {0, 0, 0}).as_connector();
    fixture.body.link_rails();
    EXPECT_EQ(piece.rail_owner, &piece);
    // One piece is one cell of 0.25 m. Its track reaches half a cell to each side of the cell
    // centre, which gives 0.125 and -0.125 here and a length of 0.25.
    EXPECT_FLOAT_EQ(piece.rail_max, 0.125f);
    EXPECT_FLOAT_EQ(piece.rail_min, -0.125f);
    EXPECT_EQ(piece.rail_start, (vx_vec3{0.0f, 0.0f, -0.125f}));
    EXPECT_EQ(piece.rail_end, (vx_vec3{0.0f, 0.0f, 0.125f}));
    EXPECT_FLOAT_EQ(piece.rail_length, 0.25f);
}

TEST(BodyRails, FivePiecesInAnyOrderShareTheFirstListed)
{
    mechanism_body fixture;
    c_component_definition& definition = slider_definition(fixture);
    std::vector<c_scene_vehicle_component_connector*> pieces;
    // The placing order is mixed on purpose for the check: z = 2 comes first and becomes the
    // owner, although the track begins at z = 0.
    for (const std::int32_t z : {2, 4, 0, 1, 3})
    {
        pieces.push_back(fixture.place(definition, {0, 0, z}).as_connector());
    }
    // The start and end of a track are given relative to the centre of mass, so this offset of 0.5
    // is subtracted in the values expected below.
    fixture.body.centre_of_mass = {0.0f, 0.0f, 0.5f};
    fixture.body.link_rails();
    c_scene_vehicle_component_connector* head = pieces.front();
    for (c_scene_vehicle_component_connector* piece : pieces)
    {
        EXPECT_EQ(piece->rail_owner, head) << piece->voxel_position.z;
    }
    // The head at z = 2 is also the middle piece. Two more pieces and half of its own lie to each
    // side: 2 * 0.25 + 0.125 = 0.625.
    EXPECT_FLOAT_EQ(head->rail_max, 0.625f);
    EXPECT_FLOAT_EQ(head->rail_min, -0.625f);
    // The piece at z = 0 has its centre at 0 and its outer edge at -0.125; taking off the centre
    // of mass gives -0.625.
    EXPECT_FLOAT_EQ(head->rail_start.z, -0.125f - 0.5f);
    // The piece at z = 4 has its centre at 1.0 and its outer edge at 1.125, which gives 0.625
    // after the centre of mass is taken off.
    EXPECT_FLOAT_EQ(head->rail_end.z, 1.125f - 0.5f);
    EXPECT_FLOAT_EQ(head->rail_length, 1.25f);
    // Only the head keeps the extent.
    EXPECT_FLOAT_EQ(pieces[1]->rail_length, 0.0f);
}

TEST(BodyRails, PiecesTurnedAcrossOrOfAnotherDefinitionEndTheTrack)
{
    mechanism_body fixture;
    c_component_definition& definition = slider_definition(fixture);
    c_component_definition& other = fixture.define(17, "other_track");
    other.connector_type = 6;
    auto& head = *fixture.place(definition, {0, 0, 0}).as_connector();
    // A quarter turn about z changes the cross axis.
    vx_mat3i turned;
    // These four entries turn x and y into each other and leave z alone, so the piece still lies
    // along the track and differs from the head just in its cross axis.
    turned.m[0] = 0;
    turned.m[1] = 1;
    turned.m[3] = -1;
    turned.m[4] = 0;
    auto& across = *fixture.place(definition, {0, 0, 1}, turned).as_connector();
    // Same type and connector type as the head, but another definition. With the turned piece on
    // the other side, the head has a neighbour at both ends and must join neither.
    auto& foreign = *fixture.place(other, {0, 0, -1}).as_connector();
    fixture.body.link_rails();
    EXPECT_EQ(head.rail_owner, &head);
    EXPECT_FLOAT_EQ(head.rail_length, 0.25f);
    EXPECT_EQ(across.rail_owner, &across);
    EXPECT_EQ(foreign.rail_owner, &foreign);
}

TEST(BodyPistonLimits, ExtendersAheadSetTheLowerLimit)
{
    struct piston_case
    {
        const char* name;
        // Cells along z relative to the piston at 0; positive ones are ahead of it, negative ones
        // behind.
        std::vector<std::int32_t> extenders;
        float lower;
        float upper;
    };
    // Each extender in an unbroken row adds one cell of 0.25 m. Two ahead give a lower limit of
    // -0.5, one behind gives an upper limit of 0.25. With extenders at 1 and 3 the empty cell 2
    // ends the row, so just the first one counts and the lower limit is -0.25.
    const piston_case cases[] = {
        {"two ahead", {1, 2}, -0.5f, 0.0f},
        {"one behind", {-1}, 0.0f, 0.25f},
        {"gap ends the row", {1, 3}, -0.25f, 0.0f},
    };
    for (const piston_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mechanism_body fixture;
        c_component_definition& piston_definition = fixture.define(7, "piston");
        // The same text as the file name of the definition made below; the piston refers to its
        // extender by name, not by pointer.
        piston_definition.extender_name = "piston_extender";
        piston_definition.constraint_type = 1;
        c_component_definition& extender = fixture.define(9, "piston_extender");
        auto& piston = *fixture.place(piston_definition, {0, 0, 0}).as_multibody();
        for (const std::int32_t z : c.extenders)
        {
            fixture.place(extender, {0, 0, z});
        }
        vx_physics_scene scene;
        // The limits are sent to the piston's joint, so one has to exist before the call. The two
        // null bodies do, since the command is read from the queue and not executed.
        piston.joint = scene.create_constraint_slider(nullptr, nullptr, vx_mat4d(), vx_mat4d(), 1);
        fixture.body.set_piston_travel_limits(scene);
        using limits = vx_physics_scene::event_set_constraint_silder_linear_limits;
        // Fatal, because the lines below read through the queued command.
        ASSERT_EQ(queued_command_count<limits>(scene), 1u);
        EXPECT_FLOAT_EQ(queued_command<limits>(scene)->lower, c.lower);
        EXPECT_FLOAT_EQ(queued_command<limits>(scene)->upper, c.upper);
    }
}

TEST(BodyLadderSegments, OneCellGapJoinsWhenFreeAround)
{
    for (const bool blocked : {false, true})
    {
        SCOPED_TRACE(blocked);
        mechanism_body fixture;
        c_component_definition& ladder = fixture.define(19, "ladder");
        // The ladders stand at z = 0 and z = 2, so one cell between them is empty in both runs.
        auto& lower = *fixture.place(ladder, {0, 0, 0}).as_ladder();
        auto& upper = *fixture.place(ladder, {0, 0, 2}).as_ladder();
        if (blocked)
        {
            // A solid block beside the gap cell (0, 2, 1).
            fixture.place(fixture.define(0, "block", 0, 1), {0, 3, 1});
        }
        vx_ring_array<ladder_segment*> scene_ladders;
        fixture.body.build_ladder_segments(scene_ladders);
        if (blocked)
        {
            // With the gap blocked the two ladders are not joined, and a ladder piece on its own
            // makes no segment. The list is therefore empty and does not hold two short segments.
            EXPECT_TRUE(scene_ladders.empty());
            EXPECT_EQ(lower.segment, nullptr);
            EXPECT_EQ(upper.segment, nullptr);
            continue;
        }
        ASSERT_EQ(scene_ladders.size(), 1u);
        const ladder_segment& segment = *scene_ladders.at(0);
        EXPECT_EQ(lower.segment, &segment);
        EXPECT_EQ(upper.segment, &segment);
        // In metres: 0.5 is two cells of 0.25, the height of the gap cell's row at y = 2. Along z
        // the segment runs from cell 0 at 0.0 to cell 2 at 0.5.
        EXPECT_DOUBLE_EQ(segment.bottom.y, 0.5);
        EXPECT_DOUBLE_EQ(segment.bottom.z, 0.0);
        EXPECT_DOUBLE_EQ(segment.top.z, 0.5);
        // Release tells the climbers, takes the segment out of the scene's list and forgets it on
        // the ladders.
        struct climber final : ladder_occupant
        {
            // The name segment means this struct's own member here; it hides the reference of the
            // same name in the test.
            void leave_gone_ladder(const ladder_segment& gone, vx_physics_scene*) override
            {
                segment = &gone;
            }
            const ladder_segment* segment = nullptr;
        } on_it;
        // Added by hand as a raw pointer, so the climber has to outlive the release.
        scene_ladders.at(0)->occupants.push_back(&on_it);
        fixture.body.release_ladder_segments(scene_ladders, nullptr);
        // After the release the segment is compared by address and not read any more.
        EXPECT_EQ(on_it.segment, &segment);
        EXPECT_TRUE(scene_ladders.empty());
        EXPECT_EQ(lower.segment, nullptr);
        EXPECT_TRUE(fixture.body.ladder_segments.empty());
    }
}

// The name need not be unique: the barrel cases place several pieces called "piece", each with a
// definition of its own.
c_component_definition& weapon_definition(mechanism_body& fixture, const char* name, std::int32_t weapon_type,
                                          std::uint32_t length, std::int32_t weapon_class = 1)
{
    c_component_definition& definition = fixture.define(44, name);
    definition.weapon_type = weapon_type;
    definition.weapon_barrel_length_voxels = length;
    definition.weapon_class = weapon_class;
    return definition;
}

// One piece on the gun's line. In the cases below weapon type 4 is a barrel, 7 a muzzle and 2 the
// kind of the gun itself.
struct barrel_piece
{
    std::int32_t weapon_type;
    std::uint32_t length;
    std::int32_t weapon_class;
    // The cell along y, with the gun at 0. It has to be where the walk looks, or the piece is not
    // found.
    std::int32_t y;
    // Whether the piece must end up with this gun as its linked_gun; otherwise it must have none.
    bool owned;
};

struct barrel_case
{
    const char* name;
    std::uint32_t gun_length;
    std::vector<barrel_piece> pieces;
    float factor;
    float length;
};

TEST(BodyWeaponBarrels, PiecesInLineLengthenTheGun)
{
    // The walk starts one cell past the gun's length and moves on by each piece's length: a gun of
    // length 2 looks at y = 3, then barrels of length 2 lead to 5 and 7. The distance is 0.25 m
    // per cell of length plus a fixed 0.175. Each linked barrel takes 0.2 off the factor, so two
    // give 0.6; three would give 0.4 but the expected value stops at 0.5. A muzzle adds length and
    // leaves the factor alone.
    const barrel_case cases[] = {
        {"two barrels and a muzzle",
         2,
         {{4, 2, 1, 3, true}, {4, 2, 1, 5, true}, {7, 1, 1, 7, true}},
         0.6f,
         0.5f + 0.175f + 0.5f + 0.5f + 0.25f},
        {"another class is stepped over",
         2,
         {{4, 2, 2, 3, false}, {4, 2, 1, 5, true}},
         0.8f,
         0.5f + 0.175f + 0.5f},
        {"a muzzle ends the walk", 2, {{7, 1, 1, 3, true}, {4, 2, 1, 4, false}}, 1.0f, 0.5f + 0.175f + 0.25f},
        {"a piece of another kind ends it", 2, {{2, 2, 1, 3, false}, {4, 2, 1, 5, false}}, 1.0f, 0.675f},
        // Length 0 pieces still move the walk on by one cell.
        {"zero-length pieces", 0, {{4, 0, 1, 1, true}, {4, 0, 1, 2, true}, {4, 0, 1, 3, true}}, 0.5f, 0.175f},
        {"a length past the grid", 2, {{4, 4000000000u, 1, 3, true}}, 0.8f, 0.675f + 1.0e9f},
    };
    for (const barrel_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mechanism_body fixture;
        auto& gun = *fixture.place(weapon_definition(fixture, "gun", 2, c.gun_length), {0, 0, 0}).as_weapon();
        // Filled in the order of c.pieces, so that one index serves both lists in the checks.
        std::vector<c_scene_vehicle_component_weapon*> placed;
        for (const barrel_piece& piece : c.pieces)
        {
            placed.push_back(fixture
                                 .place(weapon_definition(fixture, "piece", piece.weapon_type, piece.length,
                                                          piece.weapon_class),
                                        {0, 0 + piece.y, 0})
                                 .as_weapon());
        }
        fixture.body.link_weapon_barrels();
        EXPECT_FLOAT_EQ(gun.spread_factor, c.factor);
        // The tolerance grows with the length. For the piece of 4000000000 cells the distance is
        // about 1e9, where neighbouring floats are 64 apart and a fixed 1e-5 would be meaningless.
        EXPECT_NEAR(gun.muzzle_distance, c.length, 1e-5f * std::max(1.0f, c.length));
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
        {
            EXPECT_EQ(placed[i]->linked_gun, c.pieces[i].owned ? &gun : nullptr) << i;
            // All pieces here stand unturned like the gun, so none may be marked as reversed,
            // linked or not.
            EXPECT_FALSE(placed[i]->linked_gun_flipped) << i;
        }
    }
}

TEST(BodyWeaponBarrels, BarrelFacingBackIsReversedUnlessMirrored)
{
    for (const std::uint8_t mirror : {std::uint8_t{0}, std::uint8_t{2}})
    {
        SCOPED_TRACE(static_cast<int>(mirror));
        mechanism_body fixture;
        auto& gun = *fixture.place(weapon_definition(fixture, "gun", 2, 2), {0, 0, 0}).as_weapon();
        c_component_definition& barrel = weapon_definition(fixture, "barrel", 4, 2);
        barrel.mirror_flags = mirror;
        // Half turn about x: column 1 points down; a y-mirrored definition turns it back up.
        vx_mat3i flipped;
        flipped.m[4] = -1;
        flipped.m[8] = -1;
        // With a gun of length 2 the walk looks at y = 3 first, so the barrel is found there in
        // both runs.
        auto& piece = *fixture.place(barrel, {0, 3, 0}, flipped).as_weapon();
        fixture.body.link_weapon_barrels();
        EXPECT_EQ(piece.linked_gun, &gun);
        // Facing back (c1' = -a) is reversed; mirrored in y, c1' = a but exactly one is mirrored.
        EXPECT_TRUE(piece.linked_gun_flipped);
    }
}

// Both connection points sit on the part's one voxel: prev looks to -z and next to +z. Parts
// placed at rising z therefore follow one another downstream.
c_component_definition& jet_definition(mechanism_body& fixture, std::int32_t kind)
{
    c_component_definition& definition = fixture.define(34, "jet_part");
    definition.jet_engine_component_type = kind;
    definition.jet_engine_connections_prev.push_back({{0, 0, 0}, {0, 0, -1}});
    definition.jet_engine_connections_next.push_back({{0, 0, 0}, {0, 0, 1}});
    return definition;
}

TEST(BodyJetEngineChains, PartsInLineByKind)
{
    mechanism_body fixture;
    auto& intake = *fixture.place(jet_definition(fixture, 1), {0, 0, -1}).as_jet_engine();
    auto& core = *fixture.place(jet_definition(fixture, 0), {0, 0, 0}).as_jet_engine();
    auto& exhaust = *fixture.place(jet_definition(fixture, 4), {0, 0, 1}).as_jet_engine();
    fixture.body.link_jet_engine_chains();
    // Kind 0 searches downstream only, even with a part on its prev point.
    EXPECT_TRUE(core.upstream_parts.empty());
    ASSERT_EQ(core.downstream_parts.size(), 1u);
    EXPECT_EQ(core.downstream_parts.at(0), &exhaust);
    // Nothing stands at z = -2, so this list would be empty whichever way the intake searches.
    EXPECT_TRUE(intake.upstream_parts.empty());
    // One entry, so the search stops at the core and does not run on to the exhaust behind it.
    ASSERT_EQ(intake.downstream_parts.size(), 1u);
    EXPECT_EQ(intake.downstream_parts.at(0), &core);
    // Kind 4 searches upstream only.
    ASSERT_EQ(exhaust.upstream_parts.size(), 1u);
    EXPECT_EQ(exhaust.upstream_parts.at(0), &core);
    EXPECT_TRUE(exhaust.downstream_parts.empty());
}

TEST(BodyJetEngineChains, JunctionsPassTheSearchOnAndCyclesEnd)
{
    mechanism_body fixture;
    // A junction with next points on +z and -z: the search enters on one and leaves by the other.
    c_component_definition& junction = fixture.define(34, "junction");
    junction.jet_engine_component_type = 5;
    // Neither junction gets a prev point, so parts on both sides connect through next points. The
    // one at z = 2 also points back at the one at z = 1, which is the cycle the search has to end.
    junction.jet_engine_connections_next.push_back({{0, 0, 0}, {0, 0, -1}});
    junction.jet_engine_connections_next.push_back({{0, 0, 0}, {0, 0, 1}});
    auto& source = *fixture.place(jet_definition(fixture, 1), {0, 0, 0}).as_jet_engine();
    fixture.place(junction, {0, 0, 1});
    fixture.place(junction, {0, 0, 2});
    auto& target = *fixture.place(jet_definition(fixture, 2), {0, 0, 3}).as_jet_engine();
    fixture.body.link_jet_engine_chains();
    // The path is 0, 1, 2, 3 along z. The junctions themselves are not listed, and the target is
    // listed once.
    ASSERT_EQ(source.downstream_parts.size(), 1u);
    EXPECT_EQ(source.downstream_parts.at(0), &target);
}

} // namespace
