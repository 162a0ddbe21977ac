#pragma once
// c_simulation_presentation: the simulation state's presentation in the client, with what exists
// of its screens: the developer overlay, its controls read by the state's UI actions and its queued
// ids handed to the state. Every other element answers as the headless presentation does.
//
// c_simulation_ui_hooks is the application state's view of the same screens (the overlay takes
// the pointer, buttons, characters and keys while it shows); it reaches the presentation the
// state made, and answers as the stand-in while there is none.

#include "game/application/c_application_ui_hooks.h"
#include "game/states/c_game_state.h"
#include "game/states/running/c_state_presentation.h"
#include "render/states/c_simulation_view.h"
#include "render/states/c_simulation_view_gl.h"
#include "ui/screens/c_wardrobe_presentation.h"
#include "ui/screens/simulation_benchmark_overlay.h"
#include "ui/screens/simulation_dev_overlay.h"

#include <memory>

class vx_platform_api;
class vx_resource_manager;
class c_simulation_ui_hooks;

class c_simulation_presentation final : public c_state_presentation
{
public:
    // Both may be null (no window): the overlay's elements are made but never loaded or drawn.
    c_simulation_presentation(vx_platform_api* platform, vx_resource_manager* resources,
                              c_simulation_ui_hooks* hooks = nullptr);
    ~c_simulation_presentation() override;

    void build(vx_platform* platform, vx_render_context* render_context, c_application_data* app_data,
               c_scene* world) override;
    void update() override {}
    void render(vx_render_context*) override {}
    void on_leave() override;
    void release(vx_platform* platform, c_application_data* app_data) override;

    // Draws the overlay over the frame (blending on, then off again).
    void draw();

    // ---- the game view: frame records are taken where a window exists.
    [[nodiscard]] bool takes_frames() const override { return m_platform != nullptr; }
    [[nodiscard]] std::unique_ptr<c_logic_frame_draw_lists>
    make_frame_draw_lists(c_game_state_simulation& state) override;
    void draw_frame(c_game_state_simulation& state, c_logic_frame_record& record,
                    game_to_logic_queue& game_events) override;
    // What the game view draws with: the renderer (null: the pipeline draws nothing) and the
    // shared render assets.
    void set_renderer(c_renderer* renderer, const c_game_render_assets* assets);
    // What holds the ticks while the debug views read the world.
    void set_tick_lock(std::function<vx_fair_mutex::guard()> lock)
    {
        m_view_steps.context.lock_ticks = std::move(lock);
    }
    // The window's size in pixels, each frame.
    void set_window_size(std::int32_t width, std::int32_t height);
    [[nodiscard]] c_simulation_view& view() { return m_view; }
    // Moves the overlay's queued ids onto `actions`, oldest first.
    void take_actions(ui_action_queue& actions);

    [[nodiscard]] std::int32_t dev_selector(e_dev_selector which) const override;
    [[nodiscard]] vx_string dev_editbox(e_dev_editbox box) const override;
    [[nodiscard]] bool dev_record_toggle() const override;
    void set_dev_record_toggle(bool on) override;
    void set_dev_pause_label(std::string_view label) override;
    void show_dev_panels(bool tabs, std::uint32_t panel) override;
    void show_benchmark_overlay(std::string_view path) override;

    [[nodiscard]] vx_dev_ui& overlay_root() { return *m_root; }
    [[nodiscard]] simulation_dev_overlay& overlay() { return m_overlay; }
    [[nodiscard]] simulation_benchmark_overlay& benchmark() { return m_benchmark; }
    [[nodiscard]] vx_platform_api* window_platform() const { return m_platform; }

private:
    vx_platform_api* m_platform;
    vx_resource_manager* m_resources;
    c_simulation_ui_hooks* m_hooks;
    std::unique_ptr<vx_dev_ui> m_root;
    simulation_dev_overlay m_overlay;
    simulation_benchmark_overlay m_benchmark;
    bool m_loaded = false;
    c_simulation_view_gl m_view_steps;
    c_simulation_view m_view{m_view_steps};
};

class c_simulation_ui_hooks final : public c_application_ui_hooks
{
public:
    bool mouse_move(float x, float y) override;
    bool mouse_button(std::int32_t button, std::int32_t action) override;
    bool overlay_or_hud_char(std::uint32_t character) override;
    bool overlay_or_hud_key(std::int32_t key, std::int32_t action) override;
    [[nodiscard]] bool overlay_panels_hidden() const override;

    // Set and cleared by the presentation.
    c_simulation_presentation* presentation = nullptr;
    // The wardrobe's buttons take the pointer while the wardrobe shows; set by its maker.
    c_wardrobe_presentation* wardrobe = nullptr;

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
};
