// Request 83: a manual door is flipped for every player only when the sender's live character is
// within reach of a door of the class the sliding flag names and the request does not open a
// locked, closed door. Anything else is dropped, and the sender alone hears the door's real state.

#include "definitions/c_component_definition.h"
#include "server/requests/client_request_table.h"
#include "server/requests/tests/request_test_support.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// Runs a table of door requests through the request handler and counts the door events each peer's
// update message then holds. The handler finds the doors through barge_doors, which answers for
// one vehicle from two members the cases can lock or open beforehand. The fixture hangs that
// lookup on the handler and gives plain_peer a character, while other_peer is left without one.
// Each case starts from the same state, in a tick of its own, and only then sends its request.
constexpr std::uint32_t barge_vehicle = 31;
const vx_vec3i hinged_voxel{0, 1, 0};
const vx_vec3i sliding_voxel{2, 1, 0};

// Vehicle 31: a hinged and a sliding manual door, 10 m along x.
class barge_doors final : public c_vehicle_control_access
{
public:
    c_scene_vehicle_component_base* find_control(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                 const vx_vec3i& voxel, vx_vec3d& position) override
    {
        if (vehicle_id != barge_vehicle || body_index != 0)
            return nullptr;
        // Both doors share one position, and it is written before the voxel is looked at, so a
        // voxel without a door returns null with the position already set.
        position = {10.0, 0.0, 0.0};
        if (voxel == hinged_voxel)
            return &hinged;
        return voxel == sliding_voxel ? &sliding : nullptr;
    }

    c_scene_vehicle_component_door_manual hinged;
    c_scene_vehicle_component_door_manual_sliding sliding;
};

class ManualDoorRequests : public RequestSession
{
protected:
    void SetUp() override
    {
        RequestSession::SetUp();
        handler.set_vehicle_controls(&doors);
        character = std::make_unique<c_object_record>(101, vx_mat4d(), dynamic_object_type_character);
        // The peer gets a plain pointer while the fixture keeps ownership, so the record has to
        // live as long as requests are sent.
        session.find_peer(plain_peer)->character = character.get();
    }

    static vx_owned_ptr<c_client_to_server_request_set_manual_door> door(const vx_vec3i& voxel, bool open,
                                                                         bool sliding)
    {
        auto request = vx_make_owned<c_client_to_server_request_set_manual_door>();
        request->vehicle_id = barge_vehicle;
        request->voxel = voxel;
        request->flag_a = open;
        request->flag_b = sliding;
        return request;
    }

    // The pointers lead into the peer's current update message and are good only while its events
    // live. type_id is compared first because the static_cast checks nothing itself.
    std::vector<const c_server_to_client_event_set_manual_door*> door_events(std::uint16_t peer_id)
    {
        std::vector<const c_server_to_client_event_set_manual_door*> found;
        for (const auto& event : session.find_peer(peer_id)->update_message->events)
        {
            if (event->type_id == c_server_to_client_event_set_manual_door::kind_id)
                found.push_back(static_cast<const c_server_to_client_event_set_manual_door*>(event.get()));
        }
        return found;
    }

    barge_doors doors;
    std::unique_ptr<c_object_record> character;
};

} // namespace

TEST_F(ManualDoorRequests, OnlyAllowedTogglesReachEveryPeerAndTheSenderHearsTheTruth)
{
    struct door_case
    {
        const char* name;
        std::function<void()> act;
        // Whether server_peer and admin_peer get one event each; the sender then gets one too.
        bool relayed;
        // The answer the sender alone gets (is_open of the door) when refused for a door.
        bool answered;
    };
    const std::vector<door_case> cases = {
        {"opening an unlocked door", [this] { send(plain_peer, door(hinged_voxel, true, false)); }, true,
         false},
        {"opening a locked, closed door",
         [this]
         {
             doors.hinged.is_on = true;
             send(plain_peer, door(hinged_voxel, true, false));
         },
         false, true},
        {"closing a locked, open door",
         [this]
         {
             doors.hinged.is_on = true;
             doors.hinged.is_open = true;
             send(plain_peer, door(hinged_voxel, false, false));
         },
         true, false},
        {"the sliding flag on a hinged door", [this] { send(plain_peer, door(hinged_voxel, true, true)); },
         false, true},
        {"a locked sliding door",
         [this]
         {
             doors.sliding.is_on = true;
             send(plain_peer, door(sliding_voxel, true, true));
         },
         false, true},
        {"out of reach",
         [this]
         {
             // 70 m along x against the door's 10 leaves 60 m between them; the usual 9 leaves 1.
             vx_mat4d far;
             far.set_translation({70.0, 0.0, 0.0});
             character->transform = far;
             send(plain_peer, door(hinged_voxel, true, false));
         },
         false, true},
        {"without a character", [this] { send(other_peer, door(hinged_voxel, true, false)); }, false, true},
        {"nothing there",
         [this] {
             send(plain_peer, door({7, 7, 7}, true, false));
         },
         false, false},
    };
    for (const door_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_mat4d near;
        near.set_translation({9.0, 0.0, 0.0});
        character->transform = near;
        character->pseudo_incapacitated_ticks = 36000;
        // Cases change the doors, so each starts with them unlocked and closed. Otherwise the
        // locked, open hinged door of the third case would remain for the fourth, which expects an
        // answer saying closed.
        doors.hinged.is_on = false;
        doors.hinged.is_open = false;
        doors.sliding.is_on = false;
        doors.sliding.is_open = false;
        ++session.network_tick;
        handler.budget().begin_tick(session.network_tick);
        open_updates();
        c.act();
        for (const std::uint16_t peer : {server_peer, admin_peer})
            EXPECT_EQ(door_events(peer).size(), c.relayed ? 1u : 0u) << peer;
        // Comparing through std::string compares the text, not the addresses. The names here and
        // below have to match the table: with a renamed row the wrong peer's events would be read.
        const std::uint16_t sender = c.name == std::string("without a character") ? other_peer : plain_peer;
        const auto answers = door_events(sender);
        // Asserted rather than expected because front() on an empty vector is undefined. With no
        // door at the voxel the count is 0, so even the sender hears nothing.
        ASSERT_EQ(answers.size(), c.relayed || c.answered ? 1u : 0u);
        if (c.answered)
        {
            // The door's own state and class, not what the request asked.
            const bool sliding = c.name == std::string("a locked sliding door");
            EXPECT_FALSE(answers.front()->flag_a);
            // For the sliding flag on a hinged door, the request carries true and the answer has
            // to carry false.
            EXPECT_EQ(answers.front()->flag_b, sliding);
        }
    }
}
