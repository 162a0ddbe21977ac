#include "world/scene/c_vehicle_local_container.h"

#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/bodies/vehicle_body_fire_map_steps.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/vehicle_apart_pass_tally.h"
#include "world/scene/vehicle_turn_prefetch.h"

#include <atomic>

bool c_vehicle_local_container::may_pass_apart(std::uint32_t& one_by_one_ticks, vx_worker_pool* pool)
{
    if (one_by_one_ticks > 0)
    {
        --one_by_one_ticks;
        return false;
    }
    return pool != nullptr && parts_stepping.size() >= vehicle_network_steps::least_spread &&
           network_steps.any_apart();
}

bool c_vehicle_local_container::simulate_side_by_side(vx_worker_pool* pool)
{
    if (!may_pass_apart(simulate_one_by_one_ticks, pool))
        return false;
    const vehicle_turn_prefetch ahead(parts_stepping);
    for (std::uint32_t i = 0; i < parts_stepping.size(); ++i)
    {
        ahead.bodies_ahead_of(i,
                              [](const c_scene_vehicle_body& body) { __builtin_prefetch(&body.tick_lists); });
        if (!parts_stepping[i]->simulates_apart())
            return false;
    }
    return true;
}

void c_vehicle_local_container::simulate_parts(const vehicle_body_tick_args& component_args,
                                               vx_physics_scene* physics, vx_worker_pool* pool)
{
    if (!simulate_side_by_side(pool))
    {
        for (c_scene_vehicle* vehicle : parts_stepping)
        {
            for (std::uint32_t b = 0; b < vehicle->body_count(); ++b)
            {
                vehicle->simulate_components(b, component_args);
                vehicle->tick_after_components(b);
            }
        }
        return;
    }
    // Vehicles stepping their networks apart reach no other vehicle through their parts: they
    // simulate side by side, each starting from the random numbers the pass starts from.
    ++simulate_passes_side_by_side;
    const std::uint32_t random_start =
        run_apart(component_args, pool,
                  [&](c_scene_vehicle& vehicle, std::uint32_t start)
                  { vehicle.simulate_components_recorded(component_args, start); });
    // In vehicle order: the others simulate here at their turn, and each record is handed on.
    vehicle_apart_pass_tally tally(random_start);
    const vehicle_turn_prefetch ahead(parts_stepping);
    for (std::uint32_t i = 0; i < parts_stepping.size(); ++i)
    {
        ahead.records_ahead_of(i);
        c_scene_vehicle& vehicle = *parts_stepping[i];
        if (!network_steps.apart(i))
            vehicle.simulate_components_recorded(component_args, random_state());
        tally.hand_on(vehicle, network_steps.apart(i), physics);
    }
    if (tally.met_order_dependence())
        simulate_one_by_one_ticks = simulate_one_by_one_after;
}

bool c_vehicle_local_container::tick_bodies_side_by_side(const vehicle_body_tick_args& args,
                                                         vx_worker_pool* pool)
{
    if (!may_pass_apart(bodies_one_by_one_ticks, pool))
        return false;
    // Each vehicle is asked on the pool; those with a water task still out are noted for the
    // tick thread to wait for.
    std::atomic<bool> apart = true;
    water_tasks_out.assign(parts_stepping.size(), 0);
    auto ask = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end && apart.load(std::memory_order_relaxed); ++i)
        {
            if (!parts_stepping[i]->ticks_bodies_apart(args))
                apart.store(false, std::memory_order_relaxed);
            water_tasks_out[i] = parts_stepping[i]->water_tasks_out() ? 1 : 0;
        }
    };
    constexpr std::uint32_t vehicles_a_range = 32;
    simulate_split.run(pool, static_cast<std::uint32_t>(parts_stepping.size()), vehicles_a_range, ask);
    return apart.load();
}

std::optional<std::uint32_t>
c_vehicle_local_container::tick_bodies_apart(const vehicle_update_context& context, vx_worker_pool* pool)
{
    // Flames drawn from the bodies' fires are the particle manager's: they stay one after the other.
    const vehicle_body_tick_args args = bodies_tick_args(context);
    if (context.fire_effects != nullptr || !tick_bodies_side_by_side(args, pool))
        return std::nullopt;
    ++tick_bodies_passes_side_by_side;
    // The water tasks are waited for here, so that no thread of the pool waits on one queued
    // behind it; those still queued are first run here from the back of the queue.
    if (pool != nullptr)
    {
        while (pool->run_queued_here())
            ++water_tasks_run_here;
    }
    for (std::uint32_t i = 0; i < parts_stepping.size(); ++i)
    {
        if (water_tasks_out[i] != 0)
            parts_stepping[i]->wait_water_tasks();
    }
    // A vehicle apart also pushes its wires' outputs: they reach only its own parts' inputs, which
    // nothing reads before the next tick's parts.
    return run_apart(args, pool,
                     [&](c_scene_vehicle& vehicle, std::uint32_t start)
                     {
                         tick_bodies_of(vehicle, context, start);
                         vehicle.propagate_logic_links();
                     });
}

template <typename Call>
std::uint32_t c_vehicle_local_container::run_apart(const vehicle_body_tick_args& args, vx_worker_pool* pool,
                                                   Call call)
{
    const std::uint32_t random_start = random_state();
    if (args.component_context.world_layers != nullptr)
        args.component_context.world_layers->prepare_concurrent_reads();
    constexpr std::uint32_t vehicles_a_range = 8;
    auto run = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
        {
            if (network_steps.apart(i))
                call(*parts_stepping[i], random_start);
        }
    };
    simulate_split.run(pool, static_cast<std::uint32_t>(parts_stepping.size()), vehicles_a_range, run);
    return random_start;
}

vehicle_body_tick_args c_vehicle_local_container::bodies_tick_args(const vehicle_update_context& context)
{
    vehicle_body_tick_args args = context.body_args;
    args.physics_scene = context.physics;
    args.strip_hits = &strip_hits;
    return args;
}

void c_vehicle_local_container::tick_bodies_of(c_scene_vehicle& vehicle,
                                               const vehicle_update_context& context,
                                               std::optional<std::uint32_t> recorded_from)
{
    vehicle_body_tick_args args = bodies_tick_args(context);
    vehicle_body_fire_map_steps fire_steps(vehicle.vehicle_id, context.vehicle_damage, context.fire_requests,
                                           context.fire_effects);
    args.fires = &fire_steps;
    if (recorded_from)
        vehicle.tick_bodies_recorded(args, *recorded_from);
    else
        vehicle.tick_bodies(args);
}
