// The steam kinds that hold ore: hoppers and bins show and weigh what the store holds, smelters
// turn ore into ingots on a counter.
#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_peers.h"

#include <algorithm>
#include <limits>

namespace
{

// One smelting batch: up to two inputs (type, amount; amount 0 unused), one output, and the
// counter it waits for.
struct ore_recipe
{
    std::int32_t input_type;
    std::int32_t input_amount;
    std::int32_t second_type;
    std::int32_t second_amount;
    std::int32_t output_type;
    std::uint32_t ticks;
};

// By convert_type: iron, aluminium, gold dirt, impure gold, gold, uranium, steel.
constexpr ore_recipe ore_recipes[] = {
    {1, 10, 0, 0, 6, 301},  {2, 10, 0, 0, 8, 301},   {4, 10, 0, 0, 3, 301}, {3, 10, 0, 0, 9, 301},
    {9, 10, 0, 0, 10, 601}, {5, 25, 0, 0, 11, 1801}, {0, 10, 6, 1, 7, 301},
};

bool ore_authority(const c_vehicle_tick_context& context)
{
    return context.peers == nullptr || context.peers->is_authority();
}

} // namespace

std::int64_t c_scene_vehicle_component_steam::store_total() const
{
    std::int64_t total = 0;
    if (ore_island != nullptr)
        for (const std::int32_t amount : ore_island->amounts)
            total += amount;
    return total;
}

void c_scene_vehicle_component_steam::apply_store_change(c_vehicle_tick_context& context, std::int32_t type,
                                                         std::int32_t amount)
{
    if (ore_island == nullptr || type < 0 || type >= ore_type_count)
        return;
    const auto capacity = static_cast<std::int32_t>(std::min<std::uint32_t>(
        ore_island->capacity, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    const std::int32_t kept = std::clamp(amount, 0, capacity);
    ore_island->amounts[static_cast<std::size_t>(type)] = kept;
    if (context.peers != nullptr)
        context.peers->push_hopper_level(context.vehicle_id, context.body_index, voxel_position, kept,
                                         static_cast<std::uint32_t>(type));
}

void c_scene_vehicle_component_steam::apply_store_weight(c_vehicle_tick_context& context)
{
    if (ore_island == nullptr || ore_island->capacity == 0 || !ore_authority(context) ||
        context.physics_scene == nullptr || context.body_object == nullptr)
        return;
    const std::int64_t total = store_total();
    if (total <= 0)
        return;
    const float weight =
        10.0f * static_cast<float>(total) * voxel_count() / static_cast<float>(ore_island->capacity);
    const vx_vec3 arm = vx_vec3_from_vec3d(context.body_object->get_transform().transform_direction(
        vx_vec3d_from_vec3(tick_context_body_offset(context, voxel_position))));
    if (!std::isfinite(weight) || !vx_vec3_is_finite(arm))
        return;
    context.physics_scene->apply_impulse_clamped(context.body_object, {0.0f, -weight, 0.0f}, arm, false,
                                                 100.0f, context.impulse_scale);
}

void c_scene_vehicle_component_steam::step_hopper(c_vehicle_tick_context& context)
{
    const float total = static_cast<float>(store_total());
    const float capacity = ore_island != nullptr ? static_cast<float>(ore_island->capacity) : 0.0f;
    coal_render_level = capacity > 0.0f ? std::clamp(total / capacity, 0.0f, 1.0f) : 0.0f;
    output_measure.value = total;
    apply_store_weight(context);
}

void c_scene_vehicle_component_steam::step_storage_bin(c_vehicle_tick_context& context)
{
    output_measure.value = static_cast<float>(store_total());
    apply_store_weight(context);
}

void c_scene_vehicle_component_steam::step_smelter(c_vehicle_tick_context& context)
{
    if (ore_island != nullptr && ore_authority(context) && store_total() > 0)
    {
        if (smelting_counter < smelting_counter_limit)
            ++smelting_counter;
        if (convert_type >= 0 && convert_type < static_cast<std::int32_t>(std::size(ore_recipes)))
        {
            const ore_recipe& recipe = ore_recipes[convert_type];
            const auto amount = [this](std::int32_t type)
            { return ore_island->amounts[static_cast<std::size_t>(type)]; };
            if (smelting_counter >= recipe.ticks && amount(recipe.input_type) >= recipe.input_amount &&
                amount(recipe.second_type) >= recipe.second_amount)
            {
                smelting_counter = 0;
                apply_store_change(context, recipe.input_type,
                                   amount(recipe.input_type) - recipe.input_amount);
                if (recipe.second_amount > 0)
                    apply_store_change(context, recipe.second_type,
                                       amount(recipe.second_type) - recipe.second_amount);
                apply_store_change(context, recipe.output_type, amount(recipe.output_type) + 1);
            }
        }
    }
    apply_store_weight(context);
}
