#pragma once
// script_object_operations: what the scripts do to object records (characters, animals,
// creatures, equipment, objects and fires), seating and moving characters included.
// c_script_operators_objects.cpp and c_script_operators_seats.cpp implement it. The numbers are
// the operations' places in script_operation_order.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "world/script_operators/script_operator_types.h"

#include <cstdint>
#include <string_view>

struct c_inventory_slot;
class c_object_record;
class vx_network_api;

class script_object_operations
{
public:
    // 4-9. Object records.
    virtual c_object_record* spawn_object(const vx_mat4d& transform, std::int32_t kind) = 0;
    virtual void despawn_object(std::uint32_t object_id, bool is_instant) = 0;
    virtual c_object_record* spawn_character(const vx_mat4d& transform, std::int32_t outfit) = 0;
    virtual c_object_record* spawn_animal(const vx_mat4d& transform, std::int32_t kind, float size) = 0;
    virtual c_object_record* spawn_creature(const vx_mat4d& transform, std::int32_t kind, float size) = 0;
    virtual c_object_record* spawn_equipment(const vx_mat4d& transform, std::int32_t item_type,
                                             std::int32_t integer_value, float float_value) = 0;
    // 10. The record with the id, or null.
    virtual c_object_record* find_object(std::uint32_t object_id) = 0;
    // 11-13.
    virtual bool set_character_item(std::uint32_t object_id, std::uint32_t slot, std::uint32_t item_type,
                                    bool is_active, vx_network_api* peers, std::int32_t integer_value,
                                    float float_value) = 0;
    virtual c_inventory_slot* get_character_item(std::uint32_t object_id, std::uint32_t slot) = 0;
    // Always false.
    virtual bool set_creature_move_target(std::uint32_t object_id, const vx_vec3d& position) = 0;
    // 39-41. Fires.
    virtual c_object_record* spawn_fire(const vx_mat4d& transform, float size, float magnitude, bool is_lit,
                                        bool is_explosive, std::uint32_t parent_vehicle_id,
                                        float random_factor, float explosion_magnitude) = 0;
    virtual void set_fire_data(std::uint32_t object_id, bool is_lit, bool is_explosive,
                               vx_network_api* peers) = 0;
    virtual bool get_fire_data(std::uint32_t object_id, bool& out_is_lit) = 0;
    // 56.
    virtual bool get_character_vehicle(std::uint32_t object_id, std::uint32_t& out_vehicle_id) = 0;
    // 61-62. An error text, or "" when a seat request was queued (also written to the out); the two
    // forms, at a voxel and by name, call the one that takes the seat's address.
    virtual vx_string set_seated(vx_string& out_message, script_request_queue& requests,
                                 std::uint32_t object_id, const script_component_address& seat) = 0;
    vx_string set_seated_at_voxel(vx_string& out_message, script_request_queue& requests,
                                  std::uint32_t object_id, std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return set_seated(out_message, requests, object_id,
                          script_component_address::at_voxel(vehicle_id, voxel));
    }
    vx_string set_seated_by_name(vx_string& out_message, script_request_queue& requests,
                                 std::uint32_t object_id, std::uint32_t vehicle_id,
                                 const vx_string& seat_name)
    {
        return set_seated(out_message, requests, object_id,
                          script_component_address::by_name(vehicle_id, seat_name));
    }
    // 118.
    virtual void set_object_transform(vx_network_api* peers, std::uint32_t object_id,
                                      const vx_vec3d& position, bool teleport) = 0;
    // 134.
    virtual bool object_exists(std::uint32_t object_id) = 0;

    // Whether the add-on (its path) made all the spawns and seat requests it may this tick (the
    // refusal reported as any other): a spawn of its is then refused before its arguments are read
    // in full. False when nothing is counted.
    [[nodiscard]] virtual bool addon_spawns_spent(std::string_view /*addon*/) { return false; }

protected:
    script_object_operations() = default;
    script_object_operations(const script_object_operations&) = default;
    script_object_operations& operator=(const script_object_operations&) = default;
    // Nothing deletes through the interface.
    ~script_object_operations() = default;
};
