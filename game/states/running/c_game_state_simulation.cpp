#include "game/states/running/c_game_state_simulation.h"

#include "game/states/running/benchmark_report.h"

#include "engine/core/folders.h"
#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "engine/platform/root/vx_platform.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_application_data.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <ctime>
#include <utility>

namespace
{

// The previous states after which entering the simulation saves once the world settles.
bool is_editor_state(std::int32_t index)
{
    return index == static_cast<std::int32_t>(e_game_state_index::vehicle_editor) ||
           index == static_cast<std::int32_t>(e_game_state_index::character_editor) ||
           index == static_cast<std::int32_t>(e_game_state_index::mission_editor);
}

} // namespace

void simulation_input_state::reset()
{
    held.fill(0);
    further = {1, 255, 1, 1};
}

c_game_state_simulation::c_game_state_simulation(c_resource_manager_deferred* resource_manager,
                                                 vx_render_context* render_context,
                                                 c_simulation_state_parts parts)
    : c_game_state(resource_manager, render_context), m_logic(*parts.logic_world, parts.role),
      m_presentation(parts.presentation ? std::move(parts.presentation)
                                        : std::make_unique<c_state_presentation_headless>()),
      m_saves(*parts.saves), m_requests(parts.requests), m_save_chat(parts.save_chat), m_log(parts.log)
{
    if (m_log != nullptr)
    {
        m_lines = std::make_unique<rate_limited_log>(*m_log);
    }
}

// A save still running finishes before the logic and the world go.
c_game_state_simulation::~c_game_state_simulation()
{
    if (m_saves.has_task())
    {
        (void)m_saves.wait_for_save();
    }
}

void c_game_state_simulation::build(vx_platform* platform, vx_render_context* render_context,
                                    c_application_data* data, c_scene* world,
                                    logic_to_game_queue& logic_events)
{
    // The generator gameplay draws from is the tick thread's: this one wherever the ticks stay on
    // the main thread.
    random_seed(static_cast<std::uint32_t>(std::time(nullptr)));

    app_data = data;
    m_world = world;
    m_platform = platform;
    component_debug_flags.set_count(component_type_count);
    for (std::uint8_t& flag : component_debug_flags)
    {
        flag = 0;
    }
    show_network_ui = false;
    right_mouse_held = false;
    labels_detailed_held = false;
    debug_view_flags = 0;

    m_presentation->build(platform, render_context, data, world);

    // The session: the world from its save, or a new one. A refusal is kept for the caller,
    // which stops the start without touching the save.
    if (world != nullptr && platform != nullptr && data != nullptr)
    {
        c_save_supervisor_context context{
            *world, platform->file_lock(),      logic_events, *data, m_save_chat,
            m_log,  m_logic.role().is_authority};
        // The scripts the start runs act through the logic's operations.
        if (m_logic.script_operators() != nullptr)
        {
            m_logic.script_operators()->bind_world(world, resource_manager());
            world->script_operators = &m_logic.script_operators()->operations();
        }
        c_session_start_settings settings;
        settings.authority = m_logic.role().is_authority;
        settings.dedicated = m_logic.role().is_dedicated_server;
        settings.benchmark = data->benchmark_mode;
        m_session_start = start_session(context, m_saves, settings);
        m_logic.session_state().is_session_started = *m_session_start != e_session_start_result::refused;
        // Seeded once per session: a seed and the same inputs repeat the animals' decisions.
        m_logic.session_state().animal_random = world->seed_a + sea_animal_seed_offset;
        m_logic.handheld().equipment_random() = world->seed_a + handheld_random_seed_offset;
        // How far the tiles, trees and fog reach: the graphics settings' view distance.
        m_logic.presentation().view().view_distance_setting = data->graphics.view_distance;
    }
}

void c_game_state_simulation::release(vx_platform* platform, c_application_data* data)
{
    // A running save and its copy into "saves/" finish first: the folder being copied is never
    // removed under it. Nothing new is saved here. The tile loads queued on the save's worker go
    // first: the save would wait behind every one of them.
    if (m_world != nullptr && m_world->streaming_worker)
    {
        m_world->tiles.withdraw_queued_loads(*m_world->streaming_worker);
    }
    if (m_saves.has_task())
    {
        (void)m_saves.wait_for_save();
    }
    // Vehicle state files still being written would bring the folder back.
    if (m_world != nullptr)
    {
        m_world->streaming.state_files.wait_all();
    }
    if (platform != nullptr && m_logic.role().is_authority)
    {
        delete_user_directory(platform->file_lock(), vx_string(working_folder));
    }
    for (vx_owned_ptr<world_popup>& popup : world_labels)
    {
        m_presentation->release_popup_element(*popup);
    }
    world_labels.delete_all();
    m_presentation->release(platform, data);
}

void c_game_state_simulation::on_enter(vx_platform* platform, c_application_data* data,
                                       game_state_switch& state_switch)
{
    {
        auto guard = input_lock.lock();
        input_state.reset();
        // The input side's writer of the byte: input goes to the world while the state is current.
        input_state.input_enabled = 1;
    }
    in_world = true;
    right_mouse_held = false;
    labels_detailed_held = false;

    m_logic.session_state().is_mission_test = data != nullptr && data->mission_test;

    if (m_world != nullptr)
    {
        m_world->definitions.refresh_unlocks(m_world->game_data.unlocked_components,
                                             m_world->game_data.unlocked_research);
    }

    // Back from an editor: save once the world settles (not in a mission test), and ask the
    // server for the time of day.
    if (is_editor_state(state_switch.current))
    {
        if (!m_logic.session_state().is_mission_test)
        {
            m_saves.is_autosave_pending = true;
        }
        if (m_requests != nullptr)
        {
            m_requests->push(vx_make_owned<c_client_to_server_request_update_time_of_day>());
        }
    }

    if (m_world != nullptr)
    {
        c_audio_environment_manager& environment = m_world->environment_audio;
        for (c_audio_environment_sound* sound : {&environment.wind, &environment.rain, &environment.ocean})
        {
            sound->state_flag = 0;
        }
    }
    if (data != nullptr && data->benchmark_mode)
        write_benchmark_report(*this, platform, *data);
}

void c_game_state_simulation::on_leave(vx_platform*, c_application_data*, game_state_switch&)
{
    in_world = false;
    {
        auto guard = input_lock.lock();
        input_state.input_enabled = 0;
    }
    m_presentation->on_leave();
}
