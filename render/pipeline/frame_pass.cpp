/*
 * Shared helpers for drawing a frame: they copy per-frame values from the render queue into a
 * context, resolve resource handles to typed GPU resources, set and clear targets, and compute
 * flare and particle colours. The lookups return null for a missing or mismatched resource, so a
 * caller has to test the result before drawing. The GL helpers change global state that stays in
 * force for later draws, which is why the entry state calls come as a begin and end pair around a
 * draw.
 */
#include "render/pipeline/frame_pass.h"

#include "engine/core/math/noise.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/root/vx_platform_api.h"
#include "game/states/c_game_render_assets.h"
#include "render/pipeline/c_renderer.h"

#include <cmath>

namespace frame_pass
{

// Reads through frame.queue, so the queue must be filled for this frame first; the copied fields
// do not follow later changes to it.
void context_init(context& frame)
{
    const c_render_queue& queue = frame.queue;
    const render_draw_options& options = queue.draw_options;
    frame.studio = options.editor_scene != 0 && options.world_lighting == 0;
    // With studio set, the two water colours take the place of the light colours, deep one first.
    frame.light_a = frame.studio ? queue.water_color_deep : queue.light_color;
    frame.light_b = frame.studio ? queue.water_color : queue.light_color_2;
    frame.fog_density = queue.scene_values.fog_density;
    frame.under_water = options.camera_under_water;
    frame.sheltered = options.sheltered;
    frame.frames = static_cast<float>(queue.frame_clock);
}

const vx_resource_geometry* geometry_of(const c_resource_handle* handle)
{
    if (handle == nullptr || handle->object == nullptr)
        return nullptr;
    // The cast gives null when the handle holds another kind of resource, so a wrong kind looks
    // the same to the caller as an empty handle.
    const auto* object = dynamic_cast<const c_resource_object_geometry*>(handle->object);
    return object != nullptr ? object->resource : nullptr;
}

const vx_resource_texture* texture_of(const c_resource_handle* handle)
{
    if (handle == nullptr || handle->object == nullptr)
        return nullptr;
    const auto* object = dynamic_cast<const c_resource_object_texture*>(handle->object);
    return object != nullptr ? object->resource : nullptr;
}

const vx_resource_target* target_of(const c_resource_handle* handle)
{
    if (handle == nullptr || handle->object == nullptr)
        return nullptr;
    const auto* object = dynamic_cast<const c_resource_object_target*>(handle->object);
    return object != nullptr ? object->resource : nullptr;
}

const vx_resource_buffer_instance* instances_of(const c_resource_handle* handle)
{
    if (handle == nullptr || handle->object == nullptr)
        return nullptr;
    const auto* object = dynamic_cast<const c_resource_object_instance_buffer*>(handle->object);
    return object != nullptr ? object->resource : nullptr;
}

namespace
{

const vx_resource_geometry* first_part(const c_resource_mesh* mesh)
{
    // Further parts of the mesh are ignored; the emptiness test keeps at(0) from throwing.
    return mesh != nullptr && !mesh->parts.empty() ? geometry_of(&mesh->parts.at(0).geometry) : nullptr;
}

} // namespace

const vx_resource_geometry* sky_sphere_of(const c_game_render_assets* assets)
{
    return assets != nullptr ? first_part(assets->mesh_sky_sphere.get()) : nullptr;
}

const vx_resource_geometry* foliage_of(const c_game_render_assets* assets, std::int32_t kind,
                                       std::int32_t lod)
{
    // Both indices run 0 to 2 over a flat table of three lods per kind: kind 2, lod 1 reads slot
    // 7, and the last slot is 8.
    if (assets == nullptr || kind < 0 || kind > 2 || lod < 0 || lod > 2)
        return nullptr;
    return first_part(assets->meshes_foliage[static_cast<std::size_t>(kind * 3 + lod)].get());
}

vx_mat4 interpolated(const vx_mat4& previous, const vx_mat4& current, float t)
{
    vx_mat4 out;
    vx_mat4_interpolate(previous, current, t, out);
    return out;
}

void bind(const vx_resource_target_base& target)
{
    gl().bind_framebuffer(gl_const::framebuffer, target.framebuffer());
    // The viewport is not part of the framebuffer's state, so without this call a target of
    // another size would be drawn with the previous extent.
    gl().viewport(0, 0, static_cast<gl_sizei>(target.width()), static_cast<gl_sizei>(target.height()));
}

// Red sits in the lowest byte and alpha in the highest: 0xFF0000FF clears to opaque red.
void clear_to(std::uint32_t rgba, bool depth)
{
    const vx_gl_table& g = gl();
    // Clears obey the write masks, so a channel masked off by an earlier pass would keep its old
    // contents. The masks stay on afterwards.
    g.color_mask(1, 1, 1, 1);
    g.clear_color(static_cast<float>(rgba & 0xFFu) / 255.0f, static_cast<float>((rgba >> 8) & 0xFFu) / 255.0f,
                  static_cast<float>((rgba >> 16) & 0xFFu) / 255.0f,
                  static_cast<float>((rgba >> 24) & 0xFFu) / 255.0f);
    gl_bitfield bits = gl_const::color_buffer_bit;
    if (depth)
    {
        g.depth_mask(1);
        bits |= gl_const::depth_buffer_bit;
    }
    g.clear(bits);
    g.clear_color(0.0f, 0.0f, 0.0f, 1.0f);
}

// Pass the same flags to entry_state_end after the draw. The negative offset pulls a decal's depth
// slightly below that of a coplanar surface, avoiding flicker between the two.
void entry_state_begin(std::uint8_t front, std::uint8_t decal)
{
    if (front != 0)
        vx_platform_api::set_cull_face(cull_front);
    if (decal != 0)
    {
        vx_platform_api::set_polygon_offset_fill(true);
        vx_platform_api::set_polygon_offset(-1.0f, -1.0f);
    }
}

// Returns to back-face culling and no offset rather than to whatever was set before begin, so
// those are the states expected between entries.
void entry_state_end(std::uint8_t front, std::uint8_t decal)
{
    if (front != 0)
        vx_platform_api::set_cull_face(cull_back);
    if (decal != 0)
        vx_platform_api::set_polygon_offset_fill(false);
}

// Use out only when the result is true, since it is already written before the last finiteness
// test.
bool omni_flare_of(const vx_vec3& colour, float radius, float fog_density, float far_distance, float distance,
                   omni_flare& out)
{
    if (!std::isfinite(colour.x) || !std::isfinite(colour.y) || !std::isfinite(colour.z) ||
        !std::isfinite(radius) || !std::isfinite(fog_density) || !std::isfinite(far_distance) ||
        !std::isfinite(distance))
        return false;
    const float length = std::sqrt(colour.x * colour.x + colour.y * colour.y + colour.z * colour.z);
    if (!(length > 0.0f))
        return false;
    const float m = std::max(colour.x, std::max(colour.y, colour.z));
    // log1p needs an argument above -1; at -1 it is minus infinity and below that NaN.
    if (m * radius <= -1.0f)
        return false;
    const float k = std::log1p(m * radius);
    const float reach = k * 0.25f * (1.0f - 0.5f * fog_density) * far_distance;
    if (!(reach > 0.0f) || !std::isfinite(reach))
        return false;
    // Size is zero at the light, peaks at half of reach and is clamped to zero beyond it. With k
    // 1, no fog and a far distance of 1000, reach is 250, so distance 125 gives 62.5 * 0.0125 =
    // 0.78.
    const float size = std::max(distance - distance * distance / reach, 0.0f) * 0.0125f * k;
    // Dividing by length leaves only the hue; brightness then follows k and stops growing at 1.
    const float scale = std::min(k, 1.0f) / length;
    out.size = size;
    out.colour = {colour.x * scale, colour.y * scale, colour.z * scale};
    return std::isfinite(size) && std::isfinite(out.colour.x) && std::isfinite(out.colour.y) &&
           std::isfinite(out.colour.z);
}

vx_vec3 weather_particle_colour(const c_render_queue& queue, const c_render_queue::sprite_entry& entry)
{
    if (entry.flag != 0)
        return {0.15f, 0.15f, 0.15f};
    const float fade = queue.fade_amount;
    const vx_vec3 from{queue.fog_color.x + fade, queue.fog_color.y + fade, queue.fog_color.z + fade};
    const float t = entry.value;
    // Blends from the brightened fog colour towards grey 0.8 without clamping t: fog 0.4, fade 0.1
    // and value 0.5 give 0.65.
    return {from.x + (0.8f - from.x) * t, from.y + (0.8f - from.y) * t, from.z + (0.8f - from.z) * t};
}

} // namespace frame_pass
