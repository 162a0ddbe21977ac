/*
 * Applies fire events by writing the fields of the node behind a counted handle. Nothing is
 * spread, drawn or announced here; the functions only leave the state for later readers.
 */
#include "world/objects/world_fire_node.h"

#include <algorithm>
#include <cmath>

namespace
{

// The least intensity a lit fire has (the float 0x3E4CD9E8).
constexpr float lit_fire_intensity = 0.20005f;

} // namespace

void fire_node_set_lit(const vx_shared_ptr<world_fire_node>& handle, bool lit)
{
    world_fire_node* node = handle.get();
    if (node == nullptr)
        return;
    node->ignited = lit;
    if (lit)
    {
        // Raises a weak fire without damping a strong one: 0.1 becomes 0.20005, 0.5 stays.
        node->intensity = std::max(node->intensity, lit_fire_intensity);
        node->ignition = 1.0f;
    }
    else
    {
        node->intensity = 0.0f;
        node->ignition = 0.0f;
        node->exploded = false;
    }
}

void fire_node_explode(const vx_shared_ptr<world_fire_node>& handle)
{
    world_fire_node* node = handle.get();
    if (node == nullptr || !node->explosive)
        return;
    node->ignited = true;
    node->ignition = 1.0f;
    node->intensity = node->explosion_size;
}

void fire_node_set_magnitude(const vx_shared_ptr<world_fire_node>& handle, float magnitude)
{
    world_fire_node* node = handle.get();
    // The check must come before the clamp, which would let NaN through.
    if (node == nullptr || !std::isfinite(magnitude))
        return;
    node->intensity = std::clamp(magnitude, 0.0f, 1.0f);
}
