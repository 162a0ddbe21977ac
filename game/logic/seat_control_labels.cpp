/*
 * Asks a seat for its axis, trigger and hotkey lines in that order and joins the non-empty ones
 * into one text, while a separate flag is worked out from the seat's raw labels.
 */
#include "game/logic/seat_control_labels.h"

#include "vehicle/components/c_scene_vehicle_component_seat.h"

#include <string>

seat_control_labels build_seat_control_labels(const c_scene_vehicle_component_seat& seat, bool is_plain)
{
    const c_scene_vehicle_component_seat::key_hint_expander expand = [](std::string_view text)
    { return vx_string(text); };
    seat_control_labels result;
    result.seat_name = seat.get_display_name();
    std::string joined;
    const auto add = [&](const vx_string& line)
    {
        if (line.view().empty())
            return;
        // The separator goes in front of every line but the first, so the text neither starts nor
        // ends with a newline.
        if (!joined.empty())
            joined += '\n';
        joined += line.view();
    };
    for (std::uint32_t i = 0; i < c_scene_vehicle_component_seat::axis_count; ++i)
    {
        add(seat.get_axis_label_line(i, is_plain, expand));
        // Tests the stored label, not the built line, so the flag does not depend on what the line
        // builder returns.
        result.has_labels = result.has_labels || !seat.axis_labels[i].view().empty();
    }
    add(seat.get_trigger_label_line(is_plain, expand));
    result.has_labels = result.has_labels || !seat.trigger_label.view().empty();
    for (std::uint32_t i = 0; i < c_scene_vehicle_component_seat::hotkey_count; ++i)
    {
        add(seat.get_hotkey_label_line(i, is_plain, expand));
        result.has_labels = result.has_labels || !seat.hotkey_labels[i].view().empty();
    }
    result.labels = vx_string(std::string_view(joined));
    return result;
}
