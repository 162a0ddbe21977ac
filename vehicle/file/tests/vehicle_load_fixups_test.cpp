// The load-time fix-ups: logic links and overlapping parts, multibody pairs, body groups, spawn
// fills, paid ammunition and rocket fuel islands.

#include "fixture_vehicle.h"

#include "engine/core/tests/case_name.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/name_count_list.h"
#include "vehicle/components/vehicle_currency_account.h"
#include "vehicle/file/vehicle_load_fixups.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{

// Small vehicles are built by hand, a single load pass is run on them, and the state it leaves is
// compared with worked numbers. Link validation also drops overlapping parts, so its tests check
// component lists as well as links. Pairing has to come before grouping, because body groups are
// formed from the partner pointers that pairing sets. The tank, weapon and rocket passes each take
// one body; weapons also draw on a currency account shared through an atomic balance, and rockets
// add their fuel networks to a list owned by the vehicle.
struct node_shape
{
    vx_vec3i position;
    e_logic_node_mode mode = e_logic_node_mode::input;
    e_logic_node_type type = e_logic_node_type::on_off;
};

// Part X (one voxel at the origin, one node there) wired to part Y (three voxels along x from
// (2, 0, 0), the given nodes) whose end lies at Y's local `end_local`.
struct link_case
{
    // Used as the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    e_logic_node_type link_type;
    node_shape x_node;
    std::vector<node_shape> y_nodes;
    vx_vec3i end_local;
    // Where end 1 lies afterwards; none when the link is removed.
    std::optional<vx_vec3i> expected_end;
    // End 1 on X's own second voxel instead of on Y.
    bool end_on_x = false;
};

// GoogleTest picks this up by overload when it prints a parameter; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const link_case& c, std::ostream* out)
{
    *out << c.name;
}

class LogicLinkRepair : public testing::TestWithParam<link_case>
{
};

