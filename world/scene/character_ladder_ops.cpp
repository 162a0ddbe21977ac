/*
 * Puts a character on a ladder and takes it off again, lets its hands take and release vehicle
 * handles, and takes a follower out of its chain. Each link is kept in several places that must
 * agree: a pointer on the character, a place in its owner record, and an entry with the ladder
 * segment or handle. Attaching therefore undoes the old link in full before it writes the new one.
 * Taking a ladder also creates a slider constraint, which leaving destroys before the character is
 * moved. Ladder entries and exits are passed down the follower chain as trail steps, and a
 * follower later replays the exit when it leaves its own ladder.
 */
#include "world/scene/character_ladder_ops.h"

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/tile/c_scene_object_ladder.h"
#include "world/scene/character_seat_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float quarter_turn = std::numbers::pi_v<float> * 0.5f;
constexpr float climb_out_pivot = -0.64f;
// Shortest horizontal part of a look direction that is still trusted to give a yaw; it is compared
// squared, so as 0.01.
constexpr float facing_min_length = 0.1f;

// Rounding can leave the dot product of two unit vectors just above 1, for which asin gives NaN.
// The clamp prevents that, and a non-finite input becomes 0, a level look.
float clamped_asin(float x)
{
    return std::asin(std::clamp(std::isfinite(x) ? x : 0.0f, -1.0f, 1.0f));
}

bool finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One tick of the owner's motion at a world point.
vx_vec3 owner_step(const ladder_segment& segment, const vx_vec3d& at)
{
    if (segment.owner == nullptr)
        return {};
    const vx_physics_scene_object& owner = *segment.owner;
    // Subtracted in double and narrowed to float afterwards, so the arm stays exact far from the
    // world's origin.
    const vx_vec3d arm = at - owner.get_transform().translation();
    // The velocity of a point on a turning body: linear velocity plus angular velocity crossed
    // with the arm. An owner that stands still but turns at 1 rad/s about y moves a point 3 units
    // out along x at 3 units per second, and the division by 60 gives 0.05 for one tick.
    const vx_vec3 v =
        owner.linear_velocity +
        vx_vec3_cross(owner.angular_velocity, vx_vec3(static_cast<float>(arm.x), static_cast<float>(arm.y),
                                                      static_cast<float>(arm.z)));
    return finite3(v) ? v / 60.0f : vx_vec3();
}

// The physics body's place wins over the character's own position, which is the fallback for a
// character without a capsule.
vx_vec3d capsule_position(const c_scene_object_character& character)
{
    return character.capsule_body != nullptr ? character.capsule_body->get_transform().translation()
                                             : character.position();
}

vx_mat4d ladder_frame(const vx_mat3& rotation, const vx_vec3d& origin)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(origin);
    return frame;
}

// Null without a finder or with follower id 0, so callers that pass no finder leave the follower
// untold.
c_scene_object_character* follower_of(const c_scene_object_character& character,
                                      const character_finder* finder)
{
    if (finder == nullptr || character.logic_state.follower_id == 0)
        return nullptr;
    return finder->live_character(character.logic_state.follower_id);
}

// The ladder step of a player for its follower (kind 3 or 4), from the record's ladder member.
c_follow_action ladder_action(const c_scene_object_character& character, const ladder_segment& segment,
                              std::int32_t kind)
{
    c_follow_action action;
    action.kind = kind;
    const vx_vec3d position = character.position();
    // Kept in the ladder owner's space, so the step still fits the ladder after a vehicle has
    // moved or turned.
    action.local_position = vx_mat4d::inverse_transformed_point(segment.owner_transform(), position);
    if (const c_object_record* record = character.owner_record)
    {
        // The ladder's identity comes from the record and not from the segment. Attaching must
        // therefore have written the record before this runs, and detaching must not have cleared
        // it yet. A vehicle ladder takes precedence over a scene ladder.
        const c_character_attach_state& state = record->attach_state;
        if (state.vehicle_ladder.is_attached)
        {
            action.vehicle_id = state.vehicle_ladder.vehicle_id;
            action.body_id = state.vehicle_ladder.body_index;
            action.ladder_voxel_position = state.vehicle_ladder.voxel_position;
        }
        else if (state.scene_ladder.is_attached)
        {
            action.tile_object_id = state.scene_ladder.scene_object_id;
            action.tile_lookup_position = position;
        }
    }
    action.world_position = position;
    return action;
}

