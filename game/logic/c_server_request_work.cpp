/*
 * Holds the helpers the request operations share: a peer lookup by id, a budget of answers per
 * tick, and the oriented boxes of a workbench and a vehicle. Both boxes come out in the same form,
 * a transform at the box's centre with bounds symmetric about zero. The budget is the only state
 * changed here, and it empties itself on the first call in a new tick.
 */
#include "game/logic/c_server_request_work.h"

#include "game/logic/c_logic_peer_session.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/objects/tile/c_scene_object_edit_grid.h"

c_logic_peer* c_server_request_work::find_peer(std::uint16_t peer_id) const
{
    for (std::uint32_t i = 0; i < m_peers.peer_count(); ++i)
    {
        c_logic_peer& peer = m_peers.peer_at(i);
        if (peer.peer_id() == peer_id)
            return &peer;
    }
    return nullptr;
}

bool c_server_request_work::take_answer(std::uint16_t peer_id, std::uint32_t kind)
{
    const std::uint64_t tick = m_peers.network_tick();
    if (tick != m_answers_tick)
    {
        m_answers_tick = tick;
        m_answers.clear();
    }
    // The kind sits above the 16 bits of the peer id, so no two pairs share a key: kind 2 with
    // peer 5 gives 131077. A new key starts at 0.
    std::uint32_t& count = m_answers[(static_cast<std::uint64_t>(kind) << 16) | peer_id];
    if (count >= request_work_answers_per_tick)
        return false;
    ++count;
    return true;
}

vx_obb c_server_request_work::workbench_box(const workbench& bench)
{
    const vx_vec3d half(bench.grid->size.x * 0.5, bench.grid->size.y * 0.5, bench.grid->size.z * 0.5);
    return {bench.object->transform, vx_aabbd(vx_vec3d(-half.x, -half.y, -half.z), half)};
}

vx_obb c_server_request_work::vehicle_box(const c_scene_vehicle& vehicle)
{
    // Voxel bounds in own space: each voxel is 0.25 m about its centre.
    const vx_vec3i& low = vehicle.voxel_bounds_min;
    const vx_vec3i& high = vehicle.voxel_bounds_max;
    const vx_vec3d centre((low.x + high.x) * 0.125, (low.y + high.y) * 0.125, (low.z + high.z) * 0.125);
    // The added 0.125 is the half voxel beyond the outermost centres: bounds 0 to 3 give centre
    // 0.375 and half 0.5, so the box runs from -0.125 to 0.875.
    const vx_vec3d half((high.x - low.x) * 0.125 + 0.125, (high.y - low.y) * 0.125 + 0.125,
                        (high.z - low.z) * 0.125 + 0.125);
    vx_mat4d transform = vehicle.transform;
    transform.set_translation(vehicle.transform.transform_point(centre));
    return {transform, vx_aabbd(vx_vec3d(-half.x, -half.y, -half.z), half)};
}
