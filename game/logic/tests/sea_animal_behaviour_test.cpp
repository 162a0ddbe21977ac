// The sea animals' decisions over a fake world with a seeded generator: prey, vehicles, tiles,
// bite rays and the peers' events.

#include "engine/core/math/vx_vec.h"
#include "game/logic/sea_animal_behaviour.h"

#include "engine/core/random.h"
#include "net/messages/server_to_client_events_130_173.h"
#include "net/messages/server_to_client_events_87_129.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/objects/c_object_record.h"
#include "world/scene/scene_pending_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{

class fake_sea_world final : public sea_animal_world
{
public:
    sea_animal_settings settings() override { return switches; }
    std::uint32_t object_count() override { return static_cast<std::uint32_t>(objects.size()); }
    std::optional<sea_animal_prey> object_at(std::uint32_t index) override { return objects.at(index); }
    std::optional<sea_animal_prey> find_object(std::uint32_t object_id) override
    {
        for (const sea_animal_prey& p : objects)
            if (p.object_id == object_id)
                return p;
        return std::nullopt;
    }
    std::uint32_t vehicle_count() override { return static_cast<std::uint32_t>(vehicles.size()); }
    sea_animal_vehicle vehicle_at(std::uint32_t index) override
    {
        ++vehicle_reads;
        return vehicles.at(index);
    }
    std::optional<sea_animal_vehicle> find_vehicle(std::uint32_t vehicle_id) override
    {
        for (const sea_animal_vehicle& v : vehicles)
            if (v.vehicle_id == vehicle_id)
                return v;
        return std::nullopt;
    }
    bool is_invulnerable(std::uint32_t) override { return invulnerable; }
    // Only body 0 exists. The local frame is the world frame shifted by 100 m along z, so a world
    // point with z 0 comes out with z -100. A record holding an unconverted world position
    // therefore shows up in a test.
    bool body_local_point(std::uint32_t, std::uint32_t body_index, const vx_vec3d& world,
                          vx_vec3d& local) override
    {
        if (body_index != 0)
            return false;
        local = world - vx_vec3d(0.0, 0.0, 100.0);
        return true;
    }
    void add_vehicle_contact(const vehicle_contact_record& record) override { contacts.push_back(record); }
    std::optional<float> terrain_height(const vx_vec3d&) override { return floor; }
    std::optional<vx_vec2i> island_tile_at(const vx_vec3d&) override { return island; }
    std::optional<vx_vec2i> nearest_open_ocean_tile(const vx_vec3d&, double) override { return ocean; }
    // The geometry plays no part in the answer: a set ray_hit is returned even when the ray ends
    // far short of the vehicle. Tests that care about reach must check last_ray_length as well as
    // the hit.
    std::optional<sea_animal_ray_hit> ray_cast(const vx_vec3d& from, const vx_vec3d& to) override
    {
        ++rays;
        last_ray_length = (to - from).length();
        return ray_hit;
    }
    std::uint32_t peer_count() override { return static_cast<std::uint32_t>(peers.size()); }
    std::uint16_t peer_id(std::uint32_t index) override { return peers.at(index); }
    void send(std::uint32_t index, vx_owned_ptr<c_server_to_client_event> event) override
    {
        // Read before the event is moved into the list on the next line, so that count and last
        // can filter by number without opening the event.
        const std::uint32_t type = event->type_id;
        sent.push_back({peers.at(index), type, std::move(event)});
    }

