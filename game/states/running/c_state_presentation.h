#pragma once
// c_state_presentation: what a game state shows and hears where a window exists: the simulation
// state's HUD with its elements, the developer overlay, the mission map, the screen batch, the
// audio profilers, the game view camera and the version label; the spawning state's loading
// screen. The state calls it at its own steps; the logic never reaches it.
//
// The simulation state's handlers of logic events and UI actions keep what they store on the
// state itself and ask the presentation only for what its elements show or hold. Every operation
// below does nothing (or answers as an empty screen would) unless a presentation fills it in:
// c_state_presentation_headless is the server's form, which makes nothing, reads no asset and
// queues no GPU object.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "game/states/running/c_interactable_label_table.h"
#include "game/states/running/dev_overlay_controls.h"

#include "world/events/event_queues.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

class vx_platform;
class vx_render_context;
class c_application_data;
class c_scene;
class c_game_state_simulation;
class c_logic_frame_draw_lists;
class c_logic_frame_record;
struct c_mission_reward;
struct map_hover_data;
struct map_label_item;
struct world_popup;

// The photo-mode panel's camera controls as its sliders and selectors read.
struct photo_mode_camera_values
{
    float field_of_view = 0.0f;
    float camera_roll = 0.0f;
    std::uint8_t roll_with_player = 0;
    // The "Hide Player" selector's value.
    std::int32_t hide_player = 0;
};

// The waiting overlay's contents (logic event 59).
struct waiting_overlay_values
{
    vx_string text;
    vx_color colour{};
    bool spinner = false;
    bool action_enabled = false;
};

// The HUD's currency display and the map's money and research labels (logic event 14).
struct currency_display_values
{
    vx_string text;
    std::uint32_t text_colour = 0;
    std::uint32_t icon_colour = 0;
    vx_string money_label;
    vx_string research_label;
    std::int32_t research_points = 0;
};

// The display's values for money m and research points r: "%d" of m, light with a green icon
// when m > 0, red otherwise; the map's "$ m" and "r".
[[nodiscard]] currency_display_values currency_display_of(std::int32_t money, std::int32_t research_points);

// The camera a world-anchored element is placed with.
struct world_label_camera
{
    vx_mat4d view_projection{};
    vx_vec3d position{};
    vx_vec3 forward{0.0f, 0.0f, -1.0f};
    float aspect = 1.0f;
};

class c_state_presentation
{
public:
    virtual ~c_state_presentation() = default;

    // The state's build: the UI trees, their textures and atlases.
    virtual void build(vx_platform* platform, vx_render_context* render_context, c_application_data* app_data,
                       c_scene* world) = 0;
    // The state's tick and frame.
    virtual void update() = 0;
    virtual void render(vx_render_context* render_context) = 0;
    // The state stops being current: open panels close, hints hide.
    virtual void on_leave() = 0;
    // Frees the UI and its render resources.
    virtual void release(vx_platform* platform, c_application_data* app_data) = 0;

    // ---- the game view. A presentation that draws it takes the logic's frame records: the logic
    // leaves one each tick with draw lists this makes and fills (tick thread, no tick running),
    // and the state's render hands the record it took to draw_frame (main thread).
    [[nodiscard]] virtual bool takes_frames() const { return false; }
    // At the end of the state's logic tick: the draw lists of its frame, the scene collected.
    [[nodiscard]] virtual std::unique_ptr<c_logic_frame_draw_lists>
    make_frame_draw_lists(c_game_state_simulation& /*state*/)
    {
        return {};
    }
    virtual void draw_frame(c_game_state_simulation& /*state*/, c_logic_frame_record& /*record*/,
                            game_to_logic_queue& /*game_events*/)
    {
    }

