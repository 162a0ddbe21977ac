// The scene's developer layers on a real context: an in-process world with the buoy of our own
// data loaded through the real vehicle pipeline 20 m in front of the camera, drawn by the scene's
// debug pass through the platform's drawer into 256 x 256 pixels. With the bounds flag
// its registry box (entry ready: pure green) lies inside the buoy's projected square; the picture
// stays in the output folder as scene_debug_bounds.png. With the flags clear nothing is green.

#include "engine/platform/gpu/vx_camera.h"
#include "render/debug/tests/gl/debug_gl_context.h"
#include "render/debug/tests/physics_debug_scene.h"
#include "render/world/scene_debug_pass.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

namespace
{

constexpr int bounds_side = 256;
constexpr std::uint32_t bounds_clear = 0xFF201810u;
constexpr rgba_pixel pure_green{0, 255, 0, 255};
// The buoy is one block of 0.25 m: a narrow view makes it about 64 pixels wide at 20 m.
const float narrow_view = 2.0f * std::atan(0.025f);

std::string buoy_text()
{
    std::ifstream file(std::string(MV_SOURCE_DIR) + "/rom/data/debris/buoy.xml", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct bounds_square
{
    int x0 = bounds_side;
    int y0 = bounds_side;
    int x1 = -1;
    int y1 = -1;

    [[nodiscard]] bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

class SceneDebugBoundsGl : public scene_vehicle_pipeline_fixture
{
protected:
    // The world box's eight corners projected, one pixel wider.
    [[nodiscard]] bounds_square square(const vx_aabbd& box) const
    {
        bounds_square out;
        for (int corner = 0; corner < 8; ++corner)
        {
            const vx_vec3d p((corner & 1) != 0 ? box.max.x : box.min.x,
                             (corner & 2) != 0 ? box.max.y : box.min.y,
                             (corner & 4) != 0 ? box.max.z : box.min.z);
            const vx_vec2 ndc = camera.world_to_screen(p);
            const double px = (ndc.x + 1.0) * 0.5 * bounds_side;
            const double py = (ndc.y + 1.0) * 0.5 * bounds_side;
            out.x0 = std::min(out.x0, static_cast<int>(std::floor(px)) - 1);
            out.y0 = std::min(out.y0, static_cast<int>(std::floor(py)) - 1);
            out.x1 = std::max(out.x1, static_cast<int>(std::floor(px)) + 1);
            out.y1 = std::max(out.y1, static_cast<int>(std::floor(py)) + 1);
        }
        return out;
    }
    [[nodiscard]] debug_picture draw(std::uint32_t flags)
    {
        debug_gl::begin_target(bounds_side, bounds_clear);
        draw_scene_debug(scene, debug_gl::platform(), camera, flags, 0);
        return debug_gl::read_target(bounds_side);
    }

    const vx_vec3d eye{0.0, 2.0, 0.0};
    const vx_vec3d buoy_at{0.0, 2.0, 20.0};
    const vx_camera_perspective camera = camera_looking_at(eye, buoy_at, narrow_view);
};

TEST_F(SceneDebugBoundsGl, TheReadyBuoysRegistryBoxIsPureGreenInsideItsSquareOnlyWithTheFlag)
{
    vx_mat4d at;
    at.set_translation(buoy_at);
    vehicle_registry_record& record = scene.vehicle_registry.add_record(at);
    (void)add(record.id, buoy_text(), buoy_at);
    record.entry = scene.vehicles.get_entry(record.id);
    ASSERT_NE(record.entry, nullptr);
    ASSERT_TRUE(record.entry->is_ready());
    scene.vehicle_registry.update_from_vehicles(scene.vehicles);
    const vx_aabbd world = vx_aabbd_transform(record.transform, record.bounds);
    ASSERT_GT(world.max.x - world.min.x, 0.2) << "the record took the buoy's bounds";
    const bounds_square inside = square(world);
    ASSERT_GT(inside.x0, 0);
    ASSERT_LT(inside.x1, bounds_side - 1);

    const debug_picture shown = draw(0x1000);
    const std::string path = debug_gl::write_png("scene_debug_bounds.png", shown);
    int green_in = 0;
    int green_out = 0;
    for (int y = 0; y < bounds_side; ++y)
        for (int x = 0; x < bounds_side; ++x)
            if (shown.at(x, y) == pure_green)
                ++(inside.holds(x, y) ? green_in : green_out);
    EXPECT_GE(green_in, 100) << path;
    EXPECT_EQ(green_out, 0) << path;

    const debug_picture clear = draw(0);
    EXPECT_EQ(std::count(clear.pixels.begin(), clear.pixels.end(), pure_green), 0);
    record.entry = nullptr;
}

} // namespace
