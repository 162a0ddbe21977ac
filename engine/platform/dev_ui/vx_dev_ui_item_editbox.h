#pragma once
// vx_dev_ui_item_editbox: a box of typed text, centred. Focus empties it for typing; it pushes its
// value when enter is pressed and when focus leaves it. It keeps at most max_text_bytes bytes.

#include "engine/core/vx_string.h"
#include "engine/platform/dev_ui/vx_dev_ui_element.h"
#include "engine/platform/ui/vx_text_mesh.h"

class vx_dev_ui_item_editbox : public vx_dev_ui_element
{
public:
    static constexpr std::uint32_t max_text_bytes = 256;

    vx_dev_ui_item_editbox(vx_string text_, std::int32_t value_);
    ~vx_dev_ui_item_editbox() override;

    void build() override;
    void release() override;
    void on_focus(vx_dev_ui_action_queue& actions) override;
    void on_unfocus(vx_dev_ui_action_queue& actions) override;
    void on_hover_enter() override;
    void on_hover_leave() override;
    // Appends the character's low byte; refused (still consumed) when the text is full.
    bool on_char(vx_dev_ui_action_queue& actions, std::uint32_t character) override;
    // Enter or num enter pressed: pushes the value; backspace pressed: removes the last byte. Every key
    // is consumed.
    bool on_key(vx_dev_ui_action_queue& actions, std::int32_t key, std::int32_t action) override;
    void render(vx_platform_api& platform, const vx_camera& camera, std::int32_t at_x,
                std::int32_t at_y) override;

    // Takes the text over (cut to max_text_bytes) and rebuilds the mesh.
    void set_text(vx_string text_);

    // RGBA; -1 until built.
    std::uint32_t background = 0xFFFFFFFFu;
    vx_text_mesh mesh;
    vx_string text;
    std::int32_t value = 0;
    std::uint8_t editing = 0;

private:
    void rebuild();
};

// Draws the unit quad scaled to width x height at (x, y) in one colour, opacity 1.
void dev_ui_draw_box(const vx_dev_ui_context& context, const vx_camera& camera, std::int32_t at_x,
                     std::int32_t at_y, std::uint32_t width, std::uint32_t height, std::uint32_t colour);
