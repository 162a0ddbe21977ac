// Compartment rebuilds of bodies read from small vehicle files of our own (block shells, rooms,
// tanks, a reactor, doors, a buoy pipe) and of the game's skiff, with and without face meshes.

#include "definitions/c_component_definition_library.h"
#include "definitions/geometry/block_orientation.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/rate_limited_log.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include "vehicle/file/tests/rom_test_support.h"
#include "vehicle/scene/testing/lattice_vehicle_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using rom_test::text_log;

const std::string fixture_folder = std::string(MV_SOURCE_DIR) + "/vehicle/file/tests/fixtures/";

constexpr float skip = std::numeric_limits<float>::quiet_NaN();

struct compartment_summary
{
    float volume = 0.0f;
    vx_vec3 centroid;
};

struct rebuild_summary
{
    std::vector<compartment_summary> compartments;
    // (near, far) compartment indices, -1 for the sea.
    std::vector<std::pair<std::int32_t, std::int32_t>> openings;
    float outer_area = 0.0f;
    float reference_area = 0.0f;
    std::uint32_t interior_cells = 0;
    std::uint32_t stalled_walks = 0;
};

std::int32_t index_of(const c_vehicle_compartment_set& set, const c_vehicle_compartment* compartment)
{
    for (std::uint32_t i = 0; i < set.compartments.size(); ++i)
    {
        if (set.compartments.at(i).get() == compartment)
        {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

class CompartmentRebuild : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        library = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(file_lock, vx_string(rom.c_str()));
        for (const std::string& folder :
             {rom, fixture_folder + "compartments/definitions/",
              fixture_folder + "door_openings/definitions/", fixture_folder + "floating/definitions/"})
        {
            library->load_all(file_lock, nullptr, {}, bank, &load_log, vx_string(folder.c_str()));
        }
    }
    static void TearDownTestSuite() { library.reset(); }

    // Reads a vehicle file through the vehicle file reader; its first body gets its door
    // openings built.
    static c_scene_vehicle_body& load(c_vehicle_record& vehicle, const std::string& path)
    {
        const std::string bytes = rom_test::read_file(path);
        EXPECT_FALSE(bytes.empty()) << path;
        text_log log;
        const vx_serialise_context context(library.get(), nullptr, 1);
        vx_archive archive(e_archive_mode::xml, false);
        EXPECT_TRUE(archive.load_input(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        serialise_child_vehicle(context, archive, archive.root(), vehicle, &log);
        EXPECT_FALSE(vehicle.load_failed) << path;
        EXPECT_EQ(log.lines, "") << path;
        if (vehicle.bodies.empty())
        {
            vehicle.add_body(1);
        }
        c_scene_vehicle_body& body = *vehicle.bodies.at(0);
        EXPECT_TRUE(body.overlap_tally.entries.empty()) << path;
        body.build_door_openings(77);
        return body;
    }

    static vehicle_voxel_occupied occupancy(const c_scene_vehicle_body& body)
    {
        return [&body](const vx_vec3i& cell) { return body.component_voxels.contains(cell); };
    }

    static void rebuild(c_scene_vehicle_body& body, c_vehicle_compartment_set& set,
                        c_vehicle_block_shape_set& shapes, vehicle_surface_walk_context& context)
    {
        set.rebuild(body.components, body.dynamic_components, occupancy(body), body.openings, body.door_seals,
                    shapes, context);
    }

    static rebuild_summary summarise(const c_vehicle_compartment_set& set,
                                     const vehicle_surface_walk_context& context)
    {
        rebuild_summary s;
        for (const vx_owned_ptr<c_vehicle_compartment>& c : set.compartments)
        {
            s.compartments.push_back({c->volume, c->centroid});
        }
        for (const vx_owned_ptr<c_vehicle_compartment_opening>& o : set.openings)
        {
            s.openings.emplace_back(index_of(set, o->near_compartment), index_of(set, o->far_compartment));
        }
        s.outer_area = set.outer_area;
        s.reference_area = set.reference_area;
        s.interior_cells = set.interior_cells;
        s.stalled_walks = context.stalled_walks + context.budget_ends;
        return s;
    }

    static inline vx_fair_mutex file_lock;
    static inline c_sound_bank bank;
    static inline text_log load_log;
    static inline std::unique_ptr<c_component_definition_library> library;
};

struct rebuild_case
{
    const char* file;
    std::vector<compartment_summary> compartments;
    // Unordered pairs of the compartments an opening joins (-1 the sea).
    std::vector<std::pair<std::int32_t, std::int32_t>> openings;
    float outer_area;
    float reference_area;
};

std::pair<std::int32_t, std::int32_t> unordered(std::pair<std::int32_t, std::int32_t> p)
{
    return p.first <= p.second ? p : std::make_pair(p.second, p.first);
}

void expect_summary(const rebuild_summary& got, const rebuild_case& row)
{
    ASSERT_EQ(got.compartments.size(), row.compartments.size());
    for (std::size_t i = 0; i < row.compartments.size(); ++i)
    {
        SCOPED_TRACE("compartment " + std::to_string(i));
        EXPECT_NEAR(got.compartments[i].volume, row.compartments[i].volume, 1e-3);
        EXPECT_NEAR(got.compartments[i].centroid.x, row.compartments[i].centroid.x, 1e-4);
        EXPECT_NEAR(got.compartments[i].centroid.y, row.compartments[i].centroid.y, 1e-4);
        EXPECT_NEAR(got.compartments[i].centroid.z, row.compartments[i].centroid.z, 1e-4);
    }
    ASSERT_EQ(got.openings.size(), row.openings.size());
    for (std::size_t i = 0; i < row.openings.size(); ++i)
    {
        EXPECT_EQ(unordered(got.openings[i]), unordered(row.openings[i])) << "opening " << i;
    }
    if (!std::isnan(row.outer_area))
    {
        EXPECT_NEAR(got.outer_area, row.outer_area, 1e-4);
    }
    if (!std::isnan(row.reference_area))
    {
        EXPECT_NEAR(got.reference_area, row.reference_area, 1e-5);
    }
    EXPECT_EQ(got.stalled_walks, 0u);
}

// Whole voxels of 1.5625; a room of cells 1..3 has its centroid at 0.5 m on each axis.
const rebuild_case rebuild_cases[] = {
    {"shell_5", {{42.1875f, {0.5f, 0.5f, 0.5f}}}, {}, 150 * 0.0625f, skip},
    {"open_box", {}, {}, 206 * 0.0625f, skip},
    {"two_rooms", {{42.1875f, {0.5f, 0.5f, 0.5f}}, {42.1875f, {1.5f, 0.5f, 0.5f}}}, {}, 230 * 0.0625f, skip},
    // The second shell is never reached by the outer walk: only its tanks seed its room (the
    // second and third tanks' seeds find their faces claimed).
    {"tank_room",
     {{42.1875f, {0.5f, 0.5f, 0.5f}}, {24 * 1.5625f, {3.0f, 51.0f / 24 * 0.25f, 49.0f / 24 * 0.25f}}},
     {},
     150 * 0.0625f,
     skip},
    {"outer_door", {{28 * 1.5625f, {58.0f / 28 * 0.25f, 0.5f, 0.5f}}}, {{0, -1}}, 150 * 0.0625f, skip},
    {"inner_door",
     {{28 * 1.5625f, {58.0f / 28 * 0.25f, 0.5f, 0.5f}}, {42.1875f, {1.5f, 0.5f, 0.5f}}},
     {{0, 1}},
     230 * 0.0625f,
     skip},
    // The far room holds parts without surfaces in every cell: no scan seed, so the opening's
    // far side is walked when the opening is settled.
    {"inner_door_far_room_full",
     {{28 * 1.5625f, {58.0f / 28 * 0.25f, 0.5f, 0.5f}}, {42.1875f, {1.5f, 0.5f, 0.5f}}},
     {{0, 1}},
     230 * 0.0625f,
     skip},
    // The block standing on the pipe is part of the room's walk, so its cell is not air.
    {"pipe_block", {{124 * 1.5625f, {0.75f, 0.75f, 373.0f / 124 * 0.25f}}}, {}, skip, skip},
    {"pipe_block_without_pipe", {{125 * 1.5625f, {0.75f, 0.75f, 0.75f}}}, {}, skip, skip},
    {"solid_tank",
     {{26 * 1.5625f, {53.0f / 26 * 0.25f, 53.0f / 26 * 0.25f, 53.0f / 26 * 0.25f}}},
     {},
     skip,
     skip},
    {"reactor_room",
     {{26 * 1.5625f, {52.0f / 26 * 0.25f, 52.0f / 26 * 0.25f, 53.0f / 26 * 0.25f}}},
     {},
     skip,
     skip},
    // Five wedges along the roof's +y edge: five slopes (nominal area just below 0.125) and two
    // half sides of two quarters on the outer surface, the room unchanged.
    {"wedge_roof", {{42.1875f, {0.5f, 0.5f, 0.5f}}}, {}, 138 * 0.0625f + 5 * 0.125f + 4 * 0.015625f, skip},
    {"empty_body", {}, {}, 0.0f, 0.3375f},
    {"one_voxel", {}, {}, 6 * 0.0625f, 0.3375f},
    // Ten voxels: the cube root of 8.
    {"ten_voxels", {}, {}, 42 * 0.0625f, 0.9f * 6 * 0.5f * 0.5f},
};

TEST_F(CompartmentRebuild, FixtureHulls)
{
    ASSERT_EQ(load_log.lines, "");
    for (const rebuild_case& row : rebuild_cases)
    {
        SCOPED_TRACE(row.file);
        for (const bool meshes : {false, true})
        {
            SCOPED_TRACE(meshes ? "with meshes" : "without meshes");
            c_vehicle_record vehicle;
            c_scene_vehicle_body& body = load(vehicle, fixture_folder + "compartments/" + row.file + ".xml");
            c_vehicle_compartment_set set(meshes);
            c_vehicle_block_shape_set shapes;
            vehicle_surface_walk_context context;
            rebuild(body, set, shapes, context);
            expect_summary(summarise(set, context), row);
            EXPECT_TRUE(set.contacts.empty());
            EXPECT_TRUE(set.loops.empty());
            for (const vx_owned_ptr<c_vehicle_compartment_opening>& o : set.openings)
            {
                EXPECT_TRUE(o->resolved);
                ASSERT_NE(o->rect, nullptr);
                EXPECT_EQ(o->rect->group, o.get());
            }
            EXPECT_EQ(set.outer_mesh.empty(), !meshes || set.outer_area == 0.0f);
        }
    }
}

// The closed shell's hull volume tree holds its 125 cells, walls included.
TEST_F(CompartmentRebuild, ShellVolumeTreeHoldsTheWholeHull)
{
    c_vehicle_record vehicle;
    c_scene_vehicle_body& body = load(vehicle, fixture_folder + "compartments/shell_5.xml");
    c_vehicle_block_shape_set shapes;
    vehicle_surface_walk_context context;
    rebuild(body, body.compartments, shapes, context);
    EXPECT_EQ(body.compartments.interior_cells, 125u);
    EXPECT_EQ(body.compartments.volume_tree.root().count, 125u);
    EXPECT_NEAR(body.compartments.volume_tree.root().weight, 125 * 0.015625f, 1e-5);
    // Inside cells carry the room's index, the walls -1.
    ASSERT_NE(body.compartments.voxel_compartment_map.find({2, 2, 2}), nullptr);
    EXPECT_EQ(*body.compartments.voxel_compartment_map.find({2, 2, 2}), 0);
    ASSERT_NE(body.compartments.voxel_compartment_map.find({0, 2, 2}), nullptr);
    EXPECT_EQ(*body.compartments.voxel_compartment_map.find({0, 2, 2}), -1);
    EXPECT_EQ(body.compartments.voxel_compartment_map.find({5, 2, 2}), nullptr);
}

// The settled inner door's far side is the far room, never the sea.
TEST_F(CompartmentRebuild, OpeningSettledWithoutContactGetsItsFarCompartment)
{
    c_vehicle_record vehicle;
    c_scene_vehicle_body& body = load(vehicle, fixture_folder + "compartments/inner_door_far_room_full.xml");
    c_vehicle_block_shape_set shapes;
    vehicle_surface_walk_context context;
    rebuild(body, body.compartments, shapes, context);
    const c_vehicle_compartment_set& set = body.compartments;
    ASSERT_EQ(set.compartments.size(), 2u);
    ASSERT_EQ(set.openings.size(), 1u);
    const c_vehicle_compartment_opening& o = *set.openings.at(0);
    EXPECT_EQ(o.near_compartment, set.compartments.at(0).get());
    EXPECT_EQ(o.far_compartment, set.compartments.at(1).get());
    ASSERT_FALSE(o.far_faces.empty());
    for (const c_vehicle_compartment_contact& far : o.far_faces)
    {
        EXPECT_EQ(far.compartment, set.compartments.at(1).get());
    }
}

// The door in the outer hull: the room on one side, the sea on the other, the corners of its one
// cell in body metres.
TEST_F(CompartmentRebuild, OuterDoorOpensToTheSea)
{
    c_vehicle_record vehicle;
    c_scene_vehicle_body& body = load(vehicle, fixture_folder + "compartments/outer_door.xml");
    c_vehicle_block_shape_set shapes;
    vehicle_surface_walk_context context;
    rebuild(body, body.compartments, shapes, context);
    const c_vehicle_compartment_set& set = body.compartments;
    ASSERT_EQ(set.openings.size(), 1u);
    const c_vehicle_compartment_opening& o = *set.openings.at(0);
    EXPECT_TRUE((o.near_compartment == nullptr) != (o.far_compartment == nullptr));
    EXPECT_EQ(o.near_faces.size(), 1u);
    EXPECT_EQ(o.far_faces.size(), 1u);
    const vx_vec3 corners[4] = {
        {1.0f, 0.375f, 0.375f}, {1.0f, 0.625f, 0.375f}, {1.0f, 0.375f, 0.625f}, {1.0f, 0.625f, 0.625f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(o.corners[i].x, corners[i].x, 1e-6) << i;
        EXPECT_NEAR(o.corners[i].y, corners[i].y, 1e-6) << i;
        EXPECT_NEAR(o.corners[i].z, corners[i].z, 1e-6) << i;
    }
}

// Water parts and reactors learn the compartment of their sample cell; a type-19 tank turns its
// compartment's whole cells into full collision blocks.
TEST_F(CompartmentRebuild, WaterPartsAndReactorsSampleTheirCompartment)
{
    {
        c_vehicle_record vehicle;
        c_scene_vehicle_body& body = load(vehicle, fixture_folder + "compartments/solid_tank.xml");
        c_vehicle_block_shape_set shapes;
        vehicle_surface_walk_context context;
        rebuild(body, body.compartments, shapes, context);
        ASSERT_EQ(body.compartments.compartments.size(), 1u);
        const c_vehicle_compartment& room = *body.compartments.compartments.at(0);
        EXPECT_TRUE(room.solid_filled);
        EXPECT_TRUE(room.full_cells.empty());
        EXPECT_TRUE(shapes.fill_list.empty());
        std::uint32_t full = 0;
        for (std::int32_t x = 1; x <= 3; ++x)
        {
            for (std::int32_t y = 1; y <= 3; ++y)
            {
                for (std::int32_t z = 1; z <= 3; ++z)
                {
                    const bool tank = x == 1 && y == 1 && z == 1;
                    EXPECT_EQ(shapes.find({x, y, z}) != nullptr, !tank) << x << y << z;
                    full += shapes.find({x, y, z}) != nullptr ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(full, 26u);
        EXPECT_EQ(shapes.find({0, 0, 0}), nullptr);
        for (c_scene_vehicle_component_dynamic_base* dynamic : body.dynamic_components)
        {
            if (c_scene_vehicle_component_water* water = dynamic->as_water())
            {
                EXPECT_EQ(water->compartment_index, 0);
                EXPECT_EQ(water->compartment, &room);
            }
        }
        // Built again without the walls, the tank lies in no compartment and keeps no pointer
        // into the first build.
        const vx_ring_array<vx_owned_ptr<c_scene_vehicle_component_base>> no_walls;
        body.compartments.rebuild(no_walls, body.dynamic_components, occupancy(body), body.openings,
                                  body.door_seals, shapes, context);
        EXPECT_TRUE(body.compartments.compartments.empty());
        for (c_scene_vehicle_component_dynamic_base* dynamic : body.dynamic_components)
        {
            if (c_scene_vehicle_component_water* water = dynamic->as_water())
            {
                EXPECT_EQ(water->compartment_index, -1);
                EXPECT_EQ(water->compartment, nullptr);
            }
        }
    }
    {
        c_vehicle_record vehicle;
        c_scene_vehicle_body& body = load(vehicle, fixture_folder + "compartments/reactor_room.xml");
        c_vehicle_block_shape_set shapes;
        vehicle_surface_walk_context context;
        // The second build's pointers are the ones kept.
        rebuild(body, body.compartments, shapes, context);
        rebuild(body, body.compartments, shapes, context);
        ASSERT_EQ(body.compartments.compartments.size(), 1u);
        std::uint32_t reactors = 0;
        for (c_scene_vehicle_component_dynamic_base* dynamic : body.dynamic_components)
        {
            if (c_scene_vehicle_component_nuclear* reactor = dynamic->as_nuclear())
            {
                ++reactors;
                EXPECT_EQ(reactor->compartment_index, 0);
                EXPECT_EQ(reactor->compartment, body.compartments.compartments.at(0).get());
            }
        }
        EXPECT_EQ(reactors, 1u);
        EXPECT_FALSE(body.compartments.compartments.at(0)->solid_filled);
        EXPECT_EQ(shapes.find({2, 2, 2}), nullptr);
    }
    {
        // Only the tank whose seed made the room finds a stored cell at its sample.
        c_vehicle_record vehicle;
        c_scene_vehicle_body& body = load(vehicle, fixture_folder + "compartments/tank_room.xml");
        c_vehicle_block_shape_set shapes;
        vehicle_surface_walk_context context;
        rebuild(body, body.compartments, shapes, context);
        ASSERT_EQ(body.compartments.compartments.size(), 2u);
        std::vector<std::int32_t> indices;
        for (c_scene_vehicle_component_dynamic_base* dynamic : body.dynamic_components)
        {
            if (c_scene_vehicle_component_water* water = dynamic->as_water())
            {
                indices.push_back(water->compartment_index);
            }
        }
        EXPECT_EQ(indices, (std::vector<std::int32_t>{1, -1, -1}));
    }
}

// The interior scan over the columns holding outer samples equals the scan of the whole box.
TEST_F(CompartmentRebuild, ColumnScanEqualsFullBoxScan)
{
    for (const rebuild_case& row : rebuild_cases)
    {
        SCOPED_TRACE(row.file);
        c_vehicle_record vehicle;
        c_scene_vehicle_body& body = load(vehicle, fixture_folder + "compartments/" + row.file + ".xml");
        c_vehicle_compartment_set sets[2];
        vx_ring_array<compartment_seed> seeds[2];
        for (int i = 0; i < 2; ++i)
        {
            sets[i].keep_sample_trees = true;
            vehicle_surface_walk_context context;
            context.steps_left = 1u << 24;
            sets[i].collect_boundaries(body.components, body.openings, body.door_seals);
            sets[i].run_walk(sets[i].loops, nullptr, context);
            sets[i].surface_tree.finalise();
            if (i == 0)
            {
                EXPECT_TRUE(sets[i].scan_hull_interior(occupancy(body), seeds[i]));
            }
            else
            {
                EXPECT_TRUE(sets[i].scan_hull_interior_full_box(occupancy(body), seeds[i]));
            }
        }
        ASSERT_EQ(seeds[0].size(), seeds[1].size());
        for (std::uint32_t i = 0; i < seeds[0].size(); ++i)
        {
            EXPECT_EQ(seeds[0].at(i).entry, seeds[1].at(i).entry);
            EXPECT_EQ(seeds[0].at(i).wall_cell, seeds[1].at(i).wall_cell);
            EXPECT_EQ(seeds[0].at(i).air_cell, seeds[1].at(i).air_cell);
        }
        EXPECT_EQ(sets[0].interior_cells, sets[1].interior_cells);
        EXPECT_EQ(sets[0].volume_tree.root().count, sets[1].volume_tree.root().count);
        EXPECT_FLOAT_EQ(sets[0].volume_tree.root().weight, sets[1].volume_tree.root().weight);
        EXPECT_LE(sets[0].scanned_columns, sets[1].scanned_columns);
        if (sets[0].face_map.empty())
        {
            continue;
        }
        const vx_vec3i& lo = sets[0].bounds_min;
        const vx_vec3i& hi = sets[0].bounds_max;
        for (std::int32_t x = lo.x; x <= hi.x; ++x)
        {
            for (std::int32_t y = lo.y; y <= hi.y; ++y)
            {
                for (std::int32_t z = lo.z - 2; z <= hi.z + 1; ++z)
                {
                    const std::int32_t* a = sets[0].voxel_compartment_map.find({x, y, z});
                    const std::int32_t* b = sets[1].voxel_compartment_map.find({x, y, z});
                    ASSERT_EQ(a != nullptr, b != nullptr) << x << " " << y << " " << z;
                    const hull_volume_node* va = sets[0].volume_tree.find({x, y, z});
                    const hull_volume_node* vb = sets[1].volume_tree.find({x, y, z});
                    ASSERT_EQ(va != nullptr, vb != nullptr);
                    if (va != nullptr)
                    {
                        EXPECT_EQ(va->weight, vb->weight);
                    }
                }
            }
        }
    }
}

// Two blocks at opposite corners of the grid: the scan visits the one column that holds outer
// samples instead of 501 x 501.
TEST_F(CompartmentRebuild, FarCornersScanOnlySampledColumns)
{
    c_vehicle_record vehicle;
    c_scene_vehicle_body& body = load(vehicle, fixture_folder + "compartments/far_corners.xml");
    c_vehicle_block_shape_set shapes;
    vehicle_surface_walk_context context;
    rebuild(body, body.compartments, shapes, context);
    EXPECT_EQ(body.compartments.bounds_min, vx_vec3i(-251, -251, -251));
    EXPECT_EQ(body.compartments.bounds_max, vx_vec3i(251, 251, 251));
    EXPECT_EQ(body.compartments.scanned_columns, 1u);
    EXPECT_TRUE(body.compartments.compartments.empty());
    EXPECT_EQ(body.compartments.interior_cells, 1u);
}

// A block inside a frame opening blocks it: no opening faces and no opening. The same frame
// without the block gives faces on both sides of its 4 x 3 cells and one opening, with the sea
// on both sides (there is no hull around it).
TEST_F(CompartmentRebuild, BlockInsideFrameBlocksTheOpening)
{
    const std::pair<std::string, std::uint32_t> cases[] = {{"door_openings/frame_6x5", 24u},
                                                           {"compartments/frame_blocked", 0u}};
    for (const auto& [file, faces] : cases)
    {
        SCOPED_TRACE(file);
        c_vehicle_record vehicle;
        c_scene_vehicle_body& body = load(vehicle, fixture_folder + file + ".xml");
        ASSERT_EQ(body.openings.size(), 1u);
        EXPECT_TRUE(body.openings.at(0)->check_blocking);
        c_vehicle_block_shape_set shapes;
        vehicle_surface_walk_context context;
        // A rebuild after a rebuild: the first build's opening never stays pointed to.
        rebuild(body, body.compartments, shapes, context);
        rebuild(body, body.compartments, shapes, context);
        EXPECT_EQ(body.compartments.opening_faces.size(), faces);
        ASSERT_EQ(body.compartments.openings.size(), faces == 0 ? 0u : 1u);
        if (faces == 0)
        {
            EXPECT_EQ(body.openings.at(0)->group, nullptr);
            continue;
        }
        const c_vehicle_compartment_opening& o = *body.compartments.openings.at(0);
        EXPECT_EQ(body.openings.at(0)->group, &o);
        EXPECT_EQ(o.near_compartment, nullptr);
        EXPECT_EQ(o.far_compartment, nullptr);
        EXPECT_EQ(o.near_faces.size(), 12u);
        EXPECT_EQ(o.far_faces.size(), 12u);
    }
}

// Bodies of our cut and plain blocks in random places and orientations: every piece comes with its
// twin, so every walk closes, whatever the shapes; the column scan equals the full box and the
// meshes change nothing.
TEST_F(CompartmentRebuild, RandomBlockBodiesCloseEveryWalk)
{
    const char* const names[] = {"01_block", "02_wedge", "03_pyramid", "04_invpyramid"};
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    std::uint32_t compartments = 0;
    for (int body_index = 0; body_index < 40; ++body_index)
    {
        SCOPED_TRACE("body " + std::to_string(body_index));
        c_vehicle_record vehicle;
        c_scene_vehicle_body& body = vehicle.add_body(1);
        // A closed shell keeps some air inside; random blocks in and around it.
        for (std::int32_t x = 0; x < 6; ++x)
        {
            for (std::int32_t y = 0; y < 6; ++y)
            {
                for (std::int32_t z = 0; z < 6; ++z)
                {
                    const bool wall = x == 0 || y == 0 || z == 0 || x == 5 || y == 5 || z == 5;
                    const bool inner = !wall && next(4) == 0;
                    if (!wall && !inner)
                    {
                        continue;
                    }
                    // Walls are plain blocks, apart from a few cut ones that open the shell.
                    const char* name = wall && next(400) != 0 ? names[0] : names[next(4)];
                    c_component_definition* definition = library->find_by_name(name);
                    ASSERT_NE(definition, nullptr);
                    std::unique_ptr<c_scene_vehicle_component_base> component =
                        create_component(*definition, {{x, y, z}, &body}, 1);
                    ASSERT_NE(component, nullptr);
                    voxel_orientation_to_matrix(static_cast<std::int32_t>(next(6)),
                                                static_cast<std::int32_t>(next(4)), component->orientation);
                    ASSERT_TRUE(body.add_component(component));
                }
            }
        }
        rebuild_summary summaries[2];
        for (const bool meshes : {false, true})
        {
            c_vehicle_compartment_set set(meshes);
            c_vehicle_block_shape_set shapes;
            vehicle_surface_walk_context context;
            rebuild(body, set, shapes, context);
            EXPECT_EQ(context.stalled_walks, 0u);
            EXPECT_EQ(context.budget_ends, 0u);
            summaries[meshes ? 1 : 0] = summarise(set, context);
        }
        ASSERT_EQ(summaries[0].compartments.size(), summaries[1].compartments.size());
        for (std::size_t i = 0; i < summaries[0].compartments.size(); ++i)
        {
            EXPECT_EQ(summaries[0].compartments[i].volume, summaries[1].compartments[i].volume);
        }
        EXPECT_EQ(summaries[0].outer_area, summaries[1].outer_area);
        compartments += static_cast<std::uint32_t>(summaries[0].compartments.size());
    }
    // Most shells stay closed.
    EXPECT_GT(compartments, 20u);
}

// The game's skiff: a closed hull of plain and cut blocks around 3 x 2 x 5 cells of air, its parts
// on the deck and astern. It has one compartment, no openings, and its walks close; the air it
// holds (volumes in hundredths of m^3) displaces well over twice its mass of sea water.
TEST_F(CompartmentRebuild, SkiffHullEnclosesOneCompartmentThatFloatsIt)
{
    for (const bool meshes : {false, true})
    {
        SCOPED_TRACE(meshes ? "with meshes" : "without meshes");
        c_vehicle_record vehicle;
        c_scene_vehicle_body& body = load(vehicle, std::string(MV_SOURCE_DIR) + "/rom/data/debris/skiff.xml");
        c_vehicle_compartment_set set(meshes);
        c_vehicle_block_shape_set shapes;
        vehicle_surface_walk_context context;
        rebuild(body, set, shapes, context);
        EXPECT_EQ(context.stalled_walks, 0u);
        EXPECT_EQ(context.budget_ends, 0u);
        EXPECT_TRUE(set.openings.empty());
        EXPECT_TRUE(set.loops.empty());
        EXPECT_GT(set.outer_area, 0.0f);
        ASSERT_EQ(set.compartments.size(), 1u);
        const c_vehicle_compartment& air = *set.compartments.at(0);
        EXPECT_NEAR(air.volume, 30 * 1.5625f, 1e-3);
        EXPECT_NEAR(air.centroid.x, 0.0f, 1e-4);
        EXPECT_NEAR(air.centroid.y, 0.125f, 1e-4);
        EXPECT_NEAR(air.centroid.z, 0.0f, 1e-4);

        float mass = 0.0f;
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body.components)
        {
            mass += component->get_mass();
        }
        for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
        {
            if (component->has_sub_body() && component->get_sub_body_mass() != nullptr)
            {
                mass += *component->get_sub_body_mass();
            }
        }
        EXPECT_GT(mass, 100.0f);
        const float displaced_kg = air.volume / 100.0f * 1000.0f;
        EXPECT_GE(displaced_kg, 2.0f * mass) << "mass " << mass;
    }
}

// A hollow box of blocks, `side` x `high` x `side` cells, one block thick.
std::string hollow_box_text(int side, int high)
{
    std::string text =
        R"(<?xml version="1.0" encoding="UTF-8"?><vehicle data_version="3"><bodies><body><components>)";
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < high; ++y)
            for (int z = 0; z < side; ++z)
                if (x == 0 || x == side - 1 || y == 0 || y == high - 1 || z == 0 || z == side - 1)
                    text += "<c d=\"01_block\"><o><vp x=\"" + std::to_string(x - side / 2) + "\" y=\"" +
                            std::to_string(y - high / 2) + "\" z=\"" + std::to_string(z - side / 2) +
                            "\"/></o></c>";
    return text + "</components></body></bodies></vehicle>";
}

template <typename T>
bool same_bytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void expect_same_volume_root(const hull_volume_node& a, const hull_volume_node& b)
{
    EXPECT_EQ(a.count, b.count);
    EXPECT_TRUE(same_bytes(a.weight, b.weight));
    EXPECT_TRUE(same_bytes(a.min, b.min) && same_bytes(a.max, b.max) && same_bytes(a.centre, b.centre));
    EXPECT_TRUE(same_bytes(a.extent, b.extent));
}

// The face pieces of a compartment within the bounds of `box`: cell and entries, in x, y, z order.
std::vector<std::pair<vx_vec3i, std::uint64_t>> face_pieces_in(const c_vehicle_compartment& compartment,
                                                               const c_vehicle_compartment& box)
{
    struct piece_list
    {
        std::vector<std::pair<vx_vec3i, std::uint64_t>> pieces;
        void push_back(const c_vehicle_face_piece_node* node)
        {
            pieces.emplace_back(node->cell, node->present);
        }
    } found;
    compartment.face_map.query_box(found, box.bounds_min, box.bounds_max);
    std::sort(
        found.pieces.begin(), found.pieces.end(),
        [](const auto& a, const auto& b)
        { return std::tie(a.first.x, a.first.y, a.first.z) < std::tie(b.first.x, b.first.y, b.first.z); });
    return found.pieces;
}

// Everything a rebuild leaves for the water, the saves and the queries, the set keeping its
// whole sample trees (`kept`) against the set keeping only their roots and the cache (`lean`).
void expect_same_rebuild(c_vehicle_compartment_set& kept, const c_vehicle_compartment_set& lean,
                         const c_vehicle_block_shape_set& kept_shapes,
                         const c_vehicle_block_shape_set& lean_shapes)
{
    ASSERT_EQ(kept.compartments.size(), lean.compartments.size());
    for (std::uint32_t i = 0; i < kept.compartments.size(); ++i)
    {
        SCOPED_TRACE("compartment " + std::to_string(i));
        const c_vehicle_compartment& a = *kept.compartments.at(i);
        const c_vehicle_compartment& b = *lean.compartments.at(i);
        EXPECT_TRUE(same_bytes(a.volume, b.volume)) << a.volume << " " << b.volume;
        EXPECT_TRUE(same_bytes(a.centroid, b.centroid));
        EXPECT_EQ(a.bounds_min, b.bounds_min);
        EXPECT_EQ(a.bounds_max, b.bounds_max);
        EXPECT_EQ(a.face_map.count(), b.face_map.count());
        EXPECT_EQ(a.solid_filled, b.solid_filled);
        // Every cell of the bounds holds a piece in both maps or in neither, with the same
        // entries.
        const std::vector<std::pair<vx_vec3i, std::uint64_t>> pieces_a = face_pieces_in(a, a);
        const std::vector<std::pair<vx_vec3i, std::uint64_t>> pieces_b = face_pieces_in(b, a);
        ASSERT_EQ(pieces_a.size(), pieces_b.size());
        for (std::size_t p = 0; p < pieces_a.size(); ++p)
        {
            const vx_vec3i& cell = pieces_a[p].first;
            ASSERT_EQ(cell, pieces_b[p].first);
            EXPECT_EQ(pieces_a[p].second, pieces_b[p].second) << cell.x << " " << cell.y << " " << cell.z;
        }
    }
    ASSERT_EQ(kept.openings.size(), lean.openings.size());
    for (std::uint32_t i = 0; i < kept.openings.size(); ++i)
    {
        EXPECT_EQ(index_of(kept, kept.openings.at(i)->near_compartment),
                  index_of(lean, lean.openings.at(i)->near_compartment));
        EXPECT_EQ(index_of(kept, kept.openings.at(i)->far_compartment),
                  index_of(lean, lean.openings.at(i)->far_compartment));
    }
    EXPECT_TRUE(same_bytes(kept.outer_area, lean.outer_area));
    EXPECT_TRUE(same_bytes(kept.reference_area, lean.reference_area));
    EXPECT_EQ(kept.interior_cells, lean.interior_cells);
    // Solid-filled rooms became the same full blocks, in the same order.
    ASSERT_EQ(kept_shapes.shape_list.size(), lean_shapes.shape_list.size());
    for (std::uint32_t i = 0; i < kept_shapes.shape_list.size(); ++i)
    {
        EXPECT_EQ(kept_shapes.shape_list.at(i)->position, lean_shapes.shape_list.at(i)->position);
    }
    if (!kept.face_map.empty())
    {
        // The rooms of every cell of the box and one cell around it (two below).
        const vx_vec3i low = kept.bounds_min - vx_vec3i(1, 1, 2);
        const vx_vec3i high = kept.bounds_max + vx_vec3i(1, 1, 1);
        const auto rooms_in_box = [&](const vehicle_compartment_index_map& map)
        {
            std::vector<std::pair<vx_vec3i, std::int32_t>> rooms;
            map.for_each_cell(
                [&](const vx_vec3i& cell, const std::int32_t* room)
                {
                    if (cell.x >= low.x && cell.y >= low.y && cell.z >= low.z && cell.x <= high.x &&
                        cell.y <= high.y && cell.z <= high.z)
                        rooms.emplace_back(cell, *room);
                });
            return rooms;
        };
        const std::vector<std::pair<vx_vec3i, std::int32_t>> kept_rooms =
            rooms_in_box(kept.voxel_compartment_map);
        const std::vector<std::pair<vx_vec3i, std::int32_t>> lean_rooms =
            rooms_in_box(lean.voxel_compartment_map);
        ASSERT_EQ(kept_rooms.size(), lean_rooms.size());
        for (std::size_t i = 0; i < kept_rooms.size(); ++i)
        {
            const vx_vec3i& cell = kept_rooms[i].first;
            ASSERT_EQ(cell, lean_rooms[i].first) << i;
            EXPECT_EQ(kept_rooms[i].second, lean_rooms[i].second) << cell.x << " " << cell.y << " " << cell.z;
        }
    }
    expect_same_volume_root(kept.volume_tree.root(), lean.volume_tree.root());
    EXPECT_EQ(kept.surface_tree.root().count, lean.surface_tree.root().count);
    EXPECT_TRUE(same_bytes(kept.surface_tree.root().centre, lean.surface_tree.root().centre));
    EXPECT_TRUE(same_bytes(kept.surface_tree.root().extent, lean.surface_tree.root().extent));

    // The water walks read the cache: the lean set's must be the one the kept trees give.
    EXPECT_TRUE(lean.sample_cache.is_current(lean.volume_tree, lean.surface_tree));
    kept.sample_cache.refresh(kept.volume_tree, kept.surface_tree);
    const hull_sample_cache& ca = kept.sample_cache;
    const hull_sample_cache& cb = lean.sample_cache;
    ASSERT_EQ(ca.volume_nodes.size(), cb.volume_nodes.size());
    for (std::size_t i = 0; i < ca.volume_nodes.size(); ++i)
    {
        const hull_flat_volume_node& a = ca.volume_nodes[i];
        const hull_flat_volume_node& b = cb.volume_nodes[i];
        ASSERT_TRUE(same_bytes(a.centre, b.centre) && same_bytes(a.extent, b.extent) &&
                    same_bytes(a.weight, b.weight) && a.end == b.end)
            << "volume node " << i;
    }
    ASSERT_EQ(ca.surface_nodes.size(), cb.surface_nodes.size());
    for (std::size_t i = 0; i < ca.surface_nodes.size(); ++i)
    {
        const hull_flat_surface_node& a = ca.surface_nodes[i];
        const hull_flat_surface_node& b = cb.surface_nodes[i];
        ASSERT_TRUE(same_bytes(a.centre, b.centre) && same_bytes(a.extent, b.extent) && a.end == b.end &&
                    a.first_face == b.first_face && a.face_count == b.face_count)
            << "surface node " << i;
    }
    ASSERT_EQ(ca.faces.size(), cb.faces.size());
    for (std::size_t i = 0; i < ca.faces.size(); ++i)
    {
        ASSERT_TRUE(same_bytes(ca.faces[i].centroid, cb.faces[i].centroid) &&
                    same_bytes(ca.faces[i].area, cb.faces[i].area) && ca.faces[i].entry == cb.faces[i].entry)
            << "face " << i;
    }
}

// The game's vehicles, the hull fixtures and hollow boxes give the same compartments, volumes,
// faces, room map and water samples whether the set keeps its whole sample trees (the build as
// it always was) or builds the volume samples from packed cells and frees the trees.
// The files are shared out over four shards (file i in shard i % 4), each its own ctest entry, so
// that the longest of them runs beside the others.
constexpr std::size_t lean_sample_shards = 4;

class CompartmentRebuildLeanSample : public CompartmentRebuild,
                                     public testing::WithParamInterface<std::size_t>
{
};

TEST_P(CompartmentRebuildLeanSample, LeanSampleBuildMatchesTheKeptTrees)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(MV_SOURCE_DIR) + "/rom/data/debris"))
    {
        if (entry.path().extension() == ".xml")
        {
            files.emplace_back(entry.path().filename().string(), rom_test::read_file(entry.path()));
        }
    }
    for (const char* folder : {"compartments/", "door_openings/", "floating/"})
    {
        for (const auto& entry : std::filesystem::directory_iterator(fixture_folder + folder))
        {
            if (entry.path().extension() == ".xml")
            {
                files.emplace_back(entry.path().filename().string(), rom_test::read_file(entry.path()));
            }
        }
    }
    files.emplace_back("hollow 4 x 3 x 4 m", hollow_box_text(16, 12));
    files.emplace_back("hollow 8 x 2 x 5 m", hollow_box_text(32, 8));
    ASSERT_GT(files.size(), 30u);
    // Directory order is not fixed: the shards split the sorted list.
    std::sort(files.begin(), files.end());
    const vx_serialise_context context(library.get(), nullptr, 1);
    for (std::size_t i = GetParam(); i < files.size(); i += lean_sample_shards)
    {
        const auto& [name, text] = files[i];
        SCOPED_TRACE(name);
        c_vehicle_record vehicle;
        vx_archive archive(e_archive_mode::xml, false);
        ASSERT_TRUE(archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        text_log log;
        serialise_child_vehicle(context, archive, archive.root(), vehicle, &log);
        for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            body->build_door_openings(77);
            c_vehicle_compartment_set kept;
            kept.keep_sample_trees = true;
            c_vehicle_compartment_set lean;
            c_vehicle_block_shape_set kept_shapes;
            c_vehicle_block_shape_set lean_shapes;
            vehicle_surface_walk_context kept_context;
            vehicle_surface_walk_context lean_context;
            rebuild(*body, kept, kept_shapes, kept_context);
            rebuild(*body, lean, lean_shapes, lean_context);
            expect_same_rebuild(kept, lean, kept_shapes, lean_shapes);
            for (int k = 0; k < 8; ++k)
            {
                EXPECT_FALSE(lean.volume_tree.root().child[k]);
                EXPECT_FALSE(lean.surface_tree.root().child[k]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, CompartmentRebuildLeanSample,
                         testing::Range<std::size_t>(0, lean_sample_shards));

} // namespace

namespace
{

// Everything a rebuild leaves that depends on the order its walks claimed pieces in.
void expect_same_rebuild(const c_vehicle_compartment_set& a, const vehicle_surface_walk_context& ca,
                         const c_vehicle_compartment_set& b, const vehicle_surface_walk_context& cb)
{
    EXPECT_EQ(ca.stalled_walks, cb.stalled_walks);
    EXPECT_EQ(ca.budget_ends, cb.budget_ends);
    EXPECT_EQ(ca.steps_left, cb.steps_left) << "the same number of walk steps";
    EXPECT_EQ(a.outer_area, b.outer_area);
    EXPECT_EQ(a.reference_area, b.reference_area);
    EXPECT_EQ(a.interior_cells, b.interior_cells);
    EXPECT_EQ(a.sample_cache.surface_nodes.size(), b.sample_cache.surface_nodes.size());
    EXPECT_EQ(a.sample_cache.volume_nodes.size(), b.sample_cache.volume_nodes.size());
    ASSERT_EQ(a.compartments.size(), b.compartments.size());
    for (std::uint32_t i = 0; i < a.compartments.size(); ++i)
    {
        const c_vehicle_compartment& x = *a.compartments.at(i);
        const c_vehicle_compartment& y = *b.compartments.at(i);
        EXPECT_EQ(x.volume, y.volume) << "compartment " << i;
        EXPECT_EQ(x.centroid, y.centroid) << "compartment " << i;
    }
    ASSERT_EQ(a.openings.size(), b.openings.size());
    for (std::uint32_t i = 0; i < a.openings.size(); ++i)
    {
        const c_vehicle_compartment_opening& x = *a.openings.at(i);
        const c_vehicle_compartment_opening& y = *b.openings.at(i);
        EXPECT_EQ(index_of(a, x.near_compartment), index_of(b, y.near_compartment)) << "opening " << i;
        EXPECT_EQ(index_of(a, x.far_compartment), index_of(b, y.far_compartment)) << "opening " << i;
        ASSERT_EQ(x.near_faces.size(), y.near_faces.size()) << "opening " << i;
        for (std::uint32_t f = 0; f < x.near_faces.size(); ++f)
        {
            EXPECT_EQ(x.near_faces.at(f).node->cell, y.near_faces.at(f).node->cell);
            EXPECT_EQ(x.near_faces.at(f).entry, y.near_faces.at(f).entry);
        }
    }
}

} // namespace

// The walks find reverse edges through their index; searching the open loops instead gives the
// same rebuild, step for step, on our fixtures, the game's own vehicles (every body) and a
// lattice whose outer walk splits and joins thousands of loops.
TEST_F(CompartmentRebuild, IndexedWalksRebuildWhatSearchingWalksRebuild)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"shell_5", "two_rooms", "tank_room", "outer_door", "inner_door", "pipe_block",
                             "reactor_room", "wedge_roof", "open_box"})
    {
        files.emplace_back(name, rom_test::read_file(fixture_folder + "compartments/" + name + ".xml"));
    }
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(MV_SOURCE_DIR) + "/rom/data/debris"))
    {
        if (entry.path().extension() == ".xml")
        {
            files.emplace_back(entry.path().filename().string(), rom_test::read_file(entry.path()));
        }
    }
    files.emplace_back("lattice", lattice_vehicle::text(5));
    std::sort(files.begin(), files.end());
    std::uint32_t bodies = 0;
    std::uint32_t compartments = 0;
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE(name);
        c_vehicle_record vehicle;
        text_log log;
        vx_archive archive(e_archive_mode::xml, false);
        ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        serialise_child_vehicle(vx_serialise_context(library.get(), nullptr, 1), archive, archive.root(),
                                vehicle, &log);
        ASSERT_FALSE(vehicle.load_failed);
        for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            body->build_door_openings(77);
            c_vehicle_compartment_set sets[2];
            vehicle_surface_walk_context contexts[2];
            for (int i = 0; i < 2; ++i)
            {
                sets[i].indexed_walks = i == 0;
                c_vehicle_block_shape_set shapes;
                rebuild(*body, sets[i], shapes, contexts[i]);
            }
            expect_same_rebuild(sets[0], contexts[0], sets[1], contexts[1]);
            ++bodies;
            compartments += sets[0].compartments.size();
        }
    }
    EXPECT_GE(bodies, 50u);
    EXPECT_GE(compartments, 125u) << "the lattice's rooms and the vehicles' own";
}

