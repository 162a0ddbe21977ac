/*
 * Checks the layered sound source and its faders, first with tables of single transitions and
 * fades, then against a plain model of the same rules. A source is bound to a definition, switched
 * by set_playing or play_at, and advanced by set_levels, which moves the intensity and then takes
 * one or two layer steps through select_loop_variant. Those steps change the state and move both
 * faders, so fade lengths depend on the number of layers as well as on the number of calls. The
 * random test at the end feeds one sequence of calls to the real source and to the model and
 * compares them bit for bit after each call. Definitions are passed by pointer and are declared
 * before the sources that use them, so they outlive them.
 */
#include "effects_audio/effects/sound_fader.h"
#include "effects_audio/effects/sound_source.h"
#include "effects_audio/records/sfx_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

using state = e_sound_source_state;
using kind = e_sound_source_kind;

// Gives each layer the same blend duration. With 0 layers the definition is valid but has nothing
// to step through, which is a different case from having no definition.
sfx_data make_sfx(std::uint32_t layers, float blend_duration = 10.0f)
{
    sfx_data data;
    data.name = "engine";
    for (std::uint32_t i = 0; i < layers; ++i)
    {
        sfx_layer& layer = data.layers.emplace_back();
        layer.loop_blend_duration = blend_duration;
    }
    return data;
}

const vx_vec3d source_at{1.0, 2.0, 3.0};

// Bound, switched on and stepped `calls` times at the target.
void run(sound_source& source, std::uint32_t calls, float target = 1.0f)
{
    // Switch first, then levels, as an owner does each tick. The first pass goes from idle to
    // start and on to loop within one iteration; later passes find the switch already on and only
    // advance the fades.
    for (std::uint32_t i = 0; i < calls; ++i)
    {
        source.set_playing(true, source_at);
        source.set_levels(0.5f, 1.0f, target);
    }
}

} // namespace

TEST(SoundSource, TransitionsRowByRow)
{
    const sfx_data one = make_sfx(1);
    struct transition_case
    {
        const char* what;
        std::function<void(sound_source&)> before;
        std::function<void(sound_source&)> event;
        state to;
        kind kind_after;
        bool bound_after;
    };
    const auto on = [](sound_source& s) { s.set_playing(true, source_at); };
    const auto off = [](sound_source& s) { s.set_playing(false, source_at); };
    // A bare layer step, without the intensity change and stored levels that set_levels adds.
    const auto step = [](sound_source& s) { s.select_loop_variant(0); };
    // One call already reaches loop; the other two show that the state stays there.
    const auto looping = [&](sound_source& s) { run(s, 3); };
    const auto ending = [&](sound_source& s)
    {
        run(s, 3);
        s.set_playing(false, source_at);
    };
    const auto one_shot = [](sound_source& s) { s.play_at(source_at, 0.5f, 1.0f, false); };
    const auto nothing = [](sound_source&) {};
    // Each row starts from a fresh source bound to a one-layer definition, so layer 0 is valid and
    // layer 1 is the first index past the end.
    const transition_case cases[] = {
        {"idle, on", nothing, on, state::start, kind::looping, true},
        {"end, on", ending, on, state::start, kind::looping, true},
        {"start, on again", on, on, state::start, kind::looping, true},
        {"loop, on again", looping, on, state::loop, kind::looping, true},
        {"start, off, looping", on, off, state::end, kind::looping, true},
        {"loop, off, looping", looping, off, state::end, kind::looping, true},
        {"start, off, one-shot", one_shot, off, state::idle, kind::one_shot, true},
        {"idle, off", nothing, off, state::idle, kind::none, true},
        {"end, off", ending, off, state::end, kind::looping, true},
        {"loop, play_at", looping, one_shot, state::start, kind::one_shot, true},
        {"idle, play_at end only", nothing, [](sound_source& s) { s.play_at(source_at, 1.0f, 1.0f, true); },
         state::end, kind::one_shot, true},
        {"start, step, looping", on, step, state::loop, kind::looping, true},
        {"start, step, one-shot", one_shot, step, state::idle, kind::one_shot, true},
        {"end, step", ending, step, state::idle, kind::looping, true},
        {"loop, step past the layers", looping, [](sound_source& s) { s.select_loop_variant(1); },
         state::idle, kind::none, true},
        {"loop, unbind", looping, [](sound_source& s) { s.unbind(); }, state::idle, kind::looping, false},
    };
    for (const transition_case& c : cases)
    {
        sound_source source;
        // The audio binding is null here, yet the rows expect is_bound to be true: it is the
        // definition that counts, not the binding.
        source.bind(nullptr, &one);
        c.before(source);
        c.event(source);
        EXPECT_EQ(source.state, c.to) << c.what;
        EXPECT_EQ(source.kind, c.kind_after) << c.what;
        EXPECT_EQ(source.is_bound(), c.bound_after) << c.what;
    }

    // Unbound, the starts leave the source idle and the steps stop it.
    sound_source unbound;
    // These events run in turn on the same source, so each must leave it idle with no kind for the
    // next.
    for (const auto& event :
         {std::function<void(sound_source&)>(on), std::function<void(sound_source&)>(one_shot),
          std::function<void(sound_source&)>(step)})
    {
        event(unbound);
        EXPECT_EQ(unbound.state, state::idle);
        EXPECT_EQ(unbound.kind, kind::none);
    }
}

