#pragma once
// microprocessor_tick_args: what the host's tick hands every block's evaluation, unchanged.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_microprocessor_script_services;

struct microprocessor_tick_args
{
    microprocessor_tick_args() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): tests write `args{&services}`.
    microprocessor_tick_args(c_microprocessor_script_services* services) : script_services(services) {}

    // The world's script services (memory pool, time budget, "http" worker); null where there are
    // none (the scripts then keep their own limits and make no HTTP requests).
    c_microprocessor_script_services* script_services = nullptr;
    // The vehicle and the microcontroller component (its first voxel) the blocks belong to; the
    // console lines of stopped scripts name them.
    std::uint32_t vehicle_id = 0;
    vx_vec3i component_voxel;
};
