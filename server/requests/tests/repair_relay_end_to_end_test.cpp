// The real server program with an admin who spawns two buoys, one above its character and one
// 500 m away: a repair is relayed only once the server's record of the character holds a welding
// torch in use, and never for the far buoy. With the pasture add-on's creatures: a health report
// naming a creature is never relayed.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Generous: a sanitizer build on a busy machine answers slowly.
constexpr std::chrono::milliseconds repair_answer_limit{30000};

// The repair's mode values tell the three kinds of repair apart in the relayed events.
constexpr std::uint32_t mode_before_torch = 7;
constexpr std::uint32_t mode_far = 8;
constexpr std::uint32_t mode_near = 2;

class ServerRepairRelay : public server_test::vehicle_end_to_end_server
{
protected:
    ServerRepairRelay() : vehicle_end_to_end_server(repair_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_repair_relay_");
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        write_config(admin().player_id());
        start();
        join(admin(), "Keeper");
    }

    c_server_test_client& admin() { return *m_admin; }

    // Items reach a slot only through the server's own work: the admin's saved character gets a
    // welding torch (charged) in slot 1, and the admin joins the restarted server again.
    void give_torch_through_the_save()
    {
        ASSERT_TRUE(admin().pump_until([&] { return admin().own_character() != 0; }, repair_answer_limit))
            << m_server->output();
        ASSERT_TRUE(save(admin())) << m_server->output();
        stop();
        m_admin.reset();
        const std::string path = m_folder + "saves/autosave_server/scene.xml";
        std::string scene = file_text(path);
        const std::size_t name = scene.find(" network_name=\"Keeper\"");
        ASSERT_NE(name, std::string::npos) << scene;
        const std::size_t record_end = scene.find("</object>", name);
        ASSERT_NE(record_end, std::string::npos) << scene.substr(name);
        const std::string inventory = "<inventory_data character_active_item_index=\"0\"><character_item_1 "
                                      "item=\"26\" oxygen=\"100\"/></inventory_data>";
        replace_saved_inventory(scene, name, record_end, inventory);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << scene;
        start();
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        join(admin(), "Keeper");
    }

    template <typename Event>
    std::vector<const Event*> received()
    {
        std::vector<const Event*> found;
        for (const auto& update : admin().rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id == Event::kind_id)
                    found.push_back(static_cast<const Event*>(event.get()));
            }
        }
        return found;
    }

    // The position of the admin's character as it was added.
    std::optional<vx_vec3d> own_position()
    {
        std::optional<vx_vec3d> found;
        const std::uint32_t own = admin().own_character();
        server_test::for_each_added_object(admin(),
                                           [&](std::uint32_t id, const c_object_record& record)
                                           {
                                               if (id == own && own != 0)
                                                   found = record.position();
                                           });
        return found;
    }

    // Spawns a buoy and gives its vehicle id once the client is told of it. Other vehicles may be
    // told of meanwhile (an island's own, as its tile streams in): the buoy is the spawned one that
    // stands where it was asked for.
    std::optional<std::uint32_t> spawn_buoy(const vx_vec3d& at)
    {
        admin().queue_requests(
            [at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string("data/debris/buoy.xml");
                requests.push(std::move(request));
            });
        std::optional<std::uint32_t> id;
        (void)admin().pump_until(
            [&]
            {
                for (const auto* add : received<c_server_to_client_event_add_vehicle>())
                {
                    // The add may come some ticks after the spawn, the buoy falling meanwhile.
                    if (!server_test::island_vehicle(*add) &&
                        add->transform.translation().distance(at) < 20.0)
                        id = add->vehicle_id;
                }
                return id.has_value();
            },
            repair_answer_limit);
        return id;
    }

    void repair(std::uint32_t vehicle_id, std::uint32_t mode)
    {
        admin().queue_requests(
            [=](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_repair_vehicle>();
                request->vehicle_id = vehicle_id;
                request->value = mode;
                requests.push(std::move(request));
            });
    }

    std::size_t relayed_repairs(std::uint32_t mode)
    {
        std::size_t n = 0;
        for (const auto* event : received<c_server_to_client_event_repair_vehicle>())
            n += event->value == mode ? 1 : 0;
        return n;
    }

    std::unique_ptr<c_server_test_client> m_admin;
};

