/*
 * Steps a smoke plume as a list of puffs that appear at the source, rise, grow and then shrink
 * away. start_for_flare copies what it needs from the flare record; after that a tick runs
 * follow_flare, tick and place_light in that order, since tick spawns at the position follow_flare
 * set and place_light reads the value tick drew. When emission stops, the puffs in flight run out
 * on their own before finished turns true.
 */
#include "world/environment/c_flare_smoke.h"

#include "engine/core/math/vx_mat.h"
#include "world/environment/c_clouds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace
{

float smoke_rand()
{
    return static_cast<float>(std::rand() & 0x7fff) / 32767.0f;
}

// Raises the byte to the power 2.2 to make it linear: 128 becomes 56, while 0 and 255 stay as they
// are.
std::uint32_t smoke_linear_byte(std::uint8_t value)
{
    const double f = std::pow(static_cast<double>(value) / 255.0, 2.2);
    return static_cast<std::uint32_t>(std::lround(std::clamp(f, 0.0, 1.0) * 255.0));
}

} // namespace

void c_flare_smoke::spawn_puff(puff_record& puff, const vx_vec3d& source) const
{
    puff = puff_record{};
    puff.position = source;
    // Red sits in the lowest byte and alpha, always 255, in the highest.
    puff.colour_1 = smoke_linear_byte(colour[0]) | (smoke_linear_byte(colour[1]) << 8) |
                    (smoke_linear_byte(colour[2]) << 16) | (0xffu << 24);
    puff.colour_2 = 0xffu << 24;
    for (float& axis : puff.target_scale)
        axis = 0.03f + 0.02f * smoke_rand();
    puff.scale = {0.03f, 0.03f, 0.03f};
    puff.values = {0.11f * smoke_rand() - 0.01f, 0.16f + 0.06f * smoke_rand(), 0.11f * smoke_rand() - 0.01f};
    // Between 150 and 300, so step_puffs can divide by it.
    puff.lifetime = 150.0f + 150.0f * smoke_rand();
    const float two_pi = 2.0f * std::numbers::pi_v<float>;
    const vx_mat3 r = vx_mat3_rotation_y(smoke_rand() * two_pi) * vx_mat3_rotation_x(smoke_rand() * two_pi);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            puff.rotation.m[c * 4 + row] = r.m[c * 3 + row];
    puff.rebuild_transform();
    puff.previous_transform = puff.transform;
}

void c_flare_smoke::tick(float rate, const c_clouds& clouds, const ocean_height& ocean)
{
    if (!std::isfinite(rate))
        rate = 1.0f;
    // The water test here is the previous tick's, as under_water is refreshed further down.
    // maximum_puffs starts at 0, so a plume emits nothing until it is set.
    if (emitting && !under_water && puffs.size() < maximum_puffs)
        spawn_puff(puffs.emplace_back(), source_position);
    per_tick_value = 4.5f + 3.0f * smoke_rand();
    if (owner != nullptr)
        owner->per_tick_value = per_tick_value;
    if (ocean)
        under_water = source_position.y < static_cast<double>(ocean(source_position));
    if (timed)
    {
        // The count is in ticks and ignores the rate.
        if (remaining_ticks <= 0)
            emitting = false;
        else
            --remaining_ticks;
    }
    if (owner != nullptr)
        owner->source_position = source_position;
    step_puffs(rate, clouds);
}

void c_flare_smoke::start_for_flare(const vx_shared_ptr<flare_record>& handle)
{
    // The handle must hold a record, as it is read without a check.
    const flare_record& record = *handle;
    flare = handle;
    colour = {record.colour.r, record.colour.g, record.colour.b};
    source_position = record.position;
    emitting = true;
    maximum_puffs = flare_puff_limit;
    // The burn left, in ticks; the link stops the plume sooner when the flare goes out.
    timed = true;
    // The upper bound keeps the value within the 32-bit cast below; a burn time of 10.01 gives
    // 600.6 and rounds up to 601 ticks.
    const float ticks =
        std::isfinite(record.burn_time) ? std::clamp(record.burn_time * 60.0f, 0.0f, 1.0e6f) : 0.0f;
    remaining_ticks = static_cast<std::int32_t>(std::ceil(ticks));
    light.colour = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f};
    light.position = source_position;
    light.previous_position = source_position;
    puffs.reserve(flare_puff_limit + 1);
}

void c_flare_smoke::follow_flare()
{
    if (!flare)
        return;
    const flare_record& record = *flare;
    // The store and this plume alone hold it: its object let it go.
    const bool held = flare.count() > 2;
    if (!held || record.state != flare_state_burning)
    {
        emitting = false;
        // record refers into the shared flare, so the link is dropped only after the last read of
        // it.
        flare.reset();
        return;
    }
    const vx_vec3d& at = record.position;
    // A position that is not finite leaves the source at its last good place.
    if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
        source_position = at;
}

void c_flare_smoke::place_light()
{
    // Saved before the move, so the two positions span this tick's motion.
    light.previous_position = light.position;
    light.position = source_position;
    light.radius = per_tick_value;
}

void c_flare_smoke::step_puffs(float rate, const c_clouds& clouds)
{
    const std::size_t excess = puffs.size() > maximum_puffs ? puffs.size() - maximum_puffs : 0;
    for (std::size_t i = 0; i < puffs.size(); ++i)
    {
        puff_record& puff = puffs[i];
        puff.previous_transform = puff.transform;
        puff.age = i < excess ? std::max(puff.age, puff.lifetime) : puff.age + rate;
        // Motion speeds up with age: the factor is 0.1 at birth, 1.1 at half life and 2.1 at the
        // end.
        const double t = puff.age / puff.lifetime * 2.0 + 0.1;
        puff.position.x += t * clouds.wind_x * puff.values[0] * rate;
        puff.position.y += t * puff.values[1];
        puff.position.z += t * clouds.wind_z * puff.values[2] * rate;
        if (puff.age > puff.lifetime)
        {
            for (float& axis : puff.scale)
                axis *= 0.98f;
        }
        else
        {
            // Growth also picks up with age, adding at most 0.01 per axis at a quarter of the
            // life. The axes draw separately, so puffs become uneven.
            const float growth = 0.02f * std::sqrt(puff.age / puff.lifetime);
            for (float& axis : puff.scale)
                axis += smoke_rand() * growth;
        }
        puff.rebuild_transform();
    }
    std::erase_if(
        puffs,
        [](const puff_record& puff) {
            // Both tests are needed: a new puff starts at scale 0.03, below the limit, and only
            // its age keeps it. One that ends its life at scale 1 shrinks by 2 % a tick and goes
            // after about 80 ticks.
            return puff.age > puff.lifetime && std::min({puff.scale[0], puff.scale[1], puff.scale[2]}) < 0.2f;
        });
}
