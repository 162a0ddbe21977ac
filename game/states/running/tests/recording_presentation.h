/*
 * Overrides turn their arguments into text through s and n and pass the line to note, which
 * appends it to calls, so a test can compare both the content and the order of what was asked.
 * Queries answer from the public fields and add no line. The two sides are mostly separate: a
 * setter does not change what the matching query answers, except that the map calls also update
 * minimised and page. A test that needs another answer to follow a call has to set the field
 * itself.
 */
#pragma once
// A presentation that writes down what the simulation state asks of it, one line per call
// ("name:arguments"), and answers with the values a test sets.

#include "game/states/running/c_state_presentation.h"
#include "game/states/running/world_popup.h"
#include "world/events/map_render_data.h"

#include <map>
#include <string>
#include <vector>

class recording_presentation final : public c_state_presentation
{
public:
    // These five leave no line, so a test cannot tell from calls whether they ran.
    void build(vx_platform*, vx_render_context*, c_application_data*, c_scene*) override {}
    void update() override {}
    void render(vx_render_context*) override {}
    void on_leave() override {}
    void release(vx_platform*, c_application_data*) override {}

    // Nothing here empties the list, so a test that looks at one step clears it first or remembers
    // its size.
    std::vector<std::string> calls;

    // Answers.
    bool minimised = true;
    // Also written by show_map_page, so it holds the last page shown once that has been called.
    std::int32_t page = 0;
    bool incapacitated_visible = false;
    bool hints_visible[2] = {false, false};
    std::map<e_dev_selector, std::int32_t> selectors;
    std::map<e_dev_editbox, std::string> editboxes;
    std::string keypad_texts[2];
    photo_mode_camera_values photo{};
    bool record_toggle = false;
    vx_vec3d waypoint{};
    bool has_camera = false;
    world_label_camera camera;

    void note(std::string line) { calls.push_back(std::move(line)); }
    // Makes an owning string, because a string literal and a string_view cannot be joined with +.
    static std::string s(std::string_view text) { return std::string(text); }
    // Numbers of every type go through double and %g, which keeps six significant digits and drops
    // trailing zeros: 3 gives "3", true gives "1", 0.1f gives "0.1", but 1234567 gives
    // "1.23457e+06". Expected lines must be written in that form, and two large values that differ
    // only in later digits look the same.
    static std::string n(double value)
    {
        // The longest finite result has 13 characters, as in "-1.79769e+308", so 32 leaves ample
        // room.
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }

