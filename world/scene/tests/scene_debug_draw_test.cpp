// The scene's developer layers through a drawer that records what it is asked to draw.

#include "engine/core/vx_debug_drawer.h"
#include "world/scene/c_scene.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Counts debug draw calls by primitive and packed colour, so a test can tell which layers of the
// scene drew and whether anything else did. The fixture fills one scene with drawable items and
// near-identical ones that must be skipped, then draw() runs the scene's debug drawing for a set
// of flags into a fresh drawer. Tests compare the counts with a table. The oil map's cells draw
// even with no flag set, so their number is a baseline in every expected sum. The last test needs
// no scene: it checks the drawer's circle helper alone.
class recording_drawer final : public vx_debug_drawer
{
public:
    void draw_quad(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&,
                   const vx_color& colour) override
    {
        ++counts[{"quad", key(colour)}];
    }
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color& colour) override
    {
        ++counts[{"box", key(colour)}];
    }
    void draw_line(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color& colour) override
    {
        ++counts[{"line", key(colour)}];
    }
    void draw_box_min_max_filled(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&,
                                 const vx_color& colour) override
    {
        ++counts[{"filled", key(colour)}];
    }
    void draw_cylinder(const vx_mat4d&, float, float, std::uint32_t, const vx_color& colour) override
    {
        ++counts[{"cylinder", key(colour)}];
    }
    void draw_sphere(const vx_mat4d&, float, std::uint32_t rings, std::uint32_t segments,
                     const vx_color& colour) override
    {
        ++counts[{"sphere", key(colour)}];
        last_rings = rings;
        last_segments = segments;
    }
    // Red goes in the lowest byte and alpha in the highest, so a literal reads as alpha, blue,
    // green, red: 0xffc080ff is r 0xff, g 0x80, b 0xc0, a 0xff. Expected colours in the tests must
    // be written in this order.
    static std::uint32_t key(const vx_color& c)
    {
        return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
               static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
    }
    // Sums over every primitive and colour, so a call with an unexpected key still shows up as a
    // surplus.
    [[nodiscard]] int total() const
    {
        int sum = 0;
        for (const auto& [what, count] : counts)
            sum += count;
        return sum;
    }
    // Looking up a pair that was never drawn through operator[] inserts a zero, so it reads as 0
    // and leaves total() unchanged.
    std::map<std::pair<std::string, std::uint32_t>, int> counts;
    // These two hold the values of the latest sphere and stay 0 when none was drawn.
    std::uint32_t last_rings = 0;
    std::uint32_t last_segments = 0;
};

constexpr std::uint32_t record_colour = 0xffc080ffu;
constexpr std::uint32_t oil_colour = 0xff282828u;
constexpr double debug_nan = std::numeric_limits<double>::quiet_NaN();

vx_mat4d debug_at(const vx_vec3d& at)
{
    vx_mat4d m;
    m.set_translation(at);
    return m;
}

