#pragma once
// c_object_registry: every object record of the world (in the order they were added), the same
// records sorted by object id for lookups, the records that are indexed for streaming, and the
// counter that gives out object ids.
//
// Stored form, in the element the scene gives ("dynamics"): attribute "object_counter" (left out
// when 0) and child "pseudo_data" with one "object" element per record in id order; removed and
// transient records are left out. Binary: the counter (4 bytes), the record count in the
// stream's list form and the records in id order, transient ones included, removed ones not.

#include "engine/core/math/vx_mat.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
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

    // A new record with the next object id, appended and indexed.
    c_object_record& create_object_record(const vx_mat4d& transform, e_dynamic_object_type type);
    // The same without indexing, for things that are spawned at once.
    c_object_record& create_record_unindexed(const vx_mat4d& transform, e_dynamic_object_type type);
    // A new character record (type 1) with the next object id, appended and indexed.
    c_object_record& create_character_record(const vx_mat4d& transform);
    // The record with the id, unchanged; when there is none, an empty record read from the
    // snapshot bytes (a record's binary form) and appended at its place, not indexed. The new
    // record keeps the id asked for, whatever id the bytes hold.
    c_object_record& get_or_create_record(std::uint32_t object_id, std::span<const std::uint8_t> data);
    // Binary search of the id-sorted list.
    [[nodiscard]] c_object_record* find_record(std::uint32_t object_id) const;
    // Makes the live object of a record that has none (a client's copy).
    void spawn_object_client(c_object_record& record);
    // The authority's spawn of a new record: its live object (no physics body yet) and a place in
    // the live list.
    void spawn_object(c_object_record& record);
    // Releases every live object's physics, deletes every record and empties the lists.
    void clear(vx_physics_scene& physics);

    // Puts a record in the index; nothing when it is there already.
    void index_record(c_object_record& record);
    // Takes a record out of the index, keeping the order of the rest; nothing when it is not there.
    void unindex_record(c_object_record& record);
    [[nodiscard]] bool is_indexed(const c_object_record& record) const;

    // The live list: records in streaming state 4, in the order they went live.
    // Appends the record (state 4); nothing when it is there already.
    void add_live(c_object_record& record);
    // Takes the record out of the live list keeping the order of the rest; false when absent.
    bool remove_live(c_object_record& record);
    [[nodiscard]] const vx_ring_array<c_object_record*>& live_records() const { return m_live_records; }
    // Releases the record's live object, takes it out of every list and deletes it.
    void destroy_record(c_object_record& record, vx_physics_scene& physics);
    // After loading: indexes every stored record that is not indexed, not removed and not
    // transient.
    void index_stored_records();

    // The stored form (see above) under `parent`, both directions and modes. Reading XML appends
    // the records it finds; reading binary replaces the records (a registry whose records have
    // live objects is cleared with clear() first). Loaded records are not indexed. A record
    // whose id is already taken is dropped, and the counter never stays below a loaded id.
    void serialise(vx_archive& archive, vx_xml_node* parent);

    [[nodiscard]] const vx_ring_array<vx_owned_ptr<c_object_record>>& records() const { return m_records; }
    [[nodiscard]] const vx_ring_array<c_object_record*>& records_by_id() const { return m_records_by_id; }
    [[nodiscard]] const vx_ring_array<c_object_record*>& indexed_records() const { return m_indexed_records; }
    // The last id given out; the next record takes this plus one.
    [[nodiscard]] std::uint32_t object_counter() const { return m_object_counter; }

private:
    c_object_record& append(std::uint32_t object_id, const vx_mat4d& transform, e_dynamic_object_type type);
    // Adds a record made elsewhere at its place in the id order. Null (and the record dropped)
    // when its id is taken.
    c_object_record* adopt(vx_owned_ptr<c_object_record> record);
    // First position in the id-sorted list whose id is not below the given one.
    [[nodiscard]] std::uint32_t lower_bound(std::uint32_t object_id) const;
    void serialise_xml(vx_archive& archive, vx_xml_node* parent);
    void serialise_binary(vx_archive& archive);
    void destroy_records();

    std::uint32_t m_object_counter = 0;
    vx_ring_array<vx_owned_ptr<c_object_record>> m_records;
    vx_ring_array<c_object_record*> m_records_by_id;
    vx_ring_array<c_object_record*> m_indexed_records;
    vx_ring_array<c_object_record*> m_live_records;
};
