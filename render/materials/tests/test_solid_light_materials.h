/*
 * Holds 23 materials as plain members and hands them out as rows a test can loop over without
 * knowing their concrete types. init() takes the resource manager and the graphics settings and
 * passes the settings on to the twelve materials whose init asks for them. all() then pairs a
 * pointer to each member with the program name expected for it. Members, init() calls and rows
 * keep one order, which makes a forgotten entry easy to spot. The rows borrow from the struct and
 * must not outlive it.
 */
#pragma once
// Every material of the opaque, skinned, instanced, editor and light families, initialised together
// for the tests, each listed under a label with its program's name.

#include "render/materials/c_material_additive_anim.h"
#include "render/materials/c_material_basic_texture.h"
#include "render/materials/c_material_fish.h"
#include "render/materials/c_material_foliage_instanced.h"
#include "render/materials/c_material_glass_anim.h"
#include "render/materials/c_material_light.h"
#include "render/materials/c_material_light_heatmap_apply.h"
#include "render/materials/c_material_light_lava_heatmap.h"
#include "render/materials/c_material_light_omni.h"
#include "render/materials/c_material_light_omni_heatmap.h"
#include "render/materials/c_material_light_omni_volume.h"
#include "render/materials/c_material_light_tube.h"
#include "render/materials/c_material_opaque.h"
#include "render/materials/c_material_opaque_anim.h"
#include "render/materials/c_material_opaque_animated_vertices.h"
#include "render/materials/c_material_opaque_clip.h"
#include "render/materials/c_material_opaque_damaged.h"
#include "render/materials/c_material_opaque_dither.h"
#include "render/materials/c_material_opaque_solid_color.h"
#include "render/materials/c_material_opaque_textured.h"
#include "render/materials/c_material_selection_widget.h"

#include <string>
#include <vector>

struct test_solid_light_material
{
    std::string label;
    // Not unique: the 23 rows carry 19 different names, because opaque serves three rows and fish
    // and foliage_instanced serve two each. Look a row up by its label when one particular
    // material is meant.
    std::string program;
    // Borrowed from the struct whose all() made the row; deleting through it would free a member
    // object.
    vx_material* material;
};

struct test_solid_light_materials
{
    c_material_opaque opaque;
    c_material_opaque_dither opaque_dither;
    c_material_opaque_clip opaque_clip;
    c_material_opaque_damaged opaque_damaged;
    c_material_fish fish;
    c_material_fish fish_additive;
    c_material_foliage_instanced foliage;
    c_material_foliage_instanced foliage_still;
    c_material_opaque_anim opaque_anim;
    c_material_opaque_animated_vertices animated_vertices;
    c_material_opaque_textured opaque_textured;
    c_material_glass_anim glass_anim;
    c_material_additive_anim additive_anim;
    c_material_basic_texture basic_texture;
    c_material_selection_widget selection_widget;
    c_material_opaque_solid_color solid_color;
    c_material_light light;
    c_material_light_heatmap_apply heatmap_apply;
    c_material_light_omni omni;
    c_material_light_omni_volume omni_volume;
    c_material_light_omni_heatmap omni_heatmap;
    c_material_light_lava_heatmap lava_heatmap;
    c_material_light_tube tube;

    // The settings are taken by reference and handed to the materials unchanged, so one call tests
    // one combination of settings. Covering another combination takes another struct with its own
    // init().
    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings)
    {
        opaque.init(manager, settings);
        opaque_dither.init(manager, settings);
        opaque_clip.init(manager, settings);
        opaque_damaged.init(manager, settings);
        // The last flag separates two materials that run the same program: false for the plain
        // fish, true for the additive one.
        fish.init(manager, settings, false);
        fish_additive.init(manager, settings, true);
        // Here the flag is true for the still variant, so the member without a suffix is the one
        // initialised with false.
        foliage.init(manager, settings, false);
        foliage_still.init(manager, settings, true);
        opaque_anim.init(manager, settings);
        animated_vertices.init(manager, settings);
        opaque_textured.init(manager, settings);
        // From here on the calls take the manager alone, with light as the one exception; these
        // materials have no settings to vary.
        glass_anim.init(manager);
        additive_anim.init(manager);
        basic_texture.init(manager);
        selection_widget.init(manager);
        solid_color.init(manager);
        light.init(manager, settings);
        heatmap_apply.init(manager);
        omni.init(manager);
        omni_volume.init(manager);
        omni_heatmap.init(manager);
        lava_heatmap.init(manager);
        tube.init(manager);
    }

    [[nodiscard]] std::vector<test_solid_light_material> all()
    {
        // The labels repeat the member names, while the program names often differ from them:
        // solid_color expects opaque_solid_color, and tube expects light_tube. A new material
        // needs its member, its init() call and a row here, otherwise tests that loop over the
        // list pass it by.
        return {{"opaque", "opaque", &opaque},
                {"opaque_dither", "opaque", &opaque_dither},
                {"opaque_clip", "opaque", &opaque_clip},
                {"opaque_damaged", "opaque_damaged", &opaque_damaged},
                {"fish", "fish", &fish},
                {"fish_additive", "fish", &fish_additive},
                {"foliage", "foliage_instanced", &foliage},
                {"foliage_still", "foliage_instanced", &foliage_still},
                {"opaque_anim", "opaque_anim", &opaque_anim},
                {"animated_vertices", "opaque_animated_vertices", &animated_vertices},
                {"opaque_textured", "opaque_textured", &opaque_textured},
                {"glass_anim", "glass_anim", &glass_anim},
                {"additive_anim", "additive_anim", &additive_anim},
                {"basic_texture", "basic_texture", &basic_texture},
                {"selection_widget", "selection_widget", &selection_widget},
                {"solid_color", "opaque_solid_color", &solid_color},
                {"light", "light", &light},
                {"heatmap_apply", "light_heatmap_apply", &heatmap_apply},
                {"omni", "light_omni", &omni},
                {"omni_volume", "light_omni_volume", &omni_volume},
                {"omni_heatmap", "light_omni_heatmap", &omni_heatmap},
                {"lava_heatmap", "light_lava_heatmap", &lava_heatmap},
                {"tube", "light_tube", &tube}};
    }
};