TEST_F(ServerRepairRelay, ARepairIsRelayedOnlyWithATorchInUseAndNeverForAFarBuoy)
{
    ASSERT_NO_FATAL_FAILURE(give_torch_through_the_save());
    std::optional<vx_vec3d> start;
    ASSERT_TRUE(admin().pump_until([&] { return (start = own_position()).has_value(); }, repair_answer_limit))
        << m_server->output();
    const std::optional<std::uint32_t> far = spawn_buoy(*start + vx_vec3d(500.0, 2.0, 0.0));
    const std::optional<std::uint32_t> near = spawn_buoy(*start + vx_vec3d(0.0, 2.0, 0.0));
    ASSERT_TRUE(near.has_value()) << m_server->output();
    ASSERT_TRUE(far.has_value()) << m_server->output();

    // With the torch only stowed the repair goes nowhere; then the torch in the active slot, in use.
    repair(*near, mode_before_torch);
    admin().queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            c_inventory_slot torch{26, 100.0f, 0};
            auto select = vx_make_owned<c_client_to_server_request_set_active_inventory_slot>();
            select->slot_index = 1;
            requests.push(std::move(select));
            torch.is_active = true;
            auto use = vx_make_owned<c_client_to_server_request_on_use_inventory_equipment>();
            use->slot_index = 1;
            use->item = torch;
            requests.push(std::move(use));
        });
    // Both buoys, a few times a second, until the near one's repair is relayed.
    auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    ASSERT_TRUE(admin().pump_until(
        [&]
        {
            if (std::chrono::steady_clock::now() - last > std::chrono::milliseconds(250))
            {
                repair(*far, mode_far);
                repair(*near, mode_near);
                last = std::chrono::steady_clock::now();
            }
            return relayed_repairs(mode_near) > 0;
        },
        repair_answer_limit))
        << m_server->output();
    EXPECT_EQ(relayed_repairs(mode_before_torch), 0u);
    EXPECT_EQ(relayed_repairs(mode_far), 0u);
    for (const auto* event : received<c_server_to_client_event_repair_vehicle>())
    {
        EXPECT_EQ(event->peer_id, admin().session().local_peer_id());
        EXPECT_EQ(event->vehicle_id, *near);
    }
}

// With the pasture's creatures in the world: a report naming one of them is refused.
class ServerHealthReportRelay : public ServerRepairRelay
{
protected:
    void SetUp() override
    {
        open_folder("mv_server_health_report_");
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        install_addon("creature_pasture", "creature_pasture", {"playlist.xml"}, {admin().player_id()});
        start();
        join(admin(), "Keeper");
    }
};

TEST_F(ServerHealthReportRelay, AHealthReportNamingACreatureIsNeverRelayed)
{
    std::uint32_t creature = 0;
    ASSERT_TRUE(admin().pump_until(
        [&]
        {
            server_test::for_each_added_object(admin(),
                                               [&](std::uint32_t id, const c_object_record& record)
                                               {
                                                   if (record.type == dynamic_object_type_creature)
                                                       creature = id;
                                               });
            return creature != 0 && admin().own_character() != 0;
        },
        repair_answer_limit))
        << m_server->output();
    const std::uint32_t own = admin().own_character();
    const auto report = [&](std::uint32_t character, float health)
    {
        admin().queue_requests(
            [=](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_sync_character_health>();
                request->character_id = character;
                request->health = health;
                request->value = 100;
                requests.push(std::move(request));
            });
    };
    // The creature, then the sender's own character, in turns far enough apart to reach different
    // ticks (a sender has one report a tick), until the own report comes back.
    bool own_next = false;
    auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    ASSERT_TRUE(admin().pump_until(
        [&]
        {
            if (std::chrono::steady_clock::now() - last > std::chrono::milliseconds(150))
            {
                report(own_next ? own : creature, own_next ? 77.0f : 0.0f);
                own_next = !own_next;
                last = std::chrono::steady_clock::now();
            }
            for (const auto* event : received<c_server_to_client_event_sync_character_health>())
                if (event->character_id == own && event->health == 77.0f)
                    return true;
            return false;
        },
        repair_answer_limit))
        << m_server->output();
    // The creature's own syncs may come from the server; the report's zero health never comes back,
    // neither as the creature's nor as the sender's.
    for (const auto* event : received<c_server_to_client_event_sync_character_health>())
        EXPECT_FALSE((event->character_id == creature || event->character_id == own) &&
                     event->health == 0.0f);
}

} // namespace