// One item of every layer near the origin (where the camera is), and beside each an item the
// layer must skip: not finite, out of the camera's tile, not ready or without an owner.
class SceneDebugDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        add_records_weather_and_projectiles();
        add_tiles();
        add_vehicle(1, vehicle_state_ready, vx_mat4d());
        add_vehicle(2, vehicle_state_loading, vx_mat4d());
        // Vehicles 2 and 3 each miss one condition, the state or the finite transform. If either
        // check were lost, the line counts for flag 0x10 would rise above 3 per colour.
        add_vehicle(3, vehicle_state_ready, debug_at({debug_nan, 0.0, 0.0}));
        add_cargo_zone(debug_at({10.0, 0.0, 10.0}), addon_zone_kind_cargo_zone);
        add_cargo_zone(debug_at({debug_nan, 0.0, 10.0}), addon_zone_kind_cargo_zone);
        // Plain zones are not drawn with the cargo zones.
        add_cargo_zone(debug_at({10.0, 0.0, 10.0}), addon_zone_kind_zone);
        (void)scene.tiles.ocean_paths.find_or_add_node({1000.0f, 2000.0f});
        scene.trees.add_tree({100.0, 5.0, 100.0}, 1.0f, make_tile_key(0, 0));
        add_ground();
        scene.wildlife.birds.push_back(vx_make_owned<c_scene_bird>(vx_vec3d{3.0, 30.0, 3.0}));
        // The bird is built at a finite position and its transform is spoiled afterwards, so the
        // NaN reaches the drawing code without passing through the constructor.
        scene.wildlife.birds.push_back(vx_make_owned<c_scene_bird>(vx_vec3d{3.0, 30.0, 3.0}))
            ->transform.m[12] = debug_nan;
        scene.wildlife.fish.push_back(vx_make_owned<c_fish>())->transform = debug_at({4.0, -5.0, 4.0});
        // Both buffers are constructed before set_at writes oil. The tests take the resulting
        // number of cells from oil_cells() rather than from a constant.
        scene.oil.buffers[0].construct();
        scene.oil.buffers[1].construct();
        scene.oil.set_at({1500.0, 0.0, 2500.0}, 100.0f);
    }
    // Despite the name it adds a zone of the given kind, which lets SetUp place a plain zone
    // exactly where the drawn cargo zone stands. The box reaches 5 m from the transform on each
    // axis.
    void add_cargo_zone(const vx_mat4d& at, std::int32_t kind)
    {
        addon_zone_record& zone = *scene.addon_zones.emplace_back(vx_make_owned<addon_zone_record>());
        zone.component_type = kind;
        zone.transform = at;
        zone.zone_box = vx_aabbd({-5.0, -5.0, -5.0}, {5.0, 5.0, 5.0});
    }
    // Both lists hold plain pointers to elements of the fixture's own arrays, so they are emptied
    // while the arrays and the scene are still alive.
    void TearDown() override
    {
        scene.tiles.active_tiles.destroy();
        scene.ladders.destroy();
    }
    void add_records_weather_and_projectiles()
    {
        // The indexed record and the finite unindexed one share this place. They give two boxes
        // under 0x1000 but one under 0x200, which tells the two record lists apart.
        const vx_mat4d at = debug_at({5.0, 0.0, 5.0});
        (void)scene.objects.create_object_record(at, dynamic_object_type_crate);
        (void)scene.objects.create_record_unindexed(at, dynamic_object_type_crate);
        (void)scene.objects.create_record_unindexed(debug_at({debug_nan, 0.0, 0.0}),
                                                    dynamic_object_type_crate);
        scene.precipitation.sets[0].set_count(1);
        scene.precipitation.sets[0].data()[0].position = {1.0, 2.0, 3.0};
        scene.precipitation.sets[1].set_count(1);
        scene.precipitation.sets[1].data()[0].position = {1.0, 2.0, 3.0};
        c_projectile_list::projectile& shot = scene.projectiles.projectiles.emplace_back();
        shot.position = {0.0, 10.0, 0.0};
        shot.velocity = {60.0, 0.0, 0.0};
    }
    // The camera's tile holds an interactable and one that is not finite; a far tile holds one.
    void add_tiles()
    {
        for (c_pseudo_data_tile& tile : tiles)
        {
            tile.state = 1;
            tile.data = vx_make_owned<c_simulating_tile>(tile.x, tile.z);
            c_scene_object_interactable& box =
                *tile.data->definition.interactables.push_back(vx_make_owned<c_scene_object_interactable>());
            box.size = {1.0f, 1.0f, 1.0f};
            // Tile (0, 0) puts its box at the origin and tile (5, 0) at x = 5000, so the single
            // box expected for 0x40 also shows that the far tile was left out.
            box.transform = debug_at({1000.0 * tile.x, 0.0, 1000.0 * tile.z});
            scene.tiles.active_tiles.push_back(&tile);
        }
        // The NaN item must sit in the camera's own tile: in the far one it would be skipped for
        // its tile, and the finite check would go untested. It comes after the loop because the
        // loop creates the tile's data.
        tiles[0]
            .data->definition.interactables.push_back(vx_make_owned<c_scene_object_interactable>())
            ->transform = debug_at({debug_nan, 0.0, 0.0});
    }
    void add_vehicle(std::uint32_t id, std::int32_t state, const vx_mat4d& transform)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = id;
        auto vehicle = vx_make_owned<c_scene_vehicle>(transform);
        c_scene_vehicle_body& body = *vehicle->bodies.push_back(vx_make_owned<c_scene_vehicle_body>(0));
        body.voxel_count = 1;
        // The state is written to the entry that add_vehicle returns, so it replaces whatever
        // state adding the vehicle left there.
        scene.vehicles.add_vehicle(arguments, std::move(vehicle))->state = state;
    }
    void add_ground()
    {
        (void)scene.minerals.add_rock(debug_at({20.0, 0.0, 20.0}), 1);
        (void)scene.minerals.add_rock(debug_at({debug_nan, 0.0, 20.0}), 1);
        for (const vx_vec3d& at : {vx_vec3d{0.0, 0.0, 300.0}, vx_vec3d{debug_nan, 0.0, 0.0}})
        {
            volcano_record& volcano = *scene.volcanoes.push_back(vx_make_owned<volcano_record>());
            volcano.position = at;
            volcano.radius = 50.0f;
        }
        scene.physics.init_world();
        // Only this ladder gets an owner, so the physics world has to be initialised first to
        // create the body.
        ladders[0].owner =
            scene.physics.create_box({0.0, 0.0, 0.0}, vx_vec3(1.0f, 1.0f, 1.0f), 0.0f, 0, 0, false, true);
        scene.physics.execute_events();
        ladders[0].top = {0.0, 3.0, 0.0};
        scene.ladders.push_back(&ladders[0]);
        scene.ladders.push_back(&ladders[1]); // fixed in the world: not drawn
    }
    // Each call starts with empty counts, so one case's drawing can't leak into the next. The
    // camera stays at the origin.
    recording_drawer draw(std::uint32_t flags)
    {
        recording_drawer drawer;
        scene.draw_debug(drawer, {}, flags, 0);
        return drawer;
    }
    // Walks the whole grid and counts the cells above zero, so the expected number follows the map
    // itself, however many cells set_at filled.
    [[nodiscard]] int oil_cells()
    {
        int held = 0;
        for (std::int64_t z = 0; z < c_world_oil_map::cells_per_side; ++z)
            for (std::int64_t x = 0; x < c_world_oil_map::cells_per_side; ++x)
                held += scene.oil.cell_value(x, z) > 0.0f ? 1 : 0;
        return held;
    }

    // Declared before the scene, which points at them to its end.
    std::array<ladder_segment, 2> ladders;
    std::array<c_pseudo_data_tile, 2> tiles{c_pseudo_data_tile{0, 0}, c_pseudo_data_tile{5, 0}};
    c_scene scene;
};

