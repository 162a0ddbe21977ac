// Hand-held radios in the world layers: receivers take the voices of the transmitters talking on
// their channel while they have a signal; records nobody else holds leave the lists in the tick.

#include "world/environment/c_world_layers.h"
#include "world/environment/radio_record.h"
#include "world/environment/world_layers_tick_context.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

// Fills a c_world_layers with transmitters and receivers, runs an update and compares the voices
// each receiver ends up with. The first two tests call radio_records_update on the two lists
// directly; the last goes through c_world_layers::tick, which also drops records that only the
// lists still hold. The tests keep their own shared pointers for as long as a record has to count.
// voices_of copies a record's voices into a std::vector so that they can be compared with an
// expected list, order included.
std::vector<std::uint32_t> voices_of(const radio_record& record)
{
    return {record.voices.begin(), record.voices.end()};
}

TEST(RadioRecords, ReceiversTakeTheVoicesOfTheirChannelWhileTheyHaveASignal)
{
    c_world_layers layers;
    struct talker
    {
        std::int32_t channel;
        bool transmitting;
        std::uint32_t peer;
    };
    // On channel 3 peer 4 talks through two radios and peer 9 is not transmitting, so a receiver
    // there must end with {4, 7}: the duplicate is merged and the silent radio skipped.
    const talker talkers[] = {{3, true, 4}, {3, true, 7}, {3, false, 9}, {5, true, 11}, {3, true, 4}};
    std::vector<vx_shared_ptr<radio_record>> held;
    for (const talker& t : talkers)
    {
        vx_shared_ptr<radio_record> record = layers.add_radio_transmitter();
        record->channel = t.channel;
        record->transmitting = t.transmitting;
        record->voices.push_back(t.peer);
        held.push_back(record);
    }
    struct listener
    {
        const char* name;
        std::int32_t channel;
        float signal;
        std::vector<std::uint32_t> voices;
    };
    const listener listeners[] = {
        {"channel 3 with a signal: each talking peer once", 3, 0.5f, {4, 7}},
        {"channel 5", 5, 1.0f, {11}},
        {"no signal", 3, 0.0f, {}},
        {"a signal that is not a number", 3, std::numeric_limits<float>::quiet_NaN(), {}},
        {"off", -1, 1.0f, {}},
        {"a channel nobody talks on", 8, 1.0f, {}},
    };
    for (const listener& l : listeners)
    {
        SCOPED_TRACE(l.name);
        vx_shared_ptr<radio_record> receiver = layers.add_radio_receiver();
        receiver->channel = l.channel;
        receiver->signal = l.signal;
        // Peer 99 is on no transmitter. The update has to replace what the list held rather than
        // append to it, also in the rows that expect no voices.
        receiver->voices.push_back(99);
        radio_records_update(layers.radio_receivers, layers.radio_transmitters);
        EXPECT_EQ(voices_of(*receiver), l.voices);
        held.push_back(receiver);
    }
}

TEST(RadioRecords, AReceiverCarriesAtMostSixteenVoices)
{
    c_world_layers layers;
    std::vector<vx_shared_ptr<radio_record>> held;
    // Forty distinct peers on one channel, so merging duplicates cannot bring the count down to
    // the limit.
    for (std::uint32_t peer = 1; peer <= 40; ++peer)
    {
        vx_shared_ptr<radio_record> record = layers.add_radio_transmitter();
        record->channel = 0;
        record->transmitting = true;
        record->voices.push_back(peer);
        held.push_back(record);
    }
    vx_shared_ptr<radio_record> receiver = layers.add_radio_receiver();
    receiver->channel = 0;
    receiver->signal = 1.0f;
    radio_records_update(layers.radio_receivers, layers.radio_transmitters);
    EXPECT_EQ(receiver->voices.size(), radio_voice_limit);
}

TEST(RadioRecords, TheTickDropsRecordsOnlyTheListsHoldAndUpdatesTheRest)
{
    c_world_layers layers;
    vx_shared_ptr<radio_record> transmitter = layers.add_radio_transmitter();
    transmitter->channel = 2;
    transmitter->transmitting = true;
    transmitter->voices.push_back(6);
    vx_shared_ptr<radio_record> receiver = layers.add_radio_receiver();
    receiver->channel = 2;
    receiver->signal = 1.0f;
    {
        // This handle ends with the block, which leaves the list as the only holder, so one
        // receiver of two must remain after the tick.
        vx_shared_ptr<radio_record> dropped = layers.add_radio_receiver();
    }
    world_layers_tick_context context;
    layers.tick(context);
    EXPECT_EQ(layers.radio_transmitters.size(), 1u);
    ASSERT_EQ(layers.radio_receivers.size(), 1u);
    EXPECT_EQ(voices_of(*receiver), std::vector<std::uint32_t>{6});
    // Releasing the handle leaves the transmitter only in its list. Within one tick the list loses
    // it and the receiver, still held here, goes from {6} to no voices.
    transmitter = {};
    layers.tick(context);
    EXPECT_EQ(layers.radio_transmitters.size(), 0u);
    EXPECT_TRUE(receiver->voices.empty()) << "the talker's radio is gone";
}

} // namespace
