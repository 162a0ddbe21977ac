/*
 * Gathers in one object the materials, target sets, quads, screen camera and loose state that the
 * renderer works with. The materials are direct members and not heap objects, so they live exactly
 * as long as the set, and material() reaches them by number for code that treats them alike.
 * Ownership is mixed: the byte records belong to the set, while the target lists only point at
 * objects of the resource manager. Setup has to load the programs after construction and before a
 * material can draw.
 */
#pragma once
// c_renderer_material_set: the renderer's materials and companions, built empty with the client's
// application state: no program is loaded and no buffer or target made here (no GL call). The
// renderer's setup loads and makes them through the resource manager, which owns and releases what
// they reference. The dedicated server holds none.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "render/materials/c_material_additive.h"
#include "render/materials/c_material_additive_anim.h"
#include "render/materials/c_material_additive_clip.h"
#include "render/materials/c_material_additive_lava.h"
#include "render/materials/c_material_additive_monitor.h"
#include "render/materials/c_material_additive_textured.h"
#include "render/materials/c_material_basic_texture.h"
#include "render/materials/c_material_blur.h"
#include "render/materials/c_material_brightness_filter.h"
#include "render/materials/c_material_bubbles.h"
#include "render/materials/c_material_debug.h"
#include "render/materials/c_material_depth.h"
#include "render/materials/c_material_depth_anim.h"
#include "render/materials/c_material_depth_below_water.h"
#include "render/materials/c_material_depth_height.h"
#include "render/materials/c_material_depth_height_plane.h"
#include "render/materials/c_material_depth_instanced.h"
#include "render/materials/c_material_depth_ocean.h"
#include "render/materials/c_material_depth_particle.h"
#include "render/materials/c_material_downsample.h"
#include "render/materials/c_material_downsample_depth.h"
#include "render/materials/c_material_fire.h"
#include "render/materials/c_material_fish.h"
#include "render/materials/c_material_flare.h"
#include "render/materials/c_material_foam_particle.h"
#include "render/materials/c_material_foliage_instanced.h"
#include "render/materials/c_material_fxaa.h"
#include "render/materials/c_material_glass.h"
#include "render/materials/c_material_glass_anim.h"
#include "render/materials/c_material_glass_clip.h"
#include "render/materials/c_material_light.h"
#include "render/materials/c_material_light_flare.h"
#include "render/materials/c_material_light_heatmap_apply.h"
#include "render/materials/c_material_light_lava_heatmap.h"
#include "render/materials/c_material_light_omni.h"
#include "render/materials/c_material_light_omni_heatmap.h"
#include "render/materials/c_material_light_omni_volume.h"
#include "render/materials/c_material_light_spot.h"
#include "render/materials/c_material_light_spot_flare.h"
#include "render/materials/c_material_light_spot_volume.h"
#include "render/materials/c_material_light_spot_volume_composite.h"
#include "render/materials/c_material_light_tube.h"
#include "render/materials/c_material_motion_blur.h"
#include "render/materials/c_material_ocean_foam.h"
#include "render/materials/c_material_opaque.h"
#include "render/materials/c_material_opaque_anim.h"
#include "render/materials/c_material_opaque_animated_vertices.h"
#include "render/materials/c_material_opaque_clip.h"
#include "render/materials/c_material_opaque_damaged.h"
#include "render/materials/c_material_opaque_dither.h"
#include "render/materials/c_material_opaque_textured.h"
#include "render/materials/c_material_rain_splash.h"
#include "render/materials/c_material_shockwave.h"
#include "render/materials/c_material_sky.h"
#include "render/materials/c_material_smoke.h"
#include "render/materials/c_material_smoke_disolve.h"
#include "render/materials/c_material_ssao.h"
#include "render/materials/c_material_ssao_blur.h"
#include "render/materials/c_material_stars.h"
#include "render/materials/c_material_temporal_aa.h"
#include "render/materials/c_material_tonemap.h"
#include "render/materials/c_material_tornado.h"
#include "render/materials/c_material_underwater_plant.h"
#include "render/materials/c_material_volcanic_ash.h"
#include "render/materials/c_material_water.h"
#include "render/materials/c_material_weather_particle.h"
#include "render/materials/c_material_white_noise.h"
#include "render/materials/c_material_wind_particle.h"
#include "render/materials/render_target_set.h"

