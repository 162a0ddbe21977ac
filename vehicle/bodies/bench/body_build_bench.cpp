// Body build, attach and fire step costs.
//
// BM_BuildOnWorker/N: build a body of N single-voxel blocks on a "vehicle_save" worker (post and
// wait), as the loader does; the body is made afresh outside the timing.
// BM_Attach/N: attach the built body (compound shape, children) and run the queued physics
// commands on the calling thread, as the tick does; release is outside the timing.
// Times are per build, per attach and per step; a tick is 16.7 ms.
// BM_FireStep: one fire step of a body with 1,000 burning cells on a floor they spread over,
// emission included.

#include "definitions/c_component_definition.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

c_component_definition build_block_definition()
{
    c_component_definition definition;
    definition.type = 0;
    c_definition_voxel voxel;
    voxel.flags = 1;
    definition.voxels.push_back(voxel);
    return definition;
}

// N blocks as a box of 10 x 10 x N/100 (a stepped top so the hulls are not one box).
void build_fill(c_scene_vehicle_body& body, c_component_definition& definition, int count)
{
    int placed = 0;
    for (int z = 0; placed < count; ++z)
        for (int y = 0; y < 10 && placed < count; ++y)
            for (int x = 0; x < 10 && placed < count; ++x)
            {
                std::unique_ptr<c_scene_vehicle_component_base> block =
                    create_component(definition, {{x + (z % 3), y, z}, &body}, 0);
                body.add_component(block);
                ++placed;
            }
    body.mass = static_cast<float>(count);
}

class build_task final : public vx_thread_task
{
public:
    ~build_task() override { wait_while_in_flight(); }
    void run() override { body->build(*load, 1); }
    c_scene_vehicle_body* body = nullptr;
    vehicle_body_load_data* load = nullptr;
};

void BM_BuildOnWorker(benchmark::State& state)
{
    c_component_definition definition = build_block_definition();
    vx_worker_thread worker("vehicle_save");
    build_task task;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto body = std::make_unique<c_scene_vehicle_body>();
        auto load = std::make_unique<vehicle_body_load_data>();
        build_fill(*body, definition, static_cast<int>(state.range(0)));
        task.body = body.get();
        task.load = load.get();
        state.ResumeTiming();
        worker.post(&task);
        task.wait();
        state.PauseTiming();
        body.reset();
        load.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildOnWorker)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Attach(benchmark::State& state)
{
    c_component_definition definition = build_block_definition();
    vx_physics_scene scene;
    scene.init_world();
    scene.execute_events();
    c_scene_vehicle_body body;
    build_fill(body, definition, static_cast<int>(state.range(0)));
    vehicle_body_load_data load;
    body.build(load, 1);
    std::int64_t children = 0;
    for (auto _ : state)
    {
        body.attach(nullptr, scene, vx_mat4d(), load, true);
        scene.execute_events();
        state.PauseTiming();
        children = static_cast<vx_physics_scene_object_compound_shape*>(body.physics_object)
                       ->shape->getNumChildShapes();
        body.release(nullptr, scene);
        scene.execute_events();
        state.ResumeTiming();
    }
    state.counters["children"] = static_cast<double>(children);
}
BENCHMARK(BM_Attach)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct burning_body
{
    burning_body()
    {
        up = 0;
        for (std::int32_t k = 0; k < 6; ++k)
        {
            if (voxel_entry_direction(k) == vx_vec3i{0, 1, 0})
            {
                up = k;
            }
        }
        for (std::int32_t x = -20; x < 20; ++x)
        {
            for (std::int32_t z = -20; z < 20; ++z)
            {
                auto node = vx_make_owned<c_vehicle_face_piece_node>();
                node->cell = {x, 0, z};
                node->present = piece_mask_bit(up);
                compartments.face_map.insert(std::move(node), {x, 0, z});
            }
        }
        inputs.compartments = &compartments;
        inputs.physics_object = &object;
    }

    void ignite(c_vehicle_body_fires& fires)
    {
        // 1,000 cells, their timers spread so some reach 300 every step.
        std::uint32_t n = 0;
        for (std::int32_t x = -16; x < 16 && n < 1000; ++x)
        {
            for (std::int32_t z = -16; z < 16 && n < 1000; ++z, ++n)
            {
                fires.ignite_surface(compartments, {x, 0, z}, up);
                fires.active_nodes.back()->timer = n % 300;
            }
        }
    }

    std::int32_t up = 0;
    c_vehicle_compartment_set compartments;
    vx_physics_scene_object object{{0, 0, 0}, 1.0f, 0, 0};
    vehicle_fire_tick_inputs inputs;
};

void BM_FireStep(benchmark::State& state)
{
    burning_body world;
    auto fires = std::make_unique<c_vehicle_body_fires>();
    world.ignite(*fires);
    vx_ring_array<vehicle_fire_partner> partners;
    std::uint32_t steps = 0;
    std::int64_t cells = 0;
    for (auto _ : state)
    {
        fires->tick(world.inputs, partners);
        if (++steps == 300)
        {
            state.PauseTiming();
            cells = fires->outer_map.cell_count();
            fires = std::make_unique<c_vehicle_body_fires>();
            world.ignite(*fires);
            steps = 0;
            state.ResumeTiming();
        }
    }
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_FireStep)->Unit(benchmark::kMicrosecond);

} // namespace
