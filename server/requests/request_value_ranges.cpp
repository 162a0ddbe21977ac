/*
 * Checks the numbers inside a client's request before they are used, one small function per
 * request type. The table near the end ties each type number to a label and its function, and
 * request_value_range_row finds the row for a type. A check returns null when the values pass,
 * else a fixed text saying what is wrong, and it changes nothing. Nearly all checks are built from
 * the same few helpers for ranges, map positions, speeds and placements. health_after_damage
 * stands apart: it computes a health value and repairs bad input instead of refusing it.
 */
#include "server/requests/request_value_ranges.h"

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "net/messages/client_to_server_requests.h"
#include "world/scene/vehicle_placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{

// The cast is not checked at run time. It holds only because a row's type number and its function
// name the same message; pairing them wrongly in the table would read one request as another.
template <typename T>
const T& kind(const c_client_to_server_request& request)
{
    return static_cast<const T&>(request);
}

// Within [low, high]; a NaN fails every comparison and so the test.
// Beyond this a fraction that the handler would clamp is refused as absurd.
constexpr float request_clamped_fraction_limit = 1000.0f;

// Both ends belong to the range. The test asks for what is allowed, so NaN comes out as false;
// turned round into value < low || value > high it would let NaN pass.
bool within(float value, float low, float high)
{
    return value >= low && value <= high;
}

// The map's limits are those of vehicle placement, so positions of players, items and events share
// one rule with vehicles.
bool in_map(const vx_vec3d& position)
{
    return vehicle_position_in_map(position);
}

bool in_map(const vx_vec3& position)
{
    // Widened to double and handed to the other overload, so that both precisions meet the same
    // limits.
    return in_map(vx_vec3d{position.x, position.y, position.z});
}

// Every component within the limit (a box, so that no sum can overflow on the way).
bool box_within(const vx_vec3& v, float limit)
{
    return within(v.x, -limit, limit) && within(v.y, -limit, limit) && within(v.z, -limit, limit);
}

bool box_within(const vx_vec3d& v, double limit)
{
    // The double form of the same test, used for offsets on a body; a NaN component fails here as
    // well.
    const auto in = [limit](double x) { return x >= -limit && x <= limit; };
    return in(v.x) && in(v.y) && in(v.z);
}

// The box comes first and keeps the squares small; the length then cuts the corners. With a limit
// L, (0.8 L, 0.8 L, 0) is inside the box, but 0.64 + 0.64 = 1.28 times L squared is over, so it is
// refused.
bool speed_within(const vx_vec3& velocity, float limit)
{
    return box_within(velocity, limit) &&
           velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z <= limit * limit;
}

// The rotation part of a transform: a rotation's entries lie in [-1, 1]; a little is left for the
// rounding of the client's own products.
bool rotation_within(const vx_mat4d& m)
{
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
        {
            // Four entries to a column, so this visits 0 to 2, 4 to 6 and 8 to 10 and leaves out
            // the translation, which has to be checked on its own.
            const double v = m[column * 4 + row];
            // Negated so that a NaN entry is refused too. This bounds the entries one by one; it
            // does not prove that they form a rotation.
            if (!(v >= -1.01 && v <= 1.01))
                return false;
        }
    }
    return true;
}

// A transform placed in the world: finite, invertible and within the map.
const char* placement_problem(const vx_mat4d& transform)
{
    // The refusal text comes straight from the vehicle placement rule, so characters, animals,
    // discarded items and free bombs are placed by the same rule as vehicles.
    return vehicle_placement_refusal(transform);
}

const char* input(const c_client_to_server_request& r)
{
    // Every axis is tested, the move pair included, and one bad value refuses the whole request;
    // nothing is clamped.
    const c_character_input_state& in = kind<c_client_to_server_request_set_input>(r).input;
    const bool axes =
        std::all_of(in.axes.begin(), in.axes.end(), [](float v) { return within(v, -1.0f, 1.0f); });
    if (!axes || !within(in.move.x, -1.0f, 1.0f) || !within(in.move.y, -1.0f, 1.0f))
        return "an input axis outside -1 to 1";
    // Look angles have a limit of their own, since they are not axes between -1 and 1.
    return within(in.look.x, -request_look_limit, request_look_limit) &&
                   within(in.look.y, -request_look_limit, request_look_limit)
               ? nullptr
               : "a look angle outside its range";
}