TEST(SoundSource, ALoopingSourceFadesInAndOut)
{
    struct fade_case
    {
        const char* what;
        std::uint32_t layers;
        float target;
        // Calls after which the level fader and the loop fader first read 1.
        std::uint32_t level_at_one;
        // With one layer the loop fader gets its target only on the second call, since the first
        // goes from start to loop. That call reads 0 and four more steps reach 1, hence 2 + 4.
        // With two steps per call, the sixth step falls in call 3. The level fader needs eleven
        // steps: call 11 with one step per call, call 6 with two.
        std::uint32_t loop_at_one;
    };
    // One layer steps once per call. Three layers at intensity 0.5 or below step twice (the layer
    // and the one above), so the fades finish in about half the calls.
    const fade_case cases[] = {
        {"one layer", 1, 1.0f, 11, 2 + 4},
        {"between two layers", 3, 0.5f, 6, 3},
    };
    for (const fade_case& c : cases)
    {
        const sfx_data data = make_sfx(c.layers, 4.0f);
        int binding = 0;
        sound_source source;
        source.bind(&binding, &data);
        EXPECT_EQ(source.audio_binding, &binding);
        EXPECT_FLOAT_EQ(source.loop_fader().duration, 4.0f) << c.what;
        EXPECT_FLOAT_EQ(source.level_fader().duration, 10.0f) << c.what;
        std::uint32_t level_first = 0;
        std::uint32_t loop_first = 0;
        for (std::uint32_t call = 1; call <= 20; ++call)
        {
            run(source, 1, c.target);
            EXPECT_EQ(source.state, state::loop) << c.what << ", call " << call;
            // Zero means not seen yet, which works because calls are counted from 1.
            if (level_first == 0 && source.level_fader().get() == 1.0f)
                level_first = call;
            if (loop_first == 0 && source.loop_fader().get() == 1.0f)
                loop_first = call;
            EXPECT_LE(source.level_fader().get(), 1.0f);
        }
        EXPECT_EQ(level_first, c.level_at_one) << c.what;
        EXPECT_EQ(loop_first, c.loop_at_one) << c.what;
        EXPECT_FLOAT_EQ(source.volume, 0.5f);
        EXPECT_EQ(source.position, source_at);

        // Off: end, then idle with both faders heading for 0.
        source.set_playing(false, source_at);
        EXPECT_EQ(source.state, state::end) << c.what;
        // The state goes idle on the first step after end, long before the sound has faded out.
        // With three layers the second step of this same call already runs in idle.
        source.set_levels(0.5f, 1.0f, c.target);
        EXPECT_EQ(source.state, state::idle) << c.what;
        EXPECT_FLOAT_EQ(source.level_fader().target, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(source.loop_fader().target, 0.0f) << c.what;
        // An idle source still steps its faders on each set_levels call, and that is what brings
        // them down to 0. An owner that stopped calling at idle would leave them part way.
        for (int i = 0; i < 30; ++i)
            source.set_levels(0.5f, 1.0f, c.target);
        EXPECT_FLOAT_EQ(source.level_fader().get(), 0.0f) << c.what;
        EXPECT_FLOAT_EQ(source.loop_fader().get(), 0.0f) << c.what;
    }
}

TEST(SoundSource, TheIntensityClimbsThroughTheLayers)
{
    const sfx_data three = make_sfx(3);
    sound_source source;
    source.bind(nullptr, &three);
    std::vector<std::uint32_t> layers;
    for (int i = 0; i < 10; ++i)
    {
        run(source, 1, 1.0f);
        layers.push_back(source.selected_layer());
    }
    // The intensity rises by 0.1 per call and the layer is floor(2 * intensity). It becomes 1 at
    // intensity 0.5 on the fifth call, and 2 only at exactly 1.0 on the tenth, so the steps must
    // add up to 1 without falling short.
    EXPECT_EQ(layers, (std::vector<std::uint32_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2}));
    EXPECT_FLOAT_EQ(source.intensity, 1.0f);

    // At the top layer only one step runs per call: the level fader's counter moves by one.
    const float counter = source.level_fader().step;
    run(source, 1, 1.0f);
    if (counter != 0.0f)
        EXPECT_FLOAT_EQ(source.level_fader().step, counter + 1.0f);
}

