// The ammunition feed chain on hand-made pieces joined coupling to coupling: pulls from guns and
// pieces, the refill behind a moved round, calibre stops, splitters, feeders before a closed
// breech, vehicle connector partners, shift times, infinite ammunition, chains that start empty
// and a chain far longer than any call stack.
#include "vehicle/components/testing/weapon_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using weapon = c_scene_vehicle_component_weapon;

// A store of class 0 with 200 kinetic rounds, links and a gun in one line, pieces in line order.
struct belt_line
{
    weapon_rig rig;
    // Plain pointers in belt order: the store first, the links at 1 to links, the gun last. The
    // pieces must keep their addresses while the rig grows, because these pointers are taken as
    // each one is made.
    std::vector<weapon*> pieces;

    // Builds the line from the store end. With links = 0 the store couples straight to the gun,
    // and at(1) is then the gun and not a link.
    explicit belt_line(std::size_t links, std::int32_t weapon_class = 0, bool full_links = false)
    {
        weapon& store = rig.make(e_weapon_type::ammo_store, weapon_class, 200);
        store.ammo_storage[0] = 200;
        pieces.push_back(&store);
        // One definition serves the whole run of links, so a belt of 20000 pieces still needs a
        // single feed definition.
        c_component_definition& link_definition = rig.define(e_weapon_type::ammo_feed, weapon_class);
        for (std::size_t i = 0; i < links; ++i)
        {
            weapon& link = rig.place(link_definition);
            if (full_links)
            {
                // A full link carries the store's own type and damage, so the gun finds a fitting
                // round right beside it. These rounds come on top of the store's 200.
                link.ammo_loaded = 1;
                link.ammo_type = store.ammo_type;
                link.ammo_damage = 0;
            }
            // The coupling has to come before the push_back, while pieces.back() is still the
            // piece upstream of this link.
            weapon_rig::chain(*pieces.back(), link);
            pieces.push_back(&link);
        }
        weapon& gun = rig.make(e_weapon_type::gun, weapon_class);
        weapon_rig::chain(*pieces.back(), gun);
        pieces.push_back(&gun);
    }
    weapon& store() { return *pieces.front(); }
    weapon& gun() { return *pieces.back(); }
    weapon& at(std::size_t i) { return *pieces.at(i); }
};

// Default settings leave infinite ammunition off, so the pulls made with them have to take their
// rounds out of a source.
const vehicle_game_settings limited{};

TEST(WeaponFeed, TheGunTakesTheLinksRoundAndTheLinkRefillsAtOnce)
{
    belt_line line(1, 0, true);
    // One call moves two rounds: the link's goes into the gun and one from the store takes its
    // place. From 200 + 1 rounds the line ends with 199 in the store, 1 in the link and 1 in the
    // gun.
    EXPECT_TRUE(line.gun().pull_round(nullptr, limited));
    EXPECT_EQ(line.gun().ammo_loaded, 1u);
    EXPECT_EQ(line.gun().ammo_type, 6);
    EXPECT_EQ(line.at(1).ammo_loaded, 1u) << "the link refilled from the box";
    EXPECT_EQ(line.store().ammo_storage[0], 199u);
    // The guards hold the pieces to one walk a tick; the next tick pulls again.
    line.gun().ammo_loaded = 0;
    // The gun has room again, so what refuses this pull is the guard the first walk left behind.
    // end_tick lifts it.
    EXPECT_FALSE(line.gun().pull_round(nullptr, limited));
    line.rig.end_tick();
    EXPECT_TRUE(line.gun().pull_round(nullptr, limited));
    EXPECT_EQ(line.store().ammo_storage[0], 198u);
}

// With the rule that counts a transfer from an empty piece as a move, this gun would stay empty
// for ever: the gap never reaches the box.
TEST(WeaponFeed, AChainThatStartsEmptyFeedsItsGun)
{
    belt_line line(2);
    int pulls = 0;
    // The limit of five ends the test with a failure when no round arrives, instead of looping for
    // ever.
    while (line.gun().ammo_loaded == 0 && pulls < 5)
    {
        line.gun().pull_round(nullptr, limited);
        line.rig.end_tick();
        ++pulls;
    }
    EXPECT_LE(pulls, 2);
    EXPECT_EQ(line.gun().ammo_loaded, 1u);
    // The final 1 is the round in the gun, checked on its own just above. Both links are counted
    // because a refill may have left a round in either of them.
    EXPECT_EQ(line.store().store_total() + line.at(1).ammo_loaded + line.at(2).ammo_loaded + 1, 200u)
        << "no round made or lost";
}

TEST(WeaponFeed, RoundsOfAnotherCalibreStopAtTheGun)
{
    for (const std::size_t links : {0u, 1u})
    {
        SCOPED_TRACE(links);
        belt_line line(links);
        // The line is built for one calibre and the store's type is changed afterwards, so gun and
        // store disagree while every coupling stays in place.
        line.store().ammo_type = 7;
        EXPECT_FALSE(line.gun().pull_round(nullptr, limited));
        EXPECT_EQ(line.gun().ammo_loaded, 0u);
        // An empty link may take the odd round before the gun refuses it, so the sum counts store
        // and link together and does not say which of them holds it.
        EXPECT_EQ(line.store().store_total() + (links == 1 ? line.at(1).ammo_loaded : 0), 200u);
    }
}

