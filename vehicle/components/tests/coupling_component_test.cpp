// Connector coupling on the real physics scene: the constraint of each kind with its snapped
// rotation and its port links, parting, carriages on rails; the docking door's docking.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

using m = e_logic_node_mode;
using t = e_logic_node_type;
using connector = c_scene_vehicle_component_connector;
using dock = c_scene_vehicle_component_door_dock;

c_component_definition coupling_definition(std::int32_t kind, std::int32_t type = 17)
{
    component_definition_builder builder(type);
    builder.file_name("coupling_test")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Attract")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Data")
        .logic_node({0, 0, 0}, m::input, t::power, 0, "Torque")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Power");
    c_component_definition definition = builder.take();
    definition.connector_type = kind;
    definition.magnet_offset = {0.5f, 0.0f, 0.0f};
    definition.connector_axis = {1.0f, 0.0f, 0.0f};
    definition.connector_up = {0.0f, 1.0f, 0.0f};
    return definition;
}

// Two small boxes without gravity, 0.25 m apart along x, each with a part at voxel 0.
template <typename Part>
struct pair_rig
{
    explicit pair_rig(std::int32_t kind_a, std::int32_t kind_b, std::int32_t type = 17)
        : definition_a(coupling_definition(kind_a, type)), definition_b(coupling_definition(kind_b, type))
    {
        scene.init_world();
        body_a = scene.create_box({0.0, 10.0, 0.0}, {0.1f, 0.1f, 0.1f}, 50.0f, 0, 0, false, true);
        body_b = scene.create_box({0.25, 10.0, 0.0}, {0.1f, 0.1f, 0.1f}, 50.0f, 0, 0, false, true);
        scene.set_gravity(body_a, 0.0f);
        scene.set_gravity(body_b, 0.0f);
        for (auto [part, definition] : {std::pair{&a, &definition_a}, std::pair{&b, &definition_b}})
        {
            part->set_definition(definition);
            part->bind_ports();
            part->register_ports();
        }
        scene.execute_events();
    }
    ~pair_rig()
    {
        a.detach(&scene);
        b.detach(&scene);
        scene.execute_events();
    }
    // B faces A: turned half about y, so both anchors (0.125 m out along x) meet at x = 0.125.
    void face_each_other(float up_angle = 0.0f)
    {
        vx_mat4d turned;
        turned.set_rotation(vx_mat3_rotation_x(up_angle) * vx_mat3_rotation_y(std::numbers::pi_v<float>));
        turned.set_translation({0.25, 10.0, 0.0});
        scene.set_transform(body_b, turned);
        scene.execute_events();
    }
    void step(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            scene.tick_synchronous(nullptr, 60, true);
    }

    c_component_definition definition_a;
    c_component_definition definition_b;
    Part a;
    Part b;
    vx_physics_scene scene;
    vx_physics_scene_object* body_a = nullptr;
    vx_physics_scene_object* body_b = nullptr;
};

using connector_pair = pair_rig<connector>;

} // namespace

TEST(ConnectorCoupling, SnappedRotationTakesTheNearerQuarterTurn)
{
    // The partner's up meets the own up at an angle whose cosine is just below or above 0.7.
    struct snap_case
    {
        const char* name;
        float cosine;
        float theta;
    };
    // The partner is turned about x, so its up leans toward +z: (a x u) . u' > 0 gives -pi/2.
    const snap_case cases[] = {
        {"c just above 0.7", 0.701f, 0.0f},
        {"c just below 0.7", 0.699f, -std::numbers::pi_v<float> / 2.0f},
        {"c just below -0.7", -0.701f, std::numbers::pi_v<float>},
    };
    for (const snap_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        connector_pair rig(0, 0);
        const vx_mat3 other = vx_mat3_rotation_x(std::acos(c.cosine));
        const vx_mat3 r = rig.a.snapped_rotation(rig.b, vx_mat3{}, other);
        // R = F x S: F a half turn about up, S the snap about the axis (x).
        const vx_mat3 f = vx_mat3_from_axis_angle(std::numbers::pi_v<float>, {0.0f, 1.0f, 0.0f});
        const vx_mat3 expected =
            c.theta == 0.0f ? f : f * vx_mat3_from_axis_angle(c.theta, {1.0f, 0.0f, 0.0f});
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(r[i], expected[i], 1e-5f) << i;
    }
    // Exactly one side mirrored in y: no base turn.
    connector_pair mirrored(0, 0);
    mirrored.definition_b.mirror_flags = 2;
    const vx_mat3 r = mirrored.a.snapped_rotation(mirrored.b, vx_mat3{}, vx_mat3{});
    EXPECT_NEAR(r[0], 1.0f, 1e-5f);
    EXPECT_NEAR(r[8], 1.0f, 1e-5f);
}

