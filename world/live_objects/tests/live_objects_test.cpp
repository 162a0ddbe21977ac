// Live objects from records: spawning by type, the record upkeep each tick, the read-back after a
// physics step and the physics sync records.
#include "effects_audio/effects/c_particle_manager.h"
#include "effects_audio/effects/flare_effect_store.h"
#include "engine/core/random.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_worker_pool.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/platform/files.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "net/messages/network_roles.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creature_meshes.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_tick_context.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_layers_tick_context.h"
#include "world/live_objects/c_object_live_set.h"
#include "world/live_objects/live_creature_syncs.h"
#include "world/live_objects/object_sync_records.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object_movable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{

// Keeps each line as a std::string of its own, so the text outlasts the caller's buffer and a test
// can both count the lines and search them.
struct line_log final : vx_log_output
{
    void write(const char* line) override { lines.emplace_back(line); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// Positions and ids are appended, so the size of a list is the number of events sent. The float
// fields hold only the values of the latest call.
struct recorded_events final : object_upkeep_events
{
    void spawn_chaff(const vx_vec3d& position, float value) override
    {
        chaff.push_back(position);
        chaff_value = value;
    }
    void spawn_explosion(const vx_vec3d& position, float magnitude, float second) override
    {
        explosions.push_back(position);
        magnitude_sent = magnitude;
        second_sent = second;
    }
    void detonate_grenade(std::uint32_t object_id) override { grenades.push_back(object_id); }

    std::vector<vx_vec3d> chaff;
    float chaff_value = 0.0f;
    std::vector<vx_vec3d> explosions;
    float magnitude_sent = 0.0f;
    float second_sent = 0.0f;
    std::vector<std::uint32_t> grenades;
};

// Knows one vehicle, named by loaded_vehicle, and gives body as its transform. For another id it
// returns false and leaves out as it was, which is how a test makes a vehicle unload.
struct still_world final : live_object_surroundings
{
    vx_vec3 wind_at(const vx_vec3d&) const override { return {}; }
    bool vehicle_body_transform(std::int32_t vehicle_id, vx_mat4d& out) const override
    {
        if (vehicle_id != loaded_vehicle)
            return false;
        out = body;
        return true;
    }
    std::int32_t loaded_vehicle = -1;
    vx_mat4d body;
};

// A physics state with no body behind it.
struct state_object
{
    // These three names are what serialise_object_state reads and writes, which lets a test build
    // a movable's sync bytes without a physics scene.
    vx_mat4d transform;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
};
// The scene half of the same pair: the template needs setters to compile, although the tests only
// write with it.
struct state_scene
{
    void set_transform(state_object*, const vx_mat4d&) {}
    void set_linear_velocity(state_object*, const vx_vec3&) {}
    void set_angular_velocity(state_object*, const vx_vec3&) {}
};

// Builds one small world for each test and links the spawn and upkeep services to it by pointer. A
// test fills a record, spawns it, ticks it and looks at the record, the live object or the
// recorded events.
class LiveObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed seed gives spawns that draw random numbers the same ones on each run.
        random_seed(5);
        // The world has to exist before the first spawn, as movables and creatures put bodies into
        // it.
        physics.init_world();
        spawn_services.physics = &physics;
        spawn_services.layers = &layers;
        spawn_services.flares = &flares;
        spawn_services.particles = &particles;
        spawn_services.log = &log;
        upkeep.physics = &physics;
        upkeep.events = &events;
        upkeep.surroundings = &world;
        upkeep.flares = &flares;
        upkeep.particles = &particles;
        upkeep.registry = &registry;
        creatures.physics = &physics;
        upkeep.creatures = &creatures;
    }
    void TearDown() override
    {
        // Goes through all records, including those a test has despawned itself or that were not
        // spawned, so despawn has to accept a record without a live object. It must run while the
        // services it uses are still alive.
        for (const vx_owned_ptr<c_object_record>& record : registry.records())
            c_object_live_set(*record).despawn(spawn_services);
        // Despawning only queues the removal of bodies. Running the queue here carries it out
        // while the scene still exists.
        physics.execute_events();
        network_roles_reset_for_tests();
    }

    static vx_mat4d at(const vx_vec3d& p)
    {
        vx_mat4d m;
        m.set_translation(p);
        return m;
    }
    c_object_record& record(std::int32_t type, const vx_vec3d& p = {10.0, 2.0, -4.0})
    {
        return registry.create_object_record(at(p), static_cast<e_dynamic_object_type>(type));
    }
    // Records are read at this moment, so a test must set kind, scale, fuel or velocity
    // beforehand. add_live is what puts the record into the list that sync_live_transforms walks.
    c_object_record& spawn(c_object_record& r)
    {
        r.live_object = c_object_live_set::spawn_live_object(r, spawn_services);
        registry.add_live(r);
        return r;
    }
    c_object_record& spawn(std::int32_t type, const vx_vec3d& p = {10.0, 2.0, -4.0})
    {
        return spawn(record(type, p));
    }
    // Runs the record's update alone and does not step the physics scene, so a body's velocity or
    // transform changes between ticks only where the test writes it.
    void tick(c_object_record& r, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            r.update(upkeep);
    }
    // For records whose live object is a movable. The expectation names the failure before the
    // reference is used.
    static c_scene_object_movable& movable(c_object_record& r)
    {
        c_scene_object_movable* m = c_object_live_set(r).movable();
        EXPECT_NE(m, nullptr);
        return *m;
    }

    // Members are destroyed in reverse order, so the service structs that point at the others go
    // first and the physics scene goes last.
    vx_physics_scene physics;
    c_object_registry registry;
    c_world_layers layers;
    flare_effect_store flares;
    c_particle_manager particles;
    line_log log;
    recorded_events events;
    still_world world;
    live_object_spawn_services spawn_services;
    creature_tick_context creatures;
    object_upkeep_services upkeep;
};

// ---- spawning