TEST(SoundSource, TargetsOutsideTheRangeOrNotNumbersKeepTheIntensityInRange)
{
    const sfx_data three = make_sfx(3);
    struct target_case
    {
        const char* what;
        float target;
        float volume;
        float pitch;
        // Intensity after one, then after five calls from 0.3.
        float after_one;
        float after_five;
        float stored_volume;
        float stored_pitch;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A finite target moves the intensity by at most 0.1 per call: from 0.3 toward -5 it reads
    // 0.2, 0.1 and then stays at 0. Infinity is treated like NaN and holds the intensity, rather
    // than driving it to the top. A volume that is not finite is stored as 0, a pitch as 1.
    const target_case cases[] = {
        {"-5 moves down and stops at 0", -5.0f, 0.7f, 1.3f, 0.2f, 0.0f, 0.7f, 1.3f},
        {"NaN leaves it", nan, nan, nan, 0.3f, 0.3f, 0.0f, 1.0f},
        {"+inf leaves it", inf, inf, -inf, 0.3f, 0.3f, 0.0f, 1.0f},
    };
    for (const target_case& c : cases)
    {
        sound_source source;
        source.bind(nullptr, &three);
        run(source, 3, 1.0f);
        // Stops the test if the starting intensity is off, since the expected values below are all
        // counted from 0.3.
        ASSERT_NEAR(source.intensity, 0.3f, 1e-6f);
        source.set_levels(c.volume, c.pitch, c.target);
        EXPECT_NEAR(source.intensity, c.after_one, 1e-6f) << c.what;
        for (int i = 0; i < 4; ++i)
            source.set_levels(c.volume, c.pitch, c.target);
        EXPECT_NEAR(source.intensity, c.after_five, 1e-6f) << c.what;
        EXPECT_FLOAT_EQ(source.volume, c.stored_volume) << c.what;
        EXPECT_FLOAT_EQ(source.pitch, c.stored_pitch) << c.what;
        // Index 2 is the last of three layers.
        EXPECT_LE(source.selected_layer(), 2u) << c.what;
        EXPECT_TRUE(std::isfinite(source.level_fader().get()) && std::isfinite(source.loop_fader().get()));
    }
}

TEST(SoundSource, OneShotsAndStopsOutsideTheLayers)
{
    const sfx_data one = make_sfx(1);
    {
        // End only: end, then idle with both faders heading for 0.
        sound_source source;
        source.bind(nullptr, &one);
        source.play_at(source_at, 0.25f, 2.0f, true);
        EXPECT_EQ(source.state, state::end);
        EXPECT_FLOAT_EQ(source.volume, 0.25f);
        EXPECT_FLOAT_EQ(source.pitch, 2.0f);
        EXPECT_EQ(source.position, source_at);
        // A single step takes the end state to idle and turns both faders toward 0.
        source.set_levels(0.25f, 2.0f, 0.0f);
        EXPECT_EQ(source.state, state::idle);
        EXPECT_FLOAT_EQ(source.level_fader().target, 0.0f);
        EXPECT_FLOAT_EQ(source.loop_fader().target, 0.0f);
    }
    {
        // An index equal to the layer count stops the source without a fader step.
        sound_source source;
        source.bind(nullptr, &one);
        run(source, 3);
        // Both the counter and the value are kept, because a step on a finished fader might change
        // one without the other.
        const float level_counter = source.level_fader().step;
        const float level = source.level_fader().get();
        source.select_loop_variant(1);
        EXPECT_EQ(source.state, state::idle);
        EXPECT_EQ(source.kind, kind::none);
        EXPECT_FLOAT_EQ(source.level_fader().step, level_counter);
        EXPECT_FLOAT_EQ(source.level_fader().get(), level);
    }
    {
        // Unbound: nothing changes, not even the stored volume.
        sound_source source;
        source.set_playing(true, source_at);
        source.set_levels(0.25f, 3.0f, 1.0f);
        source.update(true, source_at, 0.25f, 3.0f, 1.0f);
        EXPECT_EQ(source.state, state::idle);
        EXPECT_FLOAT_EQ(source.volume, 1.0f);
        EXPECT_FLOAT_EQ(source.pitch, 1.0f);
        EXPECT_FLOAT_EQ(source.intensity, 0.0f);
        EXPECT_FLOAT_EQ(source.level_fader().get(), 0.0f);
    }
    {
        // A definition without layers: the loop fader keeps its duration, and the levels do nothing.
        const sfx_data none = make_sfx(0);
        sound_source source;
        source.bind(nullptr, &none);
        // The blend duration is read from the first layer, so with no layer the fader stays at its
        // initial 20 steps.
        EXPECT_FLOAT_EQ(source.loop_fader().duration, 20.0f);
        source.update(true, source_at, 0.25f, 3.0f, 1.0f);
        // Having a definition is enough to start. The levels call then returns before storing
        // anything, so the volume is still the 1 set by the start and not 0.25.
        EXPECT_EQ(source.state, state::start);
        EXPECT_FLOAT_EQ(source.volume, 1.0f);
    }
}

TEST(SoundSource, BlendDurationsFromDataAreCheckedAndFadesFinish)
{
    struct duration_case
    {
        const char* what;
        float blend;
        float kept;
    };
    // Zero and below become one step, values that are not finite fall back to the default, and
    // finite ones are capped at the maximum.
    const duration_case cases[] = {
        {"0", 0.0f, 1.0f},
        {"-1", -1.0f, 1.0f},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), sound_fader_default_duration},
        {"+inf", std::numeric_limits<float>::infinity(), sound_fader_default_duration},
        {"huge", 1.0e9f, sound_fader_max_duration},
    };
    for (const duration_case& c : cases)
    {
        const sfx_data data = make_sfx(1, c.blend);
        sound_source source;
        source.bind(nullptr, &data);
        EXPECT_FLOAT_EQ(source.loop_fader().duration, c.kept) << c.what;
        // Stepping through a capped duration call by call would take too long, so only its stored
        // value is checked.
        if (c.kept > 100.0f)
            continue;
        // The loop fader gets its target on call 2, reads its start value there and needs the kept
        // number of steps after that. It is done at call kept + 2, with one to spare: for a
        // duration of 1 that is call 3 of 4.
        run(source, static_cast<std::uint32_t>(c.kept) + 3);
        EXPECT_FLOAT_EQ(source.loop_fader().get(), 1.0f) << c.what;
        source.set_playing(false, source_at);
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(c.kept) + 3; ++i)
            source.set_levels(1.0f, 1.0f, 1.0f);
        EXPECT_FLOAT_EQ(source.loop_fader().get(), 0.0f) << c.what;
    }
}

