#pragma once
// What a live character keeps of its input and animation selection as the server's events set
// them: the input record, the AI controller and the animation controller's choices.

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

// The animation controller's selection. Each setter re-selects only when its value changed;
// `selections` counts the re-selections.
struct character_animation_controller
{
    std::uint16_t state_a = 0;
    std::uint16_t state_b = 0;
    bool overlay = false;
    bool flag_a = false;
    bool flag_b = false;
    // Set directly, without a re-selection.
    bool plain_flag = false;
    std::uint32_t selections = 0;
    // Locomotion mode (6: swimming) and the underwater flag, as the simulation sets them.
    std::int32_t locomotion_mode = 0;
    bool underwater = false;

    void set_state_a(std::uint16_t value) { select(state_a, value); }
    void set_state_b(std::uint16_t value) { select(state_b, value); }
    void set_overlay(bool value) { select(overlay, value); }
    void set_flag_a(bool value) { select(flag_a, value); }
    void set_flag_b(bool value) { select(flag_b, value); }

private:
    template <typename T>
    void select(T& field, T value)
    {
        if (field != value)
        {
            field = value;
            ++selections;
        }
    }
};
