/*
 * Messages here are polymorphic objects: a common base answers get_type(), and the final classes
 * below it add public fields for their payload plus a type_id constant equal to what their
 * get_type() returns. A reader that holds a base pointer compares the two and then casts to the
 * matching class. A raiser either calls one of the queue_logic_event functions, declared for part
 * of the classes, or fills an event itself, for example one from create_logic_to_game_event. Some
 * events build on earlier ones through an id (peers, map labels, popups), so they have to be
 * handled in the order they were raised.
 */
#pragma once
// Logic-to-game events: what the game logic (tick thread) tells the presentation (main thread)
// to show. Each class owns its payload outright (texts, lists, records): an event carries
// copies, never references into the logic's data. The raiser builds the event completely and
// pushes it; the main thread pops it, hands it to the simulation state and deletes it.
//
// Type ids are those of e_logic_to_game_event; ids 5, 11, 31, 32, 40 and 57 have no class.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "world/events/event_queues.h"
#include "world/events/map_hover_data.h"

#include <array>
#include <cstdint>

// Only declared here, so code that deletes a record must sit where the full definition is visible.
// That is why the two events owning one declare their constructor and destructor without bodies in
// this header.
struct map_render_data;
// A declaration is enough because rewards hold a pointer to it and nothing here looks inside.
// Copying a reward copies that pointer and not the definition, so the definition has to outlive
// every event that names it.
class c_component_definition;

// The underlying type matches the result of get_type(), but a scoped enum does not convert by
// itself, hence the static_cast in each type_id. The highest id is 65 and six are unused, which
// gives 65 - 6 = 59, the size of the array below. A new id needs its own array entry and a larger
// size; raising the size alone would leave a last element of 0, which is no enumerator.
enum class e_logic_to_game_event : std::uint32_t
{
    notification = 1,
    remove_peer_name = 2,
    add_peer_name = 3,
    chat_message = 4,
    show_currency_display = 6,
    update_wave_data_ui = 7,
    set_override_weather = 8,
    set_override_time = 9,
    set_override_wind_direction = 10,
    add_reward_notification = 12,
    set_multiplayer_sleep_text_visible = 13,
    set_currency_display = 14,
    set_resume_save_name = 15,
    save_persistent_data = 16,
    set_is_in_bed = 17,
    set_is_death_screen = 18,
    set_incapacitated_timer = 19,
    analytics_progress = 20,
    update_health_ui = 21,
    update_pilot_seat_labels = 22,
    update_interactable_tooltip = 23,
    set_is_saving_game = 24,
    set_is_face_mask_visible = 25,
    set_time_and_date = 26,
    map_update_hover_data = 27,
    set_is_photo_mode = 28,
    reset_photo_mode_ui = 29,
    set_camera_to_photo_mode_ui = 30,
    set_camera_orientation = 33,
    add_camera_shake = 34,
    show_keypad_input = 35,
    hide_keypad_input = 36,
    update_keypad_input = 37,
    show_island_purchase_screen = 38,
    toggle_map = 39,
    hide_map = 41,
    set_map_camera_transforms = 42,
    set_fade = 43,
    rogue_mode_end = 44,
    set_weather_ui = 45,
    set_trim_ui = 46,
    set_interactable_label = 47,
    set_handle_visible = 48,
    set_handle_text = 49,
    set_map_render_data = 50,
    set_map_label_render_data = 51,
    remove_map_label_render_data = 52,
    set_active_research = 53,
    set_hud_markers = 54,
    research_complete = 55,
    refresh_research_ui = 56,
    refresh_player_list_ui = 58,
    refresh_multiplayer_ui = 59,
    update_inventory_ui = 60,
    update_inventory_ui_compass = 61,
    set_voice_chat = 62,
    set_popup = 63,
    remove_popup = 64,
    create_popup = 65,
};

