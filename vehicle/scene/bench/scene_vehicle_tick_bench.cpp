// Floating hulls of our own on the still sea, ticked through the vehicle tick with the water
// tasks on a real "vehicle_tick" pool of 1 to 6 threads: 120 ticks to settle, then the measured
// ticks. The fleet is
// the closed box hull and the raft of the floating fixtures (taking turns), or generated closed box
// hulls of 104 or 492 blocks, each one air compartment, floating at a third of their height.
// Counters, each as a share of a 16.7 ms tick: logic_percent (the update thread's busy time:
// posts, body steps, forces, without the waits), blocked_percent (the update thread waiting for
// "vehicle_tick"), worker_percent (the tasks run alone, post then wait, in a separate pass) and
// physics_percent (the physics step); blocks is the blocks per vehicle, draught_m the mean depth
// of the hulls' bottoms below the sea at the end, bytes_per_block the growth of the process's
// resident memory while the fleet was loaded and built, per block.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_worker_pool.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

constexpr double tick_budget_ns = 16.7e6;

class quiet_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "bench"; }
};

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

c_component_definition_library& definitions()
{
    static vx_fair_mutex lock;
    static c_sound_bank bank;
    static quiet_log log;
    static std::unique_ptr<c_component_definition_library> library = []
    {
        auto made = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(lock, vx_string(rom.c_str()));
        const std::string fixtures = std::string(MV_SOURCE_DIR) + "/vehicle/file/tests/fixtures/floating/";
        for (const std::string& folder : {rom, fixtures + "definitions/"})
            made->load_all(lock, nullptr, {}, bank, &log, vx_string(folder.c_str()));
        return made;
    }();
    return *library;
}

// One hull of the fleet: its vehicle file, the mass that floats it at its draught (metres).
struct fleet_hull
{
    std::string text;
    float mass = 0.0f;
    double draught = 0.0;
};

std::string vehicle_file(const std::vector<vx_vec3i>& cells)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vehicle data_version=\"3\" "
                       "bodies_id=\"1\">\n<authors/>\n<bodies>\n<body unique_id=\"1\">\n<components>\n";
    for (const vx_vec3i& c : cells)
    {
        text += "<c d=\"01_block\"><o r=\"1,0,0,0,1,0,0,0,1\"><vp x=\"" + std::to_string(c.x) + "\" y=\"" +
                std::to_string(c.y) + "\" z=\"" + std::to_string(c.z) + "\"/></o></c>\n";
    }
    return text + "</components>\n</body>\n</bodies>\n</vehicle>\n";
}

// A closed box hull of plain blocks, `size` cells outside, one air compartment inside; it floats
// at a third of its height (the sea holds 100 kg per m^3 under the divisor of a light hull).
fleet_hull generated_hull(const vx_vec3i& size)
{
    std::vector<vx_vec3i> cells;
    for (std::int32_t x = 0; x < size.x; ++x)
        for (std::int32_t y = 0; y < size.y; ++y)
            for (std::int32_t z = 0; z < size.z; ++z)
                if (x == 0 || y == 0 || z == 0 || x == size.x - 1 || y == size.y - 1 || z == size.z - 1)
                    cells.emplace_back(x, y, z);
    fleet_hull hull;
    hull.text = vehicle_file(cells);
    hull.draught = static_cast<double>(size.y) * 0.25 / 3.0;
    hull.mass = static_cast<float>(size.x * 0.25 * size.z * 0.25 * hull.draught * 100.0);
    return hull;
}

// Kind 0: the fixture box hull and raft (1,520 and 1,152 blocks); 1: 4 x 4 x 8 cells (104
// blocks); 2: 8 x 8 x 15 cells (492 blocks).
std::vector<fleet_hull> fleet_of(std::int64_t kind)
{
    if (kind == 1)
        return {generated_hull({4, 4, 8})};
    if (kind == 2)
        return {generated_hull({8, 8, 15})};
    const std::string folder = std::string(MV_SOURCE_DIR) + "/vehicle/file/tests/fixtures/floating/";
    return {{read_file(folder + "box_hull.xml"), 900.0f, 0.25},
            {read_file(folder + "raft.xml"), 1000.0f, 10.0 / 36.0}};
}

// The process's resident memory in bytes (0 when it cannot be read).
double resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0;
    double resident = 0.0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point start)
{
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now() - start).count());
}

