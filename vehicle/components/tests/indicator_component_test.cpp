/*
 * Drives one indicator component at a time through its ticks, sounds, saved records and panel
 * texts, and checks what it leaves in its own fields and in the recorded services. A rig builds a
 * definition with the asked-for ports, binds the part to it and puts its electric slot on a
 * network with a charged store. A test then sets input values and fields by hand, ticks, and reads
 * the result; sound tests also have to bind the named parts before the sound can start. Record
 * tests write a part through an archive and read the bytes into a second, fresh part.
 */
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_indicator.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// The writer and the reader below both pass this value, so a record is always read back under the
// flags it was written with.
constexpr std::uint32_t indicator_record_flags = 1u | 4u;

// The layer index goes into the file names and the blend time, so a test can tell which layer was
// picked: layer 0 has loop_0.ogg and 4.0, layer 1 has loop_1.ogg and 5.0. The outer range comes
// back as the loudness of the noise the part reports.
sfx_data indicator_sfx(const char* name, std::uint32_t layers, float range_outer = 10.0f)
{
    sfx_data entry;
    entry.name = vx_string(std::string_view(name));
    entry.range_outer = range_outer;
    for (std::uint32_t i = 0; i < layers; ++i)
    {
        sfx_layer layer;
        layer.filename_start = vx_string(std::string_view("start_" + std::to_string(i) + ".ogg"));
        layer.filename_loop = vx_string(std::string_view("loop_" + std::to_string(i) + ".ogg"));
        layer.loop_blend_duration = 4.0f + static_cast<float>(i);
        entry.layers.push_back(std::move(layer));
    }
    return entry;
}

// The defaults give a part every kind of port the rig can build: on/off, two numbers and electric.
// A test that only cares about the sub-type can therefore leave the options out.
struct indicator_options
{
    std::uint32_t numbers = 2;
    bool on_off = true;
    bool electric = true;
    std::uint32_t flags = 0;
    std::uint8_t mirror = 0;
    std::vector<sfx_data> sounds;
};

// Keeps the full default set of ports, so the part can be switched on and powered as well as
// sounded.
indicator_options indicator_with_sounds(std::vector<sfx_data> sounds)
{
    indicator_options options;
    options.sounds = std::move(sounds);
    return options;
}

// Sets all the port options and leaves the sounds empty. With no numbers and both switches false
// the definition gets no logic nodes at all.
indicator_options indicator_ports(std::uint32_t numbers, bool on_off, bool electric, std::uint32_t flags = 0,
                                  std::uint8_t mirror = 0)
{
    indicator_options options;
    options.numbers = numbers;
    options.on_off = on_off;
    options.electric = electric;
    options.flags = flags;
    options.mirror = mirror;
    return options;
}

// An indicator of the sub-type on a network with a full store, bound and registered.
struct indicator_rig
{
    // The options are taken by value because the sounds are moved out of them; a case table that
    // passes its own options keeps them intact.
    explicit indicator_rig(std::int32_t kind, indicator_options options = {},
                           const vx_vec3i& voxel = {0, 0, 0})
    {
        using m = e_logic_node_mode;
        using t = e_logic_node_type;
        component_definition_builder builder(21, options.flags);
        builder.file_name("indicator_test").mirror(options.mirror);
        if (options.on_off)
            builder.logic_node({0, 0, 0}, m::input, t::on_off, 0, "On");
        // The number nodes share one label, so only their order tells them apart: the first feeds
        // input_1_axis and the second input_2_axis.
        for (std::uint32_t i = 0; i < options.numbers; ++i)
            builder.logic_node({0, 0, 0}, m::input, t::number, 0, "Value");
        if (options.electric)
            builder.logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric");
        definition = std::make_unique<c_component_definition>(builder.take());
        definition->indicator_type = kind;
        for (sfx_data& sound : options.sounds)
            definition->sfx_datas.push_back(std::move(sound));
        // The position has to be in place before the set-up calls below: tests read tick_phase,
        // which depends on the voxel, before the first tick.
        part.voxel_position = voxel;
        part.set_definition(definition.get());
        part.bind_ports();
        part.register_ports();
        // The network and the part hold plain pointers into this rig, so a rig must stay where it
        // was built; a copy would still point into the first one.
        network.add_slot(&part.electric);
        network.store = &store;
        // tick() steps the part but not the network, so nothing else in the rig would fill the
        // slot. Without this the part would start with whatever supply a new slot has.
        part.electric.charge_fraction = 1.0f;
    }
    // Kept out of the constructor so that a test can change the part first, or tick it while it is
    // still unbound.
    void bind_sounds()
    {
        c_named_part_context named;
        named.audio_device = &audio_device;
        part.bind_named_parts(named);
    }
    // The context is fetched anew for each tick, so settings a test changes between two ticks are
    // there for the next one.
    void tick()
    {
        c_vehicle_tick_context context = services.context();
        part.simulate_tick(context);
    }

