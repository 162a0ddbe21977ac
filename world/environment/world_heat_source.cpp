#include "world/environment/world_heat_source.h"

#include <algorithm>
#include <cmath>

float world_heat_source_term(const world_heat_source& source, const vx_vec3d& position)
{
    const float fade = source.temperature * 0.125f;
    if (!(fade > 0.0f) || !std::isfinite(fade) || !std::isfinite(source.radius) ||
        !std::isfinite(source.intensity))
        return 0.0f;
    const double distance = (source.position - position).length();
    if (!std::isfinite(distance))
        return 0.0f;
    const float reach = std::clamp((static_cast<float>(distance) - source.radius) / fade, 0.0f, 1.0f);
    return (1.0f - reach) * source.intensity * source.temperature;
}
