/*
 * Creates, ages and drops the records behind flares and glows. Each create function leaves one
 * reference in the caller's handle and a second in the store, and the sweep drops a record once
 * the store's reference is the last. In between, flare_record_tick takes a flare from igniting
 * through burning and burnt out to finished on three countdown timers, feeding its effect through
 * the holder and sending pushes and damping to its body.
 */
#include "effects_audio/effects/flare_effect_store.h"

#include "effects_audio/effects/c_particle_manager.h"
#include "effects_audio/effects/effect_particle_maths.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"

#include <algorithm>
#include <cmath>

namespace
{

// The timers count down by this each tick.
constexpr float flare_tick_seconds = 0.01666f;
constexpr vx_color igniting_colour{255, 232, 128, 255};

// Compacts in place and in order: held records slide down over dropped ones, then the tail is
// popped. With A held, B known to the store alone and C held, B is reset, C moves to slot 1, kept
// ends at 2 and one slot is popped.
template <typename T>
void sweep_records(vx_ring_array<vx_shared_ptr<T>>& list)
{
    std::uint32_t kept = 0;
    const std::uint32_t count = list.size();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (list.at(i).count() <= 1)
        {
            list.at(i).reset();
            continue;
        }
        if (kept != i)
            list.at(kept) = std::move(list.at(i));
        ++kept;
    }
    while (list.size() > kept)
        list.pop_back();
}

void flare_push(vx_physics_scene& physics, vx_physics_scene_object* object, const vx_vec3& push)
{
    if (object == nullptr || !vx_vec3_is_finite(push))
        return;
    if (push.x != 0.0f || push.y != 0.0f || push.z != 0.0f)
        physics.apply_impulse(object, push, {0.0f, 0.0f, 0.0f}, false);
}

} // namespace

void flare_effect_store::sweep()
{
    sweep_records(flare_records);
    sweep_records(glow_records);
}

vx_shared_ptr<flare_record>&
flare_record_create(flare_effect_store& store, vx_shared_ptr<flare_record>& handle,
                    c_particle_manager& manager, const vx_vec3d& position, const vx_color& colour,
                    std::int32_t initial_state, bool smoke, bool parachute, bool infrared, bool short_burning)
{
    handle = vx_make_shared<flare_record>();
    flare_record& record = *handle;
    // The range is tested on the signed value, so a negative saved state falls back to igniting
    // instead of becoming a huge unsigned one.
    record.state = initial_state >= static_cast<std::int32_t>(flare_state_created) &&
                           initial_state <= static_cast<std::int32_t>(flare_state_finished)
                       ? static_cast<std::uint32_t>(initial_state)
                       : flare_state_igniting;
    record.position = position;
    record.colour = colour;
    record.smoke = smoke;
    record.parachute = parachute;
    record.infrared = infrared;
    const float burn = smoke ? 300.0f : 180.0f;
    // A plain flare gets 180 to 216 s. The short-burning cut applies to the lengthened time, which
    // leaves 36 to 43.2 s of it.
    record.burn_time = burn + effect_uniform() * 0.2f * burn;
    if (short_burning)
        record.burn_time *= 0.2f;
    const float ignition = parachute ? (short_burning ? 2.0f : 4.0f) : 0.2f;
    record.ignition_time = ignition + effect_uniform() * 0.2f * ignition;
    record.afterglow_time = 30.0f;
    record.holder.effect_list = &manager.flare_effects;
    store.flare_records.push_back(handle);
    return handle;
}

