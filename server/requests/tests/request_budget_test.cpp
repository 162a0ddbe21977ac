// What one sender's requests may put on the peers' updates in a tick: one answer to refused
// settings changes, to the sender only; chat cut to the relay bytes; every hit logged once.

#include "server/requests/tests/request_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace
{

// The same event kind carries both the answer to a refused change and the relay of an accepted
// one, so the tests tell the two apart by which peers hold it, not by the kind.
constexpr std::uint32_t settings_kind = c_server_to_client_event_sync_creative_menu_settings::kind_id;

class RequestBudget : public RequestSession
{
protected:
    void SetUp() override
    {
        RequestSession::SetUp();
        // With the host lock on, a plain peer's settings change is refused while the admin's is
        // still relayed; the settings tests below need both outcomes.
        game_settings_get().host_lock = true;
    }

    // One message of `count` settings changes from the peer.
    void send_settings_changes(std::uint16_t peer_id, std::uint32_t count)
    {
        // All the requests travel in one message and one handler call, so calling this twice
        // without next_tick() checks that the budget spans messages within a tick.
        c_network_message_client_to_server_request message;
        message.peer_id = peer_id;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            auto request = vx_make_owned<c_client_to_server_request_sync_creative_menu_settings>();
            request->settings.fill(true);
            message.requests.push(std::move(request));
        }
        handler.handle_client_request(message);
    }

    // Empties every joined peer's update and moves to a tick with fresh budgets. The log text, the
    // handler's hit counter and the recorded chats carry over, so tests that cross ticks compare
    // totals or take a baseline first.
    void next_tick()
    {
        for (c_network_peer* peer : session.joined())
        {
            peer->outgoing.destroy();
        }
        ++session.network_tick;
        open_updates();
    }

    // How many events of the kind the peer's update holds.
    std::size_t count_of(std::uint16_t peer_id, std::uint32_t kind)
    {
        const std::vector<std::uint32_t> kinds = events_of(peer_id);
        return static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), kind));
    }

    // Log lines holding every one of the pieces.
    std::vector<std::string> log_lines_with(std::initializer_list<std::string_view> pieces) const
    {
        std::vector<std::string> found;
        std::size_t start = 0;
        const std::string& text = log.text();
        while (start < text.size())
        {
            // The last line may lack a newline: find then gives npos and min turns it into the
            // text's end. For "ab\ncd" the lines are [0,2) and [3,5), after which start is 6 and
            // the loop ends.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            if (std::all_of(pieces.begin(), pieces.end(),
                            [&](std::string_view piece) { return line.find(piece) != std::string::npos; }))
            {
                found.push_back(line);
            }
            start = end + 1;
        }
        return found;
    }

    // The text lengths of the chat lines (all from "Diver") in the peer's update.
    std::vector<std::size_t> line_lengths(std::uint16_t peer_id)
    {
        std::vector<std::size_t> lengths;
        // The prefix is 7 bytes, so "Diver: three" (12 bytes) counts as 5. The subtraction is
        // unsigned: a line shorter than the prefix would wrap to a huge length.
        const std::size_t prefix = std::string_view("Diver: ").size();
        for (const std::string& line : lines_of(peer_id))
        {
            lengths.push_back(line.size() - prefix);
        }
        return lengths;
    }
};

