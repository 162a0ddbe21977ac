#pragma once
// scene_vehicle_component_services: the world's side of what vehicle components call each tick:
// the world layers (ambient temperature, noise points), the sonar noise list, the particle and
// bubble sinks and the component event list. Filled once per tick before the vehicle update.

#include "engine/core/vx_ring_array.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_component_event_sink.h"
#include "vehicle/components/vehicle_game_settings.h"
#include "vehicle/components/vehicle_noise_sink.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/environment/c_world_drill_rod_strings.h"

#include <cstdint>

class c_world_layers;
class c_particle_manager;
class c_tree_manager_base;
class world_climate;
class c_path_graph;
class c_scene_weather;
class c_game_settings;

// Noise points are taken when the counter is 0; it runs 0..64.
inline constexpr std::uint32_t world_noise_sampling_period = 65;

// The six flags components read: the game settings and the difficulty's "vehicle_damage".
[[nodiscard]] vehicle_game_settings vehicle_settings_of(const c_game_settings& settings);

class scene_vehicle_component_services final : public vehicle_world_layers,
                                               public vehicle_noise_sink,
                                               public vehicle_particle_sink,
                                               public vehicle_component_event_sink
{
public:
    scene_vehicle_component_services(c_world_layers& layers, const c_scene_weather& weather);

    // Once per tick: the flags, the clock's running tick count and where component events go.
    void begin_tick(const vehicle_game_settings& flags, std::uint32_t clock_tick,
                    vx_ring_array<vehicle_component_fire>* component_fires);
    // The clock's tick within the day and the day length, which the solar panels read.
    void set_clock(std::int32_t tick_of_day, std::int32_t ticks_per_day);
    // The world part of the tick context (every service here, the game tick, the flags).
    [[nodiscard]] c_vehicle_tick_context component_context();

    // World layers. The temperature is the world layers' (the sea, the weather, heat sources,
    // flares, fire nodes and forest fires); without a climate, the weather's air temperature and
    // the strongest heat source.
    [[nodiscard]] bool accepts_noise_sources() const override;
    void add_noise_source(const vx_vec3d& position, float reach) override;
    void add_noise_point(const vx_vec3d& position, float reach) override;
    // The trees' fire buckets are built before vehicles read temperatures side by side.
    void prepare_concurrent_reads() override;
    [[nodiscard]] float temperature_at(const vx_vec3d& position) const override;
    [[nodiscard]] float source_strength_at(const vx_vec3d& position) const override;
    // The same as temperature_at.
    [[nodiscard]] float air_temperature_at(const vx_vec3d& position) const override;
    [[nodiscard]] float water_temperature_at(const vx_vec3d& position) const override;
    // The point sources' strength at the position (an erupting volcano's among them), 0..1.
    [[nodiscard]] float ash_strength_at(const vx_vec3d& position) const override;
    [[nodiscard]] std::shared_ptr<vehicle_radiation_source> add_radiation_source() override;
    [[nodiscard]] std::shared_ptr<vehicle_heat_source> add_heat_source() override;
    // The weather's rain and fog (the scene weather is the same everywhere for now).
    [[nodiscard]] vehicle_rain_and_fog rain_and_fog_at(const vx_vec3d& position) const override;
    void add_contamination(const vx_vec3d& position, float amount) override;
    // Into the world layers' laser-point list (non-finite positions are dropped).
    void add_laser_point(const vx_vec3d& position, std::int32_t channel, bool infrared) override;
    // The lists of the tick that ended, and the world's radar points and reflectors.
    [[nodiscard]] const vx_ring_array<vehicle_sonar_noise>& sensor_sonar_noise() const override;
    [[nodiscard]] const vx_ring_array<vehicle_laser_point>& sensor_laser_points() const override;
    [[nodiscard]] const vx_ring_array<vehicle_radar_point>& sensor_radar_points() const override;
    [[nodiscard]] const vx_ring_array<vehicle_radar_point>& sensor_reflectors() const override;
    // The logic blocks' records in the world layers, the transponder strength, the radiation and
    // the rail graph's junctions (none without `paths`).
    [[nodiscard]] vx_shared_ptr<logic_player_sensor_record> add_player_sensor() override;
    [[nodiscard]] vx_shared_ptr<logic_audio_heard_record> add_logic_radio_transmitter() override;
    [[nodiscard]] vx_shared_ptr<logic_audio_sent_record> add_logic_radio_receiver() override;
    [[nodiscard]] std::shared_ptr<logic_transponder_handle>
    find_or_add_transponder(std::uint32_t vehicle_id, std::uint32_t body_id, const vx_vec3i& voxel) override;
    [[nodiscard]] float transponder_strength_at(const vx_vec3d& position) const override;
    [[nodiscard]] float radiation_at(const vx_vec3d& position, const void* asker) override;
    [[nodiscard]] std::int64_t find_nearest_junction(const vx_vec3d& position, float radius) override;
    void set_junction_state(std::int64_t index, bool state) override;
    // Into the world layers' tool list.
    void add_tool_record(const vx_shared_ptr<c_vehicle_tool_record>& record) override;
    // Into the world layers' mining list.
    [[nodiscard]] vx_shared_ptr<drill_registration> add_drill_registration() override;
    // The world layers' drill-rod records and oil deposits.
    [[nodiscard]] vehicle_drill_rod_strings* drill_rod_strings() override { return &m_drill_rod_strings; }
    // Into the world layers' hopper zone list.
    [[nodiscard]] vx_shared_ptr<hopper_zone> add_hopper_zone() override;
    // The sonar noise list, which the layer-list step empties.
    void add_noise(const vx_vec3d& position, float loudness) override;
    // Nothing is drawn on a server: emissions are counted.
    void emit_once(std::int32_t kind, const vx_vec3d& position, const vx_vec3& velocity, float spread,
                   float size) override;
    [[nodiscard]] bool reduced_effects() const override { return true; }
    // Into the container's pending component fires, while "vehicle_damage" is on.
    void add(c_scene_vehicle_component_base* component, c_scene_vehicle_body* body) override;

    vehicle_game_settings settings;
    std::uint32_t game_tick = 0;
    std::int32_t day_tick = 0;
    std::int32_t day_length = 0;
    // The world's microcontroller script services (owned by the scene); null without.
    c_microprocessor_script_services* script_services = nullptr;
    std::uint64_t particles_emitted = 0;
    // The world's rail graph (owned by the scene); null: no junctions.
    c_path_graph* paths = nullptr;

    // What the temperature reads besides the layers; set by the scene.
    const world_climate* climate = nullptr;
    const c_particle_manager* particles = nullptr;
    const c_tree_manager_base* trees = nullptr;

private:
    // What the heat sources add to the ambient temperature at the position.
    [[nodiscard]] float heat_source_term(const vx_vec3d& position) const;

    c_world_layers& m_layers;
    const c_scene_weather& m_weather;
    vx_ring_array<vehicle_component_fire>* m_component_fires = nullptr;
    c_world_drill_rod_strings m_drill_rod_strings;
};
