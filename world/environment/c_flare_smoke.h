#pragma once
// c_flare_smoke: the coloured smoke plume of a burning flare. Puffs rise from the source, drift
// with the clouds' wind (faster when the clock runs fast) and shrink away after their lifetime.

#include "effects_audio/effects/flare_effect_store.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"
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

// The light a flare's plume carries: at the source, in the flare's colour, its radius the
// plume's per-tick value.
struct flare_smoke_light
{
    vx_vec3d position;
    vx_vec3d previous_position;
    vx_vec3 colour;
    float radius = 0.0f;
    std::uint8_t flare_flag = 1;
};

class c_flare_smoke
{
public:
    // Puffs a flare's plume keeps at most: one a tick over the shortest puff life. Every process
    // steps them, the server too, so the bound is the server's cost as much as the picture.
    static constexpr std::uint32_t flare_puff_limit = 150;

    // A burning flare's plume: emitting at the flare, in its colour, for the burn time left,
    // linked to the flare record.
    void start_for_flare(const vx_shared_ptr<flare_record>& handle);
    // Before a tick: the source follows the linked flare while an owner holds it and it burns;
    // otherwise emitting stops and the link is let go.
    void follow_flare();
    // After a tick: the light at the source, as bright as the per-tick value.
    void place_light();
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
    // Step 2's value, also kept here for the plume's own light.
    float per_tick_value = 0.0f;
    // The flare that feeds the plume; empty once it went out or its object let it go.
    vx_shared_ptr<flare_record> flare;
    flare_smoke_light light;

private:
    void step_puffs(float rate, const c_clouds& clouds);
};
