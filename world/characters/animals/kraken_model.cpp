/*
 * Turns the zlib image linked into the program into an animated mesh, or gives one line on why it
 * could not. A caller passes the span from kraken_model_image to kraken_model_build, which checks
 * the stated length before it inflates anything. Each refusal leaves the mesh empty.
 */
#include "world/characters/animals/kraken_model.h"

#include "engine/core/vx_array.h"
#include "engine/core/zlib_codec.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

// Written at build time by the anim tool ("kraken" mode).
extern const std::uint8_t kraken_model_stored_bytes[];
extern const std::uint32_t kraken_model_stored_size;

std::span<const std::uint8_t> kraken_model_image()
{
    return {kraken_model_stored_bytes, kraken_model_stored_size};
}

bool kraken_model_build(std::span<const std::uint8_t> image, c_skinned_mesh_instance& mesh,
                        c_resource_manager_deferred* resources, std::string& reason)
{
    // Emptied first, so that an early return cannot leave the previous model in place.
    mesh.destroy();
    if (image.size() < 4)
    {
        reason = "the stored kraken model has no length";
        return false;
    }
    // Each byte is widened before its shift, since a plain byte becomes a signed int and << 24
    // could reach the sign bit. Bytes 0, 16, 0, 0 give 4096.
    const std::uint32_t length =
        static_cast<std::uint32_t>(image[0]) | static_cast<std::uint32_t>(image[1]) << 8 |
        static_cast<std::uint32_t>(image[2]) << 16 | static_cast<std::uint32_t>(image[3]) << 24;
    if (length > kraken_model_size_limit)
    {
        reason = "the stored kraken model states " + std::to_string(length) + " bytes, above the limit";
        return false;
    }
    vx_array<std::uint8_t> bytes;
    if (!zlib_inflate_exact(image.subspan(4), length, bytes))
    {
        reason = "the stored kraken model does not inflate";
        return false;
    }
    if (!mesh.build(resources, {bytes.data(), bytes.size()}, reason))
    {
        reason = "the stored kraken model is refused: " + reason;
        mesh.destroy();
        return false;
    }
    return true;
}
