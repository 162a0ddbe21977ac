#include "game/logic/vehicle_upload_cost.h"

#include "definitions/c_component_definition.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

constexpr std::int32_t upload_cost_microcontroller_type = 37;

// Weights, measured with world/scene/bench/vehicle_load_cost_bench.cpp (release, 8 cores under a
// load of about 20; tick thread = the attach plus the first five physics steps, which the tick
// waits for; heap = what the loaded vehicle holds), rounded up:
//   1,024 one-block bodies side by side: 0.4 ms attach, 0.5 ms steps, 2.8 MB (335 ms of loading
//   on the worker);
//   one body of 65,536 blocks: 0.8 ms on the tick thread, 8.2 MB (390 ms on the worker);
//   one-block bodies on the same voxel, every pair touching: 64 bodies (2,016 pairs) 144 ms and
//   11 MB, 128 (8,128 pairs) 747 ms, 256 (32,640 pairs) 3.4 s and 38 MB: about 0.1 ms and up to
//   6 KB per touching pair.
// Microcontrollers and wires are not in the benchmark: their weights are estimates (a chip's Lua
// state starts below 0.1 MB; its scripts start at its first evaluation, under the chips' own
// budget).
constexpr double tick_ms_per_body = 0.02;
constexpr double tick_ms_per_component = 0.00002;
constexpr double tick_ms_per_touching_pair = 0.12;
constexpr double tick_ms_per_microcontroller = 0.05;
constexpr double mb_per_body = 0.004;
constexpr double mb_per_component = 0.00015;
constexpr double mb_per_touching_pair = 0.006;
constexpr double mb_per_logic_link = 0.0002;
constexpr double mb_per_microcontroller = 0.1;
// The inflated bytes are held about twice while the vehicle is built (text and records).
constexpr double mb_per_data_byte = 2.0 / (1024.0 * 1024.0);

struct upload_body_box
{
    vx_vec3i min;
    vx_vec3i max;
};

bool upload_boxes_touch(const upload_body_box& a, const upload_body_box& b)
{
    // Grown by one voxel: bodies side by side touch too.
    return a.min.x <= b.max.x + 1 && b.min.x <= a.max.x + 1 && a.min.y <= b.max.y + 1 &&
           b.min.y <= a.max.y + 1 && a.min.z <= b.max.z + 1 && b.min.z <= a.max.z + 1;
}

} // namespace

vehicle_upload_counts count_vehicle_upload(const c_scene_vehicle& vehicle, std::uint64_t data_bytes)
{
    vehicle_upload_counts counts;
    counts.data_bytes = data_bytes;
    counts.bodies = vehicle.bodies.size();
    counts.logic_links = vehicle.logic_node_links.size();
    // The voxel box of each body with components: the bodies of an upload share the vehicle's
    // voxel frame, so bodies whose boxes meet may touch in the physics world.
    std::vector<upload_body_box> boxes;
    boxes.reserve(vehicle.bodies.size());
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        bool any = false;
        upload_body_box box;
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            ++counts.components;
            if (component->definition != nullptr &&
                component->definition->type == upload_cost_microcontroller_type)
                ++counts.microcontrollers;
            // The definition's box around the component's voxel, as a cube that holds it in any
            // orientation.
            const vx_vec3i local_min = component->get_voxel_min();
            const vx_vec3i local_max = component->get_voxel_max();
            const std::int32_t reach =
                std::max({std::abs(local_min.x), std::abs(local_min.y), std::abs(local_min.z),
                          std::abs(local_max.x), std::abs(local_max.y), std::abs(local_max.z)});
            const vx_vec3i at = component->voxel_position;
            const vx_vec3i low{at.x - reach, at.y - reach, at.z - reach};
            const vx_vec3i high{at.x + reach, at.y + reach, at.z + reach};
            if (!any)
            {
                box = {low, high};
                any = true;
                continue;
            }
            box.min = {std::min(box.min.x, low.x), std::min(box.min.y, low.y), std::min(box.min.z, low.z)};
            box.max = {std::max(box.max.x, high.x), std::max(box.max.y, high.y), std::max(box.max.z, high.z)};
        }
        if (any)
            boxes.push_back(box);
    }
    for (std::size_t a = 0; a < boxes.size(); ++a)
    {
        for (std::size_t b = a + 1; b < boxes.size(); ++b)
        {
            if (upload_boxes_touch(boxes[a], boxes[b]))
                ++counts.touching_pairs;
        }
    }
    return counts;
}

vehicle_upload_load_cost estimate_vehicle_upload_load(const vehicle_upload_counts& counts)
{
    const auto n = [](std::uint64_t count) { return static_cast<double>(count); };
    vehicle_upload_load_cost cost;
    cost.tick_ms = n(counts.bodies) * tick_ms_per_body + n(counts.components) * tick_ms_per_component +
                   n(counts.touching_pairs) * tick_ms_per_touching_pair +
                   n(counts.microcontrollers) * tick_ms_per_microcontroller;
    cost.memory_mb =
        n(counts.bodies) * mb_per_body + n(counts.components) * mb_per_component +
        n(counts.touching_pairs) * mb_per_touching_pair + n(counts.logic_links) * mb_per_logic_link +
        n(counts.microcontrollers) * mb_per_microcontroller + n(counts.data_bytes) * mb_per_data_byte;
    return cost;
}

std::string check_vehicle_upload_cost(const vehicle_upload_counts& counts)
{
    const vehicle_upload_load_cost cost = estimate_vehicle_upload_load(counts);
    if (cost.tick_ms <= vehicle_upload_tick_budget_ms && cost.memory_mb <= vehicle_upload_memory_budget_mb)
        return {};
    return vehicle_upload_cost_refusal;
}
