#pragma once
// Every material of the depth, sea, sky and particle families, initialised together for the tests,
// with each listed under its program's name.

#include "render/materials/c_material_bubbles.h"
#include "render/materials/c_material_depth.h"
#include "render/materials/c_material_depth_anim.h"
#include "render/materials/c_material_depth_below_water.h"
#include "render/materials/c_material_depth_height.h"
#include "render/materials/c_material_depth_height_plane.h"
#include "render/materials/c_material_depth_instanced.h"
#include "render/materials/c_material_depth_ocean.h"
#include "render/materials/c_material_depth_particle.h"
#include "render/materials/c_material_fire.h"
#include "render/materials/c_material_flare.h"
#include "render/materials/c_material_foam_particle.h"
#include "render/materials/c_material_ocean_foam.h"
#include "render/materials/c_material_rain_splash.h"
#include "render/materials/c_material_sky.h"
#include "render/materials/c_material_smoke.h"
#include "render/materials/c_material_smoke_disolve.h"
#include "render/materials/c_material_water.h"
#include "render/materials/c_material_weather_particle.h"

#include <string>
#include <utility>
#include <vector>

inline c_persistent_data_graphics::data graphics_settings(std::int32_t antialiasing, bool motion_blur,
                                                          bool reflections = false)
{
    c_persistent_data_graphics::data settings;
    settings.antialiasing_mode = antialiasing;
    settings.graphics_flags = (motion_blur ? c_persistent_data_graphics::data::flag_motion_blur : 0u) |
                              (reflections ? c_persistent_data_graphics::data::flag_ocean_reflections : 0u);
    return settings;
}

struct test_material_families
{
    c_material_depth depth;
    c_material_depth depth_cheap;
    c_material_depth_anim depth_anim;
    c_material_depth_anim depth_anim_cheap;
    c_material_depth_instanced depth_instanced;
    c_material_depth_instanced depth_instanced_cheap;
    c_material_depth_ocean depth_ocean;
    c_material_depth_ocean depth_ocean_cheap;
    c_material_depth_particle depth_particle;
    c_material_depth_below_water depth_below_water;
    c_material_depth_height depth_height;
    c_material_depth_height_plane depth_height_plane;
    c_material_water water;
    c_material_ocean_foam ocean_foam;
    c_material_foam_particle foam_particle;
    c_material_sky sky;
    c_material_weather_particle weather_particle;
    c_material_rain_splash rain_splash;
    c_material_bubbles bubbles;
    c_material_smoke smoke;
    c_material_smoke_disolve smoke_disolve;
    c_material_fire fire;
    c_material_flare flare;

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings)
    {
        depth.init(manager, true);
        depth_cheap.init(manager, false);
        depth_anim.init(manager, true);
        depth_anim_cheap.init(manager, false);
        depth_instanced.init(manager, true);
        depth_instanced_cheap.init(manager, false);
        depth_ocean.init(manager, true);
        depth_ocean_cheap.init(manager, false);
        depth_particle.init(manager);
        depth_below_water.init(manager);
        depth_height.init(manager);
        depth_height_plane.init(manager);
        water.init(manager, settings);
        ocean_foam.init(manager, settings);
        foam_particle.init(manager, settings);
        sky.init(manager, settings);
        weather_particle.init(manager, settings);
        rain_splash.init(manager, settings);
        bubbles.init(manager, settings);
        smoke.init(manager, settings);
        smoke_disolve.init(manager, settings);
        fire.init(manager, settings);
        flare.init(manager, settings);
    }

    // (program name, material), 23 programs.
    std::vector<std::pair<std::string, vx_material*>> all()
    {
        return {{"depth", &depth},
                {"depth_cheap", &depth_cheap},
                {"depth_anim", &depth_anim},
                {"depth_anim_cheap", &depth_anim_cheap},
                {"depth_instanced", &depth_instanced},
                {"depth_instanced_cheap", &depth_instanced_cheap},
                {"depth_ocean", &depth_ocean},
                {"depth_ocean_cheap", &depth_ocean_cheap},
                {"depth_particle", &depth_particle},
                {"depth_below_water", &depth_below_water},
                {"depth_height", &depth_height},
                {"depth_height_plane", &depth_height_plane},
                {"ocean", &water},
                {"ocean_foam", &ocean_foam},
                {"foam_particle", &foam_particle},
                {"sky", &sky},
                {"weather_particle", &weather_particle},
                {"rain_splash", &rain_splash},
                {"bubbles", &bubbles},
                {"smoke_flare", &smoke},
                {"smoke_flare_disolve", &smoke_disolve},
                {"fire", &fire},
                {"flare", &flare}};
    }
};
