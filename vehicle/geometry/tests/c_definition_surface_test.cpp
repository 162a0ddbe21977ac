/*
 * Checks what a surface definition answers about its direction and its neighbours, the meshes it
 * builds, and how surface and coupling records read from XML. Surfaces come either from a text
 * snippet through the archive (read_from) or from fields set by hand (surface_of), which then has
 * to fill the matrix as well. The mesh tests tie the two sides together: the normals stored in the
 * vertices must agree with the ones the queries return.
 */
#include "definitions/geometry/block_orientation.h"
#include "definitions/geometry/c_definition_coupling.h"
#include "definitions/geometry/c_definition_surface.h"
#include "vehicle/geometry/tests/unit_axes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace
{

using unit_axes::px, unit_axes::ny, unit_axes::nz, unit_axes::nx, unit_axes::pz;

// Loads the text as an XML archive and serialises the named child of its root into the record. A
// failed load ends only this function, as ASSERT returns from the function it stands in: the
// caller goes on with a record that was never read.
template <typename Record>
void read_from(std::string_view text, const char* element, Record& record)
{
    vx_array<std::uint8_t> bytes;
    bytes.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(bytes.data(), text.data(), text.size());
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(bytes));
    archive.serialise_child(archive.root(), element,
                            [&](vx_xml_node* node) { record.serialise(archive, node); });
}

// Assigning orientation and rotation does not touch the matrix, so it is derived here. The numbers
// go through unchecked, which lets the cases below pass an orientation of 9 or a shape of -4.
c_definition_surface surface_of(std::int32_t shape, std::int32_t orientation, std::int32_t rotation)
{
    c_definition_surface surface;
    surface.shape = shape;
    surface.orientation = orientation;
    surface.rotation = rotation;
    voxel_orientation_to_matrix(orientation, rotation, surface.matrix);
    return surface;
}

