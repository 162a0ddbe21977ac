#pragma once
// The world layers as components read and feed them; the world implements it.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "vehicle/components/drill_registration.h"
#include "vehicle/components/hopper_zone.h"
#include "vehicle/components/logic_sensor_records.h"
#include "vehicle/components/vehicle_drill_rod_strings.h"
#include "vehicle/components/vehicle_headset_endpoints.h"
#include "vehicle/components/vehicle_tool_record.h"

#include <cstdint>
#include <memory>

// A radiation source a component holds while the fluid it moves is radioactive. The layers list
// it until the holder lets go; the holder moves it and sets its strength.
class vehicle_radiation_source
{
public:
    virtual ~vehicle_radiation_source() = default;
    virtual void set(const vx_vec3d& position, float strength) = 0;
};

// A heat source a component holds while it is warm. The layers list it until the holder lets
// go; the holder moves it and sets its strength.
class vehicle_heat_source
{
public:
    virtual ~vehicle_heat_source() = default;
    // Kind 0 is a sphere; `intensity` 0..1 scales the source's temperature.
    virtual void set(std::int32_t kind, const vx_vec3d& position, float radius, float intensity) = 0;
    // The source's temperature (its falloff); a value that is not finite changes nothing.
    virtual void set_temperature(float /*temperature*/) {}
};

// Rain and fog of the weather at a point, storms included, each 0..1.
struct vehicle_rain_and_fog
{
    float rain = 0.0f;
    float fog = 0.0f;
};

// A point of the sonar noise list: where, and how loud (a radius in metres).
struct vehicle_sonar_noise
{
    vx_vec3d position;
    float strength = 0.0f;
};

// A laser spot: where, its wavelength channel and whether the laser is infrared.
struct vehicle_laser_point
{
    vx_vec3d position;
    std::int32_t channel = 0;
    bool infrared = false;
};

// A point radar or sonar sees: where, and its size (entries with size above 0 count).
struct vehicle_radar_point
{
    vx_vec3d position;
    float size = 0.0f;
};