    // Members are destroyed in reverse order, so declaring the definition before the part keeps it
    // alive for as long as the part points to it. The store comes before the network for the same
    // reason.
    std::unique_ptr<c_component_definition> definition;
    c_scene_vehicle_component_indicator part;
    recording_vehicle_services services;
    // Starts with 10 units, the figure the power tests subtract from to find what was drawn.
    c_vehicle_charge_store store{10.0f, 10.0f};
    c_vehicle_link_network network;
    // Only the address matters: tests compare it with the pointer the sound keeps.
    int audio_device = 0;
};

// Wraps the part's record in a child element named "c", the same name indicator_read opens. A
// failed copy is reported as a test failure but still returns the output, so the caller goes on.
vx_array<std::uint8_t> indicator_write(e_archive_mode mode, c_scene_vehicle_component_indicator& part)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c",
        [&](vx_xml_node* element) { part.serialise(indicator_record_flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Returns false when reading ran past the end of the input, which is how a shortened binary record
// shows up. The part keeps whatever was read before that point, so callers check the result before
// looking at fields.
bool indicator_read(e_archive_mode mode, const vx_array<std::uint8_t>& input,
                    c_scene_vehicle_component_indicator& part)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element)
                            { part.serialise(indicator_record_flags, archive, element); });
    return !archive.overrun();
}

// ---- tick -------------------------------------------------------------------------------------

TEST(IndicatorComponent, DamagedIndicatorsFlickerByPhase)
{
    // In each of these rows the on run is the phase plus five ticks: phase 4 gives 9, phase 27
    // gives 32 and phase 0 gives 5.
    struct flicker_case
    {
        vx_vec3i voxel;
        std::uint32_t phase;
        std::uint32_t on_ticks;
        std::uint32_t off_ticks;
    };
    // (-5000, 0, 0) wraps below zero: unsigned its phase is 0, where a signed modulo gives 14.
    const flicker_case cases[] = {
        {{0, 0, 0}, 4, 9, 26},
        {{-1, 0, 0}, 27, 32, 16},
        {{-5000, 0, 0}, 0, 5, 6},
    };
    for (const flicker_case& c : cases)
    {
        SCOPED_TRACE(c.phase);
        indicator_rig rig(1, {}, c.voxel);
        EXPECT_EQ(rig.part.tick_phase, c.phase);
        rig.part.set_damage(1);
        rig.part.input_on_off.value = true;
        std::string pattern;
        // Two whole cycles are recorded, 70 ticks for the first row, so the pattern also shows
        // that the counter wraps and the second cycle equals the first.
        for (std::uint32_t i = 0; i < 2 * (c.on_ticks + c.off_ticks); ++i)
        {
            rig.tick();
            pattern.push_back(rig.part.value_bool ? '1' : '0');
        }
        const std::string cycle = std::string(c.on_ticks, '1') + std::string(c.off_ticks, '0');
        EXPECT_EQ(pattern, cycle + cycle);
    }

    // The cycle goes on from a saved counter.
    indicator_rig saved(1);
    saved.part.set_damage(1);
    saved.part.input_on_off.value = true;
    // At voxel (0, 0, 0) the on run is 9 ticks. A counter of 8 means eight of them are spent, so
    // one more tick is on and the next is off.
    saved.part.damage_counter = 8;
    saved.tick();
    EXPECT_TRUE(saved.part.value_bool);
    saved.tick();
    EXPECT_FALSE(saved.part.value_bool) << "the tenth tick of the cycle is off";
}