// End 0 is fixed on X's origin cell and end 1 is varied. A link survives if its ends lie on
// fitting nodes or end 1 can be moved to one; otherwise it is removed.
TEST_P(LogicLinkRepair, LinksKeepMoveOrGoByTheirEnds)
{
    const link_case& c = GetParam();
    fixture_vehicle f;
    // X's second voxel at (0, 1, 0) gives the table a cell of X away from end 0: one case puts X's
    // node there, another puts end 1 there.
    c_component_definition& x = f.define(e_vehicle_component_type::modular_engine, {{0, 0, 0}, {0, 1, 0}});
    component_definition_builder::add_logic_node(x, c.x_node.position, c.x_node.mode, c.x_node.type);
    c_component_definition& y =
        f.define(e_vehicle_component_type::modular_engine, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    for (const node_shape& node : c.y_nodes)
    {
        component_definition_builder::add_logic_node(y, node.position, node.mode, node.type);
    }
    f.place(0, x, {0, 0, 0});
    // Y turned a half turn about y: local +x runs along body -x.
    vx_mat3i turn;
    // Local (x, y, z) becomes (-x, y, -z), so Y placed at (6, 0, 0) covers body cells x = 6, 5 and
    // 4. A pass that skipped the rotation would look for the nodes at x = 6 to 8 and fail.
    const std::int32_t columns[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    std::copy(std::begin(columns), std::end(columns), turn.m);
    f.place(0, y, {6, 0, 0}, turn);
    c_vehicle_logic_node_link& link = f.vehicle.logic_node_links.emplace_back();
    link.type = c.link_type;
    link.voxel_pos_0 = {0, 0, 0};
    // The same turn is worked by hand here: local (0, 0, 0) is body (6, 0, 0), while local (5, 0,
    // 0) is body (1, 0, 0), a cell that neither part covers.
    link.voxel_pos_1 =
        c.end_on_x ? vx_vec3i{0, 1, 0} : vx_vec3i{6 - c.end_local.x, c.end_local.y, -c.end_local.z};
    name_count_list tally;

    validate_logic_node_links(f.vehicle, tally);

    // A removed link leaves nothing to read, so this case ends before the element access below.
    if (!c.expected_end)
    {
        EXPECT_EQ(f.vehicle.logic_node_links.size(), 0u);
        return;
    }
    ASSERT_EQ(f.vehicle.logic_node_links.size(), 1u);
    const vx_vec3i end = f.vehicle.logic_node_links.at(0).voxel_pos_1;
    // The expected end is local to Y and needs the same mapping: a node at local (2, 0, 0) means
    // the link must end at body (4, 0, 0).
    const vx_vec3i expected{6 - c.expected_end->x, c.expected_end->y, -c.expected_end->z};
    EXPECT_EQ(end, expected) << end.x << " " << end.y << " " << end.z;
    EXPECT_EQ(f.vehicle.logic_node_links.at(0).voxel_pos_0, (vx_vec3i{0, 0, 0}));
}

constexpr auto in = e_logic_node_mode::input;
constexpr auto out = e_logic_node_mode::output;

// In the moved case end 1 starts at Y's local origin, where there is no node, and goes to the node
// at (2, 0, 0). The two on/off cases place a node of X's own mode at (1, 0, 0), which must be
// passed over for the opposite mode at (2, 0, 0). In the last case end 1 lies on X's second voxel,
// and the one node it could move to already holds end 0, so the link would join a node to itself
// and is removed.
const link_case k_link_cases[] = {
    {"BothEndsOnNodesStay",
     e_logic_node_type::number,
     {{}, out, e_logic_node_type::number},
     {{{1, 0, 0}, in, e_logic_node_type::number}},
     {1, 0, 0},
     vx_vec3i{1, 0, 0}},
    {"MovedEndFollowsTheNode",
     e_logic_node_type::number,
     {{}, out, e_logic_node_type::number},
     {{{2, 0, 0}, in, e_logic_node_type::number}},
     {0, 0, 0},
     vx_vec3i{2, 0, 0}},
    {"OnOffInputSeeksAnOutput",
     e_logic_node_type::on_off,
     {{}, in, e_logic_node_type::on_off},
     {{{1, 0, 0}, in, e_logic_node_type::on_off}, {{2, 0, 0}, out, e_logic_node_type::on_off}},
     {0, 0, 0},
     vx_vec3i{2, 0, 0}},
    {"OnOffOutputSeeksAnInput",
     e_logic_node_type::on_off,
     {{}, out, e_logic_node_type::on_off},
     {{{1, 0, 0}, out, e_logic_node_type::on_off}, {{2, 0, 0}, in, e_logic_node_type::on_off}},
     {0, 0, 0},
     vx_vec3i{2, 0, 0}},
    {"FluidLinkWithoutAFluidNodeGoes",
     e_logic_node_type::fluid,
     {{}, in, e_logic_node_type::fluid},
     {{{1, 0, 0}, in, e_logic_node_type::electric}},
     {0, 0, 0},
     std::nullopt},
    {"NeitherEndOnANodeGoes",
     e_logic_node_type::number,
     {{0, 1, 0}, out, e_logic_node_type::number},
     {{{2, 0, 0}, in, e_logic_node_type::number}},
     {0, 0, 0},
     std::nullopt},
    {"EndOnNoComponentGoes",
     e_logic_node_type::number,
     {{}, out, e_logic_node_type::number},
     {{{2, 0, 0}, in, e_logic_node_type::number}},
     {5, 0, 0},
     std::nullopt},
    {"BothEndsOnOneNodeGoes",
     e_logic_node_type::fluid,
     {{}, in, e_logic_node_type::fluid},
     {},
     {},
     std::nullopt,
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, LogicLinkRepair, testing::ValuesIn(k_link_cases),
                         [](const testing::TestParamInfo<link_case>& info)
                         { return std::string(info.param.name); });

// Overlap is judged in the vehicle's frame, through each body's initial transform, and not by
// comparing raw cells. With 1 m equal to four cells, body 1's y = -4 lands on body 0's y = 0.
TEST(LoadFixups, APartLyingOnAnotherBodyIsDroppedAndCounted)
{
    fixture_vehicle f;
    c_component_definition& wide = f.define(e_vehicle_component_type::block, {{0, 0, 0}, {1, 0, 0}});
    c_component_definition& small = f.define(e_vehicle_component_type::block);
    f.place(0, wide, {0, 0, 0});
    f.place(0, small, {0, 0, 5});
    f.place(0, wide, {4, 0, 0});
    // Body 1 sits 1 m along y: its cell (1, -4, 0) is body 0's (1, 0, 0).
    f.place(1, small, {1, -4, 0});
    // This part lands on body 0's small part at (0, 0, 5). Both have one voxel, so the overlap is
    // left alone and both stay.
    f.place(1, small, {0, -4, 5});
    f.body(1).initial_local_transform.set_translation({0.0f, 1.0f, 0.0f});
    // The current transform is deliberately far off. The overlap is found only if the pass works
    // from the initial transform, and the pass must also put the current one back to it.
    f.body(0).local_transform.set_translation({9.0f, 9.0f, 9.0f});
    name_count_list tally;

    validate_logic_node_links(f.vehicle, tally);

    EXPECT_EQ(f.body(0).local_transform, f.body(0).initial_local_transform);
    EXPECT_EQ(f.body(1).local_transform.translation(), (vx_vec3{0.0f, 1.0f, 0.0f}));
    // The wide part at the origin goes; one-voxel parts are never checked.
    ASSERT_EQ(f.body(0).components.size(), 2u);
    // The survivors close up in their old order, so what were elements 1 and 2 are now 0 and 1.
    EXPECT_EQ(f.body(0).components.at(0)->voxel_position, (vx_vec3i{0, 0, 5}));
    EXPECT_EQ(f.body(0).components.at(1)->voxel_position, (vx_vec3i{4, 0, 0}));
    EXPECT_EQ(f.body(1).components.size(), 2u);
    ASSERT_EQ(tally.entries.size(), 1u);
    EXPECT_EQ(tally.entries.at(0).count, 1);
}

// Both link ends lie on fitting nodes until the wide part goes, so the link can be removed only
// because of that drop. Checking the links of body 0 before the overlaps of body 1 were settled
// would leave a link to a part that no longer exists.
TEST(LoadFixups, ALinkOnAPartALaterBodyDropsGoesInTheSameCall)
{
    fixture_vehicle f;
    f.place(0, f.define(e_vehicle_component_type::block), {1, 0, 0});
    c_component_definition& wide = f.define(e_vehicle_component_type::modular_engine, {{0, 0, 0}, {1, 0, 0}});
    component_definition_builder::add_logic_node(wide, {}, e_logic_node_mode::output,
                                                 e_logic_node_type::number);
    c_component_definition& target = f.define(e_vehicle_component_type::modular_engine);
    component_definition_builder::add_logic_node(target, {}, e_logic_node_mode::input,
                                                 e_logic_node_type::number);
    // The wide part covers (0, 0, 0) and (1, 0, 0), and the second cell is already taken by the
    // block on body 0.
    f.place(1, wide, {0, 0, 0});
    f.place(1, target, {5, 0, 0});
    c_vehicle_logic_node_link& link = f.vehicle.logic_node_links.emplace_back();
    link.type = e_logic_node_type::number;
    // Only end 1 is set; end 0 is left at its default and is meant to be the origin, where the
    // wide part has its output node.
    link.voxel_pos_1 = {5, 0, 0};
    name_count_list tally;

    validate_logic_node_links(f.vehicle, tally);

    EXPECT_EQ(f.body(1).components.size(), 1u);
    EXPECT_EQ(f.vehicle.logic_node_links.size(), 0u);
}

TEST(LoadFixups, PartsWithoutTheirOtherHalfAreDropped)
{
    fixture_vehicle f;
    c_component_definition& first =
        f.define(e_vehicle_component_type::multibody, {{}}, definition_flag_multibody_first_part);
    // The child cell is an offset from the first part: placed at (0, 0, 0) it looks for its
    // partner at (0, 0, 1), and placed at (5, 0, 0) it looks at (5, 0, 1), where nothing lies.
    first.voxel_location_child = {0, 0, 1};
    c_component_definition& second = f.define(e_vehicle_component_type::multibody);
    // A pair, a first part whose child cell is empty, a second part nobody points at.
    auto& paired_first = f.place<c_scene_vehicle_component_multibody>(0, first, {0, 0, 0});
    auto& paired_second = f.place<c_scene_vehicle_component_multibody>(1, second, {0, 0, 1});
    f.place(0, first, {5, 0, 0});
    f.place(2, second, {9, 9, 9});
    // An ordinary part must pass through untouched. Together with the paired first part it makes
    // up the two components left on body 0.
    c_component_definition& keeper = f.define(e_vehicle_component_type::no_sleep);
    f.place(0, keeper, {7, 7, 7});

    pair_multibody_parts(f.vehicle);

    // Pairing is checked from both sides, since each half holds its own pointer to the other.
    EXPECT_EQ(paired_first.secondary_part, &paired_second);
    EXPECT_EQ(paired_second.primary_part, &paired_first);
    // The pair's torque ports are joined once both parts exist.
    EXPECT_EQ(paired_first.torque.coupling_limit, 1.0e6f);
    EXPECT_EQ(f.body(0).components.size(), 2u);
    EXPECT_EQ(f.body(1).components.size(), 1u);
    // The emptied body stays.
    EXPECT_EQ(f.vehicle.bodies.size(), 3u);
    // Body 2 loses its only part but keeps its place in the list, so indices into the list stay
    // valid after the pass.
    EXPECT_EQ(f.body(2).components.size(), 0u);
    EXPECT_TRUE(f.vehicle.has_no_sleep_component);
}

// The first hinge joins bodies 0 and 1, the second joins 1 and 2. Bodies 0 and 2 share no hinge,
// so they land in one group only if the edges are followed through body 1.
TEST(LoadFixups, ThreeHingedBodiesAndAFreeOneMakeTwoGroups)
{
    fixture_vehicle f;
    c_component_definition& first =
        f.define(e_vehicle_component_type::multibody, {{}}, definition_flag_multibody_first_part);
    first.voxel_location_child = {0, 0, 1};
    c_component_definition& second = f.define(e_vehicle_component_type::multibody);
    f.place(0, first, {0, 0, 0});
    f.place(1, second, {0, 0, 1});
    f.place(1, first, {3, 0, 0});
    f.place(2, second, {3, 0, 1});
    f.place(3, f.define(e_vehicle_component_type::block), {9, 9, 9});
    // This has to run first: without the partner pointers there would be no edges and each body
    // would be its own group.
    pair_multibody_parts(f.vehicle);

    group_bodies(f.vehicle);

    EXPECT_EQ(f.vehicle.body_group_count, 2u);
    ASSERT_EQ(f.vehicle.body_group_index.size(), 4u);
    // Groups are numbered in the order their first body appears: 0 for the hinged three, 1 for the
    // free body.
    const std::uint32_t expected[] = {0, 0, 0, 1};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(f.vehicle.body_group_index.at(i), expected[i]);
        EXPECT_FLOAT_EQ(f.vehicle.body_group_factor.at(i), 1.0f);
    }
}

TEST(LoadFixups, APartnerInAnotherVehicleAddsNoGroupEdge)
{
    fixture_vehicle f;
    fixture_vehicle other;
    c_component_definition& first =
        f.define(e_vehicle_component_type::multibody, {{}}, definition_flag_multibody_first_part);
    auto& part = f.place<c_scene_vehicle_component_multibody>(0, first, {0, 0, 0});
    // The result is not needed; asking for body 1 is enough to make it exist, and the expected two
    // groups depend on that.
    f.body(1);
    auto& foreign = other.place<c_scene_vehicle_component_multibody>(
        0, other.define(e_vehicle_component_type::multibody), {0, 0, 0});
    // The pointer is set by hand, without pairing, to give group_bodies a partner that belongs to
    // none of its own bodies. Such a partner must be passed over, which leaves bodies 0 and 1
    // apart.
    part.secondary_part = &foreign;
    group_bodies(f.vehicle);
    EXPECT_EQ(f.vehicle.body_group_count, 2u);
}

// Spawn fills by "water_component_type": n voxels, fluid t, fill f.
struct tank_case
{
    std::int32_t water_type;
    std::int32_t fluid;
    float fill;
    float expected_volume;
    // True when the pass leaves the tank unfilled and flags it as still waiting, which in this
    // table is the type 3 row.
    bool expected_pending;
};

TEST(LoadFixups, SpawnerTanksFillByTheirType)
{
    // Each tank has two voxels. A full type 8 tank holds 3.125, and half a fill of fluid 6 gives
    // 1.5625; type 20 holds a hundred times as much, 312.5. Some fluids are refused and leave the
    // tank empty without marking it pending, such as fluid 1 in type 8 and fluid 2 in type 20. The
    // NaN fill must come out as 0, since a NaN volume would carry on into every sum made from it.
    const tank_case cases[] = {
        {7, 0, 1.0f, 0.0f, false},
        {8, 0, 1.0f, 3.125f, false},
        {8, 6, 0.5f, 1.5625f, false},
        {8, 1, 1.0f, 0.0f, false},
        {20, 0, 1.0f, 312.5f, false},
        {20, 2, 1.0f, 0.0f, false},
        {9, 5, 0.25f, 2.0f, false},
        {3, 0, 1.0f, 0.0f, true},
        {8, 0, std::numeric_limits<float>::quiet_NaN(), 0.0f, false},
    };
    for (const tank_case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.water_type) + " fluid " + std::to_string(c.fluid));
        fixture_vehicle f;
        c_component_definition& definition =
            f.define(e_vehicle_component_type::water, {{0, 0, 0}, {1, 0, 0}});
        definition.water_component_type = c.water_type;
        auto& tank = f.place<c_scene_vehicle_component_water>(0, definition, {});
        tank.fluid_type = c.fluid;
        tank.fluid_fill = c.fill;

        fill_spawner_tanks(f.body(0));

        // Type 9 puts its content in slot 0 whatever the fluid number says; the other types are
        // read at the slot of their fluid.
        const std::uint32_t slot = c.water_type == 9 ? 0 : static_cast<std::uint32_t>(c.fluid);
        EXPECT_FLOAT_EQ(tank.contained_volume.volumes[slot], c.expected_volume);
        // The total equals the one slot just checked, so nothing has been put in another slot as
        // well.
        EXPECT_FLOAT_EQ(tank.contained_volume.vol_total, c.expected_volume);
        EXPECT_EQ(tank.spawner_pending, c.expected_pending);
    }
}

