// Body fires: ignition, spreading with its delay and per-tick limit, doors, the end-of-fire
// request, the water check, sprays, exposure and emission.

#include "definitions/c_component_definition.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_body_fires.h"
#include "vehicle/bodies/tests/body_test_support.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{

// The full side facing the unit axis.
using body_test::side_facing;

class recording_requests final : public vehicle_fire_requests
{
public:
    void push_extinguish(std::uint32_t vehicle_id, std::int32_t body_id) override
    {
        pushed.emplace_back(vehicle_id, body_id);
    }
    std::vector<std::pair<std::uint32_t, std::int32_t>> pushed;
};

class BodyFires : public ::testing::Test
{
protected:
    void SetUp() override
    {
        up = side_facing({0, 1, 0});
        ASSERT_GE(up, 0);
        inputs.compartments = &compartments;
        inputs.requests = &requests;
        inputs.vehicle_id = 41;
        inputs.body_unique_id = 3;
    }

    // What one water check call with room for everything spends on fires lit by `light`.
    template <typename Light>
    std::uint32_t whole_water_check_work(const Light& light, const vehicle_fire_flat_sea& sea)
    {
        constexpr std::uint32_t room = 1u << 30;
        c_vehicle_body_fires probe;
        light(probe);
        vehicle_tick_budget all(room);
        EXPECT_TRUE(probe.water_check_step(compartments, vx_mat4d(), sea, all));
        return room - all.left();
    }

    void tick(std::uint32_t times = 1)
    {
        for (std::uint32_t i = 0; i < times; ++i)
        {
            fires.tick(inputs, partners);
        }
    }

    // A wall surface of the kind at the cell, optionally part of an opening.
    void add_wall(const vx_vec3i& cell, std::int32_t kind, bool opening = false)
    {
        c_vehicle_face_piece_node* node = compartments.face_map.find(cell);
        if (node == nullptr)
        {
            auto fresh = vx_make_owned<c_vehicle_face_piece_node>();
            fresh->cell = cell;
            node = fresh.get();
            compartments.face_map.insert(std::move(fresh), cell);
        }
        node->present |= piece_mask_bit(kind);
        if (opening)
        {
            c_vehicle_face_piece_node* open = compartments.opening_face_map.find(cell);
            if (open == nullptr)
            {
                auto fresh = vx_make_owned<c_vehicle_face_piece_node>();
                fresh->cell = cell;
                open = fresh.get();
                compartments.opening_face_map.insert(std::move(fresh), cell);
            }
            open->present |= piece_mask_bit(kind);
        }
    }

    // A floor of upward sides over x, z in [-n, n] at y = 0.
    void add_floor(std::int32_t n)
    {
        for (std::int32_t x = -n; x <= n; ++x)
        {
            for (std::int32_t z = -n; z <= n; ++z)
            {
                add_wall({x, 0, z}, up);
            }
        }
    }

    std::uint32_t active_count() const { return fires.active_nodes.size(); }
    // `maps` compartments of one voxel each, 3 voxels apart on the x axis, each burning on top.
    void ignite_one_cell_maps(std::uint32_t maps)
    {
        fires.resize_compartments(maps);
        for (std::uint32_t i = 0; i < maps; ++i)
        {
            const vx_vec3i cell{static_cast<std::int32_t>(i) * 3, 0, 0};
            compartments.voxel_compartment_map.insert(
                vx_make_owned<std::int32_t>(static_cast<std::int32_t>(i)), cell);
            fires.ignite_surface(compartments, cell, up);
        }
    }

    std::int32_t up = -1;
    c_particle_manager particles;
    c_vehicle_compartment_set compartments;
    c_vehicle_body_fires fires;
    recording_requests requests;
    vehicle_fire_tick_inputs inputs;
    vx_ring_array<vehicle_fire_partner> partners;
};

TEST_F(BodyFires, OneNodePerSurfaceKindInACell)
{
    EXPECT_TRUE(fires.ignite_surface(compartments, {1, 2, 3}, up));
    EXPECT_FALSE(fires.ignite_surface(compartments, {1, 2, 3}, up)) << "the same kind again makes nothing";
    EXPECT_TRUE(fires.ignite_surface(compartments, {1, 2, 3}, (up + 1) % 6));
    EXPECT_EQ(fires.outer_map.cell_count(), 1u);
    ASSERT_NE(fires.outer_map.find({1, 2, 3}), nullptr);
    EXPECT_EQ(fires.outer_map.find({1, 2, 3})->nodes.size(), 2u);
    EXPECT_EQ(active_count(), 2u);
    EXPECT_FALSE(fires.ignite_surface(compartments, {1, 2, 3}, 58)) << "no kind past 57";
    EXPECT_FALSE(fires.ignite_surface(compartments, {256, 0, 0}, up)) << "outside the body grid";
}

