#pragma once
// vehicle_simulate_record: what a vehicle's components hand the world while they simulate on
// another thread, beside other vehicles. Writes to the world's lists (particles, noise points,
// noise sources, contamination, oil) are kept in the order made and handed on later, in vehicle
// order, so each list ends up as when the vehicles simulated one after the other. Reads of what
// nothing changes during the pass (temperatures, weather, ash, the sensors' lists of the last
// tick) go straight to the world.
//
// What cannot be kept for later (a new world record the part needs now, a read of what another
// vehicle may have changed meanwhile) goes to the world under one lock and marks the record
// `order_dependent`: the pass that met it may differ from the one-after-the-other order in where
// such records are listed, and the container simulates one vehicle after the other for a while.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/components/vehicle_component_event_sink.h"
#include "vehicle/components/vehicle_noise_sink.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/geometry/compartment_water_records.h"

#include <cstdint>
#include <string>
#include <vector>

class vehicle_simulate_record final : public vehicle_particle_sink,
                                      public vehicle_noise_sink,
                                      public vehicle_component_event_sink,
                                      public vehicle_world_layers,
                                      public vehicle_oil_map,
                                      public vx_log_output
{
public:
    // The world's own sinks; any may be null (the record then offers none of that kind).
    struct world_sinks
    {
        vehicle_particle_sink* particles = nullptr;
        vehicle_noise_sink* noise = nullptr;
        vehicle_world_layers* layers = nullptr;
        vehicle_oil_map* oil = nullptr;
        vehicle_component_event_sink* events = nullptr;
        vx_log_output* log = nullptr;
    };

    // Starts a new record in front of the world's sinks; nothing kept from before.
    void begin(const world_sinks& world);
    // Every kept write to the world's sinks in the order made, then none kept.
    void hand_on();

    // This record's stand-ins for the world's sinks (null where the world has none).
    [[nodiscard]] vehicle_particle_sink* particles() { return m_world.particles ? this : nullptr; }
    [[nodiscard]] vehicle_noise_sink* noise() { return m_world.noise ? this : nullptr; }
    [[nodiscard]] vehicle_world_layers* layers() { return m_world.layers ? this : nullptr; }
    [[nodiscard]] vehicle_oil_map* oil() { return m_world.oil ? this : nullptr; }
    [[nodiscard]] vehicle_component_event_sink* events() { return m_world.events ? this : nullptr; }
    [[nodiscard]] vx_log_output* log() { return m_world.log ? this : nullptr; }

    // A hint to bring the record's kept entries' header near before a hand-on.
    void prefetch_header() const { __builtin_prefetch(&m_entries); }

    [[nodiscard]] bool order_dependent() const { return m_order_dependent; }
    [[nodiscard]] bool read_oil() const { return m_read_oil; }
    [[nodiscard]] bool wrote_oil() const { return m_wrote_oil; }

    // ---- vehicle_particle_sink
    void emit_once(std::int32_t kind, const vx_vec3d& position, const vx_vec3& velocity, float spread,
                   float size) override;
    [[nodiscard]] bool reduced_effects() const override;
    [[nodiscard]] std::shared_ptr<vehicle_particle_emitter> create_emitter(std::int32_t kind) override;
    void add_timed_light(vx_shared_ptr<timed_light>& handle, const vx_vec3d& position, const vx_vec3& colour,
                         float range, std::uint32_t ticks) override;
    void add_particle_batch(vx_shared_ptr<particle_batch>& handle) override;
    void add_exhaust_flame(vx_shared_ptr<exhaust_flame_record>& handle) override;

    // ---- vehicle_noise_sink
    void add_noise(const vx_vec3d& position, float loudness) override;

    // ---- vehicle_component_event_sink
    void add(c_scene_vehicle_component_base* component, c_scene_vehicle_body* body) override;

    // ---- vehicle_world_layers
    [[nodiscard]] bool accepts_noise_sources() const override;
    void add_noise_source(const vx_vec3d& position, float reach) override;
    void add_noise_point(const vx_vec3d& position, float reach) override;
    [[nodiscard]] float temperature_at(const vx_vec3d& position) const override;
    [[nodiscard]] float source_strength_at(const vx_vec3d& position) const override;
    [[nodiscard]] float air_temperature_at(const vx_vec3d& position) const override;
    [[nodiscard]] float water_temperature_at(const vx_vec3d& position) const override;
    [[nodiscard]] float ash_strength_at(const vx_vec3d& position) const override;
    [[nodiscard]] std::shared_ptr<vehicle_radiation_source> add_radiation_source() override;
    [[nodiscard]] std::shared_ptr<vehicle_heat_source> add_heat_source() override;
    [[nodiscard]] vehicle_rain_and_fog rain_and_fog_at(const vx_vec3d& position) const override;
    void add_laser_point(const vx_vec3d& position, std::int32_t channel, bool infrared) override;
    [[nodiscard]] const vx_ring_array<vehicle_sonar_noise>& sensor_sonar_noise() const override;
    [[nodiscard]] const vx_ring_array<vehicle_laser_point>& sensor_laser_points() const override;
    [[nodiscard]] const vx_ring_array<vehicle_radar_point>& sensor_radar_points() const override;
    [[nodiscard]] const vx_ring_array<vehicle_radar_point>& sensor_reflectors() const override;
    void add_contamination(const vx_vec3d& position, float amount) override;
    [[nodiscard]] std::shared_ptr<vehicle_headset_source> obtain_headset_source() override;
    void add_tool_record(const vx_shared_ptr<c_vehicle_tool_record>& record) override;
    [[nodiscard]] vx_shared_ptr<drill_registration> add_drill_registration() override;
    [[nodiscard]] vehicle_drill_rod_strings* drill_rod_strings() override;
    [[nodiscard]] vx_shared_ptr<hopper_zone> add_hopper_zone() override;
    [[nodiscard]] std::shared_ptr<vehicle_headset_listener> obtain_headset_listener() override;
    [[nodiscard]] vx_shared_ptr<logic_player_sensor_record> add_player_sensor() override;
    [[nodiscard]] vx_shared_ptr<logic_audio_heard_record> add_logic_radio_transmitter() override;
    [[nodiscard]] vx_shared_ptr<logic_audio_sent_record> add_logic_radio_receiver() override;
    [[nodiscard]] std::shared_ptr<logic_transponder_handle>
    find_or_add_transponder(std::uint32_t vehicle_id, std::uint32_t body_id, const vx_vec3i& voxel) override;
    [[nodiscard]] float transponder_strength_at(const vx_vec3d& position) const override;
    [[nodiscard]] float radiation_at(const vx_vec3d& position, const void* asker) override;
    [[nodiscard]] std::int64_t find_nearest_junction(const vx_vec3d& position, float radius) override;
    void set_junction_state(std::int64_t index, bool state) override;

    // ---- vehicle_oil_map
    [[nodiscard]] float get_at(const vx_vec3d& position) override;
    void add_at(const vx_vec3d& position, float amount, std::int32_t vehicle_id) override;

    // ---- vx_log_output: each text is kept whole and written at its turn.
    void write(const char* text) override;
    [[nodiscard]] const char* name() const override;

private:
    enum class kind : std::uint8_t
    {
        particle,
        noise,
        noise_source,
        noise_point,
        laser_point,
        contamination,
        oil,
        component_event,
        log_text
    };
    struct entry
    {
        kind what = kind::particle;
        bool flag = false;
        std::int32_t number = 0;
        vx_vec3d position;
        vx_vec3 velocity;
        float a = 0.0f;
        float b = 0.0f;
        c_scene_vehicle_component_base* component = nullptr;
        c_scene_vehicle_body* body = nullptr;
    };

    // Runs `call` on the world under the shared lock and marks the record order-dependent.
    template <typename Call>
    decltype(auto) locked(Call&& call);
    // The same for a call that may find nothing: a world keeping none answers null every time,
    // which lists nothing and leaves nothing to order.
    template <typename Call>
    decltype(auto) obtained(Call&& call);

    world_sinks m_world;
    std::vector<entry> m_entries;
    // The kept log texts, by the `number` of their entries.
    std::vector<std::string> m_texts;
    bool m_order_dependent = false;
    bool m_read_oil = false;
    bool m_wrote_oil = false;
};
