// The world service operations over a world without workers: tiles named by positions, the tile
// inventories and their event, the start tile, money and research, the tile searches and the
// add-on paths.

#include "net/messages/server_to_client_events.h"
#include "scripting/c_playlist.h"
#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace
{

// Takes z before y, because most positions here only name a tile and leave the height at 0.
// Elements 12 to 14 hold the translation; the rest stays the identity.
vx_mat4d world_at(double x, double z, double y = 0.0)
{
    vx_mat4d matrix;
    matrix.m[12] = x;
    matrix.m[13] = y;
    matrix.m[14] = z;
    return matrix;
}

// A scene, a session with three peers and the operations joined together. Tests build it as a
// local, so each starts with no tiles, no inventories and no events sent.
class world_rig
{
public:
    world_rig()
    {
        scene->addons = &addons;
        operators.world = scene.get();
        operators.session = &session;
        // Tests reach the peers by their place in the list and not by id: 0 is the server's own, 1
        // is remote and joined, and 2 has not joined yet. The order of these calls must therefore
        // stay.
        session.add(0, "host").host = true;
        session.add(5, "five");
        session.add(9, "joining").joined = false;
    }

    // Makes a tile record at grid cells, not metres, so (2, -3) lies around x = 2000, z = -3000.
    // The reference lets a test set flags and spawn points afterwards.
    c_pseudo_data_tile& tile(std::int32_t x, std::int32_t z, const char* file)
    {
        c_pseudo_data_tile* made = scene->tiles.create_tile(x, z);
        EXPECT_NE(made, nullptr);
        made->file_name = vx_string(file);
        return *made;
    }

    // Declared ahead of the scene, which points at it, so that it is destroyed later.
    scene_addon_holder addons;
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_script_operators operators;
    fake_session session;
};

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// A position in metres and the cell expected for it. The cell's y member holds the grid's z.
struct tile_position_case
{
    double x;
    double z;
    // The tile, or none when the position names no tile of the grid.
    std::optional<vx_vec2i> tile;
};

// Positions name tiles by floor(v / 1000 + 0.5); what is not finite or off the grid names none and
// adds no record.
TEST(ScriptOperatorsTiles, PositionsNameTilesOfTheGridOnly)
{
    // Cells run from -128 to 127. 499 gives floor(0.999) = 0 and 500 gives floor(1.0) = 1, so a
    // border belongs to the higher cell; -500 gives 0 and -500.5 gives -1. At the edge 127499 is
    // still cell 127, while 127500 would be 128 and names none. 1e300 fits no integer type, so the
    // range has to be tested before the value is converted.
    const tile_position_case cases[] = {
        {499.0, 0.0, vx_vec2i{0, 0}},
        {500.0, 0.0, vx_vec2i{1, 0}},
        {-500.0, 0.0, vx_vec2i{0, 0}},
        {-500.5, -1500.0, vx_vec2i{-1, -1}},
        {127499.0, -128000.0, vx_vec2i{127, -128}},
        {127500.0, 0.0, std::nullopt},
        {0.0, -128501.0, std::nullopt},
        {not_a_number, 0.0, std::nullopt},
        {0.0, infinite, std::nullopt},
        {-infinite, 0.0, std::nullopt},
        {1e12, 0.0, std::nullopt},
        {0.0, -1e300, std::nullopt},
    };
    for (const tile_position_case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        // A new rig per case, so that the counts of inventories below are not raised by the cases
        // before.
        world_rig rig;
        std::uint32_t first = 1;
        std::uint32_t second = 1;
        float first_amount = 1.0f;
        float second_amount = 1.0f;
        // An inventory needs only a valid cell and no tile in it: the rig is still empty here, and
        // the read succeeds.
        const bool found =
            rig.operators.get_tile_inventory(world_at(c.x, c.z), first, second, first_amount, second_amount);
        EXPECT_EQ(found, c.tile.has_value());
        EXPECT_EQ(rig.operators.set_tile_inventory(world_at(c.x, c.z), 1, 2, 3.0f, 4.0f, nullptr),
                  c.tile.has_value());
        if (c.tile)
        {
            // The read and the write before it share one record, found by the cell's key.
            ASSERT_EQ(rig.scene->tiles.tile_inventories.size(), 1u);
            EXPECT_EQ(rig.scene->tiles.tile_inventories.at(0)->key, make_tile_key(c.tile->x, c.tile->y));
            // Unlike the inventories, get_tile_at needs a tile that exists, so one is made just
            // before the lookup.
            rig.tile(c.tile->x, c.tile->y, "data/tiles/here.xml");
            const c_pseudo_data_tile* at = rig.operators.get_tile_at(world_at(c.x, c.z));
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(at->x, c.tile->x);
            EXPECT_EQ(at->z, c.tile->y);
        }
        else
        {
            EXPECT_EQ(rig.scene->tiles.tile_inventories.size(), 0u);
            EXPECT_EQ(rig.operators.get_tile_at(world_at(c.x, c.z)), nullptr);
            // A refused write must not reach the remote peer either, or the peers would hold an
            // inventory that the server lacks.
            EXPECT_EQ(rig.session.peers[1].events.size(), 0u);
        }
    }
}

// An untouched tile reads its defaults (and gets its record once); a written one keeps the
// amounts a tenth as large and tells every remote joined peer, never the server's own.
TEST(ScriptOperatorsTiles, InventoriesScaleTheirAmountsAndReachRemotePeers)
{
    world_rig rig;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    float first_amount = 0.0f;
    float second_amount = 0.0f;
    // Read twice: the first read creates the record and the second must find it, with the same
    // values and still one record.
    for (int read = 0; read < 2; ++read)
    {
        ASSERT_TRUE(rig.operators.get_tile_inventory(world_at(2000.0, -3000.0), first, second, first_amount,
                                                     second_amount));
        EXPECT_EQ(first, 100u);
        EXPECT_EQ(second, 0u);
        EXPECT_EQ(first_amount, 5000.0f);
        EXPECT_EQ(second_amount, 2000.0f);
        EXPECT_EQ(rig.scene->tiles.tile_inventories.size(), 1u);
    }
    EXPECT_EQ(rig.session.peers[1].events.size(), 0u) << "reading sends nothing";

    // Another position in the same cell: 2400 gives floor(2.9) = 2 and -2600 gives floor(-2.1) =
    // -3, as 2000 and -3000 do. The write therefore changes the record made by the reads.
    ASSERT_TRUE(
        rig.operators.set_tile_inventory(world_at(2400.0, -2600.0), 1, 0xFFFFFFFFu, 1000.0f, 50.0f, nullptr));
    ASSERT_EQ(rig.scene->tiles.tile_inventories.size(), 1u);
    const tile_inventory& record = *rig.scene->tiles.tile_inventories.at(0);
    // Stored as 1000 / 10 = 100 and 50 / 10 = 5. Reading multiplies by ten again, so a script gets
    // back what it wrote.
    EXPECT_EQ(record.capacity, 100.0f);
    EXPECT_EQ(record.rate, 5.0f);
    ASSERT_TRUE(rig.operators.get_tile_inventory(world_at(2000.0, -3000.0), first, second, first_amount,
                                                 second_amount));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 0xFFFFFFFFu);
    EXPECT_EQ(first_amount, 1000.0f);
    EXPECT_EQ(second_amount, 50.0f);

    EXPECT_EQ(rig.session.peers[0].events.size(), 0u) << "the server's own peer";
    EXPECT_EQ(rig.session.peers[2].events.size(), 0u) << "a peer that has not joined";
    // Checked with ASSERT because the cast below is only valid for an event of this type.
    ASSERT_EQ(rig.session.peers[1].types(), std::vector<std::uint32_t>{165});
    const auto& event = static_cast<const c_server_to_client_event_update_workbench_inventory&>(
        *rig.session.peers[1].events[0]);
    EXPECT_EQ(event.inventory_key, make_tile_key(2, -3));
    EXPECT_EQ(event.value_a, 1u);
    EXPECT_EQ(event.value_b, 0xFFFFFFFFu);
    // The event carries the stored amounts and not the script's, so a receiver must not divide
    // them again.
    EXPECT_EQ(event.value_c, 100.0f);
    EXPECT_EQ(event.value_d, 5.0f);
}