TEST(SoundSource, DestroyResetsTheFadersAndEmptiesTheHandles)
{
    const sfx_data one = make_sfx(1);
    sound_source source;
    source.bind(nullptr, &one);
    // After five calls the level fader reads 0.4 and the loop fader 0.3, so the zeros expected
    // below can only come from destroy.
    run(source, 5);
    source.start_handles[1].voice = vx_make_shared<sound_voice>();
    source.destroy();
    EXPECT_FLOAT_EQ(source.level_fader().get(), 0.0f);
    EXPECT_FLOAT_EQ(source.level_fader().target, 0.0f);
    EXPECT_FLOAT_EQ(source.loop_fader().get(), 0.0f);
    EXPECT_FALSE(source.start_handles[1].voice);
}

TEST(SoundFader, StepsAndRetargetsExactlyAsTheBlendValue)
{
    // Targets by step: rises, a small retarget that keeps the count, a large one that restarts it,
    // the same target again, and a fall to 0.
    const float targets[] = {1.0f, 1.0f, 1.0f, 0.95f, 0.95f, 0.2f, 0.2f, 0.2f, 0.2f, 0.0f, 0.0f, 0.0f};
    for (const float duration : {1.0f, 3.0f, 10.0f})
    {
        c_math_blend_value<float> ours = sound_fader_make(duration);
        c_math_blend_value<float> engine(0.0f, duration, e_blend_mode_linear, e_blend_kind_power);
        // The faders are not reset between rounds, so the second and third begin with the counter
        // and start value the previous one left.
        for (int round = 0; round < 3; ++round)
        {
            for (const float t : targets)
            {
                sound_fader_retarget(ours, t);
                engine.set_target(t);
                // The comma runs the engine's update before its get. The two faders are separate
                // objects, so the order in which the two arguments are evaluated doesn't matter.
                // The results are compared exactly, with no tolerance.
                EXPECT_EQ(sound_fader_step(ours), (engine.update(), engine.get())) << duration;
                EXPECT_EQ(ours.step, engine.step);
                EXPECT_EQ(ours.change, engine.change);
                EXPECT_EQ(ours.start, engine.start);
            }
        }
    }
}

