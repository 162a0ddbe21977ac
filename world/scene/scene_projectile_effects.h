#pragma once
// scene_projectile_effects: the projectiles' splashes and bubble trails as the scene's water
// effects. A splash record holds its water effect's handle, so the projectile dropping the record
// finishes the effect. Smoke trails stay counted (the base) until their emitters exist.

#include "effects_audio/effects/c_water_effects.h"
#include "world/projectiles/c_projectile_list.h"

class c_resource_manager_deferred;

class scene_projectile_effects final : public projectile_effects
{
public:
    explicit scene_projectile_effects(c_water_effects& effects) : m_effects(effects) {}

    // Spawns a water effect; an empty record when the list refuses it.
    vx_shared_ptr<projectile_effect> spawn_splash(const vx_vec3d& point, float size) override;
    // The splash's bubble trail from `from` to `to` at rate `density`.
    void add_bubbles(projectile_effect& splash, const vx_vec3d& from, const vx_vec3d& to, float density,
                     float spread) override;

    // Where the effects' geometries are made; null on the dedicated server.
    c_resource_manager_deferred* resources = nullptr;

private:
    c_water_effects& m_effects;
};
