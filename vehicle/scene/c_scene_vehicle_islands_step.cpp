// The machine islands' per-tick step: engine speed and sounds, coolant heat and wear, piston
// cams; and the engine islands announced as point sources.
#include "engine/core/math/finite_or.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <algorithm>
#include <cmath>

namespace
{

// The world position of a body-local centre: through the body's physics transform when it has
// one, else the vehicle transform.
vx_vec3d island_world_position(const c_scene_vehicle& vehicle, const c_scene_vehicle_body* body,
                               const std::array<double, 3>& centre)
{
    const vx_vec3d local(centre[0], centre[1], centre[2]);
    if (body != nullptr && body->physics_object != nullptr)
        return body->physics_object->get_transform().transform_point(local);
    return vehicle.transform.transform_point(local);
}

} // namespace

void c_scene_vehicle::publish_engine_sources(const vehicle_engine_source_sink* sink)
{
    if (sink == nullptr || !*sink)
        return;
    for (const vx_owned_ptr<c_vehicle_engine_island>& island : engine_islands)
    {
        const float strength = std::fabs(island->inertia * island->rps) / 10000.0f;
        (*sink)(island_world_position(*this, island->body, island->centre), finite_or(strength, 0.0f));
    }
}

void c_scene_vehicle::step_islands(const vehicle_island_world& world)
{
    for (const vx_owned_ptr<c_vehicle_engine_island>& owned : engine_islands)
    {
        c_vehicle_engine_island& island = *owned;
        const vx_vec3d c = island_world_position(*this, island.body, island.centre);
        // 1. Friction; an inertia of 0 takes nothing.
        const float kept =
            island.inertia != 0.0f ? 1.0f - (1.0f - island.friction_sum / island.inertia) * 0.01f : 1.0f;
        island.rps = finite_or(island.rps * kept, 0.0f);
        // 2. Intake and block temperature from the coolant islands.
        float intake = 0.0f;
        float temp = 0.0f;
        for (const c_vehicle_coolant_island* coolant : island.coolant_islands)
        {
            intake = std::max(intake, coolant->fuel_throttle);
            temp = std::max(temp, coolant->temp);
        }
        island.temp = temp;
        // 3-4. Loudness and pitch.
        const float speed = std::fabs(island.rps);
        const float loudness =
            std::clamp((std::fabs(intake) * 0.8f + 0.2f) * (speed * 0.08f + 0.6f), 0.0f, 1.0f);
        const float pitch_target = std::clamp(speed * 0.0625f, 0.2f, 4.0f);
        if (speed > 2.0f)
            island.sound_pitch = std::min(pitch_target, island.sound_pitch + 0.05f);
        else
            island.sound_pitch = std::max(0.0f, island.sound_pitch - 0.005f);
        island.sound_volume = std::min(1.0f, island.sound_pitch * 10.0f);
        // 5. The running sound and the starter.
        island.engine_sound.set_playing(island.sound_volume > 0.0f, c);
        island.engine_sound.set_levels(island.sound_volume * loudness, island.sound_pitch, speed / 40.0f);
        island.starter_sound.set_playing(island.starter_engaged, c);
        island.starter_sound.set_levels(1.0f, speed / 5.0f, 0.0f);
        island.starter_engaged = false;
        // 6. A sound point where the layers take them.
        if (world.layers != nullptr && world.layers->accepts_noise_sources() &&
            island.engine_sound.is_sounding())
        {
            world.layers->add_noise_source(c, island.engine_sound.volume);
        }
    }

    for (std::uint32_t j = 0; j < coolant_islands.size(); ++j)
    {
        c_vehicle_coolant_island& island = *coolant_islands.at(j);
        // 1. This tick's gathered inputs become current.
        island.fuel_throttle = island.fuel_throttle_accumulator;
        island.fuel_throttle_accumulator = 0.0f;
        island.air_throttle = island.air_throttle_accumulator;
        island.air_throttle_accumulator = 0.0f;
        // 2. Overheating wear and health.
        const float a = island.temp;
        const float f = island.coolant.temp;
        const float v = island.coolant.vol_total;
        const auto& vol = island.coolant.volumes;
        const float overheat = std::clamp((a - 100.0f) / 100.0f, 0.0f, 1.0f);
        island.scaling =
            std::clamp(finite_or(vol[6] * 1e-5f * overheat + island.scaling, island.scaling), 0.0f, 1.0f);
        const float worn = 1.0f - island.scaling * 0.8f;
        const float health = worn * worn * worn;
        // 3-4. Heat exchanged between the block and the coolant.
        const float cooling =
            v > 0.0f ? (vol[6] + vol[0] + vol[1] + vol[2] + vol[5] + vol[8] + vol[9]) / v : 0.0f;
        const float x = cooling * 0.04f * health;
        const float capacity = island.heat_capacity > 0.0f ? island.heat_capacity : 1.0f;
        island.temp = finite_or((vol[6] + vol[0]) / capacity * x * (f - a) + a, a);
        island.coolant.temp = finite_or((a - f) * x + f, f);
        // 5. Every 16th tick the ambient temperature becomes the blend's target.
        if (world.layers != nullptr && ((world.clock_tick + j) & 15u) == 0)
        {
            const float ambient =
                world.layers->temperature_at(island_world_position(*this, island.body, island.centre));
            if (std::isfinite(ambient))
                island.smoothed_temp.set_target(ambient);
        }
        // 6-7. Ease toward it, and the block drifts toward the eased value.
        island.smoothed_temp.update();
        island.temp =
            finite_or(island.temp + (island.smoothed_temp.get() - island.temp) * 1e-5f, island.temp);
    }

    for (const vx_owned_ptr<c_vehicle_piston_island>& owned : piston_islands)
    {
        c_vehicle_piston_island& island = *owned;
        island.rotations_per_second =
            std::clamp(finite_or((island.rotations_per_second + island.force) * 0.99f, 0.0f), -10.0f, 10.0f);
        island.force = 0.0f;
        const float turned = island.cam_rotation + island.rotations_per_second / 60.0f;
        island.cam_rotation = finite_or(turned - std::floor(turned), 0.0f);
    }
}
