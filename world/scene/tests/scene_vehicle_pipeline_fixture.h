#pragma once
// The base of the vehicle pipeline suites: a scene with the real vehicle container, its
// "vehicle_tick" workers and the physics scene, our own definitions, vehicles loaded from their
// file text, and the world tick's vehicle steps.

#include "definitions/definition_folder.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

class scene_pipeline_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

// The first component of that class on the vehicle's first body.
template <typename T>
T* pipeline_find_component(c_scene_vehicle& vehicle)
{
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        if (auto* found = dynamic_cast<T*>(owned.get()))
            return found;
    }
    return nullptr;
}

class scene_vehicle_pipeline_fixture : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        load_log.lines.clear();
        library = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(file_lock, vx_string(rom.c_str()));
        library->load_all(file_lock, nullptr, {}, bank, &load_log, vx_string(rom.c_str()));
    }
    static void TearDownTestSuite() { library.reset(); }

    // Batteries never run flat and nothing is damaged; the authority and a client in one process.
    void SetUp() override
    {
        saved_settings = game_settings_get();
        game_settings_get().infinite_batteries = true;
        game_settings_get().difficulty.vehicle_damage = false;
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene.physics.init_world();
        scene.physics.execute_events();
    }
    void TearDown() override
    {
        scene.vehicles.remove_all(scene.physics);
        scene.physics.execute_events();
        network_roles_reset_for_tests();
        game_settings_get() = saved_settings;
    }

    // Loads the vehicle on the container's worker and attaches it to the physics scene; a first
    // spawn also fills its tanks, sets its parts' spawn states and makes the ropes of its rope links.
    c_scene_vehicle& add(std::uint32_t id, const std::string& text, const vx_vec3d& at, bool fixed = false,
                         std::uint8_t first_spawn = 0, const vx_mat3& turn = {})
    {
        vehicle_add_arguments add_arguments;
        add_arguments.vehicle_id = id;
        add_arguments.is_static = fixed ? 1 : 0;
        add_arguments.is_first_spawn = first_spawn;
        add_arguments.transform.set_rotation(turn);
        add_arguments.transform.set_translation(at);
        EXPECT_NE(scene.vehicles.add_vehicle(add_arguments), nullptr);
        vx_array<std::uint8_t> plain;
        plain.set_count(static_cast<std::uint32_t>(text.size()));
        std::memcpy(plain.data(), text.data(), text.size());
        vx_array<std::uint8_t> block;
        EXPECT_TRUE(byte_array_compress(plain, block));
        EXPECT_TRUE(scene.vehicles.post_load_task(id, block, {}, &scene.physics, nullptr, library.get(),
                                                  first_spawn, 0));
        // The wait updates nothing: an update steps the vehicles already in, and how many updates
        // a load takes depends on the machine.
        for (int i = 0; i < 2000 && !c_vehicle_local_container::is_load_done(*scene.vehicles.get_entry(id));
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        bool requested = false;
        for (int i = 0; i < 2000 && !requested; ++i)
        {
            scene.vehicles.request_vehicle_states(false,
                                                  [&](std::uint32_t asked) { requested |= asked == id; });
            scene.vehicles.update({&scene.physics, false, {}});
            if (!requested)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(requested) << load_log.lines << " state "
                               << static_cast<int>(scene.vehicles.get_entry(id)->state);
        EXPECT_TRUE(scene.vehicles.apply_initial_vehicle_state(id, {}, scene.physics));
        scene.physics.execute_events();
        vehicle_local_entry* entry = scene.vehicles.get_entry(id);
        EXPECT_NE(entry, nullptr);
        return *entry->vehicle;
    }

    // One world tick's vehicle steps: the body tasks, the layer list, the vehicle update, the
    // physics step and its read-back; on a dedicated server unless told otherwise.
    void tick(bool dedicated = true)
    {
        arguments.network_tick = ++network_tick;
        c_scene_tick_state state{arguments, {}, 1, true, dedicated};
        scene.run_tick_step(1, state);
        scene.run_tick_step(24, state);
        scene.run_tick_step(33, state);
        scene.physics.tick_synchronous(nullptr, 60, true);
        scene.apply_physics_results();
        ++scene.clock.total_ticks;
    }

    // The world layers' own step: it ages their lists and prunes records only they still hold.
    void tick_world_layers()
    {
        c_scene_tick_state state{arguments, {}, 1, true, true};
        scene.run_tick_step(20, state);
    }

    static inline vx_fair_mutex file_lock;
    static inline c_sound_bank bank;
    static inline scene_pipeline_log load_log;
    static inline std::unique_ptr<c_component_definition_library> library;

    c_game_settings saved_settings;
    c_scene scene;
    c_scene_tick_arguments arguments;
    std::uint64_t network_tick = 0;
};

// Fuel and batteries are spent; engines do not overheat.
class scene_spent_supplies_fixture : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        game_settings_get().infinite_batteries = false;
        game_settings_get().infinite_fuel = false;
        game_settings_get().engine_overheating = false;
    }
};
