// The environment, weather, wildlife, tree and effect events. The motion states of dynamic
// objects and birds report through the motion-state sink; the world clock's events set the
// scene's clock; the weather's overrides set the scene's weather (on the authority passing them
// on to the remote peers) and the tornado events go to the logic's appliers; the others are
// applied by the environment's appliers once they exist.

#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/serialise/vx_archive.h"
#include "game/logic/c_game_logic.h"
#include "game/server_events/c_server_event_applier.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace
{

// The dial's limits: a minute of 0..59 and an hour of 0..24 (24 is the end of the day).
constexpr std::uint32_t last_minute = 59;
constexpr std::uint32_t last_hour = 24;
// Day of the month and month count from 0.
constexpr std::uint32_t last_day = 30;
constexpr std::uint32_t last_month = 11;
// The configuration's bounds of the day length (real minutes) and of sunrise and sunset.
constexpr std::uint32_t min_day_minutes = 1;
// The longest day, 24 x 60 = 1440 real minutes, makes the game's clock run as fast as a real one;
// the shortest packs a whole game day into one minute.
constexpr std::uint32_t max_day_minutes = 1440;
constexpr float min_sun_fraction = 0.01f;
constexpr float max_sun_fraction = 0.99f;

// Writes one line about a dropped event. The log handed in with the state comes first, then the
// logic's own; with neither, the event is dropped silently. The appliers can therefore call this
// without looking for a log themselves.
void ignore_event(server_event_context& context, const char* topic, const std::string& line)
{
    rate_limited_log* log = context.state.log;
    if (log == nullptr && context.state.logic != nullptr)
        log = context.state.logic->applier_log();
    if (log != nullptr)
        log->write(topic, line);
}

// The minute comes in `value_a` and the hour in `value_b`, the reverse of how a time is read: 30
// and 14 mean 14:30. The range is tested before the scene, so a bad time is logged even while no
// scene exists.
void apply_time_of_day(server_event_context& context, const c_server_to_client_event_set_time_of_day& e)
{
    // The limits are unsigned, so the upper bound is enough: a -1 sent as 32 bits reads as
    // 4294967295 and is refused. What passes is at most 59 and 24, which the casts to a signed
    // integer below keep unchanged.
    if (e.value_a > last_minute || e.value_b > last_hour)
    {
        ignore_event(context, "set_time_of_day",
                     "Time of day " + std::to_string(e.value_b) + ":" + std::to_string(e.value_a) +
                         " ignored: outside the day");
        return;
    }
    // Without a scene there is no clock to set. The valid event is then passed over without a
    // line, and nothing is stored for a scene that comes later.
    if (context.state.scene != nullptr)
        context.state.scene->clock.set_time(static_cast<std::int32_t>(e.value_a),
                                            static_cast<std::int32_t>(e.value_b));
}

void apply_game_date(server_event_context& context, const c_server_to_client_event_set_game_date& e)
{
    // Both values count from 0, so 30 is the 31st day and 11 is December; a sender counting from 1
    // would have its December, 12, refused here.
    if (e.value_a > last_day || e.value_b > last_month)
    {
        ignore_event(context, "set_game_date",
                     "Date day " + std::to_string(e.value_a) + " month " + std::to_string(e.value_b) +
                         " ignored: outside the calendar");
        return;
    }
    // The clock is given the day and month still counted from 0, with the day first; no 1 is added
    // on the way.
    if (context.state.scene != nullptr)
        context.state.scene->clock.set_date(static_cast<std::int32_t>(e.value_a),
                                            static_cast<std::int32_t>(e.value_b),
                                            static_cast<std::int32_t>(e.value_c));
}

// Both ends belong to the range: 0.01 and 0.99 pass, while 0, 1, a NaN and an infinity do not.
bool sun_fraction_usable(float value)
{
    return std::isfinite(value) && value >= min_sun_fraction && value <= max_sun_fraction;
}

// All three values are checked before the first is stored, so one bad field leaves the whole set
// as it was. A day of 30 minutes with a sunrise of 1.2 changes neither the length nor the sunset.
void apply_daylight_hours(server_event_context& context, const c_server_to_client_event_set_daylight_hours& e)
{
    if (e.day_night_length < min_day_minutes || e.day_night_length > max_day_minutes ||
        !sun_fraction_usable(e.sunrise) || !sun_fraction_usable(e.sunset))
    {
        ignore_event(context, "set_daylight_hours",
                     "Daylight hours ignored: a day of " + std::to_string(e.day_night_length) +
                         " minutes or a sunrise or sunset outside the configuration's bounds");
        return;
    }
    // The values go into the settings of the process whether or not a scene exists. The clock's
    // call further down carries no values, so the settings have to be written before it.
    c_game_settings& settings = game_settings_get();
    settings.day_night_length = e.day_night_length;
    settings.sunrise = e.sunrise;
    settings.sunset = e.sunset;
    if (context.state.scene != nullptr)
        context.state.scene->clock.apply_day_length();
}

// The play-once strengths an event may ask for: the magnitude (rate 10 x it) and the scale.
constexpr float play_once_value_max = 10.0f;
// Chaff clouds are this definition, fed once.
constexpr std::uint32_t chaff_definition = 11;

// 159: a one-shot effect of any definition, its index and values from the network.
void apply_pfx_play_once(server_event_context& context, const c_server_to_client_event_pfx_play_once& e)
{
    // The field has no fixed type of its own here; `as<float>()` gives the number which the finite
    // test and the clamp below both work on, so the two judge the same value.
    const float scale = e.value_b.as<float>();
    // An id equal to the count is already the first one refused, because the definitions are
    // numbered from 0. The test has to come before the id reaches the particle manager.
    if (e.effect_id >= c_particle_manager::definition_count)
    {
        ignore_event(context, "pfx_play_once",
                     "Particle effect " + std::to_string(e.effect_id) + " ignored: no such definition");
        return;
    }
    // This test must stay ahead of the clamps: every comparison with a NaN is false, so
    // `std::clamp` would hand a NaN straight through to the particles. Unlike an unknown
    // definition, these cases leave no line in the log.
    if (!vx_vec3_is_finite(e.position) || !std::isfinite(e.value_a) || !std::isfinite(scale) ||
        context.state.scene == nullptr)
        return;
    // Out-of-range strengths are pulled to the nearest limit, not refused. A `value_a` of 25
    // becomes 10 and gives a rate of 100, 0.5 gives a rate of 5, and -3 becomes 0.
    const float magnitude = std::clamp(e.value_a, 0.0f, play_once_value_max);
    const float velocity_scale = std::clamp(scale, 0.0f, play_once_value_max);
    context.state.scene->particles.emit_once(e.effect_id, e.position, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f},
                                             10.0f * magnitude, velocity_scale, {0.0f, 1.0f, 0.0f},
                                             {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, 1.0f);
}

// 115: the cloud's smoke; its entry in the chaff list comes with the chaff itself.
void apply_spawn_chaff(server_event_context& context, const c_server_to_client_event_spawn_chaff& e)
{
    // No line is logged for a bad position; the cloud is simply not emitted.
    if (!vx_vec3_is_finite(e.position) || context.state.scene == nullptr)
        return;
    // Only the position comes from the event, the rest is fixed. The rate is a plain 1 here, not
    // 10 x a magnitude as in the play-once effect, and the last argument is 2 where that one
    // passes 1.
    context.state.scene->particles.emit_once(chaff_definition, e.position, {0.0f, 0.0f, 0.0f},
                                             {1.0f, 1.0f, 1.0f}, 1.0f, 1.0f, {0.0f, 0.0f, 1.0f},
                                             {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 2.0f);
}

// 114: every side, the server's own client included, starts the blast wave.
void apply_spawn_explosion(server_event_context& context, const c_server_to_client_event_spawn_explosion& e)
{
    if (context.state.logic != nullptr)
        context.state.logic->world_events().apply_spawn_explosion(e.position, e.value_a, e.value_b);
}

// 107: the ocean event as the authority made it.
void apply_spawn_rogue_wave(server_event_context& context, const c_server_to_client_event_spawn_rogue_wave& e)
{
    // The scene is needed as well as the logic, since the ocean event is built from the scene's
    // present one together with the message.
    c_scene* scene = context.state.scene;
    if (context.state.logic == nullptr || scene == nullptr)
        return;
    // The applier fills this in when it refuses the wave and may leave it null. The fallback word
    // below matters, because building a `std::string` from a null pointer is undefined behaviour.
    const char* reason = nullptr;
    if (!context.state.logic->world_events().apply_spawn_rogue_wave(
            ocean_event_from_message(scene->ocean.event, e), &reason))
        ignore_event(context, "rogue_wave",
                     std::string("rogue wave event ignored: ") + (reason != nullptr ? reason : "unusable"));
}

// 87: the three override targets (the event's fog is `value_b`, rain `value_a`, wind `value_c`);
// its wind direction is not applied here.
void apply_weather_parameters(server_event_context& context,
                              const c_server_to_client_event_set_weather_parameters& e)
{
    // One value that is not finite drops all three targets, so an override is never set from part
    // of a message. The wind direction is not tested, as it is not used here.
    if (!std::isfinite(e.value_a) || !std::isfinite(e.value_b) || !std::isfinite(e.value_c))
    {
        ignore_event(context, "set_weather_parameters", "Weather parameters ignored: a value is not finite");
        return;
    }
    if (context.state.scene == nullptr)
        return;
    // The weather takes fog, rain, wind, so `value_b` goes before `value_a`. With `value_a` 0.2,
    // `value_b` 0.7 and `value_c` 0.4, the fog target is 0.7, the rain 0.2 and the wind 0.4. The
    // peers go along for the authority's passing on.
    context.state.scene->weather.set_override(context.weather_peers, e.value_b, e.value_a, e.value_c);
}

// 134: the override's wind direction.
void apply_wind_direction(server_event_context& context, const c_server_to_client_event_set_wind_direction& e)
{
    // Tested before the scene is looked at, so a bad direction is logged even when there is no
    // weather to set.
    if (!std::isfinite(e.direction))
    {
        ignore_event(context, "set_wind_direction", "Wind direction ignored: not finite");
        return;
    }
    if (context.state.scene == nullptr)
        return;
    context.state.scene->weather.set_override_wind_direction(context.weather_peers, e.direction);
}

// 86, 90 and 135: whether the clock, the weather and the wind direction advance on their own.
// Every process, the authority's own client included, takes the override (the inverse of the
// stepping) through its logic's events.
void apply_stepping(server_event_context& context, bool stepping,
                    void (*queue_override)(logic_to_game_queue&, std::uint8_t) noexcept)
{
    // Stepping true queues 0 and stepping false queues 1: a clock that stands still is an
    // overridden one. The inversion is made only here, and the caller picks the clock, weather or
    // wind through the function it passes.
    if (context.state.logic_to_game_events != nullptr)
        queue_override(*context.state.logic_to_game_events, stepping ? 0 : 1);
}

// 160: meshes and activation follow the value only when it differs from the manager's state.
void apply_wildlife_enabled(server_event_context& context, bool enabled)
{
    c_scene* scene = context.state.scene;
    // An event that repeats the present state ends here, so meshes are not loaded over loaded ones
    // and nothing is released twice. The flag itself is not written in this function.
    if (scene == nullptr || enabled == scene->wildlife.active)
        return;
    if (enabled)
        scene->wildlife.load_meshes(nullptr, nullptr);
    else
        scene->wildlife.release(nullptr, &scene->physics);
}

// Changes to fish go through the logic's world events, so without a logic each of these events is
// dropped. The caller passes just the four kinds listed; the default covers any other without a
// cast.
void apply_fish_event(server_event_context& context, c_server_to_client_event& event)
{
    c_game_logic* logic = context.state.logic;
    if (logic == nullptr)
        return;
    switch (event.type_id)
    {
    case c_server_to_client_event_spawn_fish::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_spawn_fish>(event);
        // The three components are converted one by one, because the message holds them as untyped
        // words and not as a vector.
        logic->world_events().apply_spawn_fish(
            static_cast<std::int32_t>(e.value_a), e.position,
            {e.vector[0].as<float>(), e.vector[1].as<float>(), e.vector[2].as<float>()}, e.value_b);
        return;
    }
    case c_server_to_client_event_despawn_fish::kind_id:
        logic->world_events().apply_despawn_fish(
            server_event_as<c_server_to_client_event_despawn_fish>(event).fish_id);
        return;
    case c_server_to_client_event_sync_fish::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_sync_fish>(event);
        // The same kind of untyped field is read in two ways: `value_a` as a signed integer,
        // `value_c` and the vector as floats. The last three values are narrowed, which keeps the
        // low 16 bits of each.
        logic->world_events().apply_sync_fish(
            e.fish_id, e.value_a.as<std::int32_t>(), e.value_b, e.value_c.as<float>(),
            {e.vector[0].as<float>(), e.vector[1].as<float>(), e.vector[2].as<float>()},
            {static_cast<std::uint16_t>(e.value_d), static_cast<std::uint16_t>(e.value_e),
             static_cast<std::uint16_t>(e.value_f)});
        return;
    }
    case c_server_to_client_event_damage_fish::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_damage_fish>(event);
        logic->world_events().apply_damage_fish(e.fish_id, e.amount, e.flag, e.vector_a, e.vector_b);
        return;
    }
    default:
        return;
    }
}

