// The real server program with an admin's and a player's client: islands bought with the world's
// money, the refusals a player without rights reads on the console, the settings lock, the
// creative spawns and the ban by player id.

#include "engine/core/tests/file_text.h"
#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "net/transport/auth_identity.h"
#include "server/app/tests/server_process.h"
#include "server/requests/tests/chat_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace shared_game_end_to_end
{

// The waits come in two sizes, since starting the server includes creating its world, while an
// answer to a request needs only a round trip. Both are upper limits and a wait ends as soon as
// its condition holds, so a passing run does not spend them.
constexpr std::chrono::milliseconds start_limit{20000};
constexpr std::chrono::milliseconds answer_limit{10000};
// Long enough for a request and its answer to cross; nothing arrives in it when nothing is sent.
constexpr std::chrono::milliseconds quiet_time{600};

// One tile as an init-tile event described it. x and z are cell numbers rather than metres, and
// file is a path below the source tree's rom folder, which is how purchasable_file() finds the
// tile's own definition.
struct told_tile
{
    std::int32_t x = 0;
    std::int32_t z = 0;
    std::string file;
    bool purchased = false;
};

// Every event of the kind the client received so far.
template <typename Event>
std::vector<const Event*> received(c_server_test_client& client)
{
    // The pointers lead into events still owned by the client's update list and are not copies, so
    // they must not outlive the client. Each call walks the whole history since the join, which is
    // why tests compare counts taken before and after a step instead of expecting an empty list.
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

// The value of the attribute in the tag starting at `at`; empty when the tag has none.
std::string tag_attribute(const std::string& text, std::size_t at, const std::string& name)
{
    // The search for the name runs on through the whole text, so a hit beyond this tag's closing
    // bracket belongs to a later element and counts as absent. The space put before the name keeps
    // "type" from matching the end of "animal_type".
    const std::size_t close = text.find('>', at);
    const std::size_t found = text.find(" " + name + "=\"", at);
    if (found == std::string::npos || found > close)
        return {};
    // Skips the leading space, the name, the equals sign and the opening quote: for "type" that is
    // 4 + 3 = 7 characters, so a tag holding type="59" yields 59.
    const std::size_t begin = found + name.size() + 3;
    return text.substr(begin, text.find('"', begin) - begin);
}

// Saved animal records of kind 0 with the scale whose place lies within `reach` of the point on
// x and z.
std::size_t saved_animals_near(const std::string& scene, const std::string& scale, double x, double z,
                               double reach)
{
    std::size_t found = 0;
    for (std::size_t at = scene.find("<object "); at != std::string::npos;
         at = scene.find("<object ", at + 1))
    {
        // A missing animal_type means kind 0, because the default is left out of the save. The
        // scale is compared as text, so the caller has to spell it the way the save does: "12"
        // matches and "12.0" does not.
        const std::string kind = tag_attribute(scene, at, "animal_type");
        if (tag_attribute(scene, at, "type") != "59" || !(kind.empty() || kind == "0") ||
            tag_attribute(scene, at, "animal_scale") != scale)
            continue;
        // The transform must come before the next object tag, otherwise it would be another
        // record's. For the last object that inner search gives npos, which no position exceeds,
        // so its transform is still accepted.
        const std::size_t transform = scene.find("<transform", at);
        if (transform == std::string::npos || transform > scene.find("<object ", at + 1))
            continue;
        // Keys 30 and 32 hold the translation's x and z. The height is not looked at, so an animal
        // that sank or rose since its spawn still counts.
        const double saved_x = std::strtod(tag_attribute(scene, transform, "30").c_str(), nullptr);
        const double saved_z = std::strtod(tag_attribute(scene, transform, "32").c_str(), nullptr);
        found += std::abs(saved_x - x) <= reach && std::abs(saved_z - z) <= reach ? 1 : 0;
    }
    return found;
}

// Reads the answer from the tile's definition in the source tree and not from the server, so the
// tests have their own idea of what is for sale to hold the server against.
bool purchasable_file(const std::string& file)
{
    return file_text(std::string(MV_SOURCE_DIR) + "/rom/" + file).find("is_purchasable=\"true\"") !=
           std::string::npos;
}

// Counts places and not lines, and steps on by one character after a hit, so a piece that can
// overlap itself is counted at each position: "aa" is found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// Each test gets its own server process, folder and port, with two clients driven from the test's
// thread. Requests go out through send(), and their effect is read in three places: the events a
// client received, the server's console output, and scene.xml after save(). Both clients have to
// be pumped while waiting, so waits go through the pump_both helpers and not through one client
// alone.
class ServerSharedGameRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string made = platform::make_temp_folder("mv_server_shared_game_");
        ASSERT_FALSE(made.empty());
        m_folder = made + "/";
        // The admin's key has to exist before the server starts, because its id is written into
        // the config's admin list. The admin client later opens the same key file and so joins
        // under that id; the diver's key is not listed, which leaves it a plain player.
        auth_identity identity;
        ASSERT_TRUE(identity.load_or_create((m_folder + "admin.key").c_str()));
        // The stream is a temporary, closed and flushed at the end of this statement, so the
        // server started next reads a complete file. The 64-bit id is written as a signed number;
        // an id with the top bit set therefore appears negative.
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_ports.port()
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(identity.id()) << "\"/></admins></server_data>";
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"},
                                             MV_SOURCE_DIR, start_limit);
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", start_limit)) << m_server->output();
        admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        diver = std::make_unique<c_server_test_client>(m_folder + "diver.key");
        // A failed ASSERT inside join() returns only from join(). The wrapper makes SetUp stop as
        // well instead of going on with a client that never connected.
        ASSERT_NO_FATAL_FAILURE(join(*admin, "Keeper"));
        ASSERT_NO_FATAL_FAILURE(join(*diver, "Diver"));
        // The tests choose their islands from this list, so none may begin before it has arrived.
        ASSERT_TRUE(pump_both_until([&] { return !tiles().empty(); })) << "no tile list came";
        // The admin heard of the diver's join (which told it the settings again) before the tests
        // count what it received since.
        const std::uint16_t diver_peer = diver->session().local_peer_id();
        ASSERT_TRUE(pump_both_until(
            [&]
            {
                const auto connected = received<c_server_to_client_event_player_connected>(*admin);
                return std::ranges::any_of(connected,
                                           [&](const auto* event) { return event->peer_id == diver_peer; });
            }))
            << m_server->output();
    }
    void TearDown() override
    {
        // This also runs when SetUp stopped early, so the server may be null. The clients are
        // dropped first, then the server is asked to end by SIGTERM and must exit with 0 within 60
        // seconds; a crash while shutting down fails the test even when its body passed.
        admin.reset();
        diver.reset();
        if (m_server)
        {
            m_server->signal(SIGTERM);
            const int status = m_server->wait_exit(std::chrono::milliseconds(60000));
            EXPECT_EQ(status, 0) << m_server->output();
        }
        // With the error code given, a folder that cannot be removed does not throw out of the
        // teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // Returns once the first server update has arrived, which shows that the client is receiving
    // the game and not merely connected. What the join tells may still be incomplete then, so
    // SetUp waits for the tile list separately.
    void join(c_server_test_client& client, const char* name)
    {
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(m_ports.port(), name, "Harbour"));
        ASSERT_TRUE(client.pump_until([&] { return !client.rings().server_updates.empty(); }, answer_limit))
            << m_server->output();
    }
    bool pump_both_until(const std::function<bool()>& done)
    {
        // The admin's own wait loop drives both clients: the diver is pumped inside the condition,
        // before done() is asked, so done() sees what the diver has just received.
        return admin->pump_until(
            [&]
            {
                diver->pump();
                return done();
            },
            answer_limit);
    }
    void pump_both_for(std::chrono::milliseconds time)
    {
        // Used before checking that something did not happen. The time must stay below
        // answer_limit, since that limit also applies to the wait underneath and the result is
        // dropped.
        const auto end = std::chrono::steady_clock::now() + time;
        (void)pump_both_until([&] { return std::chrono::steady_clock::now() >= end; });
    }
    // The tiles the admin's join told of.
    std::vector<told_tile> tiles()
    {
        // The purchased flag is the one carried by the init-tile event. A purchase announced later
        // by its own event does not alter it, so a caller has to leave out islands bought during
        // the test itself.
        std::vector<told_tile> list;
        for (const auto* tile : received<c_server_to_client_event_init_tile>(*admin))
            list.push_back({tile->tile_x, tile->tile_z, std::string(tile->file_name.view()), tile->flag});
        return list;
    }
    std::optional<told_tile> tile_named(std::string_view piece, bool purchasable)
    {
        for (const told_tile& tile : tiles())
        {
            // Takes the first match in the order the tiles were told. An island already bought is
            // passed over, since buying it could not show a change.
            if (tile.file.find(piece) != std::string::npos && !tile.purchased &&
                purchasable_file(tile.file) == purchasable)
                return tile;
        }
        return std::nullopt;
    }
    static void send(c_server_test_client& client,
                     std::function<void(c_client_to_server_request_queue&)> fill)
    {
        client.queue_requests(std::move(fill));
    }
    static void purchase(c_server_test_client& client, const told_tile& tile, bool free)
    {
        // The tile and the flag are captured by value, so the function stays valid whenever the
        // client gets round to calling it, even after the caller's tile is gone.
        send(client,
             [tile, free](c_client_to_server_request_queue& requests)
             {
                 auto request = vx_make_owned<c_client_to_server_request_purchase_island>();
                 request->tile_x = tile.x;
                 request->tile_z = tile.z;
                 request->flag = free;
                 requests.push(std::move(request));
             });
    }
    // The islands each client was told were bought.
    std::size_t islands_told(c_server_test_client& client)
    {
        return received<c_server_to_client_event_purchase_island>(client).size();
    }
    // Waits for `count` lines holding the piece on the console (since the start).
    bool console_lines(const std::string& piece, std::size_t count)
    {
        // The count covers the output since the server started and is a lower bound. To wait for a
        // further line of the same text, ask for one more than are already there; asking for 1
        // again returns at once.
        return pump_both_until([&] { return count_of(m_server->output(), piece) >= count; });
    }
    bool save()
    {
        const std::string done = "[Server]: Saving Game..";
        // The count is taken before the command, because the line of an earlier save stays in the
        // chat. With one such line present, the wait ends only at the second, so the scene read
        // afterwards is not the older one.
        const std::size_t before = server_test::chat_count(*admin, done);
        admin->say("?save");
        return pump_both_until([&] { return server_test::chat_count(*admin, done) > before; });
    }
    std::string saved_scene() const { return file_text(m_folder + "saves/autosave_server/scene.xml"); }
    // The world's money in a saved scene; -1 when it holds none.
    static std::int64_t saved_money(const std::string& scene)
    {
        const std::string key = " currency=\"";
        const std::size_t at = scene.find(key);
        // The conversion stops at the closing quote, so the rest of the scene after the number
        // does no harm.
        return at == std::string::npos ? -1 : std::stoll(scene.substr(at + key.size()));
    }
    // The saved list's cells: each "tile" holds a "value" whose x and y are left out when 0 (the
    // cell (0, 0) is an empty "tile").
    static bool holds_cell(const std::string& scene, const told_tile& tile)
    {
        const std::size_t list = scene.find("<purchased_tiles");
        const std::size_t end = scene.find("</purchased_tiles>", list);
        if (list == std::string::npos || end == std::string::npos)
            return false;
        // A missing tag or a missing attribute both read as 0, matching how the save leaves zeros
        // out. The saved y is the tile's z: a value with only x="3" is the cell (3, 0).
        const auto coordinate = [&](std::size_t value, const char* name)
        {
            const std::string text =
                value == std::string::npos ? std::string() : tag_attribute(scene, value, name);
            return text.empty() ? 0 : std::stoi(text);
        };
        for (std::size_t at = scene.find("<tile", list); at != std::string::npos && at < end;
             at = scene.find("<tile", at + 1))
        {
            // A tag ending in "/>" has no value inside. Without this check the search would run on
            // and take the next cell's value for the cell (0, 0), hiding that cell and finding the
            // next one twice.
            const std::size_t close = scene.find('>', at);
            const bool empty = scene.compare(close - 1, 1, "/") == 0;
            const std::size_t value = empty ? std::string::npos : scene.find("<value", close);
            if (coordinate(value, "x") == tile.x && coordinate(value, "y") == tile.z)
                return true;
        }
        return false;
    }

    std::string m_folder;
    server_test::port_lease m_ports;
    std::unique_ptr<server_test::server_process> m_server;
    std::unique_ptr<c_server_test_client> admin;
    std::unique_ptr<c_server_test_client> diver;
};