class vehicle_world_layers
{
public:
    virtual ~vehicle_world_layers() = default;
    // Builds now whatever the reads below (temperatures, ash, rain and fog) would build lazily, so
    // that many threads may read at once while nothing changes the world.
    virtual void prepare_concurrent_reads() {}
    // Whether the per-tick noise-source list takes entries now.
    [[nodiscard]] virtual bool accepts_noise_sources() const = 0;
    // Appends {position, reach, reach squared} to the noise-source list.
    virtual void add_noise_source(const vx_vec3d& position, float reach) = 0;
    // The same on any tick, for a one-off noise (a burst); nothing where the world keeps none.
    virtual void add_noise_point(const vx_vec3d& /*position*/, float /*reach*/) {}
    // The air or water temperature at the position, raised by heat sources and fires.
    [[nodiscard]] virtual float temperature_at(const vx_vec3d& position) const = 0;
    // The largest intensity x radius / distance over the point sources.
    [[nodiscard]] virtual float source_strength_at(const vx_vec3d& position) const = 0;
    // The air and the sea water temperature at the position; by default both read temperature_at.
    [[nodiscard]] virtual float air_temperature_at(const vx_vec3d& position) const
    {
        return temperature_at(position);
    }
    [[nodiscard]] virtual float water_temperature_at(const vx_vec3d& position) const
    {
        return temperature_at(position);
    }
    // The volcanic ash strength at the position, 0..1.
    [[nodiscard]] virtual float ash_strength_at(const vx_vec3d& /*position*/) const { return 0.0f; }
    // A new radiation source listed by the layers; null where the world keeps none.
    [[nodiscard]] virtual std::shared_ptr<vehicle_radiation_source> add_radiation_source() { return nullptr; }
    // A new heat source listed by the layers; null where the world keeps none.
    [[nodiscard]] virtual std::shared_ptr<vehicle_heat_source> add_heat_source() { return nullptr; }
    // The weather's rain and fog at the position (clear where the world has no weather).
    [[nodiscard]] virtual vehicle_rain_and_fog rain_and_fog_at(const vx_vec3d& /*position*/) const
    {
        return {};
    }
    // A laser point published this tick on a channel; the world empties the list every tick.
    virtual void add_laser_point(const vx_vec3d& /*position*/, std::int32_t /*channel*/, bool /*infrared*/) {}
    // What sensors read: the sonar noise and laser lists as the previous tick completed them, so
    // that what a sensor finds does not depend on the order the vehicles tick in; the radar
    // points and the reflectors of the world. Empty where the world keeps none.
    [[nodiscard]] virtual const vx_ring_array<vehicle_sonar_noise>& sensor_sonar_noise() const;
    [[nodiscard]] virtual const vx_ring_array<vehicle_laser_point>& sensor_laser_points() const;
    [[nodiscard]] virtual const vx_ring_array<vehicle_radar_point>& sensor_radar_points() const;
    [[nodiscard]] virtual const vx_ring_array<vehicle_radar_point>& sensor_reflectors() const;
    // Radioactive fluid let out at the position.
    virtual void add_contamination(const vx_vec3d& /*position*/, float /*amount*/) {}
    // A new headset endpoint shared with the layers; null where the world keeps none.
    [[nodiscard]] virtual std::shared_ptr<vehicle_headset_source> obtain_headset_source() { return nullptr; }
    // Lists a tool's record for the authority's tool pass; nothing where the world keeps none.
    virtual void add_tool_record(const vx_shared_ptr<c_vehicle_tool_record>& /*record*/) {}
    // A new entry in the mining list for a drill; null where the world keeps none.
    [[nodiscard]] virtual vx_shared_ptr<drill_registration> add_drill_registration() { return {}; }
    // The world's drill-rod strings and oil deposits; null where the world keeps none.
    [[nodiscard]] virtual vehicle_drill_rod_strings* drill_rod_strings() { return nullptr; }
    // A new entry in the hopper zone list; null where the world keeps none.
    [[nodiscard]] virtual vx_shared_ptr<hopper_zone> add_hopper_zone() { return {}; }
    [[nodiscard]] virtual std::shared_ptr<vehicle_headset_listener> obtain_headset_listener()
    {
        return nullptr;
    }

    // ---- what the logic block's sensors call; each record stays listed while the block holds it
    // A player sensor's zone, counted once per tick; null where the world keeps none.
    [[nodiscard]] virtual vx_shared_ptr<logic_player_sensor_record> add_player_sensor() { return {}; }
    // The record the world fills with heard samples (the radio receiver reads it) and the one a
    // block's outgoing audio goes into (the radio transmitter writes it); null where none are kept.
    [[nodiscard]] virtual vx_shared_ptr<logic_audio_heard_record> add_logic_radio_transmitter() { return {}; }
    [[nodiscard]] virtual vx_shared_ptr<logic_audio_sent_record> add_logic_radio_receiver() { return {}; }
    // The transponder of the vehicle, body and voxel, found or added; null where none are kept.
    [[nodiscard]] virtual std::shared_ptr<logic_transponder_handle>
    find_or_add_transponder(std::uint32_t /*vehicle_id*/, std::uint32_t /*body_id*/,
                            const vx_vec3i& /*voxel*/)
    {
        return nullptr;
    }
    // The largest 1 / (distance x 0.002 + 0.5) over the transmitting transponders; 0 without any.
    [[nodiscard]] virtual float transponder_strength_at(const vx_vec3d& /*position*/) const { return 0.0f; }
    // The radiation level at the position; `asker` is the compartment the asking block sits in.
    [[nodiscard]] virtual float radiation_at(const vx_vec3d& /*position*/, const void* /*asker*/)
    {
        return 0.0f;
    }
    // The index of the rail graph's nearest junction closer than the radius, or -1; and the
    // switch state of a junction by that index (nothing for an index that is not a junction).
    [[nodiscard]] virtual std::int64_t find_nearest_junction(const vx_vec3d& /*position*/, float /*radius*/)
    {
        return -1;
    }
    virtual void set_junction_state(std::int64_t /*index*/, bool /*state*/) {}
};
