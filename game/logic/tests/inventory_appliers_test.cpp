// Server events applied to inventories, money, the wardrobe, unlocks and research, on a client
// and on the authority, whose own client applies every one of them again.

#include "game/logic/tests/character_applier_rig.h"

#include "definitions/c_component_definition_library.h"
#include "definitions/inventory_item_table.h"
#include "definitions/research_entry.h"
#include "definitions/research_item.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{

// The tests call the apply methods of the rig's logic directly, then read back the character's
// record, the scene's shared game data and definitions, or the events and sound requests the rig
// has collected. Several calls are made twice with the same arguments, and the second must leave
// the stored state as the first did, though a view event may be sent again. The base fixture runs
// with both role flags off, and the derived one turns both on where the result depends on the
// role. Tests that look definitions up by name must add them all first and build the index
// afterwards.
constexpr std::uint32_t inventory_equipment_sound_request = 79;

// Holds one scene and one rig per test, so unlocks, money and research never carry over from one
// test to the next.
class InventoryAppliers : public ::testing::Test
{
protected:
    explicit InventoryAppliers(logic_role role = logic_role{false, false}) : rig(role)
    {
        // The logic reaches game data and definitions through the world, so the scene has to be
        // attached before a test applies anything.
        rig.world.scene_container = &scene;
    }

    // The library owns the definition through all_definitions, and the plain definitions list gets
    // a pointer only when mirror is 0. The returned reference is to the owned object, not to the
    // array element, so it stays usable as more definitions are added. The name index is not
    // updated here.
    c_component_definition& add_definition(const char* name, std::uint32_t flags = 0, std::uint8_t mirror = 0)
    {
        auto definition = vx_make_owned<c_component_definition>();
        definition->file_name = vx_string(name);
        definition->flags = flags;
        definition->mirror_flags = mirror;
        c_component_definition& added = *scene.definitions.all_definitions.push_back(std::move(definition));
        if (mirror == 0)
            scene.definitions.definitions.push_back(&added);
        return added;
    }
    // Counts the entries instead of stopping at the first, so a name listed twice shows up as 2.
    std::uint32_t unlock_count(const char* name) const
    {
        std::uint32_t count = 0;
        for (const vx_string& entry : scene.game_data.unlocked_components)
            count += entry == vx_string(name) ? 1 : 0;
        return count;
    }

    // Declared before the rig so that it is built first and destroyed last; the rig's world keeps
    // a pointer to it.
    c_scene scene{c_scene::without_workers};
    applier_rig rig;
};

// Same scene and rig with both role flags set, for cases where an echoed event must not undo what
// the authority has done since.
class InventoryAppliersOnTheAuthority : public InventoryAppliers
{
protected:
    InventoryAppliersOnTheAuthority() : InventoryAppliers(logic_role{true, true}) {}
};

// Leaves uses at 0 unless given, so a test can tell a stored use count from a fresh slot.
c_inventory_slot item_slot(std::int32_t item, std::int32_t uses = 0)
{
    c_inventory_slot slot = c_inventory_slot::construct_item(item);
    slot.uses = uses;
    return slot;
}

