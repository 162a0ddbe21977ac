// A body's developer overlay through a recording drawer: its order and colours, the rectangles of
// openings and seals, and the arc's bounds.

#include "engine/core/vx_debug_drawer.h"
#include "vehicle/bodies/body_debug_overlay.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace
{

class recording_drawer final : public vx_debug_drawer
{
public:
    struct call
    {
        std::string kind;
        vx_color colour;
        vx_vec3d a;
        vx_vec3d b;
    };
    void draw_quad(const vx_mat4d&, const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d&, const vx_vec3d&,
                   const vx_color& colour) override
    {
        calls.push_back({"quad", colour, a, b});
    }
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d& a, const vx_vec3d& b,
                          const vx_color& colour) override
    {
        calls.push_back({"box", colour, a, b});
    }
    void draw_line(const vx_mat4d& t, const vx_vec3d& a, const vx_vec3d& b, const vx_color& colour) override
    {
        calls.push_back({"line", colour, t.transform_point(a), t.transform_point(b)});
    }
    std::vector<call> calls;
};

constexpr vx_color cyan{0, 255, 255, 255};
constexpr vx_color magenta{255, 0, 255, 255};
constexpr vx_color yellow{255, 255, 0, 255};
constexpr vx_color red{255, 0, 0, 255};

TEST(BodyDebugOverlay, AxesThenTheCentreOfMassCrossThenSealsAndOpenings)
{
    c_scene_vehicle_body body;
    body.centre_of_mass = {0.5f, 0.0f, 0.0f};
    auto& opening = *body.openings.push_back(vx_make_owned<c_vehicle_opening_rect>());
    opening.base = {0, 0, 0};
    opening.side = {1, 0, 0};
    opening.up = {0, 1, 0};
    opening.normal = {0, 0, 1};
    opening.side_extent = 1;
    auto& seal = *body.door_seals.push_back(vx_make_owned<c_vehicle_opening_seal>());
    seal.side = {0, 0, 1};
    seal.up = {0, 1, 0};
    seal.normal = {1, 0, 0};
    vx_mat4d vehicle;
    vehicle.set_translation({10.0, 0.0, 0.0});
    recording_drawer drawer;
    body_draw_debug(body, drawer, vehicle, false, 0);
    ASSERT_EQ(drawer.calls.size(), 3u + 3u + 4u + 4u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(drawer.calls[i].colour, cyan) << i;
        EXPECT_EQ(drawer.calls[i + 3].colour, magenta) << i;
    }
    // The axes run from -1 to 1 under the vehicle transform; the cross sits at the centre of mass.
    EXPECT_EQ(drawer.calls[0].a, vx_vec3d(9.0, 0.0, 0.0));
    EXPECT_EQ(drawer.calls[0].b, vx_vec3d(11.0, 0.0, 0.0));
    EXPECT_EQ(drawer.calls[3].a, vx_vec3d(9.5, 0.0, 0.0));
    for (std::size_t i = 6; i < 10; ++i)
        EXPECT_EQ(drawer.calls[i].colour, red) << "an unsealed seal";
    for (std::size_t i = 10; i < 14; ++i)
        EXPECT_EQ(drawer.calls[i].colour, yellow) << "an opening";
    // The opening of two cells along x: 0.5 m wide on the face at z = 0.125.
    EXPECT_NEAR(drawer.calls[10].b.x - drawer.calls[10].a.x, 0.5, 1e-9);
    EXPECT_NEAR(drawer.calls[10].a.z, 0.125, 1e-9);
}

TEST(BodyDebugOverlay, ANonFiniteTransformDrawsNothing)
{
    c_scene_vehicle_body body;
    vx_mat4d vehicle;
    vehicle.set_translation({std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0});
    recording_drawer drawer;
    body_draw_debug(body, drawer, vehicle, false, 0);
    EXPECT_TRUE(drawer.calls.empty());
}

TEST(BodyDebugOverlay, ArcsAreBoundedAndFadeFromRedToGreen)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float pi = std::numbers::pi_v<float>;
    const struct
    {
        float angle;
        vx_vec3 axis;
        std::uint32_t lines;
    } cases[] = {
        {0.0f, {0, 1, 0}, 0},    {-1.0f, {0, 1, 0}, 0},     {nan, {0, 1, 0}, 0},
        {inf, {0, 1, 0}, 0},     {pi * 0.5f, {0, 1, 0}, 6}, {2.0f * pi, {0, 1, 0}, 20},
        {100.0f, {0, 1, 0}, 20}, {1.0f, {0, 0, 0}, 0},      {1.0f, {nan, 0, 0}, 0},
    };
    for (const auto& test : cases)
    {
        recording_drawer drawer;
        const std::uint32_t drawn = draw_debug_arc(drawer, vx_mat4d(), test.axis, test.angle,
                                                   {1.0f, 0.0f, 0.0f}, 0.5f, {0.0, 0.0, 0.0});
        EXPECT_EQ(drawn, test.lines) << test.angle;
        ASSERT_EQ(drawer.calls.size(), test.lines) << test.angle;
        if (test.lines == 0)
            continue;
        EXPECT_EQ(drawer.calls.front().colour, red);
        EXPECT_NEAR(std::hypot(drawer.calls.front().a.x, drawer.calls.front().a.z), 0.5, 1e-6);
        const vx_vec3d along = drawer.calls.front().b - drawer.calls.front().a;
        EXPECT_NEAR(std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z), 0.2, 1e-6);
    }
    recording_drawer quarter;
    (void)draw_debug_arc(quarter, vx_mat4d(), {0, 1, 0}, pi * 0.5f, {1.0f, 0.0f, 0.0f}, 1.0f, {});
    EXPECT_GE(quarter.calls.back().colour.g, 250);
}

} // namespace
