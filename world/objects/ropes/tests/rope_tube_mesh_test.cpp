// The rope's tube mesh: sizes and index pattern, frames, caps and motion, and its upload through
// the deferred resource manager.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "world/objects/ropes/rope_tube_mesh.h"
#include "world/objects/ropes/tests/rope_test_fixture.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Fifteen tube segments of six sides with four vertices each make 15 * 6 * 4 = 360, so the caps
// begin there. Each cap has 12 vertices: 360 + 12 = 372, and 372 + 12 = 384 in all.
constexpr std::uint32_t start_cap = 360;
constexpr std::uint32_t end_cap = 372;

// Sixteen nodes span fifteen steps, so the last one lies at from + 15 * step.
std::vector<vx_vec3d> line_of_nodes(const vx_vec3d& from, const vx_vec3d& step)
{
    std::vector<vx_vec3d> nodes;
    for (std::uint32_t i = 0; i < rope_node_count; ++i)
        nodes.push_back(from + step * static_cast<double>(i));
    return nodes;
}

struct built_mesh
{
    std::array<rope_mesh_vertex, rope_mesh_vertex_count> vertices{};
    // Carried from one build to the next as the state the motion is measured from. While
    // previous_valid is false the motion comes out as zero; build then sets the flag.
    vx_array<vx_vec3> previous;
    bool previous_valid = false;

    void build(const std::vector<vx_vec3d>& nodes, std::uint32_t type = 0)
    {
        rope_tube_mesh::build(nodes, rope_look_of_type(type), previous, previous_valid, vertices);
    }
};

