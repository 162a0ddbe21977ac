/*
 * Answers what vehicle components ask of the world and takes in what they report, mostly by
 * forwarding to the shared world layers. The tick's flags, clock and fire list are stored first,
 * and the context handed to components is then built from them. Some records of the layers are
 * returned as they are, others wrapped in small handles through which a part updates its record
 * later.
 */
#include "world/scene/scene_vehicle_component_services.h"
#include "world/tiles/c_path_graph.h"

#include "settings/c_game_settings.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_climate.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

// The result is a snapshot: a later change of the settings reaches components once a fresh copy is
// passed to begin_tick.
vehicle_game_settings vehicle_settings_of(const c_game_settings& settings)
{
    vehicle_game_settings flags;
    flags.infinite_fuel = settings.infinite_fuel;
    flags.infinite_batteries = settings.infinite_batteries;
    flags.infinite_ammo = settings.infinite_ammo;
    flags.ceasefire = settings.ceasefire;
    flags.engine_overheating = settings.engine_overheating;
    flags.vehicle_damage = settings.difficulty.vehicle_damage;
    return flags;
}

scene_vehicle_component_services::scene_vehicle_component_services(c_world_layers& layers,
                                                                   const c_scene_weather& weather)
    : m_layers(layers), m_weather(weather), m_drill_rod_strings(layers)
{
}

void scene_vehicle_component_services::begin_tick(const vehicle_game_settings& flags,
                                                  std::uint32_t clock_tick,
                                                  vx_ring_array<vehicle_component_fire>* component_fires)
{
    settings = flags;
    game_tick = clock_tick;
    // The list is borrowed, so it must stay alive until another begin_tick replaces it; add()
    // pushes into it in between.
    m_component_fires = component_fires;
    m_drill_rod_strings.mark_stale();
}

void scene_vehicle_component_services::set_clock(std::int32_t tick_of_day, std::int32_t ticks_per_day)
{
    day_tick = tick_of_day;
    day_length = ticks_per_day;
}

// Flags and clock values are copied, so call this after begin_tick and set_clock or the context
// holds the earlier ones. Four of its pointers lead back to this object, which must outlive the
// context.
c_vehicle_tick_context scene_vehicle_component_services::component_context()
{
    c_vehicle_tick_context context;
    context.world_layers = this;
    context.noise_sources = this;
    context.particles = this;
    context.component_events = this;
    context.game_tick = game_tick;
    context.day_tick = day_tick;
    context.day_length = day_length;
    context.settings = settings;
    context.script_services = script_services;
    return context;
}

bool scene_vehicle_component_services::accepts_noise_sources() const
{
    // The counter runs 0 to 64, so sources are taken at one of its 65 values.
    return m_layers.noise_counter == 0;
}

void scene_vehicle_component_services::add_noise_source(const vx_vec3d& position, float reach)
{
    m_layers.add_sound_point(position, reach);
}

void scene_vehicle_component_services::add_noise_point(const vx_vec3d& position, float reach)
{
    m_layers.add_noise(position, reach);
}

float scene_vehicle_component_services::heat_source_term(const vx_vec3d& position) const
{
    return m_layers.strongest_heat_term(position);
}

void scene_vehicle_component_services::prepare_concurrent_reads()
{
    if (trees != nullptr)
        trees->prepare_fire_queries();
}

float scene_vehicle_component_services::temperature_at(const vx_vec3d& position) const
{
    // Without a climate just two terms are summed: 12 from the weather and 30 from the strongest
    // heat source give 42.
    if (climate == nullptr)
        return m_weather.get_temperature(position, false) + heat_source_term(position);
    return m_layers.temperature_at(position, *climate, particles, trees, false);
}

float scene_vehicle_component_services::source_strength_at(const vx_vec3d& position) const
{
    return m_layers.source_strength_at(position);
}

float scene_vehicle_component_services::air_temperature_at(const vx_vec3d& position) const
{
    return temperature_at(position);
}

float scene_vehicle_component_services::water_temperature_at(const vx_vec3d& position) const
{
    return m_weather.get_water_temperature(position);
}

// An erupting volcano's point source answers here, as the engines' do.
float scene_vehicle_component_services::ash_strength_at(const vx_vec3d& position) const
{
    return m_layers.source_strength_at(position);
}