namespace
{

// The layered source exactly as its rules read, every layer step taken and every fader moved by
// the blend value's own retarget and update: what the source's shortcuts must match bit for bit.
struct reference_sound_source
{
    const sfx_data* definition = nullptr;
    state now = state::idle;
    kind started = kind::none;
    vx_vec3d position;
    float volume = 1.0f;
    float pitch = 1.0f;
    c_math_blend_value<float> loop_fader = sound_fader_make(sound_source::loop_fade_steps);
    c_math_blend_value<float> level_fader = sound_fader_make(sound_source::level_fade_steps);
    float intensity = 0.0f;

    std::uint32_t layers() const { return definition != nullptr ? definition->layers.size() : 0; }

    // Changes only the definition and, if there is a first layer, the loop fader's duration.
    // State, levels and running fades carry on, so rebinding during a loop doesn't stop it.
    void bind(const sfx_data* data)
    {
        definition = data;
        if (data != nullptr && data->layers.size() != 0)
            loop_fader.duration = sound_fader_checked_duration(data->layers.at(0).loop_blend_duration);
    }
    void set_playing(bool on, const vx_vec3d& at)
    {
        if (on && (now == state::idle || now == state::end))
        {
            // Set before the definition is tested, so switching on an unbound source that was in
            // its end part leaves it idle.
            now = state::idle;
            if (definition == nullptr)
                return;
            started = kind::looping;
            now = state::start;
            volume = 1.0f;
            pitch = 1.0f;
            // The position is taken only when a start happens. A source that is already playing
            // ignores it, and neither the faders nor the intensity are reset, so a restart goes on
            // from the current loudness.
            position = at;
        }
        else if (!on && (now == state::start || now == state::loop))
        {
            // Only a looping source has an end part to pass through. A one-shot goes straight to
            // idle, and its fader targets are left as they were.
            now = started == kind::looping ? state::end : state::idle;
        }
    }
    // Cuts off whatever was playing, whatever the state. Finite values are stored unclamped,
    // negative ones included.
    void play_at(const vx_vec3d& at, float v, float p, bool end_only)
    {
        now = state::idle;
        if (definition == nullptr)
            return;
        started = kind::one_shot;
        volume = std::isfinite(v) ? v : 0.0f;
        pitch = std::isfinite(p) ? p : 1.0f;
        position = at;
        now = end_only ? state::end : state::start;
    }
    void set_levels(float v, float p, float target)
    {
        const std::uint32_t n = layers();
        // Returns before the volume and pitch are stored, and protects n - 1 below from wrapping
        // around at zero.
        if (n == 0)
            return;
        // The inner clamp limits the change, the outer one the result: from 0.3 a target of 2
        // gives 0.4, and repeated calls stop at 1. A target that is not finite skips the line, as
        // clamping NaN would store NaN for good.
        if (std::isfinite(target))
            intensity = std::clamp(intensity + std::clamp(target - intensity, -0.1f, 0.1f), 0.0f, 1.0f);
        volume = std::isfinite(v) ? v : 0.0f;
        pitch = std::isfinite(p) ? p : 1.0f;
        // Intensity 1 gives n - 1, the last layer, so the index stays below n. With three layers,
        // 0.55 gives floor(1.1) = 1.
        const auto a = static_cast<std::uint32_t>(std::floor(static_cast<float>(n - 1) * intensity));
        select_loop_variant(a);
        // The second step sees the state the first one left. A looping source in start goes to
        // loop in the first and has its loop fader aimed at 1 in the second, both within one call.
        if (a + 1 < n)
            select_loop_variant(a + 1);
    }
    void select_loop_variant(std::uint32_t a)
    {
        // Past the layers the source stops at once. The early return also skips both fader
        // updates, so the faders freeze with their targets unchanged.
        if (a >= layers())
        {
            now = state::idle;
            started = kind::none;
            return;
        }
        if (now == state::start)
        {
            // Only the level fader gets a target here; the loop fader has to wait for the next
            // step, which finds the state at loop. A one-shot goes to idle with this target still
            // at 1.
            level_fader.set_target(1.0f);
            now = started == kind::looping ? state::loop : state::idle;
        }
        else if (now == state::loop)
        {
            level_fader.set_target(1.0f);
            loop_fader.set_target(1.0f);
        }
        else if (now == state::end)
        {
            // The end state lasts for a single step. The fade itself runs on in idle through the
            // updates below.
            now = state::idle;
            level_fader.set_target(0.0f);
            loop_fader.set_target(0.0f);
        }
        // Reached in each state, idle included, and after the targets are set, so a new target
        // takes effect in the same step.
        loop_fader.update();
        level_fader.update();
    }
};

std::uint32_t float_bits(float f)
{
    // Comparing bits tells 0.0 from -0.0 and lets a NaN equal the same NaN, neither of which ==
    // would do.
    return std::bit_cast<std::uint32_t>(f);
}

void expect_same_fader(const c_math_blend_value<float>& ours, const c_math_blend_value<float>& theirs,
                       const std::string& where)
{
    // All six numbers are compared, not just the value, because a difference in counter, start or
    // change may show up in the value only many steps later.
    for (const auto& [a, b] : {std::pair{ours.target, theirs.target}, std::pair{ours.value, theirs.value},
                               std::pair{ours.step, theirs.step}, std::pair{ours.duration, theirs.duration},
                               std::pair{ours.start, theirs.start}, std::pair{ours.change, theirs.change}})
        ASSERT_EQ(float_bits(a), float_bits(b)) << where;
}

void expect_same_source(const sound_source& ours, const reference_sound_source& theirs,
                        const std::string& where)
{
    // A fatal assertion leaves only this helper, so the caller has to check for the failure
    // itself.
    ASSERT_EQ(ours.definition, theirs.definition) << where;
    ASSERT_EQ(ours.state, theirs.now) << where;
    ASSERT_EQ(ours.kind, theirs.started) << where;
    // Comparing x is enough, since the random runs change nothing but x.
    ASSERT_EQ(ours.position.x, theirs.position.x) << where;
    ASSERT_EQ(float_bits(ours.volume), float_bits(theirs.volume)) << where;
    ASSERT_EQ(float_bits(ours.pitch), float_bits(theirs.pitch)) << where;
    ASSERT_EQ(float_bits(ours.intensity), float_bits(theirs.intensity)) << where;
    expect_same_fader(ours.loop_fader(), theirs.loop_fader, where + " loop fader");
    expect_same_fader(ours.level_fader(), theirs.level_fader, where + " level fader");
}

} // namespace

