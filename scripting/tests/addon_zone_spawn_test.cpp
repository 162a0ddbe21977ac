// The spawn of one add-on location component: where it stands, what each kind makes in the world,
// what the zone record keeps and what the scripts are told; vehicle files outside their add-on.

#include "definitions/inventory_item_table.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/core/vx_log_output.h"
#include "scripting/missions/addon_zone_spawn.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/creature_definition_values.h"
#include "world/scene/c_scene.h"
#include "world/script_operators/c_script_operators_silent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Keeps each spawn notification as one line of id, display name, component kind, file store and
// add-on index with a space between them, so a test compares a whole report with a single string.
// An empty name leaves two spaces in a row.
class spawn_reports final : public c_script_operators_silent
{
public:
    void notify_addon_component_spawned(vx_platform*, std::uint32_t spawned_id, const vx_string& display_name,
                                        std::int32_t component_kind, std::int32_t file_store,
                                        std::int32_t addon_index) override
    {
        reports.push_back(std::to_string(spawned_id) + " " + std::string(display_name.view()) + " " +
                          std::to_string(component_kind) + " " + std::to_string(file_store) + " " +
                          std::to_string(addon_index));
    }
    std::vector<std::string> reports;
};

// Each write becomes one entry, so the tests count log messages by the size of the list and clear
// it where one fixture serves several cases.
struct spawn_line_log final : vx_log_output
{
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// Only the translation is set on a default matrix, so the result carries no rotation; the
// character test relies on the same default for its upright transform.
vx_mat4d at(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// A world without workers and an add-on "data/missions/env" (store 4) below a user folder.
class AddonZoneSpawn : public temp_user_folder
{
protected:
    // The base class comes first because the vehicle tests write their files into its folder. The
    // log is built on the console, which is declared before it and so is destroyed after it.
    void SetUp() override
    {
        temp_user_folder::SetUp();
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        lines = std::make_unique<rate_limited_log>(console, 100);
    }

    // Built anew for each spawn, so it refers to whatever scene the fixture holds at that moment;
    // a test may replace the scene between spawns. The last number, 3, is the location that log
    // messages name, as in "location 3 component 9". It is not part of the reports.
    addon_zone_spawn_services services()
    {
        return {scene->objects,
                scene->vehicle_registry,
                lock,
                &scene->tiles,
                lines.get(),
                &reports,
                nullptr,
                "data/missions/env",
                4,
                3};
    }

    // Spawns the component into a new record with the apply-base flag and the given base.
    e_addon_zone_spawn spawn(addon_zone_record& zone, addon_component_record& component,
                             const vx_mat4d& base = vx_mat4d(), bool apply_base = true)
    {
        // The 4 and the 2 are the file store and the add-on index that come back at the end of
        // each report, which is why the expected reports end in "4 2". The component is passed by
        // non-const reference because a spawn may change it, as it does with a character's type.
        return addon_zone_record_spawn_component(zone, services(), component, base, 4, 2, apply_base);
    }

    // Sets only the kind and the id and leaves the rest at the record's defaults, so each test
    // states just the fields it depends on. The id turns up again as the zone's unique_id and in
    // log messages after the word "component".
    static addon_component_record component_of(e_mission_component_type kind, std::uint32_t id = 5)
    {
        addon_component_record component;
        component.component_type = kind;
        component.id = id;
        return component;
    }

    // The scene is declared last and is therefore destroyed first, while the lock, the log and the
    // report list handed out beside it by services() still exist.
    vx_fair_mutex lock;
    spawn_line_log console;
    std::unique_ptr<rate_limited_log> lines;
    spawn_reports reports;
    std::unique_ptr<c_scene> scene;
};

// Checks how the world position is put together. With the flag it is base plus component place
// plus local offset: x 100 + 0 + 1 = 101, y 0 + 2 + 0 = 2, z 200 - 3 + 0 = 197. Without the flag
// the component's place drops out, but the local offset is still added, so x stays 101.
TEST_F(AddonZoneSpawn, TheZoneStandsAtItsOffsetUnderTheBase)
{
    struct place_case
    {
        const char* name;
        bool apply_base;
        vx_vec3 component_at;
        vx_vec3d expected;
    };
    const std::vector<place_case> cases{
        {"with the base", true, {0.0f, 0.0f, 0.0f}, {101.0, 0.0, 200.0}},
        {"with the base and the component's place", true, {0.0f, 2.0f, -3.0f}, {101.0, 2.0, 197.0}},
        // Without the flag the base is the component's world transform; its own place is not added.
        {"without the base", false, {0.0f, 2.0f, -3.0f}, {101.0, 0.0, 200.0}},
    };
    for (const place_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        addon_component_record zone_component = component_of(addon_component_zone);
        zone_component.spawn_local_offset = {1.0f, 0.0f, 0.0f};
        zone_component.spawn_transform.set_translation(c.component_at);
        zone_component.spawn_bounds = vx_aabbd({-5.0, -2.5, -2.5}, {5.0, 2.5, 2.5});
        zone_component.zone_radius = 4.0f;
        zone_component.zone_type = mission_zone_radius;
        // A new record for each case, so that no value of the previous placement can satisfy the
        // checks.
        addon_zone_record zone;
        addon_zone_record_init(zone);
        EXPECT_EQ(spawn(zone, zone_component, at(100.0, 0.0, 200.0), c.apply_base),
                  e_addon_zone_spawn::reported);
        EXPECT_EQ(zone.spawn_position_world, c.expected);
        EXPECT_EQ(zone.transform.translation(), c.expected);
        // The box keeps the component's own numbers although the zone stands near x 101: it is
        // relative to the zone's transform and not in world coordinates.
        EXPECT_EQ(zone.zone_box.max, (vx_vec3d{5.0, 2.5, 2.5}));
        EXPECT_EQ(zone.zone_radius, 4.0f);
        EXPECT_EQ(zone.zone_type, mission_zone_radius);
    }
    EXPECT_EQ(scene->objects.records().size(), 0u) << "a zone makes nothing in the world";
    // Id 0 because a zone makes no object, then an empty name between two spaces, then kind 0,
    // store 4 and add-on 2.
    EXPECT_EQ(reports.reports.front(), "0  0 4 2");
}

// A NaN in the base must stop the spawn before anything is made or reported, for a plain zone as
// well as for a kind that makes an object. The flag is off, so the base itself is the component's
// transform.
TEST_F(AddonZoneSpawn, APlaceThatIsNotFiniteSpawnsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const e_mission_component_type kind : {addon_component_zone, addon_component_object})
    {
        SCOPED_TRACE(kind);
        addon_component_record component = component_of(kind);
        component.spawn_local_offset = {1.0f, 0.0f, 0.0f};
        addon_zone_record zone;
        addon_zone_record_init(zone);
        EXPECT_EQ(spawn(zone, component, at(nan, 0.0, 0.0), false), e_addon_zone_spawn::not_spawned);
        // The refused place must not remain in the record either: both the transform and the
        // position have to be finite after the call.
        EXPECT_TRUE(transform_is_finite(zone.transform));
        EXPECT_TRUE(vx_vec3_is_finite(zone.spawn_position_world));
    }
    EXPECT_EQ(scene->objects.records().size(), 0u);
    EXPECT_TRUE(reports.reports.empty());
    // One message for each of the two kinds tried.
    EXPECT_EQ(console.lines.size(), 2u);
}

// The base has height 0 and the component adds none, so the resulting y is the floor height alone,
// taken at the x and z of the spawn place.
TEST_F(AddonZoneSpawn, ASeaFloorComponentIsLiftedByTheFloorHeight)
{
    addon_component_record component = component_of(addon_component_zone);
    component.is_sea_floor_object = true;
    addon_zone_record zone;
    addon_zone_record_init(zone);
    (void)spawn(zone, component, at(1500.0, 0.0, -700.0));
    const float floor = scene->tiles.sea_floor_height(1500.0, -700.0);
    // Checked first because a floor that is not finite would make the place not finite, and such a
    // place spawns nothing.
    ASSERT_TRUE(std::isfinite(floor));
    EXPECT_EQ(zone.spawn_position_world.y, static_cast<double>(floor));
}

// The name text is the source of the tags. "oil,,fish" gives three pieces with an empty one at
// index 1; dropping it would move "fish" from index 2 to index 1. The other fields are copied from
// the component without change.
TEST_F(AddonZoneSpawn, TheTagTextIsKeptWholeAndSplitWithItsEmptyPieces)
{
    addon_component_record component = component_of(addon_component_cargo_zone);
    component.name = vx_string("oil,,fish");
    component.display_name = vx_string("Quay");
    component.show_zone_on_map = true;
    component.vehicle_parent_transform.set_translation({0.0f, 1.0f, 0.0f});
    addon_zone_record zone;
    addon_zone_record_init(zone);
    (void)spawn(zone, component);
    EXPECT_EQ(zone.tags.view(), "oil,,fish");
    ASSERT_EQ(zone.tag_list.size(), 3u);
    EXPECT_EQ(zone.tag_list.at(1).view(), "");
    EXPECT_EQ(zone.unique_id, 5u);
    EXPECT_EQ(zone.component_type, addon_component_cargo_zone);
    EXPECT_EQ(zone.display_name.view(), "Quay");
    EXPECT_TRUE(zone.show_zone_on_map);
    EXPECT_EQ(zone.parent_relative_transform, component.vehicle_parent_transform);
}

// Shows which record type each component kind leads to. All cases share one scene, so the record
// is looked up by the id that the zone kept and not by its place in the list.
TEST_F(AddonZoneSpawn, EachObjectKindMakesItsRecordMarkedAsTheAddonsMission)
{
    struct kind_case
    {
        e_mission_component_type kind;
        e_dynamic_object_type record_type;
    };
    const std::vector<kind_case> cases{
        {addon_component_object, static_cast<e_dynamic_object_type>(9)},
        {addon_component_character, dynamic_object_type_character},
        {addon_component_flare, dynamic_object_type_hand_flare},
        {addon_component_fire, dynamic_object_type_fire},
        {addon_component_loot, dynamic_object_type_loot},
        {addon_component_animal, dynamic_object_type_animal},
        {addon_component_creature, dynamic_object_type_creature},
    };
    for (const kind_case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        addon_component_record component = component_of(c.kind);
        component.display_name = vx_string("thing");
        // Only the plain object kind takes its record type from this field, hence the 9 in its
        // row. The other kinds have a fixed type and must ignore the 9, though it is set for them
        // too.
        component.dynamic_object_type = 9;
        component.spawn_bounds = vx_aabbd({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0});
        // Needed for the creature row alone, where an unknown creature kind would spawn nothing.
        component.creature_type = 28;
        addon_zone_record zone;
        addon_zone_record_init(zone);
        ASSERT_EQ(spawn(zone, component, at(10.0, 0.0, 10.0)), e_addon_zone_spawn::reported);
        const c_object_record* record = scene->objects.find_record(zone.dynamic_object_id);
        ASSERT_NE(record, nullptr);
        // The zone keeps both the id and a direct pointer, and the two must lead to the same
        // record.
        EXPECT_EQ(zone.live_object, record);
        EXPECT_EQ(record->type, c.record_type);
        EXPECT_TRUE(record->is_mission);
        EXPECT_EQ(record->parent_mission_path.view(), "data/missions/env");
        EXPECT_EQ(record->network_name.view(), "thing");
        EXPECT_EQ(record->bounds.max, (vx_vec3d{1.0, 1.0, 1.0}));
        EXPECT_EQ(reports.reports.back(),
                  std::to_string(record->id) + " thing " + std::to_string(c.kind) + " 4 2");
    }
}

// The object type comes from the add-on's data, so it is checked before a record is made. A
// refused type leaves the zone's object id at 0 and writes exactly one message; an accepted one
// writes none.
TEST_F(AddonZoneSpawn, AnObjectOfAKindTheEditorDoesNotOfferSpawnsNothing)
{
    struct object_kind_case
    {
        std::int32_t kind;
        bool spawns;
    };
    for (const object_kind_case& c :
         {object_kind_case{2, true}, object_kind_case{56, true}, object_kind_case{0, false},
          object_kind_case{1, false}, object_kind_case{24, false}, object_kind_case{58, false},
          object_kind_case{-3, false}})
    {
        SCOPED_TRACE(c.kind);
        // Cleared in each round so that the count below belongs to this case only.
        console.lines.clear();
        addon_component_record component = component_of(addon_component_object);
        component.dynamic_object_type = c.kind;
        addon_zone_record zone;
        addon_zone_record_init(zone);
        EXPECT_EQ(spawn(zone, component) == e_addon_zone_spawn::reported, c.spawns);
        EXPECT_EQ(zone.dynamic_object_id != 0, c.spawns);
        EXPECT_EQ(console.lines.size(), c.spawns ? 0u : 1u);
    }
}

// Spawns twice into the same zone record. A plain object is found to exist and stays single, while
// a fire gets a second record and the zone then points to the newer one.
TEST_F(AddonZoneSpawn, AFireIsMadeAgainOnEverySpawnAnObjectOnce)
{
    for (const e_mission_component_type kind : {addon_component_fire, addon_component_object})
    {
        SCOPED_TRACE(kind);
        // A fresh scene for each kind, so the record counts start from zero; otherwise the two
        // fires would be counted along with the object.
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        addon_component_record component = component_of(kind);
        component.vehicle_parent_id = 77;
        component.zone_radius = 3.0f;
        component.is_explosion = true;
        component.explosion_magnitude = 2.5f;
        addon_zone_record zone;
        addon_zone_record_init(zone);
        (void)spawn(zone, component);
        (void)spawn(zone, component);
        EXPECT_EQ(scene->objects.records().size(), kind == addon_component_fire ? 2u : 1u);
        if (kind != addon_component_fire)
            continue;
        const c_object_record& fire = *scene->objects.records().at(1);
        EXPECT_EQ(zone.dynamic_object_id, fire.id) << "the record keeps the newest fire";
        // The fire takes its size from the component's zone_radius, and further down its vehicle
        // parent from vehicle_parent_id.
        EXPECT_EQ(fire.fire_size, 3.0f);
        EXPECT_TRUE(fire.is_explosion);
        EXPECT_EQ(fire.explosion_magnitude, 2.5f);
        EXPECT_EQ(fire.fire_vehicle_parent_id, 77);
    }
}

// Type 1 is kept and the other values tried, 0, 2, 3 and -1, end as 2. The correction is written
// back to the component, so a later read of it agrees with the object in the world.
TEST_F(AddonZoneSpawn, ACharacterOfAnotherTypeBecomesTypeTwoInItsComponentToo)
{
    for (const std::int32_t type : {0, 1, 2, 3, -1})
    {
        SCOPED_TRACE(type);
        addon_component_record component = component_of(addon_component_character);
        component.character_type = type;
        component.character_outfit_category = 4;
        // Gives the component a rotation, without which the check for an upright character at the
        // end would prove nothing.
        component.spawn_transform.set_rotation_y(1.0f);
        addon_zone_record zone;
        addon_zone_record_init(zone);
        (void)spawn(zone, component, at(3.0, 4.0, 5.0));
        const std::int32_t expected = type == 1 ? 1 : 2;
        EXPECT_EQ(component.character_type, expected);
        const c_object_record* record = scene->objects.find_record(zone.dynamic_object_id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->char_type, expected);
        EXPECT_EQ(record->char_outfit, 4);
        // The rotation is dropped, the place kept.
        vx_mat4d upright;
        upright.set_translation({3.0, 4.0, 5.0});
        EXPECT_EQ(record->transform, upright);
    }
}

// Picks its items from the item table instead of naming them, so the test does not depend on
// particular item numbers.
TEST_F(AddonZoneSpawn, OnlyAnOutfitItemIsGivenAsTheSpecialOutfit)
{
    std::int32_t outfit = 0;
    std::int32_t tool = 0;
    // Starts at 1 because 0 stands for "not found yet" here and for an empty slot below. The tests
    // against 0 keep the first match of each category.
    for (std::int32_t kind = 1; kind < inventory_item_count; ++kind)
    {
        const std::uint32_t category = inventory_item_get_definition(kind).category;
        if (outfit == 0 && category == item_category_outfit)
            outfit = kind;
        if (tool == 0 && category == item_category_small)
            tool = kind;
    }
    // Without these checks a category with no item would leave 0, and the case would pass by
    // comparing an empty slot with 0.
    ASSERT_NE(outfit, 0);
    ASSERT_NE(tool, 0);
    struct outfit_case
    {
        std::int32_t item;
        std::int32_t expected;
    };
    for (const outfit_case& c : {outfit_case{outfit, outfit}, outfit_case{tool, 0}, outfit_case{999, 0}})
    {
        SCOPED_TRACE(c.item);
        addon_component_record component = component_of(addon_component_character);
        component.character_special_outfit = c.item;
        addon_zone_record zone;
        addon_zone_record_init(zone);
        (void)spawn(zone, component);
        const c_object_record& record = *scene->objects.find_record(zone.dynamic_object_id);
        // The special outfit goes into slot 10. An item of another category, or the number 999,
        // leaves that slot empty, but the character is still made.
        const c_inventory_slot& slot = record.inventory_data.slots.at(10);
        EXPECT_EQ(slot.item, c.expected);
        if (c.expected != 0)
        {
            // The outfit is handed over full, with the uses and the charge at the maximum of its
            // definition.
            EXPECT_EQ(slot.uses, inventory_item_get_definition(outfit).max_uses);
            EXPECT_EQ(slot.oxygen, inventory_item_get_definition(outfit).max_charge);
        }
    }
}

// The body is raised so that its feet meet the spawn place: with the base at y 2 the record stands
// at 2 plus the scaled sum of leg drop and body radius, plus 0.06. Kind 104 is the highest
// accepted, so 105 is the first one beyond the range.
TEST_F(AddonZoneSpawn, ACreatureStandsOnItsLegsAndAnUnknownKindSpawnsNothing)
{
    for (const std::int32_t kind : {1, 4, 28, 104})
    {
        SCOPED_TRACE(kind);
        addon_component_record component = component_of(addon_component_creature);
        component.creature_type = kind;
        addon_zone_record zone;
        addon_zone_record_init(zone);
        (void)spawn(zone, component, at(0.0, 2.0, 0.0));
        const creature_definition_values values =
            creature_definition_values_of(*creature_definition_find(kind));
        const c_object_record* record = scene->objects.find_record(zone.dynamic_object_id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->creature_type, kind);
        // Compared with a small tolerance because the height is the result of several roundings.
        EXPECT_NEAR(record->transform.translation().y,
                    2.0 + values.size_scale * (values.leg_drop + values.body_radius) + 0.06, 1e-5);
    }
    // Remembered so that the refused kinds can be shown to add no report to those of the creatures
    // above.
    const std::size_t before = reports.reports.size();
    for (const std::int32_t kind : {105, -1})
    {
        addon_component_record stray = component_of(addon_component_creature, 9);
        stray.creature_type = kind;
        addon_zone_record zone;
        addon_zone_record_init(zone);
        EXPECT_EQ(spawn(zone, stray), e_addon_zone_spawn::not_spawned);
        EXPECT_EQ(zone.dynamic_object_id, 0u);
    }
    EXPECT_EQ(reports.reports.size(), before);
    // Two messages for the two refused kinds also means that the four accepted creatures logged
    // nothing.
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_EQ(console.lines[0],
              "Add-on \"data/missions/env\" location 3 component 9: creature kind 105 is outside "
              "0 to 104; not spawned\n");
}

// A button makes no object: its settings stay in the zone record, its object id stays 0, and three
// spawns leave only two records in the scene.
TEST_F(AddonZoneSpawn, FlareLootAndButtonTakeTheirSettings)
{
    addon_component_record flare = component_of(addon_component_flare);
    flare.is_flare_lit = false;
    flare.flare_hue = 0.5f;
    addon_component_record loot = component_of(addon_component_loot);
    loot.loot_type = 1;
    addon_component_record button = component_of(addon_component_button);
    button.vehicle_button_name = vx_string("horn");
    addon_zone_record flare_zone;
    addon_zone_record loot_zone;
    addon_zone_record button_zone;
    (void)spawn(flare_zone, flare);
    (void)spawn(loot_zone, loot);
    (void)spawn(button_zone, button);
    const c_object_record& lamp = *scene->objects.find_record(flare_zone.dynamic_object_id);
    // State 1 is the unlit flare. Its colour is the component's hue at full saturation and full
    // value.
    EXPECT_EQ(lamp.flare_state, 1);
    EXPECT_EQ(lamp.flare_color, vx_color_from_hsv(0.5f, 1.0f, 1.0f));
    EXPECT_EQ(scene->objects.find_record(loot_zone.dynamic_object_id)->loot_type, 1);
    EXPECT_EQ(button_zone.vehicle_button_name.view(), "horn");
    EXPECT_EQ(button_zone.dynamic_object_id, 0u);
    EXPECT_EQ(scene->objects.records().size(), 2u);
}

// ---- vehicles

TEST_F(AddonZoneSpawn, AVehicleComponentAddsItsFileWithTheComponentsSettings)
{
    // The path is relative to the store's root, which for store 4 is the user folder, so the file
    // has to be there before the spawn.
    put(user("data/missions/env/vehicle_5.xml"), "<vehicle/>");
    addon_component_record component = component_of(addon_component_vehicle);
    component.vehicle_file_name = vx_string("data/missions/env/vehicle_5.xml");
    component.vehicle_file_store = 4;
    component.name = vx_string("raft,harbour");
    component.display_name = vx_string("Raft");
    component.vehicle_is_transponder_active = true;
    component.vehicle_is_show_on_map = true;
    addon_zone_record zone;
    addon_zone_record_init(zone);
    ASSERT_EQ(spawn(zone, component, at(10.0, 0.0, 20.0)), e_addon_zone_spawn::reported);
    ASSERT_EQ(scene->vehicle_registry.records.size(), 1u);
    const vehicle_registry_record& raft = *scene->vehicle_registry.records.at(0);
    // The zone keeps the registry id and a pointer to the live vehicle; the second spawn at the
    // end must find that vehicle and add nothing.
    EXPECT_EQ(zone.global_vehicle_id, raft.id);
    EXPECT_EQ(zone.live_vehicle, &raft);
    EXPECT_EQ(raft.is_mission, 1);
    EXPECT_EQ(raft.player_created, 0);
    EXPECT_EQ(raft.on_map, 1);
    EXPECT_EQ(raft.edit_grid_id.view(), "any_workbench");
    EXPECT_EQ(raft.addon_tags.view(), "raft,harbour");
    ASSERT_EQ(raft.transponders.size(), 1u);
    EXPECT_TRUE(raft.transponders.at(0).is_transmitting);
    // The transponder transmits from the spawn place itself and not from the origin.
    EXPECT_EQ(raft.transponders.at(0).position, (vx_vec3d{10.0, 0.0, 20.0}));
    EXPECT_EQ(reports.reports.back(), std::to_string(raft.id) + " Raft 3 4 2");
    // A live vehicle is not made again.
    (void)spawn(zone, component);
    EXPECT_EQ(scene->vehicle_registry.records.size(), 1u);
}

// One row of the path test: the store and the path as the component gives them, and whether a
// vehicle may come of it.
struct vehicle_path_case
{
    const char* name;
    std::int32_t store;
    std::string path;
    bool spawns;
};

// A vehicle file must lie inside the add-on's own folder. The files in the other folder and
// outside it really exist, so those rows are refused for their place and not because a file is
// absent.
TEST_F(AddonZoneSpawn, AVehicleFileOutsideItsAddonsFolderSpawnsNothing)
{
    put(user("data/missions/env/vehicle_5.xml"), "<vehicle/>");
    put(user("data/missions/other/vehicle_5.xml"), "<vehicle/>");
    put(user("outside.xml"), "<vehicle/>");
    // The two links have paths that read as being inside the add-on's folder; only following them
    // shows that they lead out of it.
    std::filesystem::create_symlink(user("outside.xml"), user("data/missions/env/vehicle_6.xml"));
    std::filesystem::create_directory_symlink(user("data/missions/other"), user("data/missions/env/linked"));
    // The row with "env2" starts with the same characters as the add-on's folder, so comparing the
    // beginning of the text is not enough: the match has to end at a folder boundary.
    const std::vector<vehicle_path_case> cases{
        {"its own file", 4, "data/missions/env/vehicle_5.xml", true},
        {"a parent reference", 4, "data/missions/env/../other/vehicle_5.xml", false},
        {"up and out", 4, "../x", false},
        {"absolute", 4, "/etc/hostname", false},
        {"absolute in the store that takes paths unchanged", 2, "/etc/hostname", false},
        {"another add-on's folder", 4, "data/missions/other/vehicle_5.xml", false},
        {"a folder named like it", 4, "data/missions/env2/vehicle_5.xml", false},
        {"the folder itself", 4, "data/missions/env/", false},
        {"a link", 4, "data/missions/env/vehicle_6.xml", false},
        {"a linked folder", 4, "data/missions/env/linked/vehicle_5.xml", false},
        {"beyond the store's root", 2, "../../../server_config.xml", false},
    };
    for (const vehicle_path_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        console.lines.clear();
        // The scene is shared by all rows and keeps the vehicle of the first one, so each row
        // checks the growth of the registry and not its size.
        const std::uint32_t before = scene->vehicle_registry.records.size();
        addon_component_record component = component_of(addon_component_vehicle, 12);
        component.vehicle_file_name = vx_string(c.path);
        component.vehicle_file_store = c.store;
        addon_zone_record zone;
        addon_zone_record_init(zone);
        const e_addon_zone_spawn result = spawn(zone, component);
        EXPECT_EQ(result == e_addon_zone_spawn::reported, c.spawns);
        EXPECT_EQ(scene->vehicle_registry.records.size() - before, c.spawns ? 1u : 0u);
        if (c.spawns)
            continue;
        EXPECT_EQ(zone.global_vehicle_id, 0u);
        ASSERT_EQ(console.lines.size(), 1u);
        // A search with rfind from position 0 can match only at the very start, so a result of 0
        // means that the line begins with this text. The remainder, which depends on the path, is
        // left open and printed on failure.
        EXPECT_EQ(
            console.lines[0].rfind("Add-on \"data/missions/env\" location 3 component 12: vehicle file", 0),
            0u)
            << console.lines[0];
    }
}

// Fills the list exactly to its limit, where each append returns the stored record. The next
// append returns null and leaves the size as it was, so a caller has to check the result before
// using it.
TEST_F(AddonZoneSpawn, TheZoneListTakesNoRecordBeyondItsLimit)
{
    vx_ring_array<vx_owned_ptr<addon_zone_record>> list;
    for (std::uint32_t i = 0; i < addon_zone_list_limit; ++i)
        ASSERT_NE(addon_zone_list_append(list, vx_make_owned<addon_zone_record>()), nullptr);
    EXPECT_EQ(addon_zone_list_append(list, vx_make_owned<addon_zone_record>()), nullptr);
    EXPECT_EQ(list.size(), addon_zone_list_limit);
}

} // namespace
