#include "world/objects/c_object_registry.h"

#include "engine/physics/vx_physics_scene.h"

#include <algorithm>
#include <utility>

namespace
{

const vx_serialise_context record_context(nullptr, nullptr, serialise_flags_full);

} // namespace

c_object_record& c_object_registry::create_object_record(const vx_mat4d& transform,
                                                         e_dynamic_object_type type)
{
    c_object_record& record = create_record_unindexed(transform, type);
    index_record(record);
    return record;
}

c_object_record& c_object_registry::create_record_unindexed(const vx_mat4d& transform,
                                                            e_dynamic_object_type type)
{
    ++m_object_counter;
    return append(m_object_counter, transform, type);
}

c_object_record& c_object_registry::create_character_record(const vx_mat4d& transform)
{
    return create_object_record(transform, dynamic_object_type_character);
}

c_object_record& c_object_registry::get_or_create_record(std::uint32_t object_id,
                                                         std::span<const std::uint8_t> data)
{
    if (c_object_record* found = find_record(object_id))
        return *found;
    // The counter moves past the id (see adopt), so ids handed out later never collide with it.
    c_object_record& record = append(object_id, vx_mat4d{}, dynamic_object_type_none);
    record.read_binary_snapshot(data);
    // The list order rests on the id the record was looked up by.
    record.id = object_id;
    record.state = 0;
    return record;
}

c_object_record* c_object_registry::find_record(std::uint32_t object_id) const
{
    const std::uint32_t at = lower_bound(object_id);
    if (at < m_records_by_id.size() && m_records_by_id.at(at)->id == object_id)
        return m_records_by_id.at(at);
    return nullptr;
}

void c_object_registry::spawn_object_client(c_object_record& record)
{
    if (!record.live_object)
        record.live_object = vx_make_owned<c_scene_object>();
}

void c_object_registry::spawn_object(c_object_record& record)
{
    spawn_object_client(record);
    add_live(record);
}

void c_object_registry::clear(vx_physics_scene& physics)
{
    for (vx_owned_ptr<c_object_record>& record : m_records)
    {
        if (record->live_object)
            record->live_object->release_physics(physics);
    }
    destroy_records();
}

void c_object_registry::index_record(c_object_record& record)
{
    if (!record.is_indexed)
    {
        m_indexed_records.push_back(&record);
        record.is_indexed = true;
    }
}

void c_object_registry::unindex_record(c_object_record& record)
{
    if (!record.is_indexed)
        return;
    record.is_indexed = false;
    for (std::uint32_t i = 0; i < m_indexed_records.size(); ++i)
    {
        if (m_indexed_records.at(i) == &record)
        {
            m_indexed_records.erase_at(i);
            return;
        }
    }
}

void c_object_registry::add_live(c_object_record& record)
{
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
    if (record.live_object)
        record.live_object->release_physics(physics);
    (void)remove_live(record);
    unindex_record(record);
    const std::uint32_t at = lower_bound(record.id);
    if (at < m_records_by_id.size() && m_records_by_id.at(at) == &record)
        (void)m_records_by_id.erase_at(at);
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
    return record.is_indexed;
}

void c_object_registry::index_stored_records()
{
    for (vx_owned_ptr<c_object_record>& record : m_records)
    {
        if (record->state == 0 && !record->is_removed_or_transient())
            index_record(*record);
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
        adopt(std::move(record));
    }
}

void c_object_registry::serialise_binary(vx_archive& archive)
{
    vx_binary_stream& stream = *archive.get_stream();
    stream.serialise_value(m_object_counter);
    if (archive.is_writing())
    {
        // A removed record is not carried: its form has no removed flag, so it would come back
        // as a live part of the world.
        std::uint32_t kept = 0;
        for (const c_object_record* record : m_records_by_id)
            kept += record->is_removed ? 0 : 1;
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
    destroy_records();
    const std::uint32_t count = stream.serialise_count(0);
    // Every record reads its type first, so a count beyond the input ends at the first cut record.
    for (std::uint32_t i = 0; i < count && !stream.overrun(); ++i)
    {
        auto record = vx_make_owned<c_object_record>();
        record->serialise(record_context, archive, nullptr);
        if (!stream.overrun())
            adopt(std::move(record));
    }
}

c_object_record& c_object_registry::append(std::uint32_t object_id, const vx_mat4d& transform,
                                           e_dynamic_object_type type)
{
    return *adopt(vx_make_owned<c_object_record>(object_id, transform, type));
}

c_object_record* c_object_registry::adopt(vx_owned_ptr<c_object_record> owned)
{
    const std::uint32_t at = lower_bound(owned->id);
    if (at < m_records_by_id.size() && m_records_by_id.at(at)->id == owned->id)
        return nullptr;
    m_object_counter = std::max(m_object_counter, owned->id);
    c_object_record& record = *m_records.push_back(std::move(owned));
    m_records_by_id.push_back(&record);
    for (std::uint32_t i = m_records_by_id.size() - 1; i > at; --i)
        std::swap(m_records_by_id.at(i), m_records_by_id.at(i - 1));
    return &record;
}

std::uint32_t c_object_registry::lower_bound(std::uint32_t object_id) const
{
    std::uint32_t lo = 0;
    std::uint32_t hi = m_records_by_id.size();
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

void c_object_registry::destroy_records()
{
    m_live_records.destroy();
    m_indexed_records.destroy();
    m_records_by_id.destroy();
    m_records.destroy();
}