// Every type id of the family, ascending.
inline constexpr std::array<e_logic_to_game_event, 59> logic_to_game_event_types = {
    e_logic_to_game_event::notification,
    e_logic_to_game_event::remove_peer_name,
    e_logic_to_game_event::add_peer_name,
    e_logic_to_game_event::chat_message,
    e_logic_to_game_event::show_currency_display,
    e_logic_to_game_event::update_wave_data_ui,
    e_logic_to_game_event::set_override_weather,
    e_logic_to_game_event::set_override_time,
    e_logic_to_game_event::set_override_wind_direction,
    e_logic_to_game_event::add_reward_notification,
    e_logic_to_game_event::set_multiplayer_sleep_text_visible,
    e_logic_to_game_event::set_currency_display,
    e_logic_to_game_event::set_resume_save_name,
    e_logic_to_game_event::save_persistent_data,
    e_logic_to_game_event::set_is_in_bed,
    e_logic_to_game_event::set_is_death_screen,
    e_logic_to_game_event::set_incapacitated_timer,
    e_logic_to_game_event::analytics_progress,
    e_logic_to_game_event::update_health_ui,
    e_logic_to_game_event::update_pilot_seat_labels,
    e_logic_to_game_event::update_interactable_tooltip,
    e_logic_to_game_event::set_is_saving_game,
    e_logic_to_game_event::set_is_face_mask_visible,
    e_logic_to_game_event::set_time_and_date,
    e_logic_to_game_event::map_update_hover_data,
    e_logic_to_game_event::set_is_photo_mode,
    e_logic_to_game_event::reset_photo_mode_ui,
    e_logic_to_game_event::set_camera_to_photo_mode_ui,
    e_logic_to_game_event::set_camera_orientation,
    e_logic_to_game_event::add_camera_shake,
    e_logic_to_game_event::show_keypad_input,
    e_logic_to_game_event::hide_keypad_input,
    e_logic_to_game_event::update_keypad_input,
    e_logic_to_game_event::show_island_purchase_screen,
    e_logic_to_game_event::toggle_map,
    e_logic_to_game_event::hide_map,
    e_logic_to_game_event::set_map_camera_transforms,
    e_logic_to_game_event::set_fade,
    e_logic_to_game_event::rogue_mode_end,
    e_logic_to_game_event::set_weather_ui,
    e_logic_to_game_event::set_trim_ui,
    e_logic_to_game_event::set_interactable_label,
    e_logic_to_game_event::set_handle_visible,
    e_logic_to_game_event::set_handle_text,
    e_logic_to_game_event::set_map_render_data,
    e_logic_to_game_event::set_map_label_render_data,
    e_logic_to_game_event::remove_map_label_render_data,
    e_logic_to_game_event::set_active_research,
    e_logic_to_game_event::set_hud_markers,
    e_logic_to_game_event::research_complete,
    e_logic_to_game_event::refresh_research_ui,
    e_logic_to_game_event::refresh_player_list_ui,
    e_logic_to_game_event::refresh_multiplayer_ui,
    e_logic_to_game_event::update_inventory_ui,
    e_logic_to_game_event::update_inventory_ui_compass,
    e_logic_to_game_event::set_voice_chat,
    e_logic_to_game_event::set_popup,
    e_logic_to_game_event::remove_popup,
    e_logic_to_game_event::create_popup,
};

// One reward as the logic hands it over (type 12's list).
struct c_mission_reward
{
    // 0 blueprint, 1 money, 2 research points.
    std::uint32_t type = 0;
    vx_string name;
    std::uint32_t amount = 0;
    // Read only; may be null.
    const c_component_definition* definition = nullptr;
};

