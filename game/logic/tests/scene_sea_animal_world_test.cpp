// The sea animals over a real world container: a kraken's bite ray meets a vehicle body in the
// physics scene, its record reaches the body through step 35 and damages it in the body's
// collision step, and the vehicle-damage switch decides whether there is one. A megalodon's bite ray that
// meets the ground or lava first bites nothing.

#include "game/logic/scene_sea_animal_world.h"

#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace
{

class SceneSeaAnimals : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = game_settings_get();
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene.physics.init_world();
        vehicle_local_entry* entry = add_ready_vehicle(scene.vehicles, 3, boat);
        entry->vehicle->attach_to_scene(scene.physics);
        entry->vehicle->tick_count = 301;
        scene.physics.execute_events();
    }
    void TearDown() override
    {
        scene.vehicles.remove_all(scene.physics);
        scene.physics.execute_events();
        network_roles_reset_for_tests();
        game_settings_get() = saved;
    }

    // A kraken attacking the boat with its attack limb 2 m short of it, pointing at it.
    std::unique_ptr<c_scene_object_animal> attacking_kraken()
    {
        record.id = 77;
        vx_mat4d at;
        at.set_translation(boat - vx_vec3d(10.0, 0.0, 0.0));
        auto kraken = std::make_unique<c_scene_object_animal>(&record, at, animal_kind_kraken, 1.0f);
        vx_mat4d limb;
        limb.m[0] = 0.0;
        limb.m[1] = -1.0;
        limb.m[4] = 1.0;
        limb.m[5] = 0.0;
        limb.set_translation(boat - vx_vec3d(5.6, 0.0, 0.0));
        kraken->attack_limb = {limb, 4.0f};
        kraken->idle_limb = kraken->attack_limb;
        kraken->local_forward = {0.0f, 1.0f, 0.0f};
        kraken->local_up = {1.0f, 0.0f, 0.0f};
        kraken->behaviour_state = 3;
        kraken->state_timer = 3000;
        kraken->target_vehicle_id = 3;
        return kraken;
    }

    // A megalodon (size 20) 47 m short of the boat on its level, facing it, attacking it: its
    // mouth lies 3 m short, and its 3 m bite ray ends at the boat's centre.
    std::unique_ptr<c_scene_object_animal> attacking_megalodon()
    {
        record.id = 78;
        vx_mat4d at;
        at.set_translation(boat - vx_vec3d(47.0, 0.0, 0.0));
        auto megalodon = std::make_unique<c_scene_object_animal>(&record, at, animal_kind_shark, 20.0f);
        megalodon->behaviour_state = 3;
        megalodon->state_timer = 3000;
        megalodon->prey_id = 3;
        return megalodon;
    }

    c_game_settings saved;
    c_scene scene{c_scene::without_workers};
    c_object_record record;
    const vx_vec3d boat{30.0, 5.0, 0.0};
};

