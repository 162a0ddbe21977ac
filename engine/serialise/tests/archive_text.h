#pragma once
// Archive output read as text and text given to an archive as input, for the tests.

#include "engine/core/vx_array.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline std::string text_of(const vx_array<std::uint8_t>& output)
{
    return {reinterpret_cast<const char*>(output.data()), output.size()};
}

inline vx_array<std::uint8_t> array_of(std::string_view text)
{
    vx_array<std::uint8_t> array(static_cast<std::uint32_t>(text.size()));
    if (!text.empty())
    {
        std::memcpy(array.data(), text.data(), text.size());
    }
    return array;
}
