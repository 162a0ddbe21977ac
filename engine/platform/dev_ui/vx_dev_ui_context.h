#pragma once
// vx_dev_ui_context: what the developer overlay draws with: the resource manager, the four UI
// materials with the unit quad, the font "small" with its page texture, four icons on "icons.txtr",
// a palette of 22 colours, and the hovered and focused elements.
//
// Nothing is made on the GPU here: load asks the resource manager, which makes the programs, the quad
// and the textures at its next frame processing. release hands them back.

#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/ui/vx_font.h"
#include "engine/platform/ui/vx_material_basic.h"
#include "engine/platform/ui/vx_material_basic_texture.h"
#include "engine/platform/ui/vx_material_ui_quad.h"
#include "engine/platform/ui/vx_material_ui_quad_texture.h"
#include "engine/platform/ui/vx_text_mesh.h"

#include <array>
#include <cstdint>
#include <string_view>

class vx_dev_ui_element;
class vx_platform_api;

// An icon's pixel rectangle on its texture: columns [left, right), rows [bottom, top).
struct vx_dev_ui_icon
{
    vx_resource_texture* texture = nullptr;
    std::uint32_t width = 64;
    std::uint32_t height = 64;
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t top = 0;
};

// Palette entries the items use.
enum e_dev_ui_palette : std::uint32_t
{
    dev_ui_palette_item = 17,
    dev_ui_palette_hovered = 18,
    dev_ui_palette_editing = 19,
    dev_ui_palette_pressed = 20,
};

class vx_dev_ui_context
{
public:
    static constexpr std::uint32_t palette_size = 22;
    static constexpr std::uint32_t icon_count = 4;
    static constexpr const char* font_path = "graphics/fonts/small.xml";
    static constexpr const char* font_texture_path = "graphics/fonts/small_0.txtr";
    static constexpr const char* icon_texture_path = "graphics/ui/icons.txtr";

    // Materials without a program, an empty font, every palette entry white.
    vx_dev_ui_context();
    vx_dev_ui_context(const vx_dev_ui_context&) = delete;
    vx_dev_ui_context& operator=(const vx_dev_ui_context&) = delete;
    ~vx_dev_ui_context();

    // Keeps the manager, loads the materials and the unit quad, reads the font through the
    // platform's file lock, asks for the font page and icon textures, fills the icons and the palette.
    void load(vx_platform_api& platform, vx_resource_manager& manager);
    // Hands programs, quad and textures back to the manager and empties the font.
    void release();

    // An item's text in the overlay's font and line spacing, laid out in a box of the given size.
    void style_text(vx_text_mesh& mesh, std::int32_t alignment, float box_width, float box_height) const;
    // Builds or hands back an item's text through the manager; nothing before `load`.
    void build_text(vx_text_mesh& mesh, std::string_view text) const;
    void release_text(vx_text_mesh& mesh) const;

    [[nodiscard]] std::uint32_t colour(std::uint32_t index) const
    {
        return index < palette_size ? palette[index] : 0xFFFFFFFFu;
    }

    vx_resource_manager* resource_manager = nullptr;
    vx_material_basic material_basic;
    vx_material_basic_texture material_basic_texture;
    vx_material_ui_quad material_ui_quad;
    vx_material_ui_quad_texture material_ui_quad_texture;
    vx_resource_buffer_vertex_type<vx_vf_pos_uv>* quad_buffer = nullptr;
    vx_font font;
    vx_resource_texture* font_texture = nullptr;
    std::array<vx_dev_ui_icon, icon_count> icons{};
    std::array<std::uint32_t, palette_size> palette{};
    vx_dev_ui_element* hovered = nullptr;
    vx_dev_ui_element* focused = nullptr;
};
