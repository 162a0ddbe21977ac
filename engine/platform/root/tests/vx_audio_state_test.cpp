/*
 * Covers the shared audio state: its starting values, the list of player streams, what reset lets
 * go of, and use from several threads. Tests that read pools or lists directly hold the guard from
 * lock(), but release it before calling the state's own methods, which the threads call without a
 * guard. Reference counts serve as evidence of who still owns a stream or sample.
 */
#include "engine/platform/root/vx_audio_state.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

// Takes a pool of any payload and size. It does no locking, so the caller holds the state's guard;
// it serves for both a new state and one that was reset.
template <typename Payload, std::uint32_t N>
void expect_initial(const vx_sound_pool<Payload, N>& pool)
{
    EXPECT_EQ(pool.gain, 1.0f);
    for (const vx_sound_slot<Payload>& slot : pool.slots)
    {
        EXPECT_EQ(slot.id, 0);
        EXPECT_EQ(slot.gain, 1.0f);
        EXPECT_FALSE(slot.sample);
        EXPECT_EQ(slot.started, 0u);
        EXPECT_FALSE(slot.voice);
        EXPECT_FALSE(slot.active);
    }
}

} // namespace

TEST(VxAudioState, StartsWithInitialPoolsAndNoStreams)
{
    vx_audio_state state;
    const vx_fair_mutex::guard held = state.lock();
    EXPECT_EQ(state.pool_a.slots.size(), 8u);
    EXPECT_EQ(state.pool_b.slots.size(), 16u);
    EXPECT_EQ(state.stream_state.pool_c.slots.size(), 8u);
    EXPECT_EQ(state.stream_state.pool_d.slots.size(), 4u);
    expect_initial(state.pool_a);
    expect_initial(state.pool_b);
    expect_initial(state.stream_state.pool_c);
    expect_initial(state.stream_state.pool_d);
    EXPECT_TRUE(state.entries.empty());
    EXPECT_TRUE(state.stream_state.player_streams.empty());
    EXPECT_EQ(state.listener_position.x, 0.0f);
    EXPECT_EQ(state.listener_position.y, 0.0f);
    EXPECT_EQ(state.listener_position.z, 0.0f);
}

TEST(VxAudioState, PlayerStreamIsSharedWithTheList)
{
    vx_audio_state state;
    vx_shared_ptr<vx_audio_player_stream> first;
    // The returned reference is the caller's own handle, now filled in, not a copy of it.
    EXPECT_EQ(&state.add_player_stream(first), &first);
    ASSERT_TRUE(first);
    // One reference is the caller's handle and the other is the list's.
    EXPECT_EQ(first.count(), 2u);
    EXPECT_EQ(first->range, 15.0f);
    EXPECT_EQ(first->timestamp, 0u);
    EXPECT_TRUE(first->incoming.empty());
    EXPECT_TRUE(first->outgoing.empty());
    for (const std::uint8_t byte : first->state)
    {
        EXPECT_EQ(byte, 0);
    }
    for (const std::uint32_t counter : first->counters)
    {
        EXPECT_EQ(counter, 0u);
    }

    // With the first stream these make 33, one more than 32, which leaves the list with a capacity
    // of 64. Entries keep their insertion order across that growth.
    std::vector<vx_shared_ptr<vx_audio_player_stream>> more(32);
    for (auto& handle : more)
    {
        state.add_player_stream(handle);
    }
    {
        const vx_fair_mutex::guard held = state.lock();
        const auto& streams = state.stream_state.player_streams;
        ASSERT_EQ(streams.size(), 33u);
        EXPECT_EQ(streams.capacity(), 64u);
        EXPECT_EQ(streams.at(0).get(), first.get());
        EXPECT_EQ(streams.at(32).get(), more.back().get());
    }

    state.reset();
    // Reset drops the list's reference only; a stream lives on while its caller keeps a handle.
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(more.back().count(), 1u);
}

TEST(VxAudioState, ResetReleasesSlotHandles)
{
    vx_audio_state state;
    vx_shared_ptr<vx_audio_sample> sample;
    vx_audio_sample_load(sample, vx_string("audio/fx5/lightning_close_01.ogg"));
    {
        const vx_fair_mutex::guard held = state.lock();
        vx_sound_slot<vx_sound_slot_shared_voice>& slot = state.pool_b.slots[3];
        slot.sample = sample;
        slot.voice = vx_make_shared<vx_sound_slot_shared_voice>();
        slot.voice->sample = sample;
        slot.active = true;
        state.pool_b.gain = 0.5f;
        state.entries.push_back({});
    }
    // The three owners are the local handle, the slot and the slot's voice. Getting back to 1
    // after reset therefore needs the voice itself destroyed, not just the slot's sample cleared.
    EXPECT_EQ(sample.count(), 3u);
    state.set_listener_position({1.0f, 2.0f, 3.0f});

    state.reset();
    EXPECT_EQ(sample.count(), 1u);
    EXPECT_EQ(state.get_listener_position().y, 0.0f);
    // Taken only after reset and get_listener_position have returned, for the direct reads that
    // follow.
    const vx_fair_mutex::guard held = state.lock();
    expect_initial(state.pool_b);
    EXPECT_TRUE(state.entries.empty());
}

TEST(VxAudioState, SampleLoadReadsNothingAndGivesAnEmptySample)
{
    vx_shared_ptr<vx_audio_sample> sample;
    // Loading a name still yields a sample object, with null data and zero size, so callers must
    // test the data and not just the handle.
    vx_audio_sample_load(sample, vx_string("audio/fx5/no_such_file.ogg"));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->data, nullptr);
    EXPECT_EQ(sample->size, 0u);
    EXPECT_EQ(sample->format, 0u);

    // Keeps the first sample alive, so its address cannot be reused and the pointer comparison
    // below means something. The second load must put a new object in the handle, leaving this as
    // the first sample's sole owner.
    const vx_shared_ptr<vx_audio_sample> kept = sample;
    vx_audio_sample_load(sample, vx_string("audio/fx5/lightning_far_06.ogg"));
    EXPECT_NE(sample.get(), kept.get());
    EXPECT_EQ(kept.count(), 1u);
}

TEST(VxAudioState, ConcurrentUsersTakeTheLock)
{
    vx_audio_state state;
    constexpr int threads = 4;
    constexpr int per_thread = 200;
    // Sized up front, so the outer vector never moves while threads hold references to its
    // elements.
    std::vector<std::vector<vx_shared_ptr<vx_audio_player_stream>>> handles(threads);
    std::vector<std::thread> users;
    for (int t = 0; t < threads; ++t)
    {
        handles[static_cast<std::size_t>(t)].resize(per_thread);
        // The thread index is captured by value because the loop variable changes while threads
        // run; each thread fills only its own inner vector.
        users.emplace_back(
            [&state, &mine = handles[static_cast<std::size_t>(t)], t]
            {
                for (auto& handle : mine)
                {
                    state.add_player_stream(handle);
                    state.set_listener_position({static_cast<float>(t), static_cast<float>(t), 0.0f});
                }
            });
    }
    for (std::thread& user : users)
    {
        user.join();
    }
    const vx_vec3 listener = state.get_listener_position();
    // Each thread writes its index to both x and y, so a mix of two writes, such as x = 1 with y =
    // 2, would show here. Which thread wrote last does not matter.
    EXPECT_EQ(listener.x, listener.y);
    const vx_fair_mutex::guard held = state.lock();
    // 4 threads times 200 streams gives 800; a lost insertion would leave fewer.
    EXPECT_EQ(state.stream_state.player_streams.size(), static_cast<std::uint32_t>(threads * per_thread));
}
