/*
 * Stands between one vehicle's simulation and the sinks the world shares among vehicles. begin()
 * takes the sinks and empties the record. During the pass, calls such as noise, oil and log text
 * are queued as entries, calls whose result is needed at once go to the world under one lock, and
 * plain reads pass straight through. hand_on() then replays the entries in the order made.
 * m_order_dependent is set along the way when the outcome may depend on which vehicle came first.
 */
#include "vehicle/scene/vehicle_simulate_record.h"

#include <mutex>

namespace
{

// One lock for every vehicle's calls that reach the world's shared records directly.
std::mutex& world_call_lock()
{
    // Shared by all records, since a lock in each would not keep two vehicles apart. It is not
    // recursive: a call made under it must not come back into a locking method on the same thread.
    static std::mutex lock;
    return lock;
}

} // namespace

// Makes a call to the world under the lock and marks the pass as order dependent, whatever the
// call returns. decltype(auto) hands on the call's exact return type, void included, so one helper
// serves both kinds. Since that type is deduced from the body, the definition has to stand above
// its first use.
template <typename Call>
decltype(auto) vehicle_simulate_record::locked(Call&& call)
{
    m_order_dependent = true;
    const std::lock_guard<std::mutex> guard(world_call_lock());
    // The result is fully made before the guard lets go, so a returned handle is complete when the
    // next vehicle gets in.
    return call();
}

void vehicle_simulate_record::begin(const world_sinks& world)
{
    // hand_on() still calls through these sinks, so they must live until it has run.
    m_world = world;
    m_entries.clear();
    m_texts.clear();
    // The three marks are reset here and not in hand_on(), so they can still be read after the
    // entries have gone out.
    m_order_dependent = false;
    m_read_oil = false;
    m_wrote_oil = false;
}

void vehicle_simulate_record::hand_on()
{
    // No lock is taken here, unlike in locked(), so records must hand on one after the other.
    // Entries of different kinds keep their order among each other, too.
    for (const entry& e : m_entries)
    {
        // `number` changes meaning with the kind: particle kind, laser channel, vehicle id for
        // oil, or index into m_texts for a log text. `flag` matters for laser points alone. The
        // sinks are called without a null check, so begin() must have been given one for each kind
        // queued.
        switch (e.what)
        {
        case kind::particle:
            m_world.particles->emit_once(e.number, e.position, e.velocity, e.a, e.b);
            break;
        case kind::noise:
            m_world.noise->add_noise(e.position, e.a);
            break;
        case kind::noise_source:
            m_world.layers->add_noise_source(e.position, e.a);
            break;
        case kind::noise_point:
            m_world.layers->add_noise_point(e.position, e.a);
            break;
        case kind::laser_point:
            m_world.layers->add_laser_point(e.position, e.number, e.flag);
            break;
        case kind::contamination:
            m_world.layers->add_contamination(e.position, e.a);
            break;
        case kind::oil:
            m_world.oil->add_at(e.position, e.a, e.number);
            break;
        case kind::component_event:
            m_world.events->add(e.component, e.body);
            break;
        case kind::log_text:
            m_world.log->write(m_texts[static_cast<std::size_t>(e.number)].c_str());
            break;
        }
    }
    // Both lists go together, because log entries hold indexes into m_texts. A second hand_on()
    // then sends nothing.
    m_entries.clear();
    m_texts.clear();
}

// ---- particles

void vehicle_simulate_record::emit_once(std::int32_t kind_of, const vx_vec3d& position,
                                        const vx_vec3& velocity, float spread, float size)
{
    // The braces fill an entry in the order what, flag, number, position, velocity, a, b,
    // component, body; a new field in between would shift the values in each of these calls.
    m_entries.push_back({kind::particle, false, kind_of, position, velocity, spread, size});
}

bool vehicle_simulate_record::reduced_effects() const
{
    return m_world.particles->reduced_effects();
}

std::shared_ptr<vehicle_particle_emitter> vehicle_simulate_record::create_emitter(std::int32_t kind_of)
{
    // The part gets the emitter back to use during the pass, so this call cannot wait for
    // hand_on().
    return locked([&] { return m_world.particles->create_emitter(kind_of); });
}

void vehicle_simulate_record::add_timed_light(vx_shared_ptr<timed_light>& handle, const vx_vec3d& position,
                                              const vx_vec3& colour, float range, std::uint32_t ticks)
{
    // The handle comes by reference, so the call is made at once: a reference kept in an entry
    // could outlive the part's handle.
    locked([&] { m_world.particles->add_timed_light(handle, position, colour, range, ticks); });
}