TEST_F(BodyFires, AFireInsideACompartmentCountsTwice)
{
    fires.resize_compartments(1);
    compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(0), {4, 0, 0});
    EXPECT_TRUE(fires.ignite_surface(compartments, {4, 0, 0}, up));
    EXPECT_EQ(fires.compartment_maps.at(0)->cell_count(), 1u);
    EXPECT_EQ(fires.outer_map.cell_count(), 1u);
    EXPECT_EQ(fires.count_cells(), 2);
    EXPECT_TRUE(fires.ignite_surface(compartments, {9, 0, 0}, up));
    EXPECT_EQ(fires.count_cells(), 3) << "outside every compartment: the outer map only";
}

TEST_F(BodyFires, NodesSpreadAtTimer300AndAtMostThreeATick)
{
    // Four fires far apart with nothing around them: a spread finds no surface but still uses a
    // slot, and the node then rests.
    for (std::int32_t i = 0; i < 4; ++i)
    {
        fires.ignite_surface(compartments, {i * 20, 0, 0}, up);
    }
    tick(299);
    EXPECT_EQ(active_count(), 4u);
    tick();
    EXPECT_EQ(active_count(), 1u) << "three spread in the step their timer reached 300";
    EXPECT_EQ(fires.active_nodes.at(0)->cell->pos, (vx_vec3i{60, 0, 0})) << "the last in order waits";
    EXPECT_EQ(fires.active_nodes.at(0)->timer, 300u);
    tick();
    EXPECT_EQ(active_count(), 0u);
    EXPECT_EQ(fires.outer_map.cell_count(), 4u) << "resting nodes keep burning";
}

TEST_F(BodyFires, ASpreadLightsTheFloorAroundTheNode)
{
    add_floor(3);
    fires.ignite_surface(compartments, {0, 0, 0}, up);
    tick(299);
    EXPECT_EQ(fires.outer_map.cell_count(), 1u);
    tick();
    const std::uint32_t lit = fires.outer_map.cell_count();
    EXPECT_GT(lit, 1u) << "neighbours on the floor caught";
    for (const vx_vec3i& cell :
         {vx_vec3i{1, 0, 0}, vx_vec3i{-1, 0, 0}, vx_vec3i{0, 0, 1}, vx_vec3i{0, 0, -1}})
    {
        ASSERT_NE(fires.outer_map.find(cell), nullptr) << cell.x << " " << cell.z;
        EXPECT_NE(fires.outer_map.find(cell)->find_node(up), nullptr);
    }
    EXPECT_EQ(fires.outer_map.find({2, 0, 0}), nullptr) << "one step only";
    EXPECT_FALSE(fires.outer_map.find({0, 0, 0})->nodes.at(0)->active);
}

// A path of the upward side with at least three steps: the door sits at its first step and a
// plain wall at its second.
struct door_path
{
    vx_vec3i door_cell;
    std::int32_t door_kind = 0;
    vx_vec3i next_cell;
    std::int32_t next_kind = 0;
};

door_path find_door_path(std::int32_t kind)
{
    const voxel_orientation_table& table = voxel_orientation_table_get();
    for (const voxel_face_edge& edge : table.entries[static_cast<std::size_t>(kind)].edges)
    {
        if (edge.links.size() >= 3)
        {
            return {edge.links.at(0).offset, edge.links.at(0).entry, edge.links.at(1).offset,
                    edge.links.at(1).entry};
        }
    }
    return {};
}

TEST_F(BodyFires, AClosedDoorResetsTheTimerAndAnOpenOnePasses)
{
    const door_path path = find_door_path(up);
    ASSERT_NE(path.door_cell, path.next_cell);
    for (const bool open : {false, true})
    {
        SCOPED_TRACE(open ? "open" : "closed");
        c_vehicle_compartment_set set;
        c_vehicle_body_fires burning;
        inputs.compartments = &set;
        auto wall = [&](const vx_vec3i& cell, std::int32_t kind, bool opening)
        {
            for (auto* map : {&set.face_map, opening ? &set.opening_face_map : nullptr})
            {
                if (map == nullptr)
                {
                    continue;
                }
                auto node = vx_make_owned<c_vehicle_face_piece_node>();
                node->cell = cell;
                node->present = piece_mask_bit(kind);
                map->insert(std::move(node), cell);
            }
        };
        wall(path.door_cell, path.door_kind, true);
        wall(path.next_cell, path.next_kind, false);
        c_vehicle_opening_rect rect;
        rect.open = open;
        set.opening_faces.push_back({&rect, path.door_cell, path.door_kind});

        burning.ignite_surface(set, {0, 0, 0}, up);
        for (int i = 0; i < 300; ++i)
        {
            burning.tick(inputs, partners);
        }
        const c_vehicle_fire_node& node = *burning.outer_map.find({0, 0, 0})->nodes.at(0);
        if (open)
        {
            EXPECT_FALSE(node.active);
            EXPECT_NE(burning.outer_map.find(path.next_cell), nullptr) << "the path went on through the door";
            EXPECT_EQ(burning.outer_map.find(path.door_cell), nullptr);
        }
        else
        {
            EXPECT_TRUE(node.active) << "waits another 300 steps";
            EXPECT_EQ(node.timer, 0u);
            EXPECT_EQ(burning.outer_map.cell_count(), 1u);
            burning.tick(inputs, partners);
            EXPECT_EQ(node.timer, 1u);
        }
    }
}

