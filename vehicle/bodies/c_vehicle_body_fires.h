#pragma once
// c_vehicle_body_fires: the fires burning on a body. A fire node is one burning surface kind of
// one voxel; the cells of a body live in voxel maps, one per compartment and one outer map that
// holds every fire of the body (a fire inside a compartment counts twice). Active nodes spread
// after 300 ticks along the surface paths of the voxel orientation table, at most three a tick;
// water and sprays put cells out; fires are saved with the body's run-time state.
//
// Threads: the simulation thread only (the body tick task never touches fires).

#include "effects_audio/effects/c_particle_effect_fire.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/bodies/c_vehicle_fire_water_pass.h"
#include "vehicle/bodies/c_vehicle_voxel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class c_scene_vehicle_body;
class c_scene_vehicle_component_base;
class c_vehicle_compartment;
class c_vehicle_compartment_set;
class c_vehicle_fire_cell;
class vx_log_output;
class vx_physics_scene_object;

inline constexpr std::int32_t vehicle_fire_surface_kinds = 58;
inline constexpr std::uint32_t vehicle_fire_spread_delay = 300;
inline constexpr std::uint32_t vehicle_fire_spreads_per_tick = 3;
// Fire cells lie in the body's voxel grid.
inline constexpr std::int32_t vehicle_fire_voxel_limit = 255;
// Units of fire step work one vehicle may do in one tick (c_vehicle_body_fires::tick_step).
inline constexpr std::uint32_t vehicle_fire_step_tick_budget = 8192;
// What making a map's flame instance costs of that budget (one map's emission costs 1).
inline constexpr std::uint32_t vehicle_fire_new_effect_units = 64;
// Most compartment fire maps a body's fire state holds (and so most compartments a body may have).
inline constexpr std::uint32_t vehicle_fire_map_limit = 32768;

// Tallies what a fire read dropped; the body logs them once.
struct vehicle_fire_read_report
{
    std::uint32_t outside_grid = 0;
    std::uint32_t repeated_cells = 0;
    std::uint32_t bad_nodes = 0;
    std::uint32_t extra_maps = 0;
    std::uint32_t cut_short = 0;
    // The text of a compartment map count that is no count (its first 32 bytes); empty when fine.
    std::string bad_size;

    [[nodiscard]] std::uint64_t total() const
    {
        return std::uint64_t{outside_grid} + repeated_cells + bad_nodes + extra_maps + cut_short;
    }
};

class c_vehicle_fire_node
{
public:
    // "type" (omitted when 0), "timer" (omitted when 0), "active" (omitted when false).
    void serialise(vx_archive& archive, vx_xml_node* element);

    // Surface kind 0..57.
    std::int32_t type = 0;
    // Ticks since the node was (re)activated, counting to 300.
    std::uint32_t timer = 0;
    // Not owned.
    c_vehicle_fire_cell* cell = nullptr;
    // In the body's active list.
    bool active = false;
};

class c_vehicle_fire_cell
{
public:
    // The node of the surface kind, or null.
    [[nodiscard]] c_vehicle_fire_node* find_node(std::int32_t type) const;
    // "nodes" (always written, one "f" per node) and "pos" (omitted at the origin). Reading drops
    // unknown and repeated kinds; false when a binary cell was cut short.
    bool serialise(vx_archive& archive, vx_xml_node* element, vehicle_fire_read_report& report);

    // At most one node per surface kind.
    vx_ring_array<vx_owned_ptr<c_vehicle_fire_node>> nodes;
    vx_vec3i pos;
};

// The fire holders of a body's compartment maps, one per map, in a fixed array resized as a
// whole: holders never move, since their effects keep their addresses.
class vehicle_fire_holders
{
public:
    // A different count destroys every holder in index order (each leaving its effect) and makes
    // the new ones unbound; the same count keeps them attached.
    void resize(std::uint32_t count);
    [[nodiscard]] std::uint32_t size() const { return m_count; }
    [[nodiscard]] c_particle_effect_fire_object& at(std::uint32_t i) { return m_holders[i]; }
    [[nodiscard]] const c_particle_effect_fire_object& at(std::uint32_t i) const { return m_holders[i]; }

private:
    std::unique_ptr<c_particle_effect_fire_object[]> m_holders;
    std::uint32_t m_count = 0;
};