TEST(IndicatorComponent, DamageFreezesNumbersAndGatesTheOnState)
{
    struct damage_case
    {
        std::uint32_t damage;
        bool numbers_follow;
        bool on;
    };
    const damage_case cases[] = {{0, true, true}, {1, false, true}, {2, false, true}, {5, false, true}};
    for (const damage_case& c : cases)
    {
        SCOPED_TRACE(c.damage);
        indicator_rig rig(5);
        // Values that differ from the inputs and from zero, so a frozen number can be told from
        // one that was copied or reset. With damage 0 the first becomes 1.5; with any damage in
        // the table it stays 7.
        rig.part.value_f32 = 7.0f;
        rig.part.value_f32_2 = 8.0f;
        rig.part.set_damage(c.damage);
        rig.part.input_1_axis.value = 1.5f;
        rig.part.input_2_axis.value = -2.5f;
        rig.part.input_on_off.value = true;
        rig.tick();
        EXPECT_EQ(rig.part.value_f32, c.numbers_follow ? 1.5f : 7.0f);
        EXPECT_EQ(rig.part.value_f32_2, c.numbers_follow ? -2.5f : 8.0f);
        EXPECT_EQ(rig.part.value_bool, c.on) << "damage 1 starts its cycle on";
    }
}

TEST(IndicatorComponent, PowerIsDrawnBySubTypeWhileOn)
{
    // Runs one past the last sub-type that does something, so 12 covers an unknown value. Sub-type
    // 8, the passive horn, is a known one that still draws nothing.
    for (std::int32_t kind = 0; kind <= 12; ++kind)
    {
        SCOPED_TRACE(kind);
        const bool draws = kind != 8 && kind != 12;
        for (const bool on : {false, true})
        {
            indicator_rig rig(kind);
            rig.part.input_on_off.value = on;
            rig.tick();
            const float drawn = 10.0f - rig.store.charge;
            // The tolerance is needed because the draw is found by subtracting from 10, where
            // neighbouring floats lie about 1e-6 apart.
            EXPECT_NEAR(drawn, on && draws ? c_scene_vehicle_component_indicator::power_draw : 0.0f, 1e-5f);
        }
    }
}

