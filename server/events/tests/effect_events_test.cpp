// The effect events: play-once particles (159), chaff smoke (115), and the impacts of bombs,
// grenades and projectiles (150, 151, 153) for the world's explosion step.

#include "engine/core/rate_limited_log.h"
#include "server/events/tests/event_application_rig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{

// Definition index shared by the rig and the play-once rows. The rig fixes the strength of this
// definition, so a row naming another valid index would get a count that depends on the loaded
// definitions.
constexpr std::uint32_t sparks = 13;

class effect_event_rig : public event_application_rig
{
public:
    effect_event_rig()
    {
        state.log = &lines;
        // Impacts of projectiles are the authority's own; these come to a client.
        state.is_authority = false;
        // Whatever files the working folder holds: a definition of known strength.
        scene.particles.definitions[sparks].spawn_magnitude = 1.0f;
        scene.particles.definitions[sparks].velocity_variation = {0.0f, 0.0f, 0.0f};
    }

    // Sends one event 159 as an update of its own. The reference e is finished with before
    // apply(), which destroys the event list. The scale is converted to the event's vx_x32 form,
    // while the magnitude goes in as a plain float.
    void play_once(std::uint32_t id, const vx_vec3d& position, float magnitude, float scale)
    {
        auto& e = add<c_server_to_client_event_pfx_play_once>();
        e.effect_id = id;
        e.position = position;
        e.value_a = magnitude;
        e.value_b = vx_x32::of(scale);
        apply();
    }

    // Must stay declared before lines, which is constructed from it. Members are built in
    // declaration order and destroyed in reverse, so the log has its sink for its whole life.
    event_rig_log sink;
    rate_limited_log lines{sink};
};

// Converts a float vector, component by component, into the vx_x32 triple that the impact event's
// vector fields take.
vx_x32_3 carried(const vx_vec3& v)
{
    return {vx_x32::of(v.x), vx_x32::of(v.y), vx_x32::of(v.z)};
}

TEST(EffectEvents, PlayOnceChecksItsIndexAndValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct row
    {
        const char* what;
        std::uint32_t id;
        vx_vec3d position;
        float magnitude;
        float scale;
        // Particles released: 1 + 10 x magnitude x 100 / 60, truncated; 0 for none.
        std::uint32_t particles;
        // True where the log must contain "Particle effect". In the rows below a bad index is
        // logged, whereas a value that is not finite is dropped without that message.
        bool logged;
    };
    // Magnitude 1 gives 1 + 10 x 100 / 60 = 17.67, so 17 particles. Magnitude 10^9 is first
    // limited to 10, giving 1 + 166.67 = 167.67, so 167.
    const row rows[] = {
        {"a good one", sparks, {1, 2, 3}, 1.0f, 1.0f, 17, false},
        {"index 37 is no definition", 37, {1, 2, 3}, 1.0f, 1.0f, 0, true},
        {"a huge index", 0xFFFFFFFFu, {1, 2, 3}, 1.0f, 1.0f, 0, true},
        {"magnitude 10^9 is 10", sparks, {1, 2, 3}, 1.0e9f, 1.0f, 167, false},
        {"a magnitude that is not a number", sparks, {1, 2, 3}, nan, 1.0f, 0, false},
        {"a scale that is not a number", sparks, {1, 2, 3}, 1.0f, nan, 0, false},
        {"a position that is not finite", sparks, {nan, 0, 0}, 1.0f, 1.0f, 0, false},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.what);
        // A new rig for each row, so that emitters and log text of an earlier row cannot satisfy
        // or spoil the next one.
        effect_event_rig rig;
        rig.play_once(r.id, r.position, r.magnitude, r.scale);
        EXPECT_EQ(rig.scene.particles.live_particles(), r.particles);
        EXPECT_EQ(rig.sink.text_.find("Particle effect") != std::string::npos, r.logged) << rig.sink.text_;
        if (r.particles == 0)
            continue;
        // An ASSERT leaves the whole test, not just this row. It has to come before at(0), which
        // needs an emitter to exist.
        ASSERT_EQ(rig.scene.particles.emitters.size(), 1u);
        const c_particle_emitter& emitter = *rig.scene.particles.emitters.at(0);
        EXPECT_EQ(emitter.definition_index(), r.id);
        // Spread inside the box (1, 1, 1) around the position.
        const vx_vec3d offset = emitter.particles.at(0).position - r.position;
        // A box of side 1 centred on the position reaches 0.5 to each side, so for x = 1 the
        // particle lies between 0.5 and 1.5. The 1e-6 absorbs rounding.
        EXPECT_LE(std::abs(offset.x), 0.5 + 1e-6);
    }
}

