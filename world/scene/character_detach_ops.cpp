/*
 * Cuts the links between scene objects: seats, ladders, handles, carries, holds, ropes and
 * movables stuck to something. A link is usually stored on both sides, so a step first checks that
 * the partner still points back, lets it go, and then clears its own pointer. There are two ways
 * out: a detach runs the ordinary release functions, while a forget drops the live pointers and
 * constraints and leaves the carry or hold in the object records. A stuck movable is one fixed
 * constraint plus an entry in its target's attached_movables, and both must go together.
 * c_object_registry::detach_live_object chooses between the two ways and does so before the live
 * object is released.
 */
#include "world/scene/character_detach_ops.h"

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/objects/ropes/rope_record.h"
#include "world/scene/character_carry_ops.h"
#include "world/scene/character_ladder_ops.h"
#include "world/scene/character_seat_ops.h"

#include <algorithm>

namespace
{

// A linear search by unique_id that skips empty entries and gives the first match. The result is
// borrowed: the list keeps ownership of the body.
c_scene_vehicle_body* find_body(vehicle_body_list* bodies, std::int32_t body_id)
{
    // -1 is the value a movable carries when it is stuck to no body, so it must never match an
    // entry, even one whose own id is -1.
    if (bodies == nullptr || body_id == -1)
        return nullptr;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : *bodies)
    {
        if (body != nullptr && body->unique_id == body_id)
            return body.get();
    }
    return nullptr;
}

// Compares addresses and takes out the first entry only. A movable that is not in the list leaves
// the list as it was.
void remove_from(vx_ring_array<c_scene_object_movable*>& list, const c_scene_object_movable& movable)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        if (list.at(i) == &movable)
        {
            (void)list.erase_at(i);
            // Leaving at once matters: after the erase the later entries have moved down by one
            // and the index no longer fits.
            return;
        }
    }
}

// The constraint and the stick fields go; a bomb forgets where it was stuck.
void unstick(vx_physics_scene& physics, c_scene_object_movable& movable)
{
    // Runs also for a movable that has no constraint; the fields below are reset either way, so
    // calling it twice does no harm.
    if (movable.attach_constraint != nullptr)
        physics.destroy_constraint_fixed(movable.attach_constraint);
    movable.attach_constraint = nullptr;
    movable.attached_vehicle = nullptr;
    movable.attached_body_id = -1;
    movable.attached_record = nullptr;
    // The bomb's place is kept in its record as well as in the live object. Without this reset the
    // record would still name the body it has just come off.
    if (movable.type == movable_object_type_c4 && movable.record != nullptr)
    {
        movable.record->bomb_vehicle_id = -1;
        movable.record->bomb_body_id = -1;
        movable.record->bomb_unique_id = -1;
        movable.record->bomb_component = false;
        movable.record->bomb_component_voxel = {};
    }
    // Done after the constraint is gone: the body gets collision flags 0 and is activated, since a
    // resting body would not start to move merely because its support was taken away.
    if (movable.body != nullptr)
    {
        physics.set_collision_flags(movable.body, 0);
        physics.set_activate(movable.body);
    }
}

// The movable is held fast to `target` in its present pose.
vx_physics_constraint* stick(vx_physics_scene& physics, c_scene_object_movable& movable,
                             vx_physics_scene_object& target)
{
    // The movable's pose as seen from the target. With both unrotated, the target at x = 10 and
    // the movable at x = 12, the offset is 2 along x, so the joint starts without a pull.
    const vx_mat4d frame_b = vx_mat4d::product(target.get_transform().inverse(), movable.transform);
    return physics.create_constraint_fixed(movable.body, &target, vx_mat4d(), frame_b, 1);
}

