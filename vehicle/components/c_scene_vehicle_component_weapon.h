#pragma once
// c_scene_vehicle_component_weapon: every armament part of a vehicle (type 44). The definition's
// "weapon_type" makes it a charge, a gun, a feed piece (belt link, powered feeder, vehicle
// connector, splitter or shell rack), a barrel piece, an ammunition store, a launcher or a muzzle
// piece; "weapon_class" is its calibre.
//
// Rounds: a gun and a feed piece hold 0 or 1 round in `ammo_loaded` (of `ammo_type` and
// `ammo_damage`), a launcher its magazine; a store holds up to `store_capacity` rounds of its
// `ammo_type` in five counters, one per damage type, reached only through `store_counter`, which
// refuses a damage type from data outside 0 to 4. Rounds move one at a time between pieces joined
// coupling to coupling (the feed walks, c_scene_vehicle_component_weapon_feed.cpp) and between a
// piece and a player's held item (`load_ammo_from_item`, `unload_ammo_to_item`).
//
// Record, after the extended base's keys: configuration "property_ammo_type" (7),
// "property_ammo_damage" (0) and "impact_sensor_threshold"; state the five logic ports,
// "input_electric", "reload_counter", "breech_open", "breech_open_target", "ammo_shift_counter",
// "ammo_type" (7), "ammo_damage" (0), "ammo_loaded", "ammo_storage0" to "ammo_storage4",
// "ammo_shift_offset" (only when not zero), "is_detonated" and "rng". Reading bounds what files,
// saves and uploads may hold: a damage type outside 0 to 5 reads 5 (buys and holds nothing), a
// class-1 store's calibre outside 7 to 9 reads 7, `ammo_loaded` is at most 1 for guns and feed
// pieces and the capacity for launchers, and the five counters are cut in order to the capacity.

#include "definitions/projectile_types.h"
#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/easing.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/vehicle_game_settings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class vehicle_particle_emitter;
struct logic_gate_panel_row;

// Definition "weapon_type".
enum class e_weapon_type : std::int32_t
{
    charge_explosion = 0,
    charge_impact = 1,
    gun = 2,
    ammo_feed = 3,
    barrel_extension = 4,
    ammo_store = 5,
    launcher = 6,
    muzzle_piece = 7,
};

// Definition "weapon_class".
enum class e_weapon_class : std::int32_t
{
    machine_gun = 0,
    light_autocannon = 1,
    rotary_autocannon = 2,
    heavy_autocannon = 3,
    battle_cannon = 4,
    artillery_cannon = 5,
    siege_cannon = 6,
};
inline constexpr std::int32_t weapon_class_count = 7;

// Definition "weapon_belt_type" of a feed piece.
enum class e_weapon_belt_type : std::int32_t
{
    belt_link = 0,
    belt_feeder = 1,
    belt_connector = 2,
    belt_splitter = 3,
};

// A mesh column's "none" (the definition's five shared weapon meshes are 0 to 4).
inline constexpr std::uint32_t weapon_mesh_none = 5;

// One constant row per weapon class; ticks of 1/60 s.
struct weapon_class_row
{
    std::int32_t projectile_type;
    std::uint32_t live_shell_mesh;
    std::uint32_t spent_case_mesh;
    std::uint32_t breech_ticks;
    std::uint32_t spin_up_ticks;
    std::uint32_t vehicle_shot_limit;
    // Downward push per held round.
    float round_weight;
    float muzzle_speed;
    // Size value: light range, blast and smoke, recoil, gunshot loudness.
    float calibre;
    float heat_per_shot;
    // Radians.
    float spread;
    const char* text;
    // The "coupling_type" the class's couplings carry.
    const char* coupling_type;
};

