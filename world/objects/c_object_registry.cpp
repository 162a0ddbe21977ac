/*
 * Owns the world's object records and keeps several views of them in step: an owning list in order
 * of arrival, a list sorted by id for binary search, an indexed list backed by a spatial tree, and
 * a live list. Records that are created, received or loaded all enter through adopt, which refuses
 * a taken id and raises the id counter. The other lists and the tree hold plain pointers, so a
 * record has to leave them before the owning list frees it. Spawning makes a record's live object
 * and then sets state 4 with a place in the live list. Saving and loading walk the records in id
 * order, and indexing loaded records is a separate step afterwards.
 */
#include "world/objects/c_object_registry.h"

#include "engine/core/math/transform_orthonormal.h"

#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creature_kind.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace
{

// Shared by the XML and the binary paths, so a record is written and read back under the same
// flags in both.
const vx_serialise_context record_context(nullptr, nullptr, serialise_flags_full);

// The tree's root: centred on the world origin, 2^18 m across; records farther out still index
// (nodes keep the exact union of their boxes), only less finely.
constexpr float index_root_size = 262144.0f;
// Items settle in nodes no smaller than this (a quarter of their edge), a few records to a node:
// a query of a streaming box then visits a few hundred nodes rather than one per record.
constexpr float index_item_level = 80.0f;

// The tree query's output taken straight into the caller's list of records.
struct record_list_writer
{
    // A reference to the caller's list: results are appended after whatever it already holds, and
    // the list must outlive the query.
    std::vector<c_object_record*>& out;
    void push_back(const object_index::item* item) { out.push_back(item->data->record); }
};

// Sets the three health values of a new animal or creature.
void set_health(c_object_record& record, float health)
{
    // All three start equal, so a new record shows no health change between its previous and
    // current value.
    record.pseudo_health = health;
    record.pseudo_max_health = health;
    record.pseudo_previous_health = health;
}

} // namespace

c_object_registry::c_object_registry() : m_index(vx_vec3{}, index_root_size, index_item_level) {}

// No physics scene is at hand here, so the maker gets null and only gives back what it holds
// elsewhere. The live objects themselves are freed with their records in destroy_records, which is
// why the maker has to be called first.
c_object_registry::~c_object_registry()
{
    if (live_objects != nullptr)
    {
        for (vx_owned_ptr<c_object_record>& record : m_records)
        {
            if (record->live_object)
                live_objects->release(*record, nullptr);
        }
    }
    destroy_records();
}

namespace
{

// An animal record whose kind (0 to 4) or size (finite, above 0) can never go live with a body.
bool animal_record_refused(const c_object_record& record)
{
    // The greater-than test is negated so that a size of exactly 0 is refused as well. Kind 4 at
    // size 0.5 passes, while kind 5 or size 0 does not. Records of other types are not refused
    // here whatever their animal fields hold.
    return record.type == dynamic_object_type_animal &&
           (record.animal_type < 0 || record.animal_type > 4 || !std::isfinite(record.animal_scale) ||
            !(record.animal_scale > 0.0f));
}

// A creature record of a kind outside the kind table can never go live.
bool creature_record_refused(const c_object_record& record)
{
    return record.type == dynamic_object_type_creature && !creature_kind_is_valid(record.creature_type);
}

} // namespace

void c_object_registry::make_live_object(c_object_record& record)
{
    // Makes the call repeatable: an existing live object is kept. State and the live list are not
    // touched here; add_live does that.
    if (record.live_object)
        return;
    record.live_object =
        live_objects != nullptr ? live_objects->make(record) : vx_make_owned<c_scene_object>();
}

void c_object_registry::release_live_object(c_object_record& record, vx_physics_scene* physics)
{
    if (!record.live_object)
        return;
    // The maker goes first because it works from the record while its live object still exists.
    // Physics follows, and the object is freed last. Without a physics scene the middle step is
    // skipped.
    if (live_objects != nullptr)
        live_objects->release(record, physics);
    if (physics != nullptr)
        record.live_object->release_physics(*physics);
    record.live_object.reset(nullptr);
}

c_object_record& c_object_registry::create_object_record(const vx_mat4d& transform,
                                                         e_dynamic_object_type type)
{
    // Indexing happens before the caller fills in fields of its own. A creator that needs its
    // fields set first uses create_record_unindexed and calls index_record itself, as
    // create_character_record does.
    c_object_record& record = create_record_unindexed(transform, type);
    index_record(record);
    return record;
}