// 62 on a client: the join snapshot's wildlife (the authority keeps its own).
void apply_join_wildlife(server_event_context& context, const c_server_to_client_event_load_env_state& e)
{
    c_scene* scene = context.state.scene;
    // An empty block leaves the present wildlife alone instead of clearing it. This return and the
    // one for an unloadable block both stand before the release, so a client does not lose its
    // fish to a block it cannot open.
    if (scene == nullptr || context.state.is_authority || e.birds_state.size() == 0)
        return;
    vx_archive archive(e_archive_mode::binary, false);
    if (!archive.load_input(e.birds_state))
        return;
    // The fish that were there give their capsules back first; the activation stays.
    const bool active = scene->wildlife.active;
    // The release has to precede the read: in the other order it would throw away what the archive
    // had just filled in. The flag is copied before the release and put back after it, so its
    // value there does not depend on what the release does to it.
    scene->wildlife.release(nullptr, &scene->physics);
    scene->wildlife.active = active;
    scene->wildlife.serialise(archive, archive.root());
}

// 129 on a client: the fish's replicated transform.
void apply_fish_motion(server_event_context& context,
                       const c_server_to_client_event_set_wildlife_motion_state& e)
{
    // A position that is not finite would put the fish nowhere, and such updates are dropped
    // without a line.
    if (context.state.logic == nullptr || !vx_vec3_is_finite(e.position))
        return;
    vx_mat4d transform;
    // The rotation fills the matrix first and the position is set on top of it; turned round, the
    // rotation could overwrite the position.
    e.rotation.to_mat4d_rotation(transform);
    transform.set_translation(e.position);
    context.state.logic->world_events().apply_fish_motion(e.object_id, transform);
}

} // namespace

