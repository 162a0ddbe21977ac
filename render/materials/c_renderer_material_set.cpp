/*
 * Builds the set, takes down the storage it holds and gives indexed access to its materials.
 * Construction only sets the screen camera's extents; the other members keep their initializers.
 * The index order in material() repeats the member order of the header, so the two have to be
 * edited together.
 */
#include "render/materials/c_renderer_material_set.h"

#include <array>

c_renderer_material_set::c_renderer_material_set()
{
    // Spans -1 to 1 on both axes, the range of normalised device coordinates, so a quad with
    // corners at -1 and 1 covers the whole view.
    screen_camera.set_extents(-1.0f, 1.0f, -1.0f, 1.0f);
}

c_renderer_material_set::~c_renderer_material_set()
{
    // Reverse order of the members; the materials return to their base, which releases nothing.
    for (auto& list : lists)
    {
        // The lists hold plain pointers to targets, so this drops the entries and not the targets,
        // which belong to the resource manager.
        list.destroy();
    }
    // These entries are owned, so the records themselves are deleted along with the list.
    byte_records.delete_all();
    second_view_targets.targets.destroy();
    second_view_targets.target_groups.destroy();
    view_targets.targets.destroy();
    view_targets.target_groups.destroy();
    for (vx_ring_array<vx_vec3>& kernel : material_ssao.kernels)
    {
        kernel.destroy();
    }
    for (vx_string& text : material_tonemap.strings)
    {
        text.clear();
    }
}

// Maps an index to the address of a member: 0 is the weather particle, 10 the water and 77 the
// second ocean depth material. An index of 78 or more returns null, and so does a negative number
// passed in, because it converts to a large unsigned value.
vx_material* c_renderer_material_set::material(std::uint32_t i)
{
    // The table holds addresses inside this object, so it is built on each call and cannot be
    // shared between sets. Too many entries would fail to compile, but too few would leave null
    // pointers at the end.
    const std::array<vx_material*, material_count> all = {
        &material_weather_particle,
        &material_rain_splash,
        &material_depth_1,
        &material_depth_particle,
        &material_depth_below_water,
        &material_depth_height,
        &material_depth_height_plane,
        &material_depth_anim_1,
        &material_depth_ocean_1,
        &material_depth_instanced_1,
        &material_water,
        &material_smoke,
        &material_smoke_disolve,
        &material_bubbles,
        &material_fire,
        &material_flare,
        &material_foliage_instanced_1,
        &material_foliage_instanced_2,
        &material_fish_1,
        &material_fish_2,
        &material_opaque,
        &material_opaque_damaged,
        &material_opaque_dither,
        &material_opaque_clip,
        &material_opaque_anim,
        &material_glass_anim,
        &material_additive_anim,
        &material_opaque_animated_vertices,
        &material_opaque_textured,
        &material_additive,
        &material_additive_clip,
        &material_additive_textured,
        &material_additive_monitor,
        &material_additive_lava,
        &material_foam_particle,
        &material_ocean_foam,
        &material_glass,
        &material_glass_clip,
        &material_brightness_filter,
        &material_blur_1,
        &material_blur_2,
        &material_blur_3,
        &material_blur_4,
        &material_tonemap,
        &material_ssao,
        &material_ssao_blur_1,
        &material_ssao_blur_2,
        &material_fxaa,
        &material_temporal_aa,
        &material_motion_blur,
        &material_light,
        &material_light_heatmap_apply,
        &material_light_omni,
        &material_light_omni_volume,
        &material_light_omni_heatmap,
        &material_light_lava_heatmap,
        &material_light_tube,
        &material_light_spot,
        &material_light_spot_volume,
        &material_light_spot_volume_composite,
        &material_light_spot_flare,
        &material_light_flare,
        &material_downsample,
        &material_downsample_depth,
        &material_debug,
        &material_sky,
        &material_wind_particle,
        &material_basic_texture,
        &material_underwater_plant,
        &material_stars,
        &material_white_noise,
        &material_shockwave,
        &material_tornado,
        &material_volcanic_ash,
        &material_depth_2,
        &material_depth_anim_2,
        &material_depth_instanced_2,
        &material_depth_ocean_2,
    };
    return i < material_count ? all[i] : nullptr;
}
