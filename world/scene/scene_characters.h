#pragma once
// scene_characters: the scene's side of the character tick: the world around a character (the
// weather's tornado wind and shelter zones, flooded compartments of the loaded vehicles, the
// vehicle bodies it stands on, the noise points of the world layers) and the tick of every live
// character in live-list order.

#include "world/characters/object/c_scene_object_character.h"

#include <cstdint>
#include <optional>
#include <vector>

class c_scene;
class vehicle_water_index;

// With a water index (rebuilt this tick before the characters' step) the water test tries only
// the vehicles near the eye, in container order, as the walk over every vehicle would find them.
// One value lives for one pass over the characters, in which no vehicle or body comes or goes:
// the owners of the bodies' objects are gathered at the first object its record does not place.
class scene_character_surroundings final : public character_surroundings
{
public:
    explicit scene_character_surroundings(c_scene& scene, const vehicle_water_index* water = nullptr)
        : m_scene(scene), m_water(water)
    {
    }
    [[nodiscard]] bool any_tornado_active() const override;
    [[nodiscard]] vx_vec3 wind_at(const vx_vec3d& position) const override;
    [[nodiscard]] float zone_factor_at(const vx_vec3d& position) const override;
    bool vehicle_water_at(const vx_vec3d& eye, const vx_vec3d& at,
                          character_vehicle_water& out) const override;
    bool ground_owner(const vx_physics_scene_object& object, character_ground_ids& out) const override;
    void add_noise(const vx_vec3d& position, float radius) override;

private:
    void gather_body_owners() const;

    c_scene& m_scene;
    const vehicle_water_index* m_water;
    // Every placed body's object with its owner, by object address and then container order.
    struct body_owner
    {
        const vx_physics_scene_object* object = nullptr;
        std::uint32_t order = 0;
        character_ground_ids ids;
    };
    mutable std::optional<std::vector<body_owner>> m_body_owners;
};

// Every live character's simulate, in live-list order.
void scene_tick_characters(c_scene& scene);
