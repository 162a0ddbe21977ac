#pragma once
// Seats and beds: characters and creatures enter a vehicle seat on a fixed joint at the seat
// point and leave it one tick of the seat point's velocity ahead, crouched. A bed is the seat
// named "seat_bed". Free functions over the world's physics scene, on the update thread; every
// body and joint change is a queued command. The record writes go to the object's own record.

#include "engine/serialise/formats/attachment_records.h"

class c_scene_object_character;
class c_scene_object_creature;
class c_scene_vehicle;
class c_scene_vehicle_component_base;
class c_scene_vehicle_component_seat;
class vx_physics_scene;

// Characters leave a seat this far above their lower capsule, and 0.4 m more from a swinging one.
inline constexpr float seat_exit_lift = 0.45f;
inline constexpr float seat_exit_swing_lift = 0.4f;
// The impact cooldown attaching and leaving set, in ticks.
inline constexpr int attach_impact_cooldown = 20;

// A player's character that another process drives goes back to its kinematic proxy bodies.
void character_restore_proxy(vx_physics_scene& physics, c_scene_object_character& character);

// The vehicle id, body index and voxel of a component on a body, attached.
[[nodiscard]] c_vehicle_attachment vehicle_place_of(const c_scene_vehicle_component_base& component);

// False, with the record's seat member cleared, when another character or a creature sits there.
bool character_enter_seat(vx_physics_scene& physics, c_scene_object_character& character,
                          c_scene_vehicle_component_seat& seat);
// Only the record's seat member and the bed flag when it is not seated.
void character_leave_seat(vx_physics_scene& physics, c_scene_object_character& character);
// False, with the record's seat member cleared, unless the seat is empty or holds this creature.
bool creature_enter_seat(vx_physics_scene& physics, c_scene_object_creature& creature,
                         c_scene_vehicle_component_seat& seat);
void creature_leave_seat(vx_physics_scene& physics, c_scene_object_creature& creature);

// Before a vehicle leaves the scene or is moved: everything attached to it lets go
// (vehicle_eject_characters over its bodies), so nothing keeps a pointer into it.
void release_vehicle_occupants(vx_physics_scene& physics, c_scene_vehicle& vehicle);
