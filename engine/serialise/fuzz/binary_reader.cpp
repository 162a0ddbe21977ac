// Fuzz target: the binary reader. Any input must read without crashing, reading out of bounds
// or allocating beyond the input; whatever was read must write out again and read back whole.

#include "cmake/fuzz_require.h"
#include "engine/core/math/geometry.h"
#include "engine/serialise/tests/sample_record.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace
{

// A list read from `input_size` bytes whose entries take at least `entry_bytes` each holds at
// most one entry per such run of bytes, plus one cut short by the end: a stored count never
// grows a list beyond what the input could hold.
void require_fits(std::uint32_t entries, std::size_t input_size, std::size_t entry_bytes)
{
    fuzz_require(entries <= input_size / entry_bytes + 1);
}

// Every stream operation over the raw input, in a fixed order.
void read_primitives(std::span<const std::uint8_t> input)
{
    vx_binary_stream stream(input);
    vx_ring_array<vx_owned_ptr<vx_array<std::uint8_t>>> blocks;
    stream.serialise_bytes_list(blocks);
    require_fits(blocks.size(), input.size(), 4);
    vx_string text;
    stream.serialise_string(text);
    fuzz_require(text.length() <= binary_string_max);
    vx_aabbd bounds;
    stream.serialise_bounds(bounds);
    vx_mat4d transform;
    stream.serialise_transform(transform);
    vx_ring_array<vx_string> names;
    stream.serialise_list(names, [&](vx_string& name) { stream.serialise_string(name); });
    fuzz_require(names.size() <= binary_list_max);
    require_fits(names.size(), input.size(), 2);
    vx_array<std::uint8_t> raw;
    stream.serialise_bytes(raw);
    fuzz_require(raw.size() <= input.size());
    bool flag = false;
    stream.serialise_bool(flag);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    read_primitives(input);

    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    sample_record record;
    {
        vx_archive reader(e_archive_mode::binary, false);
        fuzz_require(reader.load_input(input));
        reader.serialise_child(context, reader.root(), "record", record);
    }
    // Smallest binary form of an entry of each list: a string's u16 length, a u32, four colour
    // bytes, a part's u32 + three floats + bool, a block's u32 type.
    require_fits(record.tags.size(), size, 2);
    require_fits(record.ids.size(), size, 4);
    require_fits(record.palette.size(), size, 4);
    require_fits(record.parts.size(), size, 17);
    require_fits(record.owned_parts.size(), size, 17);
    require_fits(record.blocks.size(), size, 4);

    // What was read writes out and reads back whole, with the same shape.
    vx_array<std::uint8_t> output;
    {
        vx_archive writer(e_archive_mode::binary, true);
        writer.serialise_child(context, writer.root(), "record", record);
        fuzz_require(writer.copy_output(output));
    }
    sample_record again;
    vx_archive reader(e_archive_mode::binary, false);
    fuzz_require(reader.load_input(output));
    reader.serialise_child(context, reader.root(), "record", again);
    fuzz_require(!reader.overrun());
    fuzz_require(reader.get_stream()->bytes_left() == 0);
    fuzz_require(again.name == record.name);
    fuzz_require(again.tags.size() == record.tags.size());
    fuzz_require(again.parts.size() == record.parts.size());
    fuzz_require(again.owned_parts.size() == record.owned_parts.size());
    fuzz_require(again.palette.size() == record.palette.size());
    fuzz_require(again.blocks.size() == record.blocks.size());
    return 0;
}
