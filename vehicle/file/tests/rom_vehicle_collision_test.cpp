// The bodies of the project's vehicle files, read by the file reader, give collision shapes for
// every physics voxel of their components and convex pieces whose hulls are valid Bullet hulls
// inside their boxes.

#include "definitions/c_component_definition_library.h"
#include "definitions/testing/source_definitions.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_convex_hull.h"
#include "engine/physics/vx_physics_mesh.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/geometry/block_shape_kind_log.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"

#include "vehicle/file/tests/rom_test_support.h"
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using rom_test::read_file;
using rom_test::text_log;

// Runs each XML file of the folder through the same steps: read the vehicle, add one shape per
// physics voxel, build the convex pieces, then check each hull against its piece's box. One
// library and one log serve all files, and the log is compared as a whole at the end, so no check
// depends on the order in which the directory is listed.
TEST(RomVehicleCollision, BodiesGiveShapesAndValidHulls)
{
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    text_log log;
    c_component_definition_library library;
    load_source_definitions(library, file_lock, bank, &log, MV_SOURCE_DIR);
    // The log must be empty here because the closing check compares its full text; a line left by
    // the definitions would make that check fail too.
    ASSERT_EQ(log.lines, "");
    // Writes into the same log, so a line about a voxel's shape kind would also break the closing
    // comparison.
    block_shape_kind_log kind_log(log);

    const std::filesystem::path folder = std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris";
    // Kept outside the file loop because the total is checked only after the last file.
    std::uint32_t hulls_in_skiff = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".xml")
        {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = read_file(entry.path());
        const vx_serialise_context context(&library, nullptr, 1);
        c_vehicle_record vehicle;
        vx_archive archive(e_archive_mode::xml, false);
        ASSERT_TRUE(archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        serialise_child_vehicle(context, archive, archive.root(), vehicle, &log);
        ASSERT_FALSE(vehicle.load_failed);

        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            // Set and counter start anew for each body, since their sizes are compared with each
            // other below.
            c_vehicle_block_shape_set set;
            std::uint32_t physics_voxels = 0;
            for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
            {
                const c_component_definition* definition = component->definition;
                ASSERT_NE(definition, nullptr);
                for (const c_definition_voxel& voxel : definition->voxels)
                {
                    // Bit 0 marks a physics voxel: flags 3 is counted, flags 2 is skipped and must
                    // not raise the expected shape count.
                    if ((voxel.flags & 1u) == 0)
                    {
                        continue;
                    }
                    ++physics_voxels;
                    kind_log.check(definition->file_name.c_str(), voxel.physics_shape);
                    // Turn first, then shift: the voxel position is relative to its component.
                    // With no turn, voxel (1, 0, 0) of a component at (4, 0, 2) lands on (5, 0,
                    // 2).
                    const vx_vec3i at =
                        vx_vec3i_add(component->orientation * voxel.position, component->voxel_position);
                    EXPECT_NE(set.add_shape(static_cast<std::int32_t>(voxel.physics_shape), at,
                                            definition->mirror_flags, component->orientation,
                                            voxel.physics_shape_rotation),
                              nullptr);
                }
            }
            EXPECT_EQ(set.shape_list.size(), physics_voxels);
            // Runs once all the body's shapes are in; the claimed marks and the pieces are read
            // only after it. A body without physics voxels would fail the check for at least one
            // piece.
            set.build_convex_pieces();
            EXPECT_GE(set.pieces.size(), 1u);
            for (const c_vehicle_block_shape* shape : set.shape_list)
            {
                EXPECT_TRUE(shape->claimed);
            }
            for (const c_vehicle_convex_piece& piece : set.pieces)
            {
                // A piece without planes has no hull, so it is left before the dereference and
                // stays out of the skiff's count.
                if (piece.planes.empty())
                {
                    EXPECT_EQ(piece.hull.get(), nullptr);
                    continue;
                }
                ASSERT_NE(piece.hull.get(), nullptr);
                const c_vehicle_convex_hull& hull = *piece.hull;
                // Four points and four faces are the least a solid can have, as in a tetrahedron.
                ASSERT_GE(hull.getNumPoints(), 4);
                // Bullet leaves this pointer null until the shape's polyhedral features are
                // initialised, and the next line dereferences it.
                ASSERT_NE(hull.getConvexPolyhedron(), nullptr);
                EXPECT_GE(hull.getConvexPolyhedron()->m_faces.size(), 4);
                // Both voxel bounds are inclusive, hence the + 1, and 0.125 is half a voxel's
                // edge. Bounds 0 to 3 span four voxels and give a half size of 0.5.
                const vx_vec3 half((piece.max.x - piece.min.x + 1) * 0.125f,
                                   (piece.max.y - piece.min.y + 1) * 0.125f,
                                   (piece.max.z - piece.min.z + 1) * 0.125f);
                for (int i = 0; i < hull.getNumPoints(); ++i)
                {
                    const btVector3& p = hull.getUnscaledPoints()[i];
                    EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()));
                    // Points are measured from the box centre and must end 0.042 short of each
                    // face, with 1e-5 for rounding: a half size of 0.5 allows up to 0.45801.
                    EXPECT_LE(std::fabs(p.x()), half.x - 0.042 + 1e-5);
                    EXPECT_LE(std::fabs(p.y()), half.y - 0.042 + 1e-5);
                    EXPECT_LE(std::fabs(p.z()), half.z - 0.042 + 1e-5);
                }
                hulls_in_skiff += entry.path().filename() == "skiff.xml" ? 1 : 0;
            }
        }
    }
    // Only the cart with a tread outside the table has a line.
    EXPECT_EQ(log.lines, "vehicle 0: \"tire_type\" read as 7; 1 used\n");
    // The skiff's cut blocks collide along their slopes.
    EXPECT_GE(hulls_in_skiff, 5u);
}

} // namespace