c_object_record& c_object_registry::create_record_unindexed(const vx_mat4d& transform,
                                                            e_dynamic_object_type type)
{
    // Raised before use, so the first id of an empty registry is 1. Since adopt keeps the counter
    // at or above each stored id, the new id sorts to the end of the id list.
    ++m_object_counter;
    // A placement with scaled or skewed axes keeps only its rotation.
    vx_mat4d placed = transform;
    // When the axes can't be made orthonormal, the copy is set back to the transform as given, so
    // no half-changed matrix is stored.
    if (!transform_orthonormalise(placed))
        placed = transform;
    return append(m_object_counter, placed, type);
}

c_object_record& c_object_registry::create_character_record(const vx_mat4d& transform,
                                                            const vx_vec2& look_angles,
                                                            std::int32_t char_type, std::int32_t outfit,
                                                            std::int32_t colour_seed)
{
    c_object_record& record = create_record_unindexed(transform, dynamic_object_type_character);
    record.char_type = char_type;
    record.char_outfit = outfit;
    record.char_color_seed = colour_seed;
    record.char_orientation = look_angles;
    record.visual_data.is_male = random_next() % 2 == 1;
    // Subtracted from +0 so that a zero axis stays +0 (a -0 would not survive the save's text).
    record.char_tail_offset = {static_cast<float>(0.0 - transform[8]), static_cast<float>(0.0 - transform[9]),
                               static_cast<float>(0.0 - transform[10])};
    index_record(record);
    return record;
}

c_object_record* c_object_registry::create_animal_record(const vx_mat4d& transform, std::int32_t kind,
                                                         float size)
{
    // Checked before anything is created, so a refused call uses up no id and leaves the lists
    // unchanged.
    if (!std::isfinite(size))
        return nullptr;
    float health = 500.0f;
    if (kind == 1)
        health = 5000.0f;
    else if (kind == 4)
        health = 40000.0f;
    health *= size;
    // The limit itself is not included. Kind 0 at size 10 gets 500 x 10 = 5000, while size 12 gets
    // 500 x 12 x 5 = 30000.
    if (kind == 0 && size > 10.0f)
        health *= 5.0f;
    c_object_record& record = create_object_record(transform, dynamic_object_type_animal);
    set_health(record, health);
    record.animal_type = kind;
    record.animal_scale = size;
    return &record;
}

c_object_record* c_object_registry::create_creature_record(const vx_mat4d& transform, std::int32_t kind,
                                                           float size)
{
    // The kind has to be in the definition table because health comes from its strength: strength
    // 3 at size 2 gives 3 x 100 x 2 = 600. As with animals, the check comes before an id is spent.
    const c_creature_definition* definition = creature_definition_find(kind);
    if (definition == nullptr || !std::isfinite(size))
        return nullptr;
    c_object_record& record = create_object_record(transform, dynamic_object_type_creature);
    set_health(record, definition->strength * 100.0f * size);
    record.creature_type = kind;
    record.creature_scale = size;
    return &record;
}

c_object_record& c_object_registry::get_or_create_record(std::uint32_t object_id,
                                                         std::span<const std::uint8_t> data)
{
    // A record that is already known wins and the bytes are ignored; apply_record_data is the way
    // to update one.
    if (c_object_record* found = find_record(object_id))
        return *found;
    // The counter moves past the id (see adopt), so ids handed out later never collide with it.
    c_object_record& record = append(object_id, vx_mat4d{}, dynamic_object_type_none);
    record.read_binary_snapshot(data);
    // The list order rests on the id the record was looked up by.
    record.id = object_id;
    // The bytes may carry another state, but this record has no live object yet. State 0 is also
    // what spawn_object_client requires before it will spawn the record.
    record.state = 0;
    if (is_authority)
        index_record(record);
    return record;
}

