// Content changes of the update thread: what each change does to a compartment, and that changes
// made while the set is marked in flight wait, in order, until the mark is cleared.
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Plays two parts in this file. As the default temperature of add it marks a change that carries
// none, and in the dropped-changes case it is a bad amount.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

struct change_case
{
    // Becomes the suffix of the generated test name, so it must be unique within the list and hold
    // only letters, digits and underscores.
    const char* name;
    // Applied front to back. The position matters, since a take can only remove what earlier
    // changes have brought.
    std::vector<compartment_contents_change> changes;
    // Contents afterwards: fresh water, sea water, total, temperature, radiation and fill.
    float fresh;
    float sea;
    float total;
    float temperature;
    float radiation;
    float fill;
};

// A compartment of volume 100 holding 20 fresh water at 10 degrees with radiation 1.
class CompartmentContentChange : public testing::TestWithParam<change_case>
{
protected:
    // Writes the fields directly, so the starting state does not depend on change_contents. The
    // figures must agree with each other: the one fluid volume equals the total, and the fill is
    // 20 / 100 = 0.2.
    void SetUp() override
    {
        c_vehicle_compartment& room = set.add_compartment();
        room.volume = 100.0f;
        room.contents.vol(e_fluid_type::fresh_water) = 20.0f;
        room.contents.vol_total = 20.0f;
        room.contents.temp = 10.0f;
        room.contents.rad = 1.0f;
        room.fill = 0.2f;
    }

    // GoogleTest builds a new fixture for each case, so no queue or in-flight mark carries over
    // from one case to the next.
    c_vehicle_compartment_set set;
};

// Builds a fluid change for compartment 0. A negative amount takes fluid out, and without a
// temperature the contents keep the one they have.
compartment_contents_change add(e_fluid_type fluid, float amount, float temperature = nan)
{
    return {0, e_compartment_change::add_fluid, fluid, amount, temperature};
}

// Builds the changes that are not about a fluid; the fluid given is only a filler. The amount is
// the new temperature for set_temperature and a difference for add_radiation. The compartment can
// be chosen so that a case can aim at an index the set does not have.
compartment_contents_change of(e_compartment_change kind, float amount, std::uint32_t compartment = 0)
{
    return {compartment, kind, e_fluid_type::fresh_water, amount};
}

TEST_P(CompartmentContentChange, AppliesAtOnceWhileIdle)
{
    const change_case& test = GetParam();
    for (const compartment_contents_change& change : test.changes)
        set.change_contents(change);
    EXPECT_TRUE(set.queued_changes.empty());
    const c_vehicle_compartment& room = *set.compartments.at(0);
    EXPECT_FLOAT_EQ(room.contents.vol(e_fluid_type::fresh_water), test.fresh);
    EXPECT_FLOAT_EQ(room.contents.vol(e_fluid_type::sea_water), test.sea);
    EXPECT_FLOAT_EQ(room.contents.vol_total, test.total);
    EXPECT_FLOAT_EQ(room.contents.temp, test.temperature);
    EXPECT_FLOAT_EQ(room.contents.rad, test.radiation);
    EXPECT_FLOAT_EQ(room.fill, test.fill);
}

// Runs the same cases as the idle test and expects the same end values, so waiting in the queue
// must not alter the outcome.
TEST_P(CompartmentContentChange, WaitsInOrderWhileInFlight)
{
    const change_case& test = GetParam();
    set.mark_in_flight(true);
    for (const compartment_contents_change& change : test.changes)
        set.change_contents(change);
    const c_vehicle_compartment& room = *set.compartments.at(0);
    // Holds for the dropped changes too: all eight are queued, so they are sorted out when the
    // queue is applied and not when they arrive.
    EXPECT_EQ(set.queued_changes.size(), test.changes.size());
    EXPECT_FLOAT_EQ(room.contents.vol_total, 20.0f);
    EXPECT_FLOAT_EQ(room.contents.temp, 10.0f);
    // Clearing the mark applies the queue within this call; no further step is needed before the
    // contents are read.
    set.mark_in_flight(false);
    EXPECT_TRUE(set.queued_changes.empty());
    EXPECT_FLOAT_EQ(room.contents.vol(e_fluid_type::fresh_water), test.fresh);
    EXPECT_FLOAT_EQ(room.contents.vol(e_fluid_type::sea_water), test.sea);
    EXPECT_FLOAT_EQ(room.contents.vol_total, test.total);
    EXPECT_FLOAT_EQ(room.contents.temp, test.temperature);
    EXPECT_FLOAT_EQ(room.contents.rad, test.radiation);
    EXPECT_FLOAT_EQ(room.fill, test.fill);
}

