#pragma once
// character_idle: what a computer-controlled character does while it stands about. Its look
// eases towards a target, turns towards a player who comes near, and now and then it plays an
// idle gesture. Both run once per tick for characters of kinds 1 and 2, just before the
// character's own simulation, on the logic thread.

#include <cstdint>

class c_scene_object_character;

// Horizontal distances: a player within this is near (metres).
inline constexpr float character_idle_near_distance = 50.0f;
// A player closer than this is turned to.
inline constexpr float character_idle_turn_distance = 10.0f;

// One interval timer step: due when the counter is at or above the limit, restarting it at 0;
// otherwise the counter counts up.
[[nodiscard]] bool character_idle_timer_due(std::int32_t& counter, std::int32_t limit);
// The next gesture countdown: min + n mod (max - min), or min when max is not above min.
[[nodiscard]] std::uint16_t character_gesture_interval(std::uint16_t min, std::uint16_t max, std::uint32_t n);

// The look smoothing, the face and turn checks, the idle list refresh and the gestures. The
// player may be null. Nothing for a character of another kind.
void character_idle_tick(const c_scene_object_character* player, c_scene_object_character& character);
// Sets whether the player is near; when near and behind the character's look, the look target
// turns towards it. Nothing for a null player or a state other than 0.
void character_face_player(const c_scene_object_character* player, c_scene_object_character& character);
