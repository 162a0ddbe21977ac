/*
 * Runs explosions_tick on a fake world and checks which pushes, damage events, debris, particles,
 * lights and sounds the queued records cause. A rig ties one store, fuse list, scratch and
 * recording world together; a test adds targets, queues records, ticks, then reads the fake's
 * vectors. The fake only records removals and damage, so a removed vehicle is still found by later
 * records of the same tick. The debris generator's state outlives a rig, so the test that names
 * exact draws sets it first.
 */
#include "effects_audio/records/particle_definition.h"
#include "engine/core/rate_limited_log.h"
#include "world/environment/c_world_layers.h"
#include "world/projectiles/c_projectile_list.h"
#include "world/projectiles/explosions/explosion_kind_table.h"
#include "world/projectiles/explosions/explosions_tick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// A world of named targets: each fake physics object is an index into `targets`.
struct recording_world final : explosion_world
{
    struct impulse
    {
        vx_physics_scene_object* object;
        vx_vec3 value;
        vx_vec3 point;
    };
    struct damage
    {
        std::uint32_t id;
        float amount;
        bool part;
        bool area;
    };
    struct fish_damage
    {
        std::uint32_t uid;
        float amount;
        bool destroy;
    };
    struct emission
    {
        std::uint32_t definition;
        float amount;
    };

    std::vector<explosion_target> targets;
    std::vector<std::uint32_t> vehicle_of_body;
    // Handles are addresses in this fixed array, not in targets, so they stay good while targets
    // grows. One char per target allows 64 of them.
    std::vector<char> slots = std::vector<char>(64);
    // Far below the origin, so explosions count as above water unless a test raises it.
    double surface = -1000.0;
    bool engulfed = false;
    std::vector<std::uint32_t> bombs_live;

    std::vector<impulse> impulses;
    std::vector<explosion_vehicle_contact> contacts;
    std::vector<damage> character_damage;
    std::vector<fish_damage> fish;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> detonations;
    std::vector<std::uint32_t> removed;
    std::vector<emission> emissions;
    std::vector<float> light_ranges;
    std::vector<float> scares;
    std::vector<float> tree_radii;
    std::uint32_t overlaps = 0;

    // Stores a copy and writes the handle into that copy only, so one target value can be added to
    // several worlds, as the bomb test does.
    vx_physics_scene_object* add(const explosion_target& target)
    {
        targets.push_back(target);
        auto* object = reinterpret_cast<vx_physics_scene_object*>(&slots[targets.size() - 1]);
        targets.back().body = object;
        return object;
    }
    std::size_t index_of(vx_physics_scene_object* object) const
    {
        return static_cast<std::size_t>(reinterpret_cast<char*>(object) - slots.data());
    }

