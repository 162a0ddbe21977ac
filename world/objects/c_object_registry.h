#pragma once
// c_object_registry: every object record of the world (creation order), the same records sorted
// by object id for lookups, and the parameters of the spatial index.

#include "engine/core/math/vx_mat.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "world/objects/c_object_record.h"

#include <cstdint>
#include <span>

class vx_physics_scene;

class c_object_registry
{
public:
    // Cell size and smallest extent of the spatial index.
    static constexpr double spatial_cell_size = 1024.0;
    static constexpr double spatial_min_extent = 4.0;

    c_object_registry() = default;
    c_object_registry(const c_object_registry&) = delete;
    c_object_registry& operator=(const c_object_registry&) = delete;

    // A new character record with the next object id at the transform, appended and indexed.
    c_object_record& create_character_record(const vx_mat4d& transform);
    // The record with the id; when there is none, a character record with that id is made at the
    // origin, appended and indexed at its place. The serialised record is not read here: the
    // record's own reader fills it.
    c_object_record& get_or_create_record(std::uint32_t object_id, std::span<const std::uint8_t> data);
    // Binary search of the id-sorted list.
    [[nodiscard]] c_object_record* find_record(std::uint32_t object_id) const;
    // Makes the live object of a record that has none (a client's copy).
    void spawn_object_client(c_object_record& record);
    // Releases every live object's physics, deletes every record and empties the lists.
    void clear(vx_physics_scene& physics);

    [[nodiscard]] const vx_ring_array<vx_owned_ptr<c_object_record>>& records() const { return m_records; }
    [[nodiscard]] const vx_ring_array<c_object_record*>& records_by_id() const { return m_records_by_id; }
    [[nodiscard]] std::uint32_t next_object_id() const { return m_next_object_id; }

private:
    c_object_record& append(std::uint32_t object_id, const vx_mat4d& transform, std::int32_t type);
    // First position in the id-sorted list whose id is not below the given one.
    [[nodiscard]] std::uint32_t lower_bound(std::uint32_t object_id) const;

    // The last id handed out; the next record takes this plus one.
    std::uint32_t m_next_object_id = 0;
    vx_ring_array<vx_owned_ptr<c_object_record>> m_records;
    vx_ring_array<c_object_record*> m_records_by_id;
};