TEST_F(BodyFires, ExactlyOneRequestWhenTheLastFireGoes)
{
    tick(5);
    EXPECT_TRUE(requests.pushed.empty()) << "none while the body never burnt";
    fires.ignite_surface(compartments, {0, 0, 0}, up);
    tick();
    EXPECT_TRUE(requests.pushed.empty());
    fires.extinguish_all();
    EXPECT_EQ(fires.previous_total, 1) << "clearing leaves the previous total";
    tick();
    ASSERT_EQ(requests.pushed.size(), 1u);
    EXPECT_EQ(requests.pushed.at(0), (std::pair<std::uint32_t, std::int32_t>{41, 3}));
    tick(3);
    EXPECT_EQ(requests.pushed.size(), 1u);
}

TEST_F(BodyFires, TheSeaPutsOutCellsBelowItAndWakesTheirNeighbours)
{
    // Cell (0, -1, 0) spans y in [-0.25, 0): under a sea at 0. (1, 0, 0) spans [0, 0.25): above.
    fires.ignite_surface(compartments, {0, -1, 0}, up);
    fires.ignite_surface(compartments, {1, 0, 0}, up);
    fires.ignite_surface(compartments, {5, 0, 0}, up);
    // Let every node rest.
    tick(301);
    ASSERT_EQ(active_count(), 0u);
    const vehicle_fire_flat_sea sea(0.0f);
    fires.water_check(compartments, vx_mat4d(), sea);
    EXPECT_EQ(fires.outer_map.find({0, -1, 0}), nullptr);
    ASSERT_NE(fires.outer_map.find({1, 0, 0}), nullptr);
    ASSERT_EQ(active_count(), 1u) << "only the neighbour within one voxel wakes";
    EXPECT_EQ(fires.active_nodes.at(0)->cell->pos, (vx_vec3i{1, 0, 0}));
    EXPECT_EQ(fires.active_nodes.at(0)->timer, 0u);
    EXPECT_TRUE(fires.extinguish_list.empty());

    // Lift the body: nothing more is under water.
    vx_mat4d lifted;
    lifted.set_translation({0, 10, 0});
    fires.water_check(compartments, lifted, sea);
    EXPECT_EQ(fires.outer_map.cell_count(), 2u);
}

TEST_F(BodyFires, CompartmentWaterPutsOutItsOwnMapOnly)
{
    auto& compartment = compartments.add_compartment();
    compartment.bottom_height = -1.0f;
    compartment.top_height = 1.0f;
    // Level = sample height - (top - bottom) / 2 + (top - bottom) x fill = 0 - 1 + 2 x 0.5 = 0.
    compartment.fill = 0.5f;
    fires.resize_compartments(1);
    for (const vx_vec3i& cell : {vx_vec3i{0, -1, 0}, vx_vec3i{0, 0, 0}, vx_vec3i{0, 3, 0}})
    {
        compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(0), cell);
        fires.ignite_surface(compartments, cell, up);
    }
    tick(301);
    ASSERT_EQ(active_count(), 0u);
    const vehicle_fire_flat_sea deep_below(-100.0f);
    fires.water_check(compartments, vx_mat4d(), deep_below);
    const c_vehicle_fire_map& inside = *fires.compartment_maps.at(0);
    EXPECT_EQ(inside.find({0, -1, 0}), nullptr);
    EXPECT_NE(inside.find({0, 0, 0}), nullptr);
    EXPECT_NE(inside.find({0, 3, 0}), nullptr);
    EXPECT_EQ(fires.outer_map.cell_count(), 3u) << "the outer map has its own water check";
    ASSERT_EQ(active_count(), 1u);
    EXPECT_EQ(fires.active_nodes.at(0)->cell, inside.find({0, 0, 0}));
}

