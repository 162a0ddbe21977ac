// Chat lines and chat commands: the relay, the commands with their token counts and rights, the
// custom commands the scripts get, save names and the per-tick cap.

#include "server/requests/tests/request_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using ChatCommands = RequestSession;

// The scripts' record starts with the sender's peer number, here 3, while the peers get the name
// and text without it. The sender and the server's own peer are among the receivers.
TEST_F(ChatCommands, LineGoesToTheScriptsThenToEveryJoinedPeer)
{
    say(other_peer, "ahoy there");
    EXPECT_EQ(addons.chats, (std::vector<std::string>{"3 Pilot: ahoy there"}));
    for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
    {
        EXPECT_EQ(lines_of(peer), (std::vector<std::string>{"Pilot: ahoy there"})) << peer;
    }
}

TEST_F(ChatCommands, EmptyLineDoesNothing)
{
    say(plain_peer, "");
    EXPECT_TRUE(addons.chats.empty());
    EXPECT_TRUE(addons.commands.empty());
    EXPECT_TRUE(lines_of(server_peer).empty());
}

TEST(ChatTokens, SplitOnEveryBlank)
{
    // Blanks are not merged: "?kick  5" gives an empty token in the middle and "?kick 5 " an empty
    // one at the end. The commands go by their token count, so a stray blank changes what a line
    // does.
    struct token_case
    {
        std::string_view text;
        std::vector<std::string_view> tokens;
    };
    const token_case cases[] = {
        {"?kick", {"?kick"}},
        {"?kick 5", {"?kick", "5"}},
        {"?kick  5", {"?kick", "", "5"}},
        {"?kick 5 ", {"?kick", "5", ""}},
        {"?save", {"?save"}},
    };
    for (const token_case& c : cases)
    {
        EXPECT_EQ(split_chat_tokens(c.text), c.tokens) << c.text;
    }
}

TEST(ChatTokens, TargetReadAsAnUnsignedNumberWithItsLowSixteenBits)
{
    // Reading stops at the first character that is no digit, so "9x" gives 9, and text with no
    // leading number gives 0. 65537 is 0x10001, whose low sixteen bits are 1; "-1" wraps to all
    // bits set, 0xFFFF.
    const std::pair<std::string_view, std::uint16_t> cases[] = {
        {"5", 5},  {"", 0},      {"abc", 0},     {"  7", 7}, {"+8", 8},
        {"9x", 9}, {"65537", 1}, {"-1", 0xFFFF}, {"x12", 0},
    };
    for (const auto& [token, target] : cases)
    {
        EXPECT_EQ(chat_command_target(token), target) << token;
    }
}

// A command from a sender: what it does.
enum class e_effect
{
    // The scripts get it as a custom command; nobody sees it.
    custom,
    // Removes the target and leaves the blacklist as it was.
    kick,
    // Removes the target and adds one blacklist entry.
    ban,
    save,
    // Saves as well, but raises reload_scripts and leaves save_by_command down.
    reload,
    promoted,
    // The sender has the right and the token count fits, but the target reads as 0: nothing
    // happens and the scripts do not hear of it either.
    nothing,
};

struct command_case
{
    std::uint16_t sender;
    std::string_view line;
    e_effect effect;
};

// A line takes effect when the sender has the right, the word matches in exact case and the token
// count fits; otherwise it goes to the scripts. "?kick  3" splits into three tokens, so it ends
// like "?kick 3 now". "?save" takes one or two tokens, and server_peer may do what the admin may.
const command_case command_cases[] = {
    {admin_peer, "?kick 3", e_effect::kick},
    {plain_peer, "?kick 3", e_effect::custom},
    {server_peer, "?kick 3", e_effect::kick},
    {admin_peer, "?kick", e_effect::custom},
    {admin_peer, "?kick 3 now", e_effect::custom},
    {admin_peer, "?kick  3", e_effect::custom},
    {admin_peer, "?KICK 3", e_effect::custom},
    // Peer 0 is nobody's target.
    {admin_peer, "?kick abc", e_effect::nothing},
    {admin_peer, "?ban 3", e_effect::ban},
    {plain_peer, "?ban 3", e_effect::custom},
    {admin_peer, "?Ban 3", e_effect::custom},
    {admin_peer, "?add_admin 3", e_effect::promoted},
    {plain_peer, "?add_admin 3", e_effect::custom},
    {admin_peer, "?add_admin", e_effect::custom},
    {admin_peer, "?save", e_effect::save},
    {admin_peer, "?save world", e_effect::save},
    {server_peer, "?save", e_effect::save},
    {plain_peer, "?save", e_effect::custom},
    {admin_peer, "?save two words", e_effect::custom},
    {admin_peer, "?reload_scripts", e_effect::reload},
    {plain_peer, "?reload_scripts", e_effect::custom},
    {admin_peer, "?reload_scripts now", e_effect::custom},
    {admin_peer, "?teleport 3", e_effect::custom},
    {plain_peer, "?", e_effect::custom},
};

class ChatCommandTable : public RequestSession, public ::testing::WithParamInterface<command_case>
{
};

