// Server events applied to vehicle components: the component is found by its place and kind,
// levels and doors are assigned (a second application changes nothing), and the vehicle
// inventory exchange moves an item between a character slot and the component.

#include "game/logic/tests/character_applier_rig.h"

#include "net/messages/client_to_server_requests.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Type numbers as request_types() lists them. A moved item shows in most of these tests as a
// request for the equipment sound, and a change of the active slot as a request of its own.
constexpr std::uint32_t request_set_active_slot = 77;
constexpr std::uint32_t request_equipment_sound = 79;

// Puts a tank and a battery on body 0 of the rig's vehicle, each on its own voxel, since the
// appliers find a component by vehicle, body, voxel and kind. Tests add other parts with
// rig.place(), on voxels that no other part of the same test uses.
class ComponentAppliers : public ::testing::Test
{
protected:
    ComponentAppliers()
    {
        // The rig owns each definition through a unique_ptr, so this reference and the pointer
        // handed to the tank stay good when later parts make the list grow.
        c_component_definition& tank_definition =
            *rig.definitions.emplace_back(std::make_unique<c_component_definition>());
        tank_definition.water_component_type = static_cast<std::int32_t>(e_water_component_type::tank);
        // 64 voxels: 100 units.
        for (std::int32_t i = 0; i < 64; ++i)
            tank_definition.voxels.push_back(c_definition_voxel{}).position = {i % 4, i / 4 % 4, i / 16};
        // The 64 voxels pushed above fill a 4 x 4 x 4 block without repeats: i = 37 lands on (1,
        // 1, 2). Their number gives the capacity of 100 at which the level cases are cut off.
        tank.set_definition(&tank_definition);
        rig.world.components.push_back({applier_rig::vehicle, 0, tank_voxel, &tank});

        c_component_definition& battery_definition =
            *rig.definitions.emplace_back(std::make_unique<c_component_definition>());
        battery_definition.electric_type = static_cast<std::int32_t>(e_electric_kind::battery);
        // The charge does not scale with this capacity: an event level of 0.5 is kept as 0.5, and
        // a negative one becomes 0.
        battery_definition.electric_charge_capacity = 100.0f;
        battery.set_definition(&battery_definition);
        rig.world.components.push_back({applier_rig::vehicle, 0, battery_voxel, &battery});
    }

    static constexpr vx_vec3i tank_voxel{1, 0, 0};
    static constexpr vx_vec3i battery_voxel{2, 0, 0};
    static constexpr vx_vec3i door_voxel{3, 0, 0};
    static constexpr vx_vec3i sliding_voxel{4, 0, 0};
    static constexpr vx_vec3i inventory_voxel{5, 0, 0};
    // Declared ahead of the tank and the battery and so destroyed after them: the definitions they
    // were given pointers to are owned by the rig.
    applier_rig rig;
    c_scene_vehicle_component_water tank;
    c_scene_vehicle_component_electric battery;
};

