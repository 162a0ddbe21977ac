// Server events applied to the world: forced moves, bought islands, master modes, waves,
// eruptions and pulses. The assigning ones leave the world as it was when applied again.

#include "game/logic/tests/character_applier_rig.h"

#include "engine/core/random.h"
#include "world/scene/c_scene.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

namespace
{

// The forced move of a client's own player queues one request of this type. The tests compare the
// whole list of request types with it, so an extra request fails them too.
constexpr std::uint32_t request_authoritative_transform = 45;

class WorldAppliers : public ::testing::Test
{
protected:
    explicit WorldAppliers(logic_role role = logic_role{false, false}) : rig(role)
    {
        // rig.world keeps a plain pointer, so a test that swaps in a scene of its own puts this
        // one back before it goes on.
        rig.world.scene_container = &scene;
    }

    // A seated live character, as the rig's attachment operations seat it.
    void seat(c_scene_object_character& character)
    {
        // The seat is held in two places, the record's attach state and the live character's seat
        // pointer and mode. Both have to name the same place, {1, 2, 3}.
        c_object_record& record = rig.record_of(character);
        record.attach_state.vehicle_seat = {applier_rig::vehicle, 0, {1, 2, 3}, true};
        character.seat = &rig.place<c_scene_vehicle_component_seat>({1, 2, 3}, "seat");
        character.attach_mode = e_character_attach_mode::attach_seated;
    }

    // What the world appliers write of the world container.
    std::string world_state() const
    {
        std::ostringstream out;
        const ocean_event& w = scene.ocean.event;
        out << "wave " << w.origin.x << " " << w.origin.y << " " << w.lifetime << " " << w.state << " "
            << w.magnitude << " " << w.scale << " " << w.offset << " " << w.base_time << " " << w.type
            << "\n";
        // The list is printed entry by entry, so a cell bought twice would show as a second line.
        for (const vx_vec2i& cell : scene.tiles.purchased_tiles)
            out << "bought " << cell.x << "," << cell.y << "\n";
        for (const auto& volcano : scene.volcanoes.records)
            out << "volcano " << volcano->is_eruption_triggered << volcano->emitters_dirty
                << volcano->eruption_anim_prev << "\n";
        out << "hold " << scene.tile_drop_hold << "\n";
        return out.str();
    }

    // A received event 107 as a record; the base time 1234.
    static ocean_event wave(vx_vec2 origin, float magnitude, std::int32_t state, std::uint32_t lifetime)
    {
        ocean_event e;
        e.origin = origin;
        e.magnitude = magnitude;
        e.scale = 0.8f;
        e.state = state;
        e.lifetime = lifetime;
        e.base_time = 1234;
        return e;
    }

    // Declared before the rig so that it outlives the rig's pointer to it.
    c_scene scene{c_scene::without_workers};
    applier_rig rig;
};

class WorldAppliersOnTheAuthority : public WorldAppliers
{
protected:
    WorldAppliersOnTheAuthority() : WorldAppliers(logic_role{true, true}) {}
};

TEST_F(WorldAppliers, FastTravelMovesTheLocalPlayerOutOfItsSeat)
{
    c_scene_object_character& player = rig.add_character(0, 1, true);
    // The player starts seated so that the move has to free it first, which the two unsit calls
    // show in their order.
    seat(player);
    const vx_vec3d target(120.0, 4.0, -30.0);
    rig.logic.apply_fast_travel(rig.events, target, 7);
    const std::string once = rig.snapshot();
    EXPECT_EQ(rig.addons.calls, (std::vector<std::string>{"player_unsit 1 40", "character_unsit 100 40"}));
    EXPECT_FALSE(player.seat != nullptr);
    EXPECT_EQ(player.position(), target);
    EXPECT_EQ(player.replicated_position.position, target);
    // The previous replicated position is moved as well; were it left behind, the pair would still
    // describe a move across the whole distance.
    EXPECT_EQ(player.replicated_position_previous.position, target);
    EXPECT_EQ(rig.record_of(player).transform.translation(), target);
    EXPECT_EQ(player.logic_state.fast_travel_value, 7);
    EXPECT_EQ(rig.request_types(), std::vector<std::uint32_t>{request_authoritative_transform});
    const std::vector<std::uint32_t> events = rig.drain_events();
    EXPECT_NE(std::find(events.begin(), events.end(), c_event_logic_to_game_hide_map::type_id), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), c_event_logic_to_game_set_fade::type_id), events.end());

    rig.logic.apply_fast_travel(rig.events, target, 7);
    EXPECT_EQ(rig.snapshot(), once);

    // Not finite: nothing moves.
    rig.logic.apply_fast_travel(rig.events, vx_vec3d(std::nan(""), 0.0, 0.0), 7);
    EXPECT_EQ(rig.snapshot(), once);
}