TEST_F(RequestBudget, RefusedSettingsFloodInOneTickAnswersTheSenderOnceAndNoBystander)
{
    // Of 2048 refusals in two messages, the first is answered and the rest are dropped behind a
    // single log line.
    send_settings_changes(plain_peer, 1024);
    send_settings_changes(plain_peer, 1024);
    // Comparing the whole list also proves that nothing else was sent. The braces make a list of
    // one element; parentheses would make settings_kind zeros.
    EXPECT_EQ(events_of(plain_peer), std::vector<std::uint32_t>{settings_kind});
    for (const std::uint16_t peer : {server_peer, admin_peer, other_peer})
    {
        EXPECT_TRUE(events_of(peer).empty()) << peer;
    }
    EXPECT_EQ(log_lines_with({"Peer 1 (Diver)", "refused settings change"}).size(), 1u) << log.text();

    // A second sender has its own answer; the next tick answers again.
    send_settings_changes(other_peer, 3);
    EXPECT_EQ(count_of(other_peer, settings_kind), 1u);
    EXPECT_EQ(count_of(plain_peer, settings_kind), 1u);
    next_tick();
    send_settings_changes(plain_peer, 5);
    EXPECT_EQ(events_of(plain_peer), std::vector<std::uint32_t>{settings_kind});
    EXPECT_TRUE(events_of(admin_peer).empty());
}

TEST_F(RequestBudget, OneRefusedSettingsChangeIsAnsweredWithoutALogLine)
{
    send_settings_changes(plain_peer, 1);
    EXPECT_EQ(count_of(plain_peer, settings_kind), 1u);
    EXPECT_TRUE(log.text().empty()) << log.text();
    // A hit means something went over a budget. A lone refusal stays within it, so neither the
    // counter nor the log moves.
    EXPECT_EQ(handler.budget().hits(), 0u);
}

TEST_F(RequestBudget, AdminsSettingsChangeIsNoRefusalButOneRelayPerTick)
{
    send_settings_changes(admin_peer, 1);
    for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
        EXPECT_EQ(count_of(peer, settings_kind), 1u) << peer;
    EXPECT_TRUE(log.text().empty()) << log.text();
    // The relay above already spent this tick's allowance, so both of these are dropped: the count
    // stays at 1 and the two drops share one log line.
    send_settings_changes(admin_peer, 2);
    EXPECT_EQ(count_of(plain_peer, settings_kind), 1u);
    EXPECT_EQ(log_lines_with({"Peer 2 (Keeper)", "requests of type 70"}).size(), 1u) << log.text();
}

// Chat lines of one sender ("Diver", 5 bytes of name) in one tick, and what every peer gets.
struct chat_budget_case
{
    std::string label;
    std::vector<std::string> lines;
    // The text lengths relayed, in order.
    std::vector<std::size_t> relayed;
    // Whether the case adds a budget hit. It is one hit however many lines suffer: in "third line
    // cut" the third line is shortened and "d" is dropped, yet the counter rises by 1.
    bool logged;
};

std::string repeat(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
    {
        text += piece;
    }
    return text;
}

TEST_F(RequestBudget, ChatIsCutToTheSendersRelayBytesPerTick)
{
    constexpr std::size_t name = 5;
    // A relayed line costs its text plus the sender's name, without the ": " between them. Three
    // lines therefore cost 15 bytes of name, which is why the third-line case subtracts 3 * name.
    // The two-byte case expects whole - 1, which holds only while relay_bytes_per_tick is even and
    // whole therefore odd.
    constexpr std::size_t whole = relay_bytes_per_tick - name;
    const chat_budget_case cases[] = {
        {"longest line cut", {std::string(8192, 'a')}, {whole}, true},
        {"exact fit", {std::string(whole, 'a')}, {whole}, false},
        {"exact fit then one byte dropped", {std::string(whole, 'a'), "b"}, {whole}, true},
        {"third line cut",
         {std::string(1000, 'a'), std::string(1000, 'b'), std::string(1000, 'c'), "d"},
         {1000, 1000, relay_bytes_per_tick - 3 * name - 2000},
         true},
        // Two-byte characters: the cut does not split one.
        {"cut on a character", {repeat("\xC3\xA9", 1100)}, {whole - 1}, true},
        {"short lines", {"one", "two", "three"}, {3, 3, 5}, false},
    };
    for (const chat_budget_case& c : cases)
    {
        next_tick();
        // next_tick() does not touch the scripts' record, so it is cleared here to keep its
        // indexes in step with this case's lines.
        addons.chats.clear();
        const std::uint64_t hits = handler.budget().hits();
        for (const std::string& line : c.lines)
        {
            say(plain_peer, line);
        }
        for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
        {
            EXPECT_EQ(line_lengths(peer), c.relayed) << c.label << ", peer " << peer;
        }
        // The scripts see what the peers see.
        ASSERT_EQ(addons.chats.size(), c.relayed.size()) << c.label;
        for (std::size_t i = 0; i < c.relayed.size(); ++i)
        {
            // Skips the name and the two bytes of ": ", so "Diver: one" becomes "one" and the
            // script's entry must read "1 Diver: one", with the peer id in front.
            EXPECT_EQ(addons.chats[i], "1 Diver: " + lines_of(other_peer)[i].substr(name + 2)) << c.label;
        }
        EXPECT_EQ(handler.budget().hits() - hits, c.logged ? 1u : 0u) << c.label;
    }
    EXPECT_FALSE(log_lines_with({"Peer 1 (Diver)", "relayed bytes"}).empty()) << log.text();
}

