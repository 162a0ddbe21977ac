/*
 * Turns raw pad state into UI navigation by way of the action bindings: one function reads the
 * axis an action is bound to, the other looks a button up in the shared input action table. Both
 * pass over an action that is bound to another pad.
 */
#include "game/states/running/pad_navigation.h"

#include "game/application/c_application_ui_hooks.h"

#include <cmath>
#include <utility>

float pad_axis_value(const input_action& action, const vx_gamepad_state& pad)
{
    // The range test has to precede the read below: pad_axis indexes the array directly, and -1
    // would turn into a huge index in the cast.
    if (!action.is_axis || action.pad_index != pad.index || action.pad_axis < 0 || action.pad_axis >= 8)
        return 0.0f;
    const float value = pad.axes[static_cast<std::size_t>(action.pad_axis)];
    if (!std::isfinite(value))
        return 0.0f;
    return action.invert ? -value : value;
}

std::uint32_t pad_navigation_flags(const vx_gamepad_state& pad, std::int32_t button)
{
    const input_action_table& table = input_action_table_get();
    std::uint32_t flags = 0;
    const std::pair<std::int32_t, std::uint32_t> bindings[] = {
        {action_ui_select, ui_navigation_select},
        {action_ui_back, ui_navigation_back},
        {action_ui_context, ui_navigation_context},
        {action_ui_tab_left, ui_navigation_tab_left},
        {action_ui_tab_right, ui_navigation_tab_right}};
    // Flags are combined, so a button bound to both select and back gives 1 | 2 = 3, and an
    // unbound one leaves 0.
    for (const auto& [index, flag] : bindings)
    {
        const input_action& action = table[static_cast<std::size_t>(index)];
        if (action.pad_index == pad.index && action.pad_button == button)
            flags |= flag;
    }
    return flags;
}