inline constexpr std::array<weapon_class_row, weapon_class_count> weapon_class_table{{
    {6, weapon_mesh_none, weapon_mesh_none, 2, 0, 6, 0.25f, 800.0f, 0.1f, 0.0125f, 0.01f, "Machine Gun",
     "machinegun_ammo"},
    {7, weapon_mesh_none, weapon_mesh_none, 4, 0, 6, 0.5f, 1000.0f, 0.2f, 0.025f, 0.01f, "Light Autocannon",
     "autocannon_ammo"},
    {8, weapon_mesh_none, weapon_mesh_none, 1, 30, 4, 1.0f, 1000.0f, 0.3f, 0.01f, 0.02f, "Rotary Autocannon",
     "autocannon_ammo"},
    {9, weapon_mesh_none, weapon_mesh_none, 16, 0, 8, 2.0f, 900.0f, 0.5f, 0.08f, 0.01f, "Heavy Autocannon",
     "autocannon_ammo"},
    {12, 0, 3, 75, 0, 16, 10.0f, 800.0f, 2.0f, 0.02f, 0.01f, "Battle Cannon", "cannon_l"},
    {13, 1, weapon_mesh_none, 250, 0, 16, 15.0f, 700.0f, 4.0f, 0.02f, 0.005f, "Artillery Cannon",
     "cannon_xl"},
    {14, 2, weapon_mesh_none, 600, 0, 16, 50.0f, 600.0f, 8.0f, 0.02f, 0.005f, "Siege Cannon", "cannon_xxl"},
}};

// The row of a class from data; classes outside 0-6 take the light autocannon's.
[[nodiscard]] const weapon_class_row& weapon_class_of(std::int32_t weapon_class);

class c_scene_vehicle_component_weapon : public c_scene_vehicle_component_extended_base
{
public:
    // While `damage` exceeds this the weapon is disabled.
    static constexpr std::uint32_t weapon_damage_tolerance = 2;
    // `tick_count` stops here.
    static constexpr std::uint32_t tick_count_limit = 36000;

