/*
 * Carries test data between text, archive bytes and a component's own serialise method.
 * write_record and read_record both work on an element named "object", so bytes written by one can
 * be read by the other if mode and flags agree. object_text then reduces XML output to one line
 * that a test can compare with a literal.
 */
#pragma once
// Shared by the graph tests: a component written to and read from either archive mode.

#include "engine/core/vx_array.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace graph_test
{

inline constexpr std::uint32_t design_pass = 1;
inline constexpr std::uint32_t state_pass = 4;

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

// The record as element "object" (kept even when empty).
template <typename Record>
vx_array<std::uint8_t> write_record(e_archive_mode mode, std::uint32_t flags, Record& record)
{
    const vx_serialise_context context(nullptr, nullptr, flags);
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "object", [&](vx_xml_node* node) { record.serialise(context, archive, node); },
        false);
    vx_array<std::uint8_t> output;
    // Non-fatal because the function returns a value, and gtest's fatal assertions need a void
    // function.
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

template <typename Record>
void read_record(e_archive_mode mode, std::uint32_t flags, const vx_array<std::uint8_t>& input,
                 Record& record)
{
    const vx_serialise_context context(nullptr, nullptr, flags);
    vx_archive archive(mode, false);
    // A failed load leaves this function only: the record keeps what it had and the calling test
    // goes on.
    ASSERT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "object",
                            [&](vx_xml_node* node) { record.serialise(context, archive, node); });
}

// The <object ...> element of an XML output, its lines joined without indentation.
inline std::string object_text(const vx_array<std::uint8_t>& output)
{
    const std::string text = text_of(output);
    const std::size_t begin = text.find("<object");
    if (begin == std::string::npos)
    {
        // Without the element the whole text comes back, so a failed comparison shows what was
        // written.
        return text;
    }
    std::string joined;
    for (std::size_t i = begin; i < text.size(); ++i)
    {
        // Spaces stay, since they separate attributes.
        if (text[i] != '\n' && text[i] != '\t')
        {
            joined += text[i];
        }
    }
    return joined;
}

} // namespace graph_test