// The looked-at target's tooltip (type 23), with the values a fresh event holds.
struct interactable_tooltip_data
{
    // The character is busy and cannot start an interaction.
    std::uint8_t is_blocked = 0;
    vx_string text;
    // The one flag that starts at 1: a fresh tooltip allows interaction and is not blocked. A
    // raiser that must refuse interaction has to clear it explicitly.
    std::uint8_t can_interact = 1;
    // The target is a monitor that takes touch input.
    std::uint8_t is_touch_screen = 0;
    // The three health values are filled.
    std::uint8_t has_health = 0;
    std::uint8_t targets_object = 0;
    std::uint8_t targets_component = 0;
    std::uint8_t show_health = 0;
    std::uint8_t is_freezing = 0;
    // Meaningful together with has_health; while that flag is 0 these three values are only the
    // defaults. A fresh 0 here therefore does not say that the target is destroyed.
    float health = 0.0f;
    // Starts at 100 and not 0, so a share computed from an unfilled tooltip is 0 / 100 = 0 and not
    // a division by zero.
    float max_health = 100.0f;
    float temperature = 0.0f;
};

// One marker the logic publishes (type 54).
struct hud_marker_entry
{
    // An entry carries no id, so a reader cannot match it to a marker from an earlier event.
    // Changing or dropping one marker means publishing the list again.
    vx_vec3d position;
    std::int32_t kind = 0;
    vx_string title;
};

// Sizes both the array in update_inventory_ui and the parameter of its creator, so passing an
// array of another length does not compile. Valid indices run from 0 to 10.
inline constexpr std::uint32_t inventory_ui_slot_count = 11;
// The waiting panel's colour when the raiser gives none: red 220, opaque.
inline constexpr vx_color multiplayer_ui_default_colour{220, 0, 0, 255};

// Base through which events of unlike payloads share one queue and one owner type. It has no
// payload of its own, and a base object reports type 0, which matches no class below.
class c_event_logic_to_game
{
public:
    // Has to be written out: declaring the copy constructor on the next line stops the language
    // from supplying a default constructor, and the derived classes need one.
    c_event_logic_to_game() = default;
    // Deleting the copy operations also leaves the class without implicit moves, and derived
    // events inherit both limits. An event is therefore passed on by pointer, can never be sliced
    // down to its base, and its owned payload has exactly one holder.
    c_event_logic_to_game(const c_event_logic_to_game&) = delete;
    c_event_logic_to_game& operator=(const c_event_logic_to_game&) = delete;
    // Events are deleted through a base pointer, as with the result of create_logic_to_game_event.
    // Without a virtual destructor the strings, lists and records of the derived class would not
    // be released properly.
    virtual ~c_event_logic_to_game() = default;

    // The class's type id; 0 for the base.
    [[nodiscard]] virtual std::uint32_t get_type() const { return 0; }
};

// A default event of the given type (every payload field at its fresh value), or null for an
// id without a class.
[[nodiscard]] vx_owned_ptr<c_event_logic_to_game> create_logic_to_game_event(std::uint32_t type);

// Titled message for the map's notification list.
class c_event_logic_to_game_notification final : public c_event_logic_to_game
{
public:
    // Usable without an object and in constant expressions such as case labels, while get_type()
    // answers for an object known only by its base. The same pair repeats in the classes below.
    // Here both give 1, and since the class is final, a match identifies exactly this type and a
    // static_cast to it is valid.
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::notification);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_string title;
    vx_string text;
    std::int32_t kind = 0;
};

// The id alone travels; it is the same 16-bit number that add_peer_name delivered with the name.
// The removal must therefore be handled after the matching add, or the name would stay behind.
class c_event_logic_to_game_remove_peer_name final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::remove_peer_name);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::uint16_t peer_id = 0;
};

class c_event_logic_to_game_add_peer_name final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::add_peer_name);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_string name;
    std::uint16_t peer_id = 0;
    std::uint8_t show_name_plate = 0;
};

// The sender is carried as text and not as a peer id, so the message can still be shown with its
// name after that peer's entry has been removed.
class c_event_logic_to_game_chat_message final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::chat_message);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_string sender;
    vx_string text;
};

