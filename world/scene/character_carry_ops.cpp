/*
 * Joins and parts characters, animals, creatures, movable objects and vehicle bodies. A join
 * writes the same fact in several places: pointers between the two sides, an attach mode and ids
 * in the character's logic state, and the attachment state of a record if there is one; most joins
 * also add a fixed physics constraint. The grab and pick-up functions first undo earlier holds
 * through the release functions, while the character carry functions mostly refuse when a link
 * already exists. A release destroys the constraint, clears the links, then restores body modes
 * and collisions where the join changed them. Pointers decide which release applies, so they must
 * stay in step with the modes and records.
 */
#include "world/scene/character_carry_ops.h"

#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/character_detach_ops.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

namespace
{

using e_mode = e_character_attach_mode;

constexpr std::int32_t carry_damage_cooldown = 10;
// Close to zero but still positive, so the carried capsule stays a body with mass while adding
// almost no load to the carrier through the joint.
constexpr float carried_capsule_mass = 1e-8f;

// The record's id wins when there is a record; the id in the logic state is only the fallback for
// a character without one.
std::uint32_t object_id_of(const c_scene_object_character& character)
{
    return character.owner_record != nullptr ? character.owner_record->id : character.logic_state.object_id;
}

// The flag next to the id marks the entry as set. Without a record this does nothing, and the
// carry then lives only in the scene object's own fields.
void set_carrying_record(c_scene_object_character& character, std::uint32_t id)
{
    if (character.owner_record != nullptr)
        character.owner_record->attach_state.carrying_object = {id, true};
}

void clear_carrying_record(c_scene_object_character& character)
{
    if (character.owner_record != nullptr)
        character.owner_record->attach_state.carrying_object = {};
}

// An unchecked downcast: pass only objects created as ghosts, such as the ground and overlap
// sensors. A null pointer stays null.
vx_physics_ghost_object* ghost_of(vx_physics_scene_object* object)
{
    return static_cast<vx_physics_ghost_object*>(object);
}

// The carrier's ghosts leave the other character's bodies and ghosts out, or take them in again.
void ghosts_ignore(vx_physics_scene& physics, const c_scene_object_character& carrier,
                   const c_scene_object_character& other, bool on)
{
    // Both ghosts of the carrier are paired with up to three bodies and two ghosts of the other
    // character, at most ten pairs. Any of these may be missing and is skipped. The same walk
    // serves both directions, so releasing with `on` false covers the same pairs that the carry
    // covered.
    for (vx_physics_scene_object* own : {carrier.ghost_ground, carrier.ghost_overlap})
    {
        if (own == nullptr)
            continue;
        for (vx_physics_scene_object* body : {other.capsule_body, other.second_body, other.third_body})
        {
            if (body != nullptr)
                physics.set_ghost_ignore_collisions(ghost_of(own), body, on);
        }
        // Ghost against ghost needs its own physics call; the one used for bodies above does not
        // take a ghost as its second object.
        for (vx_physics_scene_object* ghost : {other.ghost_ground, other.ghost_overlap})
        {
            if (ghost != nullptr)
                physics.set_ghost_ignore_collisions_ghost(ghost_of(own), ghost_of(ghost), on);
        }
    }
}

// The character's ghosts leave the creature's main and second bodies out, or take them in again.
void ghosts_ignore_creature(vx_physics_scene& physics, const c_scene_object_character& character,
                            const c_scene_object_creature& creature, bool on)
{
    for (vx_physics_scene_object* own : {character.ghost_ground, character.ghost_overlap})
    {
        if (own == nullptr)
            continue;
        for (vx_physics_scene_object* body : {creature.body, creature.front_leg})
        {
            if (body != nullptr)
                physics.set_ghost_ignore_collisions(ghost_of(own), body, on);
        }
    }
}

// Same rule as for a character: the record's id first, the creature's own id when it has no
// record.
std::uint32_t object_id_of(const c_scene_object_creature& creature)
{
    return creature.record != nullptr ? creature.record->id : creature.object_id;
}

// Unit vector in the horizontal plane; pitch plays no part. Yaw 0 gives (0, 0, 1) and a yaw of a
// quarter turn gives (1, 0, 0).
vx_vec3 facing_of(const c_scene_object_character& character)
{
    const float yaw = character.look_replicated.yaw;
    return {std::sin(yaw), 0.0f, std::cos(yaw)};
}

// Positions are kept in doubles, so a float offset is widened before it is added to one.
vx_vec3d offset_d(const vx_vec3& v)
{
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

// Columns 0 to 2 are the axes of the transform in world space. The translation is not included, so
// narrowing to float loses little.
vx_vec3 column_of(const vx_mat4d& m, int column)
{
    return {static_cast<float>(m.at(0, column)), static_cast<float>(m.at(1, column)),
            static_cast<float>(m.at(2, column))};
}

// v turned by `angle` about y.
vx_vec3 turned_about_y(const vx_vec3& v, float angle)
{
    // A positive angle turns z towards x: (0, 0, 1) turned by a quarter turn becomes (1, 0, 0).
    // This matches `facing_of`, so turning by minus the yaw brings a world direction into the
    // character's own heading.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}

bool is_finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The pointer is cleared along with the constraint, so a second call does nothing. It also suits a
// carried movable object, for which no constraint is made here.
void destroy_carry_constraint(vx_physics_scene& physics, c_scene_object_character& character)
{
    if (character.carry_constraint != nullptr)
        physics.destroy_constraint_fixed(character.carry_constraint);
    character.carry_constraint = nullptr;
}

// Clears the carrier's side only. The back link on what was carried, and the carrying entry in the
// record, are left to the callers.
void end_carry(c_scene_object_character& character)
{
    character.attach_mode = e_mode::attach_none;
    character.carried_object = nullptr;
    character.logic_state.carried_object_id = 0;
}

void release_character(vx_physics_scene& physics, c_scene_object_character& carrier,
                       c_scene_object_character& dropped, const vx_vec3& facing)
{
    // The joint has to go before the dropped character is moved, otherwise it would still tie the
    // two capsules together at the old offset.
    destroy_carry_constraint(physics, carrier);
    end_carry(carrier);
    carrier.drop_pending = 0;
    // The dropped character is put half a unit in front of the carrier. With the carrier at (10,
    // 2, 5) and yaw 0 it lands at (10, 2, 5.5).
    dropped.set_position(physics, carrier.get_position() + offset_d(facing * 0.5f));
    dropped.attach_mode = e_mode::attach_none;
    dropped.carrier = nullptr;
    dropped.set_body_mode(physics, true);
    // Undoes the ignore pairs set when the carry began; left in place, the carrier's ghosts would
    // go on missing this character after the drop.
    ghosts_ignore(physics, carrier, dropped, false);
    dropped.impact_damage_cooldown = carry_damage_cooldown;
}

void release_object(vx_physics_scene& physics, c_scene_object_character& character,
                    c_scene_object_movable& object)
{
    // The links are cleared before the throw is considered, so the early returns below still leave
    // the object fully released.
    destroy_carry_constraint(physics, character);
    end_carry(character);
    object.holder_character = nullptr;
    object.is_carried = 0;
    if (object.record != nullptr)
        object.record->time_alive = 0;
    // A charge at or below the threshold is a plain drop. An object without a body cannot take an
    // impulse, so it is only let go.
    if (character.throw_charge <= carry_throw_charge_threshold || object.body == nullptr)
        return;
    // The throw points from the character's position to the grab point in the world, and its
    // length counts too: an object held twice as far away gets twice the impulse.
    const vx_vec3d grab = vx_mat4d::transformed_point(object.transform, offset_d(object.grab_point));
    const vx_vec3d reach = grab - character.get_position();
    // Charge and strength are each capped before they are multiplied. Strength grows with mass up
    // to its limit, so beyond that a heavier object gets the same impulse and therefore flies more
    // slowly.
    const float charge = static_cast<float>(std::min(character.throw_charge, carry_throw_charge_limit));
    const float strength = std::min(carry_throw_strength_per_mass * object.mass, carry_throw_strength_limit);
    const vx_vec3 impulse =
        vx_vec3(static_cast<float>(reach.x), static_cast<float>(reach.y), static_cast<float>(reach.z)) *
        (charge * strength);
    // A zero impulse would have no effect, and an infinite or NaN one would spread into the body's
    // velocity, so neither reaches the physics.
    if (!is_finite(impulse) || (impulse.x == 0.0f && impulse.y == 0.0f && impulse.z == 0.0f))
        return;
    // The grab point is rotated but not translated, which gives an offset from the object's origin
    // along world axes. For an unrotated object at (100, 0, 0) with grab point (0, 0, 1) this is
    // (0, 0, 1), while `grab` above is (100, 0, 1).
    const vx_vec3 point = column_of(object.transform, 0) * object.grab_point.x +
                          column_of(object.transform, 1) * object.grab_point.y +
                          column_of(object.transform, 2) * object.grab_point.z;
    physics.apply_impulse(object.body, impulse, point, true);
    // The thrower is pushed the opposite way by a share of the impulse. The vertical part is left
    // at zero, so a throw neither lifts the character nor presses it down.
    if (character.capsule_body != nullptr)
        physics.apply_impulse(character.capsule_body,
                              vx_vec3(-carry_throw_recoil * impulse.x, 0.0f, -carry_throw_recoil * impulse.z),
                              vx_vec3(), true);
}

void release_creature(vx_physics_scene& physics, c_scene_object_character& character,
                      c_scene_object_creature& creature, const vx_vec3& facing)
{
    destroy_carry_constraint(physics, character);
    end_carry(character);
    // The back link is cleared only if it still names this character, so a link to another carrier
    // survives.
    if (creature.carrier == &character)
        creature.carrier = nullptr;
    creature.set_position(physics, character.get_position() + offset_d(facing * 0.5f));
    creature.set_physics_mode(physics, 0, network_is_authority());
    ghosts_ignore_creature(physics, character, creature, false);
}

// A held character goes back to standing (while its health is above 0) and forgets the creature.
void end_creature_hold(vx_physics_scene& physics, c_scene_object_creature& creature,
                       c_scene_object_character& character)
{
    // The mode and the link are tested separately. A grab that fails for want of a bone has set
    // the mode but not yet `holding_creature`, and this still undoes it.
    if (character.attach_mode == e_mode::attach_held)
    {
        character.attach_mode = e_mode::attach_none;
        // A character with a record and no health left stays limp after release. Without a record
        // there is no health to read, and it is stood up.
        if (character.owner_record == nullptr || character.owner_record->pseudo_health > 0.0f)
            character_set_limp(physics, character, false);
    }
    if (character.holding_creature == &creature)
    {
        character.holding_creature = nullptr;
        character.logic_state.held_by_creature_id = 0;
    }
    // The record has one entry for being held, `animal`, and a hold by a creature is written there
    // as well.
    if (character.owner_record != nullptr)
        character.owner_record->attach_state.animal = {};
}

void clear_creature_carrying_record(c_scene_object_creature& creature)
{
    if (creature.record != nullptr)
        creature.record->attach_state.carrying_object = {};
}

// The animal's frame its held things hang from: Rx(90 degrees) at (x, 1.75 s, 0.25 s).
vx_mat4d animal_hold_frame(const c_scene_object_animal& animal, double x)
{
    // The offsets scale with the animal's size. At size 2 and x -0.14 the frame sits at (-0.28,
    // 3.5, 0.5) in the animal's space.
    const double s = animal.size;
    vx_mat4d frame;
    frame.set_identity();
    frame.at(0, 0) = 1.0;
    frame.at(1, 0) = 0.0;
    frame.at(2, 0) = 0.0;
    frame.at(0, 1) = 0.0;
    frame.at(1, 1) = 0.0;
    frame.at(2, 1) = 1.0;
    frame.at(0, 2) = 0.0;
    frame.at(1, 2) = -1.0;
    frame.at(2, 2) = 0.0;
    frame.set_translation(vx_vec3d(x * s, 1.75 * s, 0.25 * s));
    return frame;
}

void end_hold(vx_physics_scene& physics, c_scene_object_character& character)
{
    // The mode guards the links here, so a character that is no longer in the held mode keeps its
    // fields; only the record entry is cleared in either case.
    if (character.attach_mode == e_mode::attach_held)
    {
        character.attach_mode = e_mode::attach_none;
        if (character.owner_record == nullptr || character.owner_record->pseudo_health > 0.0f)
        {
            character_set_limp(physics, character, false);
        }
        character.holding_animal = nullptr;
        character.logic_state.held_by_animal_id = 0;
    }
    if (character.owner_record != nullptr)
        character.owner_record->attach_state.animal = {};
}

} // namespace

// Looks at links and modes alike, so a half-set state also counts as bound. Seats and ladders are
// not covered: a caller that must rule those out has to test the attach mode itself, as
// `character_carry_character` does for the carrier.
bool character_is_carry_bound(const c_scene_object_character& character)
{
    return character.carrier != nullptr || character.carried_object != nullptr ||
           character.holding_animal != nullptr || character.holding_creature != nullptr ||
           character.attach_mode == e_mode::attach_carrying_character ||
           character.attach_mode == e_mode::attach_carrying_object ||
           character.attach_mode == e_mode::attach_carrying_creature ||
           character.attach_mode == e_mode::attach_carried || character.attach_mode == e_mode::attach_held;
}

void character_carry_character(vx_physics_scene& physics, c_scene_object_character* carrier,
                               c_scene_object_character* carried)
{
    // The carrier must have no attachment of any kind, while the carried one only has to be free
    // of carry and hold links. Refusal is silent and changes nothing, so callers have to look at
    // the links to learn whether the carry began.
    if (carrier == nullptr || carried == nullptr || carrier == carried ||
        carrier->attach_mode != e_mode::attach_none || character_is_carry_bound(*carrier) ||
        character_is_carry_bound(*carried))
        return;
    carrier->carried_object = carried;
    carried->carrier = carrier;
    carrier->attach_mode = e_mode::attach_carrying_character;
    carrier->logic_state.carried_object_id = object_id_of(*carried);
    carried->attach_mode = e_mode::attach_carried;
    carried->animation_controller.set_action(nullptr);
    set_carrying_record(*carrier, object_id_of(*carried));
    // The carried character is moved onto the carrier before the joint is made. Both joint frames
    // are default ones, so the joint holds the two capsules at the same place; made from a
    // distance, it would have to pull them together.
    carried->set_position(physics, carrier->get_position());
    if (carrier->capsule_body != nullptr && carried->capsule_body != nullptr)
        carrier->carry_constraint = physics.create_constraint_fixed(
            carrier->capsule_body, carried->capsule_body, vx_mat4d(), vx_mat4d(), 1);
    carried->set_body_mode(physics, false);
    if (carried->capsule_body != nullptr)
        physics.set_mass(carried->capsule_body, carried_capsule_mass);
    // The two now overlap, so without this the carrier's ground and overlap ghosts would keep
    // finding the character it carries.
    ghosts_ignore(physics, *carrier, *carried, true);
    carried->impact_damage_cooldown = carry_damage_cooldown;
}

void character_carry_object(vx_physics_scene& physics, c_scene_object_character& character,
                            c_scene_object_movable& object)
{
    // One carrier at a time on both sides.
    if (character.carried_object != nullptr || object.holder_character != nullptr ||
        object.holder_creature != nullptr)
        return;
    character.carried_object = &object;
    character.attach_mode = e_mode::attach_carrying_object;
    character.logic_state.carried_object_id = object.object_id;
    // No constraint is made for a movable object; its body is only woken so that it can respond
    // while it is carried.
    if (object.body != nullptr)
        physics.set_activate(object.body);
    object.is_carried = 1;
    object.holder_character = &character;
    // The object's z and y axes are stored relative to the character's heading, so its orientation
    // can follow later turns. With the yaw at a quarter turn and the object's z axis along (1, 0,
    // 0), the stored axis is (0, 0, 1): straight ahead.
    const float turn = -character.look_replicated.yaw;
    character.carry_axes = {turned_about_y(column_of(object.transform, 2), turn),
                            turned_about_y(column_of(object.transform, 1), turn)};
    set_carrying_record(character, object.object_id);
}

void character_carry_creature(vx_physics_scene& physics, c_scene_object_character& character,
                              c_scene_object_creature& creature)
{
    // Only the character's side is tested. The creature's own attachments are ended next, before
    // its new carrier is written, so that the detach cannot undo the new link.
    if (character.carried_object != nullptr)
        return;
    creature_detach_all(physics, creature);
    character.carried_object = &creature;
    creature.carrier = &character;
    character.attach_mode = e_mode::attach_carrying_creature;
    character.logic_state.carried_object_id = object_id_of(creature);
    set_carrying_record(character, object_id_of(creature));
    // Moved first, then joined with default frames, for the same reason as with a carried
    // character.
    creature.set_position(physics, character.get_position());
    if (character.capsule_body != nullptr && creature.body != nullptr)
        character.carry_constraint =
            physics.create_constraint_fixed(character.capsule_body, creature.body, vx_mat4d(), vx_mat4d(), 1);
    creature.set_physics_mode(physics, c_scene_object_creature::physics_mode_passive, network_is_authority());
    ghosts_ignore_creature(physics, character, creature, true);
    creature.damage_cooldown = carry_damage_cooldown;
}

// What is carried decides the path, not the attach mode. `gentle` matters only for a carried
// character; a movable object is dropped or thrown by its throw charge whatever the flag says.
void character_release_carried(vx_physics_scene& physics, c_scene_object_character& character, bool gentle)
{
    if (c_scene_object* carried = character.carried_object)
    {
        const vx_vec3 facing = facing_of(character);
        if (c_scene_object_character* other = carried->as_character())
        {
            if (!gentle)
                release_character(physics, character, *other, facing);
            else if (character.drop_pending == 0)
                character.begin_drop_carried(physics, facing);
        }
        else if (c_scene_object_movable* object = carried->as_movable())
        {
            release_object(physics, character, *object);
        }
        else if (c_scene_object_creature* creature = carried->as_creature())
        {
            release_creature(physics, character, *creature, facing);
        }
        else
        {
            // Something that is neither character, movable nor creature has no back link known
            // here, so only the carrier's side is undone.
            destroy_carry_constraint(physics, character);
            end_carry(character);
        }
    }
    // Done even when nothing is carried, so a call also clears a stale throwing flag or record
    // entry.
    character.is_throwing = 0;
    clear_carrying_record(character);
}

void animal_release_character(vx_physics_scene& physics, c_scene_object_animal& animal)
{
    if (animal.hold_constraint != nullptr)
        physics.destroy_constraint_fixed(animal.hold_constraint);
    animal.hold_constraint = nullptr;
    // The held thing is stored as a general scene object and may be null, so it is converted
    // before the character's side is undone. The animal's own fields are cleared in any case.
    if (c_scene_object_character* held =
            animal.held_character != nullptr ? animal.held_character->as_character() : nullptr)
        end_hold(physics, *held);
    animal.held_character = nullptr;
    animal.held_character_id = 0;
}

void animal_grab_character(vx_physics_scene& physics, c_scene_object_animal& animal,
                           c_scene_object_character& character, vx_log_output* log)
{
    // Let go of what holds it and what the animal holds; this animal holding it lets go too.
    if (c_scene_object* other = character.holding_animal)
    {
        // If the holder is this same animal, this call already releases the character and the next
        // one finds nothing left to release.
        if (c_scene_object_animal* first = other->as_animal())
            animal_release_character(physics, *first);
    }
    animal_release_character(physics, animal);
    character_release_carried(physics, character, false);
    // The release is run on the carrier, since it owns the constraint and the link. It is not
    // gentle, so the character is free at once and not at the end of a drop.
    if (character.carrier != nullptr)
        character_release_carried(physics, *character.carrier, false);

    // The mode is set before the bone is looked for because `end_hold` acts only on a character in
    // the held mode; the failure path below relies on that.
    character.attach_mode = e_mode::attach_held;
    character_set_limp(physics, character, true);
    vx_physics_scene_object* bone = nullptr;
    for (const character_ragdoll_bone& entry : character.ragdoll_bones)
    {
        // The search runs to the end, so if several entries carry this bone the last one is used,
        // even when its body is null.
        if (entry.bone == animal_grab_bone)
            bone = entry.body;
    }
    if (bone == nullptr || animal.body == nullptr)
    {
        if (log != nullptr)
            log->write(("Character " + std::to_string(object_id_of(character)) +
                        " has no ragdoll bone to be held by; it is let go\n")
                           .c_str());
        end_hold(physics, character);
        return;
    }
    // The animal's side of the joint is the scaled hold frame, and the bone's side is a default
    // frame, so the bone is drawn to the hold point and not kept at its present distance.
    animal.hold_constraint =
        physics.create_constraint_fixed(animal.body, bone, animal_hold_frame(animal, -0.14), vx_mat4d(), 1);
    // The record entry needs both records, as it stores the animal's record id. Without one for
    // the animal the logic state gets id 0.
    if (character.owner_record != nullptr && animal.owner_record != nullptr)
        character.owner_record->attach_state.animal = {animal.owner_record->id, true};
    character.holding_animal = &animal;
    character.logic_state.held_by_animal_id = animal.owner_record != nullptr ? animal.owner_record->id : 0;
    animal.held_character = &character;
    animal.held_character_id = object_id_of(character);
}

void animal_grab_vehicle(vx_physics_scene& physics, c_scene_object_animal& animal,
                         vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>* bodies)
{
    // The old hold ends before anything else is checked, so a call with null `bodies` simply lets
    // go of the held vehicle.
    if (animal.held_vehicle != nullptr)
    {
        if (animal.hold_constraint != nullptr)
            physics.destroy_constraint_fixed(animal.hold_constraint);
        animal.hold_constraint = nullptr;
        animal.held_vehicle = nullptr;
    }
    if (bodies == nullptr || animal.body == nullptr)
        return;
    c_scene_vehicle_body* heaviest = nullptr;
    // The smallest positive normal float, not the most negative one: a body with zero mass is
    // never picked. The comparison is strict, so among equal masses the first body wins.
    float heaviest_mass = std::numeric_limits<float>::min();
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : *bodies)
    {
        if (body == nullptr || body->physics_object == nullptr)
            continue;
        const float mass = body->physics_object->mass;
        if (mass > heaviest_mass)
        {
            heaviest = body.get();
            heaviest_mass = mass;
        }
    }
    if (heaviest == nullptr)
        return;
    const vx_mat4d frame_a = animal_hold_frame(animal, 0.0);
    // The hold point expressed in the vehicle body's space, so both frames meet at once and the
    // vehicle does not jump when grabbed. With size 1, no rotation, the animal at (10, 0, 0) and
    // the body at (12, 0, 0), frame_a is at (0, 1.75, 0.25) and frame_b at (-2, 1.75, 0.25).
    const vx_mat4d frame_b = vx_mat4d::product(
        vx_mat4d::product(heaviest->physics_object->get_transform().inverse(), animal.body->get_transform()),
        frame_a);
    animal.hold_constraint =
        physics.create_constraint_fixed(animal.body, heaviest->physics_object, frame_a, frame_b, 1);
    animal.held_vehicle = heaviest;
}

// ---- a creature's mouth

vx_mat4d creature_mouth_frame(const c_scene_object_creature& creature)
{
    return creature_jaw_frame(creature);
}

void creature_pick_up_object(vx_physics_scene& physics, c_scene_object_creature& creature,
                             c_scene_object_movable& object)
{
    // One holder at a time on both sides.
    if (creature.dragged_object == &object || object.holder_character != nullptr ||
        (object.holder_creature != nullptr && object.holder_creature != &creature))
        return;
    // The mouth holds one thing, with a single joint field for it, so the earlier load is released
    // by its own kind before the new one is written.
    if (creature.dragged_object != nullptr)
    {
        if (creature.dragged_object->as_character() != nullptr)
            creature_release_held(physics, creature);
        else
            creature_drop_object(physics, creature);
    }
    creature.dragged_object = &object;
    if (object.body != nullptr)
        physics.set_activate(object.body);
    object.is_carried = 1;
    object.holder_creature = &creature;
    creature.damage_cooldown = carry_damage_cooldown;
    const vx_mat4d mouth = creature_mouth_frame(creature);
    const vx_mat4d held = vx_mat4d::product(creature.transform, mouth);
    // An object without a body still gets its links and record entry, but is neither moved nor
    // joined.
    if (object.body != nullptr)
    {
        // The body and the stored transform are both set to the mouth's place, so they agree at
        // once. The joint then pairs the mouth frame with a default frame on the object, which is
        // already satisfied.
        physics.set_transform(object.body, held);
        object.transform = held;
        if (creature.body != nullptr)
            creature.drag_joint =
                physics.create_constraint_fixed(creature.body, object.body, mouth, vx_mat4d(), 1);
        // The object sits inside the creature's jaw, so its contacts with the creature's bodies,
        // and with the ground sensor below, are ignored; otherwise they would push against the
        // joint.
        for (vx_physics_scene_object* body : {creature.body, creature.front_leg, creature.back_leg})
        {
            if (body != nullptr)
                physics.set_ignore_collision_check(body, object.body, true);
        }
        if (creature.ground_sensor != nullptr)
            physics.set_ghost_ignore_collisions(ghost_of(creature.ground_sensor), object.body, true);
    }
    if (creature.record != nullptr)
        creature.record->attach_state.carrying_object = {object.object_id, true};
}

void creature_drop_object(vx_physics_scene& physics, c_scene_object_creature& creature)
{
    if (c_scene_object_movable* object =
            creature.dragged_object != nullptr ? creature.dragged_object->as_movable() : nullptr)
    {
        if (creature.drag_joint != nullptr)
            physics.destroy_constraint_fixed(creature.drag_joint);
        creature.drag_joint = nullptr;
        creature.dragged_object = nullptr;
        // The object's side is cleared only while it names this creature, so a newer holder is
        // left alone.
        if (object->holder_creature == &creature)
        {
            object->holder_creature = nullptr;
            object->is_carried = 0;
        }
    }
    // Runs even when the mouth is empty or holds a character, so the carrying entry is cleared on
    // each call.
    clear_creature_carrying_record(creature);
}

void creature_grab_character(vx_physics_scene& physics, c_scene_object_creature& creature,
                             c_scene_object_character& character, vx_log_output* log)
{
    // The character is freed from its other attachments first, because the links and the mode
    // written below would otherwise overwrite theirs while their joints remained.
    character_detach_all(physics, character);
    if (creature.dragged_object != nullptr)
    {
        if (creature.dragged_object->as_character() != nullptr)
            creature_release_held(physics, creature);
        else
            creature_drop_object(physics, creature);
    }
    creature.damage_cooldown = carry_damage_cooldown;
    character.attach_mode = e_mode::attach_held;
    character_set_limp(physics, character, true);

    const vx_mat4d mouth = creature_mouth_frame(creature);
    // The mouth in world space, to be compared with the world positions of the ragdoll bones.
    const vx_vec3d mouth_point = vx_mat4d::transformed_point(creature.transform, mouth.translation());
    vx_physics_scene_object* bone = nullptr;
    std::int32_t bone_index = -1;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::uint32_t i = 0; i < character.ragdoll_bones.size(); ++i)
    {
        vx_physics_scene_object* body = character.ragdoll_bones.at(i).body;
        if (body == nullptr)
            continue;
        const vx_vec3d d = body->get_transform().translation() - mouth_point;
        // Squared distance is enough to find the nearest: an offset of (3, 4, 0) gives 25 and one
        // of (0, 0, 6) gives 36, the same order as 5 and 6.
        const double distance = d.x * d.x + d.y * d.y + d.z * d.z;
        // The first bone with a body is taken whatever its distance, so a bone is found whenever
        // one has a body. On a tie the earlier bone stays.
        if (bone == nullptr || distance < nearest)
        {
            bone = body;
            bone_index = static_cast<std::int32_t>(i);
            nearest = distance;
        }
    }
    if (bone == nullptr || creature.body == nullptr)
    {
        if (log != nullptr)
            log->write(("Character " + std::to_string(object_id_of(character)) +
                        " has no ragdoll bone to be held by; it is let go\n")
                           .c_str());
        // Takes back the held mode and the limp state set above. The links to the creature are not
        // written yet, so nothing else needs undoing on its side.
        end_creature_hold(physics, creature, character);
        return;
    }
    creature.drag_joint = physics.create_constraint_fixed(creature.body, bone, mouth, vx_mat4d(), 1);
    physics.set_ignore_collision_check(creature.body, bone, true);
    if (character.owner_record != nullptr)
        character.owner_record->attach_state.animal = {object_id_of(creature), true};
    // The index into `ragdoll_bones`, kept so that the held bone can be found again.
    character.held_bone_index = bone_index;
    character.holding_creature = &creature;
    character.logic_state.held_by_creature_id = object_id_of(creature);
    creature.dragged_object = &character;
}

void creature_release_held(vx_physics_scene& physics, c_scene_object_creature& creature)
{
    // Also accepts a creature that drags an object and hands it to the object path, so callers may
    // use this without knowing what is in the mouth.
    if (creature.dragged_object != nullptr && creature.dragged_object->as_movable() != nullptr)
    {
        creature_drop_object(physics, creature);
        return;
    }
    if (creature.drag_joint != nullptr)
        physics.destroy_constraint_fixed(creature.drag_joint);
    creature.drag_joint = nullptr;
    if (c_scene_object_character* held =
            creature.dragged_object != nullptr ? creature.dragged_object->as_character() : nullptr)
    {
        end_creature_hold(physics, creature, *held);
        // Only the network authority clears the target; on other machines the creature keeps the
        // one it has.
        if (network_is_authority())
            creature.clear_target();
    }
    creature.dragged_object = nullptr;
}