TEST_F(WorldAppliers, FastTravelWithoutALiveCharacterMovesTheRecordAndStillFades)
{
    c_object_record record(77, vx_mat4d{}, dynamic_object_type_character);
    scene.local_player = &record;
    rig.logic.apply_fast_travel(rig.events, vx_vec3d(5.0, 6.0, 7.0), 0);
    // The record is a local of this test while the scene belongs to the fixture, so the pointer is
    // taken back before the record goes.
    scene.local_player = nullptr;
    EXPECT_EQ(record.transform.translation(), vx_vec3d(5.0, 6.0, 7.0));
    const std::vector<std::uint32_t> events = rig.drain_events();
    EXPECT_NE(std::find(events.begin(), events.end(), c_event_logic_to_game_hide_map::type_id), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), c_event_logic_to_game_set_fade::type_id), events.end());
    EXPECT_TRUE(rig.request_types().empty());
}

// The authority made its record itself; its own copy of 107 a tick later would set it back.
TEST_F(WorldAppliersOnTheAuthority, ItsOwnRogueWaveEventLeavesTheRecord)
{
    // A magnitude of its own, 0.3, makes an overwrite with the event's 0.2 visible. The call
    // returns true although nothing is written, and its lifetime of 18000 is still within the
    // limit, as 18001 is refused further down.
    scene.ocean.event.magnitude = 0.3f;
    const ocean_event before = scene.ocean.event;
    EXPECT_TRUE(rig.logic.world_events().apply_spawn_rogue_wave(wave({10.5f, -4.0f}, 0.2f, 0, 18000)));
    EXPECT_EQ(scene.ocean.event, before);
}

TEST_F(WorldAppliersOnTheAuthority, ATeleportedPlayerIsFreedPlacedAndItsPeerMarked)
{
    c_scene_object_character& player = rig.add_character(0, 3, false);
    seat(player);
    rig.record_of(player).time_alive = 500;
    const vx_vec3d target(-8.0, 2.0, 9.5);
    rig.logic.apply_teleport_player(rig.session, rig.events, 3, target, 1);
    const std::string once = rig.snapshot();
    EXPECT_EQ(rig.addons.calls, (std::vector<std::string>{"player_unsit 3 40", "character_unsit 100 40"}));
    EXPECT_EQ(player.replicated_position.position, target);
    EXPECT_EQ(player.replicated_position_previous.position, target);
    EXPECT_EQ(rig.record_of(player).time_alive, 0);
    // On the authority the session's entry for the peer also takes the mark and the target; the
    // client test below shows the mark left off.
    EXPECT_TRUE(rig.session.peers.front().teleported);
    EXPECT_EQ(rig.session.peers.front().position, target);
    // Another peer's player: no transform request from the authority.
    EXPECT_TRUE(rig.request_types().empty());
    rig.logic.apply_teleport_player(rig.session, rig.events, 3, target, 1);
    EXPECT_EQ(rig.snapshot(), once);
    // The player no longer sits after the first teleport, so the second makes no further unsit
    // calls.
    EXPECT_EQ(rig.addons.calls.size(), 2u);

    // A dynamic object's teleport lets the tiles be dropped again.
    c_object_record& crate = rig.add_object(dynamic_object_type_crate);
    scene.tile_drop_hold = 40;
    rig.logic.apply_teleport_dynamic_object(rig.events, crate.id, vx_vec3d(1.0, 2.0, 3.0), 0);
    EXPECT_EQ(crate.transform.translation(), vx_vec3d(1.0, 2.0, 3.0));
    EXPECT_EQ(scene.tile_drop_hold, 0u);
}

TEST_F(WorldAppliers, AClientsTeleportMarksNoPeer)
{
    c_scene_object_character& player = rig.add_character(0, 3, false);
    rig.logic.apply_teleport_player(rig.session, rig.events, 3, vx_vec3d(1.0, 1.0, 1.0), 0);
    EXPECT_EQ(player.position(), vx_vec3d(1.0, 1.0, 1.0));
    EXPECT_FALSE(rig.session.peers.front().teleported);
    // An unknown peer: nothing.
    rig.logic.apply_teleport_player(rig.session, rig.events, 9, vx_vec3d(5.0, 5.0, 5.0), 0);
    // The position is still the one from the first call, so peer 9 did not fall back to the one
    // player there is.
    EXPECT_EQ(player.position(), vx_vec3d(1.0, 1.0, 1.0));
}

// A client's session lists no peers: the teleport of its own player still moves it and tells the
// server; one naming another peer moves nothing.
TEST_F(WorldAppliers, AClientWithoutPeersMovesItsOwnPlayerOnly)
{
    c_scene_object_character& player = rig.add_character(0, 3, true);
    // With the peer gone from the session, the id on the record is what is left to match the
    // event's 3 against the local player.
    rig.record_of(player).char_network_peer_id = 3;
    rig.session.remove(3);
    ASSERT_EQ(rig.session.peer_count(), 0u);
    const vx_vec3d shore(0.0, 3.0, 146.5);
    rig.logic.apply_teleport_player(rig.session, rig.events, 7, shore, 0);
    EXPECT_EQ(player.position(), vx_vec3d{});
    EXPECT_TRUE(rig.request_types().empty());
    rig.logic.apply_teleport_player(rig.session, rig.events, 3, shore, 0);
    EXPECT_EQ(player.position(), shore);
    EXPECT_EQ(rig.record_of(player).transform.translation(), shore);
    EXPECT_EQ(rig.request_types(), std::vector<std::uint32_t>{request_authoritative_transform});
}

