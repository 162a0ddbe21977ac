/*
 * Keeps a wrapping grid of oil amounts in two buffers and spreads the oil one chunk per tick. Each
 * tick reads a chunk from the source buffer, adds its result into the destination buffer, notes
 * the cells that differ and queues a byte patch for the texture being filled. Reads and writes
 * from outside go through live_cell, which picks the buffer that currently holds the truth for a
 * cell, so they can happen in the middle of a pass. The private helpers rely on their caller
 * holding cell_lock, which is not recursive and must not be taken again inside them.
 */
#include "world/environment/c_world_oil_map.h"

#include "engine/core/rate_limited_log.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr double oil_cell_size = 1000.0;
constexpr std::uint32_t chunks_per_row = c_world_oil_map::cells_per_side / c_world_oil_map::chunk_side;

// The spread kernel by (dx + 1) + 3 (dz + 1): a little to every side, most of the spread to +x.
constexpr std::array<float, 9> spread_kernel{0.0003125f, 0.000625f, 0.0003125f, //
                                             0.000625f,  0.97625f,  0.020625f,  //
                                             0.0003125f, 0.000625f, 0.0003125f};

rate_limited_log& oil_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

// A cell coordinate wrapped into 0 .. 255 (any finite value).
std::uint32_t wrap_cell(double cell)
{
    // Whole cell numbers within 2^52 wrap exactly as integers; larger ones through fmod.
    constexpr double exact = 4503599627370496.0;
    // The range test comes before the cast because converting a double too large for int64 is
    // undefined. The mask also wraps negatives: -1 gives 255 and 300 gives 44.
    if (cell > -exact && cell < exact && cell == std::floor(cell))
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(cell) &
                                          (c_world_oil_map::cells_per_side - 1));
    // fmod keeps the sign of its input, so a negative remainder is shifted up by one full side.
    double m = std::fmod(cell, static_cast<double>(c_world_oil_map::cells_per_side));
    if (m < 0.0)
        m += c_world_oil_map::cells_per_side;
    // A tiny negative remainder plus 256 can round to exactly 256, which would index past the row;
    // the min holds it at 255.
    return std::min(static_cast<std::uint32_t>(m), c_world_oil_map::cells_per_side - 1);
}

std::uint32_t wrap_index(std::int64_t cell)
{
    constexpr std::int64_t side = c_world_oil_map::cells_per_side;
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 255, then 255. The spread uses this for neighbours beyond an edge.
    return static_cast<std::uint32_t>(((cell % side) + side) % side);
}

std::uint32_t next_cell(std::uint32_t cell)
{
    return (cell + 1) % c_world_oil_map::cells_per_side;
}

bool oil_position_usable(const vx_vec3d& position)
{
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
           position.y <= c_world_oil_map::highest_reach;
}

// An amount that can be stored: finite, 0 or above, at most the cell maximum.
float stored_amount(float value)
{
    // Infinity becomes 0 here, not the cell maximum. Negative results, such as removing more oil
    // than a cell holds, also end at 0.
    if (!std::isfinite(value) || !(value > 0.0f))
        return 0.0f;
    return std::min(value, c_world_oil_map::cell_maximum);
}

std::uint8_t texture_byte(float value)
{
    // Amounts from 0 to 1000 map to 0 to 255, rounded down: 500 gives 127, and everything above
    // 1000 looks the same in the texture.
    return static_cast<std::uint8_t>(std::floor(std::clamp(value * 0.001f, 0.0f, 1.0f) * 255.0f));
}

std::uint32_t chunk_of(std::uint32_t x, std::uint32_t z)
{
    // Cell (9, 17) lies in chunk column 1 and row 2, so its chunk is 1 + 2 * 32 = 65.
    return x / c_world_oil_map::chunk_side + (z / c_world_oil_map::chunk_side) * chunks_per_row;
}

} // namespace

void oil_map_buffer::construct()
{
    values.set_count(c_world_oil_map::cell_count);
    std::fill(values.begin(), values.end(), 0.0f);
}

bool oil_map_buffer::is_built() const
{
    // A buffer counts as built only at its full size, which is what lets the other methods index
    // it by cell without checking each access.
    return values.size() == c_world_oil_map::cell_count;
}

