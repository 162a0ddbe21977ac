/*
 * Keeps a zone's boxes and inverse transform in step with its transform and size. Reading,
 * set_size, set_position and set_rotation all end in update_bounds, which rebuilds the derived
 * fields and passes the new shape to the heat source if there is one. Code that writes the source
 * fields directly must call update_bounds itself. The boxes lie in the zone's own space, so a
 * point has to go through inverse_transform before it is compared with them.
 */
#include "world/objects/tile/c_scene_object_tile_zone.h"

#include "engine/core/math/finite_or.h"
#include "world/objects/tile/c_scene_object_interactable.h"

void c_scene_object_tile_zone::sync_tile_xml(vx_xml_document& document, vx_xml_node* node)
{
    c_scene_object_keyed::sync_tile_xml(document, node);
    // The values are filtered before update_bounds runs, so a NaN or infinity from the file cannot
    // spread into the boxes.
    if (!document.is_writing())
    {
        size = tile_finite_vector(size);
        outer_scale = tile_finite_vector(outer_scale);
        outer_offset = tile_finite_vector(outer_offset);
        audio_reverb_gain = finite_or_zero(audio_reverb_gain);
        audio_reverb_amount = finite_or_zero(audio_reverb_amount);
    }
    update_bounds();
}

void c_scene_object_tile_zone::serialise_xml(vx_archive& archive, vx_xml_node* node)
{
    c_scene_object_keyed::serialise_xml(archive, node);
    if (!archive.is_writing())
    {
        size = tile_finite_vector(size);
        outer_scale = tile_finite_vector(outer_scale);
        outer_offset = tile_finite_vector(outer_offset);
        audio_reverb_gain = finite_or_zero(audio_reverb_gain);
        audio_reverb_amount = finite_or_zero(audio_reverb_amount);
    }
    update_bounds();
}

bool c_scene_object_tile_zone::has_usable_transform() const
{
    return transform_is_usable(transform);
}

void c_scene_object_tile_zone::update_bounds()
{
    // Returning here also skips the heat source, which keeps the shape of the last usable
    // transform.
    if (!has_usable_transform())
    {
        inverse_transform = vx_mat4d();
        inner_bounds = vx_aabbd();
        outer_bounds = vx_aabbd();
        return;
    }
    inverse_transform = transform.inverse();
    const vx_vec3d half{size.x * 0.5, size.y * 0.5, size.z * 0.5};
    inner_bounds = vx_aabbd({-half.x, -half.y, -half.z}, half);
    // outer_scale multiplies the half size and outer_offset then shifts the result. With size.x 4,
    // outer_scale.x 1.5 and outer_offset.x 1, the inner box spans -2 to 2 and the outer box 1 - 3
    // to 1 + 3, that is -2 to 4.
    const vx_vec3d outer_half{half.x * outer_scale.x, half.y * outer_scale.y, half.z * outer_scale.z};
    const vx_vec3d offset{outer_offset.x, outer_offset.y, outer_offset.z};
    outer_bounds = vx_aabbd(offset - outer_half, offset + outer_half);
    if (heat_source)
        shape_heat_source();
}

// Needs a non-null heat_source, which both callers check first. The extents take the full size,
// not the half size used for the boxes, and the intensity goes back to 1 at each update,
// overwriting a strength set elsewhere.
void c_scene_object_tile_zone::shape_heat_source()
{
    world_heat_source& source = *heat_source;
    source.kind = e_world_heat_source_kind::box;
    source.transform = transform;
    source.inverse_transform = inverse_transform;
    source.position = transform.translation();
    source.extents = size;
    source.intensity = 1.0f;
}

void c_scene_object_tile_zone::set_size(float x, float y, float z)
{
    size = tile_finite_vector({x, y, z});
    update_bounds();
}

void c_scene_object_tile_zone::get_size(float& x, float& y, float& z) const
{
    x = size.x;
    y = size.y;
    z = size.z;
}

void c_scene_object_tile_zone::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    // The base call comes first because update_bounds derives everything from the transform.
    c_scene_object::set_position(physics, position);
    update_bounds();
}

void c_scene_object_tile_zone::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    c_scene_object::set_rotation(physics, rotation);
    update_bounds();
}

void c_scene_object_tile_zone::create_runtime(scene_platform_context* platform,
                                              c_resource_manager_deferred* resources,
                                              c_scene_object_container& container)
{
    c_scene_object::create_runtime(platform, resources, container);
    (void)c_scene_object_interactable::apply_purchase_link(*this, container);
}