// A step that cannot be appended would leave a gap in the path, so the follower is marked lost
// instead.
void give_follower(c_scene_object_character* follower, const c_follow_action& action)
{
    if (follower != nullptr && !follower->append_trail_point(action))
        follower->logic_state.is_lost = true;
}

void set_both_looks(c_scene_object_character& character, float yaw, float pitch)
{
    character.look_local = {yaw, pitch};
    character.look_replicated = {yaw, pitch};
}

c_scene_object_character* carried_character(c_scene_object_character& character)
{
    // The attach mode is tested first because carried_object is one pointer shared by carried
    // characters and creatures.
    if (character.attach_mode != e_character_attach_mode::attach_carrying_character ||
        character.carried_object == nullptr)
        return nullptr;
    return character.carried_object->as_character();
}

c_scene_object_creature* carried_creature(c_scene_object_character& character)
{
    if (character.attach_mode != e_character_attach_mode::attach_carrying_creature ||
        character.carried_object == nullptr)
        return nullptr;
    return character.carried_object->as_creature();
}

// Undoes the angular factor of 1 that attaching to a ladder gives: with factor 0 physics no longer
// turns the body, and clearing the velocity stops the spin it already has.
void stop_turning(vx_physics_scene& physics, vx_physics_scene_object* body)
{
    if (body == nullptr)
        return;
    physics.set_angular_factor(body, 0.0f);
    physics.set_angular_velocity(body, vx_vec3());
}

// The two hands: their field, record member, flag byte and the logic's hold index.
struct hand
{
    // Pointers to members let release_hand and attach_hand serve both hands; a new field per hand
    // belongs here and in both constants below.
    c_scene_vehicle_component_handle* c_scene_object_character::*field;
    c_vehicle_attachment c_character_attach_state::*member;
    std::uint8_t c_scene_object_character::*flag;
    std::uint32_t hold;
};
constexpr hand right_hand{&c_scene_object_character::handle_right,
                          &c_character_attach_state::vehicle_handle_right,
                          &c_scene_object_character::handle_right_flag, 1};
constexpr hand left_hand{&c_scene_object_character::handle_left,
                         &c_character_attach_state::vehicle_handle_left,
                         &c_scene_object_character::handle_left_flag, 0};

// Clears the record, the handle's entry and the pointer together. The flag is cleared even when
// the hand is empty, which is why attach_hand has to save and restore it.
void release_hand(c_scene_object_character& character, const hand& which)
{
    c_scene_vehicle_component_handle*& held = character.*which.field;
    if (held != nullptr)
    {
        if (character.owner_record != nullptr)
            character.owner_record->attach_state.*which.member = {};
        held->forget_character(&character);
        held = nullptr;
    }
    character.*which.flag = 0;
}

void attach_hand(vx_physics_scene& physics, c_scene_object_character& character,
                 c_scene_vehicle_component_handle& handle, const hand& which, const hand& other)
{
    // One handle per hand: what it holds goes first (the same handle too, for a single entry).
    const std::uint8_t flag = character.*which.flag;
    release_hand(character, which);
    character.*which.flag = flag;
    const c_vehicle_attachment place = vehicle_place_of(handle);
    if (character.owner_record != nullptr)
        character.owner_record->attach_state.*which.member = place;
    character.*which.field = &handle;
    character_cancel_climb_out(physics, character);
    handle.holders.push_back(&character);
    // A handle is held by one hand at a time. If the left hand holds it and the right one takes
    // it, the left lets go and its flag is cleared as well.
    if (character.*other.field == &handle)
        release_hand(character, other);
}

} // namespace

