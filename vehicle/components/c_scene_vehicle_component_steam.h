#pragma once
// c_scene_vehicle_component_steam: the steam component (type 53). The definition's
// "steam_component_type" picks one of thirteen kinds: boilers and condensers pass a water loop
// through their secondary contents and boil or condense their primary; fireboxes, oil burners and
// electric heaters warm a water jacket; hoppers, bins, dispensers, smelters and drills share the
// vehicle's ore store through "coal" couplings; pistons share a crank through "steam_piston"
// couplings; turbines and locomotive cylinders turn steam into shaft or train speed. Kinds above
// 12 keep their record and do nothing.
//
// Record, after the extended base's keys:
//   configuration  "fluid_fill", "coal_fill" (0..1; not finite reads 1), "starting_rotation"
//                  (-0.5..0.5; not finite reads 0), "ore_filter", "convert_type"
//   run-time       children "output_measure", "output_measure_2", "output_measure_3", "fluid_1",
//                  "fluid_2", "input_electric", "torque_value_1", "torque_value_2", then
//                  "fluid_spawner_pending", children "contained_volume" and
//                  "contained_volume_secondary", then "coal_render_level", "coal_life" (0..1; not
//                  finite reads 0), "ignition_counter" (0..3600), "temperature" (not finite reads
//                  20), "fire"

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/easing.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/physics/vx_physics_ghost.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/drill_registration.h"
#include "vehicle/components/hopper_zone.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <array>
#include <cstdint>
#include <memory>

class c_named_part_context;
class c_vehicle_ore_island;
class c_vehicle_piston_island;
class c_vehicle_train_island;
class vehicle_heat_source;
class vehicle_particle_emitter;
class vehicle_peers;

enum class e_steam_component_type : std::int32_t
{
    boiler = 0,
    condenser = 1,
    turbine = 2,
    piston = 3,
    firebox = 4,
    hopper = 5,
    ore_dispenser = 6,
    storage_bin = 7,
    smelter = 8,
    drill = 9,
    locomotive_cylinders = 10,
    electric_heater = 11,
    oil_burner = 12,
};

// What a drill's ghost tells contact handlers: the body's owner record with kind 5 and the part.
struct steam_drill_ghost_record
{
    std::int32_t kind = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    c_scene_vehicle_component_base* owner = nullptr;
};

// One thing a spinning drill's ghost touches: where, what, how far from the ghost's centre and
// how many ticks the entry lives.
struct steam_drill_contact
{
    vx_vec3d point;
    vx_physics_scene_object* other = nullptr;
    float distance = 0.0f;
    std::int32_t lifetime = 120;
};

// One coupling a kind binds: type, name and gender.
struct steam_coupling
{
    const char* type;
    const char* name;
    std::int32_t gender;
};