    bool resolve(vx_physics_scene_object* object, const vx_vec3d&, explosion_target& out) override
    {
        const std::size_t i = index_of(object);
        if (i >= targets.size())
            return false;
        out = targets[i];
        return true;
    }
    void overlap_sphere(const vx_vec3d& centre, float radius,
                        vx_ring_array<vx_physics_scene_object*>& out) override
    {
        ++overlaps;
        out.clear_keeping_storage();
        // Measures to the body position, not to a shape: a body exactly at the radius still
        // counts. The list was cleared above because the tick's scratch keeps it between calls.
        for (const explosion_target& target : targets)
        {
            if (target.body_position.distance(centre) <= radius)
                out.push_back(target.body);
        }
    }
    void apply_impulse(vx_physics_scene_object* object, const vx_vec3& value, const vx_vec3& point) override
    {
        // Checked on every push of every test, so a division by a zero distance or length shows up
        // here whichever case caused it.
        EXPECT_TRUE(std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z));
        impulses.push_back({object, value, point});
    }
    bool vehicle_engulfed(std::uint32_t, const vx_vec3d&, float) override { return engulfed; }
    void remove_vehicle(std::uint32_t id) override { removed.push_back(id); }
    bool bomb_may_detonate(std::uint32_t id) override
    {
        return std::find(bombs_live.begin(), bombs_live.end(), id) != bombs_live.end();
    }
    void send_vehicle_contact(const explosion_vehicle_contact& contact) override
    {
        contacts.push_back(contact);
    }
    void send_damage_character(std::uint32_t id, float amount, bool part, bool area, const vx_vec3&) override
    {
        character_damage.push_back({id, amount, part, area});
    }
    void send_damage_fish(std::uint32_t uid, float amount, bool destroy, const vx_vec3&,
                          const vx_vec3&) override
    {
        fish.push_back({uid, amount, destroy});
    }
    void send_detonate_bomb(std::uint32_t id, std::uint16_t value) override
    {
        detonations.emplace_back(id, value);
    }
    double surface_height(const vx_vec3d&) override { return surface; }
    void emit(std::uint32_t definition, const vx_vec3d&, const vx_vec3&, float amount) override
    {
        emissions.push_back({definition, amount});
    }
    void add_light(const vx_vec3d&, const vx_vec3&, float range, std::uint32_t) override
    {
        light_ranges.push_back(range);
    }
    void add_scare(const vx_vec3d&, float radius) override { scares.push_back(radius); }
    void registered_objects(vx_ring_array<vx_physics_scene_object*>& out) override
    {
        for (const explosion_target& target : targets)
            out.push_back(target.body);
    }
    bool object_state(vx_physics_scene_object* object, vx_vec3d& position, float& mass) override
    {
        const std::size_t i = index_of(object);
        if (i >= targets.size())
            return false;
        position = targets[i].body_position;
        mass = targets[i].mass;
        return true;
    }
    void trees_explosion(const vx_vec3d&, float radius, float) override { tree_radii.push_back(radius); }
};

struct explosion_rig
{
    c_projectile_list store;
    vx_ring_array<bomb_fuse> fuses;
    recording_world world;
    explosions_scratch scratch;
    explosions_context context;

    // The authority with all damage on; the switches are vehicle, player and npc damage in that
    // order. The layers stay null, so no spheres are made.
    explosion_rig()
    {
        context.store = &store;
        context.fuses = &fuses;
        context.world = &world;
        context.scratch = &scratch;
        context.authority = true;
        context.switches = {true, true, true};
    }
    // The record flies along -y with its normal along +x, so a push from a direct hit shows up as
    // a negative y. A failed ASSERT_TRUE returns from this function only; the calling test carries
    // on.
    void queue(std::uint32_t kind, std::uint32_t source, vx_physics_scene_object* struck, float magnitude,
               const vx_vec3d& position = {0, 0, 0})
    {
        ASSERT_TRUE(
            explosion_record_push(store, kind, source, struck, position, {0, -1, 0}, {1, 0, 0}, magnitude));
    }
    void tick() { explosions_tick(context); }
};

// Several bodies with the same id and different indices make up one vehicle, as in the raft test.
// The mass is ten times that of the targets from of_kind.
explosion_target vehicle_body(std::uint32_t id, std::uint32_t index, const vx_vec3d& position)
{
    explosion_target target;
    target.kind = explosion_target_vehicle_body;
    target.id = id;
    target.body_index = index;
    target.body_position = position;
    target.mass = 100.0f;
    return target;
}

explosion_target of_kind(std::int32_t kind, std::uint32_t id, const vx_vec3d& position)
{
    explosion_target target;
    target.kind = kind;
    target.id = id;
    target.body_position = position;
    target.mass = 10.0f;
    return target;
}

// Matches by file name through the definition table, so the tests do not depend on where a
// definition stands in it.
std::uint32_t count_definition(const recording_world& world, const char* file)
{
    std::uint32_t n = 0;
    for (const auto& e : world.emissions)
    {
        if (std::string(particle_definition_files[e.definition]) == file)
            ++n;
    }
    return n;
}

} // namespace