    struct sent_event
    {
        std::uint16_t peer = 0;
        std::uint32_t type = 0;
        vx_owned_ptr<c_server_to_client_event> event;
    };
    // Leaving out the peer counts over all peers, so one event sent to both default peers counts
    // as 2. Passing 0 is not the same as leaving it out: the optional then holds a value, and only
    // peer 0 is counted.
    [[nodiscard]] std::uint32_t count(std::uint32_t type,
                                      std::optional<std::uint16_t> peer = std::nullopt) const
    {
        std::uint32_t n = 0;
        for (const sent_event& e : sent)
            n += e.type == type && (!peer || e.peer == *peer) ? 1 : 0;
        return n;
    }
    // Searches backwards for the newest event with this number. The cast is unchecked, so Kind
    // must be the class that belongs to the number. The pointer stays owned by the sent list, and
    // is null when no such event was sent, so callers first assert on the count or the pointer.
    template <typename Kind>
    [[nodiscard]] const Kind* last(std::uint32_t type) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->type == type)
                return static_cast<const Kind*>(it->event.get());
        return nullptr;
    }

    sea_animal_settings switches{true, true, true};
    std::vector<sea_animal_prey> objects;
    std::vector<sea_animal_vehicle> vehicles;
    bool invulnerable = false;
    std::vector<vehicle_contact_record> contacts;
    // Deep enough for a megalodon to hunt by default. An empty value means there is no ground to
    // measure, which the behaviour treats like shallow water.
    std::optional<float> floor = -100.0f;
    std::optional<vx_vec2i> island;
    std::optional<vx_vec2i> ocean;
    std::optional<sea_animal_ray_hit> ray_hit;
    std::uint32_t rays = 0;
    double last_ray_length = 0.0;
    std::uint32_t vehicle_reads = 0;
    // Two peers, because event 105 must skip peer 0 while events such as 99 and 106 reach both.
    // With a single peer the two rules could not be told apart.
    std::vector<std::uint16_t> peers{0, 1};
    std::vector<sent_event> sent;
};

// Both health values start equal. For an animal that is not a character, callers clear
// is_character on the result before adding it to the world.
sea_animal_prey character_at(std::uint32_t id, const vx_vec3d& position, float health = 100.0f)
{
    sea_animal_prey p;
    p.object_id = id;
    p.position = position;
    p.is_character = true;
    p.health = health;
    p.record_health = health;
    return p;
}

// Live, not static and 20000 in weight, so the boat passes the tests for an eligible vehicle that
// the light, static and dead ones below fail.
sea_animal_vehicle boat_at(std::uint32_t id, const vx_vec3d& position)
{
    return {id, true, false, 20000.0f, position};
}

// One animal with its own world and generator. The animal is built on a pointer to record, which
// is declared first and so is destroyed after it. Keep that order, and do not move a fixture, or
// the animal would point at the wrong record. The id 42 is what the events carry as object_id.
struct animal_fixture
{
    animal_fixture(std::int32_t kind, float size, const vx_vec3d& position = {0.0, -2.0, 0.0})
    {
        record.id = 42;
        vx_mat4d at;
        at.set_translation(position);
        animal = std::make_unique<c_scene_object_animal>(&record, at, kind, size);
    }
    void ticks(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            sea_animal_update(world, random, *animal);
    }
    // Ticks until the predicate holds; false after `limit` ticks.
    template <typename Done>
    bool tick_until(Done&& done, std::uint32_t limit = 5000)
    {
        for (std::uint32_t i = 0; i < limit; ++i)
        {
            // The tick comes before the check, so a condition that already holds at the call still
            // costs one tick, and a limit of 0 returns false without looking.
            sea_animal_update(world, random, *animal);
            if (done())
                return true;
        }
        return false;
    }

    c_object_record record;
    std::unique_ptr<c_scene_object_animal> animal;
    fake_sea_world world;
    // A fixed seed that each update advances in place, so a test makes the same draws on each run.
    // A change in the number or order of draws inside the behaviour shifts the later decisions
    // here too.
    std::uint32_t random = 12345;
};

