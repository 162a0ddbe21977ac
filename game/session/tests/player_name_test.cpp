// The one rule every player name passes.

#include "game/session/c_network_player.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One row of the table in the first test: the raw bytes handed to make_player_name, and the exact
// bytes its view must give back.
struct name_case
{
    const char* label;
    std::string input;
    std::string stored;
};

} // namespace

TEST(PlayerName, StoredFormFollowsTheRule)
{
    const std::string sixty_four(64, 'a');
    // "é" is C3 A9: a cut at byte 64 would split it.
    const std::string split_at_64 = std::string(63, 'a') + "\xC3\xA9" + "tail";
    // "€" is E2 82 AC: bytes 61 to 63, the last ones kept.
    const std::string three_byte_at_61 = std::string(61, 'a') + "\xE2\x82\xAC" + "b";
    // The rows also pin the order of the steps. Ten control bytes before 64 letters make 74 bytes:
    // cutting first would leave 54 letters, so controls go before the cut. "[Ser\nver]" must
    // likewise lose its newline before it is compared with the tag. Spaces are ignored for that
    // comparison, yet " Ann " keeps its own.
    const name_case cases[] = {
        {"plain", "Ann", "Ann"},
        {"utf-8 kept", "Zo\xC3\xAB", "Zo\xC3\xAB"},
        {"newline removed", "Ann\nKicked Bob", "AnnKicked Bob"},
        {"tab, escape and delete removed", "\tA\x1B[2Jn\x7Fn", "A[2Jnn"},
        {"c1 controls removed", "A\xC2\x85n\xC2\x9Bn", "Ann"},
        {"latin-1 letters after c2 kept", "\xC2\xA9 Ann", "\xC2\xA9 Ann"},
        {"64 bytes kept", sixty_four, sixty_four},
        {"65 bytes cut", sixty_four + "b", sixty_four},
        {"cut on a boundary", split_at_64, std::string(63, 'a')},
        {"three-byte sequence ending at 64 kept", three_byte_at_61, std::string(61, 'a') + "\xE2\x82\xAC"},
        {"controls removed before the cut", std::string(10, '\x01') + sixty_four, sixty_four},
        {"empty", "", "Player"},
        {"spaces only", "   ", "Player"},
        {"controls only", "\r\n\t", "Player"},
        {"server tag", "[Server]", "Player"},
        {"server tag any case", "[sErVeR]", "Player"},
        {"server tag with spaces", "  [SERVER] ", "Player"},
        {"server tag with a control inside", "[Ser\nver]", "Player"},
        {"server tag as part of a name", "[Server] fan", "[Server] fan"},
        {"spaces around a name kept", " Ann ", " Ann "},
    };
    for (const name_case& c : cases)
    {
        // A failed EXPECT_EQ does not end the test, so the label tells which row broke and the
        // later rows still run.
        EXPECT_EQ(std::string(make_player_name(c.input).view()), c.stored) << c.label;
    }
}

TEST(PlayerName, RecordsStoreOnlyTheRuledForm)
{
    c_network_player player;
    // The setter applies the rule itself, so a caller may pass raw text.
    player.set_name("[server]");
    EXPECT_EQ(player.name(), "Player");
    player.set_name("Bob\n");
    EXPECT_EQ(player.name(), "Bob");
}
