// Inventory, equipment sound, teleport, fast-travel, wardrobe and unlock events broadcast to peer 0
// reach the logic's appliers through the frame, and the authority applying one again (its own
// client's copy of a change it already made) leaves the world as it was.

#include "server/events/tests/event_application_rig.h"

#include "definitions/c_component_definition_library.h"
#include "definitions/inventory_item_table.h"
#include "engine/serialise/formats/c_character_visual_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The two player ids differ so that a case can tell an event for this machine's own player from
// one for somebody else.
constexpr std::uint16_t inventory_local_peer = 1;
constexpr std::uint16_t inventory_remote_peer = 2;

// The active flag is written after construction, so it is the argument that decides it, whatever
// construct_item chose.
c_inventory_slot inventory_item(std::int32_t item, bool active = false)
{
    c_inventory_slot slot = c_inventory_slot::construct_item(item);
    slot.is_active = active;
    return slot;
}

// The dedicated server's rig with a local player (peer 1), a remote player (peer 2), a character
// record that is not live, an item with a sound set and two unlockable definitions.
struct inventory_event_world
{
    // The initializers run in member order: the rig first, then the characters and the record that
    // live inside it. The body needs the rig complete, and adds the definitions before anything
    // looks them up.
    inventory_event_world()
        : rig(logic_role{true, true}), local(rig.characters.add_character(0, inventory_local_peer, true)),
          remote(rig.characters.add_character(0, inventory_remote_peer)),
          resting(rig.characters.add_object(dynamic_object_type_character))
    {
        // Must equal the peer id given to the local character, as the wardrobe cases depend on
        // which peer counts as local.
        rig.network.set_local_peer_id(inventory_local_peer);
        rig.characters.world.scene_container = &rig.scene;
        // Takes away the live object but keeps the record, which gives the second case of event 38
        // a valid id with nothing live behind it.
        resting.live_object.destroy();
        c_component_definition& binoculars = add_definition("inventory_equipment_binoculars");
        sfx_data& sound = binoculars.sfx_datas.push_back(sfx_data{});
        sound.name = vx_string("equip");
        // The gain of 0.5 is one factor of the volume checked for event 39: 0.5 x 0.8 = 0.4.
        sound.layers.push_back(sfx_layer{}).gain = 0.5f;
        sound.layers.at(0).filename_loop = vx_string("loop.ogg");
        hull = &add_definition("hull");
        wheel = &add_definition("wheel");
        // Starts unlocked so that event 125 has something to take away as well as something to
        // grant.
        wheel->is_unlocked = 1;
        // Comes after the last add_definition, so the index covers all three definitions, and
        // before the item table is resolved against this library.
        rig.scene.definitions.build_definition_index();
        inventory_item_table_resolve_definitions(rig.scene.definitions);
    }
    // The table outlives this world, so it must not keep pointing into the world's library. A
    // destructor body runs before the members are destroyed, so the definitions still exist while
    // the table is resolved against an empty library.
    ~inventory_event_world()
    {
        // The item table forgets this library.
        c_component_definition_library empty;
        inventory_item_table_resolve_definitions(empty);
    }
    // A copy's references would still point into the rig of the world it was copied from, so
    // copying is ruled out.
    inventory_event_world(const inventory_event_world&) = delete;
    inventory_event_world& operator=(const inventory_event_world&) = delete;

    // Ownership goes to all_definitions, while definitions receives a plain pointer to the same
    // object. The returned reference stays good as more are added, because the lists hold pointers
    // and not the definitions themselves.
    c_component_definition& add_definition(const char* name)
    {
        auto definition = vx_make_owned<c_component_definition>();
        definition->file_name = vx_string(name);
        c_component_definition& added =
            *rig.scene.definitions.all_definitions.push_back(std::move(definition));
        rig.scene.definitions.definitions.push_back(&added);
        return added;
    }

    // What the nine appliers change, of every record and character.
    struct state
    {
        std::string records;
        std::vector<c_character_inventory> inventories;
        std::vector<c_character_visual_data> looks;
        std::vector<std::array<double, 3>> positions;
        std::vector<std::int32_t> sounds;
        std::int32_t wardrobe_mode = 0;
        std::array<std::uint8_t, 2> unlocked{};
        // A count of the names, not the names themselves: exchanging one for another would not
        // show here.
        std::uint32_t unlock_names = 0;
        // Compares member by member, so a field added to the struct joins the comparison without
        // further work. The positions are compared exactly, with no tolerance for an echo that
        // shifts a character slightly.
        bool operator==(const state&) const = default;
    };
    // Reads both the records and the live characters, since an applier may change one or both. The
    // state switch and the pushed events are not included; cases that care about them look in
    // their own check.
    state snapshot()
    {
        state s;
        s.records = rig.characters.snapshot();
        for (const c_object_record& record : rig.characters.records)
        {
            s.inventories.push_back(record.inventory_data);
            s.looks.push_back(record.visual_data);
        }
        for (const c_scene_object_character& character : rig.characters.characters)
        {
            // Elements 12 to 14 of the transform hold the translation, the same places the
            // teleport case reads.
            s.positions.push_back(
                {character.transform[12], character.transform[13], character.transform[14]});
            s.sounds.push_back(static_cast<std::int32_t>(character.equipment_sound.state));
            s.sounds.push_back(static_cast<std::int32_t>(character.equipment_sound.kind));
        }
        s.wardrobe_mode = rig.characters.logic.inventory().wardrobe_mode();
        s.unlocked = {hull->is_unlocked, wheel->is_unlocked};
        s.unlock_names = rig.scene.game_data.unlocked_components.size();
        return s;
    }