// Leaves out y, because the aim point's depth is held below the surface apart from its distance to
// the prey.
double horizontal_distance(const vx_vec3d& a, const vx_vec3d& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// ---- sharks and whales

struct hunt_case
{
    const char* name;
    std::int32_t kind;
    // For the shark kind the size alone separates the two animals: 10.0 still hunts characters as
    // a shark, while 10.5 already counts as a megalodon and wants boats.
    float size;
    bool sharks;
    bool megalodon;
    float floor;
    bool with_character;
    bool with_boat;
    // The state the animal must reach within the run, or -1: it never leaves 0 and 5.
    std::int32_t reaches;
};

class SeaAnimalHunt : public ::testing::TestWithParam<hunt_case>
{
};

TEST_P(SeaAnimalHunt, TakesPreyOnlyWhereItsSwitchAndKindAllow)
{
    const hunt_case& c = GetParam();
    animal_fixture f(c.kind, c.size);
    f.world.switches = {c.sharks, c.megalodon, true};
    f.world.floor = c.floor;
    if (c.with_character)
        f.world.objects.push_back(character_at(7, {60.0, 0.0, 0.0}));
    if (c.with_boat)
        f.world.vehicles.push_back(boat_at(9, {300.0, 0.0, 0.0}));
    if (c.reaches >= 0)
    {
        EXPECT_TRUE(f.tick_until([&] { return f.animal->behaviour_state == c.reaches; }, 3000)) << c.name;
        return;
    }
    // Ticks one at a time and checks after each, so that even a hunt started and dropped again
    // within the run fails the case. The positive cases above may stop at the first tick that
    // reaches their state.
    for (std::uint32_t i = 0; i < 3000; ++i)
    {
        f.ticks(1);
        ASSERT_TRUE(f.animal->behaviour_state == sea_animal_wander ||
                    f.animal->behaviour_state == sea_animal_retreat)
            << c.name << " tick " << i;
        // Sharks and megalodons keep their prey in prey_id, even when it is a vehicle, and the
        // kraken keeps its in target_vehicle_id. Checking both lets one loop serve all the kinds.
        ASSERT_EQ(f.animal->prey_id, 0) << c.name;
        ASSERT_EQ(f.animal->target_vehicle_id, 0) << c.name;
    }
}

// The cases come in pairs that differ in one condition, so a failure points at that condition. The
// megalodon switch also governs the kraken. Test names use the index because googletest allows no
// spaces or punctuation in them; the readable name appears in the failure text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeaAnimalHunt,
    ::testing::Values(
        hunt_case{"scale 10 is a shark", animal_kind_shark, 10.0f, true, true, -100.0f, true, false, 1},
        hunt_case{"scale 10.5 is a megalodon and ignores characters", animal_kind_shark, 10.5f, true, true,
                  -100.0f, true, false, -1},
        hunt_case{"a megalodon hunts boats", animal_kind_shark, 10.5f, true, true, -100.0f, false, true, 1},
        hunt_case{"sharks off", animal_kind_shark, 1.0f, false, true, -100.0f, true, false, -1},
        hunt_case{"megalodon off: megalodon", animal_kind_shark, 20.0f, true, false, -100.0f, false, true,
                  -1},
        hunt_case{"megalodon off: kraken", animal_kind_kraken, 1.0f, true, false, -100.0f, false, true, -1},
        hunt_case{"the kraken hunts boats", animal_kind_kraken, 1.0f, true, true, -100.0f, false, true, 1}),
    [](const ::testing::TestParamInfo<hunt_case>& info) { return "case" + std::to_string(info.index); });

TEST(SeaAnimalShark, AMegalodonInShallowWaterRetreatsForGood)
{
    animal_fixture f(animal_kind_shark, 12.0f);
    f.world.floor = -10.0f;
    f.world.vehicles.push_back(boat_at(9, {300.0, 0.0, 0.0}));
    f.ticks(1);
    EXPECT_EQ(f.animal->behaviour_state, sea_animal_retreat);
    // Deep water and a boat 300 m away would normally start a hunt. Here neither brings the animal
    // back, which shows that the retreat does not depend on the floor staying shallow.
    f.world.floor = -200.0f;
    f.ticks(3000);
    EXPECT_EQ(f.animal->behaviour_state, sea_animal_retreat);
    EXPECT_EQ(f.animal->prey_id, 0);
    // Without a tile or terrain it is just as shallow.
    animal_fixture g(animal_kind_shark, 12.0f);
    g.world.floor.reset();
    g.ticks(1);
    EXPECT_EQ(g.animal->behaviour_state, sea_animal_retreat);
}

