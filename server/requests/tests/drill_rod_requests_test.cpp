// Drill-rod requests (102 to 104) in the handler: a rack of a ready vehicle gets one rod for any
// number of requests of the server's own client, told to every peer with event 172 mode 0 (the
// snapshot to every peer but the server's own); what is not a free rack is dropped with a line;
// players' requests are refused.

#include "server/requests/c_drill_rod_requests.h"
#include "server/requests/tests/request_test_support.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{

class DrillRodRequests : public RequestSession
{
protected:
    void SetUp() override
    {
        RequestSession::SetUp();
        handler.set_drill_rod_requests(&drill_rods);
        (void)scene.physics.init_world();
        vehicle_registry_record& record = scene.vehicle_registry.add_record(vx_mat4d());
        vehicle_add_arguments arguments;
        arguments.vehicle_id = record.id;
        auto vehicle = vx_make_owned<c_scene_vehicle>(vx_mat4d());
        body = vehicle->bodies.push_back(vx_make_owned<c_scene_vehicle_body>(1)).get();
        body->physics_object =
            scene.physics.create_box({0.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 0.0f, 0, 0, false, false);
        scene.physics.execute_events();
        entry = scene.vehicles.add_vehicle(arguments, std::move(vehicle));
        ASSERT_NE(entry, nullptr);
        entry->state = vehicle_state_ready;
        record.entry = entry;
        vehicle_id = record.id;
        for (const auto& [kind, voxel] : {std::pair{e_oil_component_type::storage, rack},
                                          std::pair{e_oil_component_type::slider, slider}})
        {
            c_component_definition& definition = definitions.emplace_back();
            definition.type = 59;
            definition.oil_component_type = static_cast<std::int32_t>(kind);
            definition.voxels.push_back({});
            std::unique_ptr<c_scene_vehicle_component_base> part =
                std::make_unique<c_scene_vehicle_component_oil_rig>();
            part->voxel_position = voxel;
            part->set_definition(&definition);
            ASSERT_TRUE(body->add_component(part));
        }
    }
    void TearDown() override
    {
        body->physics_object = nullptr;
        RequestSession::TearDown();
    }

    vx_owned_ptr<c_client_to_server_request_spawn_drill_rod_storage> storage(const vx_vec3i& voxel,
                                                                             std::uint32_t body_id = 1)
    {
        auto request = vx_make_owned<c_client_to_server_request_spawn_drill_rod_storage>();
        request->vehicle_id = vehicle_id;
        request->body_index = body_id;
        request->voxel = voxel;
        return request;
    }
    std::vector<c_object_record*> rods() const
    {
        std::vector<c_object_record*> found;
        for (c_object_record* record : scene.objects.live_records())
        {
            if (record->type == dynamic_object_type_drill_rod && !record->is_removed)
                found.push_back(record);
        }
        return found;
    }
    std::uint32_t count_events(std::uint16_t peer_id, std::uint32_t type) const
    {
        std::uint32_t count = 0;
        for (const auto& event : session.find_peer(peer_id)->update_message->events)
            count += event->type_id == type ? 1 : 0;
        return count;
    }

    static constexpr vx_vec3i rack{0, 1, 0};
    static constexpr vx_vec3i slider{0, 1, 8};
    c_scene scene{c_scene::without_workers};
    c_drill_rod_requests drill_rods{session, scene};
    std::deque<c_component_definition> definitions;
    c_scene_vehicle_body* body = nullptr;
    vehicle_local_entry* entry = nullptr;
    std::uint32_t vehicle_id = 0;
};

TEST_F(DrillRodRequests, TheServersOwnClientGetsOneRodForARack)
{
    send(server_peer, storage(rack));
    ++session.network_tick;
    send(server_peer, storage(rack));
    ASSERT_EQ(rods().size(), 1u);
    const c_object_record& rod = *rods().front();
    EXPECT_EQ(rod.drill_segments, 1);
    // Its middle at the rack, its axis along the rack's z.
    const vx_vec3d middle = rod.transform.translation();
    EXPECT_NEAR(middle.y, 5.25, 1e-6);
    EXPECT_NEAR(rod.transform[10], 1.0, 1e-6);
    EXPECT_EQ(drill_rods.rods_made(), 1u);
    EXPECT_EQ(drill_rods.dropped(), 1u);
    // Mode 0 to every peer; the snapshot to every peer but the server's own.
    for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
    {
        EXPECT_EQ(count_events(peer, c_server_to_client_event_component_drill_rod_constraint::kind_id), 1u);
        EXPECT_EQ(count_events(peer, c_server_to_client_event_add_object::kind_id),
                  peer == server_peer ? 0u : 1u);
    }
    const auto* link = static_cast<const c_server_to_client_event_component_drill_rod_constraint*>(
        session.find_peer(plain_peer)->update_message->events.back().get());
    EXPECT_EQ(link->id_a, 0u);
    EXPECT_EQ(link->id_b, rod.id);
    EXPECT_EQ(link->id_c, vehicle_id);
    EXPECT_EQ(link->id_d, 1u);
    EXPECT_EQ(link->voxel, rack);
}

TEST_F(DrillRodRequests, WhatIsNotAFreeRackOrComesFromAPlayerMakesNoRod)
{
    struct refusal_case
    {
        const char* name;
        std::uint16_t sender;
        std::uint32_t type;
        vx_vec3i voxel;
        std::uint32_t body_id;
    };
    const refusal_case cases[] = {
        {"a player's storage request", admin_peer, 104, rack, 1},
        {"a player's weld", plain_peer, 102, rack, 1},
        {"a player's cut", other_peer, 103, rack, 1},
        {"a slider is no rack", server_peer, 104, slider, 1},
        {"no part at the voxel", server_peer, 104, {5, 5, 5}, 1},
        {"no such body", server_peer, 104, rack, 7},
        {"the server's own weld, not served yet", server_peer, 102, rack, 1},
        {"the server's own cut, not served yet", server_peer, 103, rack, 1},
    };
    for (const refusal_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++session.network_tick;
        const std::string before = log.text();
        if (c.type == 104)
            send(c.sender, storage(c.voxel, c.body_id));
        else if (c.type == 102)
            send(c.sender, vx_make_owned<c_client_to_server_request_weld_drill_rods>());
        else
            send(c.sender, vx_make_owned<c_client_to_server_request_unweld_drill_rods>());
        EXPECT_TRUE(rods().empty());
        EXPECT_GT(log.text().size(), before.size()) << "one line each";
    }
}

} // namespace
