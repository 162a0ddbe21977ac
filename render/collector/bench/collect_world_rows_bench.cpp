// The collector's static world and vehicle rows over a busy view, against the 16.7 ms frame: 4
// loaded tiles of 30 static meshes, 20 omni, 4 spot and 4 tube lights and their sea floor each, 40
// tree groups, 20 deposits, and 20 vehicles of 4 bodies (hull chunks with glass, a wake trail, a
// lamp, and 200 component requests within 750 m through the body drawing). The queue is reset,
// keeping its blocks, before each frame. Reports the frame share and the heap allocations per frame
// (goal: only the queue's growth and each drawn body's request arrays).

#include "bench_allocation_counter.h"
#include "definitions/c_component_definition.h"
#include "render/collector/collect_tiles.h"
#include "render/collector/collect_vehicles.h"
#include "render/collector/render_collect_scene.h"
#include "vehicle/components/c_scene_vehicle_component_light.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr std::int32_t tile_count = 4;
constexpr std::uint32_t meshes_per_tile = 30;
constexpr std::uint32_t omni_per_tile = 20;
constexpr std::uint32_t vehicle_count = 20;
constexpr std::uint32_t bodies_per_vehicle = 4;
constexpr std::uint32_t tree_groups = 40;

vx_mat4d placed_at(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// The geometry is a heap object belonging to this mesh, unlike the member geometry whose address
// rows_world puts in its other handles. That is why the destructor of rows_world has nothing to
// clear for these meshes. The bounds are a 2 m cube around the mesh's origin.
vx_shared_ptr<c_resource_mesh> one_part_mesh()
{
    auto* mesh = new c_resource_mesh(vx_string("bench"));
    mesh->parts.set_count(1);
    mesh->parts.at(0).geometry.object = new c_resource_object_geometry;
    mesh->parts.at(0).bounds = {{-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}};
    vx_shared_ptr<c_resource_mesh> out;
    out.reset_new(mesh);
    return out;
}

// Two or three requests per body: an opaque item, a glass item and, on every other body, a light.
class bench_drawing final : public render_body_drawing
{
public:
    // Both items use the same geometry and differ in layer only: 0 for the opaque one, 1 for the
    // glass one.
    void draw_components(c_scene_vehicle_body&, render_batch_arrays& arrays, const vx_mat4d& transform,
                         const vx_mat4d& transform_prev, bool, render_rgba8) const override
    {
        for (const std::int32_t layer : {0, 1})
        {
            c_render_mesh_item& item = arrays.draw_items.push_back({});
            item.geometry_handle = geometry;
            item.layer = layer;
            item.transform = transform;
            item.transform_prev = transform_prev;
        }
        // Calls 1, 3, 5 and so on add a light. The counter runs on from frame to frame, so the
        // same bodies get the light each time only while the number of bodies drawn per frame is
        // even.
        if ((++calls & 1u) != 0)
            arrays.omni_lights.push_back(
                {transform.translation(), transform_prev.translation(), {1, 1, 1}, 5.0f});
    }

    // Borrowed from rows_world, whose constructor sets it before anything is drawn.
    const c_resource_handle* geometry = nullptr;
    // Mutable because draw_components is const but has to count its calls.
    mutable std::uint32_t calls = 0;
};

struct rows_world
{
    rows_world()
    {
        // The handle refers to a member of this object and does not own it. The same holds for the
        // tile cells, tree buffers, vehicle chunks and trails filled below, and the destructor
        // undoes it.
        handle.object = &geometry;
        drawing.geometry = &handle;
        for (std::size_t i = 0; i < assets.meshes_deposits.size(); ++i)
            assets.meshes_deposits[i] = one_part_mesh();
        static_mesh = one_part_mesh();
        inputs.assets = &assets;
        inputs.camera_position = {0.0, 10.0, 0.0};
        // The camera's own transform and camera_position are separate inputs and have to name the
        // same point.
        inputs.camera.transform.set_translation(inputs.camera_position);
        lamp.light_range = 20.0f;
        scene->vehicle_services.settings.infinite_batteries = true;
        add_tiles();
        add_trees();
        // Twenty deposits in a row along x, cycling through kinds 0 to 5. The last, i = 19, lies
        // at x = 190 with kind 1 and a count of 105.
        for (std::uint32_t i = 0; i < 20; ++i)
            scene->minerals.add_rock(placed_at(10.0 * i, 0.0, 50.0), static_cast<std::int32_t>(i % 6)).count =
                10 + 5 * i;
        // The row runs from x = -300 to x = 270 at z = 200, so the farthest vehicle origin is
        // about 361 m from the camera and inside the 750 m within which components are requested.
        for (std::uint32_t v = 0; v < vehicle_count; ++v)
            add_vehicle(placed_at(30.0 * v - 300.0, 0.0, 200.0));
    }

    // The handles cleared here hold the address of the member geometry, which is not a heap object
    // that an owner could release. They have to be emptied before the tiles, vehicles and trees
    // that contain them are destroyed. A new handle pointed at geometry needs a matching clear
    // here.
    ~rows_world()
    {
        // Goes over all cells of the tile, including those that add_tiles left without geometry.
        for (c_pseudo_data_tile& tile : tiles)
            for (c_sea_floor_cell& cell : tile.data->cells)
                cell.render_geometry.clear();
        for (vx_owned_ptr<vehicle_local_entry>& entry : scene->vehicles.entries)
            for (vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
            {
                for (c_vehicle_render_chunk& chunk : body->block_chunks.map.chunks)
                    for (c_vehicle_render_chunk_item& piece : chunk.items)
                        for (c_resource_handle& h : piece.geometry)
                            h.clear();
                body->trail.geometry.handle.clear();
            }
        scene->vehicles.entries.destroy();
        // Uses the same visible list through which add_trees set the buffers. A group that had
        // dropped out of the list in between would keep its pointer, so the visible groups must
        // not be updated with a shorter range before this.
        for (tree_group* group : scene->trees.visible_groups())
        {
            group->standing.buffer.clear();
            group->burnt.buffer.clear();
        }
        scene->trees.release_render_lists(nullptr);
        scene->trees.destroy();
    }

    void add_tiles()
    {
        // Left empty, so the sea floor heights are built without any island.
        const vx_ring_array<island_floor_entry> no_islands;
        for (std::int32_t t = 0; t < tile_count; ++t)
        {
            c_pseudo_data_tile& tile = tiles[t];
            tile.state = 1;
            tile.data = vx_make_owned<c_simulating_tile>(tile.x, tile.z);
            c_scene_tile_definition& content = tile.data->definition;
            for (std::uint32_t i = 0; i < meshes_per_tile; ++i)
            {
                auto& mesh = content.meshes.emplace_back(vx_make_owned<c_scene_object_static_mesh>());
                mesh->mesh = static_mesh;
                // Meshes stand 20 m apart from the tile's origin: in tile (1, 0) they run from x =
                // 1000 to x = 1580.
                mesh->transform = placed_at(tile.x * 1000.0 + 20.0 * i, 2.0, tile.z * 1000.0);
            }
            for (std::uint32_t i = 0; i < omni_per_tile; ++i)
            {
                auto& light = content.lights_omni.emplace_back(vx_make_owned<c_scene_object_light_omni>());
                light->color = {1.0f, 0.8f, 0.6f};
                light->radius = 10.0f;
                light->transform = placed_at(tile.x * 1000.0 + 30.0 * i, 4.0, tile.z * 1000.0 + 5.0);
            }
            for (std::uint32_t i = 0; i < 4; ++i)
            {
                // Only the range and the length are set; these lights keep the transform they were
                // constructed with.
                content.lights_spot.emplace_back(vx_make_owned<c_scene_object_light_spot>())->range = 20.0f;
                content.lights_tube.emplace_back(vx_make_owned<c_scene_object_light_tube>())->length = 2.0f;
            }
            // The four cells form a 2 by 2 block, with cell coordinates stepping by 4 per tile. In
            // tile (-1, 0), c = 3 gives cell (-3, 1).
            for (std::int32_t c = 0; c < 4; ++c)
            {
                c_sea_floor_cell& cell = tile.data->cells[static_cast<std::size_t>(c)];
                cell.build_heights(4 * tile.x + c % 2, 4 * tile.z + c / 2, no_islands);
                cell.render_geometry.object = &geometry;
            }
        }
    }

    void add_trees()
    {
        c_tree_manager& trees = scene->trees;
        // Forty spots in 5 rows of 8, 500 m apart, with 20 trees each at 1 m steps, 800 trees in
        // all. g = 39 starts at x = 1500, z = 1000.
        for (std::uint32_t g = 0; g < tree_groups; ++g)
            for (std::uint32_t t = 0; t < 20; ++t)
                (void)trees.add_tree({500.0 * (g % 8) - 2000.0 + t, 0.0, 500.0 * (g / 8) - 1000.0}, 1.0f);
        trees.fit_tree_states();
        // The range is far beyond the farthest spot, about 2236 m out, so that distance leaves no
        // group off the visible list walked below.
        trees.update_visible_groups(nullptr, {0.0, 0.0, 0.0}, 100000.0);
        for (tree_group* group : trees.visible_groups())
        {
            group->standing.buffer.object = &geometry;
            group->burnt.buffer.object = &geometry;
            // No tree here has burnt, so the count is set by hand to give the burnt buffer
            // something to draw.
            group->burnt.count = 2;
        }
    }

    // Needs the lamp, whose address each light keeps, and appends one ready vehicle whose bodies
    // all share the given place.
    void add_vehicle(const vx_mat4d& transform)
    {
        vx_owned_ptr<vehicle_local_entry>& entry =
            scene->vehicles.entries.push_back(vx_make_owned<vehicle_local_entry>());
        entry->state = vehicle_state_ready;
        entry->is_render_vehicle = 1;
        entry->vehicle = vx_make_owned<c_scene_vehicle>(transform);
        for (std::uint32_t b = 0; b < bodies_per_vehicle; ++b)
        {
            c_scene_vehicle_body& body = entry->vehicle->add_body(static_cast<std::int32_t>(b + 1));
            body.vehicle = entry->vehicle.get();
            body.voxel_bounds = {{-2.0, -1.0, -2.0}, {2.0, 1.0, 2.0}};
            // Chunk keys step by 16 while the bounds step by 4: c = 3 has key 48 and spans x = 12
            // to 16. Only the first chunk gets glass in geometry[1]; in the others that handle
            // stays null.
            for (std::int32_t c = 0; c < 4; ++c)
            {
                c_vehicle_render_chunk_item& piece =
                    body.block_chunks.map.find_or_add({16 * c, 0, 0}).add_item();
                piece.geometry[0].object = &geometry;
                piece.geometry[1].object = c == 0 ? &geometry : nullptr;
                piece.bounds = {{4.0 * c, 0.0, 0.0}, {4.0 * c + 4.0, 1.0, 4.0}};
            }
            wake_trail_size(body.trail, 500, 10.0f);
            body.trail.geometry.handle.object = &geometry;
            // The light is filled in before the move into the component list, since the local
            // pointer is empty afterwards.
            auto light = vx_make_owned<c_scene_vehicle_component_light>();
            light->definition = &lamp;
            light->body = &body;
            light->is_on = true;
            body.components.push_back(std::move(light));
        }
    }

    // Declared first and so destroyed last, after everything that refers to it.
    c_resource_object_geometry geometry;
    c_resource_handle handle;
    vx_shared_ptr<c_resource_mesh> static_mesh;
    c_component_definition lamp;
    c_game_render_assets assets;
    render_collect_inputs inputs;
    bench_drawing drawing;
    // One pair of tile coordinates, x then z, for each of the tile_count tiles. A larger
    // tile_count needs more pairs here.
    c_pseudo_data_tile tiles[tile_count] = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}};
    // Declared last and so destroyed first, while the lamp and the geometry its objects point at
    // still exist.
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
};

