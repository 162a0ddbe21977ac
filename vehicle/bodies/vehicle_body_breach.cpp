/*
 * Looks up a breach's side by a linear search over compartment keys; a later call can grow the
 * list, so use the returned reference before adding another.
 */
#include "vehicle/bodies/vehicle_body_breach.h"

#include <algorithm>

vehicle_body_breach_side&
vehicle_body_breach::find_or_add_side(vx_ring_array<vehicle_body_breach_side>& sides, std::int32_t key)
{
    for (vehicle_body_breach_side& side : sides)
    {
        if (side.compartment_key == key)
        {
            return side;
        }
    }
    if (sides.size() == sides.capacity())
    {
        sides.set_capacity(std::max(2u * sides.capacity(), 32u));
    }
    vehicle_body_breach_side& side = sides.emplace_back();
    side.compartment_key = key;
    return side;
}
