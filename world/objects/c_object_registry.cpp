#include "world/objects/c_object_registry.h"

#include "engine/physics/vx_physics_scene.h"

#include <algorithm>
#include <utility>

c_object_record& c_object_registry::create_character_record(const vx_mat4d& transform)
{
    ++m_next_object_id;
    return append(m_next_object_id, transform, object_record_type_character);
}

c_object_record& c_object_registry::get_or_create_record(std::uint32_t object_id,
                                                         std::span<const std::uint8_t>)
{
    if (c_object_record* found = find_record(object_id))
        return *found;
    // Ids handed out later must not collide with one that came from outside.
    m_next_object_id = std::max(m_next_object_id, object_id);
    return append(object_id, vx_mat4d{}, object_record_type_character);
}

c_object_record* c_object_registry::find_record(std::uint32_t object_id) const
{
    const std::uint32_t at = lower_bound(object_id);
    if (at < m_records_by_id.size() && m_records_by_id.at(at)->object_id == object_id)
        return m_records_by_id.at(at);
    return nullptr;
}

void c_object_registry::spawn_object_client(c_object_record& record)
{
    if (!record.live_object)
        record.live_object = vx_make_owned<c_scene_object>();
}

void c_object_registry::clear(vx_physics_scene& physics)
{
    for (vx_owned_ptr<c_object_record>& record : m_records)
    {
        if (record->live_object)
            record->live_object->release_physics(physics);
    }
    m_records_by_id.destroy();
    m_records.destroy();
}

c_object_record& c_object_registry::append(std::uint32_t object_id, const vx_mat4d& transform,
                                           std::int32_t type)
{
    c_object_record& record =
        *m_records.push_back(vx_make_owned<c_object_record>(object_id, transform, type));
    const std::uint32_t at = lower_bound(object_id);
    m_records_by_id.push_back(&record);
    for (std::uint32_t i = m_records_by_id.size() - 1; i > at; --i)
        std::swap(m_records_by_id.at(i), m_records_by_id.at(i - 1));
    return record;
}

std::uint32_t c_object_registry::lower_bound(std::uint32_t object_id) const
{
    std::uint32_t lo = 0;
    std::uint32_t hi = m_records_by_id.size();
    while (lo < hi)
    {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (m_records_by_id.at(mid)->object_id < object_id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
