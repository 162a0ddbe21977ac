// Door openings of one body paired with the door panels of other bodies at load.

#include "fixture_vehicle.h"
#include "load_steps.h"

#include "engine/core/tests/case_name.h"
#include "vehicle/components/name_count_list.h"
#include "vehicle/file/vehicle_load_fixups.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

// Builds openings and panels directly on vehicle bodies, runs the load-time pairing and checks
// both ends of the link. One rectangle description feeds both builders, so a case differs from a
// match only in the fields it changes. The parameterised test places one opening and one panel and
// tests the matching rule. The two order tests cover several candidates and a panel whose body
// precedes the opening's. Openings and panels must be in place before pairing runs, since the
// references kept from building them are what the checks read afterwards.
struct rect_shape
{
    vx_vec3i normal;
    vx_vec3i side;
    vx_vec3i up;
    // Extents count steps from the base cell, one less than the cells covered: 3 spans 4 cells.
    std::int32_t side_extent = 0;
    std::int32_t up_extent = 0;
    vx_vec3i base;
};

// The body's list owns the opening; the returned reference is to the pointed-to object, so it
// survives further additions to the list.
c_vehicle_opening_rect& add_opening(c_scene_vehicle_body& body, const rect_shape& rect)
{
    auto& opening = body.openings.push_back(vx_make_owned<c_vehicle_opening_rect>());
    opening->normal = rect.normal;
    opening->side = rect.side;
    opening->up = rect.up;
    opening->side_extent = rect.side_extent;
    opening->up_extent = rect.up_extent;
    opening->base = rect.base;
    // Starts open so that a successful pairing shows as a change to false.
    opening->open = true;
    return *opening;
}

// The rectangle's base becomes the panel's min_cell, and the panel also gets a pointer back to its
// body. Its opening link is left unset for pairing to fill.
c_vehicle_opening_seal& add_seal(c_scene_vehicle_body& body, const rect_shape& rect)
{
    auto& seal = body.door_seals.push_back(vx_make_owned<c_vehicle_opening_seal>());
    seal->body = &body;
    seal->normal = rect.normal;
    seal->side = rect.side;
    seal->up = rect.up;
    seal->side_extent = rect.side_extent;
    seal->up_extent = rect.up_extent;
    seal->min_cell = rect.base;
    return *seal;
}

// An opening of 4 by 6 cells facing +z at (1, 2, 3) on body 0.
const rect_shape frame_rect{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 3, 5, {1, 2, 3}};

struct door_pairing_case
{
    // Also the source of the gtest case name, so it must stay unique within the suite.
    const char* name;
    rect_shape panel;
    // The panel's body; 0 is the opening's own.
    std::uint32_t panel_body = 1;
    bool paired = true;
};

// gtest finds this by argument-dependent lookup and prints the name on failure instead of the raw
// bytes.
void PrintTo(const door_pairing_case& c, std::ostream* out)
{
    *out << c.name;
}

class DoorOpeningPairing : public testing::TestWithParam<door_pairing_case>
{
};

TEST_P(DoorOpeningPairing, PairsOnlyAMatchingPanelOfAnotherBody)
{
    const door_pairing_case& c = GetParam();
    fixture_vehicle fixture;
    c_vehicle_opening_rect& opening = add_opening(fixture.body(0), frame_rect);
    // Requested for every case, so the one with panel_body 0 still asks for a second body.
    fixture.body(1);
    c_vehicle_opening_seal& seal = add_seal(fixture.body(c.panel_body), c.panel);

    pair_door_openings(fixture.vehicle);

    if (c.paired)
    {
        EXPECT_EQ(opening.panel, &seal);
        EXPECT_EQ(seal.opening, &opening);
        EXPECT_FALSE(opening.open);
        // An exchanged panel is turned to the opening's axes and extents.
        EXPECT_EQ(seal.side, frame_rect.side);
        EXPECT_EQ(seal.up, frame_rect.up);
        // In the exchanged case the panel came in as 5 by 3 and must now read 3 by 5.
        EXPECT_EQ(seal.side_extent, frame_rect.side_extent);
        EXPECT_EQ(seal.up_extent, frame_rect.up_extent);
    }
    else
    {
        EXPECT_EQ(opening.panel, nullptr);
        EXPECT_EQ(seal.opening, nullptr);
        EXPECT_TRUE(opening.open);
        // A rejected panel must keep its own axes and extents, so a failed match may not turn it
        // first.
        EXPECT_EQ(seal.side, c.panel.side);
        EXPECT_EQ(seal.up, c.panel.up);
        EXPECT_EQ(seal.side_extent, c.panel.side_extent);
        EXPECT_EQ(seal.up_extent, c.panel.up_extent);
    }
}

