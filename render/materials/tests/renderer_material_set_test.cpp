/*
 * Checks that building and destroying the whole set of materials leaves the GL untouched. The
 * recorder is created before the set and outlives it, so a call made by the constructor, the
 * lookups or the destructor would land in its log, which must still be empty at the end. In
 * between, each material is fetched by index and must be a separate object with no program yet.
 */
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "render/materials/c_renderer_material_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

TEST(RendererMaterialSet, BuildsSeventyEightEmptyMaterialsWithoutAGlCall)
{
    gl_recorder recorder;
    auto set = std::make_unique<c_renderer_material_set>();
    std::set<const vx_material*> distinct;
    for (std::uint32_t i = 0; i < c_renderer_material_set::material_count; ++i)
    {
        const vx_material* material = set->material(i);
        ASSERT_NE(material, nullptr) << i;
        EXPECT_EQ(material->program, nullptr) << i;
        distinct.insert(material);
    }
    EXPECT_EQ(distinct.size(), 78u);
    EXPECT_EQ(set->material(78), nullptr);
    // The first and the last of the frame's order.
    EXPECT_NE(dynamic_cast<c_material_weather_particle*>(set->material(0)), nullptr);
    EXPECT_NE(dynamic_cast<c_material_depth_ocean*>(set->material(77)), nullptr);
    EXPECT_NE(dynamic_cast<c_material_basic_texture*>(set->material(67)), nullptr);

    EXPECT_EQ(set->view_targets.parameter_a, 2);
    EXPECT_EQ(set->view_targets.parameter_c, 16);
    EXPECT_EQ(set->second_view_targets.parameter_d, 1);
    EXPECT_EQ(set->quad_pos_uv.vertex_buffer, nullptr);
    EXPECT_EQ(set->screen_camera.left, -1.0f);
    EXPECT_EQ(set->screen_camera.top, 1.0f);
    EXPECT_EQ(set->count, 5);
    EXPECT_EQ(set->index, -1);
    EXPECT_EQ(set->factor, 1.0f);
    EXPECT_EQ(set->matrix, vx_mat4());
    EXPECT_EQ(set->material_white_noise.seed, 0u);
    for (const vx_string& text : set->material_tonemap.strings)
        EXPECT_TRUE(text.is_empty());
    // One record is left in the list so that the reset below destroys a set that owns something.
    set->byte_records.push_back(vx_make_owned<renderer_byte_record>());
    set.reset();
    EXPECT_TRUE(recorder.calls.empty());
}
