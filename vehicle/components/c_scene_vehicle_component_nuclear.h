#pragma once
// c_scene_vehicle_component_nuclear: the reactor parts (type 54). The definition's
// "nuclear_component_type" picks the kind: 0 a fuel assembly, built into the vehicle, which takes
// one fuel rod and couples to its four neighbours ("x+", "x-", "z+", "z-"); 1 a fuel rod on a body
// of its own, which carries the reaction, heats and irradiates its surroundings and melts down; 2 a
// control rod whose insertion damps the assemblies it touches. While an assembly holds a rod it
// drives the rod's reaction; the rod's own step then only heats, burns fuel and feeds the world.
//
// Record, after the extended base's keys, run-time state only: children "output_measure" and
// "output_measure_2", then "temp" (not finite reads 20), "react", "react_next" (0..50), "insert"
// (0..1), "fuel_factor" (0..1) (not finite reads 0) and "fire"; "temp" is left out at 20.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/easing.h"
#include "engine/core/vx_string.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/coupling_pull.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/vehicle_component_coupling.h"

#include <array>
#include <cstdint>
#include <memory>

class c_named_part_context;
class c_vehicle_compartment;
class vehicle_heat_source;
class vehicle_radiation_source;
class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object;

enum class e_nuclear_kind : std::int32_t
{
    assembly = 0,
    fuel_rod = 1,
    control_rod = 2,
};

class c_scene_vehicle_component_nuclear : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr std::uint32_t neighbour_count = 4;
    static constexpr float react_limit = 50.0f;
    static constexpr float meltdown_temperature = 1500.0f;
    static constexpr std::uint32_t meltdown_period = 300;

    c_scene_vehicle_component_nuclear();
    ~c_scene_vehicle_component_nuclear() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::nuclear};
    void bind_ports() override;
    // Damage setter: the first point marks the damage event; 0 clears it and the fire.
    std::uint32_t set_damage(std::uint32_t value) override;
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // Fuel rods: picks one of the three explosion sounds.
    void bind_sounds(c_audio_setup& audio) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    void build_parts() override;
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool has_animated_parts() const override;

    // The definition's kind; -1 without a definition.
    [[nodiscard]] std::int32_t kind() const;
    [[nodiscard]] bool is_kind(e_nuclear_kind value) const
    {
        return kind() == static_cast<std::int32_t>(value);
    }
    // Only an assembly and a fuel rod join, in either order.
    [[nodiscard]] static bool joins(const c_scene_vehicle_component_nuclear& a,
                                    const c_scene_vehicle_component_nuclear& b);
    // damage = min(n, 50); the event and fire flags as `set_damage` keeps them.
    void set_clamped_level(std::uint32_t n);
    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;

    // Joins this component (on body A) with the other (on body B): links, the connector sound and,
    // on the authority, the fixed joint at the two connector frames in one of four quarter turns.
    // Nothing when this one is already linked or the other is this one.
    void attach(vx_physics_scene* scene, vx_physics_scene_object* body_object, const vx_vec3& body_offset,
                c_scene_vehicle_component_nuclear& other, vx_physics_scene_object* other_body_object,
                const vx_vec3& other_offset, bool authority = true);
    // Undoes a join: wakes both bodies, destroys the joint once and clears both links.
    void release(vx_physics_scene* scene);

    // ---- ports --------------------------------------------------------------------------------
    c_vehicle_logic_slot_output_f32 output_measure;
    c_vehicle_logic_slot_output_f32 output_measure_2;
    c_vehicle_logic_slot_input_bool on_off_input;
    c_vehicle_logic_slot_input_f32 number_input;
    std::array<vehicle_component_coupling, neighbour_count> links;

    // ---- fields -------------------------------------------------------------------------------
    c_named_part_context* named_parts = nullptr;
    // The rod's hum or the control rod's drive; the connector's click.
    sound_source reaction_sound;
    sound_source connector_sound;
    // Written by the compartment rebuild: -1 and null when the component lies in no compartment.
    std::int32_t compartment_index = -1;
    c_vehicle_compartment* compartment = nullptr;
    float temp = 20.0f;
    float react = 0.0f;
    float react_next = 0.0f;
    float insert = 0.0f;
    float fuel_factor = 0.0f;
    std::shared_ptr<vehicle_heat_source> heat_source;
    std::shared_ptr<vehicle_radiation_source> radiation_source;
    bool event_pending = false;
    bool fire = false;
    std::uint32_t meltdown_counter = 0;
    vx_string explosion_sound_name;
    c_math_blend_value<float> ambient_temperature{20.0f, 16.0f, e_blend_mode_linear, e_blend_kind_power};
    // The joined partner (a fuel rod for an assembly, the assembly for a rod; not owned) and the
    // fixed joint holding the pair (owned by the physics scene, shared by both); null when free.
    c_scene_vehicle_component_nuclear* partner = nullptr;
    vx_physics_constraint* pair_constraint = nullptr;
    // Filled by the coupling search each tick; emptied by post_tick.
    vx_ring_array<coupling_pull> attract_points;
    vx_ring_array<coupling_pull> align_points;
    // An assembly takes a rod only while set; rods and control rods keep it set.
    bool accepts_rod = true;
    // Written by the coupling search each tick.
    vx_vec3d world_anchor;

private:
    void step_assembly(c_vehicle_tick_context& context);
    void cool_rod(c_vehicle_tick_context& context, c_scene_vehicle_component_nuclear& rod);
    void step_fuel_rod(c_vehicle_tick_context& context);
    void step_rod_harm(c_vehicle_tick_context& context, const vx_vec3d& position);
    void step_rod_sources(c_vehicle_tick_context& context, const vx_vec3d& position);
    void step_control_rod(c_vehicle_tick_context& context);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_nuclear, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_nuclear* c_scene_vehicle_component_base::as_nuclear()
{
    return component_cast<c_scene_vehicle_component_nuclear>(this);
}
