#pragma once
// vx_audio_state: the platform's shared sound state. It holds state only (nothing is played here):
// four pools of sound slots, a list of further entries, the per-player stream records and the
// listener position. Its users (player records, the world, the game logic) reach it from the main and
// update threads and hold its lock for every access, one access at a time.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>

// A sound's sample data. Samples are not read from files on the server: every one is empty.
struct vx_audio_sample
{
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t format = 0;
};

// What a slot of pools A, C and D plays; filled by the effects and audio code.
struct vx_sound_slot_voice
{
};

// What a slot of pool B plays: a voice that shares its sample.
struct vx_sound_slot_shared_voice
{
    vx_shared_ptr<vx_audio_sample> sample;
};

template <typename Payload>
struct vx_sound_slot
{
    std::int32_t id = 0;
    float gain = 1.0f;
    vx_shared_ptr<vx_audio_sample> sample;
    std::uint64_t started = 0;
    // Declared after `sample`, so destroying a slot releases this handle first.
    vx_shared_ptr<Payload> voice;
    bool active = false;
};

template <typename Payload, std::uint32_t N>
struct vx_sound_pool
{
    float gain = 1.0f;
    std::array<vx_sound_slot<Payload>, N> slots{};
};

// A further sound entry; filled by the effects and audio code.
struct vx_audio_entry
{
};

// The stream of one player: two growable buffers and the stream's state.
struct vx_audio_player_stream
{
    vx_ring_array<std::uint8_t> incoming;
    vx_ring_array<std::uint8_t> outgoing;
    std::array<std::uint8_t, 32> state{};
    float range = 15.0f;
    std::uint64_t timestamp = 0;
    std::array<std::uint32_t, 3> counters{};
};

class vx_audio_state
{
public:
    static constexpr std::uint32_t pool_a_size = 8;
    static constexpr std::uint32_t pool_b_size = 16;
    static constexpr std::uint32_t pool_c_size = 8;
    static constexpr std::uint32_t pool_d_size = 4;

    struct streams
    {
        vx_sound_pool<vx_sound_slot_voice, pool_c_size> pool_c;
        vx_sound_pool<vx_sound_slot_voice, pool_d_size> pool_d;
        vx_ring_array<vx_shared_ptr<vx_audio_player_stream>> player_streams;
    };

    vx_audio_state() = default;
    vx_audio_state(const vx_audio_state&) = delete;
    vx_audio_state& operator=(const vx_audio_state&) = delete;

    // Held for every access to the members below.
    [[nodiscard]] vx_fair_mutex::guard lock() { return m_lock.lock(); }

    // Under the lock: makes a new stream record, points `handle` at it and keeps a second reference in
    // `player_streams`. Returns `handle`. The caller releases its handle under the lock too: the
    // handle's count is shared with the list.
    vx_shared_ptr<vx_audio_player_stream>& add_player_stream(vx_shared_ptr<vx_audio_player_stream>& handle);

    // Under the lock: the listener position the game logic writes each tick.
    void set_listener_position(const vx_vec3& position);
    [[nodiscard]] vx_vec3 get_listener_position();

    // Under the lock: releases every slot, entry and stream reference and resets the state to its
    // initial values.
    void reset();

    // Members; hold lock() while touching them.
    vx_sound_pool<vx_sound_slot_voice, pool_a_size> pool_a;
    vx_sound_pool<vx_sound_slot_shared_voice, pool_b_size> pool_b;
    vx_ring_array<vx_audio_entry> entries;
    streams stream_state;
    vx_vec3 listener_position{};

private:
    vx_fair_mutex m_lock;
};

// Points `sample` at a new, empty sample record; no file is read. The path is taken over and dropped.
void vx_audio_sample_load(vx_shared_ptr<vx_audio_sample>& sample, vx_string path);
