#include "world/scene/character_seat_ops.h"
#include "engine/core/math/vx_vec.h"

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "net/messages/network_roles.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/character_detach_ops.h"
#include "world/scene/character_ladder_ops.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr const char* bed_name = "seat_bed";
constexpr std::int32_t lying_seat_pose = 3;
constexpr float creature_lift = 0.4f;
constexpr float creature_seat_lift = 0.37f;
constexpr float creature_seat_back = 0.1f;
constexpr float creature_exit_lift = 0.45f + 0.15f;
constexpr std::int32_t creature_remote_mode = 2048;

vx_physics_scene_object* seat_body_object(const c_scene_vehicle_component_seat& seat)
{
    return seat.body != nullptr ? seat.body->physics_object : nullptr;
}

// The body the seat's joint holds on to: the swing body of a swinging seat, else the vehicle body.
vx_physics_scene_object* seat_anchor(const c_scene_vehicle_component_seat& seat)
{
    return seat.is_swinging() ? seat.swing_body : seat_body_object(seat);
}

bool is_bed(const c_scene_vehicle_component_seat& seat)
{
    return seat.definition != nullptr && seat.definition->file_name.view() == bed_name;
}

std::int32_t seat_pose(const c_scene_vehicle_component_seat& seat)
{
    return seat.definition != nullptr ? seat.definition->seat_pose : 0;
}

// v + w x (Rb x (voxel x 0.25 - c)) of the seat's body, zero without one.
vx_vec3 seat_point_velocity(const c_scene_vehicle_component_seat& seat)
{
    const vx_physics_scene_object* body = seat_body_object(seat);
    if (body == nullptr)
        return {};
    const vx_vec3 local = vx_vec3(static_cast<float>(seat.voxel_position.x) * 0.25f,
                                  static_cast<float>(seat.voxel_position.y) * 0.25f,
                                  static_cast<float>(seat.voxel_position.z) * 0.25f) -
                          seat.body->centre_of_mass;
    const vx_vec3 arm = body->get_transform().to_mat3() * local;
    const vx_vec3 v = body->linear_velocity + vx_vec3_cross(body->angular_velocity, arm);
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : vx_vec3();
}

vx_mat4d frame_of(const vx_mat3& rotation, const vx_vec3& origin)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(vx_vec3d_from_vec3(origin));
    return frame;
}

void snap_to_target(c_math_blend_value<float>& blend)
{
    blend.value = blend.target;
    blend.start = blend.target;
    blend.step = 0.0f;
    blend.change = 0.0f;
}

void clear_seat_controls(c_scene_vehicle_component_seat& seat)
{
    seat.axis_inputs.fill(0.0f);
    seat.look_inputs.fill(0.0f);
    seat.hotkey_inputs.fill(0);
    seat.trigger_input = 0;
    seat.analog_input = 0;
}

void clear_record_seat(c_object_record* record)
{
    if (record != nullptr)
        record->attach_state.vehicle_seat = {};
}

void place_character(vx_physics_scene& physics, c_scene_object_character& character,
                     const seat_placement& placement)
{
    character.set_rotation(physics, placement.rotation);
    character.set_position(physics, placement.position);
}

vx_mat3 quarter_turn_x()
{
    vx_mat3 turn;
    turn.set_column(0, {1.0f, 0.0f, 0.0f});
    turn.set_column(1, {0.0f, 0.0f, 1.0f});
    turn.set_column(2, {0.0f, -1.0f, 0.0f});
    return turn;
}