// Ends a running climb-out and puts the ball joint's pivot back at its resting height. With the
// counter at 0 the joint is left untouched, so it can be called at any time.
void character_cancel_climb_out(vx_physics_scene& physics, c_scene_object_character& character)
{
    if (character.climb_out_ticks == 0)
        return;
    character.climb_out_ticks = 0;
    if (character.ball_joint != nullptr)
        physics.set_constraint_ball_socket_pivot_a(character.ball_joint, {0.0f, climb_out_pivot, 0.0f});
}

void character_attach_to_ladder(vx_physics_scene& physics, c_scene_object_character& character,
                                c_scene_vehicle_component_ladder* ladder, c_scene_object_ladder* scene_ladder,
                                const character_finder* finder)
{
    ladder_segment* segment = nullptr;
    // A vehicle ladder wins when both are given. Without a segment the function returns before
    // anything has changed, so the character keeps its old ladder or seat.
    if (ladder != nullptr)
        segment = ladder->segment;
    else if (scene_ladder != nullptr)
        segment = scene_ladder->segment;
    if (segment == nullptr)
        return;

    // 1.
    character.impact_damage_cooldown = attach_impact_cooldown;
    // Has to come before the steps below: detaching clears both ladder places in the record and
    // sets the angular factors to 0, which would wipe out the new attachment. It also makes taking
    // the same ladder again a full leave and entry, so the old constraint is destroyed and not
    // overwritten.
    if (character.ladder != nullptr)
        character_detach_from_ladder(physics, character, vx_vec3(), finder);
    if (character.seat != nullptr)
        character_leave_seat(physics, character);

    // 2.
    c_object_record* record = character.owner_record;
    if (record != nullptr)
    {
        if (ladder != nullptr)
            record->attach_state.vehicle_ladder = vehicle_place_of(*ladder);
        else
            record->attach_state.scene_ladder = {static_cast<std::uint32_t>(scene_ladder->index), true};
    }
    // 3.
    character.ladder = segment;
    character_cancel_climb_out(physics, character);

    // 4.
    if (character.capsule_body != nullptr)
        physics.set_angular_factor(character.capsule_body, 1.0f);
    // Whoever is carried is turned and placed with its carrier, so it gets the same freedom to
    // turn and the same cooldown.
    if (c_scene_object_character* carried = carried_character(character))
    {
        if (carried->capsule_body != nullptr)
            physics.set_angular_factor(carried->capsule_body, 1.0f);
        carried->impact_damage_cooldown = attach_impact_cooldown;
    }
    if (c_scene_object_creature* creature = carried_creature(character))
    {
        if (creature->body != nullptr)
            physics.set_angular_factor(creature->body, 1.0f);
        creature->damage_cooldown = attach_impact_cooldown;
    }

    // 5. An upright frame: a ladder whose climbing axis points down in the world is turned round.
    const vx_mat4d owner = segment->owner_transform();
    const vx_mat3 owner_rotation = owner.to_mat3();
    const vx_vec3d middle = (segment->bottom + segment->top) * 0.5;
    const vx_mat3 ladder_rotation = segment->upright_orientation();
    // Frame B lies in the owner's space at the ladder's middle, so the slider's zero is halfway
    // up. Frame A lies in the capsule's space at its origin.
    const vx_mat4d frame_b = ladder_frame(ladder_rotation * vx_mat3_rotation_y(-quarter_turn), middle);
    const vx_mat4d frame_a =
        ladder_frame(vx_mat3_rotation_y(-quarter_turn) * vx_mat3_rotation_z(quarter_turn), {});

    // 6. The attach point, never closer than the margin to an end; a ladder of no length from
    // its middle.
    const vx_vec3d bottom = vx_mat4d::transformed_point(owner, segment->bottom);
    const vx_vec3d top = vx_mat4d::transformed_point(owner, segment->top);
    const vx_vec3d along = top - bottom;
    const double length = along.length();
    const vx_vec3d from = capsule_position(character);
    double t = 0.5;
    // Below this length the projection would divide by almost nothing, so t stays 0.5. A NaN
    // length fails the test too.
    if (std::isfinite(length) && length >= ladder_shortest)
    {
        // The cap at 0.5 keeps the clamp's lower bound from passing its upper one on a ladder
        // shorter than two margins; there both bounds are 0.5 and the character goes to the
        // middle.
        const double margin = std::min(0.5, ladder_end_margin / length);
        // The share of the ladder's length at which the character stands. On a ladder 4 long, a
        // character level with a point 5 above the bottom gives 5 * 4 / 16 = 1.25, which is
        // clamped to 1 and then pulled in by the margin.
        const double projected = (from - bottom).dot(along) / (length * length);
        t = std::clamp(std::clamp(std::isfinite(projected) ? projected : 0.5, 0.0, 1.0), margin,
                       1.0 - margin);
    }
    const vx_vec3d point = bottom + along * t + vx_vec3d_from_vec3(owner_step(*segment, from));

    // 7. Upright on the ladder, the pitch carried over and the yaw to the ladder.
    const vx_mat3 rotation = owner_rotation * ladder_rotation * vx_mat3_rotation_y(-quarter_turn) *
                             vx_mat3_rotation_z(-quarter_turn) * vx_mat3_rotation_y(quarter_turn);
    // The old look in the world, read before the look angles and the transform are overwritten
    // below.
    const vx_mat3 previous = character.transform.to_mat3() *
                             vx_mat3_rotation_y(character.look_replicated.yaw) *
                             vx_mat3_rotation_x(character.look_replicated.pitch);
    const vx_vec3 look = previous * vx_vec3(0.0f, 0.0f, 1.0f);
    // Column 1 is the character's new up axis. A positive pitch looks down, hence the minus: a
    // look with an up component of -0.5 gives a pitch of asin(0.5), about 0.52.
    set_both_looks(character, 0.0f, clamped_asin(-look.dot(rotation.column(1))));
    const vx_mat4d placed = ladder_frame(rotation, point);
    character.set_transform(physics, placed);
    if (c_scene_object_character* carried = carried_character(character))
        carried->set_transform(physics, placed);

    // 8. Slides along the ladder, never turns about it.
    if (character.capsule_body != nullptr)
    {
        // The whole travel, split evenly about the middle. Without a finite reach, a ladder 4 long
        // gets 4 + 2 = 6, so limits of -3 and 3, one unit past each end.
        const float reach = std::isfinite(segment->reach)
                                ? segment->reach
                                : static_cast<float>(std::isfinite(length) ? length : 0.0) + 2.0f;
        character.ladder_constraint =
            physics.create_constraint_slider(character.capsule_body, segment->owner, frame_a, frame_b, 0);
        physics.set_constraint_slider_linear_limits(character.ladder_constraint, -reach * 0.5f, reach * 0.5f);
        physics.set_constraint_slider_angular_limits(character.ladder_constraint, 0.0f, 0.0f);
    }
    // 9.
    segment->occupants.push_back(&character);

    // 10.
    if (character.char_type == 0)
    {
        // Sent last, because the step reads the record and the position the character has now been
        // given on the ladder.
        if (c_scene_object_character* follower = follower_of(character, finder))
            give_follower(follower, ladder_action(character, *segment, trail_point_ladder_entry));
    }
}

