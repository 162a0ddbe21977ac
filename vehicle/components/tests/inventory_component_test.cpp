// The vehicle locker and the basic dynamic part: recharging, the defibrillator's uses, the
// parachute's one use, the first-spawn item, the record's bounds, and the part's angle step.
#include "definitions/inventory_item_table.h"
#include "vehicle/components/c_scene_vehicle_component_basic_dynamic.h"
#include "vehicle/components/c_scene_vehicle_component_flare_launcher.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

namespace
{

using locker = c_scene_vehicle_component_inventory;
using m = e_logic_node_mode;
using t = e_logic_node_type;
using component_test::read_record;
using component_test::write_record;

// The definition is declared before the part, so it is built first and destroyed last, and the
// address handed to set_definition holds for the part's whole life.
struct locker_rig
{
    // Building the rig puts no item in the slot. The default item comes in when a test calls
    // reset_runtime, which leaves the defibrillator at 0 uses, or apply_loaded_state, which leaves
    // it full.
    explicit locker_rig(std::int32_t default_item = locker::defibrillator_item)
    {
        component_definition_builder builder(32);
        builder.file_name("locker_test").logic_node({0, 0, 0}, m::input, t::electric, 0, "Power");
        definition = builder.take();
        definition.inventory_default_item = default_item;
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        // Infinite batteries serve every draw; without them the unwired port serves nothing.
        services.settings.infinite_batteries = true;
    }
    void ticks(int n)
    {
        // One context serves all n ticks, so settings and damage are to be set on the rig before
        // the call.
        c_vehicle_tick_context context = services.context();
        for (int i = 0; i < n; ++i)
            part.simulate_tick(context);
    }
    c_component_definition definition;
    locker part;
    recording_vehicle_services services;
};

// Ticks for a full charge from empty, one spare.
int full_charge_ticks(std::int32_t item)
{
    // The simulation runs 60 ticks to the second: a recharge time of 2.5 s would give 150 ticks,
    // plus the spare, 151. The spare covers rounding when many small charge steps are added up.
    return static_cast<int>(std::ceil(inventory_item_get_definition(item).recharge_time * 60.0f)) + 1;
}

// One of each small part, set up from hand-made definitions, and a part of each to read into.
struct launcher_seed_rig
{
    // Only the written part of each pair is given a state. The copies are bound to the same
    // definitions and otherwise left as built, so what they hold after a read came from the
    // record.
    launcher_seed_rig()
    {
        component_definition_builder flare(49);
        flare.logic_node({0, 0, 0}, m::input, t::on_off).logic_node({0, 0, 0}, m::output, t::on_off);
        launcher_definition = flare.take();
        component_definition_builder kept(32);
        kept.logic_node({0, 0, 0}, m::input, t::electric);
        locker_definition = kept.take();
        locker_definition.inventory_default_item = locker::defibrillator_item;
        component_definition_builder turned(12);
        turned.logic_node({0, 0, 0}, m::input, t::number);
        part_definition = turned.take();
        for (auto* p : {&launcher, &launcher_copy})
            set_up(*p, launcher_definition);
        for (auto* p : {&store, &store_copy})
            set_up(*p, locker_definition);
        for (auto* p : {&part, &part_copy})
            set_up(*p, part_definition);
        launcher.flare_type =
            c_scene_vehicle_component_flare_launcher::e_component_flare_type::smoke_parachute;
        launcher.flare_color = c_scene_vehicle_component_flare_launcher::e_component_flare_color::green;
        launcher.muzzle_velocity = 60.0f;
        launcher.is_launched = true;
        // Fills the slot with the definition's default item. store_copy gets no such call, which
        // is what gives the item comparison at the end of the round trip its meaning.
        store.apply_loaded_state();
        part.angle_input.value = 0.5f;
    }
    // Takes the shared base so that one routine serves all three part types. The definition goes
    // in first because the ports are bound from its logic nodes, and registering follows binding.
    static void set_up(c_scene_vehicle_component_dynamic_base& p, c_component_definition& definition)
    {
        p.set_definition(&definition);
        p.bind_ports();
        p.register_ports();
    }
    c_component_definition launcher_definition;
    c_component_definition locker_definition;
    c_component_definition part_definition;
    c_scene_vehicle_component_flare_launcher launcher;
    c_scene_vehicle_component_flare_launcher launcher_copy;
    locker store;
    locker store_copy;
    c_scene_vehicle_component_basic_dynamic part;
    c_scene_vehicle_component_basic_dynamic part_copy;
};

} // namespace

