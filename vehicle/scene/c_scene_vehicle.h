#pragma once
// c_scene_vehicle: a loaded vehicle, over the vehicle record (bodies, links, networks, islands,
// registries, transforms and file bookkeeping), loaded whole on the loading worker. Until bodies
// enter the scene with their compound shapes, each body with voxels is one static box over its
// voxel box in the scene. The tick steps do nothing; they are virtual so that the container's
// order can be watched.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_command_record.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/components/c_vehicle_logic_node_link.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/scene/vehicle_attach_plan.h"
#include "vehicle/scene/vehicle_logic_limits.h"
#include "vehicle/scene/vehicle_noise_record.h"
#include "vehicle/scene/vehicle_scene_links.h"
#include "vehicle/scene/vehicle_simulate_record.h"
#include "vehicle/scene/vehicle_tick_account.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class vx_debug_drawer;
class vx_fair_mutex;
class vx_log_output;
class vx_physics_scene;
class vx_physics_scene_object;
class vx_task_poster;
class c_component_definition_library;
class name_count_list;
class vehicle_currency_account;
class vehicle_voxel_index;
class c_scene_vehicle_component_base;
class c_scene_vehicle_component_train;
class vehicle_ocean;
class vehicle_oil_map;
class vehicle_water_layers;
class vehicle_world_layers;
class vehicle_harm_owner_registry;

// The wind at a world point (world axes, m/s), already lowered by the weather's calm zones.
class vehicle_wind_source
{
public:
    virtual ~vehicle_wind_source() = default;
    [[nodiscard]] virtual vx_vec3 wind_at(const vx_vec3d& position) const = 0;
};

// The world parts the body tick tasks read; every pointer may be null (a still sea at 0, no
// wind, no temperatures, no oil).
struct vehicle_tick_world
{
    const vehicle_ocean* ocean = nullptr;
    vehicle_water_layers* water_layers = nullptr;
    vehicle_world_layers* world_layers = nullptr;
    const vehicle_wind_source* wind = nullptr;
    vehicle_oil_map* oil_map = nullptr;
    vx_log_output* log = nullptr;
    bool authority = true;
    // The bodies' wake trails and spray, which only a world that draws reads.
    bool wakes = true;
};

// What the collision step after the physics read-back is given.
struct vehicle_collision_step
{
    vehicle_particle_sink* particles = nullptr;
    std::uint32_t vehicle_id = 0;
    // The authority, vehicle damage on, the vehicle not invulnerable.
    bool rotor_hits = false;
    std::function<void(std::int32_t body_index, const vehicle_body_physics_contact& contact)> announce;
    // Where hot contacts light the body's surfaces; null: they light nothing.
    vehicle_body_fire_steps* fires = nullptr;
};

// A point where the vehicle tick asks for the fire of a body to be put out.
struct vehicle_extinguish_point
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3d position;
};

// A component that the vehicle tick asks to set on fire.
struct vehicle_component_fire
{
    c_scene_vehicle_component_base* component = nullptr;
    c_scene_vehicle_body* body = nullptr;
};

// The world parts the island step reads; null parts are skipped (no sound points, no ambient
// temperature).
struct vehicle_island_world
{
    vehicle_world_layers* layers = nullptr;
    // The world clock's tick counter.
    std::uint64_t clock_tick = 0;
};

// A world fire node that may hang on a vehicle body: its parent (0 none), its transform relative
// to the parent's bounds centre, the world position found for it, and its arming.
struct vehicle_fire_node_record
{
    std::uint32_t parent_id = 0;
    vx_mat4 relative_transform;
    vx_vec3d position;
    bool armed = false;
    bool ignited = false;
};

// How fire nodes reach their parents.
class vehicle_fire_parent_resolver
{
public:
    virtual ~vehicle_fire_parent_resolver() = default;
    [[nodiscard]] virtual bool get_parent_transform(std::uint32_t id, vx_mat4d& transform) const = 0;
    virtual void get_parent_bounds(std::uint32_t id, vx_aabbd& bounds) const = 0;
    [[nodiscard]] virtual c_scene_vehicle_body* get_parent_body(std::uint32_t id) const = 0;
};

// Where a rope attaches to the component: its body's physics object, the point about the
// body's centre of mass and in the world. False, outputs untouched, without a body in the scene.
bool vehicle_component_rope_anchor(const c_scene_vehicle_component_base& component,
                                   vx_physics_scene_object*& object, vx_vec3d& local_point,
                                   vx_vec3d& world_point);

// An armed fire node not yet ignited takes its world position from its parent and is marked
// ignited; on a vehicle body it starts a fire on the first floor up to 7 cells below it.
void fire_record_ignite_vehicle_body(vehicle_fire_node_record& node,
                                     const vehicle_fire_parent_resolver& resolver);

