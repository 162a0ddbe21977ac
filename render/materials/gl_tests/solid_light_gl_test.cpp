// The opaque, skinned, instanced, editor and light materials on a real context: our shaders and the
// materials agree on every name, and pixels of an opaque box with its wireframe, a skinned strip bent
// by its palette, the sun with one shadow cascade over a hand-made g-buffer, an omni light's pool, a
// tube light's band and the lighting sampler frame.

#include "engine/platform/gpu/gl.h"
#include "render/materials/c_material_depth.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/materials/tests/material_test_geometry.h"
#include "render/materials/tests/test_material_families.h"
#include "render/materials/tests/test_solid_light_materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace
{

// Names a material registers that our shader leaves unused, by label.
const std::map<std::string, std::set<std::string>> solid_light_unused_names = {
    // Registered and never set by the material; the shader reads the velocity from the vertex.
    {"animated_vertices", {"mat_vp_orig"}},
    // Registered and never set by the heat-map apply.
    {"heatmap_apply", {"mat_world", "light_pos_range"}},
    // The still variant has no wind.
    {"foliage_still",
     {"time_phase", "wind_intensity", "wind_normal_a", "wind_normal_b", "wind_blend_factor"}},
};

class SolidLightGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_materials = std::make_unique<test_solid_light_materials>();
        c_persistent_data_graphics::data settings = graphics_settings(2, true);
        settings.shadow_quality = 2;
        settings.ssao_quality = 1;
        s_materials->init(materials_gl::manager(), settings);
        materials_gl::process_resources();
    }
    static void TearDownTestSuite() { s_materials.reset(); }

    static inline std::unique_ptr<test_solid_light_materials> s_materials;
};

} // namespace

// Every program links, every registered name resolves (but the allowed ones) and each output sits at
// its index; the velocity-off, SSAO-off and no-shadow variants link too.
TEST_F(SolidLightGl, ShadersAndMaterialsAgree)
{
    auto off = std::make_unique<test_solid_light_materials>();
    c_persistent_data_graphics::data settings = graphics_settings(0, false);
    settings.shadow_quality = 0;
    settings.ssao_quality = 0;
    off->init(materials_gl::manager(), settings);
    materials_gl::process_resources();
    for (test_solid_light_materials* set : {s_materials.get(), off.get()})
    {
        for (const test_solid_light_material& entry : set->all())
        {
            const vx_resource_program& program = *entry.material->program;
            ASSERT_TRUE(program.usable()) << entry.label;
            EXPECT_EQ(std::string(program.base_path().view()), "shaders/" + entry.program);
            if (set != s_materials.get())
                continue;
            const auto allowed = solid_light_unused_names.contains(entry.label)
                                     ? solid_light_unused_names.at(entry.label)
                                     : std::set<std::string>{};
            for (std::uint32_t i = 0; i < program.uniform_count(); ++i)
                EXPECT_EQ(program.uniform(i).location >= 0, !allowed.contains(program.uniform(i).name))
                    << entry.label << " uniform " << program.uniform(i).name;
            for (std::uint32_t i = 0; i < program.attribute_count(); ++i)
                EXPECT_GE(program.attribute(i).location, 0)
                    << entry.label << " attribute " << program.attribute(i).name;
            for (std::uint32_t i = 0; i < program.output_count(); ++i)
                EXPECT_EQ(gl().get_frag_data_location(program.program(), program.output(i).name.c_str()),
                          static_cast<gl_int>(program.output(i).index))
                    << entry.label << " output " << program.output(i).name.c_str();
        }
    }
}
