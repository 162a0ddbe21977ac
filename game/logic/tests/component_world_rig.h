#pragma once
// A world container on the authority for component tests: ready vehicles whose body 0 is a static
// box, components made by the factory, and one live local player with its peer.

#include "game/logic/c_logic_scene_world.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class component_world_rig
{
public:
    component_world_rig()
    {
        network_roles_reset_for_tests();
        set_network_roles(true, false);
        scene.physics.init_world();
        scene.physics.execute_events();
        add_fixture_block(scene.definitions);
        session.add(0, true);
        world.links.requests = &requests;
        // The world's start links its ropes to its vehicles; this one is not started.
        scene.ropes.vehicles = &scene.rope_vehicles;
    }
    ~component_world_rig()
    {
        scene.ropes.clear(nullptr, &scene.physics);
        // The physics scene owns the boxes; the bodies and the character only point at them.
        for (const vx_owned_ptr<vehicle_local_entry>& entry : scene.vehicles.entries)
        {
            entry->vehicle->wait_body_tasks();
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
                body->physics_object = nullptr;
        }
        if (character != nullptr)
            character->logic_state.rope_end_object = nullptr;
        game_settings_get().infinite_money = false;
        network_roles_reset_for_tests();
    }
    component_world_rig(const component_world_rig&) = delete;
    component_world_rig& operator=(const component_world_rig&) = delete;

    c_scene_vehicle_body& add_vehicle(std::uint32_t id, const vx_vec3d& position)
    {
        vehicle_local_entry* entry = add_ready_vehicle(scene.vehicles, id, position);
        c_scene_vehicle_body& body = *entry->vehicle->bodies.at(0);
        body.physics_object =
            scene.physics.create_box(position, vx_vec3(1.0f, 0.5f, 1.0f), 0.0f, 0, 0, false, false);
        scene.physics.execute_events();
        return body;
    }

    // A component of the class made by the factory, at the voxel of the body.
    template <typename T>
    T& add_component(c_scene_vehicle_body& body, e_vehicle_component_type type, const vx_vec3i& voxel,
                     std::uint32_t subtype = 0)
    {
        definitions.push_back(std::make_unique<c_component_definition>(
            component_definition_builder(static_cast<std::int32_t>(type)).take()));
        c_component_definition& definition = *definitions.back();
        definition.voxels.emplace_back().flags = 1;
        definition.logic_gate_subtype = subtype;
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component_by_type(static_cast<std::uint32_t>(type));
        component->set_definition(&definition);
        component->voxel_position = voxel;
        T& placed = dynamic_cast<T&>(*component);
        EXPECT_TRUE(body.add_component(component));
        return placed;
    }

    // The live local player of the peer at the position, its rope end on a small body there.
    c_object_record& add_player(const vx_vec3d& position, std::uint16_t peer)
    {
        vx_mat4d transform;
        transform.set_translation(position);
        c_object_record& record = scene.objects.create_character_record(transform);
        record.char_type = 0;
        record.is_local_player = true;
        record.live_object = vx_make_owned<c_scene_object_character>(&record, position, 0);
        record.live_object->transform = transform;
        scene.objects.add_live(record);
        record.state = 4;
        character = record.live_object->as_character();
        character->logic_state.object_id = record.id;
        character->char_type = 0;
        character->char_network_peer_id = peer;
        character->is_local_player = true;
        character->transform = transform;
        character->logic_state.rope_end_object =
            scene.physics.create_sphere(position, 0.2f, 0.0f, 0, 0, false);
        scene.physics.execute_events();
        session.add(peer).character = &record;
        return record;
    }

    c_scene scene{c_scene::without_workers};
    c_client_to_server_request_queue requests;
    c_logic_scene_world world{scene, nullptr};
    fake_session session;
    logic_to_game_queue events;
    c_game_logic logic{world, {true, false}};
    std::vector<std::unique_ptr<c_component_definition>> definitions;
    c_scene_object_character* character = nullptr;
};
