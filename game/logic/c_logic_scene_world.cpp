#include "game/logic/c_logic_scene_world.h"

#include "world/scene/c_scene.h"

c_logic_scene_world::c_logic_scene_world(c_scene& scene, c_scene_peer_session* session)
    : m_scene(scene), m_session(session)
{
}

bool c_logic_scene_world::physics_step_pending()
{
    return m_scene.physics_pending != 0 || m_scene.physics_step_unread();
}

std::optional<std::uint64_t> c_logic_scene_world::wait_physics_step()
{
    return m_scene.wait_physics_step();
}

void c_logic_scene_world::execute_physics_commands()
{
    // Never while a step runs, and only once the world exists.
    if (m_scene.physics_pending == 0 && m_scene.physics.simulation().has_world())
    {
        m_scene.physics.execute_events();
    }
}

void c_logic_scene_world::read_back_physics()
{
    m_scene.read_back_physics_step();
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

void c_logic_scene_world::post_physics_step(std::uint32_t rate)
{
    m_scene.post_physics_step(rate);
}

void c_logic_scene_world::world_tick(const logic_world_tick_args& args)
{
    c_scene_tick_arguments arguments;
    arguments.session = m_session;
    arguments.viewer_position = args.view_position;
    arguments.view_distance = args.view_distance;
    arguments.paused = args.is_simulation_paused;
    arguments.reference_tick = args.last_tick;
    arguments.network_tick = args.network_tick;
    m_scene.tick(arguments);
}

void c_logic_scene_world::tile_activity_step()
{
    if (m_session != nullptr)
        m_scene.tile_activity_step(*m_session);
}

void c_logic_scene_world::prepare_physics_step(std::uint64_t network_tick)
{
    m_scene.prepare_physics_step(network_tick);
}

void c_logic_scene_world::apply_physics_results()
{
    m_scene.apply_physics_results();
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
    const c_world_clock_time time = m_scene.clock.get_time();
    event.minute = time.minute;
    event.hour = time.hour;
    event.day = time.day;
    event.month = time.month;
    event.year = time.year;
    event.time_of_day = m_scene.clock.time_of_day();
}

std::uint32_t c_logic_scene_world::vehicle_count()
{
    m_vehicles.destroy();
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_scene.vehicles.entries)
    {
        if (entry->is_ready())
            m_vehicles.push_back(entry_vehicle(*entry));
    }
    return m_vehicles.size();
}

c_logic_vehicle& c_logic_scene_world::vehicle_at(std::uint32_t index)
{
    return m_vehicles.at(index);
}

bool c_logic_scene_world::find_body_transform(std::uint32_t vehicle_id, std::uint32_t body_index,
                                              vx_mat4d& transform)
{
    return m_scene.vehicles.get_body_transform(vehicle_id, body_index, transform);
}