TEST_F(RequestBudget, SendersRelayBytesAreTheirOwn)
{
    say(plain_peer, std::string(8192, 'a'));
    say(other_peer, "still heard");
    // The admin's update also holds Diver's cut line from the same tick, so only the last line is
    // compared.
    EXPECT_EQ(lines_of(admin_peer).back(), "Pilot: still heard");
    next_tick();
    say(plain_peer, "heard again");
    EXPECT_EQ(lines_of(admin_peer), std::vector<std::string>{"Diver: heard again"});
}

TEST_F(RequestBudget, CommandsSpendNoRelayBytes)
{
    // Text and name together use up the budget exactly. If the command after it were charged, its
    // 4000 bytes would go over and leave a "relayed bytes" line.
    say(plain_peer, std::string(relay_bytes_per_tick - 5, 'a'));
    say(plain_peer, "?custom " + std::string(4000, 'x'));
    EXPECT_EQ(addons.commands.size(), 1u);
    EXPECT_EQ(lines_of(other_peer).size(), 1u);
    EXPECT_TRUE(log_lines_with({"relayed bytes"}).empty()) << log.text();
}

TEST_F(RequestBudget, EveryBudgetHitIsLoggedOncePerTickNamingThePeer)
{
    struct hit_case
    {
        std::string_view what;
        std::function<void()> flood;
    };
    const hit_case cases[] = {
        {"chat requests",
         [&] { send(plain_peer, chat("1"), chat("2"), chat("3"), chat("4"), chat("5"), chat("6")); }},
        {"relayed bytes",
         [&] { send(plain_peer, chat(std::string(3000, 'a')), chat(std::string(3000, 'a'))); }},
        {"refused settings change", [&] { send_settings_changes(plain_peer, 100); }},
    };
    for (const hit_case& c : cases)
    {
        next_tick();
        c.flood();
        // The second flood falls in the same tick and must add no further log line.
        c.flood();
        EXPECT_EQ(log_lines_with({"[WARNING] Peer 1 (Diver)", c.what}).size(), 1u) << c.what << "\n"
                                                                                   << log.text();
    }
    next_tick();
    cases[0].flood();
    // The log spans the whole test: one line from the first case's tick and one from this tick.
    // The byte flood also sends four chat lines in its tick, and they must not trip the chat
    // count.
    EXPECT_EQ(log_lines_with({"Peer 1 (Diver)", "chat requests"}).size(), 2u) << log.text();
}

// The character and item work as the rows call it: what reaches it, by sender and type.
struct forwarded_work final : c_request_work
{
    void map_vehicle_pressed(std::uint16_t, std::uint32_t) override {}
    void character_request(std::uint16_t peer_id, c_client_to_server_request& request) override
    {
        // A pair seen for the first time starts at zero, so the map counts only what the handler
        // let through.
        ++counts[{peer_id, request.type}];
    }
    std::map<std::pair<std::uint16_t, std::uint32_t>, std::uint32_t> counts;
};