class c_scene_vehicle_component_steam : public c_scene_vehicle_component_extended_base
{
public:
    // A burner lit once burns this many ticks before it may go out.
    static constexpr std::int32_t ignition_ticks = 3600;
    // Over-pressure harm repeats every this many ticks.
    static constexpr std::uint32_t burst_period = 300;
    static constexpr float burst_pressure = 10.0f;
    // Ore pieces (item 28, "uses" its ore type) go in and out by hand.
    static constexpr std::int32_t ore_item = 28;
    static constexpr std::int32_t ore_type_count = 12;
    static constexpr std::uint32_t all_ore_types = (1u << ore_type_count) - 1u;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::steam};

    c_scene_vehicle_component_steam();
    ~c_scene_vehicle_component_steam() override;

    void bind_ports() override;
    // Damage setter: see `set_clamped_level`.
    std::uint32_t set_damage(std::uint32_t value) override;
    [[nodiscard]] bool query_definition_flag() const override;
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    void build_parts() override;
    [[nodiscard]] bool has_animated_parts() const override;
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    int push_lua_data(lua_State* state, int table_index) override;
    // Drills: a ghost box (half-extent 0.5, group 1, mask 256) half a metre along the part's +y
    // axis; released by queueing its destruction; after each physics read-back, while the drill
    // spins faster than 1, the ghost follows the part and its contacts refill the list.
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    void step_physics_effects(vx_physics_scene& scene, const vx_mat4d& body_transform,
                              const vx_vec3& body_centre) override;

    // damage = min(value, 50); for burners a non-zero value while above 150 degrees raises the
    // damage event; 0 clears the event and the fire.
    void set_clamped_level(std::uint32_t value);
    // The kind the definition gives (0 without one).
    [[nodiscard]] std::int32_t steam_kind() const;
    // The couplings a kind binds by table (none for kind 10, whose links follow its definition,
    // and for kinds outside 0..12).
    [[nodiscard]] static const steam_coupling* kind_couplings(std::int32_t kind, std::uint32_t& count);
    // Fireboxes, hoppers and storage bins take ore by hand.
    [[nodiscard]] bool can_interact_at() const;
    // The allowed type (bit t of the mask allows type t) with the smallest positive amount below
    // 99999, the lower type on a tie; -1 when none.
    [[nodiscard]] std::int32_t pick_ore_type(std::uint32_t mask) const;
    struct fill_state
    {
        bool has_room = false;
        bool has_content = false;
    };
    // Both false unless the part takes ore by hand and has a store.
    [[nodiscard]] fill_state get_fill_state() const;
    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // The definition's voxel count.
    [[nodiscard]] float voxel_count() const;
    // The sum of the store's twelve amounts (0 without a store).
    [[nodiscard]] std::int64_t store_total() const;
    // On the authority every stock change goes through here, in the order made: the store takes
    // the amount at once (clamped to 0..capacity) and the remote peers are told the new amount.
    // Nothing without a store or for a type outside 0..11.
    void apply_store_change(c_vehicle_tick_context& context, std::int32_t type, std::int32_t amount);
    // The same from outside the vehicle tick (the hopper intake, the drilling pass): `peers` may be
    // null (nobody told); the event names this part's voxel on the body.
    void apply_store_change(vehicle_peers* peers, std::uint32_t vehicle_id, std::uint32_t body_index,
                            std::int32_t type, std::int32_t amount);
    // One more of the type while the store has room (total below capacity), through
    // apply_store_change; false without a store, room or a type in 0..11.
    bool take_into_store(vehicle_peers* peers, std::uint32_t vehicle_id, std::uint32_t body_index,
                         std::int32_t type);
    // A smelter's counter stops here.
    static constexpr std::uint32_t smelting_counter_limit = 32000;
    // A drill keeps at most this many contacts; further ones are counted and dropped.
    static constexpr std::uint32_t drill_contact_limit = 64;

    // ---- ports --------------------------------------------------------------------------------
    std::array<c_vehicle_fluid_slot, 5> fluid_inputs;
    c_vehicle_logic_slot_output_f32 output_measure;
    c_vehicle_logic_slot_output_f32 output_measure_2;
    c_vehicle_logic_slot_output_f32 output_measure_3;
    c_vehicle_logic_slot_input_bool on_off_input;
    c_vehicle_electric_slot input_electric;
    c_vehicle_torque_slot torque_value_1;
    c_vehicle_torque_slot torque_value_2;

    // ---- fields -------------------------------------------------------------------------------
    float fluid_fill = 1.0f;
    bool fluid_spawner_pending = true;
    float coal_fill = 1.0f;
    // -1: every ore type.
    std::int32_t ore_filter = -1;
    std::int32_t convert_type = 0;
    float temperature = 20.0f;
    float starting_rotation = 0.0f;
    float coal_render_level = 0.0f;
    float coal_life = 0.0f;
    std::int32_t ignition_counter = 0;
    c_fluid_contents contained_volume;
    c_fluid_contents contained_volume_secondary;
    bool fire = false;
    // A damage event is due at the next post-tick.
    bool raise_event = false;
    // Turbines and drills.
    float speed = 0.0f;
    // Dispensers.
    float dispense_timer = 0.0f;
    float dispense_rate = 0.0f;
    std::uint32_t smelting_counter = 0;
    // Drills: turns, for drawing; the working segment in the world (kept for the debug line).
    float drill_rotation = 0.0f;
    vx_vec3d drill_start;
    vx_vec3d drill_end;
    float fire_flicker = 1.0f;
    std::array<bool, 2> cylinder_phases{};
    std::uint32_t explosion_beat = 0;
    // Burners: this tick's glow (0..1) and whether the fire burns.
    float glow = 0.0f;
    bool burning = false;
    // The fire effect stays detached on this headless build.
    const void* fire_effect = nullptr;
    c_math_blend_value<float> smoothed_temperature{20.0f, 16.0f, e_blend_mode_linear, e_blend_kind_power};
    // Machine islands (not owned): the ore and piston islands of the vehicle, the train island of
    // the body this part feeds; null until the island builds reach the part.
    c_vehicle_ore_island* ore_island = nullptr;
    c_vehicle_piston_island* piston_island = nullptr;
    c_vehicle_train_island* fed_train_island = nullptr;

    // ---- handles ------------------------------------------------------------------------------
    // A drill's entry in the world layers' mining list.
    vx_shared_ptr<drill_registration> mining_record;
    // A hopper's catching box in the world layers' list.
    vx_shared_ptr<hopper_zone> catch_zone;
    // A drill's ghost (owned by the physics scene, destroyed through release_physics), the record
    // it carries, its contacts of the last physics read-back and the scratch list they come in.
    vx_physics_ghost_object* drill_ghost = nullptr;
    steam_drill_ghost_record drill_ghost_record;
    vx_ring_array<steam_drill_contact> drill_contacts;
    vx_ring_array<vx_physics_contact> drill_ghost_contacts;
    // Contacts past drill_contact_limit, over the part's life.
    std::uint64_t dropped_drill_contacts = 0;
    // The dispenser's own draws (timer, piece speed), seeded from its place on the body.
    std::uint32_t dispense_random = 0;
    std::shared_ptr<vehicle_heat_source> heat_source;
    std::shared_ptr<vehicle_particle_emitter> leak_emitter;
    sound_source steam_sound;
    sound_source sfx2_sound;
    c_named_part_context* audio_context = nullptr;

