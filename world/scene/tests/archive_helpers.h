/*
 * Runs a caller's body against a vx_archive opened for writing or for reading, so one lambda can
 * serve both halves of a round trip. The XML forms only convert between text and bytes and go
 * through write_archive and read_archive.
 */
#pragma once
// Test helpers: write a body into an XML or binary archive and read it back from text or bytes.

#include "engine/serialise/vx_archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using archive_body = std::function<void(vx_archive&, vx_xml_node*)>;

inline std::vector<std::uint8_t> write_archive(e_archive_mode mode, const archive_body& body,
                                               e_binary_format format = e_binary_format::wire)
{
    vx_archive archive(mode, true, format);
    body(archive, archive.root());
    vx_array<std::uint8_t> out;
    // A non-fatal check, because ASSERT cannot leave a function that returns a value; the test
    // goes on with whatever out holds.
    EXPECT_TRUE(archive.copy_output(out));
    return {out.begin(), out.end()};
}

inline std::string write_xml(const archive_body& body)
{
    const std::vector<std::uint8_t> bytes = write_archive(e_archive_mode::xml, body);
    return {bytes.begin(), bytes.end()};
}

inline void read_archive(e_archive_mode mode, const std::vector<std::uint8_t>& bytes,
                         const archive_body& body, e_binary_format format = e_binary_format::wire)
{
    vx_archive archive(mode, false, format);
    // A failed load returns from this function only: the body is not run, but the calling test
    // continues.
    ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
    body(archive, archive.root());
}

inline void read_xml(const std::string& text, const archive_body& body)
{
    read_archive(e_archive_mode::xml, std::vector<std::uint8_t>(text.begin(), text.end()), body);
}
