/*
 * Steps a source's play state and its two faders, once or twice per tick depending on the
 * intensity. An update settles the play state, stores the position, then sets the levels, which
 * lead to move_layer unless the source rests. move_layer does the shared work of state change,
 * retargeting and stepping, but leaves rest_states alone, so whoever calls it must call
 * note_faders afterwards. Stale bits there would make set_levels skip fades that still have to
 * run.
 */
#include "effects_audio/effects/sound_source.h"

#include "effects_audio/effects/sound_fader.h"
#include "effects_audio/records/sfx_data.h"

#include <algorithm>
#include <cmath>

namespace
{

float source_finite_or(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

void sound_source::construct()
{
    for (std::array<sound_handle, 2>* handles : {&start_handles, &loop_handles, &end_handles})
        for (sound_handle& handle : *handles)
            handle.construct();
    audio_binding = nullptr;
    definition = nullptr;
    state = e_sound_source_state::idle;
    kind = e_sound_source_kind::none;
    position = {};
    volume = 1.0f;
    pitch = 1.0f;
    loop_fader_ = sound_fader_make(loop_fade_steps);
    level_fader_ = sound_fader_make(level_fade_steps);
    intensity = 0.0f;
    note_faders();
}

void sound_source::bind(void* new_audio_binding, const sfx_data* new_definition)
{
    audio_binding = new_audio_binding;
    definition = new_definition;
    // A definition without layers leaves the loop fader's earlier duration in place.
    if (new_definition != nullptr && new_definition->layers.size() != 0)
        sound_fader_set_duration(loop_fader_, new_definition->layers.at(0).loop_blend_duration);
    note_faders();
}

void sound_source::unbind()
{
    state = e_sound_source_state::idle;
    definition = nullptr;
}

std::uint32_t sound_source::selected_layer() const
{
    return layer_below_intensity(layer_count());
}

std::uint32_t sound_source::layer_below_intensity(std::uint32_t n) const
{
    if (n == 0 || !(intensity > 0.0f))
        return 0;
    // Checked: the intensity is kept finite in 0..1, where truncation is the floor; the layer stays
    // below the count whatever it holds.
    const float scaled = static_cast<float>(n - 1) * std::min(intensity, 1.0f);
    // With 4 layers, intensity 0.5 gives 1.5 and so layer 1; intensity 1 gives the top layer, 3.
    return std::min(static_cast<std::uint32_t>(scaled), n - 1);
}

void sound_source::change_playing(bool on, const vx_vec3d& at)
{
    if (on)
    {
        if (state != e_sound_source_state::idle && state != e_sound_source_state::end)
            return;
        // An ending source whose definition was set to null goes idle here rather than staying in
        // its end part.
        state = e_sound_source_state::idle;
        if (!is_bound())
            return;
        kind = e_sound_source_kind::looping;
        state = e_sound_source_state::start;
        volume = 1.0f;
        pitch = 1.0f;
        position = at;
        return;
    }
    if (state == e_sound_source_state::start || state == e_sound_source_state::loop)
        state = kind == e_sound_source_kind::looping ? e_sound_source_state::end : e_sound_source_state::idle;
}

void sound_source::play_at(const vx_vec3d& at, float new_volume, float new_pitch, bool end_only)
{
    state = e_sound_source_state::idle;
    if (!is_bound())
        return;
    kind = e_sound_source_kind::one_shot;
    volume = source_finite_or(new_volume, 0.0f);
    pitch = source_finite_or(new_pitch, 1.0f);
    position = at;
    state = end_only ? e_sound_source_state::end : e_sound_source_state::start;
}

void sound_source::step_selected_layers(std::uint32_t n)
{
    // Both layers lie inside the definition: each is one step of a layer.
    const std::uint32_t a = layer_below_intensity(n);
    // With 3 layers at intensity 0.4 the first layer is 0, so two moves run and a looping source
    // goes from start to loop and aims the loop fader in one call. At intensity 1 only one move
    // runs.
    move_layer();
    if (a + 1 < n)
        move_layer();
    note_faders();
}

void sound_source::select_loop_variant(std::uint32_t layer)
{
    if (layer >= layer_count())
    {
        state = e_sound_source_state::idle;
        kind = e_sound_source_kind::none;
        return;
    }
    move_layer();
    note_faders();
}

void sound_source::move_layer()
{
    switch (state)
    {
    case e_sound_source_state::start:
        sound_fader_retarget(level_fader_, 1.0f);
        state =
            kind == e_sound_source_kind::looping ? e_sound_source_state::loop : e_sound_source_state::idle;
        break;
    case e_sound_source_state::loop:
        sound_fader_retarget(level_fader_, 1.0f);
        sound_fader_retarget(loop_fader_, 1.0f);
        break;
    case e_sound_source_state::end:
        state = e_sound_source_state::idle;
        sound_fader_retarget(level_fader_, 0.0f);
        sound_fader_retarget(loop_fader_, 0.0f);
        break;
    case e_sound_source_state::idle:
        break;
    }
    // Also run when idle: the end part lasts a single move, and the fades to 0 it starts continue
    // afterwards. From 0 to 1 over 10 steps, the first step still gives 0, the eleventh reaches 1
    // and the twelfth settles the fader.
    sound_fader_step(loop_fader_);
    sound_fader_step(level_fader_);
}

void sound_source::note_faders()
{
    const bool still = loop_fader_.mode == e_blend_mode_linear && level_fader_.mode == e_blend_mode_linear &&
                       sound_fader_at_rest(loop_fader_) && sound_fader_at_rest(level_fader_);
    // Looping aims both faders at 1, so faders resting at 0 must not count as rest in that state
    // or they would never rise.
    const bool at_one = loop_fader_.target == 1.0f && level_fader_.target == 1.0f;
    const auto bit = [](e_sound_source_state s) { return 1u << static_cast<std::uint32_t>(s); };
    // Settled at 1 this stores 5 (bits 0 and 2), settled at 0 it stores 1. Start and end get no
    // bit because a move changes the state.
    rest_states = static_cast<std::uint8_t>((still ? bit(e_sound_source_state::idle) : 0u) |
                                            (still && at_one ? bit(e_sound_source_state::loop) : 0u));
}

void sound_source::update(bool on, const vx_vec3d& at, float new_volume, float new_pitch,
                          float intensity_target)
{
    set_playing(on, at);
    position = at;
    set_levels(new_volume, new_pitch, intensity_target);
}

void sound_source::destroy()
{
    sound_fader_reset(loop_fader_);
    sound_fader_reset(level_fader_);
    note_faders();
    for (std::array<sound_handle, 2>* handles : {&end_handles, &loop_handles, &start_handles})
        for (sound_handle& handle : *handles)
            sound_handle_reset(handle);
}
