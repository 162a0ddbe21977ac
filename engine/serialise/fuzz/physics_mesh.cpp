// Fuzz target: the physics mesh file. Any input must decode without crashing or reading past its
// bytes; an accepted mesh has every index below its piece's vertex count, and pieces past the end of
// the input are empty.

#include "cmake/fuzz_require.h"
#include "engine/serialise/formats/physics_mesh_file.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx_array<physics_mesh_piece> pieces;
    if (physics_mesh_parse(pieces, std::span<const std::uint8_t>(data, size)))
    {
        fuzz_require(pieces.empty());
        return 0;
    }
    for (const physics_mesh_piece& piece : pieces)
    {
        for (const std::uint32_t index : piece.indices)
        {
            fuzz_require(index < piece.vertices.size());
        }
    }
    // Every count takes two bytes of input; once the input runs out every later count is 0, and no
    // piece is made that would start past the end.
    fuzz_require(pieces.size() <= 65535);
    fuzz_require(pieces.size() <= (size > 8 ? (size - 8 + 1) / 2 : 0));
    for (std::uint32_t p = 0; p < pieces.size(); ++p)
    {
        if (8 + 4 * std::size_t{p} > size)
        {
            fuzz_require(pieces.at(p).vertices.empty() && pieces.at(p).indices.empty());
        }
    }
    return 0;
}
