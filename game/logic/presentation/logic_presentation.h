#pragma once
// logic_presentation: the game logic's part for the presentation: its events (one entry per type
// id, in one table), the screen fades, photo mode, the death screen and bed notices with the
// state they set (presentation_state), and the local view as the presentation last reported it
// and the tick computes it (local_view_state), with the map camera. c_game_logic owns it and reads
// both states in its tick; what the events ask of the owner's other parts (the keys, the keypad)
// goes through presentation_links.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "game/logic/logic_role.h"
#include "world/events/event_queues.h"

#include <array>
#include <cstdint>

class c_event_game_to_logic;
class c_game_logic;
class c_logic_world;
class c_scene_object_character;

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

// The local view: the presentation's camera as last reported and the view the tick computed.
struct local_view_state
{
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
    // The camera is detached from the local character (its position decides the view).
    bool is_camera_detached = false;
    // The viewpoint's surroundings (view_surroundings.h), written every tick.
    bool view_underwater = false;
    bool view_below_sea_surface = false;
    bool view_in_vehicle_compartment = false;
    float view_water_level = 0.0f;
    float view_previous_water_level = 0.0f;
    // The local view is in third person (the character's or the cinematic camera).
    bool is_third_person_view = false;
    // The two locks that keep the view in first person.
    std::array<bool, 2> first_person_locks{};
};

// What the presentation's events and the notices set, read by the tick.
struct presentation_state
{
    bool is_photo_mode = false;
    bool is_photo_mode_paused = false;
    bool is_roll_with_player = false;
    // Photo mode runs with a live local character.
    bool is_photo_mode_character = false;
    bool is_simulation_paused = false;
    bool is_scene_paused = false;
    bool is_scene_step = false;
    bool is_render_player = false;
    std::int32_t vehicle_render_mode = 0;
    bool is_flying = false;
    bool is_tooltips_enabled = true;
    // The seat labels' plain mode.
    bool is_seat_label_plain = false;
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
    // The hurt indicator: its countdown (ticks) and intensity.
    std::int32_t hurt_countdown = 0;
    float hurt_intensity = 0.0f;
    // Set while the creative menu's changed settings wait for the server's answer, which clears it.
    bool creative_settings_changed = false;
};

// What the presentation's events share with their owner.
struct presentation_links
{
    // The keys, the keypad and the other parts the events reach.
    c_game_logic& owner;
};

class logic_presentation
{
public:
    // `role` and `links` are the owner's.
    logic_presentation(c_logic_world& world, const logic_role& role, presentation_links links)
        : m_world(world), m_role(role), m_links(links)
    {
    }
    logic_presentation(const logic_presentation&) = delete;
    logic_presentation& operator=(const logic_presentation&) = delete;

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
    void unlock_all_component_definitions();
    // One tick of a running fade, announcing its value.
    void advance_fade(logic_to_game_queue& events);
    // The local view of a stepping tick from the local character (local_view.cpp): its eyes, the
    // third-person distance, the seat and attachment limits and rotation. Nothing without a local
    // character or in photo mode.
    void update_local_view();
    // The map's player transform and heading from the view.
    void push_map_camera_transforms(logic_to_game_queue& events);

    [[nodiscard]] presentation_state& state() { return m_state; }
    [[nodiscard]] const presentation_state& state() const { return m_state; }
    [[nodiscard]] local_view_state& view() { return m_view; }
    [[nodiscard]] const local_view_state& view() const { return m_view; }

private:
    // One handler per event kind, registered in one table (logic_presentation.cpp).
    struct game_event_handlers;

    // Event entries needing more than a line.
    void spawn_rogue_wave(const c_scene_object_character& local);
    void spawn_whirlpool();
    [[nodiscard]] vx_vec3d camera_ray_point();
    void spawn_sea_monster(const c_scene_object_character& local, std::uint32_t kind, float size);
    void debug_spawn_vehicle(const c_scene_object_character& local, const vx_string& path,
                             std::int32_t source);
    void give_equipment(c_scene_object_character& local, std::int32_t item_type, float amount,
                        std::int32_t uses, logic_to_game_queue& events);
    // The camera's forward axis (third column of its rotation).
    [[nodiscard]] vx_vec3 camera_forward() const { return m_view.view_rotation.column(2); }

    c_logic_world& m_world;
    const logic_role& m_role;
    presentation_links m_links;
    presentation_state m_state;
    local_view_state m_view;
    // The view was limited last tick: a change of limits starts the previous view anew.
    bool m_was_limited = false;
};
