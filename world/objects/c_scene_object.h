#pragma once
// c_scene_object: the base of every object placed in the world. It gives each object a text id, a
// world transform, an optional parent that moves it, a purchase link, season bits, the tile cell
// it was placed with and its number within that tile. Subclasses answer their own cast and
// override the operations below, which keep this order.
//
// The live object of an object record also keeps its physics body, what it is attached to and
// the without-player mark of a live character.

#include "effects_audio/effects/flare_effect_store.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/xml_library.h"
#include "world/objects/world_fire_node.h"

#include <cmath>
#include <cstdint>
#include <limits>

class vx_archive;
class vx_binary_stream;
class vx_physics_scene;
class vx_physics_scene_object_capsule;
class vx_xml_document;
class c_resource_manager_deferred;
class c_properties_panel;
class c_scene_object_container;

class c_scene_object_light_omni;
class c_scene_object_light_spot;
class c_scene_object_light_tube;
class c_scene_object_static_mesh;
class c_scene_object_edit_grid;
class c_scene_object_screen;
class c_scene_object_physics_mesh_static;
class c_scene_object_physics_static;
class c_scene_object_physics_dynamic;
class c_scene_object_interactable;
class c_scene_object_logic_two_pos;
class c_scene_object_logic_multi_switch;
class c_scene_object_logic_light;
class c_scene_object_logic_rotation;
class c_scene_object_logic_audio;
class c_scene_object_tile_marker;
class c_scene_object_tile_zone;
class c_scene_object_movable;
class c_scene_object_ladder;
class c_scene_object_dynamic_marker;
class c_scene_object_perch;
class c_scene_object_fire;
class c_scene_object_train_track;
class c_scene_object_volcano_marker;
class c_scene_object_mineral_rock;
class c_scene_object_animal;
class c_scene_object_character;
class c_scene_object_creature;

// What create_runtime is given of the platform (rendering, audio); the dedicated server has none.
struct scene_platform_context;

class c_scene_object
{
public:
    // construct: every field at its initial value, the id taken over.
    explicit c_scene_object(vx_string id_ = {}) : id(std::move(id_)) {}
    // construct_at: as above, the position in both transforms.
    c_scene_object(const vx_vec3d& position, vx_string id_) : id(std::move(id_))
    {
        transform.set_translation(position);
        transform_previous.set_translation(position);
    }
    c_scene_object(const c_scene_object&) = delete;
    c_scene_object& operator=(const c_scene_object&) = delete;

    // 1. The owner deletes the object; the base unlinks nothing (unlink() does).
    virtual ~c_scene_object() = default;

    // 2. Typed casts: each class answers its own; three places are answered by none.
    virtual c_scene_object* as_none_0() { return nullptr; }
    virtual c_scene_object_light_omni* as_light_omni() { return nullptr; }
    virtual c_scene_object_light_spot* as_light_spot() { return nullptr; }
    virtual c_scene_object_light_tube* as_light_tube() { return nullptr; }
    virtual c_scene_object_static_mesh* as_static_mesh() { return nullptr; }
    virtual c_scene_object_edit_grid* as_edit_grid() { return nullptr; }
    virtual c_scene_object_screen* as_screen() { return nullptr; }
    virtual c_scene_object* as_none_1() { return nullptr; }
    virtual c_scene_object_physics_mesh_static* as_physics_mesh_static() { return nullptr; }
    virtual c_scene_object_physics_static* as_physics_static() { return nullptr; }
    virtual c_scene_object_physics_dynamic* as_physics_dynamic() { return nullptr; }
    virtual c_scene_object_interactable* as_interactable() { return nullptr; }
    virtual c_scene_object_logic_two_pos* as_logic_two_pos() { return nullptr; }
    virtual c_scene_object_logic_multi_switch* as_logic_multi_switch() { return nullptr; }
    virtual c_scene_object_logic_light* as_logic_light() { return nullptr; }
    virtual c_scene_object_logic_rotation* as_logic_rotation() { return nullptr; }
    virtual c_scene_object_logic_audio* as_logic_audio() { return nullptr; }
    virtual c_scene_object_tile_marker* as_tile_marker() { return nullptr; }
    virtual c_scene_object_tile_zone* as_tile_zone() { return nullptr; }
    virtual c_scene_object_movable* as_movable() { return nullptr; }
    virtual c_scene_object_ladder* as_ladder() { return nullptr; }
    virtual c_scene_object_dynamic_marker* as_dynamic_marker() { return nullptr; }
    virtual c_scene_object_perch* as_perch() { return nullptr; }
    virtual c_scene_object_fire* as_fire() { return nullptr; }
    virtual c_scene_object_train_track* as_train_track() { return nullptr; }
    virtual c_scene_object* as_none_2() { return nullptr; }
    virtual c_scene_object_volcano_marker* as_volcano_marker() { return nullptr; }
    virtual c_scene_object_mineral_rock* as_mineral_rock() { return nullptr; }
    virtual c_scene_object_animal* as_animal() { return nullptr; }
    virtual c_scene_object_character* as_character() { return nullptr; }
    virtual c_scene_object_creature* as_creature() { return nullptr; }