TEST_F(ComponentAppliers, LevelsAndDoorsAreAssignedAtTheirPlaceOnly)
{
    auto& door = rig.place<c_scene_vehicle_component_door_manual>(door_voxel);
    auto& sliding = rig.place<c_scene_vehicle_component_door_manual_sliding>(sliding_voxel);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct level_case
    {
        const char* what;
        std::uint32_t vehicle;
        std::uint32_t body;
        float tank_level;
        std::uint32_t fluid;
        float battery_level;
        float expected_tank;
        float expected_battery;
    };
    // The rows share one tank and one battery, and each starts from what the one before left. The
    // third leaves 40 and 0.75, and the refused events after it expect just those values, so a new
    // row or another order changes what later rows must expect. With fluid 10 only the tank event
    // is refused.
    const level_case cases[] = {
        {"above capacity", applier_rig::vehicle, 0, 250.0f, 8, 0.5f, 100.0f, 0.5f},
        {"negative", applier_rig::vehicle, 0, -3.0f, 8, -1.0f, 0.0f, 0.0f},
        {"within", applier_rig::vehicle, 0, 40.0f, 1, 0.75f, 40.0f, 0.75f},
        {"fluid index 10", applier_rig::vehicle, 0, 10.0f, 10, 0.75f, 40.0f, 0.75f},
        {"not finite", applier_rig::vehicle, 0, nan, 1, nan, 40.0f, 0.75f},
        {"body index past the bodies", applier_rig::vehicle, 1, 5.0f, 1, 0.1f, 40.0f, 0.75f},
        {"other vehicle", applier_rig::vehicle + 1, 0, 5.0f, 1, 0.1f, 40.0f, 0.75f},
    };
    for (const level_case& c : cases)
    {
        // Each event is applied twice to show that it assigns: adding would turn 40 into 80 on the
        // second pass.
        for (int application = 0; application < 2; ++application)
        {
            rig.logic.components().apply_set_vehicle_tank_level(c.vehicle, c.body, tank_voxel, c.tank_level,
                                                                c.fluid);
            rig.logic.components().apply_set_vehicle_battery_level(c.vehicle, c.body, battery_voxel,
                                                                   c.battery_level);
            EXPECT_FLOAT_EQ(tank.contained_volume.vol_total, c.expected_tank) << c.what;
            EXPECT_FLOAT_EQ(battery.electric_a.p_charge, c.expected_battery) << c.what;
        }
    }
    // Only the fluid named holds anything.
    EXPECT_FLOAT_EQ(tank.contained_volume.volumes[1], 40.0f);
    EXPECT_EQ(tank.contained_volume.volumes[8], 0.0f);
    // A battery event on the tank's place, or a tank event on the battery's, changes nothing.
    rig.logic.components().apply_set_vehicle_battery_level(applier_rig::vehicle, 0, tank_voxel, 0.1f);
    rig.logic.components().apply_set_vehicle_tank_level(applier_rig::vehicle, 0, battery_voxel, 1.0f, 1);
    EXPECT_FLOAT_EQ(tank.contained_volume.vol_total, 40.0f);
    EXPECT_FLOAT_EQ(battery.electric_a.p_charge, 0.75f);

    for (int application = 0; application < 2; ++application)
    {
        rig.logic.components().apply_set_manual_door(applier_rig::vehicle, 0, door_voxel, true, false);
        rig.logic.components().apply_set_manual_door(applier_rig::vehicle, 0, sliding_voxel, true, true);
        EXPECT_TRUE(door.is_open);
        EXPECT_TRUE(sliding.is_open);
    }
    // The sliding flag must match the door's kind.
    rig.logic.components().apply_set_manual_door(applier_rig::vehicle, 0, door_voxel, false, true);
    rig.logic.components().apply_set_manual_door(applier_rig::vehicle, 0, sliding_voxel, false, false);
    EXPECT_TRUE(door.is_open);
    EXPECT_TRUE(sliding.is_open);
    // The same request with the matching flag does close the door, so it was the flag that stopped
    // the one above.
    rig.logic.components().apply_set_manual_door(applier_rig::vehicle, 0, door_voxel, false, false);
    EXPECT_FALSE(door.is_open);
}

TEST_F(ComponentAppliers, VehicleInventoryExchangesWithTheCharacterSlot)
{
    constexpr std::int32_t first_aid = 11; // stacks up to 4
    constexpr std::int32_t binoculars = 6;
    struct exchange_case
    {
        const char* what;
        // held is what the vehicle component contains and own what the character's slot contains;
        // the expected pairs follow the same naming. For first aid, uses is the size of the stack.
        c_inventory_slot held;
        c_inventory_slot own;
        std::int32_t expected_held_item;
        std::int32_t expected_held_uses;
        std::int32_t expected_own_item;
        std::int32_t expected_own_uses;
        bool moved;
    };
    auto slot = [](std::int32_t item, std::int32_t uses)
    {
        c_inventory_slot s = c_inventory_slot::construct_item(item);
        s.uses = uses;
        return s;
    };
    // Only an empty component takes the slot's content; otherwise the item goes to the character
    // if the slot is empty or holds the same kind. With a limit of 4, a slot of 2 and a component
    // of 3 give 4 in the slot and 1 left behind, while 2 and 1 fit whole and empty the component.
    const exchange_case cases[] = {
        {"into an empty slot", slot(binoculars, 0), {}, 0, 0, binoculars, 0, true},
        {"stack stops at its limit", slot(first_aid, 3), slot(first_aid, 2), first_aid, 1, first_aid, 4,
         true},
        {"stack empties the component", slot(first_aid, 1), slot(first_aid, 2), 0, 0, first_aid, 3, true},
        {"full stack moves nothing", slot(first_aid, 2), slot(first_aid, 4), first_aid, 2, first_aid, 4,
         false},
        {"different items move nothing", slot(binoculars, 0), slot(first_aid, 1), binoculars, 0, first_aid, 1,
         false},
        {"empty component takes the slot", {}, slot(first_aid, 2), first_aid, 2, 0, 0, true},
    };
    for (const exchange_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh rig for each row, because the request list is read as a whole at the end and a
        // sound from an earlier row would be taken for a move in this one.
        applier_rig local_rig;
        c_scene_object_character& player = local_rig.add_character(0, 4, true);
        auto& inventory = local_rig.place<c_scene_vehicle_component_inventory>(inventory_voxel);
        inventory.item = c.held;
        c_object_record& record = local_rig.record_of(player);
        record.inventory_data.get_slot(3) = c.own;
        local_rig.logic.components().apply_use_vehicle_inventory(
            local_rig.session, local_rig.events, 4, applier_rig::vehicle, 0, inventory_voxel, 3, c.own);
        EXPECT_EQ(inventory.item.item, c.expected_held_item) << c.what;
        EXPECT_EQ(inventory.item.uses, c.expected_held_uses) << c.what;
        EXPECT_EQ(record.inventory_data.get_slot(3).item, c.expected_own_item) << c.what;
        EXPECT_EQ(record.inventory_data.get_slot(3).uses, c.expected_own_uses) << c.what;
        const std::vector<std::uint32_t> types = local_rig.request_types();
        const bool sound = std::find(types.begin(), types.end(), request_equipment_sound) != types.end();
        EXPECT_EQ(sound, c.moved) << c.what;
    }
}