namespace
{

// A part's handle on a radiation record of the world layers.
class scene_radiation_handle final : public vehicle_radiation_source
{
public:
    // The record must not be null, since set() writes through it without a test. The handle owns a
    // share of it, so the record lives at least as long as the handle.
    explicit scene_radiation_handle(vx_shared_ptr<world_radiation_source> record_)
        : record(std::move(record_))
    {
    }
    void set(const vx_vec3d& position, float strength) override
    {
        // A non-finite strength drops the whole update, position included, so the record keeps its
        // earlier pair.
        if (std::isfinite(strength))
        {
            record->position = position;
            record->strength = strength;
        }
    }

    vx_shared_ptr<world_radiation_source> record;
};

// A logic block's handle on a transponder record of the world layers.
class scene_transponder_handle final : public logic_transponder_handle
{
public:
    explicit scene_transponder_handle(vx_shared_ptr<transponder_record> record_) : record(std::move(record_))
    {
    }
    void set(const vx_vec3d& position, bool active) override
    {
        // A non-finite position leaves the old one in place, yet the flag below is still taken, so
        // a block can be switched off whatever its position.
        if (vx_vec3_is_finite(position))
            record->position = position;
        record->is_transmitting = active;
    }

    vx_shared_ptr<transponder_record> record;
};

// A part's handle on a heat record of the world layers.
class scene_heat_handle final : public vehicle_heat_source
{
public:
    explicit scene_heat_handle(vx_shared_ptr<world_heat_source> record_) : record(std::move(record_)) {}
    void set(std::int32_t kind, const vx_vec3d& position, float radius, float intensity) override
    {
        // All or nothing: a single non-finite number leaves the four fields as they were, so a new
        // kind is not paired with an old radius.
        if (!std::isfinite(radius) || !std::isfinite(intensity) || !std::isfinite(position.x) ||
            !std::isfinite(position.y) || !std::isfinite(position.z))
            return;
        record->kind = static_cast<e_world_heat_source_kind>(kind);
        record->position = position;
        record->radius = radius;
        record->intensity = intensity;
    }
    // Set apart from the other fields, so a refused set() does not hold the temperature back.
    void set_temperature(float temperature) override
    {
        if (std::isfinite(temperature))
            record->temperature = temperature;
    }

    vx_shared_ptr<world_heat_source> record;
};

} // namespace

std::shared_ptr<vehicle_heat_source> scene_vehicle_component_services::add_heat_source()
{
    return std::make_shared<scene_heat_handle>(m_layers.add_heat_source());
}

vehicle_rain_and_fog scene_vehicle_component_services::rain_and_fog_at(const vx_vec3d& position) const
{
    weather_sample sample;
    m_weather.sample(sample, position, true);
    // The finite test comes first because clamp would let a NaN through. 1.7 becomes 1, -0.2
    // becomes 0, and NaN or infinity becomes 0.
    const auto unit = [](float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; };
    return {unit(sample.rain), unit(sample.fog)};
}

std::shared_ptr<vehicle_radiation_source> scene_vehicle_component_services::add_radiation_source()
{
    return std::make_shared<scene_radiation_handle>(m_layers.add_radiation_source());
}

void scene_vehicle_component_services::add_contamination(const vx_vec3d& position, float amount)
{
    m_layers.add_contamination(position, amount);
}

void scene_vehicle_component_services::add_tool_record(const vx_shared_ptr<c_vehicle_tool_record>& record)
{
    // An empty pointer is dropped, so this path adds no null to the list.
    if (record)
        m_layers.interaction_segments.push_back(record);
}

vx_shared_ptr<drill_registration> scene_vehicle_component_services::add_drill_registration()
{
    return m_layers.add_drill_registration();
}

vx_shared_ptr<hopper_zone> scene_vehicle_component_services::add_hopper_zone()
{
    return m_layers.add_hopper_zone();
}

void scene_vehicle_component_services::add_laser_point(const vx_vec3d& position, std::int32_t channel,
                                                       bool infrared)
{
    if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
        m_layers.laser_points.push_back({position, channel, infrared});
}

