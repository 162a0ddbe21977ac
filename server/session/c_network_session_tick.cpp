// The session's steps of the server tick: peer 0's messages, the updates of
// the tick, positions and the periodic broadcasts.

#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"
#include "server/session/c_network_session.h"

namespace
{

// An update list's first block (the ring array's smallest): below it, nothing is sized ahead.
constexpr std::uint32_t update_first_block = 32;

// Drains `from` completely, handing each request's ownership to `to`. Requests already waiting in
// `to` stay there.
void move_requests(c_client_to_server_request_queue& from, c_client_to_server_request_queue& to)
{
    vx_owned_ptr<c_client_to_server_request> request;
    while (from.pop(request))
    {
        to.push(std::move(request));
    }
}

} // namespace

// The first call that finds the local client joined queues only the set-loaded message and
// returns. Requests and large messages therefore start with the next call, after the client has
// been announced as loaded. Until the client is joined nothing is touched, the caller's flag
// included, so a later call tries again.
void c_network_session::queue_local_client_messages(bool& set_loaded_sent,
                                                    const local_request_collector& collect) noexcept
{
    if (!m_local_client || m_local_client->state != e_peer_state::joined)
    {
        return;
    }
    c_session_peer& local = *m_local_client;
    if (!set_loaded_sent)
    {
        set_loaded_sent = true;
        network_message_list_add_set_loaded(local.outgoing);
        return;
    }
    c_client_to_server_request_queue requests;
    if (collect)
    {
        collect(requests);
    }
    // With nothing collected, no request message is added to the outgoing list.
    if (requests.size() != 0)
    {
        move_requests(requests, network_message_list_add_request(local.outgoing, m_local_peer_id).requests);
    }
    // Large messages bypass the ordinary outgoing list and are moved over even when no requests
    // were collected.
    vx_owned_ptr<c_network_message> large;
    while (pending_large_messages.pop(large))
    {
        local.large_outgoing.push_back(std::move(large));
    }
}

// Adds one update message to each joined peer's outgoing list and keeps a pointer to it for the
// tick. broadcast() and the adapters append their events through that pointer, so this has to run
// before them, and the pointer must be cleared before the outgoing list is sent.
void c_network_session::open_updates(std::uint32_t interval_ms) noexcept
{
    for (c_network_peer* peer : m_joined)
    {
        peer->update_message = &network_message_list_add_update(peer->outgoing, network_tick, interval_ms);
        // The peer's previous event count serves as the estimate: 200 events reserve room for 200
        // at once, while 32 or fewer leave the list to grow by itself.
        if (peer->last_update_events > update_first_block)
        {
            peer->update_message->events.set_capacity(peer->last_update_events);
        }
    }
}

void c_network_session::update_peer_positions(const body_transform_lookup& lookup) noexcept
{
    for (c_network_peer* peer : m_joined)
    {
        // The reported position is the fallback. It stands when the peer is in no vehicle, when
        // there is no lookup, or when the lookup doesn't find the body.
        peer->world_position = peer->reported_world_position;
        if (peer->vehicle_id != 0 && lookup)
        {
            if (const std::optional<vx_mat4d> body = lookup(peer->vehicle_id, peer->body_id))
            {
                // The local position is relative to the body. With an unrotated body at (100, 0,
                // 50), a local (1, 2, 0) becomes (101, 2, 50).
                peer->world_position = body->transform_point(peer->local_position);
            }
        }
    }
}

// Work and traffic grow with the square of the joined peers. With 10 peers, statistics add 10
// events to each of 10 updates, 100 in all, and transforms add up to 2 events for each of the 9
// others, 180 in all.
void c_network_session::broadcast(bool statistics, bool transforms, std::uint32_t measured_tick_rate) noexcept
{
    if (!statistics && !transforms)
    {
        return;
    }
    for (c_network_peer* to : m_joined)
    {
        // A peer without an open update receives nothing, yet the others are still told about it.
        if (to->update_message == nullptr)
        {
            continue;
        }
        c_server_to_client_event_list& events = to->update_message->events;
        for (const c_network_peer* about : m_joined)
        {
            // Statistics include the receiver's own entry, unlike the transforms below.
            if (statistics)
            {
                auto event = vx_make_owned<c_server_to_client_event_set_net_stats>();
                event->tick_rate = measured_tick_rate;
                event->peer_id = about->peer_id;
                for (std::size_t i = 0; i < event->stats.size(); ++i)
                {
                    event->stats[i].bits = about->network_statistics[i];
                }
                event->round_trip_time = about->round_trip;
                events.push_back(std::move(event));
            }
            // A peer isn't sent its own movement, and one without a character or a received
            // transform has none to pass on.
            if (transforms && about != to && about->character != nullptr && about->transform_received != 0)
            {
                auto transform = vx_make_owned<c_server_to_client_event_set_peer_transform>();
                transform->peer_id = about->peer_id;
                // The local position only has meaning together with the vehicle and body ids, so
                // the three travel in one event.
                transform->position = about->local_position;
                transform->vehicle_id = about->vehicle_id;
                transform->body_index = about->body_id;
                events.push_back(std::move(transform));
                auto animation = vx_make_owned<c_server_to_client_event_set_animation_state>();
                animation->peer_id = about->peer_id;
                animation->state_a = about->animation_state.state_a;
                animation->state_b = about->animation_state.state_b;
                animation->flag_a = about->animation_state.flags[0] != 0;
                animation->flag_b = about->animation_state.flags[1] != 0;
                animation->flag_c = about->animation_state.flags[2] != 0;
                animation->overlay = about->animation_state.flags[3] != 0;
                events.push_back(std::move(animation));
            }
        }
    }
}
