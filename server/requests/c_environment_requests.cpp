/*
 * Handles requests that change the time of day, weather, sea and sky, or that set off disasters. A
 * handler typically checks its numbers, takes from the sender's request budget, changes the world
 * where there is something to change, and queues an event for the joined peers; two requests are
 * answered to the sender alone. Bad numbers are dropped with a message, while a world that is not
 * there ends the request silently. The budget is mostly asked last, so that a request which could
 * not be carried out costs the sender nothing.
 */
#include "server/requests/c_environment_requests.h"

#include "engine/core/random.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/requests/c_client_request_handler.h"
#include "server/session/c_weather_peer_events.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// Both bounds are inclusive, so 23:59 is the latest time accepted and 24:00 is refused.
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
            // The message is built anew for each peer, because the peer's list takes ownership of
            // it. It carries the state of the ocean event as it stands, so the same function
            // serves both a start and a cancellation.
            auto wave = vx_make_owned<c_server_to_client_event_spawn_rogue_wave>();
            ocean_event_to_message(event, *wave);
            events.push_back(std::move(wave));
        });
}

void start_ocean_event(c_client_request_handler& handler, c_network_peer& sender, const vx_vec3d& position,
                       float magnitude, e_ocean_event_type type)
{
    // This has to come before the clamp further down, which bounds infinities but lets a NaN
    // through.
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
    // The event lives on the sea's plane, so height is left out here; the playlists below still
    // get the full position.
    start_event(ocean.event, {static_cast<float>(position.x), static_cast<float>(position.z)}, type, scale,
                0.0f, ocean.ocean_time);
    vx_mat4d transform;
    transform.set_translation(position);
    if (type == e_ocean_event_type::whirlpool)
        handler.addons().playlists_on_whirlpool(transform, scale);
    else
        handler.addons().playlists_on_tsunami(transform, scale);
    // Sent after start_event, since the message is filled from the slot that call has just
    // written.
    send_ocean_event_to_every_peer(handler, ocean.event);
}

} // namespace

void c_environment_requests::set_time_of_day(c_client_request_handler& handler, c_network_peer& sender,
                                             const c_client_to_server_request_set_time_of_day& request)
{
    // The fields are unsigned, so the upper bounds are enough.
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
    // The budget comes last in the condition, so it is not charged when there is no world or no
    // message to answer into. The answer goes to the asking peer alone and draws on an allowance
    // of its own, apart from the relays.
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
    // Only a non-finite fraction is refused here; any other value goes to the clock as it is.
    if (!std::isfinite(request.time))
    {
        handler.drop_request(sender, "a time of day", "a fraction of the day that is not finite");
        return;
    }
    c_scene* world = handler.world();
    if (world == nullptr || !handler.budget().take_relayed_request(sender))
        return;
    world->clock.set_time_of_day(request.time);
    // The time is read back from the clock, so the peers get the minute and hour the clock arrived
    // at rather than a second conversion of the fraction made here.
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
    // Ends whichever event is in the slot, a whirlpool as well as a wave. When cancel_event
    // reports nothing to cancel, no event is sent.
    if (world == nullptr || !cancel_event(world->ocean.event))
        return;
    send_ocean_event_to_every_peer(handler, world->ocean.event);
}

void c_environment_requests::refuse_ocean_event(c_client_request_handler& handler, c_network_peer& sender,
                                                c_client_to_server_request&)
{
    // Changes nothing and tells the sender why. It takes the base request type, so one handler can
    // answer for starting and for cancelling.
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
    // Mind the order: value_b goes first, then value_a, then value_c. All three are floats, so a
    // swap would compile unnoticed. The peers object lives on this stack frame and is good only
    // for the length of the call.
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
    // The count is that of the world's own list, and this method does not add to that list itself:
    // the tornado goes out as an event. A full world is reported to the sender before the budget
    // is touched.
    if (world->weather.tornadoes.size() >= c_scene_weather::max_tornadoes)
    {
        handler.drop_request(sender, "a tornado", "the world holds the most tornadoes");
        return;
    }
    if (!handler.budget().take_relayed_request(sender))
        return;
    vx_mat4d transform;
    transform.set_translation(at);
    // The playlists are told only once every check has passed, so a refused request sets off no
    // addon script.
    handler.addons().playlists_on_tornado(transform);
    handler.session().for_each_joined_update([&](c_server_to_client_event_list& events)
                                             { queue_event_spawn_tornado(events, at); });
}

