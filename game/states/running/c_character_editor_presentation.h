#pragma once
// c_character_editor_presentation: what the wardrobe shows and hears where a window exists: its
// UI root with the creator panel (its chosen values, tabs and colour picker) and the frame's
// drawing. Input reaches the UI first; the state acts on what it does not take. Every operation
// does nothing (or answers as an empty screen would) unless a presentation fills it in; the
// server's state keeps this base form, which makes nothing and reads no asset.

#include "engine/core/math/vx_vec_types.h"
#include "game/states/c_game_state.h"

#include <cstdint>

class vx_platform;
class vx_render_context;
class c_application_data;
class c_scene;
struct vx_view_size;
struct c_character_visual_data;

class c_character_editor_presentation
{
public:
    virtual ~c_character_editor_presentation() = default;

    virtual void build(vx_platform* /*platform*/, vx_render_context* /*render_context*/,
                       c_application_data* /*app_data*/, c_scene* /*world*/)
    {
    }
    virtual void release() {}
    // The state becomes current (true) or stops being current (false).
    virtual void set_shown(bool /*shown*/) {}
    // The UI's tick.
    virtual void update() {}
    // The end of the state's tick, on the thread that ticks the world: the frame's scene as seen
    // from `camera_position` towards `target`, collected for the next render (which never reads
    // the scene itself).
    virtual void collect(const vx_vec3d& /*camera_position*/, const vx_vec3d& /*target*/) {}
    // The frame: the world seen from `camera_position` towards the character, then the UI.
    virtual void render(vx_render_context* /*render_context*/, const vx_view_size& /*view*/,
                        const vx_vec3d& /*camera_position*/, const vx_vec3d& /*target*/)
    {
    }
    // Moves the UI's queued action ids onto `actions`, oldest first.
    virtual void take_actions(ui_action_queue& /*actions*/) {}

    // ---- input, the UI first: true when taken
    virtual bool on_char(std::uint32_t /*character*/) { return false; }
    virtual bool on_key(std::int32_t /*key*/, std::int32_t /*action*/) { return false; }
    virtual bool on_mouse_move(float /*dx*/, float /*dy*/, float /*wheel*/) { return false; }
    virtual bool on_mouse_button(std::int32_t /*button*/, std::int32_t /*action*/) { return false; }
    // The pad's navigation stick (x, y each -1 to 1) moves the focus through the UI.
    virtual bool on_pad_stick(float /*x*/, float /*y*/) { return false; }
    // A pad button as a UI key event: its navigation flags (select 1, back 2, context 4, tab left
    // 8, tab right 16), the button and the action (0 released, 1 pressed).
    virtual bool on_pad_key(std::uint32_t /*flags*/, std::int32_t /*button*/, std::int32_t /*action*/)
    {
        return false;
    }
    // The pointer is over the creator panel.
    [[nodiscard]] virtual bool pointer_over_panel() const { return false; }

    // ---- the creator panel
    // The value the panel's control of this action chose; `current` where it chose none.
    [[nodiscard]] virtual std::int32_t chosen_value(std::uint32_t /*action*/, std::int32_t current) const
    {
        return current;
    }
    // The panel shows this look's values and colours.
    virtual void show_look(const c_character_visual_data& /*look*/) {}
    virtual void highlight_tab(std::int32_t /*tab*/) {}
    virtual void open_picker(std::uint32_t /*mode*/, vx_color /*colour*/, std::uint32_t /*options*/) {}
    virtual void close_picker() {}
    // The open picker's mode (20 to 28), 0 while closed.
    [[nodiscard]] virtual std::uint32_t picker_mode() const { return 0; }
    [[nodiscard]] virtual vx_color picker_colour() const { return {}; }
};