TEST(SeaAnimalShark, TheFirstCircleStepAimsNinetyTwoMetresFromThePreyBelowTheSurface)
{
    animal_fixture f(animal_kind_shark, 1.0f);
    const vx_vec3d prey(60.0, 0.3, 20.0);
    f.world.objects.push_back(character_at(7, prey));
    f.ticks(1);
    ASSERT_EQ(f.animal->behaviour_state, sea_animal_circle);
    EXPECT_EQ(f.animal->prey_id, 7);
    // The first tick picks a wander point and then finds the prey, so the state is already
    // circling while the target is still the wander point. The radius starts at 102 and has not
    // been stepped yet.
    EXPECT_FLOAT_EQ(f.animal->orbit_radius, 102.0f);
    const vx_vec3d wander = f.animal->target_position;
    // Stops at the first change of target, which is the first circle step. That step takes 10 off
    // the radius, 102 - 10 = 92, and puts the target on the smaller circle around the prey.
    ASSERT_TRUE(f.tick_until([&] { return !(f.animal->target_position == wander); }, 1000));
    EXPECT_EQ(f.animal->behaviour_state, sea_animal_circle);
    EXPECT_FLOAT_EQ(f.animal->orbit_radius, 92.0f);
    EXPECT_NEAR(horizontal_distance(f.animal->target_position, prey), 92.0, 1e-6);
    // The prey floats at y 0.3, above the surface, so a target that simply copied its height would
    // fail here.
    EXPECT_LE(f.animal->target_position.y, -0.5);
    // The heading is the unit direction to that point, and event 105 told peer 1 so.
    const auto* sent = f.world.last<c_server_to_client_event_set_shark_state>(105);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->object_id, 42u);
    EXPECT_EQ(sent->position, f.animal->target_position);
    EXPECT_EQ(sent->value.as<std::int32_t>(), sea_animal_circle);
    EXPECT_NEAR(sent->vector.length(), 1.0f, 1e-5f);
}

TEST(SeaAnimalShark, OnlyChangesAreAnnouncedAndNeverToPeerZero)
{
    animal_fixture f(animal_kind_whale, 1.0f);
    f.ticks(1);
    EXPECT_EQ(f.world.count(105), 1u);
    EXPECT_EQ(f.world.count(105, 0), 0u);
    // Nothing changes until the timer runs out: no event in between.
    const std::int32_t quiet = f.animal->state_timer - 1;
    // If the first tick set the timer to 120, these 119 ticks leave it at 1, and the single tick
    // after them runs it out and sends the second event.
    f.ticks(static_cast<std::uint32_t>(quiet));
    EXPECT_EQ(f.world.count(105), 1u);
    f.ticks(1);
    EXPECT_EQ(f.world.count(105), 2u);
    EXPECT_EQ(f.world.count(105, 0), 0u);
    // Without an object record nothing is sent.
    f.animal->owner_record = nullptr;
    // An expired timer forces a new decision in the next tick, so the unchanged count comes from
    // the missing record and not from a lack of news.
    f.animal->state_timer = 0;
    f.ticks(1);
    EXPECT_EQ(f.world.count(105), 2u);
}

TEST(SeaAnimalShark, ABittenCreatureTakesFiftyPointsWhileTheSharkKeepsAttacking)
{
    animal_fixture f(animal_kind_shark, 1.0f, {0.0, -1.0, 0.0});
    sea_animal_prey creature = character_at(8, {2.0, -1.0, 0.0});
    // This flag is the only difference in the prey from the dragging test below: a creature is
    // bitten and the attack goes on, a character is seized.
    creature.is_character = false;
    f.world.objects.push_back(creature);
    f.animal->behaviour_state = sea_animal_attack;
    f.animal->prey_id = 8;
    f.ticks(1);
    EXPECT_EQ(f.animal->behaviour_state, sea_animal_attack);
    ASSERT_EQ(f.world.count(99), 2u);
    EXPECT_EQ(f.world.count(99, 0), 1u);
    const auto* bite = f.world.last<c_server_to_client_event_damage_character>(99);
    EXPECT_EQ(bite->character_id, 8u);
    EXPECT_FLOAT_EQ(bite->amount, 50.0f);
    EXPECT_FALSE(bite->flag_a || bite->flag_b || bite->flag_c);
    EXPECT_EQ(bite->vector_a, vx_vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bite->vector_b, vx_vec3(0.0f, 1.0f, 0.0f));
}

