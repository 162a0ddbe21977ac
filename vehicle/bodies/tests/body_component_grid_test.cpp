// The body's voxel grid: whole-component placement, lookups, removal and detaching, voxel bounds
// and centre of mass.

#include "engine/core/vx_log_output.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/tests/body_test_support.h"
#include "vehicle/components/c_scene_vehicle_component_block.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/components/component_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace
{

using body_test::k_identity;
using body_test::turn_of;
// The nine numbers go in column by column: +x becomes +y and +y becomes -x. A bar at (255, 254, 0)
// therefore reaches (255, 255, 0) with this turn, where unturned it would reach x = 256.
const vx_mat3i k_quarter_turn_z = turn_of({0, 1, 0, -1, 0, 0, 0, 0, 1});
// Negates x and keeps y and z, so it is a reflection and not a rotation. An offset of (1, 0, 0)
// lands one cell lower, which lets the tests approach the lower edge of the grid from inside.
const vx_mat3i k_mirror_x = turn_of({-1, 0, 0, 0, 1, 0, 0, 0, 1});

struct voxel_entry
{
    vx_vec3i position;
    // Bit 0 marks a voxel as solid for the centre computed below. Entries that give no flags are
    // therefore solid, and a case that wants a hollow voxel writes 0 explicitly.
    std::uint32_t flags = 1;
};

// What the definition's build computes: the centre of its solid voxels.
vx_vec3 solid_centre(const c_component_definition& definition)
{
    // Starts from the zero vector, which a default vx_vec3 holds.
    vx_vec3 sum;
    std::uint32_t solid = 0;
    for (const c_definition_voxel& voxel : definition.voxels)
    {
        if ((voxel.flags & 1u) != 0)
        {
            // Voxel positions count cells of 0.25, so cell 2 has its centre at 0.5. No half cell
            // is added, because a voxel is centred on its grid point.
            sum = sum + vx_vec3(voxel.position.x * 0.25f, voxel.position.y * 0.25f, voxel.position.z * 0.25f);
            ++solid;
        }
    }
    // A definition without a solid voxel gets the zero vector, which also avoids dividing by zero.
    return solid == 0 ? vx_vec3() : sum * (1.0f / static_cast<float>(solid));
}

c_component_definition make_definition(std::int32_t type, const std::vector<voxel_entry>& voxels,
                                       float mass = 1.0f)
{
    // Builds by hand what a component needs from its definition: type, mass, voxels and centre.
    // The type matters beyond the label, because the factory picks the component's class from it:
    // 37 gives a microprocessor below, and 22 gives one that also enters the body's dynamic list.
    c_component_definition definition;
    definition.type = type;
    definition.mass = mass;
    for (const voxel_entry& entry : voxels)
    {
        c_definition_voxel voxel;
        voxel.position = entry.position;
        voxel.flags = entry.flags;
        definition.voxels.push_back(voxel);
    }
    // Has to follow the loop, since the centre is taken from the voxels just copied.
    definition.physics_centre = solid_centre(definition);
    return definition;
}

// A block that reports its deletion.
class tracked_block final : public c_scene_vehicle_component_block
{
public:
    // Keeps the address of the caller's flag and writes through it on destruction, so the flag
    // must outlive the block.
    explicit tracked_block(bool& deleted_) : deleted(&deleted_) {}
    ~tracked_block() override { *deleted = true; }
    bool* deleted;
};

// GoogleTest builds a new fixture for each test, so each starts with an empty body and fresh
// definitions. Components are made for this body by make and handed over by add; a test that needs
// the refused component back calls make and add_component itself.
class BodyGrid : public ::testing::Test
{
protected:
    // A component of the definition's class at the position and turn; added when asked.
    std::unique_ptr<c_scene_vehicle_component_base>
    make(c_component_definition& definition, const vx_vec3i& position, const vx_mat3i& turn = k_identity)
    {
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component(definition, {position, &body}, 0);
        // Set before the component is added, because placement turns the voxel offsets by it to
        // find the cells to claim.
        component->orientation = turn;
        return component;
    }
    c_scene_vehicle_component_base* add(c_component_definition& definition, const vx_vec3i& position,
                                        const vx_mat3i& turn = k_identity)
    {
        std::unique_ptr<c_scene_vehicle_component_base> component = make(definition, position, turn);
        // The raw pointer must be read before the call: add_component empties the unique_ptr when
        // it places the component. On refusal the pointer stays filled, the component dies with
        // this function, and the caller gets null.
        c_scene_vehicle_component_base* raw = component.get();
        return body.add_component(component) ? raw : nullptr;
    }

    c_scene_vehicle_body body;
    // One solid voxel at the component's own origin, so the cell it takes equals its position
    // whatever the turn.
    c_component_definition block = make_definition(0, {{{0, 0, 0}}});
    // Two voxels along +x. The second one shows the effect of a turn and lets a component straddle
    // the edge of the grid.
    c_component_definition bar = make_definition(0, {{{0, 0, 0}}, {{1, 0, 0}}});
};

// The name becomes part of the test's name, so it must be unique and limited to letters, digits
// and underscores.
struct placement_case
{
    const char* name;
    vx_vec3i position;
    vx_mat3i turn;
    bool placed;
};

class BodyGridPlacement : public BodyGrid, public ::testing::WithParamInterface<placement_case>
{
};

// The bar's second voxel lands at position + turn * (1, 0, 0).
TEST_P(BodyGridPlacement, ComponentIsPlacedWholeOrNotAtAll)
{
    const placement_case& test = GetParam();
    // The bar is made with the turn already set and added by hand, so that the test can look at
    // the pointer after a refusal.
    std::unique_ptr<c_scene_vehicle_component_base> component = make(bar, test.position, test.turn);
    EXPECT_EQ(body.add_component(component), test.placed);
    EXPECT_EQ(component == nullptr, test.placed) << "the body takes it only when placed";
    // Never 1: a bar with just one cell inside the limits must not leave that cell claimed.
    EXPECT_EQ(body.occupied_voxel_count(), test.placed ? 2u : 0u);
    EXPECT_EQ(body.components.size(), test.placed ? 1u : 0u);
    vx_vec3i min;
    vx_vec3i max;
    // The return value tells whether the tree holds a voxel at all, so a false here shows that a
    // refused placement was undone down to the tree itself.
    EXPECT_EQ(body.component_voxels.occupied_bounds(min, max), test.placed) << "no node left behind";
}

// Cells run from -255 to 255 on each axis, and each edge is tried from both sides. Mirrored at x =
// -254 the bar takes -254 and -255 and fits; at -255 its second cell would be -256 and it is
// refused. The extreme integers check that a position read from a file is refused even where
// adding the offset would leave the range of int: INT_MAX + 1, or INT_MIN - 1 when mirrored.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyGridPlacement,
    ::testing::Values(
        placement_case{"UpperEdgeAfterATurn", {255, 254, 0}, k_quarter_turn_z, true},
        placement_case{"PastUpperEdgeAfterATurn", {255, 255, 0}, k_quarter_turn_z, false},
        placement_case{"LowerEdgeMirrored", {-254, -255, -255}, k_mirror_x, true},
        placement_case{"PastLowerEdgeMirrored", {-255, 0, 0}, k_mirror_x, false},
        placement_case{"UpperEdgeUnturned", {254, 255, 255}, k_identity, true},
        placement_case{"PastUpperEdgeUnturned", {255, 0, 0}, k_identity, false},
        placement_case{"FilePositionAtTheLimitOfItsType", {INT_MAX, 0, 0}, k_identity, false},
        placement_case{"FilePositionAtTheLowestValue", {INT_MIN, INT_MIN, INT_MIN}, k_mirror_x, false},
        placement_case{"TurnedPastTheLimitOfItsType", {0, INT_MAX, 0}, k_quarter_turn_z, false}),
    [](const ::testing::TestParamInfo<placement_case>& info) { return info.param.name; });

