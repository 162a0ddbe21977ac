#pragma once
// c_scene_vehicle_component_jet_engine: one jet part (type 34). The definition's
// "jet_engine_component_type" picks its stage: 0 intake, 1 compressor, 2 combustion chamber,
// 3 turbine, 4 exhaust, 5 duct. Parts pass air amount and temperature to their neighbours every
// tick and share one shaft speed; the chamber burns jet fuel, the turbine charges its electric
// network and may drive a shaft, the exhaust pushes the body and keeps a wash volume.
//
// Record, after the extended base's keys, run-time state only: children "input_f32",
// "input_f32_2", "input_bool", "output_f32_1", "output_f32_2", "output_f32_3", "input_fluid",
// "electric", "torque", then "air_in", "air_out", "temp_in", "temp_out", "rps", "rps_prev",
// "prop_rotation" (a non-finite value reads 0) and "fire".

#include "effects_audio/effects/timed_light.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/physics/vx_physics_ghost.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>
#include <memory>

class c_named_part_context;
class c_vehicle_compartment;
class vehicle_particle_emitter;

// The stage a jet part plays ("jet_engine_component_type").
enum class e_jet_stage : std::int32_t
{
    intake = 0,
    compressor = 1,
    combustion_chamber = 2,
    turbine = 3,
    exhaust = 4,
    duct = 5,
};

// What the wash ghost tells contact handlers: the body's owner record with kind 5 and the part.
struct jet_wash_user_record
{
    std::int32_t kind = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    c_scene_vehicle_component_base* owner = nullptr;
};

// One object standing in an exhaust's wash during a physics update.
struct jet_wash_hit
{
    vx_vec3d point;
    vx_vec3 normal;
    // The other object's user record (may be null) and the object itself.
    void* other_record = nullptr;
    vx_physics_scene_object* other = nullptr;
    float strength = 0.0f;
};

// The part's one-shot sound handles: emptied at each start or stop of its stage's sound; the
// audio side fills them.
struct jet_sound_triggers
{
    std::shared_ptr<const void> start_1;
    std::shared_ptr<const void> start_2;
    std::shared_ptr<const void> start_3;
    std::shared_ptr<const void> stop;
    std::int32_t active = 0;
    float level = 0.0f;
};

class c_scene_vehicle_component_jet_engine : public c_scene_vehicle_component_extended_base
{
public:
    // Wash hits kept per exhaust per physics update; further contacts are counted and dropped.
    static constexpr std::uint32_t wash_hit_limit = 64;
    // The shaft speed is held within plus or minus this many rotations per second.
    static constexpr float rps_ceiling = 10000.0f;
    // Definition flag of the rotating exhaust.
    static constexpr std::uint32_t rotating_exhaust_flag = 0x200000;
    // The turbine's electric store.
    static constexpr float turbine_capacity = 0.025f;

    c_scene_vehicle_component_jet_engine();
    ~c_scene_vehicle_component_jet_engine() override;

