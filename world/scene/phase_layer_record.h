#pragma once
// phase_layer_record: phase triples advanced by the world tick and kept in [0, 1), with their
// geometry.

#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstdint>

struct phase_triple
{
    double u = 0.0;
    double v = 0.0;
    double w = 0.0;
    float du = 0.0f;
    float dv = 0.0f;
    float dw = 0.0f;
};

struct phase_layer_record
{
    static constexpr std::uint32_t vertex_count = 2048;
    static constexpr std::uint32_t index_count = 3072;

    vx_ring_array<phase_triple> phases;
    c_resource_handle geometry;
    std::int32_t index = -1;
    float scale = 5.0f;
    float rate = 0.0002f;
};