// With four voxels and half a fill, type 0 gets 0.2 in the first volume and 4.0 in the second,
// type 1 gets only the second, and type 2 gets neither and is left pending.
TEST(LoadFixups, SpawnerBoilersFillTheirTwoVolumes)
{
    for (std::int32_t type : {0, 1, 2})
    {
        fixture_vehicle f;
        c_component_definition& definition =
            f.define(e_vehicle_component_type::steam, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
        definition.steam_component_type = type;
        auto& boiler = f.place<c_scene_vehicle_component_steam>(0, definition, {});
        boiler.fluid_fill = 0.5f;
        fill_spawner_tanks(f.body(0));
        EXPECT_FLOAT_EQ(boiler.contained_volume.volumes[0], type == 0 ? 0.2f : 0.0f);
        EXPECT_FLOAT_EQ(boiler.contained_volume_secondary.volumes[0], type <= 1 ? 4.0f : 0.0f);
        EXPECT_FLOAT_EQ(boiler.contained_volume_secondary.vol_total, type <= 1 ? 4.0f : 0.0f);
        EXPECT_EQ(boiler.fluid_spawner_pending, type > 1);
    }
}

class WeaponAmmo : public testing::Test
{
protected:
    // Each weapon gets its own definition and the next free cell along x, so a test can arm
    // several weapons of different kinds in one call.
    c_scene_vehicle_component_weapon& weapon(std::int32_t type, std::uint32_t capacity,
                                             std::int32_t weapon_class = 1)
    {
        c_component_definition& definition = f.define(e_vehicle_component_type::weapon);
        definition.weapon_type = type;
        definition.weapon_ammo_capacity = capacity;
        definition.weapon_class = weapon_class;
        return f.place<c_scene_vehicle_component_weapon>(0, definition,
                                                         {static_cast<std::int32_t>(next++), 0, 0});
    }

    fixture_vehicle f;
    std::uint32_t next = 0;
    std::atomic<std::int32_t> money{1234};
    // The account works on the balance above it, so money must be declared first. Tests set and
    // read money directly, while arm_weapons spends through the account.
    vehicle_atomic_currency_account account{money};
};

// A round of this weapon costs 50. From 1234 the account can pay for 24 rounds, 24 x 50 = 1200,
// which leaves 34 and a partly filled weapon.
TEST_F(WeaponAmmo, APaidLoadBuysWhatTheAccountAffords)
{
    auto& gun = weapon(6, 100);
    arm_weapons(f.body(0), f.vehicle.shot_counters, account, true, true, false);
    EXPECT_EQ(gun.ammo_loaded, 24u);
    EXPECT_EQ(money.load(), 34);
    EXPECT_EQ(gun.shot_counters, &f.vehicle.shot_counters);
}

TEST_F(WeaponAmmo, OnlyAPlayersFirstSpawnPays)
{
    auto& gun = weapon(6, 100);
    // The values are first spawn, player and infinite. Each row breaks one condition for paying,
    // and each must give the full 100 rounds with the balance untouched.
    for (auto [first_spawn, player, infinite] :
         {std::tuple{false, true, false}, std::tuple{true, false, false}, std::tuple{true, true, true}})
    {
        // Without this reset the 100 rounds of the previous row would satisfy the check, even if
        // the next call did nothing.
        gun.ammo_loaded = 0;
        arm_weapons(f.body(0), f.vehicle.shot_counters, account, first_spawn, player, infinite);
        EXPECT_EQ(gun.ammo_loaded, 100u);
        EXPECT_EQ(money.load(), 1234);
    }
}

TEST_F(WeaponAmmo, ShellsAndStoresByAmmunitionKind)
{
    // The capacity of 0 shows that a shell weapon does not take its load from that field: it holds
    // one shell, priced as a whole.
    auto& cannon = weapon(3, 0, 4);
    cannon.ammo_type = 13;
    cannon.property_ammo_damage = 1;
    auto& launcher = weapon(5, 100);
    launcher.property_ammo_type = 8;
    launcher.property_ammo_damage = 2;
    money = 1000;

    arm_weapons(f.body(0), f.vehicle.shot_counters, account, true, true, false);

    // The shell costs 200; the launcher's 50 rounds cost 4 each, 800 buys 50.
    EXPECT_EQ(cannon.ammo_loaded, 1u);
    // The rounds go to the counter chosen by the damage type, here 2. The count stops at 50
    // because the store is full for this ammunition, not for want of money.
    EXPECT_EQ(launcher.ammo_storage[2], 50u);
    EXPECT_EQ(money.load(), 1000 - 200 - 200);

    // With too little money the shell stays as it was.
    money = 10;
    cannon.ammo_loaded = 0;
    arm_weapons(f.body(0), f.vehicle.shot_counters, account, true, true, false);
    EXPECT_EQ(cannon.ammo_loaded, 0u);
    // Ten buys two rounds at 4 each and leaves 2. The store held 50 before this call and now reads
    // 2, so a load replaces the old count and does not add to it.
    EXPECT_EQ(launcher.ammo_storage[2], 2u);
    EXPECT_EQ(money.load(), 2);
}

// A damage type from a file outside 0..4 has no counter: the store reads "unloaded" and the spawn
// buys nothing for it, paid or not; one set past the reading still buys nothing.
TEST_F(WeaponAmmo, AStoreWithAnUnknownDamageTypeBuysNothing)
{
    auto& store = weapon(5, 200, 0);
    const std::string text = R"(<c property_ammo_damage="9"/>)";
    vx_array<std::uint8_t> bytes;
    bytes.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(bytes.data(), text.data(), text.size());
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(bytes));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { store.serialise(1, archive, element); });
    // The 9 in the file is read as 5, one past the last counter. Nothing may use this value as an
    // index into ammo_storage.
    EXPECT_EQ(store.property_ammo_damage, 5);
    // 5 is what the reader yields, while 9 and -3 are set directly and bypass it. arm_weapons must
    // therefore check the range itself, below zero as well as above.
    for (const std::int32_t damage : {5, 9, -3})
    {
        store.property_ammo_damage = damage;
        // An unpaid load normally fills the weapon for nothing, so the unknown type has to be
        // refused on that path too.
        for (const bool paid : {true, false})
        {
            arm_weapons(f.body(0), f.vehicle.shot_counters, account, true, paid, false);
            EXPECT_EQ(store.store_total(), 0u) << damage;
            EXPECT_EQ(money.load(), 1234) << damage;
        }
    }
    // Kinetic buys the store's capacity at one a round.
    store.property_ammo_damage = 0;
    // The same store with a known type fills up, which shows that the refusals above came from the
    // damage type alone: 1234 - 200 = 1034.
    arm_weapons(f.body(0), f.vehicle.shot_counters, account, true, true, false);
    EXPECT_EQ(store.ammo_storage[0], 200u);
    EXPECT_EQ(money.load(), 1034);
}

