// Fuzz target: an add-on's "locations" block read from any input, as XML text and as the binary
// form. Whatever reads must write, read back and write again to the same bytes; no component of
// the retired kind survives a read.

#include "cmake/fuzz_require.h"
#include "engine/serialise/vx_archive.h"
#include "scripting/addon_playlist_elements.h"
#include "scripting/missions/addon_location_counters.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace
{

void require_no_retired_kind(const addon_location_counters& block)
{
    for (const vx_owned_ptr<c_mission_location_descriptor>& location : block.locations)
    {
        fuzz_require(location != nullptr);
        for (const vx_owned_ptr<addon_component_record>& component : location->components)
            fuzz_require(component != nullptr && component->component_type != addon_component_ice);
    }
}

// Reads the block from the input; false when the text does not parse (XML). `whole` tells
// whether a binary read found every value it asked for.
bool read_block(e_archive_mode mode, std::span<const std::uint8_t> input, addon_location_counters& block,
                bool& whole)
{
    vx_archive archive(mode, false);
    if (!archive.load_input(input))
        return false;
    serialise_child_locations(archive, archive.root(), block);
    require_no_retired_kind(block);
    whole = !archive.overrun();
    return true;
}

vx_array<std::uint8_t> write_block(e_archive_mode mode, addon_location_counters& block)
{
    vx_archive archive(mode, true);
    serialise_child_locations(archive, archive.root(), block);
    vx_array<std::uint8_t> output;
    fuzz_require(archive.copy_output(output));
    return output;
}

void round_trip(e_archive_mode mode, std::span<const std::uint8_t> input)
{
    addon_location_counters first;
    bool whole = false;
    if (!read_block(mode, input, first, whole))
        return;
    const vx_array<std::uint8_t> written = write_block(mode, first);
    addon_location_counters second;
    fuzz_require(
        read_block(mode, std::span<const std::uint8_t>(written.data(), written.size()), second, whole));
    // What was written reads whole.
    fuzz_require(whole);
    const vx_array<std::uint8_t> again = write_block(mode, second);
    fuzz_require(written.size() == again.size() &&
                 (written.size() == 0 || std::memcmp(written.data(), again.data(), written.size()) == 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    round_trip(e_archive_mode::xml, input);
    round_trip(e_archive_mode::binary, input);
    return 0;
}
