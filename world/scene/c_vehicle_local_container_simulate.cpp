#include "world/scene/c_vehicle_local_container.h"

#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/scene/c_scene_vehicle.h"

bool c_vehicle_local_container::simulate_side_by_side(vx_worker_pool* pool)
{
    if (simulate_one_by_one_ticks > 0)
    {
        --simulate_one_by_one_ticks;
        return false;
    }
    if (pool == nullptr || parts_stepping.size() < vehicle_network_steps::least_spread ||
        !network_steps.any_apart())
        return false;
    for (c_scene_vehicle* vehicle : parts_stepping)
    {
        if (!vehicle->simulates_apart())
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
    const std::uint32_t random_start = random_state();
    if (component_args.component_context.world_layers != nullptr)
        component_args.component_context.world_layers->prepare_concurrent_reads();
    constexpr std::uint32_t vehicles_a_range = 8;
    auto simulate = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
        {
            if (network_steps.apart(i))
                parts_stepping[i]->simulate_components_recorded(component_args, random_start);
        }
    };
    simulate_split.run(pool, static_cast<std::uint32_t>(parts_stepping.size()), vehicles_a_range, simulate);
    // In vehicle order: the others simulate here at their turn, and each record is handed on.
    bool order_dependent = false;
    bool oil_written = false;
    std::uint32_t oil_users = 0;
    std::uint64_t drawn = 0;
    for (std::uint32_t i = 0; i < parts_stepping.size(); ++i)
    {
        c_scene_vehicle& vehicle = *parts_stepping[i];
        if (!network_steps.apart(i))
            vehicle.simulate_components_recorded(component_args, random_state());
        if (physics != nullptr)
            vehicle.simulate_commands.hand_on(*physics);
        const vehicle_simulate_record& record = vehicle.simulate_record;
        order_dependent = order_dependent || record.order_dependent();
        // A vehicle apart drew from the pass's start: the same numbers only if none drew before.
        if (vehicle.simulate_random_draws > 0 && drawn > 0 && network_steps.apart(i))
            order_dependent = true;
        drawn += vehicle.simulate_random_draws;
        random_skip(vehicle.simulate_random_draws);
        oil_written = oil_written || record.wrote_oil();
        oil_users += record.read_oil() || record.wrote_oil() ? 1u : 0u;
        vehicle.simulate_record.hand_on();
    }
    if (order_dependent || (oil_written && oil_users > 1))
        simulate_one_by_one_ticks = simulate_one_by_one_after;
}
