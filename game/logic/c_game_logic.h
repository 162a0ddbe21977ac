#pragma once
// c_game_logic: the simulation's game logic. One logic tick per server tick (per applied server
// update on a client), after the save supervision (c_save_supervisor, which the logic's owner
// ticks first): while the world steps, the scripts, the wait for the physics step posted by the
// previous tick, the motion-state broadcasts, the local player and every character, the world
// tick and the next physics step; then the per-tick work that runs while paused too (map camera,
// tiles and trees, listener and the presentation's events).
//
// The world is driven through c_logic_world; the peers are reached through
// c_logic_peer_session. The tick runs on the tick thread only.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "game/logic/c_logic_frame_record.h"
#include "game/logic/c_logic_motion_view.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/creature_logic.h"
#include "game/logic/handheld_equipment.h"
#include "game/logic/interaction_segments.h"
#include "game/logic/logic_role.h"
#include "game/logic/logic_script_operations.h"
#include "game/logic/mineral_drilling.h"
#include "game/logic/sea_animal_behaviour.h"
#include "game/logic/world_event_appliers.h"
#include "world/events/event_queues.h"
#include "world/scene/c_physics_rate_chooser.h"
#include "world/scene/latching_swarm.h"

#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

struct ocean_event;
class c_event_game_to_logic;
class rate_limited_log;
class c_scene_object_character;
class c_object_record;
class c_scene_object;
class c_scene_vehicle_component_base;
class c_scene_vehicle_component_inventory;
class c_scene_vehicle_component_ladder;
class c_scene_vehicle_component_seat;
class character_vital_reports;
class c_scene_object_creature;
class creature_world;
struct c_trail_point;
struct drill_rod_joint;
struct vital_step_result;
struct held_item_pass;
struct c_vehicle_attachment;
class c_server_to_client_event_use_vehicle_button;
class c_server_to_client_event_set_vehicle_button_float_input;

// What the tick reads besides the world and the session.
struct logic_tick_settings
{
    // 60, 120 or 180 fixes the physics rate; 0 lets it adapt.
    std::uint32_t physics_time_step = 0;
    // The current game state's index (2: character editor).
    std::int32_t current_game_state = 0;
};

// The seat and attachment limits of the local view.
struct view_limits
{
    bool is_on = false;
    bool is_seat = false;
    float yaw_min = 0.0f;
    float yaw_max = 0.0f;
    float pitch_min = 0.0f;
    float pitch_max = 0.0f;
};

// What the view target search found of a vehicle component under the player's view. The
// component is named by its place; the pointer is valid for the tick that set it.
struct logic_hovered_component
{
    c_scene_vehicle_component_base* component = nullptr;
    std::uint32_t vehicle_id = 0;
    // The body's index in its vehicle's list (0 when it is not found there).
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    // Voxel centre less the body's centre offset, in the world.
    vx_vec3d world_position;
    // The component's two hit tests at the aimed point.
    bool is_interactable = false;
    bool is_pressable = false;
    bool vehicle_has_occupants = false;
    bool vehicle_is_static = false;
};

// What the view target search found of a scene object: a tile object (ladder, interactable) or
// an object record (character, creature, movable object) by id.
struct logic_hovered_object
{
    c_scene_object* tile_object = nullptr;
    std::uint32_t record_id = 0;
    // Kind of a movable record (its object type) and, for kind 163, its length count.
    std::int32_t movable_kind = 0;
    std::int32_t movable_length = 0;
    // The item a movable item object holds.
    std::int32_t item_type = 0;
    [[nodiscard]] bool exists() const { return tile_object != nullptr || record_id != 0; }
};

// A button a hand is pressing, by its place.
struct logic_held_button
{
    bool is_held = false;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    vx_vec3 point;
    [[nodiscard]] bool same_place(const logic_held_button& other) const
    {
        return is_held && other.is_held && vehicle_id == other.vehicle_id && body_index == other.body_index &&
               voxel == other.voxel;
    }
};

// True when the translation moved more than 0.002 x interval, or any of the three rotation axes
// changed by more than 0.001 x interval (both compared squared).
[[nodiscard]] bool motion_state_has_moved(const vx_mat4d& current, const vx_mat4d& last_sent,
                                          std::uint32_t interval);

// The send interval of a body or part at distance d from the peer: min(int(d / 10) + 5, 720).
[[nodiscard]] std::uint32_t motion_state_interval(double distance);

class c_game_logic
{
public:
    c_game_logic(c_logic_world& world, logic_role role);
    ~c_game_logic();
    c_game_logic(const c_game_logic&) = delete;
    c_game_logic& operator=(const c_game_logic&) = delete;

