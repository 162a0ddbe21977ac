// Water flow between compartments and the sea, and the water-level query over the snapshot.

#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/tests/hull_water_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

struct fake_oil_map final : vehicle_oil_map
{
    float get_at(const vx_vec3d&) override
    {
        ++reads;
        return amount;
    }
    void add_at(const vx_vec3d&, float delta, std::int32_t vehicle) override
    {
        added += delta;
        last_vehicle = vehicle;
    }
    float amount = 0.0f;
    float added = 0.0f;
    std::int32_t last_vehicle = -1;
    int reads = 0;
};

struct fake_layers final : vehicle_water_layers
{
    float temperature_at(const vx_vec3d&) override
    {
        ++temperature_reads;
        return temperature;
    }
    void add_contamination(const vx_vec3d&, float amount) override { contamination += amount; }
    float temperature = 30.0f;
    int temperature_reads = 0;
    float contamination = 0.0f;
};

// Two 1 x 1 x 1 m compartments side by side (cells 0-3 and 4-7 along x), 100 volume units each,
// bottom 0 and top 0.75 with the body unturned at the origin.
struct two_rooms
{
    two_rooms()
    {
        fill_box_hull(set, {0, 0, 0}, {7, 3, 3}, 128);
        a = &add_box_compartment(set, {0, 0, 0}, {3, 3, 3});
        b = &add_box_compartment(set, {4, 0, 0}, {7, 3, 3});
    }

    static void hold(c_vehicle_compartment& room, float fill)
    {
        room.contents.init();
        room.contents.vol_total = room.volume * fill;
        room.contents.volumes.at(6) = room.volume * fill;
        room.fill = fill;
    }

    // A wall opening between the rooms, at x = 0.9375, from height lo to hi.
    c_vehicle_compartment_opening& wall(std::int32_t side, std::int32_t up, float lo, float hi,
                                        bool open = true)
    {
        return add_opening(set, rects, a, b, side, up,
                           {vx_vec3(0.9375f, lo, 0.0f), vx_vec3(0.9375f, lo, 0.75f),
                            vx_vec3(0.9375f, hi, 0.0f), vx_vec3(0.9375f, hi, 0.75f)},
                           open);
    }

    // A flat bottom opening of room a to the sea, at height y.
    c_vehicle_compartment_opening& floor_hole(std::int32_t side, std::int32_t up, float y = 0.0f)
    {
        return add_opening(set, rects, a, nullptr, side, up,
                           {vx_vec3(0.0f, y, 0.0f), vx_vec3(0.75f, y, 0.0f), vx_vec3(0.0f, y, 0.75f),
                            vx_vec3(0.75f, y, 0.75f)});
    }

    void tick(float sea, vehicle_oil_map* oil = nullptr, vehicle_water_layers* layers = nullptr,
              std::uint32_t tick_count = 1)
    {
        compartment_water_prepare in;
        in.inside_host = true;
        in.host_water_level = sea;
        in.layers = layers;
        in.tick_count = tick_count;
        in.local_bounds = vx_aabbd({0, 0, 0}, {1.75, 0.75, 0.75});
        set.prepare_tick(in);
        set.simulate_water(oil);
    }

    c_vehicle_compartment_set set;
    std::vector<std::unique_ptr<c_vehicle_opening_rect>> rects;
    c_vehicle_compartment* a = nullptr;
    c_vehicle_compartment* b = nullptr;
};

// ---- between compartments -----------------------------------------------------------------

struct room_case
{
    const char* name;
    float fill_a;
    float fill_b;
    // Opening height range (body metres) and whether it and its partner are open.
    float lo;
    float hi;
    bool open;
    bool partner;
    bool partner_open;
    bool moves;
};