namespace
{

// The trees' world of this process: its physics, particles and peers, its role.
tree_world tree_world_of(c_scene& scene)
{
    // The result holds pointers into the scene, so it must not outlive it; it is built for a
    // single call. The role is asked for each time, not taken from the event's context.
    return {&scene.physics, &scene.particles, &scene.tree_services, network_is_authority()};
}

// 59: every tree state (the join snapshot's).
void apply_load_tree_states(server_event_context& context, const c_server_to_client_event_load_tree_states& e)
{
    c_scene* scene = context.state.scene;
    if (scene == nullptr)
        return;
    // The states are fitted to the trees before the bytes are read into them, so the order of
    // these two calls matters. The result of the read is discarded, and a failure goes unreported.
    scene->trees.fit_tree_states();
    (void)scene->read_tree_states(std::span<const std::uint8_t>(e.tree_states.data(), e.tree_states.size()));
}

// 60: kind 0 fells the tree (then asks for the fallen body's spin); kinds 1-3 set its fire state
// (an index at or beyond the count, or another kind, changes nothing). A cell without a group does
// nothing.
void apply_update_tree(server_event_context& context, const c_server_to_client_event_update_tree& e)
{
    c_scene* scene = context.state.scene;
    // Kinds above 3 are turned away before the group is looked up, so what remains is 0 for a fall
    // and 1 to 3 for fire.
    if (scene == nullptr || e.action > 3)
        return;
    tree_group* group = scene->trees.find_group(e.tile_group);
    if (group == nullptr)
        return;
    // A standing tree is addressed by its group and index; the dynamic id plays no part until the
    // tree falls.
    if (e.action != 0)
    {
        (void)scene->trees.apply_update_tree(static_cast<std::int32_t>(e.action), *group, e.tree_index,
                                             e.tree_state, &scene->particles);
        return;
    }
    // The id is the authority's and not one chosen here. The later events for fallen trees carry
    // only such an id, so both sides must know the body by the same number.
    const auto id = static_cast<std::int32_t>(e.dynamic_id);
    // The tree falls before the spin is asked for, so that the answer, event 169, finds a fallen
    // tree with this id. Without a request queue the tree still falls, only no spin is requested.
    scene->trees.apply_tree_fall(group, e.tree_index, id, tree_world_of(*scene));
    if (context.state.requests != nullptr)
        queue_request_sync_tree_velocity(*context.state.requests, e.dynamic_id);
}

// 61: the fire state of every fallen tree with the id (kinds 1-3; an unknown id changes nothing).
void apply_update_tree_dynamic(server_event_context& context,
                               const c_server_to_client_event_update_tree_dynamic& e)
{
    c_scene* scene = context.state.scene;
    // Kind 0 is refused here, though event 60 uses it to fell a tree: the trees this event reaches
    // are already down.
    if (scene == nullptr || e.kind < 1 || e.kind > 3)
        return;
    (void)scene->trees.apply_update_tree_dynamic(static_cast<std::int32_t>(e.dynamic_id), e.tree_state,
                                                 &scene->particles);
}

// 169: the spin of every fallen tree with the id.
void apply_sync_tree_velocity(server_event_context& context,
                              const c_server_to_client_event_sync_tree_velocity& e)
{
    if (context.state.scene != nullptr)
        (void)context.state.scene->trees.set_dynamic_tree_velocity(
            static_cast<std::int32_t>(e.tree_id), e.angular_velocity, context.state.scene->physics);
}

// 62 on a client: each block through its own archive; an empty or unreadable block is passed
// over and the others still apply. The authority keeps its own world.
template <typename Read>
bool read_block(const vx_array<std::uint8_t>& bytes, const Read& read)
{
    // False means that the reader did not run and its target keeps what it had. True says only
    // that the bytes loaded, since the reader reports nothing back.
    if (bytes.size() == 0)
        return false;
    vx_archive archive(e_archive_mode::binary, false);
    if (!archive.load_input(bytes))
        return false;
    // The node belongs to the archive on this stack frame, so a reader has to take what it needs
    // before it returns and must not keep the pointer.
    read(archive, archive.root());
    return true;
}

void apply_join_environment(server_event_context& context, const c_server_to_client_event_load_env_state& e)
{
    // Each block stands alone, so a bad rope block does not stop the volcanoes or the oil. The
    // field called `scene_state` feeds the minerals only.
    c_scene* scene = context.state.scene;
    if (scene == nullptr || context.state.is_authority)
        return;
    (void)read_block(e.layers_state, [&](vx_archive& a, vx_xml_node* n) { scene->layers.sync(a, n); });
    (void)read_block(e.ropes_state,
                     [&](vx_archive& a, vx_xml_node* n) { scene->ropes.sync_rope_lists(a, n); });
    // Wildlife does not use `read_block`, because the old fish must be released between a
    // successful load and the read.
    apply_join_wildlife(context, e);
    (void)read_block(e.volcanoes_state, [&](vx_archive& a, vx_xml_node* n)
                     { scene->sync_volcano_list(a, n, "the join state"); });
    // The maps follow from the volcano list, so they are rebuilt after it is read. This also runs
    // when the volcano block was empty or unreadable, and then works from the list the scene
    // already had.
    scene->reload_volcano_maps();
    (void)read_block(e.scene_state, [&](vx_archive& a, vx_xml_node* n) { scene->minerals.serialise(a, n); });
    (void)read_block(e.oil_map_state,
                     [&](vx_archive& a, vx_xml_node* n) { scene->oil.sync_chunk_state(a, n); });
}

// 63 on a client: the oil map's two arrays, each read only when the bytes hold it.
void apply_oil_spill_states(server_event_context& context,
                            const c_server_to_client_event_load_oil_spill_states& e)
{
    if (context.state.scene == nullptr || context.state.is_authority)
        return;
    // The span is a view of the event's own bytes, not a copy, so it is good only while the event
    // lives.
    context.state.scene->read_oil_spill_state(
        std::span<const std::uint8_t>(e.oil_spill_states.data(), e.oil_spill_states.size()));
}

// Returns the opposite of `usable`: true tells the caller to stop. That lets the callers join it
// with their test for a missing logic in one condition. The topic also opens the text, as in
// "spawn_meteor ignored: a value is not finite".
bool drop_unusable(server_event_context& context, const char* topic, bool usable)
{
    if (!usable)
        ignore_event(context, topic, std::string(topic) + " ignored: a value is not finite");
    return !usable;
}

// 110, 111, 113, 117, 143 and 155: the logic's appliers; values that are not finite drop the
// event with a line.
bool apply_natural_event(server_event_context& context, c_server_to_client_event& event)
{
    // The result is true on every path, for unknown kinds too, so an event dropped here still
    // counts as dealt with. The logic may be null and is tested case by case, as two kinds do not
    // need it.
    c_game_logic* logic = context.state.logic;
    switch (event.type_id)
    {
    case c_server_to_client_event_spawn_meteor::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_spawn_meteor>(event);
        // The finite test is on the left of the `||`, so it runs, and can log, even when there is
        // no logic to apply the meteor to.
        if (drop_unusable(context, "spawn_meteor",
                          vx_vec3_is_finite(e.position) && vx_vec3_is_finite(e.velocity) &&
                              std::isfinite(e.size)) ||
            logic == nullptr)
            return true;
        logic->world_events().apply_spawn_meteor(e.position, {e.velocity.x, e.velocity.y, e.velocity.z},
                                                 e.size, e.flag);
        return true;
    }
    case c_server_to_client_event_meteor_impact::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_meteor_impact>(event);
        if (drop_unusable(context, "meteor_impact", vx_vec3_is_finite(e.position) && std::isfinite(e.size)) ||
            logic == nullptr)
            return true;
        logic->world_events().apply_meteor_impact(e.position, e.size, e.flag);
        return true;
    }
    case c_server_to_client_event_spawn_emp::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_spawn_emp>(event);
        if (drop_unusable(context, "spawn_emp",
                          vx_vec3_is_finite(e.position) && std::isfinite(e.value_b) &&
                              std::isfinite(e.value_c)) ||
            logic == nullptr)
            return true;
        logic->world_events().apply_spawn_emp(e.position, e.value_a, e.value_b, e.value_c);
        return true;
    }
    case c_server_to_client_event_strike_lightning::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_strike_lightning>(event);
        if (drop_unusable(context, "strike_lightning", vx_vec3_is_finite(e.position)) || logic == nullptr)
            return true;
        logic->world_events().apply_strike_lightning(e.position);
        return true;
    }
    case c_server_to_client_event_launch_flare::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_launch_flare>(event);
        if (drop_unusable(context, "launch_flare",
                          vx_vec3_is_finite(e.position) && vx_vec3_is_finite(e.velocity) &&
                              std::isfinite(e.value)) ||
            logic == nullptr)
            return true;
        logic->world_events().apply_launch_flare(e.position, e.velocity, e.value);
        return true;
    }
    case c_server_to_client_event_clear_radiation::kind_id:
        // Radiation belongs to the scene's layers, so this works without a logic. The event is not
        // unpacked; its arrival is the whole message.
        if (context.state.scene != nullptr)
            context.state.scene->layers.clear_radiation();
        return true;
    case c_server_to_client_event_load_oil_spill_states::kind_id:
        apply_oil_spill_states(context,
                               server_event_as<c_server_to_client_event_load_oil_spill_states>(event));
        return true;
    default:
        return true;
    }
}

} // namespace

