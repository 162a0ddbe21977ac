// The real server program, with clients made of the project's own client code: admitted or
// refused with the right reason, and once joined one update per server tick.

#include "engine/platform/files.h"
#include "engine/platform/udp_socket.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/server_to_client_events.h"
#include "net/testing/transport_test_datagrams.h"
#include "net/transport/p2p_envelope.h"
#include "server/app/tests/server_process.h"
#include "server/session/tests/lossy_udp_relay.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Start-up and a handshake under the sanitizers, on a loaded machine, take well under these.
constexpr std::chrono::milliseconds start_limit{20000};
constexpr std::chrono::milliseconds answer_limit{10000};

class ServerHandshake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_server_handshake_");
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
        m_port = m_ports.port();
        ASSERT_NE(m_port, 0);
    }
    // Starts the server with the password "Harbour", the player limit and the lists given as the
    // configuration's child elements.
    void start(std::uint32_t max_players, const std::string& lists = {})
    {
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"" << max_players
            << "\">" << lists << "</server_data>";
        // From the checkout, whose "rom/" holds the game data, as the README starts it.
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"},
                                             MV_SOURCE_FOLDER, start_limit);
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", start_limit)) << m_server->output();
    }
    // Connects, then pumps until the client is refused or has joined and holds an update.
    static void connect(c_server_test_client& client, std::uint16_t port, const char* name,
                        const char* password)
    {
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(port, name, password));
        ASSERT_TRUE(client.pump_until(
            [&] { return client.refusal().has_value() || !client.rings().server_updates.empty(); },
            answer_limit));
    }
    void TearDown() override
    {
        if (m_server)
        {
            m_server->signal(SIGTERM);
            EXPECT_EQ(m_server->wait_exit(start_limit), 0) << m_server->output();
        }
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    std::string m_folder;
    server_test::port_lease m_ports;
    std::uint16_t m_port = 0;
    std::unique_ptr<server_test::server_process> m_server;
};

TEST_F(ServerHandshake, WrongPasswordIsRefusedAndTheRightOneJoinsWithOneUpdatePerTick)
{
    ASSERT_NO_FATAL_FAILURE(start(4));
    c_server_test_client mistyped;
    ASSERT_TRUE(mistyped.connect(m_port, "Mistyped", "harbour"));
    ASSERT_TRUE(mistyped.pump_until([&] { return mistyped.refusal().has_value(); }, answer_limit));
    EXPECT_EQ(mistyped.refusal(), 1);
    EXPECT_EQ(mistyped.refusal_text(), "Invalid password");
    EXPECT_FALSE(mistyped.admitted());

    c_server_test_client diver;
    diver.join_when_admitted(true);
    ASSERT_TRUE(diver.connect(m_port, "Diver", "Harbour"));
    ASSERT_TRUE(diver.pump_until([&] { return diver.admitted(); }, answer_limit));
    EXPECT_FALSE(diver.refusal().has_value());

    ASSERT_TRUE(diver.pump_until([&] { return diver.rings().server_updates.size() >= 10; }, answer_limit));
    const auto& updates = diver.rings().server_updates;
    for (std::uint32_t i = 1; i < updates.size(); ++i)
    {
        EXPECT_EQ(updates.at(i)->tick, updates.at(i - 1)->tick + 1) << "one update per tick, none lost";
    }
}

