// The queries over a body's compartment fire maps through their index (burning_at, fire_near,
// the heat of a point, sprays) against walks of every map, while cells go out, maps go and come
// and the state is read back; and cells put out in a row leaving the active list in one walk.

#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"
#include "vehicle/bodies/c_vehicle_body_fires.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace
{

void cells_in_box(const c_vehicle_fire_map& map, const vx_vec3i& centre, std::int32_t radius,
                  vx_ring_array<c_vehicle_fire_cell*>& out)
{
    out.destroy();
    map.cells.query_box(out, centre - vx_vec3i(radius, radius, radius),
                        centre + vx_vec3i(radius, radius, radius));
}

// The queries as walks of every map.
bool walk_burning_at(const c_vehicle_body_fires& fires, const vx_vec3i& voxel)
{
    if (fires.outer_map.find(voxel) != nullptr)
        return true;
    for (const auto& map : fires.compartment_maps)
        if (map->find(voxel) != nullptr)
            return true;
    return false;
}

bool walk_fire_near(const c_vehicle_body_fires& fires, const vx_vec3i& voxel)
{
    vx_ring_array<c_vehicle_fire_cell*> found;
    for (const auto& map : fires.compartment_maps)
    {
        cells_in_box(*map, voxel, 1, found);
        if (!found.empty())
            return true;
    }
    cells_in_box(fires.outer_map, voxel, 1, found);
    return !found.empty();
}

void walk_exposure(const c_vehicle_body_fires& fires, std::uint32_t count, const vx_vec3i& voxel, float& heat,
                   bool& near)
{
    vx_ring_array<c_vehicle_fire_cell*> found;
    const auto expose = [&](const c_vehicle_fire_map& map)
    {
        cells_in_box(map, voxel, 10, found);
        near = near || !found.empty();
        cells_in_box(map, voxel, 5, found);
        heat -= 0.1f * static_cast<float>(found.size());
    };
    for (std::uint32_t i = 0; i < count && i < fires.compartment_maps.size(); ++i)
        expose(*fires.compartment_maps.at(i));
    expose(fires.outer_map);
}

// The cells of every map, for comparing two fire states.
std::vector<std::string> all_cells_of(const c_vehicle_body_fires& fires)
{
    std::vector<std::string> rows;
    vx_ring_array<c_vehicle_fire_cell*> cells;
    const auto add = [&](const c_vehicle_fire_map& map, std::uint32_t slot)
    {
        map.all_cells(cells);
        for (const c_vehicle_fire_cell* cell : cells)
            rows.push_back(std::to_string(slot) + ":" + std::to_string(cell->pos.x) + "," +
                           std::to_string(cell->pos.y) + "," + std::to_string(cell->pos.z));
    };
    add(fires.outer_map, 0);
    for (std::uint32_t i = 0; i < fires.compartment_maps.size(); ++i)
        add(*fires.compartment_maps.at(i), i + 1);
    return rows;
}

// Every query through the index equals its walk, over voxels near and between the fires and
// around a far one.
void expect_queries_as_walks(const c_vehicle_body_fires& fires, const char* phase)
{
    std::vector<vx_vec3i> voxels;
    for (std::int32_t x = -14; x <= 16; x += 2)
        for (std::int32_t y = -6; y <= 6; y += 3)
            for (std::int32_t z = -4; z <= 12; z += 4)
                voxels.emplace_back(x, y, z);
    for (const vx_vec3i& v : {vx_vec3i(40, 10, -30), vx_vec3i(41, 10, -31), vx_vec3i(50, 10, -30),
                              vx_vec3i(0, 0, 0), vx_vec3i(1, 0, 0), vx_vec3i(3, 0, 0), vx_vec3i(0, 1, 0)})
        voxels.push_back(v);
    const std::uint32_t maps = fires.compartment_maps.size();
    for (const vx_vec3i& v : voxels)
    {
        SCOPED_TRACE(std::string(phase) + " at " + std::to_string(v.x) + "," + std::to_string(v.y) + "," +
                     std::to_string(v.z));
        EXPECT_EQ(fires.burning_at(v), walk_burning_at(fires, v));
        EXPECT_EQ(fires.fire_near(v), walk_fire_near(fires, v));
        // All maps, and only the first two.
        for (const std::uint32_t count : {maps, std::min(maps, 2u)})
        {
            float heat = 1.0f;
            bool near = false;
            float walked_heat = 1.0f;
            bool walked_near = false;
            const vx_vec3d point(v.x * 0.25, v.y * 0.25, v.z * 0.25);
            vehicle_body_fire_exposure(fires, count, vx_mat4d(), vx_vec3(), point, heat, near);
            walk_exposure(fires, count, v, walked_heat, walked_near);
            EXPECT_EQ(near, walked_near) << count;
            EXPECT_EQ(heat, walked_heat) << count;
        }
    }
}

class FireMapIndex : public ::testing::Test
{
protected:
    // Five compartment maps: 0 and 1 near the origin and sharing a voxel, 2 far away, 3 without
    // fire, 4 with a cell that lies outside its compartment; the outer map holds most of them.
    void SetUp() override
    {
        fires.resize_compartments(5);
        const std::pair<std::int32_t, vx_vec3i> rooms[] = {
            {0, {0, 0, 0}}, {0, {1, 0, 0}},     {0, {0, 2, 0}},  {1, {3, 0, 0}},
            {1, {4, 1, 0}}, {2, {40, 10, -30}}, {4, {-6, 0, 0}}, {4, {0, 0, 9}},
        };
        for (const auto& [room, cell] : rooms)
        {
            compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(room), cell);
            ASSERT_TRUE(fires.ignite_surface(compartments, cell, 2));
        }
        // Straight into maps: a voxel of map 0 also burns in map 1, and map 4 burns where no
        // compartment lies.
        ASSERT_TRUE(fires.compartment_maps.at(1)->ignite({0, 0, 0}, 3, fires.active_nodes));
        ASSERT_TRUE(fires.compartment_maps.at(4)->ignite({-2, -3, 4}, 5, fires.active_nodes));
    }

    c_vehicle_compartment_set compartments;
    c_vehicle_body_fires fires;
};