// The voxel order in the second definition is the point: cell (1, 0, 0) is free and comes first,
// (0, 0, 0) is taken and comes second. A placement that claimed cells as it went without undoing
// them would leave (1, 0, 0) occupied.
TEST_F(BodyGrid, OverlapLeavesTheFirstComponentAndBothLists)
{
    c_component_definition handle = make_definition(22, {{{0, 0, 0}}});
    c_scene_vehicle_component_base* first = add(handle, {0, 0, 0});
    ASSERT_NE(first, nullptr);
    // Its first voxel is free, its second is taken.
    c_component_definition second_bar = make_definition(22, {{{1, 0, 0}}, {{0, 0, 0}}});
    std::unique_ptr<c_scene_vehicle_component_base> second = make(second_bar, {0, 0, 0});
    EXPECT_FALSE(body.add_component(second));
    // A refused component still belongs to the caller; the next checks look for traces of it in
    // the grid and both lists.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(body.get_component_at_voxel({0, 0, 0}), first);
    EXPECT_EQ(body.find_component_at_voxel({1, 0, 0}), nullptr);
    EXPECT_EQ(body.occupied_voxel_count(), 1u);
    ASSERT_EQ(body.components.size(), 1u);
    // Type 22 is listed twice when placed, in the owning list and in the dynamic one, so a refusal
    // has to leave both at one entry.
    ASSERT_EQ(body.dynamic_components.size(), 1u);
    EXPECT_EQ(body.dynamic_components.at(0), first->as_dynamic_base());
}