// A handle's holders let go, both hands of one holder included.
void release_handle_holders(c_scene_vehicle_component_handle& handle)
{
    // The count taken at the start bounds the passes, and the empty test ends them early. For the
    // holders A, B, A the first pass pops the last A and erases the other one, the second pops B,
    // and the list is empty after two passes of a possible three.
    for (std::uint32_t left = handle.holders.size(); left > 0 && !handle.holders.empty(); --left)
    {
        c_scene_object_character* holder = handle.holders.back();
        handle.holders.pop_back();
        if (holder == nullptr)
            continue;
        // Each hand is tested by itself, because the holder may have its other hand on a different
        // handle, and that grip has to stay.
        if (holder->handle_left == &handle)
        {
            holder->handle_left = nullptr;
            holder->handle_left_flag = 0;
            if (holder->owner_record != nullptr)
                holder->owner_record->attach_state.vehicle_handle_left = {};
        }
        if (holder->handle_right == &handle)
        {
            holder->handle_right = nullptr;
            holder->handle_right_flag = 0;
            if (holder->owner_record != nullptr)
                holder->owner_record->attach_state.vehicle_handle_right = {};
        }
        // Both hands on one handle are two entries of the list.
        for (std::uint32_t i = handle.holders.size(); i > 0; --i)
        {
            // Walking from the end keeps the indices still to be visited valid after an erase.
            if (handle.holders.at(i - 1) == holder)
                (void)handle.holders.erase_at(i - 1);
        }
    }
}

// The segment's climbers leave it, last first, with no velocity.
void release_ladder_climbers(vx_physics_scene& physics, ladder_segment& segment)
{
    // Bounded like the handle loop: at most one pass for each climber present at the start, even
    // if a callback changes the list meanwhile.
    for (std::uint32_t left = segment.occupants.size(); left > 0 && !segment.occupants.empty(); --left)
    {
        ladder_occupant* occupant = segment.occupants.back();
        const std::uint32_t before = segment.occupants.size();
        auto* character = dynamic_cast<c_scene_object_character*>(occupant);
        if (character != nullptr && character->ladder == &segment)
            character_detach_from_ladder(physics, *character, {}, nullptr);
        // The detach normally takes the climber out of the list. When the size has not changed,
        // because the entry is no character or its ladder pointer names another segment, the entry
        // is popped here and told that the ladder is gone; otherwise the next pass would meet the
        // same entry again.
        if (segment.occupants.size() == before)
        {
            segment.occupants.pop_back();
            if (occupant != nullptr)
                occupant->leave_gone_ladder(segment, &physics);
        }
    }
}

// A seat has separate pointers for a character and a creature, and both are handled. The leave
// functions run only for an occupant whose own seat pointer names this seat.
void release_seat(vx_physics_scene& physics, c_scene_vehicle_component_seat& seat)
{
    if (c_scene_object_character* occupant = seat.occupant; occupant != nullptr && occupant->seat == &seat)
    {
        // Leaving comes first, because the placement stamped below must be the position after
        // standing up and not the one in the seat.
        character_leave_seat(physics, *occupant);
        // Its player's next movement claim starts from where it stood up.
        if (occupant->owner_record != nullptr)
            occupant->owner_record->stamp_server_placement(occupant->position());
    }
    if (seat.occupant_creature != nullptr && seat.occupant_creature->seat == &seat)
        creature_leave_seat(physics, *seat.occupant_creature);
    // Cleared whether or not a leave function ran, so an occupant that already points to another
    // seat is dropped here without being moved.
    seat.occupant = nullptr;
    seat.occupant_creature = nullptr;
}

// A carrier forgets a live object that goes while the carry stays in the carrier's record; the
// record's reconciliation carries it again when it comes back.
void carrier_forgets(vx_physics_scene& physics, c_scene_object_character& carrier, const c_scene_object& gone)
{
    // The carrier may have taken up something else by now; that newer carry must not be cut.
    if (carrier.carried_object != &gone)
        return;
    if (carrier.carry_constraint != nullptr)
        physics.destroy_constraint_fixed(carrier.carry_constraint);
    carrier.carry_constraint = nullptr;
    carrier.carried_object = nullptr;
    // The id in the logic state mirrors the pointer and is cleared with it, as are the attach mode
    // and a pending drop, so no half of the carry remains on the live carrier.
    carrier.logic_state.carried_object_id = 0;
    carrier.attach_mode = e_character_attach_mode::attach_none;
    carrier.drop_pending = 0;
}