const vx_ring_array<vehicle_sonar_noise>& scene_vehicle_component_services::sensor_sonar_noise() const
{
    // Sensors read the previous tick's list while add_noise fills tick_list, so what they hear
    // does not depend on the order in which vehicles update.
    return m_layers.previous_tick_list;
}

const vx_ring_array<vehicle_laser_point>& scene_vehicle_component_services::sensor_laser_points() const
{
    return m_layers.previous_laser_points;
}

const vx_ring_array<vehicle_radar_point>& scene_vehicle_component_services::sensor_radar_points() const
{
    // Radar points and reflectors have no such split here: the layers' own lists are handed out
    // directly.
    return m_layers.radar_points;
}

const vx_ring_array<vehicle_radar_point>& scene_vehicle_component_services::sensor_reflectors() const
{
    return m_layers.reflectors;
}

void scene_vehicle_component_services::add_noise(const vx_vec3d& position, float loudness)
{
    if (std::isfinite(loudness))
        m_layers.tick_list.push_back({position, loudness});
}

void scene_vehicle_component_services::emit_once(std::int32_t, const vx_vec3d&, const vx_vec3&, float, float)
{
    ++particles_emitted;
}

void scene_vehicle_component_services::add(c_scene_vehicle_component_base* component,
                                           c_scene_vehicle_body* body)
{
    // With damage off, or before begin_tick has given a list, the fire is dropped rather than kept
    // for later.
    if (m_component_fires != nullptr && settings.vehicle_damage && component != nullptr && body != nullptr)
        m_component_fires->push_back({component, body});
}

vx_shared_ptr<logic_player_sensor_record> scene_vehicle_component_services::add_player_sensor()
{
    return m_layers.add_player_sensor();
}

vx_shared_ptr<logic_audio_heard_record> scene_vehicle_component_services::add_logic_radio_transmitter()
{
    return m_layers.add_logic_radio_transmitter();
}

vx_shared_ptr<logic_audio_sent_record> scene_vehicle_component_services::add_logic_radio_receiver()
{
    return m_layers.add_logic_radio_receiver();
}

std::shared_ptr<logic_transponder_handle>
scene_vehicle_component_services::find_or_add_transponder(std::uint32_t vehicle_id, std::uint32_t body_id,
                                                          const vx_vec3i& voxel)
{
    // A new handle is made on each call, so several handles may share one record, and the last
    // set() decides what it holds.
    return std::make_shared<scene_transponder_handle>(
        m_layers.find_or_add_transponder(vehicle_id, body_id, voxel));
}

float scene_vehicle_component_services::transponder_strength_at(const vx_vec3d& position) const
{
    return m_layers.transponder_strength_at(position);
}

float scene_vehicle_component_services::radiation_at(const vx_vec3d& position, const void* asker)
{
    return m_layers.radiation_at(position, asker);
}

std::int64_t scene_vehicle_component_services::find_nearest_junction(const vx_vec3d& position, float radius)
{
    if (paths == nullptr)
        return -1;
    // The caller gets an index rather than this pointer, and -1 stands for no graph or no junction
    // found.
    const path_node* node = paths->find_nearest_junction(position, radius);
    if (node == nullptr)
        return -1;
    // The nodes are not kept in one run of memory: the index is found by looking.
    for (std::uint32_t i = 0; i < paths->nodes.size(); ++i)
    {
        // Addresses are compared, not contents, so two alike nodes are not mixed up. A match on
        // the fifth node returns 4. The cost grows with the number of nodes.
        if (&paths->nodes.at(i) == node)
            return i;
    }
    return -1;
}

void scene_vehicle_component_services::set_junction_state(std::int64_t index, bool state)
{
    // The comparison is signed and 64 bits wide, so the -1 of a failed search is turned away here;
    // the cast below would make it 4294967295.
    if (paths == nullptr || index < 0 || index >= static_cast<std::int64_t>(paths->nodes.size()))
        return;
    path_node& node = paths->nodes.at(static_cast<std::uint32_t>(index));
    // A node with one or two edges offers no branch to choose, so its state is left alone; three
    // edges are the least that accept a change.
    if (node.edges.size() > 2)
        node.junction = state ? 1 : 0;
}
