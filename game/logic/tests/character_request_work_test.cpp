// The character and item requests against a world of our own: a bought tile at (0, 0) with a
// fast-travel marker, a loot record and item records, and peers 0 (the server's own), 4 and 7,
// each with a character.
#include "definitions/inventory_item_table.h"
#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "game/application/c_addon_notifications.h"
#include "game/logic/c_server_request_work.h"
#include "game/logic/character_vital_reports.h"
#include "game/logic/loot_rewards.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Gathers the text of each log write into one string, appended without separators. The wardrobe
// test searches it for the message a refused request leaves, and empties it before each case so
// that an earlier message cannot satisfy a later one.
struct wardrobe_log final : vx_log_output
{
    void write(const char* text) override { lines += text; }
    const char* name() const override { return "wardrobe"; }
    std::string lines;
};

// The ids are written as plain numbers, not taken from the event classes' kind_id, so a renumbered
// event fails the comparisons below instead of being followed without notice.
constexpr std::uint32_t event_set_inventory_item = 36;
constexpr std::uint32_t event_set_active_slot = 37;
constexpr std::uint32_t event_use_equipment = 38;
constexpr std::uint32_t event_add_object = 74;
constexpr std::uint32_t event_use_wardrobe = 93;
constexpr std::uint32_t event_leave_wardrobe = 94;
constexpr std::uint32_t event_set_currency = 95;
constexpr std::uint32_t event_respawn = 96;
constexpr std::uint32_t event_kill = 97;
constexpr std::uint32_t event_recover = 98;
constexpr std::uint32_t event_health = 100;
constexpr std::uint32_t event_rewards = 121;
constexpr std::uint32_t event_add_research = 122;

// The kinds differ in the slot that accepts them, which the pickup tests rely on: the cable goes
// into slot 1 and the diving outfit into slot 10, while the flashlight is refused in both and fits
// slot 2.
constexpr std::int32_t item_binoculars = 6;
constexpr std::int32_t item_cable = 7;
constexpr std::int32_t item_flare = 12;
constexpr std::int32_t item_flashlight = 15;
constexpr std::int32_t item_coal = 28;
constexpr std::int32_t item_diving = 1;

using type_list = std::vector<std::uint32_t>;

// Stands in for the add-ons and keeps what each hook was told, in call order. next_tick does not
// empty these lists, so within one test they grow from case to case and the expectations count
// everything since SetUp.
struct character_work_addons final : c_addon_notifications_none
{
    void playlists_on_player_die(const c_addon_player& player) override { deaths.push_back(player.peer_id); }
    void playlists_on_player_respawn(const c_addon_player& player) override
    {
        respawns.push_back(player.peer_id);
    }
    // Keeps the object id, since the pickup tests must tell which ground record was taken; several
    // of them hold the same item type.
    void playlists_on_equipment_pickup(std::uint32_t, std::uint32_t object_id, std::int32_t) override
    {
        pickups.push_back(object_id);
    }
    // Keeps the item type, since the ground record is created by the drop itself and its id is not
    // known to the test beforehand.
    void playlists_on_equipment_drop(std::uint32_t, std::uint32_t, std::int32_t item_type) override
    {
        drops.push_back(item_type);
    }
    std::vector<std::uint16_t> deaths;
    std::vector<std::uint16_t> respawns;
    std::vector<std::uint32_t> pickups;
    std::vector<std::int32_t> drops;
};

// Changes only the translation of a default matrix. The drop tests start from this acceptable
// transform and spoil one element of it, so a refusal there comes from that element alone.
vx_mat4d placed_at(const vx_vec3d& position)
{
    vx_mat4d transform;
    transform.set_translation(position);
    return transform;
}

// Kind 6 is the fast-travel marker a respawn may pick. Points of another kind must not be chosen,
// which is why SetUp adds one of kind 5 as well.
tile_spawn_point spawn_point(const vx_mat4d& transform, std::uint32_t kind)
{
    tile_spawn_point point;
    point.transform = transform;
    point.kind = kind;
    return point;
}

// Members other than item and uses keep their defaults, so two slots built with the same arguments
// compare equal in the drop tests.
c_inventory_slot slot_of(std::int32_t item, std::int32_t uses = 0)
{
    c_inventory_slot slot;
    slot.item = item;
    slot.uses = uses;
    return slot;
}

