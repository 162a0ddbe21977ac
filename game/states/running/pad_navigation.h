#pragma once
// What a pad's input means to the running states' UI: a bound axis's value on a pad and the
// navigation flags (select 1, back 2, context 4, tab left 8, tab right 16) of a button.

#include "definitions/input/input_actions.h"
#include "engine/platform/root/vx_platform_input.h"

#include <cstdint>

// The action's axis on this pad: bound, on this pad, an axis index below 8; negated when
// inverted; 0 otherwise (also for a value that is not finite).
[[nodiscard]] float pad_axis_value(const input_action& action, const vx_gamepad_state& pad);
// The navigation flags of the five UI actions bound to this pad's button.
[[nodiscard]] std::uint32_t pad_navigation_flags(const vx_gamepad_state& pad, std::int32_t button);
