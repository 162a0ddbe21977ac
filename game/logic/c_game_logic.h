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
//
// It keeps the tick and its order, the characters, their attachments and following, the
// motion-state broadcasts and the frame hand-off, and owns the parts the rest is split into:
// logic_presentation (the presentation's events and the local view), inventory_logic,
// component_event_appliers, character_event_appliers, local_interaction (the local player's
// keys), handheld_logic, creature_logic and world_event_appliers. Each part holds the world, the
// role and a small links struct of what it shares with its owner and the other parts; callers
// reach a part through its accessor.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "game/logic/c_logic_frame_record.h"
#include "game/logic/c_logic_motion_view.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/character_event_appliers.h"
#include "game/logic/components/component_event_appliers.h"
#include "game/logic/creature_logic.h"
#include "game/logic/handheld/handheld_logic.h"
#include "game/logic/interaction_segments.h"
#include "game/logic/inventory/inventory_logic.h"
#include "game/logic/local_interaction.h"
#include "game/logic/logic_frame_exchange.h"
#include "game/logic/logic_role.h"
#include "game/logic/logic_script_operations.h"
#include "game/logic/mineral_drilling.h"
#include "game/logic/presentation/logic_presentation.h"
#include "game/logic/sea_animal_behaviour.h"
#include "game/logic/vehicle_motion_runs.h"
#include "game/logic/vehicle_motion_scratch.h"
#include "game/logic/world_event_appliers.h"
#include "world/events/event_queues.h"
#include "world/scene/c_physics_rate_chooser.h"
#include "world/scene/latching_swarm.h"

#include <cstdint>
#include <memory>

class rate_limited_log;
class c_scene_object_character;
class c_object_record;
class c_scene_object;
class c_scene_vehicle_component_ladder;
class c_scene_vehicle_component_seat;
class character_vital_reports;
struct c_trail_point;
struct vital_step_result;
struct c_vehicle_attachment;

// What the tick reads besides the world and the session.
struct logic_tick_settings
{
    // 60, 120 or 180 fixes the physics rate; 0 lets it adapt.
    std::uint32_t physics_time_step = 0;
    // The current game state's index (2: character editor).
    std::int32_t current_game_state = 0;
};