#include <cstdint>

// A block of bytes the renderer keeps for the life of the set.
struct renderer_byte_record
{
    // The block's storage belongs to the record and goes when the record is deleted.
    vx_array<std::uint8_t> bytes;
};

// The member order carries meaning twice: it is the numbering of material(), and the destructor
// takes down the lists, records and target sets in the reverse of it. A new material needs a
// member here, an entry at the same place in the table of material(), and a higher material_count.
class c_renderer_material_set
{
public:
    // Every member at its initial value; nothing is made on the GPU.
    c_renderer_material_set();
    // Frees the owned records and the lists; programs, textures, buffers and targets stay with the
    // resource manager.
    ~c_renderer_material_set();
    // The set owns records and destroys its containers by hand, so a copy must not come to share
    // them. Declaring the copy operations deleted also leaves the class without implicit moves, so
    // a set stays at its address and the pointers from material() remain valid for its lifetime.
    c_renderer_material_set(const c_renderer_material_set&) = delete;
    c_renderer_material_set& operator=(const c_renderer_material_set&) = delete;

    // The 78 materials in the order the frame uses them.
    c_material_weather_particle material_weather_particle;
    c_material_rain_splash material_rain_splash;
    // First of two plain depth materials. The second group of depth materials stands at the end of
    // the list, at indices 74 to 77, so the two groups are not adjacent in a walk.
    c_material_depth material_depth_1;
    c_material_depth_particle material_depth_particle;
    c_material_depth_below_water material_depth_below_water;
    c_material_depth_height material_depth_height;
    c_material_depth_height_plane material_depth_height_plane;
    c_material_depth_anim material_depth_anim_1;
    c_material_depth_ocean material_depth_ocean_1;
    c_material_depth_instanced material_depth_instanced_1;
    // Index 10 in material(). Inserting a member above it shifts the index of every material that
    // follows.
    c_material_water material_water;
    c_material_smoke material_smoke;
    c_material_smoke_disolve material_smoke_disolve;
    c_material_bubbles material_bubbles;
    c_material_fire material_fire;
    c_material_flare material_flare;
    // The two instanced foliage materials share a class but are separate objects, each with its
    // own members, so setting up one does not set up the other.
    c_material_foliage_instanced material_foliage_instanced_1;
    c_material_foliage_instanced material_foliage_instanced_2;
    c_material_fish material_fish_1;
    c_material_fish material_fish_2;
    c_material_opaque material_opaque;
    c_material_opaque_damaged material_opaque_damaged;
    c_material_opaque_dither material_opaque_dither;
    c_material_opaque_clip material_opaque_clip;
    c_material_opaque_anim material_opaque_anim;
    c_material_glass_anim material_glass_anim;
    c_material_additive_anim material_additive_anim;
    c_material_opaque_animated_vertices material_opaque_animated_vertices;
    c_material_opaque_textured material_opaque_textured;
    c_material_additive material_additive;
    c_material_additive_clip material_additive_clip;
    c_material_additive_textured material_additive_textured;
    c_material_additive_monitor material_additive_monitor;
    c_material_additive_lava material_additive_lava;
    c_material_foam_particle material_foam_particle;
    c_material_ocean_foam material_ocean_foam;
    c_material_glass material_glass;
    c_material_glass_clip material_glass_clip;
    c_material_brightness_filter material_brightness_filter;
    // Four objects of one class at indices 39 to 42; each has to be initialised by itself.
    c_material_blur material_blur_1;
    c_material_blur material_blur_2;
    c_material_blur material_blur_3;
    c_material_blur material_blur_4;
    // Holds strings that the set's destructor clears explicitly.
    c_material_tonemap material_tonemap;
    // Holds kernel arrays that the set's destructor destroys explicitly, after the target sets.
    c_material_ssao material_ssao;
    c_material_ssao_blur material_ssao_blur_1;
    c_material_ssao_blur material_ssao_blur_2;
    c_material_fxaa material_fxaa;
    c_material_temporal_aa material_temporal_aa;
    c_material_motion_blur material_motion_blur;
    c_material_light material_light;
    c_material_light_heatmap_apply material_light_heatmap_apply;
    c_material_light_omni material_light_omni;
    c_material_light_omni_volume material_light_omni_volume;
    c_material_light_omni_heatmap material_light_omni_heatmap;
    c_material_light_lava_heatmap material_light_lava_heatmap;
    c_material_light_tube material_light_tube;
    c_material_light_spot material_light_spot;
    c_material_light_spot_volume material_light_spot_volume;
    c_material_light_spot_volume_composite material_light_spot_volume_composite;
    c_material_light_spot_flare material_light_spot_flare;
    c_material_light_flare material_light_flare;
    c_material_downsample material_downsample;
    c_material_downsample_depth material_downsample_depth;
    c_material_debug material_debug;
    c_material_sky material_sky;
    c_material_wind_particle material_wind_particle;
    c_material_basic_texture material_basic_texture;
    c_material_underwater_plant material_underwater_plant;
    c_material_stars material_stars;
    c_material_white_noise material_white_noise;
    c_material_shockwave material_shockwave;
    c_material_tornado material_tornado;
    c_material_volcanic_ash material_volcanic_ash;
    // Start of the second depth group: plain, animated, instanced and ocean. It has no counterpart
    // for the particle, below-water and height depth materials, which exist once.
    c_material_depth material_depth_2;
    c_material_depth_anim material_depth_anim_2;
    c_material_depth_instanced material_depth_instanced_2;
    c_material_depth_ocean material_depth_ocean_2;

