#pragma once
// ocean_patch_quadtree: the ocean patches around the camera. Square cells of 208 m (64 x 3.25)
// centred on the camera rounded to a multiple of 208; the grid is N x N cells either way, N the
// power of two that reaches the far distance. A node splits into four until it is a single cell or
// far enough away for its size; a camera high above the sea coarsens the patches by one cell of
// distance per 50 m above 1000 m.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "render/collector/mesh_batch_submission.h"

#include <cstdint>
#include <vector>

struct ocean_event;

inline constexpr double ocean_patch_cell = 208.0;
// A far distance that is not finite or not above 0 reads this; one above the cap reads the cap.
inline constexpr float render_far_distance_default = 8000.0f;
inline constexpr float render_far_distance_cap = 65536.0f;
// The altitude bias never exceeds this many cells.
inline constexpr std::int32_t ocean_altitude_bias_cap = 64;
inline constexpr std::uint32_t ocean_patch_lod_max = 5;

// One patch: its transform (scaled unit patch), its box and level of detail.
struct ocean_patch
{
    vx_mat4d transform;
    vx_aabbd box;
    std::uint32_t lod = 0;
    // Corner and size in cells relative to the centre cell.
    vx_vec2i corner;
    std::int32_t size = 0;
};

// The work list and the result, kept between frames so that a frame allocates nothing.
struct ocean_patch_scratch
{
    std::vector<ocean_patch_node> work;
    std::vector<ocean_patch> patches;
};

// The far distance held to (0, 65536]; a value outside is logged (rate-limited).
[[nodiscard]] float render_far_distance_checked(float far_distance);
// N = 2^ceil(log2(far / 208)), at least 1, for a checked far distance.
[[nodiscard]] std::int32_t ocean_grid_cells(float far_distance);
// round(max(height - 1000, 0) / 50) held to 0..64; not a number reads the cap.
[[nodiscard]] std::int32_t ocean_altitude_bias(double camera_height);
// The nearer edge of [x, x + s] to the centre cell (x on a tie).
[[nodiscard]] std::int32_t ocean_patch_near_edge(std::int32_t x, std::int32_t s);

// Fills scratch.patches for a camera; `event` (may be null) grows the boxes by the active tsunami.
void ocean_patches_build(ocean_patch_scratch& scratch, const vx_vec3d& camera, float far_distance,
                         float ocean_offset, const ocean_event* event);
