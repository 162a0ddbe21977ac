#pragma once
// The window library's key codes translated to the engine's (e_input_key).

#include "engine/platform/root/input_keys.h"

#include <cstdint>

// The engine key of a GLFW key code; input_key_unknown (105) for every key without one.
[[nodiscard]] std::int32_t input_key_from_glfw(int glfw_key);