// A held character forgets a holder that goes; its record keeps the hold.
void held_forgets(c_scene_object_character& held, const c_scene_object& gone)
{
    // The pointer and its id in the logic state change together, and only if this very holder is
    // the one that goes.
    if (held.holding_creature == &gone)
    {
        held.holding_creature = nullptr;
        held.logic_state.held_by_creature_id = 0;
    }
    if (held.holding_animal == &gone)
    {
        held.holding_animal = nullptr;
        held.logic_state.held_by_animal_id = 0;
    }
}

} // namespace

// Ends every link of the character through the ordinary release functions, with its own grips
// first and then those of others on it. Steps for links it does not have are skipped, so a free
// character can be passed too. The partner pointers are cleared here even if the partner no longer
// pointed back.
void character_detach_all(vx_physics_scene& physics, c_scene_object_character& character)
{
    // 1. Hands.
    if (character.handle_left != nullptr)
        character_release_handle_left(character);
    if (character.handle_right != nullptr)
        character_release_handle_right(character);
    // 2. Seat.
    if (character.seat != nullptr)
        character_leave_seat(physics, character);
    // 3. Ladder, with no velocity.
    if (character.ladder != nullptr)
        character_detach_from_ladder(physics, character, {}, nullptr);
    // 4. What it carries, not gently.
    character_release_carried(physics, character, false);
    // 5. Its carrier puts it down.
    if (c_scene_object_character* carrier = character.carrier)
    {
        // Not gentle on purpose: a gentle release of a character only begins the drop and keeps
        // the constraint until it ends, while here the carry has to be over on return.
        if (carrier->carried_object == &character)
            character_release_carried(physics, *carrier, false);
        character.carrier = nullptr;
        // Only the carried mode is reset, so a mode that the release has already set to something
        // else is kept.
        if (character.attach_mode == e_character_attach_mode::attach_carried)
            character.attach_mode = e_character_attach_mode::attach_none;
    }
    // 6. The animal or creature holding it lets go.
    if (c_scene_object* holder = character.holding_animal)
    {
        // The animal may hold another character by now, and releasing it then would free the wrong
        // one. The pointer on this side is cleared in both cases.
        if (c_scene_object_animal* animal = holder->as_animal();
            animal != nullptr && animal->held_character == &character)
            animal_release_character(physics, *animal);
        character.holding_animal = nullptr;
    }
    if (c_scene_object* holder = character.holding_creature)
    {
        if (c_scene_object_creature* creature = holder->as_creature();
            creature != nullptr && creature->dragged_object == &character)
            creature_release_held(physics, *creature);
        character.holding_creature = nullptr;
        character.logic_state.held_by_creature_id = 0;
    }
    // 7. A held rope is let go and removed.
    if (rope_record* rope = character.held_rope())
    {
        // The rope is only flagged here and not deleted on the spot; its tie to the character is
        // cut in the same step, so nothing follows the character while the rope waits for removal.
        rope->deferred_destroy_flag = true;
        rope->character_peer_id = 0xFFFF;
        character.drop_carried_rope();
    }
    character.attachment = nullptr;
}