    void bind_ports() override;
    std::uint32_t set_damage(std::uint32_t value) override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::jet_engine};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void bind_sounds(c_audio_setup& audio) override;
    // Exhausts: the wash ghost.
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    // Exhausts: moves the wash ghost and collects what stands in it.
    void step_physics_effects(vx_physics_scene& scene, const vx_mat4d& body_transform,
                              const vx_vec3& body_centre) override;
    // Intakes: the compartment at "compartment_sample_pos".
    void bind_compartment(const vehicle_compartment_voxel_map& map, const vehicle_compartment_list& list,
                          std::uint32_t owner_body_id) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    // A noise source of loudness |rps| / 10.
    void emit_point(c_vehicle_tick_context& context) override;
    // The stage's step (c_scene_vehicle_component_jet_engine_stages.cpp).
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Shaft averaging.
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool has_animated_parts() const override;

    // The definition's stage; a duct without a definition.
    [[nodiscard]] e_jet_stage stage() const;
    [[nodiscard]] bool is_rotating_exhaust() const;
    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;

    // Step 1 of every stage: air and temperature with the neighbours.
    void exchange_with_neighbours();
    // Raises every part of the assembly (each once) to at least `level`.
    void damage_assembly(std::uint32_t level);
    // The wash box's half extents and its centre in the part's frame.
    [[nodiscard]] vx_vec3 wash_half_extents() const;
    [[nodiscard]] vx_vec3 wash_offset() const;

    // ---- ports, constructor order -------------------------------------------------------------
    c_vehicle_electric_slot electric;
    c_vehicle_logic_slot_input_bool input_bool;
    c_vehicle_logic_slot_input_f32 input_f32;
    c_vehicle_logic_slot_input_f32 input_f32_2;
    c_vehicle_logic_slot_output_f32 output_f32_1;
    c_vehicle_logic_slot_output_f32 output_f32_2;
    c_vehicle_logic_slot_output_f32 output_f32_3;
    c_vehicle_fluid_slot input_fluid;
    c_vehicle_torque_slot torque;

    // ---- fields, constructor order ------------------------------------------------------------
    jet_wash_user_record wash_user_record;
    // Owned by the physics scene; destroyed by `release_physics`.
    vx_physics_ghost_object* wash_ghost = nullptr;
    vx_ring_array<jet_wash_hit> wash_hits;
    float wash_strength = 50.0f;
    float rps = 0.0f;
    float rps_prev = 0.0f;
    float prop_rotation = 0.0f;
    float prop_rotation_prev = 0.0f;
    float air_in = 0.0f;
    float air_out = 0.0f;
    float temp_in = 0.0f;
    float temp_out = 0.0f;
    // The parts joined to its connection points through ducts, set when the vehicle enters the
    // scene (not owned). The link may list a part twice; every walk counts it once.
    vx_ring_array<c_scene_vehicle_component_jet_engine*> upstream_parts;
    vx_ring_array<c_scene_vehicle_component_jet_engine*> downstream_parts;
    jet_sound_triggers sound_triggers;
    c_audio_setup* audio_setup = nullptr;
    c_named_part_context* audio_context = nullptr;
    std::shared_ptr<vehicle_particle_emitter> exhaust_emitter;
    std::shared_ptr<vehicle_particle_emitter> exhaust_strip_emitter;
    vx_shared_ptr<timed_light> exhaust_light;
    vx_shared_ptr<exhaust_flame_record> afterburner_flame;
    float afterburner_level = 0.0f;
    bool fire = false;
    c_vehicle_compartment* compartment = nullptr;
    vx_mat3 nozzle_rotation;
    vx_shared_ptr<vx_vec3> last_impulse;

    // The part's own random generator, seeded per component.
    std::uint32_t random_state = 0;
    // Contacts past `wash_hit_limit`, over the part's life.
    std::uint64_t dropped_wash_hits = 0;
    // Thrust impulses handed to the physics scene (fan and exhaust), over the part's life.
    std::uint64_t impulses_applied = 0;

private:
    // The stage steps.
    void step_intake(c_vehicle_tick_context& context);
    void step_compressor(c_vehicle_tick_context& context);
    void step_combustion_chamber(c_vehicle_tick_context& context);
    void step_turbine(c_vehicle_tick_context& context);
    void step_exhaust(c_vehicle_tick_context& context);
    void exhaust_effects(c_vehicle_tick_context& context, const vx_vec3d& thrust_point, const vx_vec3& axis,
                         const vx_vec3& velocity);
    // The jet fuel a draw of at most `limit` obtains through `input_fluid`.
    float take_jet_fuel(const c_vehicle_tick_context& context, float limit);
    void apply_thrust(c_vehicle_tick_context& context, const vx_vec3& impulse, const vx_vec3& lever);
    // Sets `active` and empties the handles of the transition.
    void set_sound_active(bool on);
    // A uniform value in 0..1 from the part's generator.
    float random_unit();
    // The part's frame in the body's world: its orientation and position.
    [[nodiscard]] vx_mat4d part_world_transform(const vx_mat4d& body_transform, const vx_vec3& centre) const;
    [[nodiscard]] vx_mat4d wash_transform(const vx_mat4d& body_transform, const vx_vec3& centre) const;
    // Empties both neighbour lists and frees their storage.
    void drop_neighbours();

    vx_physics_scene* m_scene = nullptr;
    vx_vec3 m_body_centre;
    // Reused by the walks and the ghost's contacts.
    vx_ring_array<c_scene_vehicle_component_jet_engine*> m_walk;
    vx_ring_array<vx_physics_contact> m_contacts;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_jet_engine, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_jet_engine* c_scene_vehicle_component_base::as_jet_engine()
{
    return component_cast<c_scene_vehicle_component_jet_engine>(this);
}