// The water check as the vehicle tick runs it, spread over calls by a budget: whatever the budget,
// the pass ends with the cells the whole check leaves, no call spends more than its budget (a
// unit a map begun or a cell checked), and no call runs more than one pass.
TEST_F(BodyFires, TheWaterCheckSpreadOverTicksEndsAsTheWholeCheck)
{
    constexpr std::int32_t count = 4;
    for (std::int32_t i = 0; i < count; ++i)
    {
        auto& compartment = compartments.add_compartment();
        compartment.bottom_height = -1.0f;
        compartment.top_height = 1.0f;
        compartment.fill = 0.5f;
        for (const std::int32_t y : {-1, 0})
            compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(i), vx_vec3i{i * 2, y, 0});
    }
    // Per map: the outer map (every cell), then the compartments' (two cells each).
    const std::uint32_t items = 1 + (count * 2 + 2) + count * (1 + 2);
    const vehicle_fire_flat_sea sea(0.0f);
    const auto light = [&](c_vehicle_body_fires& target)
    {
        target.resize_compartments(count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            for (const std::int32_t y : {-1, 0})
                target.ignite_surface(compartments, {i * 2, y, 0}, up);
        }
        target.ignite_surface(compartments, {20, -2, 0}, up);
        target.ignite_surface(compartments, {20, 2, 0}, up);
    };
    // A unit per item, and more for each cell put out: what one call with room for all spends.
    const std::uint32_t work = whole_water_check_work(light, sea);
    ASSERT_GT(work, items);
    struct budget_case
    {
        std::uint32_t budget;
        // Calls until the pass ends.
        std::uint32_t calls;
    };
    // One unit a call takes one item; with more, a put-out's units may end a call early.
    for (const budget_case& c : {budget_case{1, items}, budget_case{2, (work + 1) / 2},
                                 budget_case{5, (work + 4) / 5}, budget_case{work, 1}, budget_case{4096, 1}})
    {
        SCOPED_TRACE(c.budget);
        c_vehicle_body_fires spread;
        light(spread);
        std::uint32_t calls = 0;
        bool ended = false;
        while (!ended && calls < 2 * work)
        {
            vehicle_tick_budget budget(c.budget);
            ended = spread.water_check_step(compartments, vx_mat4d(), sea, budget);
            ++calls;
        }
        if (c.budget == 2 || c.budget == 5)
        {
            // Each call takes at most `budget` items, and at least one.
            EXPECT_GE(calls, (items + c.budget - 1) / c.budget);
            EXPECT_LE(calls, items);
        }
        else
        {
            EXPECT_EQ(calls, c.calls);
        }
        EXPECT_EQ(spread.water_pass.passes(), 1u);
        EXPECT_EQ(spread.outer_map.cell_count(), static_cast<std::uint32_t>(count + 1));
        EXPECT_EQ(spread.outer_map.find({20, -2, 0}), nullptr);
        EXPECT_NE(spread.outer_map.find({20, 2, 0}), nullptr);
        for (std::int32_t i = 0; i < count; ++i)
        {
            const c_vehicle_fire_map& inside = *spread.compartment_maps.at(static_cast<std::uint32_t>(i));
            EXPECT_EQ(inside.find({i * 2, -1, 0}), nullptr) << i;
            EXPECT_NE(inside.find({i * 2, 0, 0}), nullptr) << i;
            EXPECT_EQ(spread.outer_map.find({i * 2, -1, 0}), nullptr) << i;
        }
        // A whole budget finds nothing more to do, and a pass of one call.
        vehicle_tick_budget whole(4096);
        EXPECT_TRUE(spread.water_check_step(compartments, vx_mat4d(), sea, whole));
        EXPECT_EQ(spread.water_pass.passes(), 2u);
        EXPECT_EQ(whole.left(), 4096u - (1 + (count + 1) + count * (1 + 1)));
    }
}

// A map of more cells than a call may copy is taken one x slab at a time (a unit each): the pass
// ends with the cells the whole check leaves, in as many calls as its units need.
TEST_F(BodyFires, ALargeMapIsCheckedSlabBySlab)
{
    constexpr std::int32_t side = 20;
    const vehicle_fire_flat_sea sea(0.0f);
    const auto light = [&](c_vehicle_body_fires& target)
    {
        for (std::int32_t x = 0; x < side; ++x)
            for (std::int32_t z = 0; z < side; ++z)
                for (const std::int32_t y : {-2, 2})
                    target.ignite_surface(compartments, {x, y, z}, up);
    };
    light(fires);
    ASSERT_GT(fires.outer_map.cell_count(), vehicle_fire_pass_whole_map);
    fires.water_check(compartments, vx_mat4d(), sea);
    ASSERT_EQ(fires.outer_map.cell_count(), static_cast<std::uint32_t>(side * side));
    // The outer map begun, a slab per x, a unit per cell, and each put-out cell's walk of the
    // active list: what one call with room for everything spends.
    const std::uint32_t work = whole_water_check_work(light, sea);
    ASSERT_GE(work, static_cast<std::uint32_t>(1 + side + 2 * side * side));
    for (const std::uint32_t units : {3u, 64u, work, 1u << 20})
    {
        SCOPED_TRACE(units);
        c_vehicle_body_fires spread;
        light(spread);
        std::uint32_t calls = 0;
        bool ended = false;
        while (!ended && calls < 2 * work)
        {
            vehicle_tick_budget budget(units);
            ended = spread.water_check_step(compartments, vx_mat4d(), sea, budget);
            ++calls;
        }
        // Charges for the active list follow its size as cells go out, so the spread pass's units
        // differ a little from the whole call's: room for everything is one call, less is several
        // (a call takes at most `units` items; a put-out's units may end it early).
        EXPECT_TRUE(ended);
        if (units >= work)
        {
            EXPECT_EQ(calls, 1u);
        }
        else
        {
            EXPECT_GE(calls, static_cast<std::uint32_t>(1 + side + 2 * side * side) / units);
        }
        EXPECT_EQ(spread.water_pass.passes(), 1u);
        ASSERT_EQ(spread.outer_map.cell_count(), fires.outer_map.cell_count());
        for (std::int32_t x = 0; x < side; ++x)
            for (std::int32_t z = 0; z < side; ++z)
            {
                EXPECT_EQ(spread.outer_map.find({x, -2, z}), nullptr);
                EXPECT_NE(spread.outer_map.find({x, 2, z}), nullptr);
            }
    }
}

