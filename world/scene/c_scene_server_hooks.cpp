/*
 * Owns the scene for the server and guards its lifetime: the scene object exists from
 * construction, but is usable only between build and release. Both can be called repeatedly, as a
 * built flag turns the extra calls into no-ops. The remaining methods copy small summaries out of
 * the scene.
 */
#include "world/scene/c_scene_server_hooks.h"

#include "engine/platform/root/vx_platform.h"
#include "server/app/c_application_data.h"

c_scene_server_hooks::c_scene_server_hooks() : m_scene(vx_make_owned<c_scene>()) {}

// The application state releases the world before it goes; a world never built needs nothing.
c_scene_server_hooks::~c_scene_server_hooks() = default;

void c_scene_server_hooks::build(vx_platform* platform, c_resource_manager_deferred& deferred_events,
                                 c_application_data& application)
{
    if (m_built || platform == nullptr)
    {
        return;
    }
    // Kept because release must hand the same resource manager back to the scene.
    m_resources = &deferred_events;
    m_scene->build(*platform, deferred_events, m_settings);
    m_scene->game_data.reset_for_new_game(application);
    m_built = true;
}

void c_scene_server_hooks::release()
{
    if (!m_built)
    {
        return;
    }
    // Cleared before the scene is released, so a repeated call returns early.
    m_built = false;
    m_scene->release(*m_resources, m_settings);
}

c_scene_counts c_scene_server_hooks::counts() const
{
    c_scene_counts counts;
    counts.active_objects = m_scene->objects.records().size();
    return counts;
}

c_scene_clock c_scene_server_hooks::clock() const
{
    const c_world_clock& clock = m_scene->clock;
    return {static_cast<std::int32_t>(clock.minute()), static_cast<std::int32_t>(clock.hour()), clock.day,
            clock.month, clock.year};
}

void c_scene_server_hooks::wait_physics_step()
{
    // A wait without a sample keeps the previous one.
    if (std::optional<std::uint64_t> sample = m_scene->wait_physics_step())
    {
        m_wait_sample = sample;
    }
}
