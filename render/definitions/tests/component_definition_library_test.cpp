// The game's own definition library drawn whole: every definition in its rest pose, far from the
// world origin, into one render list, and the list turned into the entries of one queue.
#include "definitions/c_component_definition_library.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "render/definitions/component_definition_drawing.h"
#include "render/queue/c_render_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace
{
// The queue origin for a camera position: each axis rounded to whole kilometres, negated.
vx_vec3d origin_for(const vx_vec3d& camera)
{
    const auto axis = [](double p) { return 1000.0 * std::floor(0.5 - p / 1000.0); };
    return {axis(camera.x), axis(camera.y), axis(camera.z)};
}

// The scene collector's mapping of draw items to entries, by layer.
void add_item(c_render_queue& queue, const vx_vec3d& view, const c_render_mesh_item& item)
{
    switch (item.layer)
    {
    case 0:
        if (item.damaged != 0)
        {
            queue.add_damaged_mesh(item.geometry_handle, item.index_start, item.index_count, item.transform,
                                   item.transform_prev, item.bounds, item.cull_front != 0);
        }
        queue.add_opaque_mesh_late(item.geometry_handle, item.index_start, item.index_count, item.transform,
                                   item.transform_prev, item.bounds, 1.0f, item.override_color,
                                   item.cull_front != 0, false);
        queue.add_shadow_caster(item.geometry_handle, item.index_start, item.index_count, item.transform,
                                item.transform_prev, item.bounds, item.cull_front != 0, false);
        break;
    case 1:
        queue.add_glass_mesh(view, item.geometry_handle, item.index_start, item.index_count, item.transform,
                             item.transform_prev, item.bounds, 1.0f, 0x7F000000u, item.cull_front != 0);
        queue.add_shadow_caster(item.geometry_handle, item.index_start, item.index_count, item.transform,
                                item.transform_prev, item.bounds, item.cull_front != 0, true);
        break;
    case 2:
        queue.add_additive_mesh(view, item.geometry_handle, item.index_start, item.index_count,
                                item.transform, item.transform_prev, item.bounds, 1.0f,
                                item.override_color[0], item.intensity, item.cull_front != 0,
                                item.force_color != 0);
        break;
    default:
        queue.add_animated_vertex_mesh(item.geometry_handle, item.index_start, item.index_count,
                                       item.transform, item.transform_prev, 1.0f, item.override_color[0],
                                       item.cull_front != 0);
        break;
    }
}

// The tree holds the mesh files of few components yet: a definition without a data mesh gets a
// hand-written one of one opaque, one glass and one additive range, so that every layer is drawn.
std::uint32_t give_missing_data_meshes(c_component_definition_library& library)
{
    std::uint32_t given = 0;
    for (c_component_definition* definition : library.definitions)
    {
        c_component_mesh& data = definition->mesh_data;
        if (!data.layers[0].empty() || !data.layers[1].empty() || !data.layers[2].empty())
        {
            continue;
        }
        for (auto& layer : data.layers)
        {
            component_sub_mesh range;
            range.index_count = 3;
            range.bounds = vx_aabbd({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
            layer.push_back(range);
        }
        ++given;
    }
    return given;
}

class DefinitionLibraryDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mesh files are read below "rom/" of the working folder.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(MV_SOURCE_DIR);
        library = std::make_unique<c_component_definition_library>();
        library->load_all(file_lock, &resources, {}, bank);
        blocks = std::make_unique<render_block_set>();
        for (auto& set : *blocks)
        {
            for (c_resource_handle& handle : set)
            {
                resources.create_geometry(handle);
            }
        }
    }

    void TearDown() override
    {
        for (auto& set : *blocks)
        {
            for (c_resource_handle& handle : set)
            {
                resources.queue_destroy_object(handle);
            }
        }
        library.reset();
        resources.destroy();
        std::filesystem::current_path(previous);
    }

    std::filesystem::path previous;
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    // Outlives the library, whose meshes queue their destroys on it.
    c_resource_manager_deferred resources;
    std::unique_ptr<c_component_definition_library> library;
    std::unique_ptr<render_block_set> blocks;
};
} // namespace