// The fire step as the vehicle tick runs it, spread over calls by a budget: after as many steps
// it leaves the nodes, timers and spreads the whole step leaves, and no call runs more than one
// step.
TEST_F(BodyFires, TheFireStepSpreadOverTicksEndsAsTheWholeStep)
{
    constexpr std::int32_t count = 12;
    constexpr std::uint32_t steps = vehicle_fire_spread_delay + 1;
    for (std::int32_t x = 0; x < count; ++x)
        fires.ignite_surface(compartments, {x * 3, 0, 0}, up);
    tick(steps);
    for (const std::uint32_t units : {1u, 2u, 5u, 4096u})
    {
        SCOPED_TRACE(units);
        c_vehicle_body_fires spread;
        for (std::int32_t x = 0; x < count; ++x)
            spread.ignite_surface(compartments, {x * 3, 0, 0}, up);
        std::uint32_t calls = 0;
        while (spread.steps() < steps && calls < 100000)
        {
            const std::uint64_t before = spread.steps();
            vehicle_tick_budget budget(units);
            (void)spread.tick_step(inputs, partners, budget);
            ASSERT_LE(spread.steps(), before + 1);
            ++calls;
        }
        ASSERT_EQ(spread.steps(), steps);
        EXPECT_GE(calls, steps);
        ASSERT_EQ(spread.active_nodes.size(), fires.active_nodes.size());
        for (std::uint32_t i = 0; i < spread.active_nodes.size(); ++i)
        {
            EXPECT_EQ(spread.active_nodes.at(i)->cell->pos, fires.active_nodes.at(i)->cell->pos) << i;
            EXPECT_EQ(spread.active_nodes.at(i)->timer, fires.active_nodes.at(i)->timer) << i;
        }
        EXPECT_EQ(spread.count_cells(), fires.count_cells());
    }
    // Three nodes a step spread and left the list in the two steps that reached the delay.
    EXPECT_EQ(fires.active_nodes.size(), static_cast<std::uint32_t>(count - 6));
}

// A step cut short goes on with the next node in list order, and a node put out before its place
// does not shift it: every node still burning counts the step once.
TEST_F(BodyFires, AFireStepCutShortGoesOnWithTheNextNode)
{
    for (std::int32_t x = 0; x < 6; ++x)
        fires.ignite_surface(compartments, {x * 3, 0, 0}, up);
    ASSERT_EQ(active_count(), 6u);
    // The step's start and three nodes.
    vehicle_tick_budget first(4);
    EXPECT_FALSE(fires.tick_step(inputs, partners, first));
    EXPECT_EQ(fires.step_node(), 3u);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(fires.active_nodes.at(i)->timer, i < 3 ? 1u : 0u) << i;
    fires.extinguish_cell(fires.outer_map, {3, 0, 0});
    ASSERT_EQ(active_count(), 5u);
    EXPECT_EQ(fires.step_node(), 2u);
    vehicle_tick_budget rest(4096);
    EXPECT_TRUE(fires.tick_step(inputs, partners, rest));
    EXPECT_EQ(fires.steps(), 1u);
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(fires.active_nodes.at(i)->timer, 1u) << i;
}

TEST_F(BodyFires, ASprayPutsOutEightVoxelsAroundAndWakesTheNinth)
{
    for (std::int32_t x : {0, 8, 9, 10})
    {
        fires.ignite_surface(compartments, {x, 0, 0}, up);
    }
    fires.ignite_surface(compartments, {-8, 8, -8}, up);
    tick(301);
    ASSERT_EQ(active_count(), 0u);
    fires.extinguish_around({0, 0, 0});
    EXPECT_EQ(fires.outer_map.find({0, 0, 0}), nullptr);
    EXPECT_EQ(fires.outer_map.find({8, 0, 0}), nullptr);
    EXPECT_EQ(fires.outer_map.find({-8, 8, -8}), nullptr);
    EXPECT_NE(fires.outer_map.find({9, 0, 0}), nullptr);
    EXPECT_NE(fires.outer_map.find({10, 0, 0}), nullptr);
    ASSERT_EQ(active_count(), 1u);
    EXPECT_EQ(fires.active_nodes.at(0)->cell->pos, (vx_vec3i{9, 0, 0}));
}

