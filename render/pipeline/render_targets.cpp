/*
 * Makes and gives back the render targets that a frame draws through, all held as pointers in one
 * target set. The settings are copied into the set first, because the screen-sized targets are
 * then made from the recorded width, height, divisor and switches. Sides pass through one clamp,
 * so tiny or huge views still give usable sizes. Release returns each target to the manager and
 * nulls its pointer, which leaves the set ready to be filled again.
 */
#include "render/pipeline/render_targets.h"

#include "engine/platform/gpu/vx_resource_manager.h"

#include <algorithm>
#include <cstdio>

namespace
{

const char* const target_name = "vx_resource_target";

// what appears only in the message about a cut side; the target itself gets the shared
// target_name.
vx_resource_target* make(vx_resource_manager& manager, std::uint32_t width, std::uint32_t height,
                         std::uint32_t colour, std::uint32_t depth, const char* what)
{
    return manager.create_target(render_target_side(width, what), render_target_side(height, what), colour,
                                 depth, vx_string(target_name));
}

void record_settings(c_render_target_set& set, const render_target_settings& s)
{
    set.width = s.width;
    set.height = s.height;
    set.ocean_foam = s.ocean_foam ? 1 : 0;
    set.motion_blur = s.motion_blur ? 1 : 0;
    set.bloom = s.bloom ? 1 : 0;
    set.aa_mode = s.aa_mode;
    set.shadow_resolution = s.shadow_resolution;
    set.shadow_quality = s.shadow_quality;
    set.ssao_enabled = s.ssao_enabled ? 1 : 0;
    set.light_volumes = s.light_volumes ? 1 : 0;
    set.foam_particles = s.foam_particles ? 1 : 0;
    set.ssao_level = s.ssao_level;
    // create_screen_targets divides by this value, so 0 and negative settings become 1, which
    // means full size.
    set.volume_divisor = std::max(s.volume_divisor, 1);
    set.volume_samples = 16;
    set.omni_volume_mip = s.omni_volume_mip;
}

// Takes sizes and switches from the set, so record_settings has to run first.
void create_screen_targets(c_render_target_set& set, vx_resource_manager& manager)
{
    const std::uint32_t w = set.width;
    const std::uint32_t h = set.height;
    set.hdr_a =
        make(manager, w, h, render_target_format_rgba16f, render_target_format_depth_stencil, "hdr_a");
    set.hdr_b =
        make(manager, w, h, render_target_format_rgba16f, render_target_format_depth_stencil, "hdr_b");
    set.history = make(manager, w, h, render_target_format_rgba16f, render_target_format_depth, "history");
    set.depth_chain = manager.create_target_mipmapped(
        render_target_side(w, "depth_chain"), render_target_side(h, "depth_chain"), vx_string(target_name));
    // Half of a side of 1 is 0 in whole numbers; make raises it to 1 again.
    set.ssao = make(manager, w / 2, h / 2, render_target_format_r8, render_target_format_depth, "ssao");
    set.ssao_blur =
        make(manager, w / 2, h / 2, render_target_format_r8, render_target_format_depth, "ssao_blur");
    set.gbuffer = manager.create_target_multiple(render_target_side(w, "gbuffer"),
                                                 render_target_side(h, "gbuffer"), vx_string(target_name));
    // The g-buffer is made without colour formats and gets its three attachments one at a time.
    set.gbuffer->add_attachment(render_target_format_rgba16f);
    set.gbuffer->add_attachment(render_target_format_rgba8);
    set.gbuffer->add_attachment(render_target_format_rg16f);
    // With ocean foam off, depth_copy is not assigned, and give_back later skips it if it is null.
    if (set.ocean_foam != 0)
        set.depth_copy =
            make(manager, w, h, render_target_format_r16f, render_target_format_depth_stencil, "depth_copy");
    const auto d = static_cast<std::uint32_t>(set.volume_divisor);
    set.volume =
        make(manager, w / d, h / d, render_target_format_rgba16f, render_target_format_depth, "volume");
    set.volume_blur =
        make(manager, w / d, h / d, render_target_format_rgba16f, render_target_format_depth, "volume_blur");
    // With bloom off both lists stay as they are. When they are empty, the bloom loop in
    // post-processing has nothing to run over.
    if (set.bloom == 0)
        return;
    for (std::uint32_t level = 0; level < render_bloom_level_count; ++level)
    {
        // Level 0 is half the view and each further level half of the last: a view 1280 wide gives
        // 640, 320, 160, 80 and 40. Shifts that reach 0 are raised to 1 by make.
        const std::uint32_t lw = (w / 2) >> level;
        const std::uint32_t lh = (h / 2) >> level;
        // Targets are appended, so the lists must be empty when creation starts. The two lists
        // grow together, which keeps level i and its blur partner at the same index.
        set.bloom_levels.push_back(
            make(manager, lw, lh, render_target_format_rgba16f, render_target_format_depth, "bloom"));
        set.bloom_blur.push_back(
            make(manager, lw, lh, render_target_format_rgba16f, render_target_format_depth, "bloom_blur"));
    }
}

// Takes the pointer by reference so that the set's own copy becomes null. A second release of the
// same set then hands nothing back twice.
template <typename T>
void give_back(vx_resource_manager& manager, T*& target)
{
    if (target != nullptr)
        manager.release(e_resource_store::targets, target);
    target = nullptr;
}

} // namespace