// The train track network as the bogie step reads it: nodes with their edges (target node,
// length in metres, unit direction toward the target) and junction flag.
struct vehicle_track_edge
{
    std::uint32_t target = 0;
    float length = 0.0f;
    vx_vec3 direction;
};

struct vehicle_track_node
{
    vx_vec3d position;
    std::vector<vehicle_track_edge> edges;
    bool junction = false;
};

struct vehicle_track_segment
{
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    float length = 0.0f;
    vx_vec3 direction;
};

class vehicle_track_graph
{
public:
    virtual ~vehicle_track_graph() = default;
    // Null for an index out of range.
    [[nodiscard]] virtual const vehicle_track_node* node(std::int64_t index) const = 0;
    // The segments whose boxes hold the point.
    virtual void segments_at(const vx_vec3d& point, std::vector<vehicle_track_segment>& out) const = 0;
};

// What a bogie change tells the peers (event 48).
struct vehicle_train_connector_state
{
    std::uint32_t vehicle_id = 0;
    vx_vec3i voxel;
    vx_vec3d point;
    vx_vec3 direction;
    std::uint8_t state = 0;
};

struct vehicle_train_step
{
    vx_physics_scene* physics = nullptr;
    const vehicle_track_graph* tracks = nullptr;
    // The scene's fixed object the sliders hold against.
    vx_physics_scene_object* world_anchor = nullptr;
    bool authority = false;
    // The game setting "vehicle_damage".
    bool vehicle_damage = false;
    // Sends the change to every peer not skipped; none: not sent.
    std::function<void(const vehicle_train_connector_state&)> announce;
};

// Content flags of serialise_state.
inline constexpr std::uint32_t vehicle_state_transform = 2;
inline constexpr std::uint32_t vehicle_state_networks = 4;

// What the contact harm sees of a character (owner kind 2) or creature (owner kind 12) that a
// harmful component touched, and the harm values it leaves there (negative is damage).
struct vehicle_harm_owner
{
    std::int32_t kind = 0;
    std::uint32_t object_id = 0;
    const void* first_object = nullptr;
    const void* second_object = nullptr;
    bool is_ragdoll = false;
    bool is_carried = false;
    float first_harm = 0.0f;
    float second_harm = 0.0f;
};

// One contact the physics step recorded for a component: its owner record (null when none), the
// touched physics object and the touched part's index.
struct vehicle_harm_contact
{
    vehicle_harm_owner* owner = nullptr;
    const void* touched_object = nullptr;
    std::uint32_t part_index = 0;
};

enum class e_vehicle_harm_group : std::int32_t
{
    rotor = 0,
    exhaust = 1,
    exhaust_jet = 2,
    steam = 3,
};

// A harmful component with its contacts: a rotor's rotation and mask of harmful parts, or an
// exhaust's or steam outlet's value.
struct vehicle_harm_component
{
    e_vehicle_harm_group group = e_vehicle_harm_group::rotor;
    float value = 0.0f;
    std::uint32_t part_mask = 0;
    vx_ring_array<vehicle_harm_contact> contacts;
};

// One voxel a ray passed: the voxel and its body, the cell in front of the face hit, the component,
// the squared distance from the ray's start and the entry point (voxel units of the body).
struct vehicle_voxel_hit
{
    vx_vec3i voxel;
    c_scene_vehicle_body* body = nullptr;
    vx_vec3i adjacent_voxel;
    c_scene_vehicle_body* adjacent_body = nullptr;
    c_scene_vehicle_component_base* component = nullptr;
    float distance_sq = 0.0f;
    vx_vec3 point;
};

// The working lists of `c_scene_vehicle::raycast_voxels`, kept by a caller that casts every tick
// so that a cast allocates nothing once they have grown.
struct vehicle_voxel_cast_scratch
{
    vx_ring_array<c_vehicle_voxel_segment_hit> cells;
    std::vector<vehicle_voxel_hit> found;
    std::vector<std::uint32_t> order;
};

