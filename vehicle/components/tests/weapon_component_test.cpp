// The weapon component on hand-made definitions: capacities, rounds between pieces and held items,
// the hover text, the free functions of ammunition, ports and couplings, and the record with the
// bounds it puts on what files, saves and uploads say.
#include "definitions/inventory_item_table.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/weapon_rig.h"
#include "vehicle/components/tests/byte_text.h"
#include "vehicle/components/weapon_ammunition.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include <string>
#include <tuple>
#include <vector>

namespace
{

using component_test::read_record;
using component_test::text_of;
using component_test::write_record;

// Sets `uses` straight after construction, so a test can hold counts a stack could not have, such
// as -5, 51 or 5000.
c_inventory_slot ammo_item(std::int32_t type, std::int32_t uses)
{
    c_inventory_slot item = c_inventory_slot::construct_item(type);
    item.uses = uses;
    return item;
}

// What a transfer may change, compared whole.
struct weapon_rounds
{
    // `rounds_of` fills this struct by position, so the field order here and the order in its
    // braces must change together. The defaulted comparison covers all five storage counters as
    // well.
    std::int32_t ammo_type;
    std::int32_t ammo_damage;
    std::uint32_t ammo_loaded;
    std::array<std::uint32_t, 5> storage;
    bool operator==(const weapon_rounds&) const = default;
};

// Returns a copy, so a snapshot taken before a load or unload keeps the old counts while the
// component changes.
weapon_rounds rounds_of(const c_scene_vehicle_component_weapon& w)
{
    return {w.ammo_type, w.ammo_damage, w.ammo_loaded, w.ammo_storage};
}

TEST(WeaponPieces, AClassOneStoreHoldsByItsCalibre)
{
    weapon_rig rig;
    auto& store = rig.make(e_weapon_type::ammo_store, 1, 1000);
    // The definition's capacity is 1000 in all three passes. Only the calibre setting differs, and
    // it moves the limit to 500 for 8 and 200 for 9, while 7 leaves the full 1000.
    for (const auto& [calibre, capacity] : {std::pair{8, 500u}, std::pair{9, 200u}, std::pair{7, 1000u}})
    {
        store.property_ammo_type = calibre;
        // `ammo_type` follows the setting through this reset, so it has to come after the
        // assignment and before the checks.
        store.reset_runtime();
        EXPECT_EQ(store.store_capacity(), capacity) << calibre;
        EXPECT_EQ(store.ammo_type, calibre);
    }
    // Other classes take their own calibre whatever the setting says.
    auto& machine_gun_store = rig.make(e_weapon_type::ammo_store, 0, 200);
    // A calibre that would mean something to a class 1 store. Here the reset must still give type
    // 6 and leave the definition's 200 as the capacity.
    machine_gun_store.property_ammo_type = 9;
    machine_gun_store.reset_runtime();
    EXPECT_EQ(machine_gun_store.ammo_type, 6);
    EXPECT_EQ(machine_gun_store.store_capacity(), 200u);
}

// Runs each row twice on one piece, first as a trial with `false` and then for real with `true`.
// Both calls must give the same answer, but only the second may move rounds.
TEST(WeaponPieces, ItemsLoadByCalibreAndATrialChangesNothing)
{
    struct load_case
    {
        const char* name;
        e_weapon_type kind;
        std::int32_t weapon_class;
        std::int32_t item;
        std::int32_t uses;
        bool loads;
        std::int32_t uses_after;
    };
    // Matching depends on the kind of piece as well as the class: item 47 goes into a class 0 belt
    // but not into a class 0 store. A gun or belt takes one round, so 5 uses become 4, while an
    // empty store of 200 takes all 50 at once. Refused rows repeat their starting uses as
    // `uses_after`.
    const load_case cases[] = {
        {"a machine gun belt takes a light autocannon round", e_weapon_type::ammo_feed, 0, 47, 5, true, 4},
        {"a light autocannon gun refuses a machine gun round", e_weapon_type::gun, 1, 42, 5, false, 5},
        {"a light autocannon gun takes its own HE round", e_weapon_type::gun, 1, 48, 3, true, 2},
        {"a store takes what fits of its calibre", e_weapon_type::ammo_store, 0, 43, 50, true, 0},
        {"a store refuses another calibre", e_weapon_type::ammo_store, 0, 47, 50, false, 50},
        {"a siege rack takes no item", e_weapon_type::ammo_feed, 6, 62, 1, false, 1},
        {"a shell rack takes its own shell only", e_weapon_type::ammo_feed, 4, 67, 1, false, 1},
        {"negative uses load nothing", e_weapon_type::ammo_store, 0, 42, -5, false, -5},
        {"uses above the stack limit load nothing", e_weapon_type::ammo_feed, 0, 42, 51, false, 51},
        {"an empty item loads nothing", e_weapon_type::ammo_feed, 0, 42, 0, false, 0},
        {"a barrel piece takes nothing", e_weapon_type::barrel_extension, 0, 42, 5, false, 5},
    };
    for (const load_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        weapon_rig rig;
        auto& piece = rig.make(c.kind, c.weapon_class, 200);
        // Taken before the trial, so it serves both checks: that the trial changed nothing and
        // that a refused real load changed nothing.
        const weapon_rounds before = rounds_of(piece);
        c_inventory_slot trial = ammo_item(c.item, c.uses);
        // The whole slot is compared later, not just `uses`, so a trial that altered any compared
        // field of the item would fail.
        const c_inventory_slot untouched = trial;
        EXPECT_EQ(piece.load_ammo_from_item(trial, false), c.loads);
        EXPECT_EQ(trial, untouched);
        EXPECT_EQ(rounds_of(piece), before);
        // A fresh item for the real call, so its result does not depend on what the trial did to
        // the first one.
        c_inventory_slot item = ammo_item(c.item, c.uses);
        EXPECT_EQ(piece.load_ammo_from_item(item, true), c.loads);
        EXPECT_EQ(item.uses, c.uses_after);
        // A spent item becomes the empty slot.
        EXPECT_EQ(item.item, c.loads && c.uses_after == 0 ? 0 : c.item);
        // For accepted loads the new counts depend on the kind of piece, so this loop checks just
        // the item. The counts themselves are traced in `LoadedRoundsTakeTheItemsKind`.
        if (!c.loads)
            EXPECT_EQ(rounds_of(piece), before);
    }
}

// Follows where the rounds go: a belt stores one round's calibre and damage type in its own
// fields, whereas a store adds to the counter of that damage type.
TEST(WeaponPieces, LoadedRoundsTakeTheItemsKind)
{
    weapon_rig rig;
    auto& belt = rig.make(e_weapon_type::ammo_feed, 0);
    // Item 49 stands for calibre 7 with damage type 2. Its single use is spent by the load, which
    // is why the slot must compare equal to a default one afterwards.
    c_inventory_slot item = ammo_item(49, 1);
    ASSERT_TRUE(belt.load_ammo_from_item(item, true));
    EXPECT_EQ(belt.ammo_loaded, 1u);
    EXPECT_EQ(belt.ammo_type, 7);
    EXPECT_EQ(belt.ammo_damage, 2);
    EXPECT_EQ(item, c_inventory_slot{});
    // A full piece takes no second round.
    c_inventory_slot more = ammo_item(42, 3);
    // The belt holds a calibre 7 round and the offered item is calibre 6, but the refusal comes
    // down to the belt being full.
    EXPECT_FALSE(belt.load_ammo_from_item(more, true));

    auto& store = rig.make(e_weapon_type::ammo_store, 0, 200);
    // 190 of 200 leaves room for 10. Item 46 is damage type 4, so a box of 30 puts 10 into the
    // last counter and keeps 20.
    store.ammo_storage = {190, 0, 0, 0, 0};
    c_inventory_slot box = ammo_item(46, 30);
    ASSERT_TRUE(store.load_ammo_from_item(box, true));
    EXPECT_EQ(store.ammo_storage, (std::array<std::uint32_t, 5>{190, 0, 0, 0, 10}));
    EXPECT_EQ(box.uses, 20);
    EXPECT_FALSE(store.load_ammo_from_item(box, false)) << "a full store takes nothing";
}

TEST(WeaponPieces, UnloadingTakesTheLowestDamageTypeUpToTheStackLimit)
{
    weapon_rig rig;
    auto& store = rig.make(e_weapon_type::ammo_store, 0, 200);
    // Counters 2 and 4 hold rounds, so 2 is the lowest one that is not empty, and it hands out
    // item 44. The larger index must wait until counter 2 has run out.
    store.ammo_storage = {0, 0, 70, 0, 5};
    // Read from the item table and pinned to 50, because the numbers below rest on it: 70 - 50
    // leaves 20 in the counter. If the table changes, the test stops here instead of failing in
    // less obvious places.
    const std::int32_t limit = inventory_item_get_definition(44).stack_limit;
    ASSERT_EQ(limit, 50);

    c_inventory_slot hand;
    // A trial unload reports that rounds could move, yet leaves the hand empty.
    EXPECT_TRUE(store.unload_ammo_to_item(hand, false));
    EXPECT_EQ(hand, c_inventory_slot{});
    ASSERT_TRUE(store.unload_ammo_to_item(hand, true));
    EXPECT_EQ(hand.item, 44);
    EXPECT_EQ(hand.uses, 50);
    EXPECT_EQ(store.ammo_storage, (std::array<std::uint32_t, 5>{0, 0, 20, 0, 5}));
    // A full item takes no more; an empty hand takes the rest of the lowest counter.
    EXPECT_FALSE(store.unload_ammo_to_item(hand, true));
    // Takes the remaining 20 and so empties counter 2. From here on the store holds just the 5
    // rounds of damage type 4.
    c_inventory_slot second;
    ASSERT_TRUE(store.unload_ammo_to_item(second, true));
    EXPECT_EQ(second.item, 44);
    EXPECT_EQ(second.uses, 20);

    // A piece gives its one round into an item of the same round, never into another.
    auto& belt = rig.make(e_weapon_type::ammo_feed, 0);
    c_inventory_slot round = ammo_item(42, 1);
    ASSERT_TRUE(belt.load_ammo_from_item(round, true));
    // Items 42 and 43 share calibre 6 and differ only in damage type, which is enough to refuse
    // the merge. Otherwise rounds would change their kind by passing through a hand.
    c_inventory_slot other = ammo_item(43, 10);
    EXPECT_FALSE(belt.unload_ammo_to_item(other, true));
    c_inventory_slot same = ammo_item(42, 10);
    ASSERT_TRUE(belt.unload_ammo_to_item(same, true));
    // The 10 rounds already held plus the belt's single one.
    EXPECT_EQ(same.uses, 11);
    EXPECT_EQ(belt.ammo_loaded, 0u);
    EXPECT_FALSE(belt.unload_ammo_to_item(same, true)) << "an empty piece gives nothing";

    // Counts outside 0..stack limit move nothing either way.
    c_inventory_slot forged = ammo_item(44, 5000);
    EXPECT_FALSE(store.unload_ammo_to_item(forged, true));
    EXPECT_EQ(store.ammo_storage[4], 5u);
}

TEST(WeaponPieces, ASiegeRackNeitherLoadsNorUnloads)
{
    weapon_rig rig;
    auto& rack = rig.make(e_weapon_type::ammo_feed, 6);
    // The round is set by hand because this rack accepts no item. Calibre 14 has no item type
    // either, so there is nothing an unload could put in the hand, and the round must stay where
    // it is rather than vanish.
    rack.ammo_loaded = 1;
    rack.ammo_type = 14;
    rack.ammo_damage = 1;
    c_inventory_slot hand;
    EXPECT_FALSE(rack.unload_ammo_to_item(hand, true));
    EXPECT_EQ(rack.ammo_loaded, 1u);
}

// Pins the lookups between item numbers and rounds in both directions: calibre 13 with damage type
// 4 gives item 71, and item 71 gives the same pair back. The rest covers the hover text and the
// starting value of `rng`.
TEST(WeaponPieces, AmmunitionTextsCostsAndItems)
{
    EXPECT_EQ(weapon_ammo_unit_cost(13, 0), 100);
    EXPECT_EQ(weapon_ammo_unit_cost(13, 3), 200);
    EXPECT_EQ(weapon_ammo_unit_cost(6, 0), 1);
    EXPECT_EQ(weapon_ammo_unit_cost(6, 1), 2);
    EXPECT_EQ(weapon_ammo_item_type(6, 0), 42);
    EXPECT_EQ(weapon_ammo_item_type(13, 4), 71);
    EXPECT_EQ(weapon_ammo_item_type(14, 0), 0) << "siege shells have no item";
    // Damage type 5 has an empty short name but still resolves to an item, here 47, so it must not
    // be treated as an out-of-range index.
    EXPECT_EQ(weapon_ammo_item_type(7, 5), 47);
    EXPECT_EQ(weapon_ammo_item_of(71).projectile_type, 13);
    EXPECT_EQ(weapon_ammo_item_of(71).damage_type, 4);
    EXPECT_EQ(weapon_ammo_item_of(72).weapon_class, 7);
    // A number without a name yields empty text, so callers can append the result without a check
    // of their own.
    EXPECT_EQ(weapon_calibre_name(10), "");
    EXPECT_EQ(weapon_damage_short_name(5), "");

    weapon_rig rig;
    auto& store = rig.make(e_weapon_type::ammo_store, 1, 200);
    // The first line adds the counters up, 12 + 3 = 15, and sets the sum against the capacity.
    // Counters at zero get no line, which is why only two damage types follow.
    store.ammo_storage = {12, 0, 0, 0, 3};
    EXPECT_EQ(store.describe_ammo(), "15/200 Light Autocannon\n12/K\n3/I");
    auto& belt = rig.make(e_weapon_type::ammo_feed, 0);
    EXPECT_EQ(belt.describe_ammo(), "Unloaded");
    // The text depends on `ammo_loaded`: the belt read "Unloaded" until this was set. Calibre 6
    // and damage type 3 then supply the two halves of the name.
    belt.ammo_loaded = 1;
    belt.ammo_type = 6;
    belt.ammo_damage = 3;
    EXPECT_EQ(belt.describe_ammo(), "Machine Gun/AP");

    // `rng` starts from the position a component is placed at, so the same spot gives the same
    // value. Being unsigned, a negative remainder stored in it would become a huge number, which
    // the check on the far gun would catch.
    auto& gun = rig.place(rig.define(e_weapon_type::gun, 0), {1, 2, 3});
    EXPECT_EQ(gun.rng, 12u);
    auto& far = rig.place(rig.define(e_weapon_type::gun, 0), {-9000, 0, 0});
    EXPECT_LT(far.rng, 30u) << "a negative sum still gives 0..29";
}

TEST(WeaponPieces, PortsCouplingsAndErrors)
{
    weapon_rig rig;
    c_component_definition& definition = rig.define(e_weapon_type::gun, 0);
    component_definition_builder::add_logic_node(definition, {0, 0, 0}, e_logic_node_mode::input,
                                                 e_logic_node_type::electric);
    // The definition says "autocannon_ammo" on purpose. The class 0 gun must expose the coupling
    // as "machinegun_ammo", so the type follows the weapon class and not the text in the
    // definition.
    component_definition_builder::add_coupling(definition, {0, 0, 0}, 1, "autocannon_ammo", "in", 2);
    auto& gun = rig.place(definition);
    EXPECT_EQ(gun.damage_tolerance, 2u);
    EXPECT_EQ(gun.get_logic_slot_count(), 5u);
    EXPECT_EQ(gun.get_electric_slot_count(), 1u);
    ASSERT_EQ(gun.get_coupling_count(), 1u);
    // An assertion rather than an expectation, since the next line reads through this pointer.
    ASSERT_NE(gun.connector_in.definition, nullptr);
    EXPECT_EQ(gun.connector_in.definition->coupling_type, "machinegun_ammo");
    EXPECT_TRUE(gun.has_error());
    EXPECT_EQ(gun.error_lines(), "Electric not connected\nInput not connected");
    // Wiring the electric node and the input in the editor clears both lines; unwiring brings one back.
    gun.on_connection_changed({0, 0, 0}, static_cast<std::int32_t>(e_logic_node_type::electric), 1);
    EXPECT_EQ(gun.error_lines(), "Input not connected");
    // The electric node and the ammunition input sit on the same voxel {0, 0, 0}, so the position
    // alone cannot tell them apart. The node type does: `electric` reports the power wire and
    // `on_off` the input.
    gun.on_connection_changed({0, 0, 0}, static_cast<std::int32_t>(e_logic_node_type::on_off), 1);
    EXPECT_FALSE(gun.has_error());
    // A last argument of 0 reports the wire as gone. Only the electric line returns, so the two
    // connections are tracked separately.
    gun.on_connection_changed({0, 0, 0}, static_cast<std::int32_t>(e_logic_node_type::electric), 0);
    EXPECT_EQ(gun.error_lines(), "Electric not connected");
    EXPECT_FALSE(gun.can_interact()) << "a machine gun is never loaded by hand";
    EXPECT_FALSE(gun.query_definition_flag());

    auto& store = rig.make(e_weapon_type::ammo_store, 0, 200);
    EXPECT_EQ(store.get_coupling_count(), 4u);
    EXPECT_TRUE(store.can_interact());
    EXPECT_TRUE(store.query_definition_flag());

    // A cannon opens for a shell only while its breech is open and staying open.
    auto& cannon = rig.make(e_weapon_type::gun, 4);
    // With the target still false the breech is open but on its way to closed, and a shell must
    // not be accepted. Both flags are needed.
    cannon.breech_open = true;
    EXPECT_FALSE(cannon.can_interact());
    cannon.breech_open_target = true;
    EXPECT_TRUE(cannon.can_interact());
}

// A definition without "weapon_fire" binds the other three sounds; unbinding lets go of all.
TEST(WeaponPieces, SoundsBindByTheirExactNames)
{
    weapon_rig rig;
    c_component_definition& definition = rig.define(e_weapon_type::gun, 0);
    // "weapon_fire_loud" begins with "weapon_fire", so a comparison by prefix would bind it as the
    // fire sound. The unbound `fire_sound` below shows that whole names are compared.
    for (const char* name : {"weapon_feed", "weapon_breech_open", "weapon_breech_close", "weapon_fire_loud"})
        definition.sfx_datas.emplace_back().name = vx_string(name);
    auto& gun = rig.place(definition);
    // Any value other than 0 would do: it makes the reset of the counter by `bind_named_parts`
    // visible.
    gun.tick_count = 99;
    // Stands in for the audio device. Just its address matters, as binding is expected to keep the
    // pointer and not read through it.
    int audio = 0;
    c_named_part_context context;
    context.audio_device = &audio;
    gun.bind_named_parts(context);
    EXPECT_EQ(gun.sound_context, &context);
    EXPECT_TRUE(gun.feed_sound.is_bound());
    EXPECT_FALSE(gun.fire_sound.is_bound());
    EXPECT_TRUE(gun.breech_open_sound.is_bound());
    EXPECT_TRUE(gun.breech_close_sound.is_bound());
    EXPECT_EQ(gun.breech_close_sound.audio_binding, &audio);
    EXPECT_EQ(gun.tick_count, 0u);
    // `context` is declared after `rig` and therefore destroyed before it. Unbinding first leaves
    // the gun without a pointer to a context that no longer exists.
    gun.unbind_named_parts();
    EXPECT_EQ(gun.sound_context, nullptr);
    EXPECT_FALSE(gun.feed_sound.is_bound());
    EXPECT_FALSE(gun.breech_close_sound.is_bound());
}

TEST(WeaponPieces, ScriptDataReportsRoundsAndCapacity)
{
    // The deleter closes the state on every way out, including the early return of a failed
    // assertion.
    std::unique_ptr<lua_State, decltype(&lua_close)> owner(luaL_newstate(), &lua_close);
    lua_State* state = owner.get();
    ASSERT_NE(state, nullptr);
    weapon_rig rig;
    auto& store = rig.make(e_weapon_type::ammo_store, 1, 1000);
    // No `reset_runtime` follows, so the capacity of 200 expected below comes from the setting
    // itself, even though the definition was made with 1000.
    store.property_ammo_type = 9;
    store.ammo_storage = {30, 0, 0, 0, 12};
    auto& link = rig.make(e_weapon_type::ammo_feed, 0);
    link.ammo_loaded = 1;
    // The store reports the sum of its counters, 30 + 12 = 42. The link reports its one round and
    // a capacity of 0.
    for (const auto& [piece, ammo, capacity] : {std::tuple{&store, 42.0, 200.0}, std::tuple{&link, 1.0, 0.0}})
    {
        lua_newtable(state);
        // The returned index is used for the lookups, not -1: after the first `lua_getfield` the
        // top of the stack is the fetched value and no longer the table.
        const int table = piece->push_lua_data(state, -1);
        lua_getfield(state, table, "ammo");
        EXPECT_EQ(lua_tonumber(state, -1), ammo);
        lua_getfield(state, table, "capacity");
        EXPECT_EQ(lua_tonumber(state, -1), capacity);
        // Clears the table and both values, so the second piece starts on an empty stack.
        lua_settop(state, 0);
    }
}

TEST(WeaponPieces, PanelRowsByKindAndClass)
{
    struct panel_case
    {
        const char* name;
        e_weapon_type kind;
        std::int32_t weapon_class;
        std::vector<const char*> labels;
        // Option values of the last row only. For a class 1 store that is "Ammo Type", so the
        // calibre row is checked by its label alone. It is empty for a charge, whose threshold row
        // offers no choices.
        std::vector<std::int32_t> last_options;
    };
    // The offered damage types narrow with the class: a machine gun store leaves out 1 and 2, an
    // artillery rack 0 and 4, and a siege rack 0, 3 and 4. The value 5 comes first in each list,
    // and the order is compared too.
    const panel_case cases[] = {
        {"a charge", e_weapon_type::charge_impact, 0, {"Impact Threshold"}, {}},
        {"a machine gun store", e_weapon_type::ammo_store, 0, {"Ammo Type"}, {5, 0, 3, 4}},
        {"a light autocannon store",
         e_weapon_type::ammo_store,
         1,
         {"Ammo Caliber", "Ammo Type"},
         {5, 0, 1, 2, 3, 4}},
        {"a battle cannon rack", e_weapon_type::ammo_feed, 4, {"Ammo Type"}, {5, 0, 1, 2, 3, 4}},
        {"an artillery rack", e_weapon_type::ammo_feed, 5, {"Ammo Type"}, {5, 1, 2, 3}},
        {"a siege rack", e_weapon_type::ammo_feed, 6, {"Ammo Type"}, {5, 1, 2}},
        {"a belt link", e_weapon_type::ammo_feed, 0, {}, {}},
        {"a gun", e_weapon_type::gun, 4, {}, {}},
    };
    for (const panel_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        weapon_rig rig;
        const std::vector<logic_gate_panel_row> rows = rig.make(c.kind, c.weapon_class).panel_rows();
        // Stops the test on a mismatch, because the loop below indexes `labels` by the row number.
        ASSERT_EQ(rows.size(), c.labels.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_STREQ(rows[i].label, c.labels[i]);
        // A belt link and a gun have no rows, and `back()` on an empty vector is undefined.
        if (rows.empty())
            continue;
        std::vector<std::int32_t> options;
        for (const logic_gate_panel_option& option : rows.back().options)
            options.push_back(option.value);
        EXPECT_EQ(options, c.last_options);
    }
    // The threshold's unit is printed as it is: "%m" would print the C library's error text.
    weapon_rig rig;
    // Copied by value, as the vector returned by `panel_rows` is gone at the end of this
    // statement.
    const logic_gate_panel_row threshold = rig.make(e_weapon_type::charge_explosion, 0).panel_rows().at(0);
    char text[32];
    std::snprintf(text, sizeof(text), threshold.format, 12.5);
    EXPECT_STREQ(text, "12.50m/s");
}

// ---- record ----

TEST(WeaponRecord, RoundTripsInBothArchives)
{
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        weapon_rig rig;
        // Writer and reader are placed from this one definition, so both apply the same capacity
        // and any difference comes from the record.
        c_component_definition& definition = rig.define(e_weapon_type::ammo_store, 1, 1000);
        auto& written = rig.place(definition);
        written.property_ammo_type = 8;
        written.property_ammo_damage = 1;
        // Carries calibre 8 into `ammo_type`. The state to be recorded is set after it, so the
        // reset cannot disturb it.
        written.reset_runtime();
        // 3 + 400 + 7 = 410 rounds stay below the 500 a calibre 8 store may hold. A larger sum
        // would be cut on reading and the comparison would fail.
        written.ammo_storage = {3, 400, 0, 0, 7};
        written.reload_counter = 9;
        written.breech_open = true;
        written.ammo_shift_counter = 4;
        // 0.5 and -1, like the threshold 2.5 below, are exact as floats, so they can be compared
        // with plain equality even after passing through XML text.
        written.ammo_shift_offset = {0.5f, 0.0f, -1.0f};
        written.is_detonated = true;
        written.rng = 17;
        written.impact_sensor_threshold.construct_from_text(vx_string("2.5"));
        const vx_array<std::uint8_t> bytes = write_record(mode, written, 7);

        auto& read = rig.place(definition);
        ASSERT_TRUE(read_record(mode, bytes, read, 7));
        EXPECT_EQ(read.property_ammo_type, 8);
        EXPECT_EQ(read.property_ammo_damage, 1);
        EXPECT_EQ(rounds_of(read), rounds_of(written));
        EXPECT_EQ(read.reload_counter, 9u);
        EXPECT_TRUE(read.breech_open);
        EXPECT_EQ(read.ammo_shift_counter, 4u);
        EXPECT_EQ(read.ammo_shift_offset.z, -1.0f);
        EXPECT_TRUE(read.is_detonated);
        EXPECT_EQ(read.rng, 17u);
        EXPECT_EQ(read.impact_sensor_threshold.value, 2.5f);
        // Also catches recorded fields that the checks above do not name: if one were lost on
        // reading, the second record would differ from the first.
        EXPECT_EQ(text_of(write_record(mode, read, 7)), text_of(bytes)) << "a second round writes the same";
    }
}

TEST(WeaponRecord, EmptyCountersWriteNoKeysInXmlAndAllFiveInBinary)
{
    weapon_rig rig;
    auto& store = rig.make(e_weapon_type::ammo_store, 0, 200);
    const std::string xml = text_of(write_record(e_archive_mode::xml, store, 7));
    EXPECT_EQ(xml.find("ammo_storage"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("ammo_shift_offset"), std::string::npos) << xml;
    // Binary records carry zero counters and a zero offset in full, so filling them must not
    // change the size. In XML the same zeros are left out.
    const std::uint32_t empty_size = write_record(e_archive_mode::binary, store, 7).size();
    store.ammo_storage = {1, 2, 3, 4, 5};
    store.ammo_shift_offset = {1.0f, 1.0f, 1.0f};
    EXPECT_EQ(write_record(e_archive_mode::binary, store, 7).size(), empty_size);
    EXPECT_NE(text_of(write_record(e_archive_mode::xml, store, 7)).find("ammo_storage4=\"5\""),
              std::string::npos);
}

TEST(WeaponRecord, ReadingBoundsWhatDataSays)
{
    struct bound_case
    {
        const char* name;
        e_weapon_type kind;
        std::int32_t weapon_class;
        const char* attributes;
        std::int32_t property_ammo_type;
        std::int32_t property_ammo_damage;
        std::int32_t ammo_damage;
        std::uint32_t ammo_loaded;
    };
    // A damage type that is present but out of range becomes 5, while an absent one becomes 0, so
    // the two cases must be kept apart. The calibre falls back to 7 instead of the nearest bound:
    // 12 does not become 9. The launcher's 4000000000 does not fit a signed 32-bit integer, yet it
    // has to end at the capacity and not turn negative.
    const bound_case cases[] = {
        {"a damage type past 5 reads 5", e_weapon_type::ammo_store, 0,
         R"(property_ammo_damage="9" ammo_damage="9")", 7, 5, 5, 0},
        {"a negative damage type reads 5", e_weapon_type::ammo_feed, 4,
         R"(property_ammo_damage="-1" ammo_damage="-2147483648")", 7, 5, 5, 0},
        {"absent damage types read 0", e_weapon_type::ammo_store, 0, "", 7, 0, 0, 0},
        {"a class-1 store's calibre outside 7..9 reads 7", e_weapon_type::ammo_store, 1,
         R"(property_ammo_type="12" property_ammo_damage="1")", 7, 1, 0, 0},
        {"a class-1 store keeps calibre 9", e_weapon_type::ammo_store, 1, R"(property_ammo_type="9")", 9, 0,
         0, 0},
        {"a gun holds at most one round", e_weapon_type::gun, 0, R"(ammo_loaded="7" ammo_damage="4")", 7, 0,
         4, 1},
        {"a launcher holds at most its capacity", e_weapon_type::launcher, 0, R"(ammo_loaded="4000000000")",
         7, 0, 0, 200},
    };
    for (const bound_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        weapon_rig rig;
        // Capacity 200 goes to all rows, including the gun. Its limit of one round therefore comes
        // from its kind and not from the definition.
        auto& piece = rig.make(c.kind, c.weapon_class, 200);
        const std::string text = std::string("<c ") + c.attributes + "/>";
        ASSERT_TRUE(read_record(e_archive_mode::xml, component_test::bytes_of(text), piece, 7));
        EXPECT_EQ(piece.property_ammo_type, c.property_ammo_type);
        EXPECT_EQ(piece.property_ammo_damage, c.property_ammo_damage);
        EXPECT_EQ(piece.ammo_damage, c.ammo_damage);
        EXPECT_EQ(piece.ammo_loaded, c.ammo_loaded);
    }
}

TEST(WeaponRecord, AChargesImpactThresholdReadsWithin0To50)
{
    struct threshold_case
    {
        const char* child;
        float value;
    };
    // Finite values move to the nearest bound, 80 to 50 and -3 to 0. Infinity is different: it
    // reads as 0, not as the upper bound, and it is given through the text alone, without a
    // `value` attribute.
    const threshold_case cases[] = {
        {R"(<impact_sensor_threshold text="12" value="12"/>)", 12.0f},
        {R"(<impact_sensor_threshold text="80" value="80"/>)", 50.0f},
        {R"(<impact_sensor_threshold text="-3" value="-3"/>)", 0.0f},
        {R"(<impact_sensor_threshold text="inf"/>)", 0.0f},
    };
    for (const threshold_case& c : cases)
    {
        SCOPED_TRACE(c.child);
        weapon_rig rig;
        auto& charge = rig.make(e_weapon_type::charge_impact, 0);
        const std::string text = std::string("<c>") + c.child + "</c>";
        ASSERT_TRUE(read_record(e_archive_mode::xml, component_test::bytes_of(text), charge, 7));
        EXPECT_EQ(charge.impact_sensor_threshold.value, c.value);
    }
}

TEST(WeaponRecord, StoreCountersAreReadWithinTheCapacity)
{
    weapon_rig rig;
    auto& store = rig.make(e_weapon_type::ammo_store, 0, 200);
    // Counters are filled in order from what room is left: 150 fits, 100 is cut to the remaining
    // 50, and the others get 0. The third value guards against limiting by a sum, since 200 +
    // 4294967295 wraps to 199 in 32 bits and would look as if it fitted.
    const std::string text =
        R"(<c ammo_storage0="150" ammo_storage1="100" ammo_storage2="4294967295" ammo_storage4="1"/>)";
    ASSERT_TRUE(read_record(e_archive_mode::xml, component_test::bytes_of(text), store, 4));
    EXPECT_EQ(store.ammo_storage, (std::array<std::uint32_t, 5>{150, 50, 0, 0, 0}));
    // Valid indices are 0 to 4. Outside them the result is null, so a caller with an index from
    // data has to check it before use.
    EXPECT_EQ(store.store_counter(5), nullptr);
    EXPECT_EQ(store.store_counter(-1), nullptr);
}

// Each weapon kind the component records fuzz target reads, with rounds in it, round-trips in
// binary; with MV_WRITE_FUZZ_SEEDS set the records are written as that target's seeds.
TEST(WeaponRecord, EveryKindRoundTripsAndSeedsTheRecordFuzzTarget)
{
    struct seed_case
    {
        const char* name;
        e_weapon_type kind;
        std::int32_t weapon_class;
        e_weapon_belt_type belt_type;
        std::uint32_t capacity;
    };
    // The order of the rows matters: `seed_kind` starts at 24 and grows by one per row, so the
    // last row is 31. A row inserted in the middle would change the number written for those after
    // it.
    const seed_case cases[] = {
        {"weapon_store", e_weapon_type::ammo_store, 0, e_weapon_belt_type::belt_link, 200},
        {"weapon_store_calibre", e_weapon_type::ammo_store, 1, e_weapon_belt_type::belt_link, 1000},
        {"weapon_gun", e_weapon_type::gun, 0, e_weapon_belt_type::belt_link, 0},
        {"weapon_link", e_weapon_type::ammo_feed, 0, e_weapon_belt_type::belt_link, 0},
        {"weapon_feeder", e_weapon_type::ammo_feed, 0, e_weapon_belt_type::belt_feeder, 0},
        {"weapon_splitter", e_weapon_type::ammo_feed, 0, e_weapon_belt_type::belt_splitter, 0},
        {"weapon_launcher", e_weapon_type::launcher, 0, e_weapon_belt_type::belt_link, 8},
        {"weapon_rack", e_weapon_type::ammo_feed, 4, e_weapon_belt_type::belt_link, 0},
    };
    // Only the presence of the variable counts, so even an empty value turns writing on.
    const bool write_seeds = std::getenv("MV_WRITE_FUZZ_SEEDS") != nullptr;
    std::uint8_t seed_kind = 24;
    for (const seed_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        weapon_rig rig;
        c_component_definition& definition = rig.define(c.kind, c.weapon_class, c.capacity, c.belt_type);
        auto& written = rig.place(definition);
        written.property_ammo_type = c.weapon_class == 1 ? 9 : 7;
        written.property_ammo_damage = 1;
        written.reset_runtime();
        // The amounts must fit the limits applied on reading, or the round trip would fail. The
        // class 1 store is set to calibre 9 and so holds 200 despite its 1000: 10 + 150 + 2 = 162.
        // The launcher gets 6 of its 8, and the other pieces their single round.
        if (c.kind == e_weapon_type::ammo_store)
            written.ammo_storage = {10, c.weapon_class == 1 ? 150u : 40u, 0, 0, 2};
        else
            written.ammo_loaded = c.kind == e_weapon_type::launcher ? 6 : 1;
        written.ammo_shift_counter = c.weapon_class == 4 ? 30 : 0;
        written.input_bool_0.value = true;
        written.rng = 21;
        const vx_array<std::uint8_t> bytes = write_record(e_archive_mode::binary, written, 5);
        auto& read = rig.place(definition);
        ASSERT_TRUE(read_record(e_archive_mode::binary, bytes, read, 5));
        EXPECT_EQ(rounds_of(read), rounds_of(written));
        EXPECT_EQ(read.ammo_shift_counter, written.ammo_shift_counter);
        // Reached only if the record could be read back, because the assertion above leaves the
        // test otherwise.
        if (write_seeds)
        {
            // The target's seed: class and layout version, flags, then the record.
            vx_archive archive(e_archive_mode::binary, true);
            written.serialise(5, archive, archive.root());
            vx_array<std::uint8_t> record;
            ASSERT_TRUE(archive.copy_output(record));
            std::ofstream seed(std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/component_records/" +
                                   c.name + ".bin",
                               std::ios::binary);
            // The kind sits above the two low bits: 24 gives 24 * 4 + 3 = 99 and 31 gives 127. Six
            // bits remain for it, so 63 is the highest kind this byte can hold.
            seed.put(static_cast<char>((seed_kind << 2) | 3)).put(static_cast<char>(5));
            seed.write(reinterpret_cast<const char*>(record.data()),
                       static_cast<std::streamsize>(record.size()));
        }
        // Advances whether or not files are written, which keeps the number tied to the row.
        ++seed_kind;
    }
}

TEST(WeaponRecord, ABinaryRecordCutShortStopsAtItsEnd)
{
    weapon_rig rig;
    auto& store = rig.make(e_weapon_type::ammo_store, 0, 200);
    store.ammo_storage = {100, 0, 0, 0, 0};
    vx_array<std::uint8_t> bytes = write_record(e_archive_mode::binary, store, 7);
    // Tries lengths 0, 3, 6 and so on, all shorter than the full record, so the input ends at many
    // different places within it.
    for (std::uint32_t cut = 0; cut < bytes.size(); cut += 3)
    {
        vx_array<std::uint8_t> shorter;
        shorter.set_count(cut);
        std::memcpy(shorter.data(), bytes.data(), cut);
        // A new store for each length, so values read in an earlier pass cannot hide what this one
        // leaves behind.
        auto& read = rig.make(e_weapon_type::ammo_store, 0, 200);
        vx_archive archive(e_archive_mode::binary, false);
        ASSERT_TRUE(archive.load_input(shorter));
        // The outcome of the read is not checked, since a short record may fill some fields and
        // not others. What must hold is that whatever was read stays within the limits below.
        archive.serialise_child(archive.root(), "c",
                                [&](vx_xml_node* element) { read.serialise(7, archive, element); });
        EXPECT_LE(read.store_total(), 200u);
        EXPECT_LE(read.ammo_loaded, 1u);
    }
}

} // namespace

TEST(WeaponCookOff, StartsOnceOnAStoreNotYetDetonated)
{
    struct cook_off_case
    {
        const char* name;
        std::int32_t weapon_class;
        std::uint32_t capacity;
        std::int32_t bursts;
    };
    // The stores hold no rounds here, so the count comes from the capacity. The rows agree with
    // one burst per ten rounds, kept between 12 and 50: 200 gives 20, 50 would give 5 and is
    // raised to 12, and 5000 would give 500 and is cut to 50.
    const cook_off_case cases[] = {
        {"200 machine gun rounds", 0, 200, 20},
        {"a small box bursts at least 12 times", 0, 50, 12},
        {"a large one at most 50", 1, 5000, 50},
    };
    for (const cook_off_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        weapon_rig rig;
        auto& store = rig.make(e_weapon_type::ammo_store, c.weapon_class, c.capacity);
        store.start_cook_off();
        EXPECT_TRUE(store.cook_off_started);
        EXPECT_EQ(store.cook_off_bursts, c.bursts);
        EXPECT_EQ(store.cook_off_delay, 0);
        // The authority's own event coming back mid-count restarts nothing.
        store.cook_off_bursts = 7;
        // Together with the 7 bursts this differs from the starting values of 20, 12 or 50 bursts
        // and delay 0, so a restart by the second call would show in either field.
        store.cook_off_delay = 3;
        store.start_cook_off();
        EXPECT_EQ(store.cook_off_bursts, 7);
        EXPECT_EQ(store.cook_off_delay, 3);
    }
    weapon_rig rig;
    auto& spent = rig.make(e_weapon_type::ammo_store, 0, 200);
    // Set directly, without a cook-off before it, so the refusal rests on this flag and not on
    // `cook_off_started`.
    spent.is_detonated = true;
    spent.start_cook_off();
    EXPECT_FALSE(spent.cook_off_started) << "a detonated store never cooks off again";
    auto& gun = rig.make(e_weapon_type::gun, 0, 0);
    gun.start_cook_off();
    EXPECT_FALSE(gun.cook_off_started) << "only stores cook off";
}
