// The water step of one body: simulate_water on the worker (buoyancy and hull walks with the
// depth limits of the body's size, the flow through one sea opening), and prepare_tick plus
// apply_forces on the update thread, for hollow box hulls of about 100, 500 and 2,000 blocks
// half under water, moving and turning.
// Counters: blocks (shell voxels), forces (records a tick), budget_percent (the time as a share
// of a 16.7 ms tick).
// BM_CompartmentLatticeLevels: the per-compartment part of the task for a lattice of 27,000
// one-cell compartments (each with its six wall pieces, so the records lie apart as a rebuilt
// body's do) on a turning, moving body: the heights and weights, then the levels the snapshot
// takes. Counter per_compartment_ns.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/tests/hull_water_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr double water_tick_budget_ns = 16.7e6;

struct water_hull
{
    vx_vec3i size;
    std::uint32_t blocks;
};

// 4 x 4 x 8, 8 x 8 x 16 and 16 x 12 x 32 cells: 104, 504 and 1,944 shell blocks.
water_hull hull_of(std::int64_t index)
{
    const water_hull hulls[] = {{{4, 4, 8}, 104}, {{8, 8, 16}, 504}, {{16, 12, 32}, 1944}};
    return hulls[index];
}

struct water_rig
{
    explicit water_rig(const water_hull& hull)
        : object(vx_vec3d(0.0, 0.0, 0.0), vx_vec3(1, 1, 1), 4000.0f, 0, 0, false, false)
    {
        const vx_vec3i hi = hull.size - vx_vec3i(1, 1, 1);
        fill_box_hull(set, {0, 0, 0}, hi, hull.blocks);
        c_vehicle_compartment& room = add_box_compartment(set, {1, 1, 1}, hi - vx_vec3i(1, 1, 1));
        room.contents.vol_total = room.volume * 0.3f;
        room.contents.volumes.at(6) = room.contents.vol_total;
        room.fill = 0.3f;
        add_opening(set, rects, &room, nullptr, 1, 1,
                    {vx_vec3(0.25f, 0.0f, 0.25f), vx_vec3(0.5f, 0.0f, 0.25f), vx_vec3(0.25f, 0.0f, 0.5f),
                     vx_vec3(0.5f, 0.0f, 0.5f)});
        centre = vx_vec3(static_cast<float>(hi.x) * 0.125f, static_cast<float>(hi.y) * 0.125f,
                         static_cast<float>(hi.z) * 0.125f);
        bounds = vx_aabbd(vx_vec3d(-0.125, -0.125, -0.125),
                          vx_vec3d(hi.x * 0.25 + 0.125, hi.y * 0.25 + 0.125, hi.z * 0.25 + 0.125));
        // Half under water, moving forward and rolling a little.
        object.transform.set_rotation_z(0.05);
        object.transform.set_translation({0.0, 0.0, 0.0});
        object.linear_velocity = vx_vec3(0.5f, -0.3f, 3.0f);
        object.angular_velocity = vx_vec3(0.05f, 0.0f, 0.02f);
    }

    compartment_water_prepare prepare() const
    {
        compartment_water_prepare in;
        in.physics_object = const_cast<vx_physics_scene_object_box*>(&object);
        in.world_transform = vx_mat4d::product(object.transform, hull_world_transform(vx_vec3d(), centre));
        in.local_bounds = bounds;
        in.mass_centre_offset = centre;
        return in;
    }

    c_vehicle_compartment_set set;
    std::vector<std::unique_ptr<c_vehicle_opening_rect>> rects;
    vx_physics_scene_object_box object;
    vx_vec3 centre;
    vx_aabbd bounds;
};

void BM_SimulateWater(benchmark::State& state)
{
    const water_hull hull = hull_of(state.range(0));
    water_rig rig(hull);
    double total_ns = 0.0;
    std::uint32_t forces = 0;
    for (auto _ : state)
    {
        rig.set.prepare_tick(rig.prepare());
        const auto start = std::chrono::steady_clock::now();
        rig.set.simulate_water(nullptr);
        const auto end = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(end - start).count();
        total_ns += ns;
        forces = rig.set.force_list.size();
        state.SetIterationTime(ns * 1e-9);
        // Keep the compartment from filling up over the run.
        rig.set.compartments.at(0)->contents.vol_total = rig.set.compartments.at(0)->volume * 0.3f;
        rig.set.compartments.at(0)->fill = 0.3f;
    }
    state.counters["blocks"] = hull.blocks;
    state.counters["forces"] = forces;
    state.counters["budget_percent"] =
        total_ns / static_cast<double>(state.iterations()) / water_tick_budget_ns * 100.0;
}
BENCHMARK(BM_SimulateWater)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PrepareAndApply(benchmark::State& state)
{
    const water_hull hull = hull_of(state.range(0));
    water_rig rig(hull);
    vx_physics_scene scene;
    double total_ns = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        rig.set.prepare_tick(rig.prepare());
        const auto prepared = std::chrono::steady_clock::now();
        rig.set.simulate_water(nullptr);
        const auto simulated = std::chrono::steady_clock::now();
        rig.set.apply_forces(scene, &rig.object, false, true);
        const auto end = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(prepared - start).count() +
                          std::chrono::duration<double, std::nano>(end - simulated).count();
        total_ns += ns;
        state.SetIterationTime(ns * 1e-9);
        // The loose object has no body: the commands do nothing.
        scene.execute_events();
        rig.object.linear_damping = 0.0f;
    }
    state.counters["blocks"] = hull.blocks;
    state.counters["budget_percent"] =
        total_ns / static_cast<double>(state.iterations()) / water_tick_budget_ns * 100.0;
}
BENCHMARK(BM_PrepareAndApply)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CompartmentLatticeLevels(benchmark::State& state)
{
    c_vehicle_compartment_set set;
    constexpr std::int32_t side = 30;
    for (std::int32_t x = 0; x < side; ++x)
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t z = 0; z < side; ++z)
            {
                const vx_vec3i cell(x * 2 - side, y * 2 - side, z * 2 - side);
                c_vehicle_compartment& room = add_box_compartment(set, cell, cell);
                for (std::int32_t entry = 0; entry < 6; ++entry)
                    room.add_face_piece(cell, entry);
            }
    compartment_water_prepare in;
    in.local_bounds = vx_aabbd(vx_vec3d(-8.0, -8.0, -8.0), vx_vec3d(8.0, 8.0, 8.0));
    double total_ns = 0.0;
    std::uint32_t tick = 0;
    for (auto _ : state)
    {
        in.world_transform.set_rotation_z(0.01 * static_cast<double>(tick % 100));
        in.world_transform.set_translation({0.1 * tick, 2.0, 0.0});
        in.tick_count = tick++;
        set.prepare_tick(in);
        const auto start = std::chrono::steady_clock::now();
        set.simulate_water(nullptr);
        set.prepare_snapshot_levels();
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        total_ns += ns;
        state.SetIterationTime(ns * 1e-9);
    }
    state.counters["compartments"] = static_cast<double>(set.compartments.size());
    state.counters["per_compartment_ns"] =
        total_ns / static_cast<double>(state.iterations()) / static_cast<double>(set.compartments.size());
}
BENCHMARK(BM_CompartmentLatticeLevels)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
