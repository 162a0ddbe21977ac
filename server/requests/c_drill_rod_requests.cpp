#include "server/requests/c_drill_rod_requests.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "net/messages/server_to_client_events.h"
#include "server/session/c_network_peer.h"
#include "server/session/c_network_session.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <string>

namespace
{

// A rod lies at a storage point when its end is this near.
constexpr double storage_point_reach = 0.25;

oil_rig_place place_of(const c_scene_vehicle_body& body, std::uint32_t vehicle_id, std::uint32_t body_id)
{
    return {nullptr, body.physics_object, vehicle_id, body_id, body.centre_of_mass};
}

} // namespace

c_drill_rod_requests::c_drill_rod_requests(c_network_session& session, c_scene& scene)
    : m_session(session), m_scene(scene), m_log(session.log())
{
}

void c_drill_rod_requests::drop(const c_network_peer& sender, std::string_view request,
                                std::string_view reason)
{
    ++m_dropped;
    m_log.write(std::string("drill rod request: ") + std::string(request),
                "[WARNING] Peer " + std::to_string(sender.peer_id) + " (" +
                    std::string(sender.name().view()) + ") " + std::string(request) +
                    " dropped: " + std::string(reason));
}

bool c_drill_rod_requests::rod_at_storage(const c_scene_vehicle_body& body,
                                          c_scene_vehicle_component_oil_rig& rig) const
{
    const oil_rig_place place = place_of(body, 0, 0);
    const vx_vec3d at = rig.attach_point(place);
    const vx_vec3d z = rig.component_z(place) * 5.0;
    const vx_vec3d first = at + z;
    const vx_vec3d second = at - z;
    for (const vx_shared_ptr<c_drill_rod_state>& string : m_scene.layers.drill_rods)
    {
        if (!string || string->removed || string->destroy)
            continue;
        const bool lies = (string->lower_end.distance(first) < storage_point_reach &&
                           string->upper_end.distance(second) < storage_point_reach) ||
                          (string->lower_end.distance(second) < storage_point_reach &&
                           string->upper_end.distance(first) < storage_point_reach);
        if (lies)
            return true;
    }
    return false;
}

void c_drill_rod_requests::spawn_rod_storage(
    const c_network_peer& sender, const c_client_to_server_request_spawn_drill_rod_storage& request)
{
    const vehicle_registry_record* vehicle = m_scene.vehicle_registry.find(request.vehicle_id);
    const vehicle_local_entry* entry = vehicle != nullptr ? vehicle->entry : nullptr;
    if (entry == nullptr || !entry->is_ready() || !entry->vehicle)
        return drop(sender, "drill rod storage", "the vehicle is not loaded");
    const c_scene_vehicle_body* body =
        entry->vehicle->find_body_by_id(static_cast<std::int32_t>(request.body_index));
    if (body == nullptr || body->physics_object == nullptr)
        return drop(sender, "drill rod storage", "the body is missing");
    c_scene_vehicle_component_base* component = body->get_component_at_voxel(request.voxel);
    c_scene_vehicle_component_oil_rig* rig = component != nullptr ? component->as_oil_rig() : nullptr;
    if (rig == nullptr || rig->definition == nullptr || rig->kind() != e_oil_component_type::storage)
        return drop(sender, "drill rod storage", "no rod storage at the voxel");
    if (rig->held != nullptr || rig->fixed_constraint != nullptr || rod_at_storage(*body, *rig))
        return drop(sender, "drill rod storage", "the storage holds a rod already");
    const oil_rig_place place = place_of(*body, request.vehicle_id, request.body_index);
    vx_mat4d local;
    local.set_rotation(rig->orientation.to_mat3());
    local.set_translation(vx_vec3d_from_vec3(rig->attach_point_in_body(place)));
    const vx_mat4d transform = vx_mat4d_multiply(body->physics_object->get_transform(), local);
    c_object_registry& objects = m_scene.objects;
    c_object_record& record = objects.create_record_unindexed(transform, dynamic_object_type_drill_rod);
    record.drill_segments = 1;
    objects.make_live_object(record);
    if (record.live_object)
    {
        record.live_object->transform = transform;
        record.live_object->transform_previous = transform;
    }
    objects.add_live(record);
    ++m_rods_made;
    for (c_network_peer* peer : m_session.joined())
    {
        if (peer->update_message == nullptr)
            continue;
        if (peer->local_flag == 0)
        {
            auto snapshot = vx_make_owned<c_server_to_client_event_add_object>();
            snapshot->object_id = record.id;
            if (record.write_binary_snapshot(snapshot->object_data))
                peer->update_message->events.push_back(std::move(snapshot));
        }
        auto link = vx_make_owned<c_server_to_client_event_component_drill_rod_constraint>();
        link->id_a = 0;
        link->id_b = record.id;
        link->id_c = request.vehicle_id;
        link->id_d = request.body_index;
        link->voxel = request.voxel;
        link->state = false;
        peer->update_message->events.push_back(std::move(link));
    }
}

void c_drill_rod_requests::weld(const c_network_peer& sender,
                                const c_client_to_server_request_weld_drill_rods&)
{
    drop(sender, "drill rod weld", "welding drill rods is not served yet");
}

void c_drill_rod_requests::unweld(const c_network_peer& sender,
                                  const c_client_to_server_request_unweld_drill_rods&)
{
    drop(sender, "drill rod cut", "cutting drill rods is not served yet");
}
