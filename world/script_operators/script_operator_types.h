#pragma once
// The values the script operations share across their groups: the request queue a seat request
// goes to, what the calling script's host holds, and a seat's inputs as a script sets them.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_event_queue.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>

class c_application_data;
class c_client_to_server_request;
class vx_platform;

// The application's outgoing request queue.
using script_request_queue = vx_event_queue<c_client_to_server_request>;

// What the calling script's host holds, handed to the add-on spawning operations.
struct script_operator_context
{
    c_application_data* application = nullptr;
    vx_platform* platform = nullptr;
    const vx_string* script_name = nullptr;
};

// A seat's control inputs as a script sets them.
struct script_seat_controls
{
    std::array<float, 4> axes{};
    std::array<bool, 6> hotkeys{};
    bool trigger = false;
};

// A vehicle's component as a script names it: at a voxel of the vehicle, or by its display name
// (the first byte-wise match). It points at the caller's values for the length of one call.
struct script_component_address
{
    std::uint32_t vehicle_id = 0;
    // Null: by name.
    const vx_vec3i* voxel = nullptr;
    const vx_string* name = nullptr;

    [[nodiscard]] static script_component_address at_voxel(std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return {vehicle_id, &voxel, nullptr};
    }
    [[nodiscard]] static script_component_address by_name(std::uint32_t vehicle_id, const vx_string& name)
    {
        return {vehicle_id, nullptr, &name};
    }
};
