#pragma once
// The checked cast between vehicle component classes. Every component class names, in its static
// `component_types`, the type ids whose class is itself or derives from it; `component_cast<T>`
// answers the object as a T when its `get_type` is one of T's ids, else null. A class that derives
// from another lists a subset of its base's ids (`component_types_nest` checks it where the class
// is declared), so a cast to a family (the door, the handle, the dynamic base) finds every member.

#include "vehicle/components/e_vehicle_component_type.h"

#include <cstdint>
#include <initializer_list>
#include <type_traits>

class vehicle_component_type_set
{
public:
    constexpr vehicle_component_type_set() = default;
    constexpr vehicle_component_type_set(std::initializer_list<e_vehicle_component_type> types)
    {
        for (const e_vehicle_component_type type : types)
        {
            m_bits |= bit_of(type);
        }
    }

    // Every id that has a class.
    [[nodiscard]] static constexpr vehicle_component_type_set every_class()
    {
        vehicle_component_type_set set;
        for (std::uint32_t id = 0; id < vehicle_component_type_count; ++id)
        {
            if (vehicle_component_type_has_class(id))
            {
                set.m_bits |= std::uint64_t{1} << id;
            }
        }
        return set;
    }

    [[nodiscard]] constexpr vehicle_component_type_set without(vehicle_component_type_set other) const
    {
        vehicle_component_type_set set;
        set.m_bits = m_bits & ~other.m_bits;
        return set;
    }

    [[nodiscard]] constexpr bool contains(e_vehicle_component_type type) const
    {
        return (m_bits & bit_of(type)) != 0;
    }

    [[nodiscard]] constexpr bool contains_all(vehicle_component_type_set other) const
    {
        return (other.m_bits & ~m_bits) == 0;
    }

    [[nodiscard]] constexpr bool operator==(const vehicle_component_type_set&) const = default;

private:
    // Ids past the last class have no bit: no set holds them.
    [[nodiscard]] static constexpr std::uint64_t bit_of(e_vehicle_component_type type)
    {
        const auto id = static_cast<std::uint32_t>(type);
        return id < vehicle_component_type_count ? std::uint64_t{1} << id : 0;
    }

    std::uint64_t m_bits = 0;
};

static_assert(vehicle_component_type_count <= 64, "one bit per type id");

// True when the derived class's ids all belong to its base's.
template <typename Derived, typename Base>
inline constexpr bool component_types_nest = std::is_base_of_v<Base, Derived>&&
                                                 Base::component_types.contains_all(Derived::component_types);

// The component as a T when its type id is one of T's, else null (also for null).
template <typename T, typename Component>
[[nodiscard]] std::conditional_t<std::is_const_v<Component>, const T, T>* component_cast(Component* component)
{
    static_assert(std::is_base_of_v<std::remove_const_t<Component>, T>, "a cast down the component classes");
    using result = std::conditional_t<std::is_const_v<Component>, const T, T>;
    if (component == nullptr || !T::component_types.contains(component->get_type()))
    {
        return nullptr;
    }
    return static_cast<result*>(component);
}
