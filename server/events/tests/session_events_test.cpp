// The frame's loop (order, passed-over ids, stale motion states) and the session and interface
// events, on a client and on the authority.

#include "effects_audio/effects/c_audio_music_state.h"
#include "server/events/tests/event_application_rig.h"

#include "settings/c_game_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

namespace
{

using chat_lines_t = std::vector<std::string>;

// An event of any type id, as only a local producer makes one.
class raw_frame_event final : public c_server_to_client_event
{
public:
    // The id goes to the base class unchecked, so a test can build ids such as 0 and 174 that lie
    // outside the range 1 to 173 counted below.
    explicit raw_frame_event(std::uint32_t type_id) : c_server_to_client_event(type_id) {}
    void serialise(vx_binary_stream&) override {}
};

// Each case puts its middle events between two chat lines. Line "a: 1" shows that events in front
// of the middle are applied, and "b: 2" that the loop carries on behind it. The order in the list
// also proves that the events were taken front to back.
TEST(ServerEventFrame, AppliesEveryEventInListOrderAndPassesOverTheIgnoredIds)
{
    struct frame_case
    {
        const char* name;
        // Builds the update between (and around) the two chat lines.
        std::function<void(event_application_rig&)> middle;
        // Expected chat lines, in the order the events were applied.
        chat_lines_t lines;
        // Type ids the motion-state receiver must have seen, in order; empty where the case adds
        // no motion state.
        std::vector<std::uint32_t> motion_states;
    };
    // An event of a type the loop passes over, made locally with any id.
    auto raw = [](std::uint32_t type_id)
    {
        // The id is captured by value because the returned function runs long after the call to
        // raw has ended; a reference would dangle by then.
        return [type_id](event_application_rig& rig)
        { rig.events.push_back(vx_make_owned<raw_frame_event>(type_id)); };
    };
    const std::vector<frame_case> cases = {
        {"voice",
         [](auto& rig) { rig.template add<c_server_to_client_event_voice_message>(); },
         {"a: 1", "b: 2"},
         {}},
        {"disconnect",
         [](auto& rig) { rig.template add<c_server_to_client_event_player_disconnected>().peer_id = 4; },
         {"a: 1", "b: 2"},
         {}},
        {"camera",
         [](auto& rig) { rig.template add<c_server_to_client_event_set_camera_position>(); },
         {"a: 1", "b: 2"},
         {}},
        {"gust offset", raw(88), {"a: 1", "b: 2"}, {}},
        {"bomb", raw(149), {"a: 1", "b: 2"}, {}},
        {"id 0", raw(0), {"a: 1", "b: 2"}, {}},
        {"id 174", raw(174), {"a: 1", "b: 2"}, {}},
        {"a stale motion state costs nothing behind it",
         [](auto& rig)
         {
             // The receiver answers stale to both motion states below. Both must still reach it,
             // first 127 and then 129, so one stale answer neither ends the loop nor skips the
             // next motion state.
             rig.motion_states.result = e_motion_state_result::stale;
             // The keyword template is needed because rig is declared auto&, which makes its type
             // dependent; without it the compiler would read the < after add as a comparison.
             rig.template add<c_server_to_client_event_set_dynamic_motion_state>();
             rig.template add<c_server_to_client_event_set_wildlife_motion_state>();
         },
         {"a: 1", "b: 2"},
         {127, 129}},
    };
    for (const frame_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case keeps chat lines and seen ids from adding up across cases.
        event_application_rig rig;
        rig.events.push_back(event_application_rig::chat("a", "1"));
        c.middle(rig);
        rig.events.push_back(event_application_rig::chat("b", "2"));
        rig.apply();
        EXPECT_EQ(rig.chat_lines(), c.lines);
        EXPECT_EQ(rig.motion_states.seen, c.motion_states);
        // These two hold for all cases: no middle event may add a player or set a tick rate,
        // whatever its id.
        EXPECT_TRUE(rig.network.players().empty());
        EXPECT_TRUE(rig.tick_rates.empty());
    }
}

// Two checks complete each other. The counts notice an id that moves from one group to another,
// since two totals change, but not two ids that trade places; the edge table pins single ids for
// that.
TEST(ServerEventFrame, EveryTypeIdBelongsToTheGroupOfItsTable)
{
    // Ids per group over 1 to 173, and ids at the edges of the groups' ranges.
    std::map<e_server_event_group, int> counts;
    // The map's operator[] creates a missing group with a count of 0, so no group needs setting up
    // first.
    for (std::uint32_t id = 1; id <= 173; ++id)
        ++counts[server_event_group(id)];
    // The six totals add up to 173 (5 + 14 + 35 + 41 + 40 + 38), so each id from 1 to 173 falls
    // into one of these groups. A new event type has to change a total here and the upper bound of
    // the loop.
    EXPECT_EQ(counts[e_server_event_group::passed_over], 5);
    EXPECT_EQ(counts[e_server_event_group::session], 14);
    EXPECT_EQ(counts[e_server_event_group::characters], 35);
    EXPECT_EQ(counts[e_server_event_group::vehicles], 41);
    EXPECT_EQ(counts[e_server_event_group::world], 40);
    EXPECT_EQ(counts[e_server_event_group::environment], 38);
    // Neighbours such as 22 and 23, 58 and 59, or 126 and 127 stand on both sides of a change of
    // group, so a range that is off by one fails here. Ids 0 and 174 lie just outside the counted
    // range and must be passed over.
    const std::pair<std::uint32_t, e_server_event_group> edges[] = {
        {0, e_server_event_group::passed_over},   {1, e_server_event_group::session},
        {22, e_server_event_group::characters},   {23, e_server_event_group::vehicles},
        {58, e_server_event_group::world},        {59, e_server_event_group::environment},
        {126, e_server_event_group::vehicles},    {127, e_server_event_group::environment},
        {129, e_server_event_group::environment}, {149, e_server_event_group::passed_over},
        {164, e_server_event_group::characters},  {170, e_server_event_group::session},
        {173, e_server_event_group::vehicles},    {174, e_server_event_group::passed_over},
    };
    // The id is streamed into the message because the group values alone would not tell which row
    // failed.
    for (const auto& [id, group] : edges)
        EXPECT_EQ(server_event_group(id), group) << id;
}

TEST(ServerEventFrame, AnEmptyUpdateChangesNothing)
{
    event_application_rig rig;
    // Taken before apply so that the comparison below covers whatever the snapshot records,
    // without naming single fields.
    const std::string before = rig.characters.snapshot();
    rig.apply();
    EXPECT_TRUE(rig.pushed().empty());
    EXPECT_EQ(rig.characters.snapshot(), before);
    EXPECT_EQ(rig.state_switch.requested, 0);
}

// Here the event behind the stale motion state changes the player list, not just the chat. If the
// loop stopped at the stale state, peer 3 would never be listed.
TEST(ServerEventFrame, AStaleMotionStateLeavesThePlayerBehindItConnected)
{
    event_application_rig rig;
    rig.motion_states.result = e_motion_state_result::stale;
    rig.events.push_back(event_application_rig::chat("a", "hello"));
    rig.add<c_server_to_client_event_set_dynamic_motion_state_grounded_vehicle>();
    // The rig's event list owns the event; the reference is used to fill in its fields before
    // apply reads them.
    auto& connected = rig.add<c_server_to_client_event_player_connected>();
    connected.peer_id = 3;
    connected.name = vx_string("Diver");
    rig.apply();
    EXPECT_EQ(rig.chat_lines(), chat_lines_t{"a: hello"});
    ASSERT_NE(rig.network.find_player(3), nullptr);
    // The stale event did reach the receiver, so the player was not connected merely because the
    // motion state had been skipped.
    EXPECT_EQ(rig.motion_states.seen, std::vector<std::uint32_t>{128});
}

// One case of the session table: what the rig starts with, the event, and what must hold.
struct session_case
{
    const char* name;
    // Copied into the rig's state before arrange runs, as is the dedicated flag, so both the setup
    // and the applier see the role.
    bool authority;
    bool dedicated;
    // Prepares earlier state and adds the events; it must not apply them, since run does that once
    // afterwards.
    std::function<void(event_application_rig&)> arrange;
    // Runs after the events were applied, on the same rig that arrange prepared.
    std::function<void(event_application_rig&)> check;
};

// Runs each case as role, arrange, apply, check on a rig of its own. Only the rig is renewed:
// variables captured by the cases and settings held outside the rig carry over, so a case that
// changes those has to clean up after itself.
void run(const std::vector<session_case>& cases)
{
    for (const session_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        event_application_rig rig;
        rig.state.is_authority = c.authority;
        rig.state.is_dedicated_server = c.dedicated;
        c.arrange(rig);
        rig.apply();
        c.check(rig);
    }
}

// Adds a connect event and sets both rights from the one admin argument, so a case cannot give a
// peer one right without the other through this helper.
c_server_to_client_event_player_connected& connect(event_application_rig& rig, std::uint16_t peer_id,
                                                   const char* name, bool admin)
{
    auto& event = rig.add<c_server_to_client_event_player_connected>();
    event.peer_id = peer_id;
    event.name = vx_string(name);
    event.is_admin = admin;
    event.is_auth = admin;
    return event;
}

TEST(ServerSessionEvents, PlayersRightsAndStatistics)
{
    // Adds statistics for any peer id, so the same values serve for a listed peer (2) and an
    // unlisted one (9). The numbers here and those in expect_stats must be changed together.
    auto stats = [](event_application_rig& rig, std::uint16_t peer_id)
    {
        auto& event = rig.add<c_server_to_client_event_set_net_stats>();
        event.tick_rate = 58;
        event.peer_id = peer_id;
        // The five slots get 10, 11, 12, 13 and 14. As they all differ, a slot copied to the wrong
        // place shows up in the comparison.
        for (std::uint32_t i = 0; i < 5; ++i)
            event.stats[i].bits = 10 + i;
        event.round_trip_time = 77;
    };
    // The case must have added peer 2 beforehand, because the result of find_player is
    // dereferenced without a check.
    auto expect_stats = [](event_application_rig& rig)
    {
        const c_network_player& player = *rig.network.find_player(2);
        EXPECT_EQ(player.network_statistics, (std::array<std::uint32_t, 5>{10, 11, 12, 13, 14}));
        EXPECT_EQ(player.reported_round_trip, 77u);
        EXPECT_TRUE(rig.state.player_list_refresh);
    };
    // Declared outside the table because one lambda fills it and another reads it; both capture it
    // by reference, so it has to outlive the call to run.
    vx_shared_ptr<c_network_player_resource> old_resource;
    run({
        {"a new player is listed with a safe name", true, true,
         [](auto& rig) { connect(rig, 2, "  [server] ", true); },
         [](auto& rig)
         {
             const c_network_player* player = rig.network.find_player(2);
             ASSERT_NE(player, nullptr);
             // The name from the event is not taken over as sent: "  [server] " is replaced as a
             // whole by "Player", not just trimmed.
             EXPECT_EQ(player->name().view(), "Player");
             EXPECT_EQ(player->admin_flag, 1);
             EXPECT_TRUE(player->shared_resource);
         }},
        {"a listed peer keeps its name and flags and takes a fresh resource", true, true,
         [&](auto& rig)
         {
             old_resource = vx_make_shared<c_network_player_resource>();
             // The player holds a second reference to the resource, next to the test's own, which
             // makes its release measurable in the check.
             rig.network.add_player(2, "Diver", false, false, false).shared_resource = old_resource;
             // The name and the admin right both differ from the listed ones, so overwriting
             // either would be noticed.
             connect(rig, 2, "Other", true);
         },
         [&](auto& rig)
         {
             ASSERT_EQ(rig.network.players().size(), 1u);
             const c_network_player& player = *rig.network.find_player(2);
             EXPECT_EQ(player.name().view(), "Diver");
             EXPECT_EQ(player.admin_flag, 0);
             EXPECT_NE(player.shared_resource.get(), nullptr);
             EXPECT_NE(player.shared_resource.get(), old_resource.get());
             // Only the test's own reference is left, so the player has let go of the old resource
             // and not merely gained another one.
             EXPECT_EQ(old_resource.count(), 1u);
         }},
        {"statistics on the authority leave the tick rate", true, true,
         [&](auto& rig)
         {
             rig.network.add_player(2, "Diver", false, false, false);
             stats(rig, 2);
         },
         [&](auto& rig)
         {
             expect_stats(rig);
             EXPECT_TRUE(rig.tick_rates.empty());
         }},
        {"statistics on a client also set the tick rate", false, false,
         [&](auto& rig)
         {
             rig.network.add_player(2, "Diver", false, false, false);
             stats(rig, 2);
         },
         [&](auto& rig)
         {
             expect_stats(rig);
             EXPECT_EQ(rig.tick_rates, std::vector<std::uint32_t>{58});
         }},
        {"statistics of an unknown player still set a client's tick rate", false, false,
         [&](auto& rig) { stats(rig, 9); },
         [](auto& rig)
         {
             // Peer 9 is not listed, so there is no record to fill and no reason to refresh the
             // player list. The tick rate is set all the same, because on a client it does not
             // depend on finding the player.
             EXPECT_FALSE(rig.state.player_list_refresh);
             EXPECT_EQ(rig.tick_rates, std::vector<std::uint32_t>{58});
         }},
        {"rights of an unknown peer change nothing", true, true,
         [](auto& rig)
         {
             rig.network.add_player(2, "Diver", false, false, false);
             auto& event = rig.template add<c_server_to_client_event_update_peer_data>();
             // Only peer 2 is listed. The check that its flag stays 0 shows that rights for an
             // unknown peer do not land on somebody else.
             event.peer_id = 5;
             event.is_admin = true;
         },
         [](auto& rig) { EXPECT_EQ(rig.network.find_player(2)->admin_flag, 0); }},
        {"rights of the local peer reach its own record too", false, false,
         [](auto& rig)
         {
             // Makes peer 2 the local peer as well as a listed player; the check then expects both
             // rights in the player list's record.
             rig.network.set_local_peer_id(2);
             rig.network.add_player(2, "Diver", false, false, false);
             auto& event = rig.template add<c_server_to_client_event_update_peer_data>();
             event.peer_id = 2;
             event.is_admin = true;
             event.is_auth = true;
         },
         [](auto& rig)
         {
             const c_network_player& player = *rig.network.find_player(2);
             EXPECT_EQ(player.admin_flag, 1);
             EXPECT_EQ(player.authorised_flag, 1);
         }},
    });
}

TEST(ServerSessionEvents, SleepMoodPopupsAndSpawning)
{
    // Returns a finished arrange step, so the four sleep cases differ only in their arguments.
    auto sleep = [](bool all_asleep)
    {
        return [all_asleep](auto& rig)
        { rig.template add<c_server_to_client_event_set_sleep>().all_asleep = all_asleep; };
    };
    // Takes the expected results, not the inputs. Fast forward follows all_asleep on either role,
    // while the text is expected only on the dedicated server with someone awake: there (false,
    // true), on a client in the same situation (false, false).
    auto sleep_text = [](bool fast_forward, bool visible)
    {
        return [=](auto& rig)
        {
            EXPECT_EQ(rig.scene.clock.fast_forward != 0, fast_forward);
            // This has to be an ASSERT: the static_cast below does no check of its own and is
            // valid only if the single pushed event is of this type.
            ASSERT_EQ(rig.pushed(), std::vector<std::uint32_t>{
                                        c_event_logic_to_game_set_multiplayer_sleep_text_visible::type_id});
            EXPECT_EQ(
                static_cast<const c_event_logic_to_game_set_multiplayer_sleep_text_visible&>(*rig.last_pushed)
                    .is_visible,
                visible);
        };
    };
    run({
        {"everyone asleep on a client", false, false, sleep(true), sleep_text(true, false)},
        {"someone awake on a client", false, false, sleep(false), sleep_text(false, false)},
        {"someone awake on the dedicated server", true, true, sleep(false), sleep_text(false, true)},
        {"everyone asleep on the dedicated server", true, true, sleep(true), sleep_text(true, false)},
        {"a mood above 4 is clamped and written back", false, false,
         [](auto& rig)
         {
             // Starts away from 0, so the check can tell that the mood change reset the timer.
             audio_music_state_get().track_timer = 50;
             rig.template add<c_server_to_client_event_set_audio_mood>().mood = 7;
         },
         [](auto&)
         {
             EXPECT_EQ(audio_music_state_get().mood, 4u);
             EXPECT_EQ(audio_music_state_get().track_timer, 0u);
             // The music state lives outside the rig, so without this reset the mood of 4 would
             // stay for later cases and tests.
             audio_music_state_reset(audio_music_state_get());
         }},
        {"popups and notifications reach the presentation in order", false, false,
         [](auto& rig)
         {
             rig.template add<c_server_to_client_event_create_popup>().popup_id = 3;
             auto& popup = rig.template add<c_server_to_client_event_set_popup>();
             popup.value_e = 3;
             popup.text_a = vx_string("name");
             rig.template add<c_server_to_client_event_remove_popup>().popup_id = 3;
             rig.template add<c_server_to_client_event_add_hud_notification>().title = vx_string("t");
             rig.template add<c_server_to_client_event_set_map_vehicle_popup>().value = 1;
         },
         [](auto& rig)
         {
             // Five events went in and four come out: the map vehicle popup pushes nothing to the
             // presentation. The rest keep the order in which they were added.
             EXPECT_EQ(rig.pushed(),
                       (std::vector<std::uint32_t>{c_event_logic_to_game_create_popup::type_id,
                                                   c_event_logic_to_game_set_popup::type_id,
                                                   c_event_logic_to_game_remove_popup::type_id,
                                                   c_event_logic_to_game_notification::type_id}));
         }},
        {"a chat line in the simulation state opens the chat overlay", false, false,
         [](auto& rig) { rig.events.push_back(event_application_rig::chat("a", "hi")); },
         [](auto& rig) { EXPECT_EQ(rig.state.chat_display_countdown, 300); }},
        {"a chat line with the player list shown leaves the overlay", false, false,
         [](auto& rig)
         {
             // With the player list shown, the countdown must stay at 0, where the case before
             // expects 300 for the same chat line.
             rig.state.player_list_shown = true;
             rig.events.push_back(event_application_rig::chat("a", "hi"));
         },
         [](auto& rig) { EXPECT_EQ(rig.state.chat_display_countdown, 0); }},
    });
    // The event's mood is the clamped value afterwards.
    event_application_rig rig;
    auto& mood = rig.add<c_server_to_client_event_set_audio_mood>();
    // The largest 32-bit value would be -1 in a signed comparison and slip below a limit of 4, so
    // this also proves that the clamp works on unsigned values.
    mood.mood = 0xFFFFFFFFu;
    apply_server_events(rig.state, nullptr, rig.network, rig.deferred, rig.events, rig.application);
    // Read through the reference taken before the call, which works because rig.events still owns
    // the event.
    EXPECT_EQ(mood.mood, 4u);
}

// A library with two definitions: "winch", locked and not listed, and "pump", listed but not
// yet flagged unlocked.
void add_definitions(c_scene& scene)
{
    for (const char* name : {"winch", "pump"})
    {
        // push_back returns the stored owner, so the entry can be filled in place. all_definitions
        // owns the object.
        auto& owned = scene.definitions.all_definitions.push_back(vx_make_owned<c_component_definition>());
        owned->file_name = vx_string(name);
        // Both start locked. "pump" is on the unlocked list but not flagged, a mismatch that only
        // a refresh of the unlocks removes.
        owned->is_unlocked = 0;
        // A plain pointer to the object owned by all_definitions, so it is valid only while that
        // list keeps the entry.
        scene.definitions.definitions.push_back(owned.get());
    }
    // Emptied first so that "pump" is the only entry; the expected sizes of 1 and 2 count from
    // there.
    scene.game_data.unlocked_components.destroy();
    scene.game_data.unlocked_components.push_back(vx_string("pump"));
}

// The entries come by value so that they can be moved into the event while the caller's const
// table keeps its own copy for the checks.
c_server_to_client_event_give_rewards& rewards(event_application_rig& rig, bool notify,
                                               std::vector<c_reward_entry> entries)
{
    auto& event = rig.add<c_server_to_client_event_give_rewards>();
    event.flag = notify;
    for (c_reward_entry& entry : entries)
        event.rewards.push_back(std::move(entry));
    return event;
}

TEST(ServerSessionEvents, RewardsChangeTheBalancesOnceAndRefreshTheUnlocks)
{
    struct reward_case
    {
        const char* name;
        bool notify;
        std::vector<c_reward_entry> entries;
        // Expected balance from a start of 1000: a reward of 250 gives 1250, and applying it twice
        // would give 1500.
        std::int32_t currency;
        // Expected points from a start of 5: a reward of 3 gives 8.
        std::int32_t research;
        bool winch_unlocked;
        // Expected length of the unlocked list: 1 is "pump" alone, 2 means "winch" was added.
        std::size_t listed;
        bool notified;
    };
    const std::vector<reward_case> cases = {
        {"money and research without a notification",
         false,
         {{vx_string(""), 250, 1}, {vx_string(""), 3, 2}},
         1250,
         8,
         false,
         1,
         false},
        {"a known component unlocks, with a notification",
         true,
         {{vx_string("Winch"), 0, 0}},
         1000,
         5,
         true,
         2,
         true},
        {"an unknown component only refreshes the unlocks",
         true,
         {{vx_string("nothing_by_that_name"), 0, 0}},
         1000,
         5,
         false,
         1,
         true},
    };
    for (const reward_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        event_application_rig rig;
        add_definitions(rig.scene);
        rig.scene.game_data.currency = 1000;
        rig.scene.game_data.research_points = 5;
        rewards(rig, c.notify, c.entries);
        rig.apply();
        EXPECT_EQ(rig.scene.game_data.currency.load(), c.currency);
        EXPECT_EQ(rig.scene.game_data.research_points, c.research);
        // The reward spells the component "Winch" and the definition "winch", so the unlocking
        // case passes only if the lookup ignores case.
        EXPECT_EQ(rig.scene.definitions.find_by_name(vx_string("winch"))->is_unlocked != 0, c.winch_unlocked);
        // Expected in all three cases, although "pump" started unflagged and no reward names it.
        // So the refresh of the unlocks runs even for a reward of money alone.
        EXPECT_EQ(rig.scene.definitions.find_by_name(vx_string("pump"))->is_unlocked, 1);
        EXPECT_EQ(rig.scene.game_data.unlocked_components.size(), c.listed);
        // The notification depends on the event's flag and not on success: the unknown component
        // unlocks nothing and is still announced.
        EXPECT_EQ(rig.pushed(),
                  c.notified
                      ? std::vector<std::uint32_t>{c_event_logic_to_game_add_reward_notification::type_id}
                      : std::vector<std::uint32_t>{});
    }
}

// The setting each switch position writes, read back.
using setting_reader = bool (*)();
// The index is the position in the event's settings, so the order must match the applier: entry 0
// reads host_lock and entry 32 creative_menu. The view test below relies on 17 (third_person) and
// 18 (third_person_vehicle). Lambdas without captures convert to plain function pointers, which
// allows this table.
const setting_reader creative_switches[33] = {
    [] { return game_settings_get().host_lock; },
    [] { return game_settings_difficulty().vehicle_damage; },
    [] { return game_settings_difficulty().npc_damage; },
    [] { return game_settings_difficulty().player_damage; },
    [] { return game_settings_difficulty().sharks; },
    [] { return game_settings_difficulty().megalodon; },
    [] { return game_settings_difficulty().lightning; },
    [] { return game_settings_difficulty().auto_refuel; },
    [] { return game_settings_get().infinite_money; },
    [] { return game_settings_get().infinite_batteries; },
    [] { return game_settings_get().infinite_fuel; },
    [] { return game_settings_get().engine_overheating; },
    [] { return game_settings_get().ceasefire; },
    [] { return game_settings_get().infinite_ammo; },
    [] { return game_settings_difficulty().map_show_players; },
    [] { return game_settings_difficulty().map_show_vehicles; },
    [] { return game_settings_difficulty().show_3d_waypoints; },
    [] { return game_settings_difficulty().third_person; },
    [] { return game_settings_difficulty().third_person_vehicle; },
    [] { return game_settings_get().no_clip; },
    [] { return game_settings_get().dev_goto; },
    [] { return game_settings_difficulty().fast_travel; },
    [] { return game_settings_difficulty().teleport_vehicle; },
    [] { return game_settings_difficulty().show_name_plates; },
    [] { return game_settings_get().cleanup_vehicle; },
    [] { return game_settings_get().clear_fow; },
    [] { return game_settings_get().vehicle_spawning; },
    [] { return game_settings_get().photo_mode; },
    [] { return game_settings_get().respawning; },
    [] { return game_settings_get().override_weather; },
    [] { return game_settings_get().override_time; },
    [] { return game_settings_get().override_wind; },
    [] { return game_settings_get().creative_menu; },
};

// Turns on one switch at a time and reads back all 33 settings. Two swapped positions would fail
// in both of their rounds, which a test with all switches on could not show.
TEST(ServerSessionEvents, EachCreativeSwitchWritesItsOwnSetting)
{
    for (std::size_t position = 0; position < 33; ++position)
    {
        SCOPED_TRACE(position + 1);
        // The settings are held outside the rig, so without this the previous position's switch
        // could still count in this round.
        game_settings_reset_for_tests();
        event_application_rig rig;
        // Set beforehand so that the check after apply proves the event clears it.
        rig.characters.logic.presentation().state().creative_settings_changed = true;
        rig.add<c_server_to_client_event_sync_creative_menu_settings>().settings[position] = true;
        rig.apply();
        for (std::size_t other = 0; other < 33; ++other)
        {
            // The other 32 must read false, so the event has to write switches that are off as
            // well, wherever the reset leaves a setting on.
            EXPECT_EQ(creative_switches[other](), other == position) << "switch " << other + 1;
        }
        EXPECT_FALSE(rig.characters.logic.presentation().state().creative_settings_changed);
    }
    game_settings_reset_for_tests();
}

// The seat decides which setting counts: third_person on foot, third_person_vehicle when seated.
// In both "not allowed" rows the other setting is true, so reading the wrong one would fail. The
// lock row allows both and still expects first person.
TEST(ServerSessionEvents, TheSettingsEventLeavesThirdPersonOnlyWhereAllowed)
{
    struct view_case
    {
        const char* name;
        bool seated;
        bool third_person;
        bool third_person_vehicle;
        bool lock;
        std::uint8_t view;
    };
    const view_case cases[] = {
        {"on foot, allowed", false, true, false, false, 1},
        {"on foot, not allowed", false, false, true, false, 0},
        {"seated, allowed", true, false, true, false, 1},
        {"seated, not allowed", true, true, false, false, 0},
        {"a first-person lock", false, true, true, true, 0},
    };
    for (const view_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game_settings_reset_for_tests();
        event_application_rig rig;
        c_scene_object_character& local = rig.characters.add_character(0, 2, true);
        // A seat pointer that is not null is what makes the character count as seated.
        if (c.seated)
            local.seat = &rig.characters.place<c_scene_vehicle_component_seat>({0, 0, 0}, "seat");
        // Starts in third person in all rows, so the test covers leaving that view and staying in
        // it, not entering it.
        local.logic_state.third_person_view = 1;
        rig.characters.logic.presentation().view().first_person_locks[1] = c.lock;
        auto& settings = rig.add<c_server_to_client_event_sync_creative_menu_settings>().settings;
        // Positions 17 and 18 are those of third_person and third_person_vehicle in
        // creative_switches.
        settings[17] = c.third_person;
        settings[18] = c.third_person_vehicle;
        rig.apply();
        EXPECT_EQ(local.logic_state.third_person_view, c.view);
    }
    // Leaves the reset settings for whichever test runs next.
    game_settings_reset_for_tests();
}

} // namespace
