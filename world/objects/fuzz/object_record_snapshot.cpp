// Fuzz target: an object record's binary snapshot, as a client reads it. Whatever the bytes, the
// read ends cleanly; a record that was read writes a snapshot that reads back whole into a record
// that writes the same bytes again.

#include "world/objects/c_object_record.h"

#include "cmake/fuzz_require.h"

#include <cstdint>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    c_object_record record;
    (void)record.read_binary_snapshot(std::span<const std::uint8_t>(data, size));

    vx_array<std::uint8_t> first;
    if (!record.write_binary_snapshot(first))
        return 0;
    c_object_record again;
    fuzz_require(again.read_binary_snapshot(std::span<const std::uint8_t>(first.data(), first.size())));
    vx_array<std::uint8_t> second;
    fuzz_require(again.write_binary_snapshot(second));
    fuzz_require(first.size() == second.size() &&
                 (first.size() == 0 || std::memcmp(first.data(), second.data(), first.size()) == 0));
    return 0;
}
