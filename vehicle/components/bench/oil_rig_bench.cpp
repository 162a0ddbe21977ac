// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// Oil rigs for one tick.
//
// BM_OilRigTick: simulate_tick of 50 derricks of seven parts each (slider, grabber, rack, driver,
// swivel, well head and connector, each on its own static body of a real physics scene), among 200
// drill-rod strings: one held by each derrick's slider, grabber and driver, one in each rack, and
// 100 lying elsewhere. The strings are found by a plain pass over the list (the world's grid is
// above this layer). budget_percent is the time as a share of a 16.7 ms tick (the goal is at most
// 1); allocs_per_tick the heap allocations of one tick in steady state, the physics commands
// executed included (the goal is none).

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/vehicle_world_layers.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

namespace
{

// Rigs reach the drill-rod strings through the tick context: its world layers hand out the string
// list, and the list answers searches near a point. Setup places the strings and seven rigs per
// derrick, each rig with a body of its own, and runs the scene's events. A tick goes over all rigs
// with one shared context, swapping in each rig's body, and then executes the physics events. Some
// untimed ticks come first to reach a steady state. At the end the rigs let go of their physics
// while the scene is still alive.
constexpr double rig_tick_budget_ns = 16.7e6;
constexpr int bench_derrick_count = 50;
constexpr int bench_loose_strings = 100;
constexpr double derrick_spacing = 40.0;

// Owns the strings and answers searches by testing each of them, so the cost of a search grows
// with the length of the list.
class bench_strings final : public vehicle_drill_rod_strings
{
public:
    void gather(const vx_vec3d& point, double slack, vx_ring_array<vehicle_drill_rod_string*>& out) override
    {
        // Keeps the buffer of the caller's array, so repeated searches can fill it without
        // allocating again.
        out.clear_keeping_storage();
        for (const auto& string : list)
        {
            // A sphere round the middle, not the true distance to the rod, so callers get
            // candidates. For a string with half length 5 and a slack of 0.5, any point within 5.5
            // of the middle matches, even one well off to its side.
            if (string->middle().distance(point) <= string->half_length() + slack)
                out.push_back(string.get());
        }
    }
    [[nodiscard]] std::uint32_t string_count() const override
    {
        return static_cast<std::uint32_t>(list.size());
    }
    [[nodiscard]] vehicle_drill_rod_string* string_at(std::uint32_t i) override { return list.at(i).get(); }
    // Every point gives the same deposit, whose amount is this object's own member. All well heads
    // therefore draw on one shared figure, and the pointer is valid as long as this object lives.
    [[nodiscard]] vehicle_oil_deposit find_oil_deposit(const vx_vec3d&) override { return {&amount, 1.0e9f}; }

    // Held by unique_ptr so that the pointers given out by gather and string_at survive later
    // additions.
    std::vector<std::unique_ptr<vehicle_drill_rod_string>> list;
    float amount = 1.0e9f;
};

// A uniform world: no noise sources are accepted and the temperature is the same everywhere, so
// the only varying thing the rigs can find here is the strings.
class bench_layers final : public vehicle_world_layers
{
public:
    [[nodiscard]] bool accepts_noise_sources() const override { return false; }
    void add_noise_source(const vx_vec3d&, float) override {}
    [[nodiscard]] float temperature_at(const vx_vec3d&) const override { return 20.0f; }
    [[nodiscard]] float source_strength_at(const vx_vec3d&) const override { return 0.0f; }
    [[nodiscard]] vehicle_drill_rod_strings* drill_rod_strings() override { return &strings; }

    bench_strings strings;
};

// The seven kinds share a port layout and differ in the component type and the connector axis.
c_component_definition bench_rig_definition(e_oil_component_type kind, const vx_vec3& axis)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(59);
    builder.logic_node({}, m::input, t::on_off)
        .logic_node({}, m::input, t::on_off)
        .logic_node({}, m::output, t::on_off)
        .logic_node({}, m::output, t::on_off)
        .logic_node({}, m::input, t::number)
        .logic_node({}, m::output, t::number)
        .logic_node({}, m::output, t::number);
    c_component_definition definition = builder.take();
    definition.oil_component_type = static_cast<std::int32_t>(kind);
    definition.connector_axis = axis;
    return definition;
}

// Makes a string of length 10 about the middle; the direction must have length 1 for that to hold.
// A middle at the origin and direction {0, 0, 1} give ends at z -5 and 5. The returned reference
// stays valid when more strings are added.
vehicle_drill_rod_string& bench_string(bench_strings& strings, vx_physics_scene& scene,
                                       const vx_vec3d& middle, const vx_vec3d& direction)
{
    auto& string = *strings.list.emplace_back(std::make_unique<vehicle_drill_rod_string>());
    // Read after the string is added, so ids start at 1 and none is 0.
    string.pseudo_id = static_cast<std::uint32_t>(strings.list.size());
    string.lower_end = middle - direction * 5.0;
    string.upper_end = middle + direction * 5.0;
    string.body = scene.create_box(middle, {0.1f, 0.1f, 5.0f}, 600.0f, 0, 0, false, false);
    vx_mat4d transform;
    // The box is made long in z, so it is turned to bring z onto the string's direction. Strings
    // along z need no turn; the loose ones along x do.
    transform.set_rotation(vx_mat3_rotation_z_to(vx_vec3_from_vec3d(direction)));
    transform.set_translation(middle);
    scene.set_transform(string.body, transform);
    return string;
}

