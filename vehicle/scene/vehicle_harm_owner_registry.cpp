/*
 * Keeps each owner record in a numbered slot and hands out its index and generation as a handle,
 * so a freed slot can be reused while older handles stop matching. A map leads from a physics
 * object's address to the handle of its latest owner, and it is brought up to date whenever a
 * record is added, removed or given other objects. Calls that take a handle check it through
 * live_slot first. Nothing here takes a lock, so calls must not overlap.
 */
#include "vehicle/scene/vehicle_harm_owner_registry.h"

vehicle_harm_owner_handle vehicle_harm_owner_registry::add(const vehicle_harm_owner& owner)
{
    vehicle_harm_owner_handle handle;
    if (!m_free.empty())
    {
        handle.index = m_free.back();
        m_free.pop_back();
    }
    else
    {
        handle.index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    slot& s = m_slots[handle.index];
    // Held by pointer: growth of m_slots moves the slot, not the record that find() handed out.
    s.owner = std::make_unique<vehicle_harm_owner>(owner);
    handle.generation = s.generation;
    ++m_live;
    map_objects(handle, *s.owner);
    return handle;
}

bool vehicle_harm_owner_registry::remove(vehicle_harm_owner_handle handle)
{
    slot* s = live_slot(handle);
    if (s == nullptr)
        return false;
    unmap_objects(handle, *s->owner);
    s->owner.reset();
    // A new generation makes every handle to the old record stale.
    ++s->generation;
    m_free.push_back(handle.index);
    --m_live;
    return true;
}

vehicle_harm_owner* vehicle_harm_owner_registry::find(vehicle_harm_owner_handle handle)
{
    slot* s = live_slot(handle);
    return s != nullptr ? s->owner.get() : nullptr;
}

bool vehicle_harm_owner_registry::set_objects(vehicle_harm_owner_handle handle, const void* first_object,
                                              const void* second_object)
{
    slot* s = live_slot(handle);
    if (s == nullptr)
        return false;
    // The old objects must leave the map while the record still names them; after the assignments
    // their entries could no longer be found.
    unmap_objects(handle, *s->owner);
    s->owner->first_object = first_object;
    s->owner->second_object = second_object;
    map_objects(handle, *s->owner);
    return true;
}

vehicle_harm_owner* vehicle_harm_owner_registry::owner_of(const void* object)
{
    if (object == nullptr)
        return nullptr;
    const auto found = m_by_object.find(object);
    if (found == m_by_object.end())
        return nullptr;
    vehicle_harm_owner* owner = find(found->second);
    // find() hands out a writable record, so its objects may have changed without set_objects;
    // such a map entry does not count.
    if (owner == nullptr || (owner->first_object != object && owner->second_object != object))
        return nullptr;
    return owner;
}

vehicle_harm_owner_registry::slot* vehicle_harm_owner_registry::live_slot(vehicle_harm_owner_handle handle)
{
    if (handle.index >= m_slots.size())
        return nullptr;
    slot& s = m_slots[handle.index];
    // After one removal slot 3 has generation 1, so handle {3, 0} finds nothing even when the slot
    // is in use again.
    return s.owner != nullptr && s.generation == handle.generation ? &s : nullptr;
}

void vehicle_harm_owner_registry::map_objects(vehicle_harm_owner_handle handle,
                                              const vehicle_harm_owner& owner)
{
    // A later owner of the same object takes it over.
    for (const void* object : {owner.first_object, owner.second_object})
    {
        if (object != nullptr)
            m_by_object[object] = handle;
    }
}

void vehicle_harm_owner_registry::unmap_objects(vehicle_harm_owner_handle handle,
                                                const vehicle_harm_owner& owner)
{
    for (const void* object : {owner.first_object, owner.second_object})
    {
        const auto found = object != nullptr ? m_by_object.find(object) : m_by_object.end();
        // The handle is compared because another owner may have taken the object over; its entry
        // must survive this one's removal.
        if (found != m_by_object.end() && found->second.index == handle.index &&
            found->second.generation == handle.generation)
            m_by_object.erase(found);
    }
}
