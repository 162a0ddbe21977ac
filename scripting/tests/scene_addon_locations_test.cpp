#include "engine/core/rate_limited_log.h"
#include "engine/core/tests/case_name.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/core/vx_log_output.h"
#include "scripting/c_scene_addon_locations.h"
#include "scripting/scene_addon_holder.h"
#include "settings/c_server_config.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/archive_helpers.h"
#include "world/script_operators/c_script_operators_silent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The spawn reports the scripts would hear, as text.
class spawn_report_recorder final : public c_script_operators_silent
{
public:
    // Joins the five values with single spaces, in the order id, name, kind, store, index. An
    // empty display name therefore leaves two spaces side by side: id 7 with no name, kind 1,
    // store 4 and index 1 reads "7  1 4 1". The expected texts in the tests depend on this.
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

// Keeps each write as one element, so the tests count messages by the size of the list. The text
// is copied into a string, and the pointer need not outlive the call.
struct recording_log final : vx_log_output
{
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// Builds a component with its type and ids set and the rest as the record's constructor leaves it.
// The parent is the id of a vehicle component in the same location, not a registry id; 0 stands
// for no parent.
vx_owned_ptr<addon_component_record> component_of(e_mission_component_type type, std::uint32_t id,
                                                  std::uint32_t parent = 0)
{
    auto component = vx_make_owned<addon_component_record>();
    component->component_type = type;
    component->id = id;
    component->vehicle_parent_id = parent;
    return component;
}

// The playlist owns the new location and the caller gets a reference to fill it in place.
c_mission_location_descriptor& add_location(c_playlist& playlist)
{
    return *playlist.locations.emplace_back(vx_make_owned<c_mission_location_descriptor>());
}

// A scene without workers, an add-on folder below the user folder and a console that records.
class AddonLocations : public temp_user_folder
{
protected:
    void SetUp() override
    {
        // The base step has to run first, because the tests write their vehicle files into the
        // folder it prepares.
        temp_user_folder::SetUp();
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        scene->addons = &addons;
        lines = std::make_unique<rate_limited_log>(console, 100);
    }

    // Passing false plays the part of a client, on which nothing may be placed.
    addon_spawn_context context(bool authority = true) { return {lock, authority, lines.get()}; }

    // A tile record with a tile file at the cell.
    void add_tile(std::int32_t x, std::int32_t z, const char* file)
    {
        c_pseudo_data_tile* tile = scene->tiles.create_tile(x, z);
        // A fatal assertion leaves just this helper, not the test that called it. It needs a void
        // return type, and it keeps the next line from going through a null pointer.
        ASSERT_NE(tile, nullptr);
        tile->file_name = vx_string(file);
    }

    // An add-on with one environment-mod location holding one object component.
    c_playlist& env_mod_playlist(const char* tile, std::uint32_t count)
    {
        // The single object component makes one object record per placement, so the tests can
        // count placements by counting object records. Every call uses the same folder path and
        // location id; a test that must tell two playlists apart changes them afterwards.
        auto playlist = vx_make_owned<c_playlist>();
        playlist->name = vx_string("env");
        playlist->folder_path = vx_string("data/missions/env");
        c_mission_location_descriptor& location = add_location(*playlist);
        location.id = 1;
        location.tile = vx_string(tile);
        location.is_env_mod = true;
        location.env_mod_spawn_num = count;
        location.components.push_back(component_of(addon_component_object, 1));
        // The holder takes ownership, and the returned reference lets a test go on editing the
        // playlist before it spawns it.
        return *addons.playlists.playlists.push_back(std::move(playlist));
    }

    // Cells of the object records the placements made, in order.
    std::vector<vx_vec2i> object_cells() const
    {
        // The object component has no offset of its own, so its record lies at the tile's position
        // and dividing by 1000 gives the cell. Rounding matters below zero: -19999.9 gives cell
        // -20, where a plain cast would cut it to -19. The y of each cell holds the world's z.
        std::vector<vx_vec2i> cells;
        for (std::uint32_t i = 0; i < scene->objects.records().size(); ++i)
        {
            const vx_vec3d at = scene->objects.records().at(i)->transform.translation();
            cells.push_back({static_cast<std::int32_t>(std::lround(at.x / 1000.0)),
                             static_cast<std::int32_t>(std::lround(at.z / 1000.0))});
        }
        return cells;
    }

