#pragma once
// character_attachment_ops: the physics-side operations that join a live character to a seat, a
// ladder, a handle, what it carries or what holds it, and free it again. Each writes the
// record's attachment state and the character's links the way the physics joints will.

#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/formats/attachment_records.h"

#include <cstdint>

class c_scene_object_character;
class c_object_record;
class c_scene_object;
class c_scene_vehicle_component_base;
class c_scene_vehicle_component_ladder;
class c_scene_vehicle_component_seat;

class character_attachment_ops
{
public:
    // False, and the record's seat state cleared, when someone else sits there.
    virtual bool sit_in_seat(c_object_record& record, c_scene_object_character& character,
                             c_scene_vehicle_component_seat& seat, const c_vehicle_attachment& place) = 0;
    // To the seat's exit point; nothing when not seated.
    virtual void leave_seat(c_object_record& record, c_scene_object_character& character) = 0;
    // A vehicle ladder (vehicle id >= 0, `place` naming it) or a tile ladder object (vehicle id
    // -1). A player with a follower leaves a ladder-entry point on the follower's trail.
    virtual void attach_to_ladder(c_object_record& record, c_scene_object_character& character,
                                  c_scene_vehicle_component_ladder* ladder, c_scene_object* tile_ladder,
                                  std::int32_t vehicle_id, const c_vehicle_attachment& place) = 0;
    // Nothing when not on a ladder. A player with a follower leaves a ladder-exit point.
    virtual void detach_from_ladder(c_object_record& record, c_scene_object_character& character,
                                    const vx_vec3& exit_offset) = 0;
    // Hold 0 or 1; taking the handle the other hold has releases the other hold.
    virtual void grab_handle(c_object_record& record, c_scene_object_character& character, std::uint32_t hold,
                             c_scene_vehicle_component_base& handle, const c_vehicle_attachment& place) = 0;
    virtual void release_handle(c_object_record& record, c_scene_object_character& character,
                                std::uint32_t hold) = 0;
    // Carries a character, a creature or a dynamic object (the target's record).
    virtual void carry(c_object_record& record, c_scene_object_character& character,
                       c_object_record& target) = 0;
    virtual void drop_held_object(c_object_record& record, c_scene_object_character& character,
                                  bool is_throw) = 0;
    // An animal or creature (its record) holds the character as a ragdoll (state 6).
    virtual void hold_character(c_object_record& holder, c_object_record& record,
                                c_scene_object_character& character, bool by_animal) = 0;
    virtual void release_character(c_object_record& record, c_scene_object_character& character,
                                   bool by_animal) = 0;
    // Frees it from seat, ladder, holds, what it carries and what holds it.
    virtual void detach_all(c_object_record& record, c_scene_object_character& character) = 0;
    // Before the vehicle goes or is moved: everything attached to its components lets go and its
    // stuck movables come loose. Nothing for a vehicle that is not ready.
    virtual void eject_vehicle(std::uint32_t /*vehicle_id*/) {}
    // A following character stops: the one behind it follows its leader and takes over the rest of
    // its path. Nothing unless it follows.
    virtual void stop_following(c_object_record&, c_scene_object_character&) {}

protected:
    ~character_attachment_ops() = default;
};
