/*
 * The mesh reader, encoder and fault check are tested on bytes held in memory, with one test going
 * through a file in the rom folder. Sound input comes from make_mesh or sound_triangle; broken
 * input is made by changing one field, cutting the bytes or overstating a count. Reading is
 * lenient and keeps the parts that are complete, so sub-meshes are judged separately by
 * mesh_file_sub_mesh_valid. Writing is strict: mesh_file_fault names the reason a mesh should not
 * be written. mesh_file_read and mesh_file_encode return true for failure.
 */
#include "engine/platform/gpu/mesh_file.h"

#include "mesh_bytes.h"
#include "rom_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

mesh_file parse(const mesh_bytes& bytes)
{
    // A fresh mesh for each parse, so results cannot carry over from an earlier case.
    mesh_file mesh;
    mesh_file_parse(mesh, {bytes.data(), bytes.size()});
    return mesh;
}

std::vector<bool> validity(const mesh_file& mesh)
{
    std::vector<bool> out;
    for (const mesh_file_sub_mesh& s : mesh.sub_meshes)
    {
        // One entry per record that was kept, in file order. The length of the list therefore
        // checks the record count as well as each verdict.
        out.push_back(mesh_file_sub_mesh_valid(mesh, s));
    }
    return out;
}

// What the parse keeps never outgrows the file: vertex and index bytes at most the file's, and the
// record lists no larger than the records the file has room for (rings start at 32 slots).
void expect_bounded(const mesh_file& mesh, std::size_t file_size)
{
    std::size_t vertex_bytes = 0;
    for (const mesh_file_vertex_array& array : mesh.vertex_arrays)
    {
        // 28 bytes is the size of one vertex in the file: 12 for the position, 4 for the colour,
        // 12 for the normal.
        vertex_bytes += std::size_t{array.vertices.size()} * 28;
    }
    EXPECT_LE(vertex_bytes + std::size_t{mesh.indices.size()} * 2, file_size);
    // An array takes at least 6 bytes, its count and tag, and a record at least its 36 fixed
    // bytes. The factor 2 leaves room for storage that grows by doubling. For a 356-byte file the
    // limits are 118 arrays and 32 sub-meshes, so a count of 65535 must not be reserved up front.
    EXPECT_LE(mesh.vertex_arrays.capacity(), std::max<std::size_t>(32, 2 * (file_size / 6)));
    EXPECT_LE(mesh.sub_meshes.capacity(), std::max<std::size_t>(32, 2 * (file_size / 36)));
}

// One broken file and what should survive it: the number of arrays, the number of indices and a
// verdict for each record kept.
struct malformed_case
{
    const char* name;
    // A function instead of ready bytes, so each file is built only when its case runs.
    std::function<mesh_bytes()> bytes;
    std::uint32_t arrays;
    std::uint32_t indices;
    std::vector<bool> valid_sub_meshes;
};