TEST_F(InventoryAppliers, SlotsAreStoredWithinTheInventoryAndTheItemTable)
{
    c_scene_object_character& player = rig.add_character(0, 1, true);
    c_object_record& record = rig.record_of(player);
    struct slot_case
    {
        const char* what;
        std::uint32_t index;
        c_inventory_slot slot;
        bool stored;
    };
    // Slot 10 is the last index accepted and 11 the first refused. The refused items aim at slot
    // 4, which already holds item 11 from the first case, so a wrongly stored one would show as a
    // change.
    const slot_case cases[] = {
        {"small slot", 4, item_slot(11, 3), true},  {"outfit slot", 10, item_slot(4), true},
        {"slot 11", 11, item_slot(11, 3), false},   {"item past the table", 4, item_slot(5000), false},
        {"negative item", 4, item_slot(-1), false},
    };
    for (const slot_case& c : cases)
    {
        // Taken afresh for each case, since earlier cases leave their slots in the record. The
        // first application is judged against this copy, the second against the state after the
        // first.
        const c_character_inventory before = record.inventory_data;
        rig.logic.inventory().apply_set_inventory_item(rig.events, player.logic_state.object_id, c.index,
                                                       c.slot, false);
        const c_character_inventory once = record.inventory_data;
        rig.logic.inventory().apply_set_inventory_item(rig.events, player.logic_state.object_id, c.index,
                                                       c.slot, false);
        EXPECT_EQ(record.inventory_data, once) << c.what;
        EXPECT_EQ(record.inventory_data != before, c.stored) << c.what;
    }
    // The two refused items sent to slot 4 have not touched the 3 uses stored by the first case.
    EXPECT_EQ(record.inventory_data.get_slot(4).uses, 3);
    // Discards what the slot changes queued, so the list compared at the end holds only events
    // from the active slot calls.
    rig.drain_events();

    // The active slot: assigned, the local view refreshed, past the slots ignored.
    for (int application = 0; application < 2; ++application)
    {
        // Set again before each pass, so the second application must clear the first timer too,
        // even though the active slot is already 4.
        player.logic_state.equipment_timers = {5, 6};
        rig.logic.inventory().apply_set_active_inventory_slot(rig.events, player.logic_state.object_id, 4);
        EXPECT_EQ(record.inventory_data.active_index, 4u);
        EXPECT_EQ(player.logic_state.equipment_timers[0], 0);
    }
    rig.logic.inventory().apply_set_active_inventory_slot(rig.events, player.logic_state.object_id, 11);
    EXPECT_EQ(record.inventory_data.active_index, 4u);
    // Two events for three calls: repeating the same slot still refreshes the view, while the
    // refused index 11 sends nothing.
    EXPECT_EQ(rig.drain_events(),
              (std::vector<std::uint32_t>{c_event_logic_to_game_update_inventory_ui::type_id,
                                          c_event_logic_to_game_update_inventory_ui::type_id}));
}

TEST_F(InventoryAppliers, TheEquipSoundIsAskedForOnlyByTheCharactersOwnProcess)
{
    c_scene_object_character& own = rig.add_character(0, 1, true);
    c_scene_object_character& other = rig.add_character(0, 2, false);
    // The last argument asks for the sound in both calls, so only the character differs. The other
    // character goes first, while an empty request list can still prove that nothing was asked
    // for.
    rig.logic.inventory().apply_set_inventory_item(rig.events, other.logic_state.object_id, 2, item_slot(6),
                                                   true);
    EXPECT_TRUE(rig.request_types().empty());
    rig.logic.inventory().apply_set_inventory_item(rig.events, own.logic_state.object_id, 2, item_slot(6),
                                                   true);
    EXPECT_EQ(rig.request_types(), std::vector<std::uint32_t>{inventory_equipment_sound_request});
}

TEST_F(InventoryAppliersOnTheAuthority, AnAiCharactersEquipSoundComesFromTheAuthority)
{
    c_scene_object_character& ai = rig.add_character(1);
    c_scene_object_character& player = rig.add_character(0, 3, false);
    // Being the authority is not enough: a player whose own process is elsewhere gets no request
    // here, and only the AI character does.
    rig.logic.inventory().apply_set_inventory_item(rig.events, player.logic_state.object_id, 2, item_slot(6),
                                                   true);
    EXPECT_TRUE(rig.request_types().empty());
    rig.logic.inventory().apply_set_inventory_item(rig.events, ai.logic_state.object_id, 2, item_slot(6),
                                                   true);
    EXPECT_EQ(rig.request_types(), std::vector<std::uint32_t>{inventory_equipment_sound_request});
}