// What load_from_data takes besides the vehicle.
// What one vehicle load may take. A vehicle with more bodies or wires, or whose blocks at the
// estimated bytes per block pass the memory budget, is refused before its bodies are built; a load
// that runs past its time budget is abandoned at the next step. Either way the vehicle is emptied
// and one line says why.
inline constexpr std::uint32_t vehicle_load_body_cap = 1024;
// The parts whose every-tick steps cost most for their number (a wheel's ray cast, contact
// anchor and suspension; a connector's pull and search; a rope's segments), each capped per
// vehicle. The caps are the server settings "vehicle_wheel_cap", "vehicle_connector_cap" and
// "vehicle_rope_cap" (0 there keeps these defaults, which no honest vehicle meets); a vehicle
// over one is refused at its load with one line naming the vehicle and the cap.
inline constexpr std::uint32_t vehicle_load_default_wheel_cap = 1024;
inline constexpr std::uint32_t vehicle_load_default_connector_cap = 256;
inline constexpr std::uint32_t vehicle_load_default_rope_cap = 256;
struct vehicle_part_caps
{
    std::uint32_t wheels = vehicle_load_default_wheel_cap;
    std::uint32_t connectors = vehicle_load_default_connector_cap;
    std::uint32_t ropes = vehicle_load_default_rope_cap;
};
inline constexpr std::uint32_t vehicle_load_wire_cap = 32768;
// What a loaded block may hold on the server, its share of the hull and compartments included
// (a hollow hull measured up to 7 KiB a block, most of it in the compartments' interior scan).
inline constexpr std::uint64_t vehicle_load_bytes_per_block = 8192;
inline constexpr std::uint64_t vehicle_load_default_memory_budget = 1024ull * 1024ull * 1024ull;
inline constexpr std::chrono::milliseconds vehicle_load_default_time_budget{10000};
// The most inflated text of a vehicle file a load reads; a save writes no more.
inline constexpr std::uint32_t vehicle_file_text_limit = binary_write_limit;

class vehicle_body_render_seam;

struct vehicle_load_inputs
{
    vx_physics_scene* physics = nullptr;
    // Where paid ammunition is taken from; null charges nothing.
    vehicle_currency_account* account = nullptr;
    c_component_definition_library* definitions = nullptr;
    std::span<const std::uint8_t> data;
    // One record per body is appended here, with the body's compound children made ready for the
    // attach; null keeps them only for the load.
    vx_ring_array<vx_owned_ptr<vehicle_body_load_data>>* body_builds = nullptr;
    bool binary = false;
    bool first_spawn = false;
    bool player_created = false;
    bool infinite_money = false;
    // Where the failure line goes; null for none.
    vx_log_output* log = nullptr;
    // The file the data came from, named at the end of the failure line; empty: not named.
    std::string_view file_name;
    // Bytes; zero: no budget.
    std::uint64_t memory_budget = vehicle_load_default_memory_budget;
    // Zero: no budget (the container's loads set one).
    std::chrono::milliseconds time_budget{0};
    vehicle_part_caps part_caps;
    // The microcontroller caps and the logic's share of the tick.
    vehicle_logic_limits logic;
    // The bodies' drawing seam for the build (a client's chunk meshing); null on the server.
    vehicle_body_render_seam* render_seam = nullptr;
};

class c_scene_vehicle;
// Why the vehicle's microcontrollers are over the limits (a chip over its blocks, or all of them
// over the vehicle's), else empty; within them, the vehicle's logic block count and step
// interval are set.
[[nodiscard]] std::string vehicle_logic_over_limits(c_scene_vehicle& vehicle,
                                                    const vehicle_logic_limits& limits);

class c_scene_vehicle : public c_vehicle_record
{
public:
    explicit c_scene_vehicle(const vx_mat4d& transform);
    virtual ~c_scene_vehicle();
    c_scene_vehicle(const c_scene_vehicle&) = delete;
    c_scene_vehicle& operator=(const c_scene_vehicle&) = delete;

