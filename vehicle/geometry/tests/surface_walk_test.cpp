// Surface walks over face pieces built directly into a set: closed and open boxes seen from
// inside, the step budget, the loop cancellations and the search along buoy pipes.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace
{

class text_sink final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

// The pieces that face the air cell (0, 0, 0) from its six neighbours, without their twins.
void add_room_faces(c_vehicle_compartment_set& set, bool with_ceiling)
{
    set.add_face_piece({-1, 0, 0}, 0, false, nullptr);
    set.add_face_piece({1, 0, 0}, 1, false, nullptr);
    set.add_face_piece({0, -1, 0}, 2, false, nullptr);
    set.add_face_piece({0, 1, 0}, 3, false, nullptr);
    set.add_face_piece({0, 0, -1}, 4, false, nullptr);
    if (with_ceiling)
    {
        set.add_face_piece({0, 0, 1}, 5, false, nullptr);
    }
}

std::uint32_t pieces_of(const c_vehicle_compartment& compartment, const std::vector<vx_vec3i>& cells)
{
    std::uint32_t n = 0;
    for (const vx_vec3i& cell : cells)
    {
        if (const c_vehicle_face_piece_node* node = compartment.face_map.find(cell))
        {
            n += static_cast<std::uint32_t>(std::popcount(node->present));
        }
    }
    return n;
}

const std::vector<vx_vec3i> room_cells = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                          {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};

struct walk_room_case
{
    const char* name;
    bool with_ceiling;
    std::uint64_t budget;
    bool closes;
    std::uint32_t claimed;
    std::uint32_t stalls;
    std::uint32_t budget_ends;
    const char* line;
};

// A walk from the floor of a one-cell room: the closed room is claimed whole; without its
// ceiling the rim of the open side finds no piece across it and the walk ends with a warning,
// keeping the five pieces; a budget too small ends the walk with its own warning.
TEST(SurfaceWalk, RoomWalksEnd)
{
    const walk_room_case cases[] = {
        {"closed", true, 1000, true, 6, 0, 0, ""},
        {"open top", false, 1000, false, 5, 1, 0,
         "vehicle 7 body 3: compartment walk cannot close at cell ("},
        {"budget", true, 2, false, 3, 0, 1, "vehicle 7 body 3: compartment rebuild ran out of walk steps"},
    };
    for (const walk_room_case& row : cases)
    {
        SCOPED_TRACE(row.name);
        c_vehicle_compartment_set set;
        add_room_faces(set, row.with_ceiling);
        c_vehicle_compartment& compartment = set.add_compartment();
        text_sink sink;
        rate_limited_log log(sink);
        vehicle_surface_walk_context context{&log, 7, 3, row.budget};
        vehicle_surface_loop_list walk;
        c_vehicle_compartment_set::start_loop(walk, {0, 0, -1}, 4);
        set.face_map.find({0, 0, -1})->claimed |= piece_mask_bit(4);
        compartment.add_face_piece({0, 0, -1}, 4);
        EXPECT_EQ(set.run_walk(walk, &compartment, context), row.closes);
        EXPECT_TRUE(walk.empty());
        EXPECT_EQ(pieces_of(compartment, room_cells), row.claimed);
        EXPECT_EQ(context.stalled_walks, row.stalls);
        EXPECT_EQ(context.budget_ends, row.budget_ends);
        EXPECT_NE(sink.lines.find(row.line), std::string::npos) << sink.lines;
        if (row.closes)
        {
            EXPECT_EQ(sink.lines, "");
        }
    }
}

// The outer walk is the same walk on the set's loops: an empty list is done, a step reports
// whether it claimed or cancelled.
TEST(SurfaceWalk, OuterWalkStepsReportProgress)
{
    c_vehicle_compartment_set set;
    bool progressed = true;
    EXPECT_TRUE(set.outer_walk_step(&progressed));
    EXPECT_FALSE(progressed);

    add_room_faces(set, true);
    c_vehicle_compartment_set::start_loop(set.loops, {0, 0, -1}, 4);
    set.face_map.find({0, 0, -1})->claimed |= piece_mask_bit(4);
    set.claim_outer_face({0, 0, -1}, 4);
    std::uint32_t steps = 0;
    while (!set.outer_walk_step(&progressed))
    {
        EXPECT_TRUE(progressed) << steps;
        ASSERT_LT(++steps, 100u);
    }
    // 24 edges in 12 reverse pairs: five claims each close one pair, seven pairs cancel, and the
    // emptied loop is removed.
    EXPECT_EQ(steps, 5u + 7u + 1u);
    EXPECT_FLOAT_EQ(set.outer_area, 6 * 0.0625f);
    for (const vx_vec3i& cell : room_cells)
    {
        const c_vehicle_face_piece_node* node = set.face_map.find(cell);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->claimed, node->present);
    }
}

