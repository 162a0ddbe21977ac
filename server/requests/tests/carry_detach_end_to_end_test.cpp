// The real server program with three players. Keeper (the admin) starts from a saved character
// with a pistol of 10 rounds and 5 pistol rounds: its reloads gain only the rounds it has, and the
// other players hear exactly that. Then Keeper sits in a crew barge's seat while Diver climbs its
// ladder holding a handle; clearing the vehicles leaves no attachment in either record. Diver then
// carries Keeper once Keeper is down, and Cook cannot take Keeper from Diver.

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
#include <thread>
#include <vector>

namespace
{

// Generous: a sanitizer build on a busy machine answers slowly.
constexpr std::chrono::milliseconds carry_answer_limit{30000};
constexpr std::int32_t carried_flashlight = 15;
constexpr std::int32_t carried_pistol = 35;
constexpr std::int32_t pistol_rounds = 36;
constexpr std::int32_t carried_rifle = 39;
constexpr const char* scene_file = "saves/autosave_server/scene.xml";

// The crew barge's own places (its file's voxels on body 0).
const vx_vec3i barge_seat{0, 2, -4};
const vx_vec3i barge_ladder{0, 0, 7};
const vx_vec3i carry_barge_handle{3, 2, 4};

class ServerCarryDetach : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerCarryDetach() : vehicle_end_to_end_server(carry_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_carry_detach_");
        m_key = m_folder + "keeper.key";
        c_server_test_client probe(m_key);
        write_config(probe.player_id());
        start();
        a = std::make_unique<c_server_test_client>(m_key);
        join(*a, "Keeper");
        ASSERT_TRUE(a->pump_until([&] { return a->own_character() != 0; }, carry_answer_limit))
            << m_server->output();
        ASSERT_TRUE(save(*a)) << m_server->output();
        stop();
        a.reset();
        ASSERT_NO_FATAL_FAILURE(give_kit());
        start();
        a = std::make_unique<c_server_test_client>(m_key);
        join(*a, "Keeper");
        join(b, "Diver");
        join(c, "Cook");
        ASSERT_TRUE(pump_all(
            [&] { return a->own_character() != 0 && b.own_character() != 0 && c.own_character() != 0; }))
            << m_server->output();
    }

    // The saved character gets a flashlight in slot 2, a pistol with 10 rounds in slot 4 and 5
    // pistol rounds in slot 5.
    void give_kit()
    {
        const std::string path = m_folder + scene_file;
        std::string scene = file_text(path);
        const std::size_t name = scene.find(" network_name=\"Keeper\"");
        ASSERT_NE(name, std::string::npos) << scene;
        const std::size_t record_end = scene.find("</object>", name);
        ASSERT_NE(record_end, std::string::npos) << scene.substr(name);
        const std::string inventory = "<inventory_data character_active_item_index=\"0\">"
                                      "<character_item_2 item=\"15\" oxygen=\"100\"/>"
                                      "<character_item_4 item=\"35\" uses=\"10\"/>"
                                      "<character_item_5 item=\"36\" uses=\"5\"/></inventory_data>";
        replace_saved_inventory(scene, name, record_end, inventory);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << scene;
    }

    bool pump_all(const std::function<bool()>& done)
    {
        return c_server_test_client::pump_all_until({a.get(), &b, &c}, done, carry_answer_limit);
    }

