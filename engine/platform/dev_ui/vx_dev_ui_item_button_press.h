#pragma once
// vx_dev_ui_item_button_press: a push button with a centred label. Pressing pushes its press value,
// releasing its release value (0 pushes nothing) and then calls its callback.

#include "engine/core/vx_string.h"
#include "engine/platform/dev_ui/vx_dev_ui_element.h"
#include "engine/platform/ui/vx_text_mesh.h"

class vx_dev_ui_item_button_press : public vx_dev_ui_element
{
public:
    using callback_type = void (*)(void* argument);

    vx_dev_ui_item_button_press(vx_string label_, std::int32_t press_value_, std::int32_t release_value_);
    ~vx_dev_ui_item_button_press() override;

    void build() override;
    void release() override;
    void on_hover_enter() override;
    void on_hover_leave() override;
    void on_press(vx_dev_ui_action_queue& actions) override;
    void on_release(vx_dev_ui_action_queue& actions) override;
    void render(vx_platform_api& platform, const vx_camera& camera, std::int32_t at_x,
                std::int32_t at_y) override;

    // Takes the label over and rebuilds the mesh.
    void set_label(vx_string label_);

    callback_type callback = nullptr;
    void* callback_argument = nullptr;
    vx_text_mesh mesh;
    vx_string label;
    // RGBA; -1 until built.
    std::uint32_t background = 0xFFFFFFFFu;
    std::int32_t press_value = 0;
    std::int32_t release_value = 0;
    std::uint8_t enabled = 1;

protected:
    void rebuild();
};
