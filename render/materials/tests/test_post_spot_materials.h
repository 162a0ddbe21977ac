/*
 * Gives a test one object that holds twenty materials and presents them as a uniform list. init()
 * has to run first, with the test's resource manager; all() then returns rows that pair a
 * base-class pointer with the program name expected for it. The members, the calls in init() and
 * the rows of all() follow the same order, so a material left out of one of them shows when the
 * three are read side by side. The rows point into the struct, which has to outlive them.
 */
#pragma once
// Every post-processing, spot light, light volume and flare material, initialised together for the
// tests, each listed under a label with its program's name.

#include "render/materials/c_material_blur.h"
#include "render/materials/c_material_brightness_filter.h"
#include "render/materials/c_material_debug.h"
#include "render/materials/c_material_downsample.h"
#include "render/materials/c_material_downsample_depth.h"
#include "render/materials/c_material_fxaa.h"
#include "render/materials/c_material_light_flare.h"
#include "render/materials/c_material_light_spot.h"
#include "render/materials/c_material_light_spot_flare.h"
#include "render/materials/c_material_light_spot_volume.h"
#include "render/materials/c_material_light_spot_volume_composite.h"
#include "render/materials/c_material_motion_blur.h"
#include "render/materials/c_material_ssao.h"
#include "render/materials/c_material_ssao_blur.h"
#include "render/materials/c_material_temporal_aa.h"
#include "render/materials/c_material_tonemap.h"

#include <string>
#include <vector>

struct test_post_spot_material
{
    std::string label;
    // Repeats where materials share a program: gaussian_blur stands in four rows and ssao_blur in
    // two, so the 20 rows carry 16 different names. The label is what tells such rows apart.
    std::string program;
    // Not owned. Points at a member of the struct that built the row, so it dangles once that
    // struct is gone.
    vx_material* material;
};

struct test_post_spot_materials
{
    c_material_brightness_filter brightness_filter;
    c_material_blur blur_h;
    c_material_blur blur_v;
    c_material_blur blur_depth_h;
    c_material_blur blur_depth_v;
    c_material_tonemap tonemap;
    c_material_ssao ssao;
    c_material_ssao_blur ssao_blur_h;
    c_material_ssao_blur ssao_blur_v;
    c_material_fxaa fxaa;
    c_material_temporal_aa temporal_aa;
    c_material_motion_blur motion_blur;
    c_material_light_spot spot;
    c_material_light_spot_volume spot_volume;
    c_material_light_spot_volume_composite spot_volume_composite;
    c_material_light_spot_flare spot_flare;
    c_material_light_flare light_flare;
    c_material_downsample downsample;
    c_material_downsample_depth downsample_depth;
    c_material_debug debug;

    // In the renderer set-up's order.
    void init(vx_resource_manager& manager)
    {
        brightness_filter.init(manager);
        // The first flag is true for the _h member of a pair and false for the _v one; the second
        // is true for the depth pair. The four calls cover each combination of the two flags once.
        blur_h.init(manager, true, false);
        blur_v.init(manager, false, false);
        blur_depth_h.init(manager, true, true);
        blur_depth_v.init(manager, false, true);
        tonemap.init(manager);
        ssao.init(manager);
        ssao_blur_h.init(manager, true);
        ssao_blur_v.init(manager, false);
        fxaa.init(manager);
        temporal_aa.init(manager);
        motion_blur.init(manager);
        spot.init(manager);
        spot_volume.init(manager);
        spot_volume_composite.init(manager);
        spot_flare.init(manager);
        light_flare.init(manager);
        downsample.init(manager);
        downsample_depth.init(manager);
        debug.init(manager);
    }

    [[nodiscard]] std::vector<test_post_spot_material> all()
    {
        // The strings are built anew on each call, while the addresses stay the same for the life
        // of the struct. A new material needs a row here as well as its member and its init()
        // call.
        return {{"brightness_filter", "bloom_filter", &brightness_filter},
                {"blur_h", "gaussian_blur", &blur_h},
                {"blur_v", "gaussian_blur", &blur_v},
                {"blur_depth_h", "gaussian_blur", &blur_depth_h},
                {"blur_depth_v", "gaussian_blur", &blur_depth_v},
                {"tonemap", "tonemap", &tonemap},
                {"ssao", "ssao", &ssao},
                {"ssao_blur_h", "ssao_blur", &ssao_blur_h},
                {"ssao_blur_v", "ssao_blur", &ssao_blur_v},
                {"fxaa", "fxaa", &fxaa},
                {"temporal_aa", "temporal_aa", &temporal_aa},
                {"motion_blur", "motion_blur", &motion_blur},
                {"spot", "light_spot", &spot},
                {"spot_volume", "light_spot_volume", &spot_volume},
                {"spot_volume_composite", "light_spot_volume_composite", &spot_volume_composite},
                {"spot_flare", "light_spot_flare", &spot_flare},
                {"light_flare", "light_flare", &light_flare},
                {"downsample", "downsample", &downsample},
                {"downsample_depth", "downsample_depth", &downsample_depth},
                {"debug", "debug", &debug}};
    }
};
