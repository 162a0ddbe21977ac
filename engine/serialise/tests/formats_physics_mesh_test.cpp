/*
 * Builds physics mesh files by hand and checks how they are parsed, read from disk and encoded. A
 * file holds six skipped bytes and a 16-bit piece count, then for each piece a 16-bit vertex
 * count, the vertices, a 16-bit index count and 32-bit indices. The parse, read and encode
 * functions return true on failure, so success is asserted with ASSERT_FALSE or EXPECT_FALSE. A
 * file cut short is not a failure, since missing data reads as zero, but an index without a vertex
 * is.
 */
#include "engine/serialise/formats/physics_mesh_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// Appends the object's own bytes, in host byte order and with no padding between calls. T must
// therefore be a plain value whose memory layout is the file layout.
template <typename T>
void put(bytes& out, T value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

struct piece_fields
{
    std::vector<vx_vec3> vertices;
    std::vector<std::uint32_t> indices;
};

// Counts are narrowed to 16 bits without a check, so a list may have at most 65535 entries here.
// The leading bytes are non-zero, which would show up if the parser used them as data.
bytes make_file(const std::vector<piece_fields>& pieces)
{
    bytes out(6, 0xEE);
    put(out, static_cast<std::uint16_t>(pieces.size()));
    for (const piece_fields& piece : pieces)
    {
        put(out, static_cast<std::uint16_t>(piece.vertices.size()));
        for (const vx_vec3& v : piece.vertices)
        {
            put(out, v);
        }
        put(out, static_cast<std::uint16_t>(piece.indices.size()));
        for (std::uint32_t i : piece.indices)
        {
            put(out, i);
        }
    }
    return out;
}

bool parse(vx_array<physics_mesh_piece>& pieces, const bytes& file)
{
    return physics_mesh_parse(pieces, {file.data(), file.size()});
}

// Takes 2 + 36 + 2 + 12 = 52 bytes in a file. The cut positions below build on this size.
const piece_fields triangle{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2}};

} // namespace

TEST(FormatsPhysicsMesh, ReadsEveryPiece)
{
    vx_array<physics_mesh_piece> pieces;
    // An empty piece and one whose index count is not a multiple of three are both accepted; the
    // indices only have to name existing vertices.
    ASSERT_FALSE(parse(pieces, make_file({triangle, {}, {{{0, 0, 1}}, {0, 0}}})));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces.at(0).vertices.at(2), vx_vec3(7, 8, 9));
    EXPECT_EQ(pieces.at(0).indices.at(1), 1u);
    EXPECT_TRUE(pieces.at(1).vertices.empty());
    EXPECT_EQ(pieces.at(2).indices.size(), 2u);
}

TEST(FormatsPhysicsMesh, CutFilesReadZerosAndNoStaleCounts)
{
    const bytes whole = make_file({triangle, triangle});
    struct case_t
    {
        const char* name;
        std::size_t keep;
        std::uint32_t pieces;
        std::uint32_t first_vertices;
        std::uint32_t second_vertices;
    };
    // With two triangles the file has 8 + 52 + 52 = 112 bytes and the second piece starts at byte
    // 60. Cutting 20 bytes leaves 92, which is past that piece's vertex count at 60 and inside its
    // third vertex, so it still reports three vertices.
    const case_t cases[] = {
        {"empty", 0, 0, 0, 0},
        {"inside the skipped bytes", 5, 0, 0, 0},
        {"inside the piece count", 7, 0, 0, 0},
        // Pieces that would start past the end are not made.
        {"after the piece count", 8, 0, 0, 0},
        // The missing vertex count reads 0, not the piece count before it.
        {"inside the first vertex count", 9, 1, 0, 0},
        {"inside the first vertices", 8 + 2 + 12 + 5, 2, 3, 0},
        {"inside the second piece", whole.size() - 20, 2, 3, 3},
    };
    for (const case_t& c : cases)
    {
        vx_array<physics_mesh_piece> pieces;
        const bytes file(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep));
        const bool failed = parse(pieces, file);
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(failed);
        ASSERT_EQ(pieces.size(), c.pieces);
        if (c.pieces == 0)
        {
            // Without a piece, at(0) below would have nothing to look at.
            continue;
        }
        EXPECT_EQ(pieces.at(0).vertices.size(), c.first_vertices);
        if (c.pieces > 1)
        {
            EXPECT_EQ(pieces.at(1).vertices.size(), c.second_vertices);
        }
    }

    // Cut inside the vertices: those read are kept, the rest are zero; no index follows.
    vx_array<physics_mesh_piece> pieces;
    // The cut leaves five bytes of the second vertex, enough for its x of 4. The vertex still
    // reads as all zeros, so a vertex is taken whole or not at all.
    ASSERT_FALSE(parse(pieces, bytes(whole.begin(), whole.begin() + 8 + 2 + 12 + 5)));
    EXPECT_EQ(pieces.at(0).vertices.at(0), vx_vec3(1, 2, 3));
    EXPECT_EQ(pieces.at(0).vertices.at(1), vx_vec3());
    EXPECT_EQ(pieces.at(0).vertices.at(2), vx_vec3());
    EXPECT_TRUE(pieces.at(0).indices.empty());
}