TEST_F(WorldAppliers, IslandsModesWavesAndEruptionsAreAssigned)
{
    ASSERT_NE(scene.tiles.create_tile(3, -4), nullptr);
    auto volcano = vx_make_owned<volcano_record>();
    volcano->tile_pos = {3, -4};
    // The volcano starts clean and with 0.6 in eruption_anim_prev, so the eruption's writes show;
    // the 0.6 has to become 0.
    volcano->emitters_dirty = false;
    volcano->eruption_anim_prev = 0.6f;
    scene.volcanoes.records.push_back(std::move(volcano));
    c_scene_object_character& player = rig.add_character(0, 5, true);

    struct world_case
    {
        const char* what;
        std::function<void()> apply;
        bool changes;
    };
    const float nan = std::nanf("");
    // The cases run in order on one world, so a refused event is checked against what the accepted
    // ones before it left. The bounds show in pairs: master data 4 is refused and 3 taken, wave
    // state 3 refused and 1 taken, a lifetime of 18001 refused and 600 taken. The eruption needs a
    // volcano on that very cell: {3, -3} has none.
    std::vector<world_case> cases = {
        {"island outside the map", [&] { rig.logic.world_events().apply_purchase_island(200, 0); }, false},
        {"island without a tile", [&] { rig.logic.world_events().apply_purchase_island(1, 1); }, false},
        {"island", [&] { rig.logic.world_events().apply_purchase_island(3, -4); }, true},
        {"master data 4", [&] { rig.logic.world_events().apply_set_master_data(rig.session, 5, 4); }, false},
        {"master data 3", [&] { rig.logic.world_events().apply_set_master_data(rig.session, 5, 3); }, true},
        {"wave not finite",
         [&] {
             (void)rig.logic.world_events().apply_spawn_rogue_wave(wave({nan, 0.0f}, 0.5f, 1, 0));
         },
         false},
        {"wave lifetime too long",
         [&] {
             (void)rig.logic.world_events().apply_spawn_rogue_wave(wave({1.0f, 0.0f}, 0.5f, 1, 18001));
         },
         false},
        {"wave state 3",
         [&] {
             (void)rig.logic.world_events().apply_spawn_rogue_wave(wave({1.0f, 0.0f}, 0.5f, 3, 600));
         },
         false},
        {"wave",
         [&] {
             (void)rig.logic.world_events().apply_spawn_rogue_wave(wave({10.5f, -4.0f}, 0.4f, 1, 600));
         },
         true},
        {"eruption elsewhere", [&] { rig.logic.world_events().apply_spawn_volcanic_eruption(3, -3); }, false},
        {"eruption", [&] { rig.logic.world_events().apply_spawn_volcanic_eruption(3, -4); }, true},
    };
    for (const world_case& c : cases)
    {
        // master_mode is added by hand so that the master data cases show in the compared text.
        const std::string before =
            world_state() + rig.snapshot() + std::to_string(rig.record_of(player).master_mode);
        c.apply();
        const std::string once =
            world_state() + rig.snapshot() + std::to_string(rig.record_of(player).master_mode);
        c.apply();
        const std::string twice =
            world_state() + rig.snapshot() + std::to_string(rig.record_of(player).master_mode);
        // Compares a change with whether one is expected, so a refused event fails here if it
        // writes, and an accepted one if it does not.
        EXPECT_EQ(once != before, c.changes) << c.what;
        EXPECT_EQ(twice, once) << c.what;
    }
    EXPECT_TRUE(scene.tiles.find_tile(make_tile_key(3, -4))->purchased);
    EXPECT_EQ(scene.tiles.purchased_tiles.size(), 1u);
    EXPECT_EQ(rig.record_of(player).master_mode, 3);
    // A client takes the event's base time as sent instead of deriving one from its own ocean
    // time.
    EXPECT_EQ(scene.ocean.event.base_time, 1234u);
    EXPECT_EQ(scene.ocean.event.origin.x, 10.5f);
    EXPECT_TRUE(scene.volcanoes.records.at(0)->is_eruption_triggered);
    EXPECT_EQ(scene.volcanoes.records.at(0)->eruption_anim_prev, 0.0f);
}

