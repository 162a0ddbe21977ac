// A client-role world in this process, built from the project's data: what the frame's particle
// build and the view culling make of it.

#include "effects_audio/effects/particle_draw_data.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/root/vx_platform.h"
#include "game/states/c_game_render_assets.h"
#include "render/definitions/component_definition_drawing.h"
#include "render/pipeline/view_culling.h"
#include "render/queue/c_render_queue.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using vertex_event = c_resource_manager_deferred::event_update_object_geometry_vertex;

// Keeps one built world for both tests. The loads queued while it is set up are executed at once,
// and the particle test empties the queue before it looks for its own uploads.
class CollectorWorld : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(MV_SOURCE_DIR);
        world = std::make_unique<shared_world>();
        world->settings.headless = false;
        // Set after the build, since it replaces what the build left there.
        world->scene.build(world->platform, world->resources, world->settings);
        // A player's world draws its particles (its build has meshes, which this one goes without).
        world->scene.particles.drawn = true;
        world->assets.load(world->resources, world->platform.file_lock(), 0);
        world->resources.execute_all(world->gpu);
    }
    static void TearDownTestSuite()
    {
        // Releases go through the deferred manager, so its queue is discarded after them and
        // before the world is destroyed.
        world->assets.release(world->resources);
        world->scene.release(world->resources, world->settings);
        world->resources.discard_all(world->gpu);
        world.reset();
        std::filesystem::current_path(previous);
    }

    // A camera at the position looking along the direction (horizontal), up +y.
    static vx_camera_perspective camera_looking(const vx_vec3d& position, double yaw)
    {
        vx_camera_perspective camera;
        camera.transform.set_rotation_y(yaw);
        camera.transform.set_translation(position);
        camera.field_of_view = 1.0f;
        // Comes last because it works from the transform and field of view set above. The tests
        // read the camera's axes afterwards.
        camera.update(16.0f / 9.0f);
        return camera;
    }

    // Destroyed in reverse order, so the assets and scene go before the managers that hold their
    // resources.
    struct shared_world
    {
        vx_platform platform;
        vx_resource_manager gpu;
        c_resource_manager_deferred resources;
        c_scene_build_settings settings;
        c_scene scene{c_scene::without_workers};
        c_game_render_assets assets;
    };
    static inline std::unique_ptr<shared_world> world;
    static inline std::filesystem::path previous;
};

// Searches the file names for an exact match, extension included. An unknown name gives the
// table's size, one past the last index, so the caller has to check the result before using it.
std::uint32_t definition_index(std::string_view file)
{
    for (std::uint32_t i = 0; i < particle_definition_count; ++i)
    {
        if (particle_definition_files[i] == file)
            return i;
    }
    return particle_definition_count;
}

// Reads back what a build handed to the resource manager by walking its queued events and copying
// the bytes. It returns four vertices per quad, or nothing if no event fits. T must be a plain
// type with the layout of the uploaded vertices, as the bytes are copied raw.
template <typename T>
std::vector<T> handed_vertices(const c_resource_manager_deferred& resources, const c_resource_handle& handle,
                               std::uint32_t quads)
{
    std::vector<T> out;
    resources.for_each_queued(
        [&](const c_resource_manager_deferred::event& queued)
        {
            const auto* e = dynamic_cast<const vertex_event*>(&queued);
            // An event counts only if it is a vertex update, for this geometry, with vertices of
            // T's size.
            if (e == nullptr || e->object() != handle.object || e->vertex_size != sizeof(T))
                return;
            // Three quads give 12 vertices. Each matching event overwrites the result, so the last
            // one queued is what the caller sees.
            out.resize(4 * quads);
            std::memcpy(out.data(), e->vertex_bytes.data(), out.size() * sizeof(T));
        });
    return out;
}

