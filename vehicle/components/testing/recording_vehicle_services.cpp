#include "vehicle/components/testing/recording_vehicle_services.h"

#include "net/messages/c_client_to_server_request.h"
#include "net/messages/server_to_client_events.h"

#include <algorithm>
#include <utility>

// The services are pointers to this object, so it must outlive the context and stay where it is.
// Wind and settings are assigned by value: changing `wind` afterwards alters what wind_at()
// answers but not the context's wind_velocity, so set both fields before calling this.
c_vehicle_tick_context recording_vehicle_services::context(vx_physics_scene* scene,
                                                           vx_physics_scene_object* body_object)
{
    c_vehicle_tick_context result;
    result.physics_scene = scene;
    result.body_object = body_object;
    result.ocean = this;
    result.weather = this;
    result.wind_velocity = wind;
    result.particles = this;
    result.bubbles = this;
    result.world_layers = this;
    result.noise_sources = this;
    result.peers = this;
    result.component_events = this;
    result.requests = this;
    result.projectiles = this;
    result.settings = settings;
    return result;
}

ocean_surface_sample recording_vehicle_services::get_surface(const vx_vec3d& position) const
{
    ocean_surface_sample sample;
    // The point lies on the flat sea, without the extra wave height. With sea_level 2 and
    // wave_height 0.5 the point's y is 2 while the sample's wave_height is 2.5.
    sample.point = vx_vec3d{position.x, sea_level, position.z};
    sample.water_velocity = water_velocity;
    // The surface height is the sea level, raised by the extra wave height.
    sample.wave_height = static_cast<float>(sea_level) + wave_height;
    return sample;
}

vx_vec3 recording_vehicle_services::wind_at(const vx_vec3d&) const
{
    return wind;
}

void recording_vehicle_services::add_noise_source(const vx_vec3d& position, float reach)
{
    noise_sources.push_back(recorded_noise{position, reach});
}

void recording_vehicle_services::add_noise_point(const vx_vec3d& position, float reach)
{
    // Goes to the same list as add_noise_source() and in the same form, so a test cannot tell from
    // an entry which of the two was called.
    noise_sources.push_back(recorded_noise{position, reach});
}

float recording_vehicle_services::temperature_at(const vx_vec3d&) const
{
    return temperature;
}

float recording_vehicle_services::source_strength_at(const vx_vec3d&) const
{
    return source_strength;
}

void recording_vehicle_services::emit_once(std::int32_t kind, const vx_vec3d& position,
                                           const vx_vec3& velocity, float spread, float size)
{
    particles.push_back(recorded_particle{kind, position, velocity, spread, size});
}

void recording_vehicle_services::add_box(const vx_vec3d& centre, const vx_vec3& velocity, const vx_vec3& size,
                                         float amount)
{
    bubbles.push_back(recorded_bubbles{centre, velocity, size, amount});
}

void recording_vehicle_services::add_noise(const vx_vec3d& position, float loudness)
{
    emitted_noise.push_back(recorded_noise{position, loudness});
}

void recording_vehicle_services::add(c_scene_vehicle_component_base* component, c_scene_vehicle_body* body)
{
    // Plain pointers: the list keeps neither component nor body alive, so read through them only
    // while the test still holds both.
    component_events.push_back(recorded_component_event{component, body});
}

float recording_vehicle_services::water_temperature_at(const vx_vec3d&) const
{
    return water_temperature;
}

float recording_vehicle_services::ash_strength_at(const vx_vec3d&) const
{
    return ash;
}

std::shared_ptr<vehicle_heat_source> recording_vehicle_services::add_heat_source()
{
    auto source = std::make_shared<recorded_heat_source>();
    // The list's hold is weak, so the source expires once the caller drops its last pointer. The
    // expired entry stays in place, which lets a test check the release and keeps the indices of
    // the others.
    heat_sources.push_back(source);
    return source;
}

std::shared_ptr<vehicle_radiation_source> recording_vehicle_services::add_radiation_source()
{
    auto source = std::make_shared<recorded_radiation_source>();
    radiation_sources.push_back(source);
    return source;
}

void recording_vehicle_services::add_contamination(const vx_vec3d& position, float amount)
{
    // The amount is found in the entry's `loudness` field.
    contamination.push_back(recorded_noise{position, amount});
}

