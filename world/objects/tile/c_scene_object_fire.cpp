/*
 * Carries both of a fire's values through the key paths and its magnitude alone through the state
 * stream, with non-finite numbers zeroed around each transfer.
 */
#include "world/objects/tile/c_scene_object_fire.h"

#include "engine/core/math/finite_or.h"

void c_scene_object_fire::make_finite()
{
    magnitude = finite_or_zero(magnitude);
    size = finite_or_zero(size);
}

// One call serves both directions: the first clean-up protects what is written, the second what
// was read.
void c_scene_object_fire::sync_tile_xml(vx_xml_document& document, vx_xml_node* node)
{
    make_finite();
    c_scene_object_keyed::sync_tile_xml(document, node);
    make_finite();
}

void c_scene_object_fire::serialise_xml(vx_archive& archive, vx_xml_node* node)
{
    make_finite();
    c_scene_object_keyed::serialise_xml(archive, node);
    make_finite();
}

void c_scene_object_fire::sync_state(vx_physics_scene&, vx_binary_stream& stream)
{
    magnitude = finite_or_zero(magnitude);
    // A short read consumes nothing and keeps the current magnitude.
    if (stream.bytes_left() < 4 && !stream.is_writing())
        return;
    stream.serialise_value(magnitude);
    magnitude = finite_or_zero(magnitude);
}
