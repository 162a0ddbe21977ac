/*
 * Joins characters to seats, ladders, handles, carried things and holders, and ends those joins
 * again, mostly by handing the work to free operations over the scene's physics. A join can show
 * in three places that must agree: the character's own pointers and attach mode, the ids in its
 * logic state, and its record's attach state. Taking hold of something first clears what would
 * conflict: carry empties the hands, and hold_character frees the character from everything. Where
 * a carried object or a holder has no live object of a fitting kind, only the mode, ids and links
 * are written, and the release methods can undo such joins too.
 */
#include "world/scene/c_scene_character_attachments.h"

#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/objects/tile/c_scene_object_ladder.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_carry_ops.h"
#include "world/scene/character_detach_ops.h"
#include "world/scene/character_ladder_ops.h"
#include "world/scene/character_seat_ops.h"

c_scene_object_character* c_scene_character_attachments::live_character(std::uint32_t object_id) const
{
    return m_scene.objects.find_live_character(object_id);
}

// Gives false for a character that belongs to another record; otherwise the answer is that of
// character_enter_seat, so a caller must not take the character as seated before looking at the
// result.
bool c_scene_character_attachments::sit_in_seat(c_object_record& record, c_scene_object_character& character,
                                                c_scene_vehicle_component_seat& seat,
                                                const c_vehicle_attachment&)
{
    if (character.owner_record != &record)
        return false;
    return character_enter_seat(m_scene.physics, character, seat);
}

void c_scene_character_attachments::leave_seat(c_object_record& record, c_scene_object_character& character)
{
    if (character.owner_record != &record)
        return;
    // Read before the leave, since the seat pointer may be gone afterwards. It keeps the stamp for
    // characters that really stood up: detach_all comes through here for unseated ones too, and
    // their placement must stay unstamped.
    const bool was_seated = character.seat != nullptr;
    character_leave_seat(m_scene.physics, character);
    // Its player's next movement claim starts from where it stood up.
    if (was_seated)
        record.stamp_server_placement(character.position());
}

void c_scene_character_attachments::attach_to_ladder(c_object_record& record,
                                                     c_scene_object_character& character,
                                                     c_scene_vehicle_component_ladder* ladder,
                                                     c_scene_object* tile_ladder, std::int32_t,
                                                     const c_vehicle_attachment&)
{
    if (character.owner_record != &record)
        return;
    // A tile object of another kind gives null here, just as a missing one does.
    c_scene_object_ladder* scene_ladder = tile_ladder != nullptr ? tile_ladder->as_ladder() : nullptr;
    // The vehicle's ladder wins: if both are given, the tile's is passed as null, so the operation
    // gets one ladder at most.
    character_attach_to_ladder(m_scene.physics, character, ladder, ladder != nullptr ? nullptr : scene_ladder,
                               this);
}

void c_scene_character_attachments::detach_from_ladder(c_object_record& record,
                                                       c_scene_object_character& character,
                                                       const vx_vec3& exit_offset)
{
    if (character.owner_record != &record)
        return;
    // The offset comes from the caller. Inside this class carry and detach_all pass an empty one,
    // as they free the character for another reason than climbing off.
    character_detach_from_ladder(m_scene.physics, character, exit_offset, this);
}

void c_scene_character_attachments::grab_handle(c_object_record& record, c_scene_object_character& character,
                                                std::uint32_t hold, c_scene_vehicle_component_base& component,
                                                const c_vehicle_attachment&)
{
    c_scene_vehicle_component_handle* handle = component.as_handle();
    // Hold 0 is the left hand and 1 the right. The number is unsigned, so one comparison rejects
    // everything else, and a component that is no handle is dropped here as well.
    if (hold > 1 || handle == nullptr || character.owner_record != &record)
        return;
    if (hold == 0)
        character_attach_handle_left(m_scene.physics, character, *handle);
    else
        character_attach_handle_right(m_scene.physics, character, *handle);
}