TEST_F(LiveObjects, MovableKindsFollowTheRecordsContents)
{
    struct row
    {
        const char* what;
        std::int32_t type;
        std::int32_t cartridge;
        bool spent;
        std::int32_t item;
        std::int32_t uses;
        std::int32_t kind;
    };
    // The uses field has two meanings here: for item 33 it is a count, where 0 gives kind 102 and
    // 3 gives 101, while for item 28 and record type 69 it is the ore type. Rows with type 500 and
    // with ore type 12 show the fallback to kind 0.
    const row rows[] = {
        {"crate", 2, 0, false, 0, 0, 0},
        {"barrel", 6, 0, false, 0, 0, 19},
        {"book", 14, 0, false, 0, 0, 8},
        {"toxic barrel", 56, 0, false, 0, 0, 50},
        {"impact explosive", 70, 0, false, 0, 0, 145},
        {"unknown type", 500, 0, false, 0, 0, 0},
        {"unspent cartridge of weapon 6", 64, 6, false, 0, 0, 143},
        {"spent cartridge of weapon 6", 64, 6, true, 0, 0, 144},
        {"cartridge of weapon 10", 64, 10, true, 0, 0, 56},
        {"item 33 with no uses", 65, 0, false, 33, 0, 102},
        {"item 33 with uses", 65, 0, false, 33, 3, 101},
        {"item 14", 65, 0, false, 14, 0, 82},
        {"item 15", 65, 0, false, 15, 0, 81},
        {"item 79", 65, 0, false, 79, 0, 73},
        {"ore lump of type 3 as an item", 65, 0, false, 28, 3, 154},
        {"coal lump", 69, 0, false, 0, 0, 98},
        {"ore lump of type 12", 69, 0, false, 0, 12, 0},
        {"grenade", 67, 0, false, 0, 0, 110},
        {"chaff", 68, 0, false, 0, 0, 53},
        {"glowstick", 71, 0, false, 0, 0, 146},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.what);
        c_object_record& rec = record(r.type);
        // All four fields are written for each row, though most rows need one or two, so the row
        // alone decides the kind and no default from the record takes part.
        rec.weapon_cartridge_type = r.cartridge;
        rec.weapon_cartridge_spent = r.spent;
        rec.item_data.item = r.item;
        rec.item_data.uses = r.uses;
        spawn(rec);
        EXPECT_EQ(movable(rec).type, r.kind);
    }
}

TEST_F(LiveObjects, SpawningEdgeCases)
{
    // A creature's scale is clamped and written back; a scale that is not a number reads 1.
    for (const auto& [given, kept] : std::vector<std::pair<float, float>>{
             {0.5f, 1.0f}, {9.0f, 5.0f}, {3.0f, 3.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}})
    {
        // The range is 1 to 5: 0.5 is raised, 9 is lowered and 3 passes. NaN compares false with
        // both limits, so plain comparisons would let it through. The equality check below would
        // also fail if NaN were written back.
        c_object_record& creature = record(dynamic_object_type_creature);
        creature.creature_scale = given;
        spawn(creature);
        ASSERT_NE(c_object_live_set(creature).creature(), nullptr);
        EXPECT_EQ(creature.creature_scale, kept);
    }

    // A bomb standing free is static without contact response; one stuck somewhere has no
    // contact response only.
    c_object_record& free_bomb = spawn(dynamic_object_type_bomb);
    // 5 is 1 for static plus 4 for no contact response. The stuck bomb below has only the 4.
    EXPECT_EQ(movable(free_bomb).body->collision_flags, 5);
    c_object_record& stuck_bomb = record(dynamic_object_type_bomb);
    stuck_bomb.bomb_vehicle_id = 4;
    // Body 0 is a real body, so the test for "stuck" must not treat zero as absent. The third bomb
    // names the vehicle alone and is handled as free.
    stuck_bomb.bomb_body_id = 0;
    spawn(stuck_bomb);
    EXPECT_EQ(movable(stuck_bomb).body->collision_flags, 4);
    // A vehicle without a body names nothing to stick to: it stands free rather than fall.
    c_object_record& bodiless_bomb = record(dynamic_object_type_bomb);
    bodiless_bomb.bomb_vehicle_id = 4;
    spawn(bodiless_bomb);
    EXPECT_EQ(movable(bodiless_bomb).body->collision_flags, 5);

    // Only a velocity above float epsilon squared reaches the body.
    c_object_record& still = record(2);
    spawn(still);
    EXPECT_EQ(movable(still).body->linear_velocity, vx_vec3());
    c_object_record& moving = record(2);
    // The squared length is 0.000001, far above epsilon squared at about 1.4e-14, so even this
    // slow drift is passed on to the body.
    moving.movable_velocity = {0.0f, 0.001f, 0.0f};
    spawn(moving);
    EXPECT_EQ(movable(moving).body->linear_velocity, vx_vec3(0.0f, 0.001f, 0.0f));
    c_object_record& broken = record(2);
    // Infinity also lies above the limit, so it needs a refusal of its own. The body then starts
    // at rest instead of carrying the value into the simulation.
    broken.movable_velocity = {std::numeric_limits<float>::infinity(), 0.0f, 0.0f};
    spawn(broken);
    EXPECT_EQ(movable(broken).body->linear_velocity, vx_vec3());

    // A lit fire burns at least 0.20005; an unlit one holds nothing.
    c_object_record& lit = record(dynamic_object_type_fire);
    // Below the least burning value, so it is raised to 0.20005 at spawn.
    lit.fire_magnitude = 0.1f;
    spawn(lit);
    ASSERT_NE(c_object_live_set(lit).fire(), nullptr);
    EXPECT_EQ(c_object_live_set(lit).fire()->intensity, 0.20005f);
    c_object_record& unlit = record(dynamic_object_type_fire);
    unlit.is_fire_lit = false;
    // The record still carries 0.7, but the lit flag wins and the node starts with no intensity.
    unlit.fire_magnitude = 0.7f;
    spawn(unlit);
    EXPECT_EQ(c_object_live_set(unlit).fire()->intensity, 0.0f);

    // Animal kinds 2 and 3 get no live animal and leave with the next pass.
    c_object_record& bird = record(dynamic_object_type_animal);
    bird.animal_type = 2;
    spawn(bird);
    EXPECT_EQ(c_object_live_set(bird).animal(), nullptr);
    // Both flags are set by the spawn itself, with no tick in between, so the record can be
    // dropped in the next pass.
    EXPECT_TRUE(bird.is_removed);
    EXPECT_TRUE(bird.is_discard);
}

// Makes animals as the scene would, without meshes; characters are not its business.
struct plain_animals final : live_object_people
{
    // A bare scene object is enough to satisfy the interface. The test that uses this type spawns
    // only animals.
    vx_owned_ptr<c_scene_object> make_character(c_object_record&) override
    {
        return vx_make_owned<c_scene_object>();
    }
    vx_owned_ptr<c_scene_object> make_animal(c_object_record& record) override
    {
        // Place, kind and scale come from the record, so the animal matches what a row has set on
        // it.
        return vx_make_owned<c_scene_object_animal>(&record, record.transform, record.animal_type,
                                                    record.animal_scale);
    }
    // Nothing is held on behalf of a person here, so there is nothing to give back at despawn.
    void release_person(c_object_record&, vx_physics_scene*) override {}
};