// Lines 2668-2674 of the explosion rules, each on a small fixture.
TEST(Explosions, AreaEffectsBelongToKindsSevenAndAbove)
{
    // Nothing is struck, so the pushes and contacts counted here can only come from the area pass,
    // which finds the vehicle 1 m away. Kinds 0 to 6 must not even ask for the overlap, hence the
    // check on the number of sphere queries.
    for (std::uint32_t kind = 0; kind < explosion_kind_count; ++kind)
    {
        for (std::uint32_t source : {1u, 2u})
        {
            explosion_rig rig;
            rig.world.add(vehicle_body(7, 0, {1, 0, 0}));
            rig.queue(kind, source, nullptr, 1.0f);
            rig.tick();
            const bool area = kind >= 7;
            EXPECT_EQ(rig.world.overlaps, area ? 1u : 0u) << kind;
            EXPECT_EQ(rig.world.contacts.size(), area ? 1u : 0u) << kind;
            EXPECT_EQ(rig.world.impulses.size(), area ? 1u : 0u) << kind;
        }
    }
}

TEST(Explosions, DirectHitBelowThresholdPushesAndAreaContactHasNoThreshold)
{
    explosion_rig rig;
    vx_physics_scene_object* body = rig.world.add(vehicle_body(7, 2, {0, 1, 0}));
    // Kind 0 halves: 2500 x 0.05 = 125, below 140.
    rig.queue(0, 0, body, 0.05f);
    rig.tick();
    EXPECT_TRUE(rig.world.contacts.empty());
    ASSERT_EQ(rig.world.impulses.size(), 1u);
    EXPECT_FLOAT_EQ(rig.world.impulses[0].value.y, -5000.0f);
    // The point is relative to the body: a hit at the origin on a body at y = 1 gives y = -1.
    EXPECT_FLOAT_EQ(rig.world.impulses[0].point.y, -1.0f);

    // Kind 9 at 0.02 is 100 on a direct hit (no contact) but the area contact comes for any strength.
    explosion_rig area;
    // Both vehicles lie 0.1 m from the centre, yet a single contact is expected: the area pass
    // leaves out the struck one, and its direct strength, 5000 x 0.02 = 100, is below the 140
    // needed.
    vx_physics_scene_object* struck = area.world.add(vehicle_body(8, 0, {0, 0, 0.1}));
    area.world.add(vehicle_body(9, 1, {0.1, 0, 0}));
    area.queue(9, 1, struck, 0.02f);
    area.tick();
    ASSERT_EQ(area.world.contacts.size(), 1u);
    EXPECT_EQ(area.world.contacts[0].vehicle_id, 9u);
    EXPECT_FLOAT_EQ(area.world.contacts[0].strength, 100.0f);
    // The reported radius is not the search radius: vehicle 9 was found at 0.1 m, so the sphere
    // reaches at least twice as far as the 0.05 sent.
    EXPECT_FLOAT_EQ(area.world.contacts[0].radius, 0.05f);
}