const char* pickup(const c_client_to_server_request& r)
{
    return in_map(kind<c_client_to_server_request_pickup_movable_object>(r).position)
               ? nullptr
               : "a position outside the map";
}

const char* repair(const c_client_to_server_request& r)
{
    return in_map(kind<c_client_to_server_request_repair_vehicle>(r).position) ? nullptr
                                                                               : "a position outside the map";
}

const char* vehicle_button(const c_client_to_server_request& r)
{
    // The point is in the body's frame, so it is held to a box around the body's origin and not to
    // the map.
    return box_within(kind<c_client_to_server_request_use_vehicle_button>(r).position,
                      request_body_offset_limit)
               ? nullptr
               : "a point outside the body";
}

const char* keypad(const c_client_to_server_request& r)
{
    // The limit is the same on both sides of 0, so negative entries are as valid as positive ones.
    const float v = kind<c_client_to_server_request_set_vehicle_button_float_input>(r).value;
    return within(v, -request_keypad_limit, request_keypad_limit) ? nullptr : "a keypad value out of range";
}

const char* ladder(const c_client_to_server_request& r)
{
    return in_map(kind<c_client_to_server_request_detach_from_ladder>(r).position)
               ? nullptr
               : "a position outside the map";
}

const char* teleport(const c_client_to_server_request& r)
{
    return in_map(kind<c_client_to_server_request_teleport>(r).position) ? nullptr
                                                                         : "a position outside the map";
}

const char* fast_travel(const c_client_to_server_request& r)
{
    return in_map(kind<c_client_to_server_request_fast_travel>(r).position) ? nullptr
                                                                            : "a position outside the map";
}

const char* spawn_vehicle(const c_client_to_server_request& r)
{
    return placement_problem(kind<c_client_to_server_request_debug_spawn_vehicle>(r).transform);
}

const char* spawn_character(const c_client_to_server_request& r)
{
    return placement_problem(kind<c_client_to_server_request_debug_spawn_character>(r).transform);
}

// Shared by the animal, creature and fish spawns. A size of exactly 0 passes, a negative or NaN
// size does not.
const char* creature_size(float size)
{
    return within(size, 0.0f, request_creature_size_limit) ? nullptr : "a size out of range";
}

const char* spawn_animal(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_debug_spawn_animal>(r);
    // The placement's own text goes out first; the size is looked at only when the placement
    // passes.
    const char* placement = placement_problem(request.transform);
    return placement != nullptr ? placement : creature_size(request.size);
}

const char* spawn_creature(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_spawn_creature>(r);
    const char* placement = placement_problem(request.transform);
    return placement != nullptr ? placement : creature_size(request.size);
}

const char* spawn_fish(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_spawn_fish>(r);
    if (!in_map(request.position))
        return "a position outside the map";
    // Each component may reach 2 either way, so a direction need not have length 1: (1, 1, 1)
    // passes, (0, 3, 0) does not.
    if (!box_within(request.direction, 2.0f))
        return "a direction out of range";
    return creature_size(request.size);
}

// A fraction the handler clamps into 0 to 1 (the weather's overrides, the time of day): finite and
// not absurd is enough here.
bool clamped_fraction(float value)
{
    // A value such as 1.5 or -0.2 passes and is left to the handler's clamp; NaN, infinity and
    // anything beyond 1000 either way are refused.
    return within(value, -request_clamped_fraction_limit, request_clamped_fraction_limit);
}

const char* weather(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_set_weather_parameters>(r);
    return clamped_fraction(request.value_a) && clamped_fraction(request.value_b) &&
                   clamped_fraction(request.value_c)
               ? nullptr
               : "a weather value not finite or out of range";
}

const char* authoritative_transform(const c_client_to_server_request& r)
{
    // Only a coarse test: a claim on a vehicle is held to a fixed box here, while
    // bound_movement_claim applies the bounds of the actual body. The world position must lie in
    // the map in both cases.
    const auto& request = kind<c_client_to_server_request_set_authoritative_transform>(r);
    // On a vehicle the local position is a point on its body; on foot it is the world position.
    if (request.vehicle_id != 0 ? !box_within(request.local_position, request_body_offset_limit)
                                : !in_map(request.local_position))
        return "a point outside the body";
    return in_map(request.world_position) ? nullptr : "a position outside the map";
}