// The blend is weighted by volume: 20 at 10 degrees plus 30 at 20 degrees gives (200 + 600) / 50 =
// 16. An add of 500 is cut to the 80 still free. In the ordered case the first take finds no sea
// water, then 10 comes in and 4 goes out, leaving 6. Were the first take to run after the add,
// only 1 would be left. The total is then 26, so the fill is 0.26.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompartmentContentChange,
    testing::Values(
        change_case{"AddBlendsTheTemperatureByVolume",
                    {add(e_fluid_type::sea_water, 30.0f, 20.0f)},
                    20.0f,
                    30.0f,
                    50.0f,
                    16.0f,
                    1.0f,
                    0.5f},
        change_case{"AddWithoutTemperatureKeepsIt",
                    {add(e_fluid_type::sea_water, 30.0f)},
                    20.0f,
                    30.0f,
                    50.0f,
                    10.0f,
                    1.0f,
                    0.5f},
        change_case{"AddIsLimitedToTheRoomLeft",
                    {add(e_fluid_type::sea_water, 500.0f)},
                    20.0f,
                    80.0f,
                    100.0f,
                    10.0f,
                    1.0f,
                    1.0f},
        change_case{"TakingIsLimitedToWhatIsThere",
                    {add(e_fluid_type::fresh_water, -50.0f)},
                    0.0f,
                    0.0f,
                    0.0f,
                    10.0f,
                    1.0f,
                    0.0f},
        change_case{"TakingAFluidNotThereTakesNothing",
                    {add(e_fluid_type::sea_water, -5.0f)},
                    20.0f,
                    0.0f,
                    20.0f,
                    10.0f,
                    1.0f,
                    0.2f},
        // In order: the take finds the water the add brought; the set temperature comes last.
        change_case{"ChangesApplyInTheirOrder",
                    {add(e_fluid_type::sea_water, -5.0f), add(e_fluid_type::sea_water, 10.0f, 40.0f),
                     add(e_fluid_type::sea_water, -4.0f), of(e_compartment_change::set_temperature, 5.0f),
                     of(e_compartment_change::add_radiation, 2.0f)},
                    20.0f,
                    6.0f,
                    26.0f,
                    5.0f,
                    3.0f,
                    0.26f},
        change_case{"RadiationStaysAtZeroOrAbove",
                    {of(e_compartment_change::add_radiation, -3.0f)},
                    20.0f,
                    0.0f,
                    20.0f,
                    10.0f,
                    0.0f,
                    0.2f},
        change_case{"HostileChangesAreDropped",
                    {add(e_fluid_type::sea_water, nan), add(e_fluid_type::sea_water, infinity),
                     add(static_cast<e_fluid_type>(10), 5.0f), add(static_cast<e_fluid_type>(-1), 5.0f),
                     of(e_compartment_change::set_temperature, nan),
                     of(e_compartment_change::add_radiation, -infinity),
                     of(e_compartment_change::set_temperature, 90.0f, 1),
                     of(e_compartment_change::set_temperature, 90.0f, 0xFFFFFFFFu)},
                    20.0f,
                    0.0f,
                    20.0f,
                    10.0f,
                    1.0f,
                    0.2f}),
    [](const testing::TestParamInfo<change_case>& info) { return std::string(info.param.name); });

// 2000 x 0.25 = 500, and 500 / 1000 gives a fill of 0.5. A quarter is exact in binary, so the long
// sum gathers no rounding error.
TEST(CompartmentContentChangeQueue, ManyChangesDuringOneFlightAreAllApplied)
{
    c_vehicle_compartment_set set;
    c_vehicle_compartment& room = set.add_compartment();
    room.volume = 1000.0f;
    set.mark_in_flight(true);
    for (int i = 0; i < 2000; ++i)
        set.change_contents(add(e_fluid_type::fresh_water, 0.25f));
    set.mark_in_flight(false);
    EXPECT_FLOAT_EQ(room.contents.vol(e_fluid_type::fresh_water), 500.0f);
    EXPECT_FLOAT_EQ(room.fill, 0.5f);
    // The queue must give its storage back once applied, not merely be emptied, so one busy flight
    // does not leave a large buffer behind.
    EXPECT_EQ(set.queued_changes.capacity(), 0u);
}

// The new compartment still has its starting volume of 0. A fill worked out as 0 / 0 would be NaN,
// which equals nothing, so the exact comparisons below would fail on it.
TEST(CompartmentContentChangeQueue, AVolumeOfZeroHoldsNothing)
{
    c_vehicle_compartment_set set;
    c_vehicle_compartment& room = set.add_compartment();
    set.change_contents(add(e_fluid_type::fresh_water, 5.0f));
    // Every ordered comparison with NaN is false, so a test for a volume of zero or less would not
    // catch this one by itself.
    room.volume = nan;
    set.change_contents(add(e_fluid_type::fresh_water, 5.0f));
    EXPECT_EQ(room.contents.vol_total, 0.0f);
    EXPECT_EQ(room.fill, 0.0f);
}

} // namespace
