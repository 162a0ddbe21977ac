/*
 * Tells the session's peers about vehicle changes. Each push ends at once without a session;
 * otherwise it passes an announcer a lambda that sets the fields of the outgoing event. Some
 * pushes take a filled event and copy it field by field, others build the event from plain
 * arguments. Whether every peer or the remote ones are addressed is fixed in each method, so
 * swapping the announcer changes who is told. The radar push also keeps a list of the vehicles it
 * has sent.
 */
#include "world/scene/scene_vehicle_peers.h"

#include "net/messages/server_to_client_events.h"
#include "world/scene/c_scene_peer_session.h"

std::uint32_t scene_vehicle_peers::peer_count() const
{
    // No session counts as zero peers, so a caller needs no null test of its own.
    return m_session != nullptr ? m_session->peer_count() : 0;
}

void scene_vehicle_peers::push_to_joined_peers(const c_server_to_client_event_update_door_seal_state& event)
{
    if (m_session == nullptr)
        return;
    // Joined peers here means the every-peer announcer, the same one projectiles and impacts use,
    // not the remote one of the next method.
    announce_to_every_peer<c_server_to_client_event_update_door_seal_state>(*m_session,
                                                                            [&](auto& copy)
                                                                            {
                                                                                // Fields are copied one by one: a field added to the
                                                                                // event must be added here too, or it goes out with
                                                                                // whatever value a new event starts with.
                                                                                copy.door_index =
                                                                                    event.door_index;
                                                                                copy.vehicle_id =
                                                                                    event.vehicle_id;
                                                                                copy.body_id = event.body_id;
                                                                                copy.flag_a = event.flag_a;
                                                                                copy.flag_b = event.flag_b;
                                                                            });
}

void scene_vehicle_peers::push_to_remote_peers(const c_server_to_client_event_update_magall_state& event)
{
    if (m_session == nullptr)
        return;
    // Remote peers are addressed here. The method alters no vehicle state, so the caller must have
    // applied the change on its own side.
    announce_to_remote_peers<c_server_to_client_event_update_magall_state>(*m_session,
                                                                           [&](auto& copy)
                                                                           {
                                                                               copy.voxel = event.voxel;
                                                                               copy.vehicle_id =
                                                                                   event.vehicle_id;
                                                                               copy.body_id = event.body_id;
                                                                               copy.flag = event.flag;
                                                                               copy.value = event.value;
                                                                           });
}

// The overload is picked by the event's type, and each one lists the fields of its own event.
void scene_vehicle_peers::push_to_every_peer(const c_server_to_client_event_spawn_projectile& event)
{
    if (m_session == nullptr)
        return;
    // The event is read by reference and copied, not moved, so the caller still owns it and may
    // use it again after the call.
    announce_to_every_peer<c_server_to_client_event_spawn_projectile>(*m_session,
                                                                      [&](auto& copy)
                                                                      {
                                                                          copy.value_a = event.value_a;
                                                                          copy.value_b = event.value_b;
                                                                          copy.position = event.position;
                                                                          copy.velocity = event.velocity;
                                                                          copy.vector = event.vector;
                                                                          copy.value_c = event.value_c;
                                                                      });
}

void scene_vehicle_peers::push_to_every_peer(const c_server_to_client_event_spawn_impact& event)
{
    if (m_session == nullptr)
        return;
    announce_to_every_peer<c_server_to_client_event_spawn_impact>(*m_session,
                                                                  [&](auto& copy)
                                                                  {
                                                                      // An impact carries two vectors and a size where a
                                                                      // projectile has a velocity and one vector, so the
                                                                      // two field lists must be kept up separately.
                                                                      copy.value_a = event.value_a;
                                                                      copy.value_b = event.value_b;
                                                                      copy.position = event.position;
                                                                      copy.vector_a = event.vector_a;
                                                                      copy.vector_b = event.vector_b;
                                                                      copy.size = event.size;
                                                                      copy.value_c = event.value_c;
                                                                  });
}

void scene_vehicle_peers::push_to_every_peer(const c_server_to_client_event_vehicle_weapon_detonate& event)
{
    if (m_session == nullptr)
        return;
    announce_to_every_peer<c_server_to_client_event_vehicle_weapon_detonate>(*m_session,
                                                                             [&](auto& copy)
                                                                             {
                                                                                 // No world position is sent: vehicle, body and voxel
                                                                                 // name the weapon, and a receiver has to find the
                                                                                 // place from its own copy of the vehicle.
                                                                                 copy.vehicle_id =
                                                                                     event.vehicle_id;
                                                                                 copy.body_index =
                                                                                     event.body_index;
                                                                                 copy.voxel = event.voxel;
                                                                             });
}

