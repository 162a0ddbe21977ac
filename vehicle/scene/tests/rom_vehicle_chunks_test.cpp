// The game's own vehicles meshed into body chunks through the client's seam: the raft's one chunk
// holds exactly its 384 outer faces, and the motor launch's chunks hold every visible surface of
// the body once, none lost or doubled at chunk borders. Clearing gives every geometry back.

#include "definitions/c_component_definition_library.h"
#include "definitions/geometry/c_definition_surface.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "vehicle/bodies/body_chunk_meshing.h"
#include "vehicle/bodies/component_surface_cover.h"
#include "vehicle/bodies/vehicle_body_chunk_seam.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{

// Gathers everything logged into one string, which a failed load prints along with the vehicle's
// name.
class chunk_test_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

// A file that cannot be opened gives an empty string and no error here; binary mode hands the
// loader the bytes unchanged.
std::string read_chunk_test_vehicle(const char* name)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Surfaces of the body that are drawn: of a shape, not covered by the component they face.
std::uint32_t visible_surfaces(const c_scene_vehicle_body& body)
{
    // Counted straight from the definitions and the voxel lookup, without the mesher, so it is an
    // independent figure to hold the mesher's own count against.
    std::uint32_t count = 0;
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body.components)
    {
        if (component->definition == nullptr)
            continue;
        for (const vx_owned_ptr<c_definition_surface>& surface : component->definition->surfaces)
        {
            // Empty slots, shape 0 and surfaces without vertices in their first mesh draw nothing
            // and are not counted.
            if (!surface || surface->shape == 0 || surface->meshes[0].vertices.empty())
                continue;
            // The neighbour is found in the component's own space, then turned and moved into the
            // body. With no rotation, a surface at (0, 0, 0) facing +x on a component at (3, 0, 0)
            // faces voxel (4, 0, 0).
            const vx_vec3i faced =
                component->orientation * (surface->position + face_direction(surface->orientation)) +
                component->voxel_position;
            const c_scene_vehicle_component_base* other = body.get_component_at_voxel(faced);
            // A surface counts when the voxel it faces is empty, belongs to the same component, or
            // holds a neighbour that does not cover it. The null test comes first because the
            // cover test dereferences the neighbour.
            if (other == nullptr || other == component.get() ||
                !component_surface_is_covered(*surface, *component, *other))
                ++count;
        }
    }
    return count;
}

class RomVehicleChunks : public ::testing::Test
{
protected:
    // The definitions are loaded once and shared by the suite's tests, which hand them to each
    // vehicle by pointer.
    static void SetUpTestSuite()
    {
        s_library = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(s_file_lock, vx_string(rom.c_str()));
        s_library->load_all(s_file_lock, nullptr, {}, s_bank, &s_load_log, vx_string(rom.c_str()));
    }
    // Frees the library here and not during the program's static destruction.
    static void TearDownTestSuite() { s_library.reset(); }

    std::unique_ptr<c_scene_vehicle> load(const char* name)
    {
        auto vehicle = std::make_unique<c_scene_vehicle>(vx_mat4d());
        vehicle->vehicle_id = 1;
        const std::string text = read_chunk_test_vehicle(name);
        vehicle_load_inputs inputs;
        inputs.definitions = s_library.get();
        // The span only views text, so text must stay alive until load_from_data returns.
        inputs.data =
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        inputs.body_builds = &builds;
        inputs.first_spawn = true;
        inputs.log = &log;
        inputs.render_seam = &seam;
        vehicle->load_from_data(inputs);
        // An EXPECT, since GoogleTest's fatal ASSERT macros need a function that returns void.
        EXPECT_FALSE(vehicle->load_failed) << name << log.lines;
        return vehicle;
    }

    static inline vx_fair_mutex s_file_lock;
    static inline c_sound_bank s_bank;
    static inline chunk_test_log s_load_log;
    static inline std::unique_ptr<c_component_definition_library> s_library;

    chunk_test_log log;
    // Declared before the seam, which is built from a reference to it; the reverse order of
    // destruction lets the seam go first.
    c_resource_manager_deferred resources;
    vehicle_body_chunk_seam seam{resources};
    vx_ring_array<vx_owned_ptr<vehicle_body_load_data>> builds;
};