    // ---- the HUD's notification system, name plates, player list and chat box
    virtual void show_notification(std::string_view /*title*/, std::string_view /*text*/,
                                   std::int32_t /*kind*/)
    {
    }
    virtual void show_reward_notification(std::string_view /*title*/,
                                          const vx_ring_array<c_mission_reward>& /*rewards*/)
    {
    }
    virtual void remove_peer_name(std::uint16_t /*peer_id*/) {}
    virtual void add_peer_name(std::string_view /*name*/, std::uint16_t /*peer_id*/, bool /*name_plate*/) {}
    virtual void add_chat_message(std::string_view /*sender*/, std::string_view /*text*/) {}
    virtual void refresh_player_list(std::string_view /*title*/) {}

    // ---- currency, stats, inventory and research
    // Opens the currency display (animated) for `frames` updates.
    virtual void show_currency_display(std::int32_t /*frames*/) {}
    virtual void set_currency(const currency_display_values& /*values*/) {}
    virtual void set_debuff_icon(std::uint32_t /*index*/, bool /*on*/) {}
    // Bar 0 red, 1 blue, 2 light blue, 3 cyan; `value` already clamped to 0..1.
    virtual void set_stat_bar(std::uint32_t /*bar*/, float /*value*/) {}
    virtual void set_stats_extra_flag(std::uint8_t /*flag*/) {}
    virtual void set_inventory_slot(std::uint32_t /*index*/, const c_inventory_slot& /*slot*/) {}
    virtual void set_inventory_active_slot(std::uint32_t /*index*/) {}
    virtual void set_compass_heading(std::int32_t /*heading*/) {}
    // The research view's active entry changed (0: none).
    virtual void set_active_research(std::uint64_t /*entry*/) {}
    virtual void refresh_research() {}

    // ---- menus and panels
    virtual void select_override(std::uint32_t /*selector*/, std::uint8_t /*value*/) {}
    virtual void set_sleep_menu_visible(bool /*visible*/) {}
    virtual void set_sleep_buttons(bool /*wake_enabled*/, bool /*sleep_enabled*/) {}
    virtual void set_sleep_note_visible(bool /*visible*/) {}
    virtual void refresh_sleep_key_hints() {}
    virtual void set_sleep_dial(float /*time_of_day*/, float /*angle*/, std::string_view /*date*/) {}
    virtual void set_time_panel(bool /*visible*/, float /*time_of_day*/, float /*angle*/,
                                std::string_view /*date*/)
    {
    }
    virtual void set_incapacitated_menu(bool /*visible*/, std::int32_t /*countdown*/) {}
    [[nodiscard]] virtual bool incapacitated_menu_visible() const { return false; }
    virtual void set_incapacitated_title_colour(std::uint32_t /*colour*/) {}
    virtual void set_incapacitated_countdown(std::int32_t /*seconds*/) {}
    virtual void set_driving_labels(std::string_view /*label_1*/, std::string_view /*label_2*/) {}
    virtual void set_fade(vx_color /*colour*/, bool /*visible*/) {}
    // `changed` bit k: value k differs from the panel's last (its row highlights).
    virtual void set_trim(const std::array<float, 4>& /*values*/, std::uint32_t /*changed*/) {}
    virtual void set_waiting_overlay(bool /*shown*/, const waiting_overlay_values& /*values*/) {}

    // ---- the interaction tooltip, crosshair and handle prompts
    // Closes the capsule (when shown) and hides the ring and dot.
    virtual void hide_interaction_tooltip() {}
    // The capsule hides at once, without its animation; the ring and dot hide too.
    virtual void hide_tooltip_now() {}
    virtual void hide_tooltip_capsule() {}
    virtual void set_crosshair_visible(bool /*visible*/) {}
    virtual void set_interactable_label(const c_interactable_label_table& /*table*/) {}
    // Hand 0 is the "q" prompt, 1 the "e" prompt.
    virtual void set_key_hint_visible(std::int32_t /*hand*/, bool /*visible*/) {}
    [[nodiscard]] virtual bool key_hint_visible(std::int32_t /*hand*/) const { return false; }
    virtual void set_key_hint_text(std::int32_t /*hand*/, std::string_view /*text*/) {}
    virtual void place_key_hint(std::int32_t /*hand*/, float /*x*/, float /*y*/) {}
    // The camera of the last frame; false where nothing is drawn.
    virtual bool label_camera(world_label_camera& /*camera*/) const { return false; }