TEST_F(BodyFires, PutOutNodesLeaveTheActiveList)
{
    fires.ignite_surface(compartments, {0, 0, 0}, up);
    fires.ignite_surface(compartments, {0, 0, 0}, (up + 1) % 6);
    fires.ignite_surface(compartments, {30, 0, 0}, up);
    fires.extinguish_cell(fires.outer_map, {0, 0, 0});
    ASSERT_EQ(active_count(), 1u);
    EXPECT_EQ(fires.active_nodes.at(0)->cell->pos, (vx_vec3i{30, 0, 0}));
    tick(400);
}

struct exposure_case
{
    const char* name;
    vx_vec3i cell;
    bool in_compartment;
    bool near;
    float heat;
};

class BodyFireExposure : public BodyFires, public ::testing::WithParamInterface<exposure_case>
{
};

TEST_P(BodyFireExposure, HeatAndNearFlagByDistance)
{
    const exposure_case& c = GetParam();
    fires.resize_compartments(1);
    if (c.in_compartment)
    {
        compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(0), c.cell);
    }
    fires.ignite_surface(compartments, c.cell, up);
    // The body sits at (100, 0, 0) with its centre of mass at (1, 0, 0): voxel 0 lies at world
    // x = 99.
    vx_mat4d transform;
    transform.set_translation({100, 0, 0});
    float heat = 1.0f;
    bool near = false;
    vehicle_body_fire_exposure(fires, 1, transform, {1, 0, 0}, {99, 0, 0}, heat, near);
    EXPECT_EQ(near, c.near);
    EXPECT_FLOAT_EQ(heat, c.heat);
}

INSTANTIATE_TEST_SUITE_P(Cases, BodyFireExposure,
                         ::testing::Values(exposure_case{"SevenAway", {7, 0, 0}, false, true, 1.0f},
                                           exposure_case{"ThreeAway", {0, 3, 0}, false, true, 0.9f},
                                           exposure_case{
                                               "ThreeAwayInACompartment", {0, 0, -3}, true, true, 0.8f},
                                           exposure_case{"ElevenAway", {11, 0, 0}, false, false, 1.0f}),
                         [](const ::testing::TestParamInfo<exposure_case>& info) { return info.param.name; });

TEST_F(BodyFires, NonFiniteWorldPointsMapToNoVoxel)
{
    fires.ignite_surface(compartments, {0, 0, 0}, up);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const vx_vec3d& point : {vx_vec3d(nan, 0, 0), vx_vec3d(0, inf, 0), vx_vec3d(1e300, 0, 0)})
    {
        float heat = 1.0f;
        bool near = false;
        vehicle_body_fire_exposure(fires, 0, vx_mat4d(), {}, point, heat, near);
        EXPECT_FALSE(near);
        EXPECT_EQ(heat, 1.0f);
        vx_vec3i voxel{7, 7, 7};
        EXPECT_FALSE(vehicle_fire_world_to_voxel(vx_mat4d(), {}, point, voxel));
        EXPECT_EQ(voxel, (vx_vec3i{7, 7, 7}));
    }
    vx_mat4d broken;
    broken.m[0] = nan;
    vx_vec3i voxel;
    EXPECT_FALSE(vehicle_fire_world_to_voxel(broken, {}, {0, 0, 0}, voxel));
}

TEST_F(BodyFires, FireNearLooksOneVoxelAround)
{
    fires.ignite_surface(compartments, {5, 5, 5}, up);
    EXPECT_TRUE(fires.fire_near({6, 4, 5}));
    EXPECT_FALSE(fires.fire_near({7, 5, 5}));
}

TEST_F(BodyFires, EmissionAboutOneParticlePerCellPerSixtySteps)
{
    vx_physics_scene_object object({0, 0, 0}, 1.0f, 0, 0);
    inputs.physics_object = &object;
    inputs.fire_effects = &particles.fire_effects;
    for (std::int32_t x = 0; x < 10; ++x)
    {
        fires.ignite_surface(compartments, {x * 3, 0, 0}, up);
    }
    // The manager does not step here: every particle emitted stays in the instance.
    tick(600);
    ASSERT_EQ(particles.fire_effects.size(), 1u);
    const c_particle_effect_fire& flames = *particles.fire_effects.at(0);
    EXPECT_EQ(fires.outer_effect.effect, &flames);
    EXPECT_NEAR(static_cast<double>(flames.particles.size()), 100.0, 2.0);
    EXPECT_EQ(flames.intensity, 1.0f);
    for (const effect_fire_particle& p : flames.particles)
        ASSERT_GE(p.size, 1.0f);
    EXPECT_TRUE(flames.light_flag) << "the light stands at the fire's smoothed centre";
}