TEST(Explosions, DirectHitsByTargetKind)
{
    struct row
    {
        const char* name;
        std::int32_t target_kind;
        std::uint32_t kind;
        float magnitude;
        explosion_damage_switches switches;
        bool player;
        std::size_t impulses;
        std::size_t contacts;
        std::size_t character_events;
        std::size_t fish_events;
        bool fish_destroyed;
    };
    // The switches do not act alike. With vehicle damage off the push stays and only the contact
    // goes, while a player or npc whose switch is off gets neither push nor event. The animal and
    // fish rows have all three off and still expect events. A fish is destroyed by kind 7 even at
    // magnitude 0.1 and by kind 4 at 2, but not by kind 3 at the same 2.
    const row rows[] = {
        {"kind 3 on a vehicle does nothing",
         explosion_target_vehicle_body,
         3,
         5.0f,
         {true, true, true},
         false,
         0,
         0,
         0,
         0,
         false},
        {"vehicle damage off still pushes",
         explosion_target_vehicle_body,
         9,
         1.0f,
         {false, true, true},
         false,
         1,
         0,
         0,
         0,
         false},
        {"vehicle component contact",
         explosion_target_vehicle_component,
         9,
         1.0f,
         {true, false, false},
         false,
         1,
         1,
         0,
         0,
         false},
        {"player with player_damage off",
         explosion_target_character,
         9,
         1.0f,
         {true, false, true},
         true,
         0,
         0,
         0,
         0,
         false},
        {"player with player_damage on",
         explosion_target_character,
         9,
         1.0f,
         {false, true, false},
         true,
         1,
         0,
         1,
         0,
         false},
        {"npc with npc_damage off",
         explosion_target_character,
         9,
         1.0f,
         {true, true, false},
         false,
         0,
         0,
         0,
         0,
         false},
        {"animal", explosion_target_animal, 9, 1.0f, {false, false, false}, false, 1, 0, 1, 0, false},
        {"kind 3 damages a fish",
         explosion_target_fish,
         3,
         0.1f,
         {false, false, false},
         false,
         1,
         0,
         0,
         1,
         false},
        {"kind 7 destroys a fish",
         explosion_target_fish,
         7,
         0.1f,
         {false, false, false},
         false,
         1,
         0,
         0,
         1,
         true},
        {"strong kind 3 destroys no fish",
         explosion_target_fish,
         3,
         2.0f,
         {false, false, false},
         false,
         1,
         0,
         0,
         1,
         false},
        {"kind 4 above 50 destroys a fish",
         explosion_target_fish,
         4,
         2.0f,
         {false, false, false},
         false,
         1,
         0,
         0,
         1,
         true},
    };
    for (const row& r : rows)
    {
        explosion_rig rig;
        rig.context.switches = r.switches;
        explosion_target target = of_kind(r.target_kind, 5, {0, 2, 0});
        target.player = r.player;
        vx_physics_scene_object* object = rig.world.add(target);
        rig.queue(r.kind, 0, object, r.magnitude);
        rig.tick();
        EXPECT_EQ(rig.world.impulses.size(), r.impulses) << r.name;
        EXPECT_EQ(rig.world.contacts.size(), r.contacts) << r.name;
        EXPECT_EQ(rig.world.character_damage.size(), r.character_events) << r.name;
        ASSERT_EQ(rig.world.fish.size(), r.fish_events) << r.name;
        // Rows without a fish event leave the vector empty, so there is no first entry to read;
        // the size was asserted just above.
        if (r.fish_events != 0)
            EXPECT_EQ(rig.world.fish[0].destroy, r.fish_destroyed) << r.name;
        if (r.contacts != 0)
            EXPECT_EQ(rig.world.contacts[0].mode, 1u) << r.name;
    }
}

TEST(Explosions, KindFourteenThrowsFiveToTwentyExtras)
{
    // Magnitude 0.5 shows the least count, 5, and 10 the most, 20, with 2 between them at 10.
    // Source 0 adds no debris, so the store holds the extras alone.
    for (const auto& [magnitude, extras] : {std::pair{0.5f, 5u}, std::pair{10.0f, 20u}, std::pair{2.0f, 10u}})
    {
        explosion_rig rig;
        rig.queue(14, 0, nullptr, magnitude);
        rig.tick();
        ASSERT_EQ(rig.store.projectiles.size(), extras) << magnitude;
        for (const auto& projectile : rig.store.projectiles)
        {
            EXPECT_EQ(projectile.kind, 1);
            // The direction differs from one extra to the next, so only the speed of 800 can be
            // tested; the tolerance takes up float rounding.
            EXPECT_NEAR(projectile.velocity.length(), 800.0, 0.01);
        }
    }
    // Source 2 adds the table's debris: kind 9 throws 12 fragments of projectile kind 0.
    explosion_rig debris;
    debris.queue(9, 2, nullptr, 1.0f);
    debris.tick();
    EXPECT_EQ(debris.store.projectiles.size(), 12u);
}

TEST(Explosions, BombHitTwiceKeepsOneShortFuse)
{
    explosion_rig rig;
    explosion_target bomb = of_kind(explosion_target_object, 44, {0, 1, 0});
    bomb.live_bomb = true;
    vx_physics_scene_object* object = rig.world.add(bomb);
    // Object 44 with 60 ticks left and value 3. The fuse pass runs before the records and takes it
    // to 59; the chain then cuts it to 5, so the tick ends at exactly 5 and not 4.
    rig.fuses.push_back({44, 60, 3});
    // The first record strikes the bomb and the second reaches it only through its radius; both
    // ways must end in the same fuse.
    rig.queue(9, 1, object, 1.0f);
    rig.queue(9, 1, nullptr, 1.0f);
    rig.tick();
    ASSERT_EQ(rig.fuses.size(), 1u);
    EXPECT_EQ(rig.fuses.at(0).ticks_left, 5);
    EXPECT_EQ(rig.fuses.at(0).value, bomb_fuse_chain_value);

    explosion_rig fresh;
    fresh.world.add(bomb);
    // With no fuse yet, the first record makes one of 5 ticks and the second must find it by
    // object id instead of adding another.
    fresh.queue(9, 1, nullptr, 1.0f);
    fresh.queue(9, 1, nullptr, 1.0f);
    fresh.tick();
    ASSERT_EQ(fresh.fuses.size(), 1u);
    EXPECT_EQ(fresh.fuses.at(0).ticks_left, 5);
}