void scene_vehicle_peers::push_radar_detection(std::uint32_t vehicle_id)
{
    // The list stops repeats: once 7 is in it, a second detection of 7 sends nothing, while 9
    // still goes out. Without a list nothing is sent, as repeats could not be told apart. Nothing
    // here empties it, so its owner decides how long a vehicle stays silent.
    if (m_session == nullptr || m_detections == nullptr || m_detections->contains(vehicle_id))
        return;
    // Noted after the session test, so a detection made while there is no session is not marked as
    // sent and can still go out later.
    m_detections->push_back(vehicle_id);
    announce_to_every_peer<c_server_to_client_event_activate_radar_detector>(
        *m_session, [&](auto& copy) { copy.vehicle_id = vehicle_id; });
}

void scene_vehicle_peers::push_hopper_level(std::uint32_t vehicle_id, std::uint32_t body_index,
                                            const vx_vec3i& voxel, std::int32_t amount, std::uint32_t type)
{
    if (m_session == nullptr)
        return;
    announce_to_remote_peers<c_server_to_client_event_set_vehicle_hopper_level>(
        *m_session,
        [&](auto& copy)
        {
            copy.vehicle_id = vehicle_id;
            copy.body_index = body_index;
            copy.voxel = voxel;
            // The event holds the level as a float, which is exact for whole amounts up to
            // 16777216; 16777217 would go out as 16777216.
            copy.level = static_cast<float>(amount);
            // The hopper's type travels in the field named index.
            copy.index = type;
        });
}

void scene_vehicle_peers::push_transponder_locator(const vx_vec3i& voxel, std::uint32_t vehicle_id,
                                                   std::uint32_t body_id)
{
    if (m_session == nullptr)
        return;
    // The event says which transponder is meant, by voxel, body and vehicle; it carries neither a
    // world position nor whether it is transmitting.
    announce_to_remote_peers<c_server_to_client_event_update_transponder_locator>(*m_session,
                                                                                  [&](auto& copy)
                                                                                  {
                                                                                      copy.voxel = voxel;
                                                                                      copy.vehicle_id =
                                                                                          vehicle_id;
                                                                                      copy.body_id = body_id;
                                                                                  });
}

void scene_vehicle_peers::push_drill_rod_constraint(std::uint32_t mode, std::uint32_t pseudo_id,
                                                    std::uint32_t vehicle_id, std::uint32_t body_id,
                                                    const vx_vec3i& voxel, bool invert)
{
    if (m_session == nullptr)
        return;
    announce_to_remote_peers<c_server_to_client_event_component_drill_rod_constraint>(*m_session,
                                                                                      [&](auto& copy)
                                                                                      {
                                                                                          // The lettered ids follow the parameter order: mode
                                                                                          // 1, pseudo id 40, vehicle 7 and body 2 become id_a
                                                                                          // 1, id_b 40, id_c 7 and id_d 2. All four arguments
                                                                                          // have the same type, so a swapped pair would
                                                                                          // compile without notice.
                                                                                          copy.id_a = mode;
                                                                                          copy.id_b =
                                                                                              pseudo_id;
                                                                                          copy.id_c =
                                                                                              vehicle_id;
                                                                                          copy.id_d = body_id;
                                                                                          copy.voxel = voxel;
                                                                                          // The flag is passed on as given; nothing is
                                                                                          // inverted on this side.
                                                                                          copy.state = invert;
                                                                                      });
}

void scene_vehicle_peers::push_play_sfx(std::int32_t sound_id, const vx_vec3d& position)
{
    if (m_session == nullptr)
        return;
    announce_to_every_peer<c_server_to_client_event_play_sfx>(*m_session,
                                                              [&](auto& copy)
                                                              {
                                                                  // The id goes out unsigned and is not range-checked
                                                                  // here, so the caller must pass zero or more: -1
                                                                  // would arrive as 4294967295.
                                                                  copy.sound_index =
                                                                      static_cast<std::uint32_t>(sound_id);
                                                                  copy.position = position;
                                                                  // These five values are the same for each call, so
                                                                  // sounds sent this way differ by id and position
                                                                  // alone. A caller that needs other values needs
                                                                  // further parameters.
                                                                  copy.value_a = 5.0f;
                                                                  copy.value_b = 30.0f;
                                                                  copy.value_c = 1.0f;
                                                                  copy.value_d = 1.0f;
                                                                  copy.value_e = 1.0f;
                                                              });
}