    // "?save" from Keeper while the others keep pumping; the scene file's text.
    std::string save_scene()
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = server_test::chat_count(*a, done);
        a->say("?save");
        EXPECT_TRUE(pump_all([&] { return server_test::chat_count(*a, done) > before; }))
            << m_server->output();
        return file_text(m_folder + scene_file);
    }

    // The saved object element of the player's character; empty when there is none.
    static std::string record_of(const std::string& scene, const char* name)
    {
        const std::size_t at = scene.find(std::string(" network_name=\"") + name + "\"");
        if (at == std::string::npos)
            return {};
        const std::size_t begin = scene.rfind("<object", at);
        const std::size_t end = scene.find("</object>", at);
        return end == std::string::npos ? std::string() : scene.substr(begin, end - begin);
    }

    // The attachment members of a saved record that are attached.
    static std::vector<std::string> attached_members(const std::string& record)
    {
        std::vector<std::string> found;
        for (std::size_t at = record.find("<attachment_"); at != std::string::npos;
             at = record.find("<attachment_", at + 1))
        {
            const std::size_t end = record.find('>', at);
            const std::string tag = record.substr(at, end - at);
            if (tag.find("is_attached=\"true\"") != std::string::npos ||
                tag.find("is_attached=\"1\"") != std::string::npos)
                found.push_back(tag.substr(1, tag.find(' ') - 1));
        }
        return found;
    }

    template <typename Event>
    static std::vector<const Event*> received(c_server_test_client& client)
    {
        std::vector<const Event*> found;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id == Event::kind_id)
                    found.push_back(static_cast<const Event*>(event.get()));
            }
        }
        return found;
    }

    // The slot events for the character that the client received so far.
    static std::vector<const c_server_to_client_event_set_inventory_item*>
    slots_of(c_server_test_client& client, std::uint32_t character)
    {
        std::vector<const c_server_to_client_event_set_inventory_item*> found;
        for (const auto* slot : received<c_server_to_client_event_set_inventory_item>(client))
        {
            if (slot->character_id == character)
                found.push_back(slot);
        }
        return found;
    }

    static vx_owned_ptr<c_client_to_server_request> sync(std::uint32_t index, std::int32_t kind,
                                                         std::int32_t uses)
    {
        auto request = vx_make_owned<c_client_to_server_request_sync_item_slot>();
        request->slot_index = index;
        request->item = c_inventory_slot::construct_item(kind);
        request->item.uses = uses;
        return request;
    }

    // The position of the client's own character as it was added.
    static std::optional<vx_vec3d> own_position(c_server_test_client& client)
    {
        std::optional<vx_vec3d> found;
        const std::uint32_t own = client.own_character();
        server_test::for_each_added_object(client,
                                           [&](std::uint32_t id, const c_object_record& record)
                                           {
                                               if (id == own && own != 0)
                                                   found = record.position();
                                           });
        return found;
    }

    // Keeper spawns the crew barge; its id once the server has it loaded (its state answers).
    std::optional<std::uint32_t> spawn_barge(const vx_vec3d& at)
    {
        a->queue_requests(
            [at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string("data/debris/crew_barge.xml");
                requests.push(std::move(request));
            });
        if (!all_added(*a, 1))
            return std::nullopt;
        const std::uint32_t id = spawned_id(0);
        auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        const bool loaded = pump_all(
            [&]
            {
                for (const auto* state : received<c_server_to_client_event_sync_vehicle_physics>(*a))
                {
                    if (state->vehicle_id == id)
                        return true;
                }
                if (std::chrono::steady_clock::now() - last > std::chrono::milliseconds(250))
                {
                    a->queue_requests(
                        [id](c_client_to_server_request_queue& requests)
                        {
                            auto request = vx_make_owned<c_client_to_server_request_get_vehicle_state>();
                            request->vehicle_id = id;
                            requests.push(std::move(request));
                        });
                    last = std::chrono::steady_clock::now();
                }
                return false;
            });
        return loaded ? std::optional<std::uint32_t>(id) : std::nullopt;
    }

    std::string heard_text(std::uint32_t character)
    {
        std::string text;
        for (const auto* slot : slots_of(b, character))
            text += std::to_string(slot->slot_index) + ": " + std::to_string(slot->slot.item) + " x" +
                    std::to_string(slot->slot.uses) + "\n";
        return text;
    }

    std::string m_key;
    std::unique_ptr<c_server_test_client> a;
    c_server_test_client b;
    c_server_test_client c;
};