TEST_F(FireMapIndex, QueriesEqualWalksOfEveryMapAsCellsAndMapsChange)
{
    expect_queries_as_walks(fires, "lit");
    EXPECT_EQ(fires.map_index().size(), 9u);

    fires.extinguish_cell(*fires.compartment_maps.at(0), {1, 0, 0});
    fires.extinguish_cell(*fires.compartment_maps.at(1), {0, 0, 0});
    expect_queries_as_walks(fires, "cells put out");
    EXPECT_TRUE(fires.burning_at({0, 0, 0})) << "map 0 still burns there";

    fires.extinguish_around({40, 10, -30});
    EXPECT_EQ(fires.compartment_maps.at(2)->cell_count(), 0u);
    expect_queries_as_walks(fires, "sprayed");

    fires.fit_compartment_maps(3);
    expect_queries_as_walks(fires, "maps 3 and 4 gone");
    EXPECT_FALSE(fires.burning_at({-2, -3, 4}));

    fires.fit_compartment_maps(6);
    ASSERT_TRUE(fires.compartment_maps.at(5)->ignite({2, 2, 2}, 0, fires.active_nodes));
    expect_queries_as_walks(fires, "maps added");
    EXPECT_TRUE(fires.burning_at({2, 2, 2}));

    fires.resize_compartments(2);
    ASSERT_TRUE(fires.compartment_maps.at(1)->ignite({-1, 0, 0}, 0, fires.active_nodes));
    expect_queries_as_walks(fires, "maps made afresh");

    fires.extinguish_all();
    expect_queries_as_walks(fires, "all out");
    EXPECT_EQ(fires.map_index().size(), 0u);
}

