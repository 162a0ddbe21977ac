// The authority's check of item slot updates: the rules as a table over a stored inventory, then
// through the request handler: what reaches the peers, what the record holds, and the one
// console line per connection.

#include "net/messages/client_to_server_requests.h"
#include "server/requests/item_slot_sync.h"
#include "server/requests/tests/player_requests_test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Item kinds used in the table. Weapon and ammunition go in pairs: kind 36 feeds the pistol and
// kind 14 the flaregun, while a stack of kind 40 must give the pistol nothing.
constexpr std::int32_t flashlight = 15;
constexpr std::int32_t hose = 16;
constexpr std::int32_t rope = 22;
constexpr std::int32_t pistol = 35;
constexpr std::int32_t pistol_ammo = 36;
constexpr std::int32_t rifle = 39;
constexpr std::int32_t flaregun = 13;
constexpr std::int32_t flaregun_ammo = 14;

// Builds a slot with exactly these values; uses and charge replace what construct_item set. The
// charge is kept in the oxygen field, for a flashlight as well.
c_inventory_slot item(std::int32_t kind, std::int32_t uses, float charge = 0.0f)
{
    c_inventory_slot slot = c_inventory_slot::construct_item(kind);
    slot.uses = uses;
    slot.oxygen = charge;
    return slot;
}

// One update from the peer and the verdict it must get. Steps with the same tick share the credit
// for ammunition given up; a later tick starts without it.
struct sync_step
{
    std::uint32_t tick;
    std::uint32_t index;
    c_inventory_slot wanted;
    e_item_slot_verdict verdict;
};

struct stored_slot
{
    std::uint32_t index;
    c_inventory_slot slot;
};

// A case runs its steps in order over one inventory, so a step sees what the earlier ones left
// behind.
struct sync_case
{
    const char* name;
    std::vector<stored_slot> stored;
    bool infinite_ammo;
    std::vector<sync_step> steps;
    // Slots as stored after the last step.
    std::vector<stored_slot> expected;
};

constexpr auto accepted = e_item_slot_verdict::accepted;
constexpr auto clamped = e_item_slot_verdict::clamped;
constexpr auto refused = e_item_slot_verdict::refused;

// Works on a copy, so the slot passed in keeps its colour.
c_inventory_slot coloured(c_inventory_slot slot, vx_color color)
{
    slot.color = color;
    return slot;
}