    // ---- loading and writing (c_scene_vehicle_load.cpp)
    // The whole load on the loading worker, touching nothing outside the vehicle: the vehicle
    // element, the link fix-ups, empty bodies dropped (the last body takes an empty one's place),
    // multibody pairing, groups, each body built, door pairing, masses, networks and islands, the
    // spawn fills and ammunition, and the voxel bounds. Text that does not parse, data without a
    // "vehicle" element or a binary body that could not be read sets load_failed and logs
    // "[ERROR] Vehicle <id> cannot be loaded: <reason>".
    virtual void load_from_data(const vehicle_load_inputs& inputs);
    // The vehicle element with the configuration only, as XML text.
    [[nodiscard]] bool write_definition_text(c_component_definition_library* definitions,
                                             vx_array<std::uint8_t>& out);
    // The vehicle state (physics and run-time state) as XML text, not indented when the indented
    // text would pass vehicle_file_text_limit; `non_finite` (when given) takes
    // the count of values that were not finite and were written as 0 or the largest number.
    [[nodiscard]] bool write_state_text(c_component_definition_library* definitions,
                                        vx_array<std::uint8_t>& out, std::uint32_t* non_finite = nullptr);
    // The binary form with configuration and run-time state. The snapshot format grows as needed;
    // the wire format fails (with the reason) past 15 MiB or where it would cut a string or list.
    // A failed allocation fails too. On failure `out` is empty.
    [[nodiscard]] bool write_binary_snapshot(c_component_definition_library* definitions,
                                             vx_array<std::uint8_t>& out,
                                             e_binary_format format = e_binary_format::wire,
                                             vx_string* reason = nullptr);
    // Reads the binary form into the vehicle (nothing else); false when it did not read whole.
    // `non_finite`, when given, receives the count of floating-point values read that are no
    // finite number.
    bool read_binary_snapshot(c_component_definition_library* definitions, std::span<const std::uint8_t> data,
                              e_binary_format format = e_binary_format::wire,
                              std::uint32_t* non_finite = nullptr);
    // The definition text as the load takes it back: indented, or without indentation when the
    // indented text passes `limit` bytes. False, `out` empty, when even that passes the limit or
    // the text cannot be printed.
    [[nodiscard]] bool write_definition_text_within(c_component_definition_library* definitions,
                                                    vx_array<std::uint8_t>& out, std::uint32_t limit);
    // The definition text written below the user folder, compressed (the ".bin" form) or plain,
    // only when a load can read it back (within `limit`, what a load reads); whether it was
    // written. A text over the limit writes nothing and sets `too_large` (when given).
    [[nodiscard]] bool save_definition_file(vx_fair_mutex& file_lock, const vx_string& name,
                                            c_component_definition_library* definitions, bool compressed,
                                            bool* too_large = nullptr,
                                            std::uint32_t limit = vehicle_file_text_limit);
    // The editor's load: bodies destroyed, the file read (kind 4 below the user folder, else the
    // game data of that kind), link validation, multibody pairing. False when the file cannot be
    // read; text that does not parse gives true and an empty vehicle. Placement tallies go to
    // `tally` for kinds other than 4.
    bool load_from_file(vx_fair_mutex& file_lock, const vx_string& path,
                        c_component_definition_library* definitions, name_count_list& tally,
                        std::uint8_t kind);
    // The editor's fresh vehicle: the snapshot (when any) read; a vehicle left without a body gets
    // one holding "01_block" at the origin.
    void reset_for_editor(c_component_definition_library* definitions, std::span<const std::uint8_t> data);
    // The stand-in scene form: each body's voxel count and inclusive voxel box from its grid.
    void refresh_body_voxel_boxes();

    // ---- queries and edits (c_scene_vehicle_queries.cpp)
    // The component of the first body with a record at the voxel (a record without a component
    // lets the walk go on); null when none. Both names are the same query.
    [[nodiscard]] c_scene_vehicle_component_base* find_component_at_voxel(const vx_vec3i& voxel) const;
    [[nodiscard]] c_scene_vehicle_component_base* component_at_voxel(const vx_vec3i& voxel) const
    {
        return find_component_at_voxel(voxel);
    }
    [[nodiscard]] c_scene_vehicle_body* find_body_at_voxel(const vx_vec3i& voxel) const;
    [[nodiscard]] c_scene_vehicle_body* find_body_by_id(std::int32_t id) const;
    // The box of every body's occupied voxel indices (an empty body counts as the origin); the
    // box is untouched without a body.
    void compute_voxel_index_bounds(vx_aabbd& bounds) const;
    // The box of every body's voxel box (metres) turned by its local transform, in the vehicle's
    // frame; untouched without a body, or when a local transform is not finite.
    void compute_vehicle_frame_bounds(vx_aabbd& bounds) const;
    // Appends the voxels the world segment passes, each body's nearest first, then sorts the
    // whole list by distance (stable). A singular or non-finite transform gives no hit for its
    // body (or for the vehicle). True when the list is not empty.
    bool raycast_voxels(const vx_vec3d& start, const vx_vec3d& end, vx_ring_array<vehicle_voxel_hit>& hits,
                        bool include_flag2) const;
    // The same with the caller's working lists.
    bool raycast_voxels(const vx_vec3d& start, const vx_vec3d& end, vx_ring_array<vehicle_voxel_hit>& hits,
                        bool include_flag2, vehicle_voxel_cast_scratch& scratch) const;
    // Whether a face of a component of `a` lies against an opposite face of a component of `b`,
    // the bodies taken to differ by their local translation alone (rounded to voxels). Bodies
    // joined by a multibody part never touch; slopes and cut faces do not count.
    [[nodiscard]] static bool bodies_touch(const c_scene_vehicle_body& a, const c_scene_vehicle_body& b);
    // Places the component in its body (set by the caller); a two-part multibody primary gets its
    // secondary on a new body, handed out through `secondary`. False when the body refuses it (the
    // caller keeps it).
    bool add_component(c_component_definition_library* definitions,
                       std::unique_ptr<c_scene_vehicle_component_base>& component,
                       c_scene_vehicle_component_base** secondary = nullptr);
    // Removes the component with the wires ending on it (copied to `removed_wires` in list order,
    // their other ends told), its multibody partner, and any body left empty. `partner_body` is
    // the partner's body, null when that went too; `body_removed` tells whether the component's
    // own body went.
    bool remove_component(c_scene_vehicle_component_base* component, c_scene_vehicle_body** partner_body,
                          bool& body_removed, vx_ring_array<c_vehicle_logic_node_link>& removed_wires);
    // Releases, clears and deletes the body; the last body takes its place. Nothing for a body of
    // another vehicle.
    void remove_body(c_scene_vehicle_body* body, vx_physics_scene* physics = nullptr);
    // Moves every component of the source into the target at the same voxel, then drops the
    // bodies left empty (keeping the order of the rest). False, nothing moved, when a component
    // of the source would not fit the target.
    bool merge_bodies(c_scene_vehicle_body* target, c_scene_vehicle_body* source);

