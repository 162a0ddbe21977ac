// mv_noise_generator: writes the noise images of our own into a folder, the foam particle's
// falloff into a second one when it is given, and the volcano's cone into a third.
//
//     mv_noise_generator rom/graphics/noise [rom/graphics/effects/foam [rom/graphics/volcano]]
//
// "weather_1.txtr" holds warmth (R), rain (G) and fog (B), "weather_2.txtr" wind direction (R)
// and wind strength (G); "fractal_noise_0.txtr" and "fractal_noise_1.txtr" three independent
// noises each (the renderer's materials read R); all 256 x 256 RGBA8, one frame, alpha 255.
// "white_noise.txtr" is uniform noise: every byte of R, G and B on its own, each value 0 to 255 equally
// likely. "blue_noise.txtr" is 64 x 64: every value 0 to 255 sixteen times, ranked so that each threshold
// of it scatters its pixels evenly (void-and-cluster: seeded points, then each next pixel where the
// pattern's energy, a bell around every set pixel on the torus, is lowest), the same in R, G and B.
// "foam_particle.txtr" is 64 x 64: a smooth radial falloff from 1 at the centre to 0 at the edge
// circle, in every channel. "volcano_cone.txtr" is 128 x 128: the slopes' height (R, G and B), 0 at
// the edge circle rising to 255 at the crater's rim a tenth of the side from the centre, and down
// to 153 in the crater's middle; alpha 255. Each channel is fractal
// gradient noise on lattices whose period divides the image, so the image tiles; the gradients
// come from an integer hash of the corner and a fixed seed, and only additions, multiplications
// and divisions of floats are used, so every machine writes the same bytes.

#include "engine/platform/gpu/texture_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t image_width = 256;
constexpr int octaves = 5;

// Sixteen unit gradients around the circle.
constexpr std::array<std::array<float, 2>, 16> gradients{{
    {1.0f, 0.0f},
    {0.9238795f, 0.3826834f},
    {0.7071068f, 0.7071068f},
    {0.3826834f, 0.9238795f},
    {0.0f, 1.0f},
    {-0.3826834f, 0.9238795f},
    {-0.7071068f, 0.7071068f},
    {-0.9238795f, 0.3826834f},
    {-1.0f, 0.0f},
    {-0.9238795f, -0.3826834f},
    {-0.7071068f, -0.7071068f},
    {-0.3826834f, -0.9238795f},
    {0.0f, -1.0f},
    {0.3826834f, -0.9238795f},
    {0.7071068f, -0.7071068f},
    {0.9238795f, -0.3826834f},
}};

std::uint32_t hash_corner(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = seed ^ 0x9e3779b9u;
    h ^= x * 0x85ebca6bu;
    h = (h << 13) | (h >> 19);
    h ^= y * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float fade(float u)
{
    return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f);
}

// Gradient noise at pixel (px, py) on a lattice of `cells` cells across the image, corners
// wrapping at the image's edge; about -0.7 to 0.7.
float periodic_noise(std::uint32_t px, std::uint32_t py, std::uint32_t cells, std::uint32_t seed)
{
    const std::uint32_t cell = image_width / cells;
    const std::uint32_t cx = px / cell;
    const std::uint32_t cy = py / cell;
    const float fx = (static_cast<float>(px % cell) + 0.5f) / static_cast<float>(cell);
    const float fy = (static_cast<float>(py % cell) + 0.5f) / static_cast<float>(cell);
    const auto corner = [&](std::uint32_t dx, std::uint32_t dy)
    {
        const std::array<float, 2>& g =
            gradients[hash_corner((cx + dx) % cells, (cy + dy) % cells, seed) & 15u];
        return g[0] * (fx - static_cast<float>(dx)) + g[1] * (fy - static_cast<float>(dy));
    };
    const float u = fade(fx);
    const float v = fade(fy);
    const float bottom = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * u;
    const float top = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * u;
    return bottom + (top - bottom) * v;
}

// Octaves of periodic noise, each twice as fine and half as strong; about -1 to 1.
float fractal_noise(std::uint32_t px, std::uint32_t py, std::uint32_t seed)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    std::uint32_t cells = 4;
    for (int octave = 0; octave < octaves; ++octave)
    {
        sum += periodic_noise(px, py, cells, seed + static_cast<std::uint32_t>(octave) * 101u) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        cells *= 2;
    }
    return sum / total * 1.6f;
}

// A channel: centre + spread × noise, clamped, as a byte.
struct channel
{
    std::uint32_t seed;
    float centre;
    float spread;
};

std::uint8_t channel_byte(const channel& c, std::uint32_t px, std::uint32_t py)
{
    const float value = std::clamp(c.centre + c.spread * fractal_noise(px, py, c.seed), 0.0f, 1.0f);
    return static_cast<std::uint8_t>(value * 255.0f + 0.5f);
}