TEST_F(LiveObjects, WildAnimalsAreLeftToVanishAndMissionOnesKept)
{
    // Outlives the test: the fixture's tear-down despawns through it.
    static plain_animals people;
    spawn_services.people = &people;
    struct row
    {
        const char* what;
        std::int32_t kind;
        bool mission;
        bool live;
        bool discard;
        bool removed;
    };
    // For the kinds that get a live animal (0, 1 and 4 here), discard is the opposite of mission
    // and removed stays false. Kinds 2 and 3 set both flags whatever the mission flag says.
    const row rows[] = {
        {"wild shark", 0, false, true, true, false},
        {"mission shark", 0, true, true, false, false},
        {"wild whale", 1, false, true, true, false},
        {"mission kraken", 4, true, true, false, false},
        {"kind 2 even on a mission", 2, true, false, true, true},
        {"kind 3", 3, false, false, true, true},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.what);
        c_object_record& animal = record(dynamic_object_type_animal, {0.0, -5.0, 0.0});
        animal.animal_type = r.kind;
        animal.is_mission = r.mission;
        spawn(animal);
        // Liveness is compared as a bool, so one loop covers the rows with an animal and those
        // without.
        EXPECT_EQ(c_object_live_set(animal).animal() != nullptr, r.live);
        EXPECT_EQ(animal.is_discard, r.discard);
        EXPECT_EQ(animal.is_removed, r.removed);
    }
}

TEST_F(LiveObjects, OreLumpsAreTrackedInTheWorldLayersOnTheAuthority)
{
    // A lump of kind 3 dropped as an item and one of kind 0 as an ore record.
    c_object_record& item = record(dynamic_object_type_equipment, {4.0, 1.0, 2.0});
    // Item 28 is the ore lump among the items, and its uses field holds the ore type. The
    // tracker's ore_type must therefore come out as 3, while the plain ore record keeps the
    // default and gives 0.
    item.item_data.item = 28;
    item.item_data.uses = 3;
    c_object_record& coal = record(dynamic_object_type_ore, {-4.0, 1.0, 2.0});
    spawn(item);
    spawn(coal);
    ASSERT_EQ(layers.items.size(), 2u);
    for (c_object_record* r : {&item, &coal})
    {
        // An assertion, because the lines after it go through the tracker. The tracker also points
        // back at its record, and that link has to be cut when the record lets it go.
        ASSERT_TRUE(r->item_tracker);
        EXPECT_EQ(r->item_tracker->record, r);
        EXPECT_EQ(r->item_tracker->position, r->position());
    }
    EXPECT_EQ(item.item_tracker->ore_type, 3);
    EXPECT_EQ(coal.item_tracker->ore_type, 0);
    // Entries are listed in spawn order, and record and layers share one tracker object instead of
    // holding copies.
    EXPECT_EQ(layers.items.at(0).get(), item.item_tracker.get());

    // The tracker follows the record each tick.
    item.transform.set_translation({7.0, 1.0, 2.0});
    tick(item);
    EXPECT_EQ(item.item_tracker->position, vx_vec3d(7.0, 1.0, 2.0));

    // Spawned again, the record lists a new tracker; the old one stops naming it and leaves.
    c_world_item_tracker* old = item.item_tracker.get();
    c_object_live_set(item).despawn(spawn_services);
    spawn(item);
    EXPECT_NE(item.item_tracker.get(), old);
    EXPECT_EQ(old->record, nullptr);
    world_layers_tick_context context;
    // Three entries stand before this tick: the old tracker, the coal's and the new one. The old
    // one names no record and is held by nobody else, so it goes and two remain.
    layers.tick(context);
    ASSERT_EQ(layers.items.size(), 2u);

    // A deleted record leaves no entry naming it.
    c_world_item_tracker* coal_tracker = coal.item_tracker.get();
    // This extra share keeps the tracker alive, so its record pointer can be checked after the
    // record is gone. It also keeps the entry in the list through the next tick, unlike the old
    // tracker above.
    const vx_shared_ptr<c_world_item_tracker> kept = coal.item_tracker;
    c_object_live_set(coal).despawn(spawn_services);
    // The live object is despawned first, then the record is destroyed. Destruction must clear the
    // tracker's pointer, or the layers would be left with the address of a freed record.
    registry.destroy_record(coal, physics);
    EXPECT_EQ(coal_tracker->record, nullptr);
    layers.tick(context);
    EXPECT_EQ(layers.items.size(), 2u) << "still held here";

    // A client's lump is only its movable.
    spawn_services.authority = false;
    // The authority flag is off before the spawn, where the tracker is decided. The movable kind
    // still follows the ore type: 5 gives kind 156.
    c_object_record& mirrored = record(dynamic_object_type_ore);
    mirrored.item_data.uses = 5;
    spawn(mirrored);
    EXPECT_FALSE(mirrored.item_tracker);
    EXPECT_EQ(movable(mirrored).type, 156);
}

// Creature meshes written into a temporary "rom/data/meshes/" and loaded into the kind table.
class LiveCreatureAnimation : public LiveObjects
{
protected:
    // The base fixture comes first, then the working directory moves to a fresh folder. Meshes are
    // written under a relative path, so both the writing and the loading depend on that move.
    void SetUp() override
    {
        LiveObjects::SetUp();
        // Saved before the assertion below, because TearDown runs even after a failed SetUp and
        // needs a directory to return to.
        m_previous = std::filesystem::current_path();
        m_root = platform::make_temp_folder("mv_live_creatures_");
        ASSERT_FALSE(m_root.empty());
        std::filesystem::current_path(m_root);
    }
    void TearDown() override
    {
        release_creature_meshes();
        // The directory is left before it is deleted, since Windows refuses to remove a process's
        // working directory.
        std::filesystem::current_path(m_previous);
        // The overload with an error code does not throw, so a folder that cannot be deleted does
        // not stop the base tear-down that follows.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
        LiveObjects::TearDown();
    }