// Which compartment maps of a body hold a cell at each voxel, so that the queries near a point
// visit the maps burning there and not every map of the body. The maps add their cells as they
// insert them; the body takes them out as it removes them and lists the maps again whenever the
// map list changes.
class vehicle_fire_map_index
{
public:
    void add(const vx_vec3i& voxel, std::uint32_t map);
    void remove(const vx_vec3i& voxel, std::uint32_t map);
    void clear() { m_cells.clear(); }
    // Voxels listed.
    [[nodiscard]] std::uint32_t size() const { return m_cells.count(); }
    // Calls visit(voxel, map) for every map listed at a voxel in [low, high], the voxels in the
    // tree's order, the maps of a voxel in the order they were added.
    template <typename Visit>
    void each_in_box(const vx_vec3i& low, const vx_vec3i& high, Visit&& visit) const
    {
        vx_ring_array<entry*> found;
        m_cells.query_box(found, low, high);
        for (const entry* e : found)
        {
            visit(e->voxel, e->first);
            for (const std::uint32_t map : e->more)
                visit(e->voxel, map);
        }
    }

    // Whether `test` holds for a map with a cell at `voxel`; stops at the first that does.
    template <typename Test>
    bool any_at(const vx_vec3i& voxel, Test&& test) const
    {
        const entry* e = m_cells.find(voxel);
        if (e == nullptr)
            return false;
        return test(e->first) || std::any_of(e->more.begin(), e->more.end(), test);
    }

private:
    struct entry
    {
        vx_vec3i voxel;
        std::uint32_t first = 0;
        // Further maps with a cell at the voxel (rare: a compartment map's cells lie in its
        // compartment).
        std::vector<std::uint32_t> more;
    };
    vx_cell_octree_counted<entry, 512> m_cells;
};

// A compartment map and how many of its cells a query found.
struct vehicle_fire_map_count
{
    std::uint32_t map = 0;
    std::uint32_t cells = 0;
};

class c_vehicle_fire_map
{
public:
    using cell_tree = vx_cell_octree_counted<c_vehicle_fire_cell, 512>;

    // The cells that burn.
    [[nodiscard]] std::uint32_t cell_count() const { return cells.count(); }
    [[nodiscard]] c_vehicle_fire_cell* find(const vx_vec3i& voxel) const { return cells.find(voxel); }
    // Every cell in the tree's order.
    void all_cells(vx_ring_array<c_vehicle_fire_cell*>& out) const;

    // Adds a node of the kind at the voxel (a new cell when none burns there) and appends it to
    // the active list; false when the cell already holds that kind, or the voxel or kind is out
    // of range.
    bool ignite(const vx_vec3i& voxel, std::int32_t type, vx_ring_array<c_vehicle_fire_node*>& active_list);

    // One step of particle emission through the map's holder (forced, intensity 1, spread 0.1,
    // value at least 1): about one particle per cell per 60 steps, dense regions merged into
    // larger ones; the effect's light stands at the smoothed centre. `body_transform` is the
    // physics transform (at the centre of mass). An unbound holder shows nothing.
    void emit_particles(c_particle_effect_fire_object& effect, const vx_mat4d& body_transform,
                        const vx_vec3& linear_velocity, const vx_vec3& angular_velocity,
                        const vx_vec3& centre_of_mass);

    // Points every node at its cell; active nodes are appended to the list, in tree order.
    void collect_active_nodes(vx_ring_array<c_vehicle_fire_node*>& active_list);

    // "count" and "active_fire<i>" cells. Reading drops cells outside the body grid, repeated
    // positions, repeated or unknown node kinds, and never sizes memory by a count.
    void serialise(vx_archive& archive, vx_xml_node* element, vehicle_fire_read_report& report);

