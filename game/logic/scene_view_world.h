#pragma once
// scene_view_world: the viewpoint steps' view of the world container: the enclosure zones of the
// loaded tile under a point, the environment sounds, the active vehicles' compartments, the ocean
// and the sky.

#include "game/logic/view_surroundings.h"

class c_scene;

class scene_view_world final : public view_world
{
public:
    explicit scene_view_world(c_scene& scene) : m_scene(scene) {}

    [[nodiscard]] bool tile_enclosure_zones(const vx_vec3d& point,
                                            std::vector<enclosure_zone>& zones) override;
    void set_enclosure(float factor) override;
    [[nodiscard]] std::optional<float> compartment_water_level(const vx_vec3d& point) override;
    [[nodiscard]] double sea_surface(const vx_vec3d& point) override;
    void set_underwater(bool underwater, float depth) override;

private:
    c_scene& m_scene;
};