    // Members are destroyed in reverse order, so the scene goes before the holder it points to,
    // and the log front end before the console it was built on. Keep this order when adding
    // members.
    vx_fair_mutex lock;
    recording_log console;
    std::unique_ptr<rate_limited_log> lines;
    scene_addon_holder addons;
    std::unique_ptr<c_scene> scene;
};

// ---- tile choice for a new world

struct choice_case
{
    const char* name;
    const char* tile;
    // Goes into the location's unsigned spawn number; 0 asks for as many tries as the scene has
    // tile records.
    std::int32_t count;
    // Fixture tiles: cell and file.
    std::vector<std::pair<vx_vec2i, const char*>> tiles;
    // Number of instances, which equals the number of object records because the location has one
    // object component.
    std::size_t expected;
    // Every instance lies within this distance of the centre.
    vx_vec3d centre;
    // In metres. The cases that expect no instance give 0, since the distance check then has
    // nothing to look at.
    double reach;
};

// GoogleTest finds this function through the namespace of its argument and uses it to show the
// parameter in messages. It has to stay in the same namespace as the struct.
void PrintTo(const choice_case& c, std::ostream* out)
{
    *out << c.name;
}

class AddonLocationTileChoice : public AddonLocations, public ::testing::WithParamInterface<choice_case>
{
};

TEST_P(AddonLocationTileChoice, PlacesTheExpectedInstancesOnDistinctTiles)
{
    const choice_case& c = GetParam();
    // The tiles must exist before the spawn, because the search goes through the scene's tile
    // records.
    for (const auto& [cell, file] : c.tiles)
        add_tile(cell.x, cell.y, file);
    c_playlist& playlist = env_mod_playlist(c.tile, c.count);
    addons.spawn_playlist_env_mod_locations(*scene, context(), playlist);

    const std::vector<vx_vec2i> cells = object_cells();
    EXPECT_EQ(cells.size(), c.expected);
    std::set<std::pair<int, int>> distinct;
    for (const vx_vec2i& cell : cells)
    {
        // The set drops repeats, so its size matches the list's at the end just when no two
        // instances share a cell.
        distinct.insert({cell.x, cell.y});
        const double dx = 1000.0 * cell.x - c.centre.x;
        const double dz = 1000.0 * cell.y - c.centre.z;
        // The small slack absorbs rounding for a tile exactly on the limit: cell 50,0 is 50000 m
        // from the origin and has to pass a reach of 50000.
        EXPECT_LE(std::sqrt(dx * dx + dz * dz), c.reach + 1e-6) << cell.x << "," << cell.y;
        const c_pseudo_data_tile* tile =
            scene->tiles.find_tile_at_position({1000.0 * cell.x, 0, 1000.0 * cell.y});
        // The name is a plain character pointer, so it goes through a string view to compare text
        // and not addresses. Both ocean names must land on a cell with no tile record or with a
        // record that has no file; any other name must land on a tile with exactly that file.
        if (std::string_view(c.tile).empty() || std::string_view(c.tile) == "arctic_ocean")
        {
            EXPECT_TRUE(tile == nullptr || tile->file_name.is_empty());
        }
        else
        {
            EXPECT_TRUE(tile != nullptr && tile->file_name.view() == c.tile);
        }
    }
    EXPECT_EQ(distinct.size(), cells.size());
}

const vx_vec3d origin{0, 0, 0};
// Centre of the second search area, at cell 0,114. With a reach of 20000 an instance may lie
// between cells 94 and 134 along z.
const vx_vec3d arctic{0, 0, 114000};

// Cells 50 and 51 pin the search limit for a plain name: 50000 m is still found, 51000 m is not.
// The track tile at 127000 m shows a longer reach for its name. In the count 0 case the three
// records allow three tries; cells 10,0 and -20,30 lie 10000 m and about 36056 m out and are
// taken, and the third try finds no unused tile, which leaves 2. The two cases at cell 0,100
// differ by name alone, so the name decides whether the arctic centre is searched.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddonLocationTileChoice,
    ::testing::Values(
        choice_case{"ArcticOceanThreeTimes", "arctic_ocean", 3, {}, 3, arctic, 20000},
        choice_case{"OpenOceanNearTheOrigin", "", 4, {{{0, 0}, "data/tiles/island12.xml"}}, 4, origin, 25000},
        // Count 0: one per tile record (three), but only two carry the name.
        choice_case{"CountZeroPlacesOnEveryNamedTile",
                    "data/tiles/island_a.xml",
                    0,
                    {{{10, 0}, "data/tiles/island_a.xml"},
                     {{-20, 30}, "data/tiles/island_a.xml"},
                     {{1, 1}, "data/tiles/island12.xml"}},
                    2,
                    origin,
                    50000},
        choice_case{"PlainNameAt50KmFound",
                    "data/tiles/island_a.xml",
                    1,
                    {{{50, 0}, "data/tiles/island_a.xml"}},
                    1,
                    origin,
                    50000},
        choice_case{"PlainNameAt51KmNotFound",
                    "data/tiles/island_a.xml",
                    1,
                    {{{51, 0}, "data/tiles/island_a.xml"}},
                    0,
                    origin,
                    0},
        choice_case{"TrackNameAt127KmFound",
                    "data/tiles/track_straight.xml",
                    1,
                    {{{127, 0}, "data/tiles/track_straight.xml"}},
                    1,
                    origin,
                    150000},
        // 100 km from the origin, 14 km from the arctic centre.
        choice_case{"FarRegionNameSearchedFromTheArctic",
                    "data/tiles/arctic_island.xml",
                    1,
                    {{{0, 100}, "data/tiles/arctic_island.xml"}},
                    1,
                    arctic,
                    50000},
        choice_case{"OtherNameNotSearchedFromTheArctic",
                    "data/tiles/island_b.xml",
                    1,
                    {{{0, 100}, "data/tiles/island_b.xml"}},
                    0,
                    origin,
                    0},
        // The first failed search ends the location.
        choice_case{"FailedSearchEndsTheLocation",
                    "data/tiles/island_a.xml",
                    3,
                    {{{5, 5}, "data/tiles/island_a.xml"}},
                    1,
                    origin,
                    50000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddonLocations, ARequestedSpawnExcludesNothingAndSearchesWithin8000m)
{
    // Cell 3,4 is 5000 m from the origin, inside the 8000 m of a requested spawn, and it is the
    // one tile with this name, so the result is known.
    add_tile(3, 4, "data/tiles/island_a.xml");
    const std::optional<vx_vec2i> first =
        addon_location_choose_tile(scene->tiles, "data/tiles/island_a.xml", false, nullptr);
    ASSERT_TRUE(first);
    vx_ring_array<vx_vec2i> used;
    used.push_back(*first);
    // The exclusion list of a new world does not reach a requested spawn.
    const std::optional<vx_vec2i> again =
        addon_location_choose_tile(scene->tiles, "data/tiles/island_a.xml", false, &used);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->x, 3);
    EXPECT_EQ(again->y, 4);
    // The same list given for a new world does exclude the cell, and as no other tile has the name
    // the search returns nothing.
    EXPECT_FALSE(addon_location_choose_tile(scene->tiles, "data/tiles/island_a.xml", true, &used));
    // One answer inside the limit would prove little if the choice varies between calls, so the
    // search is repeated 50 times.
    for (int i = 0; i < 50; ++i)
    {
        const std::optional<vx_vec2i> ocean = addon_location_choose_tile(scene->tiles, "", false, nullptr);
        ASSERT_TRUE(ocean);
        EXPECT_LE(std::hypot(1000.0 * ocean->x, 1000.0 * ocean->y), 8000.0);
    }
}

TEST_F(AddonLocations, SpawnCountsOutsideTheirRangeAreCut)
{
    // 5000, and the count a file's "-5" reads as.
    for (const std::uint32_t count : {5000u, 4294967291u})
    {
        // Objects of the first pass stay in the scene, so the second pass has to measure growth
        // and not the total.
        const std::uint32_t before = scene->objects.records().size();
        c_playlist& huge = env_mod_playlist("", count);
        addons.spawn_playlist_env_mod_locations(*scene, context(), huge);
        EXPECT_EQ(scene->objects.records().size() - before,
                  static_cast<std::uint32_t>(addon_env_mod_spawn_cap));
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_NE(console.lines.front().find("cut to 1024"), std::string::npos) << console.lines.front();
        // Without this the second pass would find two lines and fail its check for exactly one.
        console.lines.clear();
    }
}

TEST_F(AddonLocations, VehicleFilesGoThroughTheRegistrysPathCheck)
{
    // Both playlists ask for the same vehicle component, but just the first one's folder has a
    // file behind it that the path check accepts.
    put(user("data/missions/env/vehicle_4.xml"), "<vehicle/>");
    c_playlist& good = env_mod_playlist("", 1);
    good.locations.at(0)->components.push_back(component_of(addon_component_vehicle, 4));
    c_playlist& bad = env_mod_playlist("", 1);
    // Leads up and out of the add-on folders, so the vehicle path built from it must be refused.
    bad.folder_path = vx_string("../env");
    bad.locations.at(0)->components.push_back(component_of(addon_component_vehicle, 4));
    addons.spawn_playlist_env_mod_locations(*scene, context(), good);
    addons.spawn_playlist_env_mod_locations(*scene, context(), bad);

    // The file outside the add-on folders spawns nothing, with one line.
    ASSERT_EQ(scene->vehicle_registry.records.size(), 1u);
    const vehicle_registry_record& placed = *scene->vehicle_registry.records.at(0);
    EXPECT_EQ(placed.pending_removal, 0);
    EXPECT_EQ(placed.source_path.view(), "data/missions/env/vehicle_4.xml");
    EXPECT_EQ(placed.parent_mission_path.view(), "data/missions/env");
    EXPECT_EQ(placed.is_mission, 1);
    // The registry keeps its own file for the placed vehicle, named by the record's id and not by
    // the component's. Either the binary or the text form will do here.
    EXPECT_TRUE(exists(user("working_server/vehicles/" + std::to_string(placed.id) + ".xml.bin")) ||
                exists(user("working_server/vehicles/" + std::to_string(placed.id) + ".xml")));
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("\"../env\" location 1 component 4"), std::string::npos)
        << console.lines[0];
}

TEST_F(AddonLocations, AVehicleComponentsSettingsReachItsRegistryRecord)
{
    put(user("data/missions/env/vehicle_4.xml"), "<vehicle/>");
    c_playlist& playlist = env_mod_playlist("", 1);
    vx_owned_ptr<addon_component_record> vehicle = component_of(addon_component_vehicle, 4);
    vehicle->name = vx_string("boat,patrol");
    vehicle->spawn_bounds = vx_aabbd({-1.0, -2.0, -3.0}, {1.0, 2.0, 3.0});
    // Carries an offset so that the transponder check below compares a place that is not simply
    // the tile's own.
    vehicle->spawn_transform.set_translation({10.0f, 2.0f, -5.0f});
    vehicle->vehicle_is_static = true;
    vehicle->vehicle_is_invulnerable = true;
    vehicle->vehicle_is_transponder_active = true;
    playlist.locations.at(0)->components.push_back(std::move(vehicle));
    addons.spawn_playlist_env_mod_locations(*scene, context(), playlist);

    ASSERT_EQ(scene->vehicle_registry.records.size(), 1u);
    const vehicle_registry_record& placed = *scene->vehicle_registry.records.at(0);
    EXPECT_EQ(placed.pending_removal, 0);
    EXPECT_EQ(placed.addon_tags.view(), "boat,patrol");
    EXPECT_EQ(placed.edit_grid_id.view(), "any_workbench");
    EXPECT_EQ(placed.bounds.max, (vx_vec3d{1.0, 2.0, 3.0}));
    // static, no-sleep, editable, invulnerable, on the map, player-made.
    EXPECT_EQ((std::vector<int>{placed.is_static, placed.is_no_sleep, placed.is_editable,
                                placed.is_invulnerable, placed.on_map, placed.player_created}),
              (std::vector<int>{1, 0, 0, 1, 0, 0}));
    // The add-on's wish stays with the record, whatever parts the vehicle holds.
    EXPECT_EQ(placed.addon_no_sleep, placed.is_no_sleep);
    // The active flag gives the record one transponder, which names the vehicle by its registry id
    // and starts at the vehicle's own position.
    ASSERT_EQ(placed.transponders.size(), 1u);
    EXPECT_EQ(placed.transponders.at(0).vehicle_global_id, placed.id);
    EXPECT_EQ(placed.transponders.at(0).body_id, 0xFFFFFFFFu);
    EXPECT_EQ(placed.transponders.at(0).position, placed.transform.translation());
}

TEST_F(AddonLocations, ACharacterComponentGivesItsRecordTheOutfitCategory)
{
    c_playlist& playlist = env_mod_playlist("", 1);
    for (const std::int32_t category : {3, 12})
    {
        // The ids become 13 and 22, which keeps them apart from each other and from the object
        // component with id 1.
        vx_owned_ptr<addon_component_record> character =
            component_of(addon_component_character, static_cast<std::uint32_t>(10 + category));
        character->character_outfit_category = category;
        playlist.locations.at(0)->components.push_back(std::move(character));
    }
    addons.spawn_playlist_env_mod_locations(*scene, context(), playlist);

    // Outfits are gathered in record order, so the comparison also checks that characters spawn in
    // the order of their components. The location's object is no character and must keep outfit 0.
    std::vector<std::int32_t> outfits;
    for (std::uint32_t i = 0; i < scene->objects.records().size(); ++i)
    {
        const c_object_record& record = *scene->objects.records().at(i);
        if (record.is_character())
            outfits.push_back(record.char_outfit);
        else
        {
            EXPECT_EQ(record.char_outfit, 0);
        }
    }
    EXPECT_EQ(outfits, (std::vector<std::int32_t>{3, 12}));
}

TEST_F(AddonLocations, EverySpawnedComponentIsReportedToTheScriptsOnceAnUnreadableVehicleToo)
{
    put(user("data/missions/env/vehicle_4.xml"), "<vehicle/>");
    // An empty playlist in front moves the tested one to index 1. The reports must carry that
    // index, and a value of 0 would not show whether it was passed on.
    addons.playlists.playlists.push_back(vx_make_owned<c_playlist>());
    c_playlist& playlist = env_mod_playlist("", 1);
    playlist.file_store = 4;
    vx_owned_ptr<addon_component_record> vehicle = component_of(addon_component_vehicle, 4);
    vehicle->display_name = vx_string("patrol");
    playlist.locations.at(0)->components.push_back(std::move(vehicle));
    // No file: the registry gives a record marked for removal, and the spawn goes on with it.
    playlist.locations.at(0)->components.push_back(component_of(addon_component_vehicle, 5));
    spawn_report_recorder recorder;
    scene->script_operators = &recorder.operations();
    addons.spawn_playlist_env_mod_locations(*scene, context(), playlist);
    // The recorder is local to the test body while the scene lives until the fixture goes, so the
    // pointer is cleared before it can dangle.
    scene->script_operators = nullptr;

    ASSERT_EQ(scene->objects.records().size(), 1u);
    // Both vehicle components leave a record, in component order: the readable one first, then the
    // one without a file.
    ASSERT_EQ(scene->vehicle_registry.records.size(), 2u);
    const std::uint32_t vehicle_id = scene->vehicle_registry.records.at(0)->id;
    const vehicle_registry_record& unreadable = *scene->vehicle_registry.records.at(1);
    EXPECT_EQ(unreadable.pending_removal, 1);
    const std::uint32_t object_id = scene->objects.records().at(0)->id;
    // Reports follow component order. Each ends in kind, store and index, so "patrol 3 4 1" is a
    // vehicle of store 4 in playlist 1, and the object has kind 1. The two components without a
    // display name show as a double space.
    EXPECT_EQ(recorder.reports, (std::vector<std::string>{std::to_string(object_id) + "  1 4 1",
                                                          std::to_string(vehicle_id) + " patrol 3 4 1",
                                                          std::to_string(unreadable.id) + "  3 4 1"}));
}

TEST_F(AddonLocations, PathNodesLinkOneWayWithinTheirOwnPlacement)
{
    c_playlist& playlist = env_mod_playlist("", 2);
    c_mission_location_descriptor& location = *playlist.locations.at(0);
    // Drops the object component the helper put in, so that the check for no object records at the
    // end speaks for the path nodes alone.
    location.components.destroy();
    vx_owned_ptr<addon_component_record> a = component_of(addon_component_path_node, 1);
    a->name = vx_string("harbour");
    a->spawn_transform.set_translation({100.0f, 0.0f, -50.0f});
    // Links are given as component ids within the location; the spawn turns them into places in
    // the scene's node list.
    a->graph_links.push_back(2);
    // Not a node of the location: dropped.
    a->graph_links.push_back(77);
    location.components.push_back(std::move(a));
    location.components.push_back(component_of(addon_component_path_node, 2));
    addons.spawn_playlist_env_mod_locations(*scene, context(), playlist);

    const auto& nodes = scene->tiles.addon_nodes;
    // Two placements of two nodes each: the first takes places 0 and 1, the second 2 and 3.
    ASSERT_EQ(nodes.size(), 4u);
    for (std::uint32_t placement = 0; placement < 2; ++placement)
    {
        const addon_node& first = *nodes.at(2 * placement);
        const addon_node& second = *nodes.at(2 * placement + 1);
        ASSERT_EQ(first.links.size(), 1u);
        // Component id 2 becomes place 1 in the first placement and place 3 in the second. A link
        // that ignored the placement would join the second copy to the first copy's node.
        EXPECT_EQ(first.links.at(0), 2 * placement + 1);
        // Links are not mirrored; the target node gets none back.
        EXPECT_TRUE(second.links.empty());
        EXPECT_EQ(first.tags.view(), "harbour");
        // The node sits at the placement's tile plus its own offset.
        EXPECT_EQ(std::fmod(first.position.x - 100.0f, 1000.0f), 0.0f);
        // The node's position is flat, with y holding the world's z. Tiles lie at whole multiples
        // of 1000 m, so taking off the offset must leave no remainder: at cell z 3 the node is at
        // 2950, and 2950 + 50 gives 3000.
        EXPECT_EQ(std::fmod(first.position.y + 50.0f, 1000.0f), 0.0f);
    }
    // Path nodes spawn nothing else.
    EXPECT_EQ(scene->objects.records().size(), 0u);
}

TEST_F(AddonLocations, ANewWorldKeepsZonesAndCargoZonesButNoButtonInItsZoneList)
{
    c_playlist& playlist = env_mod_playlist("", 1);
    c_mission_location_descriptor& location = *playlist.locations.at(0);
    location.components.push_back(component_of(addon_component_zone, 2));
    location.components.push_back(component_of(addon_component_button, 3));
    location.components.push_back(component_of(addon_component_cargo_zone, 4));
    addons.spawn_playlist_env_mod_locations(*scene, context(), playlist);
    // The one object record is that of the helper's object component; neither the zones nor the
    // button add one.
    EXPECT_EQ(scene->objects.records().size(), 1u);
    ASSERT_EQ(scene->addon_zones.size(), 2u);
    EXPECT_EQ(scene->addon_zones.at(0)->unique_id, 2u);
    EXPECT_EQ(scene->addon_zones.at(1)->component_type, addon_component_cargo_zone);
}

TEST_F(AddonLocations, AFullZoneListTakesNoMoreZonesAndSaysSoOncePerPlacement)
{
    // Fills the list to its limit with blank records, so the very first zone of the placement is
    // already one too many.
    for (std::uint32_t i = 0; i < addon_zone_list_limit; ++i)
        scene->addon_zones.push_back(vx_make_owned<addon_zone_record>());
    c_playlist& playlist = env_mod_playlist("", 1);
    c_mission_location_descriptor& location = *playlist.locations.at(0);
    location.components.push_back(component_of(addon_component_zone, 2));
    location.components.push_back(component_of(addon_component_cargo_zone, 4));
    addons.spawn_playlist_env_mod_locations(*scene, context(), playlist);
    EXPECT_EQ(scene->addon_zones.size(), addon_zone_list_limit);
    EXPECT_EQ(scene->objects.records().size(), 1u) << "the location's other components still spawn";
    // Two zones are turned away but one line is written, since the message comes once per
    // placement and not once per zone.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("holds 4096 add-on zones"), std::string::npos) << console.lines[0];
}

TEST_F(AddonLocations, ActiveAddonsAreMatchedByPathInTheirOrder)
{
    c_playlist& user_addon = env_mod_playlist("", 1);
    c_playlist& rom_addon = env_mod_playlist("", 1);
    rom_addon.folder_path = vx_string("rom/data/missions/rom_addon");
    rom_addon.file_store = 2;
    // The type differs from the other playlists' so that the records tell which add-on they came
    // from.
    rom_addon.locations.at(0)->components.at(0)->component_type = addon_component_fire;
    c_playlist& inactive = env_mod_playlist("", 1);
    inactive.folder_path = vx_string("data/missions/other");

    // Listed the other way round from the holder's playlists. Fire first and crate second
    // therefore proves that the active list sets the order, and the missing third record that an
    // unlisted playlist is passed over.
    vx_ring_array<c_server_playlist> active;
    active.emplace_back().path = vx_string("rom/data/missions/rom_addon");
    active.emplace_back().path = vx_string("data/missions/env");
    (void)user_addon;
    (void)inactive;
    addons.spawn_env_mod_locations(*scene, context(), active);
    ASSERT_EQ(scene->objects.records().size(), 2u);
    EXPECT_EQ(scene->objects.records().at(0)->type, dynamic_object_type_fire);
    EXPECT_EQ(scene->objects.records().at(1)->type, dynamic_object_type_crate);
    EXPECT_EQ(scene->objects.records().at(1)->parent_mission_path.view(), "data/missions/env");
}

TEST_F(AddonLocations, NothingIsPlacedOnAClient)
{
    c_playlist& playlist = env_mod_playlist("", 2);
    vx_ring_array<c_server_playlist> active;
    active.emplace_back().path = vx_string("data/missions/env");
    // Covers both entry points, the one that goes by the active list and the one that takes a
    // playlist directly.
    addons.spawn_env_mod_locations(*scene, context(false), active);
    addons.spawn_playlist_env_mod_locations(*scene, context(false), playlist);
    EXPECT_EQ(scene->objects.records().size(), 0u);
}

// ---- one location on request

class AddonLocationRequest : public AddonLocations
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the vehicle file needs the user folder and the
        // loader is set on the holder.
        AddonLocations::SetUp();
        put(user("data/missions/a/vehicle_2.xml"), "<vehicle/>");
        addons.load_playlist = [this](c_playlist& slot, std::string_view path, std::int32_t kind)
        {
            // Noted before the path is judged, so an empty list means that the loader was never
            // called, not that it refused.
            loads.emplace_back(std::string(path), kind);
            if (path != "data/missions/a" && path != "rom/data/missions/a")
                return false;
            // A first location with the same id loses to the last one.
            add_location(slot).id = 5;
            // The earlier location with this id has no components, so choosing it by mistake would
            // show as nothing spawned.
            c_mission_location_descriptor& location = add_location(slot);
            location.id = 5;
            // Names vehicle component 2 as its parent although that component comes later in the
            // list, so the link has to work whatever the order.
            location.components.push_back(component_of(addon_component_zone, 1, 2));
            location.components.push_back(component_of(addon_component_vehicle, 2));
            location.components.push_back(component_of(addon_component_object, 3));
            location.components.push_back(component_of(addon_component_fire, 4, 2));
            // No component has the id 99, which makes this the fire without a parent.
            location.components.push_back(component_of(addon_component_fire, 6, 99));
            location.components.push_back(component_of(addon_component_path_node, 7));
            return true;
        };
    }

    std::vector<std::pair<std::string, std::int32_t>> loads;
};

