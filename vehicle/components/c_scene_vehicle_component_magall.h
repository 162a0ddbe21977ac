#pragma once
// c_scene_vehicle_component_magall: the magnet (type 27), a handle whose face grabs what its
// sensor touches while its input is on and it has power: a vehicle body, an owned object or the
// static world, held by a ball-socket joint at the grab point. The authority decides and tells
// every remote peer with event 131 on each change; clients take the held state only from that
// event. The hold breaks when switched off, damaged, overloaded (force above 200 x supply, then
// 30 ticks of cooldown), when the held object is destroyed or when the physics is released.
//
// Record, after the extended base's keys: run-time children "input_on_off", "output_bool",
// "output_float", "input_electric", then "is_attracting". The hold itself is not saved.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

class vx_physics_constraint;
class vx_physics_ghost_object;
class vx_physics_scene;
class vx_physics_scene_object;

class c_scene_vehicle_component_magall : public c_scene_vehicle_component_handle
{
public:
    static constexpr float sensor_radius = 0.125f;
    static constexpr std::int32_t sensor_group = 0x220;
    static constexpr float grab_power = 0.0001f;
    static constexpr float force_limit = 200.0f;
    static constexpr std::uint32_t overload_cooldown = 30;

    c_scene_vehicle_component_magall();
    // Lets go of a held object's destroy callback; the joint and sensor belong to the scene.
    ~c_scene_vehicle_component_magall() override;

    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::magall};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // The sensor ghost at the grab point.
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& centre) override;
    // The sensor goes; a hold is let go.
    void release_physics(vx_physics_scene& scene) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    // Steps 1-7: sensor, event 131 on a change, grab, release, overload and cooldown.
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    [[nodiscard]] bool has_animated_parts() const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;

    // "Electric not connected", "Missing Input".
    [[nodiscard]] vx_string error_lines() const;
    // The grab point in the body's frame (metres about the centre of mass).
    [[nodiscard]] vx_vec3 grab_point(const vx_vec3& centre) const;
    // Lets go: the destroy callback removed, the joint destroyed (the scene is null on a client or
    // without a scene), the sound played, the on/off output false.
    void release(vx_physics_scene* scene);
    // Called by a held object being destroyed, with the magnet as user data.
    static void on_held_object_destroyed(void* user, vx_physics_scene& scene,
                                         vx_physics_scene_object& object);
    // Event 131 applied on this process: held state and outputs, the sound once.
    void apply_held_state(bool held, std::int32_t force);

    // ---- fields, constructor order ------------------------------------------------------------
    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_logic_slot_output_bool output_bool;
    c_vehicle_logic_slot_output_f32 output_float;
    c_vehicle_electric_slot electric_port;
    // Owned by the physics scene; made by `create_physics`, destroyed by `release_physics`.
    vx_physics_ghost_object* grab_sensor = nullptr;
    vx_physics_constraint* grab_joint = nullptr;
    vx_physics_scene_object* held_object = nullptr;
    sound_source sound;
    bool is_held = false;
    bool is_attracting = false;
    std::uint32_t cooldown = 0;
    // The scene the sensor and joint live in (not owned); null without physics.
    vx_physics_scene* physics_scene = nullptr;
    // The grab point's last world transform.
    vx_mat4d grab_transform;
};

static_assert(component_types_nest<c_scene_vehicle_component_magall, c_scene_vehicle_component_handle>);

inline c_scene_vehicle_component_magall* c_scene_vehicle_component_base::as_magall()
{
    return component_cast<c_scene_vehicle_component_magall>(this);
}