TEST_F(BodyFires, AMapWithoutCellsEmitsNothing)
{
    vx_physics_scene_object object({0, 0, 0}, 1.0f, 0, 0);
    inputs.physics_object = &object;
    inputs.fire_effects = &particles.fire_effects;
    fires.outer_map.emission_accumulator = 500;
    tick(3);
    EXPECT_EQ(fires.outer_effect.effect, nullptr);
    EXPECT_TRUE(particles.fire_effects.empty());
}

TEST_F(BodyFires, ResizedHoldersLeaveTheirFlamesAndTheSameCountKeepsThem)
{
    vx_physics_scene_object object({0, 0, 0}, 1.0f, 0, 0);
    inputs.physics_object = &object;
    inputs.fire_effects = &particles.fire_effects;
    fires.resize_compartments(2);
    compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(1), {2, 0, 0});
    fires.ignite_surface(compartments, {2, 0, 0}, up);
    tick(120);
    const c_particle_effect_fire* flames = fires.compartment_effects.at(1).effect;
    ASSERT_NE(flames, nullptr);
    fires.resize_compartments(2);
    EXPECT_EQ(fires.compartment_effects.at(1).effect, flames) << "the same count keeps them attached";
    fires.resize_compartments(3);
    EXPECT_EQ(fires.compartment_effects.at(1).effect, nullptr);
    EXPECT_TRUE(flames->holders.empty()) << "the old holder left its instance, which lives on";
    EXPECT_EQ(particles.fire_effects.size(), 2u);
}

// A body whose compartment maps all begin burning at once makes their flame instances within the
// fire step's budget, a few a call in map order (the outer map's first), until every burning map
// has its own.
TEST_F(BodyFires, FlameInstancesOfManyMapsBurningAtOnceAreMadeWithinTheBudget)
{
    vx_physics_scene_object object({0, 0, 0}, 1.0f, 0, 0);
    inputs.physics_object = &object;
    inputs.fire_effects = &particles.fire_effects;
    constexpr std::uint32_t maps = 40;
    ignite_one_cell_maps(maps);
    constexpr std::uint32_t per_call = 4;
    std::uint32_t made = 0;
    std::uint32_t calls = 0;
    for (; made < maps + 1 && calls < 1000; ++calls)
    {
        vehicle_tick_budget budget(per_call * vehicle_fire_new_effect_units);
        (void)fires.tick_step(inputs, partners, budget);
        const std::uint32_t now = particles.fire_effects.size();
        ASSERT_LE(now - made, per_call + 1) << "call " << calls;
        made = now;
        bool earlier = fires.outer_effect.effect != nullptr;
        for (std::uint32_t m = 0; m < maps; ++m)
        {
            const bool has = fires.compartment_effects.at(m).effect != nullptr;
            ASSERT_TRUE(earlier || !has) << "map " << m << " before an earlier one, call " << calls;
            earlier = has;
        }
    }
    EXPECT_EQ(made, maps + 1);
    EXPECT_GE(calls, (maps + 1) / (per_call + 1));
}

// Whether anything burns, as the water check and the save ask it: a fire left only in a
// compartment map (its outer cell put out) still counts.
TEST_F(BodyFires, EmptyOnlyWhenNoMapBurns)
{
    fires.resize_compartments(3);
    EXPECT_TRUE(fires.empty());
    compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(2), {4, 0, 0});
    fires.ignite_surface(compartments, {4, 0, 0}, up);
    EXPECT_FALSE(fires.empty());
    fires.extinguish_cell(fires.outer_map, {4, 0, 0});
    ASSERT_EQ(fires.outer_map.cell_count(), 0u);
    EXPECT_FALSE(fires.empty()) << "the last compartment map still burns";
    fires.extinguish_cell(*fires.compartment_maps.at(2), {4, 0, 0});
    EXPECT_TRUE(fires.empty());
}