TEST_F(ComponentAppliers, AClaimedItemTheCharacterDoesNotHoldNeverEntersTheLocker)
{
    c_scene_object_character& player = rig.add_character(0, 4, true);
    auto& inventory = rig.place<c_scene_vehicle_component_inventory>(inventory_voxel);
    c_object_record& record = rig.record_of(player);
    // The slot is empty; then it holds one item while the request claims a full stack of another.
    for (const std::int32_t own_item : {0, 6})
    {
        record.inventory_data.get_slot(3) =
            own_item == 0 ? c_inventory_slot{} : c_inventory_slot::construct_item(own_item);
        c_inventory_slot claimed = c_inventory_slot::construct_item(9);
        claimed.uses = 4;
        rig.logic.components().apply_use_vehicle_inventory(rig.session, rig.events, 4, applier_rig::vehicle,
                                                           0, inventory_voxel, 3, claimed);
        EXPECT_EQ(inventory.item.item, 0) << own_item;
        EXPECT_EQ(record.inventory_data.get_slot(3).item, own_item);
    }
    // What the character holds moves as the server has it, whatever uses the request says.
    c_inventory_slot held = c_inventory_slot::construct_item(9);
    held.uses = 1;
    record.inventory_data.get_slot(3) = held;
    c_inventory_slot claimed = held;
    // The component must take the record's stack of 1. Were the claimed 4 stored, three items
    // would come out of nothing.
    claimed.uses = 4;
    rig.logic.components().apply_use_vehicle_inventory(rig.session, rig.events, 4, applier_rig::vehicle, 0,
                                                       inventory_voxel, 3, claimed);
    EXPECT_EQ(inventory.item.item, 9);
    EXPECT_EQ(inventory.item.uses, 1);
    EXPECT_EQ(record.inventory_data.get_slot(3).item, 0);
}

TEST_F(ComponentAppliers, AnItemTakenIntoAnEmptySlotBecomesTheLocalPlayersActiveOne)
{
    c_scene_object_character& player = rig.add_character(0, 4, true);
    auto& inventory = rig.place<c_scene_vehicle_component_inventory>(inventory_voxel);
    inventory.item = c_inventory_slot::construct_item(6);
    // Slot 5 is empty and the player is the local one. Both matter here: the client test shows
    // another player's active slot staying at 0 after the same kind of exchange.
    rig.logic.components().apply_use_vehicle_inventory(rig.session, rig.events, 4, applier_rig::vehicle, 0,
                                                       inventory_voxel, 5, {});
    EXPECT_EQ(rig.record_of(player).inventory_data.active_index, 5u);
    const std::vector<std::uint32_t> types = rig.request_types();
    EXPECT_NE(std::find(types.begin(), types.end(), request_set_active_slot), types.end());
}

TEST_F(ComponentAppliers, AnotherPlayersExchangeOnAClientAsksForNoSound)
{
    // Both role flags are false, which makes this rig a client. Peer 1 is its own player, peer 2
    // somebody else's.
    applier_rig client_rig(logic_role{false, false});
    client_rig.add_character(0, 1, true);
    c_scene_object_character& other = client_rig.add_character(0, 2, false);
    auto& inventory = client_rig.place<c_scene_vehicle_component_inventory>(inventory_voxel);
    inventory.item = c_inventory_slot::construct_item(6);
    client_rig.logic.components().apply_use_vehicle_inventory(
        client_rig.session, client_rig.events, 2, applier_rig::vehicle, 0, inventory_voxel, 2, {});
    // The exchange itself is carried out on the client too. What stays out is anything on the
    // other player's behalf: no change of the active slot and no request.
    EXPECT_EQ(client_rig.record_of(other).inventory_data.get_slot(2).item, 6);
    EXPECT_EQ(client_rig.record_of(other).inventory_data.active_index, 0u);
    EXPECT_TRUE(client_rig.request_types().empty());
    // A slot index past the inventory changes nothing.
    inventory.item = c_inventory_slot::construct_item(6);
    // Index 11 names no slot. The item must not leave the component when there is no place for it
    // to go.
    client_rig.logic.components().apply_use_vehicle_inventory(
        client_rig.session, client_rig.events, 2, applier_rig::vehicle, 0, inventory_voxel, 11, {});
    EXPECT_EQ(inventory.item.item, 6);
}