// Each test gets a fresh world. Peer 4 is the usual sender and stands at (0, 1, 0), so for the
// things placed along the x axis at the same height, the x value is their distance from it in
// metres.
class CharacterRequestWork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are global to the process. They are reset before and after each test,
        // otherwise a test that turns respawning off or unlocks all components would change the
        // outcome of the next one.
        game_settings_reset_for_tests();
        game_settings_get().respawning = true;
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        base = scene->tiles.create_tile(0, 0);
        ASSERT_NE(base, nullptr);
        base->is_purchasable = true;
        base->purchased = true;
        base->spawn_points.push_back(spawn_point(placed_at({30.0, 2.0, 40.0}), 6));
        // A loot marker only: not a place to respawn.
        base->spawn_points.push_back(spawn_point(placed_at({1.0, 1.0, 1.0}), 5));

        for (const std::uint16_t id : {std::uint16_t{0}, std::uint16_t{4}, std::uint16_t{7}})
        {
            // The second argument marks peer 0 as the server's own. The respawn and drop tests
            // depend on it: that peer gets no add_object event, while the remote peers do.
            fake_peer& peer = peers.add(id, id == 0);
            // Peer 7 at 8 metres is within reach of peer 4. Peer 0 is 200 metres away, so it is
            // never the near one by accident.
            const double x = id == 0 ? -200.0 : (id == 4 ? 0.0 : 8.0);
            c_object_record& record = scene->objects.create_character_record(placed_at({x, 1.0, 0.0}));
            record.char_type = 0;
            record.char_network_peer_id = id;
            // The peer points straight at its record. Tests go on creating records while holding
            // such pointers and references, so a record's address must not change when others are
            // added.
            peer.character = &record;
        }
        // Five metres from peer 4, well inside the reach that the loot tests exceed with a record
        // at 21 metres.
        loot = &scene->objects.create_object_record(placed_at({5.0, 1.0, 0.0}), dynamic_object_type_loot);
        work = std::make_unique<c_server_request_work>(*scene, peers);
        work->set_addons(&addons);
    }
    void TearDown() override { game_settings_reset_for_tests(); }

    // An id that is not in the session gives the first peer, the server's own, rather than a
    // failure. A mistyped id in a test would therefore read peer 0's events.
    fake_peer& peer(std::uint16_t id)
    {
        for (fake_peer& p : peers.peers)
        {
            if (p.id == id)
                return p;
        }
        return peers.peers.front();
    }
    // Needs a peer that has a character. It must not be called for peer 9 of the wardrobe test, or
    // for peer 4 once the recover test has cleared its pointer.
    c_object_record& character(std::uint16_t id) { return *peer(id).character; }
    // The ids come in the order the events were queued, so comparing the list checks the order and
    // the number of events as well as their types.
    type_list types(std::uint16_t id)
    {
        type_list list;
        for (const vx_owned_ptr<c_server_to_client_event>& event : peer(id).events)
            list.push_back(event->type_id);
        return list;
    }
    // Every peer got exactly this.
    void expect_everyone(const type_list& expected, const std::string& what)
    {
        // The three fixture peers are fixed here. A peer that a test adds later, such as 9, is not
        // checked.
        for (const std::uint16_t id : {0, 4, 7})
            EXPECT_EQ(types(static_cast<std::uint16_t>(id)), expected) << what << " at peer " << id;
    }
    // Starts a new tick with empty event lists, so the next expectation sees only what follows.
    // Records, inventories, settings and the add-on lists stay as they are, and some case tables
    // rely on what an earlier case left behind.
    void next_tick()
    {
        ++peers.tick;
        for (fake_peer& p : peers.peers)
            p.events.clear_keeping_storage();
    }
    // Gives the first event of the wanted kind, or null when the peer got none. The id is compared
    // before the cast, which makes the static_cast valid. The pointer refers to an event owned by
    // the peer's list and is dead after next_tick.
    template <typename Event>
    const Event* first_event(std::uint16_t id)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : peer(id).events)
        {
            if (event->type_id == Event::kind_id)
                return static_cast<const Event*>(event.get());
        }
        return nullptr;
    }
    c_object_record& add_item(std::int32_t type, const c_inventory_slot& slot, const vx_vec3d& position)
    {
        c_object_record& record = scene->objects.create_object_record(
            placed_at(position), static_cast<e_dynamic_object_type>(type));
        record.item_data = slot;
        return record;
    }
    // A crate 2 metres from peer 4: near enough for any request, so when one naming it is refused,
    // the cause is its type and not its distance.
    c_object_record& vehicle_like_record()
    {
        return scene->objects.create_object_record(placed_at({2.0, 1.0, 0.0}), dynamic_object_type_crate);
    }

    // Members are destroyed in reverse order, so work goes before the scene, the session and the
    // add-ons it was set up with. Keep it declared after them.
    std::unique_ptr<c_scene> scene;
    fake_session peers;
    character_work_addons addons;
    std::unique_ptr<c_server_request_work> work;
    c_pseudo_data_tile* base = nullptr;
    c_object_record* loot = nullptr;
};

// ---- health and death -------------------------------------------------------------------------

TEST_F(CharacterRequestWork, HealthReportsOnlyForTheSendersOwnCharacterWithFiniteValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The sender is peer 4 throughout; naming is the peer whose character the report claims to be
    // about.
    struct health_case
    {
        const char* name;
        std::uint16_t naming;
        float health;
        std::uint32_t ticks;
        float oxygen;
        bool relayed;
    };
    // Each refused row differs from the first in one field only. 36000 ticks is accepted and 36001
    // is not, so 36000 is the highest count a report may carry.
    const health_case cases[] = {
        {"Own", 4, 42.0f, 36000, 90.0f, true},
        {"Another", 7, 42.0f, 36000, 90.0f, false},
        {"NotANumber", 4, nan, 36000, 90.0f, false},
        {"OxygenNotANumber", 4, 42.0f, 36000, nan, false},
        {"TicksPastWell", 4, 42.0f, 36001, 90.0f, false},
    };
    for (const health_case& test : cases)
    {
        next_tick();
        // Both records start each case at 100, because the accepted case leaves 42 in peer 4's
        // record and a later refusal could otherwise not be told from a write.
        character(4).pseudo_health = 100.0f;
        character(7).pseudo_health = 100.0f;
        work->broadcast_sync_character_health(
            4, {character(test.naming).id, true, test.health, test.ticks, test.oxygen, 12.0f});
        // An accepted report goes back to its sender and to the server's own peer too, not only to
        // the others.
        expect_everyone(test.relayed ? type_list{event_health} : type_list{}, test.name);
        EXPECT_EQ(character(4).pseudo_health, test.relayed ? test.health : 100.0f) << test.name;
        EXPECT_EQ(character(7).pseudo_health, 100.0f) << test.name;
    }
    next_tick();
    // The values now differ from the earlier cases, so the fields can be matched one by one: 1200
    // ticks arrive as value_a and in the record, and the oxygen of 80 arrives as value_b.
    work->broadcast_sync_character_health(4, {character(4).id, true, 42.0f, 1200, 80.0f, 12.0f});
    const auto* event = first_event<c_server_to_client_event_sync_character_health>(7);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->character_id, character(4).id);
    EXPECT_EQ(event->value_a, 1200u);
    EXPECT_EQ(event->value_b, 80.0f);
    EXPECT_EQ(character(4).pseudo_incapacitated_ticks, 1200);
    EXPECT_TRUE(character(4).pseudo_damaged);
}