// Without a fire list (a dedicated server) a body in the scene emits nothing: no flame instance is
// made, and a step costs its start and its nodes only, however many maps burn. With the list, the
// same budget falls short by the maps' emissions.
TEST_F(BodyFires, WithoutAFireListTheMapsNeitherEmitNorSpendTheBudget)
{
    vx_physics_scene_object object({0, 0, 0}, 1.0f, 0, 0);
    inputs.physics_object = &object;
    constexpr std::uint32_t maps = 40;
    ignite_one_cell_maps(maps);
    const std::uint32_t step_units = 1 + active_count();
    ASSERT_EQ(step_units, 1 + 2 * maps);
    for (std::uint32_t step = 0; step < 120; ++step)
    {
        vehicle_tick_budget budget(step_units);
        ASSERT_TRUE(fires.tick_step(inputs, partners, budget)) << "step " << step;
        EXPECT_EQ(budget.left(), 0u);
    }
    EXPECT_EQ(fires.outer_effect.effect, nullptr);
    for (std::uint32_t m = 0; m < maps; ++m)
        ASSERT_EQ(fires.compartment_effects.at(m).effect, nullptr) << m;

    inputs.fire_effects = &particles.fire_effects;
    vehicle_tick_budget budget(step_units);
    EXPECT_FALSE(fires.tick_step(inputs, partners, budget)) << "the emissions need more";
}

TEST_F(BodyFires, NewCompartmentMapsTakeTheirNodesOutOfTheActiveList)
{
    fires.resize_compartments(2);
    compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(1), {2, 0, 0});
    fires.ignite_surface(compartments, {2, 0, 0}, up);
    ASSERT_EQ(active_count(), 2u);
    fires.resize_compartments(3);
    ASSERT_EQ(active_count(), 1u) << "the discarded map's node left with it";
    EXPECT_EQ(fires.active_nodes.at(0)->cell, fires.outer_map.find({2, 0, 0}));
    EXPECT_EQ(fires.outer_map.cell_count(), 1u) << "the outer map keeps its fires";
    tick(400);
    fires.resize_compartments(3);
    EXPECT_EQ(fires.compartment_maps.size(), 3u);
    EXPECT_EQ(fires.compartment_effects.size(), 3u);
}

} // namespace

namespace
{

struct component_fire_case
{
    const char* name;
    vx_mat3i turn;
    // The side the +y face of the component faces after the turn, and whether anything burns.
    vx_vec3i facing;
    bool burns;
};

vx_mat3i matrix_of(std::initializer_list<std::int32_t> values)
{
    vx_mat3i m;
    std::copy(values.begin(), values.end(), m.m);
    return m;
}

class BodyComponentFire : public ::testing::TestWithParam<component_fire_case>
{
};

TEST_P(BodyComponentFire, EverySurfaceBurnsOnBothSidesOfItsFace)
{
    const component_fire_case& c = GetParam();
    component_definition_builder builder(0);
    c_component_definition definition = builder.surface({0, 0, 0}, 2, 1).take();
    c_definition_voxel voxel;
    voxel.flags = 1;
    definition.voxels.push_back(voxel);
    c_scene_vehicle_body body;
    std::unique_ptr<c_scene_vehicle_component_base> component =
        create_component(definition, {{2, 3, 4}, &body}, 0);
    component->orientation = c.turn;
    c_scene_vehicle_component_base* raw = component.get();
    ASSERT_TRUE(c.burns ? body.add_component(component) : true);

    c_vehicle_compartment_set compartments;
    c_vehicle_body_fires fires;
    fires.ignite_component(compartments, *raw);
    if (!c.burns)
    {
        EXPECT_EQ(fires.count_cells(), 0);
        return;
    }
    const std::int32_t kind = side_facing(c.facing);
    ASSERT_GE(kind, 0);
    ASSERT_EQ(fires.outer_map.cell_count(), 2u);
    ASSERT_NE(fires.outer_map.find({2, 3, 4}), nullptr);
    EXPECT_NE(fires.outer_map.find({2, 3, 4})->find_node(kind), nullptr);
    const vx_vec3i across = vx_vec3i{2, 3, 4} + c.facing;
    ASSERT_NE(fires.outer_map.find(across), nullptr);
    EXPECT_NE(fires.outer_map.find(across)->find_node(voxel_entry_opposite(kind)), nullptr);

    // The burning component is reported when its voxel's node spreads.
    vehicle_fire_tick_inputs inputs;
    inputs.compartments = &compartments;
    inputs.component_voxels = &body.component_voxels;
    vx_ring_array<vehicle_fire_partner> partners;
    for (int i = 0; i < 300; ++i)
    {
        fires.tick(inputs, partners);
    }
    ASSERT_EQ(fires.burnt_components.size(), 1u);
    EXPECT_EQ(fires.burnt_components.at(0), raw);
    EXPECT_TRUE(partners.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyComponentFire,
    ::testing::Values(
        component_fire_case{"Unturned", vx_mat3i(), {0, 1, 0}, true},
        component_fire_case{"QuarterTurnAboutZ", matrix_of({0, 1, 0, -1, 0, 0, 0, 0, 1}), {-1, 0, 0}, true},
        component_fire_case{"NotASignedPermutation", matrix_of({1, 1, 0, 0, 1, 0, 0, 0, 1}), {}, false}),
    [](const ::testing::TestParamInfo<component_fire_case>& info) { return info.param.name; });

} // namespace