    // ---- entering and leaving the scene (c_scene_vehicle_attach.cpp) -----------------------
    // Makes the loaded vehicle live on the tick thread: cross-vehicle lists, radio links, the
    // world's transponders of the vehicle dropped, each body's scene objects (the body's compound
    // of merged hulls for every body with voxels, tagged with the vehicle id and body index;
    // dynamic unless the body is static), registries, joints, wires, the body set-up steps, ropes
    // and drill rods. Nothing for a vehicle already in the scene.
    void attach_to_scene(const vehicle_scene_links& links);
    // The inverse: every coupling, list entry, joint, weld, wire and physics object of the
    // vehicle goes, constraints before the objects they name. Nothing for a vehicle not in the
    // scene.
    void detach_from_scene(const vehicle_scene_links& links);
    // The same with only the physics scene.
    void attach_to_scene(vx_physics_scene& physics);
    void detach_from_scene(vx_physics_scene& physics);
    // Appends each connector, belt-fed weapon, docking door and nuclear component to its list
    // and each train component to train_components; no duplicate check.
    void register_in_container_lists(const vehicle_container_lists& lists);
    // Fills the registries by kind and links gunner and designator seats by custom name.
    void build_component_registries();
    // The link's two signal ports (output end, input end; null where none is), or false when
    // its ends lie on bodies of different groups or it is not a signal wire.
    [[nodiscard]] bool resolve_logic_node_link(const c_vehicle_logic_node_link& link,
                                               const vehicle_voxel_index& index,
                                               c_vehicle_logic_slot*& output,
                                               c_vehicle_logic_slot*& input) const;
    // Joins the link's two signal ports unless its ends lie on bodies of different groups.
    void connect_logic_node_link(c_vehicle_logic_node_link& link, const vehicle_voxel_index& index);
    // Works out the attach plan (registries, named seat parts, the ports of every wire) and keeps
    // it for the next attach_to_scene; a successful load_from_data ends with it, so that the
    // loading worker does this work and the tick thread does not.
    void prepare_attach();
    [[nodiscard]] bool has_attach_plan() const { return m_attach_plan != nullptr; }
    // The logic port of the type at the voxel of the body's dynamic component there, of the mode
    // when it has one, or null; with `node_number` (from 1) the port of that definition node.
    [[nodiscard]] c_vehicle_logic_slot*
    find_logic_slot_at_voxel(std::uint32_t body_index, const vx_vec3i& voxel, e_logic_node_type type,
                             e_logic_node_mode mode, std::uint32_t node_number = 0) const;
    // Separates every coupled partner (woken, cleared on both sides) and takes the vehicle's
    // entries out of the container lists; drops the openings' welds.
    void release_couplings(const vehicle_scene_links& links);
    // Takes each receiver's first entry out of the list.
    void unregister_radio_links(vx_ring_array<link_endpoint*>& list);
    // The vehicle transform (flag 2) and each body's transform, in either archive mode.
    void serialise_state(vx_archive& archive, vx_xml_node* node, std::uint32_t flags);
    // The world bounds of the body boxes; false without a body with voxels.
    [[nodiscard]] bool compute_world_bounds(vx_aabbd& bounds) const;
    // The box of the body voxels in the vehicle's own space; false without a body with voxels.
    [[nodiscard]] bool compute_local_bounds(vx_aabbd& bounds) const;
    // Developer drawing (c_scene_vehicle_debug_draw.cpp): with view flag 0x10 the overlay of each
    // body with voxels (body_draw_debug), in body order; nothing for a transform that is not finite.
    void draw_debug(vx_debug_drawer& drawer, std::uint32_t view_flags, std::uint32_t component_flags) const;
    // Whether the point lies in a compartment of the body, with the water height (from the
    // body's water-level snapshot; safe while the body's tick task runs).
    [[nodiscard]] virtual bool query_water_level(std::uint32_t body_index, const vx_vec3d& point,
                                                 const void*& compartment, float& level) const;
    // Whether the body holds a compartment and so may carry others, with the world sphere beyond
    // which query_water_level finds nothing (from the same snapshot).
    [[nodiscard]] virtual bool carrier_reach(std::uint32_t body_index, vx_vec3d& centre, double& reach) const;
    // The body's world transform: its physics object's, else the vehicle transform.
    [[nodiscard]] vx_mat4d body_world_transform(std::uint32_t body_index) const;
    // The vehicle transform that places the body's physics object where it is now (the object's
    // transform less the centre of mass and the body's local transform); the vehicle transform
    // without a physics object.
    [[nodiscard]] vx_mat4d vehicle_transform_of_body(std::uint32_t body_index) const;