TEST_F(ComponentAppliers, GunCountsStopAtTheWeaponsCapacity)
{
    using store_counts = std::array<std::uint32_t, 5>;
    struct gun_case
    {
        const char* what;
        e_weapon_type kind;
        // Selects the share of the capacity of 100 that a store may use: 7 the whole 100, 8 half
        // of it (50), 9 a fifth (20).
        std::int32_t property_ammo_type;
        // For a store, the index of its counter, 0 to 4. 5 is the unloaded state and 9 is out of
        // range; neither names a counter, so the count is dropped.
        std::int32_t ammo_damage;
        std::int32_t count;
        std::uint32_t expected_loaded;
        store_counts expected_store;
    };
    // The weapon type decides what the one event means. Guns and feed pieces hold one round, so 30
    // becomes 1; a launcher holds up to its capacity, so 500 becomes 100; a store fills one
    // counter and leaves ammo_loaded at 0; a barrel piece ignores the count. A negative count
    // becomes 0.
    const gun_case cases[] = {
        {"a gun holds one round", e_weapon_type::gun, 7, 0, 30, 1, {}},
        {"a gun emptied", e_weapon_type::gun, 7, 0, 0, 0, {}},
        {"a feed piece holds one round", e_weapon_type::ammo_feed, 7, 0, 5, 1, {}},
        {"a launcher within its magazine", e_weapon_type::launcher, 7, 0, 30, 30, {}},
        {"a launcher above its magazine", e_weapon_type::launcher, 7, 0, 500, 100, {}},
        {"negative", e_weapon_type::launcher, 7, 0, -5, 0, {}},
        {"a store's counter of its damage type", e_weapon_type::ammo_store, 7, 1, 70, 0, {0, 70, 0, 0, 0}},
        {"a store within its capacity", e_weapon_type::ammo_store, 7, 4, 500, 0, {0, 0, 0, 0, 100}},
        {"a rotary store holds half", e_weapon_type::ammo_store, 8, 0, 500, 0, {50, 0, 0, 0, 0}},
        {"a heavy store holds a fifth", e_weapon_type::ammo_store, 9, 0, 500, 0, {20, 0, 0, 0, 0}},
        {"a damage type from data names no counter", e_weapon_type::ammo_store, 7, 9, 70, 0, {}},
        {"unloaded names no counter", e_weapon_type::ammo_store, 7, 5, 70, 0, {}},
        {"a barrel piece is unchanged", e_weapon_type::barrel_extension, 7, 0, 70, 0, {}},
    };
    for (const gun_case& c : cases)
    {
        applier_rig gun_rig;
        auto& gun = gun_rig.place<c_scene_vehicle_component_weapon>({6, 0, 0});
        // place() puts the new part's definition at the end of the list, so back() is this
        // weapon's as long as nothing else is placed in between.
        gun_rig.definitions.back()->weapon_type = static_cast<std::int32_t>(c.kind);
        gun_rig.definitions.back()->weapon_class = 1;
        gun_rig.definitions.back()->weapon_ammo_capacity = 100;
        gun.property_ammo_type = c.property_ammo_type;
        gun.ammo_damage = c.ammo_damage;
        for (int application = 0; application < 2; ++application)
        {
            gun_rig.logic.components().apply_set_vehicle_gun(applier_rig::vehicle, 0, {6, 0, 0}, c.count);
            EXPECT_EQ(gun.ammo_loaded, c.expected_loaded) << c.what;
            EXPECT_EQ(gun.ammo_storage, c.expected_store) << c.what;
        }
    }
}

// A store whose record says damage type 9 reads "unloaded": event 29 then changes no counter.
TEST_F(ComponentAppliers, AStoreReadWithAnUnknownDamageTypeTakesNoCount)
{
    auto& store = rig.place<c_scene_vehicle_component_weapon>({6, 0, 0});
    rig.definitions.back()->weapon_type = static_cast<std::int32_t>(e_weapon_type::ammo_store);
    rig.definitions.back()->weapon_class = 0;
    // The count of 150 below lies within this capacity of 200, so if the total stays at 0 the
    // damage type is the reason and not the count.
    rig.definitions.back()->weapon_ammo_capacity = 200;
    vx_archive archive(e_archive_mode::xml, false);
    const std::string text = R"(<c property_ammo_damage="9" ammo_damage="9"/>)";
    vx_array<std::uint8_t> bytes;
    // The buffer needs its full length before memcpy writes into it. The text's closing zero is
    // not copied: the archive gets the characters alone.
    bytes.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(bytes.data(), text.data(), text.size());
    ASSERT_TRUE(archive.load_input(bytes));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { store.serialise(5, archive, element); });
    // Both fields must read 5 after loading and this reset: 9 must not survive in the saved
    // property or in the running value, since the latter picks the store's counter.
    store.reset_runtime();
    EXPECT_EQ(store.property_ammo_damage, 5);
    EXPECT_EQ(store.ammo_damage, 5);
    rig.logic.components().apply_set_vehicle_gun(applier_rig::vehicle, 0, {6, 0, 0}, 150);
    EXPECT_EQ(store.store_total(), 0u);
}