TEST_F(WorldAppliers, APulseSharesItsStrengthByDistance)
{
    struct pulse_case
    {
        const char* what;
        double distance;
        std::uint32_t strength;
        float inner;
        float outer;
        std::int32_t expected;
    };
    // Between the radii the share falls in a straight line: at 15 it is (20 - 15) / (20 - 10) =
    // 0.5, so 50 of 100. The inner radius takes precedence, so equal radii split sharply at 10,
    // and distance 5 gets the full 100 although the outer radius is 2. The counter is signed, so
    // 4000000000 stops at 2147483647.
    const pulse_case cases[] = {
        {"halfway", 15.0, 100, 10.0f, 20.0f, 50},
        {"within the inner radius", 4.0, 100, 10.0f, 20.0f, 100},
        {"beyond the outer radius", 25.0, 100, 10.0f, 20.0f, 0},
        {"equal radii inside", 10.0, 100, 10.0f, 10.0f, 100},
        {"equal radii outside", 10.5, 100, 10.0f, 10.0f, 0},
        {"outer below inner", 5.0, 100, 10.0f, 2.0f, 100},
        {"strength past the i32 range", 0.0, 4000000000u, 1.0f, 2.0f, 2147483647},
    };
    for (const pulse_case& c : cases)
    {
        // emp_ticks adds up, so a character shared between cases would carry one case's ticks into
        // the next.
        applier_rig pulse_rig;
        c_scene_object_character& character = pulse_rig.add_character(1);
        character.set_position(vx_vec3d(c.distance, 0.0, 0.0));
        pulse_rig.logic.world_events().apply_spawn_emp(vx_vec3d(0.0, 0.0, 0.0), c.strength, c.inner, c.outer);
        EXPECT_EQ(character.emp_ticks, c.expected) << c.what;
    }
    // The counter adds without wrapping.
    applier_rig pulse_rig;
    c_scene_object_character& character = pulse_rig.add_character(1);
    // 2147483000 + 4000 would be 3353 past the largest signed 32-bit value, so the sum stops there
    // instead of turning negative.
    character.emp_ticks = 2147483000;
    pulse_rig.logic.world_events().apply_spawn_emp(vx_vec3d(0.0, 0.0, 0.0), 4000, 1.0f, 2.0f);
    EXPECT_EQ(character.emp_ticks, 2147483647);
    pulse_rig.logic.world_events().apply_spawn_emp(vx_vec3d(0.0, 0.0, 0.0), 4000, std::nanf(""), 2.0f);
    EXPECT_EQ(character.emp_ticks, 2147483647);
}

TEST_F(WorldAppliers, SpawnedExplosionsStartBoundedBlastWaves)
{
    rig.logic.world_events().apply_spawn_explosion(vx_vec3d(1.0, 2.0, 3.0), 25.0f, 1.0f);
    ASSERT_EQ(scene.blast_wave_list.waves.size(), 1u);
    EXPECT_EQ(scene.blast_wave_list.waves.at(0).position, vx_vec3d(1.0, 2.0, 3.0));
    EXPECT_EQ(scene.blast_wave_list.waves.at(0).magnitude, 10.0f);
    ASSERT_EQ(scene.layers.explosion_spheres.size(), 1u);
    EXPECT_FLOAT_EQ(scene.layers.explosion_spheres.at(0).radius, 27.0f * 22.0f);
    rig.logic.world_events().apply_spawn_explosion(vx_vec3d(1.0, 2.0, 3.0), std::nanf(""), 1.0f);
    EXPECT_EQ(scene.blast_wave_list.waves.size(), 1u);
    // 1,000 spawn events in one tick leave at most 64 waves.
    for (std::uint32_t i = 0; i < 1000; ++i)
        rig.logic.world_events().apply_spawn_explosion(vx_vec3d(0.0, 0.0, 0.0), 1.0f, 1.0f);
    EXPECT_EQ(scene.blast_wave_list.waves.size(), blast_wave_limit);
    // The list held one wave already, so 1001 accepted spawns less the 64 kept make 937 dropped.
    // The one refused as not finite is not among them.
    EXPECT_EQ(scene.blast_wave_list.dropped, 1000u + 1u - blast_wave_limit);
}