TEST_F(WeaponAmmo, AnEmptyOrNegativeAccountPaysForNothing)
{
    auto& gun = weapon(6, 100);
    // 49 is one short of a single round and must be left as it is. A negative balance must not
    // turn into a huge unsigned number of rounds.
    for (std::int32_t balance : {0, -500, 49})
    {
        money = balance;
        arm_weapons(f.body(0), f.vehicle.shot_counters, account, true, true, false);
        EXPECT_EQ(gun.ammo_loaded, 0u);
        EXPECT_EQ(money.load(), balance);
    }
}

// The loading worker buys ammunition while the tick thread adds and spends: no change is lost.
TEST_F(WeaponAmmo, PaidLoadsRaceTheTickThreadWithoutLosingCurrency)
{
    // The small capacity caps each load at 3 x 50 = 150, so the loader makes many short purchases
    // that can collide with the other thread.
    auto& gun = weapon(6, 3);
    money = 0;
    constexpr int rounds = 20000;
    // The loader spins on this flag so that both loops run at the same time, instead of one
    // finishing while the other thread is still starting.
    std::atomic<bool> start{false};
    // A plain integer is enough: only the loader writes it, and the main thread reads it after the
    // join.
    std::int64_t bought = 0;
    std::thread loader(
        [&]
        {
            while (!start.load())
            {
            }
            for (int i = 0; i < rounds; ++i)
            {
                arm_weapons(f.body(0), f.vehicle.shot_counters, account, true, true, false);
                // Each call sets the loaded count to what it has just bought, so adding it up
                // gives the total number of rounds paid for.
                bought += gun.ammo_loaded;
            }
        });
    std::int64_t spent = 0;
    start = true;
    for (int i = 0; i < rounds; ++i)
    {
        // The main thread plays the tick thread. It adds straight to the balance but spends
        // through the account, and counts only the spends that were granted.
        money.fetch_add(200);
        if (account.try_take(30))
        {
            spent += 30;
        }
    }
    loader.join();
    // Everything added, less both kinds of spending, must equal the balance exactly. One lost
    // update on either thread would break the sum. The additions come to 200 x 20000 = 4,000,000,
    // well within the 32-bit balance.
    EXPECT_EQ(static_cast<std::int64_t>(money.load()), 200LL * rounds - spent - 50 * bought);
    EXPECT_GE(money.load(), 0);
}

