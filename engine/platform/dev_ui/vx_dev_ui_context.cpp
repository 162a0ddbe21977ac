/*
 * Holds the resources that the overlay's items share and hands them back to the manager they came
 * from. Load stores the manager and requests programs, quad, font and textures through it; release
 * returns them and clears the stored manager. That pointer also tells whether the context is
 * loaded: while it is null, release, build_text and release_text do nothing. Items style their
 * text mesh here, build it, and must return it before the context itself is released.
 */
#include "engine/platform/dev_ui/vx_dev_ui_context.h"

#include "engine/platform/root/vx_platform_api.h"

#include <algorithm>

namespace
{

// Red in the lowest byte.
constexpr std::array<std::uint32_t, vx_dev_ui_context::palette_size> overlay_palette = {
    0xffe8f1ff, 0xff532b1d, 0xff53257e, 0xff518700, 0xff3652ab, 0xff4f575f, 0xffc7c3c2, 0xffe424fb,
    0xff4d00ff, 0xff00a3ff, 0xff27ffff, 0xff56e700, 0xffffad29, 0xff9c7683, 0xffa877ff, 0xffaaccff,
    0xff000000, 0xff404040, 0xffa4a4a4, 0xff606060, 0xff86863b, 0xff404040,
};

// The field order, left, right, bottom, top, fixes how the table below is read. With half-open
// ranges {1, 51, 1, 16} is 50 pixels wide and 15 high, and {11, 22, 17, 26} is 11 by 9.
struct icon_rectangle
{
    std::int32_t left, right, bottom, top;
};

constexpr icon_rectangle icon_rectangles[vx_dev_ui_context::icon_count] = {
    {1, 51, 1, 16}, {23, 32, 17, 26}, {11, 22, 17, 26}, {1, 10, 17, 26}};

// Location kind 1: below "rom/".
constexpr std::uint8_t rom_kind = 1;

} // namespace

vx_dev_ui_context::vx_dev_ui_context()
{
    palette.fill(0xFFFFFFFFu);
}

vx_dev_ui_context::~vx_dev_ui_context()
{
    release();
}

void vx_dev_ui_context::load(vx_platform_api& platform, vx_resource_manager& manager)
{
    // A second load first returns what the earlier one took; on a fresh context this does nothing.
    release();
    resource_manager = &manager;
    material_basic.load(manager);
    material_basic_texture.load(manager);
    // Both quad materials draw with this one buffer, so it has to exist before they load.
    quad_buffer = vx_material_ui_quad::create_unit_quad(manager);
    material_ui_quad.load(manager, quad_buffer);
    material_ui_quad_texture.load(manager, quad_buffer);
    font.read_xml(platform.file_lock(), rom_kind, vx_string(font_path));
    font_texture = manager.get_texture(rom_kind, vx_string(font_texture_path), texture_filter_nearest,
                                       texture_filter_mipmapped, texture_wrap_repeat);
    // The icons share a texture path, but each makes its own request and keeps its own pointer.
    // release hands back one per icon, which keeps requests and returns paired.
    for (std::uint32_t i = 0; i < icon_count; ++i)
    {
        vx_dev_ui_icon& icon = icons[i];
        icon.texture = manager.get_texture(rom_kind, vx_string(icon_texture_path), texture_filter_nearest,
                                           texture_filter_mipmapped, texture_wrap_repeat);
        icon.width = 64;
        icon.height = 64;
        icon.left = icon_rectangles[i].left;
        icon.right = icon_rectangles[i].right;
        icon.bottom = icon_rectangles[i].bottom;
        icon.top = icon_rectangles[i].top;
    }
    palette = overlay_palette;
    hovered = nullptr;
    focused = nullptr;
}

void vx_dev_ui_context::release()
{
    // Makes a repeated release harmless, such as an explicit call followed by the destructor.
    if (resource_manager == nullptr)
    {
        return;
    }
    vx_resource_manager& manager = *resource_manager;
    for (vx_material* material :
         {static_cast<vx_material*>(&material_basic), static_cast<vx_material*>(&material_basic_texture),
          static_cast<vx_material*>(&material_ui_quad), static_cast<vx_material*>(&material_ui_quad_texture)})
    {
        manager.release(e_resource_store::programs, material->program);
        // dev_ui_draw_box tests for a null program, so boxes are no longer drawn after this.
        material->program = nullptr;
    }
    manager.release(e_resource_store::buffers, quad_buffer);
    quad_buffer = nullptr;
    // The shared quad was returned once above; the materials only drop their copies of the
    // pointer.
    material_ui_quad.quad_buffer = nullptr;
    material_ui_quad_texture.quad_buffer = nullptr;
    manager.release(e_resource_store::textures, font_texture);
    font_texture = nullptr;
    for (vx_dev_ui_icon& icon : icons)
    {
        manager.release(e_resource_store::textures, icon.texture);
        icon.texture = nullptr;
    }
    font.destroy();
    resource_manager = nullptr;
}

void vx_dev_ui_context::style_text(vx_text_mesh& mesh, std::int32_t alignment, float box_width,
                                   float box_height) const
{
    mesh.scale = 1.0f;
    mesh.line_spacing = 2.0f;
    mesh.alignment = alignment;
    // The mesh keeps a pointer to this context's font, so the context has to outlive the meshes it
    // styles.
    mesh.font = &font;
    mesh.max_width = box_width;
    mesh.box_height = box_height;
}

void vx_dev_ui_context::build_text(vx_text_mesh& mesh, std::string_view text) const
{
    if (resource_manager != nullptr)
    {
        mesh.build(*resource_manager, text);
    }
}

void vx_dev_ui_context::release_text(vx_text_mesh& mesh) const
{
    if (resource_manager != nullptr)
    {
        mesh.release(*resource_manager);
    }
}
