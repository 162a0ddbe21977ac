// The flare launcher: fires once per life, the chain output, the request it hands the server's
// queue (point, velocity, colour and flags) and its record with hostile values.
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "vehicle/components/c_scene_vehicle_component_flare_launcher.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using launcher = c_scene_vehicle_component_flare_launcher;
using m = e_logic_node_mode;
using t = e_logic_node_type;
using component_test::read_record;
using component_test::write_record;

struct launcher_rig
{
    explicit launcher_rig(std::uint32_t mirror_flags = 0)
    {
        component_definition_builder builder(49);
        builder.file_name("flare_launcher_test")
            .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Launch")
            .logic_node({0, 0, 0}, m::output, t::on_off, 0, "Chain");
        definition = builder.take();
        definition.mirror_flags = mirror_flags;
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        scene.init_world();
        body = scene.create_box({0.0, 100.0, 0.0}, {0.5f, 0.5f, 0.5f}, 200.0f, 1, -1, false, true);
        scene.execute_events();
    }
    void tick(bool input)
    {
        part.input_bool.value = input;
        c_vehicle_tick_context context = services.context(&scene, body);
        part.simulate_tick(context);
    }
    [[nodiscard]] const c_client_to_server_request_launch_flare* request(std::size_t i) const
    {
        if (i >= services.requests.size())
            return nullptr;
        return dynamic_cast<const c_client_to_server_request_launch_flare*>(services.requests[i].get());
    }

    c_component_definition definition;
    launcher part;
    vx_physics_scene scene;
    vx_physics_scene_object* body = nullptr;
    recording_vehicle_services services;
};

} // namespace

TEST(FlareLauncherComponent, FiresOnceAndChainsAfterATickOff)
{
    launcher_rig rig;
    // Held on: one flare, and the press is not passed on.
    for (int i = 0; i < 5; ++i)
    {
        rig.tick(true);
        EXPECT_FALSE(rig.part.output_bool.value) << i;
    }
    EXPECT_TRUE(rig.part.is_launched);
    ASSERT_EQ(rig.services.requests.size(), 1u);
    // One tick off arms the chain; the next press goes to the output and fires nothing.
    rig.tick(false);
    EXPECT_FALSE(rig.part.output_bool.value);
    rig.tick(true);
    EXPECT_TRUE(rig.part.output_bool.value);
    rig.tick(false);
    EXPECT_FALSE(rig.part.output_bool.value);
    EXPECT_EQ(rig.services.requests.size(), 1u);
    // A reset loads a flare again.
    rig.part.reset_runtime();
    rig.tick(true);
    EXPECT_EQ(rig.services.requests.size(), 2u);

    // Off the authority the launcher marks itself launched and asks for nothing.
    launcher_rig client;
    client.services.authority = false;
    client.tick(true);
    EXPECT_TRUE(client.part.is_launched);
    EXPECT_TRUE(client.services.requests.empty());
}

