#include "vehicle/geometry/vehicle_render_chunk_set.h"

void vehicle_render_chunk_set::clear()
{
    map.clear();
    chunks.destroy();
}