// Has no payload: the type id is the whole message. The amounts themselves travel in
// set_currency_display.
class c_event_logic_to_game_show_currency_display final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::show_currency_display);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_logic_to_game_update_wave_data_ui final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::update_wave_data_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // The braces matter: a std::array of floats without an initialiser would hold indeterminate
    // values, while this one starts as four zeros.
    std::array<float, 4> wave_values{};
};

// This class and the next two have the same one-byte payload and differ only by type id. One event
// changes one override, so switching all three takes three events, and a mixed-up type compiles
// without complaint.
class c_event_logic_to_game_set_override_weather final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_override_weather);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::uint8_t value = 0;
};

class c_event_logic_to_game_set_override_time final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_override_time);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::uint8_t value = 0;
};

class c_event_logic_to_game_set_override_wind_direction final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_override_wind_direction);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::uint8_t value = 0;
};

class c_event_logic_to_game_add_reward_notification final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::add_reward_notification);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // The whole list travels in one event, so a reader gets rewards granted together as one group
    // and does not have to collect them from several messages.
    vx_ring_array<c_mission_reward> rewards;
};

class c_event_logic_to_game_set_multiplayer_sleep_text_visible final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_multiplayer_sleep_text_visible);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_visible = false;
};

// Both amounts are sent together, so a raiser that changes only one must still fill in the other.
// A field left alone would arrive as 0 and not as "unchanged".
class c_event_logic_to_game_set_currency_display final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_currency_display);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t money = 0;
    std::int32_t research_points = 0;
};

class c_event_logic_to_game_set_resume_save_name final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_resume_save_name);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_string save_name;
};

// The data to be saved is not in the event, so the handler works with what it holds when it gets
// there and not with a snapshot from the time of raising.
class c_event_logic_to_game_save_persistent_data final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::save_persistent_data);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

// Carries the resulting state and not a change, as do the other events with a single bool.
// Handling the same event twice gives the same result, and leaving the state needs a second event
// with false.
class c_event_logic_to_game_set_is_in_bed final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::set_is_in_bed);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_in_bed = false;
};

class c_event_logic_to_game_set_is_death_screen final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_is_death_screen);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_death_screen = false;
};

class c_event_logic_to_game_set_incapacitated_timer final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_incapacitated_timer);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Kept apart from the number so that a timer that has run down to 0 can still be told from one
    // that is hidden.
    bool is_shown = false;
    std::int32_t seconds = 0;
};

class c_event_logic_to_game_analytics_progress final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::analytics_progress);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t stage = 0;
};

class c_event_logic_to_game_update_health_ui final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::update_health_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::uint32_t status_flags = 0;
    float health = 0.0f;
    float oxygen = 0.0f;
    // Tells an empty suit from no suit: in both cases suit_air may be 0, and only this flag
    // separates them.
    std::uint8_t is_suit_worn = 0;
    float suit_air = 0.0f;
    float temperature = 0.0f;
};

class c_event_logic_to_game_update_pilot_seat_labels final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::update_pilot_seat_labels);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Named like a flag but 64 bits wide, and the creator takes the same width. Compare it with 0
    // and do not narrow it first: a value of 4294967296 is non-zero, yet cut to 32 bits it becomes
    // 0 and would read as hidden.
    std::uint64_t is_shown = 0;
    vx_string label_1;
    vx_string label_2;
};

class c_event_logic_to_game_update_interactable_tooltip final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::update_interactable_tooltip);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Replaces the tooltip as one record, so a raiser starts from the defaults each time. A flag
    // from the previous target does not carry over unless it is set again.
    interactable_tooltip_data tooltip;
};

class c_event_logic_to_game_set_is_saving_game final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_is_saving_game);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_saving = false;
};

class c_event_logic_to_game_set_is_face_mask_visible final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_is_face_mask_visible);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_visible = false;
};

