// Reloads worked out on the acting player's process: the requests they queue, in order, and the
// slots they leave; and the status text after an item's name.

#include "game/logic/inventory_reload.h"
#include "net/messages/client_to_server_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The cases below fix what these kinds do: kind 35 holds 17 uses and is loaded from kind 36, while
// kind 40 finds no weapon to load among the slots given.
constexpr std::int32_t pistol = 35;
constexpr std::int32_t pistol_ammo = 36;
constexpr std::int32_t rifle_ammo = 40;

// The uses and charge that construct_item sets are overwritten, so the numbers in a case are
// exact. The oxygen field carries the charge, air, water or gas amount alike, depending on the
// kind.
c_inventory_slot item(std::int32_t kind, std::int32_t uses, float charge = 0.0f)
{
    c_inventory_slot slot = c_inventory_slot::construct_item(kind);
    slot.uses = uses;
    slot.oxygen = charge;
    return slot;
}

// A queued request as text: "sound <kind> <name>" or "slot <index> <kind> <uses>".
std::vector<std::string> drain(c_client_to_server_request_queue& requests)
{
    std::vector<std::string> out;
    vx_owned_ptr<c_client_to_server_request> request;
    // Popping runs until the queue is empty, so a second drain returns just what was queued after
    // the first. A request of neither type below adds no text.
    while (requests.pop(request))
    {
        if (request->type == c_client_to_server_request_play_equipment_sfx::kind_id)
        {
            const auto& sound = static_cast<const c_client_to_server_request_play_equipment_sfx&>(*request);
            // These three values are checked here and left out of the text, so every sound in
            // every case is held to them.
            EXPECT_TRUE(sound.flag);
            EXPECT_EQ(sound.value_a, 1.0f);
            EXPECT_EQ(sound.value_b, 1.0f);
            out.push_back("sound " + std::to_string(sound.item_type) + " " +
                          std::string(sound.sound_name.view()));
        }
        else if (request->type == c_client_to_server_request_sync_item_slot::kind_id)
        {
            const auto& sync = static_cast<const c_client_to_server_request_sync_item_slot&>(*request);
            // A slot that was emptied shows as kind 0 with 0 uses, such as "slot 5 0 0".
            out.push_back("slot " + std::to_string(sync.slot_index) + " " + std::to_string(sync.item.item) +
                          " " + std::to_string(sync.item.uses));
        }
    }
    return out;
}

// Selects the function under test: weapon calls inventory_reload_weapon, ammunition calls
// inventory_load_ammo.
enum class reload_kind
{
    weapon,
    ammunition,
};

struct reload_case
{
    const char* name;
    reload_kind operation;
    // The slot index handed to the function. It points at the weapon for a weapon reload and at
    // the ammunition stack for an ammunition load.
    std::uint32_t hand;
    // Pairs of slot index and content. Slots not listed stay as c_character_inventory constructs
    // them.
    std::vector<std::pair<std::uint32_t, c_inventory_slot>> slots;
    // Fills the weapon to its capacity and leaves the ammunition alone, even when a stack is
    // present.
    bool fill_without_ammo;
    // Not the same as "a slot changed": an empty stack beside the weapon returns true with no slot
    // request, while filling without ammunition returns false although the weapon goes from 3 to
    // 17.
    bool returns;
    std::vector<std::string> requests;
};