// The table is built on the first call and shared afterwards. A verdict of clamped means that the
// update is taken with corrected values; refused means that the slot stays as it was.
const std::vector<sync_case>& sync_cases()
{
    // A weapon may gain only rounds that stock covers. With a pistol at 0 asking for 17, slot 3
    // gives its 4 and is emptied, and slot 7 gives 13 of its 17 and keeps 4. With a pistol at 10
    // and a stack of 3, the same request ends at 13 and is clamped. The peer may also send the
    // smaller stack first: the 5 rounds it gives up are credit that lifts the pistol from 10 to 15
    // in that tick.
    static const std::vector<sync_case> cases = {
        {"another kind is refused",
         {{2, item(flashlight, 0, 100.0f)}},
         false,
         {{1, 2, item(rifle, 30), refused}},
         {{2, item(flashlight, 0, 100.0f)}}},
        {"an item into an empty slot is refused",
         {},
         false,
         {{1, 5, item(pistol_ammo, 17), refused}},
         {{5, {}}}},
        {"an empty slot is accepted",
         {{2, item(flashlight, 0, 100.0f)}},
         false,
         {{1, 2, {}, accepted}},
         {{2, {}}}},
        {"ammunition may not rise",
         {{5, item(pistol_ammo, 5)}},
         false,
         {{1, 5, item(pistol_ammo, 17), clamped}},
         {{5, item(pistol_ammo, 5)}}},
        {"a weapon takes the stored ammunition itself",
         {{4, item(pistol, 10)}, {5, item(pistol_ammo, 5)}},
         false,
         {{1, 4, item(pistol, 15), accepted}, {1, 5, {}, accepted}},
         {{4, item(pistol, 15)}, {5, {}}}},
        {"a weapon takes only what it needs",
         {{4, item(pistol, 10)}, {5, item(pistol_ammo, 15)}},
         false,
         {{1, 4, item(pistol, 17), accepted}, {1, 5, item(pistol_ammo, 8), accepted}},
         {{4, item(pistol, 17)}, {5, item(pistol_ammo, 8)}}},
        {"ammunition given up first is the peer's credit",
         {{4, item(pistol, 10)}, {5, item(pistol_ammo, 5)}},
         false,
         {{1, 5, {}, accepted}, {1, 4, item(pistol, 15), accepted}},
         {{4, item(pistol, 15)}, {5, {}}}},
        {"stored ammunition is taken in slot order across stacks",
         {{4, item(pistol, 0)}, {3, item(pistol_ammo, 4)}, {7, item(pistol_ammo, 17)}},
         false,
         {{1, 4, item(pistol, 17), accepted}},
         {{4, item(pistol, 17)}, {3, {}}, {7, item(pistol_ammo, 4)}}},
        {"rounds no ammunition covers are not given",
         {{4, item(pistol, 10)}, {5, item(pistol_ammo, 3)}},
         false,
         {{1, 4, item(pistol, 17), clamped}},
         {{4, item(pistol, 13)}, {5, {}}}},
        {"ammunition of another weapon does not count",
         {{4, item(pistol, 10)}, {5, item(40, 30)}},
         false,
         {{1, 4, item(pistol, 17), clamped}},
         {{4, item(pistol, 10)}, {5, item(40, 30)}}},
        {"flaregun ammunition vanishes at zero",
         {{4, item(flaregun, 0)}, {5, item(flaregun_ammo, 1)}},
         false,
         {{1, 4, item(flaregun, 1), accepted}},
         {{4, item(flaregun, 1)}, {5, {}}}},
        {"infinite ammunition fills to max_uses only",
         {{4, item(pistol, 10)}},
         true,
         {{1, 4, item(pistol, 17), accepted},
          {2, 4, item(pistol, 5), accepted},
          {3, 4, item(pistol, 99), clamped}},
         {{4, item(pistol, 17)}}},
        {"two reloads in one tick and one more a tick later keep 15",
         {{4, item(pistol, 10)}, {5, item(pistol_ammo, 5)}},
         false,
         {{1, 4, item(pistol, 15), accepted},
          {1, 5, {}, accepted},
          {1, 4, item(pistol, 15), accepted},
          {1, 5, {}, accepted},
          {2, 4, item(pistol, 15), accepted},
          {2, 5, {}, accepted}},
         {{4, item(pistol, 15)}, {5, {}}}},
        {"credit ends with its tick",
         {{4, item(pistol, 10)}, {5, item(pistol_ammo, 5)}},
         false,
         {{1, 5, {}, accepted}, {2, 4, item(pistol, 15), clamped}},
         {{4, item(pistol, 10)}, {5, {}}}},
        {"credit counts only rounds that were there",
         {{4, item(pistol, 0)}, {5, item(pistol_ammo, 5)}},
         false,
         {{1, 5, item(pistol_ammo, -100), accepted}, {1, 4, item(pistol, 17), clamped}},
         {{4, item(pistol, 5)}}},
        {"rope length 0 to 5",
         {{1, item(rope, 0)}},
         false,
         {{1, 1, item(rope, 5), accepted}, {1, 1, item(rope, 6), clamped}, {1, 1, item(rope, -1), clamped}},
         {{1, item(rope, 0)}}},
        {"hose mode 0 to 1",
         {{1, item(hose, 0)}},
         false,
         {{1, 1, item(hose, 1), accepted}, {1, 1, item(hose, 2), clamped}},
         {{1, item(hose, 1)}}},
        {"charge may fall, not rise",
         {{2, item(flashlight, 0, 50.0f)}},
         false,
         {{1, 2, item(flashlight, 0, 80.0f), clamped},
          {1, 2, item(flashlight, 0, 40.0f), accepted},
          {1, 2, item(flashlight, 0, std::numeric_limits<float>::quiet_NaN()), clamped},
          {1, 2, item(flashlight, 0, -std::numeric_limits<float>::infinity()), clamped}},
         {{2, item(flashlight, 0, 40.0f)}}},
        {"the stored colour stays",
         {{2, item(flashlight, 0, 50.0f)}},
         false,
         {{1, 2, coloured(item(flashlight, 0, 50.0f), {1, 2, 3, 4}), clamped}},
         {{2, item(flashlight, 0, 50.0f)}}},
    };
    // Credit is limited to what the slot held: lowering a stack of 5 to -100 credits 5, so an
    // empty pistol asking for 17 gets 5. Limits pull a value to the nearest end, so rope 6 becomes
    // 5 and -1 becomes 0. For the charge, NaN and minus infinity are not taken as a fall; the
    // stored 40 stays.
    return cases;
}

