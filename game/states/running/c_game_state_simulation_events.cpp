// The simulation state's handling of logic events: one handler per event type, chosen from a
// table by the type id. Each stores what it stores on the state and asks the presentation for
// the rest; types without a handler are ignored.

#include "game/states/running/c_game_state_simulation.h"

#include "definitions/input/input_actions.h"
#include "definitions/text_table.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/rate_limited_log.h"
#include "net/messages/network_roles.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_game_to_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{

// Takes one logic event at a time, finds its handler by type id and passes it a short-lived
// context that ties together the state, the presentation, the application data and the queue back
// to the logic. Most of the work is one way, from event to state and screen, but some handlers
// answer by pushing an event or a network request. The bed flag, the photo mode flag and the
// keypad target are shared between handlers, so one event decides how a later one is shown. Map
// labels need the map data to have come first, while a popup can be set before it is created. The
// last function turns a world position into a screen position for labels.
constexpr float full_turn = 6.2831855f;
constexpr std::uint32_t colour_red = 0xff0000dcu;
constexpr std::uint32_t colour_text = 0xffe6e6e6u;
constexpr std::uint32_t colour_money = 0xff82f43cu;
constexpr std::int32_t currency_show_frames = 180;
constexpr std::int32_t incapacitated_countdown = 60;
constexpr std::uint32_t notification_reward = 9;
constexpr std::uint32_t notification_research = 11;
// The text ids the handlers show.
constexpr text_id text_reward_received = 1179;
constexpr text_id text_research_complete = 1180;
constexpr text_id text_server_tps = 1388;

vx_string text_of(text_id id)
{
    vx_string text;
    text_table_get(text, id);
    return text;
}

vx_string format_int(std::int32_t value)
{
    return vx_string::construct_int(value, "%d");
}

// Tells the logic side to drop its keypad button through the queue. The filler lambda is empty
// because nothing in the event has to be set.
void raise_clear_keypad(game_to_logic_queue& events)
{
    push_new_event<c_event_game_to_logic_clear_keypad_button>(events, [](auto&) {});
}

} // namespace

// Zero counts as broke: both colours turn red unless money is above 0. For money 250 the text is
// "250" and the label "$ 250"; for 0 they are "0" and "$ 0", in red.
currency_display_values currency_display_of(std::int32_t money, std::int32_t research_points)
{
    currency_display_values values;
    values.text = format_int(money);
    values.text_colour = money > 0 ? colour_text : colour_red;
    values.icon_colour = money > 0 ? colour_money : colour_red;
    values.money_label = vx_string("$ ");
    values.money_label.append(format_int(money));
    values.research_label = format_int(research_points);
    values.research_points = research_points;
    return values;
}

// Groups the handlers as static functions with one signature, so plain function pointers to them
// fit in the table. Nothing is kept here between events; what has to last goes on the state.
struct simulation_event_handlers
{
    // Built by handle_logic_event for a single call. It holds references, so a handler must not
    // keep it.
    struct context
    {
        c_game_state_simulation& state;
        c_state_presentation& ui;
        // May still be null after the fallback in handle_logic_event, so handlers test it before
        // use.
        c_application_data* data;
        vx_network_api* session;
        game_to_logic_queue& game_events;
    };
    using handler = void (*)(context&, c_event_logic_to_game&);

    // An unchecked downcast. It is right only when the handler sits in the table at the id of the
    // event type it names; a handler at a wrong index would read another type's memory.
    template <typename Event>
    static Event& as(c_event_logic_to_game& event)
    {
        return static_cast<Event&>(event);
    }

    // Closes the keypad for good: with vehicle_id at 0, leaving photo mode does not reopen it.
    static void hide_keypad(context& c)
    {
        c.ui.close_keypad(false);
        c.state.keypad.vehicle_id = 0;
    }