void flare_record_tick(const vx_shared_ptr<flare_record>& handle, vx_physics_scene& physics,
                       vx_physics_scene_object* object, const vx_vec3& wind)
{
    flare_record* record = handle.get();
    if (record == nullptr)
        return;
    // Read once, so a state change made below takes effect on the next tick and no tick runs two
    // stages.
    const std::uint32_t state = record->state;
    if (state == flare_state_igniting || state == flare_state_burning)
    {
        flare_push(physics, object, wind * 0.2f);
        if (object != nullptr)
            physics.set_active(object);
    }
    // Sent in every state and ahead of the switch, so the parachute's stronger damping while
    // burning comes after it.
    if (object != nullptr)
        physics.set_damping(object, 0.2f, 0.05f);
    switch (state)
    {
    case flare_state_igniting:
        record->holder.emit(record->position, igniting_colour, false, 0.01f);
        // The shortest ignition, 0.2 s, takes 13 ticks: twelve of them leave 0.00008 s.
        record->ignition_time -= flare_tick_seconds;
        if (record->ignition_time <= 0.0f)
            record->state = flare_state_burning;
        break;
    case flare_state_burning:
    {
        // The flare dims over its last 2 s.
        record->holder.emit(record->position, record->colour, record->smoke,
                            std::min(0.5f * record->burn_time, 1.0f));
        if (!record->attachments_released)
        {
            record->first_attachment.reset();
            record->second_attachment.reset();
            record->attachments_released = true;
        }
        if (record->parachute)
        {
            if (object != nullptr)
                physics.set_damping(object, 0.98f, 0.05f);
            flare_push(physics, object, wind * 5.0f);
        }
        record->burn_time -= flare_tick_seconds;
        if (record->burn_time <= 0.0f)
        {
            record->state = flare_state_burnt_out;
            if (c_particle_effect_flare* effect = record->holder.effect)
                effect->active = false;
        }
        break;
    }
    case flare_state_burnt_out:
        record->afterglow_time -= flare_tick_seconds;
        if (record->afterglow_time <= 0.0f)
            record->state = flare_state_finished;
        break;
    default:
        break;
    }
}

// Works in whole bytes. For (200, 100, 50) the spread is 150, the saturation 150 * 255 / 200 = 191
// and the hue 50 * 43 / 150 = 14. Black keeps hue and saturation at 0 and so comes out white.
vx_vec3 glow_bright_colour(const vx_color& colour)
{
    const int r = colour.r;
    const int g = colour.g;
    const int b = colour.b;
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    std::uint8_t hue = 0;
    std::uint8_t saturation = 0;
    if (high != 0)
    {
        const int spread = high - low;
        saturation = static_cast<std::uint8_t>(spread * 255 / high);
        // As high is at most 255, the saturation is 0 just when the spread is 0, so this test also
        // guards the divisions by spread.
        if (saturation != 0)
        {
            int h = 0;
            if (r == high)
                h = (g - b) * 43 / spread;
            else if (g == high)
                h = (b - r) * 43 / spread + 85;
            else
                h = (r - g) * 43 / spread - 85;
            // The cast wraps a negative hue round the byte circle: pure blue gives -85, stored as
            // 171.
            hue = static_cast<std::uint8_t>(h);
        }
    }
    const vx_color bright =
        vx_color_from_hsv(static_cast<float>(hue) / 255.0f, static_cast<float>(saturation) / 255.0f, 1.0f);
    return {static_cast<float>(bright.r) / 255.0f, static_cast<float>(bright.g) / 255.0f,
            static_cast<float>(bright.b) / 255.0f};
}

vx_shared_ptr<glow_record>& glow_record_create(flare_effect_store& store, vx_shared_ptr<glow_record>& handle,
                                               const vx_vec3d& position, const vx_color& colour)
{
    handle = vx_make_shared<glow_record>();
    glow_record& record = *handle;
    record.position = position;
    record.colour = colour;
    record.bright_colour = glow_bright_colour(colour);
    record.fade = 0.0f;
    record.light_factor = 1.0f;
    store.glow_records.push_back(handle);
    return handle;
}

// Gives up the owner's reference; the record itself stays in the store until the next sweep finds
// no other holder.
void flare_record_handle_reset(vx_shared_ptr<flare_record>& handle)
{
    handle.reset();
}

void glow_record_handle_reset(vx_shared_ptr<glow_record>& handle)
{
    handle.reset();
}
