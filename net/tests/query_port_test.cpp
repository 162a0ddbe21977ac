/*
 * Checks how a game server answers query datagrams, in three stages: parsing raw bytes, answering
 * for a given sender and time, and the same exchange over loopback sockets. Small helpers assemble
 * the request bytes by hand. The order of an exchange matters: a first request without a challenge
 * earns only a challenge, and a repeat must carry that value back from the same address, and soon
 * enough, to get data.
 */
#include "net/transport/game_server_registration.h"

#include "engine/platform/time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Four 0xFF bytes and the kind go in front of the raw body: request(0x55, le32(9)) gives FF FF FF
// FF 55 09 00 00 00.
std::vector<std::uint8_t> request(std::uint8_t kind, const std::string& body = "")
{
    std::vector<std::uint8_t> out = {0xFF, 0xFF, 0xFF, 0xFF, kind};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::string info_body()
{
    // The explicit length of 18 keeps the terminator after the 17 characters. Built from the
    // literal alone, the string would stop before it, and the parser rejects an info request
    // without one.
    return std::string("Server Info Query\0", 18);
}

// Lowest byte first, so 7 becomes 07 00 00 00; the list form keeps the zero bytes in the string.
std::string le32(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

TEST(QueryPort, ParsesOnlyWellFormedRequests)
{
    struct row
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool ok;
        bool has_challenge;
    };
    // After the info text either nothing or exactly four challenge bytes may follow, which is why
    // five extra bytes fail. Player and rule requests need their four bytes, so three are too
    // short.
    const row rows[] = {
        {"info", request(0x54, info_body()), true, false},
        {"info with challenge", request(0x54, info_body() + le32(7)), true, true},
        {"players", request(0x55, le32(0xFFFFFFFF)), true, true},
        {"rules", request(0x56, le32(9)), true, true},
        {"short header", {0xFF, 0xFF, 0xFF}, false, false},
        {"bad header", {0xFE, 0xFF, 0xFF, 0xFF, 0x54}, false, false},
        {"info without terminator", request(0x54, "Server Info Query"), false, false},
        {"info empty text", request(0x54, std::string(1, '\0')), false, false},
        {"info text too long", request(0x54, std::string(80, 'q') + std::string(1, '\0')), false, false},
        {"info extra bytes", request(0x54, info_body() + "12345"), false, false},
        {"players short", request(0x55, "abc"), false, false},
        {"unknown kind", request(0x57, le32(1)), false, false},
    };
    for (const row& r : rows)
    {
        query_request q;
        EXPECT_EQ(query_parse_request(r.bytes, q), r.ok) << r.what;
        if (r.ok)
        {
            EXPECT_EQ(q.has_challenge, r.has_challenge) << r.what;
        }
    }
}

// Every answer lands in the one buffer, out, so a test must read what it needs before it asks
// again. The clock is an argument that stands at 1000 unless a test passes another time.
class QueryPortAnswers : public ::testing::Test
{
protected:
    QueryPortAnswers()
    {
        reg.set_server_name("Harbour Test");
        reg.set_map_name("Career");
        reg.set_game_description("Marlinvale");
        reg.set_max_player_count(12);
        reg.set_player_count(3);
        reg.set_version("v1.8.8");
    }
    std::uint32_t ask(const std::vector<std::uint8_t>& bytes, platform::udp_address from,
                      std::uint32_t now = 1000)
    {
        return reg.answer(from, bytes, now, out);
    }
    std::uint32_t challenge_from_answer() const
    {
        return std::uint32_t{out[5]} | std::uint32_t{out[6]} << 8 | std::uint32_t{out[7]} << 16 |
               std::uint32_t{out[8]} << 24;
    }

    game_server_registration reg;
    std::array<std::uint8_t, query_max_datagram> out{};
    platform::udp_address asker{0x0A000001, 27000};
};

TEST_F(QueryPortAnswers, SilentWithoutAValidChallenge)
{
    // A request without a challenge gets only a challenge, shorter than the request.
    const auto plain = request(0x54, info_body());
    // The 9 bytes are the header of 4, the kind and a challenge of 4, against 5 + 18 = 23 bytes of
    // request.
    ASSERT_EQ(ask(plain, asker), 9u);
    EXPECT_EQ(out[4], 0x41);
    const std::uint32_t challenge = challenge_from_answer();

    EXPECT_EQ(ask(request(0x54, info_body() + le32(challenge ^ 1)), asker), 0u);
    EXPECT_EQ(ask(request(0x55, le32(challenge + 1)), asker), 0u);
    // The right value from the same IP but port 27001 gets silence, so a challenge is bound to the
    // port too.
    EXPECT_EQ(ask(request(0x54, info_body() + le32(challenge)), {asker.ip, 27001}), 0u);
    // Two periods later the challenge is stale.
    EXPECT_EQ(ask(request(0x54, info_body() + le32(challenge)), asker, 1000 + 2 * query_challenge_period_ms),
              0u);
    // The next period still takes it.
    EXPECT_GT(ask(request(0x54, info_body() + le32(challenge)), asker, 1000 + query_challenge_period_ms), 0u);
}

TEST_F(QueryPortAnswers, InfoCarriesNamePlayersAndMaxPlayers)
{
    ASSERT_EQ(ask(request(0x54, info_body()), asker), 9u);
    const std::uint32_t challenge = challenge_from_answer();
    const std::uint32_t n = ask(request(0x54, info_body() + le32(challenge)), asker);
    ASSERT_GT(n, 6u);
    EXPECT_EQ(out[4], 0x49);
    const std::string text(reinterpret_cast<const char*>(out.data()), n);
    std::size_t at = 6;
    // Takes the text up to the next zero and moves past it. The fields have no index, so even an
    // unwanted one must be read to reach those behind it.
    auto next_text = [&]
    {
        const std::size_t end = text.find('\0', at);
        std::string s = text.substr(at, end - at);
        at = end + 1;
        return s;
    };
    EXPECT_EQ(next_text(), "Harbour Test");
    EXPECT_EQ(next_text(), "Career");
    next_text(); // folder
    EXPECT_EQ(next_text(), "Marlinvale");
    at += 2; // app id
    EXPECT_EQ(out[at], 3);
    EXPECT_EQ(out[at + 1], 12);

    const std::uint32_t players = ask(request(0x55, le32(challenge)), asker);
    EXPECT_EQ(out[4], 0x44);
    EXPECT_EQ(out[5], 3);
    // Header, kind and player count take 6 bytes and each of the three players 10, so 36 in all.
    EXPECT_EQ(players, 6u + 3u * 10u);
    EXPECT_GT(ask(request(0x56, le32(challenge)), asker), 7u);
    EXPECT_EQ(out[4], 0x45);
}

TEST_F(QueryPortAnswers, AnswersOnTheQueryPort)
{
    // Game port + 1 is the query port; find a free pair on loopback.
    bool opened = false;
    // The system picks a free port, which becomes the query port, with the game port one below.
    // The probe has to be closed before the port can be opened again, and another program may take
    // it in between, hence up to 20 tries.
    for (int i = 0; i < 20 && !opened; ++i)
    {
        platform::udp_socket probe;
        ASSERT_TRUE(probe.open({platform::udp_loopback, 0}));
        const std::uint16_t port = probe.local_address().port;
        probe.close();
        opened =
            port > 1 && reg.open_query_port(platform::udp_loopback, static_cast<std::uint16_t>(port - 1));
    }
    ASSERT_TRUE(opened);
    platform::udp_socket tool;
    ASSERT_TRUE(tool.open({platform::udp_loopback, 0}));
    std::array<std::uint8_t, 1400> reply{};
    platform::udp_address from;
    // Server and tool share this thread, so the server answers only when the loop runs its
    // callbacks. The constant time of 5000 keeps the challenge fresh between two exchanges. After
    // 500 rounds without a reply the result is -1.
    auto exchange = [&](const std::vector<std::uint8_t>& bytes) -> std::ptrdiff_t
    {
        tool.send_to(reg.query_address(), bytes);
        for (int i = 0; i < 500; ++i)
        {
            reg.run_callbacks(5000);
            const std::ptrdiff_t n = tool.receive(reply, from);
            if (n >= 0)
                return n;
            platform::sleep_ms(1);
        }
        return -1;
    };
    ASSERT_EQ(exchange(request(0x54, info_body())), 9);
    const std::uint32_t challenge = std::uint32_t{reply[5]} | std::uint32_t{reply[6]} << 8 |
                                    std::uint32_t{reply[7]} << 16 | std::uint32_t{reply[8]} << 24;
    ASSERT_GT(exchange(request(0x54, info_body() + le32(challenge))), 9);
    EXPECT_EQ(reply[4], 0x49);
}

} // namespace
