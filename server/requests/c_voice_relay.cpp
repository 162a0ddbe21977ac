/*
 * Spreads each voice packet to the joined listeners and works out, per listener, whether it sounds
 * as the speaker's own voice or through a radio relay. Both ways are compared by one loudness
 * measure that falls linearly from 1 at the source to 0 at the range. Size, character and budget
 * checks come first, then each listener has its own allowance, and only then is the playback
 * chosen and queued.
 */
#include "server/requests/c_voice_relay.h"

#include "engine/platform/time.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/requests/c_client_request_handler.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/voice_relay_record.h"

#include <algorithm>
#include <cmath>

namespace
{

// 1 - distance / range in single precision, within [0, 1]; 0 for a range that is no distance.
float closeness(double distance, float range)
{
    // Written as a negated comparison so that a NaN range is caught together with zero and
    // negative ones.
    if (!(range > 0.0f))
        return 0.0f;
    // At 6 m with a range of 15 m this gives 0.6; at 20 m it gives about -0.33, which the clamp
    // turns into 0.
    const float value = 1.0f - static_cast<float>(distance) / range;
    // The finite test must come before the clamp, because std::clamp lets a NaN through.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

// The subtraction is done in double and only the small difference is narrowed, so far from the
// world's origin the offset keeps its fine detail.
vx_vec3 voice_offset(const vx_vec3d& source, const vx_vec3d& listener)
{
    return {static_cast<float>(source.x - listener.x), static_cast<float>(source.y - listener.y),
            static_cast<float>(source.z - listener.z)};
}

const vx_ring_array<vx_shared_ptr<voice_relay_record>>& no_relays()
{
    // Static because the caller holds a reference to it for the whole send.
    static const vx_ring_array<vx_shared_ptr<voice_relay_record>> none;
    return none;
}

} // namespace

c_voice_playback
c_voice_relay::choose_playback(std::uint16_t speaker_id, const vx_vec3d& speaker, std::uint16_t listener_id,
                               const vx_vec3d& listener,
                               const vx_ring_array<vx_shared_ptr<voice_relay_record>>& relays)
{
    // With the listener 12 m from the speaker this is 0.2. A relay of range 100 that is 30 m from
    // the listener scores 0.7 and wins; with the listener 3 m from the speaker the direct voice
    // scores 0.8 and stays.
    const float near = closeness(speaker.distance(listener), voice_proximity_range);
    float best = 0.0f;
    const voice_relay_record* chosen = nullptr;
    for (const vx_shared_ptr<voice_relay_record>& handle : relays)
    {
        const voice_relay_record* relay = handle.get();
        if (relay == nullptr || !relay->carries(speaker_id))
            continue;
        const vx_vec3d at{relay->position.x, relay->position.y, relay->position.z};
        // Strictly greater: the first of equal relays wins.
        if (const float w = closeness(at.distance(listener), relay->range); w > best)
        {
            // Since best starts at 0, a relay at or beyond its range from the listener can never
            // be chosen.
            best = w;
            chosen = relay;
        }
    }
    // A tie goes to the direct voice. The speaker skips the comparison because its distance to
    // itself is 0, which gives the direct voice 1, a value no relay can exceed.
    if (chosen == nullptr || (listener_id != speaker_id && !(best > near)))
        return {voice_proximity_range, voice_offset(speaker, listener), 0.0f, false};
    const vx_vec3d at{chosen->position.x, chosen->position.y, chosen->position.z};
    // A radio another player holds is heard as an ordinary sound where it is.
    if (chosen->holder_peer_id != -1 && chosen->holder_peer_id != listener_id)
        return {voice_proximity_range, voice_offset(at, listener), 0.0f, false};
    // Reached when nobody holds the radio (holder -1) or the listener holds it. An attenuation of
    // 0.25 gives a radio level of 0.75.
    return {chosen->range, voice_offset(at, listener), 1.0f - chosen->attenuation, true};
}

void c_voice_relay::send_voice(c_client_request_handler& handler, c_network_peer& sender,
                               const c_client_to_server_request_send_voice_message& request)
{
    if (request.audio.size() > voice_packet_bytes_limit)
    {
        handler.drop_request(sender, "a voice packet", "over 4 KiB");
        return;
    }
    // The character is tested first, so a sender without one spends nothing from its voice budget.
    if (sender.character == nullptr || !handler.budget().take_voice_packet(sender, request.audio.size()))
        return;
    const c_scene* world = handler.world();
    const auto& relays = world != nullptr ? world->voice_relays : no_relays();
    // Read once, so every listener's allowance is measured against the same moment.
    const std::uint64_t now_ms = platform::monotonic_ns() / 1'000'000u;
    // Every record of the peer list that is a joined peer, in list order.
    for (const vx_owned_ptr<c_network_peer>& listener : handler.session().peers())
    {
        // The allowance is taken last, so it is charged only for listeners that can receive the
        // packet. One listener over its limit is skipped and the rest are still served.
        if (listener->state != e_peer_state::joined || listener->update_message == nullptr ||
            !handler.fanout().take(sender, listener->peer_id, request.audio.size(), now_ms))
            continue;
        const c_voice_playback playback = choose_playback(
            sender.peer_id, sender.world_position, listener->peer_id, listener->world_position, relays);
        queue_event_voice_message(listener->update_message->events, request.audio, request.voice_value,
                                  sender.peer_id, playback.range, playback.offset, playback.radio_level,
                                  playback.is_radio);
    }
}

void c_voice_relay::update_voice_state(c_client_request_handler&, c_network_peer& sender,
                                       const c_client_to_server_request_update_voice_state& request)
{
    // The sender's own character only: another player of the same name keeps its state.
    if (sender.character != nullptr)
        sender.character->talking_state = request.is_talking ? 1 : 0;
}
