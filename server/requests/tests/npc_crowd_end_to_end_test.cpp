// The real server program with an add-on of the project's own ("npc_crowd" beside this file): an
// environment-mod location on the start island with five characters of outfit categories 3, 8,
// 11, 4 and 12. Once they have streamed in, "?save" shows each look generated, the waiter in
// white and dark grey, and a restart keeps every look byte for byte. A wardrobe request is relayed
// only as exactly one outfit, and then as the server's own reading of it.

#include "engine/core/tests/file_text.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// An upper bound, not a delay: the waits that use it test a condition and go on once it holds, so
// raising it costs time in a failing run alone.
constexpr std::chrono::milliseconds npc_answer_limit{20000};
// Long enough for a request to be answered if it were.
constexpr std::chrono::milliseconds crowd_quiet_time{1500};
// Relative to the server's folder. scene_text() appends it to m_folder as plain text with no
// separator between, so m_folder has to end in one.
constexpr const char* crowd_scene = "saves/autosave_server/scene.xml";
// Has to agree with the number of characters in the add-on and with the category list in
// crowd_looks(); the first test saves as soon as this many generated characters have been
// announced.
constexpr std::size_t npc_crowd_size = 5;

// Characters the client was told of (add object) whose look is generated.
std::size_t generated_characters(c_server_test_client& client)
{
    std::size_t count = 0;
    server_test::for_each_added_object(client,
                                       [&](std::uint32_t, const c_object_record& record)
                                       {
                                           // Tested from left to right: the record must be a
                                           // character before its char_type and look are
                                           // considered. A character with char_type 0 is left out
                                           // of the count.
                                           if (record.is_character() && record.char_type != 0 &&
                                               record.visual_data.is_generated)
                                               ++count;
                                       });
    return count;
}

// The "visual_data" element of the first record at or after `from` whose open tag holds
// `char_outfit="<category>"`; empty when there is none.
std::string saved_look(const std::string& text, std::int32_t category)
{
    // The leading space and the closing quote make the match exact: the key for category 1 would
    // be ` char_outfit="1"`, which does not match inside the saved value "11".
    const std::string key = " char_outfit=\"" + std::to_string(category) + "\"";
    const std::size_t record = text.find(key);
    if (record == std::string::npos)
        return {};
    const std::size_t begin = text.find("<visual_data", record);
    // When no opening tag was found, `begin` is npos and this search yields npos too, so a single
    // check after both searches covers either failure.
    const std::size_t end = text.find("</visual_data>", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return {};
    return text.substr(begin, end - begin);
}

// The "visual_data" element of the record saved with the player's name.
std::string saved_player_look(const std::string& text, const std::string& name)
{
    const std::size_t record = text.find(" network_name=\"" + name + "\"");
    if (record == std::string::npos)
        return {};
    // The name sits inside an open tag, so rfind steps back to that tag's '<' and the search for
    // the look runs forward from there.
    const std::size_t begin = text.find("<visual_data", text.rfind('<', record));
    const std::size_t end = text.find("</visual_data>", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return {};
    return text.substr(begin, end - begin);
}

// The special outfit of the peer's character as the join snapshot gave it; -1 when none came.
std::int32_t joined_special_outfit(c_server_test_client& client)
{
    const std::uint16_t peer_id = client.session().local_peer_id();
    // Walks the updates the client has stored, in their stored order, and answers with the first
    // spawn event that carries the client's own peer id; spawns of other peers are passed over.
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            // The type id is compared first because the static_cast below checks nothing itself.
            if (event->type_id != c_server_to_client_event_spawn_player::kind_id)
                continue;
            const auto& spawn = static_cast<const c_server_to_client_event_spawn_player&>(*event);
            if (spawn.peer_id != peer_id)
                continue;
            c_object_record record;
            (void)record.read_binary_snapshot({spawn.character_record.data(), spawn.character_record.size()});
            return record.visual_data.special_outfit_mesh;
        }
    }
    return -1;
}

// Holds one client for each run of the server: `admin` joins the first, `again` joins after the
// restart. Both use the name "Keeper" in the restart test.
class ServerNpcCrowd : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerNpcCrowd() : vehicle_end_to_end_server(npc_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_npc_crowd_");
        // The add-on has to be in the folder before start(). The ids of both clients are handed
        // over at once, because the second run starts from the same folder without installing
        // again.
        install_addon("npc_crowd", "npc_crowd", {"playlist.xml", "script.lua"},
                      {admin.player_id(), again.player_id()});
        start();
    }

    std::string scene_text() const { return file_text(m_folder + crowd_scene); }

    // Every look of the crowd as saved, in category order.
    std::vector<std::string> crowd_looks() const
    {
        const std::string text = scene_text();
        std::vector<std::string> looks;
        // The position in this list is what the test indexes by: element 0 is category 3, the
        // waiter. A category that is not in the save still takes its place, as an empty string.
        for (const std::int32_t category : {3, 8, 11, 4, 12})
            looks.push_back(saved_look(text, category));
        return looks;
    }

    c_server_test_client admin;
    c_server_test_client again;
};

