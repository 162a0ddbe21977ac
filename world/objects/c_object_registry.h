#pragma once
// c_object_registry: every object record of the world (in the order they were added), the same
// records sorted by object id for lookups, the records that are indexed for streaming, and the
// counter that gives out object ids.
//
// Stored form, in the element the scene gives ("dynamics"): attribute "object_counter" (left out
// when 0) and child "pseudo_data" with one "object" element per record in id order; removed and
// transient records are left out. Binary: the counter (4 bytes), the record count in the
// stream's list form and the records in id order, transient ones included, removed ones not.
// The save passes the registry through the snapshot format (u32 count); the wire form (u16
// count) refuses to carry more than 32,768 records rather than cut the count.
//
// On the authority every stored record is indexed: kept in `indexed_records` and, when its
// position is finite, in a spatial tree as a box of +-10 m around it. A client indexes nothing
// and changes its records only from the server's events (get_or_create_record,
// spawn_object_client, apply_record_data, remove_record), which do nothing on the authority.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "world/objects/c_object_record.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class vx_log_output;
class vx_physics_scene;
class vx_worker_pool;
class c_scene_object;
class c_scene_object_character;
class c_scene_vehicle_body;
class c_vehicle_local_container;
class live_creature_syncs;

// Makes the live objects of records and releases them before they go. The registry alone makes
// plain scene objects; the scene installs one that also makes characters.
class live_object_maker
{
public:
    [[nodiscard]] virtual vx_owned_ptr<c_scene_object> make(c_object_record& record) = 0;
    // Gives back what the live object holds outside itself; physics may be null at teardown.
    virtual void release(c_object_record& record, vx_physics_scene* physics) = 0;

protected:
    ~live_object_maker() = default;
};

class c_object_registry
{
public:
    // Half the edge of a record's box in the spatial tree (metres).
    static constexpr double index_half_extent = 10.0;

    c_object_registry();
    ~c_object_registry();
    c_object_registry(const c_object_registry&) = delete;
    c_object_registry& operator=(const c_object_registry&) = delete;

    // A new record with the next object id, appended and indexed.
    c_object_record& create_object_record(const vx_mat4d& transform, e_dynamic_object_type type);
    // The same without indexing, for things that are spawned at once.
    c_object_record& create_record_unindexed(const vx_mat4d& transform, e_dynamic_object_type type);
    // A new character record (type 1), indexed: look angles, char type, outfit category and
    // colour seed as given, the gender from the tick thread's generator (random_next() % 2 == 1
    // is male), the facing vector minus the transform's third column.
    c_object_record& create_character_record(const vx_mat4d& transform, const vx_vec2& look_angles = {},
                                             std::int32_t char_type = 1, std::int32_t outfit = 0,
                                             std::int32_t colour_seed = 0);
    // A new animal record (type 59), indexed, with health 500 x size (kind 1: 5000, kind 4:
    // 40000; kind 0 above size 10: five times more). Null when the size is not a finite number.
    c_object_record* create_animal_record(const vx_mat4d& transform, std::int32_t kind, float size);
    // A new creature record (type 72), indexed, with health strength x 100 x size. Null for a
    // kind outside 0 to 104 or a size that is not a finite number.
    c_object_record* create_creature_record(const vx_mat4d& transform, std::int32_t kind, float size);
    // The record with the id, unchanged; when there is none, an empty record read from the
    // snapshot bytes (a record's binary form) and put at its place in the id order, indexed only
    // on the authority. The new record keeps the id asked for, whatever id the bytes hold.
    c_object_record& get_or_create_record(std::uint32_t object_id, std::span<const std::uint8_t> data);
    // Binary search of the id-sorted list (ids compared unsigned).
    [[nodiscard]] c_object_record* find_record(std::uint32_t object_id) const;
    // The live object of a live record with the id; null for a stored or unknown one.
    [[nodiscard]] c_scene_object* find_live_object(std::uint32_t object_id) const;
    // The one lookup of a character by object id: the live character of the record with the id;
    // null for id 0, an unknown record, one without a live object or a live object of another kind.
    [[nodiscard]] c_scene_object_character* find_live_character(std::uint32_t object_id) const;
    // Client side: makes the live object of a stored record (state 0) and puts it in the live
    // list. Nothing on the authority.
    void spawn_object_client(c_object_record& record);
    // Client side: reads a snapshot into the record with the id, keeping its id. Nothing on the
    // authority or for an unknown id.
    void apply_record_data(std::uint32_t object_id, std::span<const std::uint8_t> data);
    // Client side: releases the record's live object and deletes it. Nothing on the authority
    // or for an unknown id.
    void remove_record(vx_physics_scene& physics, std::uint32_t object_id);
    // The authority's spawn of a new record: its live object (no physics body yet) and a place in
    // the live list.
    void spawn_object(c_object_record& record);
    // Releases every live object's physics, deletes every record and empties the lists.
    void clear(vx_physics_scene& physics);
    // The record's live object from the installed maker (a plain scene object without one);
    // nothing when it has one.
    void make_live_object(c_object_record& record);
    // Releases the record's live object (runtime objects, then physics) and frees it.
    void release_live_object(c_object_record& record, vx_physics_scene* physics);
    // What is attached to the record's live object lets go, then it is released. A character of
    // no player keeps its attachments without `force` (its record reattaches it when it loads
    // again). Defined with the detach operations of the scene (character_detach_ops).
    void detach_live_object(c_object_record& record, vx_physics_scene* physics, bool force);