class RocketFuel : public testing::Test
{
protected:
    // Rockets are placed side by side along x, but lying next to each other does not join them;
    // only the entries made by couple do.
    c_scene_vehicle_component_solid_rocket& rocket(std::int32_t type, std::uint32_t side, std::uint32_t up,
                                                   float factor = 1.0f)
    {
        c_component_definition& definition = f.define(e_vehicle_component_type::solid_rocket);
        definition.rocket_type = type;
        definition.door_side_dist = side;
        definition.door_up_dist = up;
        auto& placed = f.place<c_scene_vehicle_component_solid_rocket>(
            0, definition, {static_cast<std::int32_t>(next++), 0, 0});
        placed.fuel_factor = factor;
        return placed;
    }

    // One coupling entry on each part, paired with the other's (a null partner: an unpaired one).
    static void couple(c_scene_vehicle_component_solid_rocket& a, c_scene_vehicle_component_solid_rocket* b)
    {
        // The list of couplings and the partner both keep the address of this entry, so entries
        // must stay where they are when a rocket gets a second one, as the seed does below.
        vehicle_component_coupling& entry = a.coupling_entries.emplace_back();
        a.couplings.push_back(&entry);
        entry.linked_component = b;
        if (b != nullptr)
        {
            vehicle_component_coupling& back = b->coupling_entries.emplace_back();
            b->couplings.push_back(&back);
            back.linked_component = &a;
            entry.partner = &back;
            back.partner = &entry;
        }
    }

