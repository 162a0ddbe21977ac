// A crowd of creatures on a real physics scene (a static ground 100 m across, its top 10 m above a
// still sea at 0) run twice from the same start: once each ticking at its turn, once ticked side
// by side ahead of the turns and handed on at them. Their events, sounds, splashes, random numbers
// and bodies must be the same to the bit.

#include "effects_audio/effects/c_water_effects.h"
#include "engine/core/random.h"
#include "engine/core/vx_worker_pool.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_binary_stream.h"
#include "net/messages/c_server_to_client_event.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_apart_ticks.h"
#include "world/characters/creatures/creature_events.h"
#include "world/characters/creatures/creature_tick_context.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double crowd_ground_top = 10.0;
// Every fifth creature starts over the sea (32 of them), the other 128 start on the ground, and 20
// hunt a neighbour.
constexpr std::uint32_t crowd_size = 160;
constexpr std::uint32_t crowd_ticks = 240;

// Each event as its type and its wire bytes.
class crowd_peers final : public creature_peer_events
{
public:
    // Builds the event at once but keeps only text and bytes, so two runs can be compared without
    // knowing any event's class.
    void to_every_peer(maker make, const void* values, std::size_t) override
    {
        vx_owned_ptr<c_server_to_client_event> e = make(values);
        std::vector<std::uint8_t> bytes;
        {
            // The inner block ends the writer's life before bytes is read.
            vx_binary_stream writer(vx_binary_output{bytes});
            e->serialise(writer);
        }
        // The type id goes in front, so two events of different types whose payloads happen to be
        // equal still differ.
        std::string entry = std::to_string(e->type_id) + ":";
        entry.append(bytes.begin(), bytes.end());
        events.push_back(std::move(entry));
    }
    std::vector<std::string> events;
};

