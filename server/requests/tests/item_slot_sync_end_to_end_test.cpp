// The real server program with two clients: A's item slot updates are checked against the slots
// the server keeps, and B hears only what passed, corrected where it had to be.

#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Upper limit for each single wait, not for the whole test; the waits end as soon as their
// condition holds.
constexpr std::chrono::milliseconds sync_answer_limit{20000};
constexpr std::int32_t kit_flashlight = 15;
constexpr std::int32_t refused_rifle = 39;

// Runs the server program with an admin client, a, and a second client, b. Both have to be pumped
// for messages to move, so the waits go through pump_both.
class ServerItemSlotSync : public server_test::vehicle_end_to_end_server
{
protected:
    ServerItemSlotSync() : vehicle_end_to_end_server(sync_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_item_slot_sync_");
        const std::string admin_key = m_folder + "admin.key";
        // Supplies the player id that belongs to the key file. The configuration must hold that id
        // before the server starts; the client a then joins with the same key.
        c_server_test_client probe(admin_key);
        write_config(probe.player_id());
        start();
        a = std::make_unique<c_server_test_client>(admin_key);
        join(*a, "Keeper");
        join(b, "Diver");
        // A character id of 0 means that the client has no character yet. The test needs a's id to
        // find its slot events, so setup waits for both.
        ASSERT_TRUE(pump_both([&] { return a->own_character() != 0 && b.own_character() != 0; }))
            << m_server->output();
    }

    bool pump_both(const std::function<bool()>& done)
    {
        return c_server_test_client::pump_all_until({a.get(), &b}, done, sync_answer_limit);
    }

    // The slot events for the character that the client received so far.
    static std::vector<const c_server_to_client_event_set_inventory_item*>
    slots_of(c_server_test_client& client, std::uint32_t character)
    {
        // The search starts from the client's first update each time, so the result grows over the
        // test: three events at first, four at the end. The pointers refer to events that the
        // client still owns.
        std::vector<const c_server_to_client_event_set_inventory_item*> found;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                // The cast below is valid only for this kind of event, so others are skipped
                // first.
                if (event->type_id != c_server_to_client_event_set_inventory_item::kind_id)
                    continue;
                const auto& slot = static_cast<const c_server_to_client_event_set_inventory_item&>(*event);
                if (slot.character_id == character)
                    found.push_back(&slot);
            }
        }
        return found;
    }

    // Kind 0 stands for an empty slot. Uses and charge replace whatever construct_item filled in,
    // so a request can carry any claim.
    static vx_owned_ptr<c_client_to_server_request> sync(std::uint32_t index, std::int32_t kind,
                                                         std::int32_t uses, float charge)
    {
        auto request = vx_make_owned<c_client_to_server_request_sync_item_slot>();
        request->slot_index = index;
        request->item = c_inventory_slot::construct_item(kind);
        request->item.uses = uses;
        request->item.oxygen = charge;
        return request;
    }

    std::unique_ptr<c_server_test_client> a;
    c_server_test_client b;
};

// Shows a refusal by what does not arrive. A refused request gives b nothing to wait for, so each
// group of refusals is followed by a request that passes, and its event marks the point up to
// which the server has worked.
TEST_F(ServerItemSlotSync, OnlyWhatTheStoredSlotsAllowReachesTheOtherPlayer)
{
    const std::uint32_t character = a->own_character();
    a->queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            // Emptying passes whatever the slots held.
            requests.push(sync(2, 0, 0, 0.0f));
            requests.push(sync(3, 0, 0, 0.0f));
            // An item the slot does not hold is refused, twice.
            requests.push(sync(2, refused_rifle, 30, 0.0f));
            // Slot 3 was emptied two requests earlier, so the flashlight meets an empty slot,
            // whatever the character started with.
            requests.push(sync(3, kit_flashlight, 0, 100.0f));
            // A last one that passes: whatever the others gave comes before it.
            requests.push(sync(3, 0, 0, 0.0f));
        });
    ASSERT_TRUE(pump_both([&] { return slots_of(b, character).size() >= 3; })) << m_server->output();
    const auto slots = slots_of(b, character);
    // Five requests went out and three pass: slot 2, slot 3 and slot 3 again. A fourth event here
    // would come from one of the refused two.
    ASSERT_EQ(slots.size(), 3u) << m_server->output();
    const std::uint32_t indices[] = {2, 3, 3};
    for (std::size_t n = 0; n < slots.size(); ++n)
    {
        EXPECT_EQ(slots[n]->slot_index, indices[n]);
        EXPECT_EQ(slots[n]->slot.item, 0);
        EXPECT_FALSE(slots[n]->flag);
    }

    // One console line for A's connection however many it sent.
    ASSERT_TRUE(m_server->wait_for_output("(Keeper) sent an item slot the server refused or corrected",
                                          sync_answer_limit))
        << m_server->output();
    // Sent once the console line is known to be there, so this refusal would add a second one if
    // the limit did not hold for the connection.
    a->queue_requests([](c_client_to_server_request_queue& requests)
                      { requests.push(sync(2, refused_rifle, 30, 0.0f)); });
    a->queue_requests([](c_client_to_server_request_queue& requests) { requests.push(sync(3, 0, 0, 0.0f)); });
    ASSERT_TRUE(pump_both([&] { return slots_of(b, character).size() >= 4; })) << m_server->output();
    // Taken after the fourth event, when the refusal before it has been handled. Both counts then
    // read the same text.
    const std::string output = m_server->output();
    EXPECT_EQ(count_of(output, "sent an item slot the server refused or corrected"), 1u) << output;
    EXPECT_EQ(count_of(output, "[ERROR]"), 0u) << output;
}

} // namespace