TEST_F(AddonLocationRequest, FillsTheTestLocationListsAndParentLinks)
{
    ASSERT_TRUE(addons.spawn_addon_location(*scene, context(), "data/missions/a", 4, 5));
    const test_location_record& lists = scene->test_location;
    ASSERT_EQ(lists.zone_ids.size(), 1u);
    // The list does not hold the component's own id, which is 1.
    EXPECT_EQ(lists.zone_ids.at(0), 0u);
    ASSERT_EQ(lists.vehicle_ids.size(), 1u);
    const vehicle_registry_record* vehicle = scene->vehicle_registry.find(lists.vehicle_ids.at(0));
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->pending_removal, 0);
    EXPECT_EQ(vehicle->source_path.view(), "data/missions/a/vehicle_2.xml");
    // The object and the two fires; the path node makes nothing on this path.
    ASSERT_EQ(lists.object_ids.size(), 3u);
    EXPECT_TRUE(scene->tiles.addon_nodes.empty());
    // Objects are listed in component order: place 0 is the object, 1 the fire with parent 2 and 2
    // the fire with parent 99.
    const c_object_record* bound = scene->objects.find_record(lists.object_ids.at(1));
    const c_object_record* orphan = scene->objects.find_record(lists.object_ids.at(2));
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(orphan, nullptr);
    // The link holds the vehicle's registry id and not the component id 2 from the add-on; an
    // unknown parent ends as 0.
    EXPECT_EQ(bound->fire_vehicle_parent_id, static_cast<std::int32_t>(vehicle->id));
    EXPECT_EQ(orphan->fire_vehicle_parent_id, 0);
    ASSERT_EQ(scene->addon_zones.size(), 1u);
    EXPECT_EQ(scene->addon_zones.at(0)->vehicle_parent_id, vehicle->id);
    EXPECT_EQ(scene->addon_zones.at(0)->parent_vehicle, vehicle);
    // Within 8000 m of the origin.
    const vx_vec3d at = vehicle->transform.translation();
    EXPECT_LE(std::hypot(at.x, at.z), 8000.0);
}