// The start tile: the base island's first fast-travel point, its tile's position alone without
// one, or the default island at (0, 8, 0) when no such tile lies within reach.
TEST(ScriptOperatorsTiles, StartTileFollowsTheBaseIsland)
{
    // One setup of the base island, with the table a script should receive and the position that
    // the caller should receive.
    struct start_case
    {
        const char* name;
        // Where the base island lies; none: there is no such tile.
        std::optional<vx_vec2i> cell;
        bool with_point;
        const char* pushed;
        vx_vec3d position;
    };
    // Name and position fall back separately: a base island without a usable point still gives its
    // own file name, but the position stays the default (0, 8, 0). Only a missing tile changes the
    // name as well.
    const start_case cases[] = {
        {"unknown", std::nullopt, false, "{name=data/tiles/island12.xml,x=0.0,y=8.0,z=0.0}", {0, 8, 0}},
        {"with a point",
         vx_vec2i{3, -2},
         true,
         "{name=data/tiles/home.xml,x=3010.0,y=12.0,z=-1990.0}",
         {3010, 12, -1990}},
        {"without a point",
         vx_vec2i{3, -2},
         false,
         "{name=data/tiles/home.xml,x=0.0,y=8.0,z=0.0}",
         {0, 8, 0}},
    };
    // The settings are shared by the whole process, so they are copied here and put back after the
    // loop; other tests would otherwise inherit this base island.
    const c_game_settings saved = game_settings_get();
    game_settings_get().base_island = vx_string("data/tiles/home.xml");
    for (const start_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        world_rig rig;
        if (c.cell)
        {
            c_pseudo_data_tile& home = rig.tile(c.cell->x, c.cell->y, "data/tiles/home.xml");
            // A spawn point of another kind comes first and must be passed over, or the position
            // would be (1, 0, 1).
            tile_spawn_point other;
            other.kind = 5;
            other.transform = world_at(1.0, 1.0);
            home.spawn_points.push_back(other);
            if (c.with_point)
            {
                tile_spawn_point point;
                point.kind = 6;
                point.transform = world_at(3010.0, -1990.0, 12.0);
                home.spawn_points.push_back(point);
                // A second point of the right kind, which must lose to the one before it.
                point.transform = world_at(5.0, 5.0);
                home.spawn_points.push_back(point);
            }
        }
        lua_State* state = luaL_newstate();
        // Starts with values that no case expects, so a result that was not written would be
        // noticed.
        vx_vec3d out(1.0, 1.0, 1.0);
        const vx_vec3d back = rig.operators.push_start_tile(out, state);
        // The position is given back both ways, through the reference and as the return value, and
        // the two must agree.
        EXPECT_EQ(out, c.position);
        EXPECT_EQ(back, c.position);
        ASSERT_EQ(lua_gettop(state), 1);
        std::string text = "{";
        for (const char* key : {"name", "x", "y", "z"})
        {
            // Uses the absolute index 1, as the table is no longer on top once values are pushed.
            lua_getfield(state, 1, key);
            text += std::string(text.size() > 1 ? "," : "") + key + "=" + luaL_tolstring(state, -1, nullptr);
            // Two slots: the field itself and the text that luaL_tolstring pushed above it.
            lua_pop(state, 2);
        }
        EXPECT_EQ(text + "}", c.pushed);
        lua_close(state);
    }
    game_settings_get() = saved;
}

