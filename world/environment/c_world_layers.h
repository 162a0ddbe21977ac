#pragma once
// c_world_layers: transponders, fires, heat and radiation sources, oil deposits and tsunami
// impacts ("env_data").

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_bounds_tree.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/drill_registration.h"
#include "vehicle/components/vehicle_tool_record.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/scene/vehicle_transponder_layers.h"
#include "world/environment/fallout_point.h"
#include "world/environment/heat_zone.h"
#include "world/environment/meteor_record.h"
#include "world/environment/oil_deposit.h"
#include "world/environment/presence_zone.h"
#include "world/environment/radio_record.h"
#include "world/environment/transponder_record.h"
#include "world/environment/world_heat_source.h"
#include "world/environment/world_item_tracker.h"
#include "world/environment/world_layers_tick_context.h"
#include "world/objects/drill_rod_state.h"
#include "world/objects/world_fire_node.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class c_particle_manager;
class c_tree_manager;
class c_tree_manager_base;
class rate_limited_log;
class world_climate;
struct lua_State;

struct world_layer_source
{
    vx_vec3d position;
    float strength = 0.0f;
};

// A noise point that characters hear: where, how far it carries and that squared, and the world
// layers ticks it has seen.
struct world_noise_point
{
    vx_vec3d position;
    float reach = 0.0f;
    float reach_squared = 0.0f;
    std::int32_t age = 0;
};

// A radiation point source held by a vehicle part, with the compartment it sits in (found each
// tick from the vehicles; null outside every compartment).
struct world_radiation_source
{
    vx_vec3d position;
    float strength = 0.0f;
    const void* compartment = nullptr;
};

// A logic block's record in the world layers, held by its block.
struct world_logic_record
{
    vx_vec3d position;
    std::uint32_t vehicle_id = 0;
};

// A point that emits one particle per tick for as long as it has ticks left.
struct world_particle_point
{
    vx_vec3d position;
    float ticks_left = 0.0f;
};

// A laser pointer's point of this tick: where, on which channel, and whether infrared.
struct world_laser_point
{
    vx_vec3d position;
    std::int32_t channel = 0;
    bool infrared = false;
};

struct world_layers_tick_context;

// A point that engines, volcanoes and the like announce: its strength falls off with distance
// within its radius (source_strength_at).
struct world_point_source
{
    vx_vec3d position;
    float strength = 0.0f;
    float radius = 0.0f;
};

// A shaped emitter of a sensor or logic block: the heat source's shape (0 a sphere, else a box),
// its transform and inverse, radius 1, then the owner's mode and values.
struct world_shaped_emitter
{
    std::uint64_t shape = 0;
    vx_mat4d transform;
    vx_mat4d inverse_transform;
    float radius = 1.0f;
    std::uint32_t mode = 0;
    std::array<float, 4> values{};
};

// A steam component's record: its transform, six parameters and an id (-1 none).
struct world_steam_record
{
    vx_mat4 transform;
    std::array<float, 6> parameters{};
    std::int32_t id = -1;
};

// The release operations of the handles the layers hand out: each drops the caller's reference
// and clears the handle; the record goes with its last reference.
template <typename T>
void counted_handle_reset(vx_shared_ptr<T>& handle)
{
    handle.reset();
}

// A sphere where oil rigs drill this tick (and where an explosion shook them).
struct oil_rig_sphere
{
    vx_vec3d position;
    float radius = 0.0f;
    float radius_squared = 0.0f;
};

// The sphere an explosion shook this tick: visible for one tick.
struct explosion_sphere
{
    vx_vec3d position;
    float radius = 0.0f;
};

// Explosion spheres one tick keeps; further ones are dropped.
inline constexpr std::uint32_t explosion_sphere_limit = 512;

// A tool component's reach into other vehicles (the record it shares with the layers' list).
using interaction_segment = c_vehicle_tool_record;

class c_world_layers final : public vehicle_transponder_layers
{
public:
    // One drill-rod string of the world, shared with its record; the tick reads only the destroy
    // flag and the pseudo id.
    using drill_rod_data = c_drill_rod_state;
    using contamination_index = vx_bounds_octree<fallout_point>;
    // Items are indices into the oil deposit list.
    using oil_deposit_index = vx_bounds_octree<std::uint32_t>;