    void tick(c_logic_peer_session& session, logic_to_game_queue& events,
              const logic_tick_settings& settings);
    // The wait of a server tick that ended the step before the tick's requests.
    void add_physics_wait_sample(std::uint64_t nanoseconds)
    {
        physics_rate_chooser.add_wait_sample(nanoseconds);
    }

    // ---- motion states and view
    void broadcast_vehicle_body_motion_states(c_logic_peer_session& session);
    void broadcast_dynamic_motion_states(c_logic_peer_session& session);
    void broadcast_wildlife_motion_states(c_logic_peer_session& session);
    void push_map_camera_transforms(logic_to_game_queue& events);
    void update_local_view();

    // The swarm's step for the presentation's swarm event: only while its switch is on and
    // there is a local character, whose position is the target.
    void step_latching_swarm(vx_physics_scene& physics, bool is_on,
                             const latching_swarm::owner_id_fn& owner_id);

    // True unless photo mode is paused (not on a dedicated server), the simulation is paused, or
    // the scene is paused without a pending single step.
    [[nodiscard]] bool world_steps() const;

    [[nodiscard]] const logic_role& role() const { return m_role; }

    // ---- characters (c_game_logic_characters.cpp)
    // The presence counts go to 0, then every live character takes its step.
    void tick_characters(c_logic_peer_session& session, logic_to_game_queue& events);
    // One step of one live character, with the reports its vital step sends.
    void tick_character(c_object_record& record, c_scene_object_character& character,
                        character_vital_reports& reports, logic_to_game_queue& events);
    // This process runs the character's vitals, ladder exits and parachute: its own player, or
    // any AI character on the authority.
    [[nodiscard]] bool is_simulated_here(const c_scene_object_character& character) const;

    // ---- attachments (c_game_logic_attachments.cpp): the live character follows its record
    void sync_character_attachments(c_object_record& record, c_scene_object_character& character,
                                    logic_to_game_queue& events);
    // A vehicle ladder (with its vehicle id and place) or a tile ladder (vehicle id -1).
    void attach_character_to_ladder(c_object_record& record, c_scene_object_character& character,
                                    c_scene_vehicle_component_ladder* ladder, c_scene_object* tile_ladder,
                                    std::int32_t vehicle_id, const c_vehicle_attachment& place);
    void detach_character_from_ladder(c_object_record& record, c_scene_object_character& character,
                                      const vx_vec3& exit_offset);
    bool attach_character_to_seat(c_object_record& record, c_scene_object_character& character,
                                  c_scene_vehicle_component_seat& seat, const c_vehicle_attachment& place,
                                  logic_to_game_queue& events);
    void detach_character_from_seat(c_object_record& record, c_scene_object_character& character,
                                    logic_to_game_queue& events);
    // Everything attached to the vehicle lets go: who sits, climbs or holds on it, its oil rigs'
    // drill rods and the movables stuck to it.
    void eject_characters_from_vehicle(std::uint32_t vehicle_id);

    // ---- following (follower_trail.cpp)
    // Works out the point's world position again; unchanged when its frame is missing.
    void resolve_trail_point(c_trail_point& point);
    // The player's step of its follower's trail.
    void record_trail(c_scene_object_character& player);
    // One follow step of an AI character (state 5).
    void follow_leader(c_object_record& record, c_scene_object_character& character);
    // Ends a lost character's following: its follower takes over its leader and its trail.
    void end_following(c_object_record& record, c_scene_object_character& character);

    // ---- the presentation's events (c_game_logic_events.cpp)
    // Runs the entry of the event's type id; an id without an entry does nothing. Requests go on
    // the local client's queue; nothing is kept of the event.
    void handle_game_event(logic_to_game_queue& events, const c_event_game_to_logic& event);
    // A screen fade from `from` to `to` (0..1) over the ticks; announces its first value.
    void start_fade(logic_to_game_queue& events, float from, float to, std::uint32_t duration);
    void set_photo_mode(bool on, logic_to_game_queue& events);
    void reset_photo_mode(logic_to_game_queue& events, bool reset_ui);
    // The death screen and bed notices: each acts only on a change.
    void set_death_screen(c_scene_object_character* character, bool shown, logic_to_game_queue& events);
    void set_in_bed(bool in_bed, c_scene_object_character* character, logic_to_game_queue& events);
    void unlock_all_component_definitions() { m_world.unlock_all_component_definitions(); }

    // ---- relayed uses of vehicle controls (c_game_logic_vehicle_controls.cpp)
    // Event 24 on the component at its place (a ready vehicle, the body, the voxel): with the
    // release flag release_press; otherwise press when the component accepts_press. Nothing when
    // any of them is missing.
    void apply_use_vehicle_button(const c_server_to_client_event_use_vehicle_button& event);
    // Event 25: a keypad (button kind 5 or 6) takes the value on channel 0 or 1. The server opens
    // no keypad panel, so no panel refresh is raised.
    void apply_set_vehicle_keypad_input(const c_server_to_client_event_set_vehicle_button_float_input& event);

