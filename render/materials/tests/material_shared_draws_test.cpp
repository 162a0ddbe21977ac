// The shared draw procedures on the recording GL table: buffers, attribute pointers, the draw and the
// unbinding order of the screen quad, the light mesh and the 28-byte mesh range; empty inputs make no
// GL call.

#include "engine/platform/gpu/tests/gl_recorder.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/tests/material_test_geometry.h"

#include <gtest/gtest.h>

namespace
{

using args = std::vector<std::int64_t>;

// Checks the shared draw procedures by running each one against a recorder and comparing the
// logged GL calls with exact argument lists. The fixture supplies stand-alone program bindings at
// locations 3, 5 and 6, so no shader program is needed and each pointer call can be traced to its
// handle. Geometry goes through the resource manager first, and the log is cleared before the
// draw, so uploads stay out of the comparison. Members are destroyed in reverse order, so the
// manager goes while the recorder still exists.
class SharedDraws : public ::testing::Test
{
protected:
    gl_recorder recorder;
    vx_fair_mutex lock;
    vx_resource_manager manager;
    vx_program_binding position{"vertex_position_in", 3};
    vx_program_binding second{"second", 5};
    vx_program_binding third{"third", 6};
};

} // namespace

TEST_F(SharedDraws, ScreenQuadPointsTwentyByteVerticesAndUnbindsIndicesFirst)
{
    // A quad whose buffers were never created must leave the log empty even though both handles
    // are valid.
    vx_drawable_geometry_quad<vx_vf_pos_uv> quad;
    recorder.calls.clear();
    material_draw_screen_quad(quad, &position, &second);
    EXPECT_TRUE(recorder.calls.empty());

    quad.create_buffers(manager);
    manager.load_pending(lock);
    recorder.calls.clear();
    material_draw_screen_quad(quad, &position, &second);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glBindBuffer", "glBindBuffer",
                                                          "glVertexAttribPointer", "glVertexAttribPointer",
                                                          "glDrawElements", "glBindBuffer", "glBindBuffer"}));
    const auto pointers = recorder.only("glVertexAttribPointer");
    // The arguments are location, component count, type, normalised flag, stride and byte offset.
    // Three position floats fill bytes 0 to 11, so the two coordinate floats start at 12 and end
    // the 20-byte vertex.
    EXPECT_EQ(pointers[0].args, (args{3, 3, gl_const::float_type, 0, 20, 0}));
    EXPECT_EQ(pointers[1].args, (args{5, 2, gl_const::float_type, 0, 20, 12}));
    EXPECT_EQ(recorder.only("glDrawElements")[0].args,
              (args{gl_const::triangles, 6, gl_const::unsigned_short, 0}));
    // Binds 0 and 1 attach the buffers before the draw; 2 and 3 detach them by binding 0. The
    // light mesh detaches in the opposite order.
    const auto binds = recorder.only("glBindBuffer");
    EXPECT_EQ(binds[2].args, (args{gl_const::element_array_buffer, 0}));
    EXPECT_EQ(binds[3].args, (args{gl_const::array_buffer, 0}));
    quad.release_buffers(manager);
}

TEST_F(SharedDraws, LightMeshDrawsWholeMeshPositionOnlyAndUnbindsVerticesFirst)
{
    // Two quads give 8 vertices and 12 indices, which is the count the whole-mesh draw must send.
    vx_resource_geometry* mesh =
        make_test_geometry<28>(manager, lock, {test_rectangle(0, 0, 1, 1, 0), test_rectangle(1, 0, 2, 1, 0)});
    vx_resource_geometry* empty = manager.create_geometry();
    recorder.calls.clear();
    material_draw_light_mesh(*empty, &position);
    EXPECT_TRUE(recorder.calls.empty());
    material_draw_light_mesh(*mesh, &position);
    const auto pointers = recorder.only("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_EQ(pointers[0].args, (args{3, 3, gl_const::float_type, 0, 28, 0}));
    EXPECT_EQ(recorder.only("glDrawElements")[0].args,
              (args{gl_const::triangles, 12, gl_const::unsigned_short, 0}));
    const auto binds = recorder.only("glBindBuffer");
    ASSERT_EQ(binds.size(), 4u);
    EXPECT_EQ(binds[2].args, (args{gl_const::array_buffer, 0}));
    EXPECT_EQ(binds[3].args, (args{gl_const::element_array_buffer, 0}));
}

TEST_F(SharedDraws, OpaqueRangePointsThreeFieldsAndSkipsNullHandles)
{
    vx_resource_geometry* mesh =
        make_test_geometry<28>(manager, lock, {test_rectangle(0, 0, 1, 1, 0), test_rectangle(1, 0, 2, 1, 0)});
    recorder.calls.clear();
    // Start 6 with count 0 draws the rest of the mesh: 12 - 6 = 6 indices. The offset is in bytes,
    // so 6 two-byte indices give 12.
    material_draw_pos_clr_normal(*mesh, 6, 0, &position, &second, &third);
    const auto pointers = recorder.only("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 3u);
    // The colour is four bytes at 12, normalised to 0..1; the normal's three floats start at 16
    // and end the 28-byte vertex.
    EXPECT_EQ(pointers[1].args, (args{5, 4, gl_const::unsigned_byte, 1, 28, 12}));
    EXPECT_EQ(pointers[2].args, (args{6, 3, gl_const::float_type, 0, 28, 16}));
    EXPECT_EQ(recorder.only("glDrawElements")[0].args,
              (args{gl_const::triangles, 6, gl_const::unsigned_short, 12}));
    recorder.calls.clear();
    material_draw_pos_clr_normal(*mesh, 0, 3, &position, nullptr, nullptr);
    EXPECT_EQ(recorder.count("glVertexAttribPointer"), 1u);
    EXPECT_EQ(recorder.only("glDrawElements")[0].args[1], 3);
}
