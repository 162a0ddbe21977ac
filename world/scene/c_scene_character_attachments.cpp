#include "world/scene/c_scene_character_attachments.h"

#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/objects/tile/c_scene_object_ladder.h"
#include "world/scene/c_scene.h"

#include <cmath>

namespace
{

vx_mat3 rotation_of(const vx_mat4d& transform)
{
    vx_mat3 rotation;
    for (int column = 0; column < 3; ++column)
        rotation.set_column(column, vx_vec3(static_cast<float>(transform.at(0, column)),
                                            static_cast<float>(transform.at(1, column)),
                                            static_cast<float>(transform.at(2, column))));
    return rotation;
}

vx_mat3 rotation_of(const vx_mat3i& orientation)
{
    vx_mat3 rotation;
    for (int column = 0; column < 3; ++column)
    {
        const vx_vec3i axis = orientation.column(column);
        rotation.set_column(column, vx_vec3(static_cast<float>(axis.x), static_cast<float>(axis.y),
                                            static_cast<float>(axis.z)));
    }
    return rotation;
}

vx_vec3 to_float(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

} // namespace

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
                                                const c_vehicle_attachment& place)
{
    if (seat.is_occupied() && seat.seated_character != &character)
    {
        record.attach_state.vehicle_seat = {};
        return false;
    }
    seat.seated_character = &character;
    seat.seated_id = character.logic_state.object_id;
    seat.seated_peer_id =
        character.kind() == 0 ? character.char_network_peer_id : c_scene_vehicle_component_seat::no_peer;
    character.logic_state.is_seated = true;
    character.attach_mode = e_character_attach_mode::attach_seated;
    character.logic_state.seat_vehicle_id = place.vehicle_id;
    character.logic_state.seat_body_index = place.body_index;
    character.logic_state.seat_voxel = place.voxel_position;
    record.attach_state.vehicle_seat = place;
    record.attach_state.vehicle_seat.is_attached = true;
    return true;
}

void c_scene_character_attachments::leave_seat(c_object_record& record, c_scene_object_character& character)
{
    if (!character.logic_state.is_seated)
        return;
    c_scene_vehicle_component_base* component = m_scene.vehicles.find_component(
        character.logic_state.seat_vehicle_id, character.logic_state.seat_body_index,
        character.logic_state.seat_voxel);
    if (c_scene_vehicle_component_seat* seat = component != nullptr ? component->as_seat() : nullptr)
    {
        if (seat->seated_character == &character)
        {
            seat->seated_character = nullptr;
            seat->seated_id = c_scene_vehicle_component_seat::no_occupant;
            seat->seated_peer_id = c_scene_vehicle_component_seat::no_peer;
        }
    }
    character.logic_state.is_seated = false;
    if (character.attach_mode == e_character_attach_mode::attach_seated)
        character.attach_mode = e_character_attach_mode::attach_none;
    character.logic_state.seat_vehicle_id = 0;
    record.attach_state.vehicle_seat = {};
    // Its player's next movement claim starts from where it stood up.
    record.stamp_server_placement(character.position());
}

void c_scene_character_attachments::attach_to_ladder(c_object_record&, c_scene_object_character& character,
                                                     c_scene_vehicle_component_ladder* ladder,
                                                     c_scene_object* tile_ladder, std::int32_t vehicle_id,
                                                     const c_vehicle_attachment& place)
{
    if (character.logic_state.is_on_ladder || (ladder == nullptr && tile_ladder == nullptr))
        return;
    vx_vec3d centre = character.position();
    if (ladder != nullptr)
    {
        vx_mat4d body;
        if (!m_scene.vehicles.get_body_transform(place.vehicle_id, place.body_index, body))
            return;
        character.logic_state.ladder_rotation = rotation_of(body) * rotation_of(ladder->orientation);
        if (ladder->segment != nullptr)
        {
            character.logic_state.ladder_length =
                static_cast<float>(ladder->segment->top.distance(ladder->segment->bottom));
            centre = (ladder->segment->top + ladder->segment->bottom) * 0.5;
        }
        else
        {
            character.logic_state.ladder_length = 0.25f;
            centre = vx_mat4d::transformed_point(body, vx_vec3d(place.voxel_position.x * 0.25,
                                                                place.voxel_position.y * 0.25,
                                                                place.voxel_position.z * 0.25));
        }
        character.logic_state.ladder_body_index = place.body_index;
        character.logic_state.ladder_voxel = place.voxel_position;
        character.logic_state.ladder_tile_object_id = 0;
    }
    else
    {
        // A tile ladder climbs along its own y: that axis is the frame's third.
        const vx_mat3 object = rotation_of(tile_ladder->transform);
        vx_mat3 frame;
        frame.set_column(0, object.column(0));
        frame.set_column(1, object.column(2));
        frame.set_column(2, object.column(1));
        character.logic_state.ladder_rotation = frame;
        const c_scene_object_ladder* as_ladder = tile_ladder->as_ladder();
        const float height = as_ladder != nullptr ? as_ladder->height : 1.0f;
        character.logic_state.ladder_length = height;
        centre = vx_mat4d::transformed_point(tile_ladder->transform, vx_vec3d(0.0, height * 0.5, 0.0));
        character.logic_state.ladder_tile_object_id = static_cast<std::uint32_t>(tile_ladder->index);
    }
    const vx_vec3 axis = character.logic_state.ladder_rotation.column(2);
    const float slider = to_float(character.position() - centre).dot(axis);
    character.logic_state.ladder_slider = std::isfinite(slider) ? slider : 0.0f;
    character.logic_state.ladder_vehicle_id = vehicle_id;
    character.logic_state.is_on_ladder = true;
    leave_ladder_point(character, trail_point_ladder_entry, {});
}

