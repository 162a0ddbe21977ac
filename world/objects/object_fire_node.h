#pragma once
// The live fires of the object registry (record type 58): when a fire record goes live its scene
// object holds a node of the world's fire layer, set up from the record; every tick the record
// takes the node's burning state and place back, so that saving, unloading and replicating the
// fire never need the node.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_shared_ptr.h"

class c_object_record;
struct world_fire_node;

// The node's lit magnitude is at least this (the float 0x3E4CD9E8).
inline constexpr float fire_record_lit_magnitude = 0.20005f;

// Sets up a fresh node from the record: explosion fields, the record's id (so that its changes are
// announced under it), position, size and magnitude; a lit fire burns at least
// `fire_record_lit_magnitude` at full ignition, an unlit one holds 0 and has not exploded.
// Numbers read from saves or peers that are not finite take their defaults.
void object_fire_node_bind(const c_object_record& record, world_fire_node& node);

// The record takes the node's lit flag, magnitude, detonated flag and position. Nothing for an
// empty handle.
void object_fire_node_read_back(c_object_record& record, const vx_shared_ptr<world_fire_node>& node);

// A fire bound to a vehicle: the node's position is the vehicle body's transform times the node's
// relative transform. A result that is not finite leaves the node where it was.
void object_fire_node_follow_vehicle(world_fire_node& node, const vx_mat4d& body_transform);