    // 3. A carrier moved the object by m (characters follow it).
    virtual void on_attach_hook(vx_physics_scene&, const vx_mat4d&) {}
    // 4-7. Logic operations: logic objects and interactables answer them.
    virtual void trigger() {}
    virtual void trigger_alt() {}
    virtual void set_logic_state(std::uint8_t) {}
    [[nodiscard]] virtual bool get_logic_state() const { return false; }
    // 8. The translation of the transform; objects with bodies move them too.
    virtual void set_position(vx_physics_scene&, const vx_vec3d& position)
    {
        transform.set_translation(position);
    }
    // 9.
    [[nodiscard]] virtual vx_vec3d get_position() const { return transform.translation(); }
    // 10. The upper 3x3 of the transform, the translation kept.
    virtual void set_rotation(vx_physics_scene&, const vx_mat3& rotation)
    {
        transform.set_rotation(rotation);
    }
    // 11-12. Box-shaped classes keep a size; the base leaves the outputs as they were.
    virtual void set_size(float, float, float) {}
    virtual void get_size(float&, float&, float&) const {}
    // 13. The archive path: base keys, then the class keys.
    virtual void serialise_xml(vx_archive& archive, vx_xml_node* node);
    // 14. Links the object to its parent (the container's first object of that id); subclasses
    // then make their render or physics objects.
    virtual void create_runtime(scene_platform_context* platform, c_resource_manager_deferred* resources,
                                c_scene_object_container& container);
    // 15. A root object moves its children; a child does nothing here.
    virtual void update(vx_physics_scene& physics)
    {
        if (parent == nullptr)
        {
            update_children(physics);
        }
    }
    // 16. The developer panel's rows; the server has no panel.
    virtual void build_property_panel(c_properties_panel&) {}
    // 17. The binary state record in a tile state stream; the base has none.
    virtual void sync_state(vx_physics_scene&, vx_binary_stream&) {}

    // The tile-XML path of the base keys ("id", "parent_id", "purchase_interactable_id",
    // "seasonal_flags", "transform"). The transform is read as stored (tile-relative) and written
    // with x and z less 1000 times the tile cell.
    void sync_base_xml(vx_xml_document& document, vx_xml_node* node);
    // The object's whole element of a tile file; the base binds the shared keys only.
    virtual void sync_tile_xml(vx_xml_document& document, vx_xml_node* node)
    {
        sync_base_xml(document, node);
    }

    // Nothing when m equals the transform in all sixteen elements or is not all finite numbers;
    // else set_position with its translation, then set_rotation with its upper 3x3.
    void set_transform(vx_physics_scene& physics, const vx_mat4d& m);
    // Each child, depth first, is put at this object's transform times its local transform. The
    // walk keeps its own stack, so a chain of any depth is safe.
    void update_children(vx_physics_scene& physics);
    // Sets (on) or clears bit n of the season bits.
    void set_seasonal_flag(std::uint32_t bit, bool on);
    // Leaves the parent's children and frees its own children (which become roots).
    void unlink();
    // True when the object is present in a season whose bits are `season_flags`.
    [[nodiscard]] bool in_season(std::uint32_t season_flags) const
    {
        return seasonal_flags == 0 || (seasonal_flags & season_flags) != 0;
    }

    // Queues the destroy of the live object's physics body, when there is one, and forgets it.
    void release_physics(vx_physics_scene& physics);

    [[nodiscard]] static bool transform_is_finite(const vx_mat4d& m) { return ::transform_is_finite(m); }

    vx_mat4d transform;
    // The transform when the object was last drawn.
    vx_mat4d transform_previous;
    // The tile cell the object was placed with (1000 m squares).
    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    vx_string id;
    // 1-based number within its tile, given when the tile is placed; 0 before.
    std::int32_t index = 0;
    vx_string parent_id;
    // Found from parent_id by create_runtime; not owned.
    c_scene_object* parent = nullptr;
    // The transform relative to the parent, fixed when the link was made.
    vx_mat4d transform_local;
    // Objects that named this one as parent, in link order; not owned.
    vx_ring_array<c_scene_object*> children;
    vx_string purchase_interactable_id;
    bool is_enabled = true;
    // Bit 0: Halloween only; bit 1: Christmas only; 0 = every season.
    std::uint32_t seasonal_flags = 0;

    // Live object of an object record. Not owned: the physics scene deletes it when the queued
    // destroy runs.
    vx_physics_scene_object_capsule* physics_object = nullptr;
    // The seat, ladder, rope or carried object it is attached to; null when free.
    const void* attachment = nullptr;
    // 1 while the character's player is away.
    std::uint32_t without_player = 0;
    // A character whose player is away and that no observer is near, or that stood still: not
    // simulated, without bodies.
    bool offline_asleep = false;
    // Asleep because it stood still: it stays so while observed, until its player returns.
    bool offline_settled = false;
    // The rest checks running at which it had stood still since the one before (at most 2).
    std::uint8_t offline_still_checks = 0;
    // Where it stood at the last rest check (not finite before the first).
    vx_vec3d offline_rest_from{std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
    // The record's last sync tick at the last rest check: one that stood still sleeps only once a
    // sync sent since then has told the players where it rests.
    std::uint64_t offline_sync_seen = 0;
    // A flare's burn record, a glowing object's glow record and a fire's node while live; the
    // world's stores drop them once the live object let go.
    vx_shared_ptr<flare_record> flare;
    vx_shared_ptr<glow_record> glow;
    vx_shared_ptr<world_fire_node> fire_node;

protected:
    // The state record of a placed object: transform, then transform_local. A read that is not all
    // finite numbers keeps them as they were. True when a read took new values.
    bool sync_transforms(vx_binary_stream& stream);
};
