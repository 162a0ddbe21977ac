#pragma once
// collect_character_items: the items a drawn character carries in slots 1 to 9: the one in hand
// at the hand with its lights and moving parts (compass needle, strobe, torch flame, Geiger dial
// and screen, pistol slide and muzzle flashes), the others hung at the chest (large items) or the
// hips (small items). Slot 10, the outfit, is never drawn here; neither is an ore item (type 28)
// on the body. An item type outside the item table is skipped (logged).

#include "render/collector/render_collect_context.h"

#include "engine/core/math/vx_mat_types.h"

#include <cstdint>

class c_object_record;
class c_scene_object_character;
struct c_character_visual_data;

// The item in hand as the hands and the items read it.
struct held_item_state
{
    std::uint32_t active_index = 0;
    std::int32_t type = 0;
    // The plain hands: nothing in hand, a slack cable, hose or rope (types 7, 16, 22 not in use), a
    // suppressed item, or a type outside the table. The active slot is then drawn on the body.
    bool plain_hands = true;
};
[[nodiscard]] held_item_state held_item_state_of(const c_object_record& record);

// A held strobe's flash counter: the record's live ticks modulo 60.
[[nodiscard]] std::int32_t character_flash_counter(const c_object_record& record);

// What the items of one drawn character hang on.
struct character_item_frame
{
    const c_object_record& record;
    const c_scene_object_character& body;
    const c_character_visual_data& look;
    vx_mat4d transform;
    vx_mat4d transform_prev;
    // Bone world matrices of this frame (the right hand also of the last one).
    vx_mat4 right_hand;
    vx_mat4 right_hand_prev;
    vx_mat4 chest;
    vx_mat4 root;
    held_item_state held;
};

// Adds the items and their effects; gives where the hand light hangs: the held item's transform,
// or the hand's when nothing is held.
vx_mat4d collect_character_items(render_collect_context& ctx, const character_item_frame& f);
// The same place without drawing anything (a character whose render mode hides it).
[[nodiscard]] vx_mat4d character_hand_light_source(const character_item_frame& f);