TEST_F(RomVehicleChunks, TheRaftIsOneChunkOfItsOuterFaces)
{
    std::unique_ptr<c_scene_vehicle> raft = load("raft.xml");
    const c_scene_vehicle_body& body = *raft->bodies.at(0);
    ASSERT_EQ(body.block_chunks.chunks.size(), 1u);
    EXPECT_EQ(body.block_chunks.chunks.at(0).min, vx_vec3i(0, 0, 0));
    body_chunk_output out;
    body_chunk_mesh_stats stats;
    // Meshes the chunk again directly, to get the mesher's count in stats; the figure must equal
    // the one visible_surfaces finds on its own.
    mesh_block_chunk(body, {0, 0, 0}, false, out, nullptr, &stats);
    EXPECT_EQ(stats.surfaces, 384u);
    EXPECT_EQ(visible_surfaces(body), 384u);
    // An undamaged raft has no damage chunks, and the build queued nothing.
    EXPECT_TRUE(body.damage_chunks.chunks.empty());
    // Loading leaves its meshes in builds; geometry is queued only when upload_render_chunks is
    // called.
    EXPECT_EQ(resources.queued_count(), 0u);
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds.at(0)->block_meshes.size(), 1u);
}

TEST_F(RomVehicleChunks, TheMotorLaunchsChunksHoldEveryVisibleSurfaceOnce)
{
    std::unique_ptr<c_scene_vehicle> launch = load("motor_launch.xml");
    std::uint32_t meshed = 0;
    std::uint32_t visible = 0;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : launch->bodies)
    {
        visible += visible_surfaces(*body);
        // One set per body, because chunks of different bodies may start at the same voxel. Within
        // a body a repeated start would mesh the same surfaces twice.
        std::set<std::array<std::int32_t, 3>> keys;
        for (const vehicle_render_chunk& chunk : body->block_chunks.chunks)
        {
            EXPECT_TRUE(keys.insert({chunk.min.x, chunk.min.y, chunk.min.z}).second);
            body_chunk_output out;
            body_chunk_mesh_stats stats;
            mesh_block_chunk(*body, chunk.min, false, out, nullptr, &stats);
            meshed += stats.surfaces;
            for (const c_vehicle_chunk_mesh_set& buffer : out.buffers)
                for (const c_vehicle_chunk_mesh_part& part : buffer.parts)
                {
                    EXPECT_LE(part.vertices.size(), vehicle_chunk_vertex_limit);
                    // Indices are 16 bits wide and count from the start of their own part, so each
                    // is checked against that part's vertices and not the whole buffer's.
                    for (const std::uint16_t index : part.indices)
                        ASSERT_LT(index, part.vertices.size());
                }
        }
    }
    // Without this, two counts of zero would pass as equal.
    EXPECT_GT(visible, 0u);
    EXPECT_EQ(meshed, visible);

    // Uploaded at the attach's step and released at clear: every made geometry destroyed.
    for (std::uint32_t i = 0; i < launch->bodies.size(); ++i)
    {
        // The build record at i belongs to the body at i. The body is given the seam as well, so
        // that clear() can return its geometry through it.
        seam.upload_render_chunks(*launch->bodies.at(i), *builds.at(i));
        launch->bodies.at(i)->render_seam = &seam;
    }
    for (std::uint32_t i = 0; i < launch->bodies.size(); ++i)
        launch->bodies.at(i)->clear();
    // Sets of object addresses, so the comparison shows that the very objects created are the ones
    // destroyed, which equal counts would not. Other kinds of event are passed over.
    std::set<const c_resource_object_base*> created;
    std::set<const c_resource_object_base*> destroyed;
    resources.for_each_queued(
        [&](const c_resource_manager_deferred::event& event)
        {
            if (dynamic_cast<const c_resource_manager_deferred::event_create_object_geometry*>(&event) !=
                nullptr)
                created.insert(event.object());
            if (dynamic_cast<const c_resource_manager_deferred::event_destroy_object*>(&event) != nullptr)
                destroyed.insert(event.object());
        });
    EXPECT_FALSE(created.empty());
    EXPECT_EQ(created, destroyed);
}

} // namespace