// A rebuild whose deadline has passed stops its walks at once and keeps no interior: no
// compartment, opening or interior cell, and the context says why.
TEST_F(CompartmentRebuild, APassedDeadlineStopsTheWalksAndLeavesNoCompartment)
{
    const std::string bytes = lattice_vehicle::text(3);
    c_vehicle_record vehicle;
    text_log log;
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    serialise_child_vehicle(vx_serialise_context(library.get(), nullptr, 1), archive, archive.root(), vehicle,
                            &log);
    ASSERT_EQ(vehicle.bodies.size(), 1u);
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    struct deadline_case
    {
        const char* name;
        std::chrono::steady_clock::duration from_now;
        bool timed_out;
    };
    const deadline_case cases[] = {{"passed", -std::chrono::seconds(1), true},
                                   {"far ahead", std::chrono::hours(1), false}};
    for (const deadline_case& row : cases)
    {
        SCOPED_TRACE(row.name);
        c_vehicle_compartment_set set;
        c_vehicle_block_shape_set shapes;
        vehicle_surface_walk_context context;
        context.deadline = std::chrono::steady_clock::now() + row.from_now;
        rebuild(body, set, shapes, context);
        EXPECT_EQ(context.timed_out, row.timed_out);
        EXPECT_EQ(context.stalled_walks, 0u);
        EXPECT_EQ(context.budget_ends, 0u);
        EXPECT_EQ(set.compartments.size(), row.timed_out ? 0u : 27u);
        EXPECT_EQ(set.openings.size(), 0u);
        EXPECT_EQ(set.voxel_compartment_map.empty(), row.timed_out);
        EXPECT_TRUE(set.loops.empty());
    }
}
