#pragma once
// c_scene_vehicle_component_radar: the radar component (type 56). "radar_type" 0 sweeps a
// pyramid beam about its y axis (forward +z), 1 about its z axis (forward +y); both scan every
// scan_interval ticks for physics objects and the world's radar points and reflectors, check line
// of sight to the strongest returns and report up to eight targets with steering toward the
// strongest; every vehicle seen gets event 145. Type 2 is a laser spot detector working in
// post_tick: the laser points of its channel within a cone about its +y.
//
// Record, after the extended base's keys:
//   configuration  "m_fov_x", "m_fov_y", "m_pitch_angle" (omitted at 0), children
//                  "m_sweep_limit", "m_sweep_speed", "m_range_factor" (omitted at 0),
//                  "m_sweep_mode" (omitted at 1), "is_infrared" (omitted when clear)
//   run-time       "m_interval_counter", "m_sweep_angle" (omitted at 0), "m_sweeping_clockwise"
//                  (omitted when clear), "m_sweep_mode" again, then the port children
// Read values are made safe: a fov outside 0.01..0.25 or not finite reads 0.02, the pitch is
// clamped to -0.125..0.125, a mode outside 0..3 reads 1, non-finite numbers read 0 or their
// defaults.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_query.h"
#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/sensor_contacts.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <cstdint>
#include <vector>

struct logic_gate_panel_row;

class c_scene_vehicle_component_radar : public c_scene_vehicle_component_extended_base
{
public:
    enum class e_radar_sweep_mode : std::int32_t
    {
        static_beam = 0,
        clockwise = 1,
        anticlockwise = 2,
        sweep = 3,
    };
    static constexpr std::uint32_t max_targets = 8;
    // Visibility rays a scan may cast.
    static constexpr std::uint32_t max_rays = 32;
    static constexpr std::uint32_t max_scan_interval = 3600;
    static constexpr float default_fov = 0.02f;

    c_scene_vehicle_component_radar();

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::radar};
    [[nodiscard]] bool query_definition_flag() const override;
    void bind_ports() override;
    void register_ports() override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void reset_runtime() override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    // A custom name alone; otherwise nothing below detail 2, then the name and the info lines.
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void post_tick(c_vehicle_tick_context& context) override;

    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // The property panel's rows after the dynamic base's: the laser detector's "Infrared"
    // checkbox; for the others the sweep mode, speed and limit, the pitch and the two beam angles
    // (its "FOV X" edits "m_fov_y", its "FOV Y" "m_fov_x").
    [[nodiscard]] std::vector<logic_gate_panel_row> panel_rows() const;
    // The definition's "radar_type" (0 without a definition).
    [[nodiscard]] std::int32_t radar_type() const;
    [[nodiscard]] float definition_range() const;
    // The mounting frame: body transform x (orientation, voxel x 0.25 - centre of mass).
    [[nodiscard]] vx_mat4d mount_transform(const c_vehicle_tick_context& context) const;
    // mount x sweep turn x pitch turn.
    [[nodiscard]] vx_mat4d beam_transform(const vx_mat4d& mount) const;
    // The five planes of the beam from its apex.
    [[nodiscard]] sensor_view_volume beam_volume(const vx_mat4d& beam) const;

    // ---- ports, in registration order
    c_vehicle_electric_slot electric;
    c_vehicle_logic_slot_input_bool on_off_input;
    c_vehicle_logic_slot_output_f32 sweep_output;
    c_vehicle_logic_slot_input_f32 channel_input;
    c_vehicle_logic_slot_output_composite target_output;
    c_vehicle_logic_slot_output_composite steering_output;

    // ---- configuration
    float fov_x = default_fov;
    float fov_y = default_fov;
    float pitch_angle = 0.0f;
    numeric_property sweep_limit;
    numeric_property sweep_speed = numeric_property::from_value(1.0f);
    float range_factor = 0.0f;
    e_radar_sweep_mode sweep_mode = e_radar_sweep_mode::clockwise;
    bool is_infrared = false;

    // ---- run-time state
    std::uint32_t interval_counter = 0;
    std::uint32_t scan_interval = 15;
    // Radians, never wrapped.
    float sweep_angle = 0.0f;
    bool sweeping_clockwise = false;
    float effective_range = 0.0f;
    vx_ring_array<sensor_radar_contact> targets;
    float stored_azimuth_change = 0.0f;
    float stored_elevation_change = 0.0f;
    float azimuth_steering = 0.0f;
    float elevation_steering = 0.0f;
    vx_vec3 previous_direction;
    bool has_previous = false;
    // Kept only while a debug view asks for them (`keep_debug_lists`).
    bool keep_debug_lists = false;
    vx_ring_array<vx_vec3d> target_positions;
    // Rays cast by the last scan.
    std::uint32_t last_scan_rays = 0;

private:
    void clear_targets();
    void sweep(float speed);
    void scan(c_vehicle_tick_context& context);
    void gather_returns(c_vehicle_tick_context& context, const sensor_view_volume& volume,
                        const vx_vec3d& apex);
    void gather_points(const vx_ring_array<vehicle_radar_point>& points, const sensor_view_volume& volume,
                       const vx_vec3d& apex, bool radar_point);
    [[nodiscard]] bool visible(c_vehicle_tick_context& context, const sensor_radar_contact& contact,
                               const vx_vec3d& apex);
    void add_target(sensor_radar_contact contact, const vx_vec3d& apex, const vx_vec3d& right,
                    const vx_vec3d& forward, const vx_vec3d& up);
    void steer(const vx_vec3d& right, const vx_vec3d& forward, const vx_vec3d& up);
    void publish();
    void detect_lasers(c_vehicle_tick_context& context);
    [[nodiscard]] float next_random();
    // The returns, strongest first, into m_sorted.
    void sort_returns();
    // Safe values after a read.
    void sanitise();

    vx_ring_array<sensor_radar_contact> m_returns;
    // Reused: sorting allocates nothing once grown.
    std::vector<sensor_radar_contact> m_sorted;
    std::uint32_t m_random = 0;
};

static_assert(component_types_nest<c_scene_vehicle_component_radar, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_radar* c_scene_vehicle_component_base::as_radar()
{
    return component_cast<c_scene_vehicle_component_radar>(this);
}
