#pragma once
// weather_noise_image: the pixels of one weather noise image kept in memory (RGBA8 rows of width
// pixels, one block per frame), and the bilinear lookup the weather samples them with.
//
// The two images are read from ".txtr" files and checked together before any texel is read:
// both square RGBA8 of the same width 2..4096, every frame holding width² × 4 bytes. A refused
// pair leaves both empty (width 0), which samples as calm.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/texture_file.h"

#include <cstdint>
#include <string>

struct weather_noise_image
{
    static constexpr std::uint32_t min_width = 2;
    static constexpr std::uint32_t max_width = 4096;

    std::uint32_t width = 0;
    vx_ring_array<vx_byte_block> frames;
    std::uint32_t current_frame = 0;

    // The frame in use (current index mod count); null without frames.
    [[nodiscard]] const std::uint8_t* pixels() const;
    void clear();
};

// R, G and B of one lookup, each 0..1.
struct weather_texel
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// Keeps the two decoded images as the weather's pair when they pass the checks; otherwise
// empties both and gives the reason (empty when accepted).
[[nodiscard]] std::string weather_noise_images_accept(vx_texture_image& first, vx_texture_image& second,
                                                      weather_noise_image& out_first,
                                                      weather_noise_image& out_second);

// Reads and checks the pair. On failure both are empty and `error` names the file and reason.
[[nodiscard]] bool weather_noise_images_load(vx_fair_mutex& file_lock, std::uint8_t location,
                                             const vx_string& first_path, const vx_string& second_path,
                                             weather_noise_image& out_first, weather_noise_image& out_second,
                                             std::string& error);

// Bilinear lookup of texels (i0, j0), (i0, j1), (i1, j0), (i1, j1) (column i, row j, already
// wrapped into the image): along j at i0 and at i1 by `fraction_t`, then along i by
// `fraction_s`. An empty image gives zero.
void weather_image_sample(weather_texel& out, const weather_noise_image& image, std::uint32_t i0,
                          std::uint32_t j0, std::uint32_t i1, std::uint32_t j1, float fraction_s,
                          float fraction_t);
