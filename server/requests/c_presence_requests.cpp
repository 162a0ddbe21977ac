#include "server/requests/c_presence_requests.h"

#include "engine/core/math/vx_vec.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/requests/c_client_request_handler.h"

#include <cmath>

namespace
{

} // namespace

void c_presence_requests::set_authoritative_transform(
    c_client_request_handler& handler, c_network_peer& sender,
    const c_client_to_server_request_set_authoritative_transform& request)
{
    if (sender.state != e_peer_state::joined || sender.character == nullptr)
        return;
    if (!vx_vec3_is_finite(request.local_position) || !vx_vec3_is_finite(request.world_position))
    {
        handler.drop_request(sender, "a transform", "a position that is not finite");
        return;
    }
    sender.local_position = request.local_position;
    sender.reported_world_position = request.world_position;
    sender.vehicle_id = request.vehicle_id;
    sender.body_id = request.body_index;
    sender.transform_received = 1;
}

void c_presence_requests::set_animation_state(c_client_request_handler& handler, c_network_peer& sender,
                                              const c_client_to_server_request_set_animation_state& request)
{
    // Both values are signed on the wire, so -1 never reads as 65535.
    if (request.value_a < 0 || request.value_a > animation_speed_level_max)
    {
        handler.drop_request(sender, "an animation state", "a speed level outside 0-3");
        return;
    }
    if (request.value_b < 0 || request.value_b > animation_locomotion_mode_max)
    {
        handler.drop_request(sender, "an animation state", "a locomotion mode outside 0-13");
        return;
    }
    sender.animation_state.state_a = static_cast<std::uint16_t>(request.value_a);
    sender.animation_state.state_b = static_cast<std::uint16_t>(request.value_b);
    sender.animation_state.flags = {request.flag_a, request.flag_b, request.flag_c, request.flag_d};
}

void c_presence_requests::set_sleep(c_client_request_handler& handler, c_network_peer& sender,
                                    const c_client_to_server_request_set_sleep& request)
{
    if (!handler.budget().take_relayed_request(sender))
        return;
    sender.request_flags[asleep_flag] = request.is_asleep ? 1 : 0;
    bool all = true;
    for (const c_network_peer* peer : handler.session().joined())
    {
        // The server's own peer never holds the world awake.
        if (peer->request_flags[asleep_flag] == 0 && peer->peer_id != 0)
        {
            all = false;
            break;
        }
    }
    bool& all_asleep = handler.all_asleep();
    if (all == all_asleep)
        return;
    all_asleep = all;
    handler.session().for_each_joined_update([&](c_server_to_client_event_list& events)
                                             { queue_event_set_sleep(events, all); });
}

void c_presence_requests::set_net_stats(c_client_request_handler& handler, c_network_peer& sender,
                                        const c_client_to_server_request_set_net_stats& request)
{
    sender.network_statistics[statistic_update_rate] = request.update_rate;
    sender.network_statistics[statistic_pending_updates] = request.pending_updates;
    sender.network_statistics[statistic_client_value] = request.value;
    sender.network_statistics[statistic_lag] = handler.session().network_tick - request.network_tick;
}

void c_presence_requests::set_map_state(c_client_request_handler& handler, c_network_peer& sender,
                                        const c_client_to_server_request_set_map_state& request)
{
    // Each one runs the scripts: bounded like the relays.
    if (!handler.budget().take_relayed_request(sender))
        return;
    if (sender.local_flag == 0)
        sender.request_flags[map_open_flag] = request.is_open ? 1 : 0;
    handler.addons().playlists_on_toggle_map(sender.peer_id, request.is_open);
}