c_object_record* c_object_registry::find_record(std::uint32_t object_id) const
{
    // Signed halving over the id-sorted list; ids compare unsigned.
    std::int64_t lo = 0;
    // Signed 64-bit bounds let hi reach -1, both for an empty list and when the search moves below
    // the first entry. The loop then ends and the result is null.
    std::int64_t hi = static_cast<std::int64_t>(m_records_by_id.size()) - 1;
    while (lo <= hi)
    {
        const std::int64_t mid = lo + (hi - lo) / 2;
        c_object_record* record = m_records_by_id.at(static_cast<std::uint32_t>(mid));
        if (record->id == object_id)
            return record;
        if (record->id > object_id)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

c_scene_object* c_object_registry::find_live_object(std::uint32_t object_id) const
{
    const c_object_record* record = find_record(object_id);
    // State 4 is set by add_live, so an object made with make_live_object alone is not found here.
    // find_live_character looks at the live object and not at the state.
    if (record == nullptr || record->state != 4)
        return nullptr;
    return record->live_object.get();
}

c_scene_object_character* c_object_registry::find_live_character(std::uint32_t object_id) const
{
    const c_object_record* record = object_id != 0 ? find_record(object_id) : nullptr;
    return record != nullptr && record->live_object ? record->live_object->as_character() : nullptr;
}

void c_object_registry::spawn_object_client(c_object_record& record)
{
    // Spawning sets state 4, so a repeated spawn event for the same record stops here.
    if (is_authority || record.state != 0)
        return;
    spawn_object(record);
}

void c_object_registry::apply_record_data(std::uint32_t object_id, std::span<const std::uint8_t> data)
{
    if (is_authority)
        return;
    c_object_record* record = find_record(object_id);
    if (record == nullptr)
        return;
    (void)record->read_binary_snapshot(data);
    // The list order rests on the id; the bytes never move a record.
    record->id = object_id;
}

void c_object_registry::remove_record(vx_physics_scene& physics, std::uint32_t object_id)
{
    if (is_authority)
        return;
    c_object_record* record = find_record(object_id);
    if (record == nullptr)
        return;
    // Marked while the record still exists; destroy_record frees it, and the reference must not be
    // used after that.
    record->mark_removed();
    destroy_record(*record, physics);
}

void c_object_registry::spawn_object(c_object_record& record)
{
    // The object is made before the record is announced as live, so a record in the live list
    // already has one to work with.
    make_live_object(record);
    add_live(record);
}

void c_object_registry::clear(vx_physics_scene& physics)
{
    // Live objects need their records and the physics scene to let go, so they are released before
    // destroy_records frees the records. The id counter is left as it is, so new records continue
    // from the last id and don't start again at 1.
    for (vx_owned_ptr<c_object_record>& record : m_records)
        release_live_object(*record, &physics);
    destroy_records();
}

bool c_object_registry::index_record(c_object_record& record)
{
    // A second call adds no duplicate. It repeats the earlier answer: true if the record has a
    // node in the tree, false if it was kept out.
    if (record.is_indexed)
        return record.index_node != nullptr;
    m_indexed_records.push_back(&record);
    // Set before the checks below, so a refused record still counts as indexed and sits in the
    // list with a null node. unindex_record and reindex_record rely on that to handle both cases.
    record.is_indexed = true;
    const vx_vec3d at = record.position();
    if (!vx_vec3_is_finite(at) || !transform_is_finite(record.transform) || animal_record_refused(record) ||
        creature_record_refused(record))
        return false;
    const vx_vec3d half{index_half_extent, index_half_extent, index_half_extent};
    auto entry = vx_make_owned<object_index_entry>();
    entry->record = &record;
    // The box reaches 10 m each way, so a record at x = 25 covers 15 to 35. The tree takes over
    // the entry, and the returned node is kept because it is the handle needed to remove the
    // record later.
    record.index_node = m_index.insert(at - half, at + half, std::move(entry));
    return true;
}

void c_object_registry::unindex_record(c_object_record& record)
{
    if (!record.is_indexed)
        return;
    record.is_indexed = false;
    if (record.index_node != nullptr)
    {
        m_index.remove(record.index_node);
        record.index_node = nullptr;
    }
    // A walk of the whole list, at worst. index_record adds a record once only, so the search can
    // stop at the first match.
    for (std::uint32_t i = 0; i < m_indexed_records.size(); ++i)
    {
        if (m_indexed_records.at(i) == &record)
        {
            m_indexed_records.erase_at(i);
            return;
        }
    }
}

bool c_object_registry::reindex_record(c_object_record& record)
{
    if (!record.is_indexed)
        return false;
    // The old box goes first, whatever the new position is, so a record whose position turns bad
    // is not found at its old place. One that was kept out earlier has no node here and enters the
    // tree once its values pass the checks.
    if (record.index_node != nullptr)
    {
        m_index.remove(record.index_node);
        record.index_node = nullptr;
    }
    const vx_vec3d at = record.position();
    if (!vx_vec3_is_finite(at) || !transform_is_finite(record.transform) || animal_record_refused(record) ||
        creature_record_refused(record))
        return false;
    const vx_vec3d half{index_half_extent, index_half_extent, index_half_extent};
    auto entry = vx_make_owned<object_index_entry>();
    entry->record = &record;
    record.index_node = m_index.insert(at - half, at + half, std::move(entry));
    return true;
}

void c_object_registry::note_waiting_bomb(std::uint32_t object_id)
{
    // A linear search for duplicates. Ids are stored rather than pointers, so an entry can't
    // dangle when its record is deleted.
    for (const std::uint32_t id : m_waiting_bombs)
    {
        if (id == object_id)
            return;
    }
    m_waiting_bombs.push_back(object_id);
}

void c_object_registry::add_live(c_object_record& record)
{
    // Set even when the record is already listed, so a record passed in here ends up in state 4
    // either way.
    record.state = 4;
    for (const c_object_record* live : m_live_records)
    {
        if (live == &record)
            return;
    }
    m_live_records.push_back(&record);
}

bool c_object_registry::remove_live(c_object_record& record)
{
    // Only the list changes: the record keeps its state and its live object, and the caller deals
    // with those.
    for (std::uint32_t i = 0; i < m_live_records.size(); ++i)
    {
        if (m_live_records.at(i) == &record)
        {
            (void)m_live_records.erase_at(i);
            return true;
        }
    }
    return false;
}

void c_object_registry::destroy_record(c_object_record& record, vx_physics_scene& physics)
{
    // The order matters. The live object, the live list, the index and the id list all need the
    // record itself, and the id search reads its id. The owning list comes last because erasing
    // there frees the record, and the reference is dead from then on.
    release_live_object(record, &physics);
    (void)remove_live(record);
    unindex_record(record);
    const std::uint32_t at = lower_bound(record.id);
    // The pointer is compared and not just the id, so an entry of another record under the same id
    // is left alone and the revision stays put.
    if (at < m_records_by_id.size() && m_records_by_id.at(at) == &record)
    {
        (void)m_records_by_id.erase_at(at);
        ++m_records_revision;
    }
    for (std::uint32_t i = 0; i < m_records.size(); ++i)
    {
        if (m_records.at(i).get() == &record)
        {
            (void)m_records.erase_at(i);
            return;
        }
    }
}

bool c_object_registry::is_indexed(const c_object_record& record) const
{
    // Also true for a record in the indexed list that was kept out of the tree, so it does not
    // promise that a query can find it.
    return record.is_indexed;
}

void c_object_registry::query_index(const vx_aabbd& box, std::vector<c_object_record*>& out) const
{
    record_list_writer writer{out};
    // The query walks the tree without changing it.
    const_cast<object_index&>(m_index).query(writer, box);
}

void c_object_registry::query_index_near(const vx_aabbd& box, const vx_vec3d& centre, double radius,
                                         std::vector<c_object_record*>& out) const
{
    record_list_writer writer{out};
    // Box and radius go to the tree together, so the caller's box should enclose the sphere it is
    // interested in. Results are appended, as in query_index.
    const_cast<object_index&>(m_index).query_near(writer, box, centre, radius);
}

void c_object_registry::index_stored_records()
{
    std::uint32_t outside = 0;
    for (vx_owned_ptr<c_object_record>& record : m_records)
    {
        // The order of the tests matters: index_record changes the lists, so it runs last and only
        // for a stored record that is due for indexing. Only a record it refused gets past this
        // line, and the code below finds out why.
        if (record->state != 0 || record->is_removed_or_transient() || record->is_indexed ||
            index_record(*record))
            continue;
        if (animal_record_refused(*record))
        {
            const std::string line = "[WARNING] animal record " + std::to_string(record->id) + " has kind " +
                                     std::to_string(record->animal_type) + " and size " +
                                     std::to_string(record->animal_scale) +
                                     "; it stays stored and is saved as it is";
            (void)live_lines().write("animal record", line);
            continue;
        }
        if (creature_record_refused(*record))
        {
            const std::string line = "[WARNING] creature record " + std::to_string(record->id) +
                                     " has kind " + std::to_string(record->creature_type) +
                                     "; it stays stored and is saved as it is";
            (void)live_lines().write("creature record", line);
            continue;
        }
        // Reached when neither kind nor size explains the refusal, which leaves the position or
        // the rest of the transform. These are counted and reported together after the loop.
        ++outside;
    }
    if (outside != 0)
    {
        const std::string line = "[WARNING] " + std::to_string(outside) +
                                 " object records have a position that is not a number; they stay "
                                 "stored and are saved as they are\n";
        write_line(line.c_str());
    }
}

void c_object_registry::serialise(vx_archive& archive, vx_xml_node* parent)
{
    if (archive.is_binary())
        serialise_binary(archive);
    else
        serialise_xml(archive, parent);
}

void c_object_registry::serialise_xml(vx_archive& archive, vx_xml_node* parent)
{
    // Handled before the records, so that when reading, adopt can raise it further: a stored
    // counter of 7 with a record of id 12 ends at 12.
    archive.serialise_u32(parent, "object_counter", m_object_counter, 0);
    if (archive.is_writing())
    {
        archive.serialise_child(parent, "pseudo_data",
                                [&](vx_xml_node* list)
                                {
                                    for (c_object_record* record : m_records_by_id)
                                    {
                                        if (record->is_removed_or_transient())
                                            continue;
                                        archive.serialise_child(record_context, list, "object", *record,
                                                                false);
                                    }
                                });
        return;
    }
    const vx_xml_node* list = vx_xml_document::first_child(parent, "pseudo_data");
    for (vx_xml_node* element = vx_xml_document::first_child(list, "object"); element != nullptr;
         element = vx_xml_document::next_sibling(element, "object"))
    {
        auto record = vx_make_owned<c_object_record>();
        record->serialise(record_context, archive, element);
        // The result is ignored on purpose: for a repeated id the first record stays and the later
        // one is freed.
        adopt(std::move(record));
    }
}

void c_object_registry::serialise_binary(vx_archive& archive)
{
    vx_binary_stream& stream = *archive.get_stream();
    // Only writing branches off here. Both binary formats are read by the code at the end of this
    // method, so write_snapshot has to keep to the layout expected there.
    if (archive.is_writing() && stream.format() == e_binary_format::snapshot)
    {
        write_snapshot(archive);
        return;
    }
    if (archive.is_writing())
    {
        // A removed record is not carried: its form has no removed flag, so it would come back
        // as a live part of the world.
        std::uint32_t kept = 0;
        for (const c_object_record* record : m_records_by_id)
            kept += record->is_removed ? 0 : 1;
        // The wire form's count is 16 bits: more records than its list takes fail the write
        // whole rather than send a cut count.
        if (stream.format() == e_binary_format::wire && kept > binary_list_max)
        {
            const std::string line = "[ERROR] The object registry holds " + std::to_string(kept) +
                                     " records, more than the " + std::to_string(binary_list_max) +
                                     " a network list carries; it is not written\n";
            write_line(line.c_str());
            // Marks the stream as failed so that the caller can tell. Nothing has been written at
            // this point, not even the counter.
            stream.mark_overrun();
            return;
        }
        stream.serialise_value(m_object_counter);
        // The count goes out before the records, which is why the kept ones were counted in a pass
        // of their own. With 5 records of which 2 are removed, 3 is written and the loop below
        // stops after the third.
        std::uint32_t count = stream.serialise_count(kept);
        for (c_object_record* record : m_records_by_id)
        {
            if (count == 0)
                break;
            if (record->is_removed)
                continue;
            record->serialise(record_context, archive, nullptr);
            --count;
        }
        return;
    }
    stream.serialise_value(m_object_counter);
    // The old records go before the count is read, so input cut short at this point leaves the
    // registry empty.
    destroy_records();
    const std::uint32_t count = stream.serialise_count(0);
    // Every record reads its type first, so a count beyond the input ends at the first cut record.
    for (std::uint32_t i = 0; i < count && !stream.overrun(); ++i)
    {
        auto record = vx_make_owned<c_object_record>();
        record->serialise(record_context, archive, nullptr);
        // A record that ran past the end of the input is only partly filled, so it is dropped; the
        // loop condition then ends the reading. Complete records before it stay.
        if (!stream.overrun())
            adopt(std::move(record));
    }
}

void c_object_registry::write_snapshot(vx_archive& archive)
{
    // The same bytes as the wire form's writer in the snapshot format, in one walk over the
    // records (each is far from the last in memory): the count is written once they are.
    vx_binary_stream& stream = *archive.get_stream();
    stream.serialise_value(m_object_counter);
    // Remembered before the placeholder count of 0 is written, because the real count is put over
    // it at the end.
    const std::uint32_t count_at = stream.position();
    (void)stream.serialise_count(0);
    // Without room for the placeholder there is no place to put the count later.
    if (stream.overrun())
        return;
    std::uint32_t kept = 0;
    const std::uint32_t total = m_records_by_id.size();
    // Most records (crates, flares, lumps) take about 300 bytes.
    stream.reserve_ahead(static_cast<std::size_t>(total) * 320);
    for (std::uint32_t i = 0; i < total; ++i)
    {
        // The next record is fetched while this one is written.
        if (i + 1 < total)
        {
            const auto* next = reinterpret_cast<const char*>(m_records_by_id.at(i + 1));
            // Steps through the record in 64-byte strides, so a record of 320 bytes would take 5
            // prefetches. These are only hints and have no effect on the bytes written.
            for (std::size_t line = 0; line < sizeof(c_object_record); line += 64)
                __builtin_prefetch(next + line);
        }
        c_object_record* record = m_records_by_id.at(i);
        // A removed record is not carried (see serialise_binary).
        if (record->is_removed)
            continue;
        record->serialise(record_context, archive, nullptr);
        ++kept;
    }
    (void)stream.overwrite_raw(count_at, &kept, sizeof(kept));
}

c_object_record& c_object_registry::append(std::uint32_t object_id, const vx_mat4d& transform,
                                           e_dynamic_object_type type)
{
    // The dereference relies on the id being free, since adopt returns null for a taken one.
    // Callers pass either a fresh counter value or an id that find_record has just failed to find.
    return *adopt(vx_make_owned<c_object_record>(object_id, transform, type));
}

c_object_record* c_object_registry::adopt(vx_owned_ptr<c_object_record> owned)
{
    const std::uint32_t at = lower_bound(owned->id);
    // Returning here destroys the owned record, and neither the counter nor the lists have changed
    // yet.
    if (at < m_records_by_id.size() && m_records_by_id.at(at)->id == owned->id)
        return nullptr;
    m_object_counter = std::max(m_object_counter, owned->id);
    c_object_record& record = *m_records.push_back(std::move(owned));
    m_records_by_id.push_back(&record);
    // The new pointer starts at the end and is swapped down to its place. Adding 7 to 3, 5, 9
    // gives at = 2 and the steps 3, 5, 9, 7 and then 3, 5, 7, 9. The highest id so far needs no
    // swap.
    for (std::uint32_t i = m_records_by_id.size() - 1; i > at; --i)
        std::swap(m_records_by_id.at(i), m_records_by_id.at(i - 1));
    ++m_records_revision;
    return &record;
}

std::uint32_t c_object_registry::lower_bound(std::uint32_t object_id) const
{
    std::uint32_t lo = 0;
    std::uint32_t hi = m_records_by_id.size();
    // Halves a half-open range. For ids 2, 5, 9 and a search for 6, mid 1 moves lo to 2, then mid
    // 2 moves hi to 2, and the result is 2. A search for 10 gives 3, the list's size, so callers
    // check the result before using it as an index.
    while (lo < hi)
    {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (m_records_by_id.at(mid)->id < object_id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void c_object_registry::write_line(const char* line) const
{
    log_or_console(log).write(line);
}

rate_limited_log& c_object_registry::live_lines()
{
    // Built on first use with the log set at that time and kept from then on, so the limiter's
    // record of earlier lines carries over between calls.
    if (!m_live_lines)
        m_live_lines = std::make_unique<rate_limited_log>(log_or_console(log));
    return *m_live_lines;
}

void c_object_registry::destroy_records()
{
    // Clearing the tree ends its nodes, so the records' handles to them are set to null next. The
    // lists of plain pointers are emptied before m_records, whose destruction frees the records
    // they point to.
    m_index.clear();
    for (vx_owned_ptr<c_object_record>& record : m_records)
        record->index_node = nullptr;
    m_live_records.destroy();
    m_waiting_bombs.destroy();
    m_indexed_records.destroy();
    m_records_by_id.destroy();
    // Raised even when the list was empty already, so a reader that compares revisions looks again
    // after each reset.
    ++m_records_revision;
    m_records.destroy();
}
