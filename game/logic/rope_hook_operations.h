#pragma once
// rope_hook_operations: what the rope-hook applier asks of the world's ropes: the rope on a hook,
// the rope end a character holds, whether a rope may join two hooks or a hook and a hand, and
// making and removing such ropes. Over c_scene_ropes, with its vehicle lookup and physics scene.

#include <cstdint>

class c_resource_manager_deferred;
class c_scene_ropes;
class c_scene_vehicle_component_rope_hook;
class rope_character;
class vx_physics_scene;
struct rope_anchor;
struct rope_record;

class rope_hook_operations
{
public:
    rope_hook_operations(c_scene_ropes& ropes, vx_physics_scene* physics,
                         c_resource_manager_deferred* resources)
        : m_ropes(ropes), m_physics(physics), m_resources(resources)
    {
    }

    // The active rope with an end on the hook; null when none.
    [[nodiscard]] rope_record* rope_on_hook(const c_scene_vehicle_component_rope_hook& hook) const;
    // The rope end the character holds; null when none.
    [[nodiscard]] rope_record* rope_in_hand(const rope_character& character) const;
    // The hook a rope's anchor is fastened to, while its vehicle is loaded; null otherwise.
    [[nodiscard]] c_scene_vehicle_component_rope_hook* anchored_hook(const rope_anchor& anchor) const;

    // A rope of the kind and length may join the hook at the anchor to the hook.
    [[nodiscard]] bool can_join(const rope_anchor& anchor, c_scene_vehicle_component_rope_hook& hook,
                                std::uint32_t rope_type, float length) const;
    // A rope of the kind and length may run from the hook to the character's hand.
    [[nodiscard]] bool can_join_character(const rope_character& character,
                                          c_scene_vehicle_component_rope_hook& hook, std::uint32_t rope_type,
                                          float length) const;

    // Each gives the new rope, or null when it was not made.
    rope_record* create_rope(const rope_anchor& anchor, std::uint32_t vehicle_id,
                             c_scene_vehicle_component_rope_hook& hook, std::uint32_t rope_type,
                             float length);
    rope_record* create_rope_to_character(std::uint32_t vehicle_id, c_scene_vehicle_component_rope_hook& hook,
                                          rope_character& character, std::uint32_t rope_type, float length);
    void remove_rope(rope_record& rope);

private:
    c_scene_ropes& m_ropes;
    vx_physics_scene* m_physics;
    c_resource_manager_deferred* m_resources;
};