TEST_P(ChatCommandTable, EffectOrCustomCommand)
{
    const command_case& c = GetParam();
    say(c.sender, c.line);
    // other_peer is left out here, being the target that a kick or ban removes.
    for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer})
    {
        for (const std::string& line : lines_of(peer))
        {
            // Announcements by the server may appear, and a peer with no lines at all passes too.
            EXPECT_EQ(line.rfind("[Server]: ", 0), 0u) << "a command line is never shown: " << line;
        }
    }
    EXPECT_TRUE(addons.chats.empty());
    EXPECT_EQ(addons.commands.size(), c.effect == e_effect::custom ? 1u : 0u);
    const bool removed = c.effect == e_effect::kick || c.effect == e_effect::ban;
    EXPECT_EQ(removals(), removed ? std::vector<std::uint16_t>{other_peer} : std::vector<std::uint16_t>{});
    EXPECT_EQ(config.blacklist.size(), c.effect == e_effect::ban ? 1u : 0u);
    // The result is used without a null check, in the kick and ban rows as well, so a removed peer
    // must still be found in the session at this point.
    EXPECT_EQ(session.find_peer(other_peer)->admin_flag, c.effect == e_effect::promoted ? 1 : 0);
    EXPECT_EQ(saves, c.effect == e_effect::save || c.effect == e_effect::reload ? 1 : 0);
    EXPECT_EQ(handler.save_state().save_by_command, c.effect == e_effect::save);
    EXPECT_EQ(handler.save_state().reload_scripts, c.effect == e_effect::reload);
}

// Names are built from the row's index because test names may not hold characters such as "?" or
// blanks. A row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Commands, ChatCommandTable, ::testing::ValuesIn(command_cases),
                         [](const ::testing::TestParamInfo<command_case>& info)
                         { return "case_" + std::to_string(info.index); });

TEST_F(ChatCommands, CustomCommandCarriesTheLineTheSenderAndEveryToken)
{
    // The flag shows up as "auth" in the scripts' record below.
    session.find_peer(plain_peer)->authorised_flag = 1;
    // The trailing blank must survive in the line and give an empty third token.
    say(plain_peer, "?kick 3 ");
    EXPECT_EQ(addons.commands, (std::vector<std::string>{"1 auth '?kick 3 ' [?kick] [3] []"}));
}

struct save_case
{
    std::string line;
    // The save name taken; none when the command is refused.
    std::optional<std::string> name;
};

TEST_F(ChatCommands, SaveNames)
{
    config.save_name = "configured";
    // Letters, digits, "-" and "_" are kept in these names, while dots, slashes, stars and the two
    // bytes of the accented letter are dropped. A name with nothing left is still accepted, as an
    // empty one. 64 characters pass; 65 refuse the whole command instead of cutting the name.
    const save_case cases[] = {
        {"?save", "configured"},
        {"?save harbour-2_b", "harbour-2_b"},
        {"?save my.world/../x!", "myworldx"},
        {"?save ..", ""},
        {"?save ***", ""},
        {"?save ab\xC3\xA9", "ab"},
        {"?save " + std::string(64, 'a'), std::string(64, 'a')},
        {"?save " + std::string(65, 'a'), std::nullopt},
    };
    for (const save_case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The handler lives through all the cases, so what the last one left is cleared; otherwise
        // a refused name could pass for a taken one.
        handler.save_state() = {};
        addons.commands.clear();
        saves = 0;
        // One line per tick, clear of the chat cap.
        ++session.network_tick;
        say(admin_peer, c.line);
        if (c.name)
        {
            EXPECT_EQ(handler.save_state().save_name, c.name->c_str());
            EXPECT_TRUE(handler.save_state().save_by_command);
            EXPECT_EQ(saves, 1);
        }
        else
        {
            EXPECT_FALSE(handler.save_state().save_by_command);
            EXPECT_EQ(saves, 0);
            EXPECT_EQ(addons.commands.size(), 1u) << "handled like a refused command";
        }
    }
}

TEST_F(ChatCommands, ConfiguredNameWithTrailingBlanksIsTrimmed)
{
    // A typed name cannot hold a blank, since blanks split the line, but the configured one is
    // taken whole.
    config.save_name = "harbour  ";
    say(admin_peer, "?save");
    EXPECT_EQ(handler.save_state().save_name, "harbour");
}

TEST_F(ChatCommands, ReloadScriptsKeepsTheSaveName)
{
    say(admin_peer, "?save kept");
    // Lowered by hand, so that the check below shows that the reload does not raise it.
    handler.save_state().save_by_command = false;
    say(admin_peer, "?reload_scripts");
    EXPECT_EQ(handler.save_state().save_name, "kept");
    EXPECT_FALSE(handler.save_state().save_by_command);
    EXPECT_TRUE(handler.save_state().reload_scripts);
    // One save for each of the two commands.
    EXPECT_EQ(saves, 2);
}

TEST_F(ChatCommands, AtMostFourChatRequestsPerPeerPerTick)
{
    // The cap counts over the whole tick: "5" in the same batch and "6" in a later one are both
    // dropped. The other peer has its own allowance, so "mine" still gets through.
    send(plain_peer, chat("1"), chat("2"), chat("3"), chat("4"), chat("5"));
    say(plain_peer, "6");
    say(other_peer, "mine");
    EXPECT_EQ(lines_of(server_peer),
              (std::vector<std::string>{"Diver: 1", "Diver: 2", "Diver: 3", "Diver: 4", "Pilot: mine"}));

    // A new tick gives the peer a fresh allowance.
    ++session.network_tick;
    open_updates();
    say(plain_peer, "next tick");
    EXPECT_EQ(addons.chats.back(), "1 Diver: next tick");
}

} // namespace
