#pragma once
// wildlife_scare_list: a tick's scare sources in order, the vehicles' ones last. The vehicles'
// sources are measured only when a bird or a fish first reads the list: a tick in which no animal
// looks measures no vehicle, and one that looks reads what it would have read had they been
// added first (nothing the birds and fish do moves a vehicle or its bodies).

#include "engine/core/vx_ring_array.h"
#include "world/environment/wildlife/wildlife_world.h"

#include <utility>

class wildlife_scare_list
{
public:
    // A list read as it is.
    explicit wildlife_scare_list(const vx_ring_array<wildlife_scare_source>& sources) : m_sources(sources) {}
    // `sources` holds what comes before the vehicles'; `vehicles` (null: none) adds theirs to it.
    wildlife_scare_list(vx_ring_array<wildlife_scare_source>& sources, const wildlife_vehicles* vehicles)
        : m_sources(sources), m_growing(vehicles != nullptr ? &sources : nullptr), m_vehicles(vehicles)
    {
    }

    // Every source; the vehicles' are added at the first call.
    [[nodiscard]] const vx_ring_array<wildlife_scare_source>& all() const
    {
        if (m_vehicles != nullptr)
            std::exchange(m_vehicles, nullptr)->add_scare_sources(*m_growing);
        return m_sources;
    }

private:
    const vx_ring_array<wildlife_scare_source>& m_sources;
    vx_ring_array<wildlife_scare_source>* m_growing = nullptr;
    mutable const wildlife_vehicles* m_vehicles = nullptr;
};