TEST_F(CharacterRequestWork, DeathNoticesCountOncePerGoingDown)
{
    // Two notices with nothing between them. The first sends the kill event, sets the health to 0
    // and tells the add-ons; the second finds the death already reported and does nothing.
    work->serve_notify_dead(4);
    work->serve_notify_dead(4);
    expect_everyone({event_kill}, "two notices");
    EXPECT_EQ(addons.deaths, std::vector<std::uint16_t>{4});
    EXPECT_EQ(character(4).pseudo_health, 0.0f);

    // Still down: nothing more.
    next_tick();
    // A report of 0 health is still relayed, but it does not count as getting up, so the notice
    // after it stays without effect.
    work->broadcast_sync_character_health(4, {character(4).id, false, 0.0f, 500, 50.0f, 10.0f});
    work->serve_notify_dead(4);
    expect_everyone({event_health}, "report at 0");

    // Up again, then down again.
    next_tick();
    // Any rise matters, not full health: 5 is enough to make the next notice count as a new death.
    work->broadcast_sync_character_health(4, {character(4).id, false, 5.0f, 36000, 50.0f, 10.0f});
    work->serve_notify_dead(4);
    expect_everyone({event_health, event_kill}, "up and down");
    EXPECT_EQ(addons.deaths, (std::vector<std::uint16_t>{4, 4}));

    // A revive clears the notice too.
    next_tick();
    // Peer 7 does the reviving from 8 metres away. No health report comes in between, so the
    // recovery itself must clear the notice.
    work->serve_recover_character(7, character(4).id, 30.0f, true);
    work->serve_notify_dead(4);
    expect_everyone({event_recover, event_kill}, "revived and down");
}

TEST_F(CharacterRequestWork, AnAuthorityCharacterGoingDownReachesEveryPeerWithoutTheAddOns)
{
    c_object_record& ai = scene->objects.create_character_record(placed_at({50.0, 1.0, 0.0}));
    ai.char_type = 1;
    // The record carries peer 4's id although its char_type is 1. The add-ons must still not hear
    // of a player's death, so the peer id alone must not decide that.
    ai.char_network_peer_id = 4;
    // This goes through the reporting interface instead of a peer's request, so no sender is
    // involved and the events still reach all three peers.
    work_vital_reports reports(*work);
    character_health_fields fields;
    fields.health = 0.0f;
    fields.bleed_out_ticks = 300;
    reports.report_health(ai, fields);
    reports.report_dead(ai);
    expect_everyone({event_health, event_kill}, "ai");
    EXPECT_TRUE(addons.deaths.empty());
    EXPECT_EQ(first_event<c_server_to_client_event_kill_character>(7)->character_id, ai.id);
}

TEST_F(CharacterRequestWork, RecoverNeedsACharacterOrCreatureWithinReachAndABoundedAmount)
{
    c_object_record& creature =
        scene->objects.create_object_record(placed_at({10.0, 1.0, 0.0}), dynamic_object_type_creature);
    // A character like the accepted ones, so only its 21 metres can be the reason for the refusal.
    c_object_record& far = scene->objects.create_character_record(placed_at({21.0, 1.0, 0.0}));
    c_object_record& crate = vehicle_like_record();
    struct recover_case
    {
        const char* name;
        std::uint32_t target;
        float amount;
        bool relayed;
    };
    // The creature at 10 metres is treated and the character at 21 is not, so the reach lies
    // between. An amount of 100 passes and 150 does not. "Itself" is relayed although peer 4's
    // character was never put down, so the target need not be downed.
    const recover_case cases[] = {
        {"DownedNeighbour", character(7).id, 30.0f, true},
        {"Itself", character(4).id, 50.0f, true},
        {"Creature", creature.id, 100.0f, true},
        {"At21Metres", far.id, 30.0f, false},
        {"TooMuch", character(7).id, 150.0f, false},
        {"Negative", character(7).id, -1.0f, false},
        {"NotANumber", character(7).id, std::numeric_limits<float>::quiet_NaN(), false},
        {"NotACharacter", crate.id, 30.0f, false},
        {"Unknown", 9999, 30.0f, false},
    };
    character(7).pseudo_health = 0.0f;
    for (const recover_case& test : cases)
    {
        next_tick();
        work->serve_recover_character(4, test.target, test.amount, true);
        expect_everyone(test.relayed ? type_list{event_recover} : type_list{}, test.name);
    }
    // Without a character of its own the sender treats nobody.
    next_tick();
    // Only the session's pointer is cleared; the record stays in the scene. The target and the
    // amount are those of the first accepted case, which leaves the missing sender character as
    // the only reason to refuse.
    peer(4).character = nullptr;
    work->serve_recover_character(4, character(7).id, 30.0f, true);
    expect_everyone({}, "no character");
}

// ---- wardrobe ---------------------------------------------------------------------------------

