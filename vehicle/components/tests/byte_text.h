#pragma once
// Shared by the component record tests: text as the bytes of an archive input, and back; a
// part's record written as element "c" and read back from it; a fuzz seed of a part's record.

#include "engine/core/vx_array.h"
#include "engine/serialise/vx_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace component_test
{

inline vx_array<std::uint8_t> bytes_of(std::string_view text)
{
    vx_array<std::uint8_t> bytes;
    bytes.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

inline std::string text_of(const vx_array<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The part's record as element "c" of a new archive.
template <typename Component>
vx_array<std::uint8_t> write_record(e_archive_mode mode, Component& part, std::uint32_t flags)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { part.serialise(flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Reads the part from element "c" of the input; false when the read ran past its end.
template <typename Component>
bool read_record(e_archive_mode mode, const vx_array<std::uint8_t>& input, Component& part,
                 std::uint32_t flags)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { part.serialise(flags, archive, element); });
    return !archive.overrun();
}

// The part's binary record (configuration and run-time) read back whole into the part of a fresh
// rig from `make`, both at layout version `version`. With
// MV_WRITE_FUZZ_SEEDS set it is written to `path` as a seed of the component record fuzz target:
// `first_byte`, the flags byte 5, the record.
template <class Part, class Make>
void check_fuzz_seed(const std::string& path, std::uint32_t first_byte, std::uint32_t version, Part& part,
                     Make make)
{
    part.data_version = version;
    vx_archive archive(e_archive_mode::binary, true);
    part.serialise(5u, archive, archive.root());
    vx_array<std::uint8_t> record;
    ASSERT_TRUE(archive.copy_output(record));
    auto rig = make();
    auto& copy = rig->part;
    copy.data_version = version;
    vx_archive reader(e_archive_mode::binary, false);
    ASSERT_TRUE(reader.load_input(record));
    copy.serialise(5u, reader, reader.root());
    EXPECT_FALSE(reader.overrun());
    EXPECT_EQ(reader.get_stream()->bytes_left(), 0u);
    if (std::getenv("MV_WRITE_FUZZ_SEEDS") == nullptr)
        return;
    std::ofstream seed(path, std::ios::binary);
    seed.put(static_cast<char>(first_byte)).put(static_cast<char>(5));
    seed.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
}

} // namespace component_test
