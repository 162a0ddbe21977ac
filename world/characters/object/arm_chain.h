#pragma once
// arm_chain: one arm of a character as three joints (shoulder, elbow, hand) and the two segment
// lengths between them. Each tick the hand is brought to a target point, the elbow bent toward a
// bend point, and the solved rotations written into the joints' local matrices for the pose.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <cstdint>

class c_skinned_mesh_instance;
class vx_debug_drawer;

struct arm_chain
{
    static constexpr std::int32_t max_passes = 10;
    static constexpr double reached_squared = 1e-8;

    // Local matrices of shoulder, elbow and hand: the bind matrices after set-up; a solve writes
    // their rotations and keeps the bind translations.
    std::array<vx_mat4, 3> joint_matrices{};
    // Per joint, the inverse of the rotation that turns +z onto the next joint; the hand's is the
    // elbow's.
    std::array<vx_mat3, 3> segment_rotations{};
    // Per joint, the direction in its segment frame that is turned toward the bend point.
    std::array<vx_vec3, 3> bend_hints{};
    // Solved positions in the chain frame.
    std::array<vx_vec3, 3> joint_positions{};
    float upper_length = 0.0f;
    float lower_length = 0.0f;
    float total_length = 0.0f;
    vx_mat4d chain_frame;
    vx_vec3d target;
    vx_vec3d bend_point;
    std::uint8_t is_left = 0;
    vx_vec3d solved_hand;

    // Fills the chain from the instance's bind pose and returns total_length. A bone index past
    // the instance's bones leaves the chain as it was and returns 0.
    static float setup(arm_chain& chain, const c_skinned_mesh_instance& body, std::uint32_t shoulder_bone,
                       const vx_vec3& shoulder_hint, std::uint32_t elbow_bone, const vx_vec3& elbow_hint,
                       std::uint32_t hand_bone, const vx_vec3& hand_hint);
    // Solves toward target and bend_point; returns the number of reaching passes run (0 when the
    // arm was stretched straight). Non-finite inputs leave the chain untouched and give -1.
    static std::int32_t solve(arm_chain& chain, const vx_mat3& hand_rotation);
    static void debug_draw(const arm_chain& chain, vx_debug_drawer& drawer);
};
