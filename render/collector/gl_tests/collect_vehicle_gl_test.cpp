// The vehicle row on a real context: the marker raft (3 x 1 x 3 m, painted 200, 30, 30) loaded and
// attached through the client's chunk seam, its pieces made by the deferred manager's events,
// collected by the vehicle row into a queue that render_frame draws into a 256 x 144 output under
// a midday sun. The picture is kept as collect_marker_raft.png; the raft shows red in the middle.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_vehicles.h"
#include "render/collector/render_collect_scene.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/gl_tests/frame_gl_output.h"
#include "render/pipeline/render_frame.h"
#include "vehicle/bodies/vehicle_body_chunk_seam.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t width = 256;
constexpr std::uint32_t height = 144;

// Gathers the written text in a string, so a failed load can print what the loader reported.
class kept_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

// Reads the file as raw bytes, so the loader sees them unchanged. A file that cannot be opened
// gives an empty string, which load_raft turns into a failure.
std::string read_rom_vehicle(const char* name)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CollectVehicleGl : public ::testing::Test
{
protected:
    // The definitions are loaded once for the suite and shared by its tests. The text table is
    // filled from the same folder before the library loads.
    static void SetUpTestSuite()
    {
        s_library = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(s_file_lock, vx_string(rom.c_str()));
        s_library->load_all(s_file_lock, nullptr, {}, s_bank, &s_load_log, vx_string(rom.c_str()));
    }
    // Frees the library at the end of the suite instead of leaving it to static destruction at
    // exit.
    static void TearDownTestSuite() { s_library.reset(); }

    void SetUp() override
    {
        // The world has to exist before load_raft attaches a vehicle to it.
        physics.init_world();
        frame.set_up(*renderer, width, height);
        materials_gl::process_resources();
    }

    void TearDown() override
    {
        // The vehicle is null when the test stopped before load_raft, for example on a failed
        // shader program.
        if (vehicle)
        {
            // The order matters: running body tasks finish first, then the vehicle leaves the
            // scene, then each body gives its render pieces back through the seam. The deferred
            // manager carries out those releases before the vehicle itself is freed.
            vehicle->wait_body_tasks();
            vehicle->detach_from_scene(links);
            for (std::uint32_t i = 0; i < vehicle->bodies.size(); ++i)
                vehicle->bodies.at(i)->clear(&seam);
            deferred.execute_all(manager());
            vehicle.reset();
        }
        frame.release(*renderer);
    }

    static vx_resource_manager& manager() { return frame_gl_output::manager(); }

    // Takes the raft from file bytes to drawable pieces: load, check, attach, then run the
    // deferred work. A failed ASSERT leaves only this function, so the caller has to test
    // HasFatalFailure afterwards.
    void load_raft()
    {
        vehicle = std::make_unique<c_scene_vehicle>(vx_mat4d());
        vehicle->vehicle_id = 1;
        const std::string text = read_rom_vehicle("marker_raft.xml");
        ASSERT_FALSE(text.empty());
        vehicle_load_inputs inputs;
        inputs.definitions = s_library.get();
        // The span only views the text, which must therefore stay alive until load_from_data has
        // returned.
        inputs.data =
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        // The builds, log and render seam given here are handed over again in the links below, so
        // loading and attaching work on the same objects.
        inputs.body_builds = &builds;
        inputs.first_spawn = true;
        inputs.log = &log;
        inputs.render_seam = &seam;
        vehicle->load_from_data(inputs);
        ASSERT_FALSE(vehicle->load_failed) << log.lines;
        // The links have to be complete before attach_to_scene, which receives them. TearDown
        // passes the same set when it detaches the vehicle.
        links.physics = &physics;
        links.log = &log;
        links.body_builds = &builds;
        links.render_seam = &seam;
        links.is_authority = false;
        vehicle->attach_to_scene(links);
        // Both transforms are set after attaching, so the raft stands where the camera looks and
        // has no motion between the previous and current frame.
        vehicle->transform = vx_mat4d();
        vehicle->previous_transform = vx_mat4d();
        // The pieces requested through the seam are made here. Before this run there is no
        // geometry to draw.
        deferred.execute_all(manager());
        materials_gl::process_resources();
    }

    // A camera 7 m behind and 4 m above the raft, looking down at it.
    void place_camera()
    {
        // From 4 m up and 7 m back, the angle down to the raft is atan(4 / 7), about 0.52 radians,
        // so 0.5 puts it close to the middle of the frame.
        camera.transform.set_rotation_x(0.5f);
        camera.transform.set_translation({0.0, 4.0, -7.0});
        camera.field_of_view = 1.0f;
        camera.update(float(width) / float(height));
    }

    // Midday light with no sky mesh: the sun straight down and a little toward the camera.
    void light_queue(c_render_queue& queue)
    {
        queue.light_color = {0.4f, 0.45f, 0.5f};
        queue.light_color_2 = {0.5f, 0.5f, 0.5f};
        queue.fog_color = {0.6f, 0.7f, 0.9f};
        queue.fog_factor = 1.0f;
        queue.sun_color = {1.2f, 1.15f, 1.1f};
        // A quarter turn points the light straight down, and the extra 0.3 radians tilts it by
        // about 17 degrees.
        queue.sun_rotation = vx_mat3_rotation_x(std::numbers::pi_v<float> * 0.5f + 0.3f);
        queue.output_target = &frame.output;
    }

    frame_gl_picture draw(c_render_queue& queue)
    {
        render_frame(*renderer, {width, height, float(width) / float(height)}, queue, &assets, frame.targets,
                     camera, camera, camera);
        return frame.read();
    }

    // These are static because the suite's setup and teardown are static functions and use them
    // without a fixture object.
    static inline vx_fair_mutex s_file_lock;
    static inline c_sound_bank s_bank;
    static inline kept_log s_load_log;
    static inline std::unique_ptr<c_component_definition_library> s_library;
    vx_physics_scene physics;
    kept_log log;
    c_resource_manager_deferred deferred;
    // Built from the deferred manager, so it has to be declared after it. Members are destroyed in
    // reverse order, which ends the seam first.
    vehicle_body_chunk_seam seam{deferred};
    vx_ring_array<vx_owned_ptr<vehicle_body_load_data>> builds;
    vehicle_scene_links links;
    // Declared after the physics scene, builds and seam it is linked to, so it would also be
    // destroyed before them if TearDown had not already freed it.
    std::unique_ptr<c_scene_vehicle> vehicle;
    std::unique_ptr<c_renderer> renderer = std::make_unique<c_renderer>();
    c_game_render_assets assets;
    frame_gl_output frame;
    vx_camera_perspective camera;
};

