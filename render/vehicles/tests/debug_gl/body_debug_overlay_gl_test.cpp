// The motor launch's developer overlay on a real context: the vehicle's debug drawing with flag 0x10
// alone over a cleared 256 x 256 target through the platform's drawer, from 8 m off the hull's side.
// The body's axes show pure cyan, its physics box pure magenta; the picture stays in the output
// folder as body_debug_overlay.png.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "render/debug/c_platform_debug_drawer.h"
#include "render/debug/tests/gl/debug_gl_context.h"
#include "render/debug/tests/physics_debug_scene.h"
#include "vehicle/geometry/c_vehicle_face_piece_node.h"
#include "vehicle/geometry/compartment_overlay.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

constexpr int overlay_side = 256;
constexpr std::uint32_t overlay_clear = 0xFF000000u;

class kept_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

std::string motor_launch_text()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/motor_launch.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(BodyDebugOverlayGl, AxesAndPhysicsBoxOfTheMotorLaunch)
{
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    kept_log log;
    auto library = std::make_unique<c_component_definition_library>();
    const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
    text_table_fill(file_lock, vx_string(rom.c_str()));
    library->load_all(file_lock, nullptr, {}, bank, &log, vx_string(rom.c_str()));
    vx_physics_scene physics;
    physics.init_world();

    c_scene_vehicle vehicle{vx_mat4d()};
    vehicle.vehicle_id = 1;
    const std::string text = motor_launch_text();
    vx_ring_array<vx_owned_ptr<vehicle_body_load_data>> builds;
    vehicle_load_inputs inputs;
    inputs.definitions = library.get();
    inputs.data =
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    inputs.body_builds = &builds;
    inputs.first_spawn = true;
    inputs.log = &log;
    vehicle.load_from_data(inputs);
    ASSERT_FALSE(vehicle.load_failed) << log.lines;
    vehicle_scene_links links;
    links.physics = &physics;
    links.log = &log;
    links.body_builds = &builds;
    vehicle.attach_to_scene(links);
    physics.execute_events();
    const c_scene_vehicle_body& hull = *vehicle.bodies.at(0);
    ASSERT_NE(hull.physics_object, nullptr);

    // 8 m off the side of the hull's physics box, looking at it.
    const vx_vec3d centre = hull.physics_object->get_transform().translation();
    const vx_aabbd box = hull.voxel_bounds;
    const bool along_z = box.max.z - box.min.z > box.max.x - box.min.x;
    const vx_vec3d eye = centre + (along_z ? vx_vec3d(8.0, 0.0, 0.0) : vx_vec3d(0.0, 0.0, 8.0));
    const vx_camera_perspective camera = camera_looking_at(eye, centre, 60.0f * 3.14159265f / 180.0f);

    debug_gl::begin_target(overlay_side, overlay_clear);
    c_platform_debug_drawer drawer(debug_gl::platform(), camera);
    vehicle.draw_debug(drawer, 0x10, 0);
    const debug_picture picture = debug_gl::read_target(overlay_side);
    debug_gl::write_png("body_debug_overlay.png", picture);

    int cyan = 0;
    int magenta = 0;
    for (const rgba_pixel& pixel : picture.pixels)
    {
        cyan += pixel[0] == 0 && pixel[1] == 255 && pixel[2] == 255 ? 1 : 0;
        magenta += pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255 ? 1 : 0;
    }
    EXPECT_GE(cyan, 60);
    EXPECT_GE(magenta, 8);

    vehicle.wait_body_tasks();
    vehicle.detach_from_scene(links);
}

// A claimed full side of the compartment view over a cleared 128 x 128 target: its middle is the
// overlay's blue blended by its alpha over the clear colour.
TEST(BodyDebugOverlayGl, CompartmentOverlayBlendsItsBlueOverTheTarget)
{
    c_vehicle_face_piece_node node;
    node.claimed = piece_mask_bit(0);
    vx_ring_array<c_vehicle_face_piece_node*> nodes;
    nodes.push_back(&node);
    const vx_camera_perspective camera = camera_looking_at({2.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 0.1f);
    const std::uint32_t clear = 0xFF204060u;
    debug_gl::begin_target(128, clear);
    c_platform_debug_drawer drawer(debug_gl::platform(), camera);
    // The context is shared: start from no face culling, whatever an earlier drawing left.
    drawer.set_face_culling(false);
    compartment_overlay_draw(nodes, drawer, vx_mat4d());
    const debug_picture picture = debug_gl::read_target(128);
    debug_gl::write_png("compartment_overlay.png", picture);
    const rgba_pixel middle = picture.at(64, 64);
    const double alpha = 80.0 / 255.0;
    const std::array<double, 3> target = {0x60, 0x40, 0x20};
    const std::array<double, 3> blue = {0.0, 100.0, 255.0};
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(middle[c], blue[c] * alpha + target[c] * (1.0 - alpha), 2.0) << c;
}