bool write_bytes(const std::string& path, vx_texture_image& image);

// One RGBA8 frame of up to three noise channels; missing channels read 0, alpha 255.
bool write_image(const std::string& path, const std::vector<channel>& channels)
{
    vx_texture_image image;
    image.format = texture_format_rgba8;
    image.width = image_width;
    image.height = image_width;
    vx_byte_block& frame =
        image.blocks.emplace_back(vx_make_owned<vx_array<std::uint8_t>>(image_width * image_width * 4));
    for (std::uint32_t y = 0; y < image_width; ++y)
    {
        for (std::uint32_t x = 0; x < image_width; ++x)
        {
            std::uint8_t* pixel = frame->data() + (y * image_width + x) * 4;
            for (std::size_t c = 0; c < 3; ++c)
                pixel[c] = c < channels.size() ? channel_byte(channels[c], x, y) : 0;
            pixel[3] = 255;
        }
    }
    return write_bytes(path, image);
}

bool write_bytes(const std::string& path, vx_texture_image& image)
{
    std::vector<std::uint8_t> bytes;
    if (texture_file_write(image, bytes))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Uniform noise: each colour byte the top byte of the pixel's hash under the channel's seed.
bool write_white_noise(const std::string& path)
{
    vx_texture_image image;
    image.format = texture_format_rgba8;
    image.width = image_width;
    image.height = image_width;
    vx_byte_block& frame =
        image.blocks.emplace_back(vx_make_owned<vx_array<std::uint8_t>>(image_width * image_width * 4));
    for (std::uint32_t y = 0; y < image_width; ++y)
    {
        for (std::uint32_t x = 0; x < image_width; ++x)
        {
            std::uint8_t* pixel = frame->data() + (y * image_width + x) * 4;
            for (std::uint32_t c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(hash_corner(x, y, 0x5eed0030u + c) >> 24);
            pixel[3] = 255;
        }
    }
    return write_bytes(path, image);
}

// (1 - r^2)^2 inside the circle touching the edges, 0 outside.
bool write_falloff(const std::string& path)
{
    constexpr std::uint32_t side = 64;
    vx_texture_image image;
    image.format = texture_format_rgba8;
    image.width = side;
    image.height = side;
    vx_byte_block& frame = image.blocks.emplace_back(vx_make_owned<vx_array<std::uint8_t>>(side * side * 4));
    for (std::uint32_t y = 0; y < side; ++y)
    {
        for (std::uint32_t x = 0; x < side; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f) / (side / 2.0f) - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / (side / 2.0f) - 1.0f;
            const float inside = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
            const auto value = static_cast<std::uint8_t>(inside * inside * 255.0f + 0.5f);
            std::uint8_t* pixel = frame->data() + (y * side + x) * 4;
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = value;
        }
    }
    return write_bytes(path, image);
}

// The volcano's cone: a straight slope up to the rim, a round crater inside it.
bool write_cone(const std::string& path)
{
    constexpr std::uint32_t side = 128;
    constexpr float rim = 0.2f;
    vx_texture_image image;
    image.format = texture_format_rgba8;
    image.width = side;
    image.height = side;
    vx_byte_block& frame = image.blocks.emplace_back(vx_make_owned<vx_array<std::uint8_t>>(side * side * 4));
    for (std::uint32_t y = 0; y < side; ++y)
    {
        for (std::uint32_t x = 0; x < side; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f) / (side / 2.0f) - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / (side / 2.0f) - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            float height = 0.0f;
            if (d >= rim)
                height = std::max(0.0f, (1.0f - d) / (1.0f - rim));
            else
            {
                const float inside = d / rim;
                height = 0.6f + 0.4f * inside * inside;
            }
            const auto value = static_cast<std::uint8_t>(height * 255.0f + 0.5f);
            std::uint8_t* pixel = frame->data() + (y * side + x) * 4;
            pixel[0] = pixel[1] = pixel[2] = value;
            pixel[3] = 255;
        }
    }
    return write_bytes(path, image);
}

constexpr int blue_side = 64;
constexpr int blue_reach = 8;

// The energy field of the set pixels, kept up to date as pixels are set and cleared.
struct blue_field
{
    std::vector<float> energy = std::vector<float>(blue_side * blue_side, 0.0f);
    std::vector<std::uint8_t> set = std::vector<std::uint8_t>(blue_side * blue_side, 0);

