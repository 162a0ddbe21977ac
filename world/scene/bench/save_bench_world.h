#pragma once
// What the save benchmarks share: a scene with its save supervisor and the parts a save start
// needs, on a temporary user data folder of its own (removed afterwards).

#include "engine/core/folders.h"
#include "engine/platform/files.h"
#include "settings/c_application_data.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/events/event_queues.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <filesystem>
#include <memory>
#include <string>

// The save benchmarks' world: 500 vehicle records, 3000 fish and 1000 mineral deposits (a world
// without add-ons, so no tracked fires).
inline void fill_save_bench_world(c_scene& scene)
{
    for (std::uint32_t i = 1; i <= 500; ++i)
    {
        auto& record = scene.vehicle_registry.records.push_back(vx_make_owned<vehicle_registry_record>());
        record->id = i;
        record->transponders.emplace_back().vehicle_global_id = i;
    }
    for (int i = 0; i < 3000; ++i)
    {
        c_fish* fish = scene.wildlife.spawn_fish(i % 4, {i * 1.0, -5.0, i * 2.0}, {0.0f, 0.0f, 1.0f}, 1.0f);
        (void)fish;
    }
    for (int i = 0; i < 1000; ++i)
    {
        vx_mat4d rock;
        rock.set_translation({i * 3.0, 0.0, 1.0});
        scene.minerals.add_rock(rock, i % 4);
    }
}

struct save_bench_world
{
    explicit save_bench_world(const char* prefix) : folder(platform::make_temp_folder(prefix))
    {
        user_data_folder_override() = vx_string((folder + "/").c_str());
    }
    ~save_bench_world()
    {
        user_data_folder_override().clear();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    save_bench_world(const save_bench_world&) = delete;
    save_bench_world& operator=(const save_bench_world&) = delete;

    // Drops the events the supervisor sent the game side.
    void drain()
    {
        vx_owned_ptr<c_event_logic_to_game> event;
        while (events.pop(event))
        {
        }
    }

    std::string folder;
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>();
    vx_fair_mutex lock;
    logic_to_game_queue events;
    c_application_data application;
    c_save_supervisor saves;
    c_save_supervisor_context context{*scene, lock, events, application, nullptr, nullptr, true};
};
