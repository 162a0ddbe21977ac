/*
 * Backs each projectile splash with a water effect whose handle sits in the returned record, so
 * later bubble trails find and feed that same effect through the record.
 */
#include "world/scene/scene_projectile_effects.h"

namespace
{

// A projectile's splash: the water effect it feeds while under water.
struct projectile_splash final : projectile_effect
{
    water_effect_handle water;
};

} // namespace

vx_shared_ptr<projectile_effect> scene_projectile_effects::spawn_splash(const vx_vec3d& point, float size)
{
    ++splashes;
    auto* splash = new projectile_splash();
    splash->water = m_effects.spawn(resources, point, size);
    vx_shared_ptr<projectile_effect> record;
    record.reset_new(splash);
    return record;
}

void scene_projectile_effects::add_bubbles(projectile_effect& splash, const vx_vec3d& from,
                                           const vx_vec3d& to, float density, float spread)
{
    ++splash.emitted;
    ++bubbles;
    // A record of another type, or one with an empty handle, still counts above but draws no
    // trail.
    auto* own = dynamic_cast<projectile_splash*>(&splash);
    if (own != nullptr && own->water)
        own->water->add_bubble_trail(from, to, density, spread);
}
