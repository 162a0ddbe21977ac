// Component events applied over the real world container: ropes joined and freed at rope hooks,
// fuel bought into a body's compartment, repairs through the body, and doors woken through the
// physics command queue.

#include "game/logic/c_logic_scene_world.h"
#include "game/logic/tests/component_world_rig.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// Request type that the first test counts: one is expected when a rope item joins a hook, none
// when the use is refused.
constexpr std::uint32_t request_sync_item_slot = 74;
constexpr std::int32_t rope_item_cable = 7;
constexpr std::int32_t item_hose = 16;
constexpr std::int32_t item_rope = 22;
// Peer number shared by the player object, the ropes waiting for that player and the component
// events. The decoy rope below uses peer 9 so that it belongs to someone else.
constexpr std::uint16_t player_peer = 3;

// The rig with one live local player on `player_peer`, counting the requests sent.
class component_world : public component_world_rig
{
public:
    // This overload hides the rig's own add_player, so the call inside has to name the base class;
    // an unqualified call would find just this one-argument version and not compile.
    c_object_record& add_player(const vx_vec3d& position)
    {
        return component_world_rig::add_player(position, player_peer);
    }

    // How many requests of the type were sent so far.
    std::uint32_t requests_of(std::uint32_t type)
    {
        // Popping empties the rig's queue, so the types are moved into `sent` before counting. A
        // request popped while asking about one type is therefore still counted when a later call
        // asks about another.
        vx_owned_ptr<c_client_to_server_request> request;
        while (requests.pop(request))
            sent.push_back(request->type);
        return static_cast<std::uint32_t>(std::count(sent.begin(), sent.end(), type));
    }

    // Types of the requests popped so far. It is never cleared, so counts are totals since the
    // world was built and a test that wants the increase must subtract an earlier count.
    std::vector<std::uint32_t> sent;
};

c_inventory_slot rope_item(std::int32_t item, std::int32_t uses)
{
    // The uses are overwritten after construction so that a case can hold values outside the
    // accepted range, such as -1 or 7.
    c_inventory_slot slot = c_inventory_slot::construct_item(item);
    slot.uses = uses;
    return slot;
}

// Joins a held item to a hook, once per case, and checks both sides of the result: a join empties
// the slot and sends one slot request, a refusal leaves the item, the hook and the request count
// as they were.
TEST(ComponentAppliersInTheWorld, ARopeItemJoinsTheHookToTheHand)
{
    struct attach_case
    {
        const char* what;
        c_inventory_slot held;
        std::uint32_t hook_kind;
        bool joined;
        // Read only for cases that join. 0 also stands for a rope that spools by itself, so it is
        // checked through the auto_spool flag and not as a length.
        float expected_length;
    };
    // In the joining cases the item and the hook kind agree: rope with 0, hose with 1, cable with
    // 2. The rope with 3 uses joins kind 0 but is refused on kind 1, which shows that the kind
    // alone can decide. Uses 0 and 3 are accepted, while -1 and 7 are refused.
    const attach_case cases[] = {
        {"a rope of uses 3 is 4 m", rope_item(item_rope, 3), 0, true, 4.0f},
        {"a rope of uses 0", rope_item(item_rope, 0), 0, true, 0.0f},
        {"a hose gives length 0", rope_item(item_hose, 1), 1, true, 0.0f},
        {"a cable gives length 0", rope_item(rope_item_cable, 0), 2, true, 0.0f},
        {"uses 7 attaches nothing", rope_item(item_rope, 7), 0, false, 0.0f},
        {"uses -1 attaches nothing", rope_item(item_rope, -1), 0, false, 0.0f},
        {"a rope on a hose hook", rope_item(item_rope, 3), 1, false, 0.0f},
        {"a rope beyond its length", rope_item(item_rope, 1), 0, false, 0.0f},
    };
    for (const attach_case& c : cases)
    {
        // A new world for each case keeps the held rope, the hook state and the request total of
        // one case out of the next.
        component_world w;
        c_scene_vehicle_body& body = w.add_vehicle(10, {0.0, 10.0, 0.0});
        auto& hook = w.add_component<c_scene_vehicle_component_rope_hook>(
            body, e_vehicle_component_type::rope_hook, {1, 0, 0}, c.hook_kind);
        // The hand's distance from the hook matters here: from this spot the rope with 3 uses
        // reaches, and the one with 1 use is too short and is refused.
        c_object_record& player = w.add_player({0.5, 10.0, 1.5});
        // The item is placed in the slot and the slot made active before the event, so the event's
        // slot number and item match what the player really holds.
        player.inventory_data.get_slot(2) = c.held;
        player.inventory_data.active_index = 2;
        // The event names vehicle 10, body index 0, the hook's voxel, the inventory slot and the
        // item. The last flag is true to fasten a rope and false, as in the test on freeing, to
        // take one off.
        w.logic.components().apply_use_rope_hook(w.session, w.events, player_peer, 10, 0, {1, 0, 0}, 2,
                                                 c.held, true);
        const rope_record* rope = w.character->held_rope();
        // This must be an assertion that stops the test, because the joined cases read through
        // `rope` below and a null pointer would crash.
        ASSERT_EQ(rope != nullptr, c.joined) << c.what;
        EXPECT_EQ(hook.is_attached, c.joined) << c.what;
        // Item 0 is an empty slot, so a join has used up the rope item.
        EXPECT_EQ(player.inventory_data.get_slot(2).item, c.joined ? 0 : c.held.item) << c.what;
        EXPECT_EQ(w.requests_of(request_sync_item_slot), c.joined ? 1u : 0u) << c.what;
        if (!c.joined)
            continue;
        // Length 0 spools to the hand's distance.
        EXPECT_EQ(rope->auto_spool, c.expected_length == 0.0f) << c.what;
        // The length of a self-spooling rope depends on where the hand is, so it is compared only
        // when the item fixed it, as with 3 uses giving 4 m.
        if (!rope->auto_spool)
        {
            EXPECT_FLOAT_EQ(rope->rope_length, c.expected_length) << c.what;
        }
        EXPECT_EQ(rope->rope_type,
                  c_scene_ropes::rope_type_from_item(static_cast<std::uint32_t>(c.held.item)))
            << c.what;
        // Applied again: the slot holds no rope any more, so nothing is made or freed.
        w.logic.components().apply_use_rope_hook(w.session, w.events, player_peer, 10, 0, {1, 0, 0}, 2,
                                                 c.held, true);
        // The count alone would miss a rope that was removed and replaced by a new one, so the
        // pointer is compared as well.
        EXPECT_EQ(w.scene.ropes.active.size(), 1u) << c.what;
        EXPECT_EQ(w.character->held_rope(), rope) << c.what;
    }
}

