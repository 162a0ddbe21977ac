#include "game/logic/scene_handheld_world.h"

#include "engine/core/math/vx_vec.h"
#include "net/messages/server_to_client_events.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <algorithm>
#include <cmath>

void scene_handheld_world::for_each_loose_item(const std::function<void(c_object_record&)>& visit)
{
    const vx_ring_array<c_object_record*>& live = m_scene.objects.live_records();
    for (std::uint32_t i = 0; i < live.size(); ++i)
    {
        c_object_record* record = live.at(i);
        if (record != nullptr && !record->is_removed_or_transient() &&
            (record->type == dynamic_object_type_equipment || record->type == dynamic_object_type_bomb))
            visit(*record);
    }
}

float scene_handheld_world::transponder_strength(const vx_vec3d& position)
{
    float strongest = 0.0f;
    const auto& transponders = m_scene.layers.transponders;
    for (std::uint32_t i = 0; i < transponders.size(); ++i)
    {
        const transponder_record* transponder = transponders.at(i).get();
        if (transponder == nullptr || !transponder->is_transmitting)
            continue;
        const double distance = std::sqrt(vx_vec3d_distance_squared(position, transponder->position));
        const float strength = static_cast<float>(1.0 / (distance * 0.01 + 0.5));
        if (std::isfinite(strength))
            strongest = std::max(strongest, strength);
    }
    return strongest;
}

std::int32_t scene_handheld_world::clock_ticks()
{
    return m_scene.clock.total_ticks;
}

void scene_handheld_world::send_locator_pulse(std::uint16_t holder_peer_id)
{
    if (m_session == nullptr)
        return;
    for_each_peer(*m_session,
                  [&](c_scene_peer& peer)
                  {
                      if (peer.is_host())
                          return;
                      auto event = vx_make_owned<c_server_to_client_event_transponder_locator_pulse>();
                      event->peer_id = holder_peer_id;
                      peer.append_update_event(std::move(event));
                  });
}

vx_shared_ptr<transponder_record> scene_handheld_world::add_transponder(std::uint32_t object_id)
{
    auto handle = vx_make_shared<transponder_record>();
    // Not a vehicle's: the object's id stands in the body field, vehicle 0.
    handle->body_id = object_id;
    m_scene.layers.transponders.push_back(handle);
    return handle;
}

void scene_handheld_world::release_transponder(vx_shared_ptr<transponder_record>& handle)
{
    auto& transponders = m_scene.layers.transponders;
    for (std::uint32_t i = 0; i < transponders.size(); ++i)
    {
        if (transponders.at(i).get() == handle.get())
        {
            (void)transponders.erase_at(i);
            break;
        }
    }
    handle = {};
}