void c_world_oil_map::build(c_resource_manager_deferred& resources)
{
    const std::lock_guard<std::mutex> guard(cell_lock);
    for (oil_map_buffer& buffer : buffers)
        buffer.construct();
    // With no chunk processed yet, each cell is read from buffer 0 until the first tick.
    chunk_index = 0;
    pass_progress = 0.0f;
    data_src = 0;
    data_dst = 1;
    texture_src = 0;
    texture_dst = 1;
    texture_upl = 2;
    create_textures(resources);
    full_upload = true;
}

void c_world_oil_map::release(c_resource_manager_deferred& resources)
{
    for (c_resource_handle& texture : textures)
        resources.queue_destroy_object(texture);
}

float* c_world_oil_map::live_cell(std::uint32_t x, std::uint32_t z)
{
    // With chunk_index 5, chunks 0 to 4 are read from the destination and the rest from the
    // source. Writing to the other buffer would be lost: a processed source chunk is not read
    // again, and an unprocessed destination chunk is not yet live. The returned pointer is valid
    // only while cell_lock is held.
    const std::int32_t live = chunk_of(x, z) < chunk_index ? data_dst : data_src;
    oil_map_buffer& buffer = buffers[static_cast<std::size_t>(live & 1)];
    if (!buffer.is_built())
        return nullptr;
    return &buffer.values.at(x + cells_per_side * z);
}

float c_world_oil_map::cell_value(std::int64_t x, std::int64_t z)
{
    const std::lock_guard<std::mutex> guard(cell_lock);
    const float* cell = live_cell(wrap_index(x), wrap_index(z));
    return cell != nullptr ? *cell : 0.0f;
}

float c_world_oil_map::get_at(const vx_vec3d& position)
{
    if (!oil_position_usable(position))
        return 0.0f;
    // The sum is not weighted by distance. At x = 1500 the quotient is 129.5, so columns 129 and
    // 130 count in full; in column 255 the neighbour is column 0.
    const std::uint32_t cx = wrap_cell(std::floor(position.x / oil_cell_size + cells_per_side / 2));
    const std::uint32_t cz = wrap_cell(std::floor(position.z / oil_cell_size + cells_per_side / 2));
    // One lock covers all four reads, so the pass cannot move on between them.
    const std::lock_guard<std::mutex> guard(cell_lock);
    float sum = 0.0f;
    for (const std::uint32_t z : {cz, next_cell(cz)})
    {
        for (const std::uint32_t x : {cx, next_cell(cx)})
        {
            if (const float* cell = live_cell(x, z))
                sum += *cell;
        }
    }
    return sum;
}

void c_world_oil_map::add_at(const vx_vec3d& position, float amount, std::int32_t source_id)
{
    change_four_cells(position, amount, source_id, true);
}

void c_world_oil_map::set_at(const vx_vec3d& position, float amount)
{
    change_four_cells(position, amount, -1, false);
}

void c_world_oil_map::change_four_cells(const vx_vec3d& position, float amount, std::int32_t source_id,
                                        bool add)
{
    if (!oil_position_usable(position) || !std::isfinite(amount))
        return;
    // Example: x = 250, z = 0 gives bx = 128.25 and bz = 128, so the x weights are 0.75 and 0.25
    // and the z weights 1 and 0. An amount of 400 puts 300 in cell (128, 128) and 100 in (129,
    // 128).
    const double bx = position.x / oil_cell_size + cells_per_side / 2;
    const double bz = position.z / oil_cell_size + cells_per_side / 2;
    const double x0 = std::floor(bx);
    const double z0 = std::floor(bz);
    // Far out, x0 + 1 rounds to x0: the whole amount then goes to the next cell.
    const double wx0 = std::clamp(x0 + 1.0 - bx, 0.0, 1.0);
    const double wz0 = std::clamp(z0 + 1.0 - bz, 0.0, 1.0);
    const double wx[2] = {wx0, 1.0 - wx0};
    const double wz[2] = {wz0, 1.0 - wz0};
    const std::uint32_t xs[2] = {wrap_cell(x0), next_cell(wrap_cell(x0))};
    const std::uint32_t zs[2] = {wrap_cell(z0), next_cell(wrap_cell(z0))};
    const std::lock_guard<std::mutex> guard(cell_lock);
    for (int j = 0; j < 2; ++j)
    {
        for (int i = 0; i < 2; ++i)
        {
            float* cell = live_cell(xs[i], zs[j]);
            if (cell == nullptr)
                return;
            // When setting, a cell of weight 0 is still written and becomes 0; when adding, it
            // keeps its value.
            const float share = static_cast<float>(static_cast<double>(amount) * wx[i] * wz[j]);
            *cell = stored_amount(add ? *cell + share : share);
            if (share > 0.0f)
                note_change({static_cast<std::int32_t>(xs[i]) - 128, static_cast<std::int32_t>(zs[j]) - 128,
                             share, *cell, add ? source_id : -1});
        }
    }
}

