// The moved flag of a local vehicle entry: the streaming moves a ready vehicle's bodies to its
// record's transform with their velocities zeroed and clears the flag; an entry whose reload was
// asked for, or that is not ready, keeps it. What is stuck to a moved vehicle comes loose first.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_detach_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class SceneMovedVehicles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.physics.init_world();
        scene.physics.execute_events();
    }
    void TearDown() override
    {
        // The physics scene owns the boxes; the bodies only point at them.
        for (const vx_owned_ptr<vehicle_local_entry>& entry : scene.vehicles.entries)
        {
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
                body->physics_object = nullptr;
        }
    }

    // A record and a ready entry at `at`, its one body a moving box there.
    vehicle_local_entry& add(const vx_vec3d& at)
    {
        vx_mat4d transform;
        transform.set_translation(at);
        vehicle_registry_record& record = scene.vehicle_registry.add_record(transform);
        vehicle_add_arguments arguments;
        arguments.vehicle_id = record.id;
        auto vehicle = vx_make_owned<c_scene_vehicle>(transform);
        c_scene_vehicle_body& body = *vehicle->bodies.push_back(vx_make_owned<c_scene_vehicle_body>(0));
        body.physics_object =
            scene.physics.create_box(at, vx_vec3(0.5f, 0.5f, 0.5f), 10.0f, 0, 0, false, true);
        scene.physics.execute_events();
        scene.physics.set_linear_velocity(body.physics_object, {3.0f, 0.0f, 0.0f});
        scene.physics.set_angular_velocity(body.physics_object, {0.0f, 1.0f, 0.0f});
        scene.physics.execute_events();
        record.entry = scene.vehicles.add_vehicle(arguments, std::move(vehicle));
        record.entry->state = vehicle_state_ready;
        return *record.entry;
    }

    // What a script's move does: the record and the vehicle take the target, the flag goes up.
    void move(vehicle_local_entry& entry, const vx_vec3d& to)
    {
        vehicle_registry_record& record = *scene.vehicle_registry.find(entry.vehicle_id);
        record.transform.set_translation(to);
        entry.vehicle->transform = record.transform;
        entry.moved = 1;
    }

    void run_streaming()
    {
        const streaming_context context{
            {}, scene.vehicle_registry, scene.vehicles, file_lock, &scene.physics, nullptr, nullptr, {}};
        scene.streaming.process_moved_vehicles(context);
        scene.physics.execute_events();
    }

    vx_fair_mutex file_lock;
    c_scene scene{c_scene::without_workers};
};

TEST_F(SceneMovedVehicles, BodiesGoToTheRecordAtRest)
{
    vehicle_local_entry& entry = add({10.0, 0.0, 0.0});
    move(entry, {300.0, 5.0, -40.0});
    run_streaming();
    const vx_physics_scene_object& body = *entry.vehicle->bodies.at(0)->physics_object;
    EXPECT_EQ(body.get_transform().translation(), (vx_vec3d{300.0, 5.0, -40.0}));
    EXPECT_EQ(body.linear_velocity, vx_vec3());
    EXPECT_EQ(body.get_angular_velocity(), vx_vec3());
    EXPECT_EQ(entry.moved, 0);
    EXPECT_EQ(entry.vehicle->transform.translation(), (vx_vec3d{300.0, 5.0, -40.0}));
}

TEST_F(SceneMovedVehicles, WhatIsStuckToAMovedVehicleComesLooseFirst)
{
    vehicle_local_entry& entry = add({10.0, 0.0, 0.0});
    c_object_record bomb_record{40, vx_mat4d(), dynamic_object_type_crate};
    c_scene_object_movable bomb;
    bomb.construct(&bomb_record, 40, scene.physics, {10.0, 0.7, 0.0}, movable_object_type_c4, 1.0f, 1);
    scene.physics.execute_events();
    movable_attach_to_vehicle_body(scene.physics, bomb, &entry.vehicle->bodies, 0, false, {});
    ASSERT_NE(bomb.attach_constraint, nullptr);

    move(entry, {300.0, 5.0, -40.0});
    run_streaming();
    EXPECT_EQ(bomb.attach_constraint, nullptr);
    EXPECT_EQ(bomb.attached_vehicle, nullptr);
    EXPECT_TRUE(entry.vehicle->bodies.at(0)->attached_movables.empty());
    EXPECT_EQ(bomb_record.bomb_vehicle_id, -1);
    bomb.destroy_physics(scene.physics);
    scene.physics.execute_events();
}

TEST_F(SceneMovedVehicles, AReloadOrALoadInFlightKeepsTheFlag)
{
    struct kept_case
    {
        const char* name;
        std::uint8_t unload_request;
        std::int32_t state;
    };
    const std::vector<kept_case> cases = {
        {"reload asked for", 1, vehicle_state_ready},
        {"still loading", 0, vehicle_state_loading},
    };
    for (const kept_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vehicle_local_entry& entry = add({0.0, 0.0, 50.0 * scene.vehicles.entries.size()});
        const vx_vec3d before = entry.vehicle->bodies.at(0)->physics_object->get_transform().translation();
        entry.unload_request = c.unload_request;
        entry.state = c.state;
        move(entry, {900.0, 0.0, 0.0});
        run_streaming();
        EXPECT_EQ(entry.moved, 1);
        EXPECT_EQ(entry.vehicle->bodies.at(0)->physics_object->get_transform().translation(), before);
        entry.state = vehicle_state_ready;
    }
}

} // namespace
