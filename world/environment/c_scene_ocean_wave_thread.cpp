// The wave thread's side of c_scene_ocean_wave_update_thread_object: its start, loop and stop,
// and the request and wait the ocean tick uses.

#include "engine/platform/threads.h"
#include "world/environment/ocean_wave_field.h"

c_scene_ocean_wave_update_thread_object::~c_scene_ocean_wave_update_thread_object()
{
    stop();
}

void c_scene_ocean_wave_update_thread_object::request(float t, ocean_lookup_grid& grid)
{
    {
        const std::lock_guard lock(mutex);
        time = t;
        m_target_grid = &grid;
        idle = 0;
    }
    request_signal.notify_all();
}

void c_scene_ocean_wave_update_thread_object::wait_until_idle()
{
    std::unique_lock lock(mutex);
    done_signal.wait(lock, [this] { return idle != 0; });
}

void c_scene_ocean_wave_update_thread_object::make_transforms()
{
    m_transforms = std::make_unique<transforms>();
}

void c_scene_ocean_wave_update_thread_object::free_previous_vertices()
{
    m_previous.reset();
    m_has_previous = 0;
}

void c_scene_ocean_wave_update_thread_object::on_thread_start()
{
    // Above normal where the process may raise it; otherwise the thread runs at normal priority.
    (void)platform::raise_current_thread_priority();
    const std::lock_guard lock(mutex);
    if (!m_transforms)
        make_transforms();
}

void c_scene_ocean_wave_update_thread_object::on_thread_loop()
{
    {
        std::unique_lock lock(mutex);
        request_signal.wait(lock, [this] { return idle == 0; });
        compute_field(time);
        keep_previous_vertices();
        idle = 1;
    }
    done_signal.notify_all();
}

void c_scene_ocean_wave_update_thread_object::on_thread_stop()
{
    const std::lock_guard lock(mutex);
    m_transforms.reset();
}

void c_scene_ocean_wave_update_thread_object::on_stop_requested()
{
    {
        const std::lock_guard lock(mutex);
        idle = 0;
    }
    request_signal.notify_all();
}