    // Caps of the saved lists (their counts go out as 16 bits); an add beyond is refused and
    // logged, and a read stops there.
    static constexpr std::uint32_t fallout_limit = 16384;
    static constexpr std::uint32_t oil_deposit_limit = 4096;
    static constexpr std::uint32_t meteor_limit = 1024;
    static constexpr std::uint32_t drill_rod_limit = 4096;
    // Oil added within this distance of a deposit grows it.
    static constexpr double oil_deposit_merge_distance = 100.0;

    // Periods of the two tick counters.
    static constexpr std::uint32_t fire_water_period = 61;
    static constexpr std::uint32_t noise_period = 65;
    // A noise point is removed once its age is above this.
    static constexpr std::int32_t noise_max_age = 64;
    static constexpr double contamination_merge_distance = 100.0;
    // A fallout point is felt within this distance (its box in the index is as wide).
    static constexpr double contamination_radius = 200.0;
    // The fixed radioactive site: its centre, reach and level at the centre.
    static constexpr vx_vec3d radiation_site_centre{-15978.5, 10.0, -25631.5};
    static constexpr double radiation_site_reach = 200.0;
    static constexpr float radiation_site_level = 3.0f;
    // A source of strength s reaches 10 s metres for its own compartment, 200 m less for others.
    static constexpr float radiation_source_reach_factor = 10.0f;
    static constexpr float radiation_source_foreign_shortfall = 200.0f;
    static constexpr float contamination_decay = 0.9999f;
    static constexpr float contamination_minimum = 0.001f;

    c_world_layers();
    ~c_world_layers();
    c_world_layers(const c_world_layers&) = delete;
    c_world_layers& operator=(const c_world_layers&) = delete;

    // Drops every transponder of the vehicle (each record goes when its last holder lets go),
    // keeping the order of the others.
    void remove_vehicle_transponders(std::uint32_t vehicle_id) override;

