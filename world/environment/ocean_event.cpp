/*
 * Carries the sea's single event record through its life and to and from saves and messages.
 * start_event writes a rising record, ocean_event_tick moves it through holding into fading, and
 * cancel_event sends it straight to fading. Magnitude 0 in the fading state is the resting form,
 * which can_start_event looks for. Reading an archive or a message copies values without range
 * checks, so such a record goes through ocean_event_checked before use.
 */
#include "world/environment/ocean_event.h"

#include "engine/core/math/repeatable_maths.h"
#include "engine/serialise/vx_archive.h"
#include "net/messages/server_to_client_events.h"

#include <algorithm>
#include <cmath>

namespace
{

// One 1800th of the scale per tick, up and down.
constexpr float magnitude_step = 1.0f / 1800.0f;
// A whirlpool's strength over a floor of this depth per metre (0.45 over 50 m).
constexpr float whirlpool_depth_factor = -0.009f;
constexpr float whirlpool_hold_margin = 0.001f;
constexpr float whirlpool_drift = 0.05f;
constexpr float whirlpool_turn_rate = 0.0005f;

// constexpr, so that the enumerators can serve as case labels over the record's plain integer
// state.
constexpr std::int32_t state_of(e_ocean_event_state state)
{
    return static_cast<std::int32_t>(state);
}

} // namespace

bool can_start_event(const ocean_event& event, float requested_magnitude)
{
    // The fade ends in a max with 0.0f, so the exact comparison is reached. Otherwise the request
    // is held against the scale, not the present magnitude: an event of scale 0.6 that has risen
    // to 0.1 still turns down 0.5 and gives way to 0.7.
    const bool idle = event.magnitude == 0.0f && event.in_state(e_ocean_event_state::fading);
    return idle || requested_magnitude > event.scale;
}

void start_event(ocean_event& event, vx_vec2 origin, e_ocean_event_type type, float scale, float magnitude,
                 std::uint32_t base_time)
{
    event.magnitude = magnitude;
    event.scale = scale;
    event.origin = origin;
    event.lifetime = ocean_event_lifetime;
    event.state = state_of(e_ocean_event_state::rising);
    event.base_time = base_time;
    event.type = static_cast<std::int32_t>(type);
}

bool cancel_event(ocean_event& event)
{
    if (!(event.magnitude > 0.0f) || event.in_state(e_ocean_event_state::fading))
        return false;
    // The magnitude stays, so the sea calms from its present strength: cancelled at 0.5, it takes
    // about 900 ticks to reach 0.
    event.lifetime = 0;
    event.state = state_of(e_ocean_event_state::fading);
    return true;
}

void ocean_event_tick(ocean_event& event, std::uint32_t ocean_time, float floor_height)
{
    const bool whirlpool = event.is_type(e_ocean_event_type::whirlpool);
    const float depth_cap = floor_height * whirlpool_depth_factor;
    switch (event.state)
    {
    case state_of(e_ocean_event_state::rising):
        event.magnitude = std::min(event.scale, event.magnitude + magnitude_step);
        // std::min returns the scale itself once the sum passes it, so equality is reached. A
        // whirlpool over shallow water may never get that far, so nearing the depth cap also ends
        // the rise: over 50 m the cap is 0.45, and 0.4495 already holds.
        if (event.magnitude == event.scale ||
            (whirlpool && depth_cap - event.magnitude < whirlpool_hold_margin))
            event.state = state_of(e_ocean_event_state::holding);
        break;
    case state_of(e_ocean_event_state::holding):
        // The tick that takes the lifetime from 1 to 0 still holds; the next one turns to fading.
        if (event.lifetime > 0)
            --event.lifetime;
        else
            event.state = state_of(e_ocean_event_state::fading);
        break;
    case state_of(e_ocean_event_state::fading):
        event.magnitude = std::max(0.0f, event.magnitude - magnitude_step);
        return;
    default:
        return;
    }
    if (!whirlpool || event.lifetime == 0 || event.in_state(e_ocean_event_state::fading))
        return;
    // While holding, the strength is taken afresh from the scale, so it recovers when the
    // whirlpool drifts back over deeper water.
    const float held = event.in_state(e_ocean_event_state::holding) ? event.scale : event.magnitude;
    event.magnitude = std::min(held, depth_cap);
    // The heading turns 0.0005 rad per unit of ocean time. With the time advancing by 1 a tick,
    // steps of 0.05 m trace a circle of radius 0.05 / 0.0005 = 100 m.
    const float a = static_cast<float>(ocean_time) * whirlpool_turn_rate;
    event.origin.x += -repeatable_sin(a) * whirlpool_drift;
    event.origin.y += repeatable_cos(a) * whirlpool_drift;
}