// Gives the signed distance from the ladder's middle, positive towards the top. On false the
// output is left unwritten, so the caller must test the result.
bool character_ladder_slider(const c_scene_object_character& character, float& slider)
{
    const ladder_segment* segment = character.ladder;
    if (segment == nullptr)
        return false;
    const vx_mat4d owner = segment->owner_transform();
    const vx_vec3d bottom = vx_mat4d::transformed_point(owner, segment->bottom);
    const vx_vec3d along = vx_mat4d::transformed_point(owner, segment->top) - bottom;
    const double length = along.length();
    if (!std::isfinite(length) || length < ladder_shortest)
        return false;
    // On a ladder 4 long, a character 3 above the bottom gives 3 * 4 / 4 - 2 = 1, one unit above
    // the middle.
    const double from_middle = (capsule_position(character) - bottom).dot(along) / length - length * 0.5;
    if (!std::isfinite(from_middle))
        return false;
    slider = static_cast<float>(from_middle);
    return true;
}

void character_detach_from_ladder(vx_physics_scene& physics, c_scene_object_character& character,
                                  const vx_vec3& velocity_in, const character_finder* finder)
{
    ladder_segment* segment = character.ladder;
    // Not being on a ladder is no error: nothing changes, and a second call does nothing.
    if (segment == nullptr)
        return;
    vx_vec3 velocity = finite3(velocity_in) ? velocity_in : vx_vec3();
    c_scene_object_character* follower = follower_of(character, finder);

    // 1. A player leaves its step for its follower; a follower replays its leader's.
    if (character.char_type == 0)
    {
        if (follower != nullptr)
        {
            // Taken while the record still names the ladder; step 7 clears it.
            c_follow_action action = ladder_action(character, *segment, trail_point_ladder_exit);
            action.exit_offset = velocity;
            action.exit_look_angles = {character.look_replicated.yaw, character.look_replicated.pitch};
            const vx_vec3d local = action.local_position;
            action.exit_position = {static_cast<float>(local.x), static_cast<float>(local.y),
                                    static_cast<float>(local.z)};
            give_follower(follower, action);
        }
    }
    else if (!character.logic_state.trail.empty() &&
             character.logic_state.trail.at(0).kind == trail_point_ladder_exit)
    {
        c_follow_action action;
        // Copied because the entry is popped below, while its values are still needed for the push
        // and for the next follower.
        c_follow_action::copy(action, character.logic_state.trail.at(0));
        character.set_look_replicated(action.exit_look_angles.x, action.exit_look_angles.y);
        // The leader's exit is stored relative to the owner, so it is converted with the owner's
        // present transform and the follower leaves at the same spot of a vehicle that has moved
        // since. This comes before the exit point is computed below, which starts from the
        // capsule's position.
        character.set_position(physics,
                               vx_mat4d::transformed_point(segment->owner_transform(),
                                                           vx_vec3d_from_vec3(action.exit_position)));
        // The leader's push replaces the one passed in.
        velocity = finite3(action.exit_offset) ? action.exit_offset : vx_vec3();
        give_follower(follower, action);
        (void)character.logic_state.trail.pop_front();
    }

    // 2.
    character.impact_damage_cooldown = attach_impact_cooldown;
    const vx_vec3d from = capsule_position(character);
    const vx_vec3d exit = from + vx_vec3d_from_vec3(owner_step(*segment, from));
    // 3. An all-zero push queues nothing.
    if (character.capsule_body != nullptr)
        physics.apply_impulse(character.capsule_body, velocity * 60.0f, vx_vec3(), true);
    // 4.
    segment->remove_occupant(&character);
    character.ladder = nullptr;
    // The slider must be gone before the character is set upright, or it would pull the body back
    // onto the ladder's line and angle.
    if (character.ladder_constraint != nullptr)
    {
        physics.destroy_constraint_slider(character.ladder_constraint);
        character.ladder_constraint = nullptr;
    }

    // 5. Facing where it looked, level.
    const vx_mat3 body = character.capsule_body != nullptr ? character.capsule_body->get_transform().to_mat3()
                                                           : character.transform.to_mat3();
    // Read before the body is set upright, since the look angles are relative to the ladder's tilt
    // until then.
    const vx_mat3 look = body * character.look_rotation(false);
    const vx_vec3 d = look * vx_vec3(0.0f, 0.0f, 1.0f);
    vx_vec2 h(d.x, d.z);
    // Looking almost straight up or down leaves hardly any horizontal direction, so the look's up
    // axis, which is then nearly level, supplies it. For d = (0.05, -0.997, 0.05) the squared
    // length is 0.005, below 0.01. Written as a negated test so that NaN takes this branch too.
    if (!(h.length_squared() > facing_min_length * facing_min_length))
    {
        const vx_vec3 up = look.column(1);
        h = vx_vec2(up.x, up.z);
    }
    // Stays 0, facing along +z, when neither axis gives a usable direction.
    float yaw = 0.0f;
    if (h.length_squared() > 1e-12f)
    {
        h.normalise();
        yaw = vx_vec2_signed_angle(h, vx_vec2(0.0f, 1.0f));
    }
    set_both_looks(character, std::isfinite(yaw) ? yaw : 0.0f, clamped_asin(-d.y));

    // 6. Upright at the exit.
    stop_turning(physics, character.capsule_body);
    stop_turning(physics, character.second_body);
    // No rotation at all: the facing now lives entirely in the yaw set above, and nothing of the
    // ladder's tilt remains.
    const vx_mat4d upright = ladder_frame(vx_mat3(), exit);
    character.set_transform(physics, upright);
    if (c_scene_object_character* carried = carried_character(character))
    {
        stop_turning(physics, carried->capsule_body);
        stop_turning(physics, carried->second_body);
        carried->set_transform(physics, upright);
        carried->impact_damage_cooldown = attach_impact_cooldown;
    }
    if (c_scene_object_creature* creature = carried_creature(character))
    {
        stop_turning(physics, creature->body);
        // A creature already standing exactly there is not moved again.
        if (upright.differs(creature->transform))
        {
            creature->set_position(physics, exit);
            creature->set_rotation(physics, vx_mat3());
        }
        creature->damage_cooldown = attach_impact_cooldown;
    }

    // 7.
    if (c_object_record* record = character.owner_record)
    {
        // Both places are cleared, as the segment does not tell which kind of ladder it was.
        record->attach_state.vehicle_ladder = {};
        record->attach_state.scene_ladder = {};
    }
    // 8.
    character_restore_proxy(physics, character);
}