    // The add operations. Those returning a counted handle keep the record listed until the tick
    // after the caller's last handle is gone. Handles are taken and released on the tick thread
    // only (their counts are not atomic).
    // A fire node: intensity 0; ignited, spreading and emitting; threshold and explosion size 1.
    // Its two effect holders are bound to the particle manager's fire and flare lists; its radius
    // is the given one (0 when not finite).
    [[nodiscard]] vx_shared_ptr<world_fire_node> add_fire(float radius = 0.0f);
    [[nodiscard]] vx_shared_ptr<world_heat_source> add_heat_source();
    [[nodiscard]] vx_shared_ptr<world_logic_record> add_logic_record();
    [[nodiscard]] vx_shared_ptr<world_radiation_source>
    add_radiation_source(const vx_vec3d& position = {}, float strength = 0.0f,
                         const void* compartment = nullptr);
    // A character item's transponder: the first one of no vehicle with the owner key, else a
    // new one (transmitting).
    [[nodiscard]] vx_shared_ptr<transponder_record> add_transponder(std::uint32_t owner_key);
    // The first transponder of the vehicle, body and voxel; else one of the vehicle whose body is
    // still unbound (read from a save before its body was known), completed with the body and
    // voxel; else a new one (transmitting).
    static constexpr std::uint32_t unbound_body = 0xffffffffu;
    [[nodiscard]] vx_shared_ptr<transponder_record>
    find_or_add_transponder(std::uint32_t vehicle_id, std::uint32_t body_id, const vx_vec3i& voxel);
    // Null when the list is full (logged).
    [[nodiscard]] vx_shared_ptr<drill_rod_data> add_drill_rod_data(std::uint32_t pseudo_id);
    // Appends a meteor; false when the list is full (logged).
    bool add_meteor(const meteor_record& meteor);
    // A shaped emitter (a sphere of radius 1 at the origin until the owner sets it) and a steam
    // record, each listed until its holder lets go.
    [[nodiscard]] vx_shared_ptr<world_shaped_emitter> add_shaped_emitter();
    [[nodiscard]] vx_shared_ptr<world_steam_record>
    add_steam_record(const vx_mat4& transform, const std::array<float, 6>& parameters, std::int32_t id);
    // A point source the caller holds; it leaves the list once the caller lets go.
    [[nodiscard]] vx_shared_ptr<world_point_source> add_point_source(const vx_vec3d& position, float strength,
                                                                     float radius);
    // Oil rig spheres: one of the radius at the position; one around a rod piece (centred between
    // its two parts, reaching both), nothing when either part is missing; the same only while the
    // list is empty. Non-finite input adds nothing.
    void add_oil_rig_sphere(const vx_vec3d& position, float radius);
    void add_oil_rig_sphere_from_rod(const vx_vec3d* first_part, const vx_vec3d* second_part);
    void add_first_oil_rig_sphere(const vx_vec3d* first_part, const vx_vec3d* second_part);
    // Oil at the position: the nearest deposit within 100 m grows by the amount (oil) and the
    // capacity (oil_max), else a new deposit of the radius. The capacity is at least the amount
    // (the amount when not given). Non-finite or negative values and a full list add nothing (the
    // latter logged).
    void add_oil_deposit(const vx_vec3d& position, float amount, float radius, float capacity = 0.0f);
    // The deposit with the most oil whose sphere holds the position (the first found on a tie);
    // null for none. An emptied deposit met on the way leaves the index, never the list.
    [[nodiscard]] oil_deposit* find_oil_deposit(const vx_vec3d& position);
    // "getOilDeposits": a table 1, 2, ... in list order of {x, y, z, r, oil = oil x 10}.
    void push_oil_deposits_lua(lua_State* state) const;
    // Empties the deposit's place: the list keeps its length, so the later deposits keep their
    // keys, and the empty place is neither found, saved nor listed.
    void remove_oil_deposit(std::uint32_t index);
    [[nodiscard]] std::uint32_t oil_deposit_count() const { return oil_deposits.size(); }
    [[nodiscard]] const oil_deposit& oil_deposit_at(std::uint32_t i) const { return *oil_deposits.at(i); }

