#pragma once
// Ladders, handles and following: a character climbs a ladder on a slider joint with an upright
// frame, holds vehicle handles with either hand, and a follower that stops following hands its
// path to the one behind it. Free functions over the world's physics scene, on the update
// thread; every body and joint change is a queued command.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_scene_object_character;
class c_scene_object_ladder;
class c_scene_vehicle_component_handle;
class c_scene_vehicle_component_ladder;
class vx_physics_scene;

// The live characters of the follow chain, by object id (null when not live).
class character_finder
{
public:
    [[nodiscard]] virtual c_scene_object_character* live_character(std::uint32_t object_id) const = 0;

protected:
    ~character_finder() = default;
};

// The character lands at least this far from either end of a ladder (half way on short ones).
inline constexpr float ladder_end_margin = 0.58f;
// A ladder shorter than this is climbed from its midpoint.
inline constexpr float ladder_shortest = 0.001f;

// A vehicle ladder with its segment, or a scene ladder object; nothing when both are null (or
// the vehicle ladder has no segment). A player's kind-3 step goes on its follower's path
// (`finder` null: no follower is looked up).
void character_attach_to_ladder(vx_physics_scene& physics, c_scene_object_character& character,
                                c_scene_vehicle_component_ladder* ladder, c_scene_object_ladder* scene_ladder,
                                const character_finder* finder);
// Nothing when not on a ladder. The velocity is given as an impulse (60 x) at the capsule.
void character_detach_from_ladder(vx_physics_scene& physics, c_scene_object_character& character,
                                  const vx_vec3& velocity, const character_finder* finder);
// Where the character's capsule is along its ladder, from the ladder's middle (positive toward the
// top); false, with `slider` untouched, when it is on no ladder or the ladder has no length.
bool character_ladder_slider(const c_scene_object_character& character, float& slider);

// Taking a handle first lets go of what the hand holds; the other hand lets go of the same
// handle. Each release takes out exactly its own entry of the handle's list.
void character_attach_handle_right(vx_physics_scene& physics, c_scene_object_character& character,
                                   c_scene_vehicle_component_handle& handle);
void character_attach_handle_left(vx_physics_scene& physics, c_scene_object_character& character,
                                  c_scene_vehicle_component_handle& handle);
void character_release_handle_right(c_scene_object_character& character);
void character_release_handle_left(c_scene_object_character& character);

// Only while following: the follower takes over the leader and the rest of the path (oldest
// first, after its own), the leader the follower.
void character_stop_following(vx_physics_scene& physics, c_scene_object_character& character,
                              const character_finder& finder);

// A running climb out of the water stops; the wheel's pivot goes back under the capsule.
void character_cancel_climb_out(vx_physics_scene& physics, c_scene_object_character& character);
