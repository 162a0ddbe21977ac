/*
 * Makes characters walk behind a leader along points that the leader leaves, so that a follower
 * repeats the route, ladders and jumps included. record_trail writes the player's points straight
 * into the follower's own trail; follow_leader steers toward the oldest of them, drops it on
 * arrival and can hand it to the next character in the chain. Points on vehicles and ladders are
 * stored in local coordinates, so both methods refresh the world positions before they measure any
 * distance. Failures on the way only set is_lost; end_following takes the character out, joins its
 * neighbours in the chain and clears that state.
 */
#include "game/logic/follower_trail.h"
#include "game/logic/trail_point_in_body.h"

#include "game/logic/c_game_logic.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/character_attachment_ops.h"

#include <algorithm>
#include <cmath>

namespace
{

// The walk (1.4 m/s) or run (4 m/s) of one tick toward the goal, never past it.
void step_without_bodies(c_scene_object_character& character, const vx_vec3d& goal, bool run)
{
    // Metres per call, for 60 calls a second. With the goal 0.05 m away, a walk moves about 0.023
    // m toward it, while a run (about 0.067 m) lands exactly on it.
    constexpr double walk_per_tick = 1.4 / 60.0;
    constexpr double run_per_tick = 4.0 / 60.0;
    const vx_vec3d from = character.position();
    const vx_vec3d offset = goal - from;
    const double distance = offset.length();
    const double step = run ? run_per_tick : walk_per_tick;
    // A NaN distance fails the comparison below and would put the character on the broken goal, so
    // it stays where it is instead.
    if (!std::isfinite(distance))
        return;
    // The division is reached only when distance exceeds a positive step, so a character already
    // on its goal never divides by zero.
    character.set_position(distance > step ? from + offset * (step / distance) : goal);
}

double horizontal_distance(const vx_vec3d& a, const vx_vec3d& b)
{
    const double x = a.x - b.x;
    const double z = a.z - b.z;
    return std::sqrt(x * x + z * z);
}

// Passes the point on to the character's own follower, if it has one.
void pass_point_on(c_scene_object_character* follower, const c_trail_point& point)
{
    // A refused point would leave a hole in the follower's route, so the follower counts as lost
    // from then on.
    if (follower != nullptr && !follower->append_trail_point(point))
        follower->logic_state.is_lost = true;
}

} // namespace

// Recomputes world_position from the stored local position, so that a point on a moving body
// travels with it. When the body or ladder is not found, world_position keeps its last value.
void c_game_logic::resolve_trail_point(c_trail_point& point)
{
    const auto from_body = [&]
    {
        vx_mat4d body;
        if (m_world.motion_view().find_body_transform(point.vehicle_id, point.body_id, body))
            point.world_position = vx_mat4d::transformed_point(body, point.local_position);
    };
    switch (point.kind)
    {
    case trail_point_ground:
        point.world_position = point.local_position;
        break;
    case trail_point_body:
        if (point.vehicle_id != 0)
            from_body();
        break;
    case trail_point_ladder_entry:
    case trail_point_ladder_exit:
        // A ladder belongs either to a vehicle body or to a tile object; the vehicle is tried
        // first, and with neither id the point stays as it is.
        if (point.vehicle_id != 0)
        {
            from_body();
        }
        else if (point.tile_object_id != 0)
        {
            if (c_scene_object* ladder =
                    m_world.find_tile_object(point.tile_lookup_position, point.tile_object_id))
                point.world_position = vx_mat4d::transformed_point(ladder->transform, point.local_position);
        }
        break;
    case trail_point_jump:
    case trail_point_jump_on_body:
        // Without a vehicle, local_position already holds world coordinates, as record_trail
        // stores them for a jump from plain ground.
        if (point.vehicle_id != 0)
            from_body();
        else
            point.world_position = point.local_position;
        break;
    default:
        break;
    }
}