// False comes back only when the motion-state sink calls a state stale; everything else gives
// true, even if its applier dropped the event. Each cast relies on the case above it, so a case
// and the type it casts to must be changed together.
bool apply_environment_event(server_event_context& context, c_server_to_client_event& event)
{
    switch (event.type_id)
    {
    // The four kinds share one applier, which switches on the kind again. A new fish event needs a
    // case in both places.
    case c_server_to_client_event_spawn_fish::kind_id:
    case c_server_to_client_event_despawn_fish::kind_id:
    case c_server_to_client_event_sync_fish::kind_id:
    case c_server_to_client_event_damage_fish::kind_id:
        apply_fish_event(context, event);
        return true;
    case c_server_to_client_event_load_env_state::kind_id:
        apply_join_environment(context, server_event_as<c_server_to_client_event_load_env_state>(event));
        return true;
    case c_server_to_client_event_set_wildlife_enabled::kind_id:
        apply_wildlife_enabled(context,
                               server_event_as<c_server_to_client_event_set_wildlife_enabled>(event).enabled);
        return true;
    case c_server_to_client_event_set_wildlife_motion_state::kind_id:
        // Two receivers see the same event: the logic gets it as a fish's transform, then the sink
        // as a motion state. Only the sink's answer decides the result.
        apply_fish_motion(context,
                          server_event_as<c_server_to_client_event_set_wildlife_motion_state>(event));
        if (context.state.motion_states != nullptr)
        {
            return context.state.motion_states->apply_motion_state(event) != e_motion_state_result::stale;
        }
        return true;
    case c_server_to_client_event_set_dynamic_motion_state::kind_id:
    case c_server_to_client_event_set_dynamic_motion_state_grounded_vehicle::kind_id:
        // Without a sink the state is lost but still counts as handled; a false here would tell
        // the caller it was stale.
        if (context.state.motion_states != nullptr)
        {
            return context.state.motion_states->apply_motion_state(event) != e_motion_state_result::stale;
        }
        return true;
    case c_server_to_client_event_set_time_of_day::kind_id:
        apply_time_of_day(context, server_event_as<c_server_to_client_event_set_time_of_day>(event));
        return true;
    case c_server_to_client_event_set_game_date::kind_id:
        apply_game_date(context, server_event_as<c_server_to_client_event_set_game_date>(event));
        return true;
    case c_server_to_client_event_set_daylight_hours::kind_id:
        apply_daylight_hours(context, server_event_as<c_server_to_client_event_set_daylight_hours>(event));
        return true;
    case c_server_to_client_event_pfx_play_once::kind_id:
        apply_pfx_play_once(context, server_event_as<c_server_to_client_event_pfx_play_once>(event));
        return true;
    case c_server_to_client_event_spawn_chaff::kind_id:
        apply_spawn_chaff(context, server_event_as<c_server_to_client_event_spawn_chaff>(event));
        return true;
    case c_server_to_client_event_spawn_explosion::kind_id:
        apply_spawn_explosion(context, server_event_as<c_server_to_client_event_spawn_explosion>(event));
        return true;
    case c_server_to_client_event_spawn_rogue_wave::kind_id:
        apply_spawn_rogue_wave(context, server_event_as<c_server_to_client_event_spawn_rogue_wave>(event));
        return true;
    case c_server_to_client_event_set_weather_parameters::kind_id:
        apply_weather_parameters(context,
                                 server_event_as<c_server_to_client_event_set_weather_parameters>(event));
        return true;
    case c_server_to_client_event_set_wind_direction::kind_id:
        apply_wind_direction(context, server_event_as<c_server_to_client_event_set_wind_direction>(event));
        return true;
    case c_server_to_client_event_play_sfx::kind_id:
    case c_server_to_client_event_play_creature_sfx::kind_id:
        apply_audio_event(context, event);
        return true;
    case c_server_to_client_event_set_weather_stepping::kind_id:
        // The three stepping events differ only in the queue function they name; the value is
        // turned into an override inside the helper.
        apply_stepping(context,
                       server_event_as<c_server_to_client_event_set_weather_stepping>(event).stepping,
                       queue_logic_event_set_override_weather);
        return true;
    case c_server_to_client_event_set_wind_direction_stepping::kind_id:
        apply_stepping(context,
                       server_event_as<c_server_to_client_event_set_wind_direction_stepping>(event).stepping,
                       queue_logic_event_set_override_wind_direction);
        return true;
    case c_server_to_client_event_set_time_of_day_stepping::kind_id:
        apply_stepping(context,
                       server_event_as<c_server_to_client_event_set_time_of_day_stepping>(event).stepping,
                       queue_logic_event_set_override_time);
        return true;
    case c_server_to_client_event_spawn_tornado::kind_id:
        if (context.state.logic != nullptr)
            context.state.logic->world_events().apply_spawn_tornado(
                server_event_as<c_server_to_client_event_spawn_tornado>(event).position);
        return true;
    case c_server_to_client_event_load_tree_states::kind_id:
        apply_load_tree_states(context, server_event_as<c_server_to_client_event_load_tree_states>(event));
        return true;
    case c_server_to_client_event_update_tree::kind_id:
        apply_update_tree(context, server_event_as<c_server_to_client_event_update_tree>(event));
        return true;
    case c_server_to_client_event_update_tree_dynamic::kind_id:
        apply_update_tree_dynamic(context,
                                  server_event_as<c_server_to_client_event_update_tree_dynamic>(event));
        return true;
    case c_server_to_client_event_sync_tree_velocity::kind_id:
        apply_sync_tree_velocity(context,
                                 server_event_as<c_server_to_client_event_sync_tree_velocity>(event));
        return true;
    case c_server_to_client_event_spawn_volcanic_eruption::kind_id:
        if (context.state.logic != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_spawn_volcanic_eruption>(event);
            // The volcano is named by both parts of its key, passed in the order of the message.
            context.state.logic->world_events().apply_spawn_volcanic_eruption(e.volcano_key[0],
                                                                              e.volcano_key[1]);
        }
        return true;
    case c_server_to_client_event_despawn_tornado::kind_id:
        if (context.state.logic != nullptr)
            context.state.logic->world_events().apply_despawn_tornado();
        return true;
    // Meteors, lightning, flares and the rest of that group are reached only through this default.
    // A kind listed in neither switch is accepted and does nothing.
    default:
        return apply_natural_event(context, event);
    }
}
