// The real server program with an add-on of the project's own ("character_crowd" beside this
// file): an environment-mod location that puts 20 characters on the start island. A player there
// is told of all 20 while the server keeps its tick rate and logs no error; a second player joins
// and leaves 50 times beside them without the server's memory growing; "?save" and a restart bring
// the 20 records back unchanged.

#include "engine/core/tests/file_text.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds crowd_answer_limit{30000};
constexpr std::size_t crowd_size = 20;
constexpr int visit_cycles = 50;
constexpr int visits_before_measuring = 10;
constexpr std::uint64_t allowed_growth_kib = 4u * 1024u;

// The ids of the characters without a player the client was told of (event "add object").
std::set<std::uint32_t> crowd_seen(c_server_test_client& client)
{
    std::set<std::uint32_t> ids;
    server_test::for_each_added_object(client,
                                       [&](std::uint32_t id, const c_object_record& record)
                                       {
                                           if (record.is_character() && record.char_type != 0)
                                               ids.insert(id);
                                       });
    return ids;
}

// Each saved record of a character without a player ("char_outfit" set, no player's name), by id:
// the whole "object" element.
std::map<std::uint32_t, std::string> saved_crowd(const std::string& scene)
{
    std::map<std::uint32_t, std::string> records;
    const std::size_t dynamics = scene.find("<dynamics");
    const std::size_t dynamics_end = scene.find("</dynamics>");
    if (dynamics == std::string::npos || dynamics_end == std::string::npos)
        return records;
    for (std::size_t at = scene.find("<object ", dynamics); at != std::string::npos && at < dynamics_end;)
    {
        const std::size_t next = std::min(scene.find("<object ", at + 1), dynamics_end);
        const std::string record = scene.substr(at, next - at);
        const std::size_t tag_end = record.find('>');
        const std::string tag = record.substr(0, tag_end);
        if (tag.find(" char_outfit=\"") != std::string::npos &&
            record.find(" network_name=\"") == std::string::npos)
        {
            const std::size_t id = tag.find(" id=\"");
            if (id != std::string::npos)
                records[static_cast<std::uint32_t>(std::stoul(tag.substr(id + 5)))] = record;
        }
        at = next < dynamics_end ? next : std::string::npos;
    }
    return records;
}

// Lines of the server's output that name an error, in any case.
std::string error_lines(const std::string& output)
{
    std::string found;
    std::size_t begin = 0;
    while (begin < output.size())
    {
        std::size_t end = output.find('\n', begin);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(begin, end - begin);
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("error") != std::string::npos)
            found += line + "\n";
        begin = end + 1;
    }
    return found;
}

class ServerCharacterCrowd : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerCharacterCrowd() : vehicle_end_to_end_server(crowd_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_character_crowd_");
        install_addon("character_crowd", "character_crowd", {"playlist.xml", "script.lua"},
                      {keeper.player_id(), again.player_id()});
        const server_test::small_sanitizer_quarantine quarantine;
        start();
    }

    std::map<std::uint32_t, std::string> saved_records() const
    {
        return saved_crowd(file_text(m_folder + "saves/autosave_server/scene.xml"));
    }

    // A second player joins beside the crowd and leaves again; the keeper is told it left.
    void visit()
    {
        const auto left = [&]
        {
            const std::vector<std::uint32_t>& kinds = keeper.message_kinds();
            return std::count(kinds.begin(), kinds.end(),
                              c_network_message_server_to_client_player_disconnected::kind_id);
        };
        const auto left_before = left();
        {
            // The same player each time: its character is claimed again, so nothing is left
            // behind by a visit.
            c_server_test_client visitor(m_folder + "visitor.key");
            join(visitor, "Visitor");
            // Left before it has joined, a player is gone without a word to the others: it stays
            // until the keeper is told it came.
            const auto arrived = [&]
            {
                for (const auto& update : keeper.rings().server_updates)
                {
                    for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
                    {
                        if (event->type_id == c_server_to_client_event_player_connected::kind_id &&
                            static_cast<const c_server_to_client_event_player_connected&>(*event).peer_id ==
                                visitor.session().local_peer_id())
                            return true;
                    }
                }
                return false;
            };
            ASSERT_TRUE(keeper.pump_until(
                [&]
                {
                    visitor.pump();
                    return arrived();
                },
                crowd_answer_limit))
                << m_server->output();
        }
        ASSERT_TRUE(keeper.pump_until([&] { return left() > left_before; }, crowd_answer_limit))
            << testing::PrintToString(std::vector<std::uint32_t>(
                   keeper.message_kinds().end() - std::min<std::size_t>(40, keeper.message_kinds().size()),
                   keeper.message_kinds().end()))
            << m_server->output();
    }

    void meet_the_crowd();

    c_server_test_client keeper;
    c_server_test_client again;
};

// Joins the keeper where the crowd stands and waits until it has been told of all 20.
void ServerCharacterCrowd::meet_the_crowd()
{
    join(keeper, "Keeper");
    ASSERT_TRUE(
        keeper.pump_until([&] { return crowd_seen(keeper).size() >= crowd_size; }, crowd_answer_limit))
        << crowd_seen(keeper).size() << " characters seen\n"
        << m_server->output();
    EXPECT_EQ(crowd_seen(keeper).size(), crowd_size);
}

TEST_F(ServerCharacterCrowd, TwentyCharactersReachAPlayerAndComeBackUnchangedAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(meet_the_crowd());
    // The server keeps sending its updates (30 a second; half of that leaves room for a loaded
    // machine) with the crowd live.
    const std::size_t updates_before = keeper.rings().server_updates.size();
    pump_for(keeper, std::chrono::seconds(3));
    EXPECT_GE(keeper.rings().server_updates.size() - updates_before, 45u);

    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::map<std::uint32_t, std::string> before = saved_records();
    ASSERT_EQ(before.size(), crowd_size) << file_text(m_folder + "saves/autosave_server/scene.xml");
    EXPECT_EQ(error_lines(m_server->output()), "");

    stop();
    start();
    join(again, "Again");
    ASSERT_TRUE(save(again)) << m_server->output();
    EXPECT_EQ(saved_records(), before);
    EXPECT_EQ(error_lines(m_server->output()), "");
}

// Fifty visits of one player beside the crowd: the keeper is told of each leave and the server's
// memory after the 50th is within 4 MiB of after the 10th.
TEST_F(ServerCharacterCrowd, FiftyVisitsLeaveTheServersMemoryAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(meet_the_crowd());
    std::uint64_t measured_kib = 0;
    for (int cycle = 1; cycle <= visit_cycles; ++cycle)
    {
        ASSERT_NO_FATAL_FAILURE(visit()) << "visit " << cycle;
        // The keeper's updates are dropped as they come: only what it was told counts.
        keeper.rings().server_updates.destroy();
        if (cycle == visits_before_measuring || cycle == visit_cycles)
        {
            pump_for(keeper, std::chrono::milliseconds(1000));
            const std::uint64_t resident = m_server->resident_kib();
            ASSERT_NE(resident, 0u);
            if (cycle == visits_before_measuring)
                measured_kib = resident;
            else
            {
                EXPECT_LE(resident, measured_kib + allowed_growth_kib)
                    << measured_kib << " KiB after " << visits_before_measuring << " visits, " << resident
                    << " KiB after " << visit_cycles;
            }
        }
    }
    EXPECT_EQ(error_lines(m_server->output()), "");
}

} // namespace