    void show_notification(std::string_view title, std::string_view text, std::int32_t kind) override
    {
        note("notification:" + s(title) + "|" + s(text) + "|" + n(kind));
    }
    // Records how many rewards came, not what they are.
    void show_reward_notification(std::string_view title,
                                  const vx_ring_array<c_mission_reward>& rewards) override
    {
        note("reward:" + s(title) + "|" + n(rewards.size()));
    }
    void remove_peer_name(std::uint16_t peer) override { note("remove_peer:" + n(peer)); }
    // For peer 3 named "Diver" with a plate the line is "add_peer:Diver|3|1"; the name comes first
    // although remove_peer_name writes the number alone.
    void add_peer_name(std::string_view name, std::uint16_t peer, bool plate) override
    {
        note("add_peer:" + s(name) + "|" + n(peer) + "|" + n(plate));
    }
    void add_chat_message(std::string_view sender, std::string_view text) override
    {
        note("chat:" + s(sender) + "|" + s(text));
    }
    void refresh_player_list(std::string_view title) override { note("player_list:" + s(title)); }
    void show_currency_display(std::int32_t frames) override { note("currency_shown:" + n(frames)); }
    void set_currency(const currency_display_values& v) override
    {
        // Colours are written as eight hex digits rather than through n, which would round them:
        // 0xff00ff00 would become "4.27826e+09". Two of them with the bar and the terminator take
        // 18 characters.
        char colours[48];
        std::snprintf(colours, sizeof(colours), "%08x|%08x", v.text_colour, v.icon_colour);
        note("currency:" + s(v.text.view()) + "|" + colours + "|" + s(v.money_label.view()) + "|" +
             s(v.research_label.view()));
    }
    // Switching an icon off leaves no line, so a test sees which icons are on without a line for
    // each one that is not. An expected "off" has to be checked as the absence of "debuff:" with
    // that index.
    void set_debuff_icon(std::uint32_t index, bool on) override
    {
        if (on)
            note("debuff:" + n(index));
    }
    void set_stat_bar(std::uint32_t bar, float value) override { note("bar:" + n(bar) + "|" + n(value)); }
    void set_stats_extra_flag(std::uint8_t flag) override { note("stats_flag:" + n(flag)); }
    // Of the slot's contents the item alone is kept; a change to another field of the slot gives
    // the same line.
    void set_inventory_slot(std::uint32_t index, const c_inventory_slot& slot) override
    {
        note("slot:" + n(index) + "|" + n(slot.item));
    }
    void set_inventory_active_slot(std::uint32_t index) override { note("active_slot:" + n(index)); }
    void set_compass_heading(std::int32_t heading) override { note("compass:" + n(heading)); }
    void set_active_research(std::uint64_t entry) override
    {
        // The cast spells out the narrowing of a 64-bit value; entries of a million and more are
        // rounded by n to six digits.
        note("research:" + n(static_cast<double>(entry)));
    }
    void refresh_research() override { note("refresh_research"); }
    void select_override(std::uint32_t selector, std::uint8_t value) override
    {
        note("override:" + n(selector) + "|" + n(value));
    }
    void set_sleep_menu_visible(bool visible) override { note("sleep_menu:" + n(visible)); }
    void set_sleep_buttons(bool wake, bool sleep) override
    {
        note("sleep_buttons:" + n(wake) + "|" + n(sleep));
    }
    void set_sleep_note_visible(bool visible) override { note("sleep_note:" + n(visible)); }
    void refresh_sleep_key_hints() override { note("sleep_hints"); }
    void set_sleep_dial(float t, float angle, std::string_view date) override
    {
        note("sleep_dial:" + n(t) + "|" + n(angle) + "|" + s(date));
    }
    // The second float is left unnamed and unrecorded, unlike the angle in set_sleep_dial, so a
    // test cannot check it here.
    void set_time_panel(bool visible, float t, float, std::string_view date) override
    {
        note("time_panel:" + n(visible) + "|" + n(t) + "|" + s(date));
    }
    // Does not touch incapacitated_visible: a test that wants the menu to count as open afterwards
    // sets that field.
    void set_incapacitated_menu(bool visible, std::int32_t countdown) override
    {
        note("incapacitated:" + n(visible) + "|" + n(countdown));
    }
    [[nodiscard]] bool incapacitated_menu_visible() const override { return incapacitated_visible; }
    void set_incapacitated_title_colour(std::uint32_t colour) override
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%08x", colour);
        // The explicit std::string is needed because a literal and a char array cannot be added.
        note(std::string("incapacitated_colour:") + text);
    }
    void set_incapacitated_countdown(std::int32_t seconds) override { note("countdown:" + n(seconds)); }
    void set_driving_labels(std::string_view a, std::string_view b) override
    {
        note("driving:" + s(a) + "|" + s(b));
    }
    // Of the colour, the alpha alone is recorded.
    void set_fade(vx_color colour, bool visible) override { note("fade:" + n(colour.a) + "|" + n(visible)); }
    // The four values are separated by commas and the changed value follows the bar in decimal, so
    // {0.5, 0, 0, 0} with changed 1 gives "trim:0.5,0,0,0|1".
    void set_trim(const std::array<float, 4>& values, std::uint32_t changed) override
    {
        note("trim:" + n(values[0]) + "," + n(values[1]) + "," + n(values[2]) + "," + n(values[3]) + "|" +
             n(changed));
    }
    void set_waiting_overlay(bool shown, const waiting_overlay_values& v) override
    {
        note("waiting:" + n(shown) + "|" + s(v.text.view()) + "|" + n(v.spinner) + "|" + n(v.action_enabled));
    }
    void hide_interaction_tooltip() override { note("hide_tooltip"); }
    void hide_tooltip_now() override { note("hide_tooltip_now"); }
    void hide_tooltip_capsule() override { note("hide_capsule"); }
    void set_crosshair_visible(bool visible) override { note("crosshair:" + n(visible)); }
    // Records the number of rows, so an empty table still leaves "label_rows:0".
    void set_interactable_label(const c_interactable_label_table& table) override
    {
        note("label_rows:" + n(table.rows.size()));
    }
    void set_key_hint_visible(std::int32_t hand, bool visible) override
    {
        note("hint_visible:" + n(hand) + "|" + n(visible));
    }
    // The hand is used as an index without a check and has to be 0 or 1. The answer is what the
    // test set, whatever set_key_hint_visible was told.
    [[nodiscard]] bool key_hint_visible(std::int32_t hand) const override { return hints_visible[hand]; }
    void set_key_hint_text(std::int32_t hand, std::string_view text) override
    {
        note("hint_text:" + n(hand) + "|" + s(text));
    }
    void place_key_hint(std::int32_t hand, float x, float y) override
    {
        note("hint_place:" + n(hand) + "|" + n(x) + "|" + n(y));
    }
    bool label_camera(world_label_camera& out) const override
    {
        // The camera is copied out even when the answer is false, so a caller must go by the
        // return value and not by whether out changed.
        out = camera;
        return has_camera;
    }
    void show_keypad(std::string_view a, std::string_view b, std::string_view text, float x, float y,
                     bool values) override
    {
        note("keypad_show:" + s(a) + "|" + s(b) + "|" + s(text) + "|" + n(x) + "|" + n(y) + "|" + n(values));
    }
    void update_keypad(std::string_view a, std::string_view b, float x, float y, std::int32_t number) override
    {
        note("keypad_update:" + s(a) + "|" + s(b) + "|" + n(x) + "|" + n(y) + "|" + n(number));
    }
    void close_keypad(bool instant) override { note("keypad_close:" + n(instant)); }
    void reopen_keypad() override { note("keypad_reopen"); }
    // The box has to be 0 or 1. Text given to set_keypad_box_text is recorded but does not come
    // back from here.
    [[nodiscard]] vx_string keypad_box_text(std::uint32_t box) const override
    {
        return vx_string(std::string_view(keypad_texts[box]));
    }
    void set_keypad_box_text(std::uint32_t box, std::string_view text) override
    {
        note("keypad_box:" + n(box) + "|" + s(text));
    }
    [[nodiscard]] bool map_minimised() const override { return minimised; }
    [[nodiscard]] std::int32_t map_page() const override { return page; }
    void toggle_map() override
    {
        // The map starts minimised, so the first toggle opens it and the second minimises it
        // again.
        minimised = !minimised;
        note("toggle_map");
    }
    void minimise_map() override
    {
        minimised = true;
        note("minimise_map");
    }
    void show_map_page(std::int32_t shown, bool animated) override
    {
        // Changes the page and leaves minimised alone; showing a page does not open the map for
        // later queries.
        page = shown;
        note("map_page:" + n(shown) + "|" + n(animated));
    }
    void set_island_purchase(std::int32_t price, std::int32_t money) override
    {
        note("island:" + n(price) + "|" + n(money));
    }
    void set_map_hover(const map_hover_data&) override { note("hover"); }
    void set_map_markers_shown(bool shown) override { note("markers:" + n(shown)); }
    [[nodiscard]] vx_vec3d map_waypoint() const override { return waypoint; }
    // The label is passed by reference to be built, but it is left as it came.
    void build_map_label(map_label_item& label) override { note("build_label:" + s(label.text.view())); }
    [[nodiscard]] photo_mode_camera_values photo_mode_camera() const override { return photo; }
    void reset_photo_mode(float fov, float time) override { note("photo_reset:" + n(fov) + "|" + n(time)); }
    void photo_mode_action(std::uint32_t action) override { note("photo_action:" + n(action)); }
    // The popup is not changed, so the line shows the ui_id it already had; tests of the id have
    // to assign it themselves.
    void create_popup_element(world_popup& popup) override { note("popup_create:" + n(popup.ui_id)); }
    void update_popup_element(world_popup& popup) override
    {
        note("popup_update:" + n(popup.ui_id) + "|" + s(popup.text.view()));
    }
    void release_popup_element(world_popup& popup) override { note("popup_release:" + n(popup.ui_id)); }
    [[nodiscard]] std::int32_t dev_selector(e_dev_selector which) const override
    {
        // A selector the test did not set answers 0. Using find rather than operator[] keeps this
        // const and adds no entry.
        const auto found = selectors.find(which);
        return found == selectors.end() ? 0 : found->second;
    }
    [[nodiscard]] vx_string dev_editbox(e_dev_editbox box) const override
    {
        const auto found = editboxes.find(box);
        // An editbox that was not set reads as empty text, the same as one set to "".
        return found == editboxes.end() ? vx_string() : vx_string(std::string_view(found->second));
    }
    [[nodiscard]] bool dev_record_toggle() const override { return record_toggle; }
    // Leaves record_toggle as it was, so dev_record_toggle does not report the new state.
    void set_dev_record_toggle(bool on) override { note("record_toggle:" + n(on)); }
    void set_dev_pause_label(std::string_view label) override { note("pause_label:" + s(label)); }
    void show_dev_panels(bool tabs, std::uint32_t panel) override
    {
        note("dev_panels:" + n(tabs) + "|" + n(panel));
    }
};