TEST(EffectEvents, ChaffEmitsItsSmokeOnce)
{
    effect_event_rig rig;
    // Chaff uses definition 11, whose strength the rig's constructor does not set, so it is fixed
    // here for the count below to hold.
    rig.scene.particles.definitions[11].spawn_magnitude = 1.0f;
    rig.add<c_server_to_client_event_spawn_chaff>().position = {5, 6, 7};
    // An infinite position must release nothing. Both events travel in one update, and the single
    // emitter expected below shows that the second was dropped without hindering the first.
    rig.add<c_server_to_client_event_spawn_chaff>().position = {std::numeric_limits<double>::infinity(), 0,
                                                                0};
    rig.apply();
    ASSERT_EQ(rig.scene.particles.emitters.size(), 1u);
    const c_particle_emitter& emitter = *rig.scene.particles.emitters.at(0);
    EXPECT_EQ(emitter.definition_index(), 11u);
    // Rate 1: one particle from the new emitter's accumulator and 100 / 60 more.
    EXPECT_EQ(emitter.particles.size(), 2u);
    EXPECT_EQ(emitter.particles.at(0).size_factor, 2.0f);
}

TEST(EffectEvents, DetonationsAndImpactsQueueImpactRequests)
{
    effect_event_rig rig;
    vx_mat4d tilted;
    // A quarter turn about z carries the up axis (0, 1, 0) to (-1, 0, 0). That makes the bomb's
    // expected direction differ from the grenade's fixed downward one.
    tilted.set_rotation_z(std::numbers::pi / 2.0);
    tilted.set_translation({10, 20, 30});
    c_object_record& bomb = rig.scene.objects.create_object_record(tilted, dynamic_object_type_crate);
    c_object_record& grenade = rig.scene.objects.create_object_record(vx_mat4d(), dynamic_object_type_crate);
    rig.add<c_server_to_client_event_detonate_bomb>().object_id = bomb.id;
    rig.add<c_server_to_client_event_detonate_grenade>().object_id = grenade.id;
    // No record has this id, so the event must queue nothing: four events go in and three requests
    // come out.
    rig.add<c_server_to_client_event_detonate_grenade>().object_id = 0xFFFFFF;
    auto& impact = rig.add<c_server_to_client_event_spawn_impact>();
    impact.value_a = 7;
    impact.value_b = 2;
    impact.position = {1, 2, 3};
    // Deliberately not of unit length: (0, 0, 4) must arrive in the request as (0, 0, 1).
    impact.vector_a = carried({0.0f, 0.0f, 4.0f});
    impact.vector_b = carried({0.0f, 0.0f, 0.0f});
    impact.size = 0.25f;
    rig.apply();

    const vx_ring_array<impact_request>& queue = rig.scene.projectiles.impact_queue;
    // Requests stand in the order of their events, so index 0 is the bomb, 1 the known grenade and
    // 2 the impact. The size is asserted first because the lines below index the queue.
    ASSERT_EQ(queue.size(), 3u);
    const impact_request& b = queue.at(0);
    EXPECT_EQ(b.kind, 12u);
    EXPECT_EQ(b.mode, 1u);
    EXPECT_EQ(b.struck, nullptr);
    EXPECT_EQ(b.position, (vx_vec3d{10, 20, 30}));
    // Compared with a tolerance because the cosine of a rounded pi / 2 is not exactly zero.
    EXPECT_NEAR(b.direction.x, -1.0f, 1e-6f) << "the bomb's up axis";
    EXPECT_NEAR(b.direction.y, 0.0f, 1e-6f);
    EXPECT_EQ(b.normal, b.direction);
    EXPECT_EQ(b.magnitude, 1.0f);
    const impact_request& g = queue.at(1);
    EXPECT_EQ(g.mode, 2u);
    EXPECT_EQ(g.direction, (vx_vec3{0.0f, -1.0f, 0.0f}));
    EXPECT_EQ(g.normal, (vx_vec3{1.0f, 0.0f, 0.0f})) << "a zero normal becomes (1, 0, 0)";
    EXPECT_EQ(g.magnitude, 0.75f);
    const impact_request& p = queue.at(2);
    EXPECT_EQ(p.kind, 7u);
    EXPECT_EQ(p.mode, 2u);
    EXPECT_EQ(p.position, (vx_vec3d{1, 2, 3}));
    EXPECT_EQ(p.direction, (vx_vec3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(p.normal, (vx_vec3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(p.magnitude, 0.25f);
    // The detonation also marks the bomb's record as removed. The record itself is still readable
    // here through the reference taken before apply().
    EXPECT_TRUE(bomb.is_removed);
}

} // namespace
