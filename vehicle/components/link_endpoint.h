#pragma once
// link_endpoint: one radio as the scene's link list holds it: an antenna component's or a
// character's hand-held radio. Its owner keeps the fields current; `radio_links_update` reads
// them once a tick and serves the output ports. The ports are not owned; a null port is skipped.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_vehicle_logic_slot_input_audio;
class c_vehicle_logic_slot_output_audio;
class c_vehicle_logic_slot_input_video;
class c_vehicle_logic_slot_output_video;
class c_vehicle_logic_slot_input_composite;
class c_vehicle_logic_slot_output_composite;
class c_vehicle_logic_slot_output_f32;

// Flags of an endpoint.
inline constexpr std::uint32_t link_endpoint_flag_present = 1;
// Listens even while transmitting.
inline constexpr std::uint32_t link_endpoint_flag_receiver = 2;
// Heard by others whatever its transmitting byte.
inline constexpr std::uint32_t link_endpoint_flag_transmitter = 4;
// Carries video in place of audio and composite.
inline constexpr std::uint32_t link_endpoint_flag_video = 8;
// A compatibility class: endpoints differing in both this and the video flag never pair.
inline constexpr std::uint32_t link_endpoint_flag_class = 0x10;

struct link_endpoint
{
    // World position; y is the height, sea level 0.
    vx_vec3d position;
    std::uint32_t flags = 0;
    std::int32_t channel = -1;
    float range = 0.0f;
    // 0..1.
    float power = 0.0f;
    std::uint8_t transmitting = 1;
    c_vehicle_logic_slot_input_audio* audio_input = nullptr;
    c_vehicle_logic_slot_output_audio* audio_output = nullptr;
    c_vehicle_logic_slot_input_video* video_input = nullptr;
    c_vehicle_logic_slot_output_video* video_output = nullptr;
    c_vehicle_logic_slot_input_composite* composite_input = nullptr;
    c_vehicle_logic_slot_output_composite* composite_output = nullptr;
    c_vehicle_logic_slot_output_f32* strength_output = nullptr;
};
