#include "game/logic/c_logic_scene_world.h"

#include "world/scene/c_scene.h"

#include <chrono>

c_logic_scene_world::c_logic_scene_world(c_scene& scene, bool is_authority)
    : m_scene(scene), m_is_authority(is_authority)
{
}

bool c_logic_scene_world::all_vehicles_ready()
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_scene.vehicles.entries)
    {
        if (entry->state != vehicle_entry_ready)
        {
            return false;
        }
    }
    return true;
}

bool c_logic_scene_world::physics_step_pending()
{
    return m_scene.physics_pending != 0;
}

std::uint64_t c_logic_scene_world::wait_physics_step()
{
    const auto start = std::chrono::steady_clock::now();
    m_scene.physics.wait_for_step();
    m_scene.physics_pending = 0;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

void c_logic_scene_world::execute_physics_commands()
{
    m_scene.physics.execute_events();
}

void c_logic_scene_world::read_back_physics()
{
    m_scene.physics.read_back();
}

logic_currency c_logic_scene_world::currency()
{
    return {m_scene.game_data.currency, m_scene.game_data.research_points};
}

c_live_character& c_logic_scene_world::character_at(std::uint32_t)
{
    // character_count() is 0; a caller that asks anyway gets a detached character.
    return m_no_character;
}

float c_logic_scene_world::third_person_hit_distance(const vx_vec3d& origin, const vx_vec3& direction,
                                                     float length, bool)
{
    vx_vec3d point;
    vx_physics_scene_object* object = nullptr;
    const vx_vec3d end =
        origin + vx_vec3d(direction.x, direction.y, direction.z) * static_cast<double>(length);
    if (m_scene.physics.ray_cast_closest({origin, end}, point, object, physics_all_groups,
                                         physics_all_groups))
    {
        return static_cast<float>(point.distance(origin));
    }
    return length;
}

vx_vec3d c_logic_scene_world::seat_body_position(const c_live_character&)
{
    return {};
}

float c_logic_scene_world::choose_physics_rate(std::uint32_t setting,
                                               const vx_ring_array<std::uint64_t>& wait_times)
{
    if (setting != 0)
    {
        return static_cast<float>(setting);
    }
    if (--m_countdown > 0)
    {
        return m_rate;
    }
    m_countdown = 900;
    double mean_ms = 0.0;
    if (!wait_times.empty())
    {
        double sum = 0.0;
        for (std::uint64_t ns : wait_times)
        {
            sum += static_cast<double>(ns);
        }
        mean_ms = sum / wait_times.size() / 1.0e6;
    }
    if (m_rate == 180.0f && mean_ms > 1.0)
    {
        m_rate = 120.0f;
    }
    else if (m_rate == 120.0f && mean_ms > 1.0)
    {
        m_rate = 60.0f;
    }
    else if (m_rate == 120.0f && mean_ms < 0.5)
    {
        m_rate = 180.0f;
    }
    else if (m_rate == 60.0f && mean_ms < 0.5)
    {
        m_rate = 120.0f;
    }
    return m_rate;
}

void c_logic_scene_world::post_physics_step(float rate)
{
    if (!m_scene.physics_worker.has_value())
    {
        return;
    }
    m_scene.physics_pending = 1;
    m_scene.update_task.rate = rate;
    m_scene.physics.post_step(*m_scene.physics_worker, static_cast<std::uint32_t>(rate), m_is_authority);
}

bool c_logic_scene_world::local_player_transform(vx_mat4d& transform)
{
    if (m_scene.local_player == nullptr)
    {
        return false;
    }
    transform = m_scene.local_player->transform;
    return true;
}

void c_logic_scene_world::fill_time_and_date(c_event_logic_to_game_set_time_and_date& event)
{
    const c_world_clock& clock = m_scene.clock;
    event.minute = static_cast<std::int32_t>(clock.minute());
    event.hour = static_cast<std::int32_t>(clock.hour());
    event.day = clock.day;
    event.month = clock.month;
    event.year = clock.year;
    event.time_of_day = clock.day_length == 0
                            ? 0.0f
                            : static_cast<float>(clock.time_of_day) / static_cast<float>(clock.day_length);
}

c_logic_vehicle& c_logic_scene_world::vehicle_at(std::uint32_t)
{
    // vehicle_count() is 0; a caller that asks anyway gets a vehicle that is never ready.
    return m_no_vehicle;
}