TEST_F(ComponentAppliers, HopperLevelsAreAssignedWithinTheStore)
{
    auto& firebox = rig.place<c_scene_vehicle_component_steam>({7, 0, 0});
    // A local object that the firebox reaches through ore_island. The applier writes through that
    // pointer, so the outcome is read here and not from the firebox.
    c_vehicle_ore_island store;
    store.capacity = 10;
    struct hopper_case
    {
        const char* what;
        std::int32_t count;
        std::uint32_t type;
        std::int32_t expected;
    };
    const hopper_case cases[] = {
        {"within", 5, 2, 5},
        {"above the capacity", 50, 2, 10},
        {"negative", -3, 2, 0},
        {"an ore type past uranium ingots", 7, 12, 0},
    };
    for (const hopper_case& c : cases)
    {
        store.amounts = {};
        firebox.ore_island = &store;
        for (int application = 0; application < 2; ++application)
        {
            rig.logic.components().apply_set_vehicle_hopper_level(applier_rig::vehicle, 0, {7, 0, 0}, c.count,
                                                                  c.type);
            // The sum over all types shows that no other amount was written; for type 12, which
            // has no entry of its own, it is the only check possible.
            std::int64_t sum = 0;
            for (const std::int32_t amount : store.amounts)
                sum += amount;
            EXPECT_EQ(sum, c.expected) << c.what;
            // amounts has 12 entries, 0 to 11, so the row with type 12 must not index it.
            if (c.type < store.amounts.size())
            {
                EXPECT_EQ(store.amounts[c.type], c.expected) << c.what;
            }
        }
    }
    // A store of dispensers, smelters and drills has capacity 0 and stays empty.
    store.capacity = 0;
    rig.logic.components().apply_set_vehicle_hopper_level(applier_rig::vehicle, 0, {7, 0, 0}, 4, 1);
    EXPECT_EQ(store.amounts[1], 0);
    // A part without a store takes nothing.
    firebox.ore_island = nullptr;
    // Raised again so that a capacity of 0 cannot be what keeps the amount at 0: this time it is
    // the cleared pointer.
    store.capacity = 10;
    rig.logic.components().apply_set_vehicle_hopper_level(applier_rig::vehicle, 0, {7, 0, 0}, 4, 1);
    EXPECT_EQ(store.amounts[1], 0);
}

