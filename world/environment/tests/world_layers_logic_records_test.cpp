// The world layers' records of the logic blocks: player sensor counts by zone and mask, audio
// passed by channel within its cap, reflectors and transponder strength, and records that leave
// once only the list holds them.

#include "world/environment/c_world_layers.h"
#include "world/environment/world_layers_tick_context.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Every character it knows, whatever the sphere (the layers test the zone themselves).
class listed_characters final : public world_character_query
{
public:
    void characters_near(const vx_vec3d& /*centre*/, float /*radius*/,
                         vx_ring_array<world_character_point>& out) override
    {
        // Counted so that a test can tell how often a tick asks for characters.
        ++queries;
        for (const world_character_point& point : points)
            out.push_back(point);
    }
    // The position and kind of each character; the kind is what a sensor's mask selects on.
    std::vector<world_character_point> points;
    int queries = 0;
};

TEST(WorldLayersLogicRecords, PlayerSensorsCountByZoneAndMask)
{
    // One sensor and its surroundings for a single tick, with the count expected afterwards.
    struct zone_case
    {
        const char* name;
        std::int32_t kind;
        vx_vec3d normal;
        std::uint32_t mask;
        std::vector<world_character_point> characters;
        std::uint32_t count;
    };
    const vx_vec3d centre{100.0, 0.0, 0.0};
    // Bit n of the mask admits characters of kind n: 1 takes kind 0, the players, 6 takes kinds 1
    // and 2, and 7 takes all three. Sensor kind 1 counts in the whole sphere, kind 0 only on the
    // side its normal points to, so in the last case the character below the centre is left out.
    const std::vector<zone_case> cases = {
        {"player at 4 m", 1, {0, 1, 0}, 1, {{{104.0, 0.0, 0.0}, 0}}, 1},
        {"player at 6 m", 1, {0, 1, 0}, 1, {{{106.0, 0.0, 0.0}, 0}}, 0},
        {"players only", 1, {0, 1, 0}, 1, {{{101.0, 0.0, 0.0}, 0}, {{101.0, 0.0, 0.0}, 1}}, 1},
        {"others only",
         1,
         {0, 1, 0},
         6,
         {{{101.0, 0.0, 0.0}, 0}, {{101.0, 0.0, 0.0}, 1}, {{101.0, 0.0, 0.0}, 2}},
         2},
        {"hemisphere", 0, {0, 1, 0}, 7, {{{100.0, 1.0, 0.0}, 0}, {{100.0, -1.0, 0.0}, 0}}, 1},
    };
    for (const zone_case& c : cases)
    {
        c_world_layers layers;
        listed_characters characters;
        characters.points = c.characters;
        vx_shared_ptr<logic_player_sensor_record> zone = layers.add_player_sensor();
        zone->kind = c.kind;
        // At x = 100 with a radius of 5, the characters at 104 and 106 lie just inside and just
        // outside.
        zone->centre = centre;
        zone->radius = 5.0f;
        zone->normal = c.normal;
        zone->mask = c.mask;
        world_layers_tick_context context;
        context.characters = &characters;
        layers.tick(context);
        EXPECT_EQ(zone->count, c.count) << c.name;
        // One sensor costs one query a tick, whatever it finds.
        EXPECT_EQ(characters.queries, 1) << c.name;
    }
}

TEST(WorldLayersLogicRecords, RecordsLeaveWithTheirLastHolder)
{
    c_world_layers layers;
    world_layers_tick_context context;
    {
        vx_shared_ptr<logic_player_sensor_record> zone = layers.add_player_sensor();
        vx_shared_ptr<logic_audio_heard_record> heard = layers.add_logic_radio_transmitter();
        vx_shared_ptr<logic_audio_sent_record> sent = layers.add_logic_radio_receiver();
        vx_shared_ptr<vehicle_radar_point> reflector = layers.add_point_reflector();
        reflector->position = {1.0, 2.0, 3.0};
        reflector->size = 4.0f;
        // The handles are still held, so this tick must keep the records and take in the
        // reflector's size set just before it.
        layers.tick(context);
        EXPECT_EQ(layers.player_sensors.size(), 1u);
        ASSERT_EQ(layers.reflectors.size(), 1u);
        EXPECT_EQ(layers.reflectors.at(0).size, 4.0f);
    }
    // The block has ended and released the handles. The count falls only now, because the pruning
    // is part of the tick.
    layers.tick(context);
    EXPECT_EQ(layers.player_sensors.size(), 0u);
    EXPECT_EQ(layers.logic_audio_heard.size(), 0u);
    EXPECT_EQ(layers.logic_audio_sent.size(), 0u);
    EXPECT_EQ(layers.reflectors.size(), 0u);
}

TEST(WorldLayersLogicRecords, AudioPassesOnItsChannelWithinTheCap)
{
    c_world_layers layers;
    world_layers_tick_context context;
    // The names cross over: a receiver block passes what it picked up into the layers, so it gets
    // the sent record, while a transmitter block gets the heard one.
    vx_shared_ptr<logic_audio_sent_record> sent = layers.add_logic_radio_receiver();
    vx_shared_ptr<logic_audio_heard_record> heard = layers.add_logic_radio_transmitter();
    vx_shared_ptr<logic_audio_heard_record> other = layers.add_logic_radio_transmitter();
    sent->channel = 3;
    heard->channel = 3;
    heard->active = true;
    // Active like the first listener and different only in channel, so silence here can come only
    // from the channel.
    other->channel = 4;
    other->active = true;
    // Five samples over the cap; the listener gets the cap and the five show up in the layers'
    // drop count.
    for (std::uint32_t i = 0; i < logic_audio_sample_limit + 5; ++i)
        sent->samples.push_back(0.25f);
    layers.tick(context);
    EXPECT_EQ(heard->samples.size(), logic_audio_sample_limit);
    EXPECT_EQ(other->samples.size(), 0u);
    EXPECT_EQ(layers.dropped_audio_samples, 5u);
    EXPECT_EQ(sent->status, 1);
    // The block leaves the channel at -1: nothing links.
    sent->channel = -1;
    layers.tick(context);
    // The samples of the last tick are gone too: each tick starts a listener's buffer again, so a
    // block has to read it before the next one.
    EXPECT_EQ(heard->samples.size(), 0u);
    EXPECT_EQ(sent->status, 0);
}

TEST(WorldLayersLogicRecords, TransponderStrengthFallsWithDistance)
{
    c_world_layers layers;
    // With no transponders at all the answer is 0.
    EXPECT_EQ(layers.transponder_strength_at({}), 0.0f);
    vx_shared_ptr<transponder_record> record = layers.find_or_add_transponder(5, 0, {});
    record->position = {1000.0, 0.0, 0.0};
    EXPECT_FLOAT_EQ(layers.transponder_strength_at({}), 0.4f);
    // The strength at the transponder itself is 2, so unlike the point sources it is not limited
    // to 1.
    EXPECT_FLOAT_EQ(layers.transponder_strength_at({1000.0, 0.0, 0.0}), 2.0f);
    // The record is still held and listed; the flag alone silences it.
    record->is_transmitting = false;
    EXPECT_EQ(layers.transponder_strength_at({}), 0.0f);
}

} // namespace
