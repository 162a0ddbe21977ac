#pragma once
// vx_dev_ui_item_text: one text in the overlay's font, laid out in the item's box by its text
// alignment (0 top-left ... 8 bottom-right) and drawn white.

#include "engine/core/vx_string.h"
#include "engine/platform/dev_ui/vx_dev_ui_element.h"
#include "engine/platform/ui/vx_text_mesh.h"

class vx_dev_ui_item_text : public vx_dev_ui_element
{
public:
    explicit vx_dev_ui_item_text(vx_string text_);
    ~vx_dev_ui_item_text() override;

    void build() override;
    void release() override;
    void layout() override;
    void render(vx_platform_api& platform, const vx_camera& camera, std::int32_t at_x,
                std::int32_t at_y) override;

    // Copies the text and rebuilds the mesh.
    void set_text(const vx_string& text_);

    vx_text_mesh mesh;
    vx_string text;
    std::int32_t text_alignment = 0;

private:
    void build_mesh();
};

// Draws a built text mesh with the overlay's font page, translated to (x, y).
void dev_ui_draw_text(const vx_dev_ui_context& context, const vx_camera& camera, const vx_text_mesh& mesh,
                      float at_x, float at_y);
