#pragma once
// ladder_segment: one climbable line, registered by ladder objects, tiles and vehicle ladders.
// The characters climbing it are listed as occupants (not owned).

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

struct ladder_segment
{
    vx_vec3d bottom;
    vx_vec3d top;
    vx_mat3 orientation;
    // The object, tile or vehicle that registered it.
    const void* owner = nullptr;
    // Length plus 2.
    float reach = 0.0f;
    vx_ring_array<void*> occupants;

    // Removes the first entry of the character, keeping the order of the others.
    void remove_occupant(const void* character)
    {
        for (std::uint32_t i = 0; i < occupants.size(); ++i)
        {
            if (occupants.at(i) == character)
            {
                occupants.erase_at(i);
                return;
            }
        }
    }
};
