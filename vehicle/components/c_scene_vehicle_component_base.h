#pragma once
// c_scene_vehicle_component_base: the root of every vehicle component class. It holds the
// placement in a body, the shared definition, colours and damage, and declares the virtual
// operations in their slot order (a reading order, not an ABI). A comment beside a slot names it
// as other parts of the system call it.
//
// Orientation: nine integers `orientation.m[0..8]` in memory order (the record's "r"). Column i
// (`orientation.column(i)`) is the vehicle-frame direction of the component's local axis i, so a
// local offset v maps to v.x * col0 + v.y * col1 + v.z * col2 and a vehicle direction d maps to the
// component frame as (col0 . d, col1 . d, col2 . d). Valid values form a signed permutation.
//
// Life of a component, driven by its body in this order:
// 1. Created in the editor from a definition: construct the class of the definition's type; copy
//    voxel position, body and body id; `set_definition`; `bind_ports`; `resize_surface_colours`;
//    `set_all_colours(0xFFFFFFFF)`; then, for dynamic components, `register_ports` and
//    `build_parts`.
//    Or loaded from a body record: construct the class of the stored type (none for an id
//    without a class: the record is skipped); set `data_version` and `body_id`; `set_definition`;
//    `serialise` reading (it calls `register_ports` and `build_parts` when the configuration is
//    read); `bind_ports`; `resize_surface_colours`; add to the body, which destroys a component
//    that overlaps an occupied voxel and counts it with `name_count_list::add`.
// 2. Entering the scene: `create_joint` (multibody parts with definition flag 0x40 and a linked
//    part); `create_physics` (definition flag bit 0, jet engines, solid rockets, steam);
//    `bind_sounds`; tick lists emptied, then `bind_named_parts` and `register_in_vehicle`;
//    `apply_loaded_state` when run-time state is restored; `create_render_resources`. After a
//    load: compartments rebuilt and `bind_compartment`, then the port networks linked.
// 3. Each tick: `emit_point` (pre-tick list); the vehicle's network steps; `simulate_tick`
//    (simulate list) and the body's own step; `post_tick` (post-tick list), `late_tick` (late
//    list), `decrement_port_counters` on every component; then logic propagation.
//    `step_physics_effects` after the physics read-back; drawing calls `on_frame`,
//    `animate_parts` and `render_extra`.
// 4. Leaving the scene: `release_render_resources`; joints released; at body release the tick
//    lists are emptied, then `unbind_named_parts` and `release_physics` (same set as
//    `create_physics`).
// 5. Destruction through the virtual destructor.
//
// Every operation runs on the simulation thread; components take no locks. Drawing, panel,
// icon, sound and render-resource slots keep do-nothing bodies here: this build is headless.

#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/component_cast.h"
#include "vehicle/components/e_vehicle_component_type.h"

#include <cstdint>

class c_component_definition;
class c_definition_surface;
struct c_vehicle_chunk_mesh_set;
class c_scene_vehicle_body;
// Drawing and UI sides; never reached by the server.
class c_draw_context;
class c_property_panel_builder;
class c_property_panel_context;
class c_render_list;
class c_render_view;
class c_ui_element;

class c_scene_vehicle_component_dynamic_base;
class c_scene_vehicle_component_block;
class c_scene_vehicle_component_seat;
class c_scene_vehicle_component_force_emitter;
class c_scene_vehicle_component_buoyancy;
class c_scene_vehicle_component_wheel;
class c_scene_vehicle_component_engine;
class c_scene_vehicle_component_transmission_line;
class c_scene_vehicle_component_multibody;
class c_scene_vehicle_component_button;
class c_scene_vehicle_component_basic;
class c_scene_vehicle_component_light;
class c_scene_vehicle_component_light_dynamic;
class c_scene_vehicle_component_basic_dynamic;
class c_scene_vehicle_component_door;
class c_scene_vehicle_component_gyro;
class c_scene_vehicle_component_logic_gate;
class c_scene_vehicle_component_connector;
class c_scene_vehicle_component_rudder;
class c_scene_vehicle_component_ladder;
class c_scene_vehicle_component_winch;
class c_scene_vehicle_component_indicator;
class c_scene_vehicle_component_handle;
class c_scene_vehicle_component_water;
class c_scene_vehicle_component_pump;
class c_scene_vehicle_component_fire;
class c_scene_vehicle_component_magall;
class c_scene_vehicle_component_sign;
class c_scene_vehicle_component_door_dock;
class c_scene_vehicle_component_door_custom;
class c_scene_vehicle_component_electric;
class c_scene_vehicle_component_inventory;
class c_scene_vehicle_component_torque;
class c_scene_vehicle_component_jet_engine;
class c_scene_vehicle_component_parachute;
class c_scene_vehicle_component_train;
class c_scene_vehicle_component_microprocessor;
class c_scene_vehicle_component_composite;
class c_scene_vehicle_component_heater;
class c_scene_vehicle_component_ski;
class c_scene_vehicle_component_wheel_advanced;
class c_scene_vehicle_component_camera;
class c_scene_vehicle_component_monitor;
class c_scene_vehicle_component_weapon;
class c_scene_vehicle_component_rx;
class c_scene_vehicle_component_no_sleep;
class c_scene_vehicle_component_solid_rocket;
class c_scene_vehicle_component_rope_hook;
class c_scene_vehicle_component_flare_launcher;
class c_scene_vehicle_component_door_manual;
class c_scene_vehicle_component_door_manual_sliding;
class c_scene_vehicle_component_modular_engine;
class c_scene_vehicle_component_steam;
class c_scene_vehicle_component_nuclear;
class c_scene_vehicle_component_friction_block;
class c_scene_vehicle_component_radar;
class c_scene_vehicle_component_sonar;
class c_scene_vehicle_component_tool;
class c_scene_vehicle_component_oil_rig;

