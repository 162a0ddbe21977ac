#pragma once
// vehicle_body_fire_map_steps: the body tick's fire seam over the body's own fire maps.

#include <cstdint>

#include "engine/core/vx_ring_array.h"
#include "vehicle/bodies/vehicle_body_tick_services.h"

class c_particle_effect_fire;
class vehicle_fire_requests;

class vehicle_body_fire_map_steps final : public vehicle_body_fire_steps
{
public:
    // `requests` receives the end of a body's fires (null: not sent); `vehicle_damage` is the
    // game settings' switch; the maps show their flames in `fire_effects`, the particle manager's
    // fire list (null: nothing shown).
    vehicle_body_fire_map_steps(std::uint32_t vehicle_id, bool vehicle_damage,
                                vehicle_fire_requests* requests,
                                vx_ring_array<c_particle_effect_fire*>* fire_effects = nullptr)
        : m_vehicle_id(vehicle_id), m_vehicle_damage(vehicle_damage), m_requests(requests),
          m_fire_effects(fire_effects)
    {
    }

    // Runs the body's fire step; every component the fire reached this tick (multibody partners
    // included) goes to `burnt`.
    void tick(c_scene_vehicle_body& body, vx_ring_array<c_scene_vehicle_component_base*>& burnt) override;
    bool tick_within(c_scene_vehicle_body& body, vx_ring_array<c_scene_vehicle_component_base*>& burnt,
                     vehicle_tick_budget& budget) override;
    void ignite_surface(c_scene_vehicle_body& body, const vx_vec3i& voxel,
                        std::int32_t surface_kind) override;
    // The compartment walls' surface kinds at the voxel.
    [[nodiscard]] std::uint64_t surface_kinds_at(const c_scene_vehicle_body& body,
                                                 const vx_vec3i& voxel) const override;

private:
    std::uint32_t m_vehicle_id;
    bool m_vehicle_damage;
    vehicle_fire_requests* m_requests;
    vx_ring_array<c_particle_effect_fire*>* m_fire_effects;
};