TEST_F(FireMapIndex, AStateReadBackIsIndexedInBothForms)
{
    for (const e_archive_mode mode : {e_archive_mode::binary, e_archive_mode::xml})
    {
        vx_archive writer(mode, true);
        vx_xml_node* body = mode == e_archive_mode::xml
                                ? writer.get_document()->append_element(writer.root(), "body")
                                : nullptr;
        fires.serialise(writer, body, nullptr, 1);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(writer.copy_output(bytes));

        c_vehicle_body_fires read;
        // A map list of another size before the read.
        read.resize_compartments(2);
        ASSERT_TRUE(read.compartment_maps.at(1)->ignite({9, 9, 9}, 0, read.active_nodes));
        vx_archive reader(mode, false);
        ASSERT_TRUE(reader.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
        read.serialise(reader,
                       mode == e_archive_mode::xml ? vx_xml_document::first_child(reader.root(), "body")
                                                   : nullptr,
                       nullptr, 1);
        EXPECT_EQ(all_cells_of(read), all_cells_of(fires));
        expect_queries_as_walks(read, mode == e_archive_mode::xml ? "read from XML" : "read from binary");
        EXPECT_FALSE(read.burning_at({9, 9, 9}));
    }
}

// Node keys of the active list, in order.
std::vector<std::string> active_keys(const c_vehicle_body_fires& fires)
{
    std::vector<std::string> keys;
    for (const c_vehicle_fire_node* node : fires.active_nodes)
        keys.push_back(std::to_string(node->cell->pos.x) + "/" + std::to_string(node->type) + "/" +
                       std::to_string(node->timer));
    return keys;
}

// A row of cells along x, two kinds in the even ones; the nodes of the cells below 10 have spread
// (inactive), and a step was cut short part-way down the list.
void light_row(c_vehicle_body_fires& fires)
{
    c_vehicle_compartment_set none;
    for (std::int32_t x = 0; x < 24; ++x)
    {
        (void)fires.ignite_surface(none, {x, 0, 0}, 2);
        if (x % 2 == 0)
            (void)fires.ignite_surface(none, {x, 0, 0}, 3);
    }
    std::vector<c_vehicle_fire_node*> kept;
    for (c_vehicle_fire_node* node : fires.active_nodes)
    {
        node->active = node->cell->pos.x >= 10;
        if (node->active)
            kept.push_back(node);
    }
    fires.active_nodes.destroy();
    for (c_vehicle_fire_node* node : kept)
        fires.active_nodes.push_back(node);
    vehicle_fire_tick_inputs inputs;
    vx_ring_array<vehicle_fire_partner> partners;
    vehicle_tick_budget budget(9);
    ASSERT_FALSE(fires.tick_step(inputs, partners, budget));
}

TEST(FirePutOutInARow, LeavesTheListAndTheStepPlaceAsOneRemovalAfterAnother)
{
    // Cells before and after the step's place, one with an inactive neighbour to wake, and one
    // whose neighbours are put out too.
    const std::vector<vx_vec3i> out = {{12, 0, 0}, {20, 0, 0}, {10, 0, 0},
                                       {15, 0, 0}, {16, 0, 0}, {23, 0, 0}};
    c_vehicle_body_fires one_by_one;
    c_vehicle_body_fires in_a_row;
    light_row(one_by_one);
    light_row(in_a_row);
    ASSERT_EQ(active_keys(one_by_one), active_keys(in_a_row));
    const std::uint32_t step = one_by_one.step_node();
    ASSERT_GT(step, 2u);
    ASSERT_LT(step, one_by_one.active_nodes.size() - 2);

    for (const vx_vec3i& cell : out)
        one_by_one.extinguish_cell(one_by_one.outer_map, cell);
    for (const vx_vec3i& cell : out)
        in_a_row.put_out_cell(in_a_row.outer_map, cell);
    EXPECT_GT(in_a_row.unsettled_nodes(), 0u);
    in_a_row.settle_active_list();
    EXPECT_EQ(in_a_row.unsettled_nodes(), 0u);
    EXPECT_EQ(active_keys(in_a_row), active_keys(one_by_one));
    EXPECT_EQ(in_a_row.step_node(), one_by_one.step_node());
    // The cell at 9 was woken by its neighbour going out: its first node is last in the list.
    EXPECT_EQ(one_by_one.active_nodes.back()->cell->pos, (vx_vec3i{9, 0, 0}));

    // Both go on alike.
    vehicle_fire_tick_inputs inputs;
    vx_ring_array<vehicle_fire_partner> partners;
    for (int i = 0; i < 400; ++i)
    {
        one_by_one.tick(inputs, partners);
        in_a_row.tick(inputs, partners);
    }
    EXPECT_EQ(active_keys(in_a_row), active_keys(one_by_one));
}

TEST(FirePutOutInARow, AllActiveCellsLeaveInOrderAndTheStepKeepsItsNode)
{
    c_vehicle_body_fires fires;
    light_row(fires);
    const std::vector<std::string> before = active_keys(fires);
    const c_vehicle_fire_node* next = fires.active_nodes.at(fires.step_node());
    // Their neighbours all burn: nothing is woken.
    for (const std::int32_t x : {12, 13, 17, 18, 19})
        fires.put_out_cell(fires.outer_map, {x, 0, 0});
    fires.settle_active_list();
    std::vector<std::string> expected;
    for (const std::string& key : before)
    {
        const std::int32_t x = std::stoi(key);
        if (x != 12 && x != 13 && !(x >= 17 && x <= 19))
            expected.push_back(key);
    }
    EXPECT_EQ(active_keys(fires), expected);
    EXPECT_EQ(fires.active_nodes.at(fires.step_node()), next);
}

} // namespace