// Two far apart cells succeed before the third collides, so the undo has to clean up distinct
// regions of the tree. The bounds would show a leftover at once: they would stretch to -100 or 0
// instead of collapsing to the one block at 100.
TEST_F(BodyGrid, ThirdVoxelTakenLeavesNoRecordAndNoNode)
{
    ASSERT_NE(add(block, {100, 100, 100}), nullptr);
    c_component_definition three = make_definition(0, {{{-100, -100, -100}}, {{0, 0, 0}}, {{100, 100, 100}}});
    std::unique_ptr<c_scene_vehicle_component_base> component = make(three, {0, 0, 0});
    EXPECT_FALSE(body.add_component(component));
    EXPECT_EQ(body.occupied_voxel_count(), 1u);
    vx_vec3i min;
    vx_vec3i max;
    ASSERT_TRUE(body.component_voxels.occupied_bounds(min, max));
    EXPECT_EQ(min, (vx_vec3i{100, 100, 100}));
    EXPECT_EQ(max, (vx_vec3i{100, 100, 100}));

    // A lone block refused the same way leaves the grid empty.
    c_scene_vehicle_body empty;
    // The definition names the same cell twice, so the component collides with itself in a grid
    // that was empty. It is refused like any other overlap, and its first voxel is taken back out.
    c_component_definition twice = make_definition(0, {{{3, 3, 3}}, {{3, 3, 3}}});
    std::unique_ptr<c_scene_vehicle_component_base> doubled = make(twice, {0, 0, 0});
    EXPECT_FALSE(empty.add_component(doubled));
    EXPECT_EQ(empty.occupied_voxel_count(), 0u);
    EXPECT_TRUE(empty.component_voxels.empty());
}

// Checks the last valid cell first, so that the null results after it come from the range and not
// from a lookup that finds nothing anywhere. The extreme integers must be answered with null too,
// not wrapped into a valid cell.
TEST_F(BodyGrid, LookupOutsideTheGridFindsNothing)
{
    c_scene_vehicle_component_base* edge = add(block, {255, 0, 0});
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(body.get_component_at_voxel({255, 0, 0}), edge);
    EXPECT_EQ(body.get_component_at_voxel({300, 0, 0}), nullptr);
    EXPECT_EQ(body.get_component_at_voxel({-256, 0, 0}), nullptr);
    EXPECT_EQ(body.get_component_at_voxel({INT_MIN, INT_MAX, 0}), nullptr);
}

TEST_F(BodyGrid, InsertVoxelRefusesCellsOutsideTheLimits)
{
    // The voxel is built with no component, then x, y, z and flags. Both extremes, -255 and 255,
    // are accepted in one cell; the refusals below are one step past each end.
    EXPECT_TRUE(
        body.insert_voxel(vx_owned_ptr<c_vehicle_voxel>(new c_vehicle_voxel{nullptr, -255, 255, 0, 1})));
    // -256 lies inside the tree but outside the limits.
    EXPECT_FALSE(
        body.insert_voxel(vx_owned_ptr<c_vehicle_voxel>(new c_vehicle_voxel{nullptr, -256, 0, 0, 1})));
    EXPECT_FALSE(
        body.insert_voxel(vx_owned_ptr<c_vehicle_voxel>(new c_vehicle_voxel{nullptr, 0, 0, 256, 1})));
    // Neither refused voxel was counted, and the accepted one counts although it has no component.
    EXPECT_EQ(body.occupied_voxel_count(), 1u);
}