TEST(WeaponFeed, ASplitterPassesThroughOneBranchByItsInput)
{
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on);
        weapon_rig rig;
        weapon& store = rig.make(e_weapon_type::ammo_store, 0, 200);
        store.ammo_storage[0] = 200;
        weapon& splitter = rig.make(e_weapon_type::ammo_feed, 0, 0, e_weapon_belt_type::belt_splitter);
        weapon& gun_1 = rig.make(e_weapon_type::gun, 0);
        weapon& gun_2 = rig.make(e_weapon_type::gun, 0);
        // The splitter has two outputs, so each coupling is named here: connector_out leads to
        // gun_1 and connector_out_b to gun_2.
        weapon_rig::join(store, store.connector_out, splitter, splitter.connector_in);
        weapon_rig::join(splitter, splitter.connector_out, gun_1, gun_1.connector_in);
        weapon_rig::join(splitter, splitter.connector_out_b, gun_2, gun_2.connector_in);
        // Off opens the branch at connector_out, on the one at connector_out_b.
        splitter.input_bool_0.value = on;
        gun_1.pull_round(nullptr, limited);
        // Both guns pull in the same tick. With the input on, gun_1 has already tried and got
        // nothing, and that failed walk must not keep gun_2 from its round.
        gun_2.pull_round(nullptr, limited);
        EXPECT_EQ(gun_1.ammo_loaded, on ? 0u : 1u);
        EXPECT_EQ(gun_2.ammo_loaded, on ? 1u : 0u);
    }
}

TEST(WeaponFeed, AFeederStopsBeforeAClosedBreechAndTheLastLinkPulls)
{
    weapon_rig rig;
    weapon& store = rig.make(e_weapon_type::ammo_store, 0, 200);
    store.ammo_storage[0] = 200;
    weapon& feeder = rig.make(e_weapon_type::ammo_feed, 0, 0, e_weapon_belt_type::belt_feeder);
    weapon& link = rig.make(e_weapon_type::ammo_feed, 0);
    weapon& gun = rig.make(e_weapon_type::gun, 0);
    weapon_rig::chain(store, feeder);
    weapon_rig::chain(feeder, link);
    weapon_rig::chain(link, gun);
    // The push starts at the feeder, which is empty itself: the round comes out of the store and
    // ends in the link, one piece short of the gun.
    EXPECT_TRUE(feeder.push_round(nullptr, limited));
    EXPECT_EQ(gun.ammo_loaded, 0u) << "a machine gun takes no part in a push";
    EXPECT_EQ(link.ammo_loaded, 1u);
    EXPECT_EQ(store.store_total(), 199u);
    // The guards show how far the push went: it reached the link and did not enter the gun.
    EXPECT_TRUE(link.push_guard);
    EXPECT_FALSE(gun.push_guard);
}

TEST(WeaponFeed, ConnectorPartnersPassRoundsBothWays)
{
    for (const bool reversed : {false, true})
    {
        SCOPED_TRACE(reversed);
        weapon_rig rig;
        weapon& store = rig.make(e_weapon_type::ammo_store, 0, 200);
        store.ammo_storage[0] = 200;
        weapon& near = rig.make(e_weapon_type::ammo_feed, 0, 0, e_weapon_belt_type::belt_connector);
        weapon& far = rig.make(e_weapon_type::ammo_feed, 0, 0, e_weapon_belt_type::belt_connector);
        weapon& gun = rig.make(e_weapon_type::gun, 0);
        // The store and the gun swap ends between the two runs while the partner pointers stay the
        // same, so a round has to cross from near to far and from far to near.
        weapon& fed_side = reversed ? far : near;
        weapon& gun_side = reversed ? near : far;
        weapon_rig::join(store, store.connector_out, fed_side, fed_side.connector_in);
        // Both connectors use connector_in for their belt. Nothing couples them to each other; the
        // partner pointers are the only way across.
        weapon_rig::join(gun_side, gun_side.connector_in, gun, gun.connector_in);
        near.connector_partner = &far;
        far.connector_partner = &near;
        EXPECT_TRUE(gun.pull_round(nullptr, limited));
        EXPECT_EQ(gun.ammo_loaded, 1u);
        // Store 199 and gun 1 make up the 200, so neither connector kept a round on the way.
        EXPECT_EQ(store.store_total(), 199u);
        // Clearing from one end must reset both pointers, or the far piece would go on pointing at
        // a partner that has let go of it.
        near.clear_connector_partner();
        EXPECT_EQ(far.connector_partner, nullptr);
        EXPECT_EQ(near.connector_partner, nullptr);
    }
}

