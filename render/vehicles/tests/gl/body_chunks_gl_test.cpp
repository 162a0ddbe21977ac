// The motor launch's hull on a real context: loaded and attached through the client's chunk seam,
// its pieces uploaded by the deferred manager's events, part 0 of every block piece drawn with the
// opaque material into a 256 x 256 g-buffer from 8 m off the hull's side, read back and kept as
// body_chunks_motor_launch.png. Clearing the vehicle gives every geometry back.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/gl.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/materials/solid_gl_tests/solid_light_scene.h"
#include "render/materials/tests/test_material_families.h"
#include "render/materials/tests/test_solid_light_materials.h"
#include "render/vehicles/body_drawing.h"
#include "vehicle/bodies/body_chunk_meshing.h"
#include "vehicle/bodies/vehicle_body_chunk_seam.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{

// Serves as target size, viewport, projection size and scan bound alike, so a pixel found by
// projecting a corner can be compared directly with a pixel read back.
constexpr int picture_side = 256;
constexpr std::uint32_t clear_colour = 0;

// Appends each message to one string with no separator, so a failed load can print the whole text
// through the assertion's stream.
class kept_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

// Binary mode hands the loader the bytes as they are on disk. A file that cannot be opened gives
// an empty string and no error here, so the caller has to check for it.
std::string read_rom_vehicle(const char* name)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Geometries the manager holds that are not on their way out.
std::uint32_t geometry_count(vx_resource_manager& manager)
{
    // Runs the releases down until none is left, so that the count below is not taken halfway
    // through them.
    while (manager.release_one())
    {
    }
    const vx_resource_store& store = manager.store(e_resource_store::geometries);
    // A geometry counts in whichever of the three lists it stands, so two counts can be compared
    // even when one was taken before the manager had processed everything.
    return store.pending.size() + store.live.size() + store.destroy_later.size();
}

// The tolerance is inclusive and applies to each channel on its own; alpha is ignored. With 47 and
// a tolerance of 2, red passes from 45 to 49.
bool near_colour(const rgba_pixel& got, int r, int g, int b, int tolerance)
{
    return std::abs(int(got[0]) - r) <= tolerance && std::abs(int(got[1]) - g) <= tolerance &&
           std::abs(int(got[2]) - b) <= tolerance;
}

// The definitions are loaded once and shared through static members, while the physics scene and
// the log belong to the fixture object, which gtest creates anew for each test.
class BodyChunksGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_library = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(s_file_lock, vx_string(rom.c_str()));
        s_library->load_all(s_file_lock, nullptr, {}, s_bank, &s_load_log, vx_string(rom.c_str()));
    }
    // Frees the library while the lock, sound bank and log it was loaded with still exist, instead
    // of leaving it to static destruction.
    static void TearDownTestSuite() { s_library.reset(); }

    void SetUp() override { physics.init_world(); }

    static inline vx_fair_mutex s_file_lock;
    static inline c_sound_bank s_bank;
    static inline kept_log s_load_log;
    static inline std::unique_ptr<c_component_definition_library> s_library;

    vx_physics_scene physics;
    kept_log log;
};

} // namespace