// 0xFF is cut to 7, and 0x0A, binary 1010, to 010, which is 2. The second voxel thus has bit 0
// clear and still claims its cell: solidity does not decide occupancy.
TEST_F(BodyGrid, VoxelKeepsOnlyTheLowThreeFlagBits)
{
    c_component_definition flagged = make_definition(0, {{{0, 0, 0}, 0xFF}, {{1, 0, 0}, 0x0A}});
    ASSERT_NE(add(flagged, {0, 0, 0}), nullptr);
    EXPECT_EQ(body.find_component_at_voxel({0, 0, 0})->flags, 7u);
    EXPECT_EQ(body.find_component_at_voxel({1, 0, 0})->flags, 2u);
    EXPECT_EQ(body.find_component_at_voxel({1, 0, 0})->x, 1);
}

TEST_F(BodyGrid, OneBlockSpansItsVoxel)
{
    ASSERT_NE(add(block, {0, 0, 0}), nullptr);
    vx_aabbd bounds;
    body.compute_voxel_bounds(bounds);
    // The box reaches half a cell, 0.125, beyond the voxel's centre on each side.
    EXPECT_EQ(bounds, vx_aabbd({-0.125, -0.125, -0.125}, {0.125, 0.125, 0.125}));
    ASSERT_NE(add(bar, {-4, 2, 8}, k_quarter_turn_z), nullptr);
    body.compute_voxel_bounds(bounds);
    // The turned bar takes (-4, 2, 8) and (-4, 3, 8). Its lowest x is -4 * 0.25 - 0.125 = -1.125,
    // its highest y 3 * 0.25 + 0.125 = 0.875 and its highest z 8 * 0.25 + 0.125 = 2.125. The other
    // limits still come from the first block.
    EXPECT_EQ(bounds, vx_aabbd({-1.125, -0.125, -0.125}, {0.125, 0.875, 2.125}));
}

// With no voxels there is no box to report, so the caller's value stays as it was. Code that reads
// the bounds must give them a value first or check that the body has voxels.
TEST_F(BodyGrid, EmptiedGridLeavesTheBoundsOutputAlone)
{
    c_scene_vehicle_component_base* component = add(bar, {1, 1, 1});
    ASSERT_NE(component, nullptr);
    ASSERT_TRUE(body.remove_component(component));
    EXPECT_EQ(body.occupied_voxel_count(), 0u);
    vx_aabbd bounds({1.0, 2.0, 3.0}, {4.0, 5.0, 6.0});
    body.compute_voxel_bounds(bounds);
    EXPECT_EQ(bounds, vx_aabbd({1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}));
}

TEST_F(BodyGrid, RemoveDeletesAndDetachDoesNot)
{
    bool first_deleted = false;
    bool second_deleted = false;
    for (bool* flag : {&first_deleted, &second_deleted})
    {
        // Built without the factory, so definition and position are set by hand, and no body is
        // given; adding it has to fill that in, as the check on first->body shows.
        std::unique_ptr<c_scene_vehicle_component_base> tracked = std::make_unique<tracked_block>(*flag);
        tracked->set_definition(&block);
        tracked->voxel_position = {flag == &first_deleted ? 0 : 5, 0, 0};
        ASSERT_TRUE(body.add_component(tracked));
    }
    c_scene_vehicle_component_base* first = body.components.at(0).get();
    EXPECT_EQ(first->body, &body);
    ASSERT_TRUE(body.remove_component(first));
    EXPECT_TRUE(first_deleted);
    EXPECT_EQ(body.get_component_at_voxel({0, 0, 0}), nullptr);
    ASSERT_EQ(body.components.size(), 1u);

    // Index 0 now names the second block, because removing the first closed the gap in the list.
    std::unique_ptr<c_scene_vehicle_component_base> detached = body.detach_component_at(0);
    ASSERT_NE(detached, nullptr);
    EXPECT_FALSE(second_deleted);
    // Detaching clears the cells and the list entry but not the component's body pointer, so the
    // pointer alone does not prove that a component is still attached.
    EXPECT_EQ(detached->body, &body) << "left for the caller";
    EXPECT_TRUE(body.components.empty());
    EXPECT_EQ(body.occupied_voxel_count(), 0u);
    // An index past the end of the list gives null.
    EXPECT_EQ(body.detach_component_at(0), nullptr);

    c_scene_vehicle_body other;
    c_scene_vehicle_component_base* moved = detached.get();
    // The new body overwrites the old pointer, and the component keeps its voxel position, so it
    // shows up at x = 5 again.
    ASSERT_TRUE(other.add_component(detached));
    EXPECT_EQ(moved->body, &other);
    EXPECT_EQ(other.get_component_at_voxel({5, 0, 0}), moved);
}