void c_world_oil_map::note_change(const oil_spill_change& change)
{
    // The limit counts from the last take_changes call and bounds the list's growth; the cell
    // itself has already been changed by the caller.
    if (m_changes.size() >= change_report_limit)
    {
        ++m_changes_over_limit;
        return;
    }
    m_changes.push_back(change);
}

std::uint64_t c_world_oil_map::take_changes(vx_ring_array<oil_spill_change>& out)
{
    // Emptying `out` before the swap hands its storage to the change list, so the two arrays trade
    // places from call to call instead of being reallocated.
    out.clear_keeping_storage();
    std::uint64_t over = 0;
    {
        // The lock ends before the log is written, so threads that read or add oil do not wait for
        // the logging.
        const std::lock_guard<std::mutex> guard(cell_lock);
        std::swap(out, m_changes);
        over = m_changes_over_limit;
        m_changes_over_limit = 0;
    }
    if (over > 0)
    {
        // Formatted on the stack: a leaking fleet hits this every tick.
        char line[128];
        std::snprintf(line, sizeof line,
                      "oil spill: %llu changes of one tick were over the report limit of %u",
                      static_cast<unsigned long long>(over), change_report_limit);
        oil_log().write("oil_changes", line);
    }
    return over;
}

void c_world_oil_map::start_next_pass()
{
    chunk_index = 0;
    // The finished destination becomes the source. As chunk_index is 0 again, live_cell keeps
    // returning the same finished values across the change.
    std::swap(data_src, data_dst);
    oil_map_buffer& destination = buffers[static_cast<std::size_t>(data_dst & 1)];
    // The spread adds into the destination, so the old contents must be cleared first. Clearing
    // before the swap would erase the finished pass.
    if (destination.is_built())
        std::fill(destination.values.begin(), destination.values.end(), 0.0f);
    // The three roles rotate: textures 0, 1, 2 as source, destination and upload become 1, 2, 0,
    // so the texture just filled by patches becomes the destination one.
    const std::int32_t old_src = texture_src;
    texture_src = texture_dst;
    texture_dst = texture_upl;
    texture_upl = old_src;
}

void c_world_oil_map::spread_chunk(std::uint32_t chunk)
{
    vx_array<float>& source = buffers[static_cast<std::size_t>(data_src & 1)].values;
    vx_array<float>& destination = buffers[static_cast<std::size_t>(data_dst & 1)].values;
    // The inverse of chunk_of: chunk 65 starts at cell (8, 16).
    const std::uint32_t first_x = (chunk % chunks_per_row) * chunk_side;
    const std::uint32_t first_z = (chunk / chunks_per_row) * chunk_side;
    for (std::uint32_t z = first_z; z < first_z + chunk_side; ++z)
    {
        for (std::uint32_t x = first_x; x < first_x + chunk_side; ++x)
        {
            const float h = source.at(x + cells_per_side * z);
            // Exactly 200 does not spread. The amount is added, not assigned, because neighbours
            // handled earlier may already have spread oil into this cell.
            if (!(h > spread_threshold))
            {
                float& cell = destination.at(x + cells_per_side * z);
                cell = stored_amount(cell + h);
                continue;
            }
            // The nine weights add up to 1, so spreading keeps the total apart from rounding and
            // the cell maximum. A cell of 1000 keeps 976.25, sends 20.625 to +x and shares 3.125
            // among the other seven.
            for (std::int64_t dz = -1; dz <= 1; ++dz)
            {
                for (std::int64_t dx = -1; dx <= 1; ++dx)
                {
                    float& cell = destination.at(wrap_index(x + dx) + cells_per_side * wrap_index(z + dz));
                    cell = stored_amount(cell +
                                         h * spread_kernel[static_cast<std::size_t>(dx + 1 + 3 * (dz + 1))]);
                }
            }
        }
    }
    // The comparison needs a second loop, since cells of one chunk spread into each other and
    // their values are not settled during the first.
    for (std::uint32_t z = first_z; z < first_z + chunk_side; ++z)
    {
        for (std::uint32_t x = first_x; x < first_x + chunk_side; ++x)
        {
            const float before = source.at(x + cells_per_side * z);
            const float after = destination.at(x + cells_per_side * z);
            if (after != before)
                note_change({static_cast<std::int32_t>(x) - 128, static_cast<std::int32_t>(z) - 128,
                             after - before, after, -1});
        }
    }
}