// Ropes can wait in the inactive list with just a vehicle id, a voxel and a peer. The held-item
// tick has to find the one that fits the player and a loaded hook, then link it up.
TEST(ComponentAppliersInTheWorld, TheActiveRopeSlotTakesTheRopeWaitingForItsHand)
{
    component_world w;
    c_scene_vehicle_body& body = w.add_vehicle(10, {0.0, 10.0, 0.0});
    auto& hook = w.add_component<c_scene_vehicle_component_rope_hook>(
        body, e_vehicle_component_type::rope_hook, {1, 0, 0});
    c_object_record& player = w.add_player({1.5, 10.0, 1.0});
    c_character_inventory& inventory = player.inventory_data;
    // Both slots hold the same rope, so the active index is the one thing that tells them apart
    // when the is_active flags are checked.
    inventory.get_slot(2) = rope_item(item_rope, 4);
    inventory.get_slot(3) = rope_item(item_rope, 4);
    inventory.active_index = 3;

    // Waiting ropes: one for another player, one on a vehicle that is not loaded, then the one.
    const auto wait = [&](std::uint32_t vehicle_id, std::uint16_t peer) -> rope_record&
    {
        // The list owns the record through a pointer, so the returned reference stays good while
        // later ropes are added and when the record moves to the active list.
        rope_record& rope = *w.scene.ropes.inactive.push_back(vx_make_owned<rope_record>());
        rope.anchor_a.vehicle_id = vehicle_id;
        rope.anchor_a.voxel_pos = {1, 0, 0};
        rope.character_peer_id = peer;
        rope.rope_length = 4.0f;
        return rope;
    };
    (void)wait(10, 9);
    (void)wait(99, player_peer);
    // Added last, behind the two that do not fit, so a search that simply took the first waiting
    // rope would fail the test.
    rope_record& mine = wait(10, player_peer);

    // One tick does the whole join: the record changes lists, the hand and the rope point at each
    // other, and the anchor's vehicle id and voxel are resolved to the hook component.
    w.logic.handheld().tick_held_items(w.events, player, *w.character);
    ASSERT_EQ(w.character->held_rope(), &mine);
    EXPECT_EQ(mine.held_by, w.character);
    EXPECT_EQ(mine.anchor_a.component, &hook);
    EXPECT_TRUE(hook.is_attached);
    ASSERT_EQ(w.scene.ropes.active.size(), 1u);
    // The same record is expected in the active list, not a copy, since `mine` still refers to it.
    EXPECT_EQ(w.scene.ropes.active.at(0).get(), &mine);
    // Three ropes were waiting and one was taken, so the one for peer 9 and the one on vehicle 99
    // remain.
    EXPECT_EQ(w.scene.ropes.inactive.size(), 2u);
    EXPECT_TRUE(inventory.get_slot(3).is_active);
    EXPECT_FALSE(inventory.get_slot(2).is_active);

    // Another slot made active leaves the rope slot out of use.
    inventory.active_index = 2;
    w.logic.handheld().tick_held_items(w.events, player, *w.character);
    EXPECT_FALSE(inventory.get_slot(3).is_active);
    // The new active rope slot has the rope end in the hand already.
    EXPECT_TRUE(inventory.get_slot(2).is_active);
    // Losing the rope end takes it out of use.
    w.character->let_go_of_rope();
    w.character->set_held_rope(nullptr);
    // Slot 2 is still the active slot, so the flag can drop only because the hand no longer holds
    // a rope end.
    w.logic.handheld().tick_held_items(w.events, player, *w.character);
    EXPECT_FALSE(inventory.get_slot(2).is_active);
}