void vehicle_simulate_record::add_particle_batch(vx_shared_ptr<particle_batch>& handle)
{
    locked([&] { m_world.particles->add_particle_batch(handle); });
}

void vehicle_simulate_record::add_exhaust_flame(vx_shared_ptr<exhaust_flame_record>& handle)
{
    locked([&] { m_world.particles->add_exhaust_flame(handle); });
}

// ---- noise

void vehicle_simulate_record::add_noise(const vx_vec3d& position, float loudness)
{
    m_entries.push_back({kind::noise, false, 0, position, {}, loudness});
}

// ---- component events

void vehicle_simulate_record::add(c_scene_vehicle_component_base* component, c_scene_vehicle_body* body)
{
    // Both pointers are kept as they are until hand_on(), so the component and the body must not
    // be destroyed before it.
    m_entries.push_back({kind::component_event, false, 0, {}, {}, 0.0f, 0.0f, component, body});
}

// ---- world layers: reads of what the pass does not change

bool vehicle_simulate_record::accepts_noise_sources() const
{
    return m_world.layers->accepts_noise_sources();
}

float vehicle_simulate_record::temperature_at(const vx_vec3d& position) const
{
    return m_world.layers->temperature_at(position);
}

float vehicle_simulate_record::source_strength_at(const vx_vec3d& position) const
{
    return m_world.layers->source_strength_at(position);
}

float vehicle_simulate_record::air_temperature_at(const vx_vec3d& position) const
{
    return m_world.layers->air_temperature_at(position);
}

float vehicle_simulate_record::water_temperature_at(const vx_vec3d& position) const
{
    return m_world.layers->water_temperature_at(position);
}

float vehicle_simulate_record::ash_strength_at(const vx_vec3d& position) const
{
    return m_world.layers->ash_strength_at(position);
}

vehicle_rain_and_fog vehicle_simulate_record::rain_and_fog_at(const vx_vec3d& position) const
{
    return m_world.layers->rain_and_fog_at(position);
}

const vx_ring_array<vehicle_sonar_noise>& vehicle_simulate_record::sensor_sonar_noise() const
{
    // Hands through a reference to the list, with no copy and no lock, so the list must not change
    // while a part walks it.
    return m_world.layers->sensor_sonar_noise();
}

const vx_ring_array<vehicle_laser_point>& vehicle_simulate_record::sensor_laser_points() const
{
    return m_world.layers->sensor_laser_points();
}

const vx_ring_array<vehicle_radar_point>& vehicle_simulate_record::sensor_radar_points() const
{
    return m_world.layers->sensor_radar_points();
}

const vx_ring_array<vehicle_radar_point>& vehicle_simulate_record::sensor_reflectors() const
{
    return m_world.layers->sensor_reflectors();
}

// ---- world layers: writes kept for later

void vehicle_simulate_record::add_noise_source(const vx_vec3d& position, float reach)
{
    m_entries.push_back({kind::noise_source, false, 0, position, {}, reach});
}

void vehicle_simulate_record::add_noise_point(const vx_vec3d& position, float reach)
{
    m_entries.push_back({kind::noise_point, false, 0, position, {}, reach});
}

void vehicle_simulate_record::add_laser_point(const vx_vec3d& position, std::int32_t channel, bool infrared)
{
    m_entries.push_back({kind::laser_point, infrared, channel, position, {}, 0.0f});
}

void vehicle_simulate_record::add_contamination(const vx_vec3d& position, float amount)
{
    m_entries.push_back({kind::contamination, false, 0, position, {}, amount});
}

// ---- world layers: what the part needs at once

std::shared_ptr<vehicle_radiation_source> vehicle_simulate_record::add_radiation_source()
{
    return locked([&] { return m_world.layers->add_radiation_source(); });
}

std::shared_ptr<vehicle_heat_source> vehicle_simulate_record::add_heat_source()
{
    return locked([&] { return m_world.layers->add_heat_source(); });
}

// Differs from locked() in that a null answer leaves the order mark alone; only a source actually
// obtained makes the pass order dependent.
template <typename Call>
decltype(auto) vehicle_simulate_record::obtained(Call&& call)
{
    // The inner lambda ends the guard's life with the call, so the lock is already free when the
    // record's own mark is updated.
    auto found = [&]
    {
        const std::lock_guard<std::mutex> guard(world_call_lock());
        return call();
    }();
    m_order_dependent = m_order_dependent || found != nullptr;
    // Must stay without parentheses: under decltype(auto), `return (found)` would give back a
    // reference to this local.
    return found;
}

