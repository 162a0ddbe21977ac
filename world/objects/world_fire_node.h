#pragma once
// world_fire_node: a fire of the world's fire layer. The world layers list it through a counted
// handle; whoever burns it (a tile's fire object, a vehicle part) holds another and writes its
// position and strength. The world layers' tick spreads, fades and explodes it.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

struct world_fire_node
{
    // 0..1.
    float intensity = 0.0f;
    // The reach factor: another node within radius x intensity + its own radius is reached.
    float radius = 0.0f;
    // 0..1; at 1 the node is ignited by a neighbour.
    float ignition = 0.0f;
    // How often the fire and flare effects were shown (nothing is drawn on the server).
    std::uint32_t fire_effect_emits = 0;
    std::uint32_t flare_effect_shows = 0;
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
    // The fire object's id, set by its owner; 0: the node's changes are not announced.
    std::uint32_t fire_id = 0;
    // The magnitude and burning state last announced to the peers.
    float sent_magnitude = 0.0f;
    bool sent_burning = false;
};
