#pragma once
// Shared by the component record tests: text as the bytes of an archive input, and back.

#include "engine/core/vx_array.h"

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

} // namespace component_test
