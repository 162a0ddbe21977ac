#pragma once
// c_scene_vehicle_component_dynamic_base: a component with behaviour. It adds the custom name and
// the slots for physics objects, tick-list registration, the tick steps, port access,
// interaction and script data. Buoyancy, transmission line and ladder derive from it directly;
// every other dynamic class through the extended base.

#include "engine/core/math/geometry.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/vehicle_compartment_map.h"
#include "vehicle/components/vehicle_game_settings.h"

#include <cstdint>

class vx_physics_scene;
class vx_physics_scene_object;
class c_vehicle_tick_lists;
class c_vehicle_tick_context;
class vehicle_noise_sink;
class c_vehicle_logic_slot;
class c_vehicle_fluid_slot;
class c_vehicle_torque_slot;
class c_vehicle_electric_slot;
class c_vehicle_rope_slot;
class c_vehicle_sail_slot;
struct vehicle_component_coupling;
struct body_sync_state;
struct lua_State;
class c_resource_manager_deferred;
// The renderer's draw arrays and items; the vehicle layer only passes them on.
struct render_batch_arrays;
struct c_render_mesh_item;
// Client sides; never reached by the server.
class c_audio_setup;
class c_named_part_context;

class c_scene_vehicle_component_dynamic_base : public c_scene_vehicle_component_base
{
public:
    // destroy: also frees the custom name.
    ~c_scene_vehicle_component_dynamic_base() override;

    // Definition flag 0x2000 (custom name allowed).
    [[nodiscard]] bool query_definition_flag() const override;
    // The ids of this class and of the classes derived from it.
    static constexpr vehicle_component_type_set component_types =
        vehicle_component_type_set::every_class().without(
            {e_vehicle_component_type::block, e_vehicle_component_type::basic});
    // The custom name when has_custom_name, else the definition's name.
    [[nodiscard]] vx_string get_display_name() const override;
    // True when the definition allows a custom name and one is set.
    [[nodiscard]] bool has_custom_name() const override;
    // The base record, then "custom_name" (configuration), then the kept keys.
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;