TEST_F(WorldAppliers, LargeImpactsAtSeaStartOneTsunami)
{
    rig.world.wave_scale = [](const vx_vec3d&) { return 0.8f; };
    // The session's tick differs from the ocean's time of 10 used below, so a base time taken from
    // the wrong clock would come out as 970.
    rig.logic.session_state().last_tick = 1000;
    struct impact_case
    {
        const char* what;
        vx_vec3d position;
        float magnitude;
        bool large;
        std::uint32_t explosions;
        std::uint32_t bursts;
        bool tsunami;
    };
    // A tsunami needs both a large impact and a place at the sea: the first case is at height 0
    // but small, the second large but at height 50.
    const impact_case cases[] = {
        {"small", {0.0, 0.0, 0.0}, 1.0f, false, 1, 0, false},
        {"large inland", {0.0, 50.0, 0.0}, 1.0f, true, 1, 0, false},
        {"large at sea", {300.0, 0.0, -200.0}, 1.0f, true, 1, 1, true},
    };
    for (const impact_case& c : cases)
    {
        c_scene fresh{c_scene::without_workers};
        rig.world.scene_container = &fresh;
        // The recorded calls and the burst count live in the rig, not in the scene, so they are
        // cleared by hand for each case.
        rig.addons.calls.clear();
        rig.logic.presentation().state().effect_bursts = 0;
        rig.logic.world_events().apply_meteor_impact(c.position, c.magnitude, c.large);
        EXPECT_EQ(fresh.blast_wave_list.waves.size(), c.explosions) << c.what;
        EXPECT_EQ(rig.logic.presentation().state().effect_bursts, c.bursts) << c.what;
        EXPECT_EQ(!rig.addons.calls.empty(), c.tsunami) << c.what;
        EXPECT_EQ(fresh.ocean.event.magnitude, c.tsunami ? 0.5f : 0.0f) << c.what;
        // A large impact triples the blast: magnitude 1 gives a wave of 3.
        const float size = c.large ? 3.0f * c.magnitude : c.magnitude;
        EXPECT_EQ(fresh.blast_wave_list.waves.at(0).magnitude, size) << c.what;
    }
    // The last fresh scene is already destroyed here, so the pointer has to be restored before the
    // next applier runs.
    rig.world.scene_container = &scene;
    // Half risen and 30 ticks old on the ocean's time, wrapping below 0.
    scene.ocean.ocean_time = 10;
    rig.logic.world_events().apply_meteor_impact(vx_vec3d(300.0, 0.0, -200.0), 1.0f, true);
    // 10 - 30 wraps to 4294967276 in unsigned arithmetic, and ocean_time - base_time still gives
    // an age of 30.
    EXPECT_EQ(scene.ocean.event.base_time, 10u - 30u);
    EXPECT_EQ(scene.ocean.event.magnitude, 0.5f);
    EXPECT_EQ(scene.ocean.event.scale, 0.8f);
    EXPECT_EQ(scene.ocean.event.lifetime, 18000u);
    EXPECT_TRUE(scene.ocean.event.in_state(e_ocean_event_state::rising));
    EXPECT_EQ(scene.ocean.event.origin.x, 300.0f);
    // A second impact while it runs (scale 0.8 >= 0.5) does not restart it.
    scene.ocean.ocean_time = 5000;
    rig.logic.world_events().apply_meteor_impact(vx_vec3d(-50.0, 0.0, 10.0), 1.0f, true);
    EXPECT_EQ(scene.ocean.event.base_time, 10u - 30u);
    EXPECT_EQ(scene.ocean.event.origin.x, 300.0f);
    // One call comes from the table's last case and one from the impact at ocean time 10; the
    // impact during the running wave adds none.
    EXPECT_EQ(rig.addons.calls.size(), 2u);

    // The view shakes by the distance from it.
    rig.logic.presentation().view().view_position = vx_vec3d(0.0, 0.0, 0.0);
    rig.logic.world_events().apply_meteor_impact(vx_vec3d(0.0, 60.0, 110.0), 1.0f, true);
    // The distance is about 125.3, so the expected shake is 2 * (1 - 105.3 / 180), about 0.83. The
    // formula gives 2 at a distance of 20 and reaches 0 at 200.
    EXPECT_NEAR(rig.logic.presentation().state().camera_shake_impact,
                2.0f * (1.0f - (std::sqrt(60.0f * 60.0f + 110.0f * 110.0f) - 20.0f) / 180.0f), 1e-4f);
}

TEST_F(WorldAppliers, MeteorsJoinTheListUpToItsLimit)
{
    rig.logic.world_events().apply_spawn_meteor(vx_vec3d(1.0, 900.0, 2.0), vx_vec3d(0.0, -3.0, 0.0), 4.0f,
                                                true);
    ASSERT_EQ(scene.layers.meteors.size(), 1u);
    EXPECT_EQ(scene.layers.meteors.at(0).velocity, vx_vec3d(0.0, -3.0, 0.0));
    EXPECT_TRUE(scene.layers.meteors.at(0).tsunami_impact);
    rig.logic.world_events().apply_spawn_meteor(vx_vec3d(1.0, 900.0, 2.0), vx_vec3d(std::nan(""), -3.0, 0.0),
                                                4.0f, true);
    // One meteor is in the list already, so the loop offers four more than there is room for.
    for (std::uint32_t i = 0; i < world_event_appliers::meteor_limit + 3; ++i)
        rig.logic.world_events().apply_spawn_meteor(vx_vec3d(1.0, 900.0, 2.0), vx_vec3d(0.0, -3.0, 0.0), 1.0f,
                                                    false);
    EXPECT_EQ(scene.layers.meteors.size(), world_event_appliers::meteor_limit);
}

// The fish list as the appliers leave it.
std::string fish_state(const c_scene& scene)
{
    // One line per fish: k is the type, p the position, h the target heading, sc the scale, s the
    // state, t the turn factor and door_stuck, w the three timers and blend the target of the swim
    // blend.
    std::ostringstream out;
    // The uid counter is part of the text, so a refused spawn that used up a uid would show.
    out << "next " << scene.wildlife.fish_uid << "\n";
    for (const vx_owned_ptr<c_fish>& f : scene.wildlife.fish)
    {
        const vx_vec3d p = f->position();
        out << f->uid << " k" << f->fish_type << " p" << p.x << "," << p.y << "," << p.z << " h"
            << f->target_heading.x << "," << f->target_heading.y << "," << f->target_heading.z << " sc"
            << f->scale << " s" << f->fish_state << " t" << f->turn_factor << "," << f->door_stuck << " w"
            << f->scare_timer << "," << f->jump_timer << "," << f->out_of_water_timer << " blend"
            << f->swim_blend.target << "\n";
    }
    return out.str();
}

