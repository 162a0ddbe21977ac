/*
 * Resets a volcano's record, moves its saved fields through an archive, repairs values that were
 * read, and fills the height map and noise ring from texture files. The maps are not part of the
 * saved fields: they are read again from the height map name, so a restored record needs
 * serialise, then volcano_record_sanitise, then volcano_load_maps. The pixel reader writes its
 * results only after its last check, so a failed read leaves the earlier map whole. Triggering
 * only sets flags and progress; the emitters and heat source are merely let go of here.
 */
#include "world/environment/volcanoes/volcano_record.h"

#include "engine/core/data_file.h"
#include "engine/core/rate_limited_log.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/texture_file.h"
#include "engine/serialise/vx_archive.h"
#include "world/environment/c_world_layers.h"
#include "world/tiles/tile_cell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

bool volcano_finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool volcano_finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float volcano_finite_or(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Infinity gives 0, not the upper limit. Finiteness is tested first because std::clamp would hand
// a NaN straight back.
float volcano_clamped(float value, float high)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, high) : 0.0f;
}

// The first channel of every pixel of the file's first block: width x height bytes, row by row.
// False when the file does not read, is larger than the limit, or holds no such pixels.
bool volcano_read_first_channel(const volcano_map_source& source, std::string_view name, std::uint32_t& width,
                                std::uint32_t& height, vx_array<std::uint8_t>& out, std::uint32_t max_width,
                                std::uint32_t max_rows)
{
    // Without a file lock nothing is read, and the caller's map stays as it was.
    if (source.file_lock == nullptr)
        return false;
    const std::string path = std::string(source.root) + std::string(name);
    vx_array<std::uint8_t> bytes;
    // A true result means failure here, as it does for texture_file_parse below.
    if (read_data_file(*source.file_lock, source.location, vx_string(std::string_view(path)), bytes))
        return false;
    // The sides are in the header (bytes 13 to 16): a file claiming too many pixels is refused
    // before its pixels are decoded.
    if (bytes.size() < 19)
        return false;
    std::uint16_t w = 0;
    std::uint16_t h = 0;
    std::memcpy(&w, bytes.data() + 13, 2);
    std::memcpy(&h, bytes.data() + 15, 2);
    // The product is taken in 64 bits because two sides of 65535 would overflow an int. Exactly
    // 4096 x 4096, 16777216 pixels, still passes.
    if (std::uint64_t{w} * h > volcano_map_pixels_max)
    {
        (void)rate_limited_log_or_console(source.log)
            .write("volcano_map_size", "[ERROR] Volcano map \"" + std::string(name) + "\" of " +
                                           std::to_string(w) + " x " + std::to_string(h) +
                                           " pixels is larger than 4096 x 4096: not read");
        return false;
    }
    vx_texture_image image;
    if (texture_file_parse(image, std::span<const std::uint8_t>(bytes.data(), bytes.size())))
        return false;
    const std::uint32_t stride = texture_format_pixel_size(image.format);
    const vx_array<std::uint8_t>* block = image.first_block();
    // Clipping keeps the first rows and columns: a 256 x 256 image read with max_rows 1 gives 256
    // columns and 1 row. Only a clipped width is logged.
    const std::uint32_t rows = std::min<std::uint32_t>(image.height, max_rows);
    const std::uint32_t columns = std::min<std::uint32_t>(image.width, max_width);
    if (columns < image.width)
    {
        (void)rate_limited_log_or_console(source.log)
            .write("volcano_map_width", "[ERROR] Volcano map \"" + std::string(name) + "\" is " +
                                            std::to_string(image.width) + " pixels wide: its first " +
                                            std::to_string(columns) + " are kept");
    }
    // Rows in the block keep the image's full width, so the size needed is counted with
    // image.width, not with the clipped columns, and covers only the rows that are copied.
    if (stride == 0 || block == nullptr || std::uint64_t{image.width} * rows * stride > block->size())
        return false;
    // The outputs are first touched here, after the last refusal, so a false result leaves the old
    // sides and the old pixels matching each other.
    width = columns;
    height = rows;
    out.set_count(columns * rows);
    for (std::uint32_t y = 0; y < rows; ++y)
    {
        // The source steps by full image rows, the output by clipped ones. With an image 4 pixels
        // wide and 4 bytes per pixel, x 1 and y 2 read byte (2 * 4 + 1) * 4 = 36.
        for (std::uint32_t x = 0; x < columns; ++x)
            out.at(y * columns + x) = block->at((y * image.width + x) * stride);
    }
    return true;
}

} // namespace