    fixture_vehicle f;
    std::uint32_t next = 0;
};

TEST_F(RocketFuel, ASingleRocketHoldsFuelOnlyOnFirstSpawn)
{
    for (bool first_spawn : {true, false})
    {
        // The island list is emptied, but the first round's rocket stays in the body. The single
        // island expected in the second round belongs to the newly placed rocket.
        f.vehicle.rocket_fuel_islands.destroy();
        auto& single = rocket(0, 1, 2);
        build_rocket_fuel_islands(f.body(0), f.vehicle.rocket_fuel_islands, first_spawn);
        ASSERT_EQ(f.vehicle.rocket_fuel_islands.size(), 1u);
        // A side of 1 and a height of 2 give 10000. On a later spawn the island is still built and
        // linked to the rocket, but holds no fuel.
        EXPECT_EQ(f.vehicle.rocket_fuel_islands.at(0)->fuel_capacity, first_spawn ? 10000u : 0u);
        EXPECT_FLOAT_EQ(f.vehicle.rocket_fuel_islands.at(0)->fuel_factor, 1.0f);
        EXPECT_TRUE(single.island_root);
        EXPECT_EQ(single.fuel_network, f.vehicle.rocket_fuel_islands.at(0).get());
    }
}

TEST_F(RocketFuel, CoupledRocketsShareOneNetworkScaledByTheRoot)
{
    auto& seed = rocket(0, 1, 1, 0.5f);
    auto& booster = rocket(1, 2, 1);
    auto& other = rocket(0, 1, 1);
    // The unpaired entry comes first, so the walk has to step over a null partner and still reach
    // the booster behind it.
    couple(seed, nullptr);
    couple(seed, &booster);
    build_rocket_fuel_islands(f.body(0), f.vehicle.rocket_fuel_islands, true);
    ASSERT_EQ(f.vehicle.rocket_fuel_islands.size(), 2u);
    // (5000 + 4 x 20000) x 0.5.
    EXPECT_EQ(f.vehicle.rocket_fuel_islands.at(0)->fuel_capacity, 42500u);
    // The root is the rocket the walk starts from, here the first one placed. Its factor of 0.5
    // scales the booster's share too, although the booster's own factor is 1.
    EXPECT_EQ(booster.fuel_network, seed.fuel_network);
    EXPECT_FALSE(booster.island_root);
    // The third rocket has no coupling, so it becomes the root of a second island.
    EXPECT_EQ(other.fuel_network, f.vehicle.rocket_fuel_islands.at(1).get());
}

