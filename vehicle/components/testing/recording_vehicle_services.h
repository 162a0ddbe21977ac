/*
 * Declares the record structs, the service object that fills lists of them, and two source classes
 * that remember their last settings. Fields under the answers are inputs a test sets before a
 * component runs; the lists under the records are outputs it reads afterwards, in call order. The
 * lists that sensors read are inputs too, and recording a noise or a laser point does not put it
 * there. The service object never clears a list, so entries of several ticks add up unless the
 * test clears them.
 */
#pragma once
// recording_vehicle_services: every world service of the tick context in one object that answers
// with set values and records what components hand it. `context()` gives a tick context that
// points at it, with the physics scene and body object the test supplies.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "net/messages/c_client_to_server_request.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_bubble_sink.h"
#include "vehicle/components/vehicle_component_event_sink.h"
#include "vehicle/components/vehicle_noise_sink.h"
#include "vehicle/components/vehicle_ocean.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_projectile_sink.h"
#include "vehicle/components/vehicle_request_queue.h"
#include "vehicle/components/vehicle_weather.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Used by three lists, and `loudness` means something different in each: the reach in
// `noise_sources`, the loudness in `emitted_noise` and the amount in `contamination`.
struct recorded_noise
{
    vx_vec3d position;
    float loudness = 0.0f;
};

struct recorded_laser_point
{
    vx_vec3d position;
    std::int32_t channel = 0;
    bool infrared = false;
};

// The arguments of one emit_once() call. Entries are filled by position, so the fields must keep
// the argument order: swapping `spread` and `size`, both floats, would still compile and mix them
// up.
struct recorded_particle
{
    std::int32_t kind = 0;
    vx_vec3d position;
    vx_vec3 velocity;
    float spread = 0.0f;
    float size = 0.0f;
};

// Also filled by position; `velocity` and `size` have the same type, so a changed order would go
// unnoticed by the compiler.
struct recorded_bubbles
{
    vx_vec3d centre;
    vx_vec3 velocity;
    vx_vec3 size;
    float amount = 0.0f;
};

// An event 131 handed to the peers.
struct recorded_magnet_event
{
    vx_vec3i voxel;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    // Entries of `locator_events` use this struct as well and have false here and 0 as the force,
    // since that call carries neither.
    bool held = false;
    std::int32_t force = 0;
};

// A round handed to the world or to the peers (event 152).
struct recorded_projectile
{
    std::int32_t type = 0;
    std::int32_t damage_type = 0;
    vx_vec3d position;
    vx_vec3 velocity;
    vx_vec3 direction;
    std::uint16_t owner = 0;
};

// An impact handed to the world or to the peers (event 153).
struct recorded_impact
{
    std::int32_t kind = 0;
    std::int32_t variant = 0;
    vx_vec3d position;
    float size = 0.0f;
};

// One add_gunshot() call, filled in argument order; `range` and `loudness` are neighbouring
// floats, so their order matters.
struct recorded_gunshot
{
    vx_vec3d position;
    float range = 0.0f;
    float loudness = 0.0f;
    std::int32_t sound_id = 0;
};

struct recorded_explosion
{
    vx_vec3d position;
    float size = 0.0f;
    float magnitude = 0.0f;
    std::int32_t ticks = 0;
};

struct recorded_spent_case
{
    std::int32_t type = 0;
    vx_mat4d transform;
    vx_vec3 velocity;
};

// An event 172 or 158 handed to the peers.
struct recorded_drill_rod_link
{
    std::uint32_t mode = 0;
    std::uint32_t pseudo_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    vx_vec3i voxel;
    bool invert = false;
};

struct recorded_sfx
{
    std::int32_t sound_id = 0;
    vx_vec3d position;
};

struct recorded_component_event
{
    // Neither pointer owns what it points to.
    c_scene_vehicle_component_base* component = nullptr;
    c_scene_vehicle_body* body = nullptr;
};

