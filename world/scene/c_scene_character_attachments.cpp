#include "world/scene/c_scene_character_attachments.h"

#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/tile/c_scene_object_ladder.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_ladder_ops.h"
#include "world/scene/character_seat_ops.h"

c_scene_object_character* c_scene_character_attachments::live_character(std::uint32_t object_id) const
{
    if (object_id == 0)
        return nullptr;
    c_object_record* record = m_scene.objects.find_record(object_id);
    if (record == nullptr || !record->live_object)
        return nullptr;
    return record->live_object->as_character();
}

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
    c_scene_object_ladder* scene_ladder = tile_ladder != nullptr ? tile_ladder->as_ladder() : nullptr;
    character_attach_to_ladder(m_scene.physics, character, ladder, ladder != nullptr ? nullptr : scene_ladder,
                               this);
}

void c_scene_character_attachments::detach_from_ladder(c_object_record& record,
                                                       c_scene_object_character& character,
                                                       const vx_vec3& exit_offset)
{
    if (character.owner_record != &record)
        return;
    character_detach_from_ladder(m_scene.physics, character, exit_offset, this);
}

void c_scene_character_attachments::grab_handle(c_object_record& record, c_scene_object_character& character,
                                                std::uint32_t hold, c_scene_vehicle_component_base& component,
                                                const c_vehicle_attachment&)
{
    c_scene_vehicle_component_handle* handle = component.as_handle();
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
    drop_held_object(record, character, false);
    e_character_attach_mode mode = e_character_attach_mode::attach_carrying_object;
    if (target.type == dynamic_object_type_character)
    {
        c_scene_object_character* carried = target.live_object ? target.live_object->as_character() : nullptr;
        if (carried == nullptr)
            return;
        carried->attach_mode = e_character_attach_mode::attach_carried;
        mode = e_character_attach_mode::attach_carrying_character;
    }
    else if (target.type == dynamic_object_type_creature)
    {
        mode = e_character_attach_mode::attach_carrying_creature;
    }
    character.attach_mode = mode;
    character.logic_state.carried_object_id = target.id;
    record.attach_state.carrying_object = {target.id, true};
}

void c_scene_character_attachments::drop_held_object(c_object_record& record,
                                                     c_scene_object_character& character, bool)
{
    if (character.logic_state.carried_object_id == 0)
        return;
    if (c_scene_object_character* carried = live_character(character.logic_state.carried_object_id))
    {
        if (carried->attach_mode == e_character_attach_mode::attach_carried)
            carried->attach_mode = e_character_attach_mode::attach_none;
    }
    character.logic_state.carried_object_id = 0;
    character.is_throwing = false;
    if (character.attach_mode == e_character_attach_mode::attach_carrying_character ||
        character.attach_mode == e_character_attach_mode::attach_carrying_object ||
        character.attach_mode == e_character_attach_mode::attach_carrying_creature)
        character.attach_mode = e_character_attach_mode::attach_none;
    record.attach_state.carrying_object = {};
}

void c_scene_character_attachments::hold_character(c_object_record& holder, c_object_record& record,
                                                   c_scene_object_character& character, bool by_animal)
{
    detach_all(record, character);
    character.attach_mode = e_character_attach_mode::attach_held;
    character.start_ragdoll();
    (by_animal ? character.logic_state.held_by_animal_id : character.logic_state.held_by_creature_id) =
        holder.id;
    record.attach_state.animal = {holder.id, true};
}

void c_scene_character_attachments::release_character(c_object_record& record,
                                                      c_scene_object_character& character, bool by_animal)
{
    std::uint32_t& holder =
        by_animal ? character.logic_state.held_by_animal_id : character.logic_state.held_by_creature_id;
    if (holder == 0)
        return;
    holder = 0;
    if (character.attach_mode == e_character_attach_mode::attach_held)
        character.attach_mode = e_character_attach_mode::attach_none;
    if (record.pseudo_health > 0.0f)
        character.logic_state.has_ragdoll = false;
    record.attach_state.animal = {};
}

void c_scene_character_attachments::detach_all(c_object_record& record, c_scene_object_character& character)
{
    leave_seat(record, character);
    detach_from_ladder(record, character, {});
    release_handle(record, character, 0);
    release_handle(record, character, 1);
    drop_held_object(record, character, false);
    release_character(record, character, true);
    release_character(record, character, false);
    if (record.live_object)
        character_detach_all(m_scene.physics, *record.live_object);
}