    // Inserts a cell at the voxel (listing it in the index) and returns it; the voxel must be free.
    c_vehicle_fire_cell& insert_cell(vx_owned_ptr<c_vehicle_fire_cell> cell, const vx_vec3i& voxel);
    // Removes the cell at the voxel (and its nodes), and its index entry.
    void remove_cell(vx_vec3i voxel);

    cell_tree cells;
    // The body's index of compartment map cells and this map's place in it; null for the outer
    // map and a map of its own.
    vehicle_fire_map_index* index = nullptr;
    std::uint32_t index_slot = 0;
    std::int32_t emission_accumulator = 0;
    // Body metres relative to the centre of mass; set by the first emission.
    vx_vec3 smoothed_centre;
    bool centre_set = false;
};

// The water height outside a body. A flat sea until the sea grid exists.
class vehicle_fire_sea_sampler
{
public:
    virtual ~vehicle_fire_sea_sampler() = default;
    [[nodiscard]] virtual float height_at(const vx_vec3d& world_point) const = 0;
    float lowest = 0.0f;
    float highest = 0.0f;
};

class vehicle_fire_flat_sea final : public vehicle_fire_sea_sampler
{
public:
    explicit vehicle_fire_flat_sea(float height = 0.0f)
    {
        lowest = height;
        highest = height;
    }
    [[nodiscard]] float height_at(const vx_vec3d&) const override { return lowest; }
};

// Where the fire step sends the end of a body's fires (request 88 on a server or client).
class vehicle_fire_requests
{
public:
    virtual ~vehicle_fire_requests() = default;
    virtual void push_extinguish(std::uint32_t vehicle_id, std::int32_t body_unique_id) = 0;
};

// A multibody partner that caught fire, for the damage step.
struct vehicle_fire_partner
{
    c_scene_vehicle_component_base* component = nullptr;
    c_scene_vehicle_body* body = nullptr;
};

// What the fire step reads of its body and world.
struct vehicle_fire_tick_inputs
{
    const c_vehicle_compartment_set* compartments = nullptr;
    const vx_cell_octree_counted<c_vehicle_voxel, 256>* component_voxels = nullptr;
    // Null before the body enters the scene: nothing is emitted then.
    const vx_physics_scene_object* physics_object = nullptr;
    vx_vec3 centre_of_mass;
    // The game settings' vehicle_damage switch.
    bool vehicle_damage = true;
    vehicle_fire_requests* requests = nullptr;
    // The particle manager's fire list the maps' holders are bound to; null (a dedicated server):
    // nothing is shown and the maps do not emit.
    vx_ring_array<c_particle_effect_fire*>* fire_effects = nullptr;
    std::uint32_t vehicle_id = 0;
    std::int32_t body_unique_id = 0;
};

class c_vehicle_body_fires
{
public:
    c_vehicle_body_fires();
    c_vehicle_body_fires(const c_vehicle_body_fires&) = delete;
    c_vehicle_body_fires& operator=(const c_vehicle_body_fires&) = delete;

    // No cell burns in any map; stops at the first that burns (the outer map, as a rule), where
    // count_cells visits every map.
    [[nodiscard]] bool empty() const;

    // ---- ignition -------------------------------------------------------------------------
    // Starts a node of the kind at the voxel in the map of the compartment holding it and in the
    // outer map; true when a new node was made.
    bool ignite_surface(const c_vehicle_compartment_set& compartments, const vx_vec3i& voxel,
                        std::int32_t kind);
    // Sets every surface of the component on fire (nothing for an orientation that is not a
    // signed permutation, or without a definition).
    void ignite_component(const c_vehicle_compartment_set& compartments,
                          const c_scene_vehicle_component_base& component);

