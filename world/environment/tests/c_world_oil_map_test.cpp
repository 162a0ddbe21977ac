// The oil map: reads and adds as vehicles and scripts use them (the four-cell spread and sum, the
// wrap at the edges, the buffer the pass state makes live, what is refused), the spread pass, the
// change list, and the pass state and buffers as saves and peers carry them.
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"
#include "world/environment/c_world_oil_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr double inf = std::numeric_limits<double>::infinity();

// A default-constructed map has no cells, so the fixture builds both buffers before each test; a
// test that needs an unbuilt or freshly read map makes its own.
class OilMap : public testing::Test
{
protected:
    OilMap()
    {
        for (oil_map_buffer& buffer : map.buffers)
            buffer.construct();
    }

    // Reads one stored cell of the named buffer, rows of x laid one after another along z, without
    // the choice of live buffer that cell_value and get_at make.
    float raw(std::uint32_t buffer, std::uint32_t x, std::uint32_t z)
    {
        return map.buffers[buffer].values.at(x + c_world_oil_map::cells_per_side * z);
    }

    c_world_oil_map map;
};

// A position is turned into cells as coordinate / 1000 + 128: 1500 gives 129.5, so cells 129 and
// 130 share the amount equally along that axis.
struct spread_case
{
    const char* name;
    vx_vec3d position;
    // The cells (x, z) the amount 100 lands in, with their shares.
    std::vector<std::array<std::int64_t, 2>> cells;
    // Matched to cells by index, so both lists need the same length.
    std::vector<float> shares;
};

class OilMapSpread : public OilMap, public testing::WithParamInterface<spread_case>
{
};

