#include "scripting/operations/spawn_spreading.h"

#include "engine/core/math/geometry.h"
#include "world/objects/c_object_registry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

// A grid cell relative to the spawn point, packed for sorting and searching.
std::int64_t cell_key(std::int64_t x, std::int64_t z)
{
    return (x << 32) ^ (z & 0xFFFFFFFF);
}

// The records whose position lies within `radius` of `centre`, removed ones left out.
std::vector<const c_object_record*> records_near(const c_object_registry& objects, const vx_vec3d& centre,
                                                 double radius)
{
    std::vector<c_object_record*> found;
    const vx_vec3d reach{radius, radius, radius};
    objects.query_index_near(vx_aabbd(centre - reach, centre + reach), centre, radius, found);
    std::vector<const c_object_record*> near;
    near.reserve(found.size());
    for (const c_object_record* record : found)
    {
        if (record != nullptr && !record->is_removed && !record->is_discard)
            near.push_back(record);
    }
    return near;
}

} // namespace

double spawn_spread_spacing(float size)
{
    if (!std::isfinite(size))
        return 1.0;
    return std::clamp(2.0 * static_cast<double>(size), 1.0, 16.0);
}

bool spread_spawn(const c_object_registry& objects, vx_mat4d& transform, double spacing)
{
    const vx_vec3d centre = transform.translation();
    const double half = spacing * 0.5;
    // The rings' square reaches its corners.
    const std::vector<const c_object_record*> near =
        records_near(objects, centre, spacing * (spawn_spread_rings + 1) * 1.5);
    const bool taken = std::any_of(near.begin(), near.end(),
                                   [&](const c_object_record* record)
                                   {
                                       const vx_vec3d d = record->position() - centre;
                                       return d.x * d.x + d.y * d.y + d.z * d.z < half * half;
                                   });
    if (!taken)
        return true;
    // The cells taken by records level with the point (a stack counts as one cell).
    std::vector<std::int64_t> cells;
    cells.reserve(near.size());
    for (const c_object_record* record : near)
    {
        const vx_vec3d d = record->position() - centre;
        if (std::abs(d.y) >= spacing * 2.0)
            continue;
        cells.push_back(cell_key(std::llround(d.x / spacing), std::llround(d.z / spacing)));
    }
    std::sort(cells.begin(), cells.end());
    for (std::int64_t ring = 1; ring <= spawn_spread_rings; ++ring)
    {
        for (std::int64_t x = -ring; x <= ring; ++x)
        {
            // The ring's cells: the whole top and bottom rows, the two ends of the rows between.
            const bool edge_row = x == -ring || x == ring;
            for (std::int64_t z = -ring; z <= ring; z += edge_row ? 1 : 2 * ring)
            {
                if (std::binary_search(cells.begin(), cells.end(), cell_key(x, z)))
                    continue;
                transform.set_translation({centre.x + static_cast<double>(x) * spacing, centre.y,
                                           centre.z + static_cast<double>(z) * spacing});
                return true;
            }
        }
    }
    return false;
}