TEST(IndicatorComponent, LaserPointerPublishesPoweredPointsOnItsChannel)
{
    // The channel is the first number rounded with halves going up, not away from zero: 2.5 gives
    // 3, but -2.5 gives -2, where std::round would give -3. NaN becomes 0 and a value too large
    // for the integer stops at its maximum instead of overflowing.
    struct laser_case
    {
        const char* name;
        bool network;
        bool infinite;
        float channel_input;
        bool infrared;
        std::uint8_t mirror;
        std::uint32_t damage;
        bool published;
        std::int32_t channel;
        double y;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const laser_case cases[] = {
        {"served nothing", false, false, 1.0f, false, 0, 0, false, 0, 0.0},
        {"infinite batteries", false, true, 1.0f, false, 0, 0, true, 1, 0.25},
        {"2.5 rounds up", true, false, 2.5f, false, 0, 0, true, 3, 0.25},
        {"-2.5 rounds up", true, false, -2.5f, true, 0, 0, true, -2, 0.25},
        {"NaN is channel 0", true, false, nan, false, 0, 0, true, 0, 0.25},
        {"huge saturates", true, false, 1e20f, false, 0, 0, true, 2147483647, 0.25},
        {"mirrored y points down", true, false, 4.0f, false, 2, 0, true, 4, -0.25},
        {"damaged shines nothing", true, false, 4.0f, false, 0, 2, false, 0, 0.0},
    };
    for (const laser_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        indicator_rig rig(10, indicator_ports(2, true, true, 0, c.mirror));
        // Leaving the network takes the supply away. The first row then publishes nothing, while
        // the second still shines because infinite batteries need no network.
        if (!c.network)
            rig.part.electric.network = nullptr;
        rig.services.settings.infinite_batteries = c.infinite;
        rig.part.is_infrared = c.infrared;
        rig.part.set_damage(c.damage);
        rig.part.input_on_off.value = true;
        rig.part.input_1_axis.value = c.channel_input;
        // Two ticks tell a point that is published again every tick from one that is published
        // only when the light comes on.
        rig.tick();
        rig.tick();
        ASSERT_EQ(rig.services.laser_points.size(), c.published ? 2u : 0u) << "one point per tick";
        if (!c.published)
            continue;
        // The second point is the one checked. Its y is 0.25 from the voxel's centre, and a mirror
        // value of 2 turns that into -0.25 while x stays 0.
        const recorded_laser_point& point = rig.services.laser_points.at(1);
        EXPECT_EQ(point.channel, c.channel);
        EXPECT_EQ(point.infrared, c.infrared);
        EXPECT_DOUBLE_EQ(point.position.y, c.y);
        EXPECT_DOUBLE_EQ(point.position.x, 0.0);
    }

    // The supply is full here, so the missing point comes from the input alone.
    indicator_rig off(10);
    off.part.input_on_off.value = false;
    off.tick();
    EXPECT_TRUE(off.services.laser_points.empty());
}

TEST(IndicatorComponent, UnknownSubTypesOnlyReadTheirInputs)
{
    // The definition offers a horn entry on purpose: the sound must stay unbound because of the
    // sub-type, not because there was nothing to bind.
    indicator_rig rig(12, indicator_with_sounds({indicator_sfx("horn", 1)}));
    rig.bind_sounds();
    rig.part.input_on_off.value = true;
    rig.part.input_1_axis.value = 3.0f;
    rig.tick();
    EXPECT_TRUE(rig.part.value_bool);
    EXPECT_EQ(rig.part.value_f32, 3.0f);
    EXPECT_FALSE(rig.part.sound.is_bound());
    EXPECT_TRUE(rig.services.laser_points.empty());
    EXPECT_TRUE(rig.services.noise_sources.empty());
    EXPECT_EQ(rig.store.charge, 10.0f);

    for (std::int32_t kind = 0; kind <= 12; ++kind)
    {
        // These sub-types answer true by themselves; the others do so only when the definition
        // carries the panel flag, which the second check adds to every sub-type.
        const bool panel = kind == 0 || kind == 3 || kind == 5 || kind == 6 || kind == 10 || kind == 11;
        EXPECT_EQ(indicator_rig(kind).part.query_definition_flag(), panel) << kind;
        EXPECT_TRUE(indicator_rig(kind, indicator_ports(2, true, true, indicator_flag_panel))
                        .part.query_definition_flag())
            << kind;
    }
}

// ---- sounds -----------------------------------------------------------------------------------

TEST(IndicatorSounds, SirenRampsUpAndDownWithItsPitch)
{
    indicator_rig rig(11, indicator_with_sounds({indicator_sfx("horn", 1, 200.0f)}));
    // Different from 1 so that the pitch checks below prove the part's own setting is used.
    rig.part.pitch = 1.5f;
    rig.bind_sounds();
    // This is the blend time of layer 0, taken over when the sound is bound.
    EXPECT_EQ(rig.part.sound.loop_fader().duration, 4.0f);
    // Takes the supply out of the picture, so the volume over the long run below follows the
    // intensity alone.
    rig.services.settings.infinite_batteries = true;
    rig.part.input_on_off.value = true;
    rig.tick();
    EXPECT_FLOAT_EQ(rig.part.siren_intensity, 0.0035f);
    // Started and stepped in the same tick: looping.
    EXPECT_EQ(rig.part.sound.state, e_sound_source_state::loop);
    // At almost no intensity the pitch sits just above half of the setting, 0.75 for 1.5, and it
    // reaches the full 1.5 when the intensity is 1.
    EXPECT_GT(rig.part.sound.pitch, 0.75f);
    EXPECT_LT(rig.part.sound.pitch, 0.76f);
    EXPECT_FLOAT_EQ(rig.part.sound.volume, 0.0035f);
    // One tick has already run, so this makes 286 in all. At 0.0035 a tick, 285 ticks reach only
    // 0.9975; the 286th would pass 1 and is held there, which is why the check can be exact.
    for (int i = 1; i < 286; ++i)
        rig.tick();
    EXPECT_EQ(rig.part.siren_intensity, 1.0f);
    EXPECT_FLOAT_EQ(rig.part.sound.pitch, 1.5f);
    EXPECT_FLOAT_EQ(rig.part.sound.volume, 1.0f);

    rig.part.input_on_off.value = false;
    // The way down uses the same step: after 285 ticks about 0.0025 is left, so the siren still
    // sounds, and the next tick stops at 0 rather than going below it.
    for (int i = 0; i < 285; ++i)
        rig.tick();
    EXPECT_GT(rig.part.siren_intensity, 0.0f);
    EXPECT_EQ(rig.part.sound.state, e_sound_source_state::loop) << "it sounds while it winds down";
    rig.tick();
    EXPECT_EQ(rig.part.siren_intensity, 0.0f);
    // Its end part is stepped in the same tick: idle, with both faders heading for 0.
    EXPECT_EQ(rig.part.sound.state, e_sound_source_state::idle);
    EXPECT_EQ(rig.part.sound.level_fader().target, 0.0f);
    EXPECT_EQ(rig.part.sound.loop_fader().target, 0.0f);
}

TEST(IndicatorSounds, SoundStepsFollowSupplyDamageAndBinding)
{
    // Covers what decides state and volume. The horns ignore the part's volume setting and follow
    // the supply, the speaker uses the setting, and damage stops the horn at 5 but not yet at 4.
    struct sound_case
    {
        const char* name;
        std::int32_t kind;
        const char* entry;
        std::uint32_t emp;
        bool infinite;
        std::uint32_t damage;
        bool bound;
        e_sound_source_state state;
        float volume;
    };
    using s = e_sound_source_state;
    const sound_case cases[] = {
        {"horn at full supply", 7, "horn", 0, false, 0, true, s::loop, 1.0f},
        {"horn cut off by emp", 7, "horn", 300, false, 0, true, s::loop, 0.0f},
        {"horn with infinite batteries", 7, "horn", 300, true, 0, true, s::loop, 1.0f},
        {"passive horn", 8, "horn", 0, false, 0, true, s::loop, 1.0f},
        {"horn at damage 4", 7, "horn", 0, false, 4, true, s::loop, 1.0f},
        {"horn at damage 5", 7, "horn", 0, false, 5, true, s::idle, 1.0f},
        // Unbound: never started, and its levels are not stored.
        {"horn without entry", 7, "bell", 0, false, 0, false, s::idle, 1.0f},
        {"speaker at half volume", 6, "warning1", 0, false, 0, true, s::loop, 0.5f},
        // The speaker writes its volume itself.
        {"speaker without its sound", 6, "beep1", 0, false, 0, false, s::idle, 0.5f},
    };
    for (const sound_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        indicator_rig rig(c.kind, indicator_with_sounds({indicator_sfx(c.entry, 1)}));
        // Half volume separates the speaker from the horns: a horn that used this setting would
        // give 0.5 instead of 1.
        rig.part.volume = 0.5f;
        rig.bind_sounds();
        EXPECT_EQ(rig.part.sound.is_bound(), c.bound);
        // The device is stored even in the rows where no entry matched, so it says nothing about
        // whether the sound is bound.
        EXPECT_EQ(rig.part.sound.audio_binding, &rig.audio_device);
        rig.services.settings.infinite_batteries = c.infinite;
        rig.part.set_damage(c.damage);
        rig.part.input_on_off.value = true;
        rig.tick();
        // Set after the first tick so that a sound which is already playing loses its supply. The
        // volume drops to 0 but the state stays at loop; the sound is not stopped.
        rig.part.electric.emp = c.emp;
        rig.tick();
        EXPECT_EQ(rig.part.sound.state, c.state);
        EXPECT_FLOAT_EQ(rig.part.sound.volume, c.volume);
        // A playing sound reports noise on both ticks, even in the emp row where its volume has
        // fallen to 0. An unbound or idle one reports none.
        EXPECT_EQ(rig.services.noise_sources.size(), c.bound && c.state != s::idle ? 2u : 0u);
    }

    // A siren without its entry stays silent while its intensity still ramps.
    indicator_rig silent(11);
    silent.bind_sounds();
    silent.part.input_on_off.value = true;
    silent.tick();
    EXPECT_FLOAT_EQ(silent.part.siren_intensity, 0.0035f);
    EXPECT_TRUE(silent.services.noise_sources.empty());
}

TEST(IndicatorSounds, SoundPointsOnlyOnTheReportingTick)
{
    indicator_rig rig(7, indicator_with_sounds({indicator_sfx("horn", 1, 80.0f)}));
    rig.part.input_on_off.value = true;
    rig.tick();
    EXPECT_TRUE(rig.services.noise_sources.empty()) << "unbound";
    rig.bind_sounds();
    // Now the sound is bound and switched on, so the refusal by the services is the only thing
    // that keeps the list empty.
    rig.services.accepting_noise = false;
    rig.tick();
    EXPECT_TRUE(rig.services.noise_sources.empty());
    rig.services.accepting_noise = true;
    rig.tick();
    ASSERT_EQ(rig.services.noise_sources.size(), 1u);
    // The loudness is the entry's outer range of 80, not the sound's volume.
    EXPECT_FLOAT_EQ(rig.services.noise_sources.at(0).loudness, 80.0f);

    rig.part.unbind_named_parts();
    EXPECT_EQ(rig.part.sound.state, e_sound_source_state::idle);
    EXPECT_FALSE(rig.part.sound.is_bound());
    EXPECT_EQ(rig.part.audio_context, nullptr);
    EXPECT_EQ(rig.part.sound.audio_binding, &rig.audio_device) << "the sound keeps its binding";
    // The input is still on, so the count staying at 1 shows that unbinding alone silences the
    // part.
    rig.tick();
    EXPECT_EQ(rig.services.noise_sources.size(), 1u);
}

TEST(IndicatorSounds, SpeakerDrawsEveryLoopVariant)
{
    struct variant_case
    {
        std::uint32_t layers;
        std::set<std::uint32_t> variants;
    };
    // Comparing whole sets checks both sides: each layer turns up at least once, and no index past
    // the last layer is ever drawn.
    const variant_case cases[] = {{1, {0}}, {2, {0, 1}}, {3, {0, 1, 2}}};
    for (const variant_case& c : cases)
    {
        SCOPED_TRACE(c.layers);
        indicator_rig rig(6, indicator_with_sounds({indicator_sfx("warning1", c.layers)}));
        rig.bind_sounds();
        rig.part.input_on_off.value = true;
        std::set<std::uint32_t> seen;
        // The speaker may pick a layer again on every tick, so many ticks are needed before all of
        // them have been seen.
        for (int i = 0; i < 200; ++i)
        {
            rig.tick();
            seen.insert(rig.part.sound_layer);
            EXPECT_EQ(rig.part.sound.state, e_sound_source_state::loop);
        }
        EXPECT_EQ(seen, c.variants);
    }
}

TEST(IndicatorSounds, ChoosingASoundSetsThePreviewPath)
{
    // An entry with only a start file, which makes the preview fall back from the loop file to the
    // start file.
    sfx_data start_only = indicator_sfx("beep1", 1);
    start_only.layers.at(0).filename_loop = vx_string();
    struct choice_case
    {
        const char* name;
        const char* path;
    };
    // The loop file of the first layer wins, so two layers still give loop_0.ogg. A name with no
    // entry, or an entry without layers, leaves the earlier path alone.
    const choice_case cases[] = {
        {"warning1", "loop_0.ogg"},
        {"beep1", "start_0.ogg"},
        {"klaxon2", "before.ogg"},
        {"empty", "before.ogg"},
    };
    for (const choice_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        indicator_rig rig(
            6, indicator_with_sounds({indicator_sfx("warning1", 2), start_only, indicator_sfx("empty", 0)}));
        rig.part.preview_sound_path = vx_string(std::string_view("before.ogg"));
        rig.part.audio_data = vx_string(std::string_view(c.name));
        rig.part.indicator_sound_selected();
        EXPECT_EQ(std::string(rig.part.preview_sound_path.c_str()), c.path);
    }

    // Loading the sounds binds the speaker's entry again, only with a preview path.
    indicator_rig speaker(6, indicator_with_sounds({indicator_sfx("warning1", 1)}));
    speaker.part.load_sounds();
    EXPECT_TRUE(speaker.part.sound.is_bound());
    indicator_rig quiet(6, indicator_with_sounds({indicator_sfx("warning1", 1)}));
    quiet.part.preview_sound_path = vx_string();
    quiet.part.load_sounds();
    EXPECT_FALSE(quiet.part.sound.is_bound());
}

// ---- records and texts ------------------------------------------------------------------------

TEST(IndicatorRecord, DecimalPointAndValuesRoundTrip)
{
    // A new part writes 3 for the decimal point, yet a record without the attribute reads as 0.
    // The default for a missing attribute is therefore not the value a new part starts with.
    indicator_rig digits(3);
    {
        const std::string text = component_test::text_of(indicator_write(e_archive_mode::xml, digits.part));
        EXPECT_NE(text.find("decimal_point_pos=\"3\""), std::string::npos) << text;
    }
    indicator_rig absent(3);
    ASSERT_TRUE(indicator_read(e_archive_mode::xml, component_test::bytes_of("<c/>"), absent.part));
    EXPECT_EQ(absent.part.decimal_point_pos, 0u);

    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        indicator_rig source(11);
        source.part.decimal_point_pos = 2;
        // The ends are given the wrong way round, 4.5 as the minimum and -2 as the maximum.
        // Binding swaps them, text included, so the copy reads "-2" as the minimum text and 4.5 as
        // the maximum.
        source.part.min_value.construct_from_text(vx_string(std::string_view("4.5")));
        source.part.max_value.construct_from_text(vx_string(std::string_view("-2")));
        source.part.bind_ports();
        EXPECT_EQ(source.part.min_value.value, -2.0f) << "a reversed scale is swapped at binding";
        source.part.audio_data = vx_string(std::string_view("klaxon2"));
        source.part.volume = 0.25f;
        source.part.pitch = 1.75f;
        source.part.is_infrared = true;
        // A float cannot hold 0.6 exactly, so the exact comparison after reading also requires the
        // xml text to keep enough digits to give the same float back.
        source.part.siren_intensity = 0.6f;
        source.part.value_f32 = 1.25f;
        source.part.value_f32_2 = -3.5f;
        source.part.value_bool = true;
        source.part.damage_counter = 17;
        const vx_array<std::uint8_t> bytes = indicator_write(mode, source.part);

        indicator_rig copy(11);
        ASSERT_TRUE(indicator_read(mode, bytes, copy.part));
        EXPECT_EQ(copy.part.decimal_point_pos, 2u);
        EXPECT_EQ(std::string(copy.part.min_value.text.c_str()), "-2");
        EXPECT_EQ(copy.part.max_value.value, 4.5f);
        EXPECT_EQ(std::string(copy.part.audio_data.c_str()), "klaxon2");
        EXPECT_EQ(copy.part.volume, 0.25f);
        EXPECT_EQ(copy.part.pitch, 1.75f);
        EXPECT_TRUE(copy.part.is_infrared);
        EXPECT_EQ(copy.part.siren_intensity, 0.6f);
        EXPECT_EQ(copy.part.value_f32, 1.25f);
        EXPECT_EQ(copy.part.value_f32_2, -3.5f);
        EXPECT_TRUE(copy.part.value_bool);
        EXPECT_EQ(copy.part.damage_counter, 17u);
        // Writing the copy again must give the same record, which also covers written fields that
        // have no check of their own above.
        EXPECT_EQ(component_test::text_of(indicator_write(mode, copy.part)), component_test::text_of(bytes));
    }
}