void c_environment_requests::despawn_tornado(c_client_request_handler& handler, c_network_peer& sender,
                                             const c_client_to_server_request_despawn_tornado&)
{
    if (!handler.budget().take_relayed_request(sender))
        return;
    // The event carries no position or id, so a request cannot pick out one tornado among several.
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
    // The direction is relayed as given, without wrapping it into a range.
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
    // An unknown tree gets no answer and costs nothing, since the budget is asked after the
    // lookup.
    if (tree == nullptr || !handler.budget().take_tree_velocity_answer(sender))
        return;
    vx_vec3 spin = tree->body->get_angular_velocity();
    // A spin that is not finite is answered as standing still, so the value cannot spread into the
    // receiver's simulation.
    if (!vx_vec3_is_finite(spin))
        spin = {0.0f, 0.0f, 0.0f};
    queue_event_sync_tree_velocity(sender.update_message->events, request.tree_id, spin);
}

namespace
{

// The configuration's bounds of the day length (real minutes) and of sunrise and sunset.
constexpr std::uint32_t min_day_minutes = 1;
constexpr std::uint32_t max_day_minutes = 1440;
constexpr float min_sun_fraction = 0.01f;
constexpr float max_sun_fraction = 0.99f;

// The meteor shower's figures: how far out the main meteor starts and how fast it falls, the
// fragments' spread, their distance band and their size and speed bands.
constexpr double meteor_start_distance = 30000.0;
constexpr float meteor_speed = 20.0f;
constexpr float meteor_size_scale = 20.0f;
constexpr float meteor_fragments_per_magnitude = 10.0f;
constexpr float fragment_spread = 500.0f;
constexpr float fragment_min_distance = 20000.0f;
// The fragments' band widens with magnitude: they start 20000 to 27500 out at 0.5, and up to 35000
// at 1. As the main meteor starts at 30000, a strong shower has fragments landing both before and
// after it.
constexpr float fragment_distance_per_magnitude = 15000.0f;
constexpr float fragment_min_size = 0.1f;
constexpr float fragment_max_size = 0.4f;
constexpr float fragment_min_speed = 19.0f;
constexpr float fragment_max_speed = 20.0f;
constexpr float pi = 3.14159265358979f;

// The direction is expected to have length 1, so that the result's length is the speed.
vx_vec3 scaled_velocity(const vx_vec3d& direction, float speed)
{
    return {static_cast<float>(direction.x) * speed, static_cast<float>(direction.y) * speed,
            static_cast<float>(direction.z) * speed};
}

bool position_is_finite(const vx_vec3d& at)
{
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
}

// The budget is charged once for the request, however many peers there are. The push is then run
// for each joined peer's event list, so it must not move from what it captures.
template <typename Push>
void relay_to_every_peer(c_client_request_handler& handler, c_network_peer& sender, const Push& push)
{
    if (!handler.budget().take_relayed_request(sender))
        return;
    handler.session().for_each_joined_update(push);
}

// (0, 0, 1) turned about x by a pitch in pi/10..pi/5, then about y by a heading in -pi..pi: the
// meteors' path descends along it.
vx_vec3d draw_meteor_direction()
{
    // A pitch of 18 to 36 degrees makes y lie between about -0.31 and -0.59, so the path always
    // descends, while the heading is free all the way round.
    const float pitch = random_float(pi / 10.0f, pi / 5.0f);
    const float heading = random_float(-pi, pi);
    const vx_vec3d direction{std::cos(pitch) * std::sin(heading), -std::sin(pitch),
                             std::cos(pitch) * std::cos(heading)};
    // The components already have length 1 but for float rounding, which this removes; it matters
    // because the direction is multiplied by distances of tens of thousands of units.
    return direction * (1.0 / direction.length());
}

} // namespace

void c_environment_requests::clear_fow(c_client_request_handler& handler, c_network_peer& sender,
                                       const c_client_to_server_request_clear_fow&)
{
    // A plain relay: nothing on the server's own world is read or changed, so no world is needed.
    // The stepping switches that follow work the same way.
    relay_to_every_peer(handler, sender,
                        [](c_server_to_client_event_list& events) { queue_event_clear_fow(events); });
}

void c_environment_requests::set_weather_stepping(
    c_client_request_handler& handler, c_network_peer& sender,
    const c_client_to_server_request_set_weather_stepping& request)
{
    const bool stepping = request.stepping;
    relay_to_every_peer(handler, sender,
                        [&](c_server_to_client_event_list& events)
                        { queue_event_set_weather_stepping(events, stepping); });
}

