#pragma once
// What a live character keeps of its input as the server's events set them: the input record and
// the AI controller.

#include <array>
#include <cstdint>

// The input record, in its order in memory: 16 button bytes, eight axes, four movement values
// (the last two are the look yaw and pitch), the mode byte and four change flags.
struct character_input_record
{
    std::array<std::uint8_t, 16> buttons{};
    std::array<float, 8> axes{};
    std::array<float, 4> move{};
    std::uint8_t mode = 0;
    std::array<std::uint8_t, 4> change_flags{};
};

// The controller an AI character is driven by: 48 input switches and a mode byte.
struct character_ai_controller
{
    std::array<bool, 48> input_flags{};
    std::uint8_t mode = 0;
};
