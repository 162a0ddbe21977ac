#pragma once
// ocean_event: the one disaster the sea carries at a time, a rogue wave running outward from its
// origin or a whirlpool drifting over deep water. The record rises to its scale over 1800 ticks,
// holds for its lifetime and fades over 1800 ticks; it acts on the surface while its magnitude is
// above 0. Written only on the simulation thread; the surface queries read it.

#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/xml_library.h"

#include <cstdint>
#include <optional>

class vx_archive;
class c_server_to_client_event_spawn_rogue_wave;

enum class e_ocean_event_state : std::int32_t
{
    rising = 0,
    holding = 1,
    fading = 2,
};

enum class e_ocean_event_type : std::int32_t
{
    rogue_wave = 0,
    whirlpool = 1,
};

// Ticks an event holds at its scale.
inline constexpr std::uint32_t ocean_event_lifetime = 18000;

struct ocean_event
{
    // x and z of the centre.
    vx_vec2 origin{};
    // Current strength M; the event acts while it is above 0.
    float magnitude = 0.0f;
    // Target strength, 0..1.
    float scale = 1.0f;
    // Kept with the record, nothing reads it.
    float offset = 0.0f;
    // Ticks left in the holding state.
    std::uint32_t lifetime = 0;
    std::int32_t state = static_cast<std::int32_t>(e_ocean_event_state::fading);
    // Ocean time at which the event started.
    std::uint32_t base_time = 0;
    std::int32_t type = static_cast<std::int32_t>(e_ocean_event_type::rogue_wave);

    [[nodiscard]] bool is_type(e_ocean_event_type t) const { return type == static_cast<std::int32_t>(t); }
    [[nodiscard]] bool in_state(e_ocean_event_state s) const { return state == static_cast<std::int32_t>(s); }
    friend bool operator==(const ocean_event&, const ocean_event&) = default;
};

// True when no event runs (M exactly 0 and fading) or the requested magnitude, as asked and not
// clamped, exceeds the running event's scale.
[[nodiscard]] bool can_start_event(const ocean_event& event, float requested_magnitude);

// Starts an event at the origin: M as given (0 for a request, 0.5 for a meteor), the scale, the
// lifetime of 18000 ticks, rising, the base time and the type. Callers check can_start_event and
// clamp the scale first.
void start_event(ocean_event& event, vx_vec2 origin, e_ocean_event_type type, float scale, float magnitude,
                 std::uint32_t base_time);

// Ends a running event: lifetime 0 and fading. False (nothing changed) when M is 0 or the event
// already fades.
bool cancel_event(ocean_event& event);

// One tick of the event's life with the new ocean time (a whirlpool's drift turns with it) and the
// sea-floor height under the origin (a whirlpool's strength follows the depth).
void ocean_event_tick(ocean_event& event, std::uint32_t ocean_time, float floor_height);

// A record from outside (a save, event 107) made safe: magnitude and scale finite and clamped to
// 0..1, lifetime at most 18000, a finite origin, state 0..2 and type 0..1. Empty when it cannot
// be used; the reason is written to `reason` when given.
[[nodiscard]] std::optional<ocean_event> ocean_event_checked(const ocean_event& event,
                                                             const char** reason = nullptr);

// The "ocean" element's content: the eight event keys and "ocean_time" (XML, defaults left out
// when writing), or the 40 bytes of the binary form. A binary read that ends before the type
// leaves the type 0. Values are taken as they are; the caller checks them.
void ocean_event_serialise(vx_archive& archive, vx_xml_node* node, ocean_event& event,
                           std::uint32_t& ocean_time);

// Event 107 from the record, and the record a received 107 gives: origin, lifetime, state,
// magnitude, scale, base time and type replaced, the offset kept.
void ocean_event_to_message(const ocean_event& event, c_server_to_client_event_spawn_rogue_wave& message);
[[nodiscard]] ocean_event ocean_event_from_message(const ocean_event& current,
                                                   const c_server_to_client_event_spawn_rogue_wave& message);