// Plays each case against the check itself. The test takes the caller's part and writes the
// returned changes into the inventory, because the next step has to be compared with them.
TEST(ItemSlotSync, UpdatesAreComparedWithTheStoredSlot)
{
    for (const sync_case& c : sync_cases())
    {
        SCOPED_TRACE(c.name);
        c_character_inventory inventory;
        for (const stored_slot& s : c.stored)
            inventory.slots[s.index] = s.slot;
        // Fresh for each case, like the inventory, so that neither credit nor remembered slots
        // pass from one case to the next.
        item_slot_sync_state state;
        for (std::size_t n = 0; n < c.steps.size(); ++n)
        {
            SCOPED_TRACE(testing::Message() << "step " << n);
            const sync_step& step = c.steps[n];
            const item_slot_sync_result result =
                item_slot_sync_check(inventory, state, step.tick, step.index, step.wanted, c.infinite_ammo);
            EXPECT_EQ(result.verdict, step.verdict);
            // A reason is present exactly when something was refused or corrected.
            EXPECT_EQ(result.reason == nullptr, step.verdict == accepted);
            if (step.verdict == refused)
            {
                EXPECT_EQ(result.change_count, 0u);
            }
            else
            {
                ASSERT_GE(result.change_count, 1u);
                // The first change is the slot that the peer named. Any further ones are
                // ammunition stacks that the weapon was filled from, as when slot 4 takes 5 rounds
                // and slot 5 is emptied with it.
                EXPECT_EQ(result.changes[0].index, step.index);
            }
            for (const item_slot_change& change : result.changed())
                inventory.slots[change.index] = change.slot;
        }
        // Slots that a case does not list are not compared; the case with -100 rounds, for
        // example, checks just the pistol.
        for (const stored_slot& s : c.expected)
        {
            SCOPED_TRACE(testing::Message() << "slot " << s.index);
            EXPECT_EQ(inventory.slots[s.index].item, s.slot.item);
            EXPECT_EQ(inventory.slots[s.index].uses, s.slot.uses);
            // An exact comparison that also catches a stored NaN, since NaN equals nothing, not
            // even itself.
            EXPECT_EQ(inventory.slots[s.index].oxygen, s.slot.oxygen);
            EXPECT_EQ(inventory.slots[s.index].color, s.slot.color);
        }
    }
}

// The server's own client stores each relayed slot a tick later, over what the peer changed in
// between; the relay keeps comparing against what it wrote.
TEST(ItemSlotSync, ALateCopyOfAnOlderSlotGivesNothingBack)
{
    c_character_inventory inventory;
    inventory.slots[4] = item(pistol, 15);
    // Kept across all calls of this test: it remembers what the check last gave for the slot,
    // which the inventory alone cannot tell once a late copy has overwritten it.
    item_slot_sync_state state;
    // Sends one pistol update, stores the result as the relay would, and returns the rounds that
    // the check settled on.
    const auto send = [&](std::uint32_t tick, std::int32_t uses)
    {
        const item_slot_sync_result result =
            item_slot_sync_check(inventory, state, tick, 4, item(pistol, uses), false);
        for (const item_slot_change& change : result.changed())
            inventory.slots[change.index] = change.slot;
        return result.changes[0].slot.uses;
    };
    EXPECT_EQ(send(1, 14), 14);
    EXPECT_EQ(send(2, 13), 13);
    // Tick 2's loop-back stores tick 1's content.
    inventory.slots[4] = item(pistol, 14);
    // The inventory reads 14 again, but 13 was the last value given. Going by the inventory would
    // hand back a round already fired, so the request for 14 yields 13.
    EXPECT_EQ(send(3, 14), 13);
    // Long after, the record is what counts again (as when the server's own work filled it).
    inventory.slots[4] = item(pistol, 17);
    // Seven ticks after the last update the remembered 13 no longer holds the value down, and the
    // stored 17 is accepted.
    EXPECT_EQ(send(10, 17), 17);
}

// ---- through the request handler

using ItemSlotRelay = PlayerRequestSession;

