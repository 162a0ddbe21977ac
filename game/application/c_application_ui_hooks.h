#pragma once
// c_application_ui_hooks: what the input handlers of the game application state and of the
// simulation state ask of the user interface: the focused text element, the pointer and button
// routing of the UI root, the HUD and the developer overlay, the map, the player list, the
// emote wheel, the pop-ups and the bottom bar. The screens implement it; until they do, the
// stand-in answers: nothing focused, taken or captured, the map minimised, no panel shown.

#include "engine/platform/root/vx_platform_input.h"

#include <cstdint>
#include <string_view>

class vx_camera;
class c_logic_frame_record;
struct frame_photo_values;

// The pad navigation flags of the UI's key routing.
enum e_ui_navigation_flag : std::uint32_t
{
    ui_navigation_select = 0x1,
    ui_navigation_back = 0x2,
    ui_navigation_context = 0x4,
    ui_navigation_tab_left = 0x8,
    ui_navigation_tab_right = 0x10,
};

class c_application_ui_hooks
{
public:
    virtual ~c_application_ui_hooks() = default;

    // ---- the UI root (the application state's handlers)
    // The focused text element's key (action 1 a press); true when it took it.
    virtual bool text_key(std::int32_t /*key*/, std::int32_t /*action*/) { return false; }
    // The focused text element's editing key.
    virtual bool text_key_press(std::int32_t /*key*/) { return false; }
    [[nodiscard]] virtual bool has_focused_text() const { return false; }
    // The pause menu's page 9 edit box loses its focus.
    virtual void drop_pause_edit_focus() {}
    // The pointer in -1..1; true when the UI took it.
    virtual bool mouse_move(float /*x*/, float /*y*/) { return false; }
    virtual bool mouse_button(std::int32_t /*button*/, std::int32_t /*action*/) { return false; }
    virtual void gamepad_stick(float /*x*/, float /*y*/) {}
    // The UI's key routing of a pad button with its navigation flags.
    virtual bool pad_key(std::uint32_t /*flags*/, const vx_gamepad_state& /*pad*/, std::int32_t /*button*/,
                         std::int32_t /*action*/)
    {
        return false;
    }
    [[nodiscard]] virtual bool popup_captures() const { return false; }
    [[nodiscard]] virtual bool element_active() const { return false; }
    // The pause menu's settings view takes input (its text entry or a drop-down list is open).
    [[nodiscard]] virtual bool settings_view_captures() const { return false; }
    // UI command 10 (back) onto the UI's command queue.
    virtual void queue_back() {}
    // The hovered element leaves and the focused one loses focus; both are forgotten.
    virtual void leave_hover_and_focus() {}

    // ---- the map
    virtual void toggle_map() {}
    virtual void minimise_map() {}
    virtual void show_map_page(std::int32_t /*page*/) {}
    [[nodiscard]] virtual bool map_minimised() const { return true; }
    virtual bool map_pointer(float /*dx*/, float /*dy*/) { return false; }
    virtual bool map_stick(float /*x*/, float /*y*/) { return false; }
    virtual bool map_pad_key(const vx_gamepad_state& /*pad*/, std::int32_t /*button*/,
                             std::int32_t /*action*/)
    {
        return false;
    }

    // ---- the simulation state's layers: the developer overlay, then the HUD
    virtual bool overlay_or_hud_char(std::uint32_t /*character*/) { return false; }
    virtual bool overlay_or_hud_key(std::int32_t /*key*/, std::int32_t /*action*/) { return false; }
    virtual void hud_key_press(std::int32_t /*key*/) {}
    virtual bool overlay_or_hud_pointer(float /*dx*/, float /*dy*/) { return false; }
    virtual bool overlay_hud_or_map_button(std::int32_t /*button*/, std::int32_t /*action*/) { return false; }
    virtual bool hud_stick(float /*x*/, float /*y*/) { return false; }
    [[nodiscard]] virtual bool hud_focus_or_capture() const { return false; }
    virtual void queue_hud_action(std::uint32_t /*action*/) {}
    // The overlay's tab column and spawn panel are hidden.
    [[nodiscard]] virtual bool overlay_panels_hidden() const { return true; }
    [[nodiscard]] virtual bool keypad_open() const { return false; }
    [[nodiscard]] virtual bool incapacitated_menu_shown() const { return false; }

    [[nodiscard]] virtual bool player_list_visible() const { return false; }
    virtual void show_player_list(bool /*shown*/) {}
    virtual void scroll_player_list(float /*wheel*/) {}
    [[nodiscard]] virtual bool emote_wheel_visible() const { return false; }
    virtual void toggle_seat_ui_hidden() {}
    // The bottom bar with its markup text, or hidden (an empty text).
    virtual void set_bottom_bar(std::string_view /*text*/) {}

    // ---- the game view's screens, in the frame's order (the stand-in draws nothing)
    // The mission map's 3D markers with the view at the interpolation factor.
    virtual void draw_map_markers(const vx_camera& /*view*/, float /*factor*/) {}
    // The photo-mode panel's values into the frame record.
    virtual void read_photo_values(frame_photo_values& /*values*/) {}
    // The map full screen (with the tiles' debug overlay when asked), then the map's own UI.
    virtual void draw_full_screen_map(bool /*debug_overlay*/, std::uint32_t /*view_flags*/) {}
    virtual void draw_map_ui() {}
    // The version label and the driving controls shown or hidden.
    virtual void show_frame_labels(bool /*version_label*/, bool /*driving_controls*/) {}
    // Name plates of the frame's peers, interaction group, photo panels, then the HUD.
    virtual void draw_hud(const c_logic_frame_record& /*record*/, const vx_camera& /*view*/, float /*factor*/,
                          bool /*photo_mode*/)
    {
    }
};

// The answers until the screens exist.
class c_application_ui_stand_in final : public c_application_ui_hooks
{
};