TEST_F(ServerHandshake, RefusalsCarryTheirReason)
{
    c_server_test_client banned;
    const std::string banned_id = std::to_string(static_cast<std::int64_t>(banned.player_id()));
    ASSERT_NO_FATAL_FAILURE(start(1, "<blacklist><id value=\"" + banned_id + "\"/></blacklist>"));

    c_server_test_client no_password;
    c_server_test_client no_ticket;
    no_ticket.send_ticket(false);
    struct refusal_case
    {
        const char* what;
        c_server_test_client& client;
        const char* password;
        std::int32_t reason;
        const char* text;
    };
    const refusal_case cases[] = {
        {"empty password", no_password, "", 0, "Invalid password"},
        {"banned", banned, "Harbour", 6, "You are banned from this server"},
        {"empty ticket", no_ticket, "Harbour", 9, "An unknown error occured"},
    };
    for (const refusal_case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ASSERT_NO_FATAL_FAILURE(connect(test.client, m_port, test.what, test.password));
        EXPECT_EQ(test.client.refusal(), test.reason);
        EXPECT_EQ(test.client.refusal_text(), test.text);
        EXPECT_FALSE(test.client.admitted());
    }

    // The one slot taken, the next player is told the server is full.
    c_server_test_client first;
    ASSERT_NO_FATAL_FAILURE(connect(first, m_port, "First", "Harbour"));
    ASSERT_TRUE(first.admitted());
    c_server_test_client second;
    ASSERT_NO_FATAL_FAILURE(connect(second, m_port, "Second", "Harbour"));
    EXPECT_EQ(second.refusal(), 3);
    EXPECT_EQ(second.refusal_text(), "Server is full");
}

// Every refusal code over real UDP, through a relay that drops a share of the datagrams each way:
// the client reads its refusal, never only the end of its connection, three rounds in a row.
class ServerRefusalDelivery : public ServerHandshake, public ::testing::WithParamInterface<double>
{
protected:
    [[nodiscard]] std::string key_of(const std::string& who) const { return m_folder + "keys_" + who; }
};

TEST_P(ServerRefusalDelivery, EveryRefusalReachesTheClient)
{
    const double loss = GetParam();
    struct refusal_case
    {
        const char* who;
        const char* password;
        std::int32_t reason;
        bool whitelisted = true;
        bool ticket = true;
        const char* version = nullptr;
    };
    const refusal_case cases[] = {
        {"no_password", "", 0},
        {"mistyped", "harbour", 1},
        {"old_version", "Harbour", 2, true, true, "v1.0.0"},
        {"stranger", "Harbour", 5, false},
        {"banned", "Harbour", 6},
        {"no_ticket", "Harbour", 9, true, false},
    };
    // A round's players have keys of their own: a refused player's connection may still be
    // closing when the next round's player tries.
    constexpr int rounds = 3;
    const auto round_key = [&](const char* who, int round)
    { return key_of(std::string(who) + "_" + std::to_string(round)); };
    const auto id_of = [](const std::string& key)
    {
        return "<id value=\"" +
               std::to_string(static_cast<std::int64_t>(c_server_test_client(key).player_id())) + "\"/>";
    };
    std::string whitelist = "<whitelist>" + id_of(key_of("first")) + id_of(key_of("second"));
    std::string blacklist = "<blacklist>";
    for (int round = 0; round < rounds; ++round)
    {
        for (const refusal_case& c : cases)
            whitelist += c.whitelisted ? id_of(round_key(c.who, round)) : std::string();
        blacklist += id_of(round_key("banned", round));
    }
    whitelist += "</whitelist>" + blacklist + "</blacklist>";
    ASSERT_NO_FATAL_FAILURE(start(1, whitelist));

    std::uint32_t seed = 1;
    // Connects through the relay (which outlives the client: its goodbye on the way out goes
    // through it).
    const auto connect_through = [&](const char* who, const char* password, bool ticket, const char* version,
                                     lossy_udp_relay& relay, c_server_test_client& client)
    {
        ASSERT_TRUE(relay.open());
        client.send_ticket(ticket);
        if (version != nullptr)
            client.claim_version(version);
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(relay.port(), who, password));
    };
    const auto answered = [](c_server_test_client& client)
    { return client.refusal().has_value() || client.admitted(); };
    const auto attempt = [&](const char* who, const char* password, bool ticket, const char* version,
                             lossy_udp_relay& relay, c_server_test_client& client)
    {
        ASSERT_NO_FATAL_FAILURE(connect_through(who, password, ticket, version, relay, client));
        ASSERT_TRUE(client.pump_until([&] { return answered(client); }, answer_limit))
            << who << ": " << client.session().connect_error().c_str() << " (session state "
            << static_cast<int>(client.session().state()) << ")\n"
            << m_server->output();
    };
    // A round's cases try side by side, each through a relay of its own: each waits out its own
    // losses while the others do.
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        // The clients go before their relays.
        std::vector<std::unique_ptr<lossy_udp_relay>> relays;
        std::vector<std::unique_ptr<c_server_test_client>> clients;
        for (const refusal_case& c : cases)
        {
            SCOPED_TRACE(c.who);
            relays.push_back(std::make_unique<lossy_udp_relay>(m_port, loss, seed++));
            clients.push_back(std::make_unique<c_server_test_client>(c.whitelisted ? round_key(c.who, round)
                                                                                   : std::string()));
            ASSERT_NO_FATAL_FAILURE(
                connect_through(c.who, c.password, c.ticket, c.version, *relays.back(), *clients.back()));
        }
        const auto end = std::chrono::steady_clock::now() + answer_limit;
        while (!std::ranges::all_of(clients, [&](const auto& client) { return answered(*client); }) &&
               std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(c_server_test_client::pump_each(clients)));
        }
        for (std::size_t i = 0; i < clients.size(); ++i)
        {
            SCOPED_TRACE(cases[i].who);
            c_server_test_client& client = *clients[i];
            ASSERT_TRUE(answered(client)) << client.session().connect_error().c_str() << " (session state "
                                          << static_cast<int>(client.session().state()) << ")\n"
                                          << m_server->output();
            EXPECT_EQ(client.refusal(), cases[i].reason);
            EXPECT_FALSE(client.admitted());
        }
    }
    // The one slot taken, the next player reads that the server is full.
    lossy_udp_relay first_relay(m_port, loss, 100);
    c_server_test_client first(key_of("first"));
    ASSERT_NO_FATAL_FAILURE(attempt("first", "Harbour", true, nullptr, first_relay, first));
    ASSERT_TRUE(first.admitted()) << "refused with " << first.refusal().value_or(-1);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE("full, round " + std::to_string(round));
        first.pump();
        lossy_udp_relay relay(m_port, loss, seed++);
        c_server_test_client second(key_of("second"));
        ASSERT_NO_FATAL_FAILURE(attempt("second", "Harbour", true, nullptr, relay, second));
        EXPECT_EQ(second.refusal(), 3);
        EXPECT_EQ(second.refusal_text(), "Server is full");
    }
}

