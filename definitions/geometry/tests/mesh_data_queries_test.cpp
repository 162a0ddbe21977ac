/*
 * Covers three queries on raw index and vertex lists: the ray test that also returns a tag, the
 * key colour match, and the append that recolours key-coloured vertices while copying index ranges
 * into output arrays. The two fixtures hold small meshes whose colours and positions differ, so a
 * result shows which source vertex it came from. The append tests share one pair of output arrays
 * per test, and later calls add to what earlier ones left. Bad input, such as indices past the
 * vertices, ranges past the list or a full 16-bit index space, must be left out without spoiling
 * the rest.
 */
#include "definitions/geometry/mesh_data_queries.h"

#include "engine/core/rate_limited_log.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace
{

vx_vf_pos_clr_normal vertex(float x, float y, float z, std::uint32_t colour)
{
    vx_vf_pos_clr_normal v;
    v.position = {x, y, z};
    v.colour = colour;
    v.normal = {0.0f, 1.0f, 0.0f};
    return v;
}

// Two flat triangles facing +y (clockwise from above): one at y = 0, one nearer the sky at y = 1.
struct two_triangles : testing::Test
{
    // The first vertex of each triangle carries a colour of its own and the others carry 1 to 4,
    // so a tag taken from the wrong vertex would show. Both triangles cover the half where x + z <
    // 0, which the rays at (-0.5, -0.5) cross.
    std::vector<vx_vf_pos_clr_normal> vertices = {
        vertex(-1, 0, -1, 0xFF0000AAu), vertex(1, 0, -1, 1), vertex(-1, 0, 1, 2),
        vertex(-1, 1, -1, 0xFF0000BBu), vertex(1, 1, -1, 3), vertex(-1, 1, 1, 4),
    };
    std::vector<std::uint16_t> indices = {0, 1, 2, 3, 4, 5};
    vx_ray down{{-0.5, 5.0, -0.5}, {0.0f, -1.0f, 0.0f}};
    vx_ray up{{-0.5, -5.0, -0.5}, {0.0f, 1.0f, 0.0f}};
};

TEST_F(two_triangles, RayReportsTheEarlierTriangle)
{
    float distance = FLT_MAX;
    std::uint32_t tag = 0xFFFFFFFFu;
    ASSERT_TRUE(mesh_data_raycast_first_hit(indices, vertices, down, vx_mat4d(), distance, false, tag));
    // The triangle at y = 0 is 5 away and the one at y = 1 only 4, so 5 shows that index order
    // decides and not nearness. The tag is the colour of the hit triangle's first vertex.
    EXPECT_NEAR(distance, 5.0f, 1e-6f);
    EXPECT_EQ(tag, 0xFF0000AAu);

    // From behind nothing is hit; reversed, the other side is the front.
    distance = FLT_MAX;
    tag = 0xFFFFFFFFu;
    EXPECT_FALSE(mesh_data_raycast_first_hit(indices, vertices, up, vx_mat4d(), distance, false, tag));
    EXPECT_EQ(distance, FLT_MAX);
    EXPECT_EQ(tag, 0xFFFFFFFFu);
    // The reverse flag swaps which side counts as the front, so the ray that just missed now hits.
    ASSERT_TRUE(mesh_data_raycast_first_hit(indices, vertices, up, vx_mat4d(), distance, true, tag));
    EXPECT_NEAR(distance, 5.0f, 1e-6f);
    EXPECT_EQ(tag, 0xFF0000AAu);

    // Placed lower, the distance grows.
    vx_mat4d placement;
    placement.set_translation({0.0, -2.0, 0.0});
    // The distance still holds 5 from the previous hit, yet 7 is reported: the incoming value is
    // overwritten and does not limit how far the ray reaches. The face now lies at y = -2, and 5 +
    // 2 = 7.
    ASSERT_TRUE(mesh_data_raycast_first_hit(indices, vertices, down, placement, distance, false, tag));
    EXPECT_NEAR(distance, 7.0f, 1e-6f);
}

TEST_F(two_triangles, RayTestSkipsBadIndicesAndShortLists)
{
    float distance = -1.0f;
    std::uint32_t tag = 0;
    const std::vector<std::uint16_t> two = {0, 1};
    EXPECT_FALSE(mesh_data_raycast_first_hit(two, vertices, down, vx_mat4d(), distance, false, tag));
    EXPECT_FALSE(mesh_data_raycast_first_hit({}, vertices, down, vx_mat4d(), distance, false, tag));
    EXPECT_EQ(distance, -1.0f);

    // The first triangle names a vertex that is not there: the second one is reported.
    indices[1] = 6;
    ASSERT_TRUE(mesh_data_raycast_first_hit(indices, vertices, down, vx_mat4d(), distance, false, tag));
    EXPECT_NEAR(distance, 4.0f, 1e-6f);
    EXPECT_EQ(tag, 0xFF0000BBu);
    // With no vertices every index is out of range, so nothing can be hit.
    EXPECT_FALSE(mesh_data_raycast_first_hit(indices, {}, down, vx_mat4d(), distance, false, tag));
}

TEST(MeshKeyColour, ChannelsMatchWithinTwo)
{
    struct colour_case
    {
        // Packed with red in the lowest byte, then green, blue and alpha: 0xFF017FFE is r 254, g
        // 127, b 1. Against the key (255, 125, 0) the differences are 1, 2 and 1, so it matches.
        std::uint32_t colour;
        bool key1;
    };
    const colour_case cases[] = {
        {0xFF017FFEu, true},  // (254, 127, 1)
        {0x00007DFFu, true},  // alpha is ignored
        {0xFF007DFCu, false}, // r differs by 3
        {0xFF0080FFu, false}, // g differs by 3
        {0xFF037DFFu, false}, // b differs by 3
        {0xFF027BFDu, true},  // every channel 2 off
    };
    const vx_color key(255, 125, 0, 255);
    for (const colour_case& c : cases)
    {
        EXPECT_EQ(mesh_key_colour_matches(c.colour, key), c.key1) << std::hex << c.colour;
    }
}

struct recoloured_append : testing::Test
{
    std::vector<vx_vf_pos_clr_normal> vertices = {
        vertex(0, 0, 0, 0xFF017FFEu), // key 1
        vertex(1, 0, 0, 0xFF007D9Bu), // key 2
        vertex(0, 0, 1, 0xFF007D37u), // key 3
        vertex(1, 0, 1, 0xFF007DFCu), // no key: r is 3 off
    };
    // Vertices 1 and 2 are used by both triangles, but the append writes one output vertex per
    // index, so the six indices give six vertices and not four.
    std::vector<std::uint16_t> indices = {0, 1, 2, 2, 1, 3};
    vx_color slot0{10, 20, 30, 255};
    vx_color slot1{40, 50, 60, 255};
    vx_color slot2{70, 80, 90, 128};
    vx_ring_array<vx_vf_pos_clr_normal> out_vertices;
    vx_ring_array<std::uint16_t> out_indices;

    void append(std::span<const mesh_index_range> ranges, bool reverse, const vx_mat4& transform = vx_mat4(),
                rate_limited_log* log = nullptr)
    {
        mesh_append_recoloured(indices, vertices, ranges, transform, reverse, slot0, slot1, slot2,
                               out_vertices, out_indices, log);
    }

    std::vector<std::uint16_t> appended_indices() const { return {out_indices.begin(), out_indices.end()}; }
};

TEST_F(recoloured_append, ReplacesKeysAndTransforms)
{
    vx_mat4 transform;
    transform.set_scale(2.0f, 2.0f, 2.0f);
    transform.set_translation({0.0f, 1.0f, 0.0f});
    const mesh_index_range all[] = {{0, 6}};
    append(all, false, transform);
    ASSERT_EQ(out_vertices.size(), 6u);
    // The slot colour replaces the whole value, alpha included. Slot 0 (10, 20, 30, 255) packs to
    // 0xFF1E140A, and slot 2 brings its alpha of 128 along as 0x80. Output vertex 5 matches no key
    // and keeps its colour.
    EXPECT_EQ(out_vertices.at(0).colour, 0xFF1E140Au);
    EXPECT_EQ(out_vertices.at(1).colour, 0xFF3C3228u);
    EXPECT_EQ(out_vertices.at(2).colour, 0x805A5046u);
    EXPECT_EQ(out_vertices.at(5).colour, 0xFF007DFCu);
    EXPECT_EQ(out_vertices.at(5).position, (vx_vec3{2.0f, 1.0f, 2.0f}));
    EXPECT_EQ(out_vertices.at(5).normal, (vx_vec3{0.0f, 2.0f, 0.0f}));
    EXPECT_EQ(appended_indices(), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(recoloured_append, RangesAreCutAndCountFromTheBase)
{
    // One vertex is already there, so new indices must start at 1 rather than 0.
    out_vertices.emplace_back(vertex(9, 9, 9, 0));
    // The second range runs past the end of the index list and is cut to 3.
    const mesh_index_range ranges[] = {{0, 0}, {3, 40}, {6, 3}, {60000, 3}};
    append(ranges, true);
    ASSERT_EQ(out_vertices.size(), 4u);
    // Only the range starting at 3 adds anything: 6 - 3 = 3 indices. The vertices keep their
    // source order and the reversal affects the indices alone, giving 3, 2, 1.
    EXPECT_EQ(appended_indices(), (std::vector<std::uint16_t>{3, 2, 1}));
    EXPECT_EQ(out_vertices.at(3).position, (vx_vec3{1.0f, 0.0f, 1.0f}));

    append({}, false);
    EXPECT_EQ(out_vertices.size(), 4u);
    EXPECT_EQ(out_indices.size(), 3u);
}

TEST_F(recoloured_append, LeavesOutTrianglesPastTheVertices)
{
    indices = {0, 1, 2, 0, 7, 3, 3, 1};
    const mesh_index_range all[] = {{0, 8}};
    append(all, true);
    // The bad middle triangle goes; the good one and the two-index tail stay.
    ASSERT_EQ(out_vertices.size(), 5u);
    // The reversal runs over the whole kept range and not triangle by triangle, which would give
    // 2, 1, 0 first. The middle triangle is dropped entirely because of its index 7, although 0
    // and 3 exist.
    EXPECT_EQ(appended_indices(), (std::vector<std::uint16_t>{4, 3, 2, 1, 0}));
    EXPECT_EQ(out_vertices.at(3).position, (vx_vec3{1.0f, 0.0f, 1.0f}));
}

struct collected_lines final : vx_log_output
{
    std::vector<std::string> lines;
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "lines"; }
};

TEST_F(recoloured_append, NeverWrapsPastSixteenBitIndices)
{
    for (std::uint32_t i = 0; i < 65532; ++i)
    {
        out_vertices.emplace_back(vertex(0, 0, 0, 0));
    }
    // Declared before the log that writes to it, so it is destroyed after it.
    collected_lines lines;
    rate_limited_log log(lines);
    // 65532 + 3 - 1 fits; the next range would need index 65537.
    const mesh_index_range ranges[] = {{0, 3}, {3, 3}, {0, 3}};
    append(ranges, false, vx_mat4(), &log);
    EXPECT_EQ(out_vertices.size(), 65535u);
    EXPECT_EQ(out_indices.size(), 3u);
    EXPECT_EQ(out_indices.at(2), 65534u);
    // Two ranges are refused, the second and the third, but only one line is written.
    EXPECT_EQ(lines.lines.size(), 1u);

    // A single index still fits, since it needs just 65535, the largest 16-bit value. The earlier
    // refusal does not block later calls.
    const mesh_index_range last[] = {{0, 1}};
    append(last, false, vx_mat4(), &log);
    EXPECT_EQ(out_indices.at(3), 65535u);
}

} // namespace
