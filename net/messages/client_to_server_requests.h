#pragma once
// Every client-to-server request kind, and the helpers that build particular requests and push
// them onto a request queue (which takes them over; texts are copied). Every field a helper does
// not name keeps its default.

#include "engine/core/math/vx_mat_types.h"
#include "net/messages/client_to_server_requests_1_52.h"
#include "net/messages/client_to_server_requests_53_104.h"

#include <array>
#include <cstdint>

// All kinds, in type id order.
using client_to_server_requests = decltype(client_to_server_requests_1_52{} +
                                           client_to_server_requests_53_104{});

// 2.
void queue_request_send_chat_message(c_client_to_server_request_queue& queue, const vx_string& text);
// 25.
void queue_request_get_vehicle_data(c_client_to_server_request_queue& queue, std::uint32_t vehicle_id);
// 35.
void queue_request_debug_spawn_animal(c_client_to_server_request_queue& queue, const vx_mat4d& transform,
                                      std::uint32_t kind, float size);
// 55: the six fields in wire order.
void queue_request_sync_character_health(c_client_to_server_request_queue& queue, std::uint32_t character_id,
                                         bool flag, float health, std::uint32_t value, float value_a,
                                         float value_b);
// 70.
void queue_request_sync_creative_menu_settings(
    c_client_to_server_request_queue& queue,
    const std::array<bool, c_client_to_server_request_sync_creative_menu_settings::setting_count>& settings);
// 74.
void queue_request_sync_item_slot(c_client_to_server_request_queue& queue, std::uint32_t slot_index,
                                  const c_inventory_slot& item);
// 79.
void queue_request_play_equipment_sfx(c_client_to_server_request_queue& queue, std::uint32_t item_type,
                                      const vx_string& sound_name, bool flag, float value_a, float value_b);
// 89: no voxel (0, 0, 0), not attached, value -1.
void queue_request_place_bomb(c_client_to_server_request_queue& queue, std::int32_t vehicle_id,
                              std::int32_t body_index, const vx_mat4d& transform);
// 93.
void queue_request_spawn_coal(c_client_to_server_request_queue& queue, const vx_vec3d& position,
                              const vx_vec3& velocity, std::uint32_t amount);
// 101.
void queue_request_sync_tree_velocity(c_client_to_server_request_queue& queue, std::uint32_t tree_id);
// 102: the transform travels as position and rotation.
void queue_request_weld_drill_rods(c_client_to_server_request_queue& queue, const vx_mat4d& transform,
                                   std::uint32_t object_id_a, std::uint32_t object_id_b, std::uint8_t value_a,
                                   std::uint8_t value_b);
// 103.
void queue_request_unweld_drill_rods(c_client_to_server_request_queue& queue, std::uint32_t object_id,
                                     bool flag, std::uint8_t value_a, std::uint8_t value_b);