    // ---- server events applied to characters (c_game_logic_apply_characters.cpp). Each looks
    // its targets up again and does nothing when one is missing or a value is not finite; the
    // assigning ones leave the world as it was when applied a second time.
    void apply_character_follow_character(logic_to_game_queue& events, std::uint32_t leader_id,
                                          std::uint32_t follower_id);
    void apply_attach_character_to_character(logic_to_game_queue& events, std::uint32_t carrier_id,
                                             std::uint32_t carried_id);
    // A tile ladder id of -1 names the vehicle ladder at the place.
    void apply_attach_character_to_ladder(std::uint32_t object_id, std::uint32_t vehicle_id,
                                          std::uint32_t body_index, const vx_vec3i& voxel,
                                          std::int32_t tile_ladder_id);
    void apply_detach_character_from_ladder(std::uint32_t object_id, const vx_vec3& exit_offset);
    void apply_attach_to_handle(c_logic_peer_session& session, std::uint16_t peer_id,
                                std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                                bool is_secondary, bool is_attach, bool is_hold);
    void apply_attach_character_to_seat(logic_to_game_queue& events, std::uint32_t object_id,
                                        std::uint32_t vehicle_id, std::uint32_t body_index,
                                        const vx_vec3i& voxel);
    void apply_detach_character_from_seat(logic_to_game_queue& events, std::uint32_t object_id);
    void apply_use_interactable(c_logic_peer_session& session, std::uint16_t peer_id,
                                std::uint32_t interactable_id, std::int32_t value);
    void apply_pickup_movable_object(std::uint32_t carrier_id, std::uint32_t movable_id, bool is_pickup);
    void apply_set_throwing(c_logic_peer_session& session, std::uint16_t peer_id, bool is_throwing);
    void apply_set_parachute_open(c_logic_peer_session& session, std::uint16_t peer_id, bool is_open);
    void apply_set_character_data(std::uint32_t object_id, float health, bool is_ai_flag, bool is_ai_value);
    void apply_play_emote_index(c_logic_peer_session& session, std::uint16_t peer_id,
                                std::int32_t emote_index);
    void apply_respawn_character(c_logic_peer_session& session, logic_to_game_queue& events,
                                 std::uint16_t peer_id, const vx_vec3d& position);
    void apply_kill_character(std::uint32_t object_id);
    void apply_recover_character(logic_to_game_queue& events, std::uint32_t object_id, float amount,
                                 bool is_revive);
    void apply_damage_character(std::uint32_t object_id, float amount, bool is_direct, bool flag_1,
                                bool flag_2, const vx_vec3& local_hit_position, const vx_vec3& hit_direction);
    void apply_sync_character_health(std::uint32_t object_id, bool is_damaged, float health,
                                     std::int32_t incapacitated_ticks, float oxygen, float temperature);
    void apply_set_animal_dragging(std::uint32_t object_id, std::uint32_t other_id, bool is_dragging);
    // The client's workbench message: [u32 size][deflate] vehicle bytes for this client's own peer.
    // False (the old buffer kept) when the message is refused.
    bool apply_use_workbench_message(c_logic_peer_session& session, std::uint16_t peer_id,
                                     const vx_vec3d& position, std::uint32_t edit_grid_id,
                                     std::span<const std::uint8_t> compressed);