    // "env_data" (and event 62): meteors, fallout, oil deposits and drill rods, both archive
    // modes (c_world_layers_sync.cpp). Reading empties the four lists first.
    void sync(vx_archive& archive, vx_xml_node* node);
    // A loose ore lump's tracker at the position.
    [[nodiscard]] vx_shared_ptr<c_world_item_tracker> add_item_tracker(const vx_vec3d& position,
                                                                       std::int32_t ore_type);
    [[nodiscard]] vx_shared_ptr<interaction_segment> add_interaction_segment();
    [[nodiscard]] vx_shared_ptr<drill_registration> add_drill_registration();
    // A hopper's catching box; the tick drops it once only the list holds it.
    [[nodiscard]] vx_shared_ptr<hopper_zone> add_hopper_zone();
    // A hand-held radio's transmitter or receiver (off, at the origin).
    [[nodiscard]] vx_shared_ptr<radio_record> add_radio_transmitter();
    [[nodiscard]] vx_shared_ptr<radio_record> add_radio_receiver();
    // The logic blocks' records: player sensor zones, the audio heard by receiving blocks and
    // sent by transmitting ones, and point reflectors that radar sees.
    [[nodiscard]] vx_shared_ptr<logic_player_sensor_record> add_player_sensor();
    [[nodiscard]] vx_shared_ptr<logic_audio_heard_record> add_logic_radio_transmitter();
    [[nodiscard]] vx_shared_ptr<logic_audio_sent_record> add_logic_radio_receiver();
    [[nodiscard]] vx_shared_ptr<vehicle_radar_point> add_point_reflector();
    // Each player sensor's count of the characters inside its zone whose kind its mask takes
    // (bit 0 players, bits 1 and 2 kinds 1 and 2), once per tick; 0 without a query.
    void count_player_sensors(world_character_query* characters);
    // Each listening audio record on a channel takes the samples sent on that channel this tick,
    // at most logic_audio_sample_limit (the rest dropped and counted); a sending record's status
    // tells whether anything listens on its channel.
    void pass_logic_audio();
    // The largest 1 / (distance x 0.002 + 0.5) over the transmitting transponders; 0 without any.
    [[nodiscard]] float transponder_strength_at(const vx_vec3d& position) const;
    // Radio samples the audio pass dropped since the layers were made.
    std::uint64_t dropped_audio_samples = 0;
    // Records whose only holder left is the list leave it, the others keeping their order.
    void prune_interaction_segments();
    void prune_drill_registrations();
    // The largest term of the listed heat sources at the position (0 without any); the temperature
    // query calls heat_source_distance_falloff once it exists.
    [[nodiscard]] float strongest_heat_term(const vx_vec3d& position) const;
    // ---- temperature and radiation (c_world_layers_fields.cpp); every result is finite.
    // Degrees Celsius with local heat: the ambient temperature, plus the strongest heat source or
    // burning flare, raised towards 500 by the strongest fire node or forest fire. Ends in
    // -100..500; a position that is not finite reads 0.
    [[nodiscard]] float temperature_at(const vx_vec3d& position, const world_climate& climate,
                                       const c_particle_manager* particles, const c_tree_manager_base* trees,
                                       bool fixed_wind) const;
    // The largest strength x radius / distance of the point sources, limited to 1 (a source of
    // positive strength gives 1 at its own position); 0 without any.
    [[nodiscard]] float source_strength_at(const vx_vec3d& position) const;
    // Radioactive fluid let out at the position: added to the nearest point closer than 100 m, else a
    // new point. Non-finite or non-positive amounts are dropped.
    void add_contamination(const vx_vec3d& position, float amount);
    // The radiation level at the position: the fixed site, then every source (the asker being
    // the compartment a source sits in gives it its full reach). With an asker its own
    // contamination value is added instead of the fallout around. A position that is not finite
    // reads 0, and sources or fallout that are not finite add nothing.
    [[nodiscard]] float radiation_at(const vx_vec3d& position, const void* asker = nullptr,
                                     float asker_contamination = 0.0f);
    // A noise point heard within `reach`, on any tick. Non-finite input is dropped.
    void add_noise(const vx_vec3d& position, float reach);
    // The same, only on the ticks when the noise counter is 0 (sound sources call it every tick).
    void add_sound_point(const vx_vec3d& position, float reach);
    // A point that emits one particle on each of the next `ticks` ticks.
    void add_particle_point(const vx_vec3d& position, float ticks);

    // Once per scene tick, before the projectiles (c_world_layers_tick.cpp): the counters,
    // orphaned records, fires, particle points, contamination, radiation sources, noise points
    // and the drill-rod data, in that order.
    void tick(world_layers_tick_context& context);
    // Empties the fallout and the radiation sources (the fixed site stays).
    void clear_radiation();

    // Contamination in the order it was added; each entry is its item in the index.
    [[nodiscard]] std::uint32_t contamination_count() const { return contamination.size(); }
    [[nodiscard]] const fallout_point& contamination_at(std::uint32_t i) const
    {
        return *contamination.at(i)->data;
    }