TEST(CompartmentFlow, BetweenCompartments)
{
    const room_case cases[] = {
        {"closed_rectangle", 0.8f, 0.0f, 0.0f, 0.75f, false, false, false, false},
        {"closed_partner", 0.8f, 0.0f, 0.0f, 0.75f, true, true, false, false},
        {"equal_levels", 0.5f, 0.5f, 0.0f, 0.75f, true, false, false, false},
        // Level 0.3 below the opening's lower edge 0.5 - 0.125.
        {"below_lower_edge", 0.4f, 0.0f, 0.5f, 0.75f, true, false, false, false},
        {"downhill", 0.8f, 0.0f, 0.0f, 0.75f, true, false, false, true},
        {"uphill_side_gives", 0.1f, 0.9f, 0.0f, 0.75f, true, false, false, true},
    };
    for (const room_case& c : cases)
    {
        two_rooms rooms;
        two_rooms::hold(*rooms.a, c.fill_a);
        two_rooms::hold(*rooms.b, c.fill_b);
        rooms.a->contents.temp = 40.0f;
        rooms.b->contents.temp = 10.0f;
        c_vehicle_compartment_opening& opening = rooms.wall(3, 3, c.lo, c.hi, c.open);
        c_vehicle_opening_rect partner;
        if (c.partner)
        {
            // A docking hatch whose partner leads into room b.
            partner.open = c.partner_open;
            partner.group = &opening;
            opening.rect->dock_or_turret = true;
            opening.rect->partner = &partner;
        }
        const float total = rooms.a->contents.vol_total + rooms.b->contents.vol_total;
        const float before_a = rooms.a->contents.vol_total;
        rooms.tick(-50.0f);
        EXPECT_FLOAT_EQ(rooms.a->contents.vol_total + rooms.b->contents.vol_total, total) << c.name;
        EXPECT_EQ(rooms.a->contents.vol_total != before_a, c.moves) << c.name;
        if (c.moves)
        {
            // k x u: u = 3 x 15.625 x 3 / 60, k = the source level's share of the opening's
            // range (-0.125 .. 0.875).
            const float source_level = 0.75f * std::max(c.fill_a, c.fill_b);
            EXPECT_NEAR(std::fabs(rooms.a->contents.vol_total - before_a), (source_level + 0.125f) * 2.34375f,
                        1e-4f)
                << c.name;
            EXPECT_FLOAT_EQ(rooms.a->fill, rooms.a->contents.vol_total / rooms.a->volume) << c.name;
            const c_vehicle_compartment& receiver = c.fill_a > c.fill_b ? *rooms.b : *rooms.a;
            const float source_temp = c.fill_a > c.fill_b ? 40.0f : 10.0f;
            EXPECT_GT(std::fabs(receiver.contents.temp - (c.fill_a > c.fill_b ? 10.0f : 40.0f)), 0.0f)
                << c.name;
            EXPECT_LE(std::fabs(receiver.contents.temp - source_temp), 30.0f) << c.name;
        }
    }
}

// ---- with the sea ---------------------------------------------------------------------------

struct sea_case
{
    const char* name;
    float fill;
    float sea;
    std::int32_t side;
    std::int32_t up;
    float oil;
    // Expected contents after one tick (volume units), sea water and oil.
    float total;
    float sea_water;
    float oil_taken;
};