TEST_F(InventoryAppliers, LeavingTheWardrobeReadsAWholeOutfitOnly)
{
    c_scene_object_character& player = rig.add_character(0, 1, true);
    rig.add_character(0, 2, false);
    c_object_record& record = rig.record_of(player);

    // Peer 2 is not the local player, so its event leaves the mode at 0; the same event for peer 1
    // sets it to 2.
    rig.logic.inventory().apply_use_wardrobe(rig.session, 2);
    EXPECT_EQ(rig.logic.inventory().wardrobe_mode(), 0);
    rig.logic.inventory().apply_use_wardrobe(rig.session, 1);
    EXPECT_EQ(rig.logic.inventory().wardrobe_mode(), 2);

    c_character_visual_data dressed = record.visual_data;
    // Flipping this flag guarantees that the sent look differs from the stored one, so a look that
    // was not applied cannot pass.
    dressed.is_male = !dressed.is_male;
    // Sent without the mark: a received look is marked all the same, never generated over.
    dressed.is_generated = false;
    vx_array<std::uint8_t> bytes;
    character_outfit_to_bytes(dressed, bytes);
    const c_character_visual_data old_look = record.visual_data;

    // One byte short of a whole outfit: the wardrobe still closes, but no part of the look is
    // taken.
    rig.logic.inventory().apply_leave_wardrobe(rig.session, 1,
                                               std::span<const std::uint8_t>(bytes.data(), bytes.size() - 1));
    EXPECT_EQ(rig.logic.inventory().wardrobe_mode(), 0);
    EXPECT_EQ(record.visual_data, old_look);

    // The mode is already 0 from the short message, so a whole outfit is applied even when the
    // wardrobe is no longer open.
    for (int application = 0; application < 2; ++application)
    {
        rig.logic.inventory().apply_leave_wardrobe(rig.session, 1,
                                                   std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        EXPECT_EQ(record.visual_data.is_male, dressed.is_male);
        EXPECT_TRUE(record.visual_data.outfit_changed);
        EXPECT_TRUE(record.visual_data.is_generated);
    }
}

TEST_F(InventoryAppliers, AClientTakesTheBalanceAsSent)
{
    // A negative balance is stored as it comes, without being clamped to zero.
    rig.logic.inventory().apply_set_currency(-250, 7);
    EXPECT_EQ(scene.game_data.currency, -250);
    EXPECT_EQ(scene.game_data.research_points, 7);
}

TEST_F(InventoryAppliersOnTheAuthority, AStaleBalanceEchoLeavesTheChargedBalance)
{
    scene.game_data.currency = 1000;
    scene.game_data.research_points = 3;
    // Queued when the balance was 1000; an upload has charged 400 since.
    scene.game_data.currency.fetch_add(-400);
    // Taking the echoed 1000 would hand back the 400 already charged; the balance stays at 1000 -
    // 400 = 600.
    rig.logic.inventory().apply_set_currency(1000, 3);
    EXPECT_EQ(scene.game_data.currency, 600);
}

TEST_F(InventoryAppliers, SetInventoryReplacesUnlocksAndListsEachNameOnce)
{
    c_component_definition& hull = add_definition("hull");
    c_component_definition& mirrored = add_definition("hull", 0, 1);
    c_component_definition& kept = add_definition("kept", 0x80);
    c_component_definition& hidden = add_definition("hidden", 0x800);
    c_component_definition& wheel = add_definition("wheel");
    c_component_definition& sail = add_definition("sail");
    // Built after the last definition is added, so that the index covers them all.
    scene.definitions.build_definition_index();
    // These three start unlocked so the result shows which survive a list that does not name them:
    // sail is locked again, while the mirrored and hidden ones stay unlocked.
    mirrored.is_unlocked = 1;
    sail.is_unlocked = 1;
    hidden.is_unlocked = 1;
    // Starts the names from empty, so the final count comes from the applied list alone.
    scene.game_data.unlocked_components.clear_keeping_storage();

    // Wheel appears twice and the later false wins. The upper-case HULL entry does not lock hull,
    // and a name with no definition adds nothing to the unlocked names.
    const std::array<c_game_logic::inventory_unlock, 5> list = {{
        {vx_string("hull"), true},
        {vx_string("wheel"), true},
        {vx_string("wheel"), false},
        {vx_string("HULL"), false},
        {vx_string("missing"), true},
    }};
    for (int application = 0; application < 2; ++application)
        rig.logic.inventory().apply_set_inventory(list);

    EXPECT_EQ(hull.is_unlocked, 1);
    EXPECT_EQ(wheel.is_unlocked, 0);
    EXPECT_EQ(sail.is_unlocked, 0);
    EXPECT_EQ(mirrored.is_unlocked, 1);
    // Never named in the list, yet unlocked and listed because of its flag 0x80. The definition
    // flagged 0x800 keeps its unlock but is left out of the names.
    EXPECT_EQ(kept.is_unlocked, 1);
    EXPECT_EQ(hidden.is_unlocked, 1);
    EXPECT_EQ(unlock_count("hull"), 1u);
    EXPECT_EQ(unlock_count("kept"), 1u);
    EXPECT_EQ(unlock_count("hidden"), 0u);
    EXPECT_EQ(unlock_count("wheel"), 0u);
    // Only hull and kept remain after two applications, so the names are rebuilt each time, not
    // appended.
    EXPECT_EQ(scene.game_data.unlocked_components.size(), 2u);
}

TEST_F(InventoryAppliers, ResearchEntriesAreMirroredOnce)
{
    const vx_string name("rudder");
    rig.logic.inventory().apply_add_local_research(rig.events, 1, 0, name, 100);
    // The same entry with new progress: on a client the later value replaces the earlier one, so
    // ticks go from 100 to 250 without a second entry.
    rig.logic.inventory().apply_add_local_research(rig.events, 1, 0, name, 250);
    ASSERT_EQ(scene.definitions.local_research.size(), 1u);
    EXPECT_EQ(scene.definitions.local_research.at(0)->ticks, 250);
    EXPECT_EQ(rig.drain_events(),
              (std::vector<std::uint32_t>{c_event_logic_to_game_set_active_research::type_id,
                                          c_event_logic_to_game_set_active_research::type_id}));

    rig.logic.inventory().apply_remove_local_research(rig.events, 1, 0, name);
    // Removing an entry that is already gone does nothing.
    rig.logic.inventory().apply_remove_local_research(rig.events, 1, 0, name);
    EXPECT_EQ(scene.definitions.local_research.size(), 0u);

    // A tech no tree item carries still refreshes the research view.
    rig.drain_events();
    rig.logic.inventory().apply_unlock_research(rig.events, 0, 9999, vx_string());
    EXPECT_EQ(rig.drain_events(),
              std::vector<std::uint32_t>{c_event_logic_to_game_refresh_research_ui::type_id});
    // No definition called rudder exists in this scene, yet the name is recorded, and only once.
    rig.logic.inventory().apply_unlock_research(rig.events, 1, 0, name);
    rig.logic.inventory().apply_unlock_research(rig.events, 1, 0, name);
    EXPECT_EQ(unlock_count("rudder"), 1u);
}

TEST_F(InventoryAppliersOnTheAuthority, AResearchEchoKeepsTheProgressTheTickMade)
{
    const vx_string name("rudder");
    rig.logic.inventory().apply_add_local_research(rig.events, 1, 0, name, 0);
    ASSERT_EQ(scene.definitions.local_research.size(), 1u);
    // A tick of research since the echo was queued.
    scene.definitions.local_research.at(0)->ticks = 60;
    // The echo still carries 0 ticks. A client would take that value, but here it would wipe out
    // the 60 ticks already made, so the existing entry is kept.
    rig.logic.inventory().apply_add_local_research(rig.events, 1, 0, name, 0);
    ASSERT_EQ(scene.definitions.local_research.size(), 1u);
    EXPECT_EQ(scene.definitions.local_research.at(0)->ticks, 60);
}

TEST_F(InventoryAppliers, EquipmentSoundsPlayOnlyWhatTheItemsSoundSetHolds)
{
    c_scene_object_character& player = rig.add_character(0, 1, true);
    c_component_definition& binoculars = add_definition("inventory_equipment_binoculars");
    // This reference is used only until the next push_back on the same array, which may move the
    // elements; later checks go through at(0) instead.
    sfx_data& sustained = binoculars.sfx_datas.push_back(sfx_data{});
    sustained.name = vx_string("equip");
    sustained.layers.push_back(sfx_layer{}).gain = 0.5f;
    // A loop file in the layer is what makes this sound looping; the other sound has none and
    // plays as a one-shot.
    sustained.layers.at(0).filename_loop = vx_string("loop.ogg");
    sfx_data& once = binoculars.sfx_datas.push_back(sfx_data{});
    once.name = vx_string("primary");
    once.layers.push_back(sfx_layer{}).gain = 2.0f;
    scene.definitions.build_definition_index();
    // Needs the index built just before, and ties item 6 to the binoculars definition. Item 8 has
    // no definition in this library, so it stays silent.
    inventory_item_table_resolve_definitions(scene.definitions);
    player.set_position(vx_vec3d(3.0, 4.0, 5.0));

    struct sound_case
    {
        const char* what;
        std::int32_t item;
        const char* name;
        bool start;
        e_sound_source_state state;
        e_sound_source_kind kind;
        float volume;
        float pitch;
    };
    using st = e_sound_source_state;
    using kd = e_sound_source_kind;
    // The character's source keeps the state; volume is the event's times the first layer's gain.
    const sound_case cases[] = {
        {"missing name", 6, "swap", true, st::idle, kd::none, 1.0f, 1.0f},
        {"item without a definition", 8, "equip", true, st::idle, kd::none, 1.0f, 1.0f},
        {"sustained start", 6, "equip", true, st::start, kd::looping, 0.4f, 1.2f},
        {"sustained stop", 6, "equip", false, st::end, kd::looping, 0.4f, 1.2f},
        {"single start", 6, "primary", true, st::start, kd::one_shot, 1.6f, 1.2f},
        {"single stop plays its end part", 6, "primary", false, st::end, kd::one_shot, 1.6f, 1.2f},
        // Rebound to the sustained sound: a stop of an ending one-shot changes nothing.
        {"sustained stop before it runs", 6, "equip", false, st::end, kd::one_shot, 1.6f, 1.2f},
    };
    // One source serves all the cases, so their order matters: the first two must leave it in its
    // initial state, and each stop acts on what the case before it started.
    const sound_source& source = player.equipment_sound;
    for (const sound_case& c : cases)
    {
        // Every call sends volume 0.8 and pitch 1.2. The gains give 0.8 * 0.5 = 0.4 for the
        // sustained sound and 0.8 * 2.0 = 1.6 for the single one, so a volume above 1 is not cut
        // off.
        rig.logic.inventory().apply_play_equipment_sfx(player.logic_state.object_id, c.item,
                                                       vx_string(c.name), c.start, 0.8f, 1.2f);
        EXPECT_EQ(source.state, c.state) << c.what;
        EXPECT_EQ(source.kind, c.kind) << c.what;
        EXPECT_FLOAT_EQ(source.volume, c.volume) << c.what;
        EXPECT_FLOAT_EQ(source.pitch, c.pitch) << c.what;
        // The source plays no voice on the server.
        EXPECT_EQ(scene.audio.play_requests, 0u) << c.what;
    }
    // The last stop changed neither state, kind nor volume, but it did point the source back at
    // the sustained sound.
    EXPECT_EQ(source.definition, &binoculars.sfx_datas.at(0));
    EXPECT_EQ(source.position, vx_vec3d(3.0, 4.0, 5.0));
    // The table forgets this library.
    c_component_definition_library empty;
    // The item table is shared beyond this fixture, while the definitions it now points to die
    // with the scene. Resolving against an empty library drops those pointers first.
    inventory_item_table_resolve_definitions(empty);
}

TEST_F(InventoryAppliers, AHandheldReloadTakesTheAmountAndBlendsTheAnimationToOne)
{
    c_scene_object_character& player = rig.add_character(0, 1, true);
    struct reload_case
    {
        const char* what;
        float weight;
        float target;
        float step;
        bool restarts;
    };
    // A blend whose target was more than 0.1 from 1 restarts from its current weight.
    const reload_case cases[] = {
        {"from rest", 0.0f, 0.0f, 7.0f, true},
        {"halfway", 0.4f, 0.5f, 3.0f, true},
        {"close to one", 0.97f, 0.95f, 12.0f, false},
        {"already one", 1.0f, 1.0f, 5.0f, false},
    };
    // Halfway, the target 0.5 is 0.5 away from 1, so the step goes from 3 to 0 and the blend runs
    // from 0.4 over a change of 0.6. Close to one, the target 0.95 is only 0.05 away, so step 12
    // is kept while start and change are still set from the weight.
    for (const reload_case& c : cases)
    {
        player.logic_state.reload_blend.value = c.weight;
        player.logic_state.reload_blend.target = c.target;
        player.logic_state.reload_blend.step = c.step;
        rig.logic.handheld().apply_reload_handheld_equipment(player.logic_state.object_id, 12);
        EXPECT_EQ(player.logic_state.handheld_loaded_amount, 12u) << c.what;
        EXPECT_EQ(player.logic_state.reload_blend.target, 1.0f) << c.what;
        EXPECT_EQ(player.logic_state.reload_blend.step, c.restarts ? 0.0f : c.step) << c.what;
        // With the target already at 1, start and change are not checked, as they may still hold
        // values from the case before.
        if (c.target != 1.0f)
        {
            EXPECT_EQ(player.logic_state.reload_blend.start, c.weight) << c.what;
            EXPECT_FLOAT_EQ(player.logic_state.reload_blend.change, 1.0f - c.weight) << c.what;
        }
        // Cleared so that the next case must set 12 by itself, and so that the final check on a
        // missing character starts from 0.
        player.logic_state.handheld_loaded_amount = 0;
    }
    // A missing character: nothing.
    rig.logic.handheld().apply_reload_handheld_equipment(999, 30);
    EXPECT_EQ(player.logic_state.handheld_loaded_amount, 0u);
}

} // namespace