// The order matters: the player's refused requests come first, while nothing is bought, so the
// zero counts and the missing saved cell prove that they had no effect. Only then does the admin
// make the same kinds of request and get results.
TEST_F(ServerSharedGameRequests, APlayerWithoutRightsChangesNothingAndAnAdminBuysEveryIsland)
{
    const std::optional<told_tile> base = tile_named("oil_rig_playerbase", true);
    ASSERT_TRUE(base.has_value()) << "the world has no unbought oil-rig player base";
    // A tile whose definition is not for sale, kept for the admin's part: even an admin's free
    // purchase must not buy it.
    const std::optional<told_tile> track = tile_named("track", false);
    ASSERT_TRUE(track.has_value()) << "the world has no track tile";

    // The player: a free purchase it may not make, the creative and admin requests, a drill rod weld.
    purchase(*diver, *base, true);
    send(*diver, [](c_client_to_server_request_queue& requests)
         { requests.push(vx_make_owned<c_client_to_server_request_purchase_islands_all>()); });
    send(*diver,
         [](c_client_to_server_request_queue& requests)
         {
             auto creature = vx_make_owned<c_client_to_server_request_spawn_creature>();
             creature->transform.set_translation({10.0, 5.0, 10.0});
             creature->kind = 5;
             creature->size = 1.0f;
             requests.push(std::move(creature));
         });
    // The ban names the admin, whose client the rest of the test depends on, so a ban that was
    // obeyed would also show in the later steps.
    const std::uint64_t admin_id = admin->player_id();
    send(*diver,
         [admin_id](c_client_to_server_request_queue& requests)
         {
             auto ban = vx_make_owned<c_client_to_server_request_ban_steam_id>();
             ban->steam_id = admin_id;
             ban->add_to_ban_list = true;
             requests.push(std::move(ban));
             queue_request_weld_drill_rods(requests, vx_mat4d{}, 1, 2, 1, 1);
         });
    // Console lines are awaited instead of events, as a dropped request sends the clients nothing
    // to wait for.
    ASSERT_TRUE(console_lines("Dropped a free island purchase of peer", 1)) << m_server->output();
    for (const char* line : {"Dropped request 24 of peer", "Dropped request 36 of peer",
                             "Dropped request 69 of peer", "Dropped a drill rod weld or cut of peer"})
        EXPECT_TRUE(console_lines(line, 1)) << line << "\n" << m_server->output();
    // The player's settings with infinite money on: it is answered with the settings in force.
    std::array<bool, 33> settings{};
    settings[8] = true;
    // Each join told the settings once already.
    const std::size_t admin_settings =
        received<c_server_to_client_event_sync_creative_menu_settings>(*admin).size();
    const std::size_t diver_settings =
        received<c_server_to_client_event_sync_creative_menu_settings>(*diver).size();
    send(*diver, [settings](c_client_to_server_request_queue& requests)
         { queue_request_sync_creative_menu_settings(requests, settings); });
    ASSERT_TRUE(pump_both_until(
        [&] {
            return received<c_server_to_client_event_sync_creative_menu_settings>(*diver).size() >
                   diver_settings;
        }));
    // The answer to the diver has arrived by now; the extra time would let a wrongly sent copy
    // reach the admin before its unchanged count is checked.
    pump_both_for(quiet_time);
    EXPECT_FALSE(received<c_server_to_client_event_sync_creative_menu_settings>(*diver).back()->settings[8]);
    EXPECT_EQ(received<c_server_to_client_event_sync_creative_menu_settings>(*admin).size(), admin_settings);
    EXPECT_EQ(islands_told(*admin), 0u);
    EXPECT_EQ(islands_told(*diver), 0u);
    ASSERT_TRUE(save());
    // The world's upkeep spends a little of the 20,000 as it runs; the price of 40,000 is never taken.
    const std::int64_t money_before = saved_money(saved_scene());
    // The lower bound also catches a save without any money entry, for which saved_money() gives
    // -1.
    EXPECT_LE(money_before, 20000);
    EXPECT_GT(money_before, 19000);
    EXPECT_FALSE(holds_cell(saved_scene(), *base));

    // The admin: the base free, the track tile never, then every island.
    purchase(*admin, *base, true);
    ASSERT_TRUE(pump_both_until([&] { return islands_told(*admin) == 1 && islands_told(*diver) == 1; }));
    for (c_server_test_client* client : {admin.get(), diver.get()})
    {
        const auto money = received<c_server_to_client_event_set_currency>(*client);
        ASSERT_FALSE(money.empty());
        // The island was free, so the balance may differ from the saved one only by upkeep, for
        // which up to 1,000 is allowed: a saved 19,900 accepts 18,901 to 19,900.
        EXPECT_LE(money.back()->currency, static_cast<std::uint32_t>(money_before));
        EXPECT_GT(money.back()->currency, static_cast<std::uint32_t>(money_before - 1000));
        EXPECT_EQ(received<c_server_to_client_event_purchase_island>(*client).back()->tile_x, base->x);
    }
    purchase(*admin, *track, true);
    pump_both_for(quiet_time);
    EXPECT_EQ(islands_told(*admin), 1u);

    // The base is left out by its cell, because its told flag still says unbought. With 7 others
    // for sale, each client must end at 8 purchase events: the base's and one for each of the 7.
    std::size_t for_sale = 0;
    for (const told_tile& tile : tiles())
    {
        if (!tile.purchased && purchasable_file(tile.file) && !(tile.x == base->x && tile.z == base->z))
            ++for_sale;
    }
    send(*admin, [](c_client_to_server_request_queue& requests)
         { requests.push(vx_make_owned<c_client_to_server_request_purchase_islands_all>()); });
    ASSERT_TRUE(pump_both_until(
        [&] { return islands_told(*admin) == 1 + for_sale && islands_told(*diver) == 1 + for_sale; }))
        << islands_told(*admin) << " of " << 1 + for_sale;
    // The wait above ends the moment the count is right. This pause gives a surplus purchase event
    // time to show up.
    pump_both_for(quiet_time);
    EXPECT_EQ(islands_told(*diver), 1 + for_sale);

    // Creative spawns near the base; a creature kind past the table is one line.
    send(*admin,
         [base](c_client_to_server_request_queue& requests)
         {
             vx_mat4d at;
             // Cells are 1000 m apart, so a base at cell x = 2 puts the spawn at x = 2020, 20 m
             // off the tile's origin on both axes.
             at.set_translation({base->x * 1000.0 + 20.0, 5.0, base->z * 1000.0 + 20.0});
             auto creature = vx_make_owned<c_client_to_server_request_spawn_creature>();
             creature->transform = at;
             creature->kind = 5;
             creature->size = 1.75f;
             requests.push(std::move(creature));
             queue_request_debug_spawn_animal(requests, at, 0, 12.0f);
             auto stray = vx_make_owned<c_client_to_server_request_spawn_creature>();
             stray->transform = at;
             stray->kind = 105;
             stray->size = 1.0f;
             requests.push(std::move(stray));
         });
    EXPECT_TRUE(console_lines("Dropped a creature spawn of peer", 1)) << m_server->output();
    ASSERT_TRUE(save());
    const std::string scene = saved_scene();
    // If the list is missing, find() gives npos, and the min() in the message brings that down to
    // the text's length; substr() would otherwise throw and hide the real failure.
    EXPECT_TRUE(holds_cell(scene, *base))
        << base->x << " " << base->z << "\n"
        << scene.substr(std::min(scene.size(), scene.find("<purchased_tiles")), 800);
    // One creature and the large animal with its three young, sizes no wild one has.
    EXPECT_EQ(count_of(scene, "creature_scale=\"1.75\""), 1u);
    EXPECT_EQ(count_of(scene, "animal_scale=\"12\""), 1u);
    // The young, each within 100 m of the large one on x and z.
    const double spawn_x = base->x * 1000.0 + 20.0;
    // Has to repeat the offset used for the spawn transform. The large animal is then expected at
    // that very point, with 0.01 m left for rounding, while its young may lie anywhere within 100
    // m.
    const double spawn_z = base->z * 1000.0 + 20.0;
    EXPECT_EQ(saved_animals_near(scene, "12", spawn_x, spawn_z, 0.01), 1u);
    for (const char* young : {"0.5", "1", "1.5"})
        EXPECT_EQ(saved_animals_near(scene, young, spawn_x, spawn_z, 100.0), 1u) << young;
    EXPECT_EQ(scene.find("nan"), std::string::npos);
    // The quote is part of the search so that only a value ending in inf matches, not a word that
    // merely contains those letters.
    EXPECT_EQ(scene.find("inf\""), std::string::npos);
}

