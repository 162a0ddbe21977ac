#pragma once
// The scene's owning lists of records, and look-ups by address in plain pointer lists.
//
// A listed record knows its own position, so that finding it, and taking it out (the last
// record moves into its place), cost the same in a list of ten as in a list of ten thousand.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <utility>

template <typename T>
class vx_physics_list;

// Base of every record that lives in one of the scene's lists.
class vx_physics_list_entry
{
public:
    static constexpr std::uint32_t not_listed = UINT32_MAX;

    vx_physics_list_entry() = default;
    vx_physics_list_entry(const vx_physics_list_entry&) = delete;
    vx_physics_list_entry& operator=(const vx_physics_list_entry&) = delete;
    virtual ~vx_physics_list_entry() = default;

    // Position in the list that holds the record, or not_listed.
    [[nodiscard]] std::uint32_t list_index() const { return m_list_index; }

private:
    template <typename T>
    friend class vx_physics_list;

    std::uint32_t m_list_index = not_listed;
};

// An owning list of records (a ring array of owned pointers) that keeps each record's position
// in the record.
template <typename T>
class vx_physics_list
{
public:
    using storage = vx_ring_array<vx_owned_ptr<T>>;

    vx_physics_list() = default;
    vx_physics_list(const vx_physics_list&) = delete;
    vx_physics_list& operator=(const vx_physics_list&) = delete;

    // Appends the record (growth rule of the ring array) and returns it.
    T* push_back(vx_owned_ptr<T> record)
    {
        T* added = m_records.push_back(std::move(record)).get();
        added->m_list_index = m_records.size() - 1;
        return added;
    }

    // Position of the record, or size() when it is not in this list. The record must be alive.
    [[nodiscard]] std::uint32_t find(const T* record) const
    {
        if (record == nullptr)
        {
            return size();
        }
        const std::uint32_t i = record->m_list_index;
        return i < size() && m_records.at(i).get() == record ? i : size();
    }
    [[nodiscard]] bool contains(const T* record) const { return find(record) != size(); }

    // Takes the record at i out; the last record moves into its place (order not kept), and
    // the list shrinks by the ring array's rule.
    [[nodiscard]] vx_owned_ptr<T> take_swap_last(std::uint32_t i)
    {
        vx_owned_ptr<T> taken(m_records.at(i).take());
        taken->m_list_index = vx_physics_list_entry::not_listed;
        const std::uint32_t last = size() - 1;
        if (i != last)
        {
            m_records.at(last)->m_list_index = i;
        }
        m_records.erase_swap_last(i);
        return taken;
    }
    // Takes the record at i out; the later records move up one place (order kept).
    [[nodiscard]] vx_owned_ptr<T> take_keep_order(std::uint32_t i)
    {
        vx_owned_ptr<T> taken(m_records.at(i).take());
        taken->m_list_index = vx_physics_list_entry::not_listed;
        m_records.erase_at(i);
        for (std::uint32_t k = i; k < size(); ++k)
        {
            m_records.at(k)->m_list_index = k;
        }
        return taken;
    }
    // Deletes every record and frees the storage.
    void delete_all() noexcept { m_records.destroy(); }

    [[nodiscard]] std::uint32_t size() const { return m_records.size(); }
    [[nodiscard]] std::uint32_t capacity() const { return m_records.capacity(); }
    [[nodiscard]] bool empty() const { return m_records.empty(); }
    [[nodiscard]] const vx_owned_ptr<T>& at(std::uint32_t i) const { return m_records.at(i); }
    [[nodiscard]] auto begin() const { return m_records.begin(); }
    [[nodiscard]] auto end() const { return m_records.end(); }

private:
    storage m_records;
};

template <typename T>
const T* physics_list_entry(const vx_owned_ptr<T>& entry)
{
    return entry.get();
}
template <typename T>
const T* physics_list_entry(T* entry)
{
    return entry;
}

// Position of the first entry that points to `target`, or the list's size when none does. For
// the short per-object lists (joints, anchored ropes).
template <typename E, typename T>
std::uint32_t physics_list_find(const vx_ring_array<E>& list, const T* target)
{
    std::uint32_t i = 0;
    while (i < list.size() && physics_list_entry(list.at(i)) != target)
    {
        ++i;
    }
    return i;
}

// Erases the first entry that points to `target`, keeping the order of the rest; true when there
// was one.
template <typename E, typename T>
bool physics_list_erase_first(vx_ring_array<E>& list, const T* target)
{
    const std::uint32_t i = physics_list_find(list, target);
    if (i == list.size())
    {
        return false;
    }
    list.erase_at(i);
    return true;
}