    // ---- the keypad
    virtual void show_keypad(std::string_view /*label_1*/, std::string_view /*label_2*/,
                             std::string_view /*value_text*/, float /*number_1*/, float /*number_2*/,
                             bool /*shows_values*/)
    {
    }
    virtual void update_keypad(std::string_view /*label_1*/, std::string_view /*label_2*/, float /*value_1*/,
                               float /*value_2*/, std::int32_t /*number*/)
    {
    }
    // Drops both boxes' focus and closes the panel (animated, or at once).
    virtual void close_keypad(bool /*instant*/) {}
    virtual void reopen_keypad() {}
    [[nodiscard]] virtual vx_string keypad_box_text(std::uint32_t /*box*/) const { return {}; }
    virtual void set_keypad_box_text(std::uint32_t /*box*/, std::string_view /*text*/) {}

    // ---- the map
    [[nodiscard]] virtual bool map_minimised() const { return true; }
    [[nodiscard]] virtual std::int32_t map_page() const { return 0; }
    virtual void toggle_map() {}
    virtual void minimise_map() {}
    virtual void show_map_page(std::int32_t /*page*/, bool /*animated*/) {}
    virtual void set_island_purchase(std::int32_t /*price*/, std::int32_t /*money*/) {}
    virtual void set_map_hover(const map_hover_data& /*hover*/) {}
    virtual void set_map_markers_shown(bool /*shown*/) {}
    [[nodiscard]] virtual vx_vec3d map_waypoint() const { return {}; }
    // Builds the label's text mesh with the map's font; nothing without a font.
    virtual void build_map_label(map_label_item& /*label*/) {}

    // ---- photo mode
    [[nodiscard]] virtual photo_mode_camera_values photo_mode_camera() const { return {}; }
    virtual void reset_photo_mode(float /*field_of_view*/, float /*time_of_day*/) {}
    // The panel's own actions: 86 and 89 to 94.
    virtual void photo_mode_action(std::uint32_t /*action*/) {}

    // ---- the script popups
    virtual void create_popup_element(world_popup& /*popup*/) {}
    virtual void update_popup_element(world_popup& /*popup*/) {}
    virtual void release_popup_element(world_popup& /*popup*/) {}

    // ---- the benchmark overlay: the bar, title and the report's path show (an empty path when
    // none was written); the interaction ring, its dot and the crosshair dot hide.
    virtual void show_benchmark_overlay(std::string_view /*path*/) {}

    // ---- the developer overlay
    // The selector's value (0 when it has no options), the edit box's text, the toggle's state.
    [[nodiscard]] virtual std::int32_t dev_selector(e_dev_selector /*selector*/) const { return 0; }
    [[nodiscard]] virtual vx_string dev_editbox(e_dev_editbox /*box*/) const { return {}; }
    [[nodiscard]] virtual bool dev_record_toggle() const { return false; }
    virtual void set_dev_record_toggle(bool /*on*/) {}
    virtual void set_dev_pause_label(std::string_view /*label*/) {}
    // The tab column shows when `tabs`; exactly the panel `panel` shows with it (none without).
    virtual void show_dev_panels(bool /*tabs*/, std::uint32_t /*panel*/) {}
};

class c_state_presentation_headless final : public c_state_presentation
{
public:
    void build(vx_platform*, vx_render_context*, c_application_data*, c_scene*) override {}
    void update() override {}
    void render(vx_render_context*) override {}
    void on_leave() override {}
    void release(vx_platform*, c_application_data*) override {}
};