mesh_bytes cut(mesh_bytes bytes, std::size_t size)
{
    // The minimum keeps resize from lengthening the data with zeros when size exceeds it.
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// Bytes of the header and the arrays of two_part_mesh.
std::size_t two_part_arrays_end()
{
    // The 6 bytes are the vertex count and format tag before each array. The sum is 8 + 118 + 90 =
    // 216, which is where the index count begins.
    return 8 + (6 + 4 * 28) + (6 + 3 * 28);
}

const std::vector<malformed_case>& malformed_cases()
{
    // Arrays and the index block are kept whole or not at all. The cut vertex array has 30 of its
    // 84 bytes and is dropped, leaving 1 array; the cut index block has 5 of 12 bytes and gives 0
    // indices, not 2.
    static const std::vector<malformed_case> cases = {
        {"empty file", [] { return mesh_bytes{}; }, 0, 0, {}},
        {"cut header", [] { return cut(make_mesh(two_part_mesh()), 7); }, 0, 0, {}},
        {"65535 arrays, one there",
         []
         {
             mesh_bytes out;
             // The count promises 65535 arrays, but the bytes end after the first. That one is
             // kept and the missing ones are not made up.
             put_header(out, 65535);
             put_vertex_array(out, numbered_vertices(2));
             return out;
         },
         1,
         0,
         {}},
        {"vertex array cut inside its vertices",
         [] { return cut(make_mesh(two_part_mesh()), 8 + 6 + 4 * 28 + 6 + 30); },
         1,
         0,
         {}},
        {"index count 0xFFFFFFFF",
         []
         {
             mesh_bytes out;
             put_header(out, 1);
             put_vertex_array(out, numbered_vertices(3));
             // Only one index follows this count. The reader must compare the count with the bytes
             // left before it allocates, and then keep no indices.
             put(out, std::uint32_t{0xFFFFFFFF});
             put(out, std::uint16_t{0});
             return out;
         },
         1,
         0,
         {}},
        {"index block cut",
         [] { return cut(make_mesh(two_part_mesh()), two_part_arrays_end() + 4 + 5); },
         2,
         0,
         {}},
        {"sub-mesh range past the index block",
         []
         {
             mesh_fields m = two_part_mesh();
             // 4 + 3 = 7 leaves the 6 indices. The record is still read; only its validity is
             // false.
             m.sub_meshes[1].first_index = 4;
             return make_mesh(m);
         },
         2,
         6,
         {true, false}},
        {"sub-mesh range overflowing 32 bits",
         []
         {
             mesh_fields m = two_part_mesh();
             // In 32 bits 0xFFFFFFFE + 4 wraps round to 2, which would look like a range inside
             // the 6 indices. The check must not be fooled by the wrapped sum.
             m.sub_meshes[1].first_index = 0xFFFFFFFE;
             m.sub_meshes[1].index_count = 4;
             return make_mesh(m);
         },
         2,
         6,
         {true, false}},
        {"vertex array index not below the array count",
         []
         {
             mesh_fields m = two_part_mesh();
             // There are two arrays, so 1 is the highest usable number and 2 is the first one
             // outside.
             m.sub_meshes[0].vertex_array = 2;
             return make_mesh(m);
         },
         2,
         6,
         {false, true}},
        {"index not below the array's vertex count",
         []
         {
             mesh_fields m = two_part_mesh();
             // The range itself is fine, but its indices 0, 1 and 3 now point into an array of 3
             // vertices, where 2 is the last.
             m.sub_meshes[0].vertex_array = 1;
             return make_mesh(m);
         },
         2,
         6,
         {false, true}},
        {"9000-byte string is stepped over",
         []
         {
             mesh_fields m = two_part_mesh();
             // The second record starts after this string. It can only come out valid if all 9000
             // bytes are skipped.
             m.sub_meshes[0].material = std::string(9000, 'x');
             return make_mesh(m);
         },
         2,
         6,
         {true, true}},
        {"65535 sub-meshes, one there",
         []
         {
             mesh_bytes out = make_mesh(two_part_mesh());
             // Removes both 61-byte records: 36 fixed bytes, 7 for "metal", 6 for "part" and the
             // closing 12. The file shrinks from 356 to 234 bytes and ends with the sub-mesh
             // count.
             out.resize(out.size() - 2 * (36 + 7 + 6 + 12));
             // The sub-mesh count sits just before the records that are now gone.
             out[out.size() - 2] = 0xFF;
             out[out.size() - 1] = 0xFF;
             put_sub_mesh(out, two_part_mesh().sub_meshes[0]);
             return out;
         },
         2,
         6,
         {true}},
        {"record cut inside its strings ends the list",
         [] { return cut(make_mesh(two_part_mesh()), make_mesh(two_part_mesh()).size() - 61 - 22); },
         2,
         6,
         {true}},
        {"record without its last 12 bytes is kept",
         [] { return cut(make_mesh(two_part_mesh()), make_mesh(two_part_mesh()).size() - 12); },
         2,
         6,
         {true, true}},
    };
    // The last two cases show that a record counts once its 36 fixed bytes are there. Cutting to
    // 273 bytes leaves 39 bytes of the first record, which is kept and ends the list. Losing just
    // the closing 12 bytes of the second record costs nothing.
    return cases;
}

} // namespace

TEST(MeshFile, ReadsArraysIndicesAndSubMeshes)
{
    const mesh_file mesh = parse(make_mesh(two_part_mesh()));
    ASSERT_EQ(mesh.vertex_arrays.size(), 2u);
    EXPECT_EQ(mesh.vertex_arrays.at(0).format_tag, mesh_file_vertex_format_tag);
    ASSERT_EQ(mesh.vertex_arrays.at(1).vertices.size(), 3u);
    // Vertex 2 of numbered_vertices is (2, 4, 6) with colour 2, so a slip of even one field in the
    // reader would show here.
    const vx_vf_pos_clr_normal& v = mesh.vertex_arrays.at(1).vertices.at(2);
    EXPECT_EQ(v.position, vx_vec3(2, 4, 6));
    EXPECT_EQ(v.colour, 2u);
    EXPECT_EQ(v.normal, vx_vec3(0, 1, 0));
    ASSERT_EQ(mesh.indices.size(), 6u);
    EXPECT_EQ(mesh.indices.at(2), 3);
    ASSERT_EQ(mesh.sub_meshes.size(), 2u);
    const mesh_file_sub_mesh& b = mesh.sub_meshes.at(1);
    EXPECT_EQ(b.first_index, 3u);
    EXPECT_EQ(b.index_count, 3u);
    EXPECT_EQ(b.vertex_array, 1);
    EXPECT_EQ(b.layer, 2);
    EXPECT_EQ(b.bounds_min, vx_vec3(-1, -2, -3));
    EXPECT_EQ(b.bounds_max, vx_vec3(1, 7, 3));
    EXPECT_EQ(validity(mesh), (std::vector<bool>{true, true}));
}