TEST_F(AddonLocationRequest, TheListsSurviveSaveAndLoad)
{
    ASSERT_TRUE(addons.spawn_addon_location(*scene, context(), "data/missions/a", 4, 5));
    const vx_serialise_context full(nullptr, nullptr, serialise_flags_full);
    // Builds the step that both writes and reads a scene, the archive deciding the direction. It
    // captures the scene and the context by reference, so both must outlive the returned function.
    const auto body = [&](c_scene& s)
    {
        return [&s, &full](vx_archive& a, vx_xml_node* root)
        { serialise_child_scene(a, full, root, "scene", s); };
    };
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        const auto bytes = write_archive(mode, body(*scene), e_binary_format::snapshot);
        // A new scene for each format, so its lists can have come from nowhere but the bytes just
        // written.
        auto back = std::make_unique<c_scene>(c_scene::without_workers);
        read_archive(mode, bytes, body(*back), e_binary_format::snapshot);
        EXPECT_EQ(back->test_location.zone_ids.size(), 1u);
        ASSERT_EQ(back->test_location.vehicle_ids.size(), 1u);
        EXPECT_EQ(back->test_location.vehicle_ids.at(0), scene->test_location.vehicle_ids.at(0));
        ASSERT_EQ(back->test_location.object_ids.size(), 3u);
        EXPECT_EQ(back->test_location.object_ids.at(2), scene->test_location.object_ids.at(2));
    }
}