void recording_vehicle_services::push_to_remote_peers(
    const c_server_to_client_event_update_magall_state& event)
{
    // Filled by position: the event's flag becomes `held`, and its value, read as a 32-bit
    // integer, becomes `force`.
    magnet_events.push_back(
        {event.voxel, event.vehicle_id, event.body_id, event.flag, event.value.as<std::int32_t>()});
}

void recording_vehicle_services::push(std::unique_ptr<c_client_to_server_request> request)
{
    requests.push_back(std::move(request));
}

void recording_vehicle_services::push_to_every_peer(const c_server_to_client_event_spawn_projectile& event)
{
    // value_a is kept as the type, value_b as the damage type, `vector` as the direction and
    // value_c as the owner, which gives the same layout as spawn_projectile() records.
    projectile_events.push_back({static_cast<std::int32_t>(event.value_a),
                                 static_cast<std::int32_t>(event.value_b), event.position, event.velocity,
                                 event.vector, event.value_c});
}

void recording_vehicle_services::push_to_every_peer(const c_server_to_client_event_spawn_impact& event)
{
    impact_events.push_back({static_cast<std::int32_t>(event.value_a),
                             static_cast<std::int32_t>(event.value_b), event.position, event.size});
}

void recording_vehicle_services::push_to_every_peer(
    const c_server_to_client_event_vehicle_weapon_detonate& event)
{
    detonate_events.push_back(event.voxel);
}

bool recording_vehicle_services::spawn_projectile(std::int32_t projectile_type, std::int32_t damage_type,
                                                  const vx_vec3d& position, const vx_vec3& velocity,
                                                  const vx_vec3& direction, std::uint16_t owner)
{
    projectiles.push_back({projectile_type, damage_type, position, velocity, direction, owner});
    // The spawn is reported as successful each time, so a component's path for a refused round is
    // not reached with this object.
    return true;
}

void recording_vehicle_services::add_spent_case(std::int32_t projectile_type, const vx_mat4d& transform,
                                                const vx_vec3& velocity)
{
    spent_cases.push_back({projectile_type, transform, velocity});
}

void recording_vehicle_services::add_gunshot(const vx_vec3d& position, float range, float loudness,
                                             std::int32_t sound_id)
{
    gunshots.push_back({position, range, loudness, sound_id});
}

void recording_vehicle_services::add_explosion(const vx_vec3d& position, float size, float magnitude,
                                               std::int32_t ticks)
{
    explosions.push_back({position, size, magnitude, ticks});
}

void recording_vehicle_services::add_impact(std::int32_t kind, std::int32_t variant, const vx_vec3d& position,
                                            const vx_vec3& /*normal*/, float size)
{
    impacts.push_back({kind, variant, position, size});
}

void recording_vehicle_services::add_timed_light(vx_shared_ptr<timed_light>& handle, const vx_vec3d& position,
                                                 const vx_vec3& colour, float range, std::uint32_t ticks)
{
    // The handle is passed by reference, so the base call comes first and the list then keeps what
    // the handle holds after it.
    vehicle_particle_sink::add_timed_light(handle, position, colour, range, ticks);
    timed_lights.push_back(handle);
}

std::shared_ptr<vehicle_particle_emitter> recording_vehicle_services::create_emitter(std::int32_t kind)
{
    auto emitter = vehicle_particle_sink::create_emitter(kind);
    // A null result is returned but not listed, so entries can be fewer than calls.
    if (emitter != nullptr)
        emitters.push_back(emitter);
    return emitter;
}

float recording_vehicle_services::transponder_strength_at(const vx_vec3d& position) const
{
    // The strongest single transponder counts, not the sum, and an empty list gives 0. One at
    // distance 0 gives 1 / 0.5 = 2, at 250 it gives 1 / (0.5 + 0.5) = 1 and at 750 it gives 1 /
    // (1.5 + 0.5) = 0.5.
    float strongest = 0.0f;
    for (const vx_vec3d& transponder : transponders)
        strongest =
            std::max(strongest, static_cast<float>(1.0 / ((transponder - position).length() * 0.002 + 0.5)));
    return strongest;
}

std::int64_t recording_vehicle_services::find_nearest_junction(const vx_vec3d& position, float radius)
{
    const double r = radius;
    // Squared lengths are compared, strictly: with radius 10 a junction 6 away gives 36 < 100 and
    // index 7, one exactly 10 away gives -1. Radius 0 finds nothing, even at the junction itself.
    return (junction_at - position).length_squared() < r * r ? 7 : -1;
}
