#pragma once
// Physics mesh files: the pieces of a collision mesh, each a list of vertices and a list of indices
// into them. Little-endian:
//
//   4 bytes   not read
//   2 bytes   not read
//   u16       piece count
//   per piece: u16 vertex count, that many x, y, z floats (12 bytes each),
//              u16 index count, that many u32 indices
//
// A file cut short reads as far as it goes: a value cut by the end of the file ends the reading (its
// partial bytes are not taken for a later count), a count whose bytes are missing is 0, missing
// vertices are (0, 0, 0) and missing indices 0. Pieces that would start past the end of the file
// are not made (at most one piece per two bytes after the piece count). An index that is not below its
// piece's vertex count fails the read, so no consumer ever gets an index outside its vertices.

#include "engine/core/data_file.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <utility>

struct physics_mesh_piece
{
    vx_array<vx_vec3> vertices;
    vx_array<std::uint32_t> indices;
};

// Decodes a whole file into the pieces (replacing them). True on failure (an index out of range:
// logged, and the pieces are emptied).
[[nodiscard]] bool physics_mesh_parse(vx_array<physics_mesh_piece>& pieces,
                                      std::span<const std::uint8_t> bytes);

// Reads the file below "rom/" under the file lock and decodes it. True on failure: the file cannot
// be read (the pieces are then unchanged) or it holds a bad index.
[[nodiscard]] bool physics_mesh_file_read(vx_array<physics_mesh_piece>& pieces, vx_fair_mutex& file_lock,
                                          vx_string path);

// Encodes the pieces as a physics mesh file (the six leading bytes 0) into `out`, replacing it.
// True on failure, `out` then empty: more than 65535 pieces, vertices or indices in a piece, an
// index not below its piece's vertex count, or a file over 4 GiB.
[[nodiscard]] bool physics_mesh_encode(std::span<const physics_mesh_piece> pieces,
                                       vx_array<std::uint8_t>& out);

// Any piece type with the same two arrays (the physics scene's own mesh part, for one).
template <typename P>
concept vx_physics_mesh_piece_like = requires(P piece)
{
    {
        piece.vertices
        } -> std::same_as<vx_array<vx_vec3>&>;
    {
        piece.indices
        } -> std::same_as<vx_array<std::uint32_t>&>;
};

// The same, moving the arrays into the caller's piece type.
template <vx_physics_mesh_piece_like P>
requires(!std::same_as<P, physics_mesh_piece>)
    [[nodiscard]] bool physics_mesh_file_read(vx_array<P>& pieces, vx_fair_mutex& file_lock, vx_string path)
{
    vx_array<std::uint8_t> bytes;
    if (read_data_file(file_lock, data_location_rom, std::move(path), bytes))
    {
        return true;
    }
    vx_array<physics_mesh_piece> read;
    const bool failed = physics_mesh_parse(read, {bytes.data(), bytes.size()});
    pieces.set_count(0);
    pieces.set_count(read.size());
    for (std::uint32_t i = 0; i < read.size(); ++i)
    {
        pieces.at(i).vertices = std::move(read.at(i).vertices);
        pieces.at(i).indices = std::move(read.at(i).indices);
    }
    return failed;
}