TEST(FlareLauncherComponent, TheRequestByTypeColourMirrorAndVehicleVelocity)
{
    launcher_rig rig;
    rig.part.voxel_position = {0, 0, 0};
    rig.tick(true);
    const auto* up = rig.request(0);
    ASSERT_NE(up, nullptr);
    // One voxel up the local y axis, at 75 m/s, launch flag set, hand-held flag clear.
    EXPECT_NEAR(up->position.y, 100.25, 1e-4);
    EXPECT_NEAR(up->velocity.y, 75.0f, 1e-3f);
    EXPECT_FLOAT_EQ(up->value, 75.0f);
    EXPECT_TRUE(up->flag_a);
    EXPECT_FALSE(up->flag_b);

    launcher_rig mirrored(2u);
    mirrored.tick(true);
    ASSERT_NE(mirrored.request(0), nullptr);
    EXPECT_NEAR(mirrored.request(0)->velocity.y, -75.0f, 1e-3f);
    EXPECT_NEAR(mirrored.request(0)->position.y, 99.75, 1e-4);

    launcher_rig moving;
    moving.body->linear_velocity = {20.0f, 0.0f, 0.0f};
    moving.tick(true);
    ASSERT_NE(moving.request(0), nullptr);
    EXPECT_NEAR(moving.request(0)->velocity.x, 20.0f, 1e-3f);
    EXPECT_NEAR(moving.request(0)->velocity.y, 75.0f, 1e-3f);

    launcher_rig broken;
    broken.body->linear_velocity = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    broken.tick(true);
    EXPECT_TRUE(broken.services.requests.empty()) << "nothing goes out of a body that is not finite";

    struct flags_case
    {
        std::int32_t type;
        std::int32_t color;
        vx_color rgba;
        bool smoke, parachute, infrared, chaff;
    };
    const flags_case cases[] = {
        {0, 0, {255, 232, 128, 255}, false, false, false, false},
        {1, 1, {255, 64, 32, 255}, true, false, false, false},
        {2, 1, {255, 64, 32, 255}, false, true, false, false},
        {3, 2, {64, 255, 32, 255}, true, true, false, false},
        {4, 3, {255, 232, 128, 255}, false, false, true, true},
    };
    for (const flags_case& c : cases)
    {
        SCOPED_TRACE(c.type * 10 + c.color);
        launcher part;
        part.flare_type = static_cast<launcher::e_component_flare_type>(c.type);
        part.flare_color = static_cast<launcher::e_component_flare_color>(c.color);
        c_client_to_server_request_launch_flare request;
        part.fill_request(request);
        EXPECT_EQ(request.color, c.rgba);
        EXPECT_EQ(request.flag_c, c.smoke);
        EXPECT_EQ(request.flag_d, c.parachute);
        EXPECT_EQ(request.flag_e, c.infrared);
        EXPECT_EQ(request.flag_f, c.chaff);
    }
}

TEST(FlareLauncherComponent, RecordRoundTripsAndBoundsHostileValues)
{
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        launcher_rig source;
        source.part.flare_type = launcher::e_component_flare_type::illumination_parachute;
        source.part.flare_color = launcher::e_component_flare_color::red;
        source.part.muzzle_velocity = 40.0f;
        source.part.is_launched = true;
        source.part.input_bool.value = true;
        launcher_rig copy;
        ASSERT_TRUE(read_record(mode, write_record(mode, source.part, 5u), copy.part, 5u));
        EXPECT_EQ(copy.part.flare_type, launcher::e_component_flare_type::illumination_parachute);
        EXPECT_EQ(copy.part.flare_color, launcher::e_component_flare_color::red);
        EXPECT_EQ(copy.part.muzzle_velocity, 40.0f);
        EXPECT_TRUE(copy.part.is_launched);
        EXPECT_TRUE(copy.part.input_bool.value);

        struct hostile_case
        {
            std::int32_t type;
            std::int32_t color;
            float speed;
            float speed_read;
        };
        const hostile_case cases[] = {
            {5, 4, std::numeric_limits<float>::quiet_NaN(), 75.0f},
            {-1, -7, std::numeric_limits<float>::infinity(), 75.0f},
            {1000, 1000, 1.0f, 10.0f},
            {0, 0, 5000.0f, 100.0f},
        };
        for (const hostile_case& c : cases)
        {
            launcher_rig bad;
            bad.part.flare_type = static_cast<launcher::e_component_flare_type>(c.type);
            bad.part.flare_color = static_cast<launcher::e_component_flare_color>(c.color);
            bad.part.muzzle_velocity = c.speed;
            launcher_rig read;
            ASSERT_TRUE(read_record(mode, write_record(mode, bad.part, 5u), read.part, 5u));
            EXPECT_EQ(read.part.flare_type, launcher::e_component_flare_type::illumination) << c.type;
            EXPECT_EQ(read.part.flare_color, launcher::e_component_flare_color::white) << c.color;
            // The text writer already turns a non-finite value into a finite one; the binary
            // record carries it as it is.
            if (mode == e_archive_mode::binary || std::isfinite(c.speed))
                EXPECT_EQ(read.part.muzzle_velocity, c.speed_read);
            EXPECT_GE(read.part.muzzle_velocity, 10.0f);
            EXPECT_LE(read.part.muzzle_velocity, 100.0f);
        }
    }
    launcher_rig rig;
    EXPECT_EQ(rig.part.error_lines(), vx_string("Missing On/Off"));
}