TEST(SeaAnimalShark, ABittenCharacterIsDraggedWithEveryPeerTold)
{
    animal_fixture f(animal_kind_shark, 1.0f, {0.0, -1.0, 0.0});
    f.world.objects.push_back(character_at(7, {2.0, -1.0, 0.0}));
    f.animal->behaviour_state = sea_animal_attack;
    f.animal->prey_id = 7;
    f.ticks(1);
    EXPECT_EQ(f.animal->behaviour_state, sea_animal_drag);
    // At 60 ticks a second this is 2 to 19 seconds.
    EXPECT_GE(f.animal->state_timer, 120);
    EXPECT_LE(f.animal->state_timer, 1140);
    ASSERT_EQ(f.world.count(106), 2u);
    const auto* drag = f.world.last<c_server_to_client_event_set_animal_dragging>(106);
    EXPECT_EQ(drag->object_id, 42u);
    EXPECT_EQ(drag->target_id, 7u);
    EXPECT_TRUE(drag->is_dragging);
    // The drag ends with a release to every peer.
    ASSERT_TRUE(f.tick_until([&] { return f.animal->behaviour_state != sea_animal_drag; }, 2000));
    // Two events announced the drag and two more release it, one to each peer both times.
    EXPECT_EQ(f.world.count(106), 4u);
    EXPECT_FALSE(f.world.last<c_server_to_client_event_set_animal_dragging>(106)->is_dragging);
}

TEST(SeaAnimalShark, AWhaleWandersWithTimersOfTwoToNineSeconds)
{
    animal_fixture f(animal_kind_whale, 2.0f);
    for (std::uint32_t draw = 0; draw < 200; ++draw)
    {
        // Expiring the timer by hand makes each tick a fresh draw, so 200 draws fit in 200 ticks.
        // The limits are 2 * 60 = 120 and 9 * 60 = 540.
        f.animal->state_timer = 0;
        f.ticks(1);
        EXPECT_GE(f.animal->state_timer, 120);
        EXPECT_LE(f.animal->state_timer, 540);
        EXPECT_EQ(f.animal->behaviour_state, sea_animal_wander);
        EXPECT_NEAR(f.animal->swim_direction.length(), 1.0f, 1e-5f);
    }
}

TEST(SeaAnimalShark, TheSameSeedRepeatsTheSameDecisions)
{
    animal_fixture a(animal_kind_shark, 1.0f);
    animal_fixture b(animal_kind_shark, 1.0f);
    for (animal_fixture* f : {&a, &b})
        f->world.objects.push_back(character_at(7, {40.0, 0.0, 10.0}));
    // Comparing after each tick stops at the first difference. The generators are compared at the
    // end as well, which catches an extra draw that happened to change no decision.
    for (std::uint32_t i = 0; i < 2000; ++i)
    {
        a.ticks(1);
        b.ticks(1);
        ASSERT_EQ(a.animal->target_position, b.animal->target_position);
        ASSERT_EQ(a.animal->behaviour_state, b.animal->behaviour_state);
    }
    EXPECT_EQ(a.random, b.random);
}

