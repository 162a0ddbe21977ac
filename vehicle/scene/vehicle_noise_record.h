#pragma once
// vehicle_noise_record: what a vehicle adds to the tick's point-source list at the start of its
// tick (its engine islands, then its components' noise points), kept in the order made. Vehicles
// that start side by side hand their records on in vehicle order, so the list is the same as when
// each vehicle added its points itself, one after the other.

#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/vehicle_noise_sink.h"

#include <functional>
#include <vector>

// Where engine islands announce themselves each tick as point sources {world position, strength}.
using vehicle_engine_source_sink = std::function<void(const vx_vec3d&, float)>;

class vehicle_noise_record final : public vehicle_noise_sink
{
public:
    void add_noise(const vx_vec3d& position, float loudness) override
    {
        m_entries.push_back({position, loudness, false});
    }
    void add_engine_source(const vx_vec3d& position, float strength)
    {
        m_entries.push_back({position, strength, true});
    }
    // Every entry to its sink in the order made (engine sources to `engine_sources`, noise points
    // to `noise`), then none kept.
    void replay(const vehicle_engine_source_sink* engine_sources, vehicle_noise_sink* noise)
    {
        for (const entry& e : m_entries)
        {
            if (e.engine)
            {
                if (engine_sources != nullptr && *engine_sources)
                    (*engine_sources)(e.position, e.value);
            }
            else if (noise != nullptr)
            {
                noise->add_noise(e.position, e.value);
            }
        }
        m_entries.clear();
    }

private:
    struct entry
    {
        vx_vec3d position;
        float value = 0.0f;
        bool engine = false;
    };
    std::vector<entry> m_entries;
};