    // A bone's or clip's index is its position in the given list, and the tests' expected numbers
    // are counted from that. The path is the one the creature definition names, placed under
    // rom/data.
    static void put_mesh(const vx_string& path, const std::vector<std::string>& bones,
                         const std::vector<std::string>& clips)
    {
        anim_mesh_description mesh;
        for (const std::string& name : bones)
            mesh.bones.emplace_back().name = name;
        for (const std::string& name : clips)
            mesh.clips.emplace_back().name = name;
        const std::vector<std::uint8_t> bytes = anim_file_write(mesh);
        const std::filesystem::path full = std::filesystem::path("rom/data") / std::string(path.view());
        std::filesystem::create_directories(full.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete when the loader opens it.
        std::ofstream(full, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    vx_fair_mutex lock;

private:
    std::filesystem::path m_previous;
    std::string m_root;
};

TEST_F(LiveCreatureAnimation, ClipsComeFromTheFamilysMeshAndBonesFromTheKindsOwn)
{
    // Kind 2 takes its clips from kind 1's mesh; its own mesh has the bones.
    constexpr std::int32_t kind = 2;
    const c_creature_definition& own = creature_definitions_get(kind);
    // The test rests on this entry of the definition table. If the table changes, it stops here
    // instead of failing later on clip numbers.
    ASSERT_EQ(own.animation_kind, 1);
    // The two files are built to tell the sources apart. In kind 1's list idle is clip 2, in kind
    // 2's it would be 0. Only kind 2's file has a jaw, head and neck.
    put_mesh(creature_definitions_get(1).mesh_path, {"root"}, {"run", "WALK", "idle", "sit_idle"});
    put_mesh(own.mesh_path, {"root", "jaw", "head", "neck"}, {"idle"});
    // The loader returns how many meshes it loaded, which is the two files just written. The other
    // kinds have no file in this folder.
    ASSERT_EQ(load_creature_meshes(lock, nullptr, 0), 2);

    c_object_record& r = record(dynamic_object_type_creature);
    r.creature_type = kind;
    spawn(r);
    c_scene_object_creature* creature = c_object_live_set(r).creature();
    ASSERT_NE(creature, nullptr);
    const c_creature_animation_set& set = creature->animations;
    ASSERT_EQ(set.slots.size(), c_creature_animation_set::slot_count);
    struct row
    {
        std::int32_t slot;
        std::int32_t clip;
    };
    // Names compare without case; a slot without a clip of its name takes clip 0.
    for (const row& w : {row{c_creature_animation_set::idle, 2}, row{c_creature_animation_set::walk, 1},
                         row{c_creature_animation_set::run, 0}, row{c_creature_animation_set::sit_idle, 3},
                         row{c_creature_animation_set::swim, 0}})
    {
        SCOPED_TRACE(w.slot);
        // By position in the family's list, idle is 2, walk matches "WALK" at 1 and sit_idle is 3.
        // Run is 0 by a true match, while swim is 0 because no clip has that name.
        EXPECT_EQ(set.slots.at(static_cast<std::uint32_t>(w.slot))->clip, w.clip);
    }
    EXPECT_EQ(set.current, 0);
    EXPECT_EQ(set.previous, 0);
    // Bones count from root at 0 in the kind's own file: jaw 1, head 2, neck 3. Taken from kind
    // 1's file, which holds only the root, these could not be found.
    EXPECT_EQ(creature->neck_bone, 3u);
    EXPECT_EQ(creature->head_bone, 2u);
    EXPECT_EQ(creature->jaw_bone, 1u);

    // Bound, the set's clock runs with the ticks.
    const auto clock = [&set]
    {
        std::uint32_t sum = 0;
        for (const vx_owned_ptr<c_creature_animation_slot>& slot : set.slots)
            sum += slot->time;
        return sum;
    };
    const std::uint32_t before = clock();
    tick(r, 3);
    EXPECT_NE(clock(), before);

    // A kind whose meshes are missing still binds every slot, to clip 0, and keeps bone 0.
    c_object_record& bare = record(dynamic_object_type_creature);
    // No file was written for this kind, so there is neither a clip list nor a bone list to
    // search. The slots must still exist, because later code indexes them by number.
    bare.creature_type = 12;
    spawn(bare);
    const c_scene_object_creature* sasquatch = c_object_live_set(bare).creature();
    ASSERT_NE(sasquatch, nullptr);
    ASSERT_EQ(sasquatch->animations.slots.size(), c_creature_animation_set::slot_count);
    for (const vx_owned_ptr<c_creature_animation_slot>& slot : sasquatch->animations.slots)
        EXPECT_EQ(slot->clip, 0);
    EXPECT_EQ(sasquatch->jaw_bone, 0u);
}

TEST_F(LiveObjects, RecordsThatCannotLiveGetNothingAndOneLine)
{
    c_object_record& stray = record(dynamic_object_type_creature);
    // As a save holds it: indexed with its kind.
    registry.unindex_record(stray);
    stray.creature_type = 105;
    EXPECT_FALSE(registry.index_record(stray));
    spawn(stray);
    vx_mat4d broken = at({1.0, 2.0, 3.0});
    // Only element 0 is NaN and the position stays finite, so a check of the position alone would
    // miss it. The whole matrix has to be tested before a body is made from it.
    broken[0] = std::numeric_limits<double>::quiet_NaN();
    c_object_record& crate = registry.create_object_record(broken, static_cast<e_dynamic_object_type>(2));
    spawn(crate);
    for (c_object_record* r : {&stray, &crate})
    {
        // The record does get a live object, but one that is neither creature nor movable. Having
        // it non-null marks the record as handled.
        ASSERT_TRUE(r->live_object);
        EXPECT_EQ(r->live_object->as_creature(), nullptr);
        EXPECT_EQ(r->live_object->as_movable(), nullptr);
        // Kept out of the streaming tree, so no pass tries again.
        EXPECT_EQ(r->index_node, nullptr);
    }
    // The unknown kind is left in the record as it was and not replaced by a default.
    EXPECT_EQ(stray.creature_type, 105);
    // One line for each of the two records. The first comes from the stray, which was spawned
    // first, and must contain its id.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("object record " + std::to_string(stray.id)), std::string::npos);
}

TEST_F(LiveObjects, DrillRodsShareTheWorldLayersEntryById)
{
    c_object_record& rod = record(dynamic_object_type_drill_rod);
    // The entry is listed under the record's id before the spawn, so the rod has to find it and
    // share it instead of adding a second one.
    const vx_shared_ptr<c_drill_rod_state> listed = layers.add_drill_rod_data(rod.id);
    // Far above the limit. The clamped count must reach both the record and the shared entry,
    // otherwise the two would disagree on the rod's length.
    rod.drill_segments = 5000;
    spawn(rod);
    ASSERT_EQ(rod.drill_rod_state.get(), listed.get());
    EXPECT_EQ(layers.drill_rods.size(), 1u);
    EXPECT_EQ(rod.drill_segments, drill_rod_segments_max);
    EXPECT_EQ(listed->segments, drill_rod_segments_max);
    EXPECT_EQ(listed->body, movable(rod).body);
    // Each segment adds 5 to both sides of the record's z of -4. Two segments, for example, would
    // put the ends at 6 and -14.
    EXPECT_DOUBLE_EQ(listed->upper_end.z, -4.0 + 5.0 * drill_rod_segments_max);
    EXPECT_DOUBLE_EQ(listed->lower_end.z, -4.0 - 5.0 * drill_rod_segments_max);

    // A rod without an entry lists a new one; the drill-rod logic's destroy removes the record.
    c_object_record& other = spawn(dynamic_object_type_drill_rod);
    ASSERT_TRUE(other.drill_rod_state);
    EXPECT_EQ(layers.drill_rods.size(), 2u);
    // The flag is raised on the shared state, and the record's next tick turns it into is_removed.
    // The record itself still exists afterwards.
    other.drill_rod_state->destroy = true;
    tick(other);
    EXPECT_TRUE(other.is_removed);
}

TEST_F(LiveObjects, DespawnGivesBackBodiesAndHandlesAndKeepsTheRecord)
{
    // Empties the queue first, so the baseline counts below do not miss bodies that are still
    // waiting to be created.
    physics.execute_events();
    const std::size_t boxes = physics.registry().list<e_physics_list::boxes>().size();
    const std::size_t capsules = physics.registry().list<e_physics_list::capsules>().size();
    c_object_record& crate = spawn(2);
    c_object_record& fire = spawn(dynamic_object_type_fire);
    c_object_record& flare = spawn(dynamic_object_type_hand_flare);
    c_object_record& creature = spawn(dynamic_object_type_creature);
    // Creation is queued as well, so the lists grow only here. Between them, the four spawns add
    // two boxes.
    physics.execute_events();
    EXPECT_EQ(physics.registry().list<e_physics_list::boxes>().size(), boxes + 2);
    ASSERT_EQ(layers.fires.size(), 1u);
    EXPECT_EQ(flares.flare_records.size(), 1u);
    const vx_mat4d crate_at = crate.transform;
    for (c_object_record* r : {&crate, &fire, &flare, &creature})
        c_object_live_set(*r).despawn(spawn_services);
    physics.execute_events();
    EXPECT_EQ(physics.registry().list<e_physics_list::boxes>().size(), boxes);
    EXPECT_EQ(physics.registry().list<e_physics_list::capsules>().size(), capsules);
    // Only the world layers and the store still hold the node and the flare.
    EXPECT_EQ(layers.fires.at(0).count(), 1u);
    // The store lets go of a flare only in a sweep, and only once nobody else holds it, so an
    // empty list shows that the live object released its share.
    flares.sweep();
    EXPECT_EQ(flares.flare_records.size(), 0u);
    EXPECT_EQ(crate.transform, crate_at);
    EXPECT_FALSE(crate.live_object);
}

// ---- upkeep

TEST_F(LiveObjects, TimedBehaviourFiresOnItsTick)
{
    // A lifespan of 100 removes in the tick that makes the age 101.
    c_object_record& timed = spawn(2);
    timed.lifespan = 100;
    // The age now equals the lifespan, and the comparison is strict, so the record stays for one
    // more tick.
    tick(timed, 100);
    EXPECT_FALSE(timed.is_removed);
    tick(timed);
    EXPECT_TRUE(timed.is_removed);

    // Chaff bursts once, in its 31st tick, and is removed on every process.
    c_object_record& chaff = spawn(68);
    tick(chaff, 30);
    EXPECT_TRUE(events.chaff.empty());
    tick(chaff);
    ASSERT_EQ(events.chaff.size(), 1u);
    EXPECT_EQ(events.chaff_value, 360.0f);
    EXPECT_TRUE(chaff.is_removed);
    // The record is already marked removed but is ticked on, which shows that the burst is tied to
    // one tick and does not repeat.
    tick(chaff, 5);
    EXPECT_EQ(events.chaff.size(), 1u);
    // A client removes its copy on the same tick but sends no event, so the count stays at the
    // authority's one.
    upkeep.authority = false;
    c_object_record& client_chaff = spawn(68);
    tick(client_chaff, 31);
    EXPECT_TRUE(client_chaff.is_removed);
    EXPECT_EQ(events.chaff.size(), 1u);
    // Turned back on because the grenade below sends its event only as the authority.
    upkeep.authority = true;

    // A grenade detonates (event) in its 181st tick and stays.
    c_object_record& grenade = spawn(67);
    tick(grenade, 180);
    EXPECT_TRUE(events.grenades.empty());
    // Tick 181 sends the event and the two after it must not. Comparing with a list of one id
    // checks both the count and the target.
    tick(grenade, 3);
    EXPECT_EQ(events.grenades, std::vector<std::uint32_t>{grenade.id});
    EXPECT_FALSE(grenade.is_removed);

    // The age stops at the largest count.
    c_object_record& old = spawn(2);
    // One more increment would overflow a signed integer, which is undefined in C++, so the age
    // has to stop before it adds.
    old.time_alive = std::numeric_limits<std::int32_t>::max();
    tick(old);
    EXPECT_EQ(old.time_alive, std::numeric_limits<std::int32_t>::max());
}

TEST_F(LiveObjects, ImpactExplosivesArmAfterHalfASecond)
{
    struct row
    {
        const char* what;
        int hit_tick;
        int exploded_by;
    };
    // Tick 20 lies before the arming time and tick 40 after it. The last row has no hit and goes
    // off by age, in tick 1801. -1 stands for no hit in one column and no explosion in the other.
    const row rows[] = {
        {"hit at 6 m/s in tick 20", 20, -1}, {"hit in tick 40", 40, 40}, {"never hit", -1, 1801}};
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.what);
        // The fixture is shared by all rows, so the last row's explosion has to be cleared or it
        // would count for this one.
        events.explosions.clear();
        c_object_record& charge = record(70);
        charge.movable_scale = 0.5f;
        spawn(charge);
        c_scene_object_movable& m = movable(charge);
        int exploded_at = -1;
        // Ends at the first explosion, so exploded_at is the tick of the first event. The limit of
        // 1801 is just enough for the charge that goes off by age.
        for (int t = 1; t <= 1801 && exploded_at < 0; ++t)
        {
            // The knock: the body's velocity jumps by 6 m/s in the tick.
            m.body->linear_velocity = t == r.hit_tick ? vx_vec3(6.0f, 0.0f, 0.0f) : vx_vec3();
            tick(charge);
            if (!events.explosions.empty())
                exploded_at = t;
            // The early hit must not explode, and 100 ticks are enough to see that. Going on to
            // tick 1801 would only reach the explosion by age that the last row covers.
            if (r.exploded_by < 0 && t > 100)
                break;
        }
        // For the early hit this compares -1 with -1. The event values are checked only where an
        // explosion is expected.
        EXPECT_EQ(exploded_at, r.exploded_by);
        if (r.exploded_by > 0)
        {
            EXPECT_EQ(events.magnitude_sent, 5.0f);
            EXPECT_EQ(events.second_sent, 0.0f);
            EXPECT_TRUE(charge.is_removed);
        }
    }
}

TEST_F(LiveObjects, FlaresGlowsticksAndFiresReadBack)
{
    // A glowstick fades over its lifespan.
    c_object_record& stick = spawn(dynamic_object_type_glow_stick);
    stick.lifespan = 108000;
    // The tick raises the age to 54000, exactly half of the lifespan of 108000, so the light
    // factor is 0.5. The fade has had a single tick and stands at one step.
    stick.time_alive = 53999;
    tick(stick);
    ASSERT_NE(c_object_live_set(stick).effect(), nullptr);
    EXPECT_FLOAT_EQ(c_object_live_set(stick).effect()->light_factor, 0.5f);
    EXPECT_FLOAT_EQ(c_object_live_set(stick).effect()->fade, glow_fade_in_step);

    // A flare that unloaded burning goes on burning; one burnt out is removed.
    c_object_record& flare = record(dynamic_object_type_flare_signal);
    // State 2 in the record is how a burning flare was saved. The spawn must take it up, as
    // starting again from the beginning would give the flare a second life.
    flare.flare_state = 2;
    spawn(flare);
    tick(flare);
    EXPECT_GE(flare.flare_state, 2);
    ASSERT_NE(c_object_live_set(flare).flare(), nullptr);
    // Finishing is set on the live flare, not on the record. The tick carries it back as state 5
    // and removes the record.
    c_object_live_set(flare).flare()->state = flare_state_finished;
    tick(flare);
    EXPECT_EQ(flare.flare_state, 5);
    EXPECT_TRUE(flare.is_removed);

    // A fire that went out saves unlit; a fire bound to a loaded vehicle follows its body.
    c_object_record& fire = record(dynamic_object_type_fire);
    fire.fire_vehicle_parent_id = 9;
    // One metre along x from the vehicle's body. With the body at x 100 and not turned, the fire
    // must read 101.
    fire.parent_relative_transform.set_translation({1.0f, 0.0f, 0.0f});
    spawn(fire);
    world.loaded_vehicle = 9;
    world.body = at({100.0, 5.0, 50.0});
    tick(fire);
    EXPECT_EQ(fire.position(), vx_vec3d(101.0, 5.0, 50.0));
    // Put out on the live node. The record learns of it in the tick, and a save taken after that
    // holds an unlit fire.
    c_object_live_set(fire).fire()->ignited = false;
    tick(fire);
    EXPECT_FALSE(fire.is_fire_lit);
    // Vehicle 9 is no longer found, so the fire stays where the last known body had put it instead
    // of returning to its spawn place.
    world.loaded_vehicle = -1;
    tick(fire);
    EXPECT_EQ(fire.position(), vx_vec3d(101.0, 5.0, 50.0));
}

TEST_F(LiveObjects, LaunchedFlaresBurnAFifthOfAHandFlare)
{
    // Without smoke a flare burns 180 s, up to a fifth longer; a launched one a fifth of it.
    const std::pair<std::int32_t, float> rows[] = {
        {dynamic_object_type_hand_flare, 300.0f},
        {dynamic_object_type_flare_parachute, 36.0f},
        {dynamic_object_type_flare_signal, 36.0f},
    };
    for (const auto& [type, least_burn] : rows)
    {
        SCOPED_TRACE(type);
        c_object_record& flare = record(type);
        flare.flare_smoke = false;
        spawn(flare);
        ASSERT_NE(c_object_live_set(flare).flare(), nullptr);
        // The burn time is settled at spawn and has a random share, so it is tested against a
        // range and no tick is needed.
        const float burn = c_object_live_set(flare).flare()->burn_time;
        EXPECT_GE(burn, least_burn);
        // For a least burn of 36 the upper end is 43.2. The added thousandth absorbs float
        // rounding in the product.
        EXPECT_LE(burn, least_burn * 1.2f + 1e-3f);
    }
}

TEST_F(LiveObjects, ReadBackOfTransformBoundsAndVelocity)
{
    c_object_record& crate = spawn(2);
    c_scene_object_movable& m = movable(crate);
    // The tick reads the position from the movable's own transform but the velocity from the body,
    // so the test sets each at its source.
    m.transform.set_translation({3.0, 4.0, 5.0});
    m.body->linear_velocity = {0.0f, -2.0f, 0.0f};
    tick(crate);
    EXPECT_EQ(crate.position(), vx_vec3d(3.0, 4.0, 5.0));
    EXPECT_EQ(crate.movable_velocity, vx_vec3(0.0f, -2.0f, 0.0f));
    // The bounds are relative to the object: half of the size, without the position of 3 added.
    // That is why the same value is expected after the move to x 6.
    EXPECT_DOUBLE_EQ(crate.bounds.max.x, m.size.x * 0.5);
    EXPECT_EQ(crate.time_alive, 1);
    // Each later tick reads back what changed since, and a tick at rest keeps it.
    m.transform.set_translation({6.0, 4.0, -5.0});
    m.body->linear_velocity = {};
    // The first tick takes over the new values. The second finds nothing changed and must still
    // leave the record with them.
    tick(crate);
    tick(crate);
    EXPECT_EQ(crate.position(), vx_vec3d(6.0, 4.0, -5.0));
    EXPECT_EQ(crate.movable_velocity, vx_vec3{});
    EXPECT_DOUBLE_EQ(crate.bounds.max.x, m.size.x * 0.5);
    EXPECT_EQ(crate.time_alive, 3);

    c_object_record& creature = spawn(dynamic_object_type_creature);
    tick(creature);
    EXPECT_DOUBLE_EQ(creature.bounds.max.y, 2.5);
}

// A follower whose leader record the streaming pass deleted reads null, never the freed one.
TEST_F(LiveObjects, FollowChainsResolveIdsEachTick)
{
    c_object_record& leader = record(dynamic_object_type_character);
    c_object_record& follower = record(dynamic_object_type_character);
    for (c_object_record* r : {&leader, &follower})
    {
        // The characters are made directly, because the fixture gives the spawner no service for
        // people. They still go into the live list as a spawn would put them.
        r->live_object = vx_make_owned<c_scene_object_character>(r, r->position(), 1);
        registry.add_live(*r);
    }
    c_scene_object_character& follower_live = *c_object_live_set(follower).character();
    // The link is written from both sides, each naming the other record by id and not by pointer.
    c_object_live_set(leader).character()->logic_state.follower_id = follower.id;
    follower_live.logic_state.leader_id = leader.id;
    follower.update(upkeep);
    EXPECT_EQ(follower_live.ai_control.leader, c_object_live_set(leader).character());
    // Destroys the leader's record along with its live object. The pointer from the last update
    // would now dangle, so the next update has to look the id up again, find nothing and store
    // null.
    registry.destroy_record(leader, physics);
    follower.update(upkeep);
    EXPECT_EQ(follower_live.ai_control.leader, nullptr);
}

// ---- after a physics step

TEST_F(LiveObjects, LiveTransformsFollowTheirBodies)
{
    // The second round adds another rod and crate while the first pair stays live, so the client
    // pass runs over four records. Fresh objects are needed for the rod's track to start unset.
    for (const bool authority : {true, false})
    {
        SCOPED_TRACE(authority ? "authority" : "client");
        registry.is_authority = authority;
        c_object_record& rod = spawn(dynamic_object_type_drill_rod);
        c_object_record& crate = spawn(2);
        c_scene_object_movable& rod_live = movable(rod);
        rod_live.drill_attachment = {3, 4, {1.0f, 2.0f, 3.0f}};
        // Only the body moves, as it would after a step. The live object's transform stays behind
        // until the sync call.
        rod_live.body->transform = at({7.0, 8.0, 9.0});
        movable(crate).body->transform = at({1.0, 1.0, 1.0});
        registry.sync_live_transforms(physics);
        EXPECT_EQ(rod_live.transform.translation(), vx_vec3d(7.0, 8.0, 9.0));
        EXPECT_EQ(movable(crate).transform.translation(), vx_vec3d(1.0, 1.0, 1.0));
        // On a client the rod still follows its body, but the track must not show the new place.
        // Comparing the result with the authority flag tests both cases in one line.
        EXPECT_EQ(rod_live.track.transform.translation() == vx_vec3d(7.0, 8.0, 9.0), authority);
        EXPECT_EQ(rod_live.drill_attachment_copy.id_a == 3u, authority);
    }
}

// Many creatures follow their bodies side by side, each handing its commands on at its turn: the
// queue holds what the loop in order queues, in its order, with crates among the creatures and one
// creature whose body left the step not finite (it goes back at its turn).
class LiveCreatureSyncs : public LiveObjects
{
};

TEST_F(LiveCreatureSyncs, SyncedSideBySideQueueWhatTheLoopInOrderQueues)
{
    registry.is_authority = true;
    std::vector<c_object_record*> crowd;
    // 200 creatures and 20 crates (i = 3, 13, up to 193) make 220 live records, above the 128 from
    // which the side by side path is used. The crates shift the creatures' places in the list, so
    // mixing up a record index with a creature count would show.
    for (int i = 0; i < 200; ++i)
    {
        if (i % 10 == 3)
            spawn(2, {i * 2.0, 1.0, 0.0});
        c_object_record& r = record(dynamic_object_type_creature, {i * 2.0, 5.0, 3.0});
        // Twenty kinds with ten creatures each, so that bodies and sensors of different kinds take
        // part.
        r.creature_type = i % 20;
        crowd.push_back(&spawn(r));
    }
    // Runs the commands left by the spawns, so the queue that is compared later holds only those
    // of the sync pass.
    physics.execute_events();
    auto creature = [](c_object_record* r) -> c_scene_object_creature&
    { return *c_object_live_set(*r).creature(); };
    // Puts all bodies back in the same places before each of the two passes, so that both start
    // from equal bodies. The height differs by 0.01 per creature, so swapped commands would not
    // compare equal.
    auto place = [&]
    {
        for (std::size_t i = 0; i < crowd.size(); ++i)
        {
            ASSERT_NE(creature(crowd[i]).body, nullptr);
            creature(crowd[i]).body->transform = at({i * 2.0, 6.0 + 0.01 * static_cast<double>(i), 3.0});
        }
        // Makes one coordinate of creature 57's position NaN. The parallel pass must leave this
        // creature out, and its turn in the loop must send it back.
        creature(crowd[57]).body->transform.m[13] = std::numeric_limits<double>::quiet_NaN();
    };
    // Turns each queued command into a byte string that can still be compared once the queue has
    // been run and its events are gone.
    auto queued = [&]
    {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < physics.events().size(); ++i)
        {
            const vx_physics_event* e = physics.events().at(i);
            std::string entry = typeid(*e).name();
            const void* target = e->own_target();
            // The address of the target is stored as raw bytes. That is enough to compare two
            // passes in the same process, where the bodies stay the same.
            entry.append(reinterpret_cast<const char*>(&target), sizeof target);
            // Sensor moves are compared with their full matrix, bit for bit. Other commands are
            // compared by type and target alone.
            if (const auto* ghost = dynamic_cast<const vx_physics_scene::event_set_transform_ghost*>(e))
                entry.append(reinterpret_cast<const char*>(&ghost->transform), sizeof ghost->transform);
            out.push_back(std::move(entry));
        }
        return out;
    };
    place();
    registry.sync_live_transforms(physics);
    const std::vector<std::string> in_order = queued();
    // Empties the queue, so that the second pass is recorded by itself and does not follow the
    // first one's commands.
    physics.execute_events();