TEST(FormatsPhysicsMesh, MissingIndicesReadZeroAndBadIndicesFail)
{
    // Cut after the index count and one index: the other two are 0.
    const bytes whole = make_file({{{{1, 1, 1}, {2, 2, 2}}, {1, 1, 1}}});
    vx_array<physics_mesh_piece> pieces;
    // Dropping 8 bytes removes the last two of the three indices. The zeros put in their place are
    // valid because vertex 0 exists.
    ASSERT_FALSE(parse(pieces, bytes(whole.begin(), whole.end() - 8)));
    ASSERT_EQ(pieces.at(0).indices.size(), 3u);
    EXPECT_EQ(pieces.at(0).indices.at(0), 1u);
    EXPECT_EQ(pieces.at(0).indices.at(1), 0u);
    EXPECT_EQ(pieces.at(0).indices.at(2), 0u);

    // Index 1 is one past a single vertex, index 0 has no vertex at all, and 0xFFFFFFFF is the
    // largest index that can be stored.
    for (const piece_fields& bad :
         {piece_fields{{{0, 0, 0}}, {1}}, piece_fields{{}, {0}}, piece_fields{{{0, 0, 0}}, {0xFFFFFFFFu}}})
    {
        EXPECT_TRUE(parse(pieces, make_file({triangle, bad})));
        // One bad piece discards the whole result, including the good triangle before it.
        EXPECT_TRUE(pieces.empty());
    }
}

TEST(FormatsPhysicsMesh, ReadsFromTheRomRootIntoAnyPieceType)
{
    struct mesh_part
    {
        vx_array<vx_vec3> vertices;
        vx_array<std::uint32_t> indices;
        // Not part of the file. It must keep its 7, which shows that the reader fills only the two
        // arrays of a caller's own piece type.
        int extra = 7;
    };
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("mv_physics_mesh_" + std::to_string(getpid()));
    std::filesystem::create_directories(work / "rom/meshes");
    {
        const bytes file = make_file({triangle});
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read.
        std::ofstream(work / "rom/meshes/rock.phys", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    char old_cwd[4096] = {};
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    // The reader finds "meshes/rock.phys" below "rom" in the current directory, so the test has to
    // move there first.
    ASSERT_EQ(chdir(work.c_str()), 0);
    vx_fair_mutex lock;
    vx_array<mesh_part> parts;
    const bool failed = physics_mesh_file_read(parts, lock, vx_string("meshes/rock.phys"));
    vx_array<physics_mesh_piece> pieces;
    const bool missing = physics_mesh_file_read(pieces, lock, vx_string("meshes/none.phys"));
    // The working directory is shared by the whole process. Results are kept in variables and
    // checked only after it is restored and the files are removed, so a failed expectation cannot
    // skip the clean-up.
    ASSERT_EQ(chdir(old_cwd), 0);
    std::filesystem::remove_all(work);

    EXPECT_FALSE(failed);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts.at(0).vertices.at(1), vx_vec3(4, 5, 6));
    EXPECT_EQ(parts.at(0).extra, 7);
    EXPECT_TRUE(missing);
}

namespace
{

physics_mesh_piece piece_of(const piece_fields& fields)
{
    physics_mesh_piece piece;
    // std::copy does not grow its target, so both arrays must have their full size first.
    piece.vertices.set_count(static_cast<std::uint32_t>(fields.vertices.size()));
    piece.indices.set_count(static_cast<std::uint32_t>(fields.indices.size()));
    std::copy(fields.vertices.begin(), fields.vertices.end(), piece.vertices.begin());
    std::copy(fields.indices.begin(), fields.indices.end(), piece.indices.begin());
    return piece;
}

} // namespace

TEST(FormatsPhysicsMesh, EncodedFilesReadBackAsWritten)
{
    const piece_fields second{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 2, 1, 3}};
    vx_array<physics_mesh_piece> pieces(3);
    pieces.at(0) = piece_of(triangle);
    pieces.at(1) = piece_of({});
    pieces.at(2) = piece_of(second);
    vx_array<std::uint8_t> file;
    ASSERT_FALSE(physics_mesh_encode({pieces.data(), pieces.size()}, file));
    // The hand-made layout, leading bytes aside.
    bytes expected = make_file({triangle, {}, second});
    // make_file puts 0xEE in these six bytes while the encoder writes zeros; from byte 6 on the
    // two must agree.
    std::fill(expected.begin(), expected.begin() + 6, 0);
    EXPECT_EQ(bytes(file.begin(), file.end()), expected);

    vx_array<physics_mesh_piece> read;
    ASSERT_FALSE(physics_mesh_parse(read, {file.data(), file.size()}));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read.at(2).vertices.size(), 4u);
    EXPECT_EQ(read.at(2).indices.at(5), 3u);
}

TEST(FormatsPhysicsMesh, EncodingRefusesWhatAFileCannotHold)
{
    vx_array<std::uint8_t> file;
    vx_array<physics_mesh_piece> pieces(1);
    pieces.at(0) = piece_of({{{0, 0, 0}}, {1}});
    EXPECT_TRUE(physics_mesh_encode({pieces.data(), pieces.size()}, file));
    // A refused encode leaves no partial file behind.
    EXPECT_EQ(file.size(), 0u);
    // A fresh piece drops the bad index, so the next refusal can only come from the vertex count.
    pieces.at(0) = physics_mesh_piece();
    // One more than a 16-bit count can hold: 65536 would be stored as 0. The 65535 below is the
    // largest count that fits.
    pieces.at(0).vertices.set_count(65536);
    EXPECT_TRUE(physics_mesh_encode({pieces.data(), pieces.size()}, file));
    pieces.at(0).vertices.set_count(65535);
    EXPECT_FALSE(physics_mesh_encode({pieces.data(), pieces.size()}, file));
}