    // Besides showing the message, the kind is passed to on_notification, which may ask for the
    // player to be woken.
    static void notification(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_notification>(event);
        c.ui.show_notification(e.title.view(), e.text.view(), e.kind);
        c_game_state_simulation::on_notification(e.kind, c.state);
    }
    static void remove_peer_name(context& c, c_event_logic_to_game& event)
    {
        c.ui.remove_peer_name(as<c_event_logic_to_game_remove_peer_name>(event).peer_id);
    }
    static void add_peer_name(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_add_peer_name>(event);
        c.ui.add_peer_name(e.name.view(), e.peer_id, e.show_name_plate != 0);
    }
    static void chat_message(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_chat_message>(event);
        c.ui.add_chat_message(e.sender.view(), e.text.view());
    }
    static void show_currency_display(context& c, c_event_logic_to_game&)
    {
        // With infinite money on, the event is dropped and the balance is not brought up.
        if (!game_settings_get().infinite_money)
        {
            c.ui.show_currency_display(currency_show_frames);
        }
    }
    static void wave_data(context& c, c_event_logic_to_game& event)
    {
        c.state.wave_values = as<c_event_logic_to_game_update_wave_data_ui>(event).wave_values;
    }
    // One body for three overrides; the template arguments pick the settings member and the
    // selector index. The raw value goes to the presentation and to creative_overrides, while the
    // setting keeps only whether it is non-zero: a value of 2 is stored as 2 but sets the setting
    // to true.
    template <typename Event, bool c_game_settings::*setting, std::uint32_t selector>
    static void set_override(context& c, c_event_logic_to_game& event)
    {
        const std::uint8_t value = as<Event>(event).value;
        c.ui.select_override(selector, value);
        game_settings_get().*setting = value != 0;
        c.state.creative_overrides[selector] = value;
    }
    // Uses kind 9, which on_notification does not act on, so a reward leaves a player in bed
    // alone.
    static void reward_notification(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_add_reward_notification>(event);
        c.ui.show_reward_notification(text_of(text_reward_received).view(), e.rewards);
        c_game_state_simulation::on_notification(notification_reward, c.state);
    }
    static void sleep_text(context& c, c_event_logic_to_game& event)
    {
        c.ui.set_sleep_note_visible(
            as<c_event_logic_to_game_set_multiplayer_sleep_text_visible>(event).is_visible);
    }
    static void currency(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_currency_display>(event);
        c.ui.set_currency(currency_display_of(e.money, e.research_points));
    }
    static void resume_save_name(context& c, c_event_logic_to_game& event)
    {
        if (c.data != nullptr)
        {
            c.data->resume_save_name = as<c_event_logic_to_game_set_resume_save_name>(event).save_name;
        }
    }
    // Leaving the bed only swaps the sleep menu for the crosshair. Entering it first clears what
    // could compete with the menu, namely the keypad and the interaction tooltip, and then shows
    // the menu with its buttons and key hints set.
    static void in_bed(context& c, c_event_logic_to_game& event)
    {
        // Stored before the branch because time_and_date, photo_mode, island_purchase and
        // on_notification read it on later events.
        c.state.is_in_bed = as<c_event_logic_to_game_set_is_in_bed>(event).is_in_bed;
        if (!c.state.is_in_bed)
        {
            c.ui.set_sleep_menu_visible(false);
            c.ui.set_crosshair_visible(true);
            return;
        }
        // Two steps are needed: the event clears the logic's side of the keypad, and hide_keypad
        // closes the display and forgets the target.
        raise_clear_keypad(c.game_events);
        hide_keypad(c);
        c.ui.hide_interaction_tooltip();
        c.ui.set_crosshair_visible(false);
        c.ui.set_sleep_menu_visible(true);
        c.ui.set_sleep_buttons(false, true);
        c.ui.refresh_sleep_key_hints();
        c.ui.set_sleep_note_visible(is_dedicated_server());
    }
    // Follows the same pattern as in_bed, and also minimises the map so that it does not stay open
    // with the incapacitated menu.
    static void death_screen(context& c, c_event_logic_to_game& event)
    {
        c.state.death_screen = as<c_event_logic_to_game_set_is_death_screen>(event).is_death_screen;
        if (!c.state.death_screen)
        {
            c.ui.set_crosshair_visible(true);
            c.ui.set_incapacitated_menu(false, 0);
            return;
        }
        c.ui.hide_interaction_tooltip();
        c.ui.set_crosshair_visible(false);
        c.ui.minimise_map();
        hide_keypad(c);
        raise_clear_keypad(c.game_events);
        // 60 is just the starting number; incapacitated_timer replaces it once timer events
        // arrive.
        c.ui.set_incapacitated_menu(true, incapacitated_countdown);
    }
    static void incapacitated_timer(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_incapacitated_timer>(event);
        // Timer events that come while the menu is closed are dropped, so death_screen has to open
        // it first. The title is red while is_shown is set and in the normal text colour
        // otherwise.
        if (c.ui.incapacitated_menu_visible())
        {
            c.ui.set_incapacitated_title_colour(e.is_shown ? colour_red : colour_text);
            c.ui.set_incapacitated_countdown(e.seconds);
        }
    }
    // Icons are set on each event, but a stat bar is only touched when its value differs from the
    // one kept on the state.
    static void health(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_update_health_ui>(event);
        // Only these bits have an icon here; bits 3 and 7 to 9 are skipped. The shift binds
        // tighter than the mask, so flags of 34 (bits 1 and 5) turn on icons 1 and 5 and turn the
        // other five off.
        for (const std::uint32_t bit : {0u, 1u, 2u, 4u, 5u, 6u, 10u})
        {
            c.ui.set_debuff_icon(bit, (e.status_flags >> bit & 1u) != 0);
        }
        // The order fixes the bar index: health is 0, oxygen 1, suit air 2 and temperature 3.
        // stat_bar_values uses the same order.
        const std::array<float, 4> values{e.health, e.oxygen, e.suit_air, e.temperature};
        for (std::uint32_t bar = 0; bar < values.size(); ++bar)
        {
            // NaN compares unequal even to itself, so letting it through would make the test below
            // succeed on each event.
            const float value = finite_or_zero(values[bar]);
            if (value != c.state.stat_bar_values[bar])
            {
                c.state.stat_bar_values[bar] = value;
                // The unclamped value is stored and only the drawn one is held to 0..1. A health
                // of 1.5 is kept as 1.5 and drawn as 1.0, and a change to 1.2 still counts as a
                // change.
                c.ui.set_stat_bar(bar, std::fmin(std::fmax(value, 0.0f), 1.0f));
            }
        }
        c.ui.set_stats_extra_flag(e.is_suit_worn);
    }
    static void seat_labels(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_update_pilot_seat_labels>(event);
        c.state.show_driving_controls = e.is_shown != 0;
        // When the labels are switched off their texts are left as they were, since only the flag
        // matters then.
        if (c.state.show_driving_controls)
        {
            c.ui.set_driving_labels(e.label_1.view(), e.label_2.view());
        }
    }
    static void tooltip(context& c, c_event_logic_to_game& event)
    {
        c.state.hud_message.tooltip = as<c_event_logic_to_game_update_interactable_tooltip>(event).tooltip;
    }
    static void saving_game(context& c, c_event_logic_to_game& event)
    {
        c.state.saving_game = as<c_event_logic_to_game_set_is_saving_game>(event).is_saving;
    }
    static void face_mask(context& c, c_event_logic_to_game& event)
    {
        c.state.face_mask_visible = as<c_event_logic_to_game_set_is_face_mask_visible>(event).is_visible;
    }
    // Feeds two displays from one event: the dial of the sleep menu, only while in bed, and the
    // time panel, whose visibility is worked out again here.
    static void time_and_date(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_time_and_date>(event);
        const float t = finite_or_zero(e.time_of_day);
        char date[48];
        // Day and month count from 0 in the event, so day 4, month 6, year 2031 reads "5/7/2031".
        // Three 32-bit numbers of at most 11 characters, two slashes and the terminator take 36
        // bytes, which fits in 48.
        std::snprintf(date, sizeof(date), "%d/%d/%d", e.day + 1, e.month + 1, e.year);
        if (c.state.is_in_bed)
        {
            // The time is a fraction of a day and the angle is in radians: 0.25 gives about 1.571,
            // a quarter turn.
            c.ui.set_sleep_dial(t, t * full_turn, date);
        }
        // Without application data the clock counts as switched on. The panel still hides while
        // the map is open or photo mode is active.
        const bool clock = c.data == nullptr || c.data->clock_shown != 0;
        c.ui.set_time_panel(clock && c.ui.map_minimised() && !c.state.photo_mode_active, t, t * full_turn,
                            date);
    }
    static void hover_data(context& c, c_event_logic_to_game& event)
    {
        c.ui.set_map_hover(as<c_event_logic_to_game_map_update_hover_data>(event).hover);
    }
    // Entering hides the sleep menu and the keypad but leaves is_in_bed and keypad.vehicle_id
    // alone, because the way out reads those two to decide what to bring back. Calling hide_keypad
    // here instead would lose the target.
    static void photo_mode(context& c, c_event_logic_to_game& event)
    {
        c.state.photo_mode_active = as<c_event_logic_to_game_set_is_photo_mode>(event).is_photo_mode;
        c.ui.set_map_markers_shown(!c.state.photo_mode_active);
        if (c.state.photo_mode_active)
        {
            // Each entry starts with the controls visible, whatever was chosen the last time.
            c.state.photo_mode_controls_hidden = false;
            c.ui.set_sleep_menu_visible(false);
            c.ui.close_keypad(true);
            return;
        }
        if (c.state.is_in_bed)
        {
            c.ui.set_sleep_menu_visible(true);
        }
        if (c.state.keypad.vehicle_id != 0)
        {
            c.ui.reopen_keypad();
        }
    }
    // Resets both halves of photo mode: the controls in the presentation get the event's values,
    // and the view camera drops its own photo settings.
    static void reset_photo_mode(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_reset_photo_mode_ui>(event);
        c.ui.reset_photo_mode(finite_or_zero(e.field_of_view), finite_or_zero(e.time_of_day));
        c.state.view_camera.reset_photo_camera();
    }
    // Runs the other way from most handlers: it reads the camera controls from the presentation
    // and sends them to the logic as an event.
    static void camera_to_photo_mode(context& c, c_event_logic_to_game&)
    {
        const photo_mode_camera_values values = c.ui.photo_mode_camera();
        push_new_event<c_event_game_to_logic_set_photo_mode_camera_parameters>(
            c.game_events,
            [&](auto& e)
            {
                e.field_of_view = finite_or_zero(values.field_of_view);
                e.camera_roll = finite_or_zero(values.camera_roll);
                e.is_roll_with_player = values.roll_with_player;
                // The control says "hide" and the event says "render", so the value is inverted:
                // hide_player 0 becomes is_render_player 1.
                e.is_render_player = values.hide_player == 0 ? 1 : 0;
            });
    }
    static void camera_orientation(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_camera_orientation>(event);
        // Yaw and pitch are cleaned before they are stored, since a single non-finite angle would
        // carry into whatever is computed from the camera.
        c.state.view_camera.yaw = finite_or_zero(e.yaw);
        c.state.view_camera.pitch = finite_or_zero(e.pitch);
    }
    static void camera_shake(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_add_camera_shake>(event);
        c.state.view_camera.add_shake(e.amount, e.is_additive);
    }
    static void show_keypad(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_show_keypad_input>(event);
        const bool has_target = e.target_value_1 != 0;
        // An event with target_value_1 at 0 leaves the stored target as it is. The presentation
        // learns through has_target whether this event brought one.
        if (has_target)
        {
            c.state.keypad = {e.target_value_1, e.target_value_2, e.voxel_position};
        }
        c.ui.show_keypad(e.label_1.view(), e.label_2.view(), e.value_text.view(), finite_or_zero(e.number_1),
                         finite_or_zero(e.number_2), has_target);
        c.ui.hide_tooltip_capsule();
    }
    // Does not raise the clear event as in_bed and death_screen do; here the request to hide came
    // from the logic itself.
    static void hide_keypad_event(context& c, c_event_logic_to_game&) { hide_keypad(c); }
    static void update_keypad(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_update_keypad_input>(event);
        c.ui.update_keypad(e.label_1.view(), e.label_2.view(), finite_or_zero(e.value_1),
                           finite_or_zero(e.value_2), e.number);
    }
    // The tooltip is hidden even when the rest is refused. In bed or in photo mode the purchase
    // screen is not opened, so it cannot cover those views.
    static void island_purchase(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_show_island_purchase_screen>(event);
        c.ui.hide_tooltip_now();
        if (c.state.is_in_bed || c.state.photo_mode_active)
        {
            return;
        }
        // A map already open on a page other than 0 is not toggled; it only changes page further
        // down.
        if (c.ui.map_minimised() || c.ui.map_page() == 0)
        {
            c.ui.toggle_map();
        }
        // Price, money and island are set before page 3 is shown, so the page does not come up
        // with those of an earlier island.
        c.ui.set_island_purchase(e.price, e.money);
        c.state.map_island_reference = e.island_reference;
        c.ui.show_map_page(3, true);
    }
    // Uses the same test as island_purchase but ends on page 0, so an open purchase page turns
    // into the plain map without a toggle.
    static void toggle_map(context& c, c_event_logic_to_game&)
    {
        if (c.ui.map_minimised() || c.ui.map_page() == 0)
        {
            c.ui.toggle_map();
        }
        c.ui.show_map_page(0, true);
    }
    static void hide_map(context& c, c_event_logic_to_game&) { c.ui.minimise_map(); }
    static void map_transforms(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_map_camera_transforms>(event);
        c.state.map_player_transform = e.player_transform;
        c.state.map_heading = e.heading_rotation;
    }
    static void fade(context& c, c_event_logic_to_game& event)
    {
        const vx_color colour = as<c_event_logic_to_game_set_fade>(event).colour;
        // The fade is on only while its colour has some alpha; an alpha of 0 switches it off.
        c.ui.set_fade(colour, colour.a > 0);
    }
    static void rogue_mode_end(context& c, c_event_logic_to_game&) { c.state.rogue_mode_ended = true; }
    // Copies the event into the values kept for the weather display. The third component of world
    // is fixed at 0, and weather_value_3 goes to world_value instead, so the event's numbers do
    // not map one to one by position.
    static void weather(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_weather_ui>(event);
        weather_display_values& w = c.state.weather_ui;
        w.world = {e.weather_value_1, e.weather_value_2, 0, e.weather_value_4};
        w.world_value = e.weather_value_3;
        w.time_of_day = e.time_of_day;
        w.listener_weather = e.listener_weather;
        w.is_override_weather_off = e.is_override_weather_off;
        w.listener_wind = e.listener_wind;
        w.is_tornado_active = e.is_tornado_active;
    }
    // Builds a bit mask of the values that moved, in the order left x, left y, right x, right y.
    // From all zeros to 0, 0.5, 0, -1 the mask is 2 + 8 = 10. The presentation is called even when
    // the mask is 0.
    static void trim(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_trim_ui>(event);
        c.state.trim_visible = e.is_visible;
        const std::array<float, 4> values{finite_or_zero(e.left_x), finite_or_zero(e.left_y),
                                          finite_or_zero(e.right_x), finite_or_zero(e.right_y)};
        std::uint32_t changed = 0;
        for (std::uint32_t i = 0; i < values.size(); ++i)
        {
            changed |= values[i] != c.state.trim_values[i] ? 1u << i : 0u;
        }
        // Stored only after the comparison; doing it earlier would make the mask come out as 0
        // each time.
        c.state.trim_values = values;
        c.ui.set_trim(values, changed);
    }
    static void interactable_label(context& c, c_event_logic_to_game& event)
    {
        c_game_state_simulation::fill_interactable_label(
            c.state.tooltip_text, as<c_event_logic_to_game_set_interactable_label>(event).text.view());
        c.ui.set_interactable_label(c.state.tooltip_text);
    }
    static void handle_visible(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_handle_visible>(event);
        // There are two key hints, one per hand, so other values are ignored rather than passed on
        // as an index.
        if (e.hand == 0 || e.hand == 1)
        {
            c.ui.set_key_hint_visible(e.hand, e.is_visible);
        }
    }
    // Sets the text and the place of one hand's key hint. The text is rebuilt only while the hint
    // is hidden, so a key binding changed while it is on screen shows up after it has been hidden
    // and a new event arrives.
    static void handle_text(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_handle_text>(event);
        if (e.hand != 0 && e.hand != 1)
        {
            return;
        }
        if (!c.ui.key_hint_visible(e.hand))
        {
            const std::uint32_t action = e.hand == 1 ? action_interact_right : action_interact_left;
            vx_string text("[");
            text.append(input_action_table_get()[action].get_key_binding_text());
            text.append("]");
            c.ui.set_key_hint_text(e.hand, text.view());
        }
        world_label_camera camera;
        // With no camera to project through, the hint keeps its last place. Whether the position
        // was clamped to the edge is ignored, because the hint is placed there either way.
        if (c.ui.label_camera(camera))
        {
            vx_vec2 place{};
            (void)c_game_state_simulation::place_world_label(camera, e.world_position, place);
            c.ui.place_key_hint(e.hand, place.x, place.y);
        }
    }
    // Resets the label's text mesh to fixed starting values before the presentation builds it.
    // Both whole maps and later additions go through here, so their labels look alike.
    static void map_labels_built(context& c, map_label_item& label)
    {
        label.text_mesh = {1.0f, 3, 100.0f, 100.0f, 0.01f, nullptr, 0xff000000u, 0};
        c.ui.build_map_label(label);
    }
    static void map_render_data_event(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_map_render_data>(event);
        // An event without data keeps the current map instead of clearing it.
        if (!e.render_data)
        {
            return;
        }
        // The map is taken over from the event, not copied. It replaces the held one together with
        // the labels that map_label_data had added to it.
        c.state.map_render = std::move(e.render_data);
        for (auto& placed : c.state.map_render->labels.items)
        {
            map_labels_built(c, placed.item);
        }
    }
    // Guards the handlers that change an existing map. The word passed in completes the log line,
    // as in "Map labels added before the map itself arrived: ignored".
    static bool has_render_data(context& c, std::string_view what)
    {
        if (c.state.map_render)
        {
            return true;
        }
        std::string line = "Map labels ";
        line.append(what).append(" before the map itself arrived: ignored");
        c.state.write_line("map labels", line);
        return false;
    }
    static void map_label_data(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_map_label_render_data>(event);
        // The check for the held map comes first, so an early event is logged even if it carries
        // no data.
        if (!has_render_data(c, "added") || !e.render_data)
        {
            return;
        }
        map_render_data& held = *c.state.map_render;
        for (const auto& placed : e.render_data->icons.items)
        {
            map_render_data_add_item(held.icons, placed.item);
        }
        for (const auto& placed : e.render_data->labels.items)
        {
            map_render_data_add_label(held, placed.item);
            // Relies on map_render_data_add_label putting the new label last. The label is fetched
            // again after each add because a growing list may move its items, and the copy held by
            // the map is the one that must be built.
            map_labels_built(c, held.labels.items.back().item);
        }
    }
    // Icons and labels are matched by index alone: the icon at i goes with the label at i. That
    // holds only while both are added in the same order and number, and it is why both are erased
    // together here.
    static void remove_map_label(context& c, c_event_logic_to_game& event)
    {
        const std::int32_t id = as<c_event_logic_to_game_remove_map_label_render_data>(event).label_id;
        if (!has_render_data(c, "removed"))
        {
            return;
        }
        map_render_data& held = *c.state.map_render;
        std::uint32_t i = 0;
        // The index stays put after an erase so that the item now in that place is checked too.
        // With ids 5, 7, 7, 9 and 7 to remove, both sevens go and 5 and 9 remain.
        while (i < held.labels.items.size())
        {
            if (held.labels.items.at(i).item.value != id)
            {
                ++i;
                continue;
            }
            (void)held.labels.items.erase_at(i);
            // There may be fewer icons than labels, so the icon is erased only if there is one at
            // this index.
            if (i < held.icons.items.size())
            {
                (void)held.icons.items.erase_at(i);
            }
        }
    }
    static void active_research(context& c, c_event_logic_to_game& event)
    {
        const std::uint64_t entry = as<c_event_logic_to_game_set_active_research>(event).research_entry;
        // Repeats of the same entry are filtered out, so the presentation is only called on a real
        // change.
        if (entry != c.state.active_research)
        {
            c.state.active_research = entry;
            c.ui.set_active_research(entry);
        }
    }
    // Kind 11 is one that on_notification acts on, so finished research also asks to wake a player
    // who is in bed.
    static void research_complete(context& c, c_event_logic_to_game&)
    {
        c.ui.show_notification(text_of(text_research_complete).view(), {}, notification_research);
        c_game_state_simulation::on_notification(notification_research, c.state);
    }
    static void refresh_research(context& c, c_event_logic_to_game&) { c.ui.refresh_research(); }
    static void player_list(context& c, c_event_logic_to_game& event)
    {
        const std::uint32_t rate = as<c_event_logic_to_game_refresh_player_list_ui>(event).server_tick_rate;
        char number[16];
        // The largest 32-bit value has 10 digits, so with the terminator it fits in 16 characters.
        std::snprintf(number, sizeof(number), "%u", rate);
        vx_string title;
        text_table_format(title, text_server_tps, vx_string(number));
        c.ui.refresh_player_list(title.view());
        // Marks the outstanding refresh as answered.
        c.state.player_list_refresh_pending = false;
    }
    static void multiplayer_ui(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_refresh_multiplayer_ui>(event);
        c.ui.set_waiting_overlay(
            e.is_shown, {e.text, e.colour, e.is_loading_icon_shown != 0, e.is_quit_button_enabled != 0});
    }
    static void inventory(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_update_inventory_ui>(event);
        // Starts at 1, so slot 0 of the event is not passed on.
        for (std::uint32_t i = 1; i < inventory_ui_slot_count; ++i)
        {
            c.ui.set_inventory_slot(i, e.slots[i]);
        }
        c.ui.set_inventory_active_slot(e.active_slot);
    }
    static void compass(context& c, c_event_logic_to_game& event)
    {
        c.ui.set_compass_heading(as<c_event_logic_to_game_update_inventory_ui_compass>(event).heading);
    }
    static void voice_chat(context& c, c_event_logic_to_game& event)
    {
        c.state.voice_chat_active = as<c_event_logic_to_game_set_voice_chat>(event).is_active;
    }
    // Leaves ui_id and name alone; those are fixed when the popup is created, and a later set
    // event with another name does not rename it.
    static void copy_popup(world_popup& popup, const c_event_logic_to_game_set_popup& e)
    {
        popup.shown = e.is_shown != 0;
        popup.text = e.text;
        popup.position = {e.x, e.y, e.z};
        popup.in_world = e.is_in_world != 0;
        popup.render_distance = e.render_distance;
        popup.parent_vehicle = e.parent_id_1;
        popup.parent_object = e.parent_id_2;
    }
    // Adds a popup and its screen element, or returns null when the list is full. The list owns
    // the popup through a pointer, so the returned address stays good while the list grows, until
    // remove_popups takes that popup out. Ids are not checked for duplicates.
    static world_popup* create_popup(context& c, std::int32_t ui_id, const vx_string& name)
    {
        if (c.state.world_labels.size() >= c_game_state_simulation::max_world_popups)
        {
            // The number in this text is written out by hand and does not follow max_world_popups.
            c.state.write_line("popups", "A script popup over the limit of 1024 was refused");
            return nullptr;
        }
        auto popup = vx_make_owned<world_popup>();
        popup->ui_id = ui_id;
        popup->name = name;
        world_popup& made = *c.state.world_labels.push_back(std::move(popup));
        c.ui.create_popup_element(made);
        return &made;
    }
    // Updates each popup with the given id, not just the first, since several may share one. If
    // there is none it creates one, so a script may set a popup without creating it; at the limit
    // the event then has no effect beyond the log line.
    static void set_popup(context& c, c_event_logic_to_game& event)
    {
        auto& e = as<c_event_logic_to_game_set_popup>(event);
        bool matched = false;
        for (auto& popup : c.state.world_labels)
        {
            if (popup->ui_id == e.ui_id)
            {
                matched = true;
                copy_popup(*popup, e);
                c.ui.update_popup_element(*popup);
            }
        }
        if (!matched)
        {
            if (world_popup* popup = create_popup(c, e.ui_id, e.name))
            {
                copy_popup(*popup, e);
                c.ui.update_popup_element(*popup);
            }
        }
    }
    static void remove_popup(context& c, c_event_logic_to_game& event)
    {
        c.state.remove_popups(as<c_event_logic_to_game_remove_popup>(event).ui_id);
    }
    // The popup starts without a name and with its default contents; a later set event fills in
    // the rest.
    static void create_popup_event(context& c, c_event_logic_to_game& event)
    {
        (void)create_popup(c, as<c_event_logic_to_game_create_popup>(event).ui_id, {});
    }