TEST(CompartmentFlow, WithTheSea)
{
    // u = side x 15.625 x up / 60; the flat floor hole spans -0.125 .. 0.125.
    const sea_case cases[] = {
        {"full_takes_nothing", 1.0f, 5.0f, 3, 3, 0.0f, 100.0f, 100.0f, 0.0f},
        {"inflow", 0.0f, 5.0f, 3, 3, 0.0f, 2.34375f, 2.34375f, 0.0f},
        {"oil_twenty_brings_as_much_oil", 0.0f, 5.0f, 3, 3, 20.0f, 4.6875f, 2.34375f, 2.34375f},
        {"oil_ten_brings_half", 0.0f, 5.0f, 3, 3, 10.0f, 3.515625f, 2.34375f, 1.171875f},
        {"three_cell_frame_passes_nothing", 0.0f, 5.0f, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f},
        {"sea_below_the_hole", 0.0f, -1.0f, 3, 3, 0.0f, 0.0f, 0.0f, 0.0f},
        {"outflow", 0.5f, -5.0f, 3, 3, 0.0f, 50.0f - 2.34375f, 50.0f - 2.34375f, 0.0f},
        // 0.1 units left, a hole of 104 units a tick: never below empty.
        {"outflow_never_exceeds_contents", 0.001f, -5.0f, 20, 20, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const sea_case& c : cases)
    {
        two_rooms rooms;
        two_rooms::hold(*rooms.a, c.fill);
        rooms.floor_hole(c.side, c.up);
        fake_oil_map oil;
        oil.amount = c.oil;
        rooms.set.vehicle_id = 7;
        rooms.tick(c.sea, &oil);
        const c_fluid_contents& held = rooms.a->contents;
        EXPECT_NEAR(held.vol_total, c.total, 1e-4f) << c.name;
        EXPECT_NEAR(held.vol(e_fluid_type::sea_water), c.sea_water, 1e-4f) << c.name;
        EXPECT_NEAR(held.vol(e_fluid_type::crude_oil), c.oil_taken, 1e-4f) << c.name;
        EXPECT_NEAR(oil.added, -c.oil_taken, 1e-4f) << c.name;
        EXPECT_GE(held.vol_total, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(rooms.a->fill, std::clamp(held.vol_total / rooms.a->volume, 0.0f, 1.0f)) << c.name;
        if (c.oil_taken > 0.0f)
        {
            EXPECT_EQ(oil.last_vehicle, 7) << c.name;
        }
    }
}

TEST(CompartmentFlow, FlatOpeningStillHasAHeightRange)
{
    two_rooms rooms;
    rooms.floor_hole(3, 3, 0.5f);
    rooms.tick(-5.0f);
    ASSERT_EQ(rooms.set.prepared_openings.size(), 1u);
    const prepared_opening& opening = rooms.set.prepared_openings.at(0);
    EXPECT_FLOAT_EQ(opening.bottom, 0.375f);
    EXPECT_GE(opening.top - opening.bottom, 0.1f);
    // A sea just above the edge lets some water in.
    rooms.tick(0.4f);
    EXPECT_GT(rooms.a->contents.vol_total, 0.0f);
}

TEST(CompartmentFlow, DegenerateCompartmentsMoveNothing)
{
    for (const bool zero_volume : {true, false})
    {
        two_rooms rooms;
        two_rooms::hold(*rooms.a, 0.5f);
        if (zero_volume)
            rooms.a->volume = 0.0f;
        else
            rooms.a->bounds_max.y = rooms.a->bounds_min.y;
        rooms.floor_hole(3, 3);
        rooms.wall(3, 3, 0.0f, 0.75f);
        rooms.tick(5.0f);
        EXPECT_EQ(rooms.a->fill, 0.0f) << zero_volume;
        EXPECT_EQ(rooms.b->contents.vol_total, 0.0f) << zero_volume;
        EXPECT_TRUE(std::isfinite(rooms.a->contents.vol_total)) << zero_volume;
    }
}

TEST(CompartmentFlow, OutflowCarriesPollutantsAndQueuesContamination)
{
    two_rooms rooms;
    two_rooms::hold(*rooms.a, 0.5f);
    rooms.a->contents.volumes.at(6) = 40.0f;
    rooms.a->contents.volumes.at(5) = 10.0f;
    rooms.a->contents.rad = 2.0f;
    rooms.floor_hole(3, 3);
    fake_oil_map oil;
    fake_layers layers;
    rooms.tick(-5.0f, &oil, &layers);
    // A fifth of what leaves is oil, and goes to the map.
    const float left = 50.0f - 2.34375f;
    EXPECT_NEAR(oil.added, 2.34375f * 0.2f, 1e-4f);
    EXPECT_NEAR(rooms.a->contents.volumes.at(5), 10.0f * left / 50.0f, 1e-4f);
    // Contamination waits for the update thread.
    EXPECT_EQ(layers.contamination, 0.0f);
    ASSERT_EQ(rooms.set.pending_contamination.size(), 1u);
    rooms.set.flush_contamination(&layers);
    EXPECT_NEAR(layers.contamination, 2.0f * left, 1e-3f);
    EXPECT_TRUE(rooms.set.pending_contamination.empty());
}

TEST(CompartmentFlow, TemperatureIsSampledAtPrepareOnTheSixteenthTick)
{
    two_rooms rooms;
    rooms.floor_hole(3, 3);
    fake_layers layers;
    for (std::uint32_t tick = 1; tick <= 32; ++tick)
        rooms.tick(5.0f, nullptr, &layers, tick);
    // Opening 0 is due on ticks 16 and 32.
    EXPECT_EQ(layers.temperature_reads, 2);
    EXPECT_FLOAT_EQ(rooms.a->temperature_blend.target, 30.0f);
    EXPECT_GT(rooms.a->contents.temp, 20.0f);
}

TEST(CompartmentFlow, FloodedWaterWeighsTwice)
{
    two_rooms rooms;
    two_rooms::hold(*rooms.a, 0.5f);
    rooms.tick(-50.0f);
    // g x 1000 x fill x (100 x 0.01 / L) x 2, with L = 10 for a body without mass.
    ASSERT_EQ(rooms.set.force_list.size(), 1u);
    EXPECT_NEAR(rooms.set.force_list.at(0).f.y, -10.0 * 1000.0 * 0.5 * (1.0 / 10.0) * 2.0, 1e-6);
    EXPECT_NEAR(rooms.set.force_list.at(0).r.x, 0.375, 1e-6);
}

// ---- water-level query --------------------------------------------------------------------

TEST(CompartmentWaterLevel, QueryReadsTheSnapshot)
{
    two_rooms rooms;
    two_rooms::hold(*rooms.a, 0.5f);
    rooms.tick(-50.0f);
    rooms.set.take_water_snapshot();

    const water_level_result in_a = rooms.set.query_water_level({0.3, 0.2, 0.3});
    ASSERT_TRUE(in_a.found);
    EXPECT_EQ(in_a.compartment_index, 0u);
    EXPECT_FLOAT_EQ(in_a.level, 0.375f);
    // Room b is dry: its bottom minus 10.
    const water_level_result in_b = rooms.set.query_water_level({1.5, 0.2, 0.3});
    ASSERT_TRUE(in_b.found);
    EXPECT_EQ(in_b.compartment_index, 1u);
    EXPECT_FLOAT_EQ(in_b.level, -10.0f);

    // The worker's later writes do not reach the query until the next snapshot.
    rooms.a->fill = 1.0f;
    EXPECT_FLOAT_EQ(rooms.set.query_water_level({0.3, 0.2, 0.3}).level, 0.375f);
    rooms.set.take_water_snapshot();
    EXPECT_FLOAT_EQ(rooms.set.query_water_level({0.3, 0.2, 0.3}).level, 0.75f);
}

bool same_levels(const compartment_water_snapshot& x, const compartment_water_snapshot& y)
{
    if (x.compartments.size() != y.compartments.size() || x.root_radius != y.root_radius)
        return false;
    for (std::size_t i = 0; i < x.compartments.size(); ++i)
    {
        const compartment_level_snapshot& p = x.compartments[i];
        const compartment_level_snapshot& q = y.compartments[i];
        if (p.bottom_height != q.bottom_height || p.top_height != q.top_height || p.fill != q.fill ||
            p.capacity != q.capacity || p.contents.vol_total != q.contents.vol_total ||
            p.contents.temp != q.contents.temp || p.contents.rad != q.contents.rad ||
            p.contents.volumes != q.contents.volumes)
            return false;
    }
    return true;
}

struct after_task_case
{
    const char* name;
    // The task ran to its end and left its levels.
    bool leaves_levels;
    // Room b takes sea water while the task is in flight (queued, applied at the clearing).
    bool queued_change;
    // Before this task another left its levels and room a changed directly after it.
    bool earlier_levels;
};

TEST(CompartmentWaterLevel, SnapshotAfterTheTaskEqualsTheWholeCopy)
{
    const after_task_case cases[] = {
        {"levels_only", true, false, false},
        {"change_queued_in_flight", true, true, false},
        {"no_levels_left", false, true, false},
        {"levels_of_an_earlier_task", false, false, true},
    };
    for (const after_task_case& c : cases)
    {
        two_rooms rooms;
        two_rooms::hold(*rooms.a, 0.5f);
        two_rooms::hold(*rooms.b, 0.2f);
        if (c.earlier_levels)
        {
            rooms.tick(-50.0f);
            rooms.set.mark_in_flight(true);
            rooms.set.prepare_snapshot_levels();
            rooms.set.mark_in_flight(false);
            rooms.set.change_contents({0, e_compartment_change::add_fluid, e_fluid_type::sea_water, 20.0f});
        }
        // The task's step (its preparation asks for an idle set), then its end in flight.
        rooms.tick(-50.0f);
        rooms.set.mark_in_flight(true);
        if (c.leaves_levels)
            rooms.set.prepare_snapshot_levels();
        const float b_at_end = rooms.b->contents.vol_total;
        if (c.queued_change)
            rooms.set.change_contents({1, e_compartment_change::add_fluid, e_fluid_type::sea_water, 10.0f});
        rooms.set.mark_in_flight(false);
        rooms.set.take_water_snapshot_after_task();
        const compartment_water_snapshot taken = rooms.set.water_snapshot;
        rooms.set.take_water_snapshot();
        EXPECT_TRUE(same_levels(taken, rooms.set.water_snapshot)) << c.name;
        ASSERT_EQ(taken.compartments.size(), 2u) << c.name;
        if (c.queued_change)
        {
            EXPECT_GT(taken.compartments[1].contents.vol_total, b_at_end) << c.name;
        }
    }
}

struct miss_case
{
    const char* name;
    vx_vec3d point;
};

TEST(CompartmentWaterLevel, PointsOutsideAreNotFound)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const miss_case cases[] = {
        {"outside_bounds", {3.0, 0.2, 0.3}},
        {"far_away", {5000.0, 0.2, 0.3}},
        {"not_a_number", {nan, 0.2, 0.3}},
        {"huge", {1e300, 1e300, 1e300}},
    };
    two_rooms rooms;
    rooms.tick(-50.0f);
    rooms.set.take_water_snapshot();
    for (const miss_case& c : cases)
        EXPECT_FALSE(rooms.set.query_water_level(c.point).found) << c.name;
}

TEST(CompartmentWaterLevel, BeyondTwiceTheHullRadiusEvenInsideTheBounds)
{
    two_rooms rooms;
    // A mapped cell far outside the hull's sphere, still within the set's bounds.
    rooms.set.bounds_max = vx_vec3i(200, 3, 3);
    rooms.set.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(0), vx_vec3i(40, 1, 1));
    rooms.tick(-50.0f);
    rooms.set.take_water_snapshot();
    EXPECT_TRUE(rooms.set.query_water_level({0.3, 0.2, 0.3}).found);
    EXPECT_FALSE(rooms.set.query_water_level({10.0, 0.25, 0.25}).found);
    // Not in the map, or mapped to no compartment.
    rooms.set.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(-1), vx_vec3i(2, 2, 2));
    EXPECT_FALSE(rooms.set.query_water_level({0.5, 0.5, 0.5}).found);
}

} // namespace