void BM_FloatingVehiclesTick(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const std::vector<fleet_hull> fleet = fleet_of(state.range(1));
    vx_physics_scene scene;
    scene.init_world();
    vx_worker_pool worker{"vehicle_tick", static_cast<std::uint32_t>(state.range(2))};
    std::vector<std::unique_ptr<c_scene_vehicle>> vehicles;
    quiet_log log;
    const double resident_before = resident_bytes();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const fleet_hull& hull = fleet[i % fleet.size()];
        const std::string& text = hull.text;
        auto& vehicle = *vehicles.emplace_back(std::make_unique<c_scene_vehicle>(vx_mat4d()));
        const vx_serialise_context context(&definitions(), nullptr, 1);
        vx_archive archive(e_archive_mode::xml, false);
        (void)archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        serialise_child_vehicle(context, archive, archive.root(), vehicle, &log);
        c_scene_vehicle_body& body = *vehicle.bodies.at(0);
        body.build_door_openings(i + 1);
        c_vehicle_block_shape_set shapes;
        body.rebuild_compartments(shapes, i + 1, &log);
        body.compute_voxel_bounds(body.voxel_bounds);
        body.centre_of_mass = vx_vec3_from_vec3d((body.voxel_bounds.min + body.voxel_bounds.max) * 0.5);
        const vx_vec3d half = (body.voxel_bounds.max - body.voxel_bounds.min) * 0.5;
        // Clear of the scene's static unit box at the origin.
        const double x = static_cast<double>(i % 20 + 1) * 20.0;
        const double z = static_cast<double>(i / 20) * 20.0;
        body.physics_object = scene.create_box(vx_vec3d(x, half.y - hull.draught, z),
                                               vx_vec3_from_vec3d(half), hull.mass, 0, 0, false, true);
        vehicle.vehicle_id = i + 1;
    }
    const double resident_after = resident_bytes();
    double logic_ns = 0.0;
    double blocked_ns = 0.0;
    double physics_ns = 0.0;
    std::uint64_t ticks = 0;
    const auto tick = [&](bool measure)
    {
        const clock_type::time_point post = clock_type::now();
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->post_body_tick_tasks(worker);
        double waited = 0.0;
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
        {
            ++vehicle->tick_count;
            const clock_type::time_point wait = clock_type::now();
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle->bodies)
                body->wait_tick_task();
            waited += since(wait);
            vehicle_body_tick_args args;
            args.physics_scene = &scene;
            vehicle->tick_bodies(args);
        }
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->apply_body_tick_results(scene, true);
        const double total = since(post);
        const clock_type::time_point physics = clock_type::now();
        scene.tick_synchronous(nullptr, 60, true);
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->update_from_physics();
        if (measure)
        {
            physics_ns += since(physics);
            logic_ns += total - waited;
            blocked_ns += waited;
            ++ticks;
        }
    };
    for (int settle = 0; settle < 120; ++settle)
        tick(false);
    for (auto _ : state)
        tick(true);
    // The worker alone: every task posted, then waited for at once.
    double worker_ns = 0.0;
    for (int pass = 0; pass < 60; ++pass)
    {
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->post_body_tick_tasks(worker);
        const clock_type::time_point start = clock_type::now();
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle->bodies)
                body->wait_tick_task();
        worker_ns += since(start);
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->apply_body_tick_results(scene, true);
    }
    const double per_tick = 100.0 / tick_budget_ns / static_cast<double>(ticks == 0 ? 1 : ticks);
    state.counters["logic_percent"] = logic_ns * per_tick;
    state.counters["blocked_percent"] = blocked_ns * per_tick;
    state.counters["physics_percent"] = physics_ns * per_tick;
    state.counters["worker_percent"] = worker_ns * 100.0 / tick_budget_ns / 60.0;
    // How deep the hulls float after the run: the bottom of each box below the sea, mean.
    double draught = 0.0;
    for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
    {
        const c_scene_vehicle_body& body = *vehicle->bodies.at(0);
        const double half = (body.voxel_bounds.max.y - body.voxel_bounds.min.y) * 0.5;
        draught += half - body.physics_object->transform.translation().y;
    }
    state.counters["draught_m"] = draught / static_cast<double>(count == 0 ? 1 : count);
    std::size_t blocks = 0;
    for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
        blocks += vehicle->bodies.at(0)->components.size();
    state.counters["blocks"] = static_cast<double>(blocks) / static_cast<double>(count == 0 ? 1 : count);
    state.counters["bytes_per_block"] =
        (resident_after - resident_before) / static_cast<double>(blocks == 0 ? 1 : blocks);
    for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
    {
        vehicle->wait_body_tasks();
        vehicle->bodies.at(0)->physics_object = nullptr;
    }
}

// Arguments: vehicles, hull kind (fleet_of), threads of the pool.
BENCHMARK(BM_FloatingVehiclesTick)
    ->ArgsProduct({{50, 200}, {0, 1, 2}, {1, 2, 4, 6}})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

} // namespace