TEST_F(WorldAppliers, FishAreSpawnedSyncedHitAndRemovedByTheirUids)
{
    const float nan = std::nanf("");
    struct fish_case
    {
        const char* what;
        std::function<void()> apply;
        const char* expected;
    };
    // These texts are shared by several cases or kept apart for length. A new fish has state 0,
    // timers 300, 180 and 2000, and blend 1.
    const char* one = "next 1\n0 k3 p10,-4,2 h1,0,-1 sc0.5 s0 t0,0 w300,180,2000 blend1\n";
    // The sync rewrites heading, state, turn factors, timers and blend of fish 0 and leaves its
    // position and scale alone, as it does fish 1.
    const char* two_synced = "next 2\n0 k3 p10,-4,2 h0,0,1 sc0.5 s2 t0.25,0.5 w12,34,1999 blend0.5\n"
                             "1 k1 p0,-1,0 h0,0,0 sc2 s0 t0,0 w300,180,2000 blend1\n";
    const char* hit = "next 2\n0 k3 p10,-4,2 h0,0,1 sc0.5 s2 t0.25,0.5 w12,34,1999 blend0.5\n"
                      "1 k1 p0,-1,0 h0,0,0 sc2 s3 t0,0 w300,180,2000 blend0\n";
    // The cases share one fish list and run in order, and each text gives the whole list after its
    // step. A refused event therefore repeats the text before it, and a case added or moved
    // changes what later ones expect. A kill removes the fish at once, and a later despawn of its
    // uid does nothing. Uids are not reused: after 0 and 1 are gone the next fish is 2. A scale of
    // 1e30 comes out as 10.
    const std::vector<fish_case> cases = {
        {"spawn",
         [&] {
             rig.logic.world_events().apply_spawn_fish(3, {10.0, -4.0, 2.0}, {1.0f, 0.0f, -1.0f}, 0.5f);
         },
         one},
        {"spawn not finite",
         [&] {
             rig.logic.world_events().apply_spawn_fish(3, {10.0, -4.0, 2.0}, {nan, 0.0f, 0.0f}, 0.5f);
         },
         one},
        {"species 43",
         [&] {
             rig.logic.world_events().apply_spawn_fish(43, {0.0, -1.0, 0.0}, {}, 1.0f);
         },
         one},
        {"species -1",
         [&] {
             rig.logic.world_events().apply_spawn_fish(-1, {0.0, -1.0, 0.0}, {}, 1.0f);
         },
         one},
        {"second spawn",
         [&] {
             rig.logic.world_events().apply_spawn_fish(1, {0.0, -1.0, 0.0}, {}, 2.0f);
         },
         "next 2\n0 k3 p10,-4,2 h1,0,-1 sc0.5 s0 t0,0 w300,180,2000 blend1\n"
         "1 k1 p0,-1,0 h0,0,0 sc2 s0 t0,0 w300,180,2000 blend1\n"},
        {"sync",
         [&] {
             rig.logic.world_events().apply_sync_fish(0, 2, 0.25f, 0.5f, {0.0f, 0.0f, 1.0f}, {12, 34, 1999});
         },
         two_synced},
        {"sync not finite",
         [&] {
             rig.logic.world_events().apply_sync_fish(0, 1, nan, 0.0f, {}, {1, 2, 3});
         },
         two_synced},
        {"sync of a missing fish",
         [&] {
             rig.logic.world_events().apply_sync_fish(9, 1, 0.0f, 0.0f, {}, {1, 2, 3});
         },
         two_synced},
        {"hit",
         [&] {
             rig.logic.world_events().apply_damage_fish(1, 30.0f, false, {0.0f, -1.0f, 0.0f},
                                                        {0.0f, 0.0f, 1.0f});
         },
         hit},
        {"hit not finite",
         [&] {
             rig.logic.world_events().apply_damage_fish(0, nan, false, {}, {0.0f, 0.0f, 1.0f});
         },
         hit},
        {"kill", [&] { rig.logic.world_events().apply_damage_fish(0, 80.0f, true, {}, {}); },
         "next 2\n1 k1 p0,-1,0 h0,0,0 sc2 s3 t0,0 w300,180,2000 blend0\n"},
        {"despawn of a missing fish", [&] { rig.logic.world_events().apply_despawn_fish(0); },
         "next 2\n1 k1 p0,-1,0 h0,0,0 sc2 s3 t0,0 w300,180,2000 blend0\n"},
        {"despawn", [&] { rig.logic.world_events().apply_despawn_fish(1); }, "next 2\n"},
        {"spawn after removals takes the next uid; scale 0 reads 1",
         [&] { rig.logic.world_events().apply_spawn_fish(0, {}, {}, 0.0f); },
         "next 3\n2 k0 p0,0,0 h0,0,0 sc1 s0 t0,0 w300,180,2000 blend1\n"},
        {"a huge scale is clamped", [&] { rig.logic.world_events().apply_spawn_fish(0, {}, {}, 1e30f); },
         "next 4\n2 k0 p0,0,0 h0,0,0 sc1 s0 t0,0 w300,180,2000 blend1\n"
         "3 k0 p0,0,0 h0,0,0 sc10 s0 t0,0 w300,180,2000 blend1\n"},
        {"sync state out of range reads 0, timers clamped",
         [&] {
             // State 7 falls back to 0, and timers of 65535 come down to 300, 180 and 2000, the
             // values of a new fish, so the text does not change.
             rig.logic.world_events().apply_sync_fish(3, 7, 0.0f, 0.0f, {}, {65535, 65535, 65535});
         },
         "next 4\n2 k0 p0,0,0 h0,0,0 sc1 s0 t0,0 w300,180,2000 blend1\n"
         "3 k0 p0,0,0 h0,0,0 sc10 s0 t0,0 w300,180,2000 blend1\n"},
    };
    for (const fish_case& c : cases)
    {
        c.apply();
        EXPECT_EQ(fish_state(scene), c.expected) << c.what;
    }
    // A spawned fish faces down its swimming axis: -90 degrees about x.
    const vx_mat4d& spawned = scene.wildlife.fish.at(0)->transform;
    vx_mat4d expected;
    expected.set_rotation_x(-std::numbers::pi / 2.0);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(spawned[i], expected[i], 1e-12) << i;
    // The hit and the kill each made a blood burst.
    EXPECT_EQ(rig.logic.presentation().state().effect_bursts, 2u);
}