// Follows one rope through its life in a single world: hook to hand, hand to second hook, back to
// the hand, then gone. Each step starts from the state the previous one left, so the order of the
// calls matters.
TEST(ComponentAppliersInTheWorld, ARopeFreedFromAHookGoesToTheHandOrAway)
{
    component_world w;
    c_scene_vehicle_body& first = w.add_vehicle(10, {0.0, 10.0, 0.0});
    c_scene_vehicle_body& second = w.add_vehicle(11, {3.0, 10.0, 0.0});
    auto& hook_a = w.add_component<c_scene_vehicle_component_rope_hook>(
        first, e_vehicle_component_type::rope_hook, {1, 0, 0});
    auto& hook_b = w.add_component<c_scene_vehicle_component_rope_hook>(
        second, e_vehicle_component_type::rope_hook, {1, 0, 0});
    // The player stands midway between the two vehicles in x, 1.5 from each, so that both hooks
    // can be used from the same place.
    c_object_record& player = w.add_player({1.5, 10.0, 1.0});
    c_character_inventory& inventory = player.inventory_data;

    // From the first hook to the hand, then the hand's end onto the second hook.
    inventory.get_slot(2) = rope_item(item_rope, 4);
    inventory.active_index = 2;
    w.logic.components().apply_use_rope_hook(w.session, w.events, player_peer, 10, 0, {1, 0, 0}, 2,
                                             inventory.get_slot(2), true);
    ASSERT_NE(w.character->held_rope(), nullptr);
    // The first join emptied slot 2, so a second rope item is put in the hand. It is used up too,
    // but the rope already held is extended to the second hook and no new one is made: the active
    // count stays 1.
    inventory.get_slot(3) = rope_item(item_rope, 4);
    inventory.active_index = 3;
    w.logic.components().apply_use_rope_hook(w.session, w.events, player_peer, 11, 0, {1, 0, 0}, 3,
                                             inventory.get_slot(3), true);
    ASSERT_EQ(w.scene.ropes.active.size(), 1u);
    EXPECT_EQ(w.character->held_rope(), nullptr);
    EXPECT_EQ(hook_a.partner, &hook_b);
    EXPECT_EQ(inventory.get_slot(3).item, 0);

    // Freed at the second hook while still fastened to the first: it moves to the hand.
    inventory.active_index = 0;
    w.logic.components().apply_use_rope_hook(w.session, w.events, player_peer, 11, 0, {1, 0, 0}, 4, {},
                                             false);
    ASSERT_EQ(w.scene.ropes.active.size(), 1u);
    const rope_record* held = w.character->held_rope();
    ASSERT_NE(held, nullptr);
    // The end at the first hook stays anchor_a, so only the end taken off the second hook has
    // changed hands.
    EXPECT_EQ(held->anchor_a.component, &hook_a);
    EXPECT_FALSE(hook_b.is_attached);
    EXPECT_EQ(inventory.get_slot(4).item, item_rope);

    // A slot that is not free keeps its item and the rope stays.
    inventory.get_slot(5) = c_inventory_slot::construct_item(6);
    w.logic.components().apply_use_rope_hook(w.session, w.events, player_peer, 10, 0, {1, 0, 0}, 5, {},
                                             false);
    EXPECT_EQ(w.scene.ropes.active.size(), 1u);
    EXPECT_EQ(inventory.get_slot(5).item, 6);

    // Freed at the first hook with its other end in the hand: it is removed.
    w.logic.components().apply_use_rope_hook(w.session, w.events, player_peer, 10, 0, {1, 0, 0}, 6, {},
                                             false);
    EXPECT_EQ(w.scene.ropes.active.size(), 0u);
    EXPECT_EQ(w.character->held_rope(), nullptr);
    EXPECT_FALSE(hook_a.is_attached);
    EXPECT_EQ(inventory.get_slot(6).item, item_rope);

    // Applied again, nothing is on the hook: the slot is not filled twice.
    inventory.get_slot(6) = {};
    w.logic.components().apply_use_rope_hook(w.session, w.events, player_peer, 10, 0, {1, 0, 0}, 6, {},
                                             false);
    EXPECT_EQ(inventory.get_slot(6).item, 0);
    // A body index equal to the count, or a slot past the inventory, changes nothing.
    inventory.get_slot(7) = rope_item(item_rope, 3);
    inventory.active_index = 7;
    w.logic.components().apply_use_rope_hook(w.session, w.events, player_peer, 10, 1, {1, 0, 0}, 7, {}, true);
    w.logic.components().apply_use_rope_hook(w.session, w.events, player_peer, 10, 0, {1, 0, 0}, 11, {},
                                             true);
    EXPECT_EQ(w.scene.ropes.active.size(), 0u);
    EXPECT_EQ(inventory.get_slot(7).item, item_rope);
}

