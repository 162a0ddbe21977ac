// The mission editor's pick of location components along a segment, the order of its hits, where
// a component stands, and the editor's tables by kind.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "scripting/missions/c_mission_location_descriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Appends a default record to the location, which owns it through the pushed pointer, and returns
// a reference to the record itself. The caller may go on changing it, as the offset test does,
// while the location keeps the component.
addon_component_record& add_component(c_mission_location_descriptor& location, e_mission_component_type kind,
                                      std::uint32_t id, const vx_vec3& at, const vx_aabbd& bounds)
{
    addon_component_record& component =
        *location.components.push_back(vx_make_owned<addon_component_record>());
    component.component_type = kind;
    component.id = id;
    // Only the translation is set, so the component is unrotated. The bounds are relative to this
    // place: a box of -1 to 1 at x = 20 covers x from 19 to 21.
    component.spawn_transform.set_translation(at);
    component.spawn_bounds = bounds;
    return component;
}

// A segment along x at height y and depth z, from x = -50 to 50.
vx_aabbd segment_at(double y, double z)
{
    // The box serves as a line: min is the start and max the end, so hits nearest first run from x
    // = -50 upwards.
    return vx_aabbd({-50.0, y, z}, {50.0, y, z});
}

// The stored box reaches 2.5 up, yet the segment at y = 2.0 must miss. A zone is therefore picked
// by a small box around its place and not by its own bounds, while the other tests rely on the
// bounds.
TEST(MissionComponentPick, AZoneIsHitOnlyWithinHalfAMetreOfItsPlace)
{
    c_mission_location_descriptor location;
    add_component(location, addon_component_zone, 1, {0.0f, 0.0f, 0.0f},
                  vx_aabbd({-5.0, -2.5, -2.5}, {5.0, 2.5, 2.5}));
    // One list serves all the cases, so a miss after a hit, such as 0.6 after 0.45, must also
    // empty it.
    vx_ring_array<c_mission_location_descriptor::component_hit_data> hits;
    struct pick_case
    {
        double y;
        bool hit;
    };
    for (const pick_case& c : {pick_case{0.0, true}, pick_case{0.45, true}, pick_case{0.6, false},
                               pick_case{2.0, false}, pick_case{-0.45, true}})
    {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(location.pick_components(segment_at(c.y, 0.0), hits), c.hit);
        EXPECT_EQ(hits.size(), c.hit ? 1u : 0u);
    }
}

TEST(MissionComponentPick, HitsComeNearestFirstWithBoxesOrderedPerAxis)
{
    // The farther vehicle is added before the nearer object, so the expected order 2, 3 can come
    // only from sorting and not from the order of adding.
    c_mission_location_descriptor location;
    // Bounds given max first: ordered per axis before the test.
    add_component(location, addon_component_vehicle, 3, {20.0f, 0.0f, 0.0f},
                  vx_aabbd({1.0, 1.0, 1.0}, {-1.0, -1.0, -1.0}));
    add_component(location, addon_component_object, 2, {-10.0f, 0.0f, 0.0f},
                  vx_aabbd({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}));
    // At y = 5 this box covers y from 4 to 6, so the segment at y = 0 passes below it and just two
    // hits remain.
    add_component(location, addon_component_fire, 4, {0.0f, 5.0f, 0.0f},
                  vx_aabbd({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}));
    vx_ring_array<c_mission_location_descriptor::component_hit_data> hits;
    // Leftovers of an earlier pick go first.
    hits.emplace_back().component_id = 99;
    ASSERT_TRUE(location.pick_components(segment_at(0.0, 0.0), hits));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits.at(0).component_id, 2u);
    EXPECT_EQ(hits.at(0).component_type, addon_component_object);
    EXPECT_EQ(hits.at(1).component_id, 3u);
    EXPECT_LT(hits.at(0).distance, hits.at(1).distance);
    // The hit point is where the segment enters the box: centre -10 less half size 1 gives -11.
    EXPECT_NEAR(hits.at(0).hit_point.x, -11.0, 1e-6);
}

TEST(MissionComponentPick, ThePickUsesTheLocalOffset)
{
    c_mission_location_descriptor location;
    addon_component_record& component = add_component(location, addon_component_object, 1, {0.0f, 0.0f, 0.0f},
                                                      vx_aabbd({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}));
    // The offset moves the box to z from 3.5 to 4.5. Were it ignored, the first segment at z = 0
    // would hit and the second at z = 4 would miss.
    component.spawn_local_offset = {0.0f, 0.0f, 4.0f};
    vx_ring_array<c_mission_location_descriptor::component_hit_data> hits;
    EXPECT_FALSE(location.pick_components(segment_at(0.0, 0.0), hits));
    EXPECT_TRUE(location.pick_components(segment_at(0.0, 4.0), hits));
}

