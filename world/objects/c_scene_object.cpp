/*
 * Keeps the state shared by placed objects: links to parent and children, saved keys and
 * transforms. Loading supplies parent_id and transform; create_runtime turns the id into a pointer
 * and derives transform_local, and update_children later multiplies that back in to carry the
 * children along. Moves made by that walk go through set_transform, and so through the virtual
 * set_position and set_rotation. unlink undoes the links on both sides and has to run while the
 * parent and children still exist.
 */
#include "world/objects/c_scene_object.h"

#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "world/objects/c_scene_object_container.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{

// The transform as a file holds it: x and z relative to the corner of the object's tile.
vx_mat4d tile_relative(const c_scene_object& object)
{
    vx_mat4d relative = object.transform;
    // Elements 12 and 14 are the x and z of the translation; y stays as it is. With tile_x 3, a
    // world x of 3250 is written as 250. The subtraction is done on a copy, so saving does not
    // move the live object.
    relative[12] -= 1000.0 * object.tile_x;
    relative[14] -= 1000.0 * object.tile_z;
    return relative;
}

// True when `object` is `candidate` or one of its ancestors.
bool is_self_or_ancestor(const c_scene_object* object, const c_scene_object* candidate)
{
    // Relies on create_runtime refusing links that close a loop; otherwise this walk might not
    // reach a null parent.
    for (const c_scene_object* at = candidate; at != nullptr; at = at->parent)
    {
        if (at == object)
        {
            return true;
        }
    }
    return false;
}

} // namespace

void c_scene_object::serialise_xml(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_string(node, "id", id, "");
    archive.serialise_string(node, "parent_id", parent_id, "");
    archive.serialise_string(node, "purchase_interactable_id", purchase_interactable_id, "");
    archive.serialise_u32(node, "seasonal_flags", seasonal_flags, 0);
    if (archive.is_writing())
    {
        vx_mat4d relative = tile_relative(*this);
        archive.serialise_mat4d(node, "transform", relative, vx_mat4d{});
    }
    else
    {
        archive.serialise_mat4d(node, "transform", transform, vx_mat4d{});
    }
}

void c_scene_object::create_runtime(scene_platform_context*, c_resource_manager_deferred*,
                                    c_scene_object_container& container)
{
    if (parent_id.is_empty())
    {
        return;
    }
    c_scene_object* found = container.find_object(parent_id.view());
    if (found == nullptr)
    {
        return;
    }
    // A link that would close a loop (itself, or an object it already carries) is refused: the
    // object stays a root.
    if (is_self_or_ancestor(this, found))
    {
        container.on_parent_loop(*this);
        return;
    }
    parent = found;
    found->children.push_back(this);
    // Chosen so that the parent's transform times transform_local gives back the present
    // transform. Without rotation, a parent at x 100 and a child at 103 give a local x of 3; once
    // the parent is at 110 the child lands at 113. Both transforms must be final and in the same
    // space here, since set_transform does not recompute the offset.
    transform_local = found->transform.inverse() * transform;
}

void c_scene_object::set_transform(vx_physics_scene& physics, const vx_mat4d& m)
{
    if (!transform_is_finite(m) || std::memcmp(&m, &transform, sizeof(vx_mat4d)) == 0)
    {
        return;
    }
    set_position(physics, m.translation());
    set_rotation(physics, m.to_mat3());
}

void c_scene_object::update_children(vx_physics_scene& physics)
{
    if (children.size() == 0)
    {
        return;
    }
    // (object, next child) pairs: a child is finished with its whole subtree before the next.
    std::vector<std::pair<c_scene_object*, std::uint32_t>> stack;
    stack.emplace_back(this, 0u);
    while (!stack.empty())
    {
        auto& [object, next] = stack.back();
        if (next >= object->children.size())
        {
            stack.pop_back();
            continue;
        }
        // next is advanced before the emplace_back below, which may reallocate the stack and
        // invalidate both references.
        c_scene_object* child = object->children.at(next++);
        // The child is placed before its own children are visited, so they multiply by its new
        // transform. With children B and C, and D under B, the order is B, D, C.
        child->set_transform(physics, object->transform * child->transform_local);
        if (child->children.size() != 0)
        {
            stack.emplace_back(child, 0u);
        }
    }
}

void c_scene_object::set_seasonal_flag(std::uint32_t bit, bool on)
{
    // Shifting a 32-bit value by 32 or more is undefined, so such bits are ignored.
    if (bit >= 32)
    {
        return;
    }
    if (on)
    {
        seasonal_flags |= 1u << bit;
    }
    else
    {
        seasonal_flags &= ~(1u << bit);
    }
}

void c_scene_object::unlink()
{
    if (parent != nullptr)
    {
        for (std::uint32_t i = 0; i < parent->children.size(); ++i)
        {
            if (parent->children.at(i) == this)
            {
                (void)parent->children.erase_at(i);
                break;
            }
        }
        parent = nullptr;
    }
    for (std::uint32_t i = 0; i < children.size(); ++i)
    {
        if (children.at(i)->parent == this)
        {
            children.at(i)->parent = nullptr;
        }
    }
    // Drops the list, not the objects. The former children keep their world transform and
    // parent_id.
    children.destroy();
}

void c_scene_object::release_physics(vx_physics_scene& physics)
{
    if (physics_object != nullptr)
    {
        physics.destroy_capsule(physics_object);
        // The scene deletes the body later, so the pointer must not outlive this call; clearing it
        // also makes a second call do nothing.
        physics_object = nullptr;
    }
}

void c_scene_object::sync_base_xml(vx_xml_document& document, vx_xml_node* node)
{
    document.serialise_attr_string(node, "id", id, "");
    document.serialise_attr_string(node, "parent_id", parent_id, "");
    document.serialise_attr_string(node, "purchase_interactable_id", purchase_interactable_id, "");
    document.serialise_attr_u32(node, "seasonal_flags", seasonal_flags, 0);
    if (document.is_writing())
    {
        // An identity transform writes no element.
        vx_mat4d relative = tile_relative(*this);
        // The test is on the tile-relative matrix: an unrotated object at world x 2000 with tile_x
        // 2, and y and z at 0 in tile_z 0, counts as identity.
        if (relative != vx_mat4d{})
        {
            document.serialise_elem_mat4d(node, "transform", relative, vx_mat4d{});
        }
    }
    else
    {
        document.serialise_elem_mat4d(node, "transform", transform, vx_mat4d{});
    }
}

bool c_scene_object::sync_transforms(vx_binary_stream& stream)
{
    const vx_mat4d kept = transform;
    const vx_mat4d kept_local = transform_local;
    stream.serialise_transform(transform);
    // Both transforms are read before either is checked, so a rejected record takes as much of the
    // stream as an accepted one. If one is bad both are restored, which keeps the pair consistent.
    stream.serialise_transform(transform_local);
    if (stream.is_writing())
    {
        return false;
    }
    if (!transform_is_finite(transform) || !transform_is_finite(transform_local))
    {
        transform = kept;
        transform_local = kept_local;
        return false;
    }
    return true;
}