vx_owned_ptr<c_client_to_server_request_sync_item_slot> sync(std::uint32_t index,
                                                             const c_inventory_slot& slot)
{
    auto request = vx_make_owned<c_client_to_server_request_sync_item_slot>();
    request->slot_index = index;
    request->item = slot;
    return request;
}

// Counts occurrences of the part, not lines; a line that held it twice would count as two.
std::size_t lines_with(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(ItemSlotRelay, TheCheckedContentIsStoredAndReachesEveryPeerWithTheTakenAmmunition)
{
    character_a->inventory_data.slots[4] = item(pistol, 10);
    character_a->inventory_data.slots[5] = item(pistol_ammo, 15);
    character_a->inventory_data.slots[2] = item(flashlight, 0, 100.0f);

    // Handled in order within one tick. The pistol goes from 10 to 17 and takes 7 of the 15
    // rounds, leaving 8. The client's own 8 then matches and passes, the rifle is refused in the
    // flashlight's slot, and the last request for 17 is clamped to 8.
    send(player_a, sync(4, item(pistol, 17)), sync(5, item(pistol_ammo, 8)), sync(2, item(rifle, 30)),
         sync(5, item(pistol_ammo, 17)));
    EXPECT_EQ(character_a->inventory_data.slots[4].uses, 17);
    EXPECT_EQ(character_a->inventory_data.slots[5].uses, 8);
    EXPECT_EQ(character_a->inventory_data.slots[2].item, flashlight);
    // The sender is among the receivers, so it also learns the corrected content of its own slots.
    for (const std::uint16_t peer : {host_peer, player_a, player_b})
    {
        SCOPED_TRACE(testing::Message() << "peer " << peer);
        const auto events = sent<c_server_to_client_event_set_inventory_item>(peer);
        // The weapon, the stack it took from, the client's own stack, the clamped stack.
        ASSERT_EQ(events.size(), 4u);
        // Pairs of slot index and uses in order of arrival. The refused rifle has no entry, since
        // a refusal sends no event.
        const std::vector<std::pair<std::uint32_t, std::int32_t>> expected{{4, 17}, {5, 8}, {5, 8}, {5, 8}};
        for (std::size_t n = 0; n < events.size(); ++n)
        {
            EXPECT_EQ(events[n]->character_id, character_a->id);
            EXPECT_EQ(events[n]->slot_index, expected[n].first);
            EXPECT_EQ(events[n]->slot.uses, expected[n].second);
            EXPECT_FALSE(events[n]->flag);
        }
    }
    EXPECT_TRUE(sent<c_server_to_client_event_set_inventory_item>(loading_peer).empty());
    // One line for the connection, however many it sent.
    EXPECT_EQ(lines_with(log.text(), "Peer 4 (Diver) sent an item slot"), 1u);
    // Asking for 40 where 8 are stored is corrected again, now in a later tick. The count stays at
    // 1, so the limit belongs to the connection and not to the tick.
    next_tick();
    send(player_a, sync(5, item(pistol_ammo, 40)));
    EXPECT_EQ(lines_with(log.text(), "Peer 4 (Diver) sent an item slot"), 1u);
    // Another connection has its own line.
    send(player_b, sync(2, item(rifle, 30)));
    EXPECT_EQ(lines_with(log.text(), "Peer 7 (Pilot) sent an item slot"), 1u);
}

// The same request is sent twice, without and with the setting. No ammunition is placed in the
// inventory, so at first the pistol stays at 2.
TEST_F(ItemSlotRelay, InfiniteAmmunitionFillsAWeaponWithoutStock)
{
    character_a->inventory_data.slots[4] = item(pistol, 2);
    send(player_a, sync(4, item(pistol, 17)));
    EXPECT_EQ(character_a->inventory_data.slots[4].uses, 2);
    game_settings_get().infinite_ammo = true;
    // The first request was clamped, and a clamped slot is relayed as well. On a new tick the
    // count of 1 below covers the second request alone.
    next_tick();
    send(player_a, sync(4, item(pistol, 17)));
    EXPECT_EQ(character_a->inventory_data.slots[4].uses, 17);
    ASSERT_EQ(sent<c_server_to_client_event_set_inventory_item>(player_b).size(), 1u);
    EXPECT_EQ(sent<c_server_to_client_event_set_inventory_item>(player_b)[0]->slot.uses, 17);
}

} // namespace
