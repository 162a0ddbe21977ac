#include "engine/platform/ui/vx_ui_context.h"

#include "engine/core/console_log_format.h"
#include "engine/platform/gpu/vx_texture_atlas.h"

#include <cmath>
#include <utility>

std::uint32_t vx_ui_context::add_atlas_texture(vx_string name, std::uint32_t width, std::uint32_t height)
{
    atlas_textures.push_back({std::move(name), width, height, nullptr});
    return atlas_textures.size() - 1;
}

void vx_ui_context::add_sprite(vx_string name, std::uint32_t atlas_index, float left, float right,
                               float bottom, float top)
{
    if (atlas_index >= atlas_textures.size())
    {
        console_log_format("[WARNING] ui: sprite %s names atlas %u of %u; not added\n", name.c_str(),
                           atlas_index, atlas_textures.size());
        return;
    }
    const vx_ui_atlas_texture& atlas = atlas_textures.at(atlas_index);
    vx_ui_sprite sprite;
    sprite.name = std::move(name);
    sprite.atlas_index = atlas_index;
    if (atlas.width == 0 || atlas.height == 0)
    {
        console_log_format("[WARNING] ui: atlas %s has size %u x %u; sprite %s gets coordinates 0\n",
                           atlas.name.c_str(), atlas.width, atlas.height, sprite.name.c_str());
    }
    else
    {
        const auto w = static_cast<float>(atlas.width);
        const auto h = static_cast<float>(atlas.height);
        sprite.u_left = left / w;
        sprite.u_right = right / w;
        sprite.v_bottom = bottom / h;
        sprite.v_top = top / h;
    }
    sprites.push_back(std::move(sprite));
}

void vx_ui_context::load_atlas(vx_fair_mutex& file_lock, vx_string path)
{
    vx_texture_atlas atlas;
    atlas.load(file_lock, std::move(path));
    const auto width = static_cast<float>(atlas.width);
    const auto height = static_cast<float>(atlas.height);
    const std::uint32_t index = add_atlas_texture(std::move(atlas.name), atlas.width, atlas.height);
    for (vx_texture_atlas_region& region : atlas.regions)
    {
        add_sprite(std::move(region.name), index, std::floor(width * region.l + 0.5f),
                   std::floor(width * region.r + 0.5f), std::floor(height * region.b + 0.5f),
                   std::floor(height * region.t + 0.5f));
    }
}

const vx_ui_sprite* vx_ui_context::find_sprite(std::string_view name) const
{
    for (const vx_ui_sprite& sprite : sprites)
    {
        if (sprite.name.view() == name)
        {
            return &sprite;
        }
    }
    return nullptr;
}

void vx_ui_context::load(vx_resource_manager& manager, const vx_ui_font& a, const vx_ui_font& b)
{
    resource_manager = &manager;
    font_a = a;
    font_b = b;
    material_basic.load(manager);
    material_basic_texture.load(manager);
    quad_buffer = vx_material_ui_quad::create_unit_quad(manager);
    material_ui_quad.load(manager, quad_buffer);
    material_ui_quad_texture.load(manager, quad_buffer);
    for (vx_ui_atlas_texture& atlas : atlas_textures)
    {
        atlas.texture = manager.get_texture(1, atlas.name, texture_filter_linear, texture_filter_mipmapped,
                                            texture_wrap_clamp);
    }
    loaded = true;
}

void vx_ui_context::release()
{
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
        material->program = nullptr;
    }
    manager.release(e_resource_store::buffers, quad_buffer);
    quad_buffer = nullptr;
    material_ui_quad.quad_buffer = nullptr;
    material_ui_quad_texture.quad_buffer = nullptr;
    for (vx_ui_atlas_texture& atlas : atlas_textures)
    {
        manager.release(e_resource_store::textures, atlas.texture);
        atlas.texture = nullptr;
    }
    font_a = {};
    font_b = {};
    loaded = false;
    resource_manager = nullptr;
}