TEST(MissionComponentPick, HitsCompareByDistanceAndEqualDistancesCompareEqual)
{
    c_mission_location_descriptor::component_hit_data near;
    near.distance = 1.0f;
    c_mission_location_descriptor::component_hit_data far;
    far.distance = 2.0f;
    // Copied from near and then given another id, so it shows that the id does not break a tie
    // between equal distances.
    c_mission_location_descriptor::component_hit_data same = near;
    same.component_id = 7;
    EXPECT_EQ(compare_component_hits(near, far), e_sort_compare_result::before);
    EXPECT_EQ(compare_component_hits(far, near), e_sort_compare_result::after);
    EXPECT_EQ(compare_component_hits(near, same), e_sort_compare_result::equal);
}

TEST(MissionComponentSpawnTransform, TheOffsetTurnsWithTheComponent)
{
    addon_component_record component;
    // A quarter turn about y carries the local x offset of 1 onto the z axis. The depth is
    // compared by its absolute value below, so that check holds for either sense of rotation.
    component.spawn_transform.set_rotation_y(3.14159265f / 2.0f);
    component.spawn_transform.set_translation({10.0f, 1.0f, 0.0f});
    component.spawn_local_offset = {1.0f, 0.0f, 0.0f};
    const vx_mat4d placed = component.get_spawn_transform();
    const vx_vec3d expected =
        vx_vec3d{10.0, 1.0, 0.0} +
        vx_mat4d_from_mat4(component.spawn_transform).transform_direction({1.0, 0.0, 0.0});
    EXPECT_NEAR(placed.translation().x, expected.x, 1e-6);
    EXPECT_NEAR(placed.translation().z, expected.z, 1e-6);
    EXPECT_NEAR(std::abs(placed.translation().z), 1.0, 1e-6);
    // The offset may change only the translation. The first column is compared exactly, as
    // widening a float to a double loses nothing.
    EXPECT_EQ(placed.column3(0), vx_mat4d_from_mat4(component.spawn_transform).column3(0));
}

// Kinds 13 and -1 stand for values outside the table and share one fallback row. Kind 9 has the
// same label but the fixed colour, so the label alone does not tell them apart.
TEST(MissionComponentKindTables, LabelsColoursAndDefaultBoxesByKind)
{
    struct kind_case
    {
        std::int32_t kind;
        const char* label;
        // Negative: the fixed colour.
        float hue;
        float half_x;
        float half_y;
    };
    const std::vector<kind_case> cases{
        {0, "Zone", 0.0f, 5.0f, 2.5f},
        {1, "Object", 0.9f, 0.5f, 0.5f},
        {2, "Character", 0.5f, 0.11f, 0.8f},
        {3, "Vehicle", 0.6f, 2.5f, 2.5f},
        {4, "Flare", 0.11f, 0.5f, 0.5f},
        {5, "Fire", 0.16f, 1.0f, 1.0f},
        {6, "Loot", 0.7f, 0.5f, 0.5f},
        {7, "Vehicle Button", 0.65f, 0.5f, 0.5f},
        {8, "Animal", 0.8f, 0.19f, 1.75f},
        {9, "Mission Component", -1.0f, 0.5f, 0.5f},
        {10, "Zone", 0.0f, 5.0f, 5.0f},
        {11, "GRAPH NODE", -1.0f, 0.5f, 0.5f},
        {12, "Creature", 0.8f, 0.5f, 0.5f},
        {13, "Mission Component", 0.1f, 0.5f, 0.5f},
        {-1, "Mission Component", 0.1f, 0.5f, 0.5f},
    };
    for (const kind_case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(addon_component_type_label(c.kind).view(), c.label);
        const vx_color expected =
            c.hue < 0.0f ? vx_color{60, 244, 244, 255} : vx_color_from_hsv(c.hue, 0.75f, 0.95f);
        EXPECT_EQ(addon_component_type_colour(c.kind), expected);
        const vx_aabbd box = addon_component_type_default_bounds(c.kind);
        // The table holds floats, so the expected value is widened from float too. A double
        // literal such as 0.11 would not compare equal.
        EXPECT_EQ(box.max.x, static_cast<double>(c.half_x));
        EXPECT_EQ(box.max.y, static_cast<double>(c.half_y));
        EXPECT_EQ(box.min.x, -static_cast<double>(c.half_x));
    }
    // Single-precision values widened: -0.11 is the float nearest to it.
    EXPECT_EQ(addon_component_type_default_bounds(2).min.z, static_cast<double>(-0.11f));
    EXPECT_NE(addon_component_type_default_bounds(2).min.z, -0.11);
}

} // namespace
