// Request 16: a release always passes; a grab needs the sender's live character within reach of
// a handle of a ready vehicle that is no rail or carriage piece. Whatever passes reaches every
// joined peer as event 17; the rest is dropped without an event.

#include "definitions/c_component_definition.h"
#include "server/requests/client_request_table.h"
#include "server/requests/tests/request_test_support.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Sends grabs and releases through the request handler against a small made-up deck and counts the
// attach events in each peer's open update. The fixture plugs the deck in as the handler's source
// of vehicle controls and gives one peer a live character a metre from it. The test then walks a
// table of cases, restoring the character, the tick, the budget and the updates before each, so
// the cases do not depend on their order.
constexpr std::uint32_t deck_vehicle = 21;
const vx_vec3i rail_voxel{0, 1, 4};
const vx_vec3i carriage_voxel{1, 1, 4};
const vx_vec3i handle_voxel{2, 1, 4};
const vx_vec3i block_voxel{3, 1, 4};
const vx_vec3i button_voxel{4, 1, 4};

// Vehicle 21's deck: a rail piece, a carriage, a plain handle, a coupling connector and a button,
// all 10 m along x.
class deck_pieces final : public c_vehicle_control_access
{
public:
    deck_pieces()
    {
        rail_definition.connector_type = 6;
        carriage_definition.connector_type = 5;
        block_definition.connector_type = 0;
        rail.set_definition(&rail_definition);
        carriage.set_definition(&carriage_definition);
        block.set_definition(&block_definition);
    }

    // Null for another vehicle, another body or an unknown voxel. The position is written before
    // the voxel is matched, so {9, 9, 9} on the deck gives null with the position set to x = 10.
    c_scene_vehicle_component_base* find_control(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                 const vx_vec3i& voxel, vx_vec3d& position) override
    {
        if (vehicle_id != deck_vehicle || body_index != 0)
            return nullptr;
        // One spot for all pieces, so reach depends on the character alone: 1 m away at x = 9, 60
        // m away at x = 70.
        position = {10.0, 0.0, 0.0};
        if (voxel == rail_voxel)
            return &rail;
        if (voxel == carriage_voxel)
            return &carriage;
        if (voxel == handle_voxel)
            return &handle;
        if (voxel == block_voxel)
            return &block;
        // The button is found but is no handle, so its case tests the refusal by kind of piece,
        // unlike a voxel where nothing is found.
        return voxel == button_voxel ? &button : nullptr;
    }

    // The connectors are given the addresses of these definitions. Declared first, the definitions
    // are built before the connectors and destroyed after them.
    c_component_definition rail_definition;
    c_component_definition carriage_definition;
    c_component_definition block_definition;
    c_scene_vehicle_component_connector rail;
    c_scene_vehicle_component_connector carriage;
    c_scene_vehicle_component_connector block;
    c_scene_vehicle_component_handle handle;
    c_scene_vehicle_component_button button;
};

class HandleGrabRequests : public RequestSession
{
protected:
    void SetUp() override
    {
        RequestSession::SetUp();
        handler.set_vehicle_controls(&pieces);
        vx_mat4d near;
        near.set_translation({9.0, 0.0, 0.0});
        character = std::make_unique<c_object_record>(101, near, dynamic_object_type_character);
        character->pseudo_incapacitated_ticks = 36000;
        // The fixture keeps ownership and the peer gets a plain pointer. Only this peer is given a
        // character here; the cases sent by the other peer rely on that.
        session.find_peer(plain_peer)->character = character.get();
    }

    static vx_owned_ptr<c_client_to_server_request_attach_to_handle> grab(const vx_vec3i& voxel,
                                                                          bool attach = true)
    {
        auto request = vx_make_owned<c_client_to_server_request_attach_to_handle>();
        request->vehicle_id = deck_vehicle;
        request->voxel = voxel;
        // False turns the same request into a release.
        request->flag_a = attach;
        return request;
    }

    // Counts only what stands in the peer's present update message, so a case needs fresh updates
    // before it acts.
    std::size_t handle_events(std::uint16_t peer_id)
    {
        std::size_t count = 0;
        for (const auto& event : session.find_peer(peer_id)->update_message->events)
            count += event->type_id == c_server_to_client_event_attach_to_handle::kind_id ? 1 : 0;
        return count;
    }

    deck_pieces pieces;
    std::unique_ptr<c_object_record> character;
};

} // namespace

TEST_F(HandleGrabRequests, WhatPassesReachesEveryPeerAndTheRestIsDropped)
{
    struct grab_case
    {
        const char* name;
        // Run inside the loop after the reset, so a case can first move or kill the character and
        // then send.
        std::function<void()> act;
        bool relayed;
    };
    const std::vector<grab_case> cases = {
        {"a handle", [this] { send(plain_peer, grab(handle_voxel)); }, true},
        {"a coupling connector", [this] { send(plain_peer, grab(block_voxel)); }, true},
        {"a rail piece", [this] { send(plain_peer, grab(rail_voxel)); }, false},
        {"a carriage", [this] { send(plain_peer, grab(carriage_voxel)); }, false},
        {"no handle", [this] { send(plain_peer, grab(button_voxel)); }, false},
        {"nothing there",
         [this] {
             send(plain_peer, grab({9, 9, 9}));
         },
         false},
        {"out of reach",
         [this]
         {
             vx_mat4d far;
             far.set_translation({70.0, 0.0, 0.0});
             character->transform = far;
             send(plain_peer, grab(handle_voxel));
         },
         false},
        {"without a character", [this] { send(other_peer, grab(handle_voxel)); }, false},
        {"a dead character",
         [this]
         {
             // Zero ticks left stands for dead, against the 36000 of a live character; position
             // and voxel stay good, so only this can cause the drop.
             character->pseudo_incapacitated_ticks = 0;
             send(plain_peer, grab(handle_voxel));
         },
         false},
        {"a release of a rail from far away, without a character",
         [this] { send(other_peer, grab(rail_voxel, false)); }, true},
    };
    for (const grab_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_mat4d near;
        near.set_translation({9.0, 0.0, 0.0});
        // Undoes what an earlier case did to the character, such as the move to x = 70 or the
        // zeroed ticks.
        character->transform = near;
        character->pseudo_incapacitated_ticks = 36000;
        // A new tick for the budget keeps requests of earlier cases from counting against this
        // one.
        ++session.network_tick;
        handler.budget().begin_tick(session.network_tick);
        open_updates();
        c.act();
        // The sender is checked along with the other peers: one event each when relayed, none when
        // dropped.
        for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
            EXPECT_EQ(handle_events(peer), c.relayed ? 1u : 0u) << peer;
    }
}