// The largest damage level.
inline constexpr std::uint32_t vehicle_component_max_damage = 50;
// Definition flag: the player may name the component.
inline constexpr std::uint32_t definition_flag_custom_name = 0x2000;

class c_scene_vehicle_component_base
{
public:
    c_scene_vehicle_component_base() = default;
    c_scene_vehicle_component_base(const c_scene_vehicle_component_base&) = delete;
    c_scene_vehicle_component_base& operator=(const c_scene_vehicle_component_base&) = delete;

    // ---- virtual operations, slot order ------------------------------------------------------
    // destroy: frees the surface colours (the members do).
    virtual ~c_scene_vehicle_component_base();
    // Stores the definition (not owned).
    virtual void set_definition(c_component_definition* new_definition);
    // Also init_voxel_entries: the four colours and every surface colour become `colour`; the
    // surface array is first made the length of get_surface_count (entries 0xFFFFFFFF).
    virtual void set_all_colours(std::uint32_t colour);
    // Classes bind their port members to the definition's logic nodes.
    virtual void bind_ports();
    // Also set_clamped_level: stores min(value, 50) and returns it.
    virtual std::uint32_t set_damage(std::uint32_t value);
    // Base false; the dynamic base answers definition flag 0x2000.
    [[nodiscard]] virtual bool query_definition_flag() const;
    [[nodiscard]] virtual e_vehicle_component_type get_type() const = 0;