// The creature's seat point in component space and the turn of its frame.
vx_vec3 creature_seat_point(const c_scene_vehicle_component_seat& seat,
                            const c_scene_object_creature& creature, vx_mat3& turn)
{
    const seat_frame frame = seat.get_seat_frame();
    const vx_vec3 g = seat.definition != nullptr ? seat.definition->seat_render : vx_vec3();
    const vx_vec3& body = creature.definition->body_size;
    const float s = creature.size;
    turn = vx_mat3();
    if (seat_pose(seat) == lying_seat_pose)
    {
        turn = quarter_turn_x();
        return frame.offset + vx_vec3_cross(frame.up, frame.front) * g.x + frame.up * (g.y + creature_lift) +
               frame.front * (s * body.z + 0.9f * s * body.x + 0.01f + g.z);
    }
    return frame.offset + frame.up * (g.y + creature_seat_lift + s * body.x) -
           frame.front * creature_seat_back;
}

} // namespace

void character_restore_proxy(vx_physics_scene& physics, c_scene_object_character& character)
{
    const std::int32_t char_type =
        character.owner_record != nullptr ? character.owner_record->char_type : character.char_type;
    if (char_type != 0 || character.is_local_player != 0)
        return;
    character.body_mode_kinematic = 1;
    character.body_mode_walking = 0;
    for (vx_physics_scene_object* body : {character.capsule_body, character.second_body})
    {
        if (body == nullptr)
            continue;
        physics.set_angular_factor(body, 0.0f);
        physics.set_angular_velocity(body, vx_vec3());
    }
    character.apply_collision_flags(physics);
}

c_vehicle_attachment vehicle_place_of(const c_scene_vehicle_component_base& component)
{
    c_vehicle_attachment place;
    place.voxel_position = component.voxel_position;
    place.is_attached = true;
    const c_scene_vehicle_body* body = component.body;
    if (body == nullptr || body->vehicle == nullptr)
        return place;
    place.vehicle_id = body->vehicle->vehicle_id;
    const auto& bodies = body->vehicle->bodies;
    for (std::uint32_t i = 0; i < bodies.size(); ++i)
    {
        if (bodies.at(i).get() == body)
        {
            place.body_index = i;
            break;
        }
    }
    return place;
}

bool character_enter_seat(vx_physics_scene& physics, c_scene_object_character& character,
                          c_scene_vehicle_component_seat& seat)
{
    c_object_record* record = character.owner_record;
    // 1. Taken by someone else.
    if ((seat.occupant != nullptr && seat.occupant != &character) ||
        (seat.occupant == nullptr && seat.occupant_creature != nullptr))
    {
        clear_record_seat(record);
        return false;
    }
    // 2-5. Whatever holds it now lets go.
    character.impact_damage_cooldown = attach_impact_cooldown;
    if (seat_pose(seat) != c_scene_vehicle_component_seat::hanging_seat_pose)
    {
        character_release_handle_right(character);
        character_release_handle_left(character);
    }
    if (character.ladder != nullptr)
        character_detach_from_ladder(physics, character, vx_vec3(), nullptr);
    if (character.seat != nullptr)
        character_leave_seat(physics, character);
    // 6.
    if (record != nullptr)
        record->attach_state.vehicle_seat = vehicle_place_of(seat);
    // 7.
    character_cancel_climb_out(physics, character);
    // 8. A player's character sits up straight.
    if (character.char_type == 0)
    {
        if (character.second_body != nullptr)
        {
            character.crouch_requested = 0;
            character.is_crouched = 0;
            character.apply_collision_flags(physics);
            snap_to_target(character.crouch_blend);
            character.crouch_amount = 0.0f;
        }
        character.is_death_screen = 0;
    }
    // 9-10.
    if (is_bed(seat))
        character.is_in_bed = 1;
    character.seat = &seat;
    character.attach_mode = e_character_attach_mode::attach_seated;
    seat.seated_id = record != nullptr ? record->id : character.logic_state.object_id;
    seat.seated_peer_id = character.char_network_peer_id;
    seat.occupant = &character;
    // 11. Passive bodies that turn with the seat.
    character.set_body_mode(physics, false);
    for (vx_physics_scene_object* body : {character.capsule_body, character.second_body})
    {
        if (body != nullptr)
            physics.set_angular_factor(body, 1.0f);
    }
    // 12. Placed at the seat point and held there.
    seat_placement placement;
    vx_physics_scene_object* anchor = seat_anchor(seat);
    if (seat_body_object(seat) != nullptr && anchor != nullptr && seat.get_seat_placement(placement))
    {
        place_character(physics, character, placement);
        if (character.capsule_body != nullptr)
        {
            if (seat.seat_constraint != nullptr)
                physics.destroy_constraint_fixed(seat.seat_constraint);
            seat.seat_constraint = physics.create_constraint_fixed(
                anchor, character.capsule_body,
                frame_of(placement.constraint_rotation, placement.constraint_origin), vx_mat4d(), 1);
        }
        if (seat.is_swinging() && character.second_body != nullptr)
            physics.set_collision_flags(character.second_body, 0);
    }
    // 13.
    character.look_local = {};
    character.look_replicated = {};
    character.stop_motion(physics);
    return true;
}

