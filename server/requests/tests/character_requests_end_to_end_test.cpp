// The real server program with three clients (A an admin, B and C plain players): B's own health,
// death and respawn reach everyone; what B claims of C's character or of an empty slot reaches
// nobody.

#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace
{

constexpr std::chrono::milliseconds character_answer_limit{20000};
// Long enough for a request to be answered if it were.
constexpr std::chrono::milliseconds character_quiet_time{1500};

// Events of the type the client received so far that the test accepts.
std::size_t received(c_server_test_client& client, std::uint32_t type,
                     const std::function<bool(const c_server_to_client_event&)>& accept = {})
{
    std::size_t count = 0;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == type && (!accept || accept(*event)))
                ++count;
        }
    }
    return count;
}

// The character record of the peer as the client's join snapshot gave it; null when none came.
std::unique_ptr<c_object_record> joined_record(c_server_test_client& client, std::uint16_t peer_id)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_spawn_player::kind_id)
                continue;
            const auto& spawn = static_cast<const c_server_to_client_event_spawn_player&>(*event);
            if (spawn.peer_id != peer_id)
                continue;
            auto record = std::make_unique<c_object_record>();
            (void)record->read_binary_snapshot(
                {spawn.character_record.data(), spawn.character_record.size()});
            return record;
        }
    }
    return nullptr;
}

class ServerCharacterRequests : public server_test::vehicle_end_to_end_server
{
protected:
    ServerCharacterRequests() : vehicle_end_to_end_server(character_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_character_requests_");
        const std::string admin_key = m_folder + "admin.key";
        c_server_test_client probe(admin_key);
        write_config(probe.player_id());
        start();
        a = std::make_unique<c_server_test_client>(admin_key);
        join(*a, "Keeper");
        join(b, "Diver");
        join(c, "Pilot");
        for (c_server_test_client* client : {a.get(), &b, &c})
        {
            ASSERT_TRUE(pump_all([&] { return client->own_character() != 0; })) << m_server->output();
        }
        ASSERT_TRUE(
            pump_all([&] { return a->character_of(peer_of(b)) != 0 && c.character_of(peer_of(b)) != 0; }));
    }

    static std::uint16_t peer_of(c_server_test_client& client) { return client.session().local_peer_id(); }

    // Pumps every client until `done` holds or the time is up.
    bool pump_all(const std::function<bool()>& done, std::chrono::milliseconds limit = character_answer_limit)
    {
        return c_server_test_client::pump_all_until({a.get(), &b, &c}, done, limit);
    }
    void quiet()
    {
        (void)pump_all([] { return false; }, character_quiet_time);
    }

    // Counts of the type, for every client, accepted by the test.
    std::array<std::size_t, 3>
    everyone(std::uint32_t type, const std::function<bool(const c_server_to_client_event&)>& accept = {})
    {
        return {received(*a, type, accept), received(b, type, accept), received(c, type, accept)};
    }

    std::unique_ptr<c_server_test_client> a;
    c_server_test_client b;
    c_server_test_client c;
};