TEST_F(CharacterRequestWork, WardrobeRelaysTheServersOwnReadingOfExactlyOneOutfit)
{
    work->serve_use_wardrobe(4);
    expect_everyone({event_use_wardrobe}, "use");

    wardrobe_log log;
    rate_limited_log lines(log);
    c_server_request_work::vehicle_links links;
    // Messages about dropped requests go to the log held in the vehicle links, so even a wardrobe
    // test has to set those links to read them.
    links.log = &lines;
    work->set_vehicle_links(std::move(links));

    // The record's outfit slot gave it the diving outfit.
    character(4).visual_data.special_outfit_mesh = 1;
    // Fields are moved off the player default on purpose: some that the server must replace with
    // its own reading and some that it must let through. The checks after the loop tell the two
    // groups apart.
    c_character_visual_data sent = c_character_visual_data::construct_player_default();
    sent.hair_mesh = 200;
    sent.special_outfit_mesh = 5;
    sent.hat_mesh = 3;
    sent.chest_style = 9;
    sent.color_chest = {1, 2, 3, 255};
    vx_array<std::uint8_t> outfit;
    character_outfit_to_bytes(sent, outfit);

    struct outfit_case
    {
        const char* name;
        std::uint16_t sender;
        std::size_t size;
        bool relayed;
    };
    // The accepted row has to come last. It sets is_generated on peer 4's record, and the loop
    // expects that flag to be false after every refused row.
    const outfit_case cases[] = {
        {"OneShort", 4, character_visual_data_binary_size - 1, false},
        {"OneOver", 4, character_visual_data_binary_size + 1, false},
        {"OneKibibyte", 4, 1024, false},
        {"Empty", 4, 0, false},
        {"NoCharacter", 9, character_visual_data_binary_size, false},
        {"Outfit", 4, character_visual_data_binary_size, true},
    };
    // Peer 9 joins without a character. Its request has the right size, so the missing character
    // is what gets it dropped.
    peers.add(9);
    for (const outfit_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        next_tick();
        log.lines.clear();
        c_client_to_server_request_leave_wardrobe request;
        request.outfit_data = vx_array<std::uint8_t>(static_cast<std::uint32_t>(test.size));
        // The oversized requests begin with a complete valid outfit, so they must be refused for
        // their length and not for unreadable content. For the short one only the part that fits
        // is copied, and the empty one has nothing to copy into.
        if (test.size != 0)
            std::memcpy(request.outfit_data.data(), outfit.data(),
                        std::min<std::size_t>(test.size, outfit.size()));
        work->serve_character_request(test.sender, request);
        expect_everyone(test.relayed ? type_list{event_leave_wardrobe} : type_list{}, test.name);
        // A refusal must leave its message in the log and an accepted outfit must not, so the two
        // results exclude each other.
        EXPECT_EQ(log.lines.find("leave_wardrobe dropped") != std::string::npos, !test.relayed) << log.lines;
        EXPECT_EQ(character(4).visual_data.is_generated, test.relayed);
    }

    // Every peer, the server's own included, gets the same 106 bytes: the server's reading.
    const vx_array<std::uint8_t>& relayed = first_event<c_server_to_client_event_leave_wardrobe>(0)->data;
    // Stops the test on a wrong size, since the comparison below reads this many bytes from the
    // other peers' events.
    ASSERT_EQ(relayed.size(), character_visual_data_binary_size);
    for (const std::uint16_t id : {4, 7})
    {
        const auto* event = first_event<c_server_to_client_event_leave_wardrobe>(id);
        EXPECT_EQ(event->peer_id, 4);
        EXPECT_TRUE(std::equal(relayed.data(), relayed.data() + relayed.size(), event->data.data()));
    }
    c_character_visual_data received;
    character_outfit_from_bytes(received, relayed);
    // Hair 200 and chest style 9 come back as 0, and the claimed special outfit 5 comes back as 1,
    // the one the server's record held before the request. Hat 3 and the chest colour pass through
    // unchanged.
    EXPECT_EQ(received.hair_mesh, 0);
    EXPECT_EQ(received.special_outfit_mesh, 1);
    EXPECT_EQ(received.chest_style, 0u);
    EXPECT_EQ(received.hat_mesh, 3);
    EXPECT_EQ(received.color_chest, sent.color_chest);
    EXPECT_TRUE(received.is_generated);
    // The record must hold the same reading that was relayed, or the server and its peers would
    // show different outfits.
    EXPECT_EQ(character(4).visual_data.hair_mesh, 0);
    EXPECT_EQ(character(4).visual_data.special_outfit_mesh, 1);
    EXPECT_EQ(character(4).visual_data.color_chest, sent.color_chest);
}

// ---- respawn ----------------------------------------------------------------------------------

TEST_F(CharacterRequestWork, RespawnPicksTheNearestFastTravelPointOfABoughtBase)
{
    struct respawn_case
    {
        const char* name;
        std::vector<vx_vec3d> points;
        bool bought;
        vx_vec3d expected;
    };
    // Distances are from the character at (0, 1, 0). Without a bought base the answer is the
    // character's own position. In "NearerWins" the points are about 50 and 10 metres away and the
    // second is taken. In the tie both are exactly 10 metres away and the one listed first stays.
    const respawn_case cases[] = {
        {"NoBoughtBase", {{30.0, 2.0, 40.0}}, false, {0.0, 1.0, 0.0}},
        {"NearerWins", {{30.0, 2.0, 40.0}, {0.0, 2.0, 10.0}}, true, {0.0, 2.0, 10.0}},
        {"TieKeepsTheFirst", {{0.0, 1.0, 10.0}, {10.0, 1.0, 0.0}}, true, {0.0, 1.0, 10.0}},
    };
    for (const respawn_case& test : cases)
    {
        next_tick();
        base->purchased = test.bought;
        // Removes the fixture's markers as well, so the points of the case are the only ones to
        // choose from.
        base->spawn_points.clear_keeping_storage();
        for (const vx_vec3d& point : test.points)
            base->spawn_points.push_back(spawn_point(placed_at(point), 6));
        work->serve_respawn(4);
        expect_everyone({event_respawn}, test.name);
        const auto* event = first_event<c_server_to_client_event_respawn_character>(0);
        ASSERT_NE(event, nullptr) << test.name;
        EXPECT_EQ(event->peer_id, 4) << test.name;
        EXPECT_EQ(event->position, test.expected) << test.name;
    }
    EXPECT_EQ(addons.respawns.size(), std::size(cases));

    next_tick();
    // With respawning off no peer gets an event, yet the add-ons are still told, which is why
    // their count goes up by one below.
    game_settings_get().respawning = false;
    work->serve_respawn(4);
    expect_everyone({}, "respawning off");
    EXPECT_EQ(addons.respawns.size(), std::size(cases) + 1);
}