TEST_F(AddonLocationRequest, UnknownLocationOrUnreadableAddonSpawnsNothing)
{
    // Three different failures: a location id the add-on lacks, a path the loader refuses and no
    // loader at all. The last has to come at the end, as clearing the loader would hide the other
    // two.
    EXPECT_FALSE(addons.spawn_addon_location(*scene, context(), "data/missions/a", 4, 6));
    EXPECT_FALSE(addons.spawn_addon_location(*scene, context(), "data/missions/none", 4, 5));
    addons.load_playlist = nullptr;
    EXPECT_FALSE(addons.spawn_addon_location(*scene, context(), "data/missions/a", 4, 5));
    EXPECT_EQ(scene->objects.records().size(), 0u);
    EXPECT_EQ(scene->vehicle_registry.records.size(), 0u);
    EXPECT_TRUE(scene->test_location.zone_ids.empty());
}

TEST_F(AddonLocationRequest, NothingOnAClient)
{
    EXPECT_FALSE(addons.spawn_addon_location(*scene, context(false), "data/missions/a", 4, 5));
    // The client is turned away before any loading starts, not merely before the spawn.
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(scene->objects.records().size(), 0u);
}

struct event_path_case
{
    // Kind and path must agree. In the cases below kinds 1 and 4 go with "data/missions/" and
    // kinds 2 and 3 with "rom/data/missions/", while 0 and 7 are refused.
    std::int32_t kind;
    const char* path;
    bool spawned;
};

