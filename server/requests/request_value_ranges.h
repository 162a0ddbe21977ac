#pragma once
// The value ranges of the requests that carry reals: every real a peer sends must be finite and
// within its quantity's own range (a position within the map, a speed within what a throw or a
// shot gives, damage and health within a character's, an offset within a body) before any handler
// sees it. One row per request type; a type without a row carries no real.

#include "net/messages/c_client_to_server_request.h"

#include <cstdint>
#include <span>

// Ranges of the quantities, shared by the rows.
inline constexpr float request_thrown_speed_limit = 300.0f;      // m/s: a throw, a launch, a discard
inline constexpr float request_projectile_speed_limit = 2000.0f; // m/s: a shot
inline constexpr float request_body_offset_limit = 1000.0f;      // m: a point on a vehicle or object
inline constexpr float request_damage_limit = 10000.0f;          // one hit, or one heal
inline constexpr float request_health_limit = 100000.0f;         // a character's or creature's health
inline constexpr float request_creature_size_limit = 100.0f;
inline constexpr float request_radius_limit = 10000.0f;       // m: an area effect
inline constexpr float request_event_magnitude_limit = 10.0f; // an ocean event or a meteor
inline constexpr float request_keypad_limit = 1.0e9f;         // a number typed on a keypad
inline constexpr float request_angle_limit = 64.0f;           // radians: a direction
inline constexpr float request_look_limit = 10000.0f;         // radians: a look angle, perhaps never wrapped

struct c_request_value_range_row
{
    std::uint32_t type = 0;
    // The request as the refusal line names it ("a grenade").
    const char* what = "";
    // Why the request's values are refused; null when they are within range.
    const char* (*problem)(const c_client_to_server_request& request) = nullptr;
};

// Every row, in type order.
[[nodiscard]] std::span<const c_request_value_range_row> request_value_range_rows();

// The row of a type, or null for a type that carries no real.
[[nodiscard]] const c_request_value_range_row* request_value_range_row(std::uint32_t type);

// The character's health after a hit, within 0 and its maximum however large the hit (saturating).
[[nodiscard]] float health_after_damage(float health, float max_health, float amount);