INSTANTIATE_TEST_SUITE_P(Loss, ServerRefusalDelivery, ::testing::Values(0.0, 0.2),
                         [](const auto& info) { return info.param == 0.0 ? "None" : "TwentyPercent"; });

TEST_F(ServerHandshake, JoinSnapshotComesInItsOrderWithTheJoinersCharacter)
{
    ASSERT_NO_FATAL_FAILURE(start(4));
    c_server_test_client diver;
    ASSERT_NO_FATAL_FAILURE(connect(diver, m_port, "Diver", "Harbour"));
    ASSERT_TRUE(diver.admitted());
    const std::uint16_t diver_id = diver.session().local_peer_id();
    ASSERT_NE(diver_id, 0);

    // The network tick, the first update, then the players: nothing between them.
    const std::vector<std::uint32_t>& kinds = diver.message_kinds();
    const auto tick = std::find(kinds.begin(), kinds.end(), 9U);
    ASSERT_NE(tick, kinds.end()) << testing::PrintToString(kinds);
    ASSERT_GE(kinds.end() - tick, 3);
    EXPECT_EQ(*(tick + 1), 8U);
    EXPECT_EQ(*(tick + 2), 10U);
    // The players list holds the joiner and never the server's own client.
    EXPECT_EQ(diver.connected_players(), std::vector<std::uint16_t>{diver_id});

    const auto& first = *diver.rings().server_updates.at(0);
    ASSERT_FALSE(first.events.empty());
    EXPECT_EQ(first.events.at(0)->type_id, c_server_to_client_event_set_currency::kind_id);
    // The joiner's character came with the snapshot.
    std::uint32_t own_character = 0;
    for (const vx_owned_ptr<c_server_to_client_event>& event : first.events)
    {
        if (event->type_id == c_server_to_client_event_spawn_player::kind_id)
        {
            const auto& spawn = static_cast<const c_server_to_client_event_spawn_player&>(*event);
            EXPECT_EQ(spawn.peer_id, diver_id);
            own_character = spawn.object_id;
            // The snapshot is the character record itself, named after its player.
            c_object_record record;
            EXPECT_TRUE(record.read_binary_snapshot(
                std::span<const std::uint8_t>(spawn.character_record.data(), spawn.character_record.size())));
            EXPECT_TRUE(record.is_character());
            EXPECT_EQ(record.id, spawn.object_id);
            EXPECT_EQ(record.network_name.view(), "Diver");
            EXPECT_EQ(record.char_network_peer_id, diver_id);
            // A new world: the character stands at the base island's fast-travel marker (island12
            // at the origin, its marker at (12, 2, 8)).
            EXPECT_EQ(record.position().x, 12.0);
            EXPECT_EQ(record.position().y, 2.0);
            EXPECT_EQ(record.position().z, 8.0);
        }
    }
    EXPECT_NE(own_character, 0U);
    // The component inventory lists the definitions the server loaded; wildlife is on by default.
    std::uint32_t listed = 0;
    std::optional<bool> wildlife;
    for (const vx_owned_ptr<c_server_to_client_event>& event : first.events)
    {
        if (event->type_id == c_server_to_client_event_set_inventory::kind_id)
        {
            listed = static_cast<const c_server_to_client_event_set_inventory&>(*event).items.size();
        }
        if (event->type_id == c_server_to_client_event_set_wildlife_enabled::kind_id)
        {
            wildlife = static_cast<const c_server_to_client_event_set_wildlife_enabled&>(*event).enabled;
        }
    }
    EXPECT_GT(listed, 0U);
    EXPECT_EQ(wildlife, true);

    // A second player is announced to the first with a character of its own.
    c_server_test_client keeper;
    ASSERT_NO_FATAL_FAILURE(connect(keeper, m_port, "Keeper", "Harbour"));
    const std::uint16_t keeper_id = keeper.session().local_peer_id();
    ASSERT_TRUE(diver.pump_until([&] { return diver.character_of(keeper_id) != 0; }, answer_limit));
    EXPECT_NE(diver.character_of(keeper_id), own_character);
}

