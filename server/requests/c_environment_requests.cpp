#include "server/requests/c_environment_requests.h"

#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/requests/c_client_request_handler.h"
#include "server/session/c_weather_peer_events.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr std::uint32_t last_minute = 59;
constexpr std::uint32_t last_hour = 23;

void send_time_to_every_peer(c_client_request_handler& handler, std::uint32_t minute, std::uint32_t hour)
{
    handler.session().for_each_joined_update([&](c_server_to_client_event_list& events)
                                             { queue_event_set_time_of_day(events, minute, hour); });
}

void send_ocean_event_to_every_peer(c_client_request_handler& handler, const ocean_event& event)
{
    handler.session().for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            auto wave = vx_make_owned<c_server_to_client_event_spawn_rogue_wave>();
            ocean_event_to_message(event, *wave);
            events.push_back(std::move(wave));
        });
}

void start_ocean_event(c_client_request_handler& handler, c_network_peer& sender, const vx_vec3d& position,
                       float magnitude, e_ocean_event_type type)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !std::isfinite(magnitude))
    {
        handler.drop_request(sender, "an ocean event", "a position or magnitude that is not finite");
        return;
    }
    c_scene* world = handler.world();
    if (world == nullptr)
        return;
    c_scene_ocean& ocean = world->ocean;
    // The request's own magnitude is compared, before the clamp.
    if (!can_start_event(ocean.event, magnitude))
        return;
    const float scale = std::clamp(magnitude, 0.0f, 1.0f);
    start_event(ocean.event, {static_cast<float>(position.x), static_cast<float>(position.z)}, type, scale,
                0.0f, ocean.ocean_time);
    vx_mat4d transform;
    transform.set_translation(position);
    if (type == e_ocean_event_type::whirlpool)
        handler.addons().playlists_on_whirlpool(transform, scale);
    else
        handler.addons().playlists_on_tsunami(transform, scale);
    send_ocean_event_to_every_peer(handler, ocean.event);
}

} // namespace

void c_environment_requests::set_time_of_day(c_client_request_handler& handler, c_network_peer& sender,
                                             const c_client_to_server_request_set_time_of_day& request)
{
    if (request.minute > last_minute || request.hour > last_hour)
    {
        handler.drop_request(sender, "a time of day", "a minute or hour outside the day");
        return;
    }
    // Every joined peer hears each one: bounded like the relays.
    if (!handler.budget().take_relayed_request(sender))
        return;
    send_time_to_every_peer(handler, request.minute, request.hour);
}

void c_environment_requests::update_time_of_day(c_client_request_handler& handler, c_network_peer& sender,
                                                const c_client_to_server_request_update_time_of_day&)
{
    const c_scene* world = handler.world();
    if (world == nullptr || sender.update_message == nullptr || !handler.budget().take_time_answer(sender))
        return;
    const c_world_clock_time time = world->clock.get_time();
    queue_event_set_time_of_day(sender.update_message->events, static_cast<std::uint32_t>(time.minute),
                                static_cast<std::uint32_t>(time.hour));
}

void c_environment_requests::set_time_of_day_percent(
    c_client_request_handler& handler, c_network_peer& sender,
    const c_client_to_server_request_set_time_of_day_percent& request)
{
    if (!std::isfinite(request.time))
    {
        handler.drop_request(sender, "a time of day", "a fraction of the day that is not finite");
        return;
    }
    c_scene* world = handler.world();
    if (world == nullptr || !handler.budget().take_relayed_request(sender))
        return;
    world->clock.set_time_of_day(request.time);
    const c_world_clock_time time = world->clock.get_time();
    send_time_to_every_peer(handler, static_cast<std::uint32_t>(time.minute),
                            static_cast<std::uint32_t>(time.hour));
}

void c_environment_requests::spawn_rogue_wave(c_client_request_handler& handler, c_network_peer& sender,
                                              const c_client_to_server_request_spawn_rogue_wave& request)
{
    start_ocean_event(handler, sender, request.position, request.magnitude, e_ocean_event_type::rogue_wave);
}