TEST_F(WorldAppliers, TheFishListStopsAtItsLimit)
{
    for (std::uint32_t i = 0; i < c_wildlife_manager::fish_limit + 3; ++i)
        rig.logic.world_events().apply_spawn_fish(1, {0.0, -2.0, 0.0}, {}, 1.0f);
    EXPECT_EQ(scene.wildlife.fish.size(), c_wildlife_manager::fish_limit);
    // Refused spawns take no uid, so the counter stops at the limit with the list.
    EXPECT_EQ(scene.wildlife.fish_uid, c_wildlife_manager::fish_limit);
}

TEST_F(WorldAppliers, ATornadoStandsOverTheGroundBelowItAfterThePostedStep)
{
    struct tornado_case
    {
        const char* what;
        std::optional<double> ground;
        bool step_posted;
        std::vector<std::string> calls;
        double top;
    };
    // The top stands 750 above the ground and is capped at 3000: 120 gives 870, while 2900 + 750 =
    // 3650 gives 3000. With no ground hit the ground counts as 0. The event's own height, 5, plays
    // no part.
    const tornado_case cases[] = {
        {"over nothing", std::nullopt, false, {"first_ground_hit"}, 750.0},
        {"over land at 120 m", 120.0, false, {"first_ground_hit"}, 870.0},
        {"while a step runs", 2900.0, true, {"wait_physics_step", "first_ground_hit"}, 3000.0},
    };
    for (const tornado_case& c : cases)
    {
        c_scene fresh{c_scene::without_workers};
        rig.world.scene_container = &fresh;
        rig.world.calls.clear();
        rig.world.ground_height = c.ground;
        rig.world.step_pending = c.step_posted;
        rig.logic.world_events().apply_spawn_tornado({40.0, 5.0, -60.0});
        // The order of the calls counts too: the wait has to precede the ray, since a step still
        // running could change the bodies the ray looks at. With no step pending, no wait is made.
        EXPECT_EQ(rig.world.calls, c.calls) << c.what;
        ASSERT_EQ(fresh.weather.tornadoes.size(), 1u) << c.what;
        const c_tornado& tornado = fresh.weather.tornadoes.at(0);
        EXPECT_TRUE(tornado.is_active) << c.what;
        EXPECT_EQ(tornado.top_pos, vx_vec3d(40.0, c.top, -60.0)) << c.what;
    }
    rig.world.scene_container = &scene;
    rig.world.calls.clear();
    rig.world.ground_height.reset();
    rig.logic.world_events().apply_spawn_tornado({std::nan(""), 0.0, 0.0});
    EXPECT_TRUE(rig.world.calls.empty());
    // The list stops at its limit; the despawn clears every active flag.
    for (std::uint32_t i = 0; i < c_scene_weather::max_tornadoes + 1; ++i)
        rig.logic.world_events().apply_spawn_tornado({static_cast<double>(i), 0.0, 0.0});
    ASSERT_EQ(scene.weather.tornadoes.size(), c_scene_weather::max_tornadoes);
    // x carries the index, so the last entry tells that the spawn beyond the limit did not take
    // its place.
    EXPECT_EQ(scene.weather.tornadoes.at(c_scene_weather::max_tornadoes - 1).top_pos.x,
              static_cast<double>(c_scene_weather::max_tornadoes - 1));
    EXPECT_TRUE(scene.weather.any_tornado_active());
    rig.logic.world_events().apply_despawn_tornado();
    EXPECT_FALSE(scene.weather.any_tornado_active());
}

TEST_F(WorldAppliers, LightningPlacesTheStrikeLightAndRestartsTheFlash)
{
    scene.lightning.construct();
    // A counter of 9 stands for a flash under way: the strike has to set it back to 0 rather than
    // go on counting.
    scene.lightning.flash_counter = 9;
    const vx_vec3d at(300.0, 120.0, -45.0);
    for (int pass = 0; pass < 2; ++pass)
    {
        rig.logic.world_events().apply_strike_lightning(at);
        EXPECT_EQ(scene.lightning.light.lightning_position, at);
        EXPECT_TRUE(scene.lightning.is_active());
        EXPECT_TRUE(scene.lightning.light.is_on);
        EXPECT_EQ(scene.lightning.flash_factor, 1.0f);
        EXPECT_EQ(scene.lightning.flash_counter, 0);
        // Puts the counter off 0 again, so the second pass proves a restart, and the strike that
        // is not finite can be seen to leave the 4 in place.
        scene.lightning.flash_counter = 4;
    }
    rig.logic.world_events().apply_strike_lightning({0.0, std::nan(""), 0.0});
    EXPECT_EQ(scene.lightning.light.lightning_position, at);
    EXPECT_EQ(scene.lightning.flash_counter, 4);
}