    // Two separate target sets of the same type. The destructor empties the second before the
    // first, and in each the targets before the target groups.
    render_target_set view_targets;
    render_target_set second_view_targets;

    // Quads in three vertex formats, the coloured one with normals twice. The vertex format is
    // part of the type, so a quad has to be drawn with a material whose attributes fit its layout.
    vx_drawable_geometry_quad<vx_vf_pos_clr_normal> quad_pos_clr_normal;
    vx_drawable_geometry_quad<vx_vf_pos_uv> quad_pos_uv;
    vx_drawable_geometry_quad<vx_vf_pos_uv_clr> quad_pos_uv_clr;
    vx_drawable_geometry_quad<vx_vf_pos_clr_normal> quad_pos_clr_normal_2;

    // The constructor gives it extents of -1 to 1 on both axes, for drawing over the full screen.
    vx_camera_orthographic screen_camera;

    // Renderer state, its meaning the frame pipeline's.
    vx_mat4 matrix;
    std::int32_t count = 5;
    bool flag = false;
    // The ring owns its records through vx_owned_ptr, so a plain pointer taken from it is valid
    // only while the record stays in the ring.
    vx_ring_array<vx_owned_ptr<renderer_byte_record>> byte_records;
    vx_vec3 vector{0.0f, 0.0f, 0.0f};
    float factor = 1.0f;
    vx_mat4 second_matrix;
    bool second_flag = false;
    // Three lists of borrowed pointers. The targets belong to the resource manager, so an entry
    // must not be deleted through a list, nor used once its target has been released.
    vx_ring_array<vx_resource_target*> lists[3];
    // Starts at -1, which is no valid array position, so it has to be set or tested before it is
    // used as a subscript.
    std::int32_t index = -1;

    // Materials in declaration order, for walks over all of them.
    [[nodiscard]] vx_material* material(std::uint32_t i);
    // Valid indices run from 0 to 77. The same constant sizes the table in material() and bounds
    // its check, so a walk should use it and not a number of its own.
    static constexpr std::uint32_t material_count = 78;
};
