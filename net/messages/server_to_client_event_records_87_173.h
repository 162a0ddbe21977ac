#pragma once
// Element records and fixed runs of values inside the server-to-client events with type ids 87
// to 173.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/network_lists.h"
#include "engine/serialise/vx_binary_stream.h"
#include "net/messages/message_body.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

// One inventory entry of a name and a flag: string, bool.
struct c_named_flag_entry
{
    vx_string name;
    bool flag = false;

    auto fields() { return body_fields(name, flag); }
};

// A reward: name string, amount u32, kind u32 (0 unlocks the component named `name`, 1 adds
// `amount` to the currency, 2 to the research points).
inline void serialise_body_field(vx_binary_stream& stream, c_reward_entry& reward)
{
    stream.serialise_string(reward.name);
    stream.serialise_value(reward.amount);
    stream.serialise_value(reward.type);
}

// The motion state of one body or sub-body of a vehicle, by mode (`kind`):
// - 1: rotation, then the position in full (16 + 24 bytes);
// - 2: rotation, then the position as three f32 (16 + 12 bytes): narrowed when written, widened
//   when read, and (0, 0, 0) when fewer than 12 bytes are left;
// - any other: only the kind byte.
//
// A list of these is read like every list: a count of 0 or above 32768 gives an empty list, and
// the list holds exactly the elements read, never more than the input carries. Its count need not
// match the vehicle's bodies, so an applier that indexes elements by body must check each index
// against the list's size.
struct c_body_motion_state
{
    std::uint8_t kind = 0;
    vx_quat rotation;
    vx_vec3d position;
};

inline constexpr std::uint8_t body_motion_full = 1;
inline constexpr std::uint8_t body_motion_narrow = 2;

// The nearest f32; a value beyond the f32 range becomes an infinity of its sign.
[[nodiscard]] inline float narrow_coordinate(double value)
{
    if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
    {
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

inline void serialise_body_field(vx_binary_stream& stream, c_body_motion_state& state)
{
    stream.serialise_value(state.kind);
    if (state.kind != body_motion_full && state.kind != body_motion_narrow)
    {
        return;
    }
    stream.serialise_value(state.rotation);
    if (state.kind == body_motion_full)
    {
        stream.serialise_value(state.position);
        return;
    }
    vx_vec3 narrow(narrow_coordinate(state.position.x), narrow_coordinate(state.position.y),
                   narrow_coordinate(state.position.z));
    if (stream.is_writing())
    {
        stream.serialise_value(narrow);
        return;
    }
    const bool complete = stream.bytes_left() >= sizeof(narrow);
    // A short input is still offered to the stream, which notes the cut.
    stream.serialise_value(narrow);
    state.position = complete ? vx_vec3d(narrow.x, narrow.y, narrow.z) : vx_vec3d();
}

// The list form of the motion states: every list's rule, except that reading drops an element
// whose kind byte is past the end of the input (it was never sent).
inline void serialise_body_field(vx_binary_stream& stream, vx_ring_array<c_body_motion_state>& list)
{
    bool cut = false;
    stream.serialise_list(list,
                          [&stream, &cut](c_body_motion_state& state)
                          {
                              cut = !stream.is_writing() && stream.bytes_left() == 0;
                              serialise_body_field(stream, state);
                          });
    if (cut)
    {
        list.pop_back();
    }
}