TEST(ScriptOperatorsTiles, SearchesFindTilesByNameAndOpenOcean)
{
    world_rig rig;
    rig.tile(2, -3, "data/tiles/dock.xml");
    rig.tile(4, 4, "data/tiles/rock.xml");
    vx_vec3d out(9.0, 9.0, 9.0);
    // The dock lies about 3606 m from the origin, the root of 2000² + 3000². It is found within
    // 5000 m and not within 1000 m.
    EXPECT_TRUE(rig.operators.find_tile_transform(world_at(0.0, 0.0), vx_string("data/tiles/dock.xml"),
                                                  5000.0f, out));
    EXPECT_EQ(out, vx_vec3d(2000.0, 0.0, -3000.0));
    EXPECT_FALSE(rig.operators.find_tile_transform(world_at(0.0, 0.0), vx_string("data/tiles/dock.xml"),
                                                   1000.0f, out));
    // A failed search sets the output to zero instead of leaving the last find in it, so callers
    // must look at the result before using the position.
    EXPECT_EQ(out, vx_vec3d());
    EXPECT_FALSE(rig.operators.find_tile_transform(world_at(not_a_number, 0.0),
                                                   vx_string("data/tiles/dock.xml"), 5000.0f, out));

    // A ring of radius 0 holds the one cell under the position.
    EXPECT_TRUE(rig.operators.find_ocean_transform(world_at(3000.0, 4000.0), 0.0f, 0.0f, out));
    EXPECT_EQ(out, vx_vec3d(3000.0, 0.0, 4000.0));
    EXPECT_FALSE(rig.operators.find_ocean_transform(world_at(4000.0, 4000.0), 0.0f, 0.0f, out)) << "a tile";
    // A wide search does not help when the start is not finite: there is no cell to begin from.
    EXPECT_FALSE(rig.operators.find_ocean_transform(world_at(infinite, 0.0), 0.0f, 10000.0f, out));
    EXPECT_EQ(out, vx_vec3d());
}