    // One more than the highest id in use, 65. A handler for a higher id needs this raised as
    // well, or its assignment would fall outside the array.
    static constexpr std::uint32_t table_size = 66;
    static std::array<handler, table_size> make_table();
};

std::array<simulation_event_handlers::handler, simulation_event_handlers::table_size>
simulation_event_handlers::make_table()
{
    using h = simulation_event_handlers;
    // The empty braces set the entries to null, and handle_logic_event relies on that to ignore
    // ids without a handler, here 0, 5, 11, 16, 20, 31, 32, 40, 54 and 57.
    std::array<handler, table_size> t{};
    t[1] = &h::notification;
    t[2] = &h::remove_peer_name;
    t[3] = &h::add_peer_name;
    t[4] = &h::chat_message;
    t[6] = &h::show_currency_display;
    t[7] = &h::wave_data;
    // The last template argument of the three overrides is the index in creative_overrides and the
    // selector for the presentation: weather 0, time 1, wind 2.
    t[8] =
        &h::set_override<c_event_logic_to_game_set_override_weather, &c_game_settings::override_weather, 0>;
    t[9] = &h::set_override<c_event_logic_to_game_set_override_time, &c_game_settings::override_time, 1>;
    t[10] = &h::set_override<c_event_logic_to_game_set_override_wind_direction,
                             &c_game_settings::override_wind, 2>;
    t[12] = &h::reward_notification;
    t[13] = &h::sleep_text;
    t[14] = &h::currency;
    t[15] = &h::resume_save_name;
    t[17] = &h::in_bed;
    t[18] = &h::death_screen;
    t[19] = &h::incapacitated_timer;
    t[21] = &h::health;
    t[22] = &h::seat_labels;
    t[23] = &h::tooltip;
    t[24] = &h::saving_game;
    t[25] = &h::face_mask;
    t[26] = &h::time_and_date;
    t[27] = &h::hover_data;
    t[28] = &h::photo_mode;
    t[29] = &h::reset_photo_mode;
    t[30] = &h::camera_to_photo_mode;
    t[33] = &h::camera_orientation;
    t[34] = &h::camera_shake;
    t[35] = &h::show_keypad;
    t[36] = &h::hide_keypad_event;
    t[37] = &h::update_keypad;
    t[38] = &h::island_purchase;
    t[39] = &h::toggle_map;
    t[41] = &h::hide_map;
    t[42] = &h::map_transforms;
    t[43] = &h::fade;
    t[44] = &h::rogue_mode_end;
    t[45] = &h::weather;
    t[46] = &h::trim;
    t[47] = &h::interactable_label;
    t[48] = &h::handle_visible;
    t[49] = &h::handle_text;
    t[50] = &h::map_render_data_event;
    t[51] = &h::map_label_data;
    t[52] = &h::remove_map_label;
    t[53] = &h::active_research;
    t[55] = &h::research_complete;
    t[56] = &h::refresh_research;
    t[58] = &h::player_list;
    t[59] = &h::multiplayer_ui;
    t[60] = &h::inventory;
    t[61] = &h::compass;
    t[62] = &h::voice_chat;
    t[63] = &h::set_popup;
    t[64] = &h::remove_popup;
    t[65] = &h::create_popup_event;
    return t;
}