// The creature's counterpart of the character detach: seat, then carrier, then whatever is in its
// mouth. It is also what frees a creature whose joint and held object no longer agree, since
// either one alone is enough to enter the last part.
void creature_detach_all(vx_physics_scene& physics, c_scene_object_creature& creature)
{
    if (creature.seat != nullptr)
        creature_leave_seat(physics, creature);
    if (c_scene_object_character* carrier = creature.carrier)
    {
        if (carrier->carried_object == &creature)
            character_release_carried(physics, *carrier, false);
        creature.carrier = nullptr;
    }
    if (creature.drag_joint != nullptr || creature.dragged_object != nullptr)
    {
        // A held character goes through the release that ends its limp state, a held movable
        // through the drop. The pointer is read anew for the second test because the first release
        // may have cleared it.
        if (creature.dragged_object != nullptr && creature.dragged_object->as_character() != nullptr)
            creature_release_held(physics, creature);
        if (creature.dragged_object != nullptr && creature.dragged_object->as_movable() != nullptr)
            creature_drop_object(physics, creature);
        // Whatever else it held on to lets go too.
        if (creature.drag_joint != nullptr)
            physics.destroy_constraint_fixed(creature.drag_joint);
        // Cleared without a condition, so that the creature ends with neither joint nor held
        // object, whatever the calls above left behind.
        creature.drag_joint = nullptr;
        creature.dragged_object = nullptr;
    }
}

// Cuts the live links without calling the leave, release or drop functions, so the seat, the
// carrier and the held object lose their pointers to a creature that is about to go, while the
// records still tell what it was joined to.
void creature_forget_links(vx_physics_scene& physics, c_scene_object_creature& creature)
{
    if (creature.seat != nullptr)
    {
        // The seat's constraint is destroyed only while this creature is its occupant; a seat
        // already taken by another keeps its constraint and its seated_id.
        if (creature.seat->occupant_creature == &creature)
        {
            if (creature.seat->seat_constraint != nullptr)
                physics.destroy_constraint_fixed(creature.seat->seat_constraint);
            creature.seat->seat_constraint = nullptr;
            creature.seat->occupant_creature = nullptr;
            creature.seat->seated_id = c_scene_vehicle_component_seat::no_occupant;
        }
        creature.seat = nullptr;
    }
    if (creature.carrier != nullptr)
        carrier_forgets(physics, *creature.carrier, creature);
    creature.carrier = nullptr;
    // The joint goes before the held object is told, and also when there is no held object, since
    // a constraint must not outlive the body it is fastened to.
    if (creature.drag_joint != nullptr)
        physics.destroy_constraint_fixed(creature.drag_joint);
    creature.drag_joint = nullptr;
    if (c_scene_object* held = creature.dragged_object)
    {
        // A held character forgets this creature only if it still names it as holder; a movable is
        // tested the same way before is_carried is reset, so one that has passed to a new holder
        // stays carried.
        if (c_scene_object_character* character = held->as_character())
            held_forgets(*character, creature);
        else if (c_scene_object_movable* movable = held->as_movable();
                 movable != nullptr && movable->holder_creature == &creature)
        {
            movable->holder_creature = nullptr;
            movable->is_carried = 0;
        }
    }
    creature.dragged_object = nullptr;
}

