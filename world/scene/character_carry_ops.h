#pragma once
// character_carry_ops: a character carries a character or a movable object and puts it down or
// throws it; an animal grabs a character by its ragdoll or drags a vehicle by its heaviest body.
// Each carry or hold is one fixed constraint (flag 1) with bookkeeping on both sides and in the
// object records. A creature carries a movable in its mouth or holds a character by its nearest
// ragdoll bone.
//
// All run on the update thread; physics changes are queued commands of the scene.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_scene_object_animal;
class c_scene_object_character;
class c_scene_object_creature;
class c_scene_object_movable;
class c_scene_vehicle_body;
class vx_log_output;
class vx_physics_scene;

// A throw counts the charge up to this many ticks.
inline constexpr std::uint32_t carry_throw_charge_limit = 125;
// A throw above this charge; at or below it the object is only put down.
inline constexpr std::uint32_t carry_throw_charge_threshold = 10;
// The throw's strength per kilogram, and its cap.
inline constexpr float carry_throw_strength_per_mass = 12.0f;
inline constexpr float carry_throw_strength_limit = 250.0f;
// The share of the throw the thrower feels back, across.
inline constexpr float carry_throw_recoil = 0.25f;
// The ragdoll bone an animal takes a character by.
inline constexpr std::int32_t animal_grab_bone = 8;

// Whether the character is busy with a carry or a hold: carried, carrying or held.
[[nodiscard]] bool character_is_carry_bound(const c_scene_object_character& character);

// Nothing when either is null, they are the same, the carrier is attached to anything, or the
// carried one is carried, carrying or held already (it would get a second carrier). The carried
// one must have left its seat and ladder before.
void character_carry_character(vx_physics_scene& physics, c_scene_object_character* carrier,
                               c_scene_object_character* carried);
// The object in the hands without a constraint; the logic keeps it there from carry_axes.
void character_carry_object(vx_physics_scene& physics, c_scene_object_character& character,
                            c_scene_object_movable& object);
// The creature is freed from everything first, then hangs from the character's capsule. Nothing
// when the character carries anything already.
void character_carry_creature(vx_physics_scene& physics, c_scene_object_character& character,
                              c_scene_object_creature& creature);
// Drops or throws what the character carries. A gentle release of a character begins its drop
// (the constraint stays until the drop ends); any other release ends the carry at once. The
// record's carried object is cleared in every case.
void character_release_carried(vx_physics_scene& physics, c_scene_object_character& character, bool gentle);

// The creature's mouth in its own frame: the jaw bone's rotation, at the bone's origin plus
// size x the kind's model offset, less 0.025 size along the bone's second axis and 0.1 size
// along its third.
[[nodiscard]] vx_mat4d creature_mouth_frame(const c_scene_object_creature& creature);
// The object hangs in the creature's mouth. What the creature held before is let go first; an
// object another character or creature holds is left alone.
void creature_pick_up_object(vx_physics_scene& physics, c_scene_object_creature& creature,
                             c_scene_object_movable& object);
// Puts down a held movable; the record's carried object is cleared in every case.
void creature_drop_object(vx_physics_scene& physics, c_scene_object_creature& creature);
// The character, freed from everything, hangs limp by its ragdoll bone nearest the mouth. A
// character without ragdoll bones is let go again at once, with one line to `log`.
void creature_grab_character(vx_physics_scene& physics, c_scene_object_creature& creature,
                             c_scene_object_character& character, vx_log_output* log = nullptr);
// Lets go of a held character (its ragdoll ends while its health is above 0; on the authority the
// creature forgets its target). A held movable is put down as by creature_drop_object.
void creature_release_held(vx_physics_scene& physics, c_scene_object_creature& creature);

// The character hangs by ragdoll bone 8 from the animal's capsule. A character without that bone
// (no ragdoll, or too few bones) is let go again at once, with one line to `log`.
void animal_grab_character(vx_physics_scene& physics, c_scene_object_animal& animal,
                           c_scene_object_character& character, vx_log_output* log = nullptr);
void animal_release_character(vx_physics_scene& physics, c_scene_object_animal& animal);
// The animal holds the heaviest body of the list (mass above the smallest normal float; the first
// of equal masses); nothing when there is none.
void animal_grab_vehicle(vx_physics_scene& physics, c_scene_object_animal& animal,
                         vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>* bodies);