const char* time_fraction(const c_client_to_server_request& r)
{
    return clamped_fraction(kind<c_client_to_server_request_set_time_of_day_percent>(r).time)
               ? nullptr
               : "a fraction of the day not finite or out of range";
}

const char* recover(const c_client_to_server_request& r)
{
    // The lower end is 0, so that a recovery cannot carry a negative amount.
    return within(kind<c_client_to_server_request_recover_character>(r).amount, 0.0f, request_damage_limit)
               ? nullptr
               : "an amount out of range";
}

const char* sync_health(const c_client_to_server_request& r)
{
    // Health itself may not be negative, but the two values beside it may, down to the same limit.
    const auto& request = kind<c_client_to_server_request_sync_character_health>(r);
    return within(request.health, 0.0f, request_health_limit) &&
                   within(request.value_a, -request_health_limit, request_health_limit) &&
                   within(request.value_b, -request_health_limit, request_health_limit)
               ? nullptr
               : "a health value out of range";
}

// The common check of the rogue wave, whirlpool and meteor requests, whose fields share this base;
// a rule changed here changes all three.
const char* world_event(const c_world_event_spawn_fields& fields)
{
    if (!in_map(fields.position))
        return "a position outside the map";
    // Scaled to 0..1; a request above a running event's scale restarts it.
    return within(fields.magnitude, 0.0f, request_event_magnitude_limit) ? nullptr
                                                                         : "a magnitude outside 0 to 10";
}

const char* rogue_wave(const c_client_to_server_request& r)
{
    return world_event(kind<c_client_to_server_request_spawn_rogue_wave>(r));
}

const char* whirlpool(const c_client_to_server_request& r)
{
    return world_event(kind<c_client_to_server_request_spawn_whirlpool>(r));
}

const char* meteor(const c_client_to_server_request& r)
{
    return world_event(kind<c_client_to_server_request_spawn_meteor>(r));
}

const char* tornado(const c_client_to_server_request& r)
{
    // Unlike the events that go through world_event, this checks a position and no magnitude.
    return in_map(kind<c_client_to_server_request_spawn_tornado>(r).position) ? nullptr
                                                                              : "a position outside the map";
}

const char* eruption(const c_client_to_server_request& r)
{
    return in_map(kind<c_client_to_server_request_spawn_volcanic_eruption>(r).position)
               ? nullptr
               : "a position outside the map";
}

const char* emp(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_spawn_emp>(r);
    if (!in_map(request.position))
        return "a position outside the map";
    // The radius starts at 0, while the second value may be negative as far as the same limit.
    return within(request.radius, 0.0f, request_radius_limit) &&
                   within(request.value_b, -request_radius_limit, request_radius_limit)
               ? nullptr
               : "a radius out of range";
}

const char* wind(const c_client_to_server_request& r)
{
    // Angles are taken on both sides of 0 and are not wrapped: one beyond the limit is refused
    // even if it points the same way as a smaller one.
    const float direction = kind<c_client_to_server_request_set_wind_direction>(r).direction;
    return within(direction, -request_angle_limit, request_angle_limit) ? nullptr
                                                                        : "a direction out of range";
}

const char* daylight(const c_client_to_server_request& r)
{
    // Stricter than the time of day: 1.5 is refused here but passes clamped_fraction.
    const auto& request = kind<c_client_to_server_request_set_daylight_hours>(r);
    return within(request.sunrise, 0.0f, 1.0f) && within(request.sunset, 0.0f, 1.0f)
               ? nullptr
               : "a fraction of the day outside 0 to 1";
}

const char* discard(const c_client_to_server_request& r)
{
    // The placement is judged before the throw, so a request wrong in both gets the placement's
    // text.
    const auto& request = kind<c_client_to_server_request_discard_inventory_item>(r);
    const char* placement = placement_problem(request.transform);
    if (placement != nullptr)
        return placement;
    return speed_within(request.velocity, request_thrown_speed_limit) ? nullptr : "a speed out of range";
}