void collect_world_rows(benchmark::State& state)
{
    rows_world world;
    auto queue = std::make_unique<c_render_queue>();
    std::uint64_t allocations = 0;
    std::uint64_t entries = 0;
    for (auto _ : state)
    {
        queue->reset();
        queue->view_flags = view_flag_world | view_flag_vehicles;
        render_collect_context ctx(world.inputs, *world.scene, *queue);
        // These three set up what the rows read from the context and the queue, so they come
        // first. They are timed but kept out of the allocation count.
        render_collect_frame_values(ctx);
        render_collect_frame_parameters(ctx);
        collect_clip_planes(ctx);
        const std::uint64_t before = bench_allocation_count();
        for (c_pseudo_data_tile& tile : world.tiles)
            collect_tile(ctx, tile);
        collect_tree_groups(ctx);
        collect_single_trees(ctx);
        collect_deposits(ctx);
        collect_vehicles(ctx, world.drawing);
        allocations += bench_allocation_count() - before;
        for (const std::uint32_t n : queue->list_sizes())
            entries += n;
    }
    // Unlike a last-frame size, both values below are averages over the run. The growth of the
    // queue's lists in the first frames is therefore spread thinner the more iterations there are.
    const double frames = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["entries"] = static_cast<double>(entries) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    // Seconds per frame as a share of the 16.7 ms frame, in percent.
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(collect_world_rows)->Unit(benchmark::kMicrosecond);

} // namespace