    place();
    live_creature_syncs apart;
    // Declared after apart, so its threads are gone before the command records they write into are
    // destroyed.
    vx_worker_pool pool{"sync_test", 3};
    registry.sync_live_transforms(physics, &apart, &pool);
    EXPECT_EQ(apart.synced_apart, crowd.size() - 1) << "all but the one not finite";
    const std::vector<std::string> side_by_side = queued();
    // 200 sensor moves would only equal the crowd's size. The creature that goes back queues
    // something more, which makes the count greater.
    EXPECT_GT(in_order.size(), crowd.size()) << "every creature placed its sensor, one went back";
    // Must stop the test on a difference, as the loop below indexes both lists with one counter.
    ASSERT_EQ(side_by_side.size(), in_order.size());
    for (std::size_t i = 0; i < in_order.size(); ++i)
        EXPECT_TRUE(side_by_side[i] == in_order[i]) << "command " << i;
    // The NaN has been replaced by the last finite place, which shows that the creature left out
    // of the parallel pass was still handled at its turn.
    EXPECT_EQ(creature(crowd[57]).transform.translation(),
              creature(crowd[57]).last_finite_transform.translation());
    // Creature 12 stands at x 24 and height 6.12. The height is written as the same expression as
    // in place, so that the doubles match exactly.
    EXPECT_EQ(creature(crowd[12]).transform.translation(), vx_vec3d(24.0, 6.0 + 0.01 * 12.0, 3.0));
    physics.execute_events();
}

