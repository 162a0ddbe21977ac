#pragma once
// c_scene_vehicle_component_door: the powered sliding door (type 13). Its leaf is a box of its own
// on a motorised slider; the logic input drives it open or shut while the electric port powers
// it, and the door's hull opening lets water through while the leaf stands open. The manual doors
// and the docking door build on it; the hinged ones swing their leaf on a hinge instead.
//
// Record, after the extended base's keys:
//   run-time  children "input_bool", "input_electric"; attribute "is_on"
//   physics   child "door_physics" (the leaf's transform and velocities), only with a leaf

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/physics_owner_record.h"

class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object;
class vx_physics_scene_object_box;
struct c_vehicle_opening_rect;

class c_scene_vehicle_component_door : public c_scene_vehicle_component_extended_base
{
public:
    // Fraction of travel below (and, flipped, above) which the leaf counts as shut.
    static constexpr float open_threshold = 0.1f;

    c_scene_vehicle_component_door() = default;
    ~c_scene_vehicle_component_door() override;
    c_scene_vehicle_component_door(const c_scene_vehicle_component_door&) = delete;
    c_scene_vehicle_component_door& operator=(const c_scene_vehicle_component_door&) = delete;

    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    // The ids of this class and of the classes derived from it.
    static constexpr vehicle_component_type_set component_types{
        e_vehicle_component_type::door, e_vehicle_component_type::door_dock,
        e_vehicle_component_type::door_manual, e_vehicle_component_type::door_manual_sliding};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // The sliding leaf.
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    void update_physics_transforms(const vx_mat4d& transform) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    [[nodiscard]] bool has_animated_parts() const override;
    [[nodiscard]] bool hit_test_interaction(const vx_ray& ray, bool nearest) override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;

    // "Electric not connected", "Missing Input".
    [[nodiscard]] vx_string error_lines() const;
    // The sliding leaf's open fraction from the slider's read-back position; 0 without a slider
    // or with an empty travel.
    [[nodiscard]] float sliding_open_fraction() const;
    // Wakes the leaf (queued); nothing without one.
    void wake_leaf();
    // Whether the leaf stands open enough to let water through, from the open fraction.
    [[nodiscard]] bool counts_open(float fraction) const;

    physics_owner_record leaf_owner_record;
    vx_physics_scene_object_box* leaf = nullptr;
    vx_physics_constraint* slider = nullptr;
    vx_mat4d leaf_transform;
    vx_mat4d previous_leaf_transform;
    c_vehicle_logic_slot_input_bool input_bool;
    c_vehicle_electric_slot input_electric;
    bool is_on = false;
    sound_source sound;
    // The door's seal: the hull opening the body build made for it (its `open` is the seal's
    // open byte, its `partner` the linked seal). Valid until the next build.
    c_vehicle_opening_rect* opening = nullptr;
    // Set by the body before `create_physics`: the leaf collides as the authority's.
    bool physics_authority = true;

protected:
    // The leaf box at `local` (body space) with the door's owner record; null without a scene.
    vx_physics_scene_object_box* make_leaf(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                                           const vx_mat4d& local, const vx_vec3& half_extents);
    // The hinged leaf of the hinged manual door and the docking door: the box swinging on
    // `hinge` about the component's local x.
    void create_hinged_leaf(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                            const vx_vec3& body_centre, vx_physics_constraint*& hinge);
    // Destroys the leaf's constraint (`joint`, of the kind given) and the leaf.
    void release_leaf(vx_physics_scene& scene, vx_physics_constraint*& joint, bool hinged);
    // The leaf's physics state as "door_physics" (physics flag, with a leaf only).
    void serialise_leaf(std::uint32_t flags, vx_archive& archive, vx_xml_node* element);
    // The hand-worked doors' record: the base's, then (run-time) "input_bool", "is_on" and
    // "is_open", then the leaf; and their one port, the logic input.
    void serialise_manual(std::uint32_t flags, vx_archive& archive, vx_xml_node* element, bool& is_open);
    void register_manual_ports();
    // The electric port's supply factor, finite.
    [[nodiscard]] float power_factor(const c_vehicle_tick_context& context) const;
    // The component's world centre through the tick's body transform.
    [[nodiscard]] vx_vec3d world_centre_of(const c_vehicle_tick_context& context) const;
    // Sets the seal's open byte.
    void set_opening_open(bool open);
    // The bound sound plays while the leaf travels; a noise point while it sounds.
    void sound_and_noise(c_vehicle_tick_context& context, bool moving, float volume, float pitch, bool noise);

    // The scene the leaf was made in, between create_physics and release_physics.
    vx_physics_scene* m_leaf_scene = nullptr;
};

static_assert(component_types_nest<c_scene_vehicle_component_door, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_door* c_scene_vehicle_component_base::as_door()
{
    return component_cast<c_scene_vehicle_component_door>(this);
}
