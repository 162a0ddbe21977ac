#pragma once
// link_endpoint: one end of the wireless link simulation. The scene lists the endpoints it serves
// (radio_link_list); each points to the ports its owner keeps.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_vehicle_logic_slot_input_audio;
class c_vehicle_logic_slot_output_audio;
class c_vehicle_logic_slot_input_composite;
class c_vehicle_logic_slot_output_composite;
class c_vehicle_logic_slot_output_f32;

struct link_endpoint
{
    // The flag a character's endpoint carries.
    static constexpr std::uint32_t flag_character = 0x10;

    vx_vec3d position;
    std::uint32_t flags = 0;
    // -1: no channel.
    std::int32_t channel = -1;
    float range = 0.0f;
    std::uint8_t enabled = 0;
    c_vehicle_logic_slot_input_audio* audio_in = nullptr;
    c_vehicle_logic_slot_output_audio* audio_out = nullptr;
    c_vehicle_logic_slot_input_composite* data_in = nullptr;
    c_vehicle_logic_slot_output_composite* data_out = nullptr;
    c_vehicle_logic_slot_output_f32* signal = nullptr;
};