    // ---- server events applied to vehicle components (c_game_logic_apply_components.cpp)
    void apply_set_vehicle_tank_level(std::uint32_t vehicle_id, std::uint32_t body_index,
                                      const vx_vec3i& voxel, float level, std::uint32_t fluid_index);
    void apply_set_vehicle_battery_level(std::uint32_t vehicle_id, std::uint32_t body_index,
                                         const vx_vec3i& voxel, float value);
    void apply_set_manual_door(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                               bool is_open, bool is_sliding);
    // Moves an item between the peer's character slot and the vehicle inventory component.
    void apply_use_vehicle_inventory(c_logic_peer_session& session, logic_to_game_queue& events,
                                     std::uint16_t peer_id, std::uint32_t vehicle_id,
                                     std::uint32_t body_index, const vx_vec3i& voxel,
                                     std::uint32_t slot_index, const c_inventory_slot& slot);
    // A store's counter of its damage type takes min(count, store capacity) (a type outside 0 to 4
    // changes nothing); a gun's or feed piece's round count min(count, 1); a launcher's min(count,
    // its capacity); other weapon kinds are unchanged.
    void apply_set_vehicle_gun(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                               std::int32_t count);
    // The locator pulse changes nothing in the local world.
    void apply_transponder_locator_pulse(std::uint16_t /*peer_id*/) {}
    // The furnace's coal store at the index takes the count, within 0 and the store's capacity.
    void apply_set_vehicle_hopper_level(std::uint32_t vehicle_id, std::uint32_t body_index,
                                        const vx_vec3i& voxel, std::int32_t count, std::uint32_t store_index);
    // The body's repair at the component's voxel, radius 0.5.
    void apply_repair_vehicle(std::uint16_t peer_id, std::uint32_t vehicle_id, std::uint32_t body_index,
                              const vx_vec3i& voxel, const vx_vec3d& position, std::uint32_t amount);
    // The character's slot as this process holds it loads the weapon (with the unload flag, takes
    // from it); the slot as it then is goes to the character with the sound flag. The event's own
    // copy of the item is not used. A weapon that takes no interaction changes nothing.
    void apply_reload_ammo_belt(c_logic_peer_session& session, logic_to_game_queue& events,
                                std::uint16_t peer_id, std::uint32_t vehicle_id, std::uint32_t body_index,
                                const vx_vec3i& voxel, std::uint32_t slot_index, const c_inventory_slot& slot,
                                bool is_unload);
    // On a firebox, hopper or storage bin, with the slot as this process holds it. Put: an ore
    // piece of type 0..11 joins its amount while the store has room. Take: into an empty hand, one
    // piece of the type `pick_ore_type` gives. The slot is written back in every case.
    void apply_load_coal(c_logic_peer_session& session, logic_to_game_queue& events, std::uint16_t peer_id,
                         std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                         std::uint32_t slot_index, const c_inventory_slot& slot, bool is_take);
    // A change applied once on every process (the authority through its own client): the balance
    // takes the cost (saturating) unless money is infinite, the body's compartment the fluid.
    void apply_purchase_fuel_from_vehicle(std::uint32_t vehicle_id, std::uint32_t body_index,
                                          std::uint32_t container_index, float amount, std::int32_t cost,
                                          std::uint32_t fluid_slot);
    // Attach: the active rope item joins the hand's rope end (or a new one from the hook to the
    // hand) and leaves the slot; detach: the hook's rope goes to the hand or is removed and its
    // item comes back into the free slot.
    void apply_use_rope_hook(c_logic_peer_session& session, logic_to_game_queue& events,
                             std::uint16_t peer_id, std::uint32_t vehicle_id, std::uint32_t body_index,
                             const vx_vec3i& voxel, std::uint32_t slot_index, const c_inventory_slot& slot,
                             bool is_attach);
    // Drill rods: the rod's joint list (and every rig holding the rod takes it), one joint of
    // kind 0 (weld), 1 or 2 (unweld), and the rod's data going with its world entry.
    void apply_update_drill_rod_constraints(std::uint32_t rod_id, std::span<const drill_rod_joint> joints);
    void apply_component_drill_rod_constraint(std::uint32_t kind, std::uint32_t rod_id,
                                              std::uint32_t vehicle_id, std::uint32_t body_index,
                                              const vx_vec3i& voxel, bool flag);
    void apply_remove_drill_rod_data(std::uint32_t rod_id);

    // ---- server events applied to inventories, money and research (c_game_logic_apply_inventory.cpp)
    // With the sound flag the equip sound is asked for by the process that simulates the character.
    void apply_set_inventory_item(logic_to_game_queue& events, std::uint32_t object_id,
                                  std::uint32_t slot_index, const c_inventory_slot& slot, bool with_sound);
    void apply_set_active_inventory_slot(logic_to_game_queue& events, std::uint32_t object_id,
                                         std::uint32_t slot_index);
    void apply_on_use_inventory_equipment(logic_to_game_queue& events, std::uint32_t object_id,
                                          std::uint32_t slot_index, const c_inventory_slot& slot);
    // The sound named in the item's sound set plays on the character's equipment channel; a name
    // the set lacks plays nothing.
    void apply_play_equipment_sfx(std::uint32_t object_id, std::int32_t item_type,
                                  const vx_string& sound_name, bool is_start, float volume, float pitch);
    void apply_use_wardrobe(c_logic_peer_session& session, std::uint16_t peer_id);
    // The outfit bytes are read into a copy first: bytes cut short keep the old look.
    void apply_leave_wardrobe(c_logic_peer_session& session, std::uint16_t peer_id,
                              std::span<const std::uint8_t> outfit);
    // The authority owns the balance: there the echo changes nothing.
    void apply_set_currency(std::int32_t currency, std::int32_t research_points);
    // Each listed name takes its unlocked flag; the game data's list gains each unlocked name once.
    struct inventory_unlock
    {
        vx_string name;
        bool is_unlocked = false;
    };
    void apply_set_inventory(std::span<const inventory_unlock> unlocks);
    // On the authority an entry already there keeps its progress: the research tick owns it.
    void apply_add_local_research(logic_to_game_queue& events, std::int32_t kind, std::int32_t tech_id,
                                  const vx_string& name, std::int32_t progress);
    void apply_remove_local_research(logic_to_game_queue& events, std::int32_t kind, std::int32_t tech_id,
                                     const vx_string& name);
    void apply_unlock_research(logic_to_game_queue& events, std::int32_t kind, std::int32_t tech_id,
                               const vx_string& name);

