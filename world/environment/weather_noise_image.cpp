/*
 * Holds a pair of weather images in memory and samples them by bilinear lookup. Loading decodes
 * both files, checks both images, and only then moves their blocks into the outputs, so the
 * weather gets a full pair or two empty images. Sampling goes through pixels(), whose null result
 * stands for an empty image and yields zero.
 */
#include "world/environment/weather_noise_image.h"

#include <utility>

const std::uint8_t* weather_noise_image::pixels() const
{
    // The empty test must precede the modulo, which would otherwise divide by zero. With 3 frames,
    // a current_frame of 7 selects frame 1.
    if (frames.empty() || width == 0)
        return nullptr;
    const vx_byte_block& frame = frames.at(current_frame % frames.size());
    return frame ? frame->data() : nullptr;
}

void weather_noise_image::clear()
{
    width = 0;
    frames.delete_all();
    current_frame = 0;
}

namespace
{

// Why the image cannot serve as a weather image; empty when it can.
std::string image_refusal(const vx_texture_image& image)
{
    // The order matters: squareness is settled before width * width is used as the frame size, and
    // the first failed check gives the reason.
    if (image.format != texture_format_rgba8)
        return "not RGBA8";
    if (image.width != image.height)
        return "not square";
    if (image.width < weather_noise_image::min_width || image.width > weather_noise_image::max_width)
        return "width outside 2 to 4096";
    if (image.blocks.empty())
        return "no frame";
    // A width of 64 needs 64 * 64 * 4 = 16384 bytes in each frame. Longer blocks pass, since the
    // lookup does not go past the frame's own pixels.
    const std::uint64_t frame_bytes = std::uint64_t{image.width} * image.width * 4;
    for (const vx_byte_block& block : image.blocks)
    {
        if (!block || block->size() < frame_bytes)
            return "a frame shorter than width x width x 4 bytes";
    }
    return {};
}

void keep(vx_texture_image& image, weather_noise_image& out)
{
    // Clearing first also puts current_frame back to 0. The blocks are then moved, and the source
    // list is emptied explicitly rather than relying on the state a move leaves.
    out.clear();
    out.width = image.width;
    out.frames = std::move(image.blocks);
    image.blocks.delete_all();
}

} // namespace

std::string weather_noise_images_accept(vx_texture_image& first, vx_texture_image& second,
                                        weather_noise_image& out_first, weather_noise_image& out_second)
{
    // The old pair is given up before the checks, so a refusal leaves both outputs empty instead
    // of showing earlier images.
    out_first.clear();
    out_second.clear();
    std::string reason = image_refusal(first);
    if (reason.empty())
        reason = image_refusal(second);
    if (reason.empty() && first.width != second.width)
        reason = "the two widths differ";
    if (!reason.empty())
        return reason;
    // Nothing is moved until both images have passed, so one cannot be kept without the other.
    keep(first, out_first);
    keep(second, out_second);
    return {};
}

bool weather_noise_images_load(vx_fair_mutex& file_lock, std::uint8_t location, const vx_string& first_path,
                               const vx_string& second_path, weather_noise_image& out_first,
                               weather_noise_image& out_second, std::string& error)
{
    // Cleared here as well, because a failed read returns before weather_noise_images_accept is
    // reached.
    out_first.clear();
    out_second.clear();
    vx_texture_image images[2];
    const vx_string* paths[2] = {&first_path, &second_path};
    for (int i = 0; i < 2; ++i)
    {
        // A true result means failure. If the second file fails, the first image is dropped with
        // the local array.
        if (texture_file_read(images[i], file_lock, location, *paths[i]))
        {
            error = std::string(paths[i]->c_str()) + ": missing or not a texture file";
            return false;
        }
    }
    const std::string reason = weather_noise_images_accept(images[0], images[1], out_first, out_second);
    if (!reason.empty())
    {
        // The reason does not say which image failed, so both paths are put before it.
        error = std::string(first_path.c_str()) + ", " + second_path.c_str() + ": " + reason;
        return false;
    }
    return true;
}

void weather_image_sample(weather_texel& out, const weather_noise_image& image, std::uint32_t i0,
                          std::uint32_t j0, std::uint32_t i1, std::uint32_t j1, float fraction_s,
                          float fraction_t)
{
    const std::uint8_t* pixels = image.pixels();
    if (pixels == nullptr)
    {
        out = {};
        return;
    }
    const std::uint64_t n = image.width;
    // With a width of 64, column 3, row 2 and channel 1 read byte (2 * 64 + 3) * 4 + 1 = 525.
    // Indices are not checked here: each must be below the width.
    const auto texel = [&](std::uint32_t i, std::uint32_t j, int channel)
    { return static_cast<float>(pixels[(std::uint64_t{j} * n + i) * 4 + channel]) / 255.0f; };
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    float channels[3];
    for (int c = 0; c < 3; ++c)
    {
        // With 0.2 at j0, 0.6 at j1 and fraction_t 0.25, the value at i0 is 0.3. The fourth
        // channel is not sampled.
        const float at_i0 = lerp(texel(i0, j0, c), texel(i0, j1, c), fraction_t);
        const float at_i1 = lerp(texel(i1, j0, c), texel(i1, j1, c), fraction_t);
        channels[c] = lerp(at_i0, at_i1, fraction_s);
    }
    out = {channels[0], channels[1], channels[2]};
}