    c_scene_vehicle_component_weapon();
    ~c_scene_vehicle_component_weapon() override;

    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::weapon};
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
    [[nodiscard]] bool can_interact() const override;
    [[nodiscard]] bool shows_interaction_hint() const override { return true; }
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool has_animated_parts() const override { return true; }
    int push_lua_data(lua_State* state, int table_index) override;

    // The definition's kind, class and belt type; -1 without a definition.
    [[nodiscard]] std::int32_t kind() const;
    [[nodiscard]] std::int32_t weapon_class() const;
    [[nodiscard]] std::int32_t belt_type() const;
    [[nodiscard]] bool is_kind(e_weapon_type type) const { return kind() == static_cast<std::int32_t>(type); }

    // The property panel's rows after the dynamic base's: a charge's impact threshold slider
    // ("%.2fm/s"), a class-1 store's calibre selector, a store's and a cannon feed piece's ammunition
    // type selector with the options of its class.
    [[nodiscard]] std::vector<logic_gate_panel_row> panel_rows() const;

    // The error tooltip's lines: "Electric not connected", "Input not connected" (per unwired
    // input), joined by '\n'; empty without an error.
    [[nodiscard]] vx_string error_lines() const;

    // "weapon_ammo_capacity", halved for `property_ammo_type` 8 and a fifth (integer) for 9.
    [[nodiscard]] std::uint32_t store_capacity() const;
    // The one way to a store counter: null for a damage type outside 0 to 4.
    [[nodiscard]] std::uint32_t* store_counter(std::int32_t damage_type);
    [[nodiscard]] const std::uint32_t* store_counter(std::int32_t damage_type) const;
    // The five counters summed (64-bit: counters from a file may be anything).
    [[nodiscard]] std::uint64_t store_total() const;
    // A store's total, any other piece's `ammo_loaded`.
    [[nodiscard]] std::uint64_t held_rounds() const;
    // The damage type of the first non-empty counter, or -1.
    [[nodiscard]] std::int32_t first_stored_damage() const;

    // What the held rounds are worth: store counters by their damage type, a gun's or feed piece's
    // round by its own, a launcher's rockets at 50 each (saturating).
    [[nodiscard]] std::int64_t contents_value() const;

    // Rounds from a held item into the weapon (stores: as many as fit; guns and feed pieces: one).
    // With `apply` false nothing changes and the answer is what applying would answer. An item
    // whose uses lie outside 0 to its stack limit moves nothing.
    bool load_ammo_from_item(c_inventory_slot& item, bool apply);
    // Rounds from the weapon into a held item (empty, or of the same round below its stack limit).
    bool unload_ammo_to_item(c_inventory_slot& item, bool apply);
    // The hover text: "15/200 Light Autocannon" and a "12/K" line per non-empty counter for a
    // store, "Machine Gun/K" for a piece holding a round, else "Unloaded".
    [[nodiscard]] vx_string describe_ammo() const;

    // ---- cook-off -----------------------------------------------------------------------------
    // Bursts a store's cook-off runs: its capacity / 10, between 12 and 50.
    [[nodiscard]] std::int32_t cook_off_burst_count() const;
    // Starts the cook-off of a store not yet detonated: `cook_off_bursts` bursts from the next
    // step. A cook-off already started is left running (the authority's own event comes back to
    // it), so a store bursts the same number of times on every process.
    void start_cook_off();

    // ---- firing (c_scene_vehicle_component_weapon_fire.cpp) ----------------------------------
    // Events (152, 153, 161) the weapons of one vehicle send in one tick; past it a burst waits.
    static constexpr std::uint32_t vehicle_event_budget = 32;
    // Guns (a breech time unless the counters run or the breech already stands so); an empty
    // breech closing under "infinite_ammo" loads a round.
    void set_breech_target(bool target, const vehicle_game_settings& settings);
    // The spent case out of the breech (recorded on the authority); the breech is then empty.
    void eject_case(const c_vehicle_tick_context& context, const vx_mat4d& frame, const vx_vec3& signs);
    // Once: charges explode or strike, a store holding rounds strikes and empties.
    void detonate(c_vehicle_tick_context& context);
    // The downward push of the rounds held (authority only).
    void apply_ammo_weight(c_vehicle_tick_context& context);
    // The component's own generator: one draw, 0 to 32767; a uniform value in [-m, m].
    std::uint32_t draw();
    float uniform(float m);

    // ---- the feed walks (c_scene_vehicle_component_weapon_feed.cpp) ---------------------------
    // False only for a splitter whose input is off and the name "b2", or on and the name "b1".
    [[nodiscard]] bool coupling_enabled(const vx_string& coupling_name) const;
    // This piece takes a round from a neighbour other than `from`, which refills from its own.
    // Walks with an explicit stack: a chain of any length takes no call frame per piece.
    bool pull_round(c_scene_vehicle_component_weapon* from, const vehicle_game_settings& settings);
    // A powered feeder's walk downstream; the furthest piece that takes part pulls.
    bool push_round(c_scene_vehicle_component_weapon* from, const vehicle_game_settings& settings);
    // One round from `source` into this piece, then the source refills (pull_round).
    bool transfer_round(c_scene_vehicle_component_weapon& source, const vehicle_game_settings& settings);
    // Ticks a piece of this class rests with a round of the projectile type before passing it on:
    // 30, 90, 240 for classes 4, 5, 6; 6 for heavy autocannon rounds; else 0.
    [[nodiscard]] static std::uint32_t shift_time(std::int32_t weapon_class, std::int32_t projectile_type);
    // The key poses of a shell moving from the source into this piece (drawing data).
    void compute_shift_poses(const c_scene_vehicle_component_weapon& source);
    // Lets go of the partner on another vehicle, and the partner of this one.
    void clear_connector_partner();

    // ---- ports, in `register_ports` order ----------------------------------------------------
    c_vehicle_logic_slot_input_bool input_bool_0;
    c_vehicle_logic_slot_input_bool input_bool_1;
    c_vehicle_logic_slot_output_bool output_bool_0;
    c_vehicle_logic_slot_output_bool output_bool_1;
    c_vehicle_logic_slot_output_f32 output_float_0;
    c_vehicle_electric_slot input_electric;

    // ---- fields, construction order ----------------------------------------------------------
    std::int32_t property_ammo_type = static_cast<std::int32_t>(e_projectile_type::light_autocannon);
    // A part placed new buys nothing until set; a record without the key reads 0 (kinetic).
    std::int32_t property_ammo_damage = static_cast<std::int32_t>(e_projectile_damage::unloaded);
    std::uint32_t reload_counter = 0;
    bool breech_open = false;
    bool breech_open_target = false;
    std::int32_t muzzle_flash_frames = 0;
    float muzzle_flash_roll = 0.0f;
    float barrel_angle = 0.0f;
    c_math_blend_value<float> barrel_speed;
    // Metres from the component centre along the barrel axis; set by the body for guns.
    float muzzle_distance = 1.0f;
    float spread_factor = 1.0f;
    float recoil_factor = 1.0f;
    float heat = 0.0f;
    bool overheated = false;
    std::shared_ptr<vehicle_particle_emitter> smoke_emitter;
    std::uint32_t spin_counter = 0;
    // A barrel extension or muzzle piece: its gun (not owned).
    c_scene_vehicle_component_weapon* linked_gun = nullptr;
    // Guns and launchers: the vehicle's eight counters (not owned).
    std::array<std::uint32_t, 8>* shot_counters = nullptr;
    // Bursts and shots held back by the vehicle's event budget or a full list; logged.
    std::uint64_t held_back = 0;
    bool linked_gun_flipped = false;
    std::uint32_t ammo_shift_counter = 0;
    vx_vec3 ammo_shift_offset;
    bool pull_guard = false;
    bool push_guard = false;
    // A vehicle connector piece: the linked piece on another vehicle (not owned; the world clears
    // it before either vehicle leaves).
    c_scene_vehicle_component_weapon* connector_partner = nullptr;
    std::int32_t ammo_type = static_cast<std::int32_t>(e_projectile_type::light_autocannon);
    std::int32_t ammo_damage = static_cast<std::int32_t>(e_projectile_damage::unloaded);
    std::uint32_t ammo_loaded = 0;
    // The three coupling entries: the first, second and third coupling of the kind's table, with
    // the partner once the body joined the pieces; and a fourth that never gets a coupling. Kept
    // beside the round fields the feed walks read with them.
    vehicle_component_coupling connector_in;
    vehicle_component_coupling connector_out;
    vehicle_component_coupling connector_out_b;
    vehicle_component_coupling connector_spare;
    // 0: a round resting in the piece; 1-3: the key poses of a round moving in.
    std::array<vx_mat4, 4> round_poses{};
    std::array<std::uint32_t, projectile_damage_count> ammo_storage{};
    bool is_detonated = false;
    vx_vec3 last_point_velocity;
    numeric_property impact_sensor_threshold;
    bool cook_off_started = false;
    std::int32_t cook_off_bursts = 20;
    std::int32_t cook_off_delay = 0;
    // Not owned.
    c_named_part_context* sound_context = nullptr;
    sound_source feed_sound;
    sound_source fire_sound;
    sound_source breech_open_sound;
    sound_source breech_close_sound;
    std::uint32_t tick_count = 0;
    std::uint32_t rng = 0;