void character_attach_handle_right(vx_physics_scene& physics, c_scene_object_character& character,
                                   c_scene_vehicle_component_handle& handle)
{
    attach_hand(physics, character, handle, right_hand, left_hand);
}

void character_attach_handle_left(vx_physics_scene& physics, c_scene_object_character& character,
                                  c_scene_vehicle_component_handle& handle)
{
    attach_hand(physics, character, handle, left_hand, right_hand);
}

void character_release_handle_right(c_scene_object_character& character)
{
    release_hand(character, right_hand);
}

void character_release_handle_left(c_scene_object_character& character)
{
    release_hand(character, left_hand);
}

// Takes the character out of the chain as from a linked list. When A leads B and B leads C,
// stopping B makes A the leader of C and C the follower of A.
void character_stop_following(vx_physics_scene& physics, c_scene_object_character& character,
                              const character_finder& finder)
{
    if (character.attach_mode != e_character_attach_mode::attach_following)
        return;
    // 1-2.
    if (character.ladder != nullptr)
        character_detach_from_ladder(physics, character, vx_vec3(), &finder);
    character.attach_mode = e_character_attach_mode::attach_none;
    character_logic_state& state = character.logic_state;
    // 3. The one behind takes over the leader and the path still to walk, after its own.
    if (c_scene_object_character* follower = finder.live_character(state.follower_id))
    {
        follower->ai_control.follow_path_index = 0;
        follower->logic_state.leader_id = state.leader_id;
        for (const c_follow_action& action : state.trail)
        {
            // When the follower's trail takes no more, the rest of the path is dropped, since
            // steps after a gap would not join up; the follower counts as lost.
            if (!follower->append_trail_point(action))
            {
                follower->logic_state.is_lost = true;
                break;
            }
        }
    }
    // 4.
    state.trail.destroy();
    // 5.
    if (c_scene_object_character* leader = finder.live_character(state.leader_id))
        leader->logic_state.follower_id = state.follower_id;
    // 6.
    state.follower_id = 0;
    // The ids are cleared last, because both neighbours were looked up and relinked through them.
    state.leader_id = 0;
    character.ai_control.follow_path_index = 0;
}
