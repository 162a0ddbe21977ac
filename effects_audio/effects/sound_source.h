#pragma once
// sound_source: the sound of one working part, bound to one sfx_data of its owner's definition
// and driven every tick by that owner. It runs the play-state machine (idle, start, loop, end),
// picks the intensity layer and the one above it, and moves a level fader and a loop fader. No
// voice is played on the server: its six handles stay empty, and a sound output would read the
// states and levels kept here. Used only by its owner's tick.

#include "effects_audio/effects/sound_fader.h"
#include "effects_audio/records/sfx_data.h"
#include "effects_audio/sound_bank/sound_handle.h"
#include "engine/core/math/easing.h"
#include "engine/core/math/vx_vec_types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

enum class e_sound_source_state : std::uint32_t
{
    idle = 0,
    start = 1,
    loop = 2,
    end = 3,
};

enum class e_sound_source_kind : std::uint32_t
{
    // Never started.
    none = 0,
    // Started by play_at.
    one_shot = 1,
    // Started by set_playing.
    looping = 4,
};

class alignas(64) sound_source
{
public:
    static constexpr float level_fade_steps = 10.0f;
    static constexpr float loop_fade_steps = 20.0f;
    // The intensity moves at most this far toward its target per call.
    static constexpr float intensity_step = 0.1f;

    sound_source() { construct(); }
    sound_source(const sound_source&) = delete;
    sound_source& operator=(const sound_source&) = delete;
    ~sound_source() { destroy(); }

    // The initial values: unbound, idle, volume and pitch 1, both faders at 0.
    void construct();
    // Stores the binding and the definition (not owned; null leaves the source silent). With a
    // layer, the loop fader's duration becomes the first layer's blend duration (checked).
    void bind(void* new_audio_binding, const sfx_data* new_definition);
    // Idle and unbound; the binding stays.
    void unbind();
    // On starts a looping sound from idle or end; off sends a started or looping sound to its end
    // part (a one-shot to idle). Inline: most calls find the source already where `on` asks.
    void set_playing(bool on, const vx_vec3d& at)
    {
        const bool started = state == e_sound_source_state::start || state == e_sound_source_state::loop;
        if (on != started)
            change_playing(on, at);
    }
    // Starts a one-shot sound at the position, or only its end part.
    void play_at(const vx_vec3d& at, float new_volume, float new_pitch, bool end_only);
    // Moves the intensity toward the target, stores volume and pitch and steps the selected layer
    // and the one above it. Inline up to the steps: a resting source takes none.
    void set_levels(float new_volume, float new_pitch, float intensity_target)
    {
        const std::uint32_t n = layer_count();
        if (n == 0)
            return;
        // A target that is not a number would stick the intensity at NaN: it stays where it is.
        if (std::isfinite(intensity_target))
        {
            const float d = std::clamp(intensity_target - intensity, -intensity_step, intensity_step);
            intensity = std::clamp(intensity + d, 0.0f, 1.0f);
        }
        volume = std::isfinite(new_volume) ? new_volume : 0.0f;
        pitch = std::isfinite(new_pitch) ? new_pitch : 1.0f;
        // A step of a layer changes nothing of a source that rests idle or looping: skip both.
        if (!resting())
            step_selected_layers(n);
    }
    // One step of the state machine and both faders for the layer; a layer outside the
    // definition stops the source.
    void select_loop_variant(std::uint32_t layer);
    // set_playing, the position, then set_levels.
    void update(bool on, const vx_vec3d& at, float new_volume, float new_pitch, float intensity_target);
    // Resets both faders and releases the end, loop and start handles.
    void destroy();

    [[nodiscard]] bool is_bound() const { return definition != nullptr; }
    // Bound and in its start, loop or end part: what the world can hear.
    [[nodiscard]] bool is_sounding() const { return is_bound() && state != e_sound_source_state::idle; }
    [[nodiscard]] std::uint32_t layer_count() const
    {
        return definition != nullptr ? definition->layers.size() : 0;
    }
    // The layer set_levels steps first: floor((layers - 1) x intensity), 0 without layers.
    [[nodiscard]] std::uint32_t selected_layer() const;

    // The fields a resting source's tick reads and writes come first, within one cache line of a
    // record that starts on one.
    const sfx_data* definition = nullptr;
    vx_vec3d position;
    e_sound_source_state state = e_sound_source_state::idle;
    float volume = 1.0f;
    float pitch = 1.0f;
    // 0..1.
    float intensity = 0.0f;

private:
    // The play states in which a layer step would change nothing, one bit per state: idle while
    // both faders are linear and at rest, loop when they are also aimed at 1. Kept by every
    // operation that moves a fader.
    std::uint8_t rest_states = 0;

public:
    e_sound_source_kind kind = e_sound_source_kind::none;
    // The owner's audio object from its bind step; kept, not used here.
    void* audio_binding = nullptr;
    std::array<sound_handle, 2> start_handles;
    std::array<sound_handle, 2> loop_handles;
    std::array<sound_handle, 2> end_handles;

    // To 1 in the loop part, to 0 in the end part. Moved only by the source's own operations.
    [[nodiscard]] const c_math_blend_value<float>& loop_fader() const { return loop_fader_; }
    // To 1 from the start part on, to 0 in the end part.
    [[nodiscard]] const c_math_blend_value<float>& level_fader() const { return level_fader_; }

private:
    // set_playing for a source that is not yet where `on` asks.
    void change_playing(bool on, const vx_vec3d& at);
    // selected_layer for a definition of n layers.
    [[nodiscard]] std::uint32_t layer_below_intensity(std::uint32_t n) const;
    // select_loop_variant for a layer known to lie inside the definition, without rest_states.
    void move_layer();
    // The selected layer's step and, below the top layer, the next one's.
    void step_selected_layers(std::uint32_t n);
    // Idle, or looping with both faders brought to 1, and both faders at rest: a step of a layer
    // would leave every field as it is.
    [[nodiscard]] bool resting() const
    {
        return ((rest_states >> (static_cast<std::uint32_t>(state) & 7u)) & 1u) != 0;
    }
    // rest_states worked out again from the faders.
    void note_faders();

    c_math_blend_value<float> loop_fader_;
    c_math_blend_value<float> level_fader_;
};