TEST_F(ServerNpcCrowd, StreamedInCharactersKeepTheirGeneratedLooksThroughARestart)
{
    join(admin, "Keeper");
    ASSERT_TRUE(
        admin.pump_until([&] { return generated_characters(admin) >= npc_crowd_size; }, npc_answer_limit))
        << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    // Copied out as strings now, because the save after the restart is read from the same path.
    const std::vector<std::string> first = crowd_looks();
    for (const std::string& look : first)
    {
        ASSERT_FALSE(look.empty()) << scene_text();
        EXPECT_NE(look.find("is_generated=\"true\""), std::string::npos) << look;
    }
    const std::string& waiter = first[0];
    for (const char* part : {"color_chest", "color_shoulders", "color_belt"})
        EXPECT_NE(waiter.find(std::string("<") + part + " r=\"235\" g=\"235\" b=\"235\"/>"),
                  std::string::npos)
            << part << ": " << waiter;
    for (const char* part : {"color_legs_upper", "color_legs_lower", "color_feet"})
        EXPECT_NE(waiter.find(std::string("<") + part + " r=\"37\" g=\"39\" b=\"46\"/>"), std::string::npos)
            << part << ": " << waiter;
    // The attribute must be absent altogether; one written with a zero would fail here. The
    // leading space keeps a longer attribute name with the same ending from matching.
    for (const char* mesh : {" hat_mesh=", " clothing_mesh=", " mask_mesh="})
        EXPECT_EQ(waiter.find(mesh), std::string::npos) << mesh << ": " << waiter;

    stop();
    start();
    join(again, "Keeper");
    // Lets the second run work for a second before it is saved, so that the comparison covers
    // looks that have been through loading and some running time.
    pump_for(again, std::chrono::milliseconds(1000));
    ASSERT_TRUE(save(again)) << m_server->output();
    // Compares the saved text itself. The loop above has already refused empty looks in `first`,
    // so two missing looks cannot pass as equal.
    EXPECT_EQ(crowd_looks(), first) << scene_text();
}

TEST_F(ServerNpcCrowd, TheWardrobeRelaysOnlyOneOutfitAsTheServerReadsIt)
{
    join(admin, "Keeper");
    ASSERT_TRUE(admin.pump_until([&] { return admin.own_character() != 0; }, npc_answer_limit))
        << m_server->output();
    const std::int32_t own_special_outfit = joined_special_outfit(admin);
    ASSERT_GE(own_special_outfit, 0);
    // The request below asks for special outfit 5. If the character already wore 5, the checks
    // could not tell a kept outfit from one taken out of the request.
    ASSERT_NE(own_special_outfit, 5);
    constexpr std::uint32_t left = c_server_to_client_event_leave_wardrobe::kind_id;
    // Collects afresh on each call, so it can serve as a pump condition. The pointers refer to
    // events owned by the client's stored updates and are not copies.
    const auto relayed = [&]
    {
        std::vector<const c_server_to_client_event_leave_wardrobe*> found;
        for (const auto& update : admin.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id == left)
                    found.push_back(static_cast<const c_server_to_client_event_leave_wardrobe*>(event.get()));
            }
        }
        return found;
    };

    // Three fields are changed, each with its own expected fate: hair 200 comes back as 0, special
    // outfit 5 gives way to the one the character joined with, and the chest colour is kept.
    c_character_visual_data sent = c_character_visual_data::construct_player_default();
    sent.hair_mesh = 200;
    sent.special_outfit_mesh = 5;
    sent.color_chest = {10, 20, 30, 255};
    vx_array<std::uint8_t> outfit;
    character_outfit_to_bytes(sent, outfit);
    // Sends the same outfit bytes cut or zero-padded to `size`, so the two requests below differ
    // in length and not in content.
    const auto send = [&](std::uint32_t size)
    {
        std::vector<std::uint8_t> bytes(outfit.data(), outfit.data() + outfit.size());
        bytes.resize(size, 0);
        // The bytes are captured by value, so the callback does not depend on this function's
        // locals still being there when the client runs it.
        admin.queue_requests(
            [bytes](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_leave_wardrobe>();
                request->outfit_data = vx_array<std::uint8_t>(static_cast<std::uint32_t>(bytes.size()));
                std::memcpy(request->outfit_data.data(), bytes.data(), bytes.size());
                requests.push(std::move(request));
            });
    };

    send(character_visual_data_binary_size + 1);
    // That nothing is relayed can only be seen by waiting. This case comes first so that the list
    // is still empty when the valid request goes out and its front is the answer to that one.
    pump_for(admin, crowd_quiet_time);
    EXPECT_TRUE(relayed().empty()) << "107 bytes are not an outfit";

    send(character_visual_data_binary_size);
    ASSERT_TRUE(admin.pump_until([&] { return !relayed().empty(); }, npc_answer_limit)) << m_server->output();
    const c_server_to_client_event_leave_wardrobe& event = *relayed().front();
    EXPECT_EQ(event.peer_id, admin.session().local_peer_id());
    ASSERT_EQ(event.data.size(), character_visual_data_binary_size);
    c_character_visual_data received;
    character_outfit_from_bytes(received, event.data);
    EXPECT_EQ(received.hair_mesh, 0);
    EXPECT_EQ(received.color_chest, sent.color_chest);
    EXPECT_EQ(received.special_outfit_mesh, own_special_outfit);
    EXPECT_TRUE(received.is_generated);

    ASSERT_TRUE(save(admin)) << m_server->output();
    // The save has to tell the same story as the relayed event: the chest colour taken over, no
    // hair attribute for a hair of 0, and no special outfit 5.
    const std::string look = saved_player_look(scene_text(), "Keeper");
    EXPECT_NE(look.find("<color_chest r=\"10\" g=\"20\" b=\"30\"/>"), std::string::npos) << look;
    EXPECT_EQ(look.find(" hair_mesh="), std::string::npos) << look;
    EXPECT_EQ(look.find(" special_outfit_mesh=\"5\""), std::string::npos) << look;
}

} // namespace
