// The project's own definitions: every surface of every variant carries both meshes, and the
// surfaces of the blocks lie on their voxels' collision solids, sloped ones in the cut plane.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "vehicle/geometry/tests/block_shape_test_support.h"

#include "vehicle/file/tests/rom_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using rom_test::text_log;

// Supplies the log and library that both tests below read.
class RomSurfaceMeshes : public rom_test::definitions_suite<RomSurfaceMeshes>
{
};

// Slack in metres for comparing float mesh positions with exact grid values.
constexpr double tolerance = 1e-5;

// Checks both meshes of one surface. A failed ASSERT in here only leaves this helper, so the
// calling test carries on with its next surface.
void expect_meshes(const c_definition_surface& surface, bool double_sided)
{
    // Shape numbers 1 to 66 must have vertices and others must have none. A surface of shape 0 or
    // 67 therefore passes only with empty meshes.
    const bool meshed = surface.shape >= 1 && surface.shape <= 66;
    for (const block_mesh_buffers& mesh : surface.meshes)
    {
        EXPECT_EQ(mesh.shape, static_cast<std::uint32_t>(surface.shape));
        EXPECT_EQ(mesh.vertices.empty(), !meshed);
        if (meshed && double_sided)
        {
            // The second half repeats the first with the normals turned round.
            const std::uint32_t half = mesh.vertices.size() / 2;
            // The division drops a remainder, so an odd count fails here: 7 vertices give a half
            // of 3, and 3 * 2 is not 7. Passing it also makes the index of the second half below
            // valid.
            ASSERT_EQ(mesh.vertices.size(), half * 2);
            EXPECT_EQ(mesh.vertices.at(half).normal, -mesh.vertices.at(0).normal);
        }
    }
}

TEST_F(RomSurfaceMeshes, EveryVariantCarriesBothMeshesOnEverySurface)
{
    ASSERT_EQ(log.lines, "");
    // With an empty library the loops below would run zero times and the test would pass without
    // checking a surface.
    ASSERT_FALSE(library->definitions.empty());
    for (const c_component_definition* base : library->definitions)
    {
        for (std::uint8_t flags = 0; flags < 8; ++flags)
        {
            const c_component_definition* variant = base->mirror_variants[flags];
            ASSERT_NE(variant, nullptr);
            SCOPED_TRACE(std::string(base->name.c_str()) + " flags " + std::to_string(flags));
            // Ordinary surfaces are required on each variant. Buoyancy surfaces are checked where
            // present, but their list may be empty.
            EXPECT_FALSE(variant->surfaces.empty());
            for (const vx_owned_ptr<c_definition_surface>& surface : variant->surfaces)
            {
                expect_meshes(*surface, false);
            }
            for (const vx_owned_ptr<c_definition_surface>& surface : variant->buoyancy_surfaces)
            {
                // Buoyancy meshes are expected to be double sided, unlike the ordinary surfaces
                // above.
                expect_meshes(*surface, true);
            }
        }
    }
}

// Signed distance (metres) of a component-frame point from the cut plane of `shape`, positive
// outside the solid.
double plane_value(const c_vehicle_block_shape& shape, const vx_vec3& p)
{
    const vx_vec3i& n = shape.plane.normal;
    // Dividing by the normal's length turns the scaled value into metres. For a normal of (0, 1,
    // 1) a raw value of 0.25 becomes about 0.177 m, so one tolerance fits all slopes.
    const double length = std::sqrt(double(n.x * n.x + n.y * n.y + n.z * n.z));
    // The plane point is a corner index, half a voxel below the centre with the same index: 1 maps
    // to 0.125 m, the upper face of voxel 0.
    return (n.x * (p.x - (shape.plane.point.x - 0.5) * 0.25) +
            n.y * (p.y - (shape.plane.point.y - 0.5) * 0.25) +
            n.z * (p.z - (shape.plane.point.z - 0.5) * 0.25)) /
           length;
}