    void change(int index, float sign)
    {
        const int px = index % blue_side;
        const int py = index / blue_side;
        for (int dy = -blue_reach; dy <= blue_reach; ++dy)
            for (int dx = -blue_reach; dx <= blue_reach; ++dx)
            {
                const float d2 = static_cast<float>(dx * dx + dy * dy);
                const float weight = 1.0f / (1.0f + d2 * d2 / 16.0f);
                const int x = (px + dx + blue_side) % blue_side;
                const int y = (py + dy + blue_side) % blue_side;
                energy[static_cast<std::size_t>(y * blue_side + x)] += sign * weight;
            }
        set[static_cast<std::size_t>(index)] = sign > 0.0f ? 1 : 0;
    }
    // The set pixel of highest energy (want_set) or the clear one of lowest; the first on ties.
    [[nodiscard]] int extreme(bool want_set) const
    {
        int best = -1;
        for (int i = 0; i < blue_side * blue_side; ++i)
        {
            if ((set[static_cast<std::size_t>(i)] != 0) != want_set)
                continue;
            const float e = energy[static_cast<std::size_t>(i)];
            if (best < 0 || (want_set ? e > energy[static_cast<std::size_t>(best)]
                                      : e < energy[static_cast<std::size_t>(best)]))
                best = i;
        }
        return best;
    }
};

bool write_blue_noise(const std::string& path)
{
    constexpr int count = blue_side * blue_side;
    blue_field field;
    // Seed points by hash, then swap the tightest cluster into the largest void until it settles.
    for (int i = 0; i < count; ++i)
        if (hash_corner(static_cast<std::uint32_t>(i % blue_side), static_cast<std::uint32_t>(i / blue_side),
                        0x5eed0030u) %
                10 ==
            0)
            field.change(i, 1.0f);
    for (int guard = 0; guard < count; ++guard)
    {
        const int cluster = field.extreme(true);
        field.change(cluster, -1.0f);
        const int void_at = field.extreme(false);
        field.change(void_at, 1.0f);
        if (void_at == cluster)
            break;
    }
    std::vector<int> rank(count, 0);
    blue_field seeds = field;
    int seeded = 0;
    for (const std::uint8_t s : field.set)
        seeded += s;
    // The seeds ranked by removing the tightest cluster, the rest by filling the largest void.
    for (int r = seeded - 1; r >= 0; --r)
    {
        const int cluster = seeds.extreme(true);
        seeds.change(cluster, -1.0f);
        rank[static_cast<std::size_t>(cluster)] = r;
    }
    for (int r = seeded; r < count; ++r)
    {
        const int void_at = field.extreme(false);
        field.change(void_at, 1.0f);
        rank[static_cast<std::size_t>(void_at)] = r;
    }
    vx_texture_image image;
    image.format = texture_format_rgba8;
    image.width = blue_side;
    image.height = blue_side;
    vx_byte_block& frame = image.blocks.emplace_back(vx_make_owned<vx_array<std::uint8_t>>(count * 4));
    for (int i = 0; i < count; ++i)
    {
        const auto value = static_cast<std::uint8_t>(rank[static_cast<std::size_t>(i)] * 256 / count);
        std::uint8_t* pixel = frame->data() + i * 4;
        pixel[0] = pixel[1] = pixel[2] = value;
        pixel[3] = 255;
    }
    return write_bytes(path, image);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
    {
        std::fprintf(stderr, "usage: mv_noise_generator <noise folder> [<foam folder> [<volcano folder>]]\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Warmth, rain, fog; then wind direction and wind strength.
    const std::vector<channel> first = {
        {0x5eed0001u, 0.5f, 0.5f}, {0x5eed0002u, 0.36f, 0.42f}, {0x5eed0003u, 0.33f, 0.33f}};
    const std::vector<channel> second = {{0x5eed0004u, 0.5f, 0.6f}, {0x5eed0005u, 0.3f, 0.35f}};
    // The renderer's fractal noises: three channels of their own seeds each.
    const std::vector<channel> noise_0 = {
        {0x5eed0010u, 0.5f, 0.5f}, {0x5eed0011u, 0.5f, 0.5f}, {0x5eed0012u, 0.5f, 0.5f}};
    const std::vector<channel> noise_1 = {
        {0x5eed0020u, 0.5f, 0.5f}, {0x5eed0021u, 0.5f, 0.5f}, {0x5eed0022u, 0.5f, 0.5f}};
    const bool ok =
        write_image(folder + "/weather_1.txtr", first) && write_image(folder + "/weather_2.txtr", second) &&
        write_image(folder + "/fractal_noise_0.txtr", noise_0) &&
        write_image(folder + "/fractal_noise_1.txtr", noise_1) &&
        write_white_noise(folder + "/white_noise.txtr") && write_blue_noise(folder + "/blue_noise.txtr") &&
        (argc == 2 || write_falloff(std::string(argv[2]) + "/foam_particle.txtr")) &&
        (argc < 4 || write_cone(std::string(argv[3]) + "/volcano_cone.txtr"));
    if (!ok)
    {
        std::fprintf(stderr, "mv_noise_generator: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