// Appends the raw memory of the value, which makes the later comparison exact to the bit: 0.0f and
// -0.0f differ here although == calls them equal, and equal NaN bits match. Padding inside T would
// be compared too.
template <typename T>
void crowd_append(std::string& to, const T& value)
{
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Flattens one creature into a string. A missing body or leg adds nothing, so two creatures of
// which only one has a body also differ by length.
std::string crowd_creature_bytes(const c_scene_object_creature& c)
{
    std::string bytes;
    if (c.body != nullptr)
    {
        crowd_append(bytes, c.body->transform);
        crowd_append(bytes, c.body->linear_velocity);
        crowd_append(bytes, c.body->angular_velocity);
    }
    for (const vx_physics_scene_object* leg : {c.front_leg, c.back_leg})
    {
        if (leg != nullptr)
            crowd_append(bytes, leg->angular_velocity);
    }
    crowd_append(bytes, c.state);
    crowd_append(bytes, c.state_ticks);
    crowd_append(bytes, c.agitation);
    crowd_append(bytes, c.move_target);
    crowd_append(bytes, c.sound_cooldown);
    crowd_append(bytes, c.random_seed);
    crowd_append(bytes, c.speed);
    crowd_append(bytes, c.submersion);
    crowd_append(bytes, c.ticks_dry);
    crowd_append(bytes, c.ticks_wet);
    crowd_append(bytes, c.head_yaw);
    crowd_append(bytes, c.on_ground);
    return bytes;
}

// The result of one run. The test expects both runs to agree on each field except ticked_apart,
// which counts the ticks made ahead of their turn and must be 0 for the serial run.
struct crowd_outcome
{
    std::vector<std::string> events;
    std::vector<std::string> creatures;
    std::uint32_t random_state = 0;
    std::uint64_t random_draws = 0;
    std::uint32_t splashes = 0;
    std::uint64_t ticked_apart = 0;
};

// The crowd: land creatures idling, wandering, panicking and alert enough to attack on the ground,
// swimmers and walkers dropped into the sea beside it, and every eighth hunting the one before it
// (which keeps the hunter at its turn).
class creature_crowd
{
public:
    creature_crowd()
    {
        scene.init_world();
        // Centre at y = 10 - 50 = -40 and half height 50 put the top face at 10. The box ends at
        // 50 in x and z, beyond which lies open sea.
        ground = scene.create_box({0.0, crowd_ground_top - 50.0, 0.0}, {50.0f, 50.0f, 50.0f}, 0.0f, 1, 0xffff,
                                  false, false);
        context.physics = &scene;
        context.events = &peers;
        context.water_effects = &water;
        for (std::uint32_t i = 0; i < crowd_size; ++i)
            add(i);
        // Runs what the creations queued. The dropped-record test needs this, since it expects an
        // empty scene queue right after its pass.
        scene.execute_events();
    }
    ~creature_crowd()
    {
        for (vx_owned_ptr<c_scene_object_creature>& c : creatures)
            c->destroy_body(scene);
        scene.destroy_box(ground);
        // Comes last, so that whatever the destroy calls queued still runs while the scene exists.
        scene.execute_events();
    }
    // The context points at this object's own scene, peers and water, so a copy would go on using
    // those of the original.
    creature_crowd(const creature_crowd&) = delete;
    creature_crowd& operator=(const creature_crowd&) = delete;

    // Plays the whole run; a null pool means each creature ticks at its turn. Creatures, peers and
    // water stay as the run leaves them, so a comparison needs a fresh crowd for each run.
    crowd_outcome run(vx_worker_pool* pool)
    {
        crowd_outcome outcome;
        random_seed(7);
        // Read after seeding and subtracted at the end, so that the count covers this run alone.
        const std::uint64_t draws_before = random_draws();
        std::vector<c_scene_object_creature*> list;
        for (vx_owned_ptr<c_scene_object_creature>& c : creatures)
            list.push_back(c.get());
        for (std::uint32_t t = 0; t < crowd_ticks; ++t)
        {
            // A copy, so that apart is set only for the ticks at the turns and the pass ahead
            // works from the plain context.
            creature_tick_context turn = context;
            if (pool != nullptr)
            {
                // The pass comes before the first turn, so it starts from the state the last
                // read-back left.
                apart.run(list, context, pool);
                turn.apart = &apart;
            }
            for (c_scene_object_creature* c : list)
                c->tick(turn);
            apart.finish();
            // Sums the effects held at each tick: one held for 5 ticks adds 5. A splash that
            // starts or ends on another tick therefore changes the total, not just a missing one.
            outcome.splashes += static_cast<std::uint32_t>(water.effects.size());
            water.tick();
            // The physics steps once after the last turn, so commands from both ways of ticking
            // meet the same step, and the bodies are read back only then.
            scene.tick_synchronous(nullptr, 60, true);
            for (c_scene_object_creature* c : list)
                c->sync_from_body(scene, true);
        }
        outcome.events = peers.events;
        for (c_scene_object_creature* c : list)
            outcome.creatures.push_back(crowd_creature_bytes(*c));
        outcome.random_state = random_state();
        outcome.random_draws = random_draws() - draws_before;
        outcome.ticked_apart = apart.ticked_apart;
        return outcome;
    }

    vx_physics_scene scene;
    vx_physics_scene_object_box* ground = nullptr;
    crowd_peers peers;
    c_water_effects water;
    creature_tick_context context;
    creature_apart_ticks apart;
    // Declared before creatures because each creature is given a raw pointer to its record.
    // Members are destroyed in reverse order, so the creatures go first.
    std::vector<vx_owned_ptr<c_object_record>> records;
    std::vector<vx_owned_ptr<c_scene_object_creature>> creatures;

private:
    void add(std::uint32_t i)
    {
        // Creature 4 starts at (72, 5, 0), past the ground's edge at 50, and falls into the sea.
        // Creature 17 starts at (-35, 11, -35), 1 m above the ground.
        const bool in_sea = i % 5 == 4;
        const vx_vec3d at =
            in_sea ? vx_vec3d{60.0 + (i % 10) * 3.0, 4.0 + (i % 3), (i / 10) * 3.0}
                   : vx_vec3d{-40.0 + (i % 16) * 5.0, crowd_ground_top + 1.0, -40.0 + (i / 16) * 5.0};
        vx_mat4d transform;
        transform.set_translation(at);
        auto& r = records.emplace_back(vx_make_owned<c_object_record>());
        r->id = 100 + i;
        // There are 20 kinds and 5 start states, and 5 divides 20, so a kind keeps the same start
        // state throughout: kind 7 begins in panic each time.
        auto c = vx_make_owned<c_scene_object_creature>(
            r.get(), transform, static_cast<c_scene_object_creature::e_creature_type>(i % 20), 1.0f, r->id);
        c->create_body(scene, true);
        constexpr std::uint32_t states[] = {creature_state_idle, creature_state_wander, creature_state_panic,
                                            creature_state_alert, creature_state_flee};
        c->state = states[i % 5];
        // Equal states mean that no state change is waiting to be sent when the first tick runs.
        c->previous_state = c->state;
        // Agitation 3 is enough for an alert creature to go over to attack, which gives the crowd
        // some attackers that have to wait for their turn.
        c->agitation = c->state == creature_state_alert ? 3 : 0;
        c->move_target = at + vx_vec3d{10.0, 0.0, 4.0};
        // This creature is not in the list yet, so back() is the one before it: 7 hunts 6. The
        // first hunter is number 7, so the list is never empty here.
        if (i % 8 == 7)
            c->target_creature = creatures.back().get();
        creatures.push_back(std::move(c));
    }
};

// The serial run supplies the expected values. Both crowds are built alike and run() seeds the
// shared generator again, so running them one after the other does not favour either.
TEST(CreatureApartTicks, TicksMadeAheadSideBySideHandOnWhatTheTicksAtTheirTurnsMake)
{
    vx_worker_pool pool{"apart_test", 3};
    const auto at_turns = std::make_unique<creature_crowd>();
    const crowd_outcome serial = at_turns->run(nullptr);
    const auto ahead_of_turns = std::make_unique<creature_crowd>();
    const crowd_outcome apart = ahead_of_turns->run(&pool);

    // Most of the crowd went ahead every tick; the hunters and the attackers did not.
    EXPECT_EQ(serial.ticked_apart, 0u);
    // The run has 240 * 160 = 38,400 creature ticks. More than 19,200 must have gone ahead, yet
    // fewer than all of them.
    EXPECT_GT(apart.ticked_apart, std::uint64_t{crowd_ticks} * crowd_size / 2);
    EXPECT_LT(apart.ticked_apart, std::uint64_t{crowd_ticks} * crowd_size);
    // The run shows something: states sent, sounds rolled, splashes made.
    EXPECT_GT(serial.events.size(), std::size_t{crowd_size});
    EXPECT_GT(serial.random_draws, std::uint64_t{crowd_ticks} * crowd_size);
    EXPECT_GT(serial.splashes, 0u);

    // Count and state together catch a draw that was added, lost or made outside the shared
    // generator.
    EXPECT_EQ(apart.random_draws, serial.random_draws);
    EXPECT_EQ(apart.random_state, serial.random_state);
    EXPECT_EQ(apart.splashes, serial.splashes);
    // Must hold before the loop, which indexes both lists by the serial size. The loop stops at
    // the first difference and prints its index instead of raw bytes.
    ASSERT_EQ(apart.events.size(), serial.events.size());
    for (std::size_t i = 0; i < serial.events.size(); ++i)
        ASSERT_TRUE(apart.events[i] == serial.events[i]) << "event " << i;
    ASSERT_EQ(apart.creatures.size(), serial.creatures.size());
    // Goes on after a mismatch, so that a failure lists each creature that differs.
    for (std::size_t i = 0; i < serial.creatures.size(); ++i)
        EXPECT_TRUE(apart.creatures[i] == serial.creatures[i]) << "creature " << i;
}

// A pass whose creature never got its turn (gone before it) leaves nothing behind: none of its
// commands reach the queue and the next pass starts clean.
TEST(CreatureApartTicks, ARecordWhoseTurnNeverCameIsDropped)
{
    vx_worker_pool pool{"apart_test", 3};
    creature_crowd crowd;
    std::vector<c_scene_object_creature*> list;
    for (vx_owned_ptr<c_scene_object_creature>& c : crowd.creatures)
        list.push_back(c.get());
    crowd.apart.run(list, crowd.context, &pool);
    // If nothing had ticked ahead, the empty queue checked next would prove nothing.
    ASSERT_GT(crowd.apart.ticked_apart, 0u);
    EXPECT_EQ(crowd.scene.events().size(), 0u) << "every command waits in its record";
    // Closes the pass without a single turn in between, which is the case under test.
    crowd.apart.finish();
    EXPECT_EQ(crowd.scene.events().size(), 0u);
    const std::size_t events_before = crowd.peers.events.size();
    // After finish no creature may find a record to take, otherwise a later tick would replay one
    // from a pass that is over.
    for (c_scene_object_creature* c : list)
        EXPECT_EQ(crowd.apart.take(*c), nullptr);
    EXPECT_EQ(crowd.peers.events.size(), events_before);
}

// Starts from a creature that may tick ahead and makes one change per row. Each change alone must
// hold it back, and undoing it must free it again.
TEST(CreatureApartTicks, OnlyFreeCreaturesTickAhead)
{
    creature_crowd crowd;
    // Creature 0 is idle, stands on the ground and has no target, so it begins free.
    c_scene_object_creature& c = *crowd.creatures.front();
    ASSERT_TRUE(creature_apart_ticks::ticks_apart(c));
    c_scene_object prey;
    struct row
    {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the prey and the water
        // as arguments.
        void (*change)(c_scene_object_creature&, c_scene_object&, c_water_effects&);
    };
    const row rows[] = {
        {"dead", [](c_scene_object_creature& x, c_scene_object&, c_water_effects&) { x.alive = false; }},
        {"limp",
         [](c_scene_object_creature& x, c_scene_object&, c_water_effects&) { x.ragdoll_active = true; }},
        {"attacking", [](c_scene_object_creature& x, c_scene_object&, c_water_effects&)
         { x.state = creature_state_attack; }},
        {"fetching",
         [](c_scene_object_creature& x, c_scene_object& o, c_water_effects&) { x.fetch_object = &o; }},
        {"dragging",
         [](c_scene_object_creature& x, c_scene_object& o, c_water_effects&) { x.dragged_object = &o; }},
        {"hunting a creature",
         [](c_scene_object_creature& x, c_scene_object&, c_water_effects&) { x.target_creature = &x; }},
        {"splashing", [](c_scene_object_creature& x, c_scene_object&, c_water_effects& w)
         { x.water_effect = w.spawn(nullptr, x.transform.translation(), 1.0f); }},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        r.change(c, prey, crowd.water);
        EXPECT_FALSE(creature_apart_ticks::ticks_apart(c));
        // Undoes the change of whichever row ran. A new row that touches another field needs its
        // reset here, or it would spoil the rows after it.
        c.alive = true;
        c.ragdoll_active = false;
        c.state = creature_state_idle;
        c.fetch_object = nullptr;
        c.dragged_object = nullptr;
        c.target_creature = nullptr;
        c.water_effect.reset();
        EXPECT_TRUE(creature_apart_ticks::ticks_apart(c));
    }
}

} // namespace