TEST(IndicatorRecord, HostileValuesReadClampedOrAsDefaults)
{
    struct hostile_case
    {
        const char* xml;
        float volume;
        float pitch;
        float siren;
    };
    // Finite values are held to their range: volume and siren intensity to 0 to 1, pitch to 0.5 to
    // 2. Values that are not finite take a default instead, so an infinite pitch becomes 1 and not
    // the upper limit of 2.
    const hostile_case cases[] = {
        {R"(<c volume="7" pitch="0.1" siren_intensity="3"/>)", 1.0f, 0.5f, 1.0f},
        {R"(<c volume="-1" pitch="9" siren_intensity="-2"/>)", 0.0f, 2.0f, 0.0f},
        {R"(<c volume="nan" pitch="inf" siren_intensity="nan"/>)", 1.0f, 1.0f, 0.0f},
    };
    for (const hostile_case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        indicator_rig rig(11);
        ASSERT_TRUE(indicator_read(e_archive_mode::xml, component_test::bytes_of(c.xml), rig.part));
        EXPECT_EQ(rig.part.volume, c.volume);
        EXPECT_EQ(rig.part.pitch, c.pitch);
        EXPECT_EQ(rig.part.siren_intensity, c.siren);
    }

    // A scale with a NaN end is left as it is.
    indicator_rig scale(0);
    scale.part.min_value.construct_from_value(std::numeric_limits<float>::quiet_NaN());
    scale.part.bind_ports();
    EXPECT_TRUE(std::isnan(scale.part.min_value.value));

    // A binary record cut short stops at the end of the stream.
    indicator_rig source(6);
    vx_array<std::uint8_t> bytes = indicator_write(e_archive_mode::binary, source.part);
    // Three bytes are enough to leave the last read without its full data, and indicator_read then
    // reports the overrun.
    bytes.set_count(bytes.size() - 3);
    indicator_rig cut(6);
    EXPECT_FALSE(indicator_read(e_archive_mode::binary, bytes, cut.part));
}