// Day and month are 0-based; time of day runs from 0 to 1.
class c_event_logic_to_game_set_time_and_date final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_time_and_date);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t minute = 0;
    std::int32_t hour = 0;
    // Zero stands for the first, so a display adds one to both this and the month: day 14 with
    // month 2 reads as the 15th of the third month. Minute, hour and year need no such step by
    // this rule.
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    float time_of_day = 0.0f;
};

class c_event_logic_to_game_map_update_hover_data final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::map_update_hover_data);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Held by value, which is why this header includes the full definition and does not just
    // declare it as it does for map_render_data. The data dies with the event, so a reader that
    // needs it longer must copy it.
    map_hover_data hover;
};

class c_event_logic_to_game_set_is_photo_mode final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_is_photo_mode);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_photo_mode = false;
};

// Slider values: field of view in radians, time of day as a fraction of the day.
class c_event_logic_to_game_reset_photo_mode_ui final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::reset_photo_mode_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // A fresh event holds 0, which is no usable angle, so the raiser must fill it. In radians a
    // view of 90 degrees is about 1.571; passing 90 itself would be far out of range.
    float field_of_view = 0.0f;
    float time_of_day = 0.0f;
};

// No pose travels with this event. Yaw and pitch for the camera are the payload of
// set_camera_orientation.
class c_event_logic_to_game_set_camera_to_photo_mode_ui final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_camera_to_photo_mode_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_logic_to_game_set_camera_orientation final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_camera_orientation);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    float yaw = 0.0f;
    float pitch = 0.0f;
};

class c_event_logic_to_game_add_camera_shake final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::add_camera_shake);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    float amount = 0.0f;
    bool is_additive = false;
};

// Opens the input with everything it starts from: captions, the present value as text and as
// numbers, and the kind and targets as integers. The payload holds copies, so later changes in the
// logic reach the screen only through another event.
class c_event_logic_to_game_show_keypad_input final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::show_keypad_input);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_string label_1;
    vx_string label_2;
    vx_string value_text;
    float number_1 = 0.0f;
    float number_2 = 0.0f;
    std::int32_t keypad_kind = 0;
    std::int32_t target_value_1 = 0;
    std::int32_t target_value_2 = 0;
    // Tells keypads apart by place. The update and hide events carry no such position, so they can
    // only mean the keypad shown last.
    vx_vec3i voxel_position{};
};

class c_event_logic_to_game_hide_keypad_input final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::hide_keypad_input);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

// Names no keypad and no kind, so it makes sense only after show_keypad_input and before
// hide_keypad_input. Handled out of that order it would have nothing to apply to.
class c_event_logic_to_game_update_keypad_input final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::update_keypad_input);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_string label_1;
    vx_string label_2;
    float value_1 = 0.0f;
    float value_2 = 0.0f;
    std::int32_t number = 0;
};

class c_event_logic_to_game_show_island_purchase_screen final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::show_island_purchase_screen);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t price = 0;
    // Sent along with the price so that the screen can compare the two without reading the logic's
    // data from the other thread. With a price of 5000 and money of 4000 it can tell that 1000 is
    // lacking. The amount is a snapshot and may be outdated by the time the player answers.
    std::int32_t money = 0;
    // A plain number, not an owner: it keeps nothing alive and gives no access to the island by
    // itself.
    std::uint64_t island_reference = 0;
};

// Carries no wanted state, so the outcome depends on whether the map is open when the event is
// handled. Two in a row cancel out, so a toggle must be neither dropped nor repeated. To close the
// map whatever its state, raise hide_map.
class c_event_logic_to_game_toggle_map final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::toggle_map);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_logic_to_game_hide_map final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::hide_map);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_logic_to_game_set_map_camera_transforms final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_map_camera_transforms);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_mat4d player_transform{};
    vx_mat3 heading_rotation{};
};

class c_event_logic_to_game_set_fade final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::set_fade);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_color colour{};
};

class c_event_logic_to_game_rogue_mode_end final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::rogue_mode_end);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

