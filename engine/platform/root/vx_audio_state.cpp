/*
 * Implements the operations on the shared sound state. Each vx_audio_state method here holds the
 * lock for its whole body, so other lock holders see a stream added, or the whole state reset, as
 * one step. The sample loader takes no lock and touches just the caller's handle.
 */
#include "engine/platform/root/vx_audio_state.h"

#include <utility>

namespace
{

// A slot goes back to its initial values; its voice is released before its sample.
template <typename Payload, std::uint32_t N>
void reset_pool(vx_sound_pool<Payload, N>& pool)
{
    pool.gain = 1.0f;
    for (vx_sound_slot<Payload>& slot : pool.slots)
    {
        // The explicit releases fix the order: assigning a fresh slot goes through the members as
        // declared, which would replace the sample before the voice.
        slot.voice.release();
        slot.sample.release();
        slot = {};
    }
}

} // namespace

vx_shared_ptr<vx_audio_player_stream>&
vx_audio_state::add_player_stream(vx_shared_ptr<vx_audio_player_stream>& handle)
{
    const vx_fair_mutex::guard held = m_lock.lock();
    handle = vx_make_shared<vx_audio_player_stream>();
    stream_state.player_streams.push_back(handle);
    return handle;
}

void vx_audio_state::set_listener_position(const vx_vec3& position)
{
    const vx_fair_mutex::guard held = m_lock.lock();
    listener_position = position;
}

vx_vec3 vx_audio_state::get_listener_position()
{
    const vx_fair_mutex::guard held = m_lock.lock();
    // The returned copy is made before the guard lets go of the lock.
    return listener_position;
}

void vx_audio_state::reset()
{
    const vx_fair_mutex::guard held = m_lock.lock();
    reset_pool(pool_a);
    reset_pool(pool_b);
    entries.destroy();
    reset_pool(stream_state.pool_c);
    reset_pool(stream_state.pool_d);
    stream_state.player_streams.release_all();
    listener_position = {};
}

void vx_audio_sample_load(vx_shared_ptr<vx_audio_sample>& sample, vx_string path)
{
    sample = vx_make_shared<vx_audio_sample>();
    // The path is not used: no sample data is read.
    [[maybe_unused]] const vx_string dropped = std::move(path);
}