// What the logic's owner sets around the session and the tick reads and keeps.
struct logic_session_state
{
    bool is_session_started = false;
    // The application's mission-test flag, copied when the simulation state is entered.
    bool is_mission_test = false;
    // The generator of every sea-animal draw; seeded from the world seed at session start.
    std::uint32_t animal_random = sea_animal_seed_offset;
    // The network tick of the previous logic tick.
    std::uint64_t last_tick = 0;
    // Seconds since the previous logic tick, for this tick's character steps.
    float character_dt = 0.0f;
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
        m_physics_rate_chooser.add_wait_sample(nanoseconds);
    }

    // ---- motion states
    void broadcast_vehicle_body_motion_states(c_logic_peer_session& session);
    void broadcast_dynamic_motion_states(c_logic_peer_session& session);
    void broadcast_wildlife_motion_states(c_logic_peer_session& session);

    [[nodiscard]] const logic_role& role() const { return m_role; }

    // ---- characters (c_game_logic_characters.cpp)
    // The presence counts go to 0, then every live character takes its step.
    void tick_characters(c_logic_peer_session& session, logic_to_game_queue& events);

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
    // The player's step of its follower's trail.
    void record_trail(c_scene_object_character& player);
    // One follow step of an AI character (state 5).
    void follow_leader(c_object_record& record, c_scene_object_character& character);
    // Ends a lost character's following: its follower takes over its leader and its trail.
    void end_following(c_object_record& record, c_scene_object_character& character);

    // ---- the presentation's events, fades, photo mode, death screen, bed and the local view
    // (logic_presentation)
    [[nodiscard]] logic_presentation& presentation() { return m_presentation; }
    [[nodiscard]] const logic_presentation& presentation() const { return m_presentation; }

    // ---- server events applied to characters, with the workbench and spawn-menu state they keep
    // (character_event_appliers)
    [[nodiscard]] character_event_appliers& character_events() { return m_character_events; }
    [[nodiscard]] const character_event_appliers& character_events() const { return m_character_events; }

    // ---- server events applied to vehicle components, relayed uses of controls
    // (component_event_appliers)
    [[nodiscard]] component_event_appliers& components() { return m_components; }

    // ---- server events applied to the world (c_game_logic_apply_world.cpp)
    void apply_fast_travel(logic_to_game_queue& events, const vx_vec3d& position, std::int32_t value);
    void apply_teleport_player(c_logic_peer_session& session, logic_to_game_queue& events,
                               std::uint16_t peer_id, const vx_vec3d& position, std::int32_t value);
    void apply_teleport_dynamic_object(logic_to_game_queue& events, std::uint32_t object_id,
                                       const vx_vec3d& position, std::int32_t value);
    // The other events applied to the world.
    [[nodiscard]] world_event_appliers& world_events() { return m_world_events; }
    // Where appliers report events they drop at a limit; none: the drop is only counted.
    [[nodiscard]] rate_limited_log* applier_log() const { return m_applier_log; }
    void set_applier_log(rate_limited_log* log) { m_applier_log = log; }

    // ---- the local player's keys, the interaction timers and state (local_interaction)
    [[nodiscard]] local_interaction& interaction() { return m_interaction; }
    [[nodiscard]] const local_interaction& interaction() const { return m_interaction; }

    // ---- inventories, money, research and the slot operations (inventory_logic)
    [[nodiscard]] inventory_logic& inventory() { return m_inventory; }
    [[nodiscard]] const inventory_logic& inventory() const { return m_inventory; }
    using inventory_unlock = inventory_logic::inventory_unlock;

    // ---- handheld equipment (handheld_logic)
    [[nodiscard]] handheld_logic& handheld() { return m_handheld; }
    [[nodiscard]] const handheld_logic& handheld() const { return m_handheld; }

    // ---- creatures (creature_logic)
    [[nodiscard]] creature_logic& creatures() { return m_creatures; }

    // ---- the session (set by the logic's owner around the session, read by the tick)
    [[nodiscard]] logic_session_state& session_state() { return m_session_state; }
    [[nodiscard]] const logic_session_state& session_state() const { return m_session_state; }
    // What the add-on scripts act through, plugged in by bind_script_operations; its world and
    // resource manager are set when the session starts. Null: the scripts act on nothing.
    [[nodiscard]] logic_script_operations* script_operators() const { return m_script_operators; }
    // Plugs the operations in and lends them the logic's links (null: none); the destructor takes
    // the links back.
    void bind_script_operations(logic_script_operations* operations);
    // Keeps the waits for the physics step (the newest 120) and chooses the next step's rate.
    [[nodiscard]] const c_physics_rate_chooser& physics_rate_chooser() const
    {
        return m_physics_rate_chooser;
    }

    // ---- frame hand-off to the presentation (c_logic_frame_publish.cpp, logic_frame_exchange)
    // Builds the record of the tick that just ran from the local view, moves the tick's deferred
    // events into it and leaves it pending. A pending record the render did not take is deleted;
    // its events go ahead of this tick's in the new record, so none is lost or run twice. The
    // world's own events (its tiles' meshes, its vehicles' chunks), when given, go ahead of the
    // tick's.
    void publish_frame(std::uint64_t now_ns, c_resource_manager_deferred* tick_events,
                       std::unique_ptr<c_logic_frame_draw_lists> draw_lists,
                       c_resource_manager_deferred* world_events = nullptr);
    [[nodiscard]] logic_frame_exchange& frames() { return m_frames; }