    // After each physics step, every live record's objects follow their bodies: a character's
    // own sync, else a movable's body transform (on the authority a drill rod also into its
    // track and its drill attachment into the copy), else an animal's, else a creature's own.
    // With `apart` and `pool`, many creatures follow theirs side by side first, their commands
    // handed on at their turns. Defined with the live objects (object_sync_records.cpp).
    void sync_live_transforms(vx_physics_scene& physics, live_creature_syncs* apart = nullptr,
                              vx_worker_pool* pool = nullptr);
    // Client side of the physics sync event: the bytes into the first live object of the record
    // with the id, in the order character, movable, fire node, animal. Unknown ids, stored
    // records and creatures change nothing; values that are not finite are not applied.
    void apply_physics_state(vx_physics_scene& physics, std::uint32_t object_id,
                             std::span<const std::uint8_t> bytes);
    // Sticks every waiting bomb (a live kind-99 movable not attached, its record not removed)
    // to the vehicle body or record its bomb keys name, once per tick after the records'
    // updates. A bomb whose target is not there yet waits for the next tick; one that stuck, or
    // names nothing, leaves the list. Defined with the scene (object_bomb_attachments.cpp).
    void reattach_bombs(vx_physics_scene& physics, c_vehicle_local_container& vehicles);
    // Puts the record's id on the bombs' waiting list (once).
    void note_waiting_bomb(std::uint32_t object_id);
    [[nodiscard]] const vx_ring_array<std::uint32_t>& waiting_bombs() const { return m_waiting_bombs; }

    // Puts a record in the index; nothing when it is there already. A record whose position is
    // not finite, or an animal record of a kind outside 0 to 4 or a size that is not a number
    // above 0, joins the indexed list but not the tree; the result is then false.
    bool index_record(c_object_record& record);
    // Takes a record out of the index, keeping the order of the rest; nothing when it is not there.
    void unindex_record(c_object_record& record);
    // A moved record: its box in the tree taken to its position now, its place in the indexed list
    // kept (no walk of that list); out of the tree, false, when the position is not finite. Nothing
    // for a record that is not indexed.
    bool reindex_record(c_object_record& record);
    [[nodiscard]] bool is_indexed(const c_object_record& record) const;
    // Appends every record whose box in the tree overlaps the query box (boxes that touch
    // overlap), in the tree's order.
    void query_index(const vx_aabbd& box, std::vector<c_object_record*>& out) const;
    // The same, keeping only records whose box also comes within `radius` of `centre`: every
    // record whose position lies within the radius is among them.
    void query_index_near(const vx_aabbd& box, const vx_vec3d& centre, double radius,
                          std::vector<c_object_record*>& out) const;