TEST_F(SceneDebugDraw, EachFlagDrawsItsLayerInItsColour)
{
    struct drawn
    {
        const char* primitive;
        std::uint32_t colour;
        int count;
    };
    // The flags may combine several layers, as 0x1200 does with 0x1000 and 0x200.
    struct layer_case
    {
        std::uint32_t flags;
        std::vector<drawn> expected;
    };
    const std::vector<layer_case> cases = {
        {0x40, {{"box", 0xff0000ffu, 1}}}, // the camera tile's interactable
        // The one ready vehicle with a finite transform: its body's axes and centre-of-mass cross.
        {0x10, {{"line", 0xffffff00u, 3}, {"line", 0xffff00ffu, 3}}},
        {0x1000, {{"box", record_colour, 2}}}, // the NaN record is skipped
        {0x200, {{"box", record_colour, 1}}},
        {0x1200, {{"box", record_colour, 2}}}, // the full list only
        {0x10000, {{"box", 0xff000000u, 1}}},
        {0x4000, {{"box", 0xffff8000u, 1}}},
        {0x400, {{"line", 0xffff0000u, 1}}},
        {0x8000, {{"quad", 0xffffff00u, 1}, {"box", 0xffffff00u, 1}}},
        {0x100000, {{"line", 0xff0080ffu, 1}, {"sphere", 0xff0080ffu, 1}}},
        {0x200000, {{"filled", 0xff161616u, 1}, {"line", 0xff00c0ffu, 12}, {"line", 0xffff00ffu, 1}}},
        // The bird and the fish, and the fish's target heading.
        {0x80000, {{"box", 0xffffffffu, 2}, {"line", 0xffff00ffu, 1}}},
    };
    const int oil = oil_cells();
    // With an empty oil map the baseline would be 0 and the always drawn layer would go unchecked.
    ASSERT_GT(oil, 0);
    for (const layer_case& c : cases)
    {
        // The trace prints the flags in decimal, so a failure under 0x1200 is reported as 4608.
        SCOPED_TRACE(c.flags);
        recording_drawer drawer = draw(c.flags);
        int sum = oil;
        for (const drawn& d : c.expected)
        {
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((drawer.counts[{d.primitive, d.colour}]), d.count)
                << d.primitive << " " << std::hex << d.colour;
            sum += d.count;
        }
        // For 0x200000 the total must be the oil cells plus 1 + 12 + 1 = 14. A stray call in
        // another colour passes the checks above but fails here.
        EXPECT_EQ(drawer.total(), sum) << "nothing else is drawn";
    }
    // The projectile's sphere has six segments.
    EXPECT_EQ(draw(0x100000).last_segments, 6u);
}

TEST_F(SceneDebugDraw, WithTheFlagsClearOnlyTheAlwaysDrawnLayersDraw)
{
    recording_drawer drawer = draw(0);
    EXPECT_GT(drawer.total(), 0);
    EXPECT_EQ(drawer.total(), (drawer.counts[{"box", oil_colour}])) << "only the oil map's cells";
    EXPECT_EQ(drawer.total(), oil_cells());
}

// A circle is drawn as one line per segment, so total() gives the segment count used. Requests of
// 0 and -5 are raised to 3, 1 << 30 is cut to 64, and 12 is kept.
TEST(DebugDrawerShapes, SegmentCountsStayWithinTheBounds)
{
    struct segment_case
    {
        std::int32_t asked;
        int lines;
    };
    for (const segment_case& c :
         {segment_case{12, 12}, segment_case{0, 3}, segment_case{-5, 3}, segment_case{1 << 30, 64}})
    {
        recording_drawer drawer;
        drawer.draw_circle(vx_mat4d(), {}, 2.0, c.asked, vx_color(1, 2, 3, 4));
        EXPECT_EQ(drawer.total(), c.lines) << c.asked;
    }
    // One drawer takes both calls, so a total of 0 needs both the infinite centre and the NaN
    // radius to be refused. The segment count of 8 is within bounds and can't be the cause.
    recording_drawer drawer;
    drawer.draw_circle(vx_mat4d(), {std::numeric_limits<double>::infinity(), 0.0, 0.0}, 1.0, 8, {});
    drawer.draw_circle(vx_mat4d(), {}, std::numeric_limits<double>::quiet_NaN(), 8, {});
    EXPECT_EQ(drawer.total(), 0);
}

} // namespace
