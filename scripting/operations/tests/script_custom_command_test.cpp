// The server's own custom command: every add-on hears the whole text and each word between
// blanks, as from peer -1 with admin and auth rights, with the text capped.

#include "game/application/c_addon_notifications.h"
#include "scripting/operations/c_script_operators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Keeps a copy of every custom command it hears, in order. The other callbacks are empty
// overrides, so nothing else can end up in commands.
class custom_command_listener final : public c_addon_notifications
{
public:
    struct heard
    {
        std::string text;
        std::vector<std::string> words;
        std::uint16_t peer_id = 0;
        bool admin = false;
        bool authorised = false;
    };

    void playlists_on_player_join(const c_addon_player&) override {}
    void playlists_on_player_leave(const c_addon_player&) override {}
    void playlists_on_chat_message(std::uint16_t, const vx_string&, const vx_string&) override {}
    void playlists_on_custom_command(const vx_string& text, std::span<const std::string_view> tokens,
                                     std::uint16_t peer_id, bool admin, bool authorised) override
    {
        // The tokens are string views that own no characters, so text and words are copied into
        // strings that can still be read after the callback has returned.
        heard& entry = commands.emplace_back();
        entry.text = std::string(text.view());
        entry.words.assign(tokens.begin(), tokens.end());
        entry.peer_id = peer_id;
        entry.admin = admin;
        entry.authorised = authorised;
    }
    void playlists_on_vehicle_spawn(std::uint32_t, std::int32_t, const vx_vec3d&, std::int32_t) override {}

    std::vector<heard> commands;
};

struct custom_command_case
{
    const char* text;
    std::vector<std::string> words;
};

class ScriptCustomCommand : public ::testing::TestWithParam<custom_command_case>
{
};

TEST_P(ScriptCustomCommand, EveryWordBetweenBlanksAsFromPeerMinusOneWithRights)
{
    custom_command_listener listener;
    c_script_operators operators;
    operators.addons = &listener;
    operators.run_custom_command(vx_string(GetParam().text));
    // An ASSERT, because front() on an empty vector would be undefined if no command had arrived.
    ASSERT_EQ(listener.commands.size(), 1u);
    const custom_command_listener::heard& heard = listener.commands.front();
    EXPECT_EQ(heard.text, GetParam().text);
    EXPECT_EQ(heard.words, GetParam().words);
    // peer_id is an unsigned 16-bit number, in which -1 reads as 0xFFFF.
    EXPECT_EQ(heard.peer_id, 0xFFFF);
    EXPECT_TRUE(heard.admin);
    EXPECT_TRUE(heard.authorised);
}

// Two blanks in a row enclose an empty word, and blanks at the ends add empty words there. An
// empty text is still one empty word, and a tab does not separate.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptCustomCommand,
                         ::testing::Values(custom_command_case{"?x  y", {"?x", "", "y"}},
                                           custom_command_case{"?go", {"?go"}}, custom_command_case{"", {""}},
                                           custom_command_case{" a ", {"", "a", ""}},
                                           custom_command_case{"?t\tb", {"?t\tb"}}));

TEST(ScriptCustomCommandLimits, LongTextsAreCutOnACharacterBoundaryAndNoAddonsHearNothing)
{
    custom_command_listener listener;
    c_script_operators operators;
    // Run while addons is still null: the call has to return quietly, and the later count of one
    // shows that this text was not kept for a listener set afterwards.
    operators.run_custom_command(vx_string("?lost"));
    operators.addons = &listener;
    // The two-byte character fills bytes 4096 and 4097. A plain cut at 4096 bytes would keep half
    // of it, so the text has to end at 4095.
    const std::string tail = std::string(4095, 'a') + "\xC3\xA9" + " more";
    operators.run_custom_command(vx_string(tail));
    ASSERT_EQ(listener.commands.size(), 1u);
    EXPECT_EQ(listener.commands[0].text, std::string(4095, 'a'));
    EXPECT_EQ(listener.commands[0].words.size(), 1u);

    // Blanks only: one word more than blanks, and no more than the cap allows.
    operators.run_custom_command(vx_string(std::string(10000, ' ')));
    ASSERT_EQ(listener.commands.size(), 2u);
    // The 10000 blanks are cut to 4096, which separate 4097 empty words.
    EXPECT_EQ(listener.commands[1].words.size(), 4097u);
}

} // namespace