TEST(Explosions, UnderwaterQuartersTheSmokeAndSplashes)
{
    for (const bool underwater : {false, true})
    {
        explosion_rig rig;
        // The explosions sit at y = 0, so a surface at 10 is above them and one at -10 below.
        rig.world.surface = underwater ? 10.0 : -10.0;
        // Kind 2 is queued first because records are resolved in order and the first emission,
        // tested below, must be its own: 4 in air, 4 / 4 = 1 under water.
        rig.queue(2, 0, nullptr, 2.0f);
        rig.queue(12, 0, nullptr, 2.0f);
        rig.tick();
        ASSERT_FALSE(rig.world.emissions.empty());
        EXPECT_FLOAT_EQ(rig.world.emissions[0].amount, underwater ? 1.0f : 4.0f);
        EXPECT_EQ(count_definition(rig.world, "vehicle_impact_splash.xml"), underwater ? 1u : 0u);
        EXPECT_EQ(count_definition(rig.world, "main_explosion_splash.xml"), underwater ? 1u : 0u);
        // The main explosion is shown in both cases: water adds the splash and does not replace
        // it.
        EXPECT_EQ(count_definition(rig.world, "main_explosion.xml"), 1u);
    }
}

TEST(Explosions, EngulfedRaftIsRemovedOnce)
{
    explosion_rig rig;
    rig.world.engulfed = true;
    // One vehicle of three bodies, at 0, 0.5 and 1 m. Contacts go out per body and record, 3 x 2 =
    // 6, whereas removal is per vehicle and must happen once although both records engulf it.
    for (std::uint32_t body = 0; body < 3; ++body)
        rig.world.add(vehicle_body(12, body, {0.5 * body, 0, 0}));
    rig.queue(14, 1, nullptr, 2.0f);
    rig.queue(12, 1, nullptr, 2.0f);
    rig.tick();
    EXPECT_EQ(rig.world.removed, std::vector<std::uint32_t>{12});
    ASSERT_EQ(rig.scratch.removed_vehicles.size(), 1u);
    EXPECT_EQ(rig.world.contacts.size(), 6u);
    // The next tick starts a new list.
    rig.tick();
    // The queue is empty on this second tick, so the list has to be cleared by the tick itself and
    // not by the handling of a record.
    EXPECT_TRUE(rig.scratch.removed_vehicles.empty());
}

TEST(Explosions, UnusableRecordsAreDroppedAndMagnitudesClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct row
    {
        std::uint32_t kind;
        float magnitude;
        double x;
        bool kept;
    };
    const row rows[] = {{15, 1.0f, 0, false},   {0xFFFFFFFFu, 1.0f, 0, false}, {10, nan, 0, false},
                        {10, 0.0f, 0, false},   {10, -1.0f, 0, false},         {10, inf, 0, false},
                        {10, 1.0f, inf, false}, {10, 100.0f, 0, true}};
    for (const row& r : rows)
    {
        explosion_rig rig;
        // Written straight into the queue and not through explosion_record_push, so that the check
        // under test is the tick's own.
        explosion_record& record = rig.store.impact_queue.emplace_back();
        record.kind = r.kind;
        record.mode = 1;
        record.magnitude = r.magnitude;
        record.position = {r.x, 0, 0};
        rig.tick();
        EXPECT_EQ(rig.scratch.dropped_records, r.kept ? 0u : 1u) << r.kind << " " << r.magnitude;
        EXPECT_EQ(rig.world.light_ranges.empty(), !r.kept);
        // The magnitude is cut from 100 to 30 before the light's range is worked out: 200 x 30 =
        // 6000, where 100 would give 20000.
        if (r.kept)
            EXPECT_FLOAT_EQ(rig.world.light_ranges[0], 200.0f * explosion_magnitude_max);
        // Dropped records must leave the queue as well; one that stayed would be counted again on
        // each later tick.
        EXPECT_TRUE(rig.store.impact_queue.empty());
    }
}

