#pragma once
// vx_ui_context: what the UI toolkit draws with: the resource manager, the four basic materials, the
// unit quad, two fonts with their glyph textures, the atlas textures and the named sprites.
//
// Atlas textures and sprites are registered before load. load makes no GL object: programs, the
// quad and the atlas textures are requested from the resource manager, which creates them when the
// frame processing runs on the GL thread. release hands everything back to the manager.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/ui/vx_font.h"
#include "engine/platform/ui/vx_material_basic.h"
#include "engine/platform/ui/vx_material_basic_texture.h"
#include "engine/platform/ui/vx_material_ui_quad.h"
#include "engine/platform/ui/vx_material_ui_quad_texture.h"

#include <cstdint>
#include <string_view>

struct vx_ui_atlas_texture
{
    vx_string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    vx_resource_texture* texture = nullptr;
};

struct vx_ui_sprite
{
    vx_string name;
    std::uint32_t atlas_index = 0;
    float u_left = 0.0f;
    float u_right = 0.0f;
    float v_bottom = 0.0f;
    float v_top = 0.0f;
};

struct vx_ui_font
{
    vx_shared_ptr<vx_font> font;
    vx_resource_texture* texture = nullptr;
};

class vx_ui_context
{
public:
    vx_ui_context() = default;
    vx_ui_context(const vx_ui_context&) = delete;
    vx_ui_context& operator=(const vx_ui_context&) = delete;

    // Appends an atlas texture record; its index.
    std::uint32_t add_atlas_texture(vx_string name, std::uint32_t width, std::uint32_t height);
    // A sprite of the atlas texture with the pixel rectangle divided by the texture's size. An index
    // past the list adds nothing; a texture of width or height 0 gives coordinates 0 (one line).
    void add_sprite(vx_string name, std::uint32_t atlas_index, float left, float right, float bottom,
                    float top);
    // Reads an atlas file (below "rom/") and registers its texture and one sprite per region, edges
    // rounded to whole pixels.
    void load_atlas(vx_fair_mutex& file_lock, vx_string path);
    // The first sprite of that name, or null.
    [[nodiscard]] const vx_ui_sprite* find_sprite(std::string_view name) const;

    // Loads the materials, makes the unit quad and requests the atlas textures (mag linear, min
    // mipmapped, clamped), keeping the two fonts.
    void load(vx_resource_manager& manager, const vx_ui_font& font_a, const vx_ui_font& font_b);
    // Hands the programs, the quad and the atlas textures back to the manager and drops the fonts.
    void release();

    vx_resource_manager* resource_manager = nullptr;
    vx_material_basic material_basic;
    vx_material_basic_texture material_basic_texture;
    vx_material_ui_quad material_ui_quad;
    vx_material_ui_quad_texture material_ui_quad_texture;
    vx_ui_font font_a;
    vx_ui_font font_b;
    vx_ring_array<vx_ui_atlas_texture> atlas_textures;
    vx_ring_array<vx_ui_sprite> sprites;
    vx_resource_buffer_vertex_type<vx_vf_pos_uv>* quad_buffer = nullptr;
    bool loaded = false;
};
