// The fish species grid, the wildlife manager, the fish population with fixture peers and tiles,
// the fish records, and the fish behaviour on the real physics scene.

#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/serialise/vx_archive.h"
#include "world/environment/wildlife/c_wildlife_manager.h"
#include "world/environment/wind_particle_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// ---- fixtures

struct fixture_sea final : wildlife_sea
{
    double height = 0.0;
    ocean_surface_sample surface_at(const vx_vec3d& position) const override
    {
        ocean_surface_sample s;
        s.point = {position.x, height, position.z};
        s.wave_height = static_cast<float>(height);
        return s;
    }
};

struct fixture_tiles final : wildlife_tiles
{
    // Positions with x above island_from lie over an island of this floor; everything else is open sea.
    double island_from = 1e30;
    float island_floor = -10.0f;
    bool tile_at(const vx_vec3d& position, bool& open_sea, float& floor_height) const override
    {
        open_sea = position.x < island_from;
        floor_height = open_sea ? -6.0f : island_floor;
        return true;
    }
};

struct sent_sync
{
    std::uint32_t peer = 0;
    std::uint32_t uid = 0;
};

struct fixture_peers final : wildlife_peers
{
    std::vector<wildlife_peer> peers;
    // Spawns are applied to the manager here, as the host's own peer applies event 101.
    c_wildlife_manager* manager = nullptr;
    std::uint32_t spawns = 0;
    std::vector<std::uint32_t> despawns;
    std::vector<sent_sync> syncs;
    std::vector<vx_vec3d> spawn_positions;
    std::vector<double> spawn_surfaces;

    std::uint32_t peer_count() const override { return static_cast<std::uint32_t>(peers.size()); }
    wildlife_peer peer_at(std::uint32_t index) const override { return peers[index]; }
    void spawn_fish(std::int32_t species, const vx_vec3d& position, const vx_vec3& heading,
                    float scale) override
    {
        ++spawns;
        spawn_positions.push_back(position);
        if (manager != nullptr)
            (void)manager->spawn_fish(species, position, heading, scale);
    }
    void despawn_fish(std::uint32_t uid) override { despawns.push_back(uid); }
    void sync_fish(std::uint32_t index, const c_fish& fish) override { syncs.push_back({index, fish.uid}); }
};

wildlife_peer player_at(const vx_vec3d& at, bool local = false)
{
    wildlife_peer p;
    p.local = local;
    p.has_character = true;
    p.character_position = at;
    p.reported_position = at;
    return p;
}

struct population
{
    population()
    {
        manager.active = true;
        peers.manager = &manager;
        context.authority = true;
        context.fish_spawn_rate = 2;
        context.sea = &sea;
        context.peers = &peers;
        context.tiles = &tiles;
    }
    void run(std::uint32_t ticks)
    {
        for (std::uint32_t i = 0; i < ticks; ++i)
            manager.tick(context);
    }

    c_wildlife_manager manager;
    fixture_sea sea;
    fixture_tiles tiles;
    fixture_peers peers;
    wildlife_tick_context context;
};

std::string write(c_wildlife_manager& manager, e_archive_mode mode)
{
    vx_archive archive(mode, true);
    archive.serialise_child(archive.root(), "wildlife",
                            [&](vx_xml_node* node) { manager.serialise(archive, node); });
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return {out.begin(), out.end()};
}