TEST(WeaponFeed, ShellsAndHeavyRoundsRestInEachPiece)
{
    struct shift_case
    {
        std::int32_t weapon_class;
        std::int32_t projectile_type;
        std::uint32_t ticks;
    };
    // Class 1 appears twice, with 6 ticks for type 9 and 0 for type 7, so the time follows the
    // projectile and not the class alone.
    for (const shift_case& c : {shift_case{4, 12, 30}, shift_case{5, 13, 90}, shift_case{6, 14, 240},
                                shift_case{3, 9, 6}, shift_case{1, 9, 6}, shift_case{1, 7, 0}})
    {
        SCOPED_TRACE(c.weapon_class);
        EXPECT_EQ(weapon::shift_time(c.weapon_class, c.projectile_type), c.ticks);
        weapon_rig rig;
        weapon& source = rig.make(e_weapon_type::ammo_feed, c.weapon_class);
        weapon& rack = rig.make(e_weapon_type::ammo_feed, c.weapon_class);
        weapon_rig::chain(source, rack);
        source.ammo_loaded = 1;
        source.ammo_type = c.projectile_type;
        source.ammo_damage = 1;
        EXPECT_TRUE(rack.pull_round(nullptr, limited));
        EXPECT_EQ(rack.ammo_loaded, 1u);
        // The round counts as loaded from the moment it arrives; the counter alone holds it back
        // until the shift has run out.
        EXPECT_EQ(rack.ammo_shift_counter, c.ticks);
    }
    // A piece whose shift runs neither gives nor takes.
    weapon_rig rig;
    weapon& source = rig.make(e_weapon_type::ammo_feed, 4);
    weapon& rack = rig.make(e_weapon_type::ammo_feed, 4);
    weapon_rig::chain(source, rack);
    source.ammo_loaded = 1;
    // The round is there and the rack is empty, so the running shift is the one thing that can
    // refuse this pull.
    source.ammo_shift_counter = 3;
    EXPECT_FALSE(rack.pull_round(nullptr, limited));
    EXPECT_EQ(rack.ammo_loaded, 0u);
}

TEST(WeaponFeed, InfiniteAmmunitionLeavesTheSourcesUntouched)
{
    vehicle_game_settings infinite;
    infinite.infinite_ammo = true;
    for (const std::size_t links : {0u, 1u})
    {
        SCOPED_TRACE(links);
        belt_line line(links, 0, true);
        EXPECT_TRUE(line.gun().pull_round(nullptr, infinite));
        EXPECT_EQ(line.gun().ammo_loaded, 1u);
        EXPECT_EQ(line.store().store_total(), 200u);
        // Without links at(1) is the gun, so the check that the link kept its round applies to the
        // second run alone.
        if (links == 1)
            EXPECT_EQ(line.at(1).ammo_loaded, 1u);
    }
}

TEST(WeaponFeed, ARoundIntoAStoreKeepsItsDamageType)
{
    weapon_rig rig;
    weapon& link = rig.make(e_weapon_type::ammo_feed, 0);
    weapon& store = rig.make(e_weapon_type::ammo_store, 0, 200);
    // The link's output leads into the store's input, the reverse of a belt that feeds a gun.
    weapon_rig::join(store, store.connector_in, link, link.connector_out);
    link.ammo_loaded = 1;
    link.ammo_type = 6;
    link.ammo_damage = 3;
    // The receiver makes the call and the giver is the argument. The damage type picks the
    // counter, so a round of type 3 lands in ammo_storage[3].
    EXPECT_TRUE(store.transfer_round(link, limited));
    EXPECT_EQ(store.ammo_storage[3], 1u);
    EXPECT_EQ(link.ammo_loaded, 0u);
    // A damage type no counter holds moves nothing.
    link.ammo_loaded = 1;
    // The damage type serves as an index into the store's counters, so one out of range has to be
    // refused before anything is written.
    link.ammo_damage = 9;
    // Both guards are cleared so that the refusal comes from the damage type and not from a mark
    // left by the first transfer.
    store.pull_guard = link.pull_guard = false;
    EXPECT_FALSE(store.transfer_round(link, limited));
    EXPECT_EQ(link.ammo_loaded, 1u);
    EXPECT_EQ(store.store_total(), 1u);
}

// A vehicle file may chain tens of thousands of links; the walk takes no call frame per piece
// (the sanitizer build runs it with its smaller stack budget).
TEST(WeaponFeed, ATwentyThousandPieceBeltPullsWithoutExhaustingTheStack)
{
    belt_line line(20000);
    int pulls = 0;
    while (line.gun().ammo_loaded == 0 && pulls < 3)
    {
        line.gun().pull_round(nullptr, limited);
        line.rig.end_tick();
        ++pulls;
    }
    EXPECT_EQ(line.gun().ammo_loaded, 1u);
    // With one round in the gun and 199 in the store, none is left behind in the 20000 links: the
    // round crossed the whole belt.
    EXPECT_EQ(line.store().store_total(), 199u);
}

} // namespace