TEST(LockerComponent, DefibrillatorGainsAUsePerFullChargeAndStopsAtItsMost)
{
    const inventory_item_info& row = inventory_item_get_definition(locker::defibrillator_item);
    // Both conditions keep the test from passing emptily: with no recharge time there is nothing
    // to wait for, and with a single use the count could not be seen to climb.
    ASSERT_GT(row.recharge_time, 0.0f);
    ASSERT_GT(row.max_uses, 1);
    locker_rig rig;
    rig.part.reset_runtime();
    EXPECT_EQ(rig.part.item.item, locker::defibrillator_item);
    EXPECT_EQ(rig.part.item.uses, 0);
    // The same rig runs on through all passes, so uses must rise by exactly one per full charge.
    // The spare ticks carry over into the next charge and must stay too few to complete another
    // one.
    for (std::int32_t use = 1; use <= row.max_uses; ++use)
    {
        rig.ticks(full_charge_ticks(locker::defibrillator_item));
        EXPECT_EQ(rig.part.item.uses, use);
    }
    // One more full charge after the last use shows that the count is held at max_uses.
    rig.ticks(full_charge_ticks(locker::defibrillator_item));
    EXPECT_EQ(rig.part.item.uses, row.max_uses);
    EXPECT_EQ(rig.part.item.oxygen, row.max_charge) << "stops with the charge full";

    // Unpowered or damaged, the charge stays.
    for (const bool damaged : {false, true})
    {
        // The flag switches two things so that each pass has a single reason not to charge: false
        // is an undamaged part without power, true is a powered part with damage 1.
        locker_rig idle;
        idle.services.settings.infinite_batteries = damaged;
        idle.part.damage = damaged ? 1 : 0;
        idle.part.reset_runtime();
        idle.ticks(full_charge_ticks(locker::defibrillator_item));
        EXPECT_EQ(idle.part.item.oxygen, 0.0f) << damaged;
        EXPECT_EQ(idle.part.item.uses, 0) << damaged;
    }
}

TEST(LockerComponent, ParachuteEmptySlotAndFirstSpawn)
{
    locker_rig parachute(locker::parachute_item);
    parachute.part.reset_runtime();
    parachute.part.damage = 3;
    // A wrong count of 7 is planted so that the tick has something to correct. Ending at 1 shows
    // that the tick sets the count outright, where adding a use would give 8.
    parachute.part.item.uses = 7;
    parachute.ticks(1);
    EXPECT_EQ(parachute.part.item.uses, 1) << "damaged or not";

    locker_rig empty(0);
    empty.part.reset_runtime();
    // 600 ticks are ten seconds, and the slot must still equal a default-built one in every field
    // that its comparison covers.
    empty.ticks(600);
    EXPECT_EQ(empty.part.item, c_inventory_slot{});

    // A first spawn holds a full default item.
    locker_rig spawned;
    // Nothing was read into this part beforehand, so the call takes the first-spawn path and the
    // item starts with all its uses and a full charge, not at 0 as after reset_runtime.
    spawned.part.apply_loaded_state();
    const inventory_item_info& row = inventory_item_get_definition(locker::defibrillator_item);
    EXPECT_EQ(spawned.part.item.item, locker::defibrillator_item);
    EXPECT_EQ(spawned.part.item.uses, row.max_uses);
    EXPECT_EQ(spawned.part.item.oxygen, row.max_charge);
    // A definition's item outside the table gives an empty slot.
    locker_rig odd(5000);
    odd.part.apply_loaded_state();
    EXPECT_EQ(odd.part.item.item, 0);
}

TEST(LockerComponent, RecordKeepsTheItemAndBoundsWhatAFileSays)
{
    // The table's own capacity is used for the limits below, so a change to the defibrillator's
    // row needs no change here.
    const float capacity = inventory_item_get_definition(locker::defibrillator_item).max_charge;
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        locker_rig source;
        source.part.apply_loaded_state();
        locker_rig copy;
        // The flags must match on both sides, as they decide which fields are in the record. 5 is
        // 1 + 4, the two bits that the jet engine tests use for configuration and for state.
        ASSERT_TRUE(read_record(mode, write_record(mode, source.part, 5u), copy.part, 5u));
        EXPECT_EQ(copy.part.item, source.part.item);

        struct hostile_case
        {
            std::int32_t item;
            float oxygen;
            std::int32_t uses;
            c_inventory_slot expected;
        };
        // The expected slot for too much charge and a negative use count: the charge is cut to the
        // capacity and -5 uses become 0. The item itself is kept, since its number is in the
        // table.
        c_inventory_slot capped = c_inventory_slot::construct_item(locker::defibrillator_item);
        capped.oxygen = capacity;
        capped.uses = 0;
        c_inventory_slot zeroed = capped;
        zeroed.oxygen = 0.0f;
        // An item number outside the table empties the whole slot, so the 1.0 of charge and the 3
        // uses beside it go too. A known item keeps its place and has each value brought into
        // range by itself.
        const hostile_case cases[] = {
            {5000, 1.0f, 3, c_inventory_slot{}},
            {-2, 1.0f, 3, c_inventory_slot{}},
            {locker::defibrillator_item, capacity * 1000.0f, -5, capped},
            {locker::defibrillator_item, -4.0f, 0, zeroed},
        };
        for (const hostile_case& c : cases)
        {
            locker_rig bad;
            bad.part.item = c_inventory_slot::construct_item(c.item);
            // Charge and uses are set after construct_item, as assigning its result replaces the
            // whole slot.
            bad.part.item.oxygen = c.oxygen;
            bad.part.item.uses = c.uses;
            locker_rig read;
            ASSERT_TRUE(read_record(mode, write_record(mode, bad.part, 5u), read.part, 5u));
            EXPECT_EQ(read.part.item.item, c.expected.item) << c.item;
            EXPECT_EQ(read.part.item.oxygen, c.expected.oxygen) << c.item;
            EXPECT_EQ(read.part.item.uses, c.expected.uses) << c.item;
        }
    }
    // A charge that is not finite reads 0.
    locker_rig bad;
    bad.part.item = c_inventory_slot::construct_item(locker::defibrillator_item);
    // NaN needs its own case because each ordered comparison with it is false, so a limit written
    // as plain comparisons can let it through.
    bad.part.item.oxygen = std::numeric_limits<float>::quiet_NaN();
    locker_rig read;
    ASSERT_TRUE(read_record(e_archive_mode::binary, write_record(e_archive_mode::binary, bad.part, 5u),
                            read.part, 5u));
    EXPECT_EQ(read.part.item.oxygen, 0.0f);
}