void c_scene_character_attachments::release_handle(c_object_record& record,
                                                   c_scene_object_character& character, std::uint32_t hold)
{
    // Whether the hand holds anything is not asked here; detach_all calls this for both hands
    // without knowing.
    if (hold > 1 || character.owner_record != &record)
        return;
    if (hold == 0)
        character_release_handle_left(character);
    else
        character_release_handle_right(character);
}

void c_scene_character_attachments::stop_following(c_object_record& record,
                                                   c_scene_object_character& character)
{
    if (character.owner_record != &record)
        return;
    character_stop_following(m_scene.physics, character, *this);
}

void c_scene_character_attachments::carry(c_object_record& record, c_scene_object_character& character,
                                          c_object_record& target)
{
    // The drop has to come first: it turns a carrying attach mode back into attach_none, and
    // without that the test below would refuse a character to a carrier that was just carrying
    // something. It also means that the hands end up empty even when the new target is then
    // refused.
    drop_held_object(record, character, false);
    if (!target.live_object)
        return;
    if (target.type == dynamic_object_type_character)
    {
        c_scene_object_character* carried = target.live_object->as_character();
        // One carrier at a time: a carried, carrying or held character stays where it is. A
        // carrier attached to anything carries no character.
        if (carried == nullptr || carried == &character || character_is_carry_bound(*carried) ||
            character.attach_mode != e_character_attach_mode::attach_none)
            return;
        // The carried character leaves its seat and ladder before the new join is made. Its own
        // record, the target, is passed, because both calls do nothing for a record that does not
        // own the character.
        leave_seat(target, *carried);
        detach_from_ladder(target, *carried, {});
        character_carry_character(m_scene.physics, &character, carried);
        return;
    }
    // A movable is tried before a creature; the record's type matters again only when the live
    // object is neither.
    if (c_scene_object_movable* movable = target.live_object->as_movable())
    {
        character_carry_object(m_scene.physics, character, *movable);
        return;
    }
    if (c_scene_object_creature* creature = target.live_object->as_creature())
    {
        character_carry_creature(m_scene.physics, character, *creature);
        return;
    }
    // Objects that are no movable yet: the record and the links only.
    if (target.live_object->attachment != nullptr)
        return;
    // The mode follows the record's type: a creature record gives attach_carrying_creature, and
    // whatever else reaches this point gives attach_carrying_object.
    character.attach_mode = target.type == dynamic_object_type_creature
                                ? e_character_attach_mode::attach_carrying_creature
                                : e_character_attach_mode::attach_carrying_object;
    // The id is kept twice. For target 42 the logic state holds 42 and the record holds {42,
    // true}; drop_held_object clears both. No carried_object pointer is set here, so that later
    // drop has only these links to undo.
    character.logic_state.carried_object_id = target.id;
    record.attach_state.carrying_object = {target.id, true};
}

void c_scene_character_attachments::drop_held_object(c_object_record& record,
                                                     c_scene_object_character& character, bool)
{
    // The physical release needs the pointer. The clearing below runs either way, so a carry made
    // of links alone ends here too, and a call with empty hands changes no join.
    if (character.carried_object != nullptr)
        character_release_carried(m_scene.physics, character, false);
    character.logic_state.carried_object_id = 0;
    character.is_throwing = 0;
    // Just the three carrying modes are reset. A character that is itself held keeps attach_held,
    // which release_character tests later.
    if (character.attach_mode == e_character_attach_mode::attach_carrying_character ||
        character.attach_mode == e_character_attach_mode::attach_carrying_object ||
        character.attach_mode == e_character_attach_mode::attach_carrying_creature)
        character.attach_mode = e_character_attach_mode::attach_none;
    record.attach_state.carrying_object = {};
}