    // ---- server events applied to the world (c_game_logic_apply_world.cpp)
    void apply_fast_travel(logic_to_game_queue& events, const vx_vec3d& position, std::int32_t value);
    void apply_teleport_player(c_logic_peer_session& session, logic_to_game_queue& events,
                               std::uint16_t peer_id, const vx_vec3d& position, std::int32_t value);
    void apply_teleport_dynamic_object(logic_to_game_queue& events, std::uint32_t object_id,
                                       const vx_vec3d& position, std::int32_t value);
    void apply_reload_handheld_equipment(std::uint32_t object_id, std::uint32_t value);
    // The other events applied to the world.
    [[nodiscard]] world_event_appliers& world_events() { return m_world_events; }
    // Where appliers report events they drop at a limit; none: the drop is only counted.
    rate_limited_log* applier_log = nullptr;

    // ---- the local player's keys (c_game_logic_interaction.cpp)
    // Input actions it handles.
    static constexpr std::int32_t action_interact_left = 19;
    static constexpr std::int32_t action_interact_right = 20;
    static constexpr std::int32_t action_equipment_use = 21;
    static constexpr std::int32_t action_equipment_secondary = 22;
    static constexpr std::int32_t action_equipment_drop = 23;
    static constexpr std::int32_t action_equipment_cycle_next = 24;
    static constexpr std::int32_t action_equipment_cycle_prev = 25;
    static constexpr std::int32_t action_use_seat = 26;
    static constexpr std::int32_t action_return_to_workbench = 27;
    static constexpr std::int32_t action_camera_mode = 96;
    static constexpr std::int32_t action_map = 111;
    // A press (state 1) or release (0) of an input action, turned into requests. Ignored without
    // a live local character (always on a dedicated server).
    void handle_key_action(logic_to_game_queue& events, std::int32_t action, std::int32_t state);
    // Counts the interaction timers of one tick.
    void count_interaction_timers();

    // ---- inventory slots (c_game_logic_inventory_slots.cpp)
    void select_inventory_slot(logic_to_game_queue& events, c_object_record* record, std::uint32_t new_index);
    void discard_inventory_slot(c_object_record* record, std::uint32_t slot_index,
                                const c_inventory_slot& slot);
    void apply_item_use_state(logic_to_game_queue& events, c_object_record* record, std::uint32_t slot_index,
                              const c_inventory_slot& slot);
    // The authority's radio state of a radio or remote control slot, in the character's endpoint:
    // transmitting while in use, the slot's uses as channel, charge over capacity as power.
    void set_radio_state(c_scene_object_character& character, const c_inventory_slot& slot);
    void fire_handheld_weapon(logic_to_game_queue& events, c_scene_object_character& character,
                              const vx_vec3& muzzle_offset, float speed, float spread, std::int32_t kind);

    // ---- handheld equipment (handheld_equipment.cpp, handheld_equipment_tick.cpp)
    // The local player's primary or secondary input, pressed or released, on the slot (the active
    // slot, 0 while the item is put away). Nothing without a live character, for an empty slot,
    // or for the primary input on a suppressed slot.
    void use_held_item(logic_to_game_queue& events, c_object_record* record, std::uint32_t slot_index,
                       bool pressed, bool primary, const vx_vec3& view_direction);
    // One live character's slots for this tick: whistle calls first, then each slot 0 to 10, then
    // its transponder handle.
    void tick_held_items(logic_to_game_queue& events, c_object_record& record,
                         c_scene_object_character& character);
    // Steps of tick_held_items: one slot, and its item's step by kind.
    void tick_held_item_slot(held_item_pass& pass, std::uint32_t index);
    void tick_held_signal_item(held_item_pass& pass, c_inventory_slot& slot, float drain_per_tick);
    void tick_held_work_item(held_item_pass& pass, std::uint32_t index, c_inventory_slot& slot,
                             const c_inventory_slot& before, float drain_per_tick);
    // A loose strobe or transponder lying in the world (record types 65 and 66).
    void tick_loose_item(c_object_record& record);
    // Every live character's held items, then every loose item.
    void tick_equipment(logic_to_game_queue& events);

