/*
 * Declares the abstract interface through which callers act on whole vehicles without seeing the
 * class that implements it. Vehicles are addressed by 32-bit id; the two file and add-on spawns
 * hand back a registry record instead, and vehicle_record_id turns that record into the id the
 * other calls take. Most lookups return a bool and write their result through reference
 * parameters.
 */
#pragma once
// script_vehicle_operations: what the scripts do to whole vehicles: spawn, move, reset, despawn,
// read, damage and label them. c_script_operators_vehicles.cpp implements it. The numbers are the
// operations' places in script_operation_order.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <cstdint>

// Declarations suffice for these four types, since only pointers and references to them appear
// below; this keeps the Lua headers out of files that include this one.
struct lua_State;
struct vehicle_registry_record;
class vx_network_api;
class vx_platform;

class script_vehicle_operations
{
public:
    // 14-25.
    virtual vehicle_registry_record* spawn_vehicle_file(vx_platform* platform, const vx_string& path,
                                                        const vx_mat4d& transform, std::int32_t file_store,
                                                        std::int32_t owner_peer_id) = 0;
    // Null is the not-found value, so test the result before passing it to vehicle_record_id,
    // which takes a reference.
    virtual vehicle_registry_record* spawn_addon_vehicle(vx_platform* platform, std::uint32_t addon_index,
                                                         std::int32_t component_id, const vx_mat4d& transform,
                                                         std::int32_t owner_peer_id) = 0;
    // The requested transform and the reported one are separate parameters; read out_transform
    // only after a true result.
    virtual bool set_vehicle_transform(std::uint32_t vehicle_id, const vx_mat4d& transform,
                                       std::uint16_t peer_id, vx_mat4d& out_transform, bool is_safe) = 0;
    virtual bool is_location_clear(const vx_mat4d& transform, const vx_vec3& size) = 0;
    virtual void reset_vehicle_state(std::uint32_t vehicle_id) = 0;
    virtual void despawn_vehicle(std::uint32_t vehicle_id, bool is_instant) = 0;
    // A reference cannot be absent, so callers pass some voxel even when use_voxel is false.
    virtual bool get_vehicle_transform(std::uint32_t vehicle_id, vx_mat4d& out_transform,
                                       const vx_vec3i& voxel, bool use_voxel) = 0;
    virtual bool get_vehicle_name(std::uint32_t vehicle_id, vx_string& out_name, bool& out_is_simulating) = 0;
    virtual bool get_vehicle_local(std::uint32_t vehicle_id, bool& out_is_local) = 0;
    // Pushes nothing when not found.
    virtual bool push_vehicle_data(lua_State* state, std::uint32_t vehicle_id) = 0;
    virtual void set_vehicle_transponder(std::uint32_t vehicle_id, bool is_active) = 0;
    virtual void clean_vehicles() = 0;
    // 53.
    virtual void add_vehicle_damage(std::uint32_t vehicle_id, float damage, float radius,
                                    std::int32_t voxel_x, std::int32_t voxel_y, std::int32_t voxel_z) = 0;
    // 105. Always false.
    virtual bool spawn_vehicle_rope(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                    std::uint32_t second_vehicle_id, const vx_vec3i& second_voxel,
                                    float rope_length, std::int32_t rope_kind) = 0;
    // 119-120.
    virtual void eject_vehicle_characters(std::uint32_t vehicle_id) = 0;
    virtual std::uint32_t get_vehicle_fire_count(std::uint32_t vehicle_id) = 0;
    // 126.
    virtual void set_vehicle_tooltip(std::uint32_t vehicle_id, const vx_string& text) = 0;
    // 133.
    virtual bool vehicle_exists(std::uint32_t vehicle_id) = 0;

    // Beside the table: the id of a record a vehicle spawn returned, for callers that know the
    // record's type by declaration only.
    virtual std::uint32_t vehicle_record_id(const vehicle_registry_record& record) = 0;

protected:
    // Protected, like the copy operations below, so that only an implementing class can create
    // this part, and two implementations cannot be copied or assigned through references to the
    // interface.
    script_vehicle_operations() = default;
    script_vehicle_operations(const script_vehicle_operations&) = default;
    script_vehicle_operations& operator=(const script_vehicle_operations&) = default;
    // Nothing deletes through the interface.
    ~script_vehicle_operations() = default;
};