TEST_F(ServerCarryDetach, ReloadsGainOnlyStoredRoundsAndEveryAttachmentLetsGoBeforeItsVehicle)
{
    const std::uint32_t keeper = a->own_character();
    const std::uint32_t diver = b.own_character();
    const std::uint32_t cook = c.own_character();
    const std::size_t heard_before = slots_of(b, keeper).size();

    // ---- reloads: the two requests of a reload twice in one tick, then once more a tick later
    const auto reload = [](c_client_to_server_request_queue& requests)
    {
        requests.push(sync(4, carried_pistol, 15));
        requests.push(sync(5, 0, 0));
    };
    a->queue_requests(
        [&](c_client_to_server_request_queue& requests)
        {
            reload(requests);
            reload(requests);
        });
    ASSERT_TRUE(pump_all([&] { return slots_of(b, keeper).size() >= heard_before + 3; }))
        << m_server->output();
    const std::size_t heard_first = slots_of(b, keeper).size();
    a->queue_requests(reload);
    a->queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            requests.push(sync(5, pistol_rounds, 17));
            requests.push(sync(2, carried_rifle, 30));
        });
    // The refused ones went in the same message as the last reload.
    ASSERT_TRUE(pump_all([&] { return slots_of(b, keeper).size() >= heard_first + 2; }))
        << m_server->output() << heard_text(keeper);
    ASSERT_TRUE(m_server->wait_for_output("(Keeper) sent an item slot the server refused or corrected",
                                          carry_answer_limit))
        << m_server->output() << heard_text(keeper);
    std::string scene = save_scene();
    const std::vector<const c_server_to_client_event_set_inventory_item*> heard = slots_of(b, keeper);
    std::size_t weapon_events = 0;
    for (std::size_t n = heard_before; n < heard.size(); ++n)
    {
        SCOPED_TRACE("event " + std::to_string(n));
        const auto& slot = *heard[n];
        ASSERT_TRUE(slot.slot_index == 4 || slot.slot_index == 5) << slot.slot_index;
        if (slot.slot_index == 4)
        {
            ++weapon_events;
            EXPECT_EQ(slot.slot.item, carried_pistol);
            EXPECT_EQ(slot.slot.uses, 15);
        }
        else
        {
            EXPECT_EQ(slot.slot.item, 0);
        }
    }
    EXPECT_EQ(weapon_events, 3u);
    std::string keeper_record = record_of(scene, "Keeper");
    ASSERT_FALSE(keeper_record.empty()) << scene;
    EXPECT_EQ(server_test::attribute_after(keeper_record, 0, "character_item_4", "item"), carried_pistol)
        << keeper_record;
    EXPECT_EQ(server_test::attribute_after(keeper_record, 0, "character_item_4", "uses"), 15)
        << keeper_record;
    EXPECT_EQ(keeper_record.find("character_item_5"), std::string::npos) << keeper_record;
    EXPECT_EQ(server_test::attribute_after(keeper_record, 0, "character_item_2", "item"), carried_flashlight)
        << keeper_record;
    EXPECT_EQ(count_of(m_server->output(), "sent an item slot the server refused or corrected"), 1u)
        << m_server->output();

    // ---- Keeper in the barge's seat, Diver on its ladder holding a handle. Nobody moves a
    // player's character but its own client: the barge comes down with its handle at Diver's hands.
    std::optional<vx_vec3d> diver_at;
    ASSERT_TRUE(b.pump_until([&] { return (diver_at = own_position(b)).has_value(); }, carry_answer_limit))
        << m_server->output();
    const std::optional<std::uint32_t> barge =
        spawn_barge(*diver_at + vx_vec3d(-0.25 * carry_barge_handle.x, 1.0, -0.25 * carry_barge_handle.z));
    ASSERT_TRUE(barge.has_value()) << m_server->output();
    const std::uint32_t barge_id = *barge;
    a->queue_requests(
        [&](c_client_to_server_request_queue& requests)
        {
            auto seat = vx_make_owned<c_client_to_server_request_attach_character_to_seat>();
            seat->vehicle_id = keeper;
            seat->body_index = barge_id;
            seat->seat_value = 0;
            seat->voxel = barge_seat;
            requests.push(std::move(seat));
        });
    b.queue_requests(
        [&](c_client_to_server_request_queue& requests)
        {
            auto ladder = vx_make_owned<c_client_to_server_request_attach_to_ladder>();
            ladder->vehicle_id = diver;
            ladder->body_index = barge_id;
            ladder->value_a = 0;
            ladder->position = {vx_x32::of(barge_ladder.x), vx_x32::of(barge_ladder.y),
                                vx_x32::of(barge_ladder.z)};
            ladder->value_b = 0xFFFFFFFFu;
            requests.push(std::move(ladder));
        });
    // The handle is within reach once Diver stands on the ladder: asked again until it is relayed.
    auto asked = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    const auto grab_handle = [&]
    {
        if (std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(500))
            return;
        asked = std::chrono::steady_clock::now();
        b.queue_requests(
            [&](c_client_to_server_request_queue& requests)
            {
                auto handle = vx_make_owned<c_client_to_server_request_attach_to_handle>();
                handle->vehicle_id = barge_id;
                handle->body_index = 0;
                handle->voxel = carry_barge_handle;
                handle->flag_a = true;
                handle->flag_b = true;
                handle->flag_c = false;
                requests.push(std::move(handle));
            });
    };
    ASSERT_TRUE(pump_all(
        [&]
        {
            if (!received<c_server_to_client_event_attach_character_to_ladder>(c).empty())
                grab_handle();
            return !received<c_server_to_client_event_attach_character_to_seat>(c).empty() &&
                   !received<c_server_to_client_event_attach_character_to_ladder>(c).empty() &&
                   !received<c_server_to_client_event_attach_to_handle>(c).empty();
        }))
        << received<c_server_to_client_event_attach_character_to_seat>(c).size() << " seat, "
        << received<c_server_to_client_event_attach_character_to_ladder>(c).size() << " ladder, "
        << received<c_server_to_client_event_attach_to_handle>(c).size() << " handle\n"
        << m_server->output();
    scene = save_scene();
    const std::vector<std::string> keeper_on = attached_members(record_of(scene, "Keeper"));
    const std::vector<std::string> diver_on = attached_members(record_of(scene, "Diver"));
    EXPECT_EQ(keeper_on, std::vector<std::string>{"attachment_vehicle_seat"}) << record_of(scene, "Keeper");
    EXPECT_EQ(diver_on,
              (std::vector<std::string>{"attachment_vehicle_ladder", "attachment_vehicle_handle_left"}))
        << record_of(scene, "Diver");

    // ---- the admin clears the vehicles: every member of both goes
    a->queue_requests([](c_client_to_server_request_queue& requests)
                      { requests.push(vx_make_owned<c_client_to_server_request_clear_all_vehicles>()); });
    ASSERT_TRUE(pump_all(
        [&]
        {
            for (const auto* removed : received<c_server_to_client_event_remove_vehicle>(*a))
            {
                if (removed->vehicle_id == barge_id)
                    return true;
            }
            return false;
        }))
        << m_server->output();
    scene = save_scene();
    EXPECT_TRUE(attached_members(record_of(scene, "Keeper")).empty()) << record_of(scene, "Keeper");
    EXPECT_TRUE(attached_members(record_of(scene, "Diver")).empty()) << record_of(scene, "Diver");

    // ---- Keeper goes down; Diver carries Keeper; Cook cannot take Keeper then
    a->queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto damage = vx_make_owned<c_client_to_server_request_damage_player>();
            damage->amount = 100.0f;
            requests.push(std::move(damage));
        });
    // The damage lands before anyone asks to carry Keeper (requests of two peers in one tick may
    // come in either order).
    const auto keeper_health = [&]
    {
        const std::string record = record_of(save_scene(), "Keeper");
        const std::string key = "pseudo_health=\"";
        const std::size_t at = record.find(key);
        return at == std::string::npos ? 1.0f : std::stof(record.substr(at + key.size()));
    };
    bool down = false;
    for (int attempt = 0; attempt < 20 && !down; ++attempt)
        down = keeper_health() <= 0.0f;
    ASSERT_TRUE(down) << record_of(save_scene(), "Keeper");
    const auto carry = [&](c_server_test_client& carrier, std::uint32_t own)
    {
        carrier.queue_requests(
            [&, own](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_attach_character_to_character>();
                request->character_id = own;
                request->target_id = keeper;
                requests.push(std::move(request));
            });
    };
    carry(b, diver);
    ASSERT_TRUE(pump_all(
        [&] { return received<c_server_to_client_event_attach_character_to_character>(c).size() >= 1; }))
        << m_server->output();
    scene = save_scene();
    ASSERT_EQ(attached_members(record_of(scene, "Diver")),
              std::vector<std::string>{"attachment_carrying_object"})
        << record_of(scene, "Diver");
    carry(c, cook);
    // Relayed for the world to refuse, or dropped at once when Cook stands out of reach.
    ASSERT_TRUE(pump_all(
        [&]
        {
            return received<c_server_to_client_event_attach_character_to_character>(*a).size() >= 2 ||
                   count_of(m_server->output(), "Dropped a character pickup of peer") > 0;
        }))
        << m_server->output();
    scene = save_scene();
    const std::string diver_record = record_of(scene, "Diver");
    EXPECT_EQ(server_test::attribute_after(diver_record, 0, "attachment_carrying_object", "scene_object_id"),
              keeper)
        << diver_record;
    EXPECT_TRUE(attached_members(record_of(scene, "Cook")).empty()) << record_of(scene, "Cook");
    EXPECT_EQ(count_of(m_server->output(), "[ERROR]"), 0u) << m_server->output();
}

} // namespace