    // ---- creatures (creature_logic)
    [[nodiscard]] creature_logic& creatures() { return m_creatures; }
    // Onto the outgoing request queue (peer 0's on the server).
    void push_world_request(vx_owned_ptr<c_client_to_server_request> request);
    // The record of the hovered character or creature; null without one.
    [[nodiscard]] c_object_record* hovered_record()
    {
        return hovered_object.record_id != 0 ? m_world.find_object_record(hovered_object.record_id) : nullptr;
    }
    float night_vision_level = 0.0f;
    std::uint8_t saved_third_person_view = 0;
    float locator_accumulator = 0.0f;
    float geiger_accumulator = 0.0f;
    // The generator of the equipment's draws; seeded from the world seed at session start.
    std::uint32_t equipment_random = handheld_random_seed_offset;
    // Stand-in for the projectile manager's placement preview of a C4 charge.
    bomb_placement_preview bomb_preview;

    // ---- interaction state
    logic_hovered_component hovered_component;
    vx_vec3 hovered_component_point;
    logic_hovered_object hovered_object;
    vx_vec3 hovered_object_point;
    // A tile interactable waiting for the release (its runtime id; 0 none).
    std::uint32_t pending_interactable = 0;
    logic_held_button held_button_right;
    logic_held_button held_button_left;
    std::int32_t interaction_cooldown = 0;
    bool interact_right_held = false;
    bool interact_left_held = false;
    std::uint32_t interact_right_ticks = 0;
    std::uint32_t interact_left_ticks = 0;
    bool is_throwing = false;
    std::uint32_t throw_ticks = 0;
    bool attach_requested = false;
    bool hold_right_grabbed = false;
    bool hold_left_grabbed = false;
    // The keypad the local player pressed last (by place).
    logic_held_button keypad_button;
    bool is_zoomed = false;
    bool is_zoom_overlay = false;
    float zoom_rate = 0.0f;
    bool is_night_vision = false;
    float night_vision_time = 0.0f;
    // The local peer is an administrator or authorised: with "vehicle_spawning" it may edit.
    bool is_local_editor = false;
    // The spawn menu's state and the wardrobe mode the wardrobe events set.
    std::int32_t spawn_menu_state = 0;
    std::int32_t wardrobe_mode = 0;
    // The vehicle editor's workbench: the inflated vehicle bytes, the edit grid it belongs to and
    // the request to open the editor.
    vx_array<std::uint8_t> workbench_vehicle_bytes;
    std::uint32_t workbench_edit_grid_id = 0;
    bool is_editor_open_requested = false;

    // Set while the creative menu's changed settings wait for the server's answer, which clears it.
    bool creative_settings_changed = false;
    // The two locks that keep the view in first person.
    std::array<bool, 2> first_person_locks{};