void character_leave_seat(vx_physics_scene& physics, c_scene_object_character& character)
{
    c_scene_vehicle_component_seat* seat = character.seat;
    if (character.attach_mode == e_character_attach_mode::attach_seated && seat != nullptr)
    {
        // 1.1-1.2. A seat whose body has no physics object still lets go, without a push.
        character.impact_damage_cooldown = attach_impact_cooldown;
        const bool holds_this = seat->occupant == &character;
        if (holds_this)
            clear_seat_controls(*seat);
        const vx_vec3 velocity = seat_point_velocity(*seat);
        // 1.3.
        if (holds_this && seat->seat_constraint != nullptr)
        {
            physics.destroy_constraint_fixed(seat->seat_constraint);
            seat->seat_constraint = nullptr;
            if (character.ragdoll_bones.empty() && seat_body_object(*seat) != nullptr)
            {
                seat_placement placement;
                if (!network_is_authority() && seat->get_seat_placement(placement))
                    place_character(physics, character, placement);
                if (character.second_body != nullptr)
                {
                    character.crouch_release_countdown = character.crouch_release_delay;
                    character.crouch_requested = 1;
                    character.is_crouched = 1;
                    character.apply_collision_flags(physics);
                    snap_to_target(character.crouch_blend);
                    character.crouch_amount = 1.0f;
                }
                const vx_vec3d from = character.second_body != nullptr
                                          ? character.second_body->get_transform().translation()
                                          : character.position();
                float lift = seat_exit_lift;
                if (seat_pose(*seat) == c_scene_vehicle_component_seat::hanging_seat_pose)
                    lift += seat_exit_swing_lift;
                const vx_vec3d exit = from + vx_vec3d(0.0, lift, 0.0) + vx_vec3d_from_vec3(velocity / 60.0f);
                character.set_rotation(physics, vx_mat3());
                character.set_position(physics, exit);
            }
        }
        // 1.4.
        if (holds_this)
        {
            seat->seated_peer_id = c_scene_vehicle_component_seat::no_peer;
            seat->occupant = nullptr;
            seat->seated_id = c_scene_vehicle_component_seat::no_occupant;
        }
        character.seat_outfit_active = 0;
        if (character.visual_data != nullptr)
            character.visual_data->hat_mesh_override = 0;
        // 1.5.
        character.seat = nullptr;
        character.attach_mode = e_character_attach_mode::attach_none;
        if (character.char_type == 0)
            character.is_death_screen = 0;
        // 1.6.
        character.set_body_mode(physics, true);
        for (vx_physics_scene_object* body :
             {character.capsule_body, character.second_body, character.third_body})
        {
            if (body != nullptr)
                physics.set_linear_velocity(body, velocity);
        }
    }
    // 2-3.
    clear_record_seat(character.owner_record);
    character.is_in_bed = 0;
    character_restore_proxy(physics, character);
}

