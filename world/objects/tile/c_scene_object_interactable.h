#pragma once
// c_scene_object_interactable: a box of a tile that players use ("interactables"): a mechanism
// that starts a logic object, a workbench, a purchase point, a wardrobe.

#include "engine/core/math/geometry.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_interactable final : public c_scene_object_keyed<c_scene_object_interactable>
{
public:
    // Kinds of `interact_type`.
    static constexpr std::uint32_t interact_mechanical = 0;
    static constexpr std::uint32_t interact_workbench = 2;
    static constexpr std::uint32_t interact_purchase = 3;

    c_scene_object_interactable* as_interactable() override { return this; }

    // Builds an object from its item element (reading) and reads the element into it.
    static vx_owned_ptr<c_scene_object_interactable> construct_from_tile_xml(vx_xml_document& document,
                                                                             vx_xml_node* node)
    {
        auto object = vx_make_owned<c_scene_object_interactable>();
        object->sync_tile_xml(document, node);
        return object;
    }

    static std::span<const tile_key<c_scene_object_interactable>> tile_keys();

    // The keys, then `bounds` from `size` (a size that is not finite reads 0).
    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override;
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override;

    void set_size(float x, float y, float z) override;
    void get_size(float& x, float& y, float& z) const override;
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;

    // The parent link, the target (by `target_object_id`), then the purchase rule: an object
    // naming a purchase interactable is enabled once that one is bought; otherwise a purchase
    // point is enabled while not bought.
    void create_runtime(scene_platform_context* platform, c_resource_manager_deferred* resources,
                        c_scene_object_container& container) override;

    // Passed on to the target; nothing without one.
    void trigger() override;
    void trigger_alt() override;

    // State record: `is_purchased`, then `is_enabled` (one byte each).
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override;

    // The first rule of the purchase rule, for any object: when its `purchase_interactable_id`
    // names an interactable of the container, `is_enabled` = that one's `is_purchased`. True when
    // the id is not empty (found or not).
    static bool apply_purchase_link(c_scene_object& object, c_scene_object_container& container);

    // -size/2 to +size/2.
    void update_bounds();

    vx_vec3 size;
    vx_aabbd bounds;
    vx_string target_object_id;
    c_scene_object* target_object = nullptr;
    vx_string label{"use"};
    std::uint32_t use_case = 0;
    std::uint32_t interact_type = 0;
    bool is_purchased = false;
    bool is_ignore_purchased = false;
};