// Checks payment and filling as two separate results. The charge follows the cost in the event,
// even when the fill is cut short or finds no target, and an amount that is not finite stops both.
TEST(ComponentAppliersInTheWorld, FuelBoughtFillsTheCompartmentAndChargesOnce)
{
    constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
    struct fuel_case
    {
        const char* what;
        std::uint32_t body;
        std::uint32_t container;
        float amount;
        std::int32_t cost;
        std::uint32_t fluid;
        bool infinite_money;
        std::int32_t balance;
        std::int32_t expected_balance;
        float expected_total;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Examples: 500 bought into 100 of room stores 100 and still costs the full 50, so 1000
    // becomes 950. A sale of 5 from an empty tank leaves 0, not -5, and its cost of -1 raises the
    // balance to 1001. With a balance 10 above the lowest integer, a cost of 100 stops at the
    // limit and does not wrap round.
    const fuel_case cases[] = {
        {"bought", 0, 0, 30.0f, 50, 1, false, 1000, 950, 30.0f},
        {"beyond the room", 0, 0, 500.0f, 50, 1, false, 1000, 950, 100.0f},
        {"infinite money fills and leaves the balance", 0, 0, 30.0f, 50, 1, true, 1000, 1000, 30.0f},
        {"sold back", 0, 0, -5.0f, -1, 1, false, 1000, 1001, 0.0f},
        {"container past the list", 0, 1, 30.0f, 50, 1, false, 1000, 950, 0.0f},
        {"body index equal to the count", 1, 0, 30.0f, 50, 1, false, 1000, 950, 0.0f},
        {"fluid slot 10", 0, 0, 30.0f, 50, 10, false, 1000, 950, 0.0f},
        {"amount not finite", 0, 0, nan, 50, 1, false, 1000, 1000, 0.0f},
        {"the balance stops at its lowest", 0, 0, 1.0f, 100, 1, false, int_min + 10, int_min, 1.0f},
        {"the balance stops at its highest", 0, 0, 1.0f, -100, 1, false, int_max - 10, int_max, 1.0f},
    };
    for (const fuel_case& c : cases)
    {
        component_world w;
        c_scene_vehicle_body& body = w.add_vehicle(10, {0.0, 10.0, 0.0});
        // The body's one fluid tank: 64 voxels, 100 units of room. A compartment is no tank.
        c_vehicle_compartment& hold = body.compartments.add_compartment();
        hold.volume = 100.0f;
        auto& tank = w.add_component<c_scene_vehicle_component_water>(body, e_vehicle_component_type::water,
                                                                      vx_vec3i{1, 0, 0});
        // The tank's definition is the newest in the rig's list, so these lines must follow
        // add_component directly; another component added in between would be changed in its
        // place.
        w.definitions.back()->water_component_type = 8;
        while (w.definitions.back()->voxels.size() < 64)
            w.definitions.back()->voxels.emplace_back();
        // The settings outlive the world of a case, so every case sets this flag itself. Otherwise
        // the true of the third case would carry over and the later charges would not be taken.
        game_settings_get().infinite_money = c.infinite_money;
        w.scene.game_data.currency = c.balance;
        w.logic.components().apply_purchase_fuel_from_vehicle(10, c.body, c.container, c.amount, c.cost,
                                                              c.fluid);
        EXPECT_EQ(w.scene.game_data.currency.load(), c.expected_balance) << c.what;
        EXPECT_FLOAT_EQ(tank.contained_volume.vol_total, c.expected_total) << c.what;
        // The total and the amount of fluid 1 must agree, which shows that the fuel went in as the
        // fluid named by the event. For fluid slot 10 both stay at 0.
        EXPECT_FLOAT_EQ(tank.contained_volume.volumes[1], c.expected_total) << c.what;
        EXPECT_EQ(hold.contents.vol_total, 0.0f) << c.what;
    }
}

TEST(ComponentAppliersInTheWorld, RepairLowersTheComponentsDamage)
{
    component_world w;
    c_scene_vehicle_body& body = w.add_vehicle(10, {0.0, 10.0, 0.0});
    // Every vehicle of the rig is expected to have a component at its origin voxel; the pointer is
    // dereferenced without a check.
    c_scene_vehicle_component_base& block = *body.get_component_at_voxel({0, 0, 0});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct repair_case
    {
        const char* what;
        std::uint32_t body;
        vx_vec3i voxel;
        vx_vec3d position;
        std::uint32_t amount;
        std::uint32_t expected_damage;
    };
    // Damage starts at 30, so a repair of 10 leaves 20. The last amount is the largest 32-bit
    // value: plain unsigned subtraction from 30 would wrap to 31, so the result has to be held at
    // 0.
    const repair_case cases[] = {
        {"lowered", 0, {0, 0, 0}, {0.0, 10.0, 0.0}, 10, 20},
        {"body index equal to the count", 1, {0, 0, 0}, {0.0, 10.0, 0.0}, 10, 30},
        {"no component at the voxel", 0, {4, 0, 0}, {0.0, 10.0, 0.0}, 10, 30},
        {"position not finite", 0, {0, 0, 0}, {nan, 10.0, 0.0}, 10, 30},
        {"down to intact at most", 0, {0, 0, 0}, {0.0, 10.0, 0.0}, 0xFFFFFFFFu, 0},
    };
    // The cases share one world, so the damage is set back to 30 before each of them; without
    // that, the refused repairs would start from the 20 left by the first case.
    for (const repair_case& c : cases)
    {
        (void)block.set_damage(30);
        w.logic.components().apply_repair_vehicle(player_peer, 10, c.body, c.voxel, c.position, c.amount);
        EXPECT_EQ(block.damage, c.expected_damage) << c.what;
    }
}

TEST(ComponentAppliersInTheWorld, ManualDoorsWakeTheirBodyThroughTheCommandQueue)
{
    component_world w;
    c_scene_vehicle_body& body = w.add_vehicle(10, {0.0, 10.0, 0.0});
    auto& door = w.add_component<c_scene_vehicle_component_door_manual>(
        body, e_vehicle_component_type::door_manual, {1, 0, 0});
    auto& sliding = w.add_component<c_scene_vehicle_component_door_manual_sliding>(
        body, e_vehicle_component_type::door_manual_sliding, {2, 0, 0});
    // Taken after the setup, because adding the vehicle and doors may have queued commands of its
    // own. The checks below then count just what the door events add.
    const std::uint32_t queued = w.scene.physics.events().size();
    // The last flag tells which kind of door is meant, false for the hinged one and true for the
    // sliding one; the flag before it is the wanted open state.
    w.logic.components().apply_set_manual_door(10, 0, {1, 0, 0}, true, false);
    w.logic.components().apply_set_manual_door(10, 0, {2, 0, 0}, true, true);
    EXPECT_TRUE(door.is_open);
    EXPECT_TRUE(sliding.is_open);
    // Both doors sit on the same body, yet each event queues its own wake-up, so the queue grows
    // by 2.
    EXPECT_EQ(w.scene.physics.events().size(), queued + 2);
    // A flag that does not match the door wakes nothing.
    w.logic.components().apply_set_manual_door(10, 0, {1, 0, 0}, false, true);
    EXPECT_EQ(w.scene.physics.events().size(), queued + 2);
    // The mismatched event asked for the door to close, so a door that is still open shows that
    // the event was dropped whole and not just its wake-up.
    EXPECT_TRUE(door.is_open);
    // The queued wake-ups run with the commands before the next step.
    w.scene.physics.execute_events();
    EXPECT_EQ(w.scene.physics.events().size(), 0u);
}

} // namespace