TEST(MeshFile, MalformedFilesReadOnlyWhatTheyHold)
{
    for (const malformed_case& c : malformed_cases())
    {
        // Adds the case name to each failure message, since all cases share the same checks.
        SCOPED_TRACE(c.name);
        const mesh_bytes bytes = c.bytes();
        const mesh_file mesh = parse(bytes);
        EXPECT_EQ(mesh.vertex_arrays.size(), c.arrays);
        EXPECT_EQ(mesh.indices.size(), c.indices);
        EXPECT_EQ(validity(mesh), c.valid_sub_meshes);
        expect_bounded(mesh, bytes.size());
    }
}

TEST(MeshFile, LongStringDoesNotThrowTheNextRecordOff)
{
    mesh_fields m = two_part_mesh();
    m.sub_meshes[0].name = std::string(9000, 'n');
    const mesh_file mesh = parse(make_mesh(m));
    ASSERT_EQ(mesh.sub_meshes.size(), 2u);
    // The fields of the second record are checked as well as the count, because a reader that lost
    // its place could still find two records with wrong content.
    EXPECT_EQ(mesh.sub_meshes.at(1).first_index, 3u);
    EXPECT_EQ(mesh.sub_meshes.at(1).layer, 2);
    EXPECT_EQ(mesh.sub_meshes.at(1).bounds_max, vx_vec3(1, 7, 3));
}

TEST(MeshFile, ParsingAgainReplacesTheOldContent)
{
    mesh_file mesh;
    const mesh_bytes full = make_mesh(two_part_mesh());
    mesh_file_parse(mesh, {full.data(), full.size()});
    const mesh_bytes empty;
    // Even an empty file must clear the mesh first; otherwise the old arrays would mix with a new
    // result.
    mesh_file_parse(mesh, {empty.data(), empty.size()});
    EXPECT_TRUE(mesh.vertex_arrays.empty());
    EXPECT_TRUE(mesh.indices.empty());
    EXPECT_TRUE(mesh.sub_meshes.empty());
}

using MeshFileRead = rom_folder;

TEST_F(MeshFileRead, ReadsBelowRomAndReportsAMissingFile)
{
    put_rom("meshes/two.mesh", make_mesh(two_part_mesh()));
    vx_fair_mutex lock;
    mesh_file mesh;
    // False means the file was read.
    EXPECT_FALSE(mesh_file_read(mesh, lock, vx_string("meshes/two.mesh")));
    EXPECT_EQ(mesh.sub_meshes.size(), 2u);
    EXPECT_TRUE(mesh_file_read(mesh, lock, vx_string("meshes/none.mesh")));
    // A missing file leaves the mesh as it was. The two sub-meshes are those of the earlier read,
    // so callers must check the result and not the content.
    EXPECT_EQ(mesh.sub_meshes.size(), 2u);
}

namespace
{

std::vector<std::uint8_t> encode(const mesh_file& mesh)
{
    std::vector<std::uint8_t> out;
    // False means success, so a refused mesh fails the test here and not later in a comparison.
    EXPECT_FALSE(mesh_file_encode(mesh, out));
    return out;
}

// One triangle in a 1 m box, on layer 2.
mesh_file sound_triangle()
{
    // The base mesh for the encoder and fault tests. It has no fault, so whatever a test changes
    // in it is the sole cause of the result.
    mesh_file mesh;
    mesh_file_vertex_array& array = mesh.vertex_arrays.emplace_back();
    array.format_tag = mesh_file_vertex_format_tag;
    array.vertices.set_count(3);
    array.vertices.at(0) = {{0, 0, 0}, 0xFF0000FFu, {0, 1, 0}};
    array.vertices.at(1) = {{0, 0, 1}, 0xFF00FF00u, {0, 1, 0}};
    array.vertices.at(2) = {{1, 0, 0}, 0xFFFF0000u, {0, 1, 0}};
    mesh.indices.set_count(3);
    for (std::uint16_t i = 0; i < 3; ++i)
    {
        mesh.indices.at(i) = i;
    }
    mesh_file_sub_mesh& sub_mesh = mesh.sub_meshes.emplace_back();
    sub_mesh.index_count = 3;
    sub_mesh.layer = 2;
    // The box has no height: its top is at y = 0, where all three vertices lie. Moving a vertex up
    // by any amount takes it out.
    sub_mesh.bounds_max = {1, 0, 1};
    return mesh;
}

} // namespace