TEST_F(CharacterRequestWork, RespawnDropsItemsOnlyFromADownedCharacter)
{
    c_object_record& own = character(4);
    own.inventory_data.slots[2] = slot_of(item_flashlight);
    own.inventory_data.slots[3] = slot_of(item_binoculars);
    // New records are appended, so this count is also the index of the first one dropped.
    const std::uint32_t records = scene->objects.records().size();

    work->serve_respawn(4);
    expect_everyone({event_respawn}, "healthy");
    EXPECT_EQ(scene->objects.records().size(), records);
    EXPECT_EQ(own.inventory_data.slots[2].item, item_flashlight);

    next_tick();
    // A downed character is described by these three fields together; the healthy respawn above
    // ran with their defaults and dropped nothing.
    own.pseudo_health = 0.0f;
    own.pseudo_incapacitated_ticks = 1000;
    own.death_reported = true;
    work->serve_respawn(4);
    // Each item is switched off and its slot emptied; then slot 10 is emptied too, and the respawn
    // comes last. The server's own peer gets no add_object, as the new record is already in the
    // server's scene, while the remote peers need one for each item.
    const type_list host = {event_use_equipment,      event_set_inventory_item, event_use_equipment,
                            event_set_inventory_item, event_set_inventory_item, event_respawn};
    const type_list remote = {event_use_equipment,      event_add_object, event_set_inventory_item,
                              event_use_equipment,      event_add_object, event_set_inventory_item,
                              event_set_inventory_item, event_respawn};
    EXPECT_EQ(types(0), host);
    EXPECT_EQ(types(4), remote);
    EXPECT_EQ(types(7), remote);
    EXPECT_EQ(addons.drops, (std::vector<std::int32_t>{item_flashlight, item_binoculars}));
    // Stops the test if a record is missing, since the loop below reads both new indices.
    ASSERT_EQ(scene->objects.records().size(), records + 2);
    for (std::uint32_t i = records; i < records + 2; ++i)
    {
        const c_object_record& dropped = *scene->objects.records().at(i);
        EXPECT_EQ(dropped.type, dynamic_object_type_equipment);
        // The items lie where the character was created, although the earlier respawn in this test
        // chose a point elsewhere: serving a respawn does not move the record.
        EXPECT_EQ(dropped.position(), vx_vec3d(0.0, 1.0, 0.0));
        EXPECT_EQ(dropped.state, 4);
        EXPECT_FALSE(dropped.is_indexed);
    }
    std::vector<std::uint32_t> emptied;
    for (const vx_owned_ptr<c_server_to_client_event>& event : peer(7).events)
    {
        if (event->type_id == event_set_inventory_item)
            emptied.push_back(
                static_cast<const c_server_to_client_event_set_inventory_item&>(*event).slot_index);
    }
    // Slot 10 is announced as emptied although nothing was in it, after the two slots that really
    // dropped something.
    EXPECT_EQ(emptied, (std::vector<std::uint32_t>{2, 3, 10}));
    for (const c_inventory_slot& slot : own.inventory_data.slots)
        EXPECT_EQ(slot.item, 0);
    // The respawn's values are the record's at once.
    EXPECT_EQ(own.pseudo_health, 100.0f);
    EXPECT_EQ(own.pseudo_incapacitated_ticks, 36000);
    EXPECT_FALSE(own.death_reported);
}

// ---- loot -------------------------------------------------------------------------------------

TEST(LootRewards, ResearchFirstThenTheRestOfTheMoney)
{
    for (const bool unlock_all : {false, true})
    {
        for (std::uint32_t seed = 1; seed < 200; ++seed)
        {
            // The seed is set for each round, so a failing draw can be repeated from its seed
            // alone.
            random_seed(seed);
            vx_ring_array<c_reward_entry> rewards;
            add_loot_rewards(rewards, unlock_all);
            std::uint32_t money = 0;
            std::uint32_t research = 0;
            for (std::uint32_t i = 0; i < rewards.size(); ++i)
            {
                const c_reward_entry& reward = rewards.at(i);
                (reward.type == loot_reward_money ? money : research) += reward.amount;
                // A research entry, when there is one, must be the first in the list.
                if (reward.type == loot_reward_research)
                {
                    EXPECT_EQ(i, 0u);
                }
            }
            if (unlock_all)
            {
                EXPECT_EQ(rewards.size(), 1u);
                EXPECT_EQ(research, 0u);
            }
            else
            {
                // The number of entries is left unchecked here: with a total of 6000 and 12
                // points, the research uses up everything and no money remains.
                EXPECT_TRUE(research == 6 || research == 9 || research == 12) << research;
            }
            // One research point counts as 500 money. The money entry is what the research leaves
            // of the total, so adding both back must give 6000 to 10000 in steps of 500. For
            // example, 12 points and 2500 money make 8500.
            const std::uint32_t total = money + research * 500;
            EXPECT_GE(total, 6000u);
            EXPECT_LE(total, 10000u);
            EXPECT_EQ(total % 500, 0u);
        }
    }
}

TEST_F(CharacterRequestWork, LootPaysOnceForALootRecordWithinReach)
{
    game_settings_get().unlock_all_components = false;
    c_object_record& far =
        scene->objects.create_object_record(placed_at({21.0, 1.0, 0.0}), dynamic_object_type_loot);
    c_object_record& crate = vehicle_like_record();
    struct loot_case
    {
        const char* name;
        std::vector<std::uint32_t> ids;
        // The number of reward events the case should bring, which is also the rise in the count
        // of loot found.
        std::uint32_t paid;
    };
    // The order matters: "AlreadyTaken" relies on the row before it having used up the fixture's
    // loot record. In that row the same id is served twice and pays once.
    const loot_case cases[] = {
        {"At21Metres", {far.id}, 0},     {"NotLoot", {crate.id}, 0},
        {"Unknown", {9999}, 0},          {"TwiceInOneMessage", {loot->id, loot->id}, 1},
        {"AlreadyTaken", {loot->id}, 0},
    };
    for (const loot_case& test : cases)
    {
        next_tick();
        const std::int32_t found = scene->game_data.total_loot_found;
        for (const std::uint32_t id : test.ids)
            work->serve_collect_loot(4, id);
        // The round brackets build a list of that many copies of the event id, empty for 0. Braces
        // would make a list of the two numbers instead.
        expect_everyone(type_list(test.paid, event_rewards), test.name);
        EXPECT_EQ(scene->game_data.total_loot_found, found + static_cast<std::int32_t>(test.paid))
            << test.name;
    }
    // A collected record is marked as removed but can still be read through its pointer. The
    // refused ones must not be marked.
    EXPECT_TRUE(loot->is_removed);
    EXPECT_FALSE(far.is_removed);
    EXPECT_FALSE(crate.is_removed);
}