// The world's weather state, then the values at the listener (the override values while the matching override
// setting is on).
class c_event_logic_to_game_set_weather_ui final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_weather_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t weather_value_1 = 0;
    std::int32_t weather_value_2 = 0;
    float weather_value_3 = 0.0f;
    std::int32_t weather_value_4 = 0;
    float time_of_day = 0.0f;
    std::array<float, 3> listener_weather{};
    // Worded in the negative: true means the override is off. The fresh value false therefore
    // stands for an override that is on, so a raiser has to set this field deliberately.
    bool is_override_weather_off = false;
    float listener_wind = 0.0f;
    bool is_tornado_active = false;
};

class c_event_logic_to_game_set_trim_ui final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::set_trim_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_visible = false;
    float left_x = 0.0f;
    float left_y = 0.0f;
    float right_x = 0.0f;
    float right_y = 0.0f;
};

// Marked-up label text.
class c_event_logic_to_game_set_interactable_label final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_interactable_label);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_string text;
};

class c_event_logic_to_game_set_handle_visible final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_handle_visible);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // The same index is used by set_handle_text, so the two events meet on one handle. Visibility
    // is sent here and position there; a handle that appears at a new place needs both.
    std::int32_t hand = 0;
    bool is_visible = false;
};

// Despite the name no text travels: the payload is a hand index and a world position.
class c_event_logic_to_game_set_handle_text final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_handle_text);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t hand = 0;
    vx_vec3d world_position{};
};

// The presentation takes the record over when it handles the event.
class c_event_logic_to_game_set_map_render_data final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_map_render_data);
    // Declared without a body because even a constructor may have to destroy its members when it
    // fails part way, and that needs the complete map_render_data.
    c_event_logic_to_game_set_map_render_data();
    // Deletes the record when the presentation has not taken it.
    ~c_event_logic_to_game_set_map_render_data() override;
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Sole owner of the record while the event is queued. Taking it over must empty this pointer,
    // otherwise the destructor would delete a record the presentation still uses. If the event is
    // dropped unhandled, the record goes with it and does not leak.
    vx_owned_ptr<map_render_data> render_data;
};

// The presentation takes the record over when it handles the event.
class c_event_logic_to_game_set_map_label_render_data final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_map_label_render_data);
    c_event_logic_to_game_set_map_label_render_data();
    // Deletes the record when the presentation has not taken it.
    ~c_event_logic_to_game_set_map_label_render_data() override;
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // The same record type as in set_map_render_data, so only the type id tells a label record
    // from a map record. A reader must check it before deciding where the record goes.
    vx_owned_ptr<map_render_data> render_data;
};

// An id is enough because the label's record was handed to the presentation earlier. The logic no
// longer owns it and cannot delete it, so it has to ask for the removal.
class c_event_logic_to_game_remove_map_label_render_data final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::remove_map_label_render_data);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t label_id = 0;
};

// The research entry in progress, 0 when none.
class c_event_logic_to_game_set_active_research final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_active_research);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Since 0 means that nothing is being researched, it can never stand for a real entry.
    // Clearing the display is the same event with the field left at its default.
    std::uint64_t research_entry = 0;
};

// The markers the logic publishes, in order.
class c_event_logic_to_game_set_hud_markers final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_hud_markers);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Carries the full set, not additions: without ids in the entries, a reader can only replace
    // what it showed before. An empty list thus clears the markers.
    vx_ring_array<hud_marker_entry> markers;
};

class c_event_logic_to_game_research_complete final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::research_complete);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::uint64_t research_record = 0;
};

class c_event_logic_to_game_refresh_research_ui final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::refresh_research_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_logic_to_game_refresh_player_list_ui final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::refresh_player_list_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Test for 0, the fresh value, before turning the rate into a tick length: 50 ticks a second
    // give 1000 / 50 = 20 ms, while 0 would divide by zero.
    std::uint32_t server_tick_rate = 0;
};