// Purchase: the tile under the position decides. The sea floor: the island list shapes it; the
// open sea lies about 300 m down.
TEST(ScriptOperatorsTiles, PurchaseAndSeaFloorReadTheTileUnderThePosition)
{
    // The three tiles cover the mixes of the two flags: for sale and bought, bought but not for
    // sale, and for sale but not bought. Only the first counts as purchased.
    world_rig rig;
    c_pseudo_data_tile& bought = rig.tile(1, 0, "data/tiles/a.xml");
    bought.is_purchasable = true;
    bought.purchased = true;
    bought.sea_floor_height = -40.0f;
    c_pseudo_data_tile& gift = rig.tile(2, 0, "data/tiles/b.xml");
    gift.purchased = true;
    c_pseudo_data_tile& shop = rig.tile(3, 0, "data/tiles/c.xml");
    shop.is_purchasable = true;

    // Any position inside the cell will do: (1200, 300) gives floor(1.7) = 1 and floor(0.8) = 0,
    // which is the first tile.
    EXPECT_TRUE(rig.operators.is_tile_purchased(world_at(1200.0, 300.0)));
    EXPECT_FALSE(rig.operators.is_tile_purchased(world_at(2000.0, 0.0))) << "not for sale";
    EXPECT_FALSE(rig.operators.is_tile_purchased(world_at(3000.0, 0.0))) << "not bought";
    EXPECT_FALSE(rig.operators.is_tile_purchased(world_at(9000.0, 0.0))) << "no tile";
    EXPECT_FALSE(rig.operators.is_tile_purchased(world_at(not_a_number, 1000.0)));

    // The sea floor is worked out from this list, so the island has to be entered here, under the
    // key of its cell.
    rig.scene->tiles.island_anchors.push_back({make_tile_key(1, 0), 4.0f, 0.0f, -40.0f});
    // At the centre of the island's cell the floor has the island's own height; 750 m away it is
    // already below -45, and far out it nears the depth of the open sea.
    EXPECT_NEAR(rig.operators.get_ocean_floor(world_at(1000.0, 0.0)), -40.0f, 1e-3f);
    EXPECT_LT(rig.operators.get_ocean_floor(world_at(1000.0, 750.0)), -45.0f);
    EXPECT_LT(rig.operators.get_ocean_floor(world_at(9000.0, 0.0)), -290.0f);
    // Zero is the answer for a position that is not finite, so such a call cannot pass a NaN on to
    // a script.
    EXPECT_EQ(rig.operators.get_ocean_floor(world_at(infinite, 0.0)), 0.0f);
}

TEST(ScriptOperatorsWorld, MoneyAndResearchAreTheWorldsOwn)
{
    // With no world set, the write is dropped and the read gives 0, so the operations can be
    // called before a scene exists.
    c_script_operators operators;
    operators.set_currency(5);
    EXPECT_EQ(operators.get_currency(), 0) << "no world";
    world_rig rig;
    // Negative money is kept as it is and not raised to zero.
    rig.operators.set_currency(-250);
    rig.operators.set_research_points(42);
    EXPECT_EQ(rig.scene->game_data.currency.load(), -250);
    EXPECT_EQ(rig.scene->game_data.research_points, 42);
    EXPECT_EQ(rig.operators.get_currency(), -250);
    EXPECT_EQ(rig.operators.get_research_points(), 42);
    // These setters only change the scene's data; telling the peers is not part of them.
    EXPECT_EQ(rig.session.peers[1].events.size(), 0u) << "nothing is sent here";
}

// The loaded add-ons are walked, script or not: the folder name and the rom flag must both match,
// and the last match gives its resolved path.
TEST(ScriptOperatorsWorld, AddonPathsWalkTheLoadedAddons)
{
    world_rig rig;
    // Adds a loaded add-on from only a folder and a store. It has no script, which must not keep
    // it from being found.
    const auto add = [&rig](const char* path, std::int32_t store)
    {
        auto playlist = vx_make_owned<c_playlist>();
        playlist->folder_path = vx_string(path);
        playlist->file_store = store;
        rig.addons.playlists.playlists.push_back(std::move(playlist));
    };
    // The order matters, as later matches win. Of the add-ons called keeper, stores 4 and 3 answer
    // when the rom flag is off, so "other/keeper" beats the first; store 1 answers when it is on,
    // and its path gets "rom/" in front.
    add("data/missions/keeper", 4);
    add("data/missions/keeper", 1);
    add("other/keeper", 3);
    add("keeper_two", 4);
    add("data\\missions\\spin", 1);
    struct path_case
    {
        const char* name;
        bool is_rom;
        const char* expected;
    };
    // The name must equal the last part of the folder path: "missions" in the middle does not
    // count. Only forward slashes split the path, so the add-on added with backslashes is found by
    // its whole text, and its result comes back with forward slashes. A miss gives the word "none"
    // and not an empty string.
    const path_case cases[] = {
        {"keeper", false, "other/keeper"},
        {"keeper", true, "rom/data/missions/keeper"},
        {"keeper_two", false, "keeper_two"},
        {"keeper_two", true, "none"},
        {"missions", false, "none"},
        {"", false, "none"},
        {"data\\missions\\spin", true, "rom/data/missions/spin"},
    };
    for (const path_case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.is_rom ? " rom" : ""));
        EXPECT_EQ(rig.operators.get_addon_path(vx_string(c.name), c.is_rom), vx_string(c.expected));
    }
}

} // namespace
