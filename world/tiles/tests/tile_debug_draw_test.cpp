// The tiles' developer drawing through a drawer that records what it is asked to draw.

#include "engine/core/vx_debug_drawer.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Tallies each call by shape name and colour. Matrices and corners are dropped, so the tests can
// tell what was drawn and how often, but not where.
class tile_recording_drawer final : public vx_debug_drawer
{
public:
    void draw_quad(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&,
                   const vx_color& colour) override
    {
        add("quad", colour);
    }
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color& colour) override
    {
        add("box", colour);
    }
    void draw_line(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color& colour) override
    {
        add("line", colour);
    }
    void draw_box_min_max_filled(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&,
                                 const vx_color& colour) override
    {
        add("filled", colour);
    }
    void draw_sphere(const vx_mat4d&, float radius, std::uint32_t, std::uint32_t,
                     const vx_color& colour) override
    {
        add("sphere", colour);
        radii.push_back(radius);
    }
    void draw_cylinder(const vx_mat4d&, float, float, std::uint32_t segments, const vx_color& colour) override
    {
        add("cylinder", colour);
        cylinder_segments = segments;
    }
    // The colour channels become a vector of ints, which gives the map an ordered key that a test
    // can spell as a braced list.
    void add(const char* what, const vx_color& c) { ++counts[{what, {c.r, c.g, c.b, c.a}}]; }
    // Sums over every key, so a shape or colour that a test did not list still shows up here.
    [[nodiscard]] int total() const
    {
        int sum = 0;
        for (const auto& [what, count] : counts)
            sum += count;
        return sum;
    }
    std::map<std::pair<std::string, std::vector<int>>, int> counts;
    // Kept in the order of the calls, so a comparison also fixes the order in which the spheres
    // are drawn.
    std::vector<float> radii;
    std::uint32_t cylinder_segments = 0;
};

// The list owns the new object and the caller gets a reference to it. The fill below still uses
// the first track after adding the second, so objects must not move when their list grows.
template <typename C>
C& add_at(tile_object_list<C>& list, const vx_vec3d& at)
{
    C& object = *list.push_back(vx_make_owned<C>());
    object.transform.set_translation(at);
    return object;
}

// One object of each drawn list, around the tile at (0, 0).
void fill(c_scene_tile_definition& tile)
{
    add_at(tile.edit_areas, {1.0, 0.0, 0.0}).size = {4.0f, 2.0f, 4.0f};
    add_at(tile.interactables, {2.0, 0.0, 0.0}).size = {1.0f, 1.0f, 1.0f};
    add_at(tile.door_logic_nodes, {3.0, 0.0, 0.0});
    add_at(tile.hangar_door_logic_nodes, {4.0, 0.0, 0.0});
    add_at(tile.rotation_logic_nodes, {5.0, 0.0, 0.0});
    add_at(tile.light_logic_nodes, {6.0, 0.0, 0.0});
    add_at(tile.audio_logic_nodes, {7.0, 0.0, 0.0});
    add_at(tile.perches, {8.0, 0.0, 0.0});
    add_at(tile.fires, {9.0, 0.0, 0.0});
    c_scene_object_train_track& a = add_at(tile.train_tracks, {10.0, 0.0, 0.0});
    c_scene_object_train_track& b = add_at(tile.train_tracks, {20.0, 0.0, 0.0});
    // One link has a track and the other has none: two tracks and two links must give two spheres
    // but a single line.
    a.links.push_back({&b, vx_string("b")});
    a.links.push_back({nullptr, vx_string("missing")});
    c_scene_object_volcano_marker& volcano = add_at(tile.volcano_markers, {30.0, 0.0, 0.0});
    volcano.radius = 40.0f;
    volcano.height = 10.0f;
    add_at(tile.mineral_rocks, {40.0, 0.0, 0.0});
    c_scene_object_screen& screen = add_at(tile.screens, {50.0, 0.0, 0.0});
    screen.width = 2.0f;
    screen.height = 1.0f;
    // Expected as the box colour {255, 127, 0, 255}: the half becomes 127, so 127.5 is cut and not
    // rounded up.
    screen.background_color = {1.0f, 0.5f, 0.0f, 1.0f};
    c_scene_object_tile_zone& zone = add_at(tile.mission_zones, {60.0, 0.0, 0.0});
    // The zone is expected twice in one colour, as a filled box and as an outline.
    zone.size = {4.0f, 4.0f, 4.0f};
    zone.outer_scale = {2.0f, 2.0f, 2.0f};
    zone.zone_type = 4;
    add_at(tile.mission_zones, {70.0, 0.0, 0.0}).zone_type = 5; // no colour: not drawn
    // Not finite: skipped in every list that draws a shape of its own.
    add_at(tile.fires, {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0});
    add_at(tile.perches, {0.0, std::numeric_limits<double>::infinity(), 0.0});
}