TEST_F(CharacterRequestWork, LootRewardsFollowTheUnlockSetting)
{
    for (const bool unlock_all : {false, true})
    {
        next_tick();
        game_settings_get().unlock_all_components = unlock_all;
        // Each round needs a new record, because one loot record pays only once.
        c_object_record& crate =
            scene->objects.create_object_record(placed_at({3.0, 1.0, 0.0}), dynamic_object_type_loot);
        const std::int32_t currency = scene->game_data.currency.load();
        // Draws 41 and 18467: 8,500 money less 12 research points leaves money to pay.
        random_seed(1);
        work->serve_collect_loot(4, crate.id);
        const auto* event = first_event<c_server_to_client_event_give_rewards>(4);
        ASSERT_NE(event, nullptr);
        EXPECT_TRUE(event->flag);
        // Seed 1 gives 12 points and 8500 - 6000 = 2500 money, so two entries. With everything
        // unlocked there is no research and the whole sum is a single money entry.
        ASSERT_EQ(event->rewards.size(), unlock_all ? 1u : 2u);
        EXPECT_EQ(event->rewards.at(0).type, unlock_all ? loot_reward_money : loot_reward_research);
        // The balance changes when the event is applied, not here.
        EXPECT_EQ(scene->game_data.currency.load(), currency);
    }
}

// ---- research ---------------------------------------------------------------------------------

TEST_F(CharacterRequestWork, ResearchBeginsThroughTheLibrarysChecks)
{
    c_component_definition_library& library = scene->definitions;
    // The tree has to be built before the item can be looked up.
    library.build_tech_tree();
    research_item* item = library.find_tech_by_id(0);
    ASSERT_NE(item, nullptr);
    // State and cost are fixed here so that the result depends on the case alone and not on what
    // the tree holds for this item.
    item->state = e_research_state::available;
    item->cost = 15;
    struct research_case
    {
        const char* name;
        std::uint32_t kind;
        std::int32_t points;
        bool begins;
    };
    // "KindTwo" has points enough, so its kind is what refuses it. 14 is one short of the cost of
    // 15. The last row depends on the one before, which has already begun the research of item 0.
    const research_case cases[] = {
        {"KindTwo", 2, 20, false},
        {"TooFewPoints", 0, 14, false},
        {"Affordable", 0, 20, true},
        {"AnotherActive", 0, 20, false},
    };
    for (const research_case& test : cases)
    {
        next_tick();
        scene->game_data.research_points = test.points;
        work->serve_begin_research(4, test.kind, 0, vx_string());
        expect_everyone(test.begins ? type_list{event_add_research, event_set_currency} : type_list{},
                        test.name);
        // Unlike the loot money, the points are taken at once while the request is served: 20 - 15
        // leaves 5.
        EXPECT_EQ(scene->game_data.research_points, test.begins ? test.points - 15 : test.points)
            << test.name;
    }
}

// ---- items ------------------------------------------------------------------------------------

TEST_F(CharacterRequestWork, PickupsGoIntoTheRecordsOwnSlotUnderTheRules)
{
    // The last two fields are the uses expected in the slot and on the ground after the pickup;
    // held is what the slot contains before it.
    struct pickup_case
    {
        const char* name;
        c_inventory_slot ground;
        std::uint32_t slot;
        c_inventory_slot held;
        bool taken;
        std::int32_t slot_uses;
        std::int32_t ground_uses;
    };
    // A flare slot holds at most 4 uses. With 3 held and 3 on the ground, the slot takes 1 and
    // becomes 4, and 2 stay behind with the record. With 2 held and 1 on the ground, all of it
    // fits, giving 3, and the record goes.
    const pickup_case cases[] = {
        {"IntoEmptySlot", slot_of(item_flashlight), 2, {}, true, 0, 0},
        {"LargeIntoSlotOne", slot_of(item_cable), 1, {}, true, 0, 0},
        {"OutfitIntoSlotTen", slot_of(item_diving), 10, {}, true, 0, 0},
        {"StackStopsAtTheLimit", slot_of(item_flare, 3), 2, slot_of(item_flare, 3), false, 4, 2},
        {"StackTakenWhole", slot_of(item_flare, 1), 2, slot_of(item_flare, 2), true, 3, 0},
    };
    for (const pickup_case& test : cases)
    {
        next_tick();
        // Overwrites what the previous case left, since several cases use slot 2.
        character(4).inventory_data.slots[test.slot] = test.held;
        c_object_record& item = add_item(dynamic_object_type_equipment, test.ground, {3.0, 1.0, 0.0});
        work->serve_collect_dynamic_item(4, item.id, test.slot, 0);
        // A partly taken stack sends the same two events as a full pickup, so only the record and
        // the uses show the difference.
        expect_everyone({event_set_inventory_item, event_set_active_slot}, test.name);
        EXPECT_EQ(item.is_removed, test.taken) << test.name;
        const c_inventory_slot& slot = character(4).inventory_data.slots[test.slot];
        EXPECT_EQ(slot.item, test.ground.item) << test.name;
        EXPECT_EQ(slot.uses, test.slot_uses) << test.name;
        EXPECT_EQ(item.item_data.uses, test.ground_uses) << test.name;
        // The add-ons hear of a pickup only when the whole record was taken. The test for an empty
        // list comes first because back() needs an element.
        EXPECT_EQ(!addons.pickups.empty() && addons.pickups.back() == item.id, test.taken) << test.name;
    }

    // The slot put away is the record's own, switched off unless it stays on.
    next_tick();
    c_object_record& own = character(4);
    // Both slots start switched on, so the flags checked at the end show which item was turned off
    // when it was put away.
    own.inventory_data.slots[3] = slot_of(item_binoculars);
    own.inventory_data.slots[3].is_active = true;
    own.inventory_data.slots[4] = slot_of(23);
    own.inventory_data.slots[4].is_active = true;
    c_object_record& item =
        add_item(dynamic_object_type_equipment, slot_of(item_flashlight), {3.0, 1.0, 0.0});
    c_object_record& second =
        add_item(dynamic_object_type_equipment, slot_of(item_flashlight), {3.0, 1.0, 0.0});
    // The third argument is the slot to fill and the fourth the slot being put away: 5 and 3 here,
    // then 6 and 4.
    work->serve_collect_dynamic_item(4, item.id, 5, 3);
    work->serve_collect_dynamic_item(4, second.id, 6, 4);
    const type_list one = {event_use_equipment, event_set_inventory_item, event_set_active_slot};
    type_list both = one;
    // Copies from the separate list, because a vector must not be given a range of itself to
    // insert.
    both.insert(both.end(), one.begin(), one.end());
    expect_everyone(both, "put away");
    EXPECT_FALSE(own.inventory_data.slots[3].is_active);
    // Item 23 stays on when put away. The events are of the same types for both pickups, so the
    // flag is what tells them apart.
    EXPECT_TRUE(own.inventory_data.slots[4].is_active);
    EXPECT_EQ(own.inventory_data.active_index, 6u);
}