TEST(ConnectorCoupling, KindsMakeTheirConstraintAndLinks)
{
    struct kind_case
    {
        std::int32_t a;
        std::int32_t b;
        bool fixed;
        bool ball;
        bool electric;
        bool torque;
    };
    const kind_case cases[] = {
        {0, 0, true, false, false, true}, {1, 1, false, true, false, false}, {4, 4, false, true, true, false},
        {7, 8, true, false, true, true},  {8, 7, true, false, true, true},
    };
    for (const kind_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << "-" << c.b);
        connector_pair rig(c.a, c.b);
        rig.face_each_other();
        rig.a.attach(&rig.scene, rig.body_a, {}, rig.b, rig.body_b, {}, true);
        EXPECT_EQ(rig.a.partner, &rig.b);
        EXPECT_EQ(rig.b.partner, &rig.a);
        EXPECT_TRUE(rig.a.is_master);
        EXPECT_FALSE(rig.b.is_master);
        EXPECT_EQ(rig.a.fixed_constraint != nullptr, c.fixed);
        EXPECT_EQ(rig.b.fixed_constraint, rig.a.fixed_constraint);
        EXPECT_EQ(rig.a.ball_socket_constraint != nullptr, c.ball);
        EXPECT_EQ(rig.a.input_electric.linked_port == &rig.b.input_electric, c.electric);
        EXPECT_EQ(rig.b.input_electric.linked_port == &rig.a.input_electric, c.electric);
        EXPECT_EQ(rig.a.input_torque.partner == &rig.b.input_torque, c.torque);
        EXPECT_EQ(rig.a.input_torque.coupling_limit, c.torque ? 1000000.0f : 1.0f);
        // Parting clears what passed through and the links.
        rig.b.output_bool2.value = true;
        rig.b.output_float.value = 3.0f;
        rig.a.detach(&rig.scene);
        EXPECT_EQ(rig.a.partner, nullptr);
        EXPECT_EQ(rig.b.partner, nullptr);
        EXPECT_FALSE(rig.b.output_bool2.value);
        EXPECT_EQ(rig.b.output_float.value, 0.0f);
        EXPECT_EQ(rig.a.fixed_constraint, nullptr);
        EXPECT_EQ(rig.b.fixed_constraint, nullptr);
        EXPECT_EQ(rig.b.ball_socket_constraint, nullptr);
        EXPECT_EQ(rig.b.input_electric.linked_port, nullptr);
        EXPECT_EQ(rig.b.input_torque.partner, nullptr);
    }
}

TEST(ConnectorCoupling, NoConstraintOffTheAuthorityAndNoSecondAttach)
{
    connector_pair rig(0, 0);
    rig.a.attach(&rig.scene, rig.body_a, {}, rig.b, rig.body_b, {}, false);
    EXPECT_EQ(rig.a.partner, &rig.b);
    EXPECT_EQ(rig.a.fixed_constraint, nullptr);
    EXPECT_EQ(queued_command_count<vx_physics_scene::event_create_constraint_fixed>(rig.scene), 0u);
    connector third;
    third.set_definition(&rig.definition_a);
    rig.a.attach(&rig.scene, rig.body_a, {}, third, rig.body_b, {}, true);
    EXPECT_EQ(rig.a.partner, &rig.b) << "a coupled connector takes no second partner";
    EXPECT_EQ(third.partner, nullptr);
    // A client's detach queues a destroy for the null handle, which the scene ignores.
    rig.a.detach(&rig.scene);
    rig.scene.execute_events();
    EXPECT_EQ(rig.b.partner, nullptr);
}

TEST(ConnectorCoupling, AHingeJoinedWithOpposedAxesKeepsItsPose)
{
    connector_pair rig(2, 2);
    rig.face_each_other();
    const vx_vec3d before = rig.body_b->get_transform().translation();
    rig.a.attach(&rig.scene, rig.body_a, {}, rig.b, rig.body_b, {}, true);
    ASSERT_NE(rig.a.hinge_constraint, nullptr);
    rig.step(60);
    const vx_vec3d after = rig.body_b->get_transform().translation();
    EXPECT_LT((after - before).length(), 0.05) << "the hinge is made at rest where the pair met";
    const vx_vec3 x = vx_vec3_from_vec3d(rig.body_b->get_transform().transform_direction({1.0, 0.0, 0.0}));
    EXPECT_LT(x.x, -0.95f) << "the partner was not snapped round";
}

