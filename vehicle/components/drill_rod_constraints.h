#pragma once
// drill_rod_constraints: what a drill-rod record (type 73) keeps of the joints that hold it: its
// two end points, a copy of its length and the list of rigs and rod pieces it is joined to.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>
#include <vector>

// One joint of a drill rod: the component at the voxel of a vehicle's body (by its index).
struct drill_rod_joint
{
    vx_vec3i voxel;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    // The rod's direction at the joint.
    bool direction = false;
    bool is_weld = false;

    [[nodiscard]] bool same_place(const drill_rod_joint& other) const
    {
        return vehicle_id == other.vehicle_id && body_index == other.body_index && voxel == other.voxel;
    }
    friend bool operator==(const drill_rod_joint&, const drill_rod_joint&) = default;
};

struct drill_rod_constraints
{
    // The most joints one rod keeps; a joint beyond is dropped.
    static constexpr std::uint32_t joint_limit = 256;

    vx_vec3d point_a;
    vx_vec3d point_b;
    // The rod's "drill_segments" when the joints were made.
    std::int32_t length_copy = 1;
    std::vector<drill_rod_joint> joints;

    // Appends the joint; false (nothing added) at the limit.
    bool add_joint(const drill_rod_joint& joint)
    {
        if (joints.size() >= joint_limit)
            return false;
        joints.push_back(joint);
        return true;
    }
    // Removes the first joint at the joint's place; false when there is none.
    bool remove_joint(const drill_rod_joint& joint)
    {
        for (auto it = joints.begin(); it != joints.end(); ++it)
        {
            if (it->same_place(joint))
            {
                joints.erase(it);
                return true;
            }
        }
        return false;
    }
};