TEST(SeaAnimalShark, NoEligibleVehicleMeansNoDrawAndNoPrey)
{
    animal_fixture f(animal_kind_shark, 20.0f);
    // Too light, static, too high, not live: none is eligible.
    f.world.vehicles = {{1, true, false, 500.0f, {10.0, 0.0, 0.0}},
                        {2, true, true, 20000.0f, {10.0, 0.0, 0.0}},
                        {3, true, false, 20000.0f, {10.0, 20.0, 0.0}},
                        {4, false, false, 20000.0f, {10.0, 0.0, 0.0}}};
    const std::uint32_t before = f.random;
    f.ticks(1);
    // The wander point takes three draws and the timer one; the empty pick takes none.
    std::uint32_t expected = before;
    // Steps a copy of the seed by 3 + 1 = 4 draws. A draw spent on an empty list of candidates
    // would leave the animal's generator one step further on.
    for (int i = 0; i < 4; ++i)
        (void)random_lcg_next(expected);
    EXPECT_EQ(f.random, expected);
    EXPECT_EQ(f.animal->behaviour_state, sea_animal_wander);
    EXPECT_EQ(f.animal->prey_id, 0);
}

TEST(SeaAnimalShark, AMegalodonBiteMakesOneRecordWithTheDamageSwitchOn)
{
    for (const bool damage : {true, false})
    {
        animal_fixture f(animal_kind_shark, 20.0f, {0.0, -30.0, 0.0});
        f.world.switches.vehicle_damage = damage;
        f.world.vehicles.push_back(boat_at(9, {60.0, -30.0, 0.0}));
        f.world.ray_hit = sea_animal_ray_hit{9, 0};
        f.animal->behaviour_state = sea_animal_attack;
        f.animal->prey_id = 9;
        f.animal->state_timer = 3600;
        f.ticks(1);
        EXPECT_EQ(f.animal->behaviour_state, sea_animal_drag);
        EXPECT_EQ(f.world.rays, 1u);
        // The ray runs 0.15 * 20 = 3 m from the mouth. It ends near x 47, short of the boat at x
        // 60, and hits only because the fake says so.
        EXPECT_NEAR(f.world.last_ray_length, 0.15 * 20.0, 1e-9);
        EXPECT_EQ(f.world.count(106), 2u);
        EXPECT_EQ(f.world.count(113), 2u);
        const auto* emp = f.world.last<c_server_to_client_event_spawn_emp>(113);
        EXPECT_EQ(emp->value_a, 30u);
        EXPECT_FLOAT_EQ(emp->value_b, 100.0f);
        EXPECT_FLOAT_EQ(emp->value_c, 300.0f);
        // The switch holds back the contact record alone. The drag and the events checked above
        // happen in both passes.
        ASSERT_EQ(f.world.contacts.size(), damage ? 1u : 0u);
        if (damage)
        {
            const vehicle_contact_record& r = f.world.contacts.front();
            EXPECT_EQ(r.kind, 0);
            EXPECT_EQ(r.vehicle_id, 9u);
            EXPECT_EQ(r.body_index, 0);
            EXPECT_FLOAT_EQ(r.energy, 10000.0f);
            EXPECT_FLOAT_EQ(r.damage_scale, 4.0f);
            // The mouth point 2.2 S ahead, in the body's frame.
            EXPECT_NEAR(r.position.x, 44.0, 1e-4);
            EXPECT_NEAR(r.position.z, -100.0, 1e-9);
        }
    }
}

// ---- the kraken

struct kraken_fixture : animal_fixture
{
    kraken_fixture() : animal_fixture(animal_kind_kraken, 1.0f, {0.0, -40.0, 0.0})
    {
        world.vehicles.push_back(boat_at(9, {40.0, -40.0, 0.0}));
        // Set directly, so the tests can start in the middle of a hunt without first letting the
        // kraken find the boat.
        animal->target_vehicle_id = 9;
        // The attack limb lies at the body with its y axis along +x; forward is +x too.
        vx_mat4d limb;
        // A quarter turn about z: local x goes to world -y, local y to world +x, and z stays.
        // Changing one of the four entries alone would leave a matrix that is no rotation.
        limb.m[0] = 0.0;
        limb.m[1] = -1.0;
        limb.m[4] = 1.0;
        limb.m[5] = 0.0;
        limb.set_translation({0.0, -40.0, 0.0});
        animal->attack_limb = {limb, 4.0f};
        // Both limbs share one pose, so the results do not depend on which of them a state reads.
        animal->idle_limb = {limb, 4.0f};
        animal->local_forward = {0.0f, 1.0f, 0.0f};
        animal->local_up = {1.0f, 0.0f, 0.0f};
    }
};