TEST_F(SceneSeaAnimals, ABiteRayOnAVehicleBodyMakesOneRecordOnlyWithVehicleDamage)
{
    for (const bool damage : {true, false})
    {
        game_settings_get().difficulty.vehicle_damage = damage;
        scene_sea_animal_world world(scene, nullptr);
        std::unique_ptr<c_scene_object_animal> kraken = attacking_kraken();
        std::uint32_t random = 1;
        sea_animal_update_kraken(world, random, *kraken);
        EXPECT_TRUE(kraken->bite_timer == 60 || kraken->bite_timer == 120) << "the ray met the body";
        ASSERT_EQ(scene.pending_vehicle_contacts.size(), damage ? 1u : 0u);
        if (!damage)
            continue;
        const vehicle_contact_record record = scene.pending_vehicle_contacts.at(0);
        EXPECT_EQ(record.vehicle_id, 3u);
        EXPECT_EQ(record.body_index, 0);
        EXPECT_FLOAT_EQ(record.energy, 15000.0f);
        EXPECT_FLOAT_EQ(record.damage_scale, 4.0f);
        // The limb tip, 2 m short of the boat, in the body's frame.
        c_scene_vehicle_body& body = *scene.vehicles.get_entry(3)->vehicle->bodies.at(0);
        const vx_vec3d tip = body.physics_object->get_transform().transform_point(record.position);
        EXPECT_NEAR(tip.x, boat.x - 2.0, 0.2);
        EXPECT_NEAR(tip.y, boat.y, 0.2);

        // Step 35 puts it on the body's contact list, where the body's tick takes it as damage.
        c_scene_tick_arguments arguments;
        c_scene_tick_state state{arguments, {}, 1, true, true};
        scene.run_tick_step(35, state);
        EXPECT_TRUE(scene.pending_vehicle_contacts.empty());
        ASSERT_EQ(body.physics_contacts.size(), 1u);
        EXPECT_FLOAT_EQ(body.physics_contacts.at(0).impulse, 15000.0f);
        EXPECT_FLOAT_EQ(body.physics_contacts.at(0).radius, 4.0f);
        // The body's collision step after the next physics step damages the block.
        ASSERT_FALSE(body.components.empty());
        const std::uint32_t before = body.components.at(0)->damage;
        body.handle_collisions(&scene.physics, nullptr, nullptr, nullptr, 3, 0);
        EXPECT_TRUE(body.physics_contacts.empty());
        EXPECT_GT(body.components.at(0)->damage, before);
    }
}

// The scene's world over a sea floor 100 m down (this world has no tiles, and a megalodon over
// none gives up the hunt).
class deep_sea_world final : public sea_animal_world
{
public:
    explicit deep_sea_world(scene_sea_animal_world& inner) : m_inner(inner) {}

    sea_animal_settings settings() override { return m_inner.settings(); }
    std::uint32_t object_count() override { return m_inner.object_count(); }
    std::optional<sea_animal_prey> object_at(std::uint32_t index) override
    {
        return m_inner.object_at(index);
    }
    std::optional<sea_animal_prey> find_object(std::uint32_t id) override { return m_inner.find_object(id); }
    std::uint32_t vehicle_count() override { return m_inner.vehicle_count(); }
    sea_animal_vehicle vehicle_at(std::uint32_t index) override { return m_inner.vehicle_at(index); }
    std::optional<sea_animal_vehicle> find_vehicle(std::uint32_t id) override
    {
        return m_inner.find_vehicle(id);
    }
    bool is_invulnerable(std::uint32_t id) override { return m_inner.is_invulnerable(id); }
    bool body_local_point(std::uint32_t id, std::uint32_t body, const vx_vec3d& world,
                          vx_vec3d& local) override
    {
        return m_inner.body_local_point(id, body, world, local);
    }
    void add_vehicle_contact(const vehicle_contact_record& record) override
    {
        m_inner.add_vehicle_contact(record);
    }
    std::optional<float> terrain_height(const vx_vec3d&) override { return -100.0f; }
    std::optional<vx_vec2i> island_tile_at(const vx_vec3d& position) override
    {
        return m_inner.island_tile_at(position);
    }
    std::optional<vx_vec2i> nearest_open_ocean_tile(const vx_vec3d& position, double radius) override
    {
        return m_inner.nearest_open_ocean_tile(position, radius);
    }
    std::optional<sea_animal_ray_hit> ray_cast(const vx_vec3d& from, const vx_vec3d& to) override
    {
        ++rays;
        return m_inner.ray_cast(from, to);
    }
    std::uint32_t peer_count() override { return 0; }
    std::uint16_t peer_id(std::uint32_t) override { return 0; }
    void send(std::uint32_t, vx_owned_ptr<c_server_to_client_event>) override {}

    std::uint32_t rays = 0;

private:
    scene_sea_animal_world& m_inner;
};

