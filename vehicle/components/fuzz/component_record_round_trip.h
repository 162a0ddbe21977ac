#pragma once
// The round trip the component record fuzz targets end with: a record read from any bytes writes
// out and reads back whole, and after one more round the written bytes no longer change.

#include "cmake/fuzz_require.h"
#include "engine/core/vx_array.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace component_record_fuzz
{

inline vx_array<std::uint8_t> write(c_scene_vehicle_component_base& component, std::uint32_t flags)
{
    vx_archive writer(e_archive_mode::binary, true, e_binary_format::snapshot);
    component.serialise(flags, writer, writer.root());
    vx_array<std::uint8_t> output;
    fuzz_require(writer.copy_output(output));
    return output;
}

// True when the bytes read whole.
inline bool read(c_scene_vehicle_component_base& component, std::span<const std::uint8_t> input,
                 std::uint32_t flags, e_binary_format format)
{
    vx_archive reader(e_archive_mode::binary, false, format);
    fuzz_require(reader.load_input(input));
    component.serialise(flags, reader, reader.root());
    return !reader.overrun() && reader.get_stream()->bytes_left() == 0;
}

inline bool same(const vx_array<std::uint8_t>& a, const vx_array<std::uint8_t>& b)
{
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Writes `first` at the current version, reads it into a fresh component from `make`, and checks
// that a second round writes the same bytes.
template <typename Make>
void check_round_trip(c_scene_vehicle_component_base& first, std::uint32_t flags, Make make)
{
    first.data_version = 3;
    const vx_array<std::uint8_t> once = write(first, flags);
    auto second = make();
    fuzz_require(read(*second, std::span<const std::uint8_t>(once.data(), once.size()), flags,
                      e_binary_format::snapshot));
    const vx_array<std::uint8_t> twice = write(*second, flags);
    auto third = make();
    fuzz_require(read(*third, std::span<const std::uint8_t>(twice.data(), twice.size()), flags,
                      e_binary_format::snapshot));
    fuzz_require(same(write(*third, flags), twice));
}

} // namespace component_record_fuzz