TEST(TileDebugDraw, EachListInItsShapeAndColourWithTheObjectsFlag)
{
    c_simulating_tile tile(0, 0);
    fill(tile.definition);
    // The definition itself answers to 0x40 alone; 0x800 matters to the grid's drawing, tested
    // further down.
    tile_recording_drawer quiet;
    tile.definition.draw_debug(quiet, 0x800);
    EXPECT_EQ(quiet.total(), 0) << "nothing without flag 0x40";

    tile_recording_drawer drawer;
    tile.definition.draw_debug(drawer, 0x40);
    struct drawn
    {
        const char* primitive;
        std::vector<int> colour;
        int count;
    };
    for (const drawn& d :
         std::vector<drawn>{{"box", {255, 0, 255, 255}, 1},
                            {"box", {255, 0, 0, 255}, 1},
                            {"box", {0x2d, 0x8c, 0x37, 0xff}, 1},
                            {"filled", {130, 130, 255, 255}, 1},
                            {"filled", {130, 0, 65, 255}, 1},
                            {"filled", {150, 150, 15, 255}, 1},
                            {"filled", {0, 0, 255, 255}, 1},
                            {"filled", {242, 0, 255, 50}, 1},
                            {"sphere", {255, 255, 255, 255}, 1},
                            {"sphere", {127, 63, 255, 255}, 2},
                            {"line", {127, 63, 255, 255}, 1}, // the unlinked one is not drawn
                            {"cylinder", {255, 192, 0, 255}, 1},
                            {"sphere", {222, 222, 222, 255}, 1},
                            {"line", {222, 222, 222, 255}, 1},
                            {"box", {255, 127, 0, 255}, 1},
                            {"filled", {255, 129, 45, 75}, 1},
                            {"box", {255, 129, 45, 75}, 1}})
    {
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces. Looking up a missing key adds it with a count of zero, which leaves the
        // total as it was.
        EXPECT_EQ((drawer.counts[{d.primitive, d.colour}]), d.count) << d.primitive;
    }
    // The seventeen rows add up to 18 because the track sphere counts twice, so anything drawn
    // beyond the rows fails here.
    EXPECT_EQ(drawer.total(), 18);
    EXPECT_EQ(drawer.cylinder_segments, 16u);
    EXPECT_EQ(drawer.radii, (std::vector<float>{2.5f, 0.8f, 0.8f, 2.8f}));
}

TEST(TileDebugDraw, OnlyTheSimulatingTileUnderTheCameraDrawsAndItsSeaFloorWithFlag0x800)
{
    c_world_tiles grid;
    c_pseudo_data_tile here(0, 0);
    c_pseudo_data_tile east(1, 0);
    c_pseudo_data_tile loading(0, 1);
    for (c_pseudo_data_tile* tile : {&here, &east, &loading})
    {
        // All three tiles get data and an object to draw, so the state alone keeps the loading
        // tile silent: 1 draws, 2 does not.
        tile->state = tile == &loading ? 2 : 1;
        tile->data = vx_make_owned<c_simulating_tile>(tile->x, tile->z);
        // Each object stands at the centre of its tile, 1000 m apart, and gives one red box when
        // its tile draws.
        add_at(tile->data->definition.interactables, {1000.0 * tile->x, 0.0, 1000.0 * tile->z}).size = {
            1.0f, 1.0f, 1.0f};
        grid.active_tiles.push_back(tile);
    }
    // The east tile gets no sea floor, so the four sea floor boxes expected below come from the
    // tile at the origin.
    here.data->build_sea_floor({});
    struct camera_case
    {
        vx_vec3d camera;
        std::uint32_t flags;
        int boxes;
        int sea_floor_boxes;
    };
    // A tile's square reaches 500 m to each side of its centre, edges included, and the camera's
    // height plays no part. At x = 500 the camera is on the edge of tiles 0 and 1, hence two
    // boxes. The flags act apart: 0x840 is 0x800 and 0x40 together, and 0x800 alone gives the sea
    // floor without the objects. A camera that is not a number is over no tile.
    for (const camera_case& c :
         std::vector<camera_case>{{{0.0, 50.0, 0.0}, 0x40, 1, 0},
                                  {{500.0, 0.0, -500.0}, 0x40, 2, 0}, // on the edge of both squares
                                  {{0.0, 0.0, 500.1}, 0x40, 0, 0},    // above the loading tile only
                                  {{0.0, 0.0, 0.0}, 0x840, 1, 4},
                                  {{0.0, 0.0, 0.0}, 0x800, 0, 4},
                                  {{std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0}, 0x840, 0, 0}})
    {
        SCOPED_TRACE(c.camera.x + c.camera.z);
        tile_recording_drawer drawer;
        grid.draw_debug(drawer, c.camera, c.flags);
        EXPECT_EQ((drawer.counts[{"box", {255, 0, 0, 255}}]), c.boxes);
        EXPECT_EQ((drawer.counts[{"box", {255, 0, 128, 255}}]), c.sea_floor_boxes);
    }
    // The grid is declared before the tiles and so outlives them. Emptying its list here leaves it
    // no pointers to tiles that are already gone.
    grid.active_tiles.destroy();
}

} // namespace