void c_environment_requests::set_time_of_day_stepping(
    c_client_request_handler& handler, c_network_peer& sender,
    const c_client_to_server_request_set_time_of_day_stepping& request)
{
    const bool stepping = request.stepping;
    relay_to_every_peer(handler, sender,
                        [&](c_server_to_client_event_list& events)
                        { queue_event_set_time_of_day_stepping(events, stepping); });
}

void c_environment_requests::set_wind_direction_stepping(
    c_client_request_handler& handler, c_network_peer& sender,
    const c_client_to_server_request_set_wind_direction_stepping& request)
{
    const bool stepping = request.stepping;
    relay_to_every_peer(handler, sender,
                        [&](c_server_to_client_event_list& events)
                        { queue_event_set_wind_direction_stepping(events, stepping); });
}

void c_environment_requests::spawn_meteor(c_client_request_handler& handler, c_network_peer& sender,
                                          const c_client_to_server_request_spawn_meteor& request)
{
    const vx_vec3d target = request.position;
    if (!position_is_finite(target) || !std::isfinite(request.magnitude))
    {
        handler.drop_request(sender, "a meteor", "a position or magnitude that is not finite");
        return;
    }
    // One request sends each peer up to eleven events, the meteor and as many as ten fragments, so
    // it is charged meteor_request_cost instead of a single relay.
    if (!handler.budget().take_relayed_requests(sender, meteor_request_cost))
        return;
    const float magnitude = std::clamp(request.magnitude, 0.0f, 1.0f);
    const vx_vec3d direction = draw_meteor_direction();
    // The start is found by going back along the path from the target, so the meteor comes down on
    // the requested point. Over 30000 units that puts it about 9300 to 17600 above the target,
    // depending on the pitch.
    const vx_vec3d start = target - direction * meteor_start_distance;
    const vx_vec3 velocity = scaled_velocity(direction, meteor_speed);
    // Magnitude 0.5 gives a size of 10 and magnitude 1 gives 20; anything at or below 0.05 ends at
    // the floor of 1.
    const float size = std::max(1.0f, meteor_size_scale * magnitude);
    handler.session().for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        { queue_event_spawn_meteor(events, start, velocity, size, true); });
    vx_mat4d transform;
    // The playlists are given the point of impact, not the meteor's start high above it.
    transform.set_translation(target);
    handler.addons().playlists_on_meteor(transform, request.magnitude);
    // The fraction is cut off: magnitude 0.25 gives 2 fragments, and anything under 0.1 gives
    // none. The clamp keeps the product from going negative, which would make the conversion to
    // unsigned undefined.
    const auto fragments = static_cast<std::uint32_t>(meteor_fragments_per_magnitude * magnitude);
    for (std::uint32_t i = 0; i < fragments; ++i)
    {
        const float a = random_float(-1.0f, 1.0f);
        const float b = random_float(-1.0f, 1.0f);
        // The impact points scatter over a level square around the target, up to 250 to each side
        // in x and z at magnitude 0.5.
        const vx_vec3d offset{a * fragment_spread * magnitude, 0.0, b * fragment_spread * magnitude};
        const float distance = random_float(
            fragment_min_distance, fragment_min_distance + fragment_distance_per_magnitude * magnitude);
        // Going back along the same direction keeps every fragment's path parallel to the main
        // meteor's. The point is drawn outside the callback, so all peers get the same start for a
        // fragment.
        const vx_vec3d from = target + offset - direction * static_cast<double>(distance);
        handler.session().for_each_joined_update(
            [&](c_server_to_client_event_list& events)
            {
                // At magnitude 1 the fragments measure 2 to 8. At 0.3 the draw spans 0.6 to 2.4,
                // and the floor lifts the smaller ones to 1.
                const float fragment_size = std::max(
                    1.0f, random_float(fragment_min_size, fragment_max_size) * meteor_size_scale * magnitude);
                const float speed = random_float(fragment_min_speed, fragment_max_speed);
                queue_event_spawn_meteor(events, from, scaled_velocity(direction, speed), fragment_size,
                                         false);
            });
    }
}

