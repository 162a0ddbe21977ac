#pragma once
// The world-layer records the logic block's sensors hold through counted handles: the player
// sensor's zone with the count the world fills, the two audio records of the radio receiver and
// transmitter, and a transponder the block switches on and off. The world lists each record until
// only its list holds it; the handles are taken, used and released on the update thread only.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <array>
#include <cstdint>

// A zone that counts characters: kind 1 a sphere, 0 the half of it on the normal's side. Mask bit
// 0 counts players, bits 1 and 2 characters of kinds 1 and 2.
struct logic_player_sensor_record
{
    static constexpr std::int32_t kind_hemisphere = 0;
    static constexpr std::int32_t kind_sphere = 1;

    std::int32_t kind = kind_sphere;
    vx_vec3d centre;
    float radius = 0.0f;
    vx_vec3d normal{0.0, 1.0, 0.0};
    std::uint32_t mask = 0;
    // The two body values and the compartment index of the compartment the block sits in.
    std::array<std::uint32_t, 3> compartment_values{};
    // Characters inside, written by the world once per tick.
    std::uint32_t count = 0;
};

// Samples the world puts into a receiving record in one tick, at most; the rest are dropped and
// counted.
inline constexpr std::uint32_t logic_audio_sample_limit = 4096;

// Audio the world hands a listening block: the samples heard this tick, where it listens, its
// channel (-1: none) and whether it listens.
struct logic_audio_heard_record
{
    vx_ring_array<float> samples;
    vx_vec3d position;
    std::int32_t channel = -1;
    bool active = false;
};

// Audio a block sends: its samples of this tick, how far they carry, the sender's value word,
// where it is, its channel (-1: none) and a status the world sets.
struct logic_audio_sent_record
{
    vx_ring_array<float> samples;
    float range = 20.0f;
    std::uint32_t value = 0;
    vx_vec3 position;
    std::int32_t channel = -1;
    std::uint8_t status = 0;
};

// A transponder the block holds while it transmits.
class logic_transponder_handle
{
public:
    virtual ~logic_transponder_handle() = default;
    virtual void set(const vx_vec3d& position, bool active) = 0;
};