void read(c_wildlife_manager& manager, e_archive_mode mode, const std::string& bytes)
{
    vx_archive archive(mode, false);
    ASSERT_TRUE(archive.load_input(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    archive.serialise_child(archive.root(), "wildlife",
                            [&](vx_xml_node* node) { manager.serialise(archive, node); });
}

} // namespace

// ---- species

TEST(FishSpecies, TheGridHoldsTheSpeciesOfItsBands)
{
    fish_species_grid grid;
    grid.build();
    // Cell (0, 0): north-south below 0.5 and depth below 0.2, exactly.
    std::uint64_t expected = 0;
    for (const fish_species& row : fish_species_table())
    {
        if (row.north_south < 0.5f && row.depth < 0.2f)
            expected |= std::uint64_t{1} << row.index;
    }
    const std::uint64_t cell = grid.cell(0, 0);
    EXPECT_EQ(cell & ((std::uint64_t{1} << 43) - 1), expected);
    EXPECT_EQ(fish_species_grid::count_of(cell), static_cast<std::uint32_t>(std::popcount(expected)));
    // Pike (21): i 1..9, j 0..1, nowhere else.
    for (std::uint32_t i = 0; i < 10; ++i)
    {
        for (std::uint32_t j = 0; j < 10; ++j)
        {
            const bool fits = (grid.cell(i, j) >> 21) & 1u;
            EXPECT_EQ(fits, i >= 1 && j <= 1) << i << "," << j;
        }
    }
    // 500 m deep or lower: the cells of depth rows 8 and 9.
    for (double y : {-500.0, -3000.0})
    {
        std::uint32_t i = 0;
        std::uint32_t j = 0;
        fish_species_grid::cell_of(y, 0.0, i, j);
        EXPECT_EQ(j, 8u);
        EXPECT_EQ(i, 5u);
        for (std::uint32_t value = 0; value < 200; ++value)
        {
            const std::int32_t k = grid.draw(i, j, value);
            ASSERT_TRUE(fish_species_valid(k));
            const bool in_rows =
                ((grid.cell(i, 8) | grid.cell(i, 9) | grid.cell(i + 1, 8) | grid.cell(i + 1, 9)) >> k) & 1u;
            EXPECT_TRUE(in_rows) << k;
        }
    }
    EXPECT_EQ(fish_species_table()[42].display_name, vx_string("Yellowfin Tuna"));
    EXPECT_EQ(fish_species_body_length(11), 3.0f);
}

// ---- manager

TEST(WildlifeManager, ScareSourcesActivationAndTheUidAttribute)
{
    // The scare thresholds of characters standing and moving 8 m or more, and of bodies.
    struct scare_case
    {
        const char* what;
        wildlife_scare_source source;
        double distance;
        bool fish;
        bool bird;
    };
    const scare_case cases[] = {
        {"standing, 2.9 m", {0, {}, 5.0f, 0.0f}, 2.9, true, true},
        {"standing, 3.1 m", {0, {}, 5.0f, 0.0f}, 3.1, true, false},
        {"standing, 9.9 m", {0, {}, 5.0f, 0.0f}, 9.9, true, false},
        {"standing, 10.1 m", {0, {}, 5.0f, 0.0f}, 10.1, false, false},
        {"moved 8 m, 12.9 m", {0, {}, 5.0f, 64.0f}, 12.9, true, true},
        {"moved 20 m, 13.1 m", {0, {}, 5.0f, 400.0f}, 13.1, true, false},
        {"moved 8 m, 29.9 m", {0, {}, 5.0f, 64.0f}, 29.9, true, false},
        {"moved 8 m, 30.1 m", {0, {}, 5.0f, 64.0f}, 30.1, false, false},
        {"body of radius 40, 49.9 m", {1, {}, 40.0f, 0.0f}, 49.9, true, false},
        {"body of radius 40, 50.1 m", {1, {}, 40.0f, 0.0f}, 50.1, false, false},
    };
    for (const scare_case& c : cases)
    {
        EXPECT_EQ(wildlife_scares_fish(c.source, {c.distance, 0.0, 0.0}), c.fish) << c.what;
        EXPECT_EQ(wildlife_scares_bird(c.source, {0.0, c.distance, 0.0}), c.bird) << c.what;
    }

    // Off at start: nothing is made, however long it runs.
    population off;
    off.manager.active = false;
    off.peers.peers = {player_at({1500.0, 0.0, 1500.0})};
    off.run(50);
    EXPECT_EQ(off.peers.spawns, 0u);

    // An explosion's source added during tick N is seen in tick N + 1, not in N.
    population world;
    world.context.fish_spawn_rate = 0;
    c_fish* fish = world.manager.spawn_fish(3, {0.0, -20.0, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
    ASSERT_NE(fish, nullptr);
    world.peers.peers = {player_at({0.0, 0.0, 0.0})};
    world.run(1);
    ASSERT_EQ(fish->fish_state, e_fish_state_swimming);
    world.manager.add_scare_source({1, {10.0, -20.0, 0.0}, 50.0f, 0.0f});
    EXPECT_EQ(fish->fish_state, e_fish_state_swimming);
    world.run(1);
    EXPECT_EQ(fish->fish_state, e_fish_state_fleeing);
    EXPECT_LT(fish->flee_heading.x, -0.99f);
    // The scare list stops at its limit and counts the rest.
    for (std::uint32_t i = 0; i < c_wildlife_manager::scare_source_limit + 5; ++i)
        world.manager.add_scare_source({});
    EXPECT_EQ(world.manager.scare_sources.size(), c_wildlife_manager::scare_source_limit);
    EXPECT_EQ(world.manager.scare_sources_dropped, 5u);

    // "fish_uid" 0 is left out of XML and reads back 0.
    c_wildlife_manager empty;
    const std::string xml = write(empty, e_archive_mode::xml);
    EXPECT_EQ(xml.find("fish_uid"), std::string::npos) << xml;
    empty.fish_uid = 9;
    read(empty, e_archive_mode::xml, "<wildlife><fish fish_type=\"2\"/></wildlife>");
    EXPECT_EQ(empty.fish_uid, 0u);
    EXPECT_EQ(empty.fish.size(), 1u);
}

// ---- population

TEST(FishPopulation, SpawnsDespawnsAndSyncs)
{
    struct rate_case
    {
        std::uint32_t rate;
        std::uint32_t most;
    };
    for (const rate_case c : {rate_case{0, 0}, rate_case{3, 96}})
    {
        population world;
        world.context.fish_spawn_rate = c.rate;
        world.peers.peers = {player_at({1500.0, 0.0, 1500.0})};
        world.run(150);
        EXPECT_EQ(world.manager.fish.size(), c.most) << c.rate;
        EXPECT_EQ(world.peers.spawns, c.most) << c.rate;
        // New fish lie at least 10 m under the surface and within 140 m of the anchor.
        for (const vx_vec3d& at : world.peers.spawn_positions)
        {
            EXPECT_LE(at.y, -10.0);
            EXPECT_LE(std::hypot(at.x - 1500.0, at.z - 1500.0), 140.0 + 1e-9);
        }
    }

    // A player at 100 m, or over an island whose floor is above -20, is no anchor: one fish a tick goes.
    struct anchor_case
    {
        const char* what;
        vx_vec3d at;
    };
    for (const anchor_case& c :
         {anchor_case{"flying", {0.0, 100.0, 0.0}}, anchor_case{"island", {5000.0, 0.0, 0.0}}})
    {
        population world;
        world.tiles.island_from = 4000.0;
        world.peers.peers = {player_at({0.0, 0.0, 0.0})};
        world.run(10);
        ASSERT_EQ(world.manager.fish.size(), 10u) << c.what;
        world.peers.peers = {player_at(c.at)};
        world.run(3);
        EXPECT_EQ(world.manager.fish.size(), 7u) << c.what;
        EXPECT_EQ(world.peers.despawns, (std::vector<std::uint32_t>{9, 8, 7})) << c.what;
        EXPECT_EQ(world.peers.spawns, 10u) << c.what;
    }
    // A deep-water island tile (floor -20) still anchors.
    {
        population world;
        world.tiles.island_from = 4000.0;
        world.tiles.island_floor = -20.0f;
        world.peers.peers = {player_at({5000.0, 0.0, 0.0})};
        world.run(5);
        EXPECT_EQ(world.manager.fish.size(), 5u);
    }

    // With no character in the world (nobody joined, or a peer still joining) the fish wait: a
    // loaded save keeps them until a player stands somewhere. One on the island then takes them.
    struct empty_case
    {
        const char* what;
        std::vector<wildlife_peer> peers;
    };
    wildlife_peer host_without_character;
    host_without_character.local = true;
    for (const empty_case& c :
         {empty_case{"nobody", {}}, empty_case{"a peer still joining", {wildlife_peer{}}},
          empty_case{"the host's peer alone", {host_without_character}}})
    {
        population world;
        world.tiles.island_from = 4000.0;
        world.peers.peers = {player_at({0.0, 0.0, 0.0})};
        world.run(10);
        ASSERT_EQ(world.manager.fish.size(), 10u) << c.what;
        world.peers.peers = c.peers;
        world.run(600);
        EXPECT_EQ(world.manager.fish.size(), 10u) << c.what;
        EXPECT_TRUE(world.peers.despawns.empty()) << c.what;
        EXPECT_EQ(world.peers.spawns, 10u) << c.what;
        world.peers.peers.push_back(player_at({5000.0, 0.0, 0.0}));
        world.run(2);
        EXPECT_EQ(world.peers.despawns, (std::vector<std::uint32_t>{9, 8})) << c.what;
    }

    // 200 ticks away, an hour near, then 101 ticks away: gone (the count is never reset).
    {
        population world;
        world.context.fish_spawn_rate = 0;
        world.peers.peers = {player_at({0.0, 0.0, 0.0})};
        c_fish* fish = world.manager.spawn_fish(3, {1000.0, -20.0, 0.0}, {}, 1.0f);
        world.run(200);
        EXPECT_EQ(fish->despawn_ticks, 200);
        world.peers.peers = {player_at({1000.0, 0.0, 0.0})};
        world.run(216000);
        world.peers.peers = {player_at({0.0, 0.0, 0.0})};
        world.run(100);
        EXPECT_EQ(world.manager.fish.size(), 1u);
        world.run(1);
        EXPECT_EQ(world.manager.fish.size(), 0u);
        EXPECT_EQ(world.peers.despawns, std::vector<std::uint32_t>{0});
    }

    // Only the probed fish is synchronised, to the remote peers in range.
    {
        population world;
        world.context.fish_spawn_rate = 0;
        world.peers.peers = {player_at({0.0, 0.0, 0.0}, true), player_at({0.0, -20.0, 0.0}),
                             player_at({0.0, -20.0, 400.0})};
        for (int i = 0; i < 3; ++i)
            (void)world.manager.spawn_fish(3, {10.0 * i, -20.0, 0.0}, {}, 1.0f);
        world.run(1);
        ASSERT_EQ(world.peers.syncs.size(), 1u);
        EXPECT_EQ(world.peers.syncs[0].peer, 1u);
        EXPECT_EQ(world.peers.syncs[0].uid, 0u);
        world.run(2);
        ASSERT_EQ(world.peers.syncs.size(), 3u);
        EXPECT_EQ(world.peers.syncs[2].uid, 2u);
    }
}

namespace
{

// Sources handed out as a scene's would be, counting how often the list asked for them.
struct counted_vehicles final : wildlife_vehicles
{
    std::vector<wildlife_scare_source> sources;
    mutable std::uint32_t measured = 0;
    void add_scare_sources(vx_ring_array<wildlife_scare_source>& out) const override
    {
        ++measured;
        for (const wildlife_scare_source& source : sources)
            out.push_back(source);
    }
    bool water_at(const vx_vec3d&, double, double&, vx_vec3&) const override { return false; }
};

struct counted_characters final : wildlife_characters
{
    std::vector<wildlife_scare_source> sources;
    void add_scare_sources(vx_ring_array<wildlife_scare_source>& out) const override
    {
        for (const wildlife_scare_source& source : sources)
            out.push_back(source);
    }
};

// What a fish keeps of one tick's fright.
struct fright
{
    std::int32_t state = 0;
    vx_vec3 flee;
    std::int32_t timer = 0;
    float speed = 0.0f;
    bool operator==(const fright&) const = default;
};

fright fright_of(const c_fish& fish)
{
    return {fish.fish_state, fish.flee_heading, fish.scare_timer, fish.speed_factor};
}

} // namespace

TEST(WildlifeScareList, TheVehiclesAreMeasuredOnlyWhenAnAnimalLooksAndThenReadAsAddedFirst)
{
    const wildlife_scare_source near_boat{1, {12.0, -20.0, 0.0}, 10.0f, 0.0f};
    const wildlife_scare_source far_boat{1, {900.0, -20.0, 0.0}, 10.0f, 0.0f};
    const wildlife_scare_source other_boat{1, {0.0, -20.0, 14.0}, 30.0f, 0.0f};
    const wildlife_scare_source walker{0, {-4.0, -20.0, 0.0}, 5.0f, 64.0f};
    struct list_case
    {
        const char* what;
        double fish_y;
        std::vector<wildlife_scare_source> characters;
        std::vector<wildlife_scare_source> vehicles;
        std::uint32_t measured;
        bool flees;
    };
    const list_case cases[] = {
        {"under water, one boat near", -20.0, {}, {far_boat, near_boat}, 1, true},
        {"under water, two boats near: the first in order", -20.0, {}, {other_boat, near_boat}, 1, true},
        {"under water, only far boats", -20.0, {}, {far_boat}, 1, false},
        {"under water, a character before the boats", -20.0, {walker}, {near_boat, other_boat}, 1, true},
        {"under water, no vehicle at all", -20.0, {walker}, {}, 1, true},
        {"in the air: the fish reads no source", 30.0, {walker}, {near_boat}, 0, false},
    };
    for (const list_case& c : cases)
    {
        // The list as the scene made it, vehicles last and measured when first read.
        population lazy;
        lazy.context.fish_spawn_rate = 0;
        lazy.peers.peers = {player_at({0.0, 0.0, 0.0})};
        counted_characters characters;
        characters.sources = c.characters;
        counted_vehicles vehicles;
        vehicles.sources = c.vehicles;
        lazy.context.characters = &characters;
        lazy.context.vehicles = &vehicles;
        c_fish* fish = lazy.manager.spawn_fish(3, {0.0, c.fish_y, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
        ASSERT_NE(fish, nullptr);
        // The same sources in the same order, given whole before the tick.
        population eager;
        eager.context.fish_spawn_rate = 0;
        eager.peers.peers = lazy.peers.peers;
        c_fish* twin = eager.manager.spawn_fish(3, {0.0, c.fish_y, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
        ASSERT_NE(twin, nullptr);
        for (int tick = 0; tick < 3; ++tick)
        {
            // Sources given whole count for the next tick only.
            for (const auto* part : {&c.characters, &c.vehicles})
            {
                for (const wildlife_scare_source& source : *part)
                    eager.manager.add_scare_source(source);
            }
            lazy.run(1);
            eager.run(1);
            EXPECT_EQ(fright_of(*fish), fright_of(*twin)) << c.what << ", tick " << tick;
        }
        EXPECT_EQ(vehicles.measured, 3 * c.measured) << c.what;
        EXPECT_EQ(twin->fish_state == e_fish_state_fleeing, c.flees) << c.what;
    }

    // No bird and no fish: no vehicle is measured, tick after tick.
    population empty;
    empty.context.fish_spawn_rate = 0;
    counted_vehicles vehicles;
    vehicles.sources = {near_boat};
    empty.context.vehicles = &vehicles;
    empty.run(5);
    EXPECT_EQ(vehicles.measured, 0u);
    // Two fish that look: one measure a tick.
    (void)empty.manager.spawn_fish(3, {0.0, -20.0, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
    (void)empty.manager.spawn_fish(3, {0.0, -25.0, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
    empty.run(2);
    EXPECT_EQ(vehicles.measured, 2u);
}

TEST(FishPopulation, EmptyGridCellsSpawnNothing)
{
    // Cell (0, 2) and its neighbours hold nothing in the far south at mid depth? Find four empty
    // cells and place the anchor there; with none, the rule is shown on the grid alone.
    fish_species_grid grid;
    grid.build();
    EXPECT_EQ(grid.draw(9, 9, 0), -1) << "past the grid";
    for (std::uint32_t i = 0; i < 9; ++i)
    {
        for (std::uint32_t j = 0; j < 9; ++j)
        {
            const std::uint32_t total = fish_species_grid::count_of(grid.cell(i, j)) +
                                        fish_species_grid::count_of(grid.cell(i, j + 1)) +
                                        fish_species_grid::count_of(grid.cell(i + 1, j)) +
                                        fish_species_grid::count_of(grid.cell(i + 1, j + 1));
            EXPECT_EQ(grid.draw(i, j, 12345) < 0, total == 0) << i << "," << j;
        }
    }
}

// ---- records

TEST(FishRecords, RoundTripsAndRepairs)
{
    c_wildlife_manager manager;
    c_fish* fish = manager.spawn_fish(21, {12.5, -30.0, 7.25}, {0.6f, 0.0f, 0.8f}, 1.5f);
    ASSERT_NE(fish, nullptr);
    fish->fish_state = e_fish_state_stranded;
    fish->scare_timer = 17;
    fish->jump_timer = 33;
    fish->out_of_water_timer = 1500;
    fish->turn_factor = 0.01f;
    fish->door_stuck = -0.02f;
    fish->flee_heading = {1.0f, 0.0f, 0.0f};
    fish->despawn_ticks = 44;
    (void)manager.spawn_fish(0, {1.0, -11.0, 2.0}, {}, 1.0f);
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        const std::string bytes = write(manager, mode);
        c_wildlife_manager back;
        read(back, mode, bytes);
        ASSERT_EQ(back.fish.size(), 2u);
        EXPECT_EQ(back.fish_uid, 2u);
        const c_fish& b = *back.fish.at(0);
        EXPECT_EQ(b.fish_type, 21);
        EXPECT_EQ(b.fish_state, e_fish_state_stranded);
        EXPECT_EQ(b.uid, 0u);
        EXPECT_EQ(b.scare_timer, 17);
        EXPECT_EQ(b.jump_timer, 33);
        EXPECT_EQ(b.out_of_water_timer, 1500);
        EXPECT_EQ(b.scale, 1.5f);
        EXPECT_EQ(b.turn_factor, 0.01f);
        EXPECT_EQ(b.door_stuck, -0.02f);
        EXPECT_EQ(b.target_heading, fish->target_heading);
        EXPECT_EQ(b.flee_heading, fish->flee_heading);
        EXPECT_EQ(b.despawn_ticks, 44);
        EXPECT_NEAR(b.position().x, 12.5, 1e-9);
        EXPECT_NEAR(b.position().y, -30.0, 1e-9);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(b.transform[i], fish->transform[i], 1e-6) << i;
        EXPECT_EQ(back.fish.at(1)->uid, 1u);
    }

    // Saved values the manager cannot use.
    read(manager, e_archive_mode::xml,
         "<wildlife fish_uid=\"7\">"
         "<fish fish_type=\"9999\" uid=\"1\"/>"
         "<fish fish_type=\"-1\" uid=\"2\"/>"
         "<fish fish_type=\"4\" uid=\"3\" fish_state=\"9\" scale=\"nan\" scare_timer=\"5000\" "
         "jump_timer=\"-4\""
         " out_of_water_timer=\"99999\" turn_factor=\"inf\"/>"
         "<fish fish_type=\"4\" uid=\"4\" scale=\"1e9\"><transform pos=\"nan 0 0\"/></fish>"
         "</wildlife>");
    ASSERT_EQ(manager.fish.size(), 2u);
    EXPECT_EQ(manager.fish_uid, 7u);
    const c_fish& r = *manager.fish.at(0);
    EXPECT_EQ(r.uid, 3u);
    EXPECT_EQ(r.fish_state, 0);
    EXPECT_EQ(r.scale, 1.0f);
    EXPECT_EQ(r.scare_timer, 300);
    EXPECT_EQ(r.jump_timer, 0);
    EXPECT_EQ(r.out_of_water_timer, 2000);
    EXPECT_EQ(r.turn_factor, 0.0f);
    const c_fish& huge = *manager.fish.at(1);
    EXPECT_EQ(huge.scale, 10.0f);
    EXPECT_TRUE(transform_is_finite(huge.transform));

    // At most 256 fish are read; the binary entries past them are still read past.
    c_wildlife_manager many;
    for (int i = 0; i < 300; ++i)
        (void)many.spawn_fish(1, {0.0, -20.0, 0.0}, {}, 1.0f);
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        c_wildlife_manager back;
        read(back, mode, write(many, mode));
        EXPECT_EQ(back.fish.size(), c_wildlife_manager::saved_fish_limit);
        EXPECT_EQ(back.fish_uid, 300u);
    }
}

// ---- behaviour on the physics scene

class FishBehaviour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)physics.init_world();
        context.physics = &physics;
        context.sea = &sea;
    }
    void step() { physics.tick_synchronous(nullptr, 60, true); }

    vx_physics_scene physics;
    fixture_sea sea;
    fish_tick_context context;
};

TEST_F(FishBehaviour, ImmersionFollowsTheSamplePoint)
{
    // Cod (1 m) at scale 1: L = 1; the sample point is 0.5 m above the centre.
    struct immersion_case
    {
        double centre;
        float immersion;
    };
    // Sample point at the surface: 0.5; L above: 0; L below: 1.
    for (const immersion_case c :
         {immersion_case{-0.5, 0.5f}, immersion_case{0.5, 0.0f}, immersion_case{-1.5, 1.0f},
          immersion_case{3.0, 0.0f}, immersion_case{-40.0, 1.0f}})
    {
        c_fish fish;
        fish.fish_type = 9;
        fish.transform.set_translation({0.0, c.centre, 0.0});
        EXPECT_NEAR(fish.water_interaction(context), c.immersion, 1e-6) << c.centre;
    }
}

TEST_F(FishBehaviour, StrandedFishDieAndDeadFishFloat)
{
    c_fish fish;
    fish.fish_type = 9;
    fish.transform.set_translation({50.0, 5.0, 50.0});
    // Out of the water: stranded, dead after 2000 dry ticks.
    fish.tick(context);
    EXPECT_EQ(fish.fish_state, e_fish_state_stranded);
    for (int i = 0; i < 1998; ++i)
        fish.tick(context);
    EXPECT_EQ(fish.fish_state, e_fish_state_stranded);
    // Back in the water before the end: swimming with a fresh allowance.
    fish.transform.set_translation({50.0, -5.0, 50.0});
    fish.tick(context);
    EXPECT_EQ(fish.fish_state, e_fish_state_swimming);
    EXPECT_EQ(fish.out_of_water_timer, 2000);
    fish.transform.set_translation({50.0, 5.0, 50.0});
    for (int i = 0; i < 2001; ++i)
        fish.tick(context);
    EXPECT_EQ(fish.fish_state, e_fish_state_dead);
    EXPECT_EQ(fish.speed_factor, 0.0f);

    // A dead fish under water rises on the physics scene (lift below its centre along its back).
    c_wildlife_manager manager;
    manager.active = true;
    c_fish* dead = manager.spawn_fish(9, {200.0, -8.0, 200.0}, {}, 1.0f);
    dead->set_state(e_fish_state_dead, false);
    // A player nearby keeps the fish (without an anchor the authority despawns it).
    fixture_tiles tiles;
    fixture_peers peers;
    peers.peers = {player_at({200.0, 0.0, 210.0})};
    wildlife_tick_context world;
    world.physics = &physics;
    world.sea = &sea;
    world.tiles = &tiles;
    world.peers = &peers;
    world.authority = true;
    manager.tick(world);
    ASSERT_NE(dead->body, nullptr);
    for (int i = 0; i < 240; ++i)
    {
        step();
        manager.tick(world);
    }
    EXPECT_GT(dead->position().y, -8.0);
    EXPECT_TRUE(transform_is_finite(dead->transform));
    manager.release(nullptr, &physics);
    EXPECT_EQ(manager.fish.size(), 0u);
    EXPECT_FALSE(manager.active);
}

namespace
{

// Water held by a vehicle: a box of compartment around the origin, level 10, moving along x.
struct flooded_vehicle final : wildlife_vehicles
{
    void add_scare_sources(vx_ring_array<wildlife_scare_source>&) const override {}
    bool water_at(const vx_vec3d& point, double, double& level, vx_vec3& velocity) const override
    {
        if (std::fabs(point.x - 300.0) > 5.0 || point.y < 5.0 || point.y > 15.0 || std::fabs(point.z) > 5.0)
            return false;
        level = 10.0;
        velocity = {4.0f, 0.0f, 0.0f};
        return true;
    }
};

struct behaviour_world
{
    explicit behaviour_world(vx_physics_scene& physics)
    {
        manager.active = true;
        peers.peers = {player_at({0.0, 0.0, 0.0})};
        context.authority = true;
        context.physics = &physics;
        context.sea = &sea;
        context.tiles = &tiles;
        context.peers = &peers;
    }
    c_wildlife_manager manager;
    fixture_sea sea;
    fixture_tiles tiles;
    fixture_peers peers;
    wildlife_tick_context context;
};

} // namespace

TEST_F(FishBehaviour, AFishInAFloodedCompartmentMovesWithTheVehicle)
{
    behaviour_world world(physics);
    flooded_vehicle vehicle;
    world.context.vehicles = &vehicle;
    world.peers.peers = {player_at({300.0, 0.0, 0.0})};
    // 9 m up, in the air over the sea but 1 m under the compartment's water.
    c_fish* inside = world.manager.spawn_fish(9, {300.0, 8.5, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
    c_fish* outside = world.manager.spawn_fish(9, {300.0, -8.5, 30.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
    for (int i = 0; i < 60; ++i)
    {
        world.manager.tick(world.context);
        physics.tick_synchronous(nullptr, 60, true);
    }
    EXPECT_GT(inside->immersion, 0.9f);
    EXPECT_NE(inside->fish_state, e_fish_state_stranded);
    EXPECT_GT(inside->body->linear_velocity.x, 1.0f);
    EXPECT_LT(std::fabs(outside->body->linear_velocity.x), 1.0f);
}

TEST_F(FishBehaviour, AStrandedFishJumpsOnlyOverADeck)
{
    // The jump's strength is drawn from the thread's generator: it starts as a new thread's, so
    // that what other suites drew before does not decide the jump.
    random_seed(1);
    behaviour_world world(physics);
    // Over the default box (top at 0.5) and high in the air.
    c_fish* deck = world.manager.spawn_fish(9, {0.0, 0.8, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
    c_fish* air = world.manager.spawn_fish(9, {40.0, 400.0, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
    float deck_peak = 0.0f;
    float air_peak = -1.0f;
    for (int i = 0; i < 200; ++i)
    {
        world.manager.tick(world.context);
        physics.tick_synchronous(nullptr, 60, true);
        if (i < 178)
        {
            EXPECT_LT(deck->body->linear_velocity.y, 5.0f) << i;
            continue;
        }
        deck_peak = std::max(deck_peak, deck->body->linear_velocity.y);
        air_peak = std::max(air_peak, air->body->linear_velocity.y);
    }
    EXPECT_EQ(deck->fish_state, e_fish_state_stranded);
    EXPECT_EQ(deck->jump_timer, 180 - 20);
    EXPECT_GT(deck_peak, 5.0f) << "the jump on the 180th tick";
    EXPECT_LT(air_peak, 0.0f) << "nothing below: no jump, it falls";
}

TEST(FishReplication, AClientFedTheAuthoritysEventsHoldsTheSameFish)
{
    // The authority's events go to a client manager as the session would send them: spawns to
    // every peer (the host's own applies them to the authority), despawns and syncs to the others.
    struct relay final : wildlife_peers
    {
        std::vector<wildlife_peer> peers;
        c_wildlife_manager* host = nullptr;
        c_wildlife_manager* client = nullptr;
        std::uint32_t peer_count() const override { return static_cast<std::uint32_t>(peers.size()); }
        wildlife_peer peer_at(std::uint32_t index) const override { return peers[index]; }
        void spawn_fish(std::int32_t species, const vx_vec3d& position, const vx_vec3& heading,
                        float scale) override
        {
            (void)host->spawn_fish(species, position, heading, scale);
            (void)client->spawn_fish(species, position, heading, scale);
        }
        void despawn_fish(std::uint32_t uid) override { (void)client->remove_fish(nullptr, uid); }
        void sync_fish(std::uint32_t, const c_fish& fish) override
        {
            c_fish* mirror = client->find_fish(fish.uid);
            ASSERT_NE(mirror, nullptr);
            mirror->set_state(fish.fish_state, false);
            mirror->turn_factor = fish.turn_factor;
            mirror->door_stuck = fish.door_stuck;
            mirror->target_heading = fish.target_heading;
            mirror->scare_timer = fish.scare_timer;
            mirror->jump_timer = fish.jump_timer;
            mirror->out_of_water_timer = fish.out_of_water_timer;
        }
    };
    c_wildlife_manager host;
    c_wildlife_manager client;
    host.active = true;
    client.active = true;
    relay peers;
    peers.host = &host;
    peers.client = &client;
    peers.peers = {player_at({0.0, 0.0, 0.0}, true), player_at({0.0, -20.0, 0.0})};
    fixture_sea sea;
    fixture_tiles tiles;
    wildlife_tick_context host_context;
    host_context.authority = true;
    host_context.fish_spawn_rate = 1;
    host_context.sea = &sea;
    host_context.tiles = &tiles;
    host_context.peers = &peers;
    wildlife_tick_context client_context;
    client_context.sea = &sea;
    const auto same = [&]
    {
        ASSERT_EQ(host.fish.size(), client.fish.size());
        for (std::uint32_t i = 0; i < host.fish.size(); ++i)
        {
            EXPECT_EQ(host.fish.at(i)->uid, client.fish.at(i)->uid);
            EXPECT_EQ(host.fish.at(i)->fish_type, client.fish.at(i)->fish_type);
        }
    };
    for (int i = 0; i < 40; ++i)
    {
        host.tick(host_context);
        client.tick(client_context);
    }
    same();
    EXPECT_EQ(host.fish.size(), 32u);
    // A scare on the authority reaches the mirrors of the fish within 50 m of the remote peer
    // with their next sync; the others stay as they were.
    const vx_vec3d remote = host.fish.at(5)->position();
    peers.peers[1].reported_position = remote;
    host.add_scare_source({1, {0.0, -30.0, 0.0}, 500.0f, 0.0f});
    for (int i = 0; i < 33; ++i)
    {
        host.tick(host_context);
        client.tick(client_context);
    }
    std::uint32_t near = 0;
    for (std::uint32_t i = 0; i < host.fish.size(); ++i)
    {
        EXPECT_EQ(host.fish.at(i)->fish_state, e_fish_state_fleeing) << i;
        const bool in_range = (host.fish.at(i)->position() - remote).length() - 1.0 < 50.0;
        near += in_range ? 1 : 0;
        EXPECT_EQ(client.fish.at(i)->fish_state, in_range ? e_fish_state_fleeing : e_fish_state_swimming)
            << i;
    }
    EXPECT_GE(near, 1u);
    // The player goes: every fish goes on both sides, one a tick.
    peers.peers = {player_at({0.0, 200.0, 0.0}, true)};
    for (int i = 0; i < 40; ++i)
    {
        host.tick(host_context);
        client.tick(client_context);
    }
    same();
    EXPECT_EQ(client.fish.size(), 0u);
    EXPECT_EQ(client.fish_uid, 32u);
}

TEST(WildlifeManager, WindParticleBuffersOnlyWhereAResourceManagerExists)
{
    wind_particle_record set;
    wind_particle_buffers_create(nullptr, set);
    EXPECT_TRUE(set.geometry.empty());
    EXPECT_TRUE(set.texture.empty());
    c_resource_manager_deferred resources;
    wind_particle_buffers_create(&resources, set);
    EXPECT_FALSE(set.geometry.empty());
    EXPECT_FALSE(set.texture.empty());
    resources.queue_destroy_object(set.geometry);
    resources.queue_destroy_object(set.texture);
    resources.destroy();
}

TEST_F(FishBehaviour, AFishWhoseReadBackIsNotFiniteIsDespawned)
{
    behaviour_world world(physics);
    c_fish* fish = world.manager.spawn_fish(9, {10.0, -20.0, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
    (void)world.manager.spawn_fish(9, {20.0, -20.0, 0.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
    world.manager.tick(world.context);
    physics.tick_synchronous(nullptr, 60, true);
    ASSERT_NE(fish->body, nullptr);
    fish->body->transform[13] = std::numeric_limits<double>::quiet_NaN();
    world.manager.tick(world.context);
    EXPECT_EQ(world.peers.despawns, std::vector<std::uint32_t>{0});
    ASSERT_EQ(world.manager.fish.size(), 1u);
    EXPECT_EQ(world.manager.fish.at(0)->uid, 1u);
}
