// The tile markers' debug view through a recording drawer: upright cylinders for the first kind and
// NPC spots, spheres of the marker's radius for the rest, each in its kind's colour.

#include "render/debug/tile_markers_debug_draw.h"

#include "engine/platform/gpu/tests/gl_recorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// One recorded call. Fields that a shape does not have stay 0, such as a cylinder's rings or a
// sphere's height.
struct drawn_shape
{
    std::string kind;
    vx_mat4d transform;
    float radius;
    float height;
    std::uint32_t segments;
    std::uint32_t rings;
    vx_color colour;
};

class recording_drawer final : public vx_debug_drawer
{
public:
    // Quads and boxes are noted by name alone: no marker should produce one, and a stray call
    // would show up in the shape count or as a wrong kind.
    void draw_quad(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&,
                   const vx_color&) override
    {
        shapes.push_back({"quad", {}, 0, 0, 0, 0, {}});
    }
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color&) override
    {
        shapes.push_back({"box", {}, 0, 0, 0, 0, {}});
    }
    void draw_cylinder(const vx_mat4d& transform, float radius, float height, std::uint32_t segments,
                       const vx_color& colour) override
    {
        shapes.push_back({"cylinder", transform, radius, height, segments, 0, colour});
    }
    void draw_sphere(const vx_mat4d& transform, float radius, std::uint32_t rings, std::uint32_t segments,
                     const vx_color& colour) override
    {
        // The call passes rings before segments while the struct holds segments first, so the two
        // change places here.
        shapes.push_back({"sphere", transform, radius, 0, segments, rings, colour});
    }

    std::vector<drawn_shape> shapes;
};

bool same_colour(const vx_color& a, const vx_color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

TEST(TileMarkersDebugDraw, KindsGiveTheirShapesAndColours)
{
    struct row
    {
        std::int32_t type;
        const char* kind;
        vx_color colour;
    };
    // Types 11 and 13 share a colour but differ in shape. 15 is the first value past the 15-entry
    // colour table and -1 lies below it; both fall back to white.
    const row rows[] = {
        {0, "cylinder", {255, 50, 50, 255}},  {11, "cylinder", {0, 66, 125, 255}},
        {13, "sphere", {0, 66, 125, 255}},    {1, "sphere", {128, 255, 255, 255}},
        {12, "sphere", {66, 0, 125, 255}},    {14, "sphere", {255, 0, 255, 255}},
        {15, "sphere", {255, 255, 255, 255}}, {-1, "sphere", {255, 255, 255, 255}},
    };
    // Owns the markers while the list holds bare pointers. Each marker has its own heap
    // allocation, so the pointers stay valid as this vector grows.
    std::vector<std::unique_ptr<c_scene_object_tile_marker>> owned;
    vx_ring_array<c_scene_object_tile_marker*> markers;
    for (const row& r : rows)
    {
        auto marker = std::make_unique<c_scene_object_tile_marker>();
        // The field is unsigned: -1 is stored as 4294967295 and has to be read back as signed to
        // give -1 again.
        marker->marker_type = static_cast<std::uint32_t>(r.type);
        // Using the type as x gives each marker its own position, so a shape drawn out of order or
        // with another marker's transform is caught.
        marker->transform.set_translation({static_cast<double>(r.type), 2.0, 3.0});
        markers.push_back(marker.get());
        owned.push_back(std::move(marker));
    }
    // A null entry must be skipped without a shape, leaving eight shapes for nine entries.
    markers.push_back(nullptr);
    gl_recorder recorder;
    recording_drawer drawer;
    tile_markers_debug_draw(markers, drawer, nullptr);
    // With a null target the function binds nothing, and all drawing goes through the drawer.
    EXPECT_TRUE(recorder.calls.empty());
    ASSERT_EQ(drawer.shapes.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        const drawn_shape& shape = drawer.shapes[i];
        EXPECT_EQ(shape.kind, rows[i].kind) << rows[i].type;
        EXPECT_TRUE(same_colour(shape.colour, rows[i].colour)) << rows[i].type;
        EXPECT_EQ(shape.transform.translation(), (vx_vec3d{static_cast<double>(rows[i].type), 2.0, 3.0}));
        if (shape.kind == "cylinder")
        {
            EXPECT_EQ(shape.radius, 0.22f);
            EXPECT_EQ(shape.height, 1.6f);
            EXPECT_EQ(shape.segments, 8u);
            // Upright: the cylinder's local z lies along the marker's y axis.
            const vx_vec3d axis = shape.transform.transform_direction({0.0, 0.0, 1.0});
            // The quarter turn sends local z to the marker's negative y, hence the absolute value;
            // a cylinder's axis looks the same either way.
            EXPECT_NEAR(std::abs(axis.y), 1.0, 1e-6);
            EXPECT_NEAR(axis.x, 0.0, 1e-6);
            EXPECT_NEAR(axis.z, 0.0, 1e-6);
        }
        else
        {
            // The test sets no scale, so this is the marker's default reaching the drawer as the
            // radius.
            EXPECT_EQ(shape.radius, 0.75f);
            EXPECT_EQ(shape.rings, 6u);
            EXPECT_EQ(shape.segments, 6u);
            EXPECT_EQ(shape.transform, owned[i]->transform);
        }
    }
}