TEST_F(ComponentAppliers, OrePiecesMoveBetweenTheHeldSlotAndTheStore)
{
    constexpr std::int32_t ore = 28;
    constexpr std::int32_t binoculars = 6;
    // For ore the uses field names the type and is no stack size: piece(3) is one piece of type 3.
    auto piece = [](std::int32_t type)
    {
        c_inventory_slot s = c_inventory_slot::construct_item(ore);
        s.uses = type;
        return s;
    };
    struct ore_case
    {
        const char* what;
        // Goes into the part's steam_component_type. In these rows kinds 4, 5 and 7 exchange
        // pieces by hand, while 6 and 0 refuse.
        std::int32_t kind;
        bool is_take;
        c_inventory_slot held;
        std::uint32_t capacity;
        // Shorter lists leave the other entries at 0, so {1} is one piece of type 0 and nothing
        // else.
        std::array<std::int32_t, 12> amounts;
        std::int32_t expected_item;
        std::int32_t expected_uses;
        std::array<std::int32_t, 12> expected_amounts;
    };
    // Taking picks the smallest amount that is neither 0 nor 99999 and above. In {3, 3, 0, 2, 0,
    // 2} types 3 and 5 tie at 2, the lower one wins, and type 3 drops to 1. In {99999, 0, 7} only
    // type 2 is left to choose. A refused exchange leaves the hand and the store as they were.
    const ore_case cases[] = {
        {"put into room", 4, false, piece(3), 4, {0, 0, 0, 1}, 0, 0, {0, 0, 0, 2}},
        {"put into a full store", 5, false, piece(3), 4, {0, 0, 0, 4}, ore, 3, {0, 0, 0, 4}},
        {"put of an ore type past 11", 7, false, piece(12), 4, {1}, ore, 12, {1}},
        {"put of a negative ore type", 7, false, piece(-1), 4, {1}, ore, -1, {1}},
        {"put of another item",
         4,
         false,
         c_inventory_slot::construct_item(binoculars),
         4,
         {1},
         binoculars,
         0,
         {1}},
        {"take the smallest amount, the lower type on a tie",
         5,
         true,
         {},
         20,
         {3, 3, 0, 2, 0, 2},
         ore,
         3,
         {3, 3, 0, 1, 0, 2}},
        {"take skips amounts of 99999 and more", 5, true, {}, 200000, {99999, 0, 7}, ore, 2, {99999, 0, 6}},
        {"take into a hand holding another item",
         4,
         true,
         c_inventory_slot::construct_item(binoculars),
         4,
         {2},
         binoculars,
         0,
         {2}},
        {"take from an empty store with an empty hand", 7, true, {}, 4, {}, 0, 0, {}},
        {"a dispenser takes nothing by hand", 6, true, {}, 4, {2}, 0, 0, {2}},
        {"a boiler takes nothing by hand", 0, false, piece(0), 4, {}, ore, 0, {}},
    };
    for (const ore_case& c : cases)
    {
        applier_rig local_rig;
        c_scene_object_character& player = local_rig.add_character(0, 4, true);
        c_object_record& record = local_rig.record_of(player);
        record.inventory_data.get_slot(2) = c.held;
        auto& part = local_rig.place<c_scene_vehicle_component_steam>({7, 0, 0});
        local_rig.definitions.back()->steam_component_type = c.kind;
        c_vehicle_ore_island store;
        store.capacity = c.capacity;
        store.amounts = c.amounts;
        part.ore_island = &store;
        // The event's copy names a uranium ingot; only the slot the server holds counts.
        local_rig.logic.components().apply_load_coal(local_rig.session, local_rig.events, 4,
                                                     applier_rig::vehicle, 0, {7, 0, 0}, 2, piece(11),
                                                     c.is_take);
        const c_inventory_slot& stored = record.inventory_data.get_slot(2);
        EXPECT_EQ(stored.item, c.expected_item) << c.what;
        if (c.expected_item != 0)
        {
            EXPECT_EQ(stored.uses, c.expected_uses) << c.what;
        }
        EXPECT_EQ(store.amounts, c.expected_amounts) << c.what;
        const std::vector<std::uint32_t> types = local_rig.request_types();
        // Refused exchanges ask for the sound too. With the vehicle inventory the sound tells that
        // something moved; here its count says nothing about that, so the hand and the amounts are
        // compared instead.
        EXPECT_EQ(std::count(types.begin(), types.end(), request_equipment_sound), 1)
            << c.what << ": the hand is sent again in every case";
    }
}

TEST_F(ComponentAppliers, AmmunitionBeltsMoveRoundsOfTheSlotTheCharacterHolds)
{
    c_scene_object_character& player = rig.add_character(0, 4, true);
    c_object_record& record = rig.record_of(player);
    auto& link = rig.place<c_scene_vehicle_component_weapon>({6, 0, 0});
    rig.definitions.back()->weapon_type = static_cast<std::int32_t>(e_weapon_type::ammo_feed);
    rig.definitions.back()->weapon_class = 0;
    auto& machine_gun = rig.place<c_scene_vehicle_component_weapon>({7, 0, 0});
    rig.definitions.back()->weapon_type = static_cast<std::int32_t>(e_weapon_type::gun);
    rig.definitions.back()->weapon_class = 0;
    c_inventory_slot belt = c_inventory_slot::construct_item(42);
    belt.uses = 30;
    record.set_inventory_slot(2, belt);
    // The event's copy of the item claims rounds the character does not hold.
    c_inventory_slot forged = c_inventory_slot::construct_item(43);
    forged.uses = 50;
    struct belt_case
    {
        const char* what;
        std::uint16_t peer;
        vx_vec3i voxel;
        std::uint32_t slot;
        bool unload;
        std::int32_t slot_item;
        std::int32_t slot_uses;
        std::uint32_t link_rounds;
    };
    // The rows run on one rig, in order. The load takes one round of 30, leaving 29 in the belt
    // and 1 in the link; three refused rows repeat these numbers. The unload puts that round into
    // slot 3 as item 42, the kind that was loaded, although the event names 43. The link is then
    // already empty for the last row.
    const belt_case cases[] = {
        {"a forged item from an empty slot loads nothing", 4, {6, 0, 0}, 4, false, 0, 0, 0},
        {"load from the held belt", 4, {6, 0, 0}, 2, false, 42, 29, 1},
        {"a weapon taking no interaction", 4, {7, 0, 0}, 2, false, 42, 29, 1},
        {"no weapon there", 4, {5, 5, 5}, 2, false, 42, 29, 1},
        {"no such peer", 9, {6, 0, 0}, 2, false, 42, 29, 1},
        {"unload into an empty slot", 4, {6, 0, 0}, 3, true, 42, 1, 0},
        {"slot past the inventory", 4, {6, 0, 0}, 11, true, 0, 0, 0},
    };
    for (const belt_case& c : cases)
    {
        rig.logic.components().apply_reload_ammo_belt(rig.session, rig.events, c.peer, applier_rig::vehicle,
                                                      0, c.voxel, c.slot, forged, c.unload);
        // Index 11 has no slot to compare, so that row checks the link alone and its slot values
        // are not read.
        if (c.slot < c_character_inventory::slot_count)
        {
            EXPECT_EQ(record.inventory_data.get_slot(c.slot).item, c.slot_item) << c.what;
            EXPECT_EQ(record.inventory_data.get_slot(c.slot).uses, c.slot_uses) << c.what;
        }
        EXPECT_EQ(link.ammo_loaded, c.link_rounds) << c.what;
    }
    EXPECT_EQ(machine_gun.ammo_loaded, 0u);
    const std::vector<std::uint32_t> types = rig.request_types();
    // The two moves are the load from slot 2 and the unload into slot 3; the five other rows must
    // ask for no sound.
    EXPECT_EQ(std::count(types.begin(), types.end(), request_equipment_sound), 2) << "one sound a move";
}