void c_game_state_simulation::handle_logic_event(vx_platform*, c_application_data* data,
                                                 vx_network_api* session, game_to_logic_queue& game_events,
                                                 c_event_logic_to_game& event)
{
    // Built once, on the first event, and shared by all instances of the state.
    static const std::array<simulation_event_handlers::handler, simulation_event_handlers::table_size> table =
        simulation_event_handlers::make_table();
    const std::uint32_t type = event.get_type();
    // The range test must come first, as it keeps an id of 66 or more from being used as an index.
    if (type >= table.size() || table[type] == nullptr)
    {
        return;
    }
    // The caller's application data wins and the state's own app_data is the fallback. The
    // presentation is dereferenced here, so it must exist before an event with a handler arrives.
    simulation_event_handlers::context context{*this, *m_presentation, data != nullptr ? data : app_data,
                                               session, game_events};
    table[type](context, event);
}

// Wakes a player in bed for kinds 0 and 11 only; a reward, kind 9, returns early. It changes the
// sleep buttons and asks the server to end the sleep, but leaves is_in_bed set: that flag changes
// when the in_bed event comes.
void c_game_state_simulation::on_notification(std::int32_t kind, c_game_state_simulation& state)
{
    if (!state.is_in_bed || (kind != 0 && kind != static_cast<std::int32_t>(notification_research)))
    {
        return;
    }
    state.m_presentation->set_sleep_buttons(false, true);
    // Without a request queue only the buttons change and nothing is sent.
    if (state.m_requests != nullptr)
    {
        auto request = vx_make_owned<c_client_to_server_request_set_sleep>();
        request->is_asleep = false;
        state.m_requests->push(std::move(request));
    }
}

