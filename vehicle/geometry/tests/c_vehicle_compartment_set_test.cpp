/*
 * Builds small compartment sets piece by piece and checks the masks, bounds, meshes, diagonal
 * edges and opening contacts that result. A table of piece lists goes both into a set and into one
 * of its compartments, because each keeps a face map of its own. The table runs with and without
 * meshes: masks and bounds must come out alike, while vertices appear only with meshes. Order
 * matters, since the first piece starts the bounds, and contacts and opening meshes need an
 * opening piece that is already inserted. The last tests cover what a reset clears and the values
 * a new compartment starts with.
 */
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{

// Sets one bit per orientation entry, the form in which a node stores its pieces: mask({0, 30}) is
// 1 + 2^30. Entries must lie in 0 .. 63, as a wider shift is undefined.
std::uint64_t mask(std::initializer_list<std::int32_t> entries)
{
    std::uint64_t m = 0;
    for (const std::int32_t entry : entries)
    {
        // The one being shifted has to be 64 bits wide, because the cases use entries above 31,
        // such as 42.
        m |= std::uint64_t{1} << entry;
    }
    return m;
}

struct piece
{
    vx_vec3i cell;
    // Index into the orientation table: 0 to 5 are full sides, 6 to 29 quarter triangles, and
    // slopes and corners follow. One case goes past the end on purpose.
    std::int32_t entry;
};

struct cell_mask
{
    vx_vec3i cell;
    // The whole expected mask, compared for equality, so an extra bit fails as well. Zero means
    // that the cell has a node but no piece.
    std::uint64_t present;
};

struct face_piece_case
{
    const char* name;
    // In order of insertion, which decides the first node and the first downward cell.
    std::vector<piece> pieces;
    // Need not name every cell that was touched; the last case leaves out {0, 0, 1}.
    std::vector<cell_mask> masks;
    // Both bounds are inclusive cells, so a single piece gives equal minimum and maximum.
    vx_vec3i bounds_min;
    vx_vec3i bounds_max;
    // With meshes: the vertices of the compartment's mesh (all in its first row).
    std::uint32_t mesh_vertices;
    // Tells whether a downward piece was seen. The earliest one inserted is kept: in the last case
    // {4, 0, 0} stays although more pieces follow.
    bool has_first_down;
    vx_vec3i first_down_cell;
};

// A full side that shares its cell with one of its quarters is held as four quarters, in either
// order: side 0 with quarter 12 leaves entries 6, 12, 18 and 24. Next to slope 30 it stays whole.
// The mesh does not follow this split and receives each piece as inserted, hence 4 vertices for
// the side plus 3 for the triangle.
const face_piece_case face_piece_cases[] = {
    {"quarter onto full side",
     {{{0, 0, 0}, 0}, {{0, 0, 0}, 12}},
     {{{0, 0, 0}, mask({6, 12, 18, 24})}},
     {0, 0, 0},
     {0, 0, 0},
     4 + 3,
     false,
     {}},
    {"full side onto quarter",
     {{{1, 2, 3}, 12}, {{1, 2, 3}, 0}},
     {{{1, 2, 3}, mask({6, 12, 18, 24})}},
     {1, 2, 3},
     {1, 2, 3},
     3 + 4,
     false,
     {}},
    {"full side beside slope",
     {{{0, 0, 0}, 30}, {{0, 0, 0}, 0}},
     {{{0, 0, 0}, mask({0, 30})}},
     {0, 0, 0},
     {0, 0, 0},
     4 + 4,
     true,
     {0, 0, 0}},
    // The first piece sets both bounds even away from the origin; later ones widen them.
    {"first piece sets the bounds",
     {{{-7, 9, 40}, 2}},
     {{{-7, 9, 40}, mask({2})}},
     {-7, 9, 40},
     {-7, 9, 40},
     4,
     false,
     {}},
    {"bounds widen",
     {{{-7, 9, 40}, 2}, {{3, -1, 41}, 1}, {{0, 0, 39}, 4}},
     {{{-7, 9, 40}, mask({2})}, {{3, -1, 41}, mask({1})}, {{0, 0, 39}, mask({4})}},
     {-7, -1, 39},
     {3, 9, 41},
     12,
     false,
     {}},
    // The masks stay, the mesh takes the triangles twice.
    {"same piece twice",
     {{{0, 0, 0}, 2}, {{0, 0, 0}, 2}},
     {{{0, 0, 0}, mask({2})}},
     {0, 0, 0},
     {0, 0, 0},
     8,
     false,
     {}},
    {"entry past the table", {{{5, 5, 5}, 60}}, {{{5, 5, 5}, 0}}, {5, 5, 5}, {5, 5, 5}, 0, false, {}},
    {"later downward piece",
     {{{0, 0, 1}, 2}, {{4, 0, 0}, 5}, {{8, 0, 0}, 42}, {{9, 0, 0}, 11}},
     {{{4, 0, 0}, mask({5})}, {{8, 0, 0}, mask({42})}, {{9, 0, 0}, mask({11})}},
     {0, 0, 0},
     {9, 0, 1},
     4 + 4 + 3 + 3,
     true,
     {4, 0, 0}},
};

// Counts stored vertices, so corners that coincide count again: the same full side inserted twice
// gives 8. Without rows the result is 0.
std::uint32_t vertex_count(const face_mesh_rows& rows)
{
    std::uint32_t n = 0;
    for (const vx_owned_ptr<face_mesh_row>& row : rows)
    {
        n += row->vertices.size();
    }
    return n;
}

TEST(CompartmentFacePieces, MasksBoundsAndMeshes)
{
    for (const face_piece_case& c : face_piece_cases)
    {
        for (const bool with_meshes : {true, false})
        {
            // The cases share one test body, so this trace is what names the failing case and
            // mode.
            SCOPED_TRACE(std::string(c.name) + (with_meshes ? " with meshes" : " without meshes"));
            c_vehicle_compartment_set set(with_meshes);
            c_vehicle_compartment& compartment = set.add_compartment();
            for (const piece& p : c.pieces)
            {
                set.add_face_piece(p.cell, p.entry, false, nullptr);
                compartment.add_face_piece(p.cell, p.entry);
            }
            for (const cell_mask& m : c.masks)
            {
                const c_vehicle_face_piece_node* in_set = set.face_map.find(m.cell);
                const c_vehicle_face_piece_node* in_compartment = compartment.face_map.find(m.cell);
                // These two stop the test before the pointers are read below.
                ASSERT_NE(in_set, nullptr);
                ASSERT_NE(in_compartment, nullptr);
                EXPECT_EQ(in_set->present, m.present);
                EXPECT_EQ(in_compartment->present, m.present);
                // Inserting a piece only marks it present; it must not claim it as well.
                EXPECT_EQ(in_set->claimed, 0u);
                EXPECT_EQ(in_set->cell, m.cell);
            }
            EXPECT_EQ(set.bounds_min, c.bounds_min);
            EXPECT_EQ(set.bounds_max, c.bounds_max);
            EXPECT_EQ(compartment.bounds_min, c.bounds_min);
            EXPECT_EQ(compartment.bounds_max, c.bounds_max);
            EXPECT_EQ(set.has_first_down, c.has_first_down);
            // The cell is compared only when the flag is set; without it the cell's value is left
            // open.
            if (c.has_first_down)
            {
                EXPECT_EQ(set.first_down_cell, c.first_down_cell);
            }
            // One node per cell, in creation order.
            ASSERT_EQ(set.face_nodes.size(), set.face_map.count());
            EXPECT_EQ(set.face_nodes.at(0)->cell, c.pieces.front().cell);
            if (with_meshes)
            {
                ASSERT_EQ(compartment.mesh.size(), 1u);
                EXPECT_EQ(vertex_count(compartment.mesh), c.mesh_vertices);
            }
            else
            {
                EXPECT_TRUE(compartment.mesh.empty());
            }
            // The set's own face map never draws.
            EXPECT_TRUE(set.outer_mesh.empty());
        }
    }
}

// A cell is 0.25 wide and centred on its coordinates, so side 2 of the cell at the origin lies at
// y = 0.125. Its normal still points down, into the cell. The coordinates are powers of two, so
// exact comparison works.
TEST(CompartmentFacePieces, FullSideAtOriginMeshesAgainstItsDirection)
{
    c_vehicle_compartment compartment(true);
    compartment.add_face_piece({0, 0, 0}, 2);
    ASSERT_EQ(compartment.mesh.size(), 1u);
    const face_mesh_row& row = *compartment.mesh.at(0);
    const vx_vec3 expected[] = {{-0.125f, 0.125f, -0.125f},
                                {0.125f, 0.125f, -0.125f},
                                {0.125f, 0.125f, 0.125f},
                                {-0.125f, 0.125f, 0.125f}};
    ASSERT_EQ(row.vertices.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(row.vertices.at(i).position, expected[i]) << i;
        EXPECT_EQ(row.vertices.at(i).normal, (vx_vec3{0.0f, -1.0f, 0.0f})) << i;
    }
    // The two triangles share the diagonal from vertex 0 to vertex 2. Their winding agrees with
    // the normal: the edge along +x crossed with the edge along +z points to -y.
    EXPECT_EQ(std::vector<std::uint16_t>(row.indices.begin(), row.indices.end()),
              (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));
}

TEST(CompartmentFacePieces, CellsOutsideTheMapsAreDropped)
{
    c_vehicle_compartment_set set(true);
    set.add_face_piece({0, 0, 0}, 4, false, nullptr);
    // Entry 5 inserted as an opening would normally set the first downward cell and add to the
    // opening map. Both staying empty shows that a dropped piece leaves no trace, not only that
    // the face map refuses it.
    set.add_face_piece({512, 0, 0}, 5, true, nullptr);
    set.add_face_piece({0, -513, 0}, 5, false, nullptr);
    EXPECT_EQ(set.face_map.count(), 1u);
    EXPECT_EQ(set.bounds_max, (vx_vec3i{0, 0, 0}));
    EXPECT_FALSE(set.has_first_down);
    EXPECT_TRUE(set.opening_face_map.empty());

    // A compartment's map spans -256 .. 255.
    c_vehicle_compartment compartment(true);
    compartment.add_face_piece({256, 0, 0}, 1);
    EXPECT_TRUE(compartment.face_map.empty());
    EXPECT_TRUE(compartment.mesh.empty());
    compartment.add_face_piece({-256, 0, 0}, 1);
    EXPECT_EQ(compartment.bounds_min, (vx_vec3i{-256, 0, 0}));
}

TEST(CompartmentFacePieces, DiagonalEdgesOfSlopesAndCorners)
{
    const voxel_orientation_table& table = voxel_orientation_table_get();
    for (std::int32_t entry = 0; entry < voxel_orientation_entry_count; ++entry)
    {
        // A new set for each entry, so the edges counted belong to that entry alone.
        c_vehicle_compartment_set set;
        set.add_face_piece({1, 2, 3}, entry, false, nullptr);
        std::uint32_t expected = 0;
        for (const voxel_face_edge& edge : table.entries[static_cast<std::size_t>(entry)].edges)
        {
            const vx_vec3i d = edge.end - edge.start;
            // An edge is diagonal when exactly two of its coordinates change: (1, 1, 0) counts,
            // while (1, 0, 0) runs along an axis and (1, 1, 1) through the cell's inside.
            expected += ((d.x != 0) + (d.y != 0) + (d.z != 0)) == 2 ? 1 : 0;
        }
        ASSERT_EQ(set.diagonal_edges.size(), expected) << entry;
        for (const vehicle_diagonal_edge& e : set.diagonal_edges)
        {
            EXPECT_EQ(e.cell, (vx_vec3i{1, 2, 3}));
            EXPECT_EQ(e.edge->entry, entry);
        }
        // Full sides have no diagonal edge; a quarter triangle has the two from the side's centre.
        if (entry < 6)
        {
            // These fixed counts guard the table itself, since the expected number above is read
            // from the same table. From entry 30 on only that comparison applies.
            EXPECT_EQ(expected, 0u) << entry;
        }
        else if (entry < 30)
        {
            EXPECT_EQ(expected, 2u) << entry;
        }
    }
}

TEST(CompartmentOpenings, ContactsAndOpeningMeshes)
{
    for (const bool with_meshes : {true, false})
    {
        SCOPED_TRACE(with_meshes ? "with meshes" : "without meshes");
        // Declared before the set so that they outlive it: the set keeps the pointers and later
        // writes meshes through them.
        c_vehicle_opening_rect first;
        c_vehicle_opening_rect second;
        c_vehicle_compartment_set set(with_meshes);
        c_vehicle_compartment& compartment = set.add_compartment();
        set.add_face_piece({0, 0, 0}, 0, false, nullptr);
        set.add_face_piece({1, 0, 0}, 1, true, &first);
        // Repeats the cell and entry of the line above with another rectangle, which takes the
        // place of the first.
        set.add_face_piece({1, 0, 0}, 1, true, &second);
        set.add_face_piece({2, 0, 0}, 3, true, nullptr);

        // A plain piece, a missing entry and a missing cell record nothing.
        set.record_contact({0, 0, 0}, 0, &compartment);
        set.record_contact({1, 0, 0}, 0, &compartment);
        set.record_contact({7, 0, 0}, 1, nullptr);
        EXPECT_TRUE(set.contacts.empty());

        set.record_contact({1, 0, 0}, 1, &compartment);
        // A contact with no compartment is still recorded; only a missing opening piece prevents
        // one.
        set.record_contact({2, 0, 0}, 3, nullptr);
        ASSERT_EQ(set.contacts.size(), 2u);
        // A contact points at the node in the opening map instead of copying it, so it is valid
        // only as long as that node is.
        EXPECT_EQ(set.contacts.at(0).node, set.opening_face_map.find({1, 0, 0}));
        EXPECT_EQ(set.contacts.at(0).entry, 1);
        EXPECT_EQ(set.contacts.at(0).compartment, &compartment);
        EXPECT_EQ(set.contacts.at(1).compartment, nullptr);
        EXPECT_EQ(set.opening_face_map.find({0, 0, 0}), nullptr);
        // Three opening pieces went in, but two of them share the cell {1, 0, 0}, and there is one
        // node per cell.
        ASSERT_EQ(set.opening_faces.size(), 2u);

        // The last rectangle inserted with the piece takes its mesh.
        set.mesh_opening_face({1, 0, 0}, 1);
        // This opening has no rectangle and the next piece is no opening, so neither call has a
        // mesh to fill; both must simply return.
        set.mesh_opening_face({2, 0, 0}, 3);
        set.mesh_opening_face({0, 0, 0}, 0);
        EXPECT_TRUE(first.mesh_rows.empty());
        EXPECT_EQ(vertex_count(second.mesh_rows), with_meshes ? 4u : 0u);
    }
}

TEST(CompartmentSetReset, EmptiesEverythingButTheBounds)
{
    c_vehicle_opening_rect rect;
    c_vehicle_compartment_set set(true);
    set.add_face_piece({-3, 4, 5}, 5, true, &rect);
    set.add_face_piece({6, 4, 5}, 30, false, nullptr);
    set.record_contact({-3, 4, 5}, 5, nullptr);
    set.add_compartment().add_face_piece({0, 0, 0}, 1);
    set.openings.push_back(vx_make_owned<c_vehicle_compartment_opening>());
    set.pipe_map.insert(vx_make_owned<std::int32_t>(3), {0, 0, 0});
    set.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(-1), {0, 0, 0});
    // Filled by hand, because inserting face pieces into the set draws nothing here.
    face_mesh_rows_append(set.outer_mesh, {0, 0, 0}, 4);
    set.outer_area = 2.0f;
    set.volume_tree.insert({1, 1, 1}, 1.0f);
    set.surface_tree.insert({1, 1, 1});
    // Loops of three nodes and of one, and an emptied loop: all freed (ASan checks).
    c_vehicle_surface_loop_node* three = nullptr;
    for (std::int32_t edge = 1; edge <= 3; ++edge)
    {
        // The first node appended becomes the head and stays it. Later ones go in before the head,
        // at the end of the ring, giving 1, 2, 3 and back to 1.
        surface_loop_append(three, edge, {edge, 0, 0});
    }
    ASSERT_EQ(three->edge, 1);
    EXPECT_EQ(three->next->edge, 2);
    EXPECT_EQ(three->previous->edge, 3);
    EXPECT_EQ(three->previous->next, three);
    c_vehicle_surface_loop_node* one = nullptr;
    surface_loop_append(one, 4, {});
    EXPECT_EQ(one->next, one);
    // From here the set owns the nodes and its reset frees them, so neither loop pointer may be
    // used after that call.
    set.loops.push_back(three);
    set.loops.push_back(one);
    set.loops.push_back(nullptr);

    set.reset();
    EXPECT_TRUE(set.face_map.empty());
    EXPECT_TRUE(set.opening_face_map.empty());
    EXPECT_TRUE(set.pipe_map.empty());
    EXPECT_TRUE(set.voxel_compartment_map.empty());
    EXPECT_TRUE(set.face_nodes.empty());
    EXPECT_TRUE(set.opening_faces.empty());
    EXPECT_TRUE(set.diagonal_edges.empty());
    EXPECT_TRUE(set.contacts.empty());
    EXPECT_TRUE(set.compartments.empty());
    EXPECT_TRUE(set.openings.empty());
    EXPECT_TRUE(set.loops.empty());
    EXPECT_TRUE(set.outer_mesh.empty());
    EXPECT_EQ(set.outer_area, 0.0f);
    EXPECT_FALSE(set.has_first_down);
    EXPECT_EQ(set.volume_tree.find({1, 1, 1}), nullptr);
    EXPECT_EQ(set.volume_tree.root().count, 0u);
    EXPECT_EQ(set.surface_tree.find({1, 1, 1}), nullptr);
    // The old bounds, spanned by the two pieces at x = -3 and x = 6, can still be read after the
    // reset.
    EXPECT_EQ(set.bounds_min, (vx_vec3i{-3, 4, 5}));
    EXPECT_EQ(set.bounds_max, (vx_vec3i{6, 4, 5}));
    EXPECT_TRUE(rect.mesh_rows.empty());

    // The first insertion after a reset sets the bounds anew.
    set.add_face_piece({100, 100, 100}, 2, false, nullptr);
    // Had the insertion widened the old bounds instead, the minimum would still be {-3, 4, 5}.
    EXPECT_EQ(set.bounds_min, (vx_vec3i{100, 100, 100}));
    EXPECT_EQ(set.bounds_max, (vx_vec3i{100, 100, 100}));
}

// The blend's value, start and target all equal the temperature of the contents, 20, so a new
// compartment has no temperature change under way.
TEST(CompartmentConstruct, StartValues)
{
    const c_vehicle_compartment compartment;
    EXPECT_EQ(compartment.volume, 0.0f);
    EXPECT_EQ(compartment.fill, 0.0f);
    EXPECT_EQ(compartment.contents.vol_total, 0.0f);
    EXPECT_EQ(compartment.contents.temp, 20.0f);
    EXPECT_FALSE(compartment.solid_filled);
    EXPECT_TRUE(compartment.full_cells.empty());
    EXPECT_EQ(compartment.temperature_blend.get(), 20.0f);
    EXPECT_EQ(compartment.temperature_blend.target, 20.0f);
    EXPECT_EQ(compartment.temperature_blend.start, 20.0f);
    EXPECT_EQ(compartment.temperature_blend.duration, 16.0f);
    EXPECT_EQ(compartment.temperature_blend.mode, 0u);
    EXPECT_EQ(compartment.temperature_blend.kind, 0u);
    EXPECT_EQ(compartment.temperature_blend.degree, 2);
    EXPECT_EQ(compartment.temperature_blend.overshoot, 1.7f);
}

} // namespace