void c_scene_character_attachments::detach_from_ladder(c_object_record& record,
                                                       c_scene_object_character& character,
                                                       const vx_vec3& exit_offset)
{
    if (!character.logic_state.is_on_ladder)
        return;
    leave_ladder_point(character, trail_point_ladder_exit, exit_offset);
    // A follower leaves where its leader left.
    if (character.kind() != 0 && !character.logic_state.trail.empty() &&
        character.logic_state.trail.at(0).kind == trail_point_ladder_exit)
    {
        const c_trail_point point = character.logic_state.trail.pop_front();
        character.set_position(point.world_position);
        character.logic_state.look_yaw = point.exit_look_angles.x;
        character.logic_state.look_pitch = point.exit_look_angles.y;
        character.set_look_replicated(point.exit_look_angles.x, point.exit_look_angles.y);
        if (c_scene_object_character* follower = live_character(character.logic_state.follower_id))
            (void)follower->append_trail_point(point);
    }
    character.logic_state.is_on_ladder = false;
    character.logic_state.ladder_vehicle_id = 0;
    character.logic_state.ladder_tile_object_id = 0;
    character.logic_state.ladder_slider = 0.0f;
    character.velocity += exit_offset;
    record.attach_state.vehicle_ladder = {};
    record.attach_state.scene_ladder = {};
}

void c_scene_character_attachments::leave_ladder_point(const c_scene_object_character& character,
                                                       std::int32_t kind, const vx_vec3& exit_offset)
{
    if (character.kind() != 0)
        return;
    c_scene_object_character* follower = live_character(character.logic_state.follower_id);
    if (follower == nullptr)
        return;
    c_trail_point point;
    point.kind = kind;
    point.world_position = character.position();
    point.exit_offset = exit_offset;
    point.exit_look_angles = {character.logic_state.look_yaw, character.logic_state.look_pitch};
    if (character.logic_state.ladder_vehicle_id > 0)
    {
        vx_mat4d body;
        if (!m_scene.vehicles.get_body_transform(
                static_cast<std::uint32_t>(character.logic_state.ladder_vehicle_id),
                character.logic_state.ladder_body_index, body))
            return;
        point.vehicle_id = static_cast<std::uint32_t>(character.logic_state.ladder_vehicle_id);
        point.body_id = character.logic_state.ladder_body_index;
        point.ladder_voxel_position = character.logic_state.ladder_voxel;
        point.local_position = vx_mat4d::inverse_transformed_point(body, character.position());
    }
    else
    {
        // Tile ladders keep world positions: the tile does not move.
        point.local_position = character.position();
        point.tile_lookup_position = character.position();
    }
    point.exit_position = to_float(point.local_position);
    (void)follower->append_trail_point(point);
}

void c_scene_character_attachments::grab_handle(c_object_record& record, c_scene_object_character& character,
                                                std::uint32_t hold, c_scene_vehicle_component_base&,
                                                const c_vehicle_attachment& place)
{
    if (hold > 1)
        return;
    character_hold_link& link = character.logic_state.holds[hold];
    link = {true, place.vehicle_id, place.body_index, place.voxel_position};
    c_vehicle_attachment& state =
        hold == 0 ? record.attach_state.vehicle_handle_left : record.attach_state.vehicle_handle_right;
    state = place;
    state.is_attached = true;
    const std::uint32_t other = 1 - hold;
    const character_hold_link& taken = character.logic_state.holds[other];
    if (taken.is_held && taken.vehicle_id == link.vehicle_id && taken.body_index == link.body_index &&
        taken.voxel == link.voxel)
        release_handle(record, character, other);
}

void c_scene_character_attachments::release_handle(c_object_record& record,
                                                   c_scene_object_character& character, std::uint32_t hold)
{
    if (hold > 1)
        return;
    character.logic_state.holds[hold] = {};
    (hold == 0 ? record.attach_state.vehicle_handle_left : record.attach_state.vehicle_handle_right) = {};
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
    character_set_limp(m_scene.physics, character, true);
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
        character_set_limp(m_scene.physics, character, false);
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
