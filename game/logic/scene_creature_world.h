#pragma once
// scene_creature_world: what the creature step reaches of the world container: the live creatures
// of the registry's live records, the registry, the world clock, the physics scene's rays, the
// world layers' noise points, fires and radiation, the sea and the fires of vehicle bodies
// around, and the burning trees within forest_fire_reach (on the scan ticks, with the fires). Seats go
// through the seat operations, what a creature holds through the creature carry operations.

#include "game/logic/character_vitals.h"
#include "game/logic/creature_tick.h"

#include <cstdint>
#include <vector>

class c_scene;

class scene_creature_world final : public creature_world
{
public:
    explicit scene_creature_world(c_scene& scene) : m_scene(scene) {}

    // Lists the live creatures (and the fires the vital step reads) for this tick.
    [[nodiscard]] std::uint32_t creature_count() override;
    [[nodiscard]] c_scene_object_creature& creature_at(std::uint32_t index) override
    {
        return *m_creatures[index];
    }
    [[nodiscard]] c_object_registry& registry() override;
    [[nodiscard]] std::int32_t clock_ticks() override;
    [[nodiscard]] bool ray_reaches(const vx_vec3d& from, const vx_vec3d& to,
                                   const c_object_record& target) override;
    [[nodiscard]] std::uint32_t heard_sound_count() override;
    [[nodiscard]] creature_heard_sound heard_sound_at(std::uint32_t index) override;
    void sample(const c_scene_object_creature& creature, bool with_fires,
                creature_environment& environment) override;
    void release_movable(c_scene_object_creature& creature) override;
    void pick_up_movable(c_scene_object_creature& creature, c_scene_object& object) override;
    bool enter_seat(c_scene_object_creature& creature, c_scene_vehicle_component_seat& seat,
                    const c_vehicle_attachment& place) override;
    void leave_seat(c_scene_object_creature& creature) override;
    void detach_all(c_scene_object_creature& creature) override;

private:
    c_scene& m_scene;
    std::vector<c_scene_object_creature*> m_creatures;
    std::vector<vital_fire> m_fires;
    // The pass of the sea samples taken with the list (creature_sea_samples).
    std::uint64_t m_sea_pass = 0;
};