TEST_F(WorldAppliers, EffectEventsLeaveTimedLightsAndFlashesThatAgeAway)
{
    // Each case applies one event and gives the light, flash and bursts it leaves. `intensity` is
    // compared with the light's range, and `ticks` with its ticks_total.
    struct light_case
    {
        const char* what;
        std::function<void()> apply;
        vx_vec3 colour;
        float intensity;
        std::int32_t ticks;
        std::uint32_t flashes;
        float flash_radius;
        std::uint32_t bursts;
    };
    const vx_vec3d at(5.0, 2.0, 1.0);
    const std::vector<light_case> cases = {
        {"small impact",
         [&] { rig.logic.world_events().apply_meteor_impact(at, 2.0f, false); },
         {20.0f, 12.0f, 3.0f},
         20.0f,
         60,
         1,
         88.0f,
         0},
        {"large impact",
         [&] {
             // Height 90 keeps this large impact away from the sea, so it starts no tsunami and
             // makes no burst.
             rig.logic.world_events().apply_meteor_impact({5.0, 90.0, 1.0}, 2.0f, true);
         },
         {1000.0f, 600.0f, 150.0f},
         200.0f,
         300,
         1,
         176.0f,
         0},
        {"pulse",
         [&] { rig.logic.world_events().apply_spawn_emp(at, 100, 4.0f, 30.0f); },
         {10.0f, 11.0f, 15.0f},
         30.0f,
         15,
         0,
         0.0f,
         0},
        {"flare",
         [&] {
             rig.logic.world_events().apply_launch_flare(at, {0.0f, 30.0f, 0.0f}, 1.0f);
         },
         {24.0f, 22.0f, 16.0f},
         5.0f,
         5,
         0,
         0.0f,
         11},
    };
    for (const light_case& c : cases)
    {
        c_scene fresh{c_scene::without_workers};
        rig.world.scene_container = &fresh;
        rig.logic.presentation().state().effect_bursts = 0;
        c.apply();
        ASSERT_EQ(fresh.particles.timed_lights.size(), 1u) << c.what;
        const timed_light& light = *fresh.particles.timed_lights.at(0);
        EXPECT_EQ(light.colour, c.colour) << c.what;
        EXPECT_EQ(light.range, c.intensity) << c.what;
        EXPECT_EQ(light.ticks_total, static_cast<std::uint32_t>(c.ticks)) << c.what;
        ASSERT_EQ(fresh.particles.flashes.size(), c.flashes) << c.what;
        // The pulse and the flare leave no flash, so index 0 would not exist for them.
        if (c.flashes > 0)
        {
            EXPECT_EQ(fresh.particles.flashes.at(0).radius, c.flash_radius) << c.what;
        }
        EXPECT_EQ(rig.logic.presentation().state().effect_bursts, c.bursts) << c.what;
        // Flashes last one tick, a light of n ticks n + 1.
        for (std::int32_t tick = 0; tick < c.ticks; ++tick)
            fresh.particles.tick_lights();
        EXPECT_TRUE(fresh.particles.flashes.empty()) << c.what;
        EXPECT_EQ(fresh.particles.timed_lights.size(), 1u) << c.what;
        // The flare's light of 5 ticks is still there after five calls and goes with the sixth.
        fresh.particles.tick_lights();
        EXPECT_TRUE(fresh.particles.timed_lights.empty()) << c.what;
    }
    rig.world.scene_container = &scene;
    // Lights beyond the list's room are counted, not kept.
    for (std::uint32_t i = 0; i < c_particle_manager::timed_light_limit + 2; ++i)
        rig.logic.world_events().apply_launch_flare(at, {}, 0.0f);
    EXPECT_EQ(scene.particles.timed_lights.size(), c_particle_manager::timed_light_limit);
    // The loop launches two flares more than the limit, and each flare asks for one light.
    EXPECT_EQ(scene.particles.dropped_lights, 2u);
}

TEST_F(WorldAppliers, AFlareDrawsItsSmokeFromTheGenerator)
{
    // Ten puffs of six draws each, as a process that draws them.
    random_seed(99);
    // The 60 discarded values leave the generator at draw 61, which `after` keeps. An equal value
    // from the same seed then shows that the flare took 60 draws, no more and no fewer; a
    // different count would shift the draws that follow it.
    for (int i = 0; i < 60; ++i)
        static_cast<void>(random_next());
    const std::uint32_t after = random_next();
    random_seed(99);
    rig.logic.world_events().apply_launch_flare({0.0, 10.0, 0.0}, {1.0f, 2.0f, 0.0f}, 0.0f);
    EXPECT_EQ(random_next(), after);
    // Not finite: nothing is drawn.
    random_seed(99);
    // The value expected here is the first one after the seed, so the check for finite input has
    // to come before the first puff draws.
    const std::uint32_t first = random_next();
    random_seed(99);
    rig.logic.world_events().apply_launch_flare({0.0, 10.0, 0.0}, {std::nanf(""), 2.0f, 0.0f}, 0.0f);
    EXPECT_EQ(random_next(), first);
}

} // namespace