// One object plays all the services, so a test needs a single place to set answers and look up
// records. The fields are public on purpose of use: tests write and read them directly, and a
// change to an answer shows in the next query. The request list holds unique pointers, so the
// object cannot be copied.
class recording_vehicle_services final : public vehicle_ocean,
                                         public vehicle_weather,
                                         public vehicle_world_layers,
                                         public vehicle_particle_sink,
                                         public vehicle_bubble_sink,
                                         public vehicle_noise_sink,
                                         public vehicle_component_event_sink,
                                         public vehicle_peers,
                                         public vehicle_request_queue,
                                         public vehicle_projectile_sink
{
public:
    // A context with every service pointing here (noise included), the given scene and object.
    [[nodiscard]] c_vehicle_tick_context context(vx_physics_scene* scene = nullptr,
                                                 vx_physics_scene_object* body_object = nullptr);

    // Ocean: a flat sea at `sea_level` moving with `water_velocity`.
    [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override;
    // Weather: `wind` everywhere.
    [[nodiscard]] vx_vec3 wind_at(const vx_vec3d& position) const override;
    // World layers.
    [[nodiscard]] bool accepts_noise_sources() const override { return accepting_noise; }
    // Recorded even while `accepting_noise` is false: the flag is only what
    // accepts_noise_sources() answers, and a component that skips the call has to decide that
    // itself.
    void add_noise_source(const vx_vec3d& position, float reach) override;
    // Kept with the noise sources, whatever `accepting_noise` says.
    void add_noise_point(const vx_vec3d& position, float reach) override;
    // Returns `temperature` whatever the position. The three queries after it work alike, each
    // with its own field, so a test of a gradient has to change the field between calls.
    [[nodiscard]] float temperature_at(const vx_vec3d& position) const override;
    [[nodiscard]] float source_strength_at(const vx_vec3d& position) const override;
    [[nodiscard]] float water_temperature_at(const vx_vec3d& position) const override;
    [[nodiscard]] float ash_strength_at(const vx_vec3d& position) const override;
    // Radiation sources are records here; `radiation_sources` keeps a weak hold on each.
    [[nodiscard]] std::shared_ptr<vehicle_radiation_source> add_radiation_source() override;
    void add_contamination(const vx_vec3d& position, float amount) override;
    // Lands in `laser_points`, which sensors do not read. For a sensor to see a point the test
    // must put one in `laser_spots`.
    void add_laser_point(const vx_vec3d& position, std::int32_t channel, bool infrared) override
    {
        laser_points.push_back(recorded_laser_point{position, channel, infrared});
    }
    // Heat sources are records here; `heat_sources` keeps a weak hold on each.
    [[nodiscard]] std::shared_ptr<vehicle_heat_source> add_heat_source() override;
    [[nodiscard]] vehicle_rain_and_fog rain_and_fog_at(const vx_vec3d& /*position*/) const override
    {
        return rain_and_fog;
    }
    // Particles and bubbles.
    void emit_once(std::int32_t kind, const vx_vec3d& position, const vx_vec3& velocity, float spread,
                   float size) override;
    // Only reports the flag; emit_once() and add_box() record their calls whatever it says.
    [[nodiscard]] bool reduced_effects() const override { return reduced; }
    void add_box(const vx_vec3d& centre, const vx_vec3& velocity, const vx_vec3& size, float amount) override;
    // Noise list of emit_point.
    void add_noise(const vx_vec3d& position, float loudness) override;
    // Component events.
    void add(c_scene_vehicle_component_base* component, c_scene_vehicle_body* body) override;
    // Tool records, kept.
    void add_tool_record(const vx_shared_ptr<c_vehicle_tool_record>& record) override
    {
        tool_records.push_back(record);
    }
    // The list and the caller share one record, so a test sees what the component writes into it
    // later. The list's hold is strong: the record outlives the component, and its being there
    // does not show that the component still uses it.
    [[nodiscard]] vx_shared_ptr<drill_registration> add_drill_registration() override
    {
        vx_shared_ptr<drill_registration> record = vx_make_shared<drill_registration>();
        drill_records.push_back(record);
        return record;
    }
    // Null unless the test sets `strings`, so by default a component meets a world without
    // drill-rod strings.
    [[nodiscard]] vehicle_drill_rod_strings* drill_rod_strings() override { return strings; }
    // Shared with the list in the same way as a drill registration.
    [[nodiscard]] vx_shared_ptr<hopper_zone> add_hopper_zone() override
    {
        vx_shared_ptr<hopper_zone> record = vx_make_shared<hopper_zone>();
        hopper_zones.push_back(record);
        return record;
    }
    // What sensors read: the lists below.
    [[nodiscard]] const vx_ring_array<vehicle_sonar_noise>& sensor_sonar_noise() const override
    {
        // Returned by reference, so what the test adds to the list between two ticks is seen at
        // the next read. Noise recorded through add_noise() is not in it.
        return sonar_noise;
    }
    [[nodiscard]] const vx_ring_array<vehicle_laser_point>& sensor_laser_points() const override
    {
        return laser_spots;
    }
    [[nodiscard]] const vx_ring_array<vehicle_radar_point>& sensor_radar_points() const override
    {
        return radar_points;
    }
    [[nodiscard]] const vx_ring_array<vehicle_radar_point>& sensor_reflectors() const override
    {
        return reflectors;
    }
    // Peers.
    [[nodiscard]] bool is_authority() const override { return authority; }
    // Independent of the pushes: events are recorded with 0 peers too, and with `authority` false.
    [[nodiscard]] std::uint32_t peer_count() const override { return peers; }
    void push_to_remote_peers(const c_server_to_client_event_update_magall_state& event) override;
    // The event's type picks the overload and with it the list, so the order between events of
    // different types is not kept.
    void push_to_every_peer(const c_server_to_client_event_spawn_projectile& event) override;
    void push_to_every_peer(const c_server_to_client_event_spawn_impact& event) override;
    void push_to_every_peer(const c_server_to_client_event_vehicle_weapon_detonate& event) override;
    // The world's projectile list and explosion queue.
    bool spawn_projectile(std::int32_t projectile_type, std::int32_t damage_type, const vx_vec3d& position,
                          const vx_vec3& velocity, const vx_vec3& direction, std::uint16_t owner) override;
    void add_spent_case(std::int32_t projectile_type, const vx_mat4d& transform,
                        const vx_vec3& velocity) override;
    void add_gunshot(const vx_vec3d& position, float range, float loudness, std::int32_t sound_id) override;
    void add_explosion(const vx_vec3d& position, float size, float magnitude, std::int32_t ticks) override;
    void add_impact(std::int32_t kind, std::int32_t variant, const vx_vec3d& position, const vx_vec3& normal,
                    float size) override;
    // Lights and emitters, kept.
    void add_timed_light(vx_shared_ptr<timed_light>& handle, const vx_vec3d& position, const vx_vec3& colour,
                         float range, std::uint32_t ticks) override;
    [[nodiscard]] std::shared_ptr<vehicle_particle_emitter> create_emitter(std::int32_t kind) override;
    void push_radar_detection(std::uint32_t vehicle_id) override { radar_detections.push_back(vehicle_id); }
    void push_transponder_locator(const vx_vec3i& voxel, std::uint32_t vehicle_id,
                                  std::uint32_t body_id) override
    {
        // Borrows the magnet record for its voxel and ids; the last two values are fillers.
        locator_events.push_back(recorded_magnet_event{voxel, vehicle_id, body_id, false, 0});
    }
    // The logic block's records, kept; transponders at `transponders`, radiation `radiation`
    // everywhere, one junction at `junction_at` (index 7).
    [[nodiscard]] vx_shared_ptr<logic_player_sensor_record> add_player_sensor() override
    {
        // emplace_back returns the new element, and the caller gets a copy of that pointer: one
        // record, held by both.
        return player_sensors.emplace_back(vx_make_shared<logic_player_sensor_record>());
    }
    [[nodiscard]] vx_shared_ptr<logic_audio_heard_record> add_logic_radio_transmitter() override
    {
        // A transmitter gets a heard-audio record and a receiver a sent-audio one, so a test of a
        // transmitter looks in `heard_audio`.
        return heard_audio.emplace_back(vx_make_shared<logic_audio_heard_record>());
    }
    [[nodiscard]] vx_shared_ptr<logic_audio_sent_record> add_logic_radio_receiver() override
    {
        return sent_audio.emplace_back(vx_make_shared<logic_audio_sent_record>());
    }
    [[nodiscard]] float transponder_strength_at(const vx_vec3d& position) const override;
    // Both arguments are ignored, so a component that asks about its own position gets the same
    // value as anyone else.
    [[nodiscard]] float radiation_at(const vx_vec3d& /*position*/, const void* /*asker*/) override
    {
        return radiation;
    }
    [[nodiscard]] std::int64_t find_nearest_junction(const vx_vec3d& position, float radius) override;
    // Recorded only: the state does not feed back into find_nearest_junction(), and the index is
    // not checked against the one that call gives.
    void set_junction_state(std::int64_t index, bool state) override
    {
        junction_states.push_back({index, state});
    }
    void push_drill_rod_constraint(std::uint32_t mode, std::uint32_t pseudo_id, std::uint32_t vehicle_id,
                                   std::uint32_t body_id, const vx_vec3i& voxel, bool invert) override
    {
        drill_rod_links.push_back({mode, pseudo_id, vehicle_id, body_id, voxel, invert});
    }
    void push_play_sfx(std::int32_t sound_id, const vx_vec3d& position) override
    {
        sfx_events.push_back({sound_id, position});
    }
    // Requests to the server.
    void push(std::unique_ptr<c_client_to_server_request> request) override;
    // The machines' ore budget: granted while `ore_budget` is above 0, which each grant lowers.
    [[nodiscard]] bool take_ore_budget() override { return ore_budget > 0 ? (--ore_budget, true) : false; }
    // With 1 left, one call of take_ore_budget() is granted and lowers it to 0; later calls are
    // refused and leave it at 0. Set it to 0 beforehand to test a machine that gets nothing.
    std::int32_t ore_budget = 1000;

    // Answers.
    double sea_level = 0.0;
    vx_vec3 water_velocity;
    // Added to the sea level for the surface height the queries give.
    float wave_height = 0.0f;
    // Read in two ways: wind_at() gives the present value, a context the value at the time it was
    // made.
    vx_vec3 wind;
    bool accepting_noise = true;
    float temperature = 20.0f;
    float source_strength = 0.0f;
    float water_temperature = 10.0f;
    float ash = 0.0f;
    vehicle_rain_and_fog rain_and_fog;
    bool reduced = false;
    // Components run as on the authority by default; set it to false to test the other side.
    bool authority = true;
    std::uint32_t peers = 0;
    // Handed to a context when it is made, so change it before calling context().
    vehicle_game_settings settings;
    // The world's drill-rod strings; null: none.
    vehicle_drill_rod_strings* strings = nullptr;

    // Records.
    vx_ring_array<recorded_noise> noise_sources;
    // Filled by add_noise() alone; sources and points of the world layers go to `noise_sources`.
    vx_ring_array<recorded_noise> emitted_noise;
    vx_ring_array<recorded_particle> particles;
    vx_ring_array<recorded_bubbles> bubbles;
    vx_ring_array<recorded_component_event> component_events;
    // Weak holds on the interface type: lock an entry and cast it to recorded_radiation_source to
    // read its position and strength. A failed lock means the component has let go of the source.
    std::vector<std::weak_ptr<vehicle_radiation_source>> radiation_sources;
    vx_ring_array<recorded_noise> contamination;
    vx_ring_array<recorded_laser_point> laser_points;
    // Works like `radiation_sources`, with recorded_heat_source as the type to cast to.
    std::vector<std::weak_ptr<vehicle_heat_source>> heat_sources;
    std::vector<recorded_magnet_event> magnet_events;
    std::vector<std::uint32_t> radar_detections;
    std::vector<recorded_magnet_event> locator_events;
    // Positions for transponder_strength_at(); while it is empty the strength is 0 everywhere.
    std::vector<vx_vec3d> transponders;
    float radiation = 0.0f;
    // So far out on x that ordinary positions and radii give -1. Move it near the component to
    // have a junction found.
    vx_vec3d junction_at{1.0e9, 0.0, 0.0};
    std::vector<std::pair<std::int64_t, bool>> junction_states;
    std::vector<vx_shared_ptr<logic_player_sensor_record>> player_sensors;
    std::vector<vx_shared_ptr<logic_audio_heard_record>> heard_audio;
    std::vector<vx_shared_ptr<logic_audio_sent_record>> sent_audio;
    // Read by sensors.
    vx_ring_array<vehicle_sonar_noise> sonar_noise;
    // Input for the sensors, as are the two radar lists below: no function of this class adds to
    // them.
    vx_ring_array<vehicle_laser_point> laser_spots;
    vx_ring_array<vehicle_radar_point> radar_points;
    vx_ring_array<vehicle_radar_point> reflectors;
    std::vector<vx_shared_ptr<c_vehicle_tool_record>> tool_records;
    std::vector<vx_shared_ptr<drill_registration>> drill_records;
    std::vector<vx_shared_ptr<hopper_zone>> hopper_zones;
    // Owns the requests, which stay readable after the component that pushed them is gone, until
    // the test removes them.
    std::vector<std::unique_ptr<c_client_to_server_request>> requests;
    // The world's lists as the weapons fill them.
    std::vector<recorded_projectile> projectiles;
    std::vector<recorded_spent_case> spent_cases;
    std::vector<recorded_gunshot> gunshots;
    std::vector<recorded_explosion> explosions;
    std::vector<recorded_impact> impacts;
    // One entry per call, so a handle used for several calls is listed several times.
    std::vector<vx_shared_ptr<timed_light>> timed_lights;
    // Strong holds: an emitter stays alive here after its component has released it, so its
    // lifetime alone does not show the release.
    std::vector<std::shared_ptr<vehicle_particle_emitter>> emitters;
    // The events to every peer: 152, 153 and 161 (as its voxel).
    std::vector<recorded_projectile> projectile_events;
    // Impacts sent to peers; those given straight to the world are in `impacts`. The projectile
    // lists are split in the same way, so a test can check each path separately.
    std::vector<recorded_impact> impact_events;
    std::vector<vx_vec3i> detonate_events;
    std::vector<recorded_drill_rod_link> drill_rod_links;
    std::vector<recorded_sfx> sfx_events;
};

// A radiation source as recorded: where and how strong it was set last.
class recorded_radiation_source final : public vehicle_radiation_source
{
public:
    void set(const vx_vec3d& position_, float strength_) override
    {
        // Each call overwrites the one before, so only the latest position and strength can be
        // checked, not how often they were set.
        position = position_;
        strength = strength_;
    }
    vx_vec3d position;
    float strength = 0.0f;
};

// A heat source as recorded: its last settings.
class recorded_heat_source final : public vehicle_heat_source
{
public:
    // Leaves `temperature` alone, as set_temperature() leaves the other fields, so the two can be
    // called in either order.
    void set(std::int32_t kind_, const vx_vec3d& position_, float radius_, float intensity_) override
    {
        kind = kind_;
        position = position_;
        radius = radius_;
        intensity = intensity_;
    }
    void set_temperature(float temperature_) override { temperature = temperature_; }
    // Stays -1 until the first set(), which tells a source that was only created from one given a
    // kind of 0 or more.
    std::int32_t kind = -1;
    float temperature = 0.0f;
    vx_vec3d position;
    float radius = 0.0f;
    float intensity = 0.0f;
};
