// The sound events through the real applier: a table sound at a position (158) and a creature's
// sound (167), each a play request of the scene's positional manager after its checks.

#include "effects_audio/effects/c_audio_context.h"
#include "effects_audio/sound_bank/sound_handle.h"
#include "engine/core/rate_limited_log.h"
#include "server/events/tests/event_application_rig.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{

// Sends sound events through the applier and observes two outcomes: the play requests counted by
// the scene's audio and the lines written to a log. An accepted event raises the count and logs
// nothing, while a refused one leaves the count alone and, in the table tests, is logged. Table
// sounds go in through play, which adds and applies one event at once. Creature sounds
// additionally need a lookup for the creature and one for its sound ids, which the tests put into
// the rig's state before applying.
class sound_event_rig : public event_application_rig
{
public:
    sound_event_rig()
    {
        state.log = &lines;
        audio_context_initialise(scene.audio_context, nullptr, 1.0f);
    }

    // Only the id, the position and the first value vary; the rest are fixed finite numbers, so a
    // refusal comes from one of those three.
    void play(std::uint32_t id, const vx_vec3d& position, float first = 5.0f)
    {
        auto& e = add<c_server_to_client_event_play_sfx>();
        e.sound_index = id;
        e.position = position;
        e.value_a = first;
        e.value_b = 30.0f;
        e.value_c = e.value_d = e.value_e = 1.0f;
        apply();
    }

    // Must stay declared before lines, which takes a reference to it: members are built in the
    // order of their declaration.
    event_rig_log sink;
    rate_limited_log lines{sink, 100};
};

TEST(SoundEvents, ATableSoundPlaysOnlyForAnIdOfTheTableAndFiniteValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* what;
        std::uint32_t id;
        vx_vec3d position;
        float first;
        std::uint64_t requests;
    } rows[] = {
        {"the connector sound", 149, {1, 2, 3}, 5.0f, 1},
        {"the last id", 498, {1, 2, 3}, 5.0f, 1},
        {"id 499", 499, {1, 2, 3}, 5.0f, 0},
        {"id 500", 500, {1, 2, 3}, 5.0f, 0},
        {"the largest id", 0xFFFFFFFFu, {1, 2, 3}, 5.0f, 0},
        {"a position that is not a number", 149, {nan, 2, 3}, 5.0f, 0},
        {"a value that is not finite", 149, {1, 2, 3}, std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        sound_event_rig rig;
        rig.play(r.id, r.position, r.first);
        EXPECT_EQ(rig.scene.audio.play_requests, r.requests);
        // Even an accepted request starts no voice here, so the request counter is what the test
        // has to look at.
        EXPECT_TRUE(rig.scene.audio.voices.empty());
        EXPECT_EQ(rig.sink.text_.empty(), r.requests == 1) << rig.sink.text_;
    }
}

// One creature of kind 3 whose lists hold 2, 1 and 0 ids; list 1's id is past the table.
std::int32_t fake_creature_sounds(std::int32_t kind, std::int32_t variant, std::int32_t position)
{
    if (kind != 3)
        return -1;
    // List 0 holds the ids 150 and 151, at positions 0 and 1.
    if (variant == 0 && position < 2)
        return 150 + position;
    // 499 is the first id that the table test above refuses, so this entry is listed and still
    // must not play.
    if (variant == 1 && position < 1)
        return 499;
    // Marks the end of a list, and here also any list that holds nothing.
    return -1;
}

// The first row asks for list 0, index 1, which gives id 151 and one request. The next one shows
// that a size that is not a number does not stop the sound.
TEST(SoundEvents, ACreatureSoundNeedsItsCreatureAListedIndexAndATableId)
{
    const struct
    {
        const char* what;
        std::int32_t kind;
        float size;
        std::uint8_t list;
        std::uint8_t index;
        std::uint64_t requests;
        bool logged;
    } rows[] = {
        {"an alert sound", 3, 1.0f, 0, 1, 1, false},
        {"a size that is not a number", 3, std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, false},
        {"an index past its list", 3, 1.0f, 0, 2, 0, true},
        {"an empty list", 3, 1.0f, 2, 0, 0, true},
        {"a listed id past the table", 3, 1.0f, 1, 0, 0, true},
        {"a list kind above 2", 3, 1.0f, 3, 0, 0, true},
        {"a creature kind past the table", 105, 1.0f, 0, 0, 0, true},
        {"a negative creature kind", -1, 1.0f, 0, 0, 0, true},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        sound_event_rig rig;
        sound_handle kept;
        // Given a voice in advance so that a change is visible: a played sound replaces the handle
        // with an empty one, a refused one must leave this voice alone.
        kept.voice.reset_new(new sound_voice);
        rig.state.creature_sounds = &fake_creature_sounds;
        // Captures the row and the handle by reference, so it may be called only within this round
        // of the loop.
        rig.state.find_creature = [&](std::uint32_t id) -> std::optional<creature_sound_target>
        {
            if (id != 77)
                return std::nullopt;
            return creature_sound_target{r.kind, r.size, {1.0, 2.0, 3.0}, &kept};
        };
        auto& e = rig.add<c_server_to_client_event_play_creature_sfx>();
        e.object_id = 77;
        e.value = r.list;
        e.sound_index = r.index;
        // No creature has the id 78, so this second event must add neither a request nor a log
        // line; the rows that play expect one request and an empty log.
        rig.add<c_server_to_client_event_play_creature_sfx>().object_id = 78;
        rig.apply();
        EXPECT_EQ(rig.scene.audio.play_requests, r.requests);
        // A played sound's handle is the play request's: empty on the server.
        EXPECT_EQ(kept.voice.get() == nullptr, r.requests == 1);
        EXPECT_EQ(!rig.sink.text_.empty(), r.logged) << rig.sink.text_;
    }
}

// Neither lookup is set in the state. Unlike a bad index, this is passed over without a log line.
TEST(SoundEvents, ACreatureSoundWithoutCreaturesIsIgnored)
{
    sound_event_rig rig;
    auto& e = rig.add<c_server_to_client_event_play_creature_sfx>();
    e.object_id = 1;
    rig.apply();
    EXPECT_EQ(rig.scene.audio.play_requests, 0u);
    EXPECT_TRUE(rig.sink.text_.empty());
}

} // namespace
