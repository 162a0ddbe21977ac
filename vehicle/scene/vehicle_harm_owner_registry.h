#pragma once
// vehicle_harm_owner_registry: the characters and creatures that spinning blades, exhausts and
// steam may harm, found from the physics objects a component's contacts name. A physics object's
// user data is never read for this: the struck object is only a key into this registry, and an
// owner counts only while its record still names that object.

#include "vehicle/scene/c_scene_vehicle.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// An owner record's slot and the slot's generation when the record was added.
struct vehicle_harm_owner_handle
{
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

class vehicle_harm_owner_registry
{
public:
    // Adds a record; its first and second objects (either may be null) find it from now on.
    vehicle_harm_owner_handle add(const vehicle_harm_owner& owner);
    // Forgets the record and its objects; false for a stale handle.
    bool remove(vehicle_harm_owner_handle handle);
    // The record, or null for a stale handle. The address holds until the record is removed.
    [[nodiscard]] vehicle_harm_owner* find(vehicle_harm_owner_handle handle);
    // The owner stands for other physics objects from now on (a character turning ragdoll or
    // getting up); false for a stale handle.
    bool set_objects(vehicle_harm_owner_handle handle, const void* first_object, const void* second_object);
    // The live record whose first or second object is `object`, or null. `object` is compared
    // only, never read.
    [[nodiscard]] vehicle_harm_owner* owner_of(const void* object);
    [[nodiscard]] std::uint32_t size() const { return m_live; }

private:
    struct slot
    {
        std::unique_ptr<vehicle_harm_owner> owner;
        std::uint32_t generation = 0;
    };

    [[nodiscard]] slot* live_slot(vehicle_harm_owner_handle handle);
    void map_objects(vehicle_harm_owner_handle handle, const vehicle_harm_owner& owner);
    void unmap_objects(vehicle_harm_owner_handle handle, const vehicle_harm_owner& owner);

    std::vector<slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::unordered_map<const void*, vehicle_harm_owner_handle> m_by_object;
    std::uint32_t m_live = 0;
};