std::shared_ptr<vehicle_headset_source> vehicle_simulate_record::obtain_headset_source()
{
    return obtained([&] { return m_world.layers->obtain_headset_source(); });
}

std::shared_ptr<vehicle_headset_listener> vehicle_simulate_record::obtain_headset_listener()
{
    return obtained([&] { return m_world.layers->obtain_headset_listener(); });
}

void vehicle_simulate_record::add_tool_record(const vx_shared_ptr<c_vehicle_tool_record>& record)
{
    locked([&] { m_world.layers->add_tool_record(record); });
}

vx_shared_ptr<drill_registration> vehicle_simulate_record::add_drill_registration()
{
    return locked([&] { return m_world.layers->add_drill_registration(); });
}

vehicle_drill_rod_strings* vehicle_simulate_record::drill_rod_strings()
{
    // The lock covers fetching the pointer only, not what the caller later does with the strings
    // behind it.
    return locked([&] { return m_world.layers->drill_rod_strings(); });
}

vx_shared_ptr<hopper_zone> vehicle_simulate_record::add_hopper_zone()
{
    return locked([&] { return m_world.layers->add_hopper_zone(); });
}

vx_shared_ptr<logic_player_sensor_record> vehicle_simulate_record::add_player_sensor()
{
    return locked([&] { return m_world.layers->add_player_sensor(); });
}

vx_shared_ptr<logic_audio_heard_record> vehicle_simulate_record::add_logic_radio_transmitter()
{
    return locked([&] { return m_world.layers->add_logic_radio_transmitter(); });
}

vx_shared_ptr<logic_audio_sent_record> vehicle_simulate_record::add_logic_radio_receiver()
{
    return locked([&] { return m_world.layers->add_logic_radio_receiver(); });
}

std::shared_ptr<logic_transponder_handle>
vehicle_simulate_record::find_or_add_transponder(std::uint32_t vehicle_id, std::uint32_t body_id,
                                                 const vx_vec3i& voxel)
{
    // Search and insertion happen under one hold of the lock, so two vehicles asking for the same
    // transponder cannot both come to add it.
    return locked([&] { return m_world.layers->find_or_add_transponder(vehicle_id, body_id, voxel); });
}

float vehicle_simulate_record::transponder_strength_at(const vx_vec3d& position) const
{
    return m_world.layers->transponder_strength_at(position);
}

float vehicle_simulate_record::radiation_at(const vx_vec3d& position, const void* asker)
{
    // Only a question by its name, yet it is locked and marked like the calls that add something,
    // unlike the temperature reads above.
    return locked([&] { return m_world.layers->radiation_at(position, asker); });
}

std::int64_t vehicle_simulate_record::find_nearest_junction(const vx_vec3d& position, float radius)
{
    return locked([&] { return m_world.layers->find_nearest_junction(position, radius); });
}

void vehicle_simulate_record::set_junction_state(std::int64_t index, bool state)
{
    // Goes to the world at once instead of into the entries, so a vehicle simulated later in the
    // same pass may already meet the new state; hence the order mark.
    locked([&] { m_world.layers->set_junction_state(index, state); });
}

// ---- oil: reads see the map as the pass found it; what a vehicle adds is handed on after

float vehicle_simulate_record::get_at(const vx_vec3d& position)
{
    // A second read after this vehicle's own add would miss it.
    if (m_wrote_oil)
        m_order_dependent = true;
    // A read followed by an add leaves m_order_dependent as it was, because the read had nothing
    // of its own to miss; an add followed by a read sets it.
    m_read_oil = true;
    return m_world.oil->get_at(position);
}

void vehicle_simulate_record::add_at(const vx_vec3d& position, float amount, std::int32_t vehicle_id)
{
    m_wrote_oil = true;
    m_entries.push_back({kind::oil, false, vehicle_id, position, {}, amount});
}

// ---- log

void vehicle_simulate_record::write(const char* text)
{
    entry kept;
    kept.what = kind::log_text;
    // The index the text is about to get: with two texts kept it is 2, and the append below puts
    // the text at m_texts[2]. Taken after the append, it would point one too far.
    kept.number = static_cast<std::int32_t>(m_texts.size());
    m_entries.push_back(kept);
    m_texts.emplace_back(text);
}

const char* vehicle_simulate_record::name() const
{
    return m_world.log->name();
}