TEST_F(BodyChunksGl, MotorLaunchHullDrawnFromItsChunks)
{
    vx_resource_manager& manager = materials_gl::manager();
    // The manager outlives this test, so the last check compares with this count and not with
    // zero. It has to be taken before the vehicle loads.
    const std::uint32_t geometries_before = geometry_count(manager);
    c_resource_manager_deferred deferred;
    // The seam works on the deferred manager, and both are declared before the vehicle: locals die
    // in reverse order, so the vehicle goes first even when an assertion leaves the test early.
    vehicle_body_chunk_seam seam(deferred);

    auto vehicle = std::make_unique<c_scene_vehicle>(vx_mat4d());
    vehicle->vehicle_id = 1;
    const std::string text = read_rom_vehicle("motor_launch.xml");
    ASSERT_FALSE(text.empty());
    vx_ring_array<vx_owned_ptr<vehicle_body_load_data>> builds;
    vehicle_load_inputs inputs;
    inputs.definitions = s_library.get();
    // The span only points into the text, so the string must stay alive and unchanged while the
    // vehicle loads.
    inputs.data =
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    inputs.body_builds = &builds;
    inputs.first_spawn = true;
    inputs.log = &log;
    inputs.render_seam = &seam;
    vehicle->load_from_data(inputs);
    ASSERT_FALSE(vehicle->load_failed) << log.lines;
    // The build meshed on the loading side and queued nothing.
    EXPECT_EQ(deferred.queued_count(), 0u);
    vehicle_scene_links links;
    links.physics = &physics;
    links.log = &log;
    links.body_builds = &builds;
    links.render_seam = &seam;
    links.is_authority = false;
    vehicle->attach_to_scene(links);
    // Two steps: the queued events are run against the manager, then the manager processes its
    // resources. The uploaded counts read below depend on both.
    deferred.execute_all(manager);
    materials_gl::process_resources();

    // The pieces hold what a fresh mesher run over each chunk gives, none past 65,534 vertices.
    std::vector<const c_scene_vehicle_body*> block_bodies;
    std::uint32_t expected_vertices = 0;
    std::uint32_t expected_indices = 0;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle->bodies)
    {
        for (const vehicle_render_chunk& chunk : body->block_chunks.chunks)
        {
            // A fresh output for each chunk keeps the buffers of one chunk from being counted
            // again with the next.
            body_chunk_output output;
            mesh_block_chunk(*body, chunk.min, false, output);
            for (const c_vehicle_chunk_mesh_set& buffer : output.buffers)
            {
                // Part 0 alone is counted, to match the part index given to the piece collection
                // below.
                expected_vertices += buffer.parts[0].vertices.size();
                expected_indices += buffer.parts[0].indices.size();
            }
        }
    }
    std::vector<vehicle_body_piece_draw> pieces;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle->bodies)
        vehicle_body_collect_pieces(*body, 0, false, pieces);
    ASSERT_FALSE(pieces.empty());
    std::uint32_t vertices = 0;
    std::uint32_t indices = 0;
    for (const vehicle_body_piece_draw& piece : pieces)
    {
        // The limit holds for one piece, while a chunk may give several buffers. The totals are
        // compared over all bodies, so the order in which pieces are collected does not matter.
        EXPECT_LE(piece.geometry->uploaded_vertex_count(), vehicle_chunk_vertex_limit);
        vertices += piece.geometry->uploaded_vertex_count();
        indices += piece.geometry->uploaded_index_count();
    }
    EXPECT_EQ(vertices, expected_vertices);
    EXPECT_EQ(indices, expected_indices);

    // 8 m off the hull's narrower horizontal side, looking at the middle of its block map.
    const c_scene_vehicle_body& hull = *vehicle->bodies.at(0);
    const vx_aabbd box = hull.block_chunks.map.bounds;
    const vx_vec3 centre(static_cast<float>((box.min.x + box.max.x) * 0.5),
                         static_cast<float>((box.min.y + box.max.y) * 0.5),
                         static_cast<float>((box.min.z + box.max.z) * 0.5));
    // A box 2 m long in x and 6 m in z gives true, so the camera stands off along x and sees the
    // long flank.
    const bool along_z = box.max.z - box.min.z > box.max.x - box.min.x;
    const vx_vec3 side = along_z ? vx_vec3(1.0f, 0.0f, 0.0f) : vx_vec3(0.0f, 0.0f, 1.0f);
    // Distance from the centre to the box face on the camera's side. With x from -1 to 1 it is 1,
    // which puts the camera 1 + 8 = 9 m from the centre.
    const float half_width = static_cast<float>(along_z ? box.max.x - centre.x : box.max.z - centre.z);
    vx_camera_perspective camera;
    camera.field_of_view = 60.0f * 3.14159265f / 180.0f;
    camera.near_plane = 0.1f;
    camera.far_plane = 100.0f;
    scene_place_camera(camera, centre + side * (half_width + 8.0f), side * -1.0f, 1.0f);

    vx_resource_target_multiple* target =
        manager.create_target_multiple(picture_side, picture_side, "body chunks g-buffer");
    // The order of the attachments matters: the read back further down asks for one of them by its
    // index.
    target->add_attachment(render_target_format_rgba8);
    target->add_attachment(render_target_format_rgba8);
    target->add_attachment(render_target_format_rg16f);
    materials_gl::process_resources();

    auto materials = std::make_unique<test_solid_light_materials>();
    materials->init(manager, graphics_settings(0, false));
    materials_gl::process_resources();
    materials_gl::begin(*target, clear_colour);
    gl().viewport(0, 0, picture_side, picture_side);
    // The pieces are drawn with a default world matrix, so they stay in the space of the block map
    // from which the camera was placed.
    const vx_mat4 world;
    materials->opaque.bind(camera, camera.view_projection, camera.view_projection);
    for (const vehicle_body_piece_draw& piece : pieces)
        materials->opaque.draw(*piece.geometry, 0, 0, world, world, world, 1.0f, 0, 0, 0, false, false, false,
                               false);
    materials->opaque.end();
    const material_picture picture = scene_read_colour(*target, 1, picture_side);
    materials_gl::write_png("body_chunks_motor_launch", picture);

    int paint = 0;
    for (const rgba_pixel& pixel : picture.pixels)
        paint += near_colour(pixel, 47, 93, 140, 2) ? 1 : 0;
    // The picture has 65,536 pixels, so the hull's paint must cover about 2.3 percent of it.
    EXPECT_GE(paint, 1500);
    // Nothing outside the block map's projected box.
    int left = picture_side;
    // The limits start inverted, 256 for the low sides and -1 for the high ones, so the first
    // corner that falls inside the picture sets both.
    int right = -1;
    int bottom = picture_side;
    int top = -1;
    for (const double x : {box.min.x, box.max.x})
        for (const double y : {box.min.y, box.max.y})
            for (const double z : {box.min.z, box.max.z})
            {
                const std::array<int, 2> at =
                    scene_pixel(camera, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)},
                                picture_side);
                left = std::min(left, at[0]);
                right = std::max(right, at[0]);
                bottom = std::min(bottom, at[1]);
                top = std::max(top, at[1]);
            }
    // One pixel of margin allows for rounding at the edges: with left at 100, column 99 may still
    // be drawn and column 98 counts as outside. A pixel is empty when its four channels equal the
    // zero clear colour.
    int outside = 0;
    for (int y = 0; y < picture_side; ++y)
        for (int x = 0; x < picture_side; ++x)
            if ((x < left - 1 || x > right + 1 || y < bottom - 1 || y > top + 1) &&
                picture.at(x, y) != rgba_pixel{0, 0, 0, 0})
                ++outside;
    EXPECT_EQ(outside, 0);

    // A hit of impulse 3,000 on the hull's side: damage pieces whose vertices carry their
    // component's level in the first colour byte, rebuilt only around the hit.
    c_scene_vehicle_body& hit_body = *vehicle->bodies.at(0);
    // The middle of the box face the camera looked at, shifted to be relative to the body's centre
    // of mass.
    const vx_vec3 hit_point = centre + side * half_width - hit_body.centre_of_mass;
    // The counter keeps running from the load onwards, so the checks below look at its growth and
    // not at its value.
    const std::uint32_t rebuilds_before = hit_body.damage_chunk_rebuilds;
    hit_body.apply_collision_damage(nullptr, hit_point, 3000.0f, 0.5f, nullptr, 1, 0);
    deferred.execute_all(manager);
    materials_gl::process_resources();
    EXPECT_GT(hit_body.damage_chunk_rebuilds, rebuilds_before);
    EXPECT_LE(hit_body.damage_chunk_rebuilds - rebuilds_before, 27u);
    std::vector<vehicle_body_piece_draw> damage_pieces;
    vehicle_body_collect_pieces(hit_body, 0, true, damage_pieces);
    EXPECT_GE(damage_pieces.size(), 1u);
    // Holds the levels a damage vertex may carry: damage above the component's own tolerance, cut
    // to one byte. Damage 300 is kept as 255; damage 40 with a tolerance of 50 adds nothing.
    std::set<std::uint32_t> levels;
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : hit_body.components)
        if (component->damage > component->damage_tolerance)
            levels.insert(std::min<std::uint32_t>(component->damage, 255));
    // Without a damaged component, the loop below could run over empty buffers and still pass.
    EXPECT_FALSE(levels.empty());
    for (const vehicle_render_chunk& chunk : hit_body.damage_chunks.chunks)
    {
        // The colours are checked on a new mesher run over the body's present damage; from the
        // uploaded geometry the test reads counts alone.
        body_chunk_output output;
        mesh_damage_chunk(hit_body, chunk.min, output);
        for (const c_vehicle_chunk_mesh_set& buffer : output.buffers)
            for (const vx_vf_pos_clr_normal& vertex : buffer.parts[0].vertices)
                EXPECT_TRUE(levels.contains(vertex.colour & 0xFFu)) << (vertex.colour & 0xFFu);
    }

    // Clearing the vehicle queues every chunk geometry's destroy.
    vehicle->wait_body_tasks();
    // Comes after the wait, so that no body task is still at work on a body while it leaves the
    // scene.
    vehicle->detach_from_scene(links);
    for (std::uint32_t i = 0; i < vehicle->bodies.size(); ++i)
        vehicle->bodies.at(i)->clear();
    // Clearing has merely queued the destroys. They have to reach the manager here and be
    // processed below before the geometries are counted again.
    deferred.execute_all(manager);
    materials.reset();
    manager.release(e_resource_store::targets, target);
    materials_gl::process_resources();
    EXPECT_EQ(geometry_count(manager), geometries_before);
}
