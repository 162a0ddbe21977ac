#pragma once
// world_fire_node: a fire of the world's fire layer. The world layers list it through a counted
// handle; whoever burns it (a tile's fire object, a vehicle part) holds another and writes its
// position and strength. The world layers' tick spreads, fades and explodes it, and shows its
// flames and its warning smoke through the node's two effect holders, which the world layers bind
// to the particle manager when they make the node.

#include "effects_audio/effects/c_particle_effect_fire.h"
#include "effects_audio/effects/c_particle_effect_flare.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"

#include <cstdint>

struct world_fire_node
{
    // 0..1.
    float intensity = 0.0f;
    // The reach factor: another node within radius x intensity + its own radius is reached.
    float radius = 0.0f;
    // 0..1; at 1 the node is ignited by a neighbour.
    float ignition = 0.0f;
    vx_vec3d position;
    bool explosive = false;
    bool ignited = true;
    bool spreads = true;
    bool emits_particles = true;
    float explosion_threshold = 1.0f;
    float explosion_size = 1.0f;
    bool exploded = false;
    // Set by a tile fire's owner when the fire may act on the vehicles near it.
    bool armed = false;
    // The flames, then the smoke of an explosive fire about to burst. Declared in this order so
    // that the smoke's holder is destroyed first.
    c_particle_effect_fire_object fire_effect;
    c_particle_effect_flare_object flare_effect;
    // The fire object's id, set by its owner; 0: the node's changes are not announced.
    std::uint32_t fire_id = 0;
    // The vehicle the fire burns on (0 for none) and its place relative to that vehicle's body:
    // while the vehicle is loaded the node follows the body (object_fire_node_follow_vehicle).
    std::int32_t parent_id = 0;
    vx_mat4 relative_transform;
    // The magnitude and burning state last announced to the peers.
    float sent_magnitude = 0.0f;
    bool sent_burning = false;
};

// The appliers of the fire events a server sends; each does nothing for an empty handle.
// Lit: the intensity is at least 0.20005 and the ignition 1; put out: both 0 and the exploded
// flag cleared, so a relit explosive fire warns again.
void fire_node_set_lit(const vx_shared_ptr<world_fire_node>& handle, bool lit);
// Only an explosive node: lit, ignition 1, the intensity its explosion size (the next world
// layers tick clamps it to 0..1).
void fire_node_explode(const vx_shared_ptr<world_fire_node>& handle);
// A magnitude that is not finite is ignored; a finite one is clamped to 0..1.
void fire_node_set_magnitude(const vx_shared_ptr<world_fire_node>& handle, float magnitude);
