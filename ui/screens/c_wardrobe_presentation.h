#pragma once
// c_wardrobe_presentation: the wardrobe's presentation in the client. Until the creator panel
// exists it shows two developer-overlay buttons in a column at the bottom right, "Complete"
// (action 2) and "Exit" (action 1), whose ids go to the state's UI actions. Its frame is the
// editor's view (grey with depth, the camera on the character), then the buttons on top. The view
// is collected by the state's tick, on the thread that ticks the world; drawing only reads the
// queue it handed over.

#include "game/states/running/c_character_editor_presentation.h"

#include "engine/platform/dev_ui/vx_dev_ui.h"
#include "render/states/c_character_editor_view.h"

#include <memory>

class c_game_render_assets;
class vx_platform_api;
class vx_resource_manager;

class c_wardrobe_presentation final : public c_character_editor_presentation
{
public:
    static constexpr std::uint32_t clear_colour = c_character_editor_view::clear_colour;
    static constexpr std::int32_t anchor_bottom_right = 8;
    static constexpr std::int32_t column_x = -5;
    static constexpr std::int32_t column_y = 5;
    static constexpr std::uint32_t column_width = 150;

    // Both may be null (no window): the buttons are made but never loaded or drawn.
    c_wardrobe_presentation(vx_platform_api* platform, vx_resource_manager* resources);
    ~c_wardrobe_presentation() override;

    void build(vx_platform* platform, vx_render_context* render_context, c_application_data* app_data,
               c_scene* world) override;
    void release() override;
    void set_shown(bool shown) override { m_shown = shown; }
    // While shown: the view from `camera_position` towards `target`, collected for the next draw.
    void collect(const vx_vec3d& camera_position, const vx_vec3d& target) override;
    void take_actions(ui_action_queue& actions) override;
    // The game's asset set the view's collection draws from (null: none), from the next build on.
    void set_assets(const c_game_render_assets* assets) { m_assets = assets; }

    // The last collected view, then the buttons, while the wardrobe is current.
    void draw();
    // The pointer at (x, y), each -1 to 1 with y = 1 at the top; true when over a button.
    bool pointer_moved(float x, float y);
    bool mouse_button(std::int32_t button, std::int32_t action);

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] vx_dev_ui& root() { return *m_root; }
    [[nodiscard]] c_character_editor_view& view() { return m_view; }

private:
    vx_platform_api* m_platform;
    vx_resource_manager* m_resources;
    std::unique_ptr<vx_dev_ui> m_root;
    c_character_editor_view m_view;
    const c_game_render_assets* m_assets = nullptr;
    float m_x = 0.0f;
    float m_y = 0.0f;
    bool m_loaded = false;
    // Changed only while no tick runs (the state's entry and exit).
    bool m_shown = false;
};
