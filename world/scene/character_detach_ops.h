#pragma once
// character_detach_ops: everything attached lets go before a character, a vehicle or a record's
// live object is removed or moved, and movable objects (bombs) are stuck to a vehicle body or to
// another record's live object and unstuck again.
//
// Every loop here runs at most the length of its list at its start and removes the entry it
// handles itself when a release did not, so a list that disagrees with its characters or
// movables cannot hang the tick.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_object_record;
class c_scene_object;
class c_scene_object_character;
class c_scene_object_creature;
class c_scene_object_movable;
class c_scene_vehicle_body;
class vx_physics_scene;

using vehicle_body_list = vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>;

// Frees the character from its hands, seat and ladder, what it carries, its carrier, the animal
// or creature holding it and a held rope (flagged for removal, holder 0xffff).
void character_detach_all(vx_physics_scene& physics, c_scene_object_character& character);
// The seat, the handles, the ladder and its carry and hold partners forget a character that goes
// while its record keeps its attachments (an unloaded character of no player): their joints to it
// go, nothing else changes.
void character_forget_links(vx_physics_scene& physics, c_scene_object_character& character);
// Out of its seat, put down by its carrier, and what it holds let go.
void creature_detach_all(vx_physics_scene& physics, c_scene_object_creature& creature);
// The seat, the carrier and what it holds forget a creature that goes while its record keeps its
// attachments: their joints to it go, nothing else changes.
void creature_forget_links(vx_physics_scene& physics, c_scene_object_creature& creature);
// The same as character_detach_all for any live object: nothing for one that is no character.
void character_detach_all(vx_physics_scene& physics, c_scene_object& object);

// Everything attached to the vehicle's components lets go (seats, ladders, handles, oil rigs'
// drill rods), then every movable stuck to a body.
void vehicle_eject_characters(vx_physics_scene& physics, vehicle_body_list* bodies);

// Sticks the movable to the body of the list with that body id in its present pose. Nothing
// without a list, for body id -1, a body that is missing or has no physics object, a movable
// without a body, or one that is stuck already.
void movable_attach_to_vehicle_body(vx_physics_scene& physics, c_scene_object_movable& movable,
                                    vehicle_body_list* bodies, std::int32_t body_id, bool on_component,
                                    const vx_vec3i& voxel);
// Off the body's list (when there), then the constraint and the stick fields go, a bomb's keys in
// its record are reset, and the body is woken without collision flags.
void movable_detach_from_vehicle_body(vx_physics_scene& physics, c_scene_object_movable& movable,
                                      vehicle_body_list* bodies, std::int32_t body_id);
// Sticks the movable to the record's live object (a movable's body, a character's capsule, an
// animal's capsule). Never to the movable's own record.
void movable_attach_to_object(vx_physics_scene& physics, c_scene_object_movable& movable,
                              c_object_record& record);
void movable_detach_from_object(vx_physics_scene& physics, c_scene_object_movable& movable,
                                c_object_record* record);
// A movable's holder (character or creature) lets go and the movable comes unstuck.
void movable_release_links(vx_physics_scene& physics, c_scene_object_movable& movable);
// Every movable stuck to the record comes loose.
void release_stuck_movables(vx_physics_scene& physics, c_object_record& record);