// The ban is sent twice to check that the list takes an id only once. The id is what counts, so
// the return is tried with the same key file.
TEST_F(ServerSharedGameRequests, AnAdminBansAPlayerByIdOnceAndItsReconnectIsRefused)
{
    const std::uint64_t id = diver->player_id();
    for (int i = 0; i < 2; ++i)
    {
        send(*admin,
             [id](c_client_to_server_request_queue& requests)
             {
                 auto ban = vx_make_owned<c_client_to_server_request_ban_steam_id>();
                 ban->steam_id = id;
                 ban->add_to_ban_list = true;
                 requests.push(std::move(ban));
             });
        pump_both_for(std::chrono::milliseconds(100));
    }
    // The ban must also end the running session and not just stop the next join.
    ASSERT_TRUE(pump_both_until([&] { return diver->session().state() != e_session_state::active; }))
        << m_server->output();
    const std::string config = file_text(m_folder + "server_config.xml");
    // Spelled exactly as SetUp writes the admin's entry, with the id as a signed number; an
    // unsigned spelling would miss ids above the signed range.
    const std::string entry = "<id value=\"" + std::to_string(static_cast<std::int64_t>(id)) + "\"/>";
    EXPECT_EQ(count_of(config, entry), 1u) << config;
    EXPECT_EQ(config.find("nan"), std::string::npos);

    c_server_test_client again(m_folder + "diver.key");
    again.join_when_admitted(true);
    ASSERT_TRUE(again.connect(m_ports.port(), "Diver", "Harbour"));
    ASSERT_TRUE(again.pump_until([&] { return again.refusal().has_value(); }, answer_limit));
    // The refusal is optional, and an empty one does not equal 6, so this also fails when no
    // refusal is held.
    EXPECT_EQ(again.refusal(), 6);
}

} // namespace shared_game_end_to_end