void c_environment_requests::spawn_whirlpool(c_client_request_handler& handler, c_network_peer& sender,
                                             const c_client_to_server_request_spawn_whirlpool& request)
{
    start_ocean_event(handler, sender, request.position, request.magnitude, e_ocean_event_type::whirlpool);
}

void c_environment_requests::cancel_rogue_wave(c_client_request_handler& handler, c_network_peer&,
                                               const c_client_to_server_request_cancel_rogue_wave&)
{
    c_scene* world = handler.world();
    if (world == nullptr || !cancel_event(world->ocean.event))
        return;
    send_ocean_event_to_every_peer(handler, world->ocean.event);
}

void c_environment_requests::refuse_ocean_event(c_client_request_handler& handler, c_network_peer& sender,
                                                c_client_to_server_request&)
{
    handler.drop_request(sender, "an ocean event",
                         "only an admin may start or end a rogue wave or whirlpool");
}

void c_environment_requests::set_weather_parameters(
    c_client_request_handler& handler, c_network_peer& sender,
    const c_client_to_server_request_set_weather_parameters& request)
{
    if (!std::isfinite(request.value_a) || !std::isfinite(request.value_b) || !std::isfinite(request.value_c))
    {
        handler.drop_request(sender, "a weather override", "a value that is not finite");
        return;
    }
    c_scene* world = handler.world();
    if (world == nullptr || !handler.budget().take_relayed_request(sender))
        return;
    c_weather_peer_events peers(handler.session());
    world->weather.set_override(&peers, request.value_b, request.value_a, request.value_c);
}

void c_environment_requests::spawn_tornado(c_client_request_handler& handler, c_network_peer& sender,
                                           const c_client_to_server_request_spawn_tornado& request)
{
    const vx_vec3d& at = request.position;
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
    {
        handler.drop_request(sender, "a tornado", "a position that is not finite");
        return;
    }
    const c_scene* world = handler.world();
    if (world == nullptr)
        return;
    if (world->weather.tornadoes.size() >= c_scene_weather::max_tornadoes)
    {
        handler.drop_request(sender, "a tornado", "the world holds the most tornadoes");
        return;
    }
    if (!handler.budget().take_relayed_request(sender))
        return;
    vx_mat4d transform;
    transform.set_translation(at);
    handler.addons().playlists_on_tornado(transform);
    handler.session().for_each_joined_update([&](c_server_to_client_event_list& events)
                                             { queue_event_spawn_tornado(events, at); });
}

void c_environment_requests::despawn_tornado(c_client_request_handler& handler, c_network_peer& sender,
                                             const c_client_to_server_request_despawn_tornado&)
{
    if (!handler.budget().take_relayed_request(sender))
        return;
    handler.session().for_each_joined_update([](c_server_to_client_event_list& events)
                                             { queue_event_despawn_tornado(events); });
}

void c_environment_requests::set_wind_direction(c_client_request_handler& handler, c_network_peer& sender,
                                                const c_client_to_server_request_set_wind_direction& request)
{
    if (!std::isfinite(request.direction))
    {
        handler.drop_request(sender, "a wind direction", "a direction that is not finite");
        return;
    }
    if (!handler.budget().take_relayed_request(sender))
        return;
    const float direction = request.direction;
    handler.session().for_each_joined_update([&](c_server_to_client_event_list& events)
                                             { queue_event_set_wind_direction(events, direction); });
}

void c_environment_requests::sync_tree_velocity(c_client_request_handler& handler, c_network_peer& sender,
                                                const c_client_to_server_request_sync_tree_velocity& request)
{
    const c_scene* world = handler.world();
    if (world == nullptr || sender.update_message == nullptr)
        return;
    const dynamic_tree_record* tree =
        world->trees.find_dynamic_tree(static_cast<std::int32_t>(request.tree_id));
    if (tree == nullptr || !handler.budget().take_tree_velocity_answer(sender))
        return;
    vx_vec3 spin = tree->body->get_angular_velocity();
    if (!vx_vec3_is_finite(spin))
        spin = {0.0f, 0.0f, 0.0f};
    queue_event_sync_tree_velocity(sender.update_message->events, request.tree_id, spin);
}