private:
    // c_scene_vehicle_component_steam_heat.cpp.
    void pass_through_loop(const vx_vec3& point, float valve);
    void step_boiler(c_vehicle_tick_context& context);
    void step_condenser(c_vehicle_tick_context& context);
    void step_burner(c_vehicle_tick_context& context);
    // The kind's own burner step; returns the cooling factor a.
    float step_firebox(c_vehicle_tick_context& context);
    float step_oil_burner(c_vehicle_tick_context& context);
    float step_electric_heater(c_vehicle_tick_context& context);
    // Draws `amount` of air through fluid_3 and pushes it out as exhaust at `hot` through fluid_4;
    // the fraction of the burn both allowed (0..1).
    [[nodiscard]] float breathe(float amount, float hot);
    void burst(c_vehicle_tick_context& context);
    void leak(c_vehicle_tick_context& context, float fraction);
    // The blend's value after this tick's step.
    float follow_ambient(c_vehicle_tick_context& context);
    // While switched off a lit burner's count-down runs; at 0 it burns on only while hot enough.
    void burn_down();
    [[nodiscard]] vx_vec3 local_point() const;
    // c_scene_vehicle_component_steam_power.cpp.
    void step_turbine(c_vehicle_tick_context& context);
    void step_piston();
    void step_cylinders();
    // One cylinder of the pair; its push.
    float step_cylinder(std::uint32_t index, float wheel_turns);
    // c_scene_vehicle_component_steam_ore.cpp.
    void apply_store_weight(c_vehicle_tick_context& context);
    void step_hopper(c_vehicle_tick_context& context);
    // Lists the hopper's catching box once; keeps its body transform current.
    void keep_catch_zone(c_vehicle_tick_context& context);
    void step_storage_bin(c_vehicle_tick_context& context);
    void step_smelter(c_vehicle_tick_context& context);
    void step_dispenser(c_vehicle_tick_context& context);
    // On the authority: one piece of the type out along the axis, taken from the store only once
    // its request is queued.
    void dispense_piece(c_vehicle_tick_context& context, std::int32_t type, const vx_vec3& axis,
                        const vx_vec3& point_velocity);
    void step_drill(c_vehicle_tick_context& context);
    // The working segment from the body's current place, into the mining record.
    void place_drill_segment(c_vehicle_tick_context& context);
    // The drill ghost's place: the body transform, then the part's place and turn on the body,
    // then half a metre along its +y axis.
    [[nodiscard]] vx_mat4d drill_ghost_transform(const vx_mat4d& body_transform,
                                                 const vx_vec3& body_centre) const;
    // Uniform in 0..1 from the dispenser's own generator, seeded from the part's voxel on first use.
    [[nodiscard]] float dispense_draw();
    // The part's local +y axis, negated for a y-mirrored definition.
    [[nodiscard]] vx_vec3 local_up_axis() const;
    // The component's local +y axis (negated for a y-mirrored definition) in world space.
    [[nodiscard]] vx_vec3 world_up_axis(const c_vehicle_tick_context& context) const;
};

static_assert(component_types_nest<c_scene_vehicle_component_steam, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_steam* c_scene_vehicle_component_base::as_steam()
{
    return component_cast<c_scene_vehicle_component_steam>(this);
}

// One exchange between the port's network and a tank; nothing without a network. A limit or tank
// pressure that is not finite reads 0.
void steam_tank_exchange(c_vehicle_fluid_slot& port, const vx_vec3& point, c_fluid_contents& contents,
                         float limit, float tank_pressure, float valve, bool in_only, bool out_only,
                         std::uint32_t mask);

// The names of the ore types for hover lines and prompts ("Coal" outside 1..11).
[[nodiscard]] vx_string steam_ore_type_name(std::int32_t type);