TEST_F(CollectorWorld, AnExplosionBecomesQuadsAroundItsEmitter)
{
    c_scene& scene = world->scene;
    ASSERT_FALSE(scene.particle_quads.particle_geometry.empty()) << "a drawing world makes its geometries";
    const std::uint32_t explosion = definition_index("explosion.xml");
    ASSERT_LT(explosion, particle_definition_count);
    const vx_camera_perspective camera = camera_looking({1200, 5, -300}, 0.0);
    // The emitter is placed 30 units along the view axis, in front of the camera.
    const vx_vec3d emitter =
        camera.transform.translation() + vx_vec3d(camera.axis_z.x, camera.axis_z.y, camera.axis_z.z) * 30.0;
    scene.particles.emit_once(explosion, emitter, {0, 0, 0}, {1, 1, 1}, 1.0f, 1.0f, {0, 1, 0}, {1, 0, 0},
                              {0, 0, 1}, 1.0f);
    // Gives the emitter time to bring out particles before they are counted.
    for (int tick = 0; tick < 20; ++tick)
        scene.particles.tick({0, 0, 0});
    ASSERT_GT(scene.particles.live_particles(), 0u);

    // Drops what was queued so far, so the vertices read back below can only come from this build.
    world->resources.discard_all(world->gpu);
    particle_draw_data& data = scene.particle_quads;
    // The up axis is passed before the right axis. Swapping them would still compile.
    scene.particles.build_draw_data(&world->resources, camera.axis_y, camera.axis_x, data);
    const std::uint32_t quads = data.particle_quads + data.fire_quads;
    EXPECT_GE(quads, 1u);
    EXPECT_LE(data.particle_quads, 4096u);
    EXPECT_LE(data.fire_quads, 4096u);

    // Ordinary and fire particles are uploaded as two vertex types in two geometries, so both are
    // read and only the positions are put together.
    std::vector<vx_vec3> corners;
    for (const particle_vertex& v :
         handed_vertices<particle_vertex>(world->resources, data.particle_geometry, data.particle_quads))
        corners.push_back(v.position);
    for (const particle_fire_vertex& v :
         handed_vertices<particle_fire_vertex>(world->resources, data.fire_geometry, data.fire_quads))
        corners.push_back(v.position);
    // Catches a missing upload: if an event were not found, its quads would be counted but have no
    // corners.
    ASSERT_EQ(corners.size(), 4u * quads);
    for (const vx_vec3& p : corners)
    {
        // The difference is taken in double against the emitter's world position, so the vertices
        // are expected in world coordinates and not relative to the camera.
        const double distance = vx_vec3d(p.x - emitter.x, p.y - emitter.y, p.z - emitter.z).length();
        ASSERT_LT(distance, 50.0);
    }
    world->resources.discard_all(world->gpu);
}

// The buoy's components by name and voxel position, read from its vehicle file.
struct buoy_component
{
    std::string definition;
    vx_vec3d position;
};

std::vector<buoy_component> buoy_components()
{
    std::ifstream file("rom/data/debris/buoy.xml");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // [\s\S] also matches line breaks, which a dot does not, and the lazy *? stops at the first
    // position after the component's name. The re delimiter lets the pattern contain a bracket
    // followed by a quote.
    const std::regex component(R"re(<c d="([^"]+)">[\s\S]*?<vp x="(-?\d+)" y="(-?\d+)" z="(-?\d+)")re");
    std::vector<buoy_component> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), component); it != std::sregex_iterator();
         ++it)
    {
        const std::smatch& m = *it;
        // Voxel positions are whole numbers of 0.25 m steps: x="-6" becomes -1.5.
        out.push_back(
            {m[1].str(),
             {std::stod(m[2].str()) * 0.25, std::stod(m[3].str()) * 0.25, std::stod(m[4].str()) * 0.25}});
    }
    return out;
}

// The buoy drawn from its definitions at the position: its mesh items as opaque entries.
std::uint32_t add_buoy(c_render_queue& queue, const c_scene& scene, const c_game_render_assets& assets,
                       const vx_vec3d& position)
{
    render_list items;
    for (const buoy_component& c : buoy_components())
    {
        const c_component_definition* definition = scene.definitions.find_variant(c.definition, 0);
        // Reports an unknown component and goes on with the next, as a function with a return
        // value cannot stop with ASSERT.
        EXPECT_NE(definition, nullptr) << c.definition;
        if (definition == nullptr)
            continue;
        vx_mat4d world;
        world.set_translation(position + c.position);
        component_definition_render(*definition, items, assets.geometries_block_shapes, world, false,
                                    render_no_colors);
    }
    for (const c_render_mesh_item& item : items)
        queue.add_opaque_mesh(item.geometry_handle, item.index_start, item.index_count, item.transform,
                              item.transform_prev, item.bounds, 1.0f, item.override_color, false, false,
                              false, false, false);
    // The number of entries added, which tells the caller what range of the queue belongs to this
    // buoy.
    return items.size();
}