    // Shared with whoever else holds them; found by vehicle id, or by position when relinked
    // from a save.
    vx_ring_array<vx_shared_ptr<transponder_record>> transponders;
    // 0..60 and 0..64, advanced first in each tick.
    std::uint32_t fire_water_counter = 0;
    std::uint32_t noise_counter = 0;
    vx_ring_array<vx_shared_ptr<world_logic_record>> logic_records;
    vx_ring_array<vx_shared_ptr<world_heat_source>> heat_sources;
    vx_ring_array<vx_shared_ptr<world_fire_node>> fires;
    vx_ring_array<world_particle_point> particle_points;
    contamination_index contamination_tree;
    vx_ring_array<contamination_index::item*> contamination;
    vx_ring_array<vx_shared_ptr<world_radiation_source>> radiation_sources;
    vx_ring_array<world_layer_source> tsunami_impacts;
    vx_ring_array<meteor_record> meteors;
    // The sonar noise list: emptied once per world tick.
    vx_ring_array<world_layer_source> tick_list;
    // Heard by characters; aged by each tick and removed past noise_max_age.
    vx_ring_array<world_noise_point> noise_points;
    // One point per shining laser pointer; emptied once per world tick.
    vx_ring_array<world_laser_point> laser_points;
    // The sonar noise and laser lists as the previous tick left them (what sensors read), and the
    // world's radar points and reflectors (nothing fills these two yet).
    vx_ring_array<vehicle_sonar_noise> previous_tick_list;
    vx_ring_array<vehicle_laser_point> previous_laser_points;
    vx_ring_array<vehicle_radar_point> radar_points;
    vx_ring_array<vehicle_radar_point> reflectors;
    // Keeps the sonar noise and laser lists of the tick that ended, then empties them (storage
    // kept) for the new tick.
    void start_tick_lists();
    vx_ring_array<vx_shared_ptr<drill_rod_data>> drill_rods;
    // Loose ore lumps; an entry its record let go of leaves in the next tick.
    vx_ring_array<vx_shared_ptr<c_world_item_tracker>> items;
    vx_ring_array<vx_shared_ptr<interaction_segment>> interaction_segments;
    vx_ring_array<vx_shared_ptr<drill_registration>> drill_registrations;
    vx_ring_array<vx_shared_ptr<hopper_zone>> hopper_zones;
    // Hand-held radios; each receiver takes the voices of its channel in the tick.
    vx_ring_array<vx_shared_ptr<radio_record>> radio_transmitters;
    vx_ring_array<vx_shared_ptr<radio_record>> radio_receivers;
    // The logic blocks' records; entries nobody else holds leave in the tick. The held point
    // reflectors are copied into `reflectors` each tick.
    vx_ring_array<vx_shared_ptr<logic_player_sensor_record>> player_sensors;
    vx_ring_array<vx_shared_ptr<logic_audio_heard_record>> logic_audio_heard;
    vx_ring_array<vx_shared_ptr<logic_audio_sent_record>> logic_audio_sent;
    vx_ring_array<vx_shared_ptr<vehicle_radar_point>> point_reflectors;
    // Entries nobody else holds leave in the tick.
    vx_ring_array<vx_shared_ptr<world_point_source>> point_sources;
    vx_ring_array<vx_shared_ptr<world_shaped_emitter>> shaped_emitters;
    vx_ring_array<vx_shared_ptr<world_steam_record>> steam_records;
    // Filled anew each tick by the oil rigs; explosions append theirs.
    vx_ring_array<oil_rig_sphere> oil_rig_spheres;
    // Explosions of this tick and spawned explosions (the scene tick empties it before the
    // explosion step).
    vx_ring_array<explosion_sphere> explosion_spheres;
    // Set by the world's build step.
    c_tree_manager* trees = nullptr;
    // Set by the world when it is made; null: fire nodes show nothing.
    c_particle_manager* particles = nullptr;

    // ---- presence and heat zones of components and tiles (bounded by what is loaded)
    vx_ring_array<presence_zone> presence_zones;
    vx_ring_array<heat_zone> heat_zones;
    void reset_presence_counts();

private:
    // Appends a fallout point and its item (the caller checked the cap).
    void insert_fallout(const fallout_point& point);
    void insert_oil_deposit(const oil_deposit& deposit);
    void clear_saved_lists();

    // The player sensors' query results, kept between calls.
    vx_ring_array<world_character_point> m_characters_found;
    // Candidates of a contamination merge, kept between calls.
    std::vector<contamination_index::item*> m_contamination_found;
    std::vector<oil_deposit_index::item*> m_oil_found;
    // The deposits in the order they were added; each one's item in the index (null once it left).
    vx_ring_array<vx_owned_ptr<oil_deposit>> oil_deposits;
    vx_ring_array<oil_deposit_index::item*> m_oil_items;
    oil_deposit_index m_oil_tree;
};

// The layers' capped lines (full lists, reads cut short).
rate_limited_log& world_layers_log();