    std::uint64_t last_tick = 0;
    bool is_photo_mode = false;
    bool is_photo_mode_paused = false;
    bool is_roll_with_player = false;
    bool is_simulation_paused = false;
    bool is_scene_paused = false;
    bool is_scene_step = false;
    bool is_render_player = false;
    std::int32_t vehicle_render_mode = 0;
    // The two hand-use inputs and how many ticks each has been held.
    bool is_use_left_held = false;
    bool is_use_right_held = false;
    std::int32_t use_left_ticks = 0;
    std::int32_t use_right_ticks = 0;
    bool is_use_held = false;
    std::int32_t use_hold_ticks = 0;
    bool is_tooltips_enabled = true;
    bool is_session_started = false;
    // What the add-on scripts act through, plugged in by bind_script_operations; its world and
    // resource manager are set when the session starts. Null: the scripts act on nothing.
    logic_script_operations* script_operators = nullptr;
    // Plugs the operations in and lends them the logic's links (null: none); the destructor takes
    // the links back.
    void bind_script_operations(logic_script_operations* operations);
    // The presentation's camera as last reported.
    vx_vec3d view_position;
    vx_mat3 view_rotation;
    float view_yaw = 0.0f;
    float view_pitch = 0.0f;
    float view_distance = 0.0f;
    float view_mode_distance = 0.0f;
    float view_zoom_progress = 0.0f;
    // The local view of the last stepping tick; identity without a local character.
    vx_mat4d view_transform;
    vx_mat4d previous_view_transform;
    view_limits limits;
    float third_person_distance = 0.0f;
    bool is_cinematic_camera = false;
    vx_mat3 held_item_aim;
    std::uint32_t view_distance_setting = 0;
    bool is_map_minimised = false;
    bool is_flying = false;
    // Photo mode runs with a live local character.
    bool is_photo_mode_character = false;
    // A keypad button takes the typed keys.
    bool has_keypad_button = false;
    bool is_death_screen = false;
    bool is_in_bed = false;
    bool is_fading = false;
    std::uint32_t fade_tick = 0;
    std::uint32_t fade_ticks = 0;
    float fade_to = 0.0f;
    float fade_from = 0.0f;
    float camera_shake_volcano = 0.0f;
    float camera_shake_impact = 0.0f;
    // Particle bursts asked for (splashes, blood, flares, smoke); nothing is drawn on the server.
    std::uint32_t effect_bursts = 0;
    // Keeps the waits for the physics step (the newest 120) and chooses the next step's rate.
    c_physics_rate_chooser physics_rate_chooser;
    // The authority's interaction segments and drilling, with their kept state.
    interaction_segment_pass segment_pass;
    mineral_drilling drilling;
    std::uint32_t physics_rate = c_physics_rate_chooser::start_rate;
    latching_swarm swarm;
    // The application's mission-test flag, copied when the simulation state is entered.
    bool is_mission_test = false;
    // Shared by every character simulated here: oxygen and warmth sync when it is 0 (60 .. 0).
    std::int32_t sync_countdown = 60;
    // Set when the logic has asked for the local player's respawn.
    bool is_respawn_requested = false;
    // The hurt indicator: its countdown (ticks) and intensity.
    std::int32_t hurt_countdown = 0;
    float hurt_intensity = 0.0f;
    // The seat labels' plain mode.
    bool is_seat_label_plain = false;
    // Seconds since the previous logic tick, for this tick's character steps.
    float character_dt = 0.0f;
    // The camera is detached from the local character (its position decides the view).
    bool is_camera_detached = false;
    // The viewpoint's surroundings (view_surroundings.h), written every tick.
    bool view_underwater = false;
    bool view_below_sea_surface = false;
    bool view_in_vehicle_compartment = false;
    float view_water_level = 0.0f;
    float view_previous_water_level = 0.0f;
    // The generator of every sea-animal draw; seeded from the world seed at session start.
    std::uint32_t animal_random = sea_animal_seed_offset;
    // The local view is in third person (the character's or the cinematic camera).
    bool is_third_person_view = false;

    // ---- frame hand-off to the presentation (c_logic_frame_publish.cpp)
    // The tick thread leaves a whole record in pending_frame under frame_lock and never touches it
    // again; the render moves it to current_frame under the same lock.
    vx_fair_mutex frame_lock;
    std::unique_ptr<c_logic_frame_record> pending_frame;
    std::unique_ptr<c_logic_frame_record> current_frame;
    // Builds the record of the tick that just ran from the local view, moves the tick's deferred
    // events into it and leaves it pending. A pending record the render did not take is deleted;
    // its events go ahead of this tick's in the new record, so none is lost or run twice. The
    // world's own events (its tiles' meshes, its vehicles' chunks), when given, go ahead of the
    // tick's.
    void publish_frame(std::uint64_t now_ns, c_resource_manager_deferred* tick_events,
                       std::unique_ptr<c_logic_frame_draw_lists> draw_lists,
                       c_resource_manager_deferred* world_events = nullptr);
    // Takes the pending record, if any, as the current one (the previous current is returned to be
    // deleted by the caller after it has run or dropped its events). Main thread.
    [[nodiscard]] std::unique_ptr<c_logic_frame_record> take_pending_frame(bool& taken);
    // Drops both records, carrying out their events' destroys.
    void flush_frames(vx_resource_manager& manager);

private:
    // One handler per event kind, registered in one table (c_game_logic_events.cpp).
    struct game_event_handlers;

    // ---- steps of the tick, in order
    void take_first_tick(std::uint64_t network_tick);
    void run_scripts();
    void finish_physics_step(c_logic_peer_session& session);
    void push_currency(logic_to_game_queue& events);
    void update_local_player(logic_to_game_queue& events, const logic_tick_settings& settings);
    void update_characters(logic_to_game_queue& events);
    void update_character_attachments();
    // Authority: the components' interaction segments, then drilling.
    void update_segments_and_drilling(c_logic_peer_session& session, std::uint64_t network_tick);
    void update_object_records();
    void run_world_tick(std::uint64_t network_tick);
    void advance_fade(logic_to_game_queue& events);
    void post_physics_step(std::uint64_t network_tick, const logic_tick_settings& settings);
    void update_paused_sky();
    void update_photo_mode();
    void update_tiles_and_trees();
    void after_step(logic_to_game_queue& events);
    void release_distant_controls(logic_to_game_queue& events);
    void count_use_hold();
    void shake_volcano(logic_to_game_queue& events);
    void update_listener();
    void update_breathing();
    void push_every_tick_events(logic_to_game_queue& events);