template <typename Request>
void push_requests(c_network_message_client_to_server_request& message, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        message.requests.push(vx_make_owned<Request>());
    }
}

TEST_F(RequestBudget, CharacterAndItemRequestsAreBoundedPerSenderTypeAndTick)
{
    forwarded_work work;
    // The handler reaches this local object through a pointer, so the object must outlive every
    // flood made while it is set.
    handler.set_request_work(&work);
    const auto flood = [&](std::uint16_t peer_id)
    {
        c_network_message_client_to_server_request message;
        message.peer_id = peer_id;
        // Each count must be at least the type's per-tick budget, or the equality check below
        // fails; a count above it is what shows the bound at work. A new row in
        // work_request_budgets needs its own push here.
        push_requests<c_client_to_server_request_sync_character_health>(message, 20);
        push_requests<c_client_to_server_request_discard_inventory_item>(message, 20);
        push_requests<c_client_to_server_request_collect_loot>(message, 10);
        push_requests<c_client_to_server_request_use_wardrobe>(message, 3);
        push_requests<c_client_to_server_request_leave_wardrobe>(message, 3);
        push_requests<c_client_to_server_request_respawn_player>(message, 3);
        push_requests<c_client_to_server_request_notify_dead>(message, 3);
        push_requests<c_client_to_server_request_recover_character>(message, 3);
        push_requests<c_client_to_server_request_begin_research>(message, 3);
        push_requests<c_client_to_server_request_collect_dynamic_item>(message, 6);
        handler.handle_client_request(message);
    };
    flood(plain_peer);
    flood(other_peer);
    for (const std::uint16_t peer : {plain_peer, other_peer})
    {
        for (const work_request_budget& budget : work_request_budgets)
        {
            // The extra parentheses keep the macro from splitting its argument at the comma inside
            // the braces.
            EXPECT_EQ((work.counts[{peer, budget.type}]), budget.per_tick) << peer << " type " << budget.type;
        }
    }
    EXPECT_EQ(log_lines_with({"[WARNING] Peer 1 (Diver)", "requests of type 76"}).size(), 1u) << log.text();
    EXPECT_EQ(log_lines_with({"[WARNING] Peer 3 (Pilot)", "requests of type 55"}).size(), 1u) << log.text();

    // The next tick gives the whole budget again; nothing reaches the work without it.
    next_tick();
    flood(plain_peer);
    // The counts are never reset, so 22 is two ticks of 11 forwarded requests each.
    EXPECT_EQ((work.counts[{plain_peer, 76}]), 22u);
    handler.set_request_work(nullptr);
    // A fresh tick renews the budget, so the unchanged count below comes from the detached work
    // and not from a spent allowance.
    next_tick();
    flood(plain_peer);
    EXPECT_EQ((work.counts[{plain_peer, 76}]), 22u);
}

// The limit is in bytes, and a sequence that would cross it is dropped whole. "a\xC3\xA9" is 3
// bytes: a limit of 2 would leave \xC3 alone, so only "a" stays. The four-byte sequence gives an
// empty result at limits 1 and 3 and survives at 4, without the "!".
TEST(CutUtf8, NeverSplitsASequence)
{
    struct cut_case
    {
        std::string_view text;
        std::size_t limit;
        std::string_view kept;
    };
    const cut_case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"a\xC3\xA9", 2, "a"},
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"\xF0\x9F\x90\x9F!", 1, ""},
        {"\xF0\x9F\x90\x9F!", 3, ""},
        {"\xF0\x9F\x90\x9F!", 4, "\xF0\x9F\x90\x9F"},
        // Stray continuation bytes are no sequence: a plain cut.
        {"\x80\x80\x80\x80\x80", 4, "\x80\x80\x80\x80"},
    };
    for (const cut_case& c : cases)
    {
        EXPECT_EQ(cut_utf8(c.text, c.limit), c.kept) << c.limit;
    }
}

} // namespace