TEST_F(ServerHandshake, ReturningPlayerGetsItsCharacterBack)
{
    ASSERT_NO_FATAL_FAILURE(start(4));
    const std::string key_file = m_folder + "diver.key";
    std::uint32_t first_character = 0;
    {
        c_server_test_client diver(key_file);
        ASSERT_NO_FATAL_FAILURE(connect(diver, m_port, "Diver", "Harbour"));
        ASSERT_TRUE(diver.admitted());
        first_character = diver.own_character();
        ASSERT_NE(first_character, 0U);
    }
    // A stranger in between takes a new character.
    c_server_test_client stranger;
    ASSERT_NO_FATAL_FAILURE(connect(stranger, m_port, "Stranger", "Harbour"));
    EXPECT_NE(stranger.own_character(), first_character);

    c_server_test_client again(key_file);
    ASSERT_NO_FATAL_FAILURE(connect(again, m_port, "Diver", "Harbour")) << m_server->output();
    ASSERT_TRUE(again.admitted());
    EXPECT_EQ(again.own_character(), first_character);
}

// A connect request as a client sends it, in its envelope, claiming `sender`.
std::vector<std::uint8_t> spoofed_connect_request(std::uint64_t sender, std::uint64_t client_token)
{
    const transport_datagram datagram = transport_connect_request_datagram(client_token);
    std::vector<std::uint8_t> out(p2p_envelope_max_size);
    out.resize(p2p_envelope_write(out, 0, sender, datagram));
    return out;
}