// Visible unless all eight corners lie behind one plane.
bool brute_force_visible(const frustum_planes& planes, const vx_aabbd& box)
{
    for (const vx_plane& plane : planes)
    {
        bool all_outside = true;
        // Stops at the first corner that is not behind the plane, since the box then cannot be
        // ruled out by it.
        for (int corner = 0; corner < 8 && all_outside; ++corner)
        {
            // The three bits of the counter pick min or max on each axis: corner 5 is binary 101,
            // so max x, min y and max z.
            const vx_vec3d p{(corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                             (corner & 4) ? box.max.z : box.min.z};
            const double side =
                double(plane.normal.x) * p.x + double(plane.normal.y) * p.y + double(plane.normal.z) * p.z;
            // A corner exactly on the plane counts as inside, so a box that only touches the view
            // stays visible.
            all_outside = side < plane.distance;
        }
        // A box outside the view but not wholly behind any single plane still counts as visible.
        // The culling has to follow the same rule for the two to agree.
        if (all_outside)
            return false;
    }
    return true;
}

TEST_F(CollectorWorld, CullingKeepsExactlyTheBoxesThatMeetTheView)
{
    const vx_vec3d eye{2630.0, 12.0, -1480.0};
    const vx_camera_perspective camera = camera_looking(eye, 0.6);
    auto queue = std::make_unique<c_render_queue>();
    // The origin is set before any entry is added, and the frame camera below uses the same one,
    // so boxes and planes are compared in one space.
    render_origin_from_position(queue->origin, eye);
    const vx_vec3d ahead = eye + vx_vec3d(camera.axis_z.x, camera.axis_z.y, camera.axis_z.z) * 20.0;
    const std::uint32_t buoy_ahead = add_buoy(*queue, world->scene, world->assets, ahead - vx_vec3d(0, 2, 0));
    // Twice the eye minus the point ahead is its mirror image, 20 units behind the camera.
    const std::uint32_t buoy_behind = add_buoy(*queue, world->scene, world->assets, eye * 2.0 - ahead);
    ASSERT_GE(buoy_ahead, 1u);

    // 1,000 boxes of 0.2 to 6 m within 300 m of the camera, from a fixed sequence.
    std::uint32_t seed = 12345;
    const auto next = [&seed]
    {
        // The product wraps at 32 bits, which is well defined for unsigned values. The top 24 bits
        // divided by 2^24 give a number from 0 up to, but not including, 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 1000; ++i)
    {
        const vx_vec3d centre = eye + vx_vec3d(next() * 600 - 300, next() * 200 - 100, next() * 600 - 300);
        const vx_vec3d half(0.1 + next() * 3, 0.1 + next() * 3, 0.1 + next() * 3);
        // The boxes have no geometry and no indices, as culling is tested on their bounds alone.
        queue->add_opaque_mesh(nullptr, 0, 0, {}, {}, {centre - half, centre + half}, 1.0f, render_no_colors,
                               false, false, false, false, false);
    }
    // The order in the queue is the buoy ahead, the buoy behind, then the boxes. The index ranges
    // further down depend on it.
    ASSERT_EQ(queue->opaque_meshes.size(), buoy_ahead + buoy_behind + 1000u);

    render_cull_queue(*queue, camera, 16.0f / 9.0f);

    vx_camera_perspective frame;
    // Builds the frame camera and its planes again from the same inputs, so that the flags set by
    // the culling can be compared with a plain corner test.
    render_frame_camera(frame, camera, queue->origin, 16.0f / 9.0f);
    frustum_planes planes;
    camera_frustum_planes(planes, frame, 16.0f / 9.0f);
    std::uint32_t visible = 0;
    for (std::uint32_t i = 0; i < queue->opaque_meshes.size(); ++i)
    {
        const c_render_queue::mesh_entry& entry = queue->opaque_meshes.at(i);
        ASSERT_EQ(entry.visible != 0, brute_force_visible(planes, entry.bounds)) << i;
        // The flag is added as a number, so it must be exactly 0 or 1 for the sum to match
        // cull_visible.
        visible += entry.visible;
    }
    for (std::uint32_t i = 0; i < buoy_ahead; ++i)
        EXPECT_EQ(queue->opaque_meshes.at(i).visible, 1) << "the buoy ahead";
    for (std::uint32_t i = buoy_ahead; i < buoy_ahead + buoy_behind; ++i)
        EXPECT_EQ(queue->opaque_meshes.at(i).visible, 0) << "the buoy behind";
    // Keeps the comparison meaningful: with nearly all or nearly no boxes visible, agreement
    // between the two tests would say little.
    EXPECT_GT(visible, 50u);
    EXPECT_LT(visible, 900u);
    EXPECT_EQ(queue->cull_tested, queue->opaque_meshes.size());
    EXPECT_EQ(queue->cull_visible, visible);
}

} // namespace