    // ---- the fire step --------------------------------------------------------------------
    // One whole step: the end-of-fire request, spreading (partners that caught fire are
    // appended to `partners`), then emission.
    void tick(const vehicle_fire_tick_inputs& inputs, vx_ring_array<vehicle_fire_partner>& partners);
    // The step as the vehicle tick runs it: the next share within the budget, going on where the
    // last call stopped (a unit for the step's start and one more per 64 compartment maps, one per
    // active node in list order, one per map's emission while flames are shown, the outer map
    // first); at most one step per call. A step that needs several calls runs the fire on a slower
    // clock: each node's timer and the three spreads count per step. True when a step ended in
    // this call.
    bool tick_step(const vehicle_fire_tick_inputs& inputs, vx_ring_array<vehicle_fire_partner>& partners,
                   vehicle_tick_budget& budget);
    // Fire steps ended since the body was made.
    [[nodiscard]] std::uint64_t steps() const { return m_steps; }
    // The active node the step in progress goes on with.
    [[nodiscard]] std::uint32_t step_node() const { return m_step.node; }

    // ---- water and sprays -----------------------------------------------------------------
    // `body_world` maps body metres (voxel i centred at 0.25 i) to the world. Collected positions
    // are appended to extinguish_list.
    void collect_under_sea(const vx_mat4d& body_world, const vehicle_fire_sea_sampler& sea);
    void collect_flooded(const c_vehicle_fire_map& map, const c_vehicle_compartment& compartment,
                         const vx_mat4d& body_world);
    // Puts out the cell at the position and re-activates the cells around it (±1).
    void extinguish_cell(c_vehicle_fire_map& map, const vx_vec3i& position);
    // The same for one of many cells put out in a row: the cell's nodes are inactive at once but
    // stay in the active list (kept alive) until settle_active_list takes them all out in one
    // walk, with the same list and step place as one removal after another.
    void put_out_cell(c_vehicle_fire_map& map, const vx_vec3i& position);
    void settle_active_list();
    // Nodes of put-out cells still in the active list.
    [[nodiscard]] std::uint32_t unsettled_nodes() const
    {
        return static_cast<std::uint32_t>(m_leaving.size());
    }
    // The whole water check at once: the sea on the outer map, then each compartment's water on
    // its map (a fresh pass, without a budget).
    void water_check(const c_vehicle_compartment_set& compartments, const vx_mat4d& body_world,
                     const vehicle_fire_sea_sampler& sea);
    // The water check as the vehicle tick runs it: the next share of the pass within the budget
    // (c_vehicle_fire_water_pass); true when a pass ended or nothing burns.
    bool water_check_step(const c_vehicle_compartment_set& compartments, const vx_mat4d& body_world,
                          const vehicle_fire_sea_sampler& sea, vehicle_tick_budget& budget)
    {
        return water_pass.step(*this, compartments, body_world, sea, budget);
    }
    // A spray hit: cells within 8 voxels go out, cells at 9 are re-activated.
    void extinguish_around(const vx_vec3i& voxel);

    // ---- queries --------------------------------------------------------------------------
    [[nodiscard]] bool fire_near(const vx_vec3i& voxel) const;
    // A cell burns at the voxel in the outer map or a compartment map.
    [[nodiscard]] bool burning_at(const vx_vec3i& voxel) const;
    // Every compartment map below `limit` with a cell in [low, high], by ascending index, with
    // the cells it holds there (`out` is cleared first).
    void burning_maps_in_box(const vx_vec3i& low, const vx_vec3i& high, std::uint32_t limit,
                             std::vector<vehicle_fire_map_count>& out) const;
    [[nodiscard]] const vehicle_fire_map_index& map_index() const { return m_map_index; }
    // The outer map's cells plus every compartment map's.
    [[nodiscard]] std::int32_t count_cells() const;
    // Nothing burns, nothing did at the last step and no step or put-out is under way: a fire
    // step changes only the body's own counters and reaches nothing outside it.
    [[nodiscard]] bool cold() const;