void c_world_oil_map::queue_chunk_patch(c_resource_manager_deferred& resources, std::uint32_t chunk)
{
    const vx_array<float>& destination = buffers[static_cast<std::size_t>(data_dst & 1)].values;
    const std::uint32_t first_x = (chunk % chunks_per_row) * chunk_side;
    const std::uint32_t first_z = (chunk / chunks_per_row) * chunk_side;
    // The patch is indexed from its own corner, while the destination is indexed by whole-map
    // cells.
    vx_array<std::uint8_t> patch(chunk_side * chunk_side);
    for (std::uint32_t z = 0; z < chunk_side; ++z)
    {
        for (std::uint32_t x = 0; x < chunk_side; ++x)
            patch.at(x + chunk_side * z) =
                texture_byte(destination.at(first_x + x + cells_per_side * (first_z + z)));
    }
    resources.update_texture_region_r8(textures[static_cast<std::size_t>(texture_upl)],
                                       static_cast<std::int32_t>(first_x), static_cast<std::int32_t>(first_z),
                                       chunk_side, chunk_side, patch);
}

void c_world_oil_map::tick(c_resource_manager_deferred* resources)
{
    const std::lock_guard<std::mutex> guard(cell_lock);
    if (!buffers[0].is_built() || !buffers[1].is_built())
        return;
    // The pass state is made of public fields, so it is checked before it chooses buffers and
    // textures.
    repair_pass_state();
    // Without a resource manager the flag stays set, and the upload happens on the first tick that
    // has one. It runs before the roles can rotate below.
    if (full_upload && resources != nullptr)
        upload_all(*resources);
    // After the last chunk the index rests at 1024 until the next tick; in between, the
    // destination is live for the whole map.
    if (chunk_index >= chunk_count)
        start_next_pass();
    pass_progress = static_cast<float>(chunk_index) / static_cast<float>(chunk_count);
    spread_chunk(chunk_index);
    if (resources != nullptr)
        queue_chunk_patch(*resources, chunk_index);
    // Advancing the index is what makes the chunk's destination cells live, so it comes after they
    // are written.
    ++chunk_index;
}

void c_world_oil_map::create_textures(c_resource_manager_deferred& resources)
{
    vx_array<std::uint8_t> blank(cell_count);
    std::fill(blank.begin(), blank.end(), std::uint8_t{0});
    for (c_resource_handle& texture : textures)
    {
        resources.queue_destroy_object(texture);
        resources.create_texture_from_data(cells_per_side, cells_per_side, blank, texture, 1);
    }
}