void PrintTo(const event_path_case& c, std::ostream* out)
{
    *out << "kind " << c.kind << " \"" << c.path << "\"";
}

class AddonLocationEventPath : public AddonLocationRequest,
                               public ::testing::WithParamInterface<event_path_case>
{
};

TEST_P(AddonLocationEventPath, OnlyAddonFoldersReachTheLoader)
{
    const event_path_case& c = GetParam();
    c_event_game_to_logic_spawn_addon_location event;
    event.playlist_path = vx_string(c.path);
    event.file_location_kind = c.kind;
    event.location_id = 5;
    EXPECT_EQ(handle_spawn_addon_location_event(*scene, addons, context(), event), c.spawned);
    if (c.spawned)
    {
        ASSERT_EQ(loads.size(), 1u);
        // The path must reach the loader unchanged, with the "rom/" prefix still on it.
        EXPECT_EQ(loads.front().first, c.path);
        // The vehicle file may be missing below "rom/"; the registry says so, not the folder check.
        for (const std::string& line : console.lines)
            EXPECT_EQ(line.find("not spawned"), std::string::npos) << line;
    }
    else
    {
        // A refused path never gets as far as the loader, and it leaves one console line.
        EXPECT_TRUE(loads.empty());
        EXPECT_EQ(scene->objects.records().size(), 0u);
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_NE(console.lines.front().find("not spawned"), std::string::npos);
    }
}

