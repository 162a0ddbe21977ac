#pragma once
// c_scene_object_construction_info_merge_bodies: a merge of two bodies of one vehicle: the body
// that received the components, the one emptied and deleted, and the voxel positions of the
// components that came from it.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/editor/c_scene_object_construction_info.h"

#include <cstdint>

class c_scene_object_construction_info_merge_bodies final : public c_scene_object_construction_info
{
public:
    c_scene_object_construction_info_merge_bodies() = default;
    c_scene_object_construction_info_merge_bodies(std::int32_t kept_body_id_, std::int32_t merged_body_id_,
                                                  const vx_ring_array<vx_vec3i>& voxel_positions_)
        : kept_body_id(kept_body_id_), merged_body_id(merged_body_id_), voxel_positions(voxel_positions_)
    {
    }

    std::int32_t kept_body_id = 0;
    std::int32_t merged_body_id = 0;
    vx_ring_array<vx_vec3i> voxel_positions;
};
