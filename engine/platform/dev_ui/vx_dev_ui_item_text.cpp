/*
 * Keeps a text mesh in step with a string, a box and an alignment. build(), layout() and
 * set_text() all end in build_mesh(), which does the work through the context; render() draws the
 * mesh that is there and builds nothing. Without a context the string is still stored, and a later
 * build or layout turns it into a mesh.
 */
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"

#include "engine/platform/dev_ui/vx_dev_ui_context.h"

#include <cmath>
#include <utility>

namespace
{

// Twice the nearest whole half of a size: the even size the layout box takes.
float even_size(std::uint32_t size)
{
    // Odd sizes go up: 7 gives 2 * floor(4.0) = 8 and 9 gives 10, while 8 stays 8.
    return 2.0f * std::floor(static_cast<float>(size) / 2.0f + 0.5f);
}

} // namespace

void dev_ui_draw_text(const vx_dev_ui_context& context, const vx_camera& camera, const vx_text_mesh& mesh,
                      float at_x, float at_y)
{
    if (mesh.geometry == nullptr || context.font_texture == nullptr ||
        context.material_basic_texture.program == nullptr)
    {
        return;
    }
    vx_mat4 world;
    world.set_translation({at_x, at_y, 0.0f});
    context.material_basic_texture.begin(camera);
    context.material_basic_texture.draw_geometry(*mesh.geometry, *context.font_texture, world, 1.0f,
                                                 0xFFFFFFFFu);
    context.material_basic_texture.end();
}

vx_dev_ui_item_text::vx_dev_ui_item_text(vx_string text_) : text(std::move(text_))
{
    height = 8;
}

vx_dev_ui_item_text::~vx_dev_ui_item_text()
{
    // In a destructor the virtual call resolves to this class's own release(), so the mesh is
    // given back while the members still exist.
    release();
}

void vx_dev_ui_item_text::build_mesh()
{
    if (context == nullptr || context->resource_manager == nullptr)
    {
        return;
    }
    context->style_text(mesh, text_alignment, even_size(width), even_size(height));
    context->build_text(mesh, text.view());
}

void vx_dev_ui_item_text::build()
{
    mesh.set_slot(1, 0xFFACACACu);
    build_mesh();
}

void vx_dev_ui_item_text::release()
{
    if (context != nullptr)
    {
        context->release_text(mesh);
    }
}

void vx_dev_ui_item_text::layout()
{
    build_mesh();
}

void vx_dev_ui_item_text::render(vx_platform_api&, const vx_camera& camera, std::int32_t at_x,
                                 std::int32_t at_y)
{
    if (context == nullptr || mesh.geometry == nullptr)
    {
        return;
    }
    // Worked out on each draw from the measured text size, so a moved item needs no new mesh.
    const vx_dev_ui_text_position p =
        text_anchor(text_alignment, mesh.measured_width, mesh.measured_height, at_x, at_y);
    dev_ui_draw_text(*context, camera, mesh, p.x, p.y);
}

void vx_dev_ui_item_text::set_text(const vx_string& text_)
{
    // Stored first, since build_mesh() reads the member and not the argument.
    text = text_;
    build_mesh();
}