TEST_F(RocketFuel, FileNumbersSaturateAndABadFactorGivesNoFuel)
{
    // The product of these sizes does not fit in 64 bits, let alone 32. The capacity must stop at
    // the 32-bit maximum and not wrap round to some small number.
    rocket(0, 0xFFFFFFFFu, 0xFFFFFFFFu, 2.0f);
    rocket(0, 1, 1, std::numeric_limits<float>::quiet_NaN());
    rocket(0, 1, 1, -3.0f);
    build_rocket_fuel_islands(f.body(0), f.vehicle.rocket_fuel_islands, true);
    ASSERT_EQ(f.vehicle.rocket_fuel_islands.size(), 3u);
    EXPECT_EQ(f.vehicle.rocket_fuel_islands.at(0)->fuel_capacity, std::numeric_limits<std::uint32_t>::max());
    // The NaN and the negative factor are both stored as 0. The islands still exist, so each
    // rocket has a network to point at, only an empty one.
    for (std::uint32_t i : {1u, 2u})
    {
        EXPECT_EQ(f.vehicle.rocket_fuel_islands.at(i)->fuel_capacity, 0u);
        EXPECT_FLOAT_EQ(f.vehicle.rocket_fuel_islands.at(i)->fuel_factor, 0.0f);
    }
}

} // namespace
