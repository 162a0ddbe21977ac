#pragma once
// c_scene_vehicle_component_connector: the connector (type 17), a handle that couples its vehicle
// to another. While it attracts it pulls the anchors the container's coupling search found toward
// its own anchor and, for kinds 0 and 2, into alignment (impulses on the authority only); while
// coupled it passes its inputs to the partner's outputs and the master exchanges fluid. A passive
// connector (definition flag 0x100000) attracts without power, never pulls, and lets go for 120
// ticks after each tick its input is on. Kind 8 carries ordnance, kind 7 sends it the launch.
//
// Record, after the extended base's keys:
//   run-time       children "input_on_off", "input_bool", "input_float", "output_bool",
//                  "output_bool2", "output_float", "input_torque", "input_electric"; then
//                  "is_attracting", "slider_target_pos" (non-finite reads 0), "is_launch"
//   configuration  "ordinance_type"

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/coupling_pull.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <vector>

class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object;
struct logic_gate_panel_row;

// The ordnance a kind-8 connector carries (0 has no entry in the drop-down).
enum class e_ordinance_type : std::int32_t
{
    none = 0,
    utility = 1,
    fuel = 2,
    unguided_bomb = 3,
    laser_guided_bomb = 4,
    gps_guided_bomb = 5,
    rocket = 6,
    rocket_pod = 7,
    laser_guided_missile = 8,
    gps_guided_missile = 9,
    radar_guided_missile = 10,
    torpedo = 11,
    cannon = 12,
};

// The drop-down's text of a value; null for 0 and values without an entry.
[[nodiscard]] const char* ordinance_type_text(std::int32_t value);

// Definition flag: the connector latches passively.
inline constexpr std::uint32_t connector_passive_flag = 0x100000;

class c_scene_vehicle_component_connector : public c_scene_vehicle_component_handle
{
public:
    static constexpr std::uint32_t release_ticks = 120;
    // Drawn from the electric port for every attract entry of a tick.
    static constexpr float attract_draw = 0.099999994f;

    c_scene_vehicle_component_connector();
    ~c_scene_vehicle_component_connector() override;

    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::connector};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    // Steps 1-9: latch, damage, power, values and fluid to the partner.
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Pulls on the authority, a draw per attract entry; both point lists emptied.
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    [[nodiscard]] bool has_animated_parts() const override;
    [[nodiscard]] bool is_detail_part() const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;

    // "Electric not connected", "Missing On/Off".
    [[nodiscard]] vx_string error_lines() const;
    // Kind 8: the "Ordinance" drop-down with its twelve items; none for other kinds.
    [[nodiscard]] std::vector<logic_gate_panel_row> panel_rows() const;
    // The definition's "connector_type"; -1 without a definition.
    [[nodiscard]] std::int32_t kind() const;
    [[nodiscard]] bool is_passive() const;
    // The electric port's supply factor (1 with infinite batteries).
    [[nodiscard]] float power_factor(const c_vehicle_tick_context& context) const;

    // Couples the pair, this connector the master: the constraint of the kind (only with
    // `authority`; a carriage slides on its partner's rail owner and joins its list), then the
    // electric and torque links of the kind. Nothing when already coupled, or for a carriage
    // whose partner belongs to no rail.
    void attach(vx_physics_scene* scene, vx_physics_scene_object* body_object, const vx_vec3& body_offset,
                c_scene_vehicle_component_connector& other, vx_physics_scene_object* other_body_object,
                const vx_vec3& other_offset, bool authority = true);
    // Parts the pair: outputs and links cleared, constraints destroyed (null handles are
    // ignored by the scene), a rail owner's carriages released. A null scene only unlinks.
    void detach(vx_physics_scene* scene);
    // A rail owner lets go of every carriage: sliders destroyed, their partners cleared.
    void release_carriages(vx_physics_scene* scene);
    // The snapped rotation R of a kind 0, 7 or 8 coupling with `other` (both bodies' world
    // rotations given): the partner's frame is O' x R.
    [[nodiscard]] vx_mat3 snapped_rotation(const c_scene_vehicle_component_connector& other,
                                           const vx_mat3& own_world, const vx_mat3& other_world) const;
    // Step 7 on the authority: the carriage's hold on its rail.
    void hold_carriage(c_vehicle_tick_context& context);
    // The anchor in body metres about the body's centre of mass.
    [[nodiscard]] vx_vec3 anchor_in_body(const vx_vec3& body_offset) const;