void c_scene_character_attachments::hold_character(c_object_record& holder, c_object_record& record,
                                                   c_scene_object_character& character, bool by_animal)
{
    // Earlier joins end before the new one, an earlier holder's included, so the links below are
    // written on a freed character.
    detach_all(record, character);
    if (by_animal && holder.live_object)
    {
        // A holder whose live object is no animal falls through to the links at the end.
        if (c_scene_object_animal* animal = holder.live_object->as_animal())
        {
            animal_grab_character(m_scene.physics, *animal, character, m_scene.vehicles.load_log);
            return;
        }
    }
    if (!by_animal && holder.live_object)
    {
        if (c_scene_object_creature* creature = holder.live_object->as_creature())
        {
            creature_grab_character(m_scene.physics, *creature, character, m_scene.vehicles.load_log);
            return;
        }
    }
    // A holder without its live object: the record and the links only.
    character.attach_mode = e_character_attach_mode::attach_held;
    // A held character hangs limp; release_character stiffens it again if it is alive.
    character_set_limp(m_scene.physics, character, true);
    (by_animal ? character.logic_state.held_by_animal_id : character.logic_state.held_by_creature_id) =
        holder.id;
    // This one link serves both kinds of holder, while the logic state has an id for each.
    // Creature 7 gives held_by_creature_id 7 and the link {7, true}.
    record.attach_state.animal = {holder.id, true};
}

void c_scene_character_attachments::release_character(c_object_record& record,
                                                      c_scene_object_character& character, bool by_animal)
{
    if (by_animal && character.holding_animal != nullptr)
    {
        // The holder must point back at this character. If it does not, its own hold is left alone
        // and only the character's links are cleared below.
        if (c_scene_object_animal* animal = character.holding_animal->as_animal();
            animal != nullptr && animal->held_character == &character)
        {
            animal_release_character(m_scene.physics, *animal);
            return;
        }
    }
    if (!by_animal && character.holding_creature != nullptr)
    {
        if (c_scene_object_creature* creature = character.holding_creature->as_creature();
            creature != nullptr && creature->dragged_object == &character)
        {
            creature_release_held(m_scene.physics, *creature);
            return;
        }
    }
    std::uint32_t& holder =
        by_animal ? character.logic_state.held_by_animal_id : character.logic_state.held_by_creature_id;
    // Zero means no link of this kind, and the return protects one of the other kind. With
    // creature 7 as holder, the call for animals finds 0 and leaves the mode and the shared link
    // in place; the call for creatures then clears them.
    if (holder == 0)
        return;
    holder = 0;
    if (character.attach_mode == e_character_attach_mode::attach_held)
        character.attach_mode = e_character_attach_mode::attach_none;
    // A character with no health left stays limp after the release.
    if (record.pseudo_health > 0.0f)
        character_set_limp(m_scene.physics, character, false);
    record.attach_state.animal = {};
}

// Undoes each kind of join in turn, whether or not it exists, so a caller needs no knowledge of
// the character's state.
void c_scene_character_attachments::detach_all(c_object_record& record, c_scene_object_character& character)
{
    release_handle(record, character, 0);
    release_handle(record, character, 1);
    leave_seat(record, character);
    detach_from_ladder(record, character, {});
    drop_held_object(record, character, false);
    // When the character is the one being carried, the carry is recorded on the carrier's side, so
    // the drop is made with the carrier and the carrier's record.
    if (character.carrier != nullptr)
    {
        if (c_object_record* carrier_record = character.carrier->owner_record)
            drop_held_object(*carrier_record, *character.carrier, false);
    }
    // Both kinds are tried, as the kind of holder is not known here.
    release_character(record, character, true);
    release_character(record, character, false);
    // Comes last: the steps above read the seat, carrier and holder pointers to clean up the
    // records and the other party as well.
    character_detach_all(m_scene.physics, character);
}

void c_scene_character_attachments::eject_vehicle(std::uint32_t vehicle_id)
{
    vehicle_local_entry* entry = m_scene.vehicles.get_entry(vehicle_id);
    // An unknown id or a vehicle without its bodies ends here, since the ejection works from the
    // bodies.
    if (entry == nullptr || !entry->is_ready_with_bodies())
        return;
    vehicle_eject_characters(m_scene.physics, &entry->vehicle->bodies);
}