void expect_near(const vx_vec3& got, const vx_vec3& want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(RopeTubeMesh, SixteenNodesMake384VerticesAnd576QuadIndices)
{
    EXPECT_EQ(rope_tube_mesh::vertex_count(rope_node_count), rope_mesh_vertex_count);
    EXPECT_EQ(rope_tube_mesh::index_count(rope_node_count), rope_mesh_index_count);
    rope_geometry geometry = rope_tube_mesh::make_initial(rope_node_count);
    ASSERT_EQ(geometry.vertex_bytes.size(), 384u * 40u);
    ASSERT_EQ(geometry.index_count, 576u);
    const std::uint16_t* indices = geometry.indices();
    for (std::uint32_t q = 0; q < 96; ++q)
    {
        // Quad 1 has v = 4 and gives 5, 4, 7, 7, 6, 5: two triangles sharing the edge between v +
        // 1 and v + 3. The largest index is 4 * 95 + 3 = 383, well within 16 bits.
        const std::uint16_t v = static_cast<std::uint16_t>(4 * q);
        const std::array<std::uint16_t, 6> want = {
            static_cast<std::uint16_t>(v + 1), v,
            static_cast<std::uint16_t>(v + 3), static_cast<std::uint16_t>(v + 3),
            static_cast<std::uint16_t>(v + 2), static_cast<std::uint16_t>(v + 1)};
        for (std::uint32_t k = 0; k < 6; ++k)
            ASSERT_EQ(indices[6 * q + k], want[k]) << q;
    }
    rope_mesh_vertex last{};
    // Copied out because the geometry is held as raw bytes; at 40 bytes a vertex the last one
    // starts at 383 * 40 = 15320.
    std::memcpy(&last, geometry.vertex_bytes.data() + 383 * 40, sizeof(last));
    EXPECT_EQ(last.color, vx_color(32, 32, 32, 255));
}

TEST(RopeTubeMesh, RingsSitAroundTheNodesAndCapsEndInTips)
{
    struct look_case
    {
        std::uint32_t type;
        float radius;
    };
    // Type 9 is expected to have the radius of type 0, so a type without a look of its own falls
    // back instead of failing.
    const look_case cases[] = {{0, 0.02f}, {1, 0.035f}, {2, 0.03f}, {3, 0.1f}, {9, 0.02f}};
    for (const look_case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Along +x, one metre apart, at height 3.
        built_mesh mesh;
        mesh.build(line_of_nodes({0.0, 3.0, 0.0}, {1.0, 0.0, 0.0}), c.type);
        EXPECT_EQ(mesh.vertices[0].color, rope_look_of_type(c.type).color);
        for (std::uint32_t i = 0; i < start_cap; ++i)
        {
            const rope_mesh_vertex& vertex = mesh.vertices[i];
            // Every ring corner lies in the node's plane across the rope: at the radius along the
            // side, farther on the four corners lifted by the up vector (a flattened hexagon).
            const float along = vertex.position.x - std::round(vertex.position.x);
            // The nodes sit at whole x, so what is left after rounding is the vertex's distance
            // from its node's plane.
            EXPECT_NEAR(along, 0.0f, 1e-5f) << i;
            const float off = std::hypot(vertex.position.y - 3.0f, vertex.position.z);
            // For a radius of 0.02 this is about 0.02236. The gap to the plain radius is far wider
            // than the 1e-5 tolerance, so the two kinds of corner cannot be confused, though the
            // check does not say which corner is which.
            const float lifted = c.radius * std::sqrt(1.25f);
            EXPECT_TRUE(std::fabs(off - c.radius) < 1e-5f || std::fabs(off - lifted) < 1e-5f)
                << i << " " << off;
            EXPECT_NEAR(vertex.normal.x, 0.0f, 1e-6f) << i;
            EXPECT_NEAR(vertex.normal.length(), 1.0f, 1e-5f) << i;
        }
        // Start cap: tip at the first node minus r d, facing -d; end cap: last node plus r d.
        expect_near(mesh.vertices[start_cap + 3].position, {-c.radius, 3.0f, 0.0f});
        expect_near(mesh.vertices[start_cap].normal, {-1.0f, 0.0f, 0.0f});
        expect_near(mesh.vertices[end_cap + 3].position, {15.0f + c.radius, 3.0f, 0.0f});
        expect_near(mesh.vertices[end_cap + 11].normal, {1.0f, 0.0f, 0.0f});
    }
}

TEST(RopeTubeMesh, CoincidingNodesLookUp)
{
    built_mesh mesh;
    // With no direction between the nodes the tube is built along +y: the start tip goes one
    // radius below, the end tip one above. Normalising a zero-length direction would give NaN
    // normals, which the loop below looks for.
    mesh.build(std::vector<vx_vec3d>(rope_node_count, vx_vec3d(2.0, 1.0, -4.0)));
    expect_near(mesh.vertices[start_cap + 3].position, {2.0f, 1.0f - 0.02f, -4.0f});
    expect_near(mesh.vertices[end_cap + 3].position, {2.0f, 1.0f + 0.02f, -4.0f});
    expect_near(mesh.vertices[end_cap].normal, {0.0f, 1.0f, 0.0f});
    for (const rope_mesh_vertex& vertex : mesh.vertices)
    {
        EXPECT_TRUE(std::isfinite(vertex.normal.x) && std::isfinite(vertex.normal.y) &&
                    std::isfinite(vertex.normal.z));
        EXPECT_NEAR(vertex.position.y, 1.0f, 0.021f);
    }
}

TEST(RopeTubeMesh, MotionIsZeroFirstThenTheNodesMove)
{
    built_mesh mesh;
    mesh.build(line_of_nodes({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}));
    EXPECT_TRUE(mesh.previous_valid);
    for (const rope_mesh_vertex& vertex : mesh.vertices)
        expect_near(vertex.motion, {});
    // The step between nodes is unchanged, so the rope only shifts and each vertex moves as the
    // first node does, from (0, 0, 0) to (1, -2, 0.5).
    mesh.build(line_of_nodes({1.0, -2.0, 0.5}, {0.0, 0.0, 1.0}));
    for (const rope_mesh_vertex& vertex : mesh.vertices)
        expect_near(vertex.motion, {1.0f, -2.0f, 0.5f});
}

TEST(RopeTubeMesh, AClientUploadsTheMeshAndEveryTicksVertices)
{
    rope_fixture f;
    c_resource_manager_deferred resources;
    c_scene_vehicle& a = f.vehicle(1, {0.0, 10.0, 0.0});
    c_scene_vehicle& b = f.vehicle(2, {7.0, 10.0, 0.0});
    auto& hook_a = f.hook(a, 0);
    auto& hook_b = f.hook(b, 0);
    rope_record* rope = f.ropes.create_rope(&resources, &f.physics, &a, &hook_a, &b, &hook_b, 1, 0.0f, true);
    ASSERT_NE(rope, nullptr);
    EXPECT_FALSE(rope->geometry.empty());
    EXPECT_EQ(rope->previous_positions.size(), 576u);

    // Reads the queue without taking anything out, so the counts add up over the test: [0] vertex
    // uploads, [1] index uploads. Creation gives 1 and 1; the update adds a vertex upload only,
    // since the index pattern does not depend on where the nodes are.
    const auto count_events = [&]
    {
        std::array<std::uint32_t, 2> counts{};
        resources.for_each_queued(
            [&](const c_resource_manager_deferred::event& queued)
            {
                if (const auto* vertices =
                        dynamic_cast<const c_resource_manager_deferred::event_update_object_geometry_vertex*>(
                            &queued))
                {
                    ++counts[0];
                    EXPECT_EQ(vertices->vertex_count, 384u);
                    EXPECT_EQ(vertices->vertex_size, 40u);
                    EXPECT_EQ(vertices->vertex_bytes.size(), 384u * 40u);
                }
                if (dynamic_cast<const c_resource_manager_deferred::event_update_object_geometry_index*>(
                        &queued))
                    ++counts[1];
            });
        return counts;
    };
    EXPECT_EQ(count_events(), (std::array<std::uint32_t, 2>{1, 1}));

    rope_body_list bodies;
    // No physics step has run since creation, yet the vertices are uploaded again.
    f.ropes.update(&resources, f.physics, nullptr, bodies);
    EXPECT_EQ(count_events(), (std::array<std::uint32_t, 2>{2, 1}));
    EXPECT_TRUE(rope->previous_positions_valid);
    EXPECT_EQ(rope->color, vx_color(204, 39, 39, 255));

    // Removal gives the geometry back.
    f.ropes.remove_rope(&resources, &f.physics, rope);
    // Comes last, once the rope has been removed with the manager at hand. The fixture's own clear
    // passes a null manager, so the removal cannot be left to it.
    resources.destroy();
}

} // namespace
