#pragma once
// collect_characters: the characters of the scene collector. For every live character record it
// decides whether the view shows the character, poses the body for this frame (animation, hold
// pose or ragdoll), writes the pose-derived matrices back, and adds the worn parts, the parachute
// canopy, the hands, the carried items with their lights and effects, the lamp and a name plate.
//
// What the section reads and writes of a character (c_scene_object_character):
//   drawing_flags     [0] drawn last frame, [1] lamp on last frame
//   transform_previous  the transform it was last drawn with
//   attach_matrices   [0] right hand, [1] head, [2] chest, [3] right shoulder (this frame's bone
//                     world matrices), [4] the right hand of the last posed frame
//   bone_matrices     the first 32 bone world matrices (the body effects read them)
//   skinning_previous the skinning matrices of the last posed frame
//   view_transforms   [0] hand light, [1] its previous value, [2] it relative to the character;
//                     render_transform is [0], from which push_transform_history moves the lamp
//   view_history      the lamp's current and previous transforms (push/get_transform_history)
//   arm_right/left    joint matrices: the hold-pose targets of shoulder, elbow and hand
//   kick_offset       the hold offset angles; kick_ticks: ticks left of the gun's kick
//   eye_from_head     first person (local player); eye_offset its drawn offset
//   render_target     the lamp's shadow resource; lamp_blink_counter its blink counter
// and of its record: char_render_mode (0 hidden, 1 normal, 2 silhouette, 3 silhouette in a
// lightning flash), char_network_peer_id, talking_state (the name plate's flag), is_flashlight
// (the lamp switch), is_parachute_open and is_parachute_active (canopy out), parachute_factor (its
// scale), time_alive (a held strobe's flash counter, modulo 60) and the inventory.
//
// Runs where no tick changes the characters (see render_collect_scene). With a frozen view nothing
// is written back except the drawn-last-frame flag. Values from records and peers (item types,
// slots, outfit and hat numbers, render modes, counts) are checked before they index anything.

#include "render/collector/render_collect_context.h"

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_object_record;
class c_scene_object_character;
struct c_character_visual_data;

// What the section takes beyond the collection's context.
struct character_collect_options
{
    // Seasonal event bits; bit 0 makes hooded jackets glow.
    std::uint32_t seasonal_flags = 0;
    // The engine millisecond clock: phase of the pulsing glow.
    std::uint32_t time_ms = 0;
};

// One character as the visibility rules see it.
struct character_visibility
{
    // A player's character (not one of the AI).
    bool player = false;
    // The local player's own.
    bool local = false;
    // Carried by the local player's character.
    bool carried_by_local = false;
    // Its look has been given (a visual data record).
    bool look_set_up = true;
};
[[nodiscard]] bool character_is_drawn(const render_view_flags& flags, const character_visibility& c);

// How a render mode draws the body, canopy, hands and items.
struct character_draw_style
{
    bool drawn = false;
    float opacity = 0.0f;
    std::uint8_t entry_flag = 0;
    render_rgba8 colour = 0;
};
[[nodiscard]] character_draw_style character_draw_style_for(std::int32_t mode, bool lightning_bolt_visible);

// The hands' colour: the skin, or the gloves of the special outfit, or those of the jacket.
[[nodiscard]] render_rgba8 character_glove_colour(const c_character_visual_data& look, bool jacket_loaded);

// Where a carried item hangs: slots 1 to 9 (anything else: slot 1's place).
struct character_slot_place
{
    vx_vec3 offset;
    float angle = 0.0f;
};
[[nodiscard]] const character_slot_place& character_slot_placement(std::uint32_t slot);

// sin(c / 10 x pi) for a flash counter 0..9, else 0.
[[nodiscard]] float character_strobe_level(std::int32_t counter);
// The pistol slide's travel for the ticks left of the kick.
[[nodiscard]] float pistol_slide_offset(float kick_ticks, bool has_ammunition);

// Every live character of the scene's registry, with the process's seasonal flags and clock.
void collect_characters(render_collect_context& ctx);
void collect_characters(render_collect_context& ctx, const character_collect_options& options);
