/*
 * Runs the render-state wrappers of vx_platform_api and compares the GL calls they make with a
 * table of expected names and arguments. A gl_recorder that lives for one table row collects the
 * calls, so rows do not see each other's output. Blend factors are checked directly through
 * blend_factor_to_gl. With no recorder alive, gl() has to be the no-op table, and the wrappers
 * must run against it without a GL context.
 */
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/root/gl_state.h"
#include "engine/platform/root/vx_platform_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

struct expected_call
{
    std::string name;
    // Holds enums, booleans and floats alike as integers, so one vector comparison covers a whole
    // argument list.
    std::vector<std::int64_t> args;
};

struct state_case
{
    const char* what;
    std::function<void()> call;
    // Calls in the order they must be made; an empty list demands that the wrapper makes no GL
    // call at all.
    std::vector<expected_call> expected;
};

} // namespace

TEST(GlState, WrappersMakeTheGlCallsOfTheirKinds)
{
    using api = vx_platform_api;
    // Depth kinds 0 to 7 map to 0x0200 plus the kind, so 3 gives 0x0203, while 8, 9 and -1 give 0.
    // An unknown face drops the call instead. Polygon offsets are recorded in hundredths, so 1.5
    // appears as 150. The clear colour carries red in its lowest byte: 0x80FF4020 becomes 0x20,
    // 0x40, 0xFF, 0x80. Clearing first turns the colour and depth masks on, because glClear leaves
    // masked-off channels untouched.
    const state_case cases[] = {
        {"cull front", [] { api::set_cull_face(0); }, {{"glCullFace", {0x0404}}}},
        {"cull back", [] { api::set_cull_face(1); }, {{"glCullFace", {0x0405}}}},
        {"cull other face", [] { api::set_cull_face(2); }, {}},
        {"culling on", [] { api::set_culling(true); }, {{"glEnable", {0x0B44}}}},
        {"culling off", [] { api::set_culling(false); }, {{"glDisable", {0x0B44}}}},
        {"depth test without writes",
         [] { api::set_depth(true, false); },
         {{"glEnable", {0x0B71}}, {"glDepthMask", {0}}}},
        {"depth writes without test",
         [] { api::set_depth(false, true); },
         {{"glDisable", {0x0B71}}, {"glDepthMask", {1}}}},
        {"depth never", [] { api::set_depth_func(0); }, {{"glDepthFunc", {0x0200}}}},
        {"depth less-or-equal", [] { api::set_depth_func(3); }, {{"glDepthFunc", {0x0203}}}},
        {"depth always", [] { api::set_depth_func(7); }, {{"glDepthFunc", {0x0207}}}},
        {"depth kind 8", [] { api::set_depth_func(8); }, {{"glDepthFunc", {0}}}},
        {"depth kind 9", [] { api::set_depth_func(9); }, {{"glDepthFunc", {0}}}},
        {"depth kind -1", [] { api::set_depth_func(-1); }, {{"glDepthFunc", {0}}}},
        {"stencil test", [] { api::set_stencil_test(true); }, {{"glEnable", {0x0B90}}}},
        {"stencil equal", [] { api::set_stencil_func(2, 7); }, {{"glStencilFunc", {0x0202, 7, 255}}}},
        {"stencil ops front",
         [] { api::set_stencil_op(0, 3, 1, 3); },
         {{"glStencilOpSeparate", {0x0404, 0x1E00, 0x8507, 0x1E01}}}},
        {"stencil ops back",
         [] { api::set_stencil_op(1, 0, 2, 0); },
         {{"glStencilOpSeparate", {0x0405, 0x1E00, 0x8508, 0x1E00}}}},
        {"stencil op kind 4",
         [] { api::set_stencil_op(1, 0, 4, 0); },
         {{"glStencilOpSeparate", {0x0405, 0x1E00, 0, 0x1E00}}}},
        {"stencil ops other face", [] { api::set_stencil_op(2, 0, 1, 1); }, {}},
        {"depth clamp", [] { api::set_depth_clamp(true); }, {{"glEnable", {0x864F}}}},
        {"blend", [] { api::set_blend(false); }, {{"glDisable", {0x0BE2}}}},
        {"alpha blending", [] { api::set_blend_func(6, 8); }, {{"glBlendFunc", {0x0302, 0x0303}}}},
        {"offset fill", [] { api::set_polygon_offset_fill(true); }, {{"glEnable", {0x8037}}}},
        {"offset", [] { api::set_polygon_offset(1.5f, -2.0f); }, {{"glPolygonOffset", {150, -200}}}},
        {"clear",
         [] { clear_color_and_depth(0x80FF4020u); },
         {{"glColorMask", {1, 1, 1, 1}},
          {"glDepthMask", {1}},
          {"glClearColor", {0x20, 0x40, 0xFF, 0x80}},
          {"glClear", {0x4100}}}},
    };
    for (const state_case& c : cases)
    {
        gl_recorder recorder;
        c.call();
        // Stops the test on a count mismatch, since the loop below indexes the recorded calls by
        // the expected size.
        ASSERT_EQ(recorder.calls.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(recorder.calls[i].name, c.expected[i].name) << c.what;
            EXPECT_EQ(recorder.calls[i].args, c.expected[i].args) << c.what;
        }
    }
}

TEST(GlState, BlendFactorsByKind)
{
    // The GL values do not rise with the kind (3 gives 0x0306 but 4 gives 0x0301), so an offset
    // from a base would not do. Kinds outside 0 to 9 give 0, the same value as kind 0.
    const std::pair<std::int32_t, gl_enum> cases[] = {
        {0, 0},      {1, 1},      {2, 0x0300}, {3, 0x0306}, {4, 0x0301}, {5, 0x0307},
        {6, 0x0302}, {7, 0x0304}, {8, 0x0303}, {9, 0x0305}, {10, 0},     {-1, 0},
    };
    for (const auto& [kind, expected] : cases)
    {
        EXPECT_EQ(blend_factor_to_gl(kind), expected) << kind;
    }
}

TEST(GlState, HeadlessWrappersGoToTheNoOpTable)
{
    // Compares addresses, so it must be the very same table. The calls after it have no
    // expectations: they pass by returning.
    ASSERT_EQ(&gl(), &gl_no_op_table());
    vx_platform_api::set_culling(true);
    vx_platform_api::set_depth(true, true);
    vx_platform_api::set_stencil_func(3, 1);
    vx_platform_api::set_blend_func(6, 8);
    clear_color_and_depth(0xFFFFFFFFu);
}