// ---- sync records

TEST_F(LiveObjects, SyncRecordsRoundTripInBothModes)
{
    for (const e_archive_mode mode : {e_archive_mode::binary, e_archive_mode::xml})
    {
        SCOPED_TRACE(mode == e_archive_mode::binary ? "binary" : "xml");
        // Each value set here differs from the default the archive is given, so a field that got
        // lost would read back as something else. exploded is left alone and must come back false.
        world_fire_node written;
        written.intensity = 0.4f;
        written.radius = 2.0f;
        written.ignition = 0.5f;
        written.ignited = true;
        written.relative_transform.set_translation({1.0f, 2.0f, 3.0f});
        written.parent_id = 12;
        written.explosive = true;
        written.explosion_threshold = 0.7f;
        written.explosion_size = 3.0f;
        vx_archive out(mode, true);
        // The record goes into a named child, as an xml document needs, and the reader has to open
        // the same child. The binary round uses the same calls.
        out.serialise_child(out.root(), "sync",
                            [&](vx_xml_node* node) { serialise_fire_node_sync(out, node, written); });
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(out.copy_output(bytes));
        world_fire_node read;
        vx_archive in(mode, false);
        ASSERT_TRUE(in.load_input(bytes));
        in.serialise_child(in.root(), "sync",
                           [&](vx_xml_node* node) { serialise_fire_node_sync(in, node, read); });
        EXPECT_EQ(read.intensity, 0.4f);
        EXPECT_EQ(read.radius, 2.0f);
        EXPECT_EQ(read.ignition, 0.5f);
        EXPECT_TRUE(read.ignited);
        EXPECT_EQ(read.relative_transform, written.relative_transform);
        EXPECT_EQ(read.parent_id, 12);
        EXPECT_TRUE(read.explosive);
        EXPECT_FALSE(read.exploded);
        EXPECT_EQ(read.explosion_threshold, 0.7f);
        EXPECT_EQ(read.explosion_size, 3.0f);

        // A null record will do, because the animal's sync touches only fields of the live object.
        c_scene_object_animal animal_out(nullptr, vx_mat4d(), 0, 1.0f);
        animal_out.swim_direction = {0.0f, 0.0f, 1.0f};
        animal_out.target_position = {5.0, -3.0, 2.0};
        animal_out.behaviour_state = 3;
        vx_archive animal_writer(mode, true);
        animal_writer.serialise_child(animal_writer.root(), "sync",
                                      [&](vx_xml_node* node)
                                      { serialise_animal_sync(animal_writer, node, animal_out); });
        // Reuses the array that held the fire node's bytes. copy_output must replace them, since
        // leftovers would be read as the animal's.
        ASSERT_TRUE(animal_writer.copy_output(bytes));
        c_scene_object_animal animal_in(nullptr, vx_mat4d(), 0, 1.0f);
        vx_archive animal_reader(mode, false);
        ASSERT_TRUE(animal_reader.load_input(bytes));
        animal_reader.serialise_child(animal_reader.root(), "sync",
                                      [&](vx_xml_node* node)
                                      { serialise_animal_sync(animal_reader, node, animal_in); });
        EXPECT_EQ(animal_in.swim_direction, animal_out.swim_direction);
        EXPECT_EQ(animal_in.target_position, animal_out.target_position);
        EXPECT_EQ(animal_in.behaviour_state, 3);
    }
}