    // ---- the vehicle tick (c_scene_vehicle_tick.cpp) ------------------------------------------
    // Start of the world tick: each body with a physics object gets its water task on the worker.
    // A body whose transform or velocity is not finite gets none this tick (logged once).
    virtual void post_body_tick_tasks(vx_task_poster& worker, const vehicle_tick_world& world = {});
    // End of the container's update: each body's task is waited for and its forces queued.
    virtual void apply_body_tick_results(vx_physics_scene& physics, bool authority);
    // The same on another thread: the commands go to `simulate_commands` and the warnings to
    // `simulate_record`, both for the container to hand on at the vehicle's turn.
    void apply_body_tick_results_recorded(vx_physics_scene& physics, bool authority);
    // Each body: its task waited for (the content changes queued meanwhile applied in order,
    // snapshot, contamination) and its own tick without its fires; then the compartment climate,
    // the fire steps and the fire water checks, each within its budget, and the budget line
    // (note_budget_use).
    virtual void tick_bodies(const vehicle_body_tick_args& args);
    // The bodies' compartment climate within the vehicle's climate budget for one tick
    // (climate_tick_budget): from the body where the last tick's budget ran out, in body
    // order, each body's pass going on where it stopped. Bodies without a physics object are
    // passed over. True when the budget ran out.
    bool step_compartment_climate(vehicle_world_layers* layers);
    // The bodies' fire steps (args.fires, with the damage they do) within the vehicle's fire step
    // budget for one tick (fire_step_tick_budget), in the same way. True when the budget ran out.
    bool step_body_fires(const vehicle_body_tick_args& args);
    // The bodies' fire water checks within the vehicle's fire budget for one tick
    // (fire_tick_budget), in the same way. True when the budget ran out.
    bool check_fires_against_water(const vehicle_ocean* ocean);
    // Counts the ticks in a row in which a step used up its budget; a vehicle that does so for
    // vehicle_budget_report_ticks ticks in a row is named on the log once, with the steps spread,
    // until a tick leaves every budget some over.
    void note_budget_use(bool climate_spent, bool fire_step_spent, bool fire_check_spent);
    // Ticks in a row that used up a budget.
    [[nodiscard]] std::uint32_t budget_ticks() const { return m_budget_ticks; }
    // The units of the two budgets for each tick.
    std::uint32_t climate_tick_budget = vehicle_climate_tick_budget;
    std::uint32_t fire_step_tick_budget = vehicle_fire_step_tick_budget;
    std::uint32_t fire_tick_budget = vehicle_fire_tick_budget;
    static constexpr std::uint32_t vehicle_budget_report_ticks = 600;
    // After the physics step: the vehicle follows its first body; the bodies take their
    // simulated transforms only when every body has a physics object.
    void update_from_physics();
    // Clients: each body moves toward its received target over its interpolation length; a body
    // that has received no target yet stays where it is.
    void interpolate_bodies(vx_physics_scene& physics, std::uint32_t ticks_since_update, bool authority);
    // Waits for every body's task (before the vehicle leaves the scene).
    void wait_body_tasks();
    // Kept for the scene's physics read-back.
    void take_physics_results() { update_from_physics(); }
    // Bodies skipped by post_body_tick_tasks for a non-finite state since the vehicle was made.
    std::uint32_t non_finite_skips = 0;
    // After the physics step, before update_from_physics: a body whose transform or velocities
    // are not finite goes back to its last finite transform (else the vehicle's, else its spawn
    // place) with both velocities zero; a finite body's transform is kept as its last finite one.
    // The first such body of the vehicle gives one line on the log. Gives the bodies put back.
    std::uint32_t keep_bodies_finite(vx_physics_scene& physics, vx_log_output* log);
    // Whether keep_bodies_finite would put no body back: every body's state left the step usable.
    [[nodiscard]] bool bodies_usable() const;
    // Bodies put back by keep_bodies_finite since the vehicle was made.
    std::uint32_t non_finite_restores = 0;
    // Blocks and bridges of all its microcontrollers, counted by the load, and the ticks between
    // two steps of each (vehicle_logic_limits); the chips take turns, and the vehicles are spread
    // by id.
    std::uint64_t logic_blocks = 0;
    std::uint32_t logic_step_interval = 1;
    // The vehicle's cost against its share of the tick (vehicle_tick_account), set when it enters
    // the scene; whether its parts step in this tick, as the container's account decided.
    vehicle_tick_account tick_account;
    bool parts_step = true;
    // What the account weighs: bodies, wheels by kind, connectors, ropes and the other parts that
    // tick.
    [[nodiscard]] vehicle_held_parts held_parts() const;