// Pairs a rig with its body for the tick loop and owns neither.
struct bench_rig
{
    c_scene_vehicle_component_oil_rig* rig = nullptr;
    vx_physics_scene_object* body = nullptr;
};

void BM_OilRigTick(benchmark::State& state)
{
    vx_physics_scene scene;
    scene.init_world();
    bench_layers layers;
    // The order matters: definitions and places are read with the same index, so a change here
    // needs the same change there.
    const e_oil_component_type kinds[7] = {e_oil_component_type::slider,   e_oil_component_type::grabber,
                                           e_oil_component_type::storage,  e_oil_component_type::driver,
                                           e_oil_component_type::swivel,   e_oil_component_type::well_head,
                                           e_oil_component_type::connector};
    std::deque<c_component_definition> definitions;
    for (const e_oil_component_type kind : kinds)
    {
        const bool vertical = kind == e_oil_component_type::swivel || kind == e_oil_component_type::well_head;
        definitions.push_back(
            bench_rig_definition(kind, vertical ? vx_vec3{0.0f, 1.0f, 0.0f} : vx_vec3{0.0f, 0.0f, 1.0f}));
    }
    // A deque does not move its elements when it grows at the end, so the rig addresses stored in
    // placed stay valid; a vector would break them.
    std::deque<c_scene_vehicle_component_oil_rig> rigs;
    std::vector<bench_rig> placed;
    for (int d = 0; d < bench_derrick_count; ++d)
    {
        const double x = d * derrick_spacing;
        // The held string along z through the slider, grabber and driver, the racked one beside.
        (void)bench_string(layers.strings, scene, {x, 0.0, 0.0}, {0.0, 0.0, 1.0});
        (void)bench_string(layers.strings, scene, {x + 10.0, 0.0, 0.0}, {0.0, 0.0, 1.0});
        // The held string runs from z -5 to 5, so slider, grabber and driver at -2, 0 and 2 lie on
        // it, and the connector at 5.1 sits just past its end. The rack shares the second string's
        // middle, and swivel and well head stand 20 to the side, the latter 8 lower.
        const vx_vec3d places[7] = {{x, 0.0, -2.0}, {x, 0.0, 0.0},        {x + 10.0, 0.0, 0.0},
                                    {x, 0.0, 2.0},  {x + 20.0, 0.0, 0.0}, {x + 20.0, -8.0, 0.0},
                                    {x, 0.0, 5.1}};
        for (int k = 0; k < 7; ++k)
        {
            c_scene_vehicle_component_oil_rig& rig = rigs.emplace_back();
            rig.set_definition(&definitions[static_cast<std::size_t>(k)]);
            rig.bind_ports();
            rig.register_ports();
            rig.input_on_off.value = true;
            rig.input_float.value = 0.05f;
            vx_physics_scene_object* body =
                scene.create_box(places[k], {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
            placed.push_back({&rig, body});
        }
    }
    // These lie 300 away in z from the derricks, so they add work to each search without being in
    // reach.
    for (int i = 0; i < bench_loose_strings; ++i)
        (void)bench_string(layers.strings, scene, {i * 7.0, 50.0, 300.0}, {1.0, 0.0, 0.0});
    scene.execute_events();

    c_vehicle_tick_context context;
    context.physics_scene = &scene;
    context.world_layers = &layers;
    // Shared by the warm-up and the measured loop so that both do the same work. The events run
    // after all rigs, so commands from one tick are carried out before the next begins.
    const auto run_tick = [&]
    {
        for (const bench_rig& entry : placed)
        {
            context.body_object = entry.body;
            entry.rig->simulate_tick(context);
        }
        scene.execute_events();
    };
    // Gives the rigs time to take hold of their strings and lets reused buffers grow, so that
    // first-time allocations are not counted.
    for (int warm = 0; warm < 10; ++warm)
        run_tick();
    std::uint64_t ticks = 0;
    std::uint64_t allocated = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        run_tick();
        allocated += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
    }
    // Reported as a check on the run: a figure near zero would mean that the time measured is
    // mostly that of idle rigs.
    std::uint32_t holding = 0;
    for (const bench_rig& entry : placed)
        holding += entry.rig->held != nullptr ? 1u : 0u;
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(ticks));
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / static_cast<double>(ticks) / rig_tick_budget_ns;
    state.counters["rigs_holding"] = holding;
    // Must come before the scene is destroyed; the events that follow carry out what the rigs ask
    // for here.
    for (auto& rig : rigs)
        rig.release_physics(scene);
    scene.execute_events();
}

} // namespace

BENCHMARK(BM_OilRigTick)->Unit(benchmark::kMicrosecond);
