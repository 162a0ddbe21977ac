#include "render/vehicles/body_drawing.h"

#include "engine/platform/gpu/c_resource_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"

void vehicle_body_collect_pieces(const c_scene_vehicle_body& body, std::uint32_t part, bool damage,
                                 std::vector<vehicle_body_piece_draw>& out)
{
    if (part >= vehicle_chunk_mesh_parts)
        return;
    const vehicle_render_chunk_set& set = damage ? body.damage_chunks : body.block_chunks;
    for (const c_vehicle_render_chunk& chunk : set.map.chunks)
    {
        for (const c_vehicle_render_chunk_item& item : chunk.items)
        {
            const auto* object = dynamic_cast<const c_resource_object_geometry*>(item.geometry[part].object);
            if (object != nullptr && object->resource != nullptr)
                out.push_back({object->resource});
        }
    }
}