TEST_F(LiveObjects, ApplyingPhysicsStatesOnAClient)
{
    registry.is_authority = false;
    c_object_record& crate = spawn(2);
    c_object_record& creature = spawn(dynamic_object_type_creature);
    // Brings the queued bodies into the world before a state is applied to one of them.
    physics.execute_events();
    c_scene_object_movable& m = movable(crate);

    // The authority's state of the crate, moved elsewhere.
    state_object moved;
    moved.transform = at({50.0, 1.0, 2.0});
    moved.linear_velocity = {1.0f, 0.0f, 0.0f};
    state_scene ignore;
    vx_archive out(e_archive_mode::binary, true);
    // Writes what serialise_movable_sync would, under the same name, so the bytes stand for an
    // event from the authority.
    serialise_object_state(ignore, out, out.root(), "physics", moved);
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(out.copy_output(bytes));

    struct row
    {
        const char* what;
        std::uint32_t id;
        std::size_t length;
        bool applied;
    };
    // The refused rows come first. Once the last row has moved the crate to x 50 it stays there,
    // and a refusal tested after that could not be told from a success.
    const row rows[] = {
        {"unknown id", 9999, bytes.size(), false},
        {"a creature", creature.id, bytes.size(), false},
        {"cut short", crate.id, bytes.size() - 1, false},
        {"the crate", crate.id, bytes.size(), true},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.what);
        registry.apply_physics_state(physics, r.id, {bytes.data(), r.length});
        // The same crate is checked in each row, so the creature's row also shows that its bytes
        // do not end up on another object.
        EXPECT_EQ(m.body->transform.translation() == vx_vec3d(50.0, 1.0, 2.0), r.applied);
    }
    EXPECT_EQ(m.body->linear_velocity, vx_vec3(1.0f, 0.0f, 0.0f));

    // A position that is not finite changes nothing (the first value of the state).
    const double infinity = std::numeric_limits<double>::infinity();
    ASSERT_GE(bytes.size(), sizeof(infinity));
    // Replaces only the first eight bytes. The length stays right and the rest is valid, so it is
    // the value that gets refused and not the size.
    std::memcpy(bytes.data(), &infinity, sizeof(infinity));
    moved.transform = at({60.0, 1.0, 2.0});
    registry.apply_physics_state(physics, crate.id, {bytes.data(), bytes.size()});
    EXPECT_EQ(m.body->transform.translation(), vx_vec3d(50.0, 1.0, 2.0));
}