void c_game_logic::record_trail(c_scene_object_character& player)
{
    c_scene_object_character* follower = m_world.find_live_character(player.logic_state.follower_id);
    if (follower == nullptr)
    {
        player.logic_state.follower_id = 0;
        return;
    }
    // Must come before the spacing test: the last point may lie on a vehicle that has moved since
    // the previous call.
    for (c_trail_point& point : follower->logic_state.trail)
        resolve_trail_point(point);
    const vx_vec3d position = player.position();
    const bool is_far_from_last =
        follower->logic_state.trail.empty() ||
        (follower->logic_state.trail.back().world_position - position).length_squared() >
            trail_point_spacing_squared;
    // Returning here leaves has_jumped set, so a jump made too close to the last point is still
    // recorded by a later call that gets past this test.
    if (!is_far_from_last || player.ladder != nullptr)
        return;

    c_trail_point point;
    point.world_position = position;
    const auto in_body = [&](std::uint32_t vehicle_id, std::uint32_t body_id, std::int32_t kind)
    { return place_trail_point_in_body(m_world.motion_view(), point, vehicle_id, body_id, kind, position); };
    // Stays false when the player is in the air without a jump, in water, on a dynamic object, or
    // when in_body cannot place the point; nothing is then appended.
    bool has_point = false;
    if (player.has_jumped)
    {
        player.has_jumped = false;
        if (player.logic_state.jump_vehicle_id != 0)
        {
            has_point = in_body(player.logic_state.jump_vehicle_id, player.logic_state.jump_body_id,
                                trail_point_jump_on_body);
        }
        else
        {
            point.kind = trail_point_jump;
            point.local_position = position;
            has_point = true;
        }
        // Cleared whether or not the point could be placed, so that the next jump cannot pick up
        // this jump's body.
        player.logic_state.jump_vehicle_id = 0;
        player.logic_state.jump_body_id = 0;
        player.logic_state.jump_value = 0;
    }
    else if (player.logic_state.ground_vehicle_id != 0)
    {
        has_point = in_body(player.logic_state.ground_vehicle_id, player.logic_state.ground_body_id,
                            trail_point_body);
    }
    else if (player.logic_state.is_on_ground && !player.logic_state.is_on_dynamic_object &&
             player.submersion == 0.0f)
    {
        point.kind = trail_point_ground;
        point.local_position = position;
        has_point = true;
    }
    if (has_point && !follower->append_trail_point(point))
        follower->logic_state.is_lost = true;
}

// One tick of following: refresh the points, give up if lost, choose walk or run from the trail's
// length and the leader's distance, steer, then handle arrival at the oldest point and the short
// cut.
void c_game_logic::follow_leader(c_object_record& record, c_scene_object_character& character)
{
    if (character.attach_mode != e_character_attach_mode::attach_following)
        return;
    for (c_trail_point& point : character.logic_state.trail)
        resolve_trail_point(point);
    const c_scene_object_character* leader = m_world.find_live_character(character.logic_state.leader_id);
    if (leader == nullptr)
    {
        character.attach_mode = e_character_attach_mode::attach_none;
        character.logic_state.leader_id = 0;
        return;
    }
    if (character.logic_state.stuck_ticks > follow_stuck_limit_ticks)
    {
        character.logic_state.is_lost = true;
        return;
    }

    const vx_vec3d position = character.position();
    // b is the distance to the leader, n the number of points left and dP the distance to the
    // oldest one. dP and kind are 0 without points and are not used for a decision then.
    const double b = position.distance(leader->position());
    const std::uint32_t n = character.logic_state.trail.size();
    const bool has_points = n > 0;
    const double dP = has_points ? position.distance(character.logic_state.trail.at(0).world_position) : 0.0;
    const std::int32_t kind = has_points ? character.logic_state.trail.at(0).kind : 0;
    bool moves = false;
    bool runs = false;
    if (!has_points)
    {
        moves = b > 1.5;
        runs = b > 2.5;
        // Without points, a swimmer counts as stuck only if its leader is out of the water, and a
        // character out of the water only if it is not on a ladder.
        const bool blocked =
            character.submersion > 0.0f ? leader->submersion == 0.0f : character.ladder == nullptr;
        character.logic_state.stuck_ticks = moves && blocked ? character.logic_state.stuck_ticks + 1 : 0;
    }
    else if (kind == trail_point_ladder_entry)
    {
        // Walks up to the ladder and waits there while the leader is within 2 m; arrival below
        // also needs b above 2, so it does not climb into a leader still close by.
        moves = dP > 0.5 || b > 2.0;
        character.logic_state.stuck_ticks = 0;
    }
    else if (kind == trail_point_ladder_exit)
    {
        moves = true;
        character.logic_state.stuck_ticks =
            character.ladder != nullptr ? 0 : character.logic_state.stuck_ticks + 1;
    }
    else if (kind == trail_point_ground || kind == trail_point_body || kind == trail_point_jump ||
             kind == trail_point_jump_on_body)
    {
        // A long trail keeps it moving even beside the leader: with 5 points left and the leader 1
        // m away it still walks. The counter rises on each moving tick and arrival resets it, so
        // it measures the time spent on one point.
        moves = n > 4 || b > 1.5;
        runs = n > 8 || b > 2.5;
        character.logic_state.stuck_ticks = moves ? character.logic_state.stuck_ticks + 1 : 0;
    }
    else
    {
        character.logic_state.stuck_ticks = 0;
    }

    // Far check.
    double far = horizontal_distance(position, leader->position());
    // Being near either the leader or the next point is enough. Height is ignored for the leader
    // only, so one high up a ladder is not far.
    if (has_points)
        far = std::min(far, dP);
    if (far > follow_far_distance)
    {
        if (!character.logic_state.is_far_allowed)
        {
            character.logic_state.is_lost = true;
            return;
        }
    }
    else
    {
        // The allowance covers a single approach: once within range, the next time too far marks
        // the character lost.
        character.logic_state.is_far_allowed = false;
    }

    if (moves)
    {
        // The tick walks it along its look: the look turns to the point it steers toward.
        character.steer_toward(
            has_points ? character.logic_state.trail.at(0).world_position : leader->position(), runs);
        character.set_look_replicated(character.ai_control.look_target.yaw,
                                      character.ai_control.look_target.pitch);
        // A character without bodies is not walked by the tick: it is stepped there directly.
        if (character.capsule_body == nullptr)
            step_without_bodies(
                character, has_points ? character.logic_state.trail.at(0).world_position : leader->position(),
                runs);
    }
    if (!has_points)
        return;

    // Arrival at the oldest point.
    bool has_arrived = false;
    switch (kind)
    {
    case trail_point_ladder_entry:
        has_arrived = dP < 1.5 && b > 2.0;
        break;
    case trail_point_ladder_exit:
        has_arrived = dP < 0.25;
        break;
    case trail_point_jump:
    case trail_point_jump_on_body:
        // A jump point counts only with the feet on the ground, since arrival sets the jump input.
        has_arrived = dP < 0.5 && character.logic_state.is_on_ground;
        break;
    case trail_point_ground:
    case trail_point_body:
        has_arrived = dP < 0.5;
        break;
    default:
        break;
    }
    if (has_arrived)
    {
        character.logic_state.stuck_ticks = 0;
        // A copy, because the point is removed from the trail before it is handed on.
        const c_trail_point point = character.logic_state.trail.at(0);
        if (kind == trail_point_ladder_exit)
        {
            detach_character_from_ladder(record, character, point.exit_offset);
            return;
        }
        if (kind == trail_point_ladder_entry && character.ladder == nullptr)
        {
            // Notes on the record which ladder to take; the entry point is then removed like any
            // other.
            if (point.vehicle_id != 0)
                record.attach_state.vehicle_ladder = {point.vehicle_id, point.body_id,
                                                      point.ladder_voxel_position, true};
            else if (point.tile_object_id != 0)
                record.attach_state.scene_ladder = {point.tile_object_id, true};
        }
        if (kind == trail_point_jump || kind == trail_point_jump_on_body)
            character.logic_state.movement_input |= movement_input_jump;
        (void)character.logic_state.trail.pop_front();
        pass_point_on(m_world.find_live_character(character.logic_state.follower_id), point);
    }

    // Short cut past ground and body points, never beyond a ladder or jump point.
    const vx_vec3d now = character.position();
    // Index of the farthest point along the trail within 0.5 m. If points 1 and 3 are that near,
    // cut is 3: points 0 to 2 are dropped and 3 becomes the goal. With a ladder point at 2 the
    // search stops there and cut is 1.
    std::uint32_t cut = 0;
    for (std::uint32_t i = 0; i < character.logic_state.trail.size(); ++i)
    {
        const c_trail_point& point = character.logic_state.trail.at(i);
        if (is_trail_waypoint(point.kind))
            break;
        if (i > 0 && (point.world_position - now).length_squared() < 0.25)
            cut = i;
    }
    for (std::uint32_t i = 0; i < cut; ++i)
        (void)character.logic_state.trail.pop_front();
}

