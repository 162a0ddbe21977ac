#pragma once
// The collector's wildlife sections: birds within 200 m of the view, fish by their species'
// models, and the fish schools.

#include "render/collector/render_collect_context.h"

#include <cstdint>

class c_scene_bird;
class c_fish;

// Birds farther than this from the view position are not drawn.
inline constexpr double bird_draw_distance = 200.0;

// Whether a bird at that squared distance, in that behaviour state, is drawn.
[[nodiscard]] bool bird_is_drawn(std::int32_t behaviour, double distance_squared);
// The uniform scale of a bird kind's skeleton root (3, and 4.5 for kind 4); 0 for a kind outside
// 0 to 9.
[[nodiscard]] float bird_root_scale(std::int32_t kind);

void collect_birds(render_collect_context& ctx, c_scene_bird& bird);
void collect_fish(render_collect_context& ctx, const c_fish& fish);
// Birds, then fish.
void collect_wildlife(render_collect_context& ctx);
// The herring's skeleton root is scaled by this for a school.
inline constexpr float fish_school_root_scale = 30.0f;
// The fish schools, whatever the flags: the asset set's herring posed at each school's frame; a
// school whose transform is not finite is skipped.
void collect_fish_schools(render_collect_context& ctx);