namespace
{

// A rail of three pieces on body B (owner in the middle) and a carriage on body A.
struct rail_rig : connector_pair
{
    rail_rig() : connector_pair(5, 6)
    {
        b.rail_owner = &b;
        b.rail_min = -0.375f;
        b.rail_max = 0.375f;
        b.rail_length = 0.75f;
        services.settings.infinite_batteries = true;
        services.peers = 2;
    }
    void tick()
    {
        c_vehicle_tick_context context = services.context(&scene, body_a);
        a.input_on_off.value = true;
        a.simulate_tick(context);
    }
    recording_vehicle_services services;
};

} // namespace

TEST(ConnectorRails, CarriagesSlideHoldAndLetGo)
{
    // A piece without a rail owner never takes a carriage.
    {
        rail_rig rig;
        rig.b.rail_owner = nullptr;
        rig.a.attach(&rig.scene, rig.body_a, {}, rig.b, rig.body_b, {}, true);
        EXPECT_EQ(rig.a.partner, nullptr);
        EXPECT_TRUE(rig.b.carriages.empty());
    }
    // Holding: the target is where the input came on, also in later ticks.
    {
        rail_rig rig;
        rig.a.attach(&rig.scene, rig.body_a, {}, rig.b, rig.body_b, {}, true);
        ASSERT_EQ(rig.a.partner, &rig.b);
        ASSERT_NE(rig.a.slider_constraint, nullptr);
        ASSERT_EQ(rig.b.carriages.size(), 1u);
        EXPECT_EQ(rig.b.partner, nullptr) << "the owner's partner is not touched";
        rig.a.slider_constraint->position = 0.1f;
        rig.a.input_bool.value = true;
        rig.tick();
        EXPECT_FLOAT_EQ(rig.a.slider_target_pos, 0.1f);
        rig.a.slider_constraint->position = 0.2f;
        rig.tick();
        EXPECT_FLOAT_EQ(rig.a.slider_target_pos, 0.1f) << "held where the input came on";
        EXPECT_TRUE(rig.a.is_attracting);
        // Past the rail's end it stops attracting, and the search parts the pair.
        rig.a.slider_constraint->position = 0.5f;
        rig.tick();
        EXPECT_FALSE(rig.a.is_attracting);
        // A rail mirrored in z shifts the range by max + min first.
        rig.definition_b.mirror_flags = 4;
        rig.b.rail_min = -0.125f;
        rig.b.rail_max = 0.625f;
        rig.a.slider_constraint->position = -0.3f;
        rig.tick();
        EXPECT_TRUE(rig.a.is_attracting) << "-0.3 lies below the range, shifted by 0.5 inside it";
    }
    // The owner's detach releases every carriage: no slider outlives its rail.
    {
        rail_rig rig;
        rig.a.attach(&rig.scene, rig.body_a, {}, rig.b, rig.body_b, {}, true);
        rig.b.detach(&rig.scene);
        EXPECT_TRUE(rig.b.carriages.empty());
        EXPECT_EQ(rig.a.partner, nullptr);
        EXPECT_EQ(rig.a.slider_constraint, nullptr);
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_constraint_slider>(rig.scene), 1u);
    }
    // The carriage's own detach leaves the owner's list.
    {
        rail_rig rig;
        rig.a.attach(&rig.scene, rig.body_a, {}, rig.b, rig.body_b, {}, true);
        rig.a.detach(&rig.scene);
        EXPECT_TRUE(rig.b.carriages.empty());
        EXPECT_EQ(rig.b.carriages.capacity(), 0u) << "an emptied list gives its storage back";
    }
}

TEST(ConnectorRails, AnOwnerDestroyedFirstLeavesNoCarriagePointingAtIt)
{
    c_component_definition carriage_definition = coupling_definition(5);
    c_component_definition rail_definition = coupling_definition(6);
    connector carriage;
    carriage.set_definition(&carriage_definition);
    {
        connector rail;
        rail.set_definition(&rail_definition);
        rail.rail_owner = &rail;
        carriage.attach(nullptr, nullptr, {}, rail, nullptr, {}, false);
        ASSERT_EQ(carriage.partner, &rail);
    }
    EXPECT_EQ(carriage.partner, nullptr);
}