// The tolerance tells 0.7071 from 0.7071068 (about 7e-6 apart), so the rounded constants in the
// cases are matched as rounded and must not be replaced by exact roots.
void expect_near(const vx_vec3& actual, const vx_vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST(DefinitionSurfaceQueries, EmptyElement)
{
    c_definition_surface surface;
    read_from("<surface/>", "surface", surface);
    EXPECT_EQ(surface.shape, 0);
    EXPECT_TRUE(surface_shape_is_axis_face(surface));
    EXPECT_EQ(surface.unit_normal(), (vx_vec3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(surface_facing_offset(surface), px);
    std::array<vx_vec3i, 4> offsets{};
    // Starts at 9 so that the check below proves the call writes the count, even when there is
    // nothing to report.
    std::uint32_t count = 9;
    surface.neighbour_offsets(offsets, count);
    EXPECT_EQ(count, 0u);
    // Asks for outlines too: code 0 must give no outline geometry either.
    surface.build_meshes(true);
    EXPECT_TRUE(surface.meshes[0].indices.empty());
    EXPECT_TRUE(surface.meshes[1].vertices.empty());
}

TEST(DefinitionSurfaceQueries, Directions)
{
    struct direction_case
    {
        std::int32_t shape;
        std::int32_t orientation;
        std::int32_t rotation;
        vx_vec3 normal;
        vx_vec3i facing;
        bool axis_face;
    };
    // The facing offset is a whole-number direction and the normal is the same direction at unit
    // length: for shape 40, (2, 4, -1) has length sqrt(21) = 4.583, so 2 / 4.583 = 0.4364. Shape
    // 67 and the codes outside the table (-4 and 90) face +y, and for shape 67 orientation 5 with
    // rotation 2 changes nothing. Of these, shape 67 alone counts as an axis face.
    const direction_case cases[] = {
        {3, 4, 0, {0.0f, 0.0f, 1.0f}, pz, true},
        {3, 4, 1, {0.0f, 0.0f, 1.0f}, pz, true},
        {3, 4, 3, {0.0f, 0.0f, 1.0f}, pz, true},
        {6, 2, 0, {0.0f, 0.7071f, 0.7071f}, {0, 1, 1}, false},
        {6, 2, 1, {0.7071f, 0.7071f, 0.0f}, {1, 1, 0}, false},
        {67, 0, 0, {0.0f, 1.0f, 0.0f}, {0, 1, 0}, true},
        {67, 5, 2, {0.0f, 1.0f, 0.0f}, {0, 1, 0}, true},
        {-4, 1, 0, {0.0f, 1.0f, 0.0f}, {0, 1, 0}, false},
        {90, 1, 0, {0.0f, 1.0f, 0.0f}, {0, 1, 0}, false},
        {12, 1, 0, {-1.0f, 0.0f, 0.0f}, nx, true},
        {1, 9, 0, {1.0f, 0.0f, 0.0f}, px, true},
        {40, 2, 0, {0.43643576f, 0.8728715f, -0.21821788f}, {2, 4, -1}, false},
    };
    for (const direction_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " orientation " << c.orientation
                                        << " rotation " << c.rotation);
        const c_definition_surface surface = surface_of(c.shape, c.orientation, c.rotation);
        expect_near(surface.unit_normal(), c.normal);
        EXPECT_EQ(surface_facing_offset(surface), c.facing);
        EXPECT_EQ(surface_shape_is_axis_face(surface), c.axis_face);
    }
}

// The mesh's normal, the unit normal and the facing offset agree for every shape and placement.
TEST(DefinitionSurfaceQueries, MeshNormalsMatchTheQueries)
{
    // Code 0 is left out because it has no vertex to read a normal from. The three loops cover 66
    // x 6 x 4 = 1584 placements.
    for (std::int32_t shape = 1; shape <= 66; ++shape)
    {
        for (std::int32_t orientation = 0; orientation < 6; ++orientation)
        {
            for (std::int32_t rotation = 0; rotation < 4; ++rotation)
            {
                SCOPED_TRACE(testing::Message() << shape << " " << orientation << " " << rotation);
                c_definition_surface surface = surface_of(shape, orientation, rotation);
                surface.build_meshes(false);
                // Must stop here on an empty mesh, since the next checks read vertex 0.
                ASSERT_FALSE(surface.meshes[0].vertices.empty());
                const vx_vec3 normal = surface.unit_normal();
                expect_near(surface.meshes[0].vertices.at(0).normal, normal);
                expect_near(surface.meshes[1].vertices.at(0).normal, normal);
                const vx_vec3i facing = surface_facing_offset(surface);
                vx_vec3 direction(static_cast<float>(facing.x), static_cast<float>(facing.y),
                                  static_cast<float>(facing.z));
                // The offset can be longer than one step, so it is brought to unit length before
                // the dot product. The wider tolerance takes in the rounded normals: (0, 1, 1)
                // normalised against (0, 0.7071, 0.7071) gives 0.99999.
                direction.normalise();
                EXPECT_NEAR(direction.dot(normal), 1.0f, 1e-4f);
            }
        }
    }
}

// Offsets are compared in order as well as in value. For shape 6, whose normal is (0, 1, 1), the
// four offsets are perpendicular to the normal: (0, -1, 1) gives -1 + 1 = 0.
TEST(DefinitionSurfaceQueries, NeighbourOffsets)
{
    struct offsets_case
    {
        std::int32_t shape;
        std::uint32_t count;
        std::array<vx_vec3i, 4> offsets;
    };
    // Upright, no turn: X, Y, Z are the axes.
    const offsets_case cases[] = {
        {1, 4, {px, nx, nz, pz}},
        {6, 4, {px, nx, {0, -1, 1}, {0, 1, -1}}},
        {10, 2, {nx, nz}},
        {58, 3, {nx, {0, 1, 0}, nz}},
        {62, 3, {px, {0, 1, 0}, nz}},
        {67, 0, {}},
        {-1, 0, {}},
    };
    for (const offsets_case& c : cases)
    {
        const c_definition_surface surface = surface_of(c.shape, 2, 0);
        std::array<vx_vec3i, 4> offsets{};
        std::uint32_t count = 0;
        surface.neighbour_offsets(offsets, count);
        // Has to match before the loop, which reads as many expected entries as the count says.
        ASSERT_EQ(count, c.count) << c.shape;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(offsets[i], c.offsets[i]) << c.shape << " offset " << i;
        }
    }
    // Turned: offsets follow the matrix columns (face 3 sends +x to -x).
    const c_definition_surface turned = surface_of(10, 3, 0);
    // Upright, shape 10 gives -x and -z. Here column 0 is -x and column 2 stays +z, so -x turns
    // into +x and -z is kept, in the same order.
    std::array<vx_vec3i, 4> offsets{};
    std::uint32_t count = 0;
    turned.neighbour_offsets(offsets, count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(offsets[0], px);
    EXPECT_EQ(offsets[1], nz);
}

// The same number means different turns in the two records: 3 is a half turn about x for a
// coupling and a half turn about z for a surface. Both send +y to -y, so looking at y alone would
// not show the difference, and an orientation must not be passed from one kind of record to the
// other.
TEST(DefinitionSurfaceQueries, OrientationThreeDiffersForCouplingsAndSurfaces)
{
    c_definition_coupling coupling;
    read_from("<coupling orientation=\"3\"/>", "coupling", coupling);
    EXPECT_EQ(coupling.matrix.column(0), px);
    EXPECT_EQ(coupling.matrix.column(1), ny);
    EXPECT_EQ(coupling.matrix.column(2), nz);
    c_definition_surface surface;
    read_from("<surface orientation=\"3\"/>", "surface", surface);
    EXPECT_EQ(surface.matrix.column(0), nx);
    EXPECT_EQ(surface.matrix.column(1), ny);
    EXPECT_EQ(surface.matrix.column(2), pz);

    // The flag written as "1" is expected to read false and the one written as "true" to read
    // true. Names absent from the element stay empty.
    c_definition_coupling flags;
    read_from("<coupling alignment_required=\"1\" allow_bipolar_alignment=\"true\"/>", "coupling", flags);
    EXPECT_FALSE(flags.alignment_required);
    EXPECT_TRUE(flags.allow_bipolar_alignment);
    EXPECT_TRUE(flags.coupling_type.is_empty());
    EXPECT_TRUE(flags.coupling_name.is_empty());
}

TEST(DefinitionSurfaceMeshes, BuiltAtTheSurfacePlacement)
{
    c_definition_surface surface;
    read_from(
        "<surface orientation=\"4\" rotation=\"1\" shape=\"3\" trans_type=\"1\"><position x=\"2\" y=\"-1\"/>"
        "</surface>",
        "surface", surface);
    // The position has no z, which reads as 0. Voxels are 0.25 wide, so (2, -1, 0) lands at (0.5,
    // -0.25, 0), and the +z face is half a voxel further, at 0.125.
    surface.build_meshes(false);
    const block_mesh_buffers& plain = surface.meshes[0];
    EXPECT_EQ(plain.shape, 3u);
    EXPECT_EQ(plain.vertices.size(), 25u);
    EXPECT_EQ(surface.meshes[1].vertices.size(), 25u);
    EXPECT_EQ(plain.transform.translation(), (vx_vec3{0.5f, -0.25f, 0.0f}));
    // The marker's centre sits on the +z face of voxel (2, -1, 0).
    expect_near(plain.vertices.at(0).position, {0.5f, -0.25f, 0.125f});
    EXPECT_EQ(plain.vertices.at(24).colour, 0xFF00A3FFu);

    surface.build_meshes(true);
    EXPECT_EQ(surface.meshes[0].vertices.size(), 50u);
    EXPECT_EQ(surface.meshes[1].indices.size(), 144u);

    // A code beyond the table is kept and builds nothing.
    surface.shape = -7;
    // The rebuild must also drop the 50 vertices of the mesh before it. The mesh holds the code
    // unsigned, so -7 is kept as 4294967289.
    surface.build_meshes(false);
    EXPECT_TRUE(surface.meshes[0].vertices.empty());
    EXPECT_EQ(surface.meshes[0].shape, static_cast<std::uint32_t>(-7));

    // Returns a used record to its defaults: code 0, empty meshes and the identity matrix.
    surface.construct();
    EXPECT_EQ(surface.meshes[0].shape, 0u);
    EXPECT_TRUE(surface.meshes[1].indices.empty());
    EXPECT_EQ(surface.matrix, vx_mat3i());
}

} // namespace
