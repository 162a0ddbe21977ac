/*
 * Loads a usable box, keeps its bounds matched to its size, finds the object it acts on and
 * forwards triggers to it. The keys must be in place before create_runtime, which turns
 * target_object_id into the pointer both triggers use and sets is_enabled from the purchase state.
 * sync_state carries the two purchase-related flags separately from the keys.
 */
#include "world/objects/tile/c_scene_object_interactable.h"

#include "engine/core/math/finite_or.h"

void c_scene_object_interactable::sync_tile_xml(vx_xml_document& document, vx_xml_node* node)
{
    c_scene_object_keyed::sync_tile_xml(document, node);
    size = tile_finite_vector(size);
    update_bounds();
}

void c_scene_object_interactable::serialise_xml(vx_archive& archive, vx_xml_node* node)
{
    c_scene_object_keyed::serialise_xml(archive, node);
    size = tile_finite_vector(size);
    update_bounds();
}

// The box is centred on the origin and leaves out position and rotation: size 2, 4, 6 gives -1,
// -2, -3 to 1, 2, 3.
void c_scene_object_interactable::update_bounds()
{
    const vx_vec3d half{size.x * 0.5, size.y * 0.5, size.z * 0.5};
    bounds = vx_aabbd({-half.x, -half.y, -half.z}, half);
}

void c_scene_object_interactable::set_size(float x, float y, float z)
{
    size = tile_finite_vector({x, y, z});
    update_bounds();
}

void c_scene_object_interactable::get_size(float& x, float& y, float& z) const
{
    x = size.x;
    y = size.y;
    z = size.z;
}

void c_scene_object_interactable::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    c_scene_object::set_position(physics, position);
    update_bounds();
}

void c_scene_object_interactable::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    c_scene_object::set_rotation(physics, rotation);
    update_bounds();
}

// The seller's flag is copied once, not watched, so a later purchase shows only after another
// call. An id that finds nothing, or an object of another kind, leaves is_enabled alone but still
// returns true.
bool c_scene_object_interactable::apply_purchase_link(c_scene_object& object,
                                                      c_scene_object_container& container)
{
    if (object.purchase_interactable_id.is_empty())
        return false;
    c_scene_object* named = container.find_object(object.purchase_interactable_id.view());
    if (c_scene_object_interactable* seller = named != nullptr ? named->as_interactable() : nullptr)
        object.is_enabled = seller->is_purchased;
    return true;
}

void c_scene_object_interactable::create_runtime(scene_platform_context* platform,
                                                 c_resource_manager_deferred* resources,
                                                 c_scene_object_container& container)
{
    c_scene_object::create_runtime(platform, resources, container);
    // An empty id resets the pointer to null, which makes both triggers do nothing.
    target_object = target_object_id.is_empty() ? nullptr : container.find_object(target_object_id.view());
    // The link is tried first; a true result skips the object's own rule, even when the named
    // seller was not found. Without a link, a purchase point already bought starts disabled.
    if (!apply_purchase_link(*this, container) && interact_type == interact_purchase)
        is_enabled = !is_purchased;
}

void c_scene_object_interactable::trigger()
{
    if (target_object != nullptr)
        target_object->trigger();
}

void c_scene_object_interactable::trigger_alt()
{
    if (target_object != nullptr)
        target_object->trigger_alt();
}

void c_scene_object_interactable::sync_state(vx_physics_scene&, vx_binary_stream& stream)
{
    // Reading and writing share this order, so swapping the calls would exchange the flags in data
    // already written.
    stream.serialise_bool(is_purchased);
    stream.serialise_bool(is_enabled);
}