void c_world_oil_map::upload_all(c_resource_manager_deferred& resources)
{
    // An unbuilt buffer gives zero bytes, so the textures are still filled completely.
    const auto bytes_of = [](const oil_map_buffer& buffer)
    {
        vx_array<std::uint8_t> bytes(cell_count);
        for (std::uint32_t i = 0; i < cell_count; ++i)
            bytes.at(i) = buffer.is_built() ? texture_byte(buffer.values.at(i)) : std::uint8_t{0};
        return bytes;
    };
    const oil_map_buffer& source = buffers[static_cast<std::size_t>(data_src & 1)];
    vx_array<std::uint8_t> source_bytes = bytes_of(source);
    vx_array<std::uint8_t> copy = bytes_of(source);
    vx_array<std::uint8_t> upload = bytes_of(buffers[static_cast<std::size_t>(data_dst & 1)]);
    resources.update_texture_r8(textures[static_cast<std::size_t>(texture_src)], cells_per_side,
                                cells_per_side, source_bytes);
    // The destination texture also gets the source values, because the current pass is unfinished;
    // its partial result goes to the upload texture, where later patches complete it.
    resources.update_texture_r8(textures[static_cast<std::size_t>(texture_dst)], cells_per_side,
                                cells_per_side, copy);
    resources.update_texture_r8(textures[static_cast<std::size_t>(texture_upl)], cells_per_side,
                                cells_per_side, upload);
    full_upload = false;
}

void c_world_oil_map::repair_pass_state()
{
    // 1024 is a valid value, meaning a finished pass. A larger index is cut to it, so the next
    // tick starts a new pass.
    chunk_index = std::min(chunk_index, chunk_count);
    // Source and destination must differ, or the pass would read cells it is writing and then
    // clear its own result.
    if (!((data_src == 0 && data_dst == 1) || (data_src == 1 && data_dst == 0)))
    {
        data_src = 0;
        data_dst = 1;
    }
    const auto in_range = [](std::int32_t v) { return v >= 0 && v <= 2; };
    const bool permutation = in_range(texture_src) && in_range(texture_dst) && in_range(texture_upl) &&
                             texture_src != texture_dst && texture_dst != texture_upl &&
                             texture_src != texture_upl;
    // A repeated index would leave one texture out of the rotation for good, so a set such as 0,
    // 0, 2 is reset as a whole.
    if (!permutation)
    {
        texture_src = 0;
        texture_dst = 1;
        texture_upl = 2;
    }
}

void c_world_oil_map::sync_chunk_state(vx_archive& archive, vx_xml_node* node)
{
    const std::lock_guard<std::mutex> guard(cell_lock);
    archive.serialise_u32(node, "oil_chunk_index", chunk_index, 0);
    archive.serialise_s32(node, "oil_data_src", data_src, 0);
    archive.serialise_s32(node, "oil_data_dst", data_dst, 1);
    archive.serialise_s32(node, "oil_texture_src", texture_src, 0);
    archive.serialise_s32(node, "oil_texture_dst", texture_dst, 1);
    archive.serialise_s32(node, "oil_texture_upl", texture_upl, 2);
    // Progress is not archived, so it is worked out from the repaired index: 512 gives 0.5. The
    // cells travel separately, through serialise_buffers.
    if (!archive.is_writing())
    {
        repair_pass_state();
        pass_progress = static_cast<float>(chunk_index) / static_cast<float>(chunk_count);
        full_upload = true;
    }
}

void c_world_oil_map::serialise_buffers(vx_binary_stream& stream)
{
    const std::lock_guard<std::mutex> guard(cell_lock);
    for (oil_map_buffer& buffer : buffers)
    {
        if (stream.is_writing())
        {
            // An unbuilt buffer is written as zeros, so the output is two blocks of 262144 bytes
            // in either case and the second one stays at a fixed offset.
            if (!buffer.is_built())
            {
                oil_map_buffer blank;
                blank.construct();
                stream.serialise_raw(blank.values.data(), buffer_bytes);
                continue;
            }
            stream.serialise_raw(buffer.values.data(), buffer_bytes);
            continue;
        }
        // Too few bytes leave this buffer, and the one after it, as they were.
        if (stream.bytes_left() < buffer_bytes)
            return;
        // The data is read and cleaned in a temporary and then swapped in, which also makes an
        // unbuilt buffer built. Values above the cell maximum are cut to it.
        oil_map_buffer read;
        read.construct();
        stream.serialise_raw(read.values.data(), buffer_bytes);
        for (float& value : read.values)
            value = stored_amount(value);
        std::swap(buffer.values, read.values);
    }
    if (!stream.is_writing())
        full_upload = true;
}
