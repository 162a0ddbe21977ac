#pragma once
// sonar_contact_merge: folds a sonar's contacts that lie in nearly one direction and orders what
// is left for listing.
//
// The fold runs in arrival order: each contact in turn takes every later contact of non-zero
// strength whose direction lies within 0.1 of its own (squared difference of the directions below
// 0.01), nearest index first; each fold moves the taker's position and direction toward the taken
// one by the taken one's share of their strengths, adds the strengths and leaves the taken one at 0.
// A contact already taken (strength 0) still takes later ones in its turn.
//
// Later contacts are found through slabs of direction space, 1/8 thick on each axis: a bit set per
// slab, and per run of three neighbouring slabs, of the contacts whose direction lies in it. The contacts of
// the three slabs about a direction on each axis, still free and after a given index, are one AND of a run
// per axis, so a contact tests the distance only to those in the 3 x 3 x 3 cells around it, in index order.
//
// Reused buffers: once `reserve`d for the largest count, a run allocates nothing.

#include "vehicle/components/sonar_contact.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class sonar_contact_merge
{
public:
    // Contacts closer than this in direction (squared difference of the unit vectors) merge.
    static constexpr float merge_distance_squared = 0.01f;

    void reserve(std::size_t count);
    // Folds `contacts` (directions and strengths set) in place, then moves those stronger than
    // `least_listed` to the front, strongest first and in arrival order among equals, and returns
    // their number. What follows them is left in no particular order.
    std::size_t run(std::vector<sonar_contact>& contacts, float least_listed);

    static constexpr int slabs_per_axis = 16;

private:
    static constexpr std::uint32_t none = 0xffffffffu;

    void fill_runs(std::size_t count);
    // Clears contact k from the free set.
    void take_off(std::uint32_t k);
    [[nodiscard]] std::uint32_t find_close(std::uint32_t taker, std::uint32_t from) const;
    void fold(std::vector<sonar_contact>& contacts, std::uint32_t into, std::uint32_t taken);

    std::vector<float> m_dx;
    std::vector<float> m_dy;
    std::vector<float> m_dz;
    std::vector<float> m_strength;
    // 64-bit words per bit set.
    std::size_t m_words = 0;
    // The contacts that may still be taken: non-zero strength, a finite direction, not yet taken and
    // whose own turn has not come.
    std::vector<std::uint64_t> m_free;
    // The highest index in `m_free`, or `none` when it is empty.
    std::uint32_t m_last_free = none;
    // Per axis and slab, the contacts whose direction lies in it: [axis][slab][word].
    std::vector<std::uint64_t> m_slabs;
    // Per axis and run of three slabs (by its first slab), the contacts whose direction lies in
    // it: [axis][first slab][word].
    std::vector<std::uint64_t> m_runs;
};
