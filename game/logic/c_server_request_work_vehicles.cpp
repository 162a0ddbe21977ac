#include "game/logic/c_server_request_work.h"

#include "game/logic/c_logic_peer_session.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/objects/tile/c_scene_object_edit_grid.h"
#include "world/scene/c_scene.h"

namespace
{

constexpr std::uint32_t map_vehicle_pressed_kind = 86;

} // namespace

void c_server_request_work::serve_map_vehicle_pressed(std::uint16_t peer_id, std::uint32_t vehicle_id)
{
    c_logic_peer* requester = find_peer(peer_id);
    const vehicle_registry_record* record = m_scene.vehicle_registry.find(vehicle_id);
    if (requester == nullptr || record == nullptr || record->edit_grid_id.is_empty() ||
        requester->update_events() == nullptr || !take_answer(peer_id, map_vehicle_pressed_kind))
        return;
    workbench bench;
    if (!find_workbench(record->edit_grid_id.view(), record->edit_grid_position, bench))
    {
        queue_event_set_map_vehicle_popup(*requester->update_events(), 0);
        return;
    }
    if (bench.grid == nullptr)
        return;
    const vx_obb box = workbench_box(bench);
    std::uint32_t count = 0;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_scene.vehicles.entries)
    {
        if (entry->vehicle_id == vehicle_id || !entry->is_ready() || !entry->vehicle)
            continue;
        if ((bench.grid->is_static || !entry->vehicle->is_static) &&
            box.overlaps(vehicle_box(*entry->vehicle)))
            ++count;
    }
    queue_event_set_map_vehicle_popup(*requester->update_events(), count);
}