TEST_F(RomSurfaceMeshes, BlockSurfacesLieOnTheirCollisionSolids)
{
    const char* const blocks[] = {"01_block",     "02_wedge",       "03_pyramid",      "04_invpyramid",
                                  "05_wedge_2",   "06_pyramid_2",   "07_invpyramid_2", "08_wedge_4",
                                  "09_pyramid_4", "10_invpyramid_4"};
    for (const char* file : blocks)
    {
        const c_component_definition* base = library->find_by_name(file);
        ASSERT_NE(base, nullptr) << file;
        for (std::uint8_t flags = 0; flags < 8; ++flags)
        {
            SCOPED_TRACE(std::string(file) + " flags " + std::to_string(flags));
            const c_component_definition* variant = base->mirror_variants[flags];
            c_vehicle_block_shape_set set;
            for (const c_definition_voxel& voxel : variant->voxels)
            {
                // No offset is added here, so shapes stay at the definition's own voxel positions
                // and can be found by surface position below.
                ASSERT_NE(set.add_shape(std::int32_t(voxel.physics_shape), voxel.position, flags, vx_mat3i(),
                                        voxel.physics_shape_rotation),
                          nullptr);
            }
            // Collects the area of sloped triangles over the whole variant, to be compared with
            // the cut shapes once all surfaces are done.
            double sloped_area = 0.0;
            for (const vx_owned_ptr<c_definition_surface>& surface : variant->surfaces)
            {
                SCOPED_TRACE(testing::Message()
                             << "surface at " << surface->position.x << "," << surface->position.y << ","
                             << surface->position.z << " face " << surface->orientation << " shape "
                             << surface->shape);
                // A surface shares its position with the voxel it belongs to, so a null result
                // means it has no collision shape behind it.
                const c_vehicle_block_shape* shape = set.find(surface->position);
                ASSERT_NE(shape, nullptr);
                const vx_vec3 centre(surface->position.x * 0.25f, surface->position.y * 0.25f,
                                     surface->position.z * 0.25f);
                const vx_vec3 normal = surface->unit_normal();
                const bool sloped = !surface_shape_is_axis_face(*surface);
                if (sloped)
                {
                    // A sloped surface is only valid on a cut voxel, since the plane read next has
                    // meaning only there.
                    ASSERT_TRUE(shape->cut);
                    const vx_vec3i& n = shape->plane.normal;
                    // Lying in the plane doesn't tell which way a surface looks. The positive dot
                    // product makes it face out of the solid.
                    EXPECT_GT(normal.dot(vx_vec3(float(n.x), float(n.y), float(n.z))), 0.0f);
                }
                // Only the first mesh is measured here; the other test looks at both.
                const block_mesh_buffers& mesh = surface->meshes[0];
                for (const vx_vf_pos_clr_normal& v : mesh.vertices)
                {
                    // Vertices are in component metres, so taking off the voxel centre leaves
                    // offsets that must stay within half a voxel, 0.125 m, on each axis.
                    const vx_vec3 d = v.position - centre;
                    EXPECT_LE(std::fabs(d.x), 0.125 + tolerance);
                    EXPECT_LE(std::fabs(d.y), 0.125 + tolerance);
                    EXPECT_LE(std::fabs(d.z), 0.125 + tolerance);
                    if (shape->cut)
                    {
                        // On a cut voxel the sloped surface must lie in the plane, while its flat
                        // sides only have to stay on the solid side, where values are zero or
                        // negative.
                        const double value = plane_value(*shape, v.position);
                        if (sloped)
                        {
                            EXPECT_NEAR(value, 0.0, tolerance);
                        }
                        else
                        {
                            EXPECT_LE(value, tolerance);
                        }
                    }
                    // For a flat face with normal (0, 1, 0), d.y has to be 0.125 while x and z may
                    // vary inside the box.
                    if (!sloped)
                    {
                        // On the voxel side the surface faces.
                        EXPECT_NEAR(d.dot(normal), 0.125, tolerance);
                    }
                }
                if (sloped)
                {
                    // Adding 2 to k, instead of subtracting it from the unsigned size, keeps the
                    // loop from running when there are no indices.
                    for (std::uint32_t k = 0; k + 2 < mesh.indices.size(); k += 3)
                    {
                        const vx_vec3& a = mesh.vertices.at(mesh.indices.at(k)).position;
                        const vx_vec3& b = mesh.vertices.at(mesh.indices.at(k + 1)).position;
                        const vx_vec3& c = mesh.vertices.at(mesh.indices.at(k + 2)).position;
                        // Half the cross product's length is the triangle's area: two 0.25 m edges
                        // at right angles add 0.03125 square metres.
                        sloped_area += 0.5 * vx_vec3_cross(b - a, c - a).length();
                    }
                }
            }
            // Every cut voxel shows its whole cut face.
            bool any_cut = false;
            for (const c_vehicle_block_shape* shape : set.shape_list)
            {
                any_cut = any_cut || shape->cut;
            }
            // Both sides must agree for each variant: sloped area with no cut shape fails, and so
            // does a cut shape with no sloped area at all.
            EXPECT_EQ(sloped_area > 0.0, any_cut);
        }
    }
}

} // namespace