TEST_F(CharacterRequestWork, PickupsThatBreakARuleChangeNothing)
{
    c_object_record& flashlight =
        add_item(dynamic_object_type_equipment, slot_of(item_flashlight), {3.0, 1.0, 0.0});
    c_object_record& far =
        add_item(dynamic_object_type_equipment, slot_of(item_flashlight), {21.0, 1.0, 0.0});
    c_object_record& crate = vehicle_like_record();
    // The crate carries a flashlight's data, so only its record type can be the reason to refuse
    // it.
    crate.item_data = slot_of(item_flashlight);
    character(4).inventory_data.slots[3] = slot_of(item_binoculars);
    struct refused_case
    {
        const char* name;
        std::uint32_t object_id;
        std::uint32_t slot;
    };
    // The slots tried run past both ends, 0 and 11, and over the wrong kinds: slot 3 holds
    // binoculars, slot 10 is for outfits and slot 1 for large items. The flashlight would fit slot
    // 2, so the last two rows fail only for their record.
    const refused_case cases[] = {
        {"SlotOfAnotherType", flashlight.id, 3},  {"SlotEleven", flashlight.id, 11},
        {"SlotZero", flashlight.id, 0},           {"SmallIntoOutfitSlot", flashlight.id, 10},
        {"SmallIntoLargeSlot", flashlight.id, 1}, {"At21Metres", far.id, 2},
        {"NotAnItemRecord", crate.id, 2},
    };
    for (const refused_case& test : cases)
    {
        next_tick();
        work->serve_collect_dynamic_item(4, test.object_id, test.slot, 0);
        expect_everyone({}, test.name);
    }
    EXPECT_FALSE(flashlight.is_removed);
    EXPECT_EQ(character(4).inventory_data.slots[2].item, 0);

    // The second pickup of one record in one message finds it gone.
    next_tick();
    // The two requests name different slots, both empty and both fitting a flashlight. The second
    // can therefore fail only because the record is already removed.
    work->serve_collect_dynamic_item(4, flashlight.id, 2, 0);
    work->serve_collect_dynamic_item(4, flashlight.id, 4, 0);
    expect_everyone({event_set_inventory_item, event_set_active_slot}, "twice");
    EXPECT_EQ(character(4).inventory_data.slots[4].item, 0);
    EXPECT_EQ(addons.pickups, std::vector<std::uint32_t>{flashlight.id});
}

TEST_F(CharacterRequestWork, DropsTakeTheRecordsOwnSlot)
{
    struct lifespan_case
    {
        const char* name;
        c_inventory_slot slot;
        std::int32_t lifespan;
    };
    // Dropped coal lasts 14400 with 3 to 11 uses and 3600 just outside that range, at 2 and 12.
    // The rows sit on both edges, with 6 in the middle. The flashlight gets 36000.
    const lifespan_case cases[] = {
        {"CoalUses3", slot_of(item_coal, 3), 14400},   {"CoalUses6", slot_of(item_coal, 6), 14400},
        {"CoalUses11", slot_of(item_coal, 11), 14400}, {"CoalUses2", slot_of(item_coal, 2), 3600},
        {"CoalUses12", slot_of(item_coal, 12), 3600},  {"Flashlight", slot_of(item_flashlight), 36000},
    };
    c_object_record& own = character(4);
    for (const lifespan_case& test : cases)
    {
        next_tick();
        own.inventory_data.slots[5] = test.slot;
        const std::uint32_t records = scene->objects.records().size();
        work->serve_discard_inventory_item(4, own.id, 5, placed_at({2.0, 1.0, 2.0}),
                                           vx_vec3(0.0f, 1.0f, 3.0f));
        // The server's own peer is not sent the new object, but it does learn that the slot was
        // switched off and emptied.
        EXPECT_EQ(types(0), (type_list{event_use_equipment, event_set_inventory_item})) << test.name;
        EXPECT_EQ(types(7), (type_list{event_use_equipment, event_add_object, event_set_inventory_item}))
            << test.name;
        ASSERT_EQ(scene->objects.records().size(), records + 1) << test.name;
        const c_object_record& dropped = *scene->objects.records().at(records);
        EXPECT_EQ(dropped.lifespan, test.lifespan) << test.name;
        // The whole slot moves to the ground record, its uses included, and not just the item
        // type.
        EXPECT_EQ(dropped.item_data, test.slot) << test.name;
        EXPECT_EQ(dropped.movable_velocity, vx_vec3(0.0f, 1.0f, 3.0f)) << test.name;
        EXPECT_EQ(own.inventory_data.slots[5].item, 0) << test.name;
        const auto* added = first_event<c_server_to_client_event_add_object>(4);
        ASSERT_NE(added, nullptr);
        c_object_record copy;
        // Reads the object back from the bytes the remote peers get. The item must be in the
        // record before the snapshot is written, or those peers would see an object without its
        // content.
        EXPECT_TRUE(copy.read_binary_snapshot({added->object_data.data(), added->object_data.size()}));
        EXPECT_EQ(copy.item_data, test.slot) << test.name;
    }
}

