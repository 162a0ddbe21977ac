// The scene's developer layers through a drawer that records what it is asked to draw.

#include "engine/core/vx_debug_drawer.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>

namespace
{

class recording_drawer final : public vx_debug_drawer
{
public:
    void draw_quad(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&,
                   const vx_color& colour) override
    {
        ++counts[{"quad", key(colour)}];
    }
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color& colour) override
    {
        ++counts[{"box", key(colour)}];
    }
    void draw_line(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color& colour) override
    {
        ++counts[{"line", key(colour)}];
    }
    void draw_sphere(const vx_mat4d&, float, std::uint32_t rings, std::uint32_t segments,
                     const vx_color& colour) override
    {
        ++counts[{"sphere", key(colour)}];
        last_rings = rings;
        last_segments = segments;
    }
    static std::uint32_t key(const vx_color& c)
    {
        return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
               static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
    }
    [[nodiscard]] int total() const
    {
        int sum = 0;
        for (const auto& [what, count] : counts)
            sum += count;
        return sum;
    }
    std::map<std::pair<std::string, std::uint32_t>, int> counts;
    std::uint32_t last_rings = 0;
    std::uint32_t last_segments = 0;
};

constexpr std::uint32_t record_colour = 0xffc080ffu;

class SceneDebugDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vx_mat4d at;
        at.set_translation({5.0, 0.0, 5.0});
        (void)scene.objects.create_object_record(at, dynamic_object_type_crate);
        (void)scene.objects.create_record_unindexed(at, dynamic_object_type_crate);
        vx_mat4d nowhere;
        nowhere.set_translation({std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0});
        (void)scene.objects.create_record_unindexed(nowhere, dynamic_object_type_crate);
        scene.weather_particles.lists[0].push_back({vx_vec3{1.0f, 2.0f, 3.0f}});
        scene.weather_particles.lists[1].push_back({vx_vec3{1.0f, 2.0f, 3.0f}});
        c_projectile_list::projectile& shot = scene.projectiles.projectiles.emplace_back();
        shot.position = {0.0, 10.0, 0.0};
        shot.velocity = {60.0, 0.0, 0.0};
    }
    recording_drawer draw(std::uint32_t flags)
    {
        recording_drawer drawer;
        scene.draw_debug(drawer, {}, flags, 0);
        return drawer;
    }

    c_scene scene;
};

TEST_F(SceneDebugDraw, EachFlagDrawsItsLayerInItsColour)
{
    struct layer_case
    {
        std::uint32_t flags;
        const char* primitive;
        std::uint32_t colour;
        int count;
    };
    for (const layer_case& c :
         {layer_case{0x1000, "box", record_colour, 2}, // the NaN record is skipped
          layer_case{0x200, "box", record_colour, 1}, layer_case{0x1200, "box", record_colour, 2},
          layer_case{0x400, "line", 0xffff0000u, 1},
          // The velocity line; the sphere is counted apart.
          layer_case{0x100000, "line", 0xff0080ffu, 1}})
    {
        SCOPED_TRACE(c.flags);
        recording_drawer drawer = draw(c.flags);
        const int drawn = drawer.counts[{c.primitive, c.colour}];
        const int spheres = drawer.counts[{"sphere", 0xff0080ffu}];
        EXPECT_EQ(drawn, c.count);
        EXPECT_EQ(drawer.total() - spheres, c.count) << "nothing else is drawn";
    }
    // Each projectile is also a sphere of six segments.
    recording_drawer drawer = draw(0x100000);
    EXPECT_EQ((drawer.counts[{"sphere", 0xff0080ffu}]), 1);
    EXPECT_EQ(drawer.last_segments, 6u);
}

TEST_F(SceneDebugDraw, WithTheFlagsClearNothingOfTheSwitchedLayersIsDrawn)
{
    EXPECT_EQ(draw(0).total(), 0);
}

TEST(DebugDrawerShapes, SegmentCountsStayWithinTheBounds)
{
    struct segment_case
    {
        std::int32_t asked;
        int lines;
    };
    for (const segment_case& c :
         {segment_case{12, 12}, segment_case{0, 3}, segment_case{-5, 3}, segment_case{1 << 30, 64}})
    {
        recording_drawer drawer;
        drawer.draw_circle(vx_mat4d(), {}, 2.0, c.asked, vx_color(1, 2, 3, 4));
        EXPECT_EQ(drawer.total(), c.lines) << c.asked;
    }
    recording_drawer drawer;
    drawer.draw_circle(vx_mat4d(), {std::numeric_limits<double>::infinity(), 0.0, 0.0}, 1.0, 8, {});
    drawer.draw_circle(vx_mat4d(), {}, std::numeric_limits<double>::quiet_NaN(), 8, {});
    EXPECT_EQ(drawer.total(), 0);
}

} // namespace