TEST_F(CollectVehicleGl, TheMarkerRaftShowsRedInTheMiddleOfTheFrame)
{
    ASSERT_EQ(renderer->failed_program_count(), 0u);
    load_raft();
    // Without this test a failed load would go on to use a vehicle that was never attached.
    ASSERT_FALSE(HasFatalFailure());
    place_camera();

    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    render_collect_inputs inputs;
    inputs.assets = &assets;
    inputs.camera_position = camera.transform.translation();
    inputs.camera = {};
    inputs.camera.transform = camera.transform;
    auto queue = std::make_unique<c_render_queue>();
    queue->view_flags = view_flag_world | view_flag_vehicles;
    // The vehicle row is called directly here and not through render_collect_scene, so the test
    // sets the origin, the light and the frame values itself, all before the vehicle is collected.
    render_origin_from_position(queue->origin, inputs.camera_position);
    light_queue(*queue);
    render_collect_context ctx(inputs, *scene, *queue);
    render_collect_frame_values(ctx);
    collect_vehicle(ctx, *vehicle, render_body_drawing_client());
    ASSERT_GE(queue->opaque_meshes_late.size(), 1u) << "the raft's hull pieces";
    // Compares counts only: the raft's late opaque pieces and shadow casters must be equal in
    // number.
    EXPECT_EQ(queue->opaque_meshes_late.size(), queue->shadow_casters.size());

    const frame_gl_picture drawn = draw(*queue);
    write_frame_gl_picture("collect_marker_raft", drawn);

    // The raft's paint: red at least 60 above green and blue, in the middle third of the frame.
    int red = 0;
    for (int y = int(height) / 3; y < 2 * int(height) / 3; ++y)
        for (int x = int(width) / 3; x < 2 * int(width) / 3; ++x)
        {
            const std::uint8_t* p = drawn.at(x, y);
            // Red must lead both other channels by 60. A shaded (150, 60, 50) counts, while (100,
            // 50, 30) does not because 100 is below 110.
            red += int(p[0]) >= int(p[1]) + 60 && int(p[0]) >= int(p[2]) + 60 ? 1 : 0;
        }
    int grey = 0;
    for (int y = 0; y < int(height); ++y)
        for (int x = 0; x < int(width); ++x)
        {
            const std::uint8_t* p = drawn.at(x, y);
            // Only the exact clear colour counts, so a single pixel the frame failed to cover is
            // found.
            grey += p[0] == 170 && p[1] == 170 && p[2] == 170 ? 1 : 0;
        }
    std::printf("collect_marker_raft: %d red pixels in the middle third, %d grey\n", red, grey);
    // The middle third is 85 columns by 48 rows, or 4080 pixels, so about a tenth of it has to be
    // red.
    EXPECT_GE(red, 400);
    EXPECT_EQ(grey, 0) << "the output's clear grey shows nowhere";
}

} // namespace
