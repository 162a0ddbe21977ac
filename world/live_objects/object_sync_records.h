#pragma once
// The physics sync records of live objects: what the authority sends about a live record's
// object in the sync-physics event each time the record is synced, and what a client applies.
// Both archive modes; the event carries the binary form.
//
// - character: "character_health" (its record's health), "attach_state" (its record's set), then
//   the physics states of its three bodies, "capsule", "capsule_crouched" and "sphere";
// - movable: the physics state of its body, "physics";
// - fire node: "magnitude", "size", "ignition", "is_lit", "relative_transform" (identity by
//   default), "parent_id", "is_explosion_node", "is_explosion_detonated",
//   "explosion_ignition_point", "explosion_magnitude" (all other defaults 0);
// - animal: "target_forward", "target_location" and "state" (written only when not zero).
// Creatures have none. Values read that are not finite are not applied; a read cut short applies
// nothing of what it did not reach (an animal's state reads 0).

#include "engine/core/vx_array.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

class c_object_record;
class c_scene_object_animal;
class c_scene_object_character;
class c_scene_object_movable;
class vx_physics_scene;
struct world_fire_node;

void serialise_character_sync(vx_physics_scene& physics, vx_archive& archive, vx_xml_node* parent,
                              c_scene_object_character& character, c_object_record& owner);
void serialise_movable_sync(vx_physics_scene& physics, vx_archive& archive, vx_xml_node* parent,
                            c_scene_object_movable& movable);
void serialise_fire_node_sync(vx_archive& archive, vx_xml_node* parent, world_fire_node& node);
void serialise_animal_sync(vx_archive& archive, vx_xml_node* parent, c_scene_object_animal& animal);

// The binary sync record of a live record's first object in the order character, movable, fire
// node, animal, into `out` (its storage reused). False when the record has none to send.
bool write_object_sync_record(vx_physics_scene& physics, c_object_record& record,
                              vx_array<std::uint8_t>& out);