// 2 has no case of its own and takes the default, 1024, as do values outside 0 to 4.
std::uint32_t render_shadow_atlas_side(std::int32_t shadow_resolution)
{
    switch (shadow_resolution)
    {
    case 0:
    case 1:
        return 512;
    case 3:
        return 2048;
    case 4:
        return 4096;
    default:
        return 1024;
    }
}

// Lifts 0 to 1 and cuts anything above the limit, so 0 gives 1 and 20000 gives 16384.
std::uint32_t render_target_side(std::uint32_t side, const char* what)
{
    if (side > render_target_max_side)
    {
        std::printf("Renderer: the %s target's side %u is cut to %u\n", what, side, render_target_max_side);
        return render_target_max_side;
    }
    return std::max(side, 1u);
}

void render_targets_create(c_render_target_set& set, vx_resource_manager& manager,
                           const render_target_settings& settings)
{
    record_settings(set, settings);
    const std::uint32_t atlas = render_shadow_atlas_side(settings.shadow_resolution);
    set.shadow_atlas = make(manager, atlas, atlas, render_target_format_rgba8,
                            render_target_format_depth_compare, "shadow_atlas");
    // Each cascade gets a square of half the atlas side, so a 1024 atlas gives 512.
    set.cascade_sizes.fill(static_cast<std::int32_t>(atlas / 2));
    create_screen_targets(set, manager);
    set.rain_map = make(manager, render_rain_map_side, render_rain_map_side, render_target_format_none,
                        render_target_format_depth, "rain_map");
    set.water_height = make(manager, render_water_height_side, render_water_height_side,
                            render_target_format_r16f, render_target_format_depth, "water_height");
    set.water_surface = make(manager, set.width, set.height, render_target_format_r16f,
                             render_target_format_depth_stencil, "water_surface");
    set.heat_map = make(manager, render_heat_map_side, render_heat_map_side, render_target_format_rgba16f,
                        render_target_format_depth, "heat_map");
    set.heat_map_blur = make(manager, render_heat_map_side, render_heat_map_side,
                             render_target_format_rgba16f, render_target_format_depth, "heat_map_blur");
}

void render_targets_release(c_render_target_set& set, vx_resource_manager& manager)
{
    give_back(manager, set.shadow_atlas);
    give_back(manager, set.hdr_a);
    give_back(manager, set.hdr_b);
    give_back(manager, set.history);
    give_back(manager, set.depth_chain);
    give_back(manager, set.ssao);
    give_back(manager, set.ssao_blur);
    give_back(manager, set.gbuffer);
    give_back(manager, set.depth_copy);
    give_back(manager, set.volume);
    give_back(manager, set.volume_blur);
    // The loop variables are references to the stored pointers, so give_back nulls the list
    // entries themselves before the lists are destroyed.
    for (vx_resource_target*& target : set.bloom_levels)
        give_back(manager, target);
    for (vx_resource_target*& target : set.bloom_blur)
        give_back(manager, target);
    set.bloom_levels.destroy();
    set.bloom_blur.destroy();
    give_back(manager, set.rain_map);
    give_back(manager, set.water_height);
    give_back(manager, set.water_surface);
    give_back(manager, set.heat_map);
    give_back(manager, set.heat_map_blur);
}