TEST(IndicatorText, HoverTextsScriptValuesRowsAndErrors)
{
    const vehicle_game_settings settings;
    struct hover_case
    {
        std::int32_t kind;
        const char* suffix;
    };
    // The suffix appears only when the second argument of format_value is 1; with 0 the name
    // stands alone. The numbers come from the part's own fields with two decimals, not from the
    // 0.0 passed in.
    const hover_case cases[] = {{1, "\n<1>"}, {0, "\n<1>1.50"}, {3, "\n<1>1.50"}, {5, "\n<1>1.50, <3>-2.00"}};
    for (const hover_case& c : cases)
    {
        indicator_rig rig(c.kind);
        rig.part.value_f32 = 1.5f;
        rig.part.value_f32_2 = -2.0f;
        const std::string name = rig.part.get_display_name().c_str();
        EXPECT_EQ(std::string(rig.part.format_value(0.0f, 1, settings).c_str()), name + c.suffix) << c.kind;
        EXPECT_EQ(std::string(rig.part.format_value(0.0f, 0, settings).c_str()), name) << c.kind;
    }

    indicator_rig gauge(5);
    gauge.part.value_f32 = 0.5f;
    gauge.part.value_f32_2 = 2.25f;
    // The owner closes the Lua state when the test ends, also if a check fails on the way.
    std::unique_ptr<lua_State, decltype(&lua_close)> owner(luaL_newstate(), &lua_close);
    lua_newtable(owner.get());
    // The returned index has to be absolute. The first lua_getfield pushes a value, so a relative
    // -1 would then mean that value and no longer the table.
    const int table = gauge.part.push_lua_data(owner.get(), -1);
    lua_getfield(owner.get(), table, "value");
    lua_getfield(owner.get(), table, "value2");
    EXPECT_TRUE(lua_isnumber(owner.get(), -2) && !lua_isinteger(owner.get(), -2));
    // Both 0.5 and 2.25 are exact in binary, so the change from float to Lua's double can be
    // compared without a tolerance.
    EXPECT_EQ(lua_tonumber(owner.get(), -2), 0.5);
    EXPECT_EQ(lua_tonumber(owner.get(), -1), 2.25);

    struct rows_case
    {
        std::int32_t kind;
        std::vector<std::string> labels;
    };
    // The order counts as well as the labels, since the speaker checks below pick their rows by
    // index.
    const rows_case rows[] = {
        {3, {"Decimal Point Position"}},
        {5, {"Min Value", "Max Value"}},
        {6, {"Sound Type", "Volume", "Pitch", "Preview"}},
        {10, {"Infrared"}},
        {11, {"Pitch", "Preview"}},
        {1, {}},
    };
    for (const rows_case& c : rows)
    {
        indicator_rig rig(c.kind);
        std::vector<std::string> labels;
        for (const logic_gate_panel_row& row : indicator_panel_rows(rig.part))
            labels.emplace_back(row.label);
        EXPECT_EQ(labels, c.labels) << c.kind;
    }
    indicator_rig speaker(6);
    const std::vector<logic_gate_panel_row> speaker_rows = indicator_panel_rows(speaker.part);
    EXPECT_EQ(speaker_rows[0].options.size(), 24u);
    EXPECT_STREQ(speaker_rows[0].options[9].label, "HiLo");
    // Row 1 is the volume and row 2 the pitch. The pitch row starts at 50, a hundred times the
    // lowest pitch of 0.5 that a record can give.
    EXPECT_EQ(speaker_rows[1].display_factor, 0.01f);
    EXPECT_EQ(speaker_rows[2].range_min, 50.0f);
    indicator_rig siren(11);
    // The rows themselves are not needed; the call is made for the preview path it leaves in the
    // part.
    static_cast<void>(indicator_panel_rows(siren.part));
    EXPECT_EQ(std::string(siren.part.preview_sound_path.c_str()), "audio/fx4/siren.ogg");

    struct error_case
    {
        const char* name;
        indicator_options options;
        std::uint32_t wired;
        const char* lines;
    };
    // Lines come in a fixed order, electric, on/off and then the numbers, with a newline between
    // them and none at the end. A port the definition lacks gives no line, so a part without ports
    // has no error even when nothing is wired.
    const error_case errors[] = {
        {"all unwired",
         {},
         0,
         "Electric not connected\nMissing On/Off\nInput not connected\nInput not connected"},
        {"lamp ports", indicator_ports(0, true, true), 0, "Electric not connected\nMissing On/Off"},
        {"nothing bound", indicator_ports(0, false, false), 0, ""},
        {"all wired", {}, 1, ""},
    };
    for (const error_case& c : errors)
    {
        indicator_rig rig(0, c.options);
        rig.part.electric.editor_connected = c.wired;
        rig.part.input_on_off.editor_connected = c.wired;
        rig.part.input_1_axis.editor_connected = c.wired;
        rig.part.input_2_axis.editor_connected = c.wired;
        EXPECT_EQ(std::string(rig.part.error_lines().c_str()), c.lines) << c.name;
        // has_error must agree with the text: true exactly when there is at least one line.
        EXPECT_EQ(rig.part.has_error(), std::string(c.lines).size() > 0) << c.name;
    }
}

} // namespace