    // ---- network steps (c_scene_vehicle_networks_step.cpp) -----------------------------------
    // Before the components simulate: fluid centres and grants, torque speeds and gear momentum,
    // electric pools.
    virtual void step_networks();
    // Right after step_networks: torque speeds settled, pool levels published.
    virtual void finish_network_step();
    // End of the tick: fluid centres cleared, battery charges given back, pools dropped.
    virtual void end_network_step();

    // ---- machine islands (c_scene_vehicle_islands_step.cpp) ---------------------------------
    // Start of the vehicle's tick: each engine island as a point source (null sink: none).
    virtual void publish_engine_sources(const vehicle_engine_source_sink* sink);
    // After the bodies' step: engine speed and sounds, coolant heat and wear, piston cams.
    virtual void step_islands(const vehicle_island_world& world);

    // ---- component passes (c_scene_vehicle_tick.cpp), in the container's order ---------------
    // The body's arguments: its index, group factor, the vehicle's id and static flag.
    [[nodiscard]] vehicle_body_tick_args body_tick_args(std::uint32_t b,
                                                        const vehicle_body_tick_args& args) const;
    // Before the network steps: `emit_point` of every body's pre-tick list (bodies with a physics
    // object).
    void emit_component_points(const vehicle_body_tick_args& args);
    // The same two starts (publish_engine_sources, then emit_component_points) into
    // `start_points` rather than their sinks, for a vehicle that starts side by side with others;
    // a null sink keeps nothing of its kind.
    void record_start_points(const vehicle_engine_source_sink* engine_sources,
                             const vehicle_body_tick_args& args);
    // What record_start_points kept, handed on in vehicle order by the container.
    vehicle_noise_record start_points;
    // After the network steps: `simulate_tick` of the body's simulate list.
    void simulate_components(std::uint32_t b, const vehicle_body_tick_args& args);
    // Whether every body's simulate list holds only parts that may simulate side by side with
    // other vehicles (reading only their own vehicle and what the pass does not change).
    [[nodiscard]] bool simulates_apart();
    // simulate_components and tick_after_components of every body, in order, for a vehicle that
    // simulates side by side with others: what the parts hand the world goes to `simulate_record`
    // and their physics commands to `simulate_commands`, both handed on by the container in
    // vehicle order; the thread's random numbers start from `random_start` and their count is
    // kept in `simulate_random_draws`. The thread's own generator is put back after.
    void simulate_components_recorded(const vehicle_body_tick_args& args, std::uint32_t random_start);
    vehicle_simulate_record simulate_record;
    vx_physics_command_record simulate_commands;
    std::uint64_t simulate_random_draws = 0;
    // Whether the bodies' tick (tick_bodies) may run beside other vehicles': every body ticks
    // apart (c_scene_vehicle_body::ticks_apart) and the tick's climate steps read the layers the
    // parts see, with no water layers to hand contamination to.
    [[nodiscard]] bool ticks_bodies_apart(const vehicle_body_tick_args& args);
    // Whether a body's water task is still out, and a wait for every such task; their results
    // are taken by the bodies' tick.
    [[nodiscard]] bool water_tasks_out() const;
    void wait_water_tasks();
    // tick_bodies for a vehicle that ticks side by side with others, into the same records as
    // simulate_components_recorded (its log lines too), from the random numbers at `random_start`.
    void tick_bodies_recorded(const vehicle_body_tick_args& args, std::uint32_t random_start);
    // What both recorded passes share: the record begun in front of the world's sinks (oil in
    // front of `oil_map`), `run` given the arguments that point at it, with the thread's physics
    // commands bound to `simulate_commands` and its random numbers from `random_start`, counted.
    template <typename Run>
    void run_recorded(const vehicle_body_tick_args& args, vehicle_oil_map* oil_map,
                      std::uint32_t random_start, Run run);
    // After the bodies' step: every wire, in order, pushes its first end's output into its inputs.
    void propagate_logic_links();