private:
    void link_electric(c_scene_vehicle_component_connector& other);
    void link_torque(c_scene_vehicle_component_connector& other);
    // Detach step 2 on one side.
    void clear_passed_values();

public:
    // ---- fields, constructor order ------------------------------------------------------------
    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_logic_slot_input_bool input_bool;
    c_vehicle_logic_slot_output_bool output_bool;
    c_vehicle_logic_slot_output_bool output_bool2;
    c_vehicle_logic_slot_input_f32 input_float;
    c_vehicle_logic_slot_output_f32 output_float;
    c_vehicle_logic_slot_input_composite input_composite;
    c_vehicle_logic_slot_output_composite output_composite;
    c_vehicle_logic_slot_input_video input_video;
    c_vehicle_logic_slot_output_video output_video;
    c_vehicle_torque_slot input_torque;
    c_vehicle_fluid_slot fluid_port;
    c_vehicle_electric_slot input_electric;
    // The connector of another vehicle this one is coupled to (not owned); null when none.
    c_scene_vehicle_component_connector* partner = nullptr;
    // Set on the connector whose attach ran; only the master moves fluid.
    bool is_master = false;
    bool is_attracting = false;
    float attract_range = 10.0f;
    float join_distance = 0.25f;
    // Ticks left of a passive latch's release (120 from a tick of input or a held grab).
    std::uint32_t release_timer = 0;
    // Written by the coupling search each tick for the connectors it considers.
    vx_vec3d world_anchor;
    // Shared by both connectors of a pair; null off the authority.
    vx_physics_constraint* ball_socket_constraint = nullptr;
    vx_physics_constraint* fixed_constraint = nullptr;
    vx_physics_constraint* hinge_constraint = nullptr;
    // A rail owner's carriages with their sliders, in coupling order.
    struct carriage_entry
    {
        c_scene_vehicle_component_connector* carriage = nullptr;
        vx_physics_constraint* slider = nullptr;
    };
    vx_ring_array<carriage_entry> carriages;
    // A carriage's slider on its rail owner's body.
    vx_physics_constraint* slider_constraint = nullptr;
    // A rail piece (kind 6): the first piece of its rail (not owned), set by the body's
    // `link_rails`. The owner alone keeps the rail's extent: start and end in body metres about
    // the centre of mass, the slider range along its local -z, its length.
    c_scene_vehicle_component_connector* rail_owner = nullptr;
    vx_vec3 rail_start;
    vx_vec3 rail_end;
    float rail_max = 0.0f;
    float rail_min = 0.0f;
    float rail_length = 0.0f;
    float slider_target_pos = 0.0f;
    // Whether the carriage's slider motor was on after the last hold.
    bool slider_motor_on = false;
    // Filled by the coupling search each tick; emptied by `post_tick`.
    vx_ring_array<coupling_pull> attract_points;
    vx_ring_array<coupling_pull> align_points;
    vx_vec3d sound_position;
    sound_source sound;
    std::int32_t ordinance_type = 0;
    bool is_launch = false;
};

static_assert(component_types_nest<c_scene_vehicle_component_connector, c_scene_vehicle_component_handle>);

inline c_scene_vehicle_component_connector* c_scene_vehicle_component_base::as_connector()
{
    return component_cast<c_scene_vehicle_component_connector>(this);
}
