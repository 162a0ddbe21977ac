#pragma once
// What a character or creature is attached to: the live mode of a character, and the set of
// attachments kept in its object record, which names every attached thing by ids so that it
// survives saving, loading, streaming and replication.
//
// The set is stored as seven children in this order: "attachment_carrying_object",
// "attachment_scene_ladder", "attachment_vehicle_seat", "attachment_vehicle_ladder",
// "attachment_vehicle_handle_left", "attachment_vehicle_handle_right", "attachment_animal".
// In binary they follow inline: 3 x 5 + 4 x 21 = 99 bytes. In XML a child that ends empty is
// removed, so a cleared set writes nothing.

#include "engine/serialise/formats/attachment_records.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

enum class e_character_attach_mode : std::int32_t
{
    attach_none = 0,
    // Sits in a seat.
    attach_seated = 1,
    attach_carrying_character = 2,
    attach_carrying_object = 3,
    // Carried by another character.
    attach_carried = 4,
    attach_following = 5,
    // Held as a ragdoll in the jaws of a creature or an animal.
    attach_held = 6,
    attach_carrying_creature = 7,
};

struct c_character_attach_state
{
    static constexpr std::uint32_t binary_size = 99;

    c_object_attachment carrying_object;
    c_object_attachment scene_ladder;
    // The creature or animal holding this one.
    c_object_attachment animal;
    c_vehicle_attachment vehicle_seat;
    c_vehicle_attachment vehicle_ladder;
    c_vehicle_attachment vehicle_handle_left;
    c_vehicle_attachment vehicle_handle_right;

    // Every member to zero: ids 0, body 0, voxel (0, 0, 0), not attached.
    void clear() { *this = c_character_attach_state{}; }

    friend bool operator==(const c_character_attach_state&, const c_character_attach_state&) = default;
};

// The seven children, in their stored order, under `node`.
void serialise_character_attachments(c_character_attach_state& state, vx_archive& archive, vx_xml_node* node);

// The set in its child element "attach_state", removed again when it ends empty; reading a
// missing element leaves the set as it was.
void serialise_child_attach_state(vx_archive& archive, vx_xml_node* parent, c_character_attach_state& state);