// Adds a rod with joint data and an oil rig on the vehicle. A rod's joints show in two places, the
// list in its record and the held pointer of a rig, and the tests check what each event does to
// both.
class DrillRodAppliers : public ComponentAppliers
{
protected:
    DrillRodAppliers()
    {
        rig.world.scene_container = &scene;
        rod.drill_segments = 6;
        rod.drill_rod.emplace();
        rod.drill_rod_state = vx_make_shared<c_drill_rod_state>();
    }

    static constexpr vx_vec3i rig_voxel{8, 0, 0};
    // An id under which the rig has placed no parts, so joints there reach the rod's own list and
    // no oil rig.
    static constexpr std::uint32_t elsewhere = applier_rig::vehicle + 1;
    c_scene scene{c_scene::without_workers};
    // rig belongs to the base class and is complete before this reference and the next are bound,
    // so both can be created in place.
    c_object_record& rod = rig.add_object(dynamic_object_type_drill_rod);
    c_scene_vehicle_component_oil_rig& oil_rig = rig.place<c_scene_vehicle_component_oil_rig>(rig_voxel);
};

TEST_F(DrillRodAppliers, JointsChangeTheRodsListOrTheRigThatHoldsIt)
{
    struct joint_case
    {
        const char* what;
        // Kind 0 adds a welded joint, 1 adds one without weld, 2 removes one, and 3 changes
        // nothing.
        std::uint32_t kind;
        std::uint32_t vehicle;
        vx_vec3i voxel;
        bool rod_live;
        // The rod's joints afterwards, as (voxel x, weld) pairs; and whether the rig holds it.
        std::vector<std::pair<std::int32_t, bool>> expected_rod;
        bool rig_holds;
    };
    // The rows act on one rod, each starting from the list the one before left. Removal goes by
    // place and not by weld: from (1, weld), (2, no weld), (1, no weld) the unweld at x 1 takes
    // the first entry and keeps the last.
    const joint_case cases[] = {
        {"a weld appends with weld 1", 0, elsewhere, {1, 0, 0}, true, {{1, true}}, false},
        {"kind 1 appends with weld 0", 1, elsewhere, {2, 0, 0}, true, {{1, true}, {2, false}}, false},
        {"a second joint at the first place",
         1,
         elsewhere,
         {1, 0, 0},
         true,
         {{1, true}, {2, false}, {1, false}},
         false},
        {"an unweld removes the first matching entry",
         2,
         elsewhere,
         {1, 0, 0},
         true,
         {{2, false}, {1, false}},
         false},
        {"an unweld naming no entry", 2, elsewhere, {9, 0, 0}, true, {{2, false}, {1, false}}, false},
        {"kind 3", 3, elsewhere, {3, 0, 0}, true, {{2, false}, {1, false}}, false},
        {"a rig with the rod live takes it",
         0,
         applier_rig::vehicle,
         rig_voxel,
         true,
         {{2, false}, {1, false}, {8, true}},
         true},
        {"the same joint again is listed once",
         0,
         applier_rig::vehicle,
         rig_voxel,
         true,
         {{2, false}, {1, false}, {8, true}},
         true},
        {"the rig lets go", 2, applier_rig::vehicle, rig_voxel, true, {{2, false}, {1, false}}, false},
        {"a rig with the rod not live: the rod's list only",
         0,
         applier_rig::vehicle,
         rig_voxel,
         false,
         {{2, false}, {1, false}, {8, true}},
         false},
    };
    for (const joint_case& c : cases)
    {
        // Clearing the live object is not undone, so the row that needs it has to stay the last
        // one. The joint still enters the rod's list, but the rig does not take hold of a rod that
        // is not live.
        if (!c.rod_live)
            rod.live_object = vx_owned_ptr<c_scene_object>();
        rig.logic.components().apply_component_drill_rod_constraint(c.kind, rod.id, c.vehicle, 0, c.voxel,
                                                                    true);
        std::vector<std::pair<std::int32_t, bool>> joints;
        for (const drill_rod_joint& joint : rod.drill_rod->joints)
            joints.emplace_back(joint.voxel.x, joint.is_weld);
        EXPECT_EQ(joints, c.expected_rod) << c.what;
        EXPECT_EQ(oil_rig.held == rod.drill_rod_state.get(), c.rig_holds) << c.what;
    }
    // A rod without joint data, or an id that names nothing, changes nothing.
    c_object_record& bare = rig.add_object(dynamic_object_type_drill_rod);
    // Joint data is not created on demand: a rod without it stays without it, and the three joints
    // of the other rod are untouched.
    rig.logic.components().apply_component_drill_rod_constraint(0, bare.id, elsewhere, 0, {1, 0, 0}, true);
    rig.logic.components().apply_component_drill_rod_constraint(0, 9999, elsewhere, 0, {1, 0, 0}, true);
    EXPECT_FALSE(bare.drill_rod.has_value());
    EXPECT_EQ(rod.drill_rod->joints.size(), 3u);
}