TEST(SeaAnimalKraken, HeavyPainSendsItAwayAtOnce)
{
    struct pain_case
    {
        float hit;
        bool retreats;
    };
    // The pain is the hit squared over 200: 320 gives 512 and must drive the kraken off, 300 gives
    // 450 and must not. The limit lies between the two.
    for (const pain_case c : {pain_case{320.0f, true}, pain_case{300.0f, false}})
    {
        kraken_fixture f;
        f.animal->behaviour_state = sea_animal_circle;
        f.animal->state_timer = 30;
        f.animal->pain = c.hit * c.hit / 200.0f;
        f.ticks(1);
        // The retreat's own wander step may already send it on.
        EXPECT_EQ(f.animal->behaviour_state != sea_animal_circle, c.retreats) << c.hit;
        EXPECT_EQ(f.animal->pain == -1000.0f, c.retreats) << c.hit;
        EXPECT_EQ(f.world.count(106), c.retreats ? 2u : 0u) << c.hit;
        EXPECT_EQ(f.world.count(158), c.retreats ? 2u : 0u) << c.hit;
    }
}

TEST(SeaAnimalKraken, ABiteStrikesHardAndDragsOnlyOnceTheTimerIsLow)
{
    struct bite_case
    {
        std::int32_t timer;
        bool drags;
    };
    // Both timers bite and damage alike; only the one with 150 ticks left goes on to drag. Neither
    // runs out during the tick, so the difference comes from how much time remains.
    for (const bite_case c : {bite_case{150, true}, bite_case{3000, false}})
    {
        kraken_fixture f;
        f.world.ray_hit = sea_animal_ray_hit{9, 0};
        f.animal->behaviour_state = sea_animal_attack;
        f.animal->state_timer = c.timer;
        f.ticks(1);
        ASSERT_EQ(f.world.contacts.size(), 1u) << c.timer;
        EXPECT_FLOAT_EQ(f.world.contacts.front().energy, 15000.0f);
        EXPECT_FLOAT_EQ(f.world.contacts.front().damage_scale, 4.0f);
        // The limb tip 0.9 of the limb's length out along its y axis.
        EXPECT_NEAR(f.world.contacts.front().position.x, 3.6, 1e-5);
        EXPECT_NEAR(f.world.last_ray_length, 5.0, 1e-9);
        EXPECT_TRUE(f.animal->bite_timer == 60 || f.animal->bite_timer == 120) << f.animal->bite_timer;
        EXPECT_EQ(f.animal->behaviour_state == sea_animal_drag, c.drags) << c.timer;
        EXPECT_EQ(f.world.count(106), c.drags ? 2u : 0u);
        // The cool-down holds the next ray back.
        if (!c.drags)
        {
            // Ten ticks are fewer than the shorter cool-down of 60. The fake would still report a
            // hit, so a ray cast too early would raise the count.
            f.ticks(10);
            EXPECT_EQ(f.world.rays, 1u);
        }
    }
}