void c_environment_requests::spawn_volcanic_eruption(
    c_client_request_handler& handler, c_network_peer& sender,
    const c_client_to_server_request_spawn_volcanic_eruption& request)
{
    if (!position_is_finite(request.position))
    {
        handler.drop_request(sender, "a volcanic eruption", "a position that is not finite");
        return;
    }
    const c_scene* world = handler.world();
    if (world == nullptr)
        return;
    // The request's position only selects a volcano: the eruption happens at the nearest one,
    // however far off it is. Without any volcano the request ends silently.
    const volcano_record* volcano = world->volcanoes.nearest(request.position);
    if (volcano == nullptr)
        return;
    const c_pseudo_data_tile* tile = world->tiles.find_tile(volcano->tile_key());
    // The volcano's tile must be present and simulating. The budget is asked last, so a request
    // for a dormant area is not charged.
    if (tile == nullptr || !tile->is_simulating() || !handler.budget().take_relayed_request(sender))
        return;
    vx_mat4d transform;
    transform.set_translation(volcano->position);
    handler.addons().playlists_on_volcano(transform);
    // The peers are told the tile's coordinates, which name the volcano, rather than a position in
    // the world.
    const std::array<std::int32_t, 2> key{volcano->tile_pos.x, volcano->tile_pos.y};
    handler.session().for_each_joined_update([&](c_server_to_client_event_list& events)
                                             { queue_event_spawn_volcanic_eruption(events, key); });
}

void c_environment_requests::spawn_emp(c_client_request_handler& handler, c_network_peer& sender,
                                       const c_client_to_server_request_spawn_emp& request)
{
    // Both radii are tested, radius and value_b, since the clamps below would let a NaN through to
    // every peer.
    if (!position_is_finite(request.position) || !std::isfinite(request.radius) ||
        !std::isfinite(request.value_b))
    {
        handler.drop_request(sender, "an EMP", "a position or radius that is not finite");
        return;
    }
    const vx_vec3d at = request.position;
    // Values that are too large are cut to the limits, not refused. The two radii are clamped each
    // on its own, and value_b is the outer one.
    const std::uint32_t strength = std::min(request.value, emp_max_strength);
    const float inner = std::clamp(request.radius, 0.0f, emp_max_radius);
    const float outer = std::clamp(request.value_b, 0.0f, emp_max_radius);
    relay_to_every_peer(handler, sender,
                        [&](c_server_to_client_event_list& events)
                        { queue_event_spawn_emp(events, at, strength, inner, outer); });
}

void c_environment_requests::strike_lightning(c_client_request_handler& handler, c_network_peer& sender,
                                              const c_client_to_server_request_strike_lightning&)
{
    c_scene* world = handler.world();
    if (world == nullptr || !handler.budget().take_relayed_request(sender))
        return;
    // Nothing is sent from here: a countdown of zero leaves the strike to the code that runs the
    // sky weather.
    world->sky_weather.lightning_countdown = 0;
}

void c_environment_requests::set_daylight_hours(c_client_request_handler& handler, c_network_peer& sender,
                                                const c_client_to_server_request_set_daylight_hours& request)
{
    const auto usable = [](float value)
    { return std::isfinite(value) && value >= min_sun_fraction && value <= max_sun_fraction; };
    // Equal times are refused along with reversed ones, so some daylight always remains: 0.25 and
    // 0.75 pass, while 0.5 and 0.5 do not. The bounds themselves are allowed, 0.01 and 0.99 as
    // well as 1 and 1440 minutes.
    if (!usable(request.sunrise) || !usable(request.sunset) || request.sunrise >= request.sunset ||
        request.value < min_day_minutes || request.value > max_day_minutes)
    {
        handler.drop_request(sender, "daylight hours",
                             "sunrise and sunset must lie in order within 0.01..0.99 and the day last "
                             "1..1440 minutes");
        return;
    }
    const float sunrise = request.sunrise;
    const float sunset = request.sunset;
    const std::uint32_t minutes = request.value;
    relay_to_every_peer(handler, sender,
                        [&](c_server_to_client_event_list& events)
                        { queue_event_set_daylight_hours(events, sunrise, sunset, minutes); });
}

void c_environment_requests::clear_radiation(c_client_request_handler& handler, c_network_peer& sender,
                                             const c_client_to_server_request_clear_radiation&)
{
    c_scene* world = handler.world();
    if (world == nullptr || !handler.budget().take_relayed_request(sender))
        return;
    // The server's own layers are cleared first, then the peers are told to clear theirs.
    world->layers.clear_radiation();
    handler.session().for_each_joined_update([](c_server_to_client_event_list& events)
                                             { queue_event_clear_radiation(events); });
}

void c_environment_requests::refuse_creative(c_client_request_handler& handler, c_network_peer& sender,
                                             c_client_to_server_request& request)
{
    // One handler serves many request types, so the message gives the type's number. The string
    // must be a named local, as drop_request is handed a pointer into it.
    const std::string what = "request " + std::to_string(request.type);
    handler.drop_request(sender, what.c_str(), "the creative menu is locked to admins");
}