TEST_F(ServerHandshake, PlayerJoinsAtOnceThroughBindingAndConnectFloods)
{
    ASSERT_NO_FATAL_FAILURE(start(4));
    const platform::udp_address server{platform::udp_loopback, m_port};
    // 5,000 one-off datagrams from 4,096 source ports of one host, each claiming its own id.
    for (std::uint32_t i = 0; i < 5000; ++i)
    {
        platform::udp_socket once;
        ASSERT_TRUE(once.open({0x7F000101u + (i % 4096 < 2048 ? 0u : 1u), 0}));
        (void)once.send_to(server, spoofed_connect_request(0xF100000000000000ull + i, i + 1));
    }
    // 256 live connect requests from 16 addresses that never answer.
    std::vector<platform::udp_socket> spoofers(256);
    for (std::uint32_t i = 0; i < spoofers.size(); ++i)
    {
        ASSERT_TRUE(spoofers[i].open({0x7F000201u + i / 16, 0}));
        (void)spoofers[i].send_to(server, spoofed_connect_request(0xF200000000000000ull + i, i + 1));
    }

    c_server_test_client diver;
    ASSERT_NO_FATAL_FAILURE(connect(diver, m_port, "Diver", "Harbour"));
    EXPECT_TRUE(diver.admitted());

    // A spoofed request from an address that never answers draws one answer of about its own
    // size, and nothing after (no pings, no resends). Sent once the floods are taken in, so the
    // request itself is not lost among them.
    platform::udp_socket spoofer;
    ASSERT_TRUE(spoofer.open({0x7F000301u, 0}));
    const std::vector<std::uint8_t> request = spoofed_connect_request(0xF300000000000000ull, 7);
    ASSERT_TRUE(spoofer.send_to(server, request));
    std::array<std::uint8_t, 2048> buffer{};
    platform::udp_address from;
    std::uint32_t answers = 0;
    for (int i = 0; i < 30; ++i)
    {
        std::ptrdiff_t size = 0;
        while ((size = spoofer.receive(buffer, from)) >= 0)
        {
            ++answers;
            EXPECT_LE(static_cast<std::size_t>(size), request.size() + 16);
        }
        (void)spoofer.wait_readable(100);
    }
    EXPECT_EQ(answers, 1u);
}

// From one socket on its own address: connect requests with fresh tokens, each accept answered
// with its token (the address proven), and never a handshake; on its own thread until stopped.
class table_filler
{
public:
    table_filler(platform::udp_address server, std::uint32_t own_ip) : m_server(server)
    {
        m_opened = m_socket.open({own_ip, 0});
        if (m_opened)
        {
            m_thread = std::thread([this] { run(); });
        }
    }
    ~table_filler() { stop(); }
    table_filler(const table_filler&) = delete;
    table_filler& operator=(const table_filler&) = delete;

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
        {
            m_thread.join();
        }
    }
    [[nodiscard]] bool opened() const { return m_opened; }
    [[nodiscard]] std::uint64_t requests() const { return m_requests; }
    [[nodiscard]] std::uint64_t proofs() const { return m_proofs; }