// The waiting panel.
class c_event_logic_to_game_refresh_multiplayer_ui final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::refresh_multiplayer_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_shown = false;
    vx_string text;
    // Uses the same constant as the creator's default argument, so an event built by hand and one
    // from the creator look alike when no colour is given. Change the constant and both follow.
    vx_color colour = multiplayer_ui_default_colour;
    // Neither this flag nor the next can be set through the creator, which leaves both at 0. To
    // show the loading icon or enable the quit button, fill the event directly and push it.
    std::uint8_t is_loading_icon_shown = 0;
    std::uint8_t is_quit_button_enabled = 0;
};

class c_event_logic_to_game_update_inventory_ui final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::update_inventory_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::array<c_inventory_slot, inventory_ui_slot_count> slots{};
    // Check it against inventory_ui_slot_count before using it as an index: operator[] of
    // std::array does no range check, so 11 or more would read past the slots.
    std::uint32_t active_slot = 0;
};

// Sent apart from update_inventory_ui, so a change of heading costs one integer and not a copy of
// all 11 slots.
class c_event_logic_to_game_update_inventory_ui_compass final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::update_inventory_ui_compass);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t heading = 0;
};

class c_event_logic_to_game_set_voice_chat final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_logic_to_game_event::set_voice_chat);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_active = false;
};

// A script popup: in the world at (x, y, z) within the render distance, or on the screen.
class c_event_logic_to_game_set_popup final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::set_popup);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_string name;
    // An event with 0 here still carries the id and hides the popup without removing it;
    // remove_popup is the separate step that ends it.
    std::uint8_t is_shown = 0;
    std::uint8_t is_in_world = 0;
    vx_string text;
    // Single-precision floats, so the steps grow with distance: near 100000 neighbouring values
    // lie about 0.008 apart. Positions far from the origin are rounded accordingly.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float render_distance = 0.0f;
    // Links this event to create_popup and remove_popup, which carry nothing else. The name field
    // is text and does not take the place of this id.
    std::int32_t ui_id = 0;
    std::int32_t parent_id_1 = 0;
    std::int32_t parent_id_2 = 0;
};

class c_event_logic_to_game_remove_popup final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::remove_popup);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t ui_id = 0;
};

// Brings only the id; text, place and visibility arrive with a set_popup that uses the same ui_id.
// A popup that has been created but not yet set has no contents to show.
class c_event_logic_to_game_create_popup final : public c_event_logic_to_game
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_logic_to_game_event::create_popup);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t ui_id = 0;
};

// ---- creators: each builds one event completely, then pushes it --------------------------
// Texts are taken by value and moved into the event. Allocation failure ends the process.

void queue_logic_event_notification(logic_to_game_queue& queue, vx_string title, vx_string text,
                                    std::int32_t kind) noexcept;
// A by-value text is constructed in the caller, before the function body runs. Passing a named
// string copies it and leaves the caller's own intact; passing a temporary or a moved string
// avoids that copy. The creators below that take texts work the same way.
void queue_logic_event_add_peer_name(logic_to_game_queue& queue, vx_string name, std::uint16_t peer_id,
                                     std::uint8_t show_name_plate) noexcept;
// Sender and text have the same type, so swapped arguments compile and only show up as a wrong
// line in the chat.
void queue_logic_event_chat_message(logic_to_game_queue& queue, vx_string sender, vx_string text) noexcept;
// The id comes first here although the class holds it after the coordinates, so do not derive the
// argument order from the fields. The two flags and the four floats also stand side by side;
// exchanging z and render_distance, for instance, raises no compile error.
void queue_logic_event_set_popup(logic_to_game_queue& queue, std::int32_t ui_id, vx_string name,
                                 std::uint8_t is_shown, std::uint8_t is_in_world, vx_string text, float x,
                                 float y, float z, float render_distance, std::int32_t parent_id_1,
                                 std::int32_t parent_id_2) noexcept;