    // ---- tick steps, in the order the container calls them
    virtual void tick_after_components(std::uint32_t) {}
    virtual void tick(bool /*is_invulnerable*/, vx_ring_array<vehicle_component_fire>& /*fires*/,
                      vx_ring_array<vehicle_extinguish_point>& /*extinguish_points*/)
    {
    }
    // ---- train bogies (c_scene_vehicle_train_bogies.cpp) ---------------------------------------
    // Authority only: each train component's bogie follows its track, changes segment at the
    // ends, derails when too fast and re-rails on a track it touches; every change is announced.
    virtual void step_train_bogies(const vehicle_train_step& step);
    // Puts the bogie of the train component at the voxel on the track (state 1) or takes it off
    // (0); a client only records the state. Null when there is no train component there.
    c_scene_vehicle_component_train* set_train_connector(vx_physics_scene* physics,
                                                         vx_physics_scene_object* world_anchor,
                                                         bool authority, const vx_vec3i& voxel,
                                                         const vx_vec3d& point, const vx_vec3& direction,
                                                         std::uint8_t state);
    // A spray hit on a body: its fires within 8 voxels of the voxel go out.
    virtual void extinguish_at_voxel(std::uint32_t body_index, const vx_vec3i& voxel);
    // ---- contact harm (c_scene_vehicle_harm.cpp) -----------------------------------------------
    // The rotor harm list of a body for this tick: one entry per force emitter of its blade-strike
    // list with blade contacts (`prop_vel`, the present blades as the part mask, each contact with
    // its blade index and the owner `owners` holds for the struck object). Valid until the next
    // call; null when the body has none.
    [[nodiscard]] virtual const vx_ring_array<vehicle_harm_component>*
    harm_components(std::uint32_t body_index, vehicle_harm_owner_registry& owners);
    // False when harm_components would find no body's list; reads only the vehicle's own parts,
    // so vehicles may ask side by side. An override of one overrides the other.
    [[nodiscard]] virtual bool may_harm() const;
    // After the physics read-back, each body with a physics object in body order: with
    // `rotor_hits` its rotors' hard hits queued as blade contacts and each handed to `announce`
    // when set; then its collision handling (physics-effect steps, then the queued contacts).
    void step_physics_effects(vx_physics_scene& physics, const vehicle_collision_step& step = {});

    // ---- occupancy (c_scene_vehicle_occupancy.cpp) ---------------------------------------------
    // A seat with somebody in it or a ladder with somebody on it.
    [[nodiscard]] bool has_occupants() const;
    // The per-frame visuals of the components are drawing work: nothing on the server.
    void update_component_visuals() {}

    [[nodiscard]] std::uint32_t body_count() const { return bodies.size(); }
    [[nodiscard]] bool is_attached() const { return m_attached; }

    std::uint32_t vehicle_detail = 0;
    // Per-tick data, cleared by the container after the vehicle tick.
    std::array<std::uint64_t, 4> tick_data{};

private:
    // simulate_tick of body b's simulate list with `oil_map` as the world's oil.
    void simulate_body(std::uint32_t b, const vehicle_body_tick_args& args, vehicle_oil_map* oil_map);
    // Attach step 4.3: body `index`'s compound from its prepared record (or pieces collected
    // again), placed by the vehicle transform.
    void attach_body_object(c_scene_vehicle_body& body, std::uint32_t index, vx_physics_scene& physics,
                            const vehicle_scene_links& links);

    // The plan for the vehicle as it is now: the registries and seat parts, and the wires' ports
    // through one voxel index over every body.
    [[nodiscard]] vx_owned_ptr<vehicle_attach_plan> make_attach_plan() const;
    // The prepared plan when it was made for the vehicle as it is now, else a new one.
    [[nodiscard]] vx_owned_ptr<vehicle_attach_plan> take_attach_plan();
    // Attach steps 5 and 7 from the plan: registries and seat parts; the wires' ports joined.
    void apply_registries(vehicle_attach_plan& plan);
    void apply_wire_ports(const vehicle_attach_plan& plan);

    vehicle_tick_world m_tick_world;
    // The body whose fire water check goes first in the next tick.
    std::uint32_t m_fire_body_cursor = 0;
    // The body whose climate goes first in the next tick.
    std::uint32_t m_climate_body_cursor = 0;
    // The body whose fire step goes first in the next tick.
    std::uint32_t m_fire_step_body_cursor = 0;
    std::uint32_t m_budget_ticks = 0;
    vx_owned_ptr<vehicle_attach_plan> m_attach_plan;
    // The last `harm_components` list.
    vx_ring_array<vehicle_harm_component> m_harm_list;
    bool m_attached = false;
};
