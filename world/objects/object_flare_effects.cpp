/*
 * Keeps the light effect of flare and glow stick objects in step with their record, one tick at a
 * time. The tick creates a missing effect from the record, moves it to the live object and
 * advances it. For flares the state runs both ways: the record seeds a new effect and can relight
 * a created one, and afterwards takes over the effect's state. Glow sticks only fade in and write
 * nothing back.
 */
#include "world/objects/object_flare_effects.h"

#include "effects_audio/effects/c_particle_manager.h"
#include "effects_audio/effects/flare_effect_store.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object.h"

#include <algorithm>

namespace
{

// The glow's fade-in per tick.
constexpr float glow_fade_step = 0.005f;

// Passes on the record's stored state instead of a fixed starting one, which lets a reloaded flare
// resume.
void make_flare(c_object_record& record, c_scene_object& live, const object_flare_context& context)
{
    const object_flare_flags flags = object_flare_flags_of(record);
    flare_record_create(context.store, live.flare, context.particles, live.get_position(), record.flare_color,
                        record.flare_state, flags.smoke, flags.parachute, flags.infrared,
                        flags.short_burning);
}

} // namespace

bool object_type_is_flare(std::int32_t type)
{
    return type == dynamic_object_type_hand_flare || type == dynamic_object_type_flare_parachute ||
           type == dynamic_object_type_flare_signal;
}

object_flare_flags object_flare_flags_of(const c_object_record& record)
{
    // The empty braces pick the struct's defaults, so smoke is on and the record's own three flags
    // are ignored for this type.
    if (record.type == dynamic_object_type_hand_flare)
        return {};
    return {.smoke = record.flare_smoke,
            .parachute = record.flare_parachute,
            .infrared = record.flare_infrared,
            // Fired from a flare gun (62) or a vehicle's launcher (63): a fifth of the burn.
            .short_burning = true};
}

void object_flare_effects_tick(c_object_record& record, const object_flare_context& context,
                               const vx_vec3& wind)
{
    c_scene_object* live = record.live_object.get();
    if (live == nullptr)
        return;
    if (object_type_is_flare(record.type))
    {
        if (!live->flare)
            make_flare(record, *live, context);
        // This reference is used again after the flare's tick, so that tick must leave the same
        // flare record in the handle.
        flare_record& flare = *live->flare;
        flare.position = live->get_position();
        flare.previous_position = live->transform_previous.translation();
        flare_record_tick(live->flare, context.physics, live->physics_object, wind);
        // A flare set alight again (state 2) leaves the created state.
        if (record.flare_state == flare_state_igniting && flare.state == flare_state_created)
            flare.state = flare_state_igniting;
        // Must follow the relight check: written earlier, the flare's created state would
        // overwrite the record's state 2 and the relight would be lost.
        record.flare_state = static_cast<std::int32_t>(flare.state);
        if (flare.state == flare_state_finished)
            record.mark_removed();
        return;
    }
    if (record.type == dynamic_object_type_glow_stick)
    {
        if (!live->glow)
            glow_record_create(context.store, live->glow, live->get_position(), record.flare_color);
        glow_record& glow = *live->glow;
        glow.position = live->get_position();
        glow.previous_position = live->transform_previous.translation();
        // At 0.005 per tick a fade from 0 takes about 200 ticks; the min stops the last step at 1.
        if (glow.fade < 1.0f)
            glow.fade = std::min(glow.fade + glow_fade_step, 1.0f);
    }
}