void queue_logic_event_remove_popup(logic_to_game_queue& queue, std::int32_t ui_id) noexcept;
void queue_logic_event_create_popup(logic_to_game_queue& queue, std::int32_t ui_id) noexcept;
void queue_logic_event_show_currency_display(logic_to_game_queue& queue) noexcept;
void queue_logic_event_set_override_weather(logic_to_game_queue& queue, std::uint8_t value) noexcept;
void queue_logic_event_set_override_time(logic_to_game_queue& queue, std::uint8_t value) noexcept;
void queue_logic_event_set_override_wind_direction(logic_to_game_queue& queue, std::uint8_t value) noexcept;
// The rewards are copied entry by entry.
void queue_logic_event_add_reward_notification(logic_to_game_queue& queue,
                                               const vx_ring_array<c_mission_reward>& rewards) noexcept;
void queue_logic_event_set_multiplayer_sleep_text_visible(logic_to_game_queue& queue,
                                                          bool is_visible) noexcept;
void queue_logic_event_set_resume_save_name(logic_to_game_queue& queue, vx_string save_name) noexcept;
// The order follows the fields of the class. Numbers convert silently between these types, so a
// skipped or swapped value may still compile; health and oxygen are the easiest pair to confuse.
void queue_logic_event_update_health_ui(logic_to_game_queue& queue, std::uint32_t status_flags, float health,
                                        float oxygen, std::uint8_t is_suit_worn, float suit_air,
                                        float temperature) noexcept;
// Keeps all 64 bits of is_shown, for the reason given at the field. Passing a bool is fine, since
// it becomes 0 or 1.
void queue_logic_event_update_pilot_seat_labels(logic_to_game_queue& queue, std::uint64_t is_shown,
                                                vx_string label_1, vx_string label_2) noexcept;
void queue_logic_event_set_camera_orientation(logic_to_game_queue& queue, float yaw, float pitch) noexcept;
// Arguments follow the order of the fields. Three texts, two floats and three integers stand in
// unbroken runs of one type, so check each run by hand when changing a call.
void queue_logic_event_show_keypad_input(logic_to_game_queue& queue, vx_string label_1, vx_string label_2,
                                         vx_string value_text, float number_1, float number_2,
                                         std::int32_t keypad_kind, std::int32_t target_value_1,
                                         std::int32_t target_value_2, vx_vec3i voxel_position) noexcept;
// Closes whatever keypad is shown, as no position is passed. Raise it only after the matching show
// event.
void queue_logic_event_hide_keypad_input(logic_to_game_queue& queue) noexcept;
// Both take the record out of `slot`, which is left empty.
void queue_logic_event_set_map_render_data(logic_to_game_queue& queue,
                                           vx_owned_ptr<map_render_data>& slot) noexcept;
// Accepts the same kind of slot as the function above, so calling the wrong one compiles and sends
// a label record as a map record. After the call the raiser must not read the record through an
// older raw pointer, because the main thread may already be changing or deleting it.
void queue_logic_event_set_map_label_render_data(logic_to_game_queue& queue,
                                                 vx_owned_ptr<map_render_data>& slot) noexcept;
// Pushed after the event that delivered the label; the other way round, the label would arrive
// after its own removal and stay on the map.
void queue_logic_event_remove_map_label_render_data(logic_to_game_queue& queue,
                                                    std::int32_t label_id) noexcept;
// Both trailing flags 0.
void queue_logic_event_refresh_multiplayer_ui(logic_to_game_queue& queue, bool is_shown, vx_string text,
                                              vx_color colour = multiplayer_ui_default_colour) noexcept;
// Takes the active slot before the array, the reverse of the field order. The slots come by const
// reference and are copied into the event, so the caller may change its own inventory as soon as
// the call returns.
void queue_logic_event_update_inventory_ui(
    logic_to_game_queue& queue, std::uint32_t active_slot,
    const std::array<c_inventory_slot, inventory_ui_slot_count>& slots) noexcept;