volcano_record::~volcano_record()
{
    release_runtime();
}

std::uint64_t volcano_record::tile_key() const
{
    return make_tile_key(tile_pos.x, tile_pos.y);
}

void volcano_record::release_runtime()
{
    // Resetting an empty pointer does nothing, so this may run repeatedly; both the destructor and
    // volcano_record_construct rely on that.
    smoke_emitter.reset();
    lava_emitter.reset();
    steam_emitter.reset();
    heat_source.reset();
}

bool volcano_record::trigger()
{
    // A second trigger during the rumble or the eruption is refused, so it cannot set the progress
    // back to 0.
    if (!is_eruption_capable || is_eruption_triggered || is_erupting)
        return false;
    // is_erupting stays false: this starts the rumble, not the eruption itself. Both progress
    // values go to 0 together so that no step is left between the previous and the next one.
    is_eruption_triggered = true;
    eruption_anim_prev = 0.0f;
    eruption_anim_next = 0.0f;
    emitters_dirty = true;
    return true;
}

void volcano_record_construct(volcano_record& record)
{
    // The runtime objects go first, so a reused record does not keep the emitters of its former
    // volcano.
    record.release_runtime();
    record.tile_pos = {};
    record.position = {};
    record.radius = 1.0f;
    record.heightmap_filename.clear();
    record.heightmap_size = {};
    record.eruption_radius = 0.0f;
    record.is_eruption_capable = true;
    record.is_eruption_triggered = false;
    record.is_erupting = false;
    record.eruption_anim_prev = 0.0f;
    record.eruption_anim_next = 0.0f;
    record.volcanic_heat = 0.0f;
    record.rumble_volume = 0.0f;
    record.rock_countdown = 0;
    record.emitters_dirty = true;
    record.tile = nullptr;
    record.particle_effect = 0;
    record.particle_offset = {};
    record.particle_radius = 0.0f;
    record.heightmap_width = 0;
    record.heightmap_height = 0;
    record.heightmap.destroy();
    record.noise_length = 0;
    record.noise.destroy();
}

void volcano_record::serialise(vx_archive& archive, vx_xml_node* node)
{
    // The same calls serve reading and writing, so a new saved field needs one line here. The rock
    // countdown, the tile pointer, the emitters and the loaded maps are not saved.
    archive.serialise_vec2i(node, "tile_pos", tile_pos, {});
    archive.serialise_vec3d(node, "position", position, {});
    archive.serialise_float(node, "radius", radius, 0.0f);
    archive.serialise_bool(node, "is_eruption_triggered", is_eruption_triggered, false);
    archive.serialise_bool(node, "is_erupting", is_erupting, false);
    archive.serialise_float(node, "eruption_anim_prev", eruption_anim_prev, 0.0f);
    archive.serialise_float(node, "eruption_anim_next", eruption_anim_next, 0.0f);
    archive.serialise_float(node, "volcanic_heat", volcanic_heat, 0.0f);
    archive.serialise_float(node, "rumble_volume", rumble_volume, 0.0f);
    archive.serialise_string(node, "heightmap_filename", heightmap_filename, "");
    archive.serialise_vec3(node, "heightmap_size", heightmap_size, {});
    archive.serialise_float(node, "eruption_radius", eruption_radius, 0.0f);
    archive.serialise_bool(node, "is_eruption_capable", is_eruption_capable, true);
    archive.serialise_u32(node, "particle_effect", particle_effect, 0);
    archive.serialise_vec3(node, "particle_offset", particle_offset, {});
    archive.serialise_float(node, "particle_radius", particle_radius, 0.0f);
}