TEST_F(ServerCharacterRequests, OwnHealthDeathAndRespawnReachEveryoneAndClaimsOnOthersReachNobody)
{
    const std::uint32_t b_character = b.own_character();
    const std::uint32_t c_character = c.own_character();
    const std::unique_ptr<c_object_record> b_record = joined_record(b, peer_of(b));
    ASSERT_NE(b_record, nullptr);
    vx_mat4d beside;
    beside.set_translation(b_record->position() + vx_vec3d(1.0, 0.0, 0.0));
    std::size_t carried = 0;
    std::uint32_t empty_slot = 0;
    std::uint32_t carried_slot = 0;
    for (std::uint32_t n = 1; n < c_character_inventory::outfit_slot; ++n)
    {
        if (b_record->inventory_data.slots[n].item != 0)
        {
            ++carried;
            carried_slot = n;
        }
        else
        {
            empty_slot = n;
        }
    }
    ASSERT_NE(empty_slot, 0u);
    const auto naming = [](std::uint32_t id)
    {
        return [id](const c_server_to_client_event& event) {
            return static_cast<const c_server_to_client_event_sync_character_health&>(event).character_id ==
                   id;
        };
    };
    constexpr std::uint32_t health = c_server_to_client_event_sync_character_health::kind_id;

    // Health: B's own reaches A and C; one naming C's character reaches nobody.
    for (const std::uint32_t id : {b_character, c_character})
    {
        b.queue_requests(
            [id](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_sync_character_health>();
                request->character_id = id;
                request->health = 80.0f;
                request->value = 36000;
                request->value_a = 100.0f;
                request->value_b = 15.0f;
                requests.push(std::move(request));
            });
    }
    ASSERT_TRUE(pump_all(
        [&] {
            return received(*a, health, naming(b_character)) == 1 &&
                   received(c, health, naming(b_character)) == 1;
        }))
        << m_server->output();
    quiet();
    EXPECT_EQ(everyone(health, naming(c_character)), (std::array<std::size_t, 3>{0, 0, 0}));

    // Respawn while healthy: everyone hears of it at a bought base; nothing is dropped.
    constexpr std::uint32_t respawn = c_server_to_client_event_respawn_character::kind_id;
    constexpr std::uint32_t added = c_server_to_client_event_add_object::kind_id;
    // Dropped items, not the objects the world streams in.
    const auto dropped_item = [](const c_server_to_client_event& event)
    {
        const auto& add = static_cast<const c_server_to_client_event_add_object&>(event);
        c_object_record record;
        (void)record.read_binary_snapshot({add.object_data.data(), add.object_data.size()});
        return record.type == dynamic_object_type_equipment;
    };
    const std::array<std::size_t, 3> objects_before = everyone(added, dropped_item);
    b.queue_requests([](c_client_to_server_request_queue& requests)
                     { requests.push(vx_make_owned<c_client_to_server_request_respawn_player>()); });
    ASSERT_TRUE(pump_all(
        [&] {
            return everyone(respawn) == std::array<std::size_t, 3>{1, 1, 1};
        }))
        << m_server->output();
    quiet();
    EXPECT_EQ(everyone(added, dropped_item), objects_before);

    // Two death notices: one kill each.
    constexpr std::uint32_t kill = c_server_to_client_event_kill_character::kind_id;
    b.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            requests.push(vx_make_owned<c_client_to_server_request_notify_dead>());
            requests.push(vx_make_owned<c_client_to_server_request_notify_dead>());
        });
    ASSERT_TRUE(pump_all(
        [&] {
            return everyone(kill) == std::array<std::size_t, 3>{1, 1, 1};
        }))
        << m_server->output();
    b.queue_requests([](c_client_to_server_request_queue& requests)
                     { requests.push(vx_make_owned<c_client_to_server_request_notify_dead>()); });
    quiet();
    EXPECT_EQ(everyone(kill), (std::array<std::size_t, 3>{1, 1, 1}));

    // Dropping from C's character, or from B's own slot that the notices left empty, tells nobody.
    constexpr std::uint32_t slot_set = c_server_to_client_event_set_inventory_item::kind_id;
    const auto b_slot = [b_character](const c_server_to_client_event& event)
    {
        return static_cast<const c_server_to_client_event_set_inventory_item&>(event).character_id ==
               b_character;
    };
    const std::array<std::size_t, 3> slots_before = everyone(slot_set, b_slot);
    const std::pair<std::uint32_t, std::uint32_t> drops[] = {
        {c_character, carried_slot != 0 ? carried_slot : empty_slot}, {b_character, empty_slot}};
    for (const auto& drop : drops)
    {
        b.queue_requests(
            [id = drop.first, slot = drop.second, beside](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_discard_inventory_item>();
                request->value = id;
                request->slot_index = slot;
                request->transform = beside;
                // The claim is never what drops.
                request->item.item = 15;
                requests.push(std::move(request));
            });
    }
    quiet();
    EXPECT_EQ(everyone(added, dropped_item), objects_before);
    EXPECT_EQ(everyone(slot_set, b_slot), slots_before);

    // The respawn while down drops what B carries (slots 1 to 9) and empties the outfit slot.
    b.queue_requests([](c_client_to_server_request_queue& requests)
                     { requests.push(vx_make_owned<c_client_to_server_request_respawn_player>()); });
    ASSERT_TRUE(pump_all(
        [&] {
            return everyone(respawn) == std::array<std::size_t, 3>{2, 2, 2};
        }))
        << m_server->output();
    quiet();
    const std::array<std::size_t, 3> objects_after = everyone(added, dropped_item);
    const std::array<std::size_t, 3> slots_after = everyone(slot_set, b_slot);
    // Every client (all remote) hears of each dropped item once, and of each emptied slot and the
    // outfit's.
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(objects_after[i] - objects_before[i], carried) << i;
        EXPECT_EQ(slots_after[i] - slots_before[i], carried + 1) << i;
    }
}

} // namespace