// Does for a character what creature_forget_links does for a creature. Afterwards the hands, seat,
// ladder, carrier, carried object and holders are all unlinked on the live side, so no partner is
// left with a pointer to a character that is about to be destroyed.
void character_forget_links(vx_physics_scene& physics, c_scene_object_character& character)
{
    // The loop runs over the addresses of the two hand pointers, so one body serves both hands and
    // can also set each to null. With both hands on one handle, the first pass erases both entries
    // and the second finds none.
    for (c_scene_vehicle_component_handle** hand : {&character.handle_left, &character.handle_right})
    {
        if (*hand == nullptr)
            continue;
        vx_ring_array<c_scene_object_character*>& holders = (*hand)->holders;
        for (std::uint32_t i = holders.size(); i > 0; --i)
        {
            if (holders.at(i - 1) == &character)
                (void)holders.erase_at(i - 1);
        }
        *hand = nullptr;
    }
    // The seat is emptied only if it still names this character. character_leave_seat is not
    // called, so the character is not placed beside the seat.
    if (character.seat != nullptr && character.seat->occupant == &character)
        character.seat->occupant = nullptr;
    character.seat = nullptr;
    if (ladder_segment* ladder = character.ladder)
    {
        // The segment drops its entry first, then the character clears its side; in the other
        // order the segment would still list a climber that has already left.
        ladder->remove_occupant(&character);
        character.leave_gone_ladder(*ladder, &physics);
    }
    // Carries and holds: the live partners forget it, the records keep them.
    if (character.carrier != nullptr)
        carrier_forgets(physics, *character.carrier, character);
    character.carrier = nullptr;
    if (c_scene_object* carried = character.carried_object)
    {
        // The carrier owns the carry constraint, so it is destroyed here once for all three kinds
        // of carried object. The chain below then clears the back pointer of the kind that
        // matches, if it still names this character.
        if (character.carry_constraint != nullptr)
            physics.destroy_constraint_fixed(character.carry_constraint);
        character.carry_constraint = nullptr;
        if (c_scene_object_character* other = carried->as_character();
            other != nullptr && other->carrier == &character)
            other->carrier = nullptr;
        else if (c_scene_object_creature* creature = carried->as_creature();
                 creature != nullptr && creature->carrier == &character)
            creature->carrier = nullptr;
        else if (c_scene_object_movable* movable = carried->as_movable();
                 movable != nullptr && movable->holder_character == &character)
        {
            movable->holder_character = nullptr;
            movable->is_carried = 0;
        }
        character.carried_object = nullptr;
    }
    if (c_scene_object* holder = character.holding_animal)
    {
        if (c_scene_object_animal* animal = holder->as_animal();
            animal != nullptr && animal->held_character == &character)
        {
            // The hold is one constraint kept on the animal's side. It, the pointer and the id are
            // cleared together, so the animal counts as holding no one.
            if (animal->hold_constraint != nullptr)
                physics.destroy_constraint_fixed(animal->hold_constraint);
            animal->hold_constraint = nullptr;
            animal->held_character = nullptr;
            animal->held_character_id = 0;
        }
        character.holding_animal = nullptr;
    }
    if (c_scene_object* holder = character.holding_creature)
    {
        if (c_scene_object_creature* creature = holder->as_creature();
            creature != nullptr && creature->dragged_object == &character)
        {
            // The same for a creature: its joint and its held object go together, and only if what
            // it holds is this character.
            if (creature->drag_joint != nullptr)
                physics.destroy_constraint_fixed(creature->drag_joint);
            creature->drag_joint = nullptr;
            creature->dragged_object = nullptr;
        }
        character.holding_creature = nullptr;
    }
}

// Takes an object of any kind: a character gets the full detach, which clears the attachment as
// its last step, while for other kinds the attachment pointer is all that is cleared.
void character_detach_all(vx_physics_scene& physics, c_scene_object& object)
{
    if (c_scene_object_character* character = object.as_character())
        character_detach_all(physics, *character);
    else
        object.attachment = nullptr;
}

// Empties a vehicle of everything joined to it from outside: occupants of seats, climbers, hands
// on handles, what an oil rig holds, and the movables stuck to its bodies. Null bodies and
// components are skipped; the bodies themselves are left in the list.
void vehicle_eject_characters(vx_physics_scene& physics, vehicle_body_list* bodies)
{
    if (bodies == nullptr)
        return;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : *bodies)
    {
        if (body == nullptr)
            continue;
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            if (component == nullptr)
                continue;
            if (c_scene_vehicle_component_seat* seat = component->as_seat())
                release_seat(physics, *seat);
            else if (c_scene_vehicle_component_ladder* ladder = component->as_ladder())
            {
                if (ladder->segment != nullptr)
                    release_ladder_climbers(physics, *ladder->segment);
            }
            else if (c_scene_vehicle_component_handle* handle = component->as_handle())
                release_handle_holders(*handle);
            else if (c_scene_vehicle_component_oil_rig* rig = component->as_oil_rig();
                     rig != nullptr && (rig->held != nullptr || rig->has_kind_joint()))
                rig->release_drill_rod_links(&physics, body->physics_object);
        }
        // Taken from the back, with the number of passes fixed at the start, because each detach
        // shortens the list being walked.
        for (std::uint32_t left = body->attached_movables.size();
             left > 0 && !body->attached_movables.empty(); --left)
        {
            c_scene_object_movable* movable = body->attached_movables.back();
            const std::uint32_t before = body->attached_movables.size();
            if (movable != nullptr)
                movable_detach_from_vehicle_body(physics, *movable, bodies, body->unique_id);
            // The detach finds the body again by its id. If that finds no body, as with the id -1,
            // or if the entry is null, the list keeps its length and the entry is removed here, so
            // the next pass reaches the next one.
            if (body->attached_movables.size() == before)
                body->attached_movables.pop_back();
        }
    }
}

