/*
 * Holds a client's position claim to what its character could have done since the last accepted
 * one, correcting the claim in place. A claim passes the finite check, the placement of a carried
 * or held character, the body's grown bounds, the world box and last the seat or step limit of its
 * mode. What is accepted becomes the reference in the state, from which the next claim is
 * measured: in the body's frame while it stays on one body, else in world space. The judgement
 * after a teleport keeps no state and goes by distance and time alone.
 */
#include "server/requests/player_movement_claims.h"

#include <algorithm>
#include <cmath>

namespace
{

// NaN has to be turned away before any bound: std::clamp returns a NaN unchanged, so the box would
// let it through into the state.
bool finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

vx_vec3d in_world_box(const vx_vec3d& p)
{
    return {std::clamp(p.x, claim_world_min_xz, claim_world_max_xz),
            std::clamp(p.y, claim_world_min_y, claim_world_max_y),
            std::clamp(p.z, claim_world_min_xz, claim_world_max_xz)};
}

// From `from` toward `to` by at most `reach`.
vx_vec3d toward(const vx_vec3d& from, const vx_vec3d& to, double reach)
{
    const vx_vec3d d = to - from;
    const double length = d.length();
    // A zero length returns here, before the division. With a reach of 2.25 and a target 10 m away
    // the result lies 2.25 m along the line.
    if (!(length > reach))
        return to;
    return from + d * (reach / length);
}

// The walking bound: across and up at 15 m/s, down at 300 m/s, each with the slack.
vx_vec3d walking_step(const vx_vec3d& from, const vx_vec3d& to, double seconds)
{
    // One tick (1/60 s) gives 15 / 60 + 2 = 2.25 m across and up, but 300 / 60 + 2 = 7 m down,
    // which leaves room for a fall.
    const double across = claim_walk_speed_across * seconds + claim_slack;
    const double up = claim_walk_speed_up * seconds + claim_slack;
    const double down = claim_walk_speed_down * seconds + claim_slack;
    vx_vec3d flat(to.x - from.x, 0.0, to.z - from.z);
    const double flat_length = flat.length();
    // Bounded as a length, not per axis, so that a diagonal step gets no more than a straight one.
    if (flat_length > across)
        flat = flat * (across / flat_length);
    const double dy = std::clamp(to.y - from.y, -down, up);
    return {from.x + flat.x, from.y + dy, from.z + flat.z};
}

vx_vec3d step_within(e_claim_mode mode, const vx_vec3d& from, const vx_vec3d& to, double seconds)
{
    switch (mode)
    {
    case e_claim_mode::water:
        return toward(from, to, claim_water_speed * seconds + claim_slack);
    case e_claim_mode::ladder:
        return toward(from, to, claim_ladder_speed * seconds + claim_slack);
    // Besides walking this takes a held character whose server position is not finite; seated
    // characters return before any step is measured.
    default:
        return walking_step(from, to, seconds);
    }
}

bool moved(const vx_vec3d& a, const vx_vec3d& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

} // namespace

const char* claim_mode_name(e_claim_mode mode)
{
    switch (mode)
    {
    case e_claim_mode::water:
        return "in water";
    case e_claim_mode::ladder:
        return "on a ladder";
    case e_claim_mode::seated:
        return "seated";
    case e_claim_mode::held:
        return "carried or held";
    default:
        return "walking";
    }
}

e_claim_outcome bound_movement_claim(movement_claim_state& state, movement_claim& claim, std::uint64_t tick,
                                     const movement_claim_character& character,
                                     const movement_claim_bodies* bodies)
{
    if (!finite(claim.local_position) || !finite(claim.world_position))
        return e_claim_outcome::dropped;

    // A server-side placement since the last claim: measured from there.
    if (character.placement_count != state.placement_count)
    {
        // The count is taken even when the place is not finite, so one placement restarts the
        // measure at most once. Vehicle id 0 makes the next step start in world space.
        state.placement_count = character.placement_count;
        if (finite(character.placement_position))
        {
            state.has_reference = true;
            state.reference_world = character.placement_position;
            state.reference_local = character.placement_position;
            state.vehicle_id = 0;
            state.body_id = 0;
        }
    }

    const auto accept = [&](bool clamped)
    {
        // Runs once the claim has its final values. Both frames are stored, because the next claim
        // may be measured in either.
        state.has_reference = true;
        state.reference_local = claim.local_position;
        state.reference_world = claim.world_position;
        state.vehicle_id = claim.vehicle_id;
        state.body_id = claim.body_id;
        state.tick = tick;
        return clamped ? e_claim_outcome::clamped : e_claim_outcome::accepted;
    };

    // Carried or held: its carrier or holder moves it.
    if (!character.no_clip && character.mode == e_claim_mode::held && finite(character.server_position))
    {
        claim.vehicle_id = 0;
        claim.body_id = 0;
        claim.world_position = in_world_box(character.server_position);
        claim.local_position = claim.world_position;
        accept(false);
        return e_claim_outcome::server_placement;
    }

    bool clamped = false;
    // Filled only for a claim with a vehicle id; each later use tests that id first.
    vx_mat4d body;
    if (claim.vehicle_id != 0)
    {
        vx_aabbd bounds;
        if (bodies == nullptr || !bodies->body_frame(claim.vehicle_id, claim.body_id, body, bounds) ||
            !transform_is_usable(body))
            return e_claim_outcome::dropped;
        // With bounds that end at x = 4, a local x of 12 is held at 4 + 5 = 9. The world position
        // is then rebuilt from the local one, so for a claim on a body the sent world position has
        // no say.
        const vx_vec3d margin(claim_body_margin, claim_body_margin, claim_body_margin);
        const vx_vec3d low = bounds.min - margin;
        const vx_vec3d high = bounds.max + margin;
        const vx_vec3d inside(std::clamp(claim.local_position.x, low.x, high.x),
                              std::clamp(claim.local_position.y, low.y, high.y),
                              std::clamp(claim.local_position.z, low.z, high.z));
        clamped = moved(inside, claim.local_position);
        claim.local_position = inside;
        claim.world_position = body.transform_point(inside);
    }
    // The world box holds in every mode.
    const vx_vec3d boxed = in_world_box(claim.world_position);
    if (moved(boxed, claim.world_position))
    {
        clamped = true;
        claim.world_position = boxed;
        if (claim.vehicle_id != 0)
            claim.local_position = body.inverse().transform_point(boxed);
    }
    if (claim.vehicle_id == 0)
        claim.local_position = claim.world_position;
    // The reference still moves on, so once no_clip ends the next step is measured from here.
    if (character.no_clip)
        return accept(clamped);

    if (character.mode == e_claim_mode::seated)
    {
        // The seat limit does not grow with time and needs no reference: a claim 8 m from the seat
        // point is pulled in to 3 + 2 = 5 m.
        if (finite(character.seat_point))
        {
            const vx_vec3d held =
                toward(character.seat_point, claim.world_position, claim_seat_reach + claim_slack);
            if (moved(held, claim.world_position))
            {
                clamped = true;
                claim.world_position = held;
                claim.local_position = claim.vehicle_id != 0 ? body.inverse().transform_point(held) : held;
            }
        }
        return accept(clamped);
    }

    // A first claim has nothing to be measured from; it becomes the reference.
    if (!state.has_reference)
        return accept(clamped);
    // A second claim in the same tick counts as one tick, and the test keeps the unsigned
    // difference from wrapping.
    const std::uint64_t ticks = tick > state.tick ? tick - state.tick : 1;
    const double seconds = static_cast<double>(ticks) / claim_ticks_per_second;
    // In the body's frame the vehicle's own motion drops out: a character standing still on a fast
    // vehicle has a step of 0.
    if (claim.vehicle_id != 0 && claim.vehicle_id == state.vehicle_id && claim.body_id == state.body_id)
    {
        // On the same body the motion is measured in its frame.
        const vx_vec3d local =
            step_within(character.mode, state.reference_local, claim.local_position, seconds);
        if (moved(local, claim.local_position))
        {
            clamped = true;
            claim.local_position = local;
            claim.world_position = body.transform_point(local);
        }
        return accept(clamped);
    }
    // Off the body of the last claim: from where that body has carried it.
    vx_vec3d from = state.reference_world;
    // If the vehicle went 20 m since the last claim, the start goes 20 m with it and only the
    // character's own step is measured. When that body is no longer available, the last world
    // position serves.
    vx_mat4d last_body;
    vx_aabbd last_bounds;
    if (state.vehicle_id != 0 && bodies != nullptr &&
        bodies->body_frame(state.vehicle_id, state.body_id, last_body, last_bounds) &&
        transform_is_usable(last_body))
        from = last_body.transform_point(state.reference_local);
    const vx_vec3d world = step_within(character.mode, from, claim.world_position, seconds);
    if (moved(world, claim.world_position))
    {
        clamped = true;
        claim.world_position = world;
        claim.local_position = claim.vehicle_id != 0 ? body.inverse().transform_point(world) : world;
    }
    return accept(clamped);
}

e_teleport_claim judge_claim_after_teleport(const vx_vec3d& placement, std::uint64_t placed_tick,
                                            const vx_vec3d& claimed, std::uint64_t tick)
{
    // A tick at or before the placement counts as 0, which leaves the slack of 2 m as the reach;
    // after 60 ticks it is 15 + 2 = 17 m. Tick 300 is still judged, 301 ends the wait.
    const std::uint64_t ticks = tick > placed_tick ? tick - placed_tick : 0;
    if (ticks > claim_teleport_wait_ticks)
        return e_teleport_claim::wait_over;
    const double seconds = static_cast<double>(ticks) / claim_ticks_per_second;
    const double reach = claim_walk_speed_across * seconds + claim_slack;
    return (claimed - placement).length() > reach ? e_teleport_claim::stale : e_teleport_claim::answer;
}
