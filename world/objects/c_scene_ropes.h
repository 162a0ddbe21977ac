#pragma once
// c_scene_ropes: the world's active ropes and the ropes kept for vehicles that are not loaded.

#include "engine/core/math/geometry.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <algorithm>
#include <cstdint>

class c_vehicle_local_container;

struct rope_record
{
    // The vehicles of the rope's two ends; 0 for an end on no vehicle.
    std::uint32_t vehicle_a = 0;
    std::uint32_t vehicle_b = 0;
    // World box of the rope.
    vx_aabbd bounds;

    [[nodiscard]] bool has_end_on(std::uint32_t vehicle_id) const
    {
        return vehicle_id != 0 && (vehicle_a == vehicle_id || vehicle_b == vehicle_id);
    }
};

class c_scene_ropes
{
public:
    // Deletes every rope, active or kept, with an end on the vehicle.
    void delete_vehicle_ropes(std::uint32_t vehicle_id)
    {
        for (vx_ring_array<vx_owned_ptr<rope_record>>* list : {&active, &inactive})
        {
            for (std::uint32_t i = 0; i < list->size();)
            {
                if (list->at(i)->has_end_on(vehicle_id))
                    (void)list->erase_at(i);
                else
                    ++i;
            }
        }
    }
    // The box of the active ropes with exactly one end on the vehicle; false when there is none.
    bool bounds_of_ropes(std::uint32_t vehicle_id, vx_aabbd& box) const
    {
        bool any = false;
        for (const vx_owned_ptr<rope_record>& rope : active)
        {
            if (!rope->has_end_on(vehicle_id) || rope->vehicle_a == rope->vehicle_b)
                continue;
            if (!any)
                box = rope->bounds;
            box.min = {std::min(box.min.x, rope->bounds.min.x), std::min(box.min.y, rope->bounds.min.y),
                       std::min(box.min.z, rope->bounds.min.z)};
            box.max = {std::max(box.max.x, rope->bounds.max.x), std::max(box.max.y, rope->bounds.max.y),
                       std::max(box.max.z, rope->bounds.max.z)};
            any = true;
        }
        return any;
    }

    vx_ring_array<vx_owned_ptr<rope_record>> active;
    vx_ring_array<vx_owned_ptr<rope_record>> inactive;
    // The vehicles whose hooks the ropes hang on; set by the world's build step.
    c_vehicle_local_container* vehicles = nullptr;
};
