#pragma once
// coupling_pull: a world point a coupling component is pulled toward (or aligned by) this tick,
// with the pair's mass: the smaller body mass, or the larger when the smaller is 0. A partner on a
// free body also gives the point's world velocity, so the pull can damp the closing speed.

#include "engine/core/math/vx_vec_types.h"

struct coupling_pull
{
    coupling_pull() = default;
    coupling_pull(const vx_vec3d& at, float pair_mass) : point(at), mass(pair_mass) {}

    vx_vec3d point;
    float mass = 0.0f;
    vx_vec3 velocity;
    // The partner's body moves (not static): the pull between the two is damped.
    bool free_partner = false;
};