// Loops cancel next to the head, split when the reverse edge lies further on in the same loop,
// and join when it lies in another loop.
TEST(SurfaceWalk, LoopCancellations)
{
    const auto loop_of = [](std::initializer_list<std::int32_t> edges)
    {
        c_vehicle_surface_loop_node* head = nullptr;
        for (const std::int32_t edge : edges)
        {
            surface_loop_append(head, edge, {0, 0, 0});
        }
        return head;
    };
    {
        // Successor: both go, the head moves on.
        vehicle_surface_loop_list walk;
        walk.push_back(loop_of({1, 2, 3}));
        EXPECT_TRUE(surface_loop_cancel(walk, 0, walk.at(0), 2, {0, 0, 0}));
        ASSERT_EQ(walk.size(), 1u);
        EXPECT_EQ(surface_loop_size(walk.at(0)), 1u);
        EXPECT_EQ(walk.at(0)->edge, 3);
        c_vehicle_compartment_set::free_walk(walk);
    }
    {
        // Further on: 1 2 3 4 5 6 with 1 against 4 splits into {6, 5} and {2, 3}.
        vehicle_surface_loop_list walk;
        walk.push_back(loop_of({1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(surface_loop_cancel(walk, 0, walk.at(0), 4, {0, 0, 0}));
        ASSERT_EQ(walk.size(), 2u);
        EXPECT_EQ(walk.at(0)->edge, 2);
        EXPECT_EQ(surface_loop_size(walk.at(0)), 2u);
        EXPECT_EQ(walk.at(1)->edge, 6);
        EXPECT_EQ(walk.at(1)->next->edge, 5);
        EXPECT_EQ(surface_loop_size(walk.at(1)), 2u);
        c_vehicle_compartment_set::free_walk(walk);
    }
    {
        // Another loop: {7, 8, 9} is joined into {1, 2, 3} at 1 against 8, and removed.
        vehicle_surface_loop_list walk;
        walk.push_back(loop_of({7, 8, 9}));
        walk.push_back(loop_of({1, 2, 3}));
        EXPECT_TRUE(surface_loop_cancel(walk, 1, walk.at(1), 8, {0, 0, 0}));
        ASSERT_EQ(walk.size(), 1u);
        std::vector<std::int32_t> order;
        const c_vehicle_surface_loop_node* node = walk.at(0);
        do
        {
            order.push_back(node->edge);
            node = node->next;
        } while (node != walk.at(0));
        EXPECT_EQ(order, (std::vector<std::int32_t>{2, 3, 9, 7}));
        c_vehicle_compartment_set::free_walk(walk);
    }
    {
        // Nowhere: nothing changes.
        vehicle_surface_loop_list walk;
        walk.push_back(loop_of({1, 2, 3}));
        EXPECT_FALSE(surface_loop_cancel(walk, 0, walk.at(0), 8, {0, 0, 0}));
        EXPECT_FALSE(surface_loop_cancel(walk, 0, walk.at(0), 2, {0, 0, 1}));
        EXPECT_EQ(surface_loop_size(walk.at(0)), 3u);
        c_vehicle_compartment_set::free_walk(walk);
    }
}

// The loops of a walk in list order, each from its head: (edge, x) per node.
std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>>
loops_of(const vehicle_surface_loop_list& walk)
{
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> loops;
    for (const c_vehicle_surface_loop_node* head : walk)
    {
        auto& loop = loops.emplace_back();
        const c_vehicle_surface_loop_node* node = head;
        while (node != nullptr)
        {
            loop.emplace_back(node->edge, node->cell.x);
            node = node->next == head ? nullptr : node->next;
        }
    }
    return loops;
}

// Random claims, cancels (beside the head, further on in its loop, in another loop, nowhere) and
// moves of the last loop to the front, on an indexed list and a searching one: the indexed list
// keeps its index, names every loop through its trees without a search, and holds the same loops in
// the same order after every step. Loops of up to 80
// nodes, grown by the claims, so that their trees are split and joined deep inside.
TEST(SurfaceWalk, IndexedLoopsFollowSearchedLoops)
{
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    const voxel_orientation_entry& floor = voxel_orientation_table_get().entries[4];
    vehicle_surface_loop_list walks[2] = {vehicle_surface_loop_list(true), vehicle_surface_loop_list(false)};
    // Every node has its own (edge, x): x numbers the nodes made so far.
    std::int32_t made = 0;
    for (std::int32_t loop = 0; loop < 12; ++loop)
    {
        const std::uint32_t length = 1 + next(80);
        for (vehicle_surface_loop_list& walk : walks)
        {
            c_vehicle_surface_loop_node* head = nullptr;
            for (std::uint32_t k = 0; k < length; ++k)
            {
                surface_loop_append(head, 7, {made + static_cast<std::int32_t>(k), 0, 0});
            }
            walk.push_back(head);
        }
        made += static_cast<std::int32_t>(length);
    }
    std::uint32_t splits = 0;
    std::uint32_t joins = 0;
    for (int step = 0; step < 1500 && !walks[1].empty(); ++step)
    {
        SCOPED_TRACE(step);
        const auto before = loops_of(walks[1]);
        const std::uint32_t index = walks[1].size() - 1;
        const std::uint32_t roll = next(10);
        if (walks[1].back() == nullptr)
        {
            for (vehicle_surface_loop_list& walk : walks)
            {
                walk.pop_back();
            }
        }
        else if (roll < 3)
        {
            // A claim at a new cell: the head gives way to the floor's other edges.
            for (vehicle_surface_loop_list& walk : walks)
            {
                surface_loop_claim(walk, index, walk.back(), 4, floor.edges.at(1).id, {made, 0, 0});
            }
            ++made;
        }
        else if (roll < 4 && walks[1].size() > 1)
        {
            for (vehicle_surface_loop_list& walk : walks)
            {
                c_vehicle_surface_loop_node* head = walk.back();
                walk.pop_back();
                walk.push_front(head->next);
            }
        }
        else
        {
            // Any open node, or now and then one that is not open.
            std::vector<std::pair<std::int32_t, std::int32_t>> open;
            for (const auto& loop : before)
            {
                open.insert(open.end(), loop.begin(), loop.end());
            }
            const auto target = roll == 9 ? std::make_pair(7, made + 1) : open.at(next(open.size()));
            bool cancelled[2] = {};
            for (int i = 0; i < 2; ++i)
            {
                cancelled[i] = surface_loop_cancel(walks[i], index, walks[i].back(), target.first,
                                                   {target.second, 0, 0});
            }
            EXPECT_EQ(cancelled[0], cancelled[1]);
            splits += walks[1].size() > before.size() ? 1 : 0;
            joins += walks[1].size() < before.size() ? 1 : 0;
        }
        ASSERT_TRUE(walks[0].is_indexed());
        ASSERT_EQ(walks[0].loop_searches(), 0u);
        ASSERT_EQ(loops_of(walks[0]), loops_of(walks[1]));
    }
    EXPECT_GT(splits, 50u);
    EXPECT_GT(joins, 5u);
    for (vehicle_surface_loop_list& walk : walks)
    {
        c_vehicle_compartment_set::free_walk(walk);
    }
}

struct pipe_case
{
    const char* name;
    // The claimed piece at (0, 0, 0).
    std::int32_t entry;
    // Pipe bits (-x, -y, -z, +x, +y, +z) of (0, 0, 1) and (0, 0, 2).
    std::int32_t first;
    std::int32_t second;
    bool reached;
};

// A piece facing back at the pipe's far end is claimed and starts a loop of the walk; the
// search needs the entering side's bit and starts only from sides and quarters.
TEST(SurfaceWalk, BuoyPipes)
{
    constexpr std::int32_t down = 1 << 2;
    constexpr std::int32_t up = 1 << 5;
    const pipe_case cases[] = {
        {"straight pipe of two", 4, down | up, down | up, true},
        {"the first voxel lacks its entering side", 4, up, down | up, false},
        {"the second voxel lacks its entering side", 4, down | up, up, false},
        {"a slope starts no search", 32, down | up, down | up, false},
    };
    for (const pipe_case& row : cases)
    {
        SCOPED_TRACE(row.name);
        c_vehicle_compartment_set set;
        set.add_face_piece({0, 0, 0}, row.entry, false, nullptr);
        // The far end: a piece at (0, 0, 3) facing back down the pipe.
        set.add_face_piece({0, 0, 3}, 5, false, nullptr);
        set.pipe_map.insert(vx_make_owned<std::int32_t>(row.first), {0, 0, 1});
        set.pipe_map.insert(vx_make_owned<std::int32_t>(row.second), {0, 0, 2});
        c_vehicle_compartment& compartment = set.add_compartment();
        vehicle_surface_loop_list walk;
        set.follow_buoy_pipes({0, 0, 0}, row.entry, false, walk, &compartment);
        const c_vehicle_face_piece_node* far = set.face_map.find({0, 0, 3});
        EXPECT_EQ((far->claimed & piece_mask_bit(5)) != 0, row.reached);
        EXPECT_EQ(walk.size(), row.reached ? 1u : 0u);
        EXPECT_EQ(compartment.face_map.find({0, 0, 3}) != nullptr, row.reached);
        c_vehicle_compartment_set::free_walk(walk);
    }
}

// Random pieces without their twins: walks stall everywhere, and each one still returns with its
// loops freed, by the stall rule or the budget.
TEST(SurfaceWalk, MalformedPiecesNeverHang)
{
    std::uint32_t state = 99;
    const auto next = [&state](std::uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    std::uint32_t ended = 0;
    for (int round = 0; round < 30; ++round)
    {
        c_vehicle_compartment_set set;
        for (int i = 0; i < 60; ++i)
        {
            const vx_vec3i cell(static_cast<std::int32_t>(next(4)), static_cast<std::int32_t>(next(4)),
                                static_cast<std::int32_t>(next(4)));
            set.add_face_piece(cell, static_cast<std::int32_t>(next(58)), false, nullptr);
        }
        vehicle_surface_walk_context context{nullptr, 0, 0, 20000};
        for (c_vehicle_face_piece_node* node : set.face_nodes)
        {
            for (std::int32_t e = 0; e < 58; ++e)
            {
                const std::uint64_t bit = piece_mask_bit(e);
                if ((node->present & bit) == 0 || (node->claimed & bit) != 0)
                {
                    continue;
                }
                c_vehicle_compartment& compartment = set.add_compartment();
                vehicle_surface_loop_list walk;
                c_vehicle_compartment_set::start_loop(walk, node->cell, e);
                node->claimed |= bit;
                set.run_walk(walk, &compartment, context);
                EXPECT_TRUE(walk.empty());
            }
        }
        ended += context.stalled_walks + context.budget_ends;
    }
    EXPECT_GT(ended, 0u);
}

// In the outer walk a piece reached through a pipe goes to the outer mesh and the hull's samples
// even when it is an opening face, and records a contact of the sea.
TEST(SurfaceWalk, OuterPipeEndIsMeshedAsOuterSurface)
{
    c_vehicle_opening_rect rect;
    c_vehicle_compartment_set set(true);
    set.keep_sample_trees = true;
    set.add_face_piece({0, 0, 0}, 4, false, nullptr);
    set.add_face_piece({0, 0, 2}, 5, true, &rect);
    set.pipe_map.insert(vx_make_owned<std::int32_t>((1 << 2) | (1 << 5)), {0, 0, 1});
    set.follow_buoy_pipes({0, 0, 0}, 4, true, set.loops, nullptr);
    EXPECT_EQ(set.loops.size(), 1u);
    EXPECT_FALSE(set.outer_mesh.empty());
    EXPECT_TRUE(rect.mesh_rows.empty());
    EXPECT_FLOAT_EQ(set.outer_area, 0.0625f);
    const hull_surface_node* leaf = set.surface_tree.find({0, 0, 2});
    ASSERT_NE(leaf, nullptr);
    EXPECT_FLOAT_EQ(leaf->area[5], 0.0625f);
    ASSERT_EQ(set.contacts.size(), 1u);
    EXPECT_EQ(set.contacts.at(0).compartment, nullptr);
    EXPECT_EQ(set.contacts.at(0).entry, 5);
}

} // namespace