    [[nodiscard]] vx_vec3d peer_position(c_logic_peer& peer);

    // ---- parts of one character's step (c_game_logic_characters.cpp)
    // At a ladder's end the character asks to leave it, pushed along the view.
    void leave_ladder_at_end(c_scene_object_character& character);
    // A remote player moves along the line between its last two poses.
    void smooth_remote_player(c_scene_object_character& character);
    // The character goes limp or recovers through the physics scene; a world without one keeps
    // only the state.
    void set_character_limp(c_scene_object_character& character, bool limp);
    // The authority's proxies of players' characters take their players' newest position claims.
    void take_position_claims(c_logic_peer_session& session);
    void count_in_presence_zones(const c_scene_object_character& character);
    // The vital step where damage is on, its result sent on; the countdown of the oxygen and
    // warmth sync runs either way.
    void run_character_vitals(c_object_record& record, c_scene_object_character& character,
                              character_vital_reports& reports, logic_to_game_queue& events);
    void apply_vital_result(c_object_record& record, c_scene_object_character& character,
                            c_scene_vehicle_component_seat* seat, const vital_step_result& result,
                            character_vital_reports& reports, logic_to_game_queue& events);
    // The character went down: it leaves its seat and attachments and is reported dead.
    void take_character_down(c_object_record& record, c_scene_object_character& character,
                             c_scene_vehicle_component_seat* seat, const vital_step_result& result,
                             character_vital_reports& reports, logic_to_game_queue& events);
    // The hurt indicator and the health panel of the local player.
    void show_local_health(const c_object_record& record, const vital_step_result& result,
                           logic_to_game_queue& events);
    // Counts the bleed-out timer; when it runs out the first slots are dropped.
    void tick_bleed_out(c_object_record& record, c_scene_object_character& character, bool simulated);
    // Fall drag, the local player's parachute pull and the parachute's opening.
    void tick_parachute(c_object_record& record, c_scene_object_character& character);

    // ---- parts of the key handling (c_game_logic_interaction.cpp)
    void use_seat_key(c_object_record& record, c_scene_object_character& character);
    // Asks to seat the object in the hovered seat.
    void request_seat(std::uint32_t object_id);
    void interact_press(logic_to_game_queue& events, c_object_record& record,
                        c_scene_object_character& character, bool is_right, bool may_edit);
    void interact_release(c_object_record& record, c_scene_object_character& character, bool is_right);
    void use_vehicle_inventory(c_object_record& record, c_scene_vehicle_component_inventory& inventory);
    void interact_with_object(logic_to_game_queue& events, c_object_record& record,
                              c_scene_object_character& character, bool may_edit);
    void request_put_down(std::uint32_t own_id);
    void request_handle(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel, bool grab,
                        bool is_right);
    // Sends the button's release unless the other hand presses the same plain button; the hand
    // lets go either way.
    void release_button(logic_held_button& button, const logic_held_button& other_hand);

    // Wakes the physics body of the component's body through the physics command queue.
    void wake_component_body(const c_scene_vehicle_component_base& component);

    // A forced move of a character (fast travel, teleports).
    void move_character(logic_to_game_queue& events, c_object_record& record,
                        c_scene_object_character& character, const vx_vec3d& position, std::int32_t value);

    // ---- event entries needing more than a line
    void spawn_rogue_wave(const c_scene_object_character& local);
    void spawn_whirlpool();
    [[nodiscard]] vx_vec3d camera_ray_point();
    void spawn_sea_monster(const c_scene_object_character& local, std::uint32_t kind, float size);
    void debug_spawn_vehicle(const c_scene_object_character& local, const vx_string& path,
                             std::int32_t source);
    void give_equipment(c_scene_object_character& local, std::int32_t item_type, float amount,
                        std::int32_t uses, logic_to_game_queue& events);
    // The camera's forward axis (third column of its rotation).
    [[nodiscard]] vx_vec3 camera_forward() const { return view_rotation.column(2); }

    c_logic_world& m_world;
    logic_role m_role;
    // The parts; each reads the world and the role above.
    creature_logic m_creatures{m_world, m_role, {character_dt, sync_countdown, equipment_random}};
    world_event_appliers m_world_events{
        m_world,
        m_role,
        {applier_log, view_position, camera_shake_impact, effect_bursts, physics_rate_chooser}};
    // The session of the character pass under way; null outside it.
    c_logic_peer_session* m_character_session = nullptr;
    bool m_was_limited = false;
    // The producer's own: the anchor of the last record, the last record's start and its count.
    vx_mat4d m_frame_anchor;
    bool m_has_frame_anchor = false;
    std::uint64_t m_frame_start_ns = 0;
    std::uint64_t m_frame_counter = 0;
};