    // Must come before the references below, which are bound to objects inside it during
    // construction.
    event_application_rig rig;
    c_scene_object_character& local;
    c_scene_object_character& remote;
    c_object_record& resting;
    c_component_definition* hull = nullptr;
    c_component_definition* wheel = nullptr;
};

// A whole outfit of the other build than a new record's.
vx_array<std::uint8_t> inventory_outfit()
{
    // Turns round the default build, which a new record starts with, so that dressing a character
    // always makes a visible difference.
    c_character_visual_data dressed;
    dressed.is_male = !dressed.is_male;
    vx_array<std::uint8_t> bytes;
    character_outfit_to_bytes(dressed, bytes);
    return bytes;
}

// Runs each case in a world of its own: snapshot, event, check, snapshot, then the same event
// again. The second snapshot proves that the event did something, and the third that its
// repetition added nothing.
TEST(ServerInventoryEvents, EachTypeReachesItsApplierAndAnEchoOnTheAuthorityChangesNothing)
{
    struct inventory_case
    {
        const char* name;
        std::function<void(inventory_event_world&)> add;
        std::function<void(inventory_event_world&)> check;
        // Whether the first application must alter the snapshot. It is compared both ways, so a
        // case marked false fails if anything in the snapshot moves.
        bool changes = true;
    };
    const std::vector<inventory_case> cases = {
        {"36 stores the slot",
         [](auto& w)
         {
             // The word template is required because w is an auto parameter: its type is not known
             // when the lambda is parsed, and the < would otherwise be read as a comparison.
             auto& e = w.rig.template add<c_server_to_client_event_set_inventory_item>();
             e.character_id = w.remote.logic_state.object_id;
             e.slot_index = 2;
             e.slot = inventory_item(6);
         },
         [](auto& w) { EXPECT_EQ(w.rig.characters.record_of(w.remote).inventory_data.get_slot(2).item, 6); }},
        {"37 sets the active slot",
         [](auto& w)
         {
             auto& e = w.rig.template add<c_server_to_client_event_set_active_inventory_slot>();
             e.character_id = w.remote.logic_state.object_id;
             e.slot_index = 3;
         },
         [](auto& w) { EXPECT_EQ(w.rig.characters.record_of(w.remote).inventory_data.active_index, 3u); }},
        {"38 uses the item of a live character",
         [](auto& w)
         {
             // The authority's record holds the item the use names.
             w.rig.characters.record_of(w.remote).inventory_data.slots[1] = inventory_item(6, false);
             // As add runs again for the echo, the slot is set back to inactive before the second
             // use. That use must turn it active once more for the snapshots to match.
             auto& e = w.rig.template add<c_server_to_client_event_on_use_inventory_equipment>();
             e.character_id = w.remote.logic_state.object_id;
             e.slot_index = 1;
             e.slot = inventory_item(6, true);
         },
         [](auto& w)
         {
             const c_inventory_slot& slot = w.rig.characters.record_of(w.remote).inventory_data.get_slot(1);
             EXPECT_EQ(slot.item, 6);
             EXPECT_TRUE(slot.is_active);
         }},
        {"38 leaves a record that is not live",
         [](auto& w)
         {
             // The id belongs to a real record, so it is the missing live object that must stop
             // the event, not a failed lookup.
             auto& e = w.rig.template add<c_server_to_client_event_on_use_inventory_equipment>();
             e.character_id = w.resting.id;
             e.slot_index = 1;
             e.slot = inventory_item(6, true);
         },
         [](auto& w) { EXPECT_NE(w.resting.inventory_data.get_slot(1).item, 6); }, false},
        {"39 plays the item's sound",
         [](auto& w)
         {
             auto& e = w.rig.template add<c_server_to_client_event_play_equipment_sfx>();
             e.character_id = w.local.logic_state.object_id;
             e.value = 6;
             // Has to match the name of the sound set built in the constructor.
             e.sound_name = vx_string("equip");
             e.flag = true;
             e.value_a = 0.8f;
             e.value_b = 1.2f;
         },
         [](auto& w)
         {
             EXPECT_EQ(w.local.equipment_sound.state, e_sound_source_state::start);
             // The layer's gain times the event's value_a: 0.5 x 0.8 = 0.4.
             EXPECT_FLOAT_EQ(w.local.equipment_sound.volume, 0.4f);
         }},
        {"82 moves the peer's character",
         [](auto& w)
         {
             auto& e = w.rig.template add<c_server_to_client_event_teleport_player>();
             // Names the peer, not the character, so the applier has to find the character that
             // belongs to it.
             e.peer_id = inventory_remote_peer;
             e.position = {10.0, 2.0, 30.0};
         },
         [](auto& w)
         {
             // The new position has to reach both the live character and its record, so x and z
             // are read from the first and y from the second.
             EXPECT_EQ(w.remote.transform[12], 10.0);
             EXPECT_EQ(w.remote.transform[14], 30.0);
             EXPECT_EQ(w.rig.characters.record_of(w.remote).transform[13], 2.0);
         }},
        {"91 hides the map and asks for the spawning state",
         [](auto& w) {
             w.rig.template add<c_server_to_client_event_fast_travel>().position = {5.0, 0.0, 5.0};
         },
         [](auto& w)
         {
             // Calling pushed() empties the queue, so its result is kept and then searched. The
             // search allows other events to be pushed beside the one wanted.
             const std::vector<std::uint32_t> pushed = w.rig.pushed();
             EXPECT_NE(std::find(pushed.begin(), pushed.end(), c_event_logic_to_game_hide_map::type_id),
                       pushed.end());
             EXPECT_EQ(w.rig.state_switch.requested, 3);
         }},
        {"93 opens the wardrobe of the local player",
         [](auto& w)
         { w.rig.template add<c_server_to_client_event_use_wardrobe>().peer_id = inventory_local_peer; },
         [](auto& w)
         {
             EXPECT_EQ(w.rig.characters.logic.inventory().wardrobe_mode(), 2);
             EXPECT_EQ(w.rig.state_switch.requested, 2) << "the wardrobe state is asked for";
         }},
        {"94 dresses the peer's character",
         [](auto& w)
         {
             // Puts the switch at 2, the state that the case for event 93 sees requested, as if
             // the wardrobe were already open. Without this the check below could not tell a kept
             // state from one never entered.
             w.rig.state_switch = {2, 2};
             auto& e = w.rig.template add<c_server_to_client_event_leave_wardrobe>();
             e.peer_id = inventory_remote_peer;
             e.data = inventory_outfit();
         },
         [](auto& w)
         {
             EXPECT_TRUE(w.rig.characters.record_of(w.remote).visual_data.outfit_changed);
             // Compared with a freshly built default rather than a fixed value, so the check
             // follows the default build if that changes.
             EXPECT_EQ(w.rig.characters.record_of(w.remote).visual_data.is_male,
                       !c_character_visual_data{}.is_male);
             EXPECT_EQ(w.rig.state_switch.requested, 2) << "another peer's answer keeps the wardrobe";
         }},
        {"94 of the local player in the wardrobe returns to the world",
         [](auto& w)
         {
             // The same start as the case before, with the local peer's id instead. That
             // difference alone must turn the requested state from 2 into 0.
             w.rig.state_switch = {2, 2};
             auto& e = w.rig.template add<c_server_to_client_event_leave_wardrobe>();
             e.peer_id = inventory_local_peer;
             e.data = inventory_outfit();
         },
         [](auto& w)
         {
             EXPECT_EQ(w.rig.characters.record_of(w.local).visual_data.is_male,
                       !c_character_visual_data{}.is_male);
             EXPECT_EQ(w.rig.state_switch.requested, 0);
         }},
        {"125 replaces the unlocks",
         [](auto& w)
         {
             // The two entries reverse the starting state: hull goes from locked to unlocked and
             // wheel the other way. An applier that merely added unlocks would leave wheel at 1
             // and fail.
             auto& e = w.rig.template add<c_server_to_client_event_set_inventory>();
             e.items.push_back({vx_string("hull"), true});
             e.items.push_back({vx_string("wheel"), false});
         },
         [](auto& w)
         {
             EXPECT_EQ(w.hull->is_unlocked, 1);
             EXPECT_EQ(w.wheel->is_unlocked, 0);
         }},
    };
    for (const inventory_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made inside the loop so that it is destroyed at the end of each turn. Its destructor
        // then clears the item table before the next world fills it again.
        auto world = std::make_unique<inventory_event_world>();
        const inventory_event_world::state before = world->snapshot();
        c.add(*world);
        world->rig.apply();
        // Runs after the first application and not after the echo. It may drain the pushed events,
        // as event 91's check does, because the snapshots do not contain them.
        c.check(*world);
        const inventory_event_world::state once = world->snapshot();
        // Equal snapshots are expected exactly when the case says nothing changes. For event 91
        // this also demands a change in the world that its own check does not look at.
        EXPECT_EQ(once == before, !c.changes);
        (void)world->rig.pushed();

        // Peer 0's copy of the same broadcast, applied again.
        c.add(*world);
        // The event had to be built anew, since the first apply() destroyed the list.
        world->rig.apply();
        // Compared with the state after the first application, not with the start: the echo may
        // write the same values again but must not add to them or undo them.
        EXPECT_TRUE(world->snapshot() == once);
    }
}

} // namespace
