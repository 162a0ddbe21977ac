#pragma once
// The world layers as components read and feed them; the world implements it.

#include "engine/core/math/vx_vec.h"
#include "vehicle/components/vehicle_headset_endpoints.h"

#include <memory>

class vehicle_world_layers
{
public:
    virtual ~vehicle_world_layers() = default;
    // Whether the per-tick noise-source list takes entries now.
    [[nodiscard]] virtual bool accepts_noise_sources() const = 0;
    // Appends {position, reach, reach squared} to the noise-source list.
    virtual void add_noise_source(const vx_vec3d& position, float reach) = 0;
    // The air or water temperature at the position, raised by heat sources and fires.
    [[nodiscard]] virtual float temperature_at(const vx_vec3d& position) const = 0;
    // The largest intensity x radius / distance over the point sources.
    [[nodiscard]] virtual float source_strength_at(const vx_vec3d& position) const = 0;
    // A new headset endpoint shared with the layers; null where the world keeps none.
    [[nodiscard]] virtual std::shared_ptr<vehicle_headset_source> obtain_headset_source() { return nullptr; }
    [[nodiscard]] virtual std::shared_ptr<vehicle_headset_listener> obtain_headset_listener()
    {
        return nullptr;
    }
};
