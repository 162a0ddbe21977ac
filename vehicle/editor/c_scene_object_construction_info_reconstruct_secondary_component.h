#pragma once
// c_scene_object_construction_info_reconstruct_secondary_component: the look of a two-body
// component's secondary part: its three base colours and its surface colours.

#include "engine/core/vx_array.h"
#include "vehicle/editor/c_scene_object_construction_info.h"

#include <cstdint>

class c_scene_vehicle_component_base;

class c_scene_object_construction_info_reconstruct_secondary_component final
    : public c_scene_object_construction_info
{
public:
    c_scene_object_construction_info_reconstruct_secondary_component() = default;
    explicit c_scene_object_construction_info_reconstruct_secondary_component(
        const c_scene_vehicle_component_base& secondary);

    std::uint32_t color_base = 0xFFFFFFFF;
    std::uint32_t color_base_2 = 0xFFFFFFFF;
    std::uint32_t color_base_3 = 0xFFFFFFFF;
    vx_array<std::uint32_t> surface_colors;
};