// Both bodies hold a component on the same cell. Removal has to go by the component itself:
// clearing cells by position would erase this body's own voxel for a component it never held. The
// return value is false for a foreign component and for null, and neither body changes.
TEST_F(BodyGrid, ForeignComponentIsNotRemoved)
{
    c_component_definition handle = make_definition(22, {{{0, 0, 0}}});
    c_scene_vehicle_component_base* own = add(handle, {0, 0, 0});
    ASSERT_NE(own, nullptr);
    // The same cells in another body.
    c_scene_vehicle_body other;
    std::unique_ptr<c_scene_vehicle_component_base> foreign =
        create_component(handle, {{0, 0, 0}, &other}, 0);
    c_scene_vehicle_component_base* foreign_raw = foreign.get();
    ASSERT_TRUE(other.add_component(foreign));

    EXPECT_FALSE(body.remove_component(foreign_raw));
    EXPECT_FALSE(body.remove_component(nullptr));
    EXPECT_EQ(body.get_component_at_voxel({0, 0, 0}), own);
    EXPECT_EQ(body.occupied_voxel_count(), 1u);
    EXPECT_EQ(body.components.size(), 1u);
    EXPECT_EQ(body.dynamic_components.size(), 1u);
    EXPECT_EQ(other.get_component_at_voxel({0, 0, 0}), foreign_raw);
}

TEST_F(BodyGrid, MicrocontrollerClaimsItsOwnVoxels)
{
    c_component_definition chip = make_definition(37, {{{0, 0, 0}}, {{0, 0, 1}}});
    c_scene_vehicle_component_base* component = add(chip, {2, 0, 0});
    ASSERT_NE(component, nullptr);
    ASSERT_NE(component->as_microprocessor(), nullptr);
    // Compares addresses, so it proves that the voxels come from the microprocessor's own list and
    // not from the definition or a copy.
    EXPECT_EQ(&component_voxel_source(*component), &component->as_microprocessor()->get_voxels());
    EXPECT_EQ(body.get_component_at_voxel({2, 0, 1}), component);
}

// ---- centre of mass ------------------------------------------------------------------------

class captured_log final : public vx_log_output
{
public:
    // Copies the text, so the lines remain readable after the caller's buffer is gone.
    void write(const char* text) override { lines.emplace_back(text); }
    const char* name() const override { return "captured"; }
    std::vector<std::string> lines;
};

// One component of a mass case: what its definition holds, then where and how it is placed. A part
// may turn or mirror, so the local centre has to go through the orientation before it is weighed.
struct mass_part
{
    std::int32_t type;
    std::vector<voxel_entry> voxels;
    float mass;
    vx_vec3i position;
    vx_mat3i turn;
};

struct mass_case
{
    const char* name;
    std::vector<mass_part> parts;
    vx_vec3 centre;
    float mass;
};

class BodyCentreOfMass : public ::testing::TestWithParam<mass_case>
{
};

TEST_P(BodyCentreOfMass, WeighsEveryComponent)
{
    const mass_case& test = GetParam();
    // Held by pointer so that a definition keeps its address while the vector grows, as the
    // components are created from it. Declared before the body, the definitions are also destroyed
    // after it.
    std::vector<std::unique_ptr<c_component_definition>> definitions;
    c_scene_vehicle_body body;
    for (const mass_part& part : test.parts)
    {
        auto definition =
            std::make_unique<c_component_definition>(make_definition(part.type, part.voxels, part.mass));
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component(*definition, {part.position, &body}, 0);
        component->orientation = part.turn;
        // The design has to be refreshed before the component is added, because the body claims
        // the voxels the component has at that moment.
        if (c_scene_vehicle_component_microprocessor* chip = component->as_microprocessor(); chip != nullptr)
        {
            chip->design.width = 2;
            chip->design.length = 3;
            chip->refresh_from_design();
        }
        ASSERT_TRUE(body.add_component(component));
        definitions.push_back(std::move(definition));
    }
    // Start values that no case expects, so an output that was never written fails the check. The
    // empty body must write zeros too.
    vx_vec3 centre(9.0f, 9.0f, 9.0f);
    float mass = -1.0f;
    const vx_vec3 returned = body.compute_centre_of_mass(centre, mass);
    EXPECT_EQ(returned, centre);
    EXPECT_FLOAT_EQ(mass, test.mass);
    EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
    EXPECT_NEAR(centre.x, test.centre.x, 1e-5);
    EXPECT_NEAR(centre.y, test.centre.y, 1e-5);
    EXPECT_NEAR(centre.z, test.centre.z, 1e-5);
}