TEST(Explosions, ClientsShowButNeitherPushNorDamage)
{
    explosion_rig rig;
    rig.context.authority = false;
    vx_physics_scene_object* body = rig.world.add(vehicle_body(7, 0, {1, 0, 0}));
    // Bomb 3 is live and its fuse stands at 0, so on the authority this tick would detonate it.
    // Here the fuse must stay in the list, untouched.
    rig.fuses.push_back({3, 0, 1});
    rig.world.bombs_live = {3};
    rig.queue(14, 2, body, 1.0f);
    rig.tick();
    EXPECT_TRUE(rig.world.impulses.empty());
    EXPECT_TRUE(rig.world.contacts.empty());
    EXPECT_TRUE(rig.world.scares.empty());
    EXPECT_TRUE(rig.world.detonations.empty());
    EXPECT_EQ(rig.fuses.size(), 1u);
    // Source 2 throws the 80 fragments of kind 14, and magnitude 1 adds 5 extras; neither depends
    // on authority.
    EXPECT_EQ(rig.store.projectiles.size(), 80u + 5u);
    EXPECT_FALSE(rig.world.light_ranges.empty());
    ASSERT_EQ(rig.store.sound_events.size(), 1u);
    // The sound is one of three neighbouring indices, so the test accepts the range and not one
    // value.
    EXPECT_GE(rig.store.sound_events.at(0).sound_index, 63);
    EXPECT_LE(rig.store.sound_events.at(0).sound_index, 65);
}

TEST(BombFuses, DetonateOnlyLiveBombsAtZero)
{
    explosion_rig rig;
    rig.world.bombs_live = {1};
    // 1 live, 2 removed or of kind 61 (the world says no), 3 still counting down.
    rig.fuses.push_back({1, 0, 7});
    rig.fuses.push_back({2, 0, 8});
    rig.fuses.push_back({3, 1, 9});
    // Two neighbouring entries leave the list in the same pass, one with an event and one without,
    // so removing the first must not make the loop skip the second.
    rig.tick();
    ASSERT_EQ(rig.world.detonations.size(), 1u);
    EXPECT_EQ(rig.world.detonations[0], (std::pair<std::uint32_t, std::uint16_t>{1, 7}));
    ASSERT_EQ(rig.fuses.size(), 1u);
    // A fuse that counts down to 0 is not judged in that same tick: this one went from 1 to 0 and
    // waits. The next tick takes it out, without an event because bomb 3 is not live.
    EXPECT_EQ(rig.fuses.at(0).ticks_left, 0);
    rig.tick();
    EXPECT_TRUE(rig.fuses.empty());
    EXPECT_EQ(rig.world.detonations.size(), 1u);
}

TEST(ExplosionDebris, FirstDrawsFromStateOne)
{
    // The state is shared by the whole process, and debris thrown by a test that ran earlier has
    // moved it on; without this line the result would depend on test order.
    explosion_debris_state() = 1;
    // Draws 16838, 5758 and 10113 of 32767 for z, y and x; plus half of (1, 0, 0), normalised.
    const vx_vec3 d = explosion_debris_direction({1, 0, 0});
    // Before normalising, x is 2 x 10113 / 32767 - 1 + 0.5 = 0.11727, y is -0.64855 and z is
    // 0.02774. The length is 0.65965, and 0.11727 / 0.65965 gives 0.17777.
    EXPECT_NEAR(d.x, 0.177772f, 1e-5f);
    EXPECT_NEAR(d.y, -0.983173f, 1e-5f);
    EXPECT_NEAR(d.z, 0.0420547f, 1e-5f);
}