TEST_F(LiveObjects, AnAnimalsShortSyncReadsStateZero)
{
    c_scene_object_animal written(nullptr, vx_mat4d(), 0, 1.0f);
    // The three numbers tell the outcomes apart: 6 would mean a full read, 9 an untouched animal,
    // and 0 is the result of a cut state. It must not be written as 0, which the archive leaves
    // out.
    written.behaviour_state = 6;
    vx_archive out(e_archive_mode::binary, true);
    serialise_animal_sync(out, out.root(), written);
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(out.copy_output(bytes));
    c_scene_object_animal read(nullptr, vx_mat4d(), 0, 1.0f);
    read.behaviour_state = 9;
    vx_archive in(e_archive_mode::binary, false);
    // Two bytes less ends the input inside the state, the last field, while both vectors are still
    // complete.
    ASSERT_TRUE(in.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size() - 2)));
    serialise_animal_sync(in, in.root(), read);
    EXPECT_EQ(read.behaviour_state, 0);
}

} // namespace

TEST(LiveCharacterIdle, TheRelatedPlayerIsTheNearestPlayerWithinFiftyMetresAcross)
{
    std::vector<std::unique_ptr<c_scene_object_character>> people;
    std::vector<const c_scene_object_character*> live;
    // Each character is held through its own pointer, so the references returned stay valid when
    // the lists grow. Type 0 is a player here and type 1 is not.
    const auto person = [&](double x, double y, double z, std::int32_t char_type) -> c_scene_object_character&
    {
        people.push_back(std::make_unique<c_scene_object_character>(nullptr, vx_vec3d{x, y, z}, char_type));
        live.push_back(people.back().get());
        return *people.back();
    };
    const c_scene_object_character& npc = person(100.0, 0.0, 100.0, 1);
    // The list holds only the asking character, which must not be returned as its own player.
    EXPECT_EQ(related_player(live, npc), nullptr);
    person(100.0, 0.0, 160.0, 0);
    // Another NPC nearer does not count.
    person(100.0, 0.0, 105.0, 1);
    // The player is 60 metres away along z, beyond the limit of 50, and the character 5 metres
    // away has the wrong type.
    EXPECT_EQ(related_player(live, npc), nullptr);
    // High above counts: the distance is horizontal.
    const c_scene_object_character& above = person(130.0, 300.0, 100.0, 0);
    EXPECT_EQ(related_player(live, npc), &above);
    // Offsets of 10 and 5 give about 11.2 metres, nearer than 30. It stands later in the list, so
    // taking the first player in range would give the wrong one.
    const c_scene_object_character& nearest = person(90.0, 0.0, 95.0, 0);
    EXPECT_EQ(related_player(live, npc), &nearest);
    EXPECT_EQ(related_player({}, npc), nullptr);
}