std::optional<ocean_event> ocean_event_checked(const ocean_event& event, const char** reason)
{
    const auto refuse = [&](const char* why) -> std::optional<ocean_event>
    {
        if (reason != nullptr)
            *reason = why;
        return std::nullopt;
    };
    // Tested before the clamps below, since std::clamp lets a NaN through.
    if (!std::isfinite(event.magnitude) || !std::isfinite(event.scale) || !std::isfinite(event.offset))
        return refuse("a magnitude, scale or offset that is not finite");
    if (!std::isfinite(event.origin.x) || !std::isfinite(event.origin.y))
        return refuse("an origin that is not finite");
    if (event.lifetime > ocean_event_lifetime)
        return refuse("a lifetime above 18000 ticks");
    if (event.state < state_of(e_ocean_event_state::rising) ||
        event.state > state_of(e_ocean_event_state::fading))
        return refuse("a state outside 0..2");
    if (event.type < 0 || event.type > 1)
        return refuse("a type outside 0..1");
    ocean_event safe = event;
    safe.magnitude = std::clamp(safe.magnitude, 0.0f, 1.0f);
    safe.scale = std::clamp(safe.scale, 0.0f, 1.0f);
    return safe;
}

void ocean_event_serialise(vx_archive& archive, vx_xml_node* node, ocean_event& event,
                           std::uint32_t& ocean_time)
{
    const ocean_event defaults;
    archive.serialise_vec2(node, "tsunami_origin", event.origin, defaults.origin);
    archive.serialise_float(node, "tsunami_magnitude", event.magnitude, defaults.magnitude);
    archive.serialise_float(node, "tsunami_scale", event.scale, defaults.scale);
    archive.serialise_float(node, "tsunami_offset", event.offset, defaults.offset);
    archive.serialise_u32(node, "tsunami_lifetime", event.lifetime, defaults.lifetime);
    auto state = static_cast<std::uint32_t>(event.state);
    archive.serialise_u32(node, "tsunami_state", state, static_cast<std::uint32_t>(defaults.state));
    event.state = static_cast<std::int32_t>(state);
    archive.serialise_u32(node, "tsunami_base_time", event.base_time, defaults.base_time);
    // The record passed in may already hold a type, so a binary read too short for one clears it
    // first.
    const vx_binary_stream* stream = archive.get_stream();
    if (stream != nullptr && !stream->is_writing() && stream->bytes_left() < sizeof(event.type))
        event.type = 0;
    archive.serialise_s32(node, "tsunami_type", event.type, defaults.type);
    archive.serialise_u32(node, "ocean_time", ocean_time, 0);
}

void ocean_event_to_message(const ocean_event& event, c_server_to_client_event_spawn_rogue_wave& message)
{
    message.origin = {vx_x32::of(event.origin.x), vx_x32::of(event.origin.y)};
    message.value_a = event.lifetime;
    message.value_b = static_cast<std::uint32_t>(event.state);
    message.value_c = event.magnitude;
    message.value_d = event.scale;
    message.value_e = event.base_time;
    message.value_f = static_cast<std::uint32_t>(event.type);
}

ocean_event ocean_event_from_message(const ocean_event& current,
                                     const c_server_to_client_event_spawn_rogue_wave& message)
{
    // Starts from the current record because the message carries no offset. The unsigned state and
    // type convert modulo 2^32: 0xFFFFFFFF becomes -1, which ocean_event_checked refuses.
    ocean_event event = current;
    event.origin = {message.origin[0].as<float>(), message.origin[1].as<float>()};
    event.lifetime = message.value_a;
    event.state = static_cast<std::int32_t>(message.value_b);
    event.magnitude = message.value_c;
    event.scale = message.value_d;
    event.base_time = message.value_e;
    event.type = static_cast<std::int32_t>(message.value_f);
    return event;
}