    // Casts: the object itself when it is of that class or derived from it, else null. They never
    // assert: a caller that picks a cast from a value in a message must test the result. Each is
    // `component_cast` to its class, defined inline in the class's header (include it to cast).
    [[nodiscard]] inline c_scene_vehicle_component_dynamic_base* as_dynamic_base();
    [[nodiscard]] inline c_scene_vehicle_component_block* as_block();
    [[nodiscard]] inline c_scene_vehicle_component_buoyancy* as_buoyancy();
    [[nodiscard]] inline c_scene_vehicle_component_seat* as_seat();
    [[nodiscard]] inline c_scene_vehicle_component_force_emitter* as_force_emitter();
    [[nodiscard]] inline c_scene_vehicle_component_multibody* as_multibody();
    [[nodiscard]] inline c_scene_vehicle_component_winch* as_winch();
    [[nodiscard]] inline c_scene_vehicle_component_button* as_button();
    [[nodiscard]] inline c_scene_vehicle_component_inventory* as_inventory();
    [[nodiscard]] inline c_scene_vehicle_component_light* as_light();
    [[nodiscard]] inline c_scene_vehicle_component_connector* as_connector();
    [[nodiscard]] inline c_scene_vehicle_component_magall* as_magall();
    [[nodiscard]] inline c_scene_vehicle_component_ladder* as_ladder();
    [[nodiscard]] inline c_scene_vehicle_component_handle* as_handle();
    [[nodiscard]] inline c_scene_vehicle_component_engine* as_engine();
    [[nodiscard]] inline c_scene_vehicle_component_jet_engine* as_jet_engine();
    [[nodiscard]] inline c_scene_vehicle_component_door* as_door();
    [[nodiscard]] inline c_scene_vehicle_component_water* as_water();
    [[nodiscard]] inline c_scene_vehicle_component_torque* as_torque();
    [[nodiscard]] inline c_scene_vehicle_component_pump* as_pump();
    [[nodiscard]] inline c_scene_vehicle_component_fire* as_fire();
    [[nodiscard]] inline c_scene_vehicle_component_sign* as_sign();
    [[nodiscard]] inline c_scene_vehicle_component_radar* as_radar();
    [[nodiscard]] inline c_scene_vehicle_component_sonar* as_sonar();
    [[nodiscard]] inline c_scene_vehicle_component_door_dock* as_door_dock();
    [[nodiscard]] inline c_scene_vehicle_component_door_custom* as_door_custom();
    [[nodiscard]] inline c_scene_vehicle_component_electric* as_electric();
    [[nodiscard]] inline c_scene_vehicle_component_parachute* as_parachute();
    [[nodiscard]] inline c_scene_vehicle_component_logic_gate* as_logic_gate();
    [[nodiscard]] inline c_scene_vehicle_component_microprocessor* as_microprocessor();
    [[nodiscard]] inline c_scene_vehicle_component_train* as_train();
    [[nodiscard]] inline c_scene_vehicle_component_weapon* as_weapon();
    [[nodiscard]] inline c_scene_vehicle_component_composite* as_composite();
    [[nodiscard]] inline c_scene_vehicle_component_wheel_advanced* as_wheel_advanced();
    [[nodiscard]] inline c_scene_vehicle_component_camera* as_camera();
    [[nodiscard]] inline c_scene_vehicle_component_monitor* as_monitor();
    [[nodiscard]] inline c_scene_vehicle_component_rx* as_rx();
    [[nodiscard]] inline c_scene_vehicle_component_no_sleep* as_no_sleep();
    [[nodiscard]] inline c_scene_vehicle_component_solid_rocket* as_solid_rocket();
    [[nodiscard]] inline c_scene_vehicle_component_rope_hook* as_rope_hook();
    [[nodiscard]] inline c_scene_vehicle_component_flare_launcher* as_flare_launcher();
    [[nodiscard]] inline c_scene_vehicle_component_door_manual* as_door_manual();
    [[nodiscard]] inline c_scene_vehicle_component_door_manual_sliding* as_door_manual_sliding();
    [[nodiscard]] inline c_scene_vehicle_component_modular_engine* as_modular_engine();
    [[nodiscard]] inline c_scene_vehicle_component_indicator* as_indicator();
    [[nodiscard]] inline c_scene_vehicle_component_steam* as_steam();
    [[nodiscard]] inline c_scene_vehicle_component_nuclear* as_nuclear();
    // No class answers it.
    [[nodiscard]] c_scene_vehicle_component_base* as_unassigned() { return nullptr; }
    [[nodiscard]] inline c_scene_vehicle_component_tool* as_tool();
    [[nodiscard]] inline c_scene_vehicle_component_oil_rig* as_oil_rig();
    // The logic node at `node_position` (component-local) was connected or disconnected.
    virtual void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                                       std::int32_t flags);
    // One of two 32-bit values of the definition's mesh record: the main mesh's index count, or
    // the alternative mesh's with `alternative`; 0 without a definition.
    [[nodiscard]] virtual std::uint32_t get_definition_value(bool alternative) const;
    // Appends the component's own mesh to a body chunk's buffer: by default the definition's main
    // mesh (with `alternative`, the alternative mesh when it has indices), layer i into part i, at
    // the component's place in the body (metres) with its three base colours.
    virtual void append_chunk_mesh(c_vehicle_chunk_mesh_set& out, bool alternative) const;
    virtual void on_frame(c_draw_context& context, const vx_mat4& transform, bool alternative);
    virtual void build_property_panel(c_property_panel_builder& builder, c_property_panel_context& context);
    virtual void update_visuals();
    [[nodiscard]] virtual bool is_interaction_target() const;
    // Nothing calls it.
    [[nodiscard]] virtual bool spare_query() const;
    // The first definition logic node at the component-local position, or null.
    [[nodiscard]] virtual c_definition_logic_node* find_port_entry(const vx_vec3i& position);
    // The definition's n-th node of the type (and mode, for signal types), without a face test.
    [[nodiscard]] virtual c_definition_logic_node*
    find_port_entry_by_key(std::uint32_t index, e_logic_node_mode mode, e_logic_node_type type);
    virtual void draw_icon(c_draw_context& context);
    virtual void build_error_tooltip(c_ui_element* parent);
    [[nodiscard]] virtual bool has_error() const;
    // The component's record (flags: bit 0 configuration, bit 1 owned physics state, bit 2
    // run-time state): the base record, then, while the class reads no keys of its own, the kept
    // keys (see component_record.h).
    virtual void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element);
    // The first present definition surface at the component-local voxel whose face is the local
    // code of the vehicle-frame direction code (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z); null when none.
    [[nodiscard]] virtual c_definition_surface* find_surface(const vx_vec3i& position,
                                                             std::int32_t direction);
    // The same test on the definition's buoyancy surfaces.
    [[nodiscard]] virtual bool has_buoyancy_surface(const vx_vec3i& position, std::int32_t direction);
    // The same test, giving the surface's index in the definition's list (and in surface_colors).
    [[nodiscard]] virtual bool find_surface_index(const vx_vec3i& position, std::int32_t direction,
                                                  std::uint32_t& index);
    // Also get_voxel_count: the number of definition surfaces (0 without a definition).
    [[nodiscard]] virtual std::uint32_t get_surface_count() const;
    [[nodiscard]] virtual vx_vec3i get_voxel_min() const;
    [[nodiscard]] virtual vx_vec3i get_voxel_max() const;
    [[nodiscard]] virtual float get_mass() const;
    // The definition's display name from the text table; the dynamic base prefers the custom name.
    [[nodiscard]] virtual vx_string get_display_name() const;
    [[nodiscard]] virtual vx_string get_display_name_copy() const;
    [[nodiscard]] virtual bool has_custom_name() const;
    virtual void render(c_render_list& list, const c_render_view& view, const vx_mat4& world, std::int32_t a,
                        std::int32_t b, std::int32_t c, std::int32_t d);

    // ---- non-virtual -------------------------------------------------------------------------
    // True when each row and each column of `orientation` has absolute values summing to 1.
    [[nodiscard]] bool has_valid_orientation() const;
    // Also resize_entry_indices: makes surface_colors the length of get_surface_count, keeping the
    // old entries and painting new ones color_base. Nothing when the length already matches.
    void resize_surface_colours();
    // The local face code of a vehicle-frame direction code; 1 when no axis maps onto it.
    [[nodiscard]] std::int32_t local_direction_code(std::int32_t direction) const;

    // ---- fields, constructor order -----------------------------------------------------------
    // 0 to 50.
    std::uint32_t damage = 0;
    // Damaged when `damage` exceeds it.
    std::uint32_t damage_tolerance = 0;
    // Record layout to expect when reading.
    std::uint32_t data_version = 3;
    vx_vec3i voxel_position;
    // Not owned.
    c_scene_vehicle_body* body = nullptr;
    vx_mat3i orientation;
    // Not owned.
    c_component_definition* definition = nullptr;
    // RGBA, bytes in memory order R, G, B, A.
    std::uint32_t color_base = 0xFFFFFFFF;
    std::uint32_t color_base_2 = 0xFFFFFFFF;
    std::uint32_t color_base_3 = 0xFFFFFFFF;
    std::uint32_t color_additive = 0xFFFFFFFF;
    // Also the entry index list: one colour per definition surface.
    vx_array<std::uint32_t> surface_colors;
    std::uint32_t body_id = 0;
    // Created on demand by the client and owned by its UI tree.
    c_ui_element* error_icon = nullptr;
    c_ui_element* error_tooltip = nullptr;
    c_ui_element* error_text = nullptr;
    // Record keys no base read, as XML text, written back as they came. A class that reads its own
    // keys clears `keeps_record_keys` in its constructor.
    vx_array<std::uint8_t> kept_record;
    bool keeps_record_keys = true;

    // Writes the source's record (configuration and run-time flags as given) in the mode and
    // reads it into this component, keeping this component's voxel position. False when the
    // record could not be read whole.
    bool copy_settings_from(c_scene_vehicle_component_base& source, e_archive_mode mode, std::uint32_t flags);

protected:
    // Items 1 to 8 of the record: the configuration by `data_version` (flag bit 0), then
    // "damage" (flag bit 2).
    void serialise_base_record(std::uint32_t flags, vx_archive& archive, vx_xml_node* element);

private:
    void serialise_short_configuration(vx_archive& archive, vx_xml_node* element);
    // Shared by the three surface lookups: the index in the list, or -1.
    [[nodiscard]] std::int64_t find_surface_in(bool buoyancy, const vx_vec3i& position,
                                               std::int32_t direction) const;
};