TEST_F(DrillRodAppliers, AJointListIsAssignedToTheRodAndTheRigsHoldingIt)
{
    auto& other_rig = rig.place<c_scene_vehicle_component_oil_rig>({9, 0, 0});
    // Both rigs linked as the link step leaves them.
    vehicle_drill_rod_string other_rod;
    rod.drill_rod_state->vehicle_constraints.push_back(
        {rig_voxel, applier_rig::vehicle, 0, true, true, &oil_rig});
    oil_rig.held = rod.drill_rod_state.get();
    other_rod.vehicle_constraints.push_back({{9, 0, 0}, applier_rig::vehicle, 0, false, false, &other_rig});
    // The second rig holds a different rod, although the list assigned below names both rigs for
    // this one. That sets the two apart: assigning the list must not change which rod a rig holds.
    other_rig.held = &other_rod;
    const std::vector<drill_rod_joint> joints{
        {rig_voxel, applier_rig::vehicle, 0, true, true},
        {{9, 0, 0}, applier_rig::vehicle, 0, false, false},
        {{1, 1, 1}, elsewhere, 0, false, true},
    };
    for (int application = 0; application < 2; ++application)
    {
        rig.logic.components().apply_update_drill_rod_constraints(rod.id, joints);
        EXPECT_EQ(rod.drill_rod->joints, joints);
        EXPECT_EQ(rod.drill_rod->length_copy, 6);
        // The rigs keep what they hold.
        EXPECT_EQ(oil_rig.held, rod.drill_rod_state.get());
        EXPECT_EQ(other_rig.held, &other_rod);
    }
    // A list longer than a rod keeps is refused whole.
    const std::vector<drill_rod_joint> too_long(drill_rod_constraints::joint_limit + 1);
    rig.logic.components().apply_update_drill_rod_constraints(rod.id, too_long);
    // The three earlier joints stay. Cutting the long list down to the limit would have replaced
    // them with default entries.
    EXPECT_EQ(rod.drill_rod->joints, joints);
}

TEST_F(DrillRodAppliers, ARemovalReleasesTheRodsDataAndMarksTheWorldEntry)
{
    // Two world entries with neighbouring ids, so that marking the right one can be told from
    // marking both. The removal sets a flag on the entry, and the shared pointers held here keep
    // both entries readable afterwards.
    const vx_shared_ptr<c_world_layers::drill_rod_data> entry = scene.layers.add_drill_rod_data(rod.id);
    const vx_shared_ptr<c_world_layers::drill_rod_data> other = scene.layers.add_drill_rod_data(rod.id + 1);
    rig.logic.components().apply_remove_drill_rod_data(rod.id);
    EXPECT_FALSE(rod.drill_rod.has_value());
    EXPECT_TRUE(entry->destroy);
    EXPECT_FALSE(other->destroy);
    // Joint events for the released rod pass it by.
    rig.logic.components().apply_component_drill_rod_constraint(0, rod.id, elsewhere, 0, {1, 0, 0}, true);
    // The event must not create new joint data for a rod that has just given it up.
    EXPECT_FALSE(rod.drill_rod.has_value());
}

} // namespace