void movable_attach_to_vehicle_body(vx_physics_scene& physics, c_scene_object_movable& movable,
                                    vehicle_body_list* bodies, std::int32_t body_id, bool, const vx_vec3i&)
{
    // Doors have no body of their own yet: a bomb on a door sticks to the door's vehicle body.
    c_scene_vehicle_body* body = find_body(bodies, body_id);
    // A movable sticks to one thing at a time: an existing constraint refuses the call, and so
    // does a missing body on either side. The earlier link then stays untouched.
    if (body == nullptr || body->physics_object == nullptr || movable.body == nullptr ||
        movable.attach_constraint != nullptr)
        return;
    movable.attach_constraint = stick(physics, movable, *body->physics_object);
    // The bookkeeping is written only once the constraint exists, so a failed creation leaves no
    // entry in the list and no attached body id.
    if (movable.attach_constraint == nullptr)
        return;
    body->attached_movables.push_back(&movable);
    movable.attached_vehicle = bodies;
    movable.attached_body_id = body_id;
    // The vehicle and the record exclude each other: movable_release_links tells by these fields
    // which list the movable has to leave.
    movable.attached_record = nullptr;
}

void movable_detach_from_vehicle_body(vx_physics_scene& physics, c_scene_object_movable& movable,
                                      vehicle_body_list* bodies, std::int32_t body_id)
{
    // The body may be gone already. The movable is freed from its constraint all the same; only
    // the list entry is skipped.
    if (c_scene_vehicle_body* body = find_body(bodies, body_id))
        remove_from(body->attached_movables, movable);
    unstick(physics, movable);
}

// Sticks a movable to another movable, a character's capsule or an animal's body; a live object of
// another kind gives no target and nothing happens. The entry is kept in the record and not in the
// live object, which is where release_stuck_movables looks for it.
void movable_attach_to_object(vx_physics_scene& physics, c_scene_object_movable& movable,
                              c_object_record& record)
{
    if (&record == movable.record || !record.live_object || movable.body == nullptr ||
        movable.attach_constraint != nullptr)
        return;
    c_scene_object& live = *record.live_object;
    vx_physics_scene_object* target = nullptr;
    if (c_scene_object_movable* other = live.as_movable())
        target = other->body;
    else if (c_scene_object_character* character = live.as_character())
        target = character->capsule_body;
    else if (c_scene_object_animal* animal = live.as_animal())
        target = animal->body;
    // Catches an object without a physics body, and also a target that is the movable's own body,
    // which cannot be fastened to itself.
    if (target == nullptr || target == movable.body)
        return;
    movable.attach_constraint = stick(physics, movable, *target);
    if (movable.attach_constraint == nullptr)
        return;
    record.attached_movables.push_back(&movable);
    movable.attached_vehicle = nullptr;
    movable.attached_body_id = -1;
    movable.attached_record = &record;
}

// With a null record only the list entry is skipped; the constraint and the stick fields go in any
// case.
void movable_detach_from_object(vx_physics_scene& physics, c_scene_object_movable& movable,
                                c_object_record* record)
{
    if (record != nullptr)
        remove_from(record->attached_movables, movable);
    unstick(physics, movable);
}