TEST_F(CharacterRequestWork, DropsThatBreakARuleChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    c_object_record& own = character(4);
    own.inventory_data.slots[2] = slot_of(item_flashlight);
    // Peer 7 holds a flashlight in the same slot, so the attempt to drop it is refused for naming
    // another character and not for an empty slot.
    character(7).inventory_data.slots[2] = slot_of(item_flashlight);
    vx_mat4d mirrored = placed_at({1.0, 1.0, 1.0});
    // A negative first axis turns the matrix into a reflection; the second one, below, doubles the
    // length of an axis. Their positions are within reach, so only the shape can be refused.
    mirrored.m[0] = -1.0;
    vx_mat4d stretched = placed_at({1.0, 1.0, 1.0});
    stretched.m[5] = 2.0;
    struct drop_case
    {
        const char* name;
        std::uint16_t naming;
        std::uint32_t slot;
        vx_mat4d transform;
        vx_vec3 velocity;
    };
    // Slot 2 holds a flashlight, so the rows naming it with peer 4 fail only for their transform
    // or velocity. The empty slot is tried apart from the two slot numbers outside the range.
    const drop_case cases[] = {
        {"AnotherCharacter", 7, 2, placed_at({1.0, 1.0, 1.0}), {}},
        {"EmptySlot", 4, 4, placed_at({1.0, 1.0, 1.0}), {}},
        {"SlotZero", 4, 0, placed_at({1.0, 1.0, 1.0}), {}},
        {"SlotEleven", 4, 11, placed_at({1.0, 1.0, 1.0}), {}},
        {"At25Metres", 4, 2, placed_at({25.0, 1.0, 0.0}), {}},
        {"NotANumber", 4, 2, placed_at({nan, 1.0, 0.0}), {}},
        {"Mirrored", 4, 2, mirrored, {}},
        {"Stretched", 4, 2, stretched, {}},
        {"TooFast", 4, 2, placed_at({1.0, 1.0, 1.0}), vx_vec3(0.0f, 101.0f, 0.0f)},
        {"VelocityNotANumber", 4, 2, placed_at({1.0, 1.0, 1.0}),
         vx_vec3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f)},
    };
    const std::uint32_t records = scene->objects.records().size();
    for (const drop_case& test : cases)
    {
        next_tick();
        work->serve_discard_inventory_item(4, character(test.naming).id, test.slot, test.transform,
                                           test.velocity);
        expect_everyone({}, test.name);
    }
    // No ground record may be left behind by a refusal, and both flashlights must still be in
    // their slots.
    EXPECT_EQ(scene->objects.records().size(), records);
    EXPECT_EQ(own.inventory_data.slots[2].item, item_flashlight);
    EXPECT_EQ(character(7).inventory_data.slots[2].item, item_flashlight);

    // The same slot twice in one message drops once.
    next_tick();
    // The first request empties the slot, so the second has nothing to drop and creates no record.
    for (int i = 0; i < 2; ++i)
        work->serve_discard_inventory_item(4, own.id, 2, placed_at({1.0, 1.0, 1.0}), vx_vec3());
    EXPECT_EQ(scene->objects.records().size(), records + 1);
    EXPECT_EQ(addons.drops, std::vector<std::int32_t>{item_flashlight});
}

TEST_F(CharacterRequestWork, RequestsReachTheirOperationsByType)
{
    // The requests go through the common entry point here, which picks the operation from the
    // request's type. The other tests mostly call the operations directly.
    auto health = vx_make_owned<c_client_to_server_request_sync_character_health>();
    health->character_id = character(4).id;
    health->health = 64.0f;
    // The general value field carries the bleed-out ticks in this request; in the discard request
    // below it carries the character's id.
    health->value = 36000;
    work->serve_character_request(4, *health);
    auto loot_request = vx_make_owned<c_client_to_server_request_collect_loot>();
    loot_request->object_id = loot->id;
    work->serve_character_request(4, *loot_request);
    auto drop = vx_make_owned<c_client_to_server_request_discard_inventory_item>();
    character(4).inventory_data.slots[2] = slot_of(item_flashlight);
    // The claimed content is not what drops.
    drop->item = slot_of(item_coal, 9);
    drop->slot_index = 2;
    drop->value = character(4).id;
    drop->transform = placed_at({1.0, 1.0, 0.0});
    work->serve_character_request(4, *drop);
    // There is no next_tick between the requests, so the events of all three stand in one list in
    // the order they were served. Peer 0 is read, hence no add_object.
    EXPECT_EQ(types(0),
              (type_list{event_health, event_rewards, event_use_equipment, event_set_inventory_item}));
    EXPECT_EQ(character(4).pseudo_health, 64.0f);
    // The request claimed coal with 9 uses, but the flashlight in the record's slot 2 is what
    // drops.
    EXPECT_EQ(addons.drops, std::vector<std::int32_t>{item_flashlight});
}

} // namespace
