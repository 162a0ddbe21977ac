#pragma once
// The pilot-seat labels of a seat: its display name, its non-empty axis, trigger and hotkey
// label lines joined with "\n", and whether it has any custom label at all.

#include "engine/core/vx_string.h"

class c_scene_vehicle_component_seat;

struct seat_control_labels
{
    bool has_labels = false;
    vx_string seat_name;
    vx_string labels;
};

// `is_plain` is the logic's label mode; the server knows no key bindings, so key hints stay as
// their action names.
[[nodiscard]] seat_control_labels build_seat_control_labels(const c_scene_vehicle_component_seat& seat,
                                                            bool is_plain);