const char* use_equipment(const c_client_to_server_request& r)
{
    return in_map(kind<c_client_to_server_request_on_use_inventory_equipment>(r).position)
               ? nullptr
               : "a position outside the map";
}

const char* equipment_sound(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_play_equipment_sfx>(r);
    // A wide bound that mainly keeps out NaN, infinity and absurd values.
    constexpr float limit = 1000.0f;
    return within(request.value_a, -limit, limit) && within(request.value_b, -limit, limit)
               ? nullptr
               : "a sound value out of range";
}

// A launch from a point in the map at a speed a throw can give.
const char* launch(const vx_vec3d& position, const vx_vec3& velocity, float speed_limit)
{
    // Position before speed, the order each thrown or fired object shares. The caller passes the
    // speed limit, because projectiles have another one than thrown things.
    if (!in_map(position))
        return "a position outside the map";
    return speed_within(velocity, speed_limit) ? nullptr : "a speed out of range";
}

const char* flare(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_launch_flare>(r);
    const char* problem = launch(request.position, request.velocity, request_thrown_speed_limit);
    if (problem != nullptr)
        return problem;
    // This value has no meaning as a speed, so it is tested apart from the launch and may be
    // negative.
    return within(request.value, -request_radius_limit, request_radius_limit) ? nullptr
                                                                              : "a value out of range";
}

const char* glow_stick(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_launch_glowstick>(r);
    return launch(request.position, request.velocity, request_thrown_speed_limit);
}

const char* damage(const c_client_to_server_request& r)
{
    // With 0 as the lower end, a negative amount cannot turn damage into healing.
    return within(kind<c_client_to_server_request_damage_player>(r).amount, 0.0f, request_damage_limit)
               ? nullptr
               : "an amount out of range";
}

// Relative to a vehicle body or an object its offset lies within the body; a free bomb lies in the
// map.
const char* bomb(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_place_bomb>(r);
    // Tested for both kinds of bomb, because the offset branch below looks only at the
    // translation.
    if (!rotation_within(request.transform))
        return "a rotation out of range";
    // Free means no object and no complete body reference: value -1 with vehicle 7 and body_index
    // -1 is free, value -1 with vehicle 7 and body_index 2 is an offset on that body, and any
    // other value is an offset whatever the vehicle fields hold.
    const bool free = request.value == -1 && (request.vehicle_id == -1 || request.body_index == -1);
    if (free)
        return placement_problem(request.transform);
    return box_within(request.transform.translation(), request_body_offset_limit)
               ? nullptr
               : "an offset outside the body";
}

const char* projectile(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_spawn_projectile>(r);
    const char* problem = launch(request.position, request.velocity, request_projectile_speed_limit);
    if (problem != nullptr)
        return problem;
    // The extra vector is held to the projectile's speed limit as well, by length and not only by
    // component.
    return speed_within(request.vector, request_projectile_speed_limit) ? nullptr : "a vector out of range";
}

const char* grenade(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_spawn_grenade>(r);
    return launch(request.position, request.velocity, request_thrown_speed_limit);
}

const char* ore(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_spawn_coal>(r);
    return launch(request.position, request.velocity, request_thrown_speed_limit);
}

const char* damage_ray(const c_client_to_server_request& r)
{
    const auto& request = kind<c_client_to_server_request_damage_raycast>(r);
    // Both ends must be in the map, so the ray cannot run to infinity.
    if (!in_map(request.start) || !in_map(request.end))
        return "a position outside the map";
    // The server's own client casts them; the handler cuts a large amount to its cap.
    return within(request.amount, 0.0f, std::numeric_limits<float>::max()) ? nullptr
                                                                           : "an amount out of range";
}

const char* input_axis(const c_client_to_server_request& r)
{
    return within(kind<c_client_to_server_request_set_input_axis>(r).value, -1.0f, 1.0f)
               ? nullptr
               : "an input axis outside -1 to 1";
}

const char* drill_rods(const c_client_to_server_request& r)
{
    return placement_problem(kind<c_client_to_server_request_weld_drill_rods>(r).transform);
}

