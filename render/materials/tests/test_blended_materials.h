#pragma once
// Every material of the blended, environment-effect, map and editor families, initialised together
// for the tests, each listed under a label with its program's name.

#include "render/materials/c_material_additive.h"
#include "render/materials/c_material_additive_clip.h"
#include "render/materials/c_material_additive_lava.h"
#include "render/materials/c_material_additive_monitor.h"
#include "render/materials/c_material_additive_textured.h"
#include "render/materials/c_material_editor.h"
#include "render/materials/c_material_glass.h"
#include "render/materials/c_material_glass_clip.h"
#include "render/materials/c_material_map_environment.h"
#include "render/materials/c_material_microprocessor_editor.h"
#include "render/materials/c_material_shockwave.h"
#include "render/materials/c_material_stars.h"
#include "render/materials/c_material_tornado.h"
#include "render/materials/c_material_underwater_plant.h"
#include "render/materials/c_material_volcanic_ash.h"
#include "render/materials/c_material_white_noise.h"
#include "render/materials/c_material_wind_particle.h"

#include <string>
#include <vector>

struct test_blended_material
{
    std::string label;
    std::string program;
    vx_material* material;
};

struct test_blended_materials
{
    c_material_additive additive;
    c_material_additive_clip additive_clip;
    c_material_additive_textured additive_textured;
    c_material_additive_monitor monitor;
    c_material_additive_lava lava;
    c_material_glass glass;
    c_material_glass_clip glass_clip;
    c_material_stars stars;
    c_material_shockwave shockwave;
    c_material_wind_particle wind;
    c_material_tornado tornado;
    c_material_volcanic_ash ash;
    c_material_underwater_plant plant;
    c_material_white_noise white_noise;
    c_material_map_environment map_environment;
    c_material_editor editor;
    c_material_microprocessor_editor microprocessor_editor;

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings)
    {
        additive.init(manager);
        additive_clip.init(manager);
        additive_textured.init(manager);
        monitor.init(manager);
        lava.init(manager);
        glass.init(manager);
        glass_clip.init(manager);
        stars.init(manager);
        shockwave.init(manager);
        wind.init(manager);
        tornado.init(manager);
        ash.init(manager);
        plant.init(manager, settings);
        white_noise.init(manager);
        map_environment.init(manager);
        editor.init(manager);
        microprocessor_editor.init(manager);
    }

    [[nodiscard]] std::vector<test_blended_material> all()
    {
        return {{"additive", "additive", &additive},
                {"additive_clip", "additive", &additive_clip},
                {"additive_textured", "additive_textured", &additive_textured},
                {"monitor", "additive_monitor", &monitor},
                {"lava", "additive_lava", &lava},
                {"glass", "glass", &glass},
                {"glass_clip", "glass", &glass_clip},
                {"stars", "stars", &stars},
                {"shockwave", "shockwave", &shockwave},
                {"wind", "wind_particle", &wind},
                {"tornado", "tornado", &tornado},
                {"ash", "volcanic_ash", &ash},
                {"plant", "underwater_plant", &plant},
                {"white_noise", "white_noise", &white_noise},
                {"map_environment", "map_environment", &map_environment},
                {"editor", "editor", &editor},
                {"microprocessor_editor", "microprocessor_editor", &microprocessor_editor}};
    }
};
