#pragma once
// The surroundings of the viewpoint: how far the listening point lies inside an enclosure zone of
// its tile (the environment sounds' enclosure value), and whether the view is under water, in the
// sea or in a flooded compartment (the sky's underwater look). On the dedicated server both run on
// the logic's camera position; nothing is drawn or played there, the values are kept for clients.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <optional>
#include <span>
#include <vector>

class c_game_logic;
class c_scene_object_character;

// An enclosure zone of a loaded tile: world-to-zone transform, inner and outer box in zone space.
struct enclosure_zone
{
    bool disabled = false;
    vx_mat4d world_to_zone;
    vx_vec3d inner_min;
    vx_vec3d inner_max;
    vx_vec3d outer_min;
    vx_vec3d outer_max;
};

class view_world
{
public:
    // The enclosure zones of the tile under the point; false without a tile or its content.
    [[nodiscard]] virtual bool tile_enclosure_zones(const vx_vec3d& point,
                                                    std::vector<enclosure_zone>& zones) = 0;
    // Into the three environment-sound layers.
    virtual void set_enclosure(float factor) = 0;
    // The water level of the first compartment of an active vehicle's body holding the point.
    [[nodiscard]] virtual std::optional<float> compartment_water_level(const vx_vec3d& point) = 0;
    [[nodiscard]] virtual double sea_surface(const vx_vec3d& point) = 0;
    virtual void set_underwater(bool underwater, float depth) = 0;

protected:
    ~view_world() = default;
};

// The enclosure factor of the point among the zones: 1 inside an inner box (faces included), a
// ramp to 0 across the band to the outer box, the largest over the zones.
[[nodiscard]] float enclosure_factor(std::span<const enclosure_zone> zones, const vx_vec3d& point);

void logic_update_enclosure_factor(view_world& world, const vx_vec3d& listening_point);
// Writes the logic's five view fields for the viewpoint and tells the sky on the transitions.
void logic_update_view_water_state(c_game_logic& logic, view_world& world, const vx_vec3d& viewpoint);
// The viewpoint: the local character's eyes when it is live and neither it nor the logic has the
// camera detached; else the logic's camera position.
[[nodiscard]] vx_vec3d logic_viewpoint(const c_game_logic& logic, const c_scene_object_character* local);
