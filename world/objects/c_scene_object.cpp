#include "world/objects/c_scene_object.h"

#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"

void c_scene_object::release_physics(vx_physics_scene& physics)
{
    if (physics_object != nullptr)
    {
        physics.destroy_capsule(physics_object);
        physics_object = nullptr;
    }
}

void c_scene_object::sync_base_xml(vx_xml_document& document, vx_xml_node* node)
{
    document.serialise_attr_string(node, "id", text_id, "");
    document.serialise_attr_string(node, "parent_id", parent_id, "");
    document.serialise_attr_string(node, "purchase_interactable_id", purchase_interactable_id, "");
    document.serialise_attr_u32(node, "seasonal_flags", seasonal_flags, 0);
    if (document.is_writing())
    {
        vx_mat4d relative = transform;
        relative[12] -= 1000.0 * tile_x;
        relative[14] -= 1000.0 * tile_z;
        document.serialise_elem_mat4d(node, "transform", relative, vx_mat4d{});
    }
    else
    {
        document.serialise_elem_mat4d(node, "transform", transform, vx_mat4d{});
    }
}

void character_detach_all(vx_physics_scene&, c_scene_object& character)
{
    character.attachment = nullptr;
}

void c_scene_object::sync_transforms(vx_binary_stream& stream, vx_mat4d& placed_transform)
{
    const vx_mat4d kept = transform;
    const vx_mat4d kept_placed = placed_transform;
    stream.serialise_transform(transform);
    stream.serialise_transform(placed_transform);
    if (stream.is_writing())
    {
        return;
    }
    if (!transform_is_finite(transform) || !transform_is_finite(placed_transform))
    {
        transform = kept;
        placed_transform = kept_placed;
        return;
    }
    on_moved();
}
