#pragma once
// c_scene_object: an object of the scene. The live object of an object record while it is
// spawned keeps its physics body, what it is attached to and the without-player mark of a live
// character; an object of a tile file keeps the members every tile object shares (its ids,
// season bits, transform and tile cell).

#include "engine/core/math/vx_mat.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/xml_library.h"

#include <cmath>
#include <cstdint>

class vx_physics_scene;
class vx_physics_scene_object_capsule;
class vx_xml_document;
class vx_binary_stream;

class c_scene_object
{
public:
    c_scene_object() = default;
    c_scene_object(const c_scene_object&) = delete;
    c_scene_object& operator=(const c_scene_object&) = delete;
    virtual ~c_scene_object() = default;

    // Queues the destroy of the physics body, when there is one, and forgets it.
    void release_physics(vx_physics_scene& physics);

    // The keys every object of a tile file shares: "id", "parent_id", "purchase_interactable_id",
    // "seasonal_flags" and "transform". The transform is read as it stands (tile-relative) and
    // written with x and z less 1000 times the tile cell.
    void sync_base_xml(vx_xml_document& document, vx_xml_node* node);
    // The object's whole element of a tile file; the base binds the shared keys only.
    virtual void sync_tile_xml(vx_xml_document& document, vx_xml_node* node)
    {
        sync_base_xml(document, node);
    }
    // The object's binary state record in a tile state file; objects without state write nothing.
    virtual void sync_state(vx_binary_stream&) {}

    // Logic operations: logic objects and interactables answer them; the base does nothing.
    virtual void trigger() {}
    virtual void trigger_alt() {}
    virtual void set_logic_state(bool) {}
    [[nodiscard]] virtual bool get_logic_state() const { return false; }
    // The per-tick step of a placed object; the base has none.
    virtual void update() {}
    // Moves the object (logic objects move their targets through it); an object with a physics
    // body takes the body along. A transform with a value that is not a finite number is ignored.
    // Its children move by the same change, down to child_depth_limit levels; an object already
    // moving (children naming each other in a loop) is not moved again.
    void set_transform(const vx_mat4d& m) { move_with_children(m, 0); }
    // The position setter: the translation of the transform, through set_transform.
    void set_world_position(const vx_vec3d& position)
    {
        vx_mat4d m = transform;
        m.set_translation(position);
        set_transform(m);
    }
    [[nodiscard]] static bool transform_is_finite(const vx_mat4d& m) { return ::transform_is_finite(m); }

    // Text id within its tile ("id"); empty when it has none.
    vx_string text_id;
    vx_string parent_id;
    // Text id of the purchase interactable of the tile it belongs to.
    vx_string purchase_interactable_id;
    // Season bits; 0 = present in every season.
    std::uint32_t seasonal_flags = 0;
    vx_mat4d transform;
    // The tile cell the object is placed in.
    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    // Numbered when its tile is placed; 0 before.
    std::int32_t runtime_id = 0;
    // Objects of its tile whose parent id names it (linked when the tile's logic is linked); they
    // move with it. Not owned.
    vx_ring_array<c_scene_object*> children;

    static constexpr int child_depth_limit = 16;

protected:
    // Called after set_transform changed the transform; objects with a body move it here.
    virtual void on_moved() {}
    // The state record of an object with a placed transform: both transforms. A read that is not
    // all finite numbers keeps them as they were; one that is calls on_moved.
    void sync_transforms(vx_binary_stream& stream, vx_mat4d& placed_transform);

private:
    void move_with_children(const vx_mat4d& m, int depth)
    {
        if (!transform_is_finite(m) || moving)
        {
            return;
        }
        const vx_mat4d before = transform;
        transform = m;
        on_moved();
        if (children.size() == 0 || depth >= child_depth_limit)
        {
            return;
        }
        moving = true;
        const vx_mat4d change = m * before.inverse();
        for (std::uint32_t i = 0; i < children.size(); ++i)
        {
            children.at(i)->move_with_children(change * children.at(i)->transform, depth + 1);
        }
        moving = false;
    }

    bool moving = false;

public:
    // Not owned: the physics scene deletes it when the queued destroy runs.
    vx_physics_scene_object_capsule* physics_object = nullptr;
    // The seat, ladder, rope or carried object it is attached to; null when free.
    const void* attachment = nullptr;
    // 1 while the character's player is away.
    std::uint32_t without_player = 0;
};

// Frees a character from seats, ladders, ropes and carried objects.
void character_detach_all(vx_physics_scene& physics, c_scene_object& character);