// Owners driving sources through long random runs: mostly steady ticks (so sources rest idle or
// looping for a while), with switches, one-shots, odd targets and rebinds between them.
TEST(SoundSource, RandomRunsMatchTheRulesTakenStepByStep)
{
    const sfx_data none = make_sfx(0);
    const sfx_data one = make_sfx(1, 4.0f);
    const sfx_data three = make_sfx(3, 15.0f);
    // A NaN blend duration, so that binding this definition goes through the duration check.
    const sfx_data odd = make_sfx(2, std::numeric_limits<float>::quiet_NaN());
    const sfx_data* definitions[] = {nullptr, &none, &one, &three, &odd};
    const float targets[] = {0.0f,
                             0.3f,
                             0.5f,
                             0.55f,
                             1.0f,
                             2.0f,
                             -5.0f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    // The -0.0 must be stored with its sign, which the bit comparison would notice, and the NaN
    // must become 0.
    const float levels[] = {0.8f, 1.0f, 0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN()};
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
    {
        std::mt19937 random(seed);
        // Gives 0 to n - 1. The standard fixes the sequence of mt19937 but not the results of its
        // distributions, so taking the remainder keeps a failing seed repeatable on any platform.
        const auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
        sound_source ours;
        reference_sound_source theirs;
        bool on = true;
        float target = 1.0f;
        for (std::uint32_t call = 0; call < 20000; ++call)
        {
            // The call number serves as the position, so a position kept from an earlier call
            // shows up in the comparison.
            const vx_vec3d at{static_cast<double>(call), 0.0, 0.0};
            const std::uint32_t roll = pick(1000);
            if (roll < 4)
            {
                const sfx_data* data = definitions[pick(5)];
                ours.bind(nullptr, data);
                theirs.bind(data);
            }
            else if (roll < 36)
            {
                ours.unbind();
                // The model has no unbind of its own. Only the state and definition change; kind,
                // levels and faders must stay as they are.
                theirs.now = state::idle;
                theirs.definition = nullptr;
            }
            else if (roll < 36)
            {
                const bool end_only = pick(2) == 0;
                const float v = levels[pick(5)];
                ours.play_at(at, v, 1.0f, end_only);
                theirs.play_at(at, v, 1.0f, end_only);
            }
            else if (roll < 50)
            {
                // Gives 0 to 3. The largest definition has three layers, so 3 is past the end for
                // each of them, and smaller indexes are past the end for the shorter ones.
                const std::uint32_t layer = pick(4);
                ours.select_loop_variant(layer);
                theirs.select_loop_variant(layer);
            }
            else
            {
                // A steady owner tick; now and then the switch or the target changes.
                if (roll < 90)
                    on = !on;
                // About one call in twenty picks a new target, so the intensity often has time to
                // arrive and rest before it changes again.
                if (roll >= 950)
                    target = targets[pick(9)];
                const float v = levels[pick(5)];
                ours.set_playing(on, at);
                theirs.set_playing(on, at);
                // Written on each tick because set_playing stores the position only when it starts
                // the sound.
                ours.position = at;
                theirs.position = at;
                ours.set_levels(v, 1.0f, target);
                theirs.set_levels(v, 1.0f, target);
            }
            // Naming the seed and call lets a failure be replayed up to that exact point.
            expect_same_source(ours, theirs,
                               "seed " + std::to_string(seed) + " call " + std::to_string(call));
            // Stops at the first difference; later calls would only repeat it.
            if (HasFatalFailure())
                return;
        }
    }
}