bool creature_enter_seat(vx_physics_scene& physics, c_scene_object_creature& creature,
                         c_scene_vehicle_component_seat& seat)
{
    c_object_record* record = creature.record;
    const bool empty = seat.occupant == nullptr && seat.occupant_creature == nullptr;
    if (!empty && seat.occupant_creature != &creature)
    {
        clear_record_seat(record);
        return false;
    }
    // One seat at a time: its present one first (its own one too, for a single joint).
    if (creature.seat != nullptr)
        creature_leave_seat(physics, creature);
    // 1.
    if (network_is_authority())
        creature.clear_target();
    // 2.
    if (record != nullptr)
        record->attach_state.vehicle_seat = vehicle_place_of(seat);
    creature.seat = &seat;
    seat.seated_id = creature.object_id;
    seat.occupant_creature = &creature;
    // 3.
    creature.set_physics_mode(physics, c_scene_object_creature::physics_mode_passive, network_is_authority());
    if (creature.body != nullptr)
        physics.set_angular_factor(creature.body, 1.0f);
    // 4.
    vx_mat3 turn;
    const vx_vec3 point = creature_seat_point(seat, creature, turn);
    seat_placement placement;
    vx_physics_scene_object* anchor = seat_anchor(seat);
    if (seat_body_object(seat) != nullptr && anchor != nullptr &&
        seat.get_seat_placement(placement, point, turn))
    {
        creature.set_rotation(physics, placement.rotation);
        creature.set_position(physics, placement.position);
        if (creature.body != nullptr)
        {
            if (seat.seat_constraint != nullptr)
                physics.destroy_constraint_fixed(seat.seat_constraint);
            seat.seat_constraint = physics.create_constraint_fixed(
                anchor, creature.body, frame_of(placement.constraint_rotation, placement.constraint_origin),
                vx_mat4d(), 1);
        }
    }
    // 5.
    creature.stop(physics);
    return true;
}

void creature_leave_seat(vx_physics_scene& physics, c_scene_object_creature& creature)
{
    c_scene_vehicle_component_seat* seat = creature.seat;
    if (seat != nullptr)
    {
        const bool holds_this = seat->occupant_creature == &creature;
        const vx_vec3 velocity = seat_point_velocity(*seat);
        if (holds_this && seat->seat_constraint != nullptr)
        {
            physics.destroy_constraint_fixed(seat->seat_constraint);
            seat->seat_constraint = nullptr;
            if (!creature.ragdoll_active && seat_body_object(*seat) != nullptr)
            {
                const float length = creature.definition->body_size.y;
                const float g = seat->definition != nullptr ? seat->definition->seat_render.y : 0.0f;
                seat_placement placement;
                const seat_frame frame = seat->get_seat_frame();
                const vx_vec3 point = frame.offset + frame.up * (0.5f * length + g + creature_exit_lift);
                if (!network_is_authority() && seat->get_seat_placement(placement, point, vx_mat3()))
                {
                    creature.set_rotation(physics, placement.rotation);
                    creature.set_position(physics, placement.position);
                }
                float lift = 0.5f * length;
                if (seat_pose(*seat) == c_scene_vehicle_component_seat::hanging_seat_pose)
                    lift += seat_exit_swing_lift;
                const vx_vec3d exit =
                    creature.transform.translation() +
                    vx_vec3d(velocity.x / 60.0, lift + velocity.y / 60.0, velocity.z / 60.0);
                creature.set_rotation(physics, vx_mat3());
                creature.set_position(physics, exit);
            }
        }
        if (holds_this)
        {
            seat->occupant_creature = nullptr;
            seat->seated_id = c_scene_vehicle_component_seat::no_occupant;
        }
        creature.seat = nullptr;
        creature.set_physics_mode(physics, 0, network_is_authority());
        for (vx_physics_scene_object* body : {creature.body, creature.front_leg})
        {
            if (body != nullptr)
                physics.set_linear_velocity(body, velocity);
        }
    }
    clear_record_seat(creature.record);
}

void release_vehicle_occupants(vx_physics_scene& physics, c_scene_vehicle& vehicle)
{
    vehicle_eject_characters(physics, &vehicle.bodies);
}