    // ---- virtual operations added here, slot order --------------------------------------------
    // Clients: a part that follows a replicated transform moves toward it at the current tick.
    virtual void interpolate_transform(vx_physics_scene& scene, std::int32_t current_tick);
    // GPU objects through the deferred manager, where something draws (the vehicle's attach and
    // detach on a client).
    virtual void create_render_resources(c_resource_manager_deferred& resources, std::int32_t argument);
    virtual void release_render_resources(c_resource_manager_deferred& resources);
    virtual void bind_sounds(c_audio_setup& audio);
    virtual void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                                const vx_vec3& body_centre);
    virtual void release_physics(vx_physics_scene& scene);
    virtual void create_joint(vx_physics_scene& scene, vx_physics_scene_object* own_body,
                              vx_physics_scene_object* partner_body, const vx_vec3& own_centre,
                              const vx_vec3& partner_centre);
    virtual void release_joint(vx_physics_scene& scene);
    [[nodiscard]] virtual c_scene_vehicle_component_base* get_linked_part();
    [[nodiscard]] virtual bool has_sub_body() const;
    [[nodiscard]] virtual float* get_sub_body_mass();
    [[nodiscard]] virtual float* get_sub_body_gravity();
    virtual void step_physics_effects(vx_physics_scene& scene, const vx_mat4d& body_transform,
                                      const vx_vec3& body_centre);
    // Classes keep the compartment find_compartment gives at "compartment_sample_pos".
    virtual void bind_compartment(const vehicle_compartment_voxel_map& map,
                                  const vehicle_compartment_list& list, std::uint32_t owner_body_id);
    [[nodiscard]] virtual bool collect_extra_bodies(vx_ring_array<body_sync_state*>& list, bool sending);
    virtual void update_physics_transforms(const vx_mat4d& transform);
    // Appends the component to the body's tick lists it needs.
    virtual void register_in_vehicle(c_vehicle_tick_lists& lists);
    // The context's noise list is null while the body allows no noise sources.
    virtual void emit_point(c_vehicle_tick_context& context);
    virtual void simulate_tick(c_vehicle_tick_context& context);
    // Whether simulate_tick may run on another thread, beside other vehicles' parts: it reads
    // only its own vehicle and what no part changes while vehicles simulate, and hands the world
    // everything else through the context. Kinds not checked for it say no.
    [[nodiscard]] virtual bool simulates_apart() const { return false; }
    virtual void post_tick(c_vehicle_tick_context& context);
    // The same for post_tick: it reads only its own vehicle and the world's unchanging parts, and
    // hands the world the rest through the context (component events, noise, physics commands).
    [[nodiscard]] virtual bool post_ticks_apart() const { return false; }
    // Also winch_step: runs from the late list.
    virtual void late_tick(c_vehicle_tick_lists& lists);
    // Port access: 0 and null here; the extended base answers from its lists, null for an index
    // not below the count.
    [[nodiscard]] virtual std::uint32_t get_logic_slot_count() const;
    [[nodiscard]] virtual c_vehicle_logic_slot* get_logic_slot(std::uint32_t index);
    [[nodiscard]] virtual std::uint32_t get_fluid_slot_count() const;
    [[nodiscard]] virtual c_vehicle_fluid_slot* get_fluid_slot(std::uint32_t index);
    [[nodiscard]] virtual std::uint32_t get_torque_slot_count() const;
    [[nodiscard]] virtual c_vehicle_torque_slot* get_torque_slot(std::uint32_t index);
    [[nodiscard]] virtual std::uint32_t get_electric_slot_count() const;
    [[nodiscard]] virtual c_vehicle_electric_slot* get_electric_slot(std::uint32_t index);
    [[nodiscard]] virtual std::uint32_t get_rope_slot_count() const;
    [[nodiscard]] virtual c_vehicle_rope_slot* get_rope_slot(std::uint32_t index);
    [[nodiscard]] virtual std::uint32_t get_sail_slot_count() const;
    [[nodiscard]] virtual c_vehicle_sail_slot* get_sail_slot(std::uint32_t index);
    virtual void register_ports();
    virtual void reset_runtime();
    virtual void reset_ports();
    virtual void apply_loaded_state();
    virtual void clear_port_values();
    // True while a counter stays above 0 afterwards.
    virtual bool decrement_port_counters();
    virtual void add_port_counters(std::int32_t amount);
    virtual void build_parts();
    [[nodiscard]] virtual std::uint32_t get_coupling_count() const;
    [[nodiscard]] virtual vehicle_component_coupling* get_coupling(std::uint32_t index);
    [[nodiscard]] virtual bool can_interact() const;
    [[nodiscard]] virtual bool shows_interaction_hint() const;
    // Empty here; the extended base lists its ports.
    [[nodiscard]] virtual vx_string get_info_lines(const vehicle_game_settings& settings) const;
    // The display name, followed by the info lines when the detail level is above 1.
    [[nodiscard]] virtual vx_string format_value(float argument, std::int32_t detail,
                                                 const vehicle_game_settings& settings) const;
    virtual void bind_named_parts(c_named_part_context& context);
    virtual void unbind_named_parts();
    [[nodiscard]] virtual bool accepts_press() const;
    // A press at a point of component space; accepts_press unless a class needs the point.
    [[nodiscard]] virtual bool accepts_press_at(const vx_vec3& point) const;
    virtual void press(bool pressed, const vx_vec3& hit_point);
    virtual void release_press();
    [[nodiscard]] virtual bool get_press_state() const;
    [[nodiscard]] virtual bool has_animated_parts() const;
    // Drawn only near the camera: true for lights, dynamic lights, indicators, buttons, electric
    // parts, composites, flare launchers, connectors, receivers and inventories.
    [[nodiscard]] virtual bool is_detail_part() const;
    // The moving parts into the body's draw arrays (the renderer's `render_batch_arrays`): the
    // component's world transform and its second (previous-frame) one, the body's static flag, the
    // caller's value byte, the near flag, two further bytes and an RGBA colour. Nothing here.
    virtual void animate_parts(render_batch_arrays& arrays, const vx_mat4d& transform,
                               const vx_mat4d& transform_prev, bool is_static, std::uint8_t value, bool near,
                               std::uint8_t byte_a, std::uint8_t byte_b, std::uint32_t colour);
    // Extra meshes into the draw list at the body's world transform. Nothing here.
    virtual void render_extra(vx_ring_array<c_render_mesh_item>& list, const vx_mat4d& body_transform);
    [[nodiscard]] virtual bool has_world_bounds() const;
    // min x, y, z, max x, y, z; all zero here.
    [[nodiscard]] virtual vx_aabbd get_world_bounds() const;
    [[nodiscard]] virtual bool hit_test_interaction(const vx_ray& ray, bool nearest);
    // Sets "name" (get_display_name) and "pos" {x, y, z} (voxel_position) on the table at
    // `table_index` and returns its absolute index; the stack is left as it was. Overrides call
    // this first, then add their keys.
    virtual int push_lua_data(lua_State* state, int table_index);
    // The body's build calls it with the component's index in the body's component list; nothing
    // here.
    virtual void component_build_hook(std::uint32_t index);

    // The player's name for this component (record key "custom_name").
    vx_string custom_name;
};

inline c_scene_vehicle_component_dynamic_base* c_scene_vehicle_component_base::as_dynamic_base()
{
    return component_cast<c_scene_vehicle_component_dynamic_base>(this);
}
