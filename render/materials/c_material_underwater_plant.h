#pragma once
// c_material_underwater_plant: underwater plants swaying into the g-buffer, with velocity when the
// settings ask for it. Made at setup; no pass draws with it yet. "underwater_plant".

#include "engine/platform/ui/vx_material.h"
#include "settings/c_persistent_data_graphics.h"

#include <array>

class vx_resource_manager;

class c_material_underwater_plant : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in"};
    static constexpr std::array<const char*, 9> uniform_names{
        "mat_view_proj",  "mat_view_proj_prev", "mat_view_proj_next", "mat_world",      "mat_world_prev",
        "mat_world_next", "light_factor",       "animation_tick",     "camera_position"};

    // The names, "VELOCITY_ENABLED" by the velocity rule and the g-buffer outputs (the third with
    // velocity).
    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 9> uniforms{};
    bool velocity_enabled = false;
};
