#pragma once
// kraken_model: the kraken's animated model, stored in the program as a 4-byte little-endian
// length followed by zlib data (written at build time by the anim tool). It is inflated into a
// buffer of that length and built through the checked ".anim" reader; a stated length above
// kraken_model_size_limit, a failed inflate or a refused image leaves the mesh without a model.

#include <cstdint>
#include <span>
#include <string>

class c_resource_manager_deferred;
class c_skinned_mesh_instance;

inline constexpr std::uint32_t kraken_model_size_limit = 16u * 1024u * 1024u;

// The stored image of the program.
[[nodiscard]] std::span<const std::uint8_t> kraken_model_image();

// Builds the mesh from a stored image (length and zlib data). False with a one-line reason when
// the image is refused; the mesh then keeps no model.
bool kraken_model_build(std::span<const std::uint8_t> image, c_skinned_mesh_instance& mesh,
                        c_resource_manager_deferred* resources, std::string& reason);
