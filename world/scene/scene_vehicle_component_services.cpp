#include "world/scene/scene_vehicle_component_services.h"

#include "game/settings/c_game_settings.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_world_layers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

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
    : m_layers(layers), m_weather(weather)
{
}

void scene_vehicle_component_services::begin_tick(const vehicle_game_settings& flags,
                                                  std::uint32_t clock_tick,
                                                  vx_ring_array<vehicle_component_fire>* component_fires)
{
    settings = flags;
    game_tick = clock_tick;
    m_component_fires = component_fires;
}

c_vehicle_tick_context scene_vehicle_component_services::component_context()
{
    c_vehicle_tick_context context;
    context.world_layers = this;
    context.noise_sources = this;
    context.particles = this;
    context.bubbles = this;
    context.component_events = this;
    context.game_tick = game_tick;
    context.settings = settings;
    context.script_services = script_services;
    return context;
}

bool scene_vehicle_component_services::accepts_noise_sources() const
{
    return m_layers.noise_counter == 0;
}

void scene_vehicle_component_services::add_noise_source(const vx_vec3d& position, float reach)
{
    m_layers.add_sound_point(position, reach);
}

float scene_vehicle_component_services::temperature_at(const vx_vec3d& position) const
{
    return m_weather.sample_at(position).air_temperature;
}

float scene_vehicle_component_services::source_strength_at(const vx_vec3d& position) const
{
    return m_weather.sample_at(position).world_layer_strength;
}

float scene_vehicle_component_services::air_temperature_at(const vx_vec3d& position) const
{
    return m_weather.sample_at(position).air_temperature;
}

float scene_vehicle_component_services::water_temperature_at(const vx_vec3d& position) const
{
    return m_weather.sample_at(position).air_temperature;
}

float scene_vehicle_component_services::ash_strength_at(const vx_vec3d& position) const
{
    const float heat = m_weather.sample_at(position).volcanic_heat;
    return std::isfinite(heat) ? std::clamp(heat, 0.0f, 1.0f) : 0.0f;
}

namespace
{

// A part's handle on a radiation record of the world layers.
class scene_radiation_handle final : public vehicle_radiation_source
{
public:
    explicit scene_radiation_handle(vx_shared_ptr<world_radiation_source> record_)
        : record(std::move(record_))
    {
    }
    void set(const vx_vec3d& position, float strength) override
    {
        if (std::isfinite(strength))
        {
            record->position = position;
            record->strength = strength;
        }
    }

    vx_shared_ptr<world_radiation_source> record;
};

} // namespace

std::shared_ptr<vehicle_radiation_source> scene_vehicle_component_services::add_radiation_source()
{
    return std::make_shared<scene_radiation_handle>(m_layers.add_radiation_source());
}

void scene_vehicle_component_services::add_contamination(const vx_vec3d& position, float amount)
{
    m_layers.add_contamination(position, amount);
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

void scene_vehicle_component_services::add_box(const vx_vec3d&, const vx_vec3&, const vx_vec3&, float)
{
    ++bubbles_added;
}

void scene_vehicle_component_services::add(c_scene_vehicle_component_base* component,
                                           c_scene_vehicle_body* body)
{
    if (m_component_fires != nullptr && settings.vehicle_damage && component != nullptr && body != nullptr)
        m_component_fires->push_back({component, body});
}
