#pragma once
// player_movement_claims: what a client may claim of its own character's position. Each claim
// (request 45) is held inside the world box, a claim relative to a vehicle body to a loaded body
// and its bounds grown by 5 m, and the step from the last accepted claim to what the character's
// mode allows over the ticks since. A claim beyond its bound is clamped: the stored position moves
// from the last accepted one toward the claim by the allowance. Server-side placements of the
// character (teleports, recover, respawn, script moves, leaving a seat) restart the measure; after
// a teleport, claims from before the client took it are stale until it answers from there.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

// The world box of claims: x and z over the world map's cells, y from the sea floor to the sky.
inline constexpr double claim_world_min_xz = -128.0 * 1000.0;
inline constexpr double claim_world_max_xz = 127.0 * 1000.0;
inline constexpr double claim_world_min_y = -1000.0;
inline constexpr double claim_world_max_y = 10000.0;
// Speeds in m/s by mode.
inline constexpr double claim_walk_speed_across = 15.0;
inline constexpr double claim_walk_speed_up = 15.0;
inline constexpr double claim_walk_speed_down = 300.0;
inline constexpr double claim_water_speed = 10.0;
inline constexpr double claim_ladder_speed = 5.0;
// A seated character stays this near its seat point.
inline constexpr double claim_seat_reach = 3.0;
// Every claim gets this much beyond its bound.
inline constexpr double claim_slack = 2.0;
// A body's bounds are grown by this much for claims relative to it.
inline constexpr double claim_body_margin = 5.0;
inline constexpr double claim_ticks_per_second = 60.0;

enum class e_claim_mode : std::uint8_t
{
    walking,
    water,
    ladder,
    seated,
    // Carried or held: the server's placement stands.
    held,
};

[[nodiscard]] const char* claim_mode_name(e_claim_mode mode);

// A claim as request 45 carries it: the local position is in the body's frame when the vehicle id
// is not 0, else it is the world position.
struct movement_claim
{
    vx_vec3d local_position;
    vx_vec3d world_position;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
};

// What the bound reads of the character making the claim.
struct movement_claim_character
{
    e_claim_mode mode = e_claim_mode::walking;
    // Where the server has the character (its held or carried place).
    vx_vec3d server_position;
    // The seated character's seat point, world space.
    vx_vec3d seat_point;
    // The count and place of the last server-side placement of the character's record.
    std::uint32_t placement_count = 0;
    vx_vec3d placement_position;
    // "no_clip": only the world box applies.
    bool no_clip = false;
};

// The loaded vehicle bodies claims may be relative to.
class movement_claim_bodies
{
public:
    // The body's transform and its bounds in its own frame; false when it is not loaded.
    virtual bool body_frame(std::uint32_t vehicle_id, std::uint32_t body_id, vx_mat4d& transform,
                            vx_aabbd& bounds) const = 0;

protected:
    ~movement_claim_bodies() = default;
};

// One connection's claims: the last accepted one, in its frame, and its tick.
struct movement_claim_state
{
    bool has_reference = false;
    vx_vec3d reference_local;
    vx_vec3d reference_world;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    std::uint64_t tick = 0;
    std::uint32_t placement_count = 0;
    // The console line of the first clamp was printed.
    bool reported = false;
};

enum class e_claim_outcome : std::uint8_t
{
    accepted,
    clamped,
    // Not finite, or relative to a body that is not loaded: nothing is stored.
    dropped,
    // Carried or held: the claim gives way to the server's placement.
    server_placement,
};

// Bounds the claim in place and moves the state on. `bodies` may be null (no body is loaded).
e_claim_outcome bound_movement_claim(movement_claim_state& state, movement_claim& claim, std::uint64_t tick,
                                     const movement_claim_character& character,
                                     const movement_claim_bodies* bodies);

// After the server moved the character, the client's claims made before it took the move still
// arrive. A claim farther from the new place than a walk since (at the walking speed, with the
// slack) is one of those; the first one within it is the client's answer. The wait ends after
// this many ticks (5 s) without an answer, and the bound alone applies again.
inline constexpr std::uint64_t claim_teleport_wait_ticks = 300;

enum class e_teleport_claim : std::uint8_t
{
    // Made before the client took the move: not stored.
    stale,
    // From the new place: the wait is over.
    answer,
    // No answer in time: the wait is over.
    wait_over,
};

// A claim (its world position as the client sent it) at `tick`; the move to `placement` at
// `placed_tick`.
[[nodiscard]] e_teleport_claim judge_claim_after_teleport(const vx_vec3d& placement,
                                                          std::uint64_t placed_tick, const vx_vec3d& claimed,
                                                          std::uint64_t tick);