TEST(SeaAnimalKraken, NearAnIslandItTurnsToTheNearestOpenOcean)
{
    kraken_fixture f;
    f.animal->target_vehicle_id = 0;
    f.world.vehicles.clear();
    f.world.island = vx_vec2i{0, 0};
    // Tiles are 1000 m apart, so tile 3, -2 lies around x 3000, z -2000. The checks below allow
    // 300 m of scatter on each axis.
    f.world.ocean = vx_vec2i{3, -2};
    // Heading for the island's centre, 100 m off it.
    f.animal->transform.set_translation({-100.0, -20.0, 0.0});
    f.animal->swim_direction = {1.0f, 0.0f, 0.0f};
    f.animal->behaviour_state = sea_animal_retreat;
    f.animal->state_timer = 100;
    f.ticks(1);
    const vx_vec3d t = f.animal->target_position;
    EXPECT_LE(std::fabs(t.x - 3000.0), 300.0);
    EXPECT_LE(std::fabs(t.z + 2000.0), 300.0);
    EXPECT_EQ(f.animal->behaviour_state, sea_animal_wander);
    // 30 to 59 seconds at 60 ticks a second, far above the 100 ticks left before, so the timer was
    // drawn anew.
    EXPECT_GE(f.animal->state_timer, 1800);
    EXPECT_LE(f.animal->state_timer, 3540);
    EXPECT_GT(f.animal->swim_direction.x, 0.0f);
    EXPECT_LT(f.animal->swim_direction.z, 0.0f);
    // Heading away from it, nothing changes.
    kraken_fixture g;
    g.world.vehicles.clear();
    g.world.island = vx_vec2i{0, 0};
    g.world.ocean = vx_vec2i{3, -2};
    g.animal->transform.set_translation({-100.0, -20.0, 0.0});
    g.animal->swim_direction = {-1.0f, 0.0f, 0.0f};
    g.animal->behaviour_state = sea_animal_retreat;
    g.animal->state_timer = 100;
    g.ticks(1);
    // The place, island and timer match the first half. Only the heading differs, so it is the
    // heading that decides whether the kraken turns.
    EXPECT_EQ(g.animal->behaviour_state, sea_animal_retreat);
}

TEST(SeaAnimalKraken, TheDeathSoundGoesOutOncePerKill)
{
    kraken_fixture f;
    f.animal->just_died = 1;
    // The flag stays set for all 600 ticks, yet the sound must go out on the change to dead and
    // not on each tick that finds it set.
    f.ticks(600);
    // One sound to each of the two peers.
    EXPECT_EQ(f.world.count(158, 0), 1u);
    EXPECT_EQ(f.world.count(158, 1), 1u);
    const auto* sound = f.world.last<c_server_to_client_event_play_sfx>(158);
    EXPECT_TRUE(sound->sound_index == 141 || sound->sound_index == 142);
    EXPECT_FLOAT_EQ(sound->value_a, 50.0f);
    EXPECT_FLOAT_EQ(sound->value_b, 500.0f);
    EXPECT_FLOAT_EQ(sound->value_c, 1.0f);
    EXPECT_FLOAT_EQ(sound->value_d, 0.5f);
    EXPECT_FLOAT_EQ(sound->value_e, 1.0f);
    // A new kill after the flag was cleared sounds again.
    f.animal->just_died = 0;
    // This tick lets the update see the cleared flag. Setting it again then counts as a new death,
    // and the total becomes 2 + 2 = 4.
    f.ticks(1);
    f.animal->just_died = 1;
    f.ticks(10);
    EXPECT_EQ(f.world.count(158), 4u);
}

TEST(SeaAnimalKraken, NothingNotFiniteReachesTheHeading)
{
    kraken_fixture f;
    // The target exactly at the animal: no direction to steer by, the heading stays.
    f.animal->behaviour_state = sea_animal_drag;
    f.animal->state_timer = 500;
    // The kraken is at y -40 and aims 2 m above the vehicle: -42 + 2 = -40. The direction to the
    // aim point has length zero, and dividing by that length would give values that are not
    // numbers.
    f.world.vehicles.front().position = vx_vec3d(0.0, -42.0, 0.0);
    const vx_vec3 before = f.animal->swim_direction;
    f.ticks(1);
    EXPECT_EQ(f.animal->swim_direction, before);
    // A vehicle at a position that is not finite is not live.
    f.world.vehicles.front().position = vx_vec3d(std::nan(""), 0.0, 0.0);
    f.animal->behaviour_state = sea_animal_circle;
    f.animal->state_timer = 0;
    f.ticks(1);
    EXPECT_EQ(f.animal->behaviour_state, sea_animal_wander);
    EXPECT_TRUE(vx_vec3_is_finite(f.animal->swim_direction));
}

} // namespace