TEST(InventoryReload, RequestsAndReturnsFollowTheInventory)
{
    // A pistol at 10 of 17 lacks 7. Five rounds bring it to 15 and clear the stack; fifteen bring
    // it to 17 and leave 15 - 7 = 8. The sound comes first, even where nothing is loaded, and its
    // number is the ammunition kind. The slot in hand is sent before the other one, so the two
    // operations send the same pair in opposite order.
    const std::vector<reload_case> cases = {
        {"pistol 10 of 17 with 5 rounds",
         reload_kind::weapon,
         4,
         {{4, item(pistol, 10)}, {5, item(pistol_ammo, 5)}},
         false,
         true,
         {"sound 36 secondary", "slot 4 35 15", "slot 5 0 0"}},
        {"pistol 10 of 17 with 15 rounds",
         reload_kind::weapon,
         4,
         {{4, item(pistol, 10)}, {5, item(pistol_ammo, 15)}},
         false,
         true,
         {"sound 36 secondary", "slot 4 35 17", "slot 5 36 8"}},
        {"a full weapon gives only the sound",
         reload_kind::weapon,
         4,
         {{4, item(pistol, 17)}, {5, item(pistol_ammo, 15)}},
         false,
         false,
         {"sound 36 secondary"}},
        {"no ammunition",
         reload_kind::weapon,
         4,
         {{4, item(pistol, 3)}},
         false,
         false,
         {"sound 36 secondary"}},
        {"an empty stack sends nothing",
         reload_kind::weapon,
         4,
         {{4, item(pistol, 3)}, {2, item(pistol_ammo, 0)}},
         false,
         true,
         {"sound 36 secondary"}},
        {"filling without ammunition",
         reload_kind::weapon,
         4,
         {{4, item(pistol, 3)}},
         true,
         false,
         {"sound 36 secondary", "slot 4 35 17"}},
        {"a weapon without ammunition kind", reload_kind::weapon, 4, {{4, item(15, 0)}}, false, false, {}},
        {"ammunition in hand loads the first weapon",
         reload_kind::ammunition,
         5,
         {{4, item(pistol, 10)}, {5, item(pistol_ammo, 5)}},
         false,
         true,
         {"sound 36 secondary", "slot 5 0 0", "slot 4 35 15"}},
        {"ammunition without a weapon",
         reload_kind::ammunition,
         5,
         {{5, item(rifle_ammo, 5)}, {4, item(pistol, 1)}},
         false,
         false,
         {"sound 40 secondary"}},
        {"an empty stack in hand",
         reload_kind::ammunition,
         5,
         {{4, item(pistol, 10)}, {5, item(pistol_ammo, 0)}},
         false,
         false,
         {"sound 36 secondary"}},
        {"ammunition into a full weapon",
         reload_kind::ammunition,
         5,
         {{4, item(pistol, 17)}, {5, item(pistol_ammo, 5)}},
         false,
         true,
         {"sound 36 secondary"}},
        {"ammunition filling without taking",
         reload_kind::ammunition,
         5,
         {{4, item(pistol, 2)}, {5, item(pistol_ammo, 5)}},
         true,
         true,
         {"sound 36 secondary", "slot 4 35 17"}},
    };
    // Inventory and queue are built anew for each case, so no rounds or requests carry over.
    for (const reload_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_character_inventory inventory;
        for (const auto& [index, slot] : c.slots)
            inventory.slots[index] = slot;
        c_client_to_server_request_queue requests;
        const bool returned = c.operation == reload_kind::weapon
                                  ? inventory_reload_weapon(inventory, requests, c.hand, c.fill_without_ammo)
                                  : inventory_load_ammo(inventory, requests, c.hand, c.fill_without_ammo);
        EXPECT_EQ(returned, c.returns);
        // Comparing the whole list also fails on an extra, missing or reordered request.
        EXPECT_EQ(drain(requests), c.requests);
    }
}

TEST(InventoryReload, ASecondReloadStartsFromTheFirstOnesSlots)
{
    c_character_inventory inventory;
    inventory.slots[4] = item(pistol, 10);
    inventory.slots[5] = item(pistol_ammo, 5);
    c_client_to_server_request_queue requests;
    // The call writes the new slots into the inventory itself, without waiting for an answer to
    // its requests. That is what lets the next call see 15 rounds and no stack.
    EXPECT_TRUE(inventory_reload_weapon(inventory, requests, 4, false));
    // Slot 5 is now empty, so this is the "no ammunition" case: false, and a sound alone, although
    // the weapon still lacks 2 rounds.
    EXPECT_FALSE(inventory_reload_weapon(inventory, requests, 4, false));
    // One drain after both calls, so the list holds the three requests of the first followed by
    // the single one of the second.
    EXPECT_EQ(drain(requests), (std::vector<std::string>{"sound 36 secondary", "slot 4 35 15", "slot 5 0 0",
                                                         "sound 36 secondary"}));
    EXPECT_EQ(inventory.slots[4].uses, 15);
    EXPECT_EQ(inventory.slots[5].item, 0);
}

TEST(InventoryReload, StatusTextsNameTheValueWithItsColourMark)
{
    // The mark follows the raw value, not the printed one: 99.5 prints as 100% but keeps <3>, and
    // 100.0 gets <2>. Water drops the space before its unit when full. Counted items get <3> at 0
    // and <2> at 3, and kinds without a status give an empty text.
    const struct
    {
        c_inventory_slot slot;
        const char* text;
    } cases[] = {
        {item(15, 0, 99.5f), "<1>Battery: <3>100%"},
        {item(15, 0, 100.0f), "<1>Battery: <2>100%"},
        {item(1, 0, 99.0f), "<1>Air: <3>99%"},
        {item(3, 0, 100.0f), "<1>Air: <2>100%"},
        {item(18, 0, 50.0f), "<1>Air: <3>50%"},
        {item(10, 0, 4.5f), "<1>Water: <3>4.5 L"},
        {item(10, 0, 9.0f), "<1>Water: <2>9.0L"},
        {item(26, 0, 12.3f), "<1>Gas: <3>12.3 units"},
        {item(27, 0, 400.0f), "<1>Gas: <2>400.0 units"},
        {item(12, 0), "<3>x<3>0"},
        {item(12, 3), "<2>x<2>3"},
        {item(pistol, 3), ""},
        {item(0, 0), ""},
        {item(99, 4), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(inventory_slot_status_text(c.slot).view()), c.text);
    }
}

} // namespace