// A matching prefix is not enough: "data/missions/" without a folder name is refused, and so is
// "data/missions/../../saves", which climbs out again. Kind 2 with "data/missions/a" is a good
// path under the wrong kind.
INSTANTIATE_TEST_SUITE_P(
    Paths, AddonLocationEventPath,
    ::testing::Values(
        event_path_case{1, "data/missions/a", true}, event_path_case{4, "data/missions/a", true},
        event_path_case{3, "rom/data/missions/a", true}, event_path_case{2, "rom/data/missions/a", true},
        event_path_case{3, "../x", false}, event_path_case{2, "/etc", false},
        event_path_case{0, "data/missions/a", false}, event_path_case{1, "data/missions/", false},
        event_path_case{4, "data/vehicles/a", false}, event_path_case{2, "data/missions/a", false},
        event_path_case{4, "data/missions/../../saves", false}, event_path_case{7, "data/missions/a", false}),
    [](const auto& info)
    {
        // GoogleTest needs a different name for each case. The index at the end ensures that even
        // where two paths come out as the same text.
        return "Kind" + std::to_string(info.param.kind) + "_" + case_name(info.param.path) + "_" +
               std::to_string(info.index);
    });

} // namespace

TEST_F(AddonLocations, CreatureComponentsSpawnTheirKindAtItsHeightAndAKindOutsideTheTableIsRefused)
{
    c_playlist& playlist = env_mod_playlist("", 1);
    c_mission_location_descriptor& location = *playlist.locations.at(0);
    // Removes the helper's object component, so record i belongs to case i in the checks below.
    location.components.destroy();
    struct creature_case
    {
        std::uint32_t id;
        std::int32_t kind;
        float x;
        // Expected health and height above the component's place (scale x (legs + radius) + 0.06).
        float health;
        // For kind 1 the formula leaves 0.84 for legs plus radius at scale 1, as 0.84 + 0.06 gives
        // 0.9. With the component at height 2 the record must stand at 2.9.
        double height;
    };
    const std::vector<creature_case> cases{
        {1, 1, 10.0f, 300.0f, 0.9}, {2, 4, 20.0f, 20.0f, 0.25}, {3, 28, 30.0f, 50.0f, 0.437}};
    for (const creature_case& c : cases)
    {
        vx_owned_ptr<addon_component_record> creature = component_of(addon_component_creature, c.id);
        creature->creature_type = c.kind;
        creature->spawn_transform.set_translation({c.x, 2.0f, 0.0f});
        location.components.push_back(std::move(creature));
    }
    vx_owned_ptr<addon_component_record> stray = component_of(addon_component_creature, 7);
    // The first value past the end of the accepted range, 0 to 104.
    stray->creature_type = 105;
    location.components.push_back(std::move(stray));
    spawn_report_recorder recorder;
    scene->script_operators = &recorder.operations();
    addons.spawn_playlist_env_mod_locations(*scene, context(), playlist);
    // Cleared for the same reason as in the report test: the scene outlives the local recorder.
    scene->script_operators = nullptr;

    ASSERT_EQ(scene->objects.records().size(), cases.size());
    for (std::uint32_t i = 0; i < cases.size(); ++i)
    {
        const c_object_record& record = *scene->objects.records().at(i);
        // Adds the creature kind to any failure message inside this round of the loop.
        SCOPED_TRACE(cases[i].kind);
        EXPECT_EQ(record.type, dynamic_object_type_creature);
        EXPECT_EQ(record.creature_type, cases[i].kind);
        EXPECT_EQ(record.creature_scale, 1.0f);
        EXPECT_FLOAT_EQ(record.pseudo_health, cases[i].health);
        EXPECT_FLOAT_EQ(record.pseudo_max_health, cases[i].health);
        EXPECT_TRUE(record.is_mission);
        EXPECT_EQ(record.parent_mission_path.view(), "data/missions/env");
        EXPECT_NEAR(record.transform.translation().y, 2.0 + cases[i].height, 0.001);
    }
    // A refused creature leaves no record and no report, unlike a vehicle whose file is missing,
    // which gets both.
    EXPECT_EQ(recorder.reports.size(), cases.size()) << "the refused creature is not reported";
    ASSERT_EQ(console.lines.size(), 1u);
    // Compared whole, including the line break at the end, so a change of wording in the message
    // has to be made here too.
    EXPECT_EQ(console.lines[0], "Add-on \"data/missions/env\" location 1 component 7: creature kind 105 is "
                                "outside 0 to 104; not spawned\n");
}