TEST_F(DefinitionLibraryDrawing, EveryDefinitionBecomesCameraRelativeEntries)
{
    // Every definition file of the data, the 108 of the base game at least.
    const auto files = std::count_if(std::filesystem::directory_iterator("rom/data/definitions"), {},
                                     [](const auto& entry) { return entry.path().extension() == ".xml"; });
    ASSERT_GE(library->definitions.size(), 108u);
    ASSERT_EQ(library->definitions.size(), static_cast<std::size_t>(files));
    const std::uint32_t given = give_missing_data_meshes(*library);
    const vx_vec3d camera{2400, 0, 0};
    constexpr double radius = 2500.0;

    // Every definition 2500 m from the world origin, one metre apart along the arc.
    render_list list;
    std::uint32_t surfaces = 0;
    for (std::uint32_t i = 0; i < library->definitions.size(); ++i)
    {
        const c_component_definition& definition = *library->definitions.at(i);
        const double angle = (static_cast<double>(i) - 0.5 * library->definitions.size()) / radius;
        vx_mat4d world;
        world.set_rotation_y(angle);
        world.set_translation({radius * std::cos(angle), 0.0, radius * std::sin(angle)});
        component_definition_render(definition, list, *blocks, world, false, render_no_colors);
        for (const auto& surface : definition.surfaces)
        {
            const std::uint32_t id = surface->meshes[0].shape;
            surfaces += id >= 1 && id <= 66 ? 1 : 0;
        }
    }

    std::uint32_t per_layer[4] = {};
    std::uint32_t damaged = 0;
    for (const c_render_mesh_item& item : list)
    {
        ASSERT_GE(item.layer, 0);
        ASSERT_LE(item.layer, 3);
        ++per_layer[item.layer];
        damaged += item.damaged;
    }

    auto queue = std::make_unique<c_render_queue>();
    queue->origin = origin_for(camera);
    ASSERT_EQ(queue->origin, (vx_vec3d{-2000, 0, 0}));
    for (const c_render_mesh_item& item : list)
    {
        add_item(*queue, camera, item);
    }
    queue->sort_transparent();

    const auto sizes = queue->list_sizes();
    EXPECT_EQ(queue->opaque_meshes_late.size(), per_layer[0]);
    EXPECT_EQ(queue->damaged_meshes.size(), damaged);
    EXPECT_EQ(queue->shadow_casters.size(), per_layer[0] + per_layer[1]);
    EXPECT_EQ(queue->glass_meshes.size(), per_layer[1]);
    EXPECT_EQ(queue->additive_meshes.size(), per_layer[2]);
    EXPECT_EQ(queue->animated_vertex_meshes.size(), per_layer[3]);
    std::uint32_t total = 0;
    for (const std::uint32_t size : sizes)
    {
        total += size;
    }
    EXPECT_EQ(total, damaged + 2 * per_layer[0] + 2 * per_layer[1] + per_layer[2] + per_layer[3]);

    // One opaque entry per block surface of id 1-66, drawing the block set's geometry.
    const c_resource_handle* first_block = &(*blocks)[0][0];
    const c_resource_handle* last_block = &(*blocks)[2][66];
    std::uint32_t block_entries = 0;
    for (const c_render_queue::mesh_entry& entry : queue->opaque_meshes_late)
    {
        block_entries += entry.geometry >= first_block && entry.geometry <= last_block ? 1 : 0;
    }
    EXPECT_GT(surfaces, 100u);
    EXPECT_EQ(block_entries, surfaces);

    // Every stored translation is small: within 200 m of the camera's own place in the queue
    // (400, 0, 0), and no further than 600 m from the queue's zero.
    const vx_vec3 view_in_queue = queue->relative_point(camera);
    double farthest_from_view = 0.0;
    double farthest_from_zero = 0.0;
    const auto measure = [&](const vx_mat4& transform)
    {
        const vx_vec3 t = transform.translation();
        const vx_vec3 d = t - view_in_queue;
        farthest_from_view = std::max(farthest_from_view,
                                      std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z));
        farthest_from_zero = std::max(farthest_from_zero,
                                      std::sqrt(double(t.x) * t.x + double(t.y) * t.y + double(t.z) * t.z));
    };
    for (const auto& entry : queue->opaque_meshes_late)
    {
        measure(entry.transform);
        measure(entry.transform_prev);
    }
    for (const auto& entry : queue->shadow_casters)
    {
        measure(entry.transform);
    }
    for (const auto& entry : queue->glass_meshes)
    {
        measure(entry.transform);
    }
    for (const auto& entry : queue->additive_meshes)
    {
        measure(entry.transform);
    }
    EXPECT_LT(farthest_from_view, 200.0);
    EXPECT_LT(farthest_from_zero, 600.0);
    std::printf("%u definitions given a data mesh; %u items (%u opaque, %u glass, %u additive), %u block "
                "surfaces; %u entries; farthest "
                "translation %.1f m from the view, %.1f m from the queue's zero\n",
                given, list.size(), per_layer[0], per_layer[1], per_layer[2], surfaces, total,
                farthest_from_view, farthest_from_zero);

    // The glass is in ascending sort distance.
    ASSERT_GT(queue->glass_meshes.size(), 1u);
    for (std::uint32_t i = 1; i < queue->glass_meshes.size(); ++i)
    {
        EXPECT_LE(queue->glass_meshes.at(i - 1).sort_distance, queue->glass_meshes.at(i).sort_distance) << i;
    }

    queue->destroy();
    list.destroy();
    EXPECT_EQ(queue->glass_meshes.capacity(), 0u);
}