void c_game_state_simulation::fill_interactable_label(c_interactable_label_table& table,
                                                      std::string_view text)
{
    table.fill(text);
}

// Removes each popup with this id, as duplicates are possible. The index moves on only when
// nothing was erased, so the item that takes the free place is not skipped.
void c_game_state_simulation::remove_popups(std::int32_t ui_id)
{
    std::uint32_t i = 0;
    while (i < world_labels.size())
    {
        if (world_labels.at(i)->ui_id != ui_id)
        {
            ++i;
            continue;
        }
        // The screen element is released first, because erasing destroys the popup that the call
        // refers to.
        m_presentation->release_popup_element(*world_labels.at(i));
        (void)world_labels.erase_at(i);
    }
}

void c_game_state_simulation::write_line(std::string_view topic, std::string_view line)
{
    // Without a log the line is silently dropped, so callers need no check of their own.
    if (m_lines)
    {
        (void)m_lines->write(topic, line);
    }
}

// Projects a world position to label coordinates and returns true if it had to be pulled in to the
// edge. A point behind the camera is pushed to the edge as well, so the label points the way to it
// instead of vanishing.
bool c_game_state_simulation::place_world_label(const world_label_camera& camera, const vx_vec3d& position,
                                                vx_vec2& element)
{
    // The matrix is stored by columns, with the translation in elements 12 to 15. The depth row is
    // left out because only x, y and w are needed.
    const double* m = camera.view_projection.m;
    const double clip_x = m[0] * position.x + m[4] * position.y + m[8] * position.z + m[12];
    const double clip_y = m[1] * position.x + m[5] * position.y + m[9] * position.z + m[13];
    const double clip_w = m[3] * position.x + m[7] * position.y + m[11] * position.z + m[15];
    // The absolute value keeps the signs of x and y for points behind the camera, where w is
    // negative; the flip is done on purpose further down, and dividing by a negative w would undo
    // it. The floor of 1e-9 avoids a division by zero.
    const double w = std::fabs(clip_w) > 1e-9 ? std::fabs(clip_w) : 1e-9;
    double x = clip_x / w;
    double y = clip_y / w;
    // An unusable projection falls back to the centre of the screen.
    if (!std::isfinite(x) || !std::isfinite(y))
    {
        x = 0.0;
        y = 0.0;
    }

    // Behind the camera: towards the opposite edge.
    double dx = position.x - camera.position.x;
    double dy = position.y - camera.position.y;
    double dz = position.z - camera.position.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length > 0.0 && std::isfinite(length))
    {
        dx /= length;
        dy /= length;
        dz /= length;
    }
    else
    {
        // A point exactly at the camera has no direction, and dividing by its zero length would
        // give NaN. A fixed direction keeps the test below defined.
        dx = 1.0;
        dy = 0.0;
        dz = 0.0;
    }
    // A negative dot product means the point lies more than 90 degrees from the viewing direction.
    if (dx * camera.forward.x + dy * camera.forward.y + dz * camera.forward.z < 0.0)
    {
        // Keeps only the direction on screen, reverses it and pushes it far out so the clamp below
        // applies. For x 0.3 and y 0.4 the direction is 0.6, 0.8 and the result -60, -80, which
        // the clamp brings to -0.675, -0.9. A point straight behind has no direction and goes to
        // the left edge.
        const double planar = std::sqrt(x * x + y * y);
        const double ux = planar > 0.0 ? x / planar : 1.0;
        const double uy = planar > 0.0 ? y / planar : 0.0;
        x = ux * -100.0;
        y = uy * -100.0;
    }

    constexpr double edge = 0.9;
    bool clamped = false;
    // One scale is shared by both axes, so the point slides along its line to the centre and keeps
    // its direction. For x 1.8 and y 0.6 the scale is 0.5, giving 0.9 and 0.3; clamping each axis
    // alone would give 0.9 and 0.6.
    double scale = 1.0;
    if (std::fabs(x) > edge)
    {
        scale = std::min(scale, edge / std::fabs(x));
        clamped = true;
    }
    if (std::fabs(y) > edge)
    {
        scale = std::min(scale, edge / std::fabs(y));
        clamped = true;
    }
    // Only x is multiplied by the aspect ratio, and only after the clamp, so x can reach 0.9 times
    // the aspect while y stays within 0.9.
    element.x = static_cast<float>(x * scale) * camera.aspect;
    element.y = static_cast<float>(y * scale);
    return clamped;
}