private:
    struct tick_frame;
    [[nodiscard]] tick_frame frame_of(const c_vehicle_tick_context& context) const;
    void gun_step(c_vehicle_tick_context& context, const tick_frame& frame, bool active, bool& trigger,
                  bool breech_input);
    void gun_breech(c_vehicle_tick_context& context, const tick_frame& frame, bool breech_input);
    void gun_fire(c_vehicle_tick_context& context, const tick_frame& frame, const vx_vec3d& muzzle);
    void gun_heat(c_vehicle_tick_context& context, const tick_frame& frame, const vx_vec3d& muzzle);
    void gun_barrel(bool trigger);
    void gun_sounds(c_vehicle_tick_context& context, const vx_vec3d& muzzle, bool trigger, bool at_limit);
    void feed_step(c_vehicle_tick_context& context, const tick_frame& frame, bool trigger);
    void launcher_step(c_vehicle_tick_context& context, const tick_frame& frame, bool active, bool trigger);
    void charge_step(c_vehicle_tick_context& context, const tick_frame& frame, bool trigger);
    void authority_step(c_vehicle_tick_context& context);
    void cook_off_step(c_vehicle_tick_context& context, const tick_frame& frame);
    void cook_off_burst(c_vehicle_tick_context& context, const tick_frame& frame);
    [[nodiscard]] bool at_shot_limit(std::size_t counter, std::uint32_t limit) const;
    // Shot direction: the spread turn (z then x angle) of +y, in the mirror signs, by the frame.
    [[nodiscard]] vx_vec3 shot_direction(const tick_frame& frame, float spread);
    void recoil(c_vehicle_tick_context& context, const vx_vec3& impulse, const vx_vec3d& at) const;

    // The ammunition set-up shared by `bind_ports` and `reset_runtime`.
    void set_up_ammunition();
    void bind_couplings();
    // The bounds of Record on what was read.
    void bound_read_state();
    void serialise_state(std::uint32_t flags, vx_archive& archive, vx_xml_node* element);
    // Rounds moved into or out of an item; the counts are checked by the callers.
    bool load_store(c_inventory_slot& item, std::int32_t item_projectile, std::int32_t item_damage,
                    bool apply);
    bool unload_store(c_inventory_slot& item, bool apply);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_weapon, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_weapon* c_scene_vehicle_component_base::as_weapon()
{
    return component_cast<c_scene_vehicle_component_weapon>(this);
}
