#pragma once
// Shared by the component record tests: text as the bytes of an archive input, and back; a
// part's record written as element "c" and read back from it.

#include "engine/core/vx_array.h"
#include "engine/serialise/vx_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

} // namespace component_test