private:
    static constexpr std::uint64_t sender = 0xF400000000000001ull;

    void run()
    {
        // 300 at once, then 15 more every 100 ms.
        send_requests(300);
        auto next = std::chrono::steady_clock::now();
        while (!m_stop)
        {
            answer_accepts();
            if (std::chrono::steady_clock::now() >= next)
            {
                send_requests(15);
                next += std::chrono::milliseconds(100);
            }
            (void)m_socket.wait_readable(5);
        }
    }
    void send_requests(std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            (void)m_socket.send_to(m_server, spoofed_connect_request(sender, ++m_token));
            ++m_requests;
        }
    }
    void answer_accepts()
    {
        std::array<std::uint8_t, 2048> buffer{};
        platform::udp_address from;
        std::ptrdiff_t size = 0;
        while ((size = m_socket.receive(buffer, from)) >= 0)
        {
            p2p_envelope envelope;
            if (!p2p_envelope_parse(std::span(buffer.data(), static_cast<std::size_t>(size)), envelope))
            {
                continue;
            }
            std::uint64_t host_token = 0;
            std::uint16_t base = 0;
            transport_read_datagram_views(envelope.payload,
                                          [&](const transport_packet_view& packet)
                                          {
                                              if (packet.is(e_transport_packet_kind::accept) &&
                                                  packet.payload.size() == transport_accept_payload_size)
                                              {
                                                  std::memcpy(&host_token, packet.payload.data(), 8);
                                                  std::memcpy(&base, packet.payload.data() + 8, 2);
                                              }
                                              return false;
                                          });
            if (host_token == 0)
            {
                continue;
            }
            const transport_datagram proof = transport_proof_datagram(host_token);
            std::vector<std::uint8_t> out(p2p_envelope_max_size);
            out.resize(p2p_envelope_write(out, base, sender, proof));
            (void)m_socket.send_to(m_server, out);
            ++m_proofs;
        }
    }

    platform::udp_address m_server;
    platform::udp_socket m_socket;
    bool m_opened = false;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_requests{0};
    std::atomic<std::uint64_t> m_proofs{0};
    std::uint64_t m_token = 0;
    std::thread m_thread;
};

TEST_F(ServerHandshake, PlayerJoinsWithinTwoSecondsWhileOneAddressKeepsFillingTheConnectionTable)
{
    {
        const server_test::small_sanitizer_quarantine quarantine;
        start(4);
        if (HasFatalFailure())
            return;
    }
    // A first player joins and leaves before the fill, so that what the world loads around a
    // player and the start-up save are in the memory measured before.
    {
        c_server_test_client first;
        ASSERT_NO_FATAL_FAILURE(connect(first, m_port, "First", "Harbour"));
        ASSERT_TRUE(first.admitted());
    }
    // The server has settled once its resident size holds within 256 KiB for a second.
    std::uint64_t rss_before = m_server->resident_kib();
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto steady_since = std::chrono::steady_clock::now();
        std::uint64_t low = rss_before;
        std::uint64_t high = rss_before;
        while (std::chrono::steady_clock::now() - steady_since < std::chrono::seconds(1) &&
               std::chrono::steady_clock::now() < limit)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            rss_before = m_server->resident_kib();
            low = std::min(low, rss_before);
            high = std::max(high, rss_before);
            if (high - low > 256u)
            {
                low = rss_before;
                high = rss_before;
                steady_since = std::chrono::steady_clock::now();
            }
        }
    }
    table_filler filler({platform::udp_loopback, m_port}, 0x7F010101u);
    ASSERT_TRUE(filler.opened());
    const auto fill_start = std::chrono::steady_clock::now();
    // The fill turns the address's share of the table (16) over five times (a burst of 16, then 8 a
    // second); its last connections wait out the time a proven connection may wait for its
    // handshake (10 s) after it.
    constexpr std::chrono::milliseconds fill_time{8000};
    // Players from another address try at moments spread over the fill, the first at once.
    for (const int at_ms : {0, 1200, 2400, 4000, 5600, 6800, 7600})
    {
        std::this_thread::sleep_until(fill_start + std::chrono::milliseconds(at_ms));
        c_server_test_client diver;
        diver.join_when_admitted(true);
        ASSERT_TRUE(diver.connect(m_port, "Diver", "Harbour"));
        EXPECT_TRUE(diver.pump_until([&] { return diver.admitted() || diver.refusal().has_value(); },
                                     std::chrono::milliseconds(2000)))
            << "a player trying " << at_ms << " ms into the fill";
        EXPECT_TRUE(diver.admitted()) << at_ms << " ms into the fill";
    }
    std::this_thread::sleep_until(fill_start + fill_time);
    filler.stop();
    // The address makes new connections as fast as its connect request bucket lets it: a burst of
    // 16, then 8 a second (80 over the fill; the share asked allows for a loaded machine).
    EXPECT_GT(filler.proofs(), (16u + 8u * fill_time.count() / 1000u) * 85u / 100u)
        << "the filler's address was proven";
    const std::uint64_t rss_after = m_server->resident_kib();
    ASSERT_NE(rss_before, 0u);
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer keeps shadow memory for every page the server touches, several times its size:
    // the seven players who join cost more than 16 MB of it.
    constexpr std::uint64_t rss_margin_kib = 64u * 1024u;
