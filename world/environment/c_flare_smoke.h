#pragma once
// c_flare_smoke: the coloured smoke plume of a burning flare. Puffs rise from the source, drift
// with the clouds' wind (faster when the clock runs fast) and shrink away after their lifetime.

#include "engine/core/math/vx_vec_types.h"
#include "world/environment/puff_record.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class c_clouds;

// What the plume hands back to the flare that owns it.
struct flare_smoke_owner
{
    // Set each tick to 4.5 + 3 rand.
    float per_tick_value = 0.0f;
    vx_vec3d source_position;
};

class c_flare_smoke
{
public:
    // The wave height at a position.
    using ocean_height = std::function<float(const vx_vec3d&)>;

    // One tick at the clock's rate (not finite reads 1).
    void tick(float rate, const c_clouds& clouds, const ocean_height& ocean);
    // A new puff at the source, in the plume's colour.
    void spawn_puff(puff_record& puff, const vx_vec3d& source) const;
    // Not emitting and no puffs left: the owner drops the plume.
    [[nodiscard]] bool finished() const { return !emitting && puffs.empty(); }

    std::vector<puff_record> puffs;
    vx_vec3d source_position;
    flare_smoke_owner* owner = nullptr;
    bool emitting = true;
    bool under_water = false;
    bool timed = false;
    std::int32_t remaining_ticks = 0;
    std::uint32_t maximum_puffs = 0;
    std::array<std::uint8_t, 3> colour{255, 255, 255};

private:
    void step_puffs(float rate, const c_clouds& clouds);
};
