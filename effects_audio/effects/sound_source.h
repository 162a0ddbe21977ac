#pragma once
// sound_source: a sound with start, loop and end parts held by a component. This build keeps
// the state only (binding, playing, levels, one-shot plays); nothing is heard on the server.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

struct sfx_data;

enum class e_sound_source_state : std::uint8_t
{
    idle,
    // Start part, then loop.
    playing,
    // End part after a stop.
    ending,
};

class sound_source
{
public:
    sound_source() = default;
    sound_source(const sound_source&) = delete;
    sound_source& operator=(const sound_source&) = delete;
    ~sound_source() { destroy(); }

    // Unbound, idle, zero levels.
    void construct();
    // Stores the definition's entry (not owned; null unbinds) and its variant count.
    void bind(const sfx_data* entry);
    // On starts from idle or from the end part; off stops a playing sound into its end part.
    void set_playing(bool on, const vx_vec3d& position);
    // Volume and pitch are taken as given; the intensity moves at most 0.1 toward `intensity`.
    void set_levels(float new_volume, float new_pitch, float intensity);
    // Plays the sound once at the position.
    void play_at(const vx_vec3d& position, float new_volume, float new_pitch);
    // Switches the loop to the variant (a layer index; past the last layer it takes the last).
    void select_loop_variant(std::uint32_t variant);
    // Back to unbound and idle with both blend values reset.
    void destroy();

    [[nodiscard]] bool is_bound() const { return entry != nullptr; }

    const sfx_data* entry = nullptr;
    std::uint32_t variant_count = 0;
    e_sound_source_state state = e_sound_source_state::idle;
    vx_vec3d position;
    float volume = 0.0f;
    float pitch = 1.0f;
    float current_intensity = 0.0f;
    // The loop variant playing, and the blend time between loop variants in fader steps.
    std::uint32_t loop_variant = 0;
    float loop_blend_duration = 10.0f;
    // The positional audio context the sound plays in (not owned; kept when unbound).
    void* audio_context = nullptr;
    // How often it was bound, started from idle or the end part, and played once.
    std::uint32_t bind_count = 0;
    std::uint32_t start_count = 0;
    std::uint32_t play_once_count = 0;
};