#else
    constexpr std::uint64_t rss_margin_kib = 16u * 1024u;
#endif
    EXPECT_LT(rss_after, rss_before + rss_margin_kib)
        << rss_before << " KiB before, " << rss_after << " after";
    // Each hit was logged, a few lines at most.
    EXPECT_TRUE(m_server->wait_for_output("connections not yet admitted", answer_limit))
        << m_server->output();
    // The fill's last connections, not pushed out by newer ones, are closed 10 s after their proofs.
    EXPECT_TRUE(m_server->wait_for_output("no handshake admitted within 10 s", answer_limit + answer_limit))
        << m_server->output();
}

TEST_F(ServerHandshake, VanishedPlayerIsBackWithItsKeyFromANewPortAndAnImpostorStillIsNot)
{
    ASSERT_NO_FATAL_FAILURE(start(4));
    const std::string key_file = m_folder + "diver.key";
    c_server_test_client diver(key_file);
    ASSERT_NO_FATAL_FAILURE(connect(diver, m_port, "Diver", "Harbour"));
    ASSERT_TRUE(diver.admitted());
    const std::uint64_t id = diver.player_id();
    // Its game crashes: no disconnect.
    diver.vanish();
    const auto vanished = std::chrono::steady_clock::now();

    // Another key claiming that id gets as far as its ticket, and no further.
    c_server_test_client impostor;
    impostor.claim_player_id(id);
    ASSERT_NO_FATAL_FAILURE(connect(impostor, m_port, "Diver", "Harbour"));
    EXPECT_EQ(impostor.refusal(), 9);
    EXPECT_FALSE(impostor.admitted());

    c_server_test_client back(key_file);
    ASSERT_EQ(back.player_id(), id);
    back.join_when_admitted(true);
    ASSERT_TRUE(back.connect(m_port, "Diver", "Harbour"));
    EXPECT_TRUE(back.pump_until([&] { return back.admitted() || back.refusal().has_value(); },
                                std::chrono::duration_cast<std::chrono::milliseconds>(
                                    vanished + std::chrono::seconds(10) - std::chrono::steady_clock::now())))
        << m_server->output();
    EXPECT_TRUE(back.admitted()) << "refused with " << back.refusal().value_or(-1);
    // Its one connection: the old one is gone.
    ASSERT_TRUE(back.pump_until([&] { return back.connected_players().size() == 1; }, answer_limit));
}

TEST_F(ServerHandshake, PlayersBehindOneAddressAllGetInAndTheOneOverTheLimitHearsWhy)
{
    // More players behind one address than an address may hold unproven connections: 16 at once,
    // then one more and one over the limit.
    constexpr std::uint32_t players = 17;
    ASSERT_NO_FATAL_FAILURE(start(players));
    std::vector<std::unique_ptr<c_server_test_client>> clients;
    const auto answered = [&]
    {
        return std::all_of(clients.begin(), clients.end(),
                           [](const auto& c) { return c->admitted() || c->refusal().has_value(); });
    };
    const auto pump_all = [&]
    {
        const auto end = std::chrono::steady_clock::now() + answer_limit;
        while (!answered() && std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(c_server_test_client::pump_each(clients)));
        }
    };
    for (std::uint32_t i = 0; i < players + 1; ++i)
    {
        clients.push_back(std::make_unique<c_server_test_client>());
        ASSERT_TRUE(clients.back()->connect(m_port, "Diver" + std::to_string(i), "Harbour"));
        if (i == 15 || i == 16 || i == players)
            pump_all();
    }
    for (std::uint32_t i = 0; i < players; ++i)
    {
        EXPECT_TRUE(clients[i]->admitted()) << i;
    }
    EXPECT_EQ(clients.back()->refusal(), 3);
    EXPECT_EQ(clients.back()->refusal_text(), "Server is full");
}

} // namespace
