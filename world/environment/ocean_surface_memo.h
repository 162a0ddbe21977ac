#pragma once
// ocean_surface_memo: each thread's last sea query, answered again without the walk over the
// cell's triangles when the same position is asked of the same sea (a water port reads the level
// and then its temperature, which reads the level at that point once more). The same sea is the
// same grid at the same generation, wave map, scale, time, event and profile; the wave map is
// taken not to change under a running sea.

#include "world/environment/ocean_surface.h"

[[nodiscard]] ocean_surface_sample ocean_surface_at_memo(const ocean_surface_view& view,
                                                         const vx_vec3d& position);