// Can be called for a character that is not following: the links are then joined only if any
// remain, and the state is reset in every case.
void c_game_logic::end_following(c_object_record& record, c_scene_object_character& character)
{
    character_attachment_ops* ops = m_world.attachment_ops();
    if (ops != nullptr && character.attach_mode == e_character_attach_mode::attach_following)
        ops->stop_following(record, character);
    // Not following (a lost character), or operations that left the chain as it was.
    if (character.attach_mode == e_character_attach_mode::attach_following ||
        character.logic_state.leader_id != 0 || character.logic_state.follower_id != 0)
    {
        if (character.ladder != nullptr)
            detach_character_from_ladder(record, character, {});
        character.attach_mode = e_character_attach_mode::attach_none;
        c_scene_object_character* follower = m_world.find_live_character(character.logic_state.follower_id);
        if (follower != nullptr)
        {
            // The follower's own points lead to where this character walked, and this character's
            // lead on to the leader, so appending them in that order gives one continuous route.
            follower->logic_state.leader_id = character.logic_state.leader_id;
            // The points still to walk come after the follower's own, oldest first.
            for (const c_trail_point& point : character.logic_state.trail)
            {
                if (!follower->append_trail_point(point))
                    break;
            }
        }
        if (c_scene_object_character* leader = m_world.find_live_character(character.logic_state.leader_id))
        {
            // The leader's link is changed only if it still names this character, so a follower it
            // has gained since is kept.
            if (leader->logic_state.follower_id == character.logic_state.object_id)
                leader->logic_state.follower_id = follower != nullptr ? follower->logic_state.object_id : 0;
        }
    }
    // Last, because the joining above still reads both ids and the trail.
    character.logic_state.leader_id = 0;
    character.logic_state.follower_id = 0;
    character.logic_state.trail.destroy();
    character.logic_state.is_lost = false;
    character.logic_state.is_far_allowed = false;
    character.logic_state.stuck_ticks = 0;
}