TEST_P(OilMapSpread, AnAddSplitsOverFourCellsAndTheReadSumsThem)
{
    const spread_case& test = GetParam();
    map.add_at(test.position, 100.0f, 3);
    float total = 0.0f;
    for (std::size_t i = 0; i < test.cells.size(); ++i)
    {
        EXPECT_NEAR(map.cell_value(test.cells[i][0], test.cells[i][1]), test.shares[i], 1e-3f) << i;
        total += test.shares[i];
    }
    // Checks the table itself: the listed shares must make up the whole 100, so no cell with a
    // share has been left out of a case.
    EXPECT_NEAR(total, 100.0f, 1e-3f);
    // The read adds up the cells without weighting them again. At x = 500 it gives 50 + 50 = 100,
    // where a weighted read would give 25 + 25 = 50.
    EXPECT_NEAR(map.get_at(test.position), 100.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OilMapSpread,
    testing::Values(
        // The origin is the low corner of cell (128, 128): all of it lands there.
        spread_case{"OnACellCorner", {0.0, 0.0, 0.0}, {{128, 128}}, {100.0f}},
        spread_case{"HalfWayAlongX", {500.0, 0.0, 0.0}, {{128, 128}, {129, 128}}, {50.0f, 50.0f}},
        spread_case{"AQuarterEachWay",
                    {1500.0, 5.0, -2500.0},
                    {{129, 125}, {130, 125}, {129, 126}, {130, 126}},
                    {25.0f, 25.0f, 25.0f, 25.0f}},
        // The far edge wraps to the near one.
        spread_case{"WrapsAtTheEdge", {127500.0, 0.0, 0.0}, {{255, 128}, {0, 128}}, {50.0f, 50.0f}},
        spread_case{"NegativeEdgeWraps", {-128500.0, 0.0, 0.0}, {{255, 128}, {0, 128}}, {50.0f, 50.0f}}),
    [](const testing::TestParamInfo<spread_case>& info) { return std::string(info.param.name); });

// The removal splits like an add: 10 puts 5 in each of two cells, -30 takes 15 from each, and each
// cell stops at 0 by itself instead of going to -10.
TEST_F(OilMap, RemovingNeverGoesBelowZero)
{
    map.add_at({500.0, 0.0, 0.0}, 10.0f, 1);
    map.add_at({500.0, 0.0, 0.0}, -30.0f, 1);
    EXPECT_EQ(map.cell_value(128, 128), 0.0f);
    EXPECT_EQ(map.cell_value(129, 128), 0.0f);
    EXPECT_EQ(map.get_at({500.0, 0.0, 0.0}), 0.0f);
}

TEST_F(OilMap, HighOrNonFinitePositionsAndAmountsChangeAndReadNothing)
{
    map.add_at({0.0, 10000.5, 0.0}, 50.0f, 1);
    map.add_at({inf, 0.0, 0.0}, 50.0f, 1);
    map.add_at({0.0, 0.0, std::numeric_limits<double>::quiet_NaN()}, 50.0f, 1);
    map.add_at({0.0, 0.0, 0.0}, std::numeric_limits<float>::infinity(), 1);
    map.add_at({0.0, 0.0, 0.0}, std::numeric_limits<float>::quiet_NaN(), 1);
    EXPECT_EQ(map.get_at({0.0, 0.0, 0.0}), 0.0f);
    // The height limit is inclusive: 10000.0 still adds, while the 10000.5 above was refused.
    map.add_at({0.0, 10000.0, 0.0}, 50.0f, 1);
    EXPECT_FLOAT_EQ(map.get_at({0.0, 0.0, 0.0}), 50.0f);
    // Reads keep the same height limit, so this gives 0 although the cell below holds 50.
    EXPECT_EQ(map.get_at({0.0, 10001.0, 0.0}), 0.0f);
    EXPECT_EQ(map.get_at({-inf, 0.0, 0.0}), 0.0f);
    // Far-away positions still land in a cell.
    map.add_at({1e300, 0.0, -1e300}, 5.0f, 1);
    // The expected 5 leaves out the 50 already in cell (128, 128), so the far position must not
    // read that cell.
    EXPECT_NEAR(map.get_at({1e300, 0.0, -1e300}), 5.0f, 1e-3f);
}

TEST_F(OilMap, TheLiveBufferFollowsThePass)
{
    // Cell (128, 128) lies in chunk 16 + 16 * 32 = 528.
    map.chunk_index = 528;
    // A chunk whose number equals chunk_index has not been spread yet, so its cells still live in
    // the source buffer, here buffer 0.
    map.add_at({0.0, 0.0, 0.0}, 8.0f, 1);
    EXPECT_FLOAT_EQ(raw(0, 128, 128), 8.0f);
    EXPECT_EQ(raw(1, 128, 128), 0.0f);
    // Once the pass is past its chunk the destination buffer is read and written.
    map.chunk_index = 529;
    // The index was moved by hand and no spreading ran, so buffer 1 is still empty here; the 8
    // stays behind in buffer 0.
    EXPECT_EQ(map.get_at({0.0, 0.0, 0.0}), 0.0f);
    map.add_at({0.0, 0.0, 0.0}, 2.0f, 1);
    EXPECT_FLOAT_EQ(raw(1, 128, 128), 2.0f);
    EXPECT_FLOAT_EQ(raw(0, 128, 128), 8.0f);
}

// Without construct the buffers stay unbuilt: an add must neither build them nor fail, and a read
// gives 0.
TEST(OilMapUnbuilt, AMapWithoutCellsReadsNothingAndTakesNothing)
{
    c_world_oil_map map;
    map.add_at({0.0, 0.0, 0.0}, 5.0f, 1);
    EXPECT_EQ(map.get_at({0.0, 0.0, 0.0}), 0.0f);
    EXPECT_FALSE(map.buffers[0].is_built());
}

// Each add is a read, a sum and a write of the same cell, so without locking some would be lost.
// Whole numbers up to 2000 are exact in a float, so a single lost add shows in the total.
TEST_F(OilMap, ReadsAndAddsFromTwoThreadsLoseNothing)
{
    vehicle_oil_map& seam = map;
    std::thread other(
        [&seam]
        {
            for (int i = 0; i < 1000; ++i)
                seam.add_at({0.0, 0.0, 0.0}, 1.0f, 2);
        });
    for (int i = 0; i < 1000; ++i)
    {
        // The result is dropped; the read is here to run against the other thread's adds.
        seam.add_at({0.0, 0.0, 0.0}, 1.0f, 1);
        (void)seam.get_at({0.0, 0.0, 0.0});
    }
    other.join();
    EXPECT_FLOAT_EQ(map.get_at({0.0, 0.0, 0.0}), 2000.0f);
}

// ---- the spread pass and the change list

// Runs whole passes: 1024 ticks each, from the start of a pass.
void run_pass(c_world_oil_map& map)
{
    // Each tick handles one chunk. The pass ends with chunk_index at 1024 and the buffers not yet
    // swapped; the first tick of a following pass swaps them, so calling this again runs exactly
    // one more pass.
    for (std::uint32_t i = 0; i < c_world_oil_map::chunk_count; ++i)
        map.tick(nullptr);
}

// Goes through cell_value, so in the middle of a pass each cell comes from the buffer that is live
// for its chunk. The sum is a double because 65536 float additions could round away more than the
// tests' tolerance.
double live_total(c_world_oil_map& map)
{
    double total = 0.0;
    for (std::int64_t z = 0; z < 256; ++z)
    {
        for (std::int64_t x = 0; x < 256; ++x)
            total += map.cell_value(x, z);
    }
    return total;
}

// One amount dropped into a single cell, with what one pass should leave there and hand to the
// next cell along x.
struct pass_case
{
    const char* name;
    float amount;
    // The cell's own share after one pass and its +x neighbour's.
    float kept;
    float to_plus_x;
};

class OilMapPass : public OilMap, public testing::WithParamInterface<pass_case>
{
};

TEST_P(OilMapPass, ThinOilStaysAndThickOilDriftsTowardPlusX)
{
    const pass_case& test = GetParam();
    // Cell (130, 131): the corner of the cell takes the whole amount.
    map.add_at({2000.0, 0.0, 3000.0}, test.amount, -1);
    run_pass(map);
    EXPECT_NEAR(map.cell_value(130, 131), test.kept, 1e-3f);
    EXPECT_NEAR(map.cell_value(131, 131), test.to_plus_x, 1e-4f);
    // What leaves the cell must turn up in other cells: the pass moves oil and removes none.
    EXPECT_NEAR(live_total(map), test.amount, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OilMapPass,
    testing::Values(pass_case{"AtTheThresholdNothingMoves", 200.0f, 200.0f, 0.0f},
                    pass_case{"AboveItLoses2375Thousandths", 201.0f, 201.0f * 0.97625f, 201.0f * 0.020625f},
                    pass_case{"AFleetSpill", 500.0f, 500.0f * 0.97625f, 500.0f * 0.020625f}),
    [](const testing::TestParamInfo<pass_case>& info) { return std::string(info.param.name); });

TEST_F(OilMap, APassEndsBySwappingTheBuffersAndRotatingTheTextures)
{
    map.add_at({-128000.0, 0.0, 0.0}, 1000.0f, -1);
    // -128000 is cell 0, and the cell before it wraps to 255.
    EXPECT_FLOAT_EQ(map.cell_value(0, 128), 1000.0f);
    EXPECT_EQ(map.cell_value(-1, 128), map.cell_value(255, 128));
    run_pass(map);
    // 1024 is a resting state between passes: every chunk number is below it, so all cells are
    // read from the destination buffer while data_src is still 0.
    EXPECT_EQ(map.chunk_index, 1024u);
    EXPECT_EQ(map.data_src, 0);
    // Spread across the wrapped edge, nothing lost.
    EXPECT_GT(map.cell_value(255, 128), 0.0f);
    EXPECT_NEAR(live_total(map), 1000.0, 1e-3);
    // This tick first swaps the buffers and then spreads chunk 0 of the new pass, which is why the
    // index reads 1 and not 0.
    map.tick(nullptr);
    EXPECT_EQ(map.chunk_index, 1u);
    EXPECT_EQ(map.data_src, 1);
    EXPECT_EQ(map.data_dst, 0);
    // The three texture roles move one step round: source 0, destination 1, upload 2 become 1, 2,
    // 0.
    EXPECT_EQ(map.texture_src, 1);
    EXPECT_EQ(map.texture_dst, 2);
    EXPECT_EQ(map.texture_upl, 0);
    // Chunk 0, the only one done in the new pass, covers z 0 to 7, away from the oil around z =
    // 128, so the total is unchanged.
    EXPECT_NEAR(live_total(map), 1000.0, 1e-3);
}

// Five reports are expected: four from the first add, one for each cell with a share, and one from
// set_at.
TEST_F(OilMap, EachCellWithAShareReportsItsOwnChange)
{
    vx_ring_array<oil_spill_change> changes;
    map.add_at({1500.0, 0.0, -2500.0}, 100.0f, 7);
    // A removal and a change above 10000 m report nothing.
    map.add_at({1500.0, 0.0, -2500.0}, -10.0f, 7);
    map.add_at({1500.0, 20000.0, -2500.0}, 10.0f, 7);
    map.set_at({0.0, 0.0, 0.0}, 40.0f);
    // The return value is the number of reports dropped for want of room; the reports themselves
    // go into the array.
    EXPECT_EQ(map.take_changes(changes), 0u);
    ASSERT_EQ(changes.size(), 5u);
    // Reports count cells from the origin, not from the map's corner: map cell (129, 125) is
    // reported as (1, -3). They come with x running fastest.
    const std::int32_t cells[4][2] = {{1, -3}, {2, -3}, {1, -2}, {2, -2}};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(changes.at(i).cell_x, cells[i][0]) << i;
        EXPECT_EQ(changes.at(i).cell_z, cells[i][1]) << i;
        EXPECT_FLOAT_EQ(changes.at(i).change, 25.0f) << i;
        // The amount is the cell's value right after the add. The later removal takes 2.5 from
        // each cell but leaves the report at 25.
        EXPECT_FLOAT_EQ(changes.at(i).amount, 25.0f) << i;
        EXPECT_EQ(changes.at(i).source_id, 7) << i;
    }
    // set_at has no source to name, so it reports -1.
    EXPECT_EQ(changes.at(4).source_id, -1);
    EXPECT_FLOAT_EQ(changes.at(4).amount, 40.0f);
    // Taken once.
    EXPECT_EQ(map.take_changes(changes), 0u);
    // The array still held the five old reports, so an empty one shows that taking replaces its
    // contents instead of appending.
    EXPECT_TRUE(changes.empty());
}

TEST_F(OilMap, ChangesOverTheReportLimitStillChangeTheMap)
{
    vx_ring_array<oil_spill_change> changes;
    const std::uint32_t adds = c_world_oil_map::change_report_limit + 100;
    // Every position is a cell corner, so each add changes one cell and makes one report: 256
    // cells along x, then the next row.
    for (std::uint32_t i = 0; i < adds; ++i)
        map.add_at(
            {static_cast<double>(i % 256) * 1000.0 - 128000.0, 0.0, static_cast<double>(i / 256) * 1000.0},
            1.0f, 3);
    EXPECT_EQ(map.take_changes(changes), 100u);
    EXPECT_EQ(changes.size(), c_world_oil_map::change_report_limit);
    // Only the reports past the limit are dropped; the oil of those 100 adds is on the map.
    EXPECT_NEAR(live_total(map), static_cast<double>(adds), 1e-3);
}

// Two amounts of 3e38 sum to 6e38, past the largest float at about 3.4e38, so a cell must be held
// at cell_maximum before it turns infinite.
TEST_F(OilMap, HugeAmountsStayFiniteThroughAPass)
{
    map.set_at({0.0, 0.0, 0.0}, 3e38f);
    map.set_at({0.0, 0.0, 0.0}, 3e38f);
    map.add_at({0.0, 0.0, 0.0}, 3e38f, 1);
    EXPECT_EQ(map.cell_value(128, 128), c_world_oil_map::cell_maximum);
    run_pass(map);
    // The second pass swaps the buffers and writes the other one, so the loop below checks spread
    // results in both.
    run_pass(map);
    for (const oil_map_buffer& buffer : map.buffers)
    {
        for (const float value : buffer.values)
        {
            ASSERT_TRUE(std::isfinite(value));
            ASSERT_GE(value, 0.0f);
            ASSERT_LE(value, c_world_oil_map::cell_maximum);
        }
    }
}

// ---- the pass state and the buffers as saves and peers carry them

struct chunk_state_case
{
    const char* name;
    // Pasted as they are into the oil_spill element; attributes left out take their defaults.
    const char* attributes;
    std::uint32_t chunk;
    std::array<std::int32_t, 5> indices; // data src, dst, texture src, dst, upl
};

class OilMapChunkState : public testing::TestWithParam<chunk_state_case>
{
};

TEST_P(OilMapChunkState, ReadsBackUsableIndices)
{
    const chunk_state_case& test = GetParam();
    const std::string text = std::string("<oil_spill ") + test.attributes + "/>";
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    c_world_oil_map map;
    archive.serialise_child(archive.root(), "oil_spill",
                            [&](vx_xml_node* node) { map.sync_chunk_state(archive, node); });
    EXPECT_EQ(map.chunk_index, test.chunk);
    EXPECT_EQ(map.data_src, test.indices[0]);
    EXPECT_EQ(map.data_dst, test.indices[1]);
    EXPECT_EQ(map.texture_src, test.indices[2]);
    EXPECT_EQ(map.texture_dst, test.indices[3]);
    EXPECT_EQ(map.texture_upl, test.indices[4]);
    // Set even when no attribute was present, so any read of the state asks for the textures to be
    // uploaded whole.
    EXPECT_TRUE(map.full_upload);
}

// Indices are repaired as a set. With only oil_data_src="1" the missing destination defaults to 1
// as well, so both return to 0 and 1; one bad texture index resets all three. A chunk past the end
// becomes 1024, the end of a pass, not 1023.
INSTANTIATE_TEST_SUITE_P(
    Cases, OilMapChunkState,
    testing::Values(
        chunk_state_case{"Absent", "", 0, {0, 1, 0, 1, 2}},
        chunk_state_case{"Swapped",
                         "oil_chunk_index=\"17\" oil_data_src=\"1\" oil_data_dst=\"0\" "
                         "oil_texture_src=\"2\" oil_texture_dst=\"0\" oil_texture_upl=\"1\"",
                         17,
                         {1, 0, 2, 0, 1}},
        chunk_state_case{"ChunkPastTheEnd", "oil_chunk_index=\"99999\"", 1024, {0, 1, 0, 1, 2}},
        chunk_state_case{"SameBufferTwice", "oil_data_src=\"1\"", 0, {0, 1, 0, 1, 2}},
        chunk_state_case{"BufferOutOfRange", "oil_data_src=\"5\" oil_data_dst=\"-3\"", 0, {0, 1, 0, 1, 2}},
        chunk_state_case{
            "TexturesNoPermutation", "oil_texture_src=\"2\" oil_texture_upl=\"7\"", 0, {0, 1, 0, 1, 2}}),
    [](const testing::TestParamInfo<chunk_state_case>& info) { return std::string(info.param.name); });

TEST_F(OilMap, ThePassStateRoundTripsAndLeavesDefaultsOut)
{
    map.chunk_index = 300;
    // One tick in mid-pass moves the index to 301 and swaps nothing, so the buffer and texture
    // indices keep their defaults.
    map.tick(nullptr);
    vx_archive writer(e_archive_mode::xml, true);
    writer.serialise_child(writer.root(), "oil_spill",
                           [&](vx_xml_node* node) { map.sync_chunk_state(writer, node); });
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(writer.copy_output(bytes, false));
    // The output is raw bytes with a length, so the size is passed instead of relying on a closing
    // zero.
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_NE(text.find("oil_chunk_index=\"301\""), std::string::npos) << text;
    // Left-out indices are no loss, since reading without them gives the same defaults. The prefix
    // covers source and destination together.
    EXPECT_EQ(text.find("oil_data"), std::string::npos) << text;
    EXPECT_EQ(text.find("oil_texture"), std::string::npos) << text;
}

TEST_F(OilMap, BuffersRoundTripAndBadValuesReadZero)
{
    map.add_at({2000.0, 0.0, 3000.0}, 500.0f, -1);
    run_pass(map);
    std::vector<std::uint8_t> bytes;
    {
        vx_binary_stream writer(vx_binary_output{bytes});
        map.serialise_buffers(writer);
    }
    // The stream holds just the two buffers one after the other, with no header or length.
    ASSERT_EQ(bytes.size(), 2u * c_world_oil_map::buffer_bytes);

    // Never constructed: reading the buffers has to build the cells.
    c_world_oil_map copy;
    vx_binary_stream reader(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    copy.serialise_buffers(reader);
    // The pass position is not in the buffer stream. At 0 the copy would read buffer 0, with the
    // 500 from before the pass, instead of the 488.125 in buffer 1.
    copy.chunk_index = map.chunk_index;
    EXPECT_EQ(copy.cell_value(130, 131), map.cell_value(130, 131));
    EXPECT_EQ(copy.cell_value(131, 131), map.cell_value(131, 131));

    // NaN, infinity and negative amounts read 0; a second buffer cut short is left as it was.
    std::vector<std::uint8_t> bad(c_world_oil_map::buffer_bytes + 16);
    const float values[4] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -5.0f, 7.0f};
    // Repeats the four values over one full buffer and 16 bytes of the second, so every fourth
    // value is a good 7.
    for (std::size_t i = 0; i < bad.size() / 4; ++i)
        std::memcpy(bad.data() + 4 * i, &values[i % 4], 4);
    vx_binary_stream bad_reader(std::span<const std::uint8_t>(bad.data(), bad.size()));
    copy.serialise_buffers(bad_reader);
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(copy.buffers[0].values.at(i), i % 4 == 3 ? 7.0f : 0.0f) << i;
    // Compares the whole second buffer, so even the four values that did arrive must not have been
    // written into it.
    EXPECT_TRUE(std::equal(copy.buffers[1].values.begin(), copy.buffers[1].values.end(),
                           map.buffers[1].values.begin()));
}

} // namespace