private:
    // ---- owner operations the tick and its steps use
    // The swarm's step for the presentation's swarm event: only while its switch is on and
    // there is a local character, whose position is the target.
    void step_latching_swarm(vx_physics_scene& physics, bool is_on,
                             const latching_swarm::owner_id_fn& owner_id);
    // True unless photo mode is paused (not on a dedicated server), the simulation is paused, or
    // the scene is paused without a pending single step.
    [[nodiscard]] bool world_steps() const;
    // One step of one live character, with the reports its vital step sends.
    void tick_character(c_object_record& record, c_scene_object_character& character,
                        character_vital_reports& reports, logic_to_game_queue& events);
    // This process runs the character's vitals, ladder exits and parachute: its own player, or
    // any AI character on the authority.
    [[nodiscard]] bool is_simulated_here(const c_scene_object_character& character) const;
    // Works out the point's world position again; unchanged when its frame is missing.
    void resolve_trail_point(c_trail_point& point);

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
    // The peers receiving motion states this tick, with their positions, into m_vehicle_motion.
    void gather_motion_targets(c_logic_peer_session& session);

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

    // A forced move of a character (fast travel, teleports).
    void move_character(logic_to_game_queue& events, c_object_record& record,
                        c_scene_object_character& character, const vx_vec3d& position, std::int32_t value);

    // The two hand-use inputs and how many ticks each has been held.
    bool m_is_use_left_held = false;
    bool m_is_use_right_held = false;
    std::int32_t m_use_left_ticks = 0;
    std::int32_t m_use_right_ticks = 0;
    bool m_is_use_held = false;
    std::int32_t m_use_hold_ticks = 0;
    // The authority's interaction segments and drilling, with their kept state.
    interaction_segment_pass m_segment_pass;
    mineral_drilling m_drilling;
    std::uint32_t m_physics_rate = c_physics_rate_chooser::start_rate;
    latching_swarm m_swarm;
    // Shared by every character simulated here: oxygen and warmth sync when it is 0 (60 .. 0).
    std::int32_t m_sync_countdown = 60;
    rate_limited_log* m_applier_log = nullptr;
    logic_script_operations* m_script_operators = nullptr;
    c_physics_rate_chooser m_physics_rate_chooser;
    vehicle_motion_scratch m_vehicle_motion;
    // With many vehicles and idle threads, the vehicle broadcast in runs side by side; in order,
    // the targets' lists.
    vehicle_motion_runs m_vehicle_motion_runs;
    std::vector<c_server_to_client_event_list*> m_vehicle_motion_lists;
    logic_session_state m_session_state;
    logic_frame_exchange m_frames;
    c_logic_world& m_world;
    logic_role m_role;
    // The parts; each reads the world and the role above.
    logic_presentation m_presentation{m_world, m_role, {*this}};
    inventory_logic m_inventory{m_world, m_role};
    component_event_appliers m_components{m_world, m_role, {m_applier_log, m_inventory}};
    character_event_appliers m_character_events{m_world, m_role, {*this, m_inventory}};
    local_interaction m_interaction{m_world,
                                    m_role,
                                    {m_inventory, m_presentation.state().is_photo_mode,
                                     m_presentation.state().is_in_bed,
                                     m_presentation.view().is_cinematic_camera}};
    handheld_logic m_handheld{
        m_world, m_role, {m_inventory, m_interaction, m_presentation.view().view_rotation}};
    creature_logic m_creatures{
        m_world, m_role, {m_session_state.character_dt, m_sync_countdown, m_handheld.equipment_random()}};
    world_event_appliers m_world_events{m_world,
                                        m_role,
                                        {m_applier_log, m_presentation.view().view_position,
                                         m_presentation.state().camera_shake_impact,
                                         m_presentation.state().effect_bursts, m_physics_rate_chooser}};
    // The session of the character pass under way; null outside it.
    c_logic_peer_session* m_character_session = nullptr;
    // The producer's own: the anchor of the last record, the last record's start and its count.
    vx_mat4d m_frame_anchor;
    bool m_has_frame_anchor = false;
    std::uint64_t m_frame_start_ns = 0;
    std::uint64_t m_frame_counter = 0;
};