void volcano_record_sanitise(volcano_record& record, std::string_view source, rate_limited_log* log)
{
    // One bad component resets the whole vector, so no position is mixed from read and default
    // parts.
    if (!volcano_finite3(record.position))
        record.position = {};
    record.radius = volcano_finite_or(record.radius, 1.0f);
    if (!volcano_finite3(record.heightmap_size))
        record.heightmap_size = {};
    if (!volcano_finite3(record.particle_offset))
        record.particle_offset = {};
    record.particle_radius = volcano_finite_or(record.particle_radius, 0.0f);
    // The reach is settled before the capability, the flags and the progress limit, which all
    // depend on it. An infinite reach becomes 0, not the maximum.
    record.eruption_radius = std::isfinite(record.eruption_radius)
                                 ? std::clamp(record.eruption_radius, 0.0f, volcano_eruption_radius_max)
                                 : 0.0f;
    // Capability is only ever taken away here. A reach of 0.5 clears it, and the next test then
    // clears both eruption flags, so a volcano that only smokes cannot be read as erupting.
    if (record.eruption_radius < volcano_eruption_radius_min)
        record.is_eruption_capable = false;
    if (!record.is_eruption_capable)
        record.is_eruption_triggered = record.is_erupting = false;
    // The progress may stand one step past 1 before the tick that ends the eruption.
    const float step = record.eruption_radius >= volcano_eruption_radius_min
                           ? volcano_eruption_step / record.eruption_radius
                           : 0.0f;
    // With a reach of 100 the step is 0.0064 and the limit 1.0064; with the smallest reach of 1 it
    // is about 1.64. Below that the step is 0, which avoids a division by zero and leaves the
    // limit at 1.
    record.eruption_anim_prev = volcano_clamped(record.eruption_anim_prev, 1.0f + step);
    record.eruption_anim_next = volcano_clamped(record.eruption_anim_next, 1.0f + step);
    record.volcanic_heat = volcano_clamped(record.volcanic_heat, 1.0f);
    record.rumble_volume = volcano_clamped(record.rumble_volume, 1.0f);
    // The view points into heightmap_filename, so the log line must be built before the name is
    // cleared. The line quotes at most 160 characters of a name that may be very long.
    const std::string_view name = record.heightmap_filename.view();
    if (!name.empty() && !volcano_heightmap_name_usable(name))
    {
        (void)rate_limited_log_or_console(log).write(
            "volcano_heightmap_name", "[ERROR] Volcano of tile (" + std::to_string(record.tile_pos.x) + ", " +
                                          std::to_string(record.tile_pos.y) + ") from " +
                                          std::string(source) + ": height map \"" +
                                          std::string(name.substr(0, 160)) +
                                          "\" is not a \".txtr\" file below \"graphics/\": no height map");
        record.heightmap_filename.clear();
    }
}

void volcano_load_maps(volcano_record& record, const volcano_map_source& source)
{
    // The name is checked again because a record can reach this point without
    // volcano_record_sanitise. A refused name stays in the record and only skips the height map;
    // the noise is still read.
    const std::string_view name = record.heightmap_filename.view();
    if (!name.empty() && !volcano_heightmap_name_usable(name))
    {
        (void)rate_limited_log_or_console(source.log)
            .write("volcano_heightmap_name",
                   "[ERROR] Volcano of tile (" + std::to_string(record.tile_pos.x) + ", " +
                       std::to_string(record.tile_pos.y) + "): height map \"" +
                       std::string(name.substr(0, 160)) +
                       "\" is not a \".txtr\" file below \"graphics/\": no height map");
    }
    else if (!name.empty())
    {
        // The texture is only requested when there are resources, but the height bytes are read
        // either way. Limits of 0xffffffff mean that nothing is clipped.
        if (source.resources != nullptr)
            source.resources->create_texture(record.heightmap_filename, record.heightmap_texture, 1);
        (void)volcano_read_first_channel(source, name, record.heightmap_width, record.heightmap_height,
                                         record.heightmap, 0xffffffffu, 0xffffffffu);
    }
    // One row is enough for the ring, so the row count is discarded. An image 8192 pixels wide and
    // 16 high passes the pixel limit and gives its first 4096 bytes.
    std::uint32_t rows = 0;
    (void)volcano_read_first_channel(source, volcano_noise_file, record.noise_length, rows, record.noise,
                                     volcano_noise_bytes_max, 1);
}
