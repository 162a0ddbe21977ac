// The tree cells and the state stream: which cell a tree falls into, a group's bounds, what a
// stream holds, how reading skips, stops and keeps states, and the trees no cell can hold.
#include "effects_audio/effects/c_particle_effect_forest_fire.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/core/vx_log_output.h"
#include "engine/serialise/vx_binary_stream.h"
#include "world/environment/c_tree_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Keeps a copy of each line written, so a test can count the lines and search their text.
class tree_line_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "trees"; }
    std::vector<std::string> lines;
};

std::vector<std::uint8_t> written(const c_tree_manager& trees)
{
    std::vector<std::uint8_t> bytes;
    {
        // The inner block ends the stream's life before the vector it writes into is returned.
        vx_binary_stream stream(vx_binary_output{bytes});
        trees.write_tree_states(stream);
    }
    return bytes;
}

// Without a particle manager the states are still read, including burning ones; only the test that
// looks at fire effects passes one.
void read(c_tree_manager& trees, const std::vector<std::uint8_t>& bytes,
          c_particle_manager* particles = nullptr)
{
    vx_binary_stream stream(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    trees.read_tree_states(stream, particles);
}

// Appends the value's raw bytes in the machine's own byte order. The argument's type sets the
// width, so callers must pass the exact type: 2u adds four bytes, std::uint16_t{9} adds two. The
// copy through memcpy allows any alignment.
template <typename T>
void put(std::vector<std::uint8_t>& bytes, T value)
{
    const auto at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// One group of the stream: its key, count and states.
void put_group(std::vector<std::uint8_t>& bytes, std::uint64_t key, const std::vector<std::uint16_t>& states)
{
    // A group takes 8 bytes of key, 4 of count and 2 for each state, so three states make 18
    // bytes.
    put(bytes, key);
    put(bytes, static_cast<std::uint32_t>(states.size()));
    for (const std::uint16_t state : states)
        put(bytes, state);
}

// Cell (0, 0) with four trees and cell (1, 0) with two, fitted, every state 0.
void plant_two_cells(c_tree_manager& trees)
{
    for (int i = 0; i < 4; ++i)
        trees.add_tree({10.0 + i, 2.0, 20.0}, 1.0f);
    trees.add_tree({510.0, 2.0, 0.0}, 1.0f);
    trees.add_tree({511.0, 2.0, 0.0}, 1.0f);
    // Adding trees leaves the state arrays alone. Without this call the groups would have no
    // states to fill or compare.
    trees.fit_tree_states();
}

std::vector<std::uint16_t> states_of(const c_tree_manager& trees, std::uint64_t key)
{
    std::vector<std::uint16_t> out;
    const tree_group* group = trees.find_group(key);
    // A missing group gives an empty list, which then fails the comparison instead of crashing the
    // test.
    for (std::uint32_t i = 0; group != nullptr && i < group->states.size(); ++i)
        out.push_back(group->states.at(i));
    return out;
}

TEST(TreeCells, CellsAndBoundsFollowTheFeet)
{
    struct cell_case
    {
        double x;
        std::int32_t cell;
    };
    // The cell is the floor of (x + 250) / 500, so a lower edge belongs to its cell: -250.0 gives
    // 0 and -250.1 gives -1. The last two rows lie in the outermost cells, 255 and -256.
    const cell_case cases[] = {{249.9, 0},   {250.1, 1},      {-250.0, 0},
                               {-250.1, -1}, {127749.0, 255}, {-128250.0, -256}};
    for (const cell_case& c : cases)
    {
        // A new manager for each case makes the group at index 0 the one just added.
        c_tree_manager trees;
        ASSERT_TRUE(trees.add_tree({c.x, 0.0, 0.0}, 1.0f)) << c.x;
        ASSERT_EQ(trees.groups().size(), 1u);
        EXPECT_EQ(trees.groups().at(0)->key, tree_cell_key(c.cell, 0)) << c.x;
        EXPECT_EQ(trees.find_group(tree_cell_key(c.cell, 0)), trees.groups().at(0).get());
        EXPECT_EQ(trees.groups().at(0)->origin().x, 500.0 * c.cell);
    }

    c_tree_manager trees;
    trees.add_tree({10.0, 5.0, 20.0}, 3.0f);
    const tree_group& group = *trees.groups().at(0);
    EXPECT_EQ(group.bounds_min, vx_vec3d(10.0, 5.0, 20.0));
    // The top is the foot plus a fixed 10 m: 5 + 10 = 15, where a scale of 3 would have given 35.
    EXPECT_EQ(group.bounds_max, vx_vec3d(10.0, 15.0, 20.0)) << "the scale does not enter the bounds";
    EXPECT_TRUE(group.states.size() == 0u) << "adding does not grow the states";
}

TEST(TreeCells, TreesNoCellHoldsAreDroppedWithOneLinePerTile)
{
    tree_line_log log;
    c_tree_manager trees;
    trees.log = &log;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::uint64_t far_tile = 7;
    // 127750 is the first x past the last cell: (127750 + 250) / 500 = 256. The next line is just
    // as close on the other side, in cell -257.
    EXPECT_FALSE(trees.add_tree({127750.0, 0.0, 0.0}, 1.0f, far_tile));
    EXPECT_FALSE(trees.add_tree({0.0, 0.0, -128250.1}, 1.0f, far_tile));
    // Converting a double this large to a 32-bit integer is undefined in C++, so the range has to
    // be tested before the conversion.
    EXPECT_FALSE(trees.add_tree({1e300, 0.0, 0.0}, 1.0f, far_tile)) << "beyond any i32 cell";
    // NaN compares false with everything, so a plain test for being outside the range would let it
    // through. The next two lines show that height and scale must be finite too, though neither
    // selects a cell.
    EXPECT_FALSE(trees.add_tree({nan, 0.0, 0.0}, 1.0f, 8));
    EXPECT_FALSE(trees.add_tree({0.0, inf, 0.0}, 1.0f, 8));
    EXPECT_FALSE(trees.add_tree({0.0, 0.0, 0.0}, std::numeric_limits<float>::quiet_NaN(), 8));
    EXPECT_TRUE(trees.groups().empty());
    EXPECT_EQ(trees.dropped_trees(), 6u);
    // Six trees are dropped but only two tiles are named, 7 and 8, so the counter follows trees
    // while the log follows tiles.
    ASSERT_EQ(log.lines.size(), 2u) << "one line per tile";
    EXPECT_NE(log.lines[0].find("tile (7, 0)"), std::string::npos) << log.lines[0];

    // The query of a rectangle wholly outside the cells finds nothing; one partly inside finds
    // the groups inside.
    trees.add_tree({127000.0, 0.0, 0.0}, 1.0f);
    vx_ring_array<tree_group*> found;
    trees.query_groups(200000.0, -10.0, 300000.0, 10.0, found);
    EXPECT_TRUE(found.empty());
    // The tree at 127000 is in cell 254. The rectangle's right edge lies far beyond the last cell,
    // and that must not stop the groups inside from being found.
    trees.query_groups(126000.0, -10.0, 1e12, 10.0, found);
    EXPECT_EQ(found.size(), 1u);
}

TEST(TreeStateStream, WritesAndReadsGroupsByCell)
{
    struct stream_case
    {
        const char* name;
        std::vector<std::uint8_t> stream;
        // The states of cells (0, 0) and (1, 0) afterwards.
        std::vector<std::uint16_t> cell_0;
        std::vector<std::uint16_t> cell_1;
    };
    const std::uint64_t c0 = tree_cell_key(0, 0);
    const std::uint64_t c1 = tree_cell_key(1, 0);
    std::vector<stream_case> cases;
    {
        std::vector<std::uint8_t> s;
        put(s, 2u);
        put_group(s, c0, {0x0200, 0x0100, 0x00C8, 0x0400});
        // The top five bits of 0xF9FF are dropped on reading, which leaves 0x01FF. The lower
        // eleven bits come through unchanged.
        put_group(s, c1, {0x0300, 0xF9FF});
        cases.push_back({"whole stream; bits outside the fields read as 0",
                         s,
                         {0x0200, 0x0100, 0x00C8, 0x0400},
                         {0x0300, 0x01FF}});
    }
    {
        std::vector<std::uint8_t> s;
        put(s, 2u);
        // The count does not match the four trees, so none of the three states is applied. Cell
        // (1, 0) reads correctly only if exactly 3 * 2 = 6 bytes are passed over.
        put_group(s, c0, {1, 2, 3});
        put_group(s, c1, {0x0200, 0x0200});
        cases.push_back({"3 states against 4 trees skip 6 bytes", s, {5, 5, 5, 5}, {0x0200, 0x0200}});
    }
    {
        std::vector<std::uint8_t> s;
        put(s, 2u);
        put_group(s, tree_cell_key(40, 40), {1, 2});
        put_group(s, c1, {0x0100, 0x0100});
        cases.push_back({"a group of another cell is skipped", s, {5, 5, 5, 5}, {0x0100, 0x0100}});
    }
    {
        std::vector<std::uint8_t> s;
        // No bytes follow the count, while every group needs at least 12 for its key and tree
        // count.
        put(s, 0xFFFFFFFFu);
        cases.push_back({"a count that cannot fit returns at once", s, {5, 5, 5, 5}, {5, 5}});
    }
    {
        std::vector<std::uint8_t> s;
        put(s, 2u);
        put_group(s, c1, {0x0100, 0x0100});
        put_group(s, c0, {7, 7, 7, 7});
        // Cell (0, 0) needs 8 bytes of states and 5 remain. The two whole states among them are
        // not applied either, while the group read before it keeps its new values.
        s.resize(s.size() - 3);
        cases.push_back({"a group cut short keeps its states", s, {5, 5, 5, 5}, {0x0100, 0x0100}});
    }
    {
        std::vector<std::uint8_t> s;
        put(s, 1u);
        put(s, c0);
        // Two bytes for each of 0x80000000 states is 2^32, which wraps to 0 in 32 bits. A size
        // worked out that way would seem to fit.
        put(s, 0x80000000u);
        put(s, std::uint16_t{9});
        cases.push_back({"a tree count beyond the bytes", s, {5, 5, 5, 5}, {5, 5}});
    }
    cases.push_back({"fewer than four bytes", {1, 0}, {5, 5, 5, 5}, {5, 5}});
    for (const stream_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_tree_manager trees;
        plant_two_cells(trees);
        // Every state starts at 5, a value no case expects from the stream, so an untouched group
        // differs from one that was read or reset to 0.
        for (const auto& group : trees.groups())
            for (std::uint32_t i = 0; i < group->states.size(); ++i)
                group->states.at(i) = 5;
        read(trees, c.stream);
        EXPECT_EQ(states_of(trees, c0), c.cell_0);
        EXPECT_EQ(states_of(trees, c1), c.cell_1);
    }

    c_tree_manager empty;
    // With no groups the stream is just the 32-bit group count, zero.
    EXPECT_EQ(written(empty), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    c_tree_manager trees;
    plant_two_cells(trees);
    trees.find_group(c1)->states.at(1) = 0x0200;
    const std::vector<std::uint8_t> bytes = written(trees);
    ASSERT_EQ(bytes.size(), trees.stream_size());
    // The count takes 4 bytes, the group of four trees 20 and the group of two 16, 40 in all.
    EXPECT_EQ(bytes.size(), 4u + (12 + 2 * 4) + (12 + 2 * 2));
    c_tree_manager again;
    plant_two_cells(again);
    read(again, bytes);
    EXPECT_EQ(written(again), bytes);
}

TEST(TreeStateStream, BurningStatesMakeBurningEntriesAndRefittingResetsOnlyChangedGroups)
{
    // Declared before the trees so that it outlives them: burning entries hold effects that point
    // to a list inside this manager.
    c_particle_manager particles;
    c_tree_manager trees;
    plant_two_cells(trees);
    std::vector<std::uint8_t> s;
    put(s, 1u);
    // 0x00C8 is 200 in the fire bits of the state. 0x0100 lies outside them, so that tree gets no
    // burning entry.
    put_group(s, tree_cell_key(0, 0), {0x00C8, 0x0100, 0, 0});
    read(trees, s, &particles);
    const tree_group& group = *trees.find_group(tree_cell_key(0, 0));
    ASSERT_EQ(group.burning.size(), 1u) << "0x00C8 burns, 0x0100 does not";
    EXPECT_EQ(group.burning.at(0).tree_index, 0u);
    ASSERT_TRUE(group.burning.at(0).effect);
    EXPECT_EQ(group.burning.at(0).effect->effect_list, &particles.forest_fire_effects);
    ASSERT_EQ(trees.burning_groups().size(), 1u);
    EXPECT_EQ(trees.burning_groups().at(0), &group);

    // A tree more in cell (1, 0): that group starts over, cell (0, 0) keeps its states.
    trees.find_group(tree_cell_key(1, 0))->states.at(0) = 0x0200;
    trees.add_tree({512.0, 2.0, 0.0}, 1.0f);
    trees.fit_tree_states();
    // The group went from two trees to three, so all its states are reset, including the 0x0200
    // set just before. The other group's count still matches and it is left alone.
    EXPECT_EQ(states_of(trees, tree_cell_key(1, 0)), (std::vector<std::uint16_t>{0, 0, 0}));
    EXPECT_EQ(states_of(trees, tree_cell_key(0, 0)), (std::vector<std::uint16_t>{0x00C8, 0x0100, 0, 0}));
}

} // namespace
