// Cost of running a tick's queued commands: 1,000 walkers of three bodies and a ground sensor
// each, with the nine commands a walker queues each tick (turn limits, spins, leg rolls, wakes,
// its sensor moved). Case 0 runs the queue in order; case 1 shares long runs of one-object
// commands out on the scene's physics threads. Each tick's commands follow a step.

#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_event_queue.h"
#include "engine/physics/vx_physics_scene.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace
{

constexpr int walkers = 1000;

struct walker_bodies
{
    vx_physics_scene_object* body = nullptr;
    vx_physics_scene_object* legs[2] = {nullptr, nullptr};
    vx_physics_ghost_object* sensor = nullptr;
    vx_vec3d at;
};

template <typename event_type, typename... args_type>
void queue(vx_physics_event_queue& commands, args_type&&... args)
{
    commands.push_event(vx_make_owned<event_type>(std::forward<args_type>(args)...));
}

void queue_walker(vx_physics_event_queue& commands, const walker_bodies& w, float turn)
{
    using scene = vx_physics_scene;
    queue<scene::event_set_angular_factor_axes>(commands, w.body, vx_vec3{turn, 1.0f, turn});
    for (vx_physics_scene_object* leg : w.legs)
    {
        queue<scene::event_set_angular_factor>(commands, leg, 1.0f);
        queue<scene::event_set_angular_velocity>(commands, leg, vx_vec3{turn, 0.0f, -turn});
        queue<scene::event_set_activate>(commands, leg);
    }
    queue<scene::event_set_angular_velocity>(commands, w.body, vx_vec3{0.0f, turn, 0.0f});
    vx_mat4d at;
    at.set_translation(w.at + vx_vec3d{0.0, static_cast<double>(turn), 0.0});
    queue<scene::event_set_transform_ghost>(commands, w.sensor, at);
}

void walker_commands(benchmark::State& state)
{
    const bool shared = state.range(0) != 0;
    vx_physics_scene scene;
    scene.init_world();
    std::vector<walker_bodies> bodies(walkers);
    for (int i = 0; i < walkers; ++i)
    {
        const vx_vec3d at{(i % 40) * 4.0, 2.0, (i / 40) * 4.0};
        walker_bodies& w = bodies[static_cast<std::size_t>(i)];
        w.at = at;
        w.body = scene.create_sphere(at, 0.4f, 20.0f, 1, -1, false);
        w.legs[0] = scene.create_sphere(at + vx_vec3d{0.3, -0.4, 0.0}, 0.2f, 2.0f, 1, -1, false);
        w.legs[1] = scene.create_sphere(at + vx_vec3d{-0.3, -0.4, 0.0}, 0.2f, 2.0f, 1, -1, false);
        w.sensor = scene.create_ghost(vx_make_owned<btSphereShape>(0.3), 2, -1);
    }
    scene.execute_events();
    vx_worker_pool* pool = shared ? scene.idle_threads() : nullptr;
    vx_physics_event_queue commands;
    std::uint64_t ran_shared = 0;
    float turn = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A step first, as in a tick: the bodies come from the physics threads' caches.
        scene.tick_synchronous(nullptr, 60, true);
        turn += 0.01f;
        for (const walker_bodies& w : bodies)
            queue_walker(commands, w, turn);
        state.ResumeTiming();
        commands.execute_events(scene, pool);
        ran_shared += commands.last_shared();
    }
    state.counters["shared_per_tick"] =
        static_cast<double>(ran_shared) / static_cast<double>(state.iterations());
}

BENCHMARK(walker_commands)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