// Exchanging axes and extents together still covers 4 cells along x and 6 along y, so it pairs.
// Exchanging just one of them covers 6 by 4 and must fail. The names contain spaces, which gtest
// does not accept, hence case_name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoorOpeningPairing,
    testing::Values(
        door_pairing_case{"same rectangle", frame_rect},
        door_pairing_case{"axes and extents exchanged", {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, 5, 3, {1, 2, 3}}},
        door_pairing_case{"on the opening's own body", frame_rect, 0, false},
        door_pairing_case{"another first cell", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 3, 5, {1, 2, 4}}, 1, false},
        door_pairing_case{"other normal", {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 3, 5, {1, 2, 3}}, 1, false},
        door_pairing_case{
            "extents exchanged only", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 5, 3, {1, 2, 3}}, 1, false},
        door_pairing_case{
            "axes exchanged only", {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, 3, 5, {1, 2, 3}}, 1, false},
        door_pairing_case{"one cell wider", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 4, 5, {1, 2, 3}}, 1, false}),
    [](const testing::TestParamInfo<door_pairing_case>& info) { return case_name(info.param.name); });

// All four rectangles are identical, so only the visiting order decides the result.
TEST(DoorOpeningPairingOrder, AnOpeningKeepsTheLastPanelAndAPanelTakesOneOpening)
{
    fixture_vehicle fixture;
    c_vehicle_opening_rect& first_opening = add_opening(fixture.body(0), frame_rect);
    c_vehicle_opening_rect& second_opening = add_opening(fixture.body(0), frame_rect);
    c_vehicle_opening_seal& early = add_seal(fixture.body(1), frame_rect);
    c_vehicle_opening_seal& late = add_seal(fixture.body(2), frame_rect);

    pair_door_openings(fixture.vehicle);

    // Both panels were free when the first opening met them; the second finds none left.
    EXPECT_EQ(first_opening.panel, &late);
    // The early panel still points at the opening although the opening's own pointer has moved on
    // to the late one, so the links are not always mutual.
    EXPECT_EQ(early.opening, &first_opening);
    EXPECT_EQ(late.opening, &first_opening);
    EXPECT_FALSE(first_opening.open);
    EXPECT_EQ(second_opening.panel, nullptr);
    EXPECT_TRUE(second_opening.open);
}

TEST(DoorOpeningPairingOrder, PanelsOfEveryBodyMeetOpeningsOfEveryOther)
{
    // The opening on the later body pairs with a panel on the earlier one as well.
    fixture_vehicle fixture;
    c_vehicle_opening_seal& seal = add_seal(fixture.body(0), frame_rect);
    c_vehicle_opening_rect& opening = add_opening(fixture.body(1), frame_rect);

    name_count_list tally;
    // Reaches the pairing through the load steps instead of calling it directly, so this also
    // fails if they stop running it.
    run_load_steps(fixture.vehicle, tally);

    EXPECT_EQ(opening.panel, &seal);
    EXPECT_EQ(seal.opening, &opening);
    EXPECT_FALSE(opening.open);
}

} // namespace
