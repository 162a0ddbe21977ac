#pragma once
// c_scene_vehicle_component_sonar: the sonar component (type 57). Held in the water and powered,
// it lists up to sixteen contacts by azimuth and elevation and steers toward one. A rising edge on
// its ping input sends a ping: the echoes of physics objects and reflectors come back as a front
// travelling 12.333333 m a tick, nearer ones first. While the ping input is off it hears the
// sonar noise of engines, motors and pinging sonars; while it is on, it is such a noise itself.
//
// Record, after the extended base's keys, run-time only: the port children "input_on_off",
// "input_on_off_2", "input_electric", "output_composite", "output_composite_2".
//
// Work a tick is bounded: the echoes of a ping are the 4,096 strongest, sorted by distance once
// so that the arriving front is a cursor; at most 256 contacts enter the merge and at most 32
// visibility rays are cast.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/sonar_contact.h"
#include "vehicle/components/sonar_contact_merge.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class vx_physics_scene_object;

struct sonar_echo
{
    const vx_physics_scene_object* object = nullptr;
    vx_vec3d position;
    // From the sonar when the ping went out.
    float distance = 0.0f;
    float strength = 0.0f;
};

class c_scene_vehicle_component_sonar : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr std::uint32_t max_contacts = 16;
    static constexpr std::uint32_t max_echoes = 4096;
    static constexpr std::uint32_t max_merged = 256;
    static constexpr std::uint32_t max_rays = 32;
    // Metres the front travels a tick.
    static constexpr double front_step = 12.333333;
    static constexpr float ping_radius = 235.0f;

    c_scene_vehicle_component_sonar();

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::sonar};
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
    void emit_point(c_vehicle_tick_context& context) override;
    void simulate_tick(c_vehicle_tick_context& context) override;

    [[nodiscard]] vx_string error_lines() const;
    [[nodiscard]] float definition_range() const;
    [[nodiscard]] vx_mat4d mount_transform(const c_vehicle_tick_context& context) const;
    // The echoes of the last ping, nearest first.
    [[nodiscard]] const std::vector<sonar_echo>& echoes() const { return m_echoes; }
    // Contacts heard in the last tick past the merge's cap.
    [[nodiscard]] std::uint64_t last_tick_dropped() const { return m_dropped; }

    // ---- ports, in registration order
    c_vehicle_electric_slot electric;
    c_vehicle_logic_slot_input_bool on_off_input;
    c_vehicle_logic_slot_input_bool ping_input;
    c_vehicle_logic_slot_output_composite contact_output;
    c_vehicle_logic_slot_output_composite steering_output;

    // ---- own state
    vx_ring_array<sonar_contact> contacts;
    std::uint32_t ticks_since_ping = 0;
    bool ping_state = false;
    vx_vec3 previous_direction;
    float stored_azimuth_change = 0.0f;
    float stored_elevation_change = 0.0f;
    float azimuth_steering = 0.0f;
    float elevation_steering = 0.0f;
    bool has_previous = false;
    // Kept only while a debug view asks for them (`keep_debug_lists`).
    bool keep_debug_lists = false;
    vx_ring_array<vx_vec3d> contact_positions;
    // Rays cast in the last tick.
    std::uint32_t last_tick_rays = 0;

private:
    struct frame
    {
        vx_vec3d origin;
        vx_vec3d right;
        vx_vec3d up;
        vx_vec3d forward;
    };
    void go_quiet();
    void ping(c_vehicle_tick_context& context, const vx_vec3d& origin);
    void add_echo(const vx_physics_scene_object* object, const vx_vec3d& position, double distance,
                  double strength);
    void arrive(const vx_vec3d& origin);
    void listen(c_vehicle_tick_context& context, const vx_vec3d& origin);
    void add_heard(const vx_physics_scene_object* object, const vx_vec3d& position, float distance,
                   float strength);
    void merge(const vx_vec3d& origin);
    void list(c_vehicle_tick_context& context, const frame& axes);
    void steer(const frame& axes);
    void publish();
    [[nodiscard]] float next_random();

    std::vector<sonar_echo> m_echoes;
    std::uint32_t m_echo_cursor = 0;
    std::vector<sonar_contact> m_heard;
    sonar_contact_merge m_merge;
    // The merged contacts strong enough to list, at the front of `m_heard`.
    std::size_t m_listable = 0;
    // Contacts past the merge's cap in this tick.
    std::uint64_t m_dropped = 0;
    std::uint32_t m_random = 0;
};

static_assert(component_types_nest<c_scene_vehicle_component_sonar, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_sonar* c_scene_vehicle_component_base::as_sonar()
{
    return component_cast<c_scene_vehicle_component_sonar>(this);
}