// OneBlock gives (4, 0, -8) * 0.25 = (1, 0, -2). UnequalMasses gives (1 * 0 + 3 * 1) / 4 = 0.75.
// Mirrored puts its local centre of 0.25 at 2 - 0.25 = 1.75. The microcontroller's 2 x 3 plate has
// its local centre at (0.125, 0, 0.25), and the turn moves the 0.125 onto y, giving 1 + 0.125. For
// zero mass the box centres run from (0, 0) to (4, 2) cells, with the middle at (0.5, 0.25).
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyCentreOfMass,
    ::testing::Values(
        mass_case{"Empty", {}, {0.0f, 0.0f, 0.0f}, 0.0f},
        mass_case{"OneBlock", {{0, {{{0, 0, 0}}}, 2.0f, {4, 0, -8}, k_identity}}, {1.0f, 0.0f, -2.0f}, 2.0f},
        mass_case{"UnequalMasses",
                  {{0, {{{0, 0, 0}}}, 1.0f, {0, 0, 0}, k_identity},
                   {0, {{{0, 0, 0}}}, 3.0f, {4, 0, 0}, k_identity}},
                  {0.75f, 0.0f, 0.0f},
                  4.0f},
        // Solid voxels at x 0 and 2 (the one at 1 is not solid): local centre (0.25, 0, 0).
        mass_case{"Turned",
                  {{0, {{{0, 0, 0}}, {{1, 0, 0}, 0}, {{2, 0, 0}}}, 2.0f, {0, 0, 0}, k_quarter_turn_z}},
                  {0.0f, 0.25f, 0.0f},
                  2.0f},
        mass_case{"Mirrored",
                  {{0, {{{0, 0, 0}}, {{2, 0, 0}}}, 1.0f, {8, 0, 0}, k_mirror_x}},
                  {1.75f, 0.0f, 0.0f},
                  1.0f},
        // A 2 x 3 design weighs 6 whatever its definition says; its voxels are the design's plate.
        mass_case{"Microcontroller",
                  {{37, {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 0, 2}, 0}}, 100.0f, {0, 4, 0}, k_quarter_turn_z}},
                  {0.0f, 1.125f, 0.25f},
                  6.0f},
        // No mass to weigh by: the middle of the voxel box, finite.
        mass_case{"ZeroTotalMass",
                  {{0, {{{0, 0, 0}}}, 0.0f, {0, 0, 0}, k_identity},
                   {0, {{{0, 0, 0}}}, 0.0f, {4, 2, 0}, k_identity}},
                  {0.5f, 0.25f, 0.0f},
                  0.0f}),
    [](const ::testing::TestParamInfo<mass_case>& info) { return info.param.name; });

// NaN and a negative mass are both weighed as 0, so just the 2.0 block at the origin counts and
// the centre stays at zero. Had -5 been summed, the total would be wrong; had NaN been, both
// results would be NaN.
TEST(BodyCentreOfMassInput, UnusableMassCountsAsZeroAndIsLoggedOncePerDefinition)
{
    c_scene_vehicle_body body;
    c_component_definition weighed = make_definition(0, {{{0, 0, 0}}}, 2.0f);
    c_component_definition broken =
        make_definition(0, {{{0, 0, 0}}}, std::numeric_limits<float>::quiet_NaN());
    c_component_definition negative = make_definition(0, {{{0, 0, 0}}}, -5.0f);
    broken.file_name = vx_string("broken.xml");
    for (auto [definition, x] : {std::pair{&weighed, 0}, {&broken, 4}, {&broken, 8}, {&negative, 12}})
    {
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component(*definition, {{x, 0, 0}, &body}, 0);
        ASSERT_TRUE(body.add_component(component));
    }
    captured_log log;
    vx_vec3 centre;
    float mass = 0.0f;
    body.compute_centre_of_mass(centre, mass, &log);
    // The second call must add no lines. With two components sharing the broken definition and two
    // calls, logging per component or per call would give more than the two lines expected.
    body.compute_centre_of_mass(centre, mass, &log);
    EXPECT_FLOAT_EQ(mass, 2.0f);
    EXPECT_EQ(centre, vx_vec3());
    ASSERT_EQ(log.lines.size(), 2u) << "one line per definition";
    // The broken definition is met before the negative one, so its file name is in the first line.
    EXPECT_NE(log.lines.at(0).find("broken.xml"), std::string::npos);
}

} // namespace
