#pragma once
// What the scene asks of a live character's bodies from outside the character: remaking them when
// its player joins or leaves, and whether a physics object is one of them.

class c_object_record;
class c_scene_object_character;
class vx_physics_scene;
class vx_physics_scene_object;

// Remakes the bodies of the record's live character: kinematic for a player on another process
// (remote), walking otherwise, from the record's position. Nothing for a record without one.
void character_physics_rebind(vx_physics_scene& physics, c_object_record& record, bool remote);

// Destroys the bodies of the record's live character (one left asleep); the record keeps its place.
void character_physics_release(vx_physics_scene& physics, c_object_record& record);

// Whether the object belongs to the record's live object: any body, ghost or bone of a character
// (through its owner tag), or the physics object of any other live object.
[[nodiscard]] bool character_owns_physics_object(const c_object_record& record,
                                                 const vx_physics_scene_object& object);

// The bodies go limp (the ragdoll starts) or recover; nothing when they already are so. A player's
// proxy that recovers stays kinematic. Whether a character is limp is its `ragdoll_started`.
void character_set_limp(vx_physics_scene& physics, c_scene_object_character& character, bool limp);
