#pragma once
// The collector's object section: the live records' movable objects (colour, despawn fade, drill
// rod segments, the dropped strobe's and red beacon's lights), animals (pose, eye lights, wakes)
// and creatures (animation scaled by size). Characters have their own section.

#include "render/collector/render_collect_context.h"

#include <cstdint>

class c_object_record;

// The fade of an object that despawns at tick t (0: never) at its age: 1 until its last 60
// ticks, then down to 0 at t.
[[nodiscard]] float movable_despawn_alpha(std::int32_t despawn_tick, std::int32_t age);
// Copies a drill rod of n segments draws (1 for any other object, at most 64); their offsets
// along z are 5 - 5n, 15 - 5n ... 5n - 5.
[[nodiscard]] std::uint32_t movable_segment_copies(std::int32_t type, float scale, std::uint32_t segments);
// The strobe and beacon lights a dropped equipment record shows this frame; none when it is off,
// dark in its cycle or another item.
void collect_record_lights(render_collect_context& ctx, const c_object_record& record,
                           const vx_mat4d& transform, const vx_mat4d& transform_prev);

void collect_objects(render_collect_context& ctx);
