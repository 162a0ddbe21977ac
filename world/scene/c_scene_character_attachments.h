/*
 * Declares the one object through which the world joins characters to things and looks up a live
 * character by its record's id. It keeps no joins itself, only a reference to the scene; their
 * state lives in the characters, the records and the physics. Most calls take a record together
 * with a character, and the two must belong together.
 */
#pragma once
// c_scene_character_attachments: the world's character joints. Seats, ladders, handles and
// following go to the seat and ladder operations over the scene's physics; carrying and animal
// holds go through the carry operations (character_carry_ops), and freeing ends in
// character_detach_all.

#include "world/scene/character_attachment_ops.h"
#include "world/scene/character_ladder_ops.h"

class c_scene;

class c_scene_character_attachments final : public character_attachment_ops, public character_finder
{
public:
    // The scene is kept by reference and has to outlive this object.
    explicit c_scene_character_attachments(c_scene& scene) : m_scene(scene) {}

    bool sit_in_seat(c_object_record& record, c_scene_object_character& character,
                     c_scene_vehicle_component_seat& seat, const c_vehicle_attachment& place) override;
    void leave_seat(c_object_record& record, c_scene_object_character& character) override;
    void attach_to_ladder(c_object_record& record, c_scene_object_character& character,
                          c_scene_vehicle_component_ladder* ladder, c_scene_object* tile_ladder,
                          std::int32_t vehicle_id, const c_vehicle_attachment& place) override;
    void detach_from_ladder(c_object_record& record, c_scene_object_character& character,
                            const vx_vec3& exit_offset) override;
    // Takes hold 0 or 1, one for each hand; other values are ignored.
    void grab_handle(c_object_record& record, c_scene_object_character& character, std::uint32_t hold,
                     c_scene_vehicle_component_base& handle, const c_vehicle_attachment& place) override;
    void release_handle(c_object_record& record, c_scene_object_character& character,
                        std::uint32_t hold) override;
    // Whatever the character held before is dropped, even if the target cannot be carried.
    void carry(c_object_record& record, c_scene_object_character& character,
               c_object_record& target) override;
    void drop_held_object(c_object_record& record, c_scene_object_character& character,
                          bool is_throw) override;
    // The flag tells an animal holder (true) from a creature (false); release_character needs the
    // same value to find the hold again.
    void hold_character(c_object_record& holder, c_object_record& record, c_scene_object_character& character,
                        bool by_animal) override;
    void release_character(c_object_record& record, c_scene_object_character& character,
                           bool by_animal) override;
    // Also ends joins in which the character is the carried or held one.
    void detach_all(c_object_record& record, c_scene_object_character& character) override;
    void stop_following(c_object_record& record, c_scene_object_character& character) override;
    void eject_vehicle(std::uint32_t vehicle_id) override;

    // The live character of a record, or null.
    [[nodiscard]] c_scene_object_character* live_character(std::uint32_t object_id) const override;

private:
    c_scene& m_scene;
};