// Frees a movable from a carrying character, a holding creature and whatever it is stuck to. The
// holder's own release runs first, while the movable still points to it, and the fields here are
// cleared afterwards in case the holder had already moved on to something else.
void movable_release_links(vx_physics_scene& physics, c_scene_object_movable& movable)
{
    if (c_scene_object_character* holder = movable.holder_character)
    {
        if (holder->carried_object == &movable)
            character_release_carried(physics, *holder, false);
        movable.holder_character = nullptr;
        movable.is_carried = 0;
    }
    if (c_scene_object* holder = movable.holder_creature)
    {
        if (c_scene_object_creature* creature = holder->as_creature();
            creature != nullptr && creature->dragged_object == &movable)
            creature_drop_object(physics, *creature);
        movable.holder_creature = nullptr;
        movable.is_carried = 0;
    }
    if (movable.attach_constraint != nullptr && movable.attached_vehicle != nullptr)
        movable_detach_from_vehicle_body(physics, movable, movable.attached_vehicle,
                                         movable.attached_body_id);
    // After a detach from a vehicle body the constraint is null, so this second test fails and the
    // movable is not unstuck twice.
    if (movable.attach_constraint != nullptr && movable.attached_record != nullptr)
        movable_detach_from_object(physics, movable, movable.attached_record);
}

// Works from the back like the loop in vehicle_eject_characters and pops an entry that the detach
// did not take out, a null one for example, so it ends with an empty list.
void release_stuck_movables(vx_physics_scene& physics, c_object_record& record)
{
    for (std::uint32_t left = record.attached_movables.size(); left > 0 && !record.attached_movables.empty();
         --left)
    {
        c_scene_object_movable* movable = record.attached_movables.back();
        const std::uint32_t before = record.attached_movables.size();
        if (movable != nullptr)
            movable_detach_from_object(physics, *movable, &record);
        if (record.attached_movables.size() == before)
            record.attached_movables.pop_back();
    }
}

// Unlinks the live object and then releases it. Without a physics scene, or without a live object,
// the unlinking is skipped and only the release call is made. With force, characters and creatures
// are fully detached; movables and animals are treated the same with or without it.
void c_object_registry::detach_live_object(c_object_record& record, vx_physics_scene* physics, bool force)
{
    if (physics != nullptr && record.live_object)
    {
        c_scene_object& live = *record.live_object;
        // 1. A character: a player's always, another only with force. Without force it keeps
        // its attachments in the record, and what it was joined to forgets it.
        if (c_scene_object_character* character = live.as_character())
        {
            // char_type 0 is the player. For example, force = false and char_type = 0 still gives
            // the full detach, while force = false with any other type only forgets the links.
            if (force || character->char_type == 0)
                character_detach_all(*physics, *character);
            else
                character_forget_links(*physics, *character);
        }
        // 2. A creature, only with force; without it the record keeps its attachments and what
        // the creature was joined to forgets it.
        if (c_scene_object_creature* creature = live.as_creature())
        {
            if (force)
                creature_detach_all(*physics, *creature);
            else
                creature_forget_links(*physics, *creature);
        }
        // 3. A movable: its holder lets go and it comes unstuck.
        if (c_scene_object_movable* movable = live.as_movable())
            movable_release_links(*physics, *movable);
        // 4. An animal lets go of what it holds.
        if (c_scene_object_animal* animal = live.as_animal())
        {
            // The held character is released first, through the function that also tells the
            // character. The constraint tested next is then one that is still left, such as the
            // hold on a vehicle body.
            if (animal->held_character != nullptr)
                animal_release_character(*physics, *animal);
            if (animal->hold_constraint != nullptr)
                physics->destroy_constraint_fixed(animal->hold_constraint);
            animal->hold_constraint = nullptr;
            animal->held_vehicle = nullptr;
        }
        // 6. What is stuck to it comes loose.
        release_stuck_movables(*physics, record);
    }
    // Must come last: the steps above reach through the live object and its physics bodies to find
    // and clear the partners.
    release_live_object(record, physics);
}