    // ---- maps -----------------------------------------------------------------------------
    // Clears every map and empties the active list (freeing it); the previous total stays.
    void extinguish_all();
    // After a body build: a different compartment count gets fresh empty compartment maps and
    // detached effects; their nodes leave the active list first. The outer map keeps its fires.
    void resize_compartments(std::uint32_t count);
    // After a read into a built body: one map per compartment, keeping the maps read (those past
    // the count leave, their nodes first) and adding empty ones; the holders follow the count.
    void fit_compartment_maps(std::uint32_t count);

    // The fire part of the body element (run-time state only): "outer_compartment_fires" and
    // "compartment_fires". After reading, the active list is rebuilt; dropped items are logged
    // once, naming the body. XML reading makes a map per "f" child present, at most "size",
    // `map_cap` and vehicle_fire_map_limit of them; binary reading at most as many as the bytes
    // left can hold. Writing more than vehicle_fire_map_limit maps fails the binary stream (the
    // reader would refuse them) and writes the first vehicle_fire_map_limit in XML.
    void serialise(vx_archive& archive, vx_xml_node* body_element, vx_log_output* log,
                   std::int32_t body_unique_id, std::uint32_t map_cap = vehicle_fire_map_limit);

    vx_ring_array<vx_owned_ptr<c_vehicle_fire_map>> compartment_maps;
    c_vehicle_fire_map outer_map;
    // Not owned, in activation order.
    vx_ring_array<c_vehicle_fire_node*> active_nodes;
    // Scratch of the water check.
    vx_ring_array<vx_vec3i> extinguish_list;
    // Filled by the fire step, emptied by the body tick.
    vx_ring_array<c_scene_vehicle_component_base*> burnt_components;
    // The flames of each compartment map and of the outer map.
    vehicle_fire_holders compartment_effects;
    c_particle_effect_fire_object outer_effect;
    std::int32_t previous_total = 0;
    // Where the spread water check stands.
    c_vehicle_fire_water_pass water_pass;

private:
    // Takes every node of the map out of the active list (order kept).
    void deactivate_map_nodes(const c_vehicle_fire_map& map);
    // Makes the cell's active nodes inactive and keeps them for settle_active_list.
    void take_leaving_nodes(c_vehicle_fire_cell& cell);
    // Points every compartment map at the index and lists all their cells afresh.
    void reindex_compartment_maps();
    void reactivate_first_node(c_vehicle_fire_cell& cell);
    void spread_node(c_vehicle_fire_node& node, const c_vehicle_compartment_set& compartments);
    void read_xml_compartment_maps(vx_archive& archive, vx_xml_node* list, std::uint32_t map_cap,
                                   vehicle_fire_read_report& report);

    // The fire step in progress.
    struct step_state
    {
        bool begun = false;
        std::int32_t total = 0;
        std::uint32_t spreads = 0;
        std::uint32_t node = 0;
        // 0 the outer map, i + 1 compartment map i.
        std::uint32_t map = 0;
    };
    step_state m_step;
    std::uint64_t m_steps = 0;
    vehicle_fire_map_index m_map_index;
    // Nodes of put-out cells whose entries in the active list await settle_active_list.
    std::vector<vx_owned_ptr<c_vehicle_fire_node>> m_leaving;
    std::vector<const c_vehicle_fire_node*> m_leaving_table;
};

// The body voxel of a world point (inverse physics transform, plus the centre of mass, times 4,
// rounded); false for a non-finite point or transform, or one outside the fire maps.
bool vehicle_fire_world_to_voxel(const vx_mat4d& body_transform, const vx_vec3& centre_of_mass,
                                 const vx_vec3d& world_point, vx_vec3i& voxel);

// Heat of a body's fires at a world point: `near_fire` set when a cell lies within 10 voxels,
// `heat` lowered by 0.1 for every cell within 5 (per map). A non-finite point changes nothing.
void vehicle_body_fire_exposure(const c_vehicle_body_fires& fires, std::uint32_t compartment_count,
                                const vx_mat4d& body_transform, const vx_vec3& centre_of_mass,
                                const vx_vec3d& world_point, float& heat, bool& near_fire);
