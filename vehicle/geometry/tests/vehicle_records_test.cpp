/*
 * Pins the two ways in which a face code becomes a rotation matrix, then checks that surface and
 * coupling records read from XML derive their matrix from such a code. The orientation tests call
 * the matrix functions directly and compare columns, which are the images of +x, +y and +z. The
 * record tests pass literal XML through array_of into an archive, let the record read its element
 * and look at the fields afterwards. Surfaces follow the block convention, couplings the tilt
 * convention.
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

using unit_axes::px, unit_axes::nx, unit_axes::py, unit_axes::ny, unit_axes::pz, unit_axes::nz;

struct orientation_case
{
    std::int32_t face;
    std::int32_t turns;
    vx_vec3i x_to, y_to, z_to;
};

// A turn count of -1 gives the upright matrix of turn 0; wrapped round to 3 it would give a
// different one.
TEST(BlockOrientation, VoxelOrientationExamples)
{
    const orientation_case cases[] = {
        {2, 0, px, py, pz},                      // upright
        {0, 0, ny, px, pz},                      // up onto +x, +x onto -y
        {4, 1, py, pz, px},  {3, 0, nx, ny, pz}, // half turn about z
        {7, 0, px, py, pz},                      // unknown face code counts as 2
        {2, 4, px, py, pz},                      // turn count 4 counts as 0
        {2, -1, px, py, pz}, {2, 1, nz, py, px},
    };
    for (const orientation_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "face " << c.face << " turns " << c.turns);
        vx_mat3i m;
        voxel_orientation_to_matrix(c.face, c.turns, m);
        EXPECT_EQ(m.column(0), c.x_to);
        EXPECT_EQ(m.column(1), c.y_to);
        EXPECT_EQ(m.column(2), c.z_to);
    }
}

TEST(BlockOrientation, EveryFaceCodeTurnsUpOntoItsDirection)
{
    const vx_vec3i directions[] = {px, nx, py, ny, pz, nz};
    for (std::int32_t face = 0; face < 6; ++face)
    {
        for (std::int32_t turns = 0; turns < 4; ++turns)
        {
            vx_mat3i m;
            // Turns go about the block's own up axis, so column 1 must not depend on them.
            // Determinant 1 rules out a mirrored matrix, which would reverse the winding of
            // whatever it turns.
            voxel_orientation_to_matrix(face, turns, m);
            EXPECT_EQ(m.column(1), directions[face]) << face << " " << turns;
            EXPECT_EQ(m.determinant(), 1);
        }
        EXPECT_EQ(face_orientation_to_matrix(face).column(1), directions[face]) << face;
    }
}

TEST(BlockOrientation, FaceCode3DiffersBetweenTheTwoConventions)
{
    // Code 3 sends up to -y both ways, but the tilt is a half turn about x and keeps +x, while the
    // block orientation is a half turn about z and keeps +z. Column 1 alone would not show which
    // function was used.
    const vx_mat3i tilt = face_orientation_to_matrix(3);
    EXPECT_EQ(tilt.column(0), px);
    EXPECT_EQ(tilt.column(1), ny);
    EXPECT_EQ(tilt.column(2), nz);
    vx_mat3i block;
    voxel_orientation_to_matrix(3, 0, block);
    EXPECT_EQ(block.column(0), nx);
    EXPECT_EQ(block.column(2), pz);
    EXPECT_EQ(face_orientation_to_matrix(9), vx_mat3i());
}

vx_array<std::uint8_t> array_of(std::string_view text)
{
    vx_array<std::uint8_t> bytes;
    // The count comes before the copy because memcpy needs storage that already exists. No
    // terminating zero is added.
    bytes.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

// Reads the record from the top element of the text.
template <typename Record>
void records_read_from(std::string_view text, const char* element, Record& record)
{
    vx_archive archive(e_archive_mode::xml, false);
    // On failure ASSERT_TRUE leaves this helper only; the calling test goes on with an unread
    // record.
    ASSERT_TRUE(archive.load_input(array_of(text)));
    archive.serialise_child(archive.root(), element,
                            [&](vx_xml_node* node) { record.serialise(archive, node); });
}

TEST(DefinitionSurface, ReadingDerivesTheMatrix)
{
    c_definition_surface blank;
    // An element without attributes still gets its matrix derived: orientation 0 means up onto +x,
    // so the result is not the identity that face code 2 would give.
    records_read_from("<surface/>", "surface", blank);
    EXPECT_EQ(blank.position, vx_vec3i());
    EXPECT_EQ(blank.orientation, 0);
    EXPECT_EQ(blank.shape, 0);
    vx_mat3i face_0;
    voxel_orientation_to_matrix(0, 0, face_0);
    EXPECT_EQ(blank.matrix, face_0);

    c_definition_surface surface;
    records_read_from("<surface orientation=\"3\" rotation=\"0\" shape=\"6\" trans_type=\"2\">"
                      "<position x=\"1\" z=\"-2\"/></surface>",
                      "surface", surface);
    EXPECT_EQ(surface.position, (vx_vec3i{1, 0, -2}));
    EXPECT_EQ(surface.shape, 6);
    EXPECT_EQ(surface.trans_type, 2);
    EXPECT_EQ(surface.matrix.column(0), nx); // diag(-1, -1, 1)
    EXPECT_EQ(surface.matrix.column(2), pz);

    // construct_from_xml starts from the default surface.
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(array_of("<surface orientation=\"4\"/>")));
    // The surface still holds shape 6, trans_type 2 and position (1, 0, -2) from the read above,
    // so the zeros below show that absent attributes do not keep old values.
    archive.serialise_child(archive.root(), "surface",
                            [&](vx_xml_node* node) { surface.construct_from_xml(archive, node); });
    EXPECT_EQ(surface.shape, 0);
    EXPECT_EQ(surface.trans_type, 0);
    EXPECT_EQ(surface.position, vx_vec3i());
    EXPECT_EQ(surface.matrix.column(1), pz);
}

TEST(DefinitionCoupling, ReadingTakesEveryKeyAndTheTiltAlone)
{
    c_definition_coupling blank;
    // Upper-case TRUE does not count as true, while the lower-case form below does.
    records_read_from("<coupling alignment_required=\"TRUE\"/>", "coupling", blank);
    EXPECT_TRUE(blank.coupling_type.is_empty());
    EXPECT_TRUE(blank.coupling_name.is_empty());
    EXPECT_FALSE(blank.alignment_required);

    c_definition_coupling coupling;
    records_read_from(
        "<coupling orientation=\"3\" alignment=\"4\" coupling_type=\"hitch\" coupling_name=\"rear\" "
        "coupling_gender=\"-1\" alignment_required=\"true\" allow_bipolar_alignment=\"true\">"
        "<position y=\"2\"/></coupling>",
        "coupling", coupling);
    EXPECT_EQ(coupling.position, (vx_vec3i{0, 2, 0}));
    EXPECT_EQ(coupling.alignment, 4);
    EXPECT_EQ(coupling.coupling_type, "hitch");
    EXPECT_EQ(coupling.coupling_name, "rear");
    EXPECT_EQ(coupling.coupling_gender, -1);
    EXPECT_TRUE(coupling.alignment_required);
    EXPECT_TRUE(coupling.allow_bipolar_alignment);
    // Face 3 alone gives columns +x, -y, -z; alignment 4 is kept in its field and does not turn
    // the matrix.
    EXPECT_EQ(coupling.matrix, face_orientation_to_matrix(3));
}

} // namespace