// What the encoder writes parses back to the same arrays and records, and encoding that again
// gives the same bytes.
TEST(MeshFileEncode, WritesWhatTheReaderReadsBack)
{
    mesh_file original = parse(make_mesh(two_part_mesh()));
    const std::vector<std::uint8_t> bytes = encode(original);
    const mesh_file again = parse(bytes);
    ASSERT_EQ(again.vertex_arrays.size(), original.vertex_arrays.size());
    for (std::uint32_t a = 0; a < again.vertex_arrays.size(); ++a)
    {
        const auto& x = original.vertex_arrays.at(a).vertices;
        const auto& y = again.vertex_arrays.at(a).vertices;
        ASSERT_EQ(x.size(), y.size());
        // Compares raw bytes, so the floats must match bit for bit and not merely be equal in
        // value.
        EXPECT_EQ(std::memcmp(x.data(), y.data(), std::size_t{x.size()} * 28), 0) << a;
        EXPECT_EQ(again.vertex_arrays.at(a).format_tag, mesh_file_vertex_format_tag);
    }
    EXPECT_TRUE(std::equal(again.indices.begin(), again.indices.end(), original.indices.begin(),
                           original.indices.end()));
    ASSERT_EQ(again.sub_meshes.size(), 2u);
    for (std::uint32_t s = 0; s < 2; ++s)
    {
        const mesh_file_sub_mesh& x = original.sub_meshes.at(s);
        const mesh_file_sub_mesh& y = again.sub_meshes.at(s);
        EXPECT_EQ(y.first_index, x.first_index);
        EXPECT_EQ(y.index_count, x.index_count);
        EXPECT_EQ(y.vertex_array, x.vertex_array);
        EXPECT_EQ(y.layer, x.layer);
        EXPECT_EQ(y.bounds_min, x.bounds_min);
        EXPECT_EQ(y.bounds_max, x.bounds_max);
    }
    // The comparison is between two runs of the encoder, not with the bytes of make_mesh, so it
    // shows that a second round changes nothing more.
    EXPECT_EQ(encode(again), bytes);
}

TEST(MeshFileEncode, RefusesAnArrayOfMoreVerticesThanItsCountHolds)
{
    mesh_file mesh = sound_triangle();
    // One more than the 16-bit count can hold, which would be written as 0.
    mesh.vertex_arrays.at(0).vertices.set_count(65536);
    // Filled beforehand so the test can see that a refusal empties the output and does not leave
    // old bytes that could be taken for a file.
    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_TRUE(mesh_file_encode(mesh, out));
    EXPECT_TRUE(out.empty());
}

TEST(MeshFileFault, NamesWhatMakesAMeshUnfitToWrite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case spoils one thing in the sound triangle and gives the exact message expected; an
    // empty message means fit to write. Two indices still form a range inside the arrays, so that
    // case gets past the range check and reaches the one for whole triangles.
    const struct
    {
        const char* name;
        // A std::function because some cases capture the NaN or infinity defined above. NaN needs
        // its own message: comparisons with it are false, so a plain test for lying outside the
        // box would let it through.
        std::function<void(mesh_file&)> spoil;
        std::string fault;
    } cases[] = {
        {"sound", [](mesh_file&) {}, ""},
        {"no sub-mesh", [](mesh_file& m) { m.sub_meshes.destroy(); }, "no sub-mesh"},
        {"index past the array", [](mesh_file& m) { m.indices.at(2) = 3; },
         "sub-mesh 0: its ranges leave the arrays"},
        {"range past the indices", [](mesh_file& m) { m.sub_meshes.at(0).first_index = 1; },
         "sub-mesh 0: its ranges leave the arrays"},
        {"two indices", [](mesh_file& m) { m.sub_meshes.at(0).index_count = 2; },
         "sub-mesh 0: its index count is not whole triangles"},
        {"NaN bound", [=](mesh_file& m) { m.sub_meshes.at(0).bounds_max.y = nan; },
         "sub-mesh 0: its bounds are not finite"},
        {"NaN position", [=](mesh_file& m) { m.vertex_arrays.at(0).vertices.at(1).position.x = nan; },
         "sub-mesh 0: a vertex is not finite"},
        {"infinite normal", [=](mesh_file& m) { m.vertex_arrays.at(0).vertices.at(2).normal.z = inf; },
         "sub-mesh 0: a vertex is not finite"},
        {"vertex above the box", [](mesh_file& m) { m.vertex_arrays.at(0).vertices.at(0).position.y = 0.5f; },
         "sub-mesh 0: a vertex lies outside its bounds"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the damage of one does not reach the next.
        mesh_file mesh = sound_triangle();
        c.spoil(mesh);
        EXPECT_EQ(mesh_file_fault(mesh), c.fault);
    }
}