TEST(BasicDynamicComponent, AngleFollowsTheInputWithinItsLimits)
{
    component_definition_builder builder(12);
    builder.file_name("basic_dynamic_test").logic_node({0, 0, 0}, m::input, t::number, 0, "Angle");
    c_component_definition definition = builder.take();
    // The input range -1 to 1 is spread over these limits: angle = -1 + (input + 1) / 2 x 3. Input
    // 0 gives 0.5 and input 1 gives 2. The limits are uneven about 0 so that the middle differs
    // from 0.
    definition.dynamic_min_rotation = -1.0f;
    definition.dynamic_max_rotation = 2.0f;
    c_scene_vehicle_component_basic_dynamic part;
    part.set_definition(&definition);
    part.bind_ports();
    part.register_ports();
    ASSERT_EQ(part.slot_lists.logic.size(), 1u);
    recording_vehicle_services services;
    c_vehicle_tick_context context = services.context();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One part runs through all cases in order. The nan and inf cases come right after the one
    // that ends at 0.5, so their expected 0.5 is both the middle angle and the angle already held.
    // 50 and -50 end at the limits.
    const std::pair<float, float> cases[] = {{-1.0f, -1.0f}, {1.0f, 2.0f},  {0.0f, 0.5f},   {nan, 0.5f},
                                             {inf, 0.5f},    {50.0f, 2.0f}, {-50.0f, -1.0f}};
    for (const auto& [input, angle] : cases)
    {
        part.angle_input.value = input;
        // A single tick must reach the target, even from 2 to -1, so the angle is set directly and
        // not approached at some rate.
        part.simulate_tick(context);
        EXPECT_FLOAT_EQ(part.angle, angle) << input;
    }
}

// The three small parts' binary records read back whole; with MV_WRITE_FUZZ_SEEDS set they are
// written as the component records fuzz target's seeds (kinds 21 to 23).
TEST(SmallPartRecords, RoundTripAndSeedTheFuzzTarget)
{
    launcher_seed_rig rigs;
    // Only the variable's presence counts, so setting it to any value, 0 included, turns the
    // writing on.
    const bool write_seeds = std::getenv("MV_WRITE_FUZZ_SEEDS") != nullptr;
    struct seed_case
    {
        const char* name;
        c_scene_vehicle_component_dynamic_base* written;
        c_scene_vehicle_component_dynamic_base* read;
    };
    // The order here gives the kinds: flare launcher 21, locker 22, basic dynamic 23. A new row
    // belongs at the end, or the seeds after it change kind.
    const seed_case cases[] = {
        {"flare_launcher", &rigs.launcher, &rigs.launcher_copy},
        {"locker", &rigs.store, &rigs.store_copy},
        {"basic_dynamic", &rigs.part, &rigs.part_copy},
    };
    std::uint8_t kind = 21;
    for (const seed_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const vx_array<std::uint8_t> bytes = write_record(e_archive_mode::binary, *c.written, 5u);
        ASSERT_TRUE(read_record(e_archive_mode::binary, bytes, *c.read, 5u));
        // Writing the copy again compares lengths only; the locker's item and the launcher's
        // colour are compared by value after the loop.
        EXPECT_EQ(write_record(e_archive_mode::binary, *c.read, 5u).size(), bytes.size());
        if (write_seeds)
        {
            vx_archive archive(e_archive_mode::binary, true);
            c.written->serialise(5, archive, archive.root());
            vx_array<std::uint8_t> record;
            ASSERT_TRUE(archive.copy_output(record));
            std::ofstream seed(std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/component_records/" +
                                   c.name + ".bin",
                               std::ios::binary);
            // Two bytes lead the record: the kind shifted up by two bits with 3 in the low bits,
            // so 21 gives 87, 22 gives 91 and 23 gives 95, then the flags 5 that the record was
            // written with.
            seed.put(static_cast<char>((kind << 2) | 3)).put(static_cast<char>(5));
            seed.write(reinterpret_cast<const char*>(record.data()),
                       static_cast<std::streamsize>(record.size()));
        }
        ++kind;
    }
    EXPECT_EQ(rigs.store_copy.item, rigs.store.item);
    EXPECT_EQ(rigs.launcher_copy.flare_color, rigs.launcher.flare_color);
}