// Each row is type number, label and check. The function must cast to the message of that very
// number, as kind() cannot notice a mismatch. Types without a row have no check here, so a new
// request that carries floats needs its own row. Labels may repeat, as the two ocean events show;
// the numbers must not, since the search stops at the first match.
constexpr std::array rows{
    c_request_value_range_row{1, "input", input},
    c_request_value_range_row{6, "a movable object pick-up", pickup},
    c_request_value_range_row{9, "a repair", repair},
    c_request_value_range_row{10, "a vehicle button", vehicle_button},
    c_request_value_range_row{11, "a keypad value", keypad},
    c_request_value_range_row{15, "a ladder release", ladder},
    c_request_value_range_row{22, "a teleport", teleport},
    c_request_value_range_row{32, "a fast travel", fast_travel},
    c_request_value_range_row{33, "a vehicle spawn", spawn_vehicle},
    c_request_value_range_row{34, "a character spawn", spawn_character},
    c_request_value_range_row{35, "an animal spawn", spawn_animal},
    c_request_value_range_row{36, "a creature spawn", spawn_creature},
    c_request_value_range_row{37, "a fish spawn", spawn_fish},
    c_request_value_range_row{40, "a weather override", weather},
    c_request_value_range_row{45, "a transform", authoritative_transform},
    c_request_value_range_row{47, "a time of day", time_fraction},
    c_request_value_range_row{54, "a recovery", recover},
    c_request_value_range_row{55, "a health sync", sync_health},
    c_request_value_range_row{56, "an ocean event", rogue_wave},
    c_request_value_range_row{58, "an ocean event", whirlpool},
    c_request_value_range_row{59, "a tornado", tornado},
    c_request_value_range_row{61, "a meteor", meteor},
    c_request_value_range_row{62, "a volcanic eruption", eruption},
    c_request_value_range_row{63, "an EMP", emp},
    c_request_value_range_row{71, "a wind direction", wind},
    c_request_value_range_row{73, "daylight hours", daylight},
    c_request_value_range_row{76, "a discarded item", discard},
    c_request_value_range_row{78, "an equipment use", use_equipment},
    c_request_value_range_row{79, "an equipment sound", equipment_sound},
    c_request_value_range_row{84, "a flare", flare},
    c_request_value_range_row{85, "a glow stick", glow_stick},
    c_request_value_range_row{87, "a player damage", damage},
    c_request_value_range_row{89, "a bomb", bomb},
    c_request_value_range_row{91, "a projectile", projectile},
    c_request_value_range_row{92, "a grenade", grenade},
    c_request_value_range_row{93, "loose ore", ore},
    c_request_value_range_row{96, "a damage ray", damage_ray},
    c_request_value_range_row{98, "an input axis", input_axis},
    c_request_value_range_row{102, "a drill rod weld", drill_rods},
};

} // namespace

// A view of the constant table, which lives as long as the program, so callers may keep it.
std::span<const c_request_value_range_row> request_value_range_rows()
{
    return rows;
}

const c_request_value_range_row* request_value_range_row(std::uint32_t type)
{
    // A plain search by number. Null means that the type has no row, not that its values were
    // refused.
    const auto* found = std::find_if(
        rows.begin(), rows.end(), [type](const c_request_value_range_row& row) { return row.type == type; });
    return found != rows.end() ? &*found : nullptr;
}

float health_after_damage(float health, float max_health, float amount)
{
    // A maximum that is not finite, or is 0 or less, gives way to the general limit. That also
    // keeps top above 0, as std::clamp needs a low end no greater than the high one.
    const float top = std::isfinite(max_health) && max_health > 0.0f ? max_health : request_health_limit;
    // A stored health that is not finite counts as 0, so a NaN does not live on in the result.
    const float before = std::isfinite(health) ? std::clamp(health, 0.0f, top) : 0.0f;
    // A bad amount does no damage, and a negative one is raised to 0: health 120 with a maximum of
    // 100 and an amount of -5 gives 100 - 0 = 100, not 105.
    const float hit = std::isfinite(amount) ? std::clamp(amount, 0.0f, request_damage_limit) : 0.0f;
    // Health stops at 0, however large the hit.
    return std::max(0.0f, before - hit);
}