    // The live list: records in streaming state 4, in the order they went live.
    // Appends the record (state 4); nothing when it is there already.
    void add_live(c_object_record& record);
    // Takes the record out of the live list keeping the order of the rest; false when absent.
    bool remove_live(c_object_record& record);
    [[nodiscard]] const vx_ring_array<c_object_record*>& live_records() const { return m_live_records; }
    // Releases the record's live object, takes it out of every list and deletes it.
    void destroy_record(c_object_record& record, vx_physics_scene& physics);
    // After loading: indexes every stored record that is not indexed, not removed and not
    // transient. Records kept out of the tree (position not finite) are reported in one line,
    // animal records kept out for their kind or size in one line each.
    void index_stored_records();

    // The stored form (see above) under `parent`, both directions and modes. Reading XML appends
    // the records it finds; reading binary replaces the records (a registry whose records have
    // live objects is cleared with clear() first). Loaded records are not indexed. A record
    // whose id is already taken is dropped, and the counter never stays below a loaded id.
    void serialise(vx_archive& archive, vx_xml_node* parent);

    [[nodiscard]] const vx_ring_array<vx_owned_ptr<c_object_record>>& records() const { return m_records; }
    [[nodiscard]] const vx_ring_array<c_object_record*>& records_by_id() const { return m_records_by_id; }
    // Counts the changes of the id-sorted list: a record added or taken out, the list emptied.
    [[nodiscard]] std::uint64_t records_revision() const { return m_records_revision; }
    [[nodiscard]] const vx_ring_array<c_object_record*>& indexed_records() const { return m_indexed_records; }
    // The last id given out; the next record takes this plus one.
    [[nodiscard]] std::uint32_t object_counter() const { return m_object_counter; }

    // The role of this process: the authority indexes and streams; a client mirrors.
    bool is_authority = true;
    // Where the registry's console lines go; the console when null.
    vx_log_output* log = nullptr;
    // Not owned; must outlive the registry's records or be reset before it goes.
    live_object_maker* live_objects = nullptr;
    // Rate-limited lines of the live objects' read-back, into `log` (the console when null).
    [[nodiscard]] rate_limited_log& live_lines();

private:
    c_object_record& append(std::uint32_t object_id, const vx_mat4d& transform, e_dynamic_object_type type);
    // Adds a record made elsewhere at its place in the id order. Null (and the record dropped)
    // when its id is taken.
    c_object_record* adopt(vx_owned_ptr<c_object_record> record);
    // First position in the id-sorted list whose id is not below the given one.
    [[nodiscard]] std::uint32_t lower_bound(std::uint32_t object_id) const;
    void serialise_xml(vx_archive& archive, vx_xml_node* parent);
    void serialise_binary(vx_archive& archive);
    // serialise_binary's writer for the in-process snapshot format.
    void write_snapshot(vx_archive& archive);
    void destroy_records();
    void write_line(const char* line) const;

    std::uint32_t m_object_counter = 0;
    vx_ring_array<vx_owned_ptr<c_object_record>> m_records;
    vx_ring_array<c_object_record*> m_records_by_id;
    std::uint64_t m_records_revision = 0;
    vx_ring_array<c_object_record*> m_indexed_records;
    vx_ring_array<c_object_record*> m_live_records;
    std::unique_ptr<rate_limited_log> m_live_lines;
    // Ids of bombs waiting to be stuck, looked up each pass so a deleted record is simply dropped.
    vx_ring_array<std::uint32_t> m_waiting_bombs;
    object_index m_index;
};