struct ground_case
{
    const char* name;
    // A static slab across the ray 0.75 m ahead of the mouth; lava marks its body's user data.
    bool ground;
    bool lava;
    bool bites;
};

TEST_F(SceneSeaAnimals, AMegalodonBitesTheBoatButNotTheGroundOrLavaBeforeIt)
{
    game_settings_get().difficulty.vehicle_damage = true;
    for (const ground_case& c :
         {ground_case{"open water", false, false, true}, ground_case{"ground", true, false, false},
          ground_case{"lava", true, true, false}})
    {
        SCOPED_TRACE(c.name);
        std::int32_t lava_tag = 9;
        vx_physics_scene_object_box* slab = nullptr;
        if (c.ground)
        {
            slab = scene.physics.create_box(boat - vx_vec3d(2.0, 0.0, 0.0), {0.25f, 5.0f, 5.0f}, 0.0f, 2, -1,
                                            false, false);
            if (c.lava)
                slab->user_data = &lava_tag;
            scene.physics.execute_events();
        }
        scene_sea_animal_world inner(scene, nullptr);
        deep_sea_world world(inner);
        std::unique_ptr<c_scene_object_animal> megalodon = attacking_megalodon();
        std::uint32_t random = 1;
        sea_animal_update_shark(world, random, *megalodon);
        EXPECT_EQ(world.rays, 1u);
        EXPECT_EQ(megalodon->behaviour_state, c.bites ? 4 : 3);
        EXPECT_EQ(scene.pending_vehicle_contacts.size(), c.bites ? 1u : 0u);
        if (!c.bites)
        {
            // It keeps going for the boat, 2 m above it.
            EXPECT_NEAR((megalodon->target_position - (boat + vx_vec3d(0.0, 2.0, 0.0))).length(), 0.0, 1e-9);
        }
        else
        {
            EXPECT_EQ(scene.pending_vehicle_contacts.at(0).vehicle_id, 3u);
            EXPECT_FLOAT_EQ(scene.pending_vehicle_contacts.at(0).energy, 10000.0f);
        }
        scene.pending_vehicle_contacts.clear_keeping_storage();
        if (slab != nullptr)
        {
            scene.physics.destroy_box(slab);
            scene.physics.execute_events();
        }
    }
}

TEST_F(SceneSeaAnimals, TheWorldReadsTheContainerAndTheRegistry)
{
    scene_sea_animal_world world(scene, nullptr);
    ASSERT_EQ(world.vehicle_count(), 1u);
    const sea_animal_vehicle v = world.vehicle_at(0);
    EXPECT_EQ(v.vehicle_id, 3u);
    EXPECT_TRUE(v.is_live);
    EXPECT_EQ(v.position, boat);
    EXPECT_FALSE(world.find_vehicle(4).has_value());
    vx_vec3d local;
    EXPECT_FALSE(world.body_local_point(3, 1, boat, local));
    EXPECT_TRUE(world.body_local_point(3, 0, boat, local));
    // A ray that misses everything meets nothing; one through the body names it.
    EXPECT_FALSE(world.ray_cast({0.0, 50.0, 0.0}, {0.0, 60.0, 0.0}).has_value());
    const std::optional<sea_animal_ray_hit> hit = world.ray_cast(boat - vx_vec3d(3.0, 0.0, 0.0), boat);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->vehicle_id, 3u);
    // No tiles in this world: no floor, no island, and every cell near is open ocean.
    EXPECT_FALSE(world.terrain_height(boat).has_value());
    EXPECT_FALSE(world.island_tile_at(boat).has_value());
    const std::optional<vx_vec2i> ocean = world.nearest_open_ocean_tile({1400.0, 0.0, -200.0}, 10000.0);
    ASSERT_TRUE(ocean.has_value());
    EXPECT_EQ(ocean->x, 1);
    EXPECT_EQ(ocean->y, 0);
    EXPECT_EQ(world.peer_count(), 0u);
}

} // namespace
