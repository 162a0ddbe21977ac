#pragma once
// c_vehicle_compartment_set: the compartment part of a body. The body's walls as face pieces on
// its voxel grid, the air volumes they enclose, the openings between compartments and to the
// sea, and the hull's two sample trees. The set owns every node, loop, compartment and opening it
// lists; the opening rectangles belong to the body and are only pointed to.
//
// Threads: between posting a body's tick task and waiting for it, the "vehicle_tick" worker owns
// the set (the in-flight mark is set for that span; update-thread calls assert it is clear in
// debug builds, and content changes of the update thread wait in a queue until it is cleared).
// The worker reads only what prepare_tick copied; the water-level query reads only the snapshot
// taken after the wait.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_face_piece_node.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"
#include "vehicle/geometry/compartment_contents_change.h"
#include "vehicle/geometry/compartment_water_records.h"
#include "vehicle/geometry/face_mesh_row.h"
#include "vehicle/geometry/hull_sample_cache.h"
#include "vehicle/geometry/hull_sample_nodes.h"
#include "vehicle/geometry/sea_height_grid.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class rate_limited_log;
class c_scene_vehicle_component_base;
class c_scene_vehicle_component_dynamic_base;
class c_definition_surface;
class c_vehicle_block_shape_set;
class compartment_contact_queue;
struct c_vehicle_opening_seal;

class vx_log_output;
class vx_physics_scene;
class c_resource_manager_deferred;

// One directed edge of an open boundary loop of a surface walk; loops are circular and doubly
// linked, held by one of their nodes.
struct c_vehicle_surface_loop_node
{
    std::int32_t edge = 0;
    vx_vec3i cell;
    c_vehicle_surface_loop_node* previous = nullptr;
    c_vehicle_surface_loop_node* next = nullptr;
    // An indexed walk also keeps each loop as a balanced tree (a treap) in its circle's order, cut
    // anywhere, so that a node finds its loop by climbing to the root and a split or join costs a
    // few climbs. The root holds the loop's slot in the walk list.
    c_vehicle_surface_loop_node* parent = nullptr;
    c_vehicle_surface_loop_node* left = nullptr;
    c_vehicle_surface_loop_node* right = nullptr;
    std::uint32_t priority = 0;
    std::uint32_t loop = 0;
};

// A surface walk reached an opening face.
struct c_vehicle_compartment_contact
{
    // The opening-face map's node at the face's cell.
    c_vehicle_face_piece_node* node = nullptr;
    std::int32_t entry = 0;
    // The walking compartment; null for the outer walk.
    c_vehicle_compartment* compartment = nullptr;
};

// One opening between two compartments, or between a compartment and the sea (null).
struct c_vehicle_compartment_opening
{
    vx_ring_array<c_vehicle_compartment_contact> near_faces;
    // For each near face: the node at the twin's cell, the twin's entry, the compartment there.
    vx_ring_array<c_vehicle_compartment_contact> far_faces;
    c_vehicle_compartment* near_compartment = nullptr;
    c_vehicle_compartment* far_compartment = nullptr;
    c_vehicle_opening_rect* rect = nullptr;
    // The rectangle's corners in body metres.
    std::array<vx_vec3, 4> corners{};
    bool resolved = false;
};

struct vehicle_diagonal_edge
{
    vx_vec3i cell;
    const voxel_face_edge* edge = nullptr;
};

struct vehicle_opening_face
{
    c_vehicle_opening_rect* rect = nullptr;
    vx_vec3i cell;
    std::int32_t entry = 0;
};

// The six contexts the water step reads, as the vehicle container hands them over.
struct vehicle_compartment_step_contexts
{
    std::array<const void*, 6> contexts{};
};

using vehicle_face_piece_map = vx_cell_octree<c_vehicle_face_piece_node, 512>;

// The open loops of one surface walk, by their heads, in walk order; an emptied loop is held as
// null until it is removed. The list also finds any open node by its (edge, cell) and keeps each
// loop's tree, so that a cancel finds the reverse edge and its loop without walking the loops. A
// loop the list does not hold yet is indexed when it is pushed; the walk operations keep the index
// as they change the loops. An (edge, cell) met twice, or a cell outside the key's range, turns the
// index off for the rest of the walk, and the cancels search the loops as the index would have
// found them. Heads sit in slots linked in walk order, so that removing one is constant time;
// at(i) counts from the nearer end.
class vehicle_surface_loop_list
{
    struct slot_record
    {
        c_vehicle_surface_loop_node* head = nullptr;
        std::uint32_t previous = 0;
        std::uint32_t next = 0;
    };

public:
    static constexpr std::uint32_t no_slot = ~std::uint32_t{0};

    template <typename List, typename Value>
    class basic_iterator
    {
    public:
        basic_iterator(List* list_, std::uint32_t slot_) : list(list_), slot(slot_) {}
        Value& operator*() const { return list->slots[slot].head; }
        basic_iterator& operator++()
        {
            slot = list->slots[slot].next;
            return *this;
        }
        bool operator==(const basic_iterator& other) const { return slot == other.slot; }

    private:
        List* list;
        std::uint32_t slot;
    };
    using iterator = basic_iterator<vehicle_surface_loop_list, c_vehicle_surface_loop_node*>;
    using const_iterator =
        basic_iterator<const vehicle_surface_loop_list, c_vehicle_surface_loop_node* const>;

    // `indexed` false: the cancels always search the loops (for comparisons).
    explicit vehicle_surface_loop_list(bool indexed_ = true) : wanted(indexed_), indexed(indexed_) {}
    vehicle_surface_loop_list(const vehicle_surface_loop_list&) = delete;
    vehicle_surface_loop_list& operator=(const vehicle_surface_loop_list&) = delete;

    [[nodiscard]] std::uint32_t size() const { return count; }
    [[nodiscard]] bool empty() const { return count == 0; }
    c_vehicle_surface_loop_node*& at(std::uint32_t i) { return slots[slot_at(i)].head; }
    [[nodiscard]] c_vehicle_surface_loop_node* at(std::uint32_t i) const { return slots[slot_at(i)].head; }
    c_vehicle_surface_loop_node*& back() { return slots[last].head; }
    [[nodiscard]] c_vehicle_surface_loop_node* back() const { return slots[last].head; }
    iterator begin() { return {this, first}; }
    iterator end() { return {this, no_slot}; }
    [[nodiscard]] const_iterator begin() const { return {this, first}; }
    [[nodiscard]] const_iterator end() const { return {this, no_slot}; }

    // A loop the list does not index yet (its head is not found under its key) is indexed; a loop
    // moved within the list keeps its tree, whose root takes the new slot.
    void push_back(c_vehicle_surface_loop_node* head);
    void push_front(c_vehicle_surface_loop_node* head);
    void pop_back();
    // Forgets every head and the index (on again if it was wanted); the nodes stay with the caller.
    // Small storage is kept for the next walk.
    void destroy();
    // Whether the next walk on the list (from destroy on) keeps an index.
    void want_index(bool on) { wanted = on; }

    // The slot of the i-th head, and of the one after a slot (no_slot at the end).
    [[nodiscard]] std::uint32_t slot_at(std::uint32_t i) const;
    [[nodiscard]] std::uint32_t slot_after(std::uint32_t slot) const { return slots[slot].next; }
    [[nodiscard]] std::uint32_t first_slot() const { return first; }
    c_vehicle_surface_loop_node*& head_in(std::uint32_t slot) { return slots[slot].head; }
    // Takes the slot out of the list.
    void erase_slot(std::uint32_t slot);

    // Whether the index still answers for every open node.
    [[nodiscard]] bool is_indexed() const { return indexed; }
    // The open node (edge, cell); null when none (or the index is off).
    [[nodiscard]] c_vehicle_surface_loop_node* find(std::int32_t edge, const vx_vec3i& cell) const;
    // A new node placed after `after` in after's loop, and a node about to leave its loop (its
    // neighbours still linked to it).
    void insert(c_vehicle_surface_loop_node* node, c_vehicle_surface_loop_node* after);
    void erase(c_vehicle_surface_loop_node* node);
    // Cancels whose loop the index could not name, so that the loops were searched for it (none
    // while the trees are sound).
    [[nodiscard]] std::uint32_t loop_searches() const { return searches; }
    void note_loop_search() { ++searches; }
    // The slot holding the loop of an indexed node; no_slot when the list does not hold it.
    [[nodiscard]] std::uint32_t slot_of(const c_vehicle_surface_loop_node* node) const;
    // The loop holding both n and m, cut at both (n and m leave the index): the part from n's
    // successor to m's predecessor stays in n's slot `slot`; the rest keeps a tree of its own,
    // for pushing as a new loop.
    void split(c_vehicle_surface_loop_node* n, c_vehicle_surface_loop_node* m, std::uint32_t slot);
    // n's loop (in `slot`) and m's, another loop, spliced at n and m (which leave the index); the
    // result stays in `slot`.
    void join(c_vehicle_surface_loop_node* n, c_vehicle_surface_loop_node* m, std::uint32_t slot);

private:
    void index_loop(c_vehicle_surface_loop_node* head);
    std::uint32_t take_slot(c_vehicle_surface_loop_node* head);
    void tag_root(c_vehicle_surface_loop_node* head, std::uint32_t slot);
    bool hash_insert(c_vehicle_surface_loop_node* node);
    void hash_erase(const c_vehicle_surface_loop_node* node);
    std::uint32_t next_priority();

    std::vector<slot_record> slots;
    std::vector<std::uint32_t> free_slots;
    std::uint32_t first = no_slot;
    std::uint32_t last = no_slot;
    std::uint32_t count = 0;
    // The open nodes by key: open addressing with linear probing, at most half full.
    struct index_entry
    {
        std::uint64_t key = 0;
        c_vehicle_surface_loop_node* node = nullptr;
    };
    [[nodiscard]] std::size_t home(std::uint64_t key) const;
    void grow_index();
    std::vector<index_entry> nodes;
    std::uint32_t nodes_used = 0;
    std::uint32_t nodes_bits = 0;
    std::uint32_t priority_state = 0x9E3779B9u;
    std::uint32_t searches = 0;
    bool wanted = true;
    bool indexed = true;
};

// Where the walks of a rebuild report a walk they had to end: the owner's names for the lines
// and the step budget shared by every walk of one rebuild.
struct vehicle_surface_walk_context
{
    rate_limited_log* log = nullptr;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    // Steps left to all walks of the rebuild; at 0 every walk still running ends.
    std::uint64_t steps_left = 0;
    // Walks ended without closing, and walks ended by the budget.
    std::uint32_t stalled_walks = 0;
    std::uint32_t budget_ends = 0;
    // When set, every walk ends once the steady clock passes it (a load's time budget) and the
    // rebuild stops short: the body gets no compartments and `timed_out` is raised. Read every
    // walk_clock_steps steps.
    std::optional<std::chrono::steady_clock::time_point> deadline{};
    bool timed_out = false;
    std::uint32_t steps_to_clock = 0;

    // Whether the deadline has passed (and the walks must stop); reads the clock once in
    // walk_clock_steps calls.
    bool past_deadline();
};

inline constexpr std::uint32_t walk_clock_steps = 1024;

// Whether a body cell holds a component voxel.
using vehicle_voxel_occupied = std::function<bool(const vx_vec3i&)>;

// Interior cells one rebuild may insert (65,536 m^3 of hull, far above any ship); past it the
// body gets no compartments or openings.
inline constexpr std::uint32_t compartment_interior_cell_cap = 1u << 22;

// A candidate start of a compartment walk: full side `entry` of the wall cell, facing the air cell.
struct compartment_seed
{
    std::int32_t entry = 0;
    vx_vec3i wall_cell;
    vx_vec3i air_cell;
};

// Where the rebuild's time goes, for its benchmark (steady clock, nanoseconds).
struct compartment_rebuild_timing
{
    std::uint64_t collection = 0;
    std::uint64_t outer_walk = 0;
    std::uint64_t interior_scan = 0;
    std::uint64_t compartment_walks = 0;
    // Water and reactor assignment, solid fill and the grouping of openings.
    std::uint64_t openings = 0;
};

// Steps of one rebuild's walks allowed per present piece (each piece is claimed once and each of
// its at most six edges cancels once; the rest is room for stalled loops).
inline constexpr std::uint64_t surface_walk_steps_per_piece = 64;

// A sleeping hull is woken when its water force and its weight differ by more than this share of
// the weight, so that it comes to rest where the water carries it, not where a bob left it (one
// resting on the ground or against something is carried by that too, and stays asleep).
inline constexpr float hull_rest_wake_share = 0.005f;

class c_vehicle_compartment_set
{
public:
    // Face meshes are drawing data: the dedicated server builds sets without them (no append, no
    // upload), the client with them. Everything else is the same either way.
    explicit c_vehicle_compartment_set(bool with_meshes_ = false);
    c_vehicle_compartment_set(const c_vehicle_compartment_set&) = delete;
    c_vehicle_compartment_set& operator=(const c_vehicle_compartment_set&) = delete;
    ~c_vehicle_compartment_set();

    // Empties the set for a rebuild: both sample trees below their roots, every compartment,
    // opening and loop, the four maps, the outer mesh and the working lists; outer_area 0, no
    // first downward cell. The bounds are left for the next insertion to set.
    void reset();

    // Inserts a piece into the face map (and, for an opening, into the opening-face map; with a
    // rectangle, into opening_faces). A cell outside -512 .. 511 is dropped whole.
    void add_face_piece(const vx_vec3i& cell, std::int32_t entry, bool is_opening,
                        c_vehicle_opening_rect* rect);

    // A walk reached (cell, entry): recorded when that piece is an opening face.
    void record_contact(const vx_vec3i& cell, std::int32_t entry, c_vehicle_compartment* compartment);

    // With meshes: appends the piece to the mesh of the rectangle it was last inserted with.
    void mesh_opening_face(const vx_vec3i& cell, std::int32_t entry);

    // A new compartment, appended (its index is its position).
    c_vehicle_compartment& add_compartment();

    [[nodiscard]] bool has_meshes() const { return with_meshes; }

    // ---- surface walks -------------------------------------------------------------------
    // A loop from a piece: one node per edge of the entry, in edge order, the first its head;
    // appended to `walk`. An entry outside 0..57 appends an empty loop.
    static void start_loop(vehicle_surface_loop_list& walk, const vx_vec3i& cell, std::int32_t entry);

    // One step of the outer walk on the last of the set's loops. True when no loop is left.
    // `progressed` tells whether the step claimed a piece, cancelled two edges or removed an
    // emptied loop.
    bool outer_walk_step(bool* progressed = nullptr);
    // One step of a compartment walk on the last loop of `walk`; the pieces claimed go to
    // `compartment`. True when the step progressed.
    bool compartment_walk_step(vehicle_surface_loop_list& walk, c_vehicle_compartment& compartment);

    // The outer walk claims (cell, entry): pipes followed, meshed, sampled, its area counted and
    // a contact recorded. The caller has marked it claimed.
    void claim_outer_face(const vx_vec3i& cell, std::int32_t entry);

    // From a claimed piece of side 0..29, along the buoy pipes behind it: every unclaimed piece
    // that faces back at a pipe's far end is claimed and starts a loop in `walk`. Pieces go to
    // the compartment, or with `outer` to the outer surface.
    void follow_buoy_pipes(const vx_vec3i& cell, std::int32_t entry, bool outer,
                           vehicle_surface_loop_list& walk, c_vehicle_compartment* compartment);

    // Steps a walk until its loops are gone. A run of steps without progress as long as all open
    // loops together moves the walk on (head to its successor, last loop to the front); when it
    // reaches their node count the walk ends with one warning, keeping what it claimed. The
    // context's budget ends any walk that outlasts it, with its own warning. `compartment` null:
    // the outer walk on the set's loops. True when the walk closed.
    bool run_walk(vehicle_surface_loop_list& walk, c_vehicle_compartment* compartment,
                  vehicle_surface_walk_context& context);

    // Frees every loop of a walk list and empties it.
    static void free_walk(vehicle_surface_loop_list& walk);

    // ---- boundary collection and rebuild (library vehicle_compartment_rebuild) -------------
    // The pieces of one definition surface of a component.
    void add_surface(const c_scene_vehicle_component_base& component, const c_definition_surface& surface);
    // Resets the set and fills it from the body: component surfaces and pipe bits, opening
    // rectangles unless blocked, seal tests, quarter reconcile, the outer walk's seed.
    void collect_boundaries(const vx_ring_array<vx_owned_ptr<c_scene_vehicle_component_base>>& components,
                            const vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>>& opening_rects,
                            const vx_ring_array<vx_owned_ptr<c_vehicle_opening_seal>>& seals);
    // Builds the body's compartments and openings from scratch. `walk_context` names the body in
    // warnings; its step budget is set here.
    void rebuild(const vx_ring_array<vx_owned_ptr<c_scene_vehicle_component_base>>& components,
                 const vx_ring_array<c_scene_vehicle_component_dynamic_base*>& dynamic_components,
                 const vehicle_voxel_occupied& voxel_map,
                 const vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>>& opening_rects,
                 const vx_ring_array<vx_owned_ptr<c_vehicle_opening_seal>>& seals,
                 c_vehicle_block_shape_set& block_shapes, vehicle_surface_walk_context& walk_context,
                 compartment_rebuild_timing* timing = nullptr);
    // The same without a log: a walk that cannot close ends silently.
    void rebuild(const vx_ring_array<vx_owned_ptr<c_scene_vehicle_component_base>>& components,
                 const vx_ring_array<c_scene_vehicle_component_dynamic_base*>& dynamic_components,
                 const vehicle_voxel_occupied& voxel_map,
                 const vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>>& opening_rects,
                 const vx_ring_array<vx_owned_ptr<c_vehicle_opening_seal>>& seals,
                 c_vehicle_block_shape_set& block_shapes)
    {
        vehicle_surface_walk_context context;
        rebuild(components, dynamic_components, voxel_map, opening_rects, seals, block_shapes, context);
    }
    // The interior column scan: only columns holding an outer-surface sample, x then y, each
    // from bounds_min.z - 2 to bounds_max.z + 1. Appends seeds; fills the volume tree and marks
    // inside cells -1. False when the interior reached the cell cap (the scan stops there).
    bool scan_hull_interior(const vehicle_voxel_occupied& voxel_map, vx_ring_array<compartment_seed>& seeds);
    // The same over every column of the bounds, for comparison.
    bool scan_hull_interior_full_box(const vehicle_voxel_occupied& voxel_map,
                                     vx_ring_array<compartment_seed>& seeds);
    // Groups the contacts into openings: each new opening takes the contacts its opening walk
    // reaches; the first contact of its far side settles it, or else a walk of the far side does.
    void group_openings(vehicle_surface_walk_context& context);
    // The walk over the opening faces of one side from contact r into opening o, taking the
    // contacts of the faces it claims from `queue`.
    void run_opening_walk(const c_vehicle_compartment_contact& r, c_vehicle_compartment_opening& o,
                          compartment_contact_queue& queue, vehicle_surface_walk_context& context);

    // The outer walk claimed (cell, entry) for the surface sample tree: into the tree (kept
    // trees), or listed by hull_sample_key with the entry (63: no entry with an area).
    void add_outer_sample(const vx_vec3i& cell, std::int32_t entry);
    // After the outer walk: the surface sample tree finalised (kept trees), or the claims merged
    // per cell and the surface samples in walk order made from them, the tree's root record
    // holding what the tree's would.
    void finish_outer_samples();

    // One interior cell of the scan for the volume sample tree: packed by sample_key (its place
    // in walk order, then whether it counts whole).
    void add_interior_sample(const vx_vec3i& cell, float weight);
    // After a scan: the volume sample tree finalised (kept trees), or its walk-order nodes made
    // from the samples for the sample cache, the tree holding only its root record.
    void finish_interior_samples();
    // After a rebuild without kept trees: the sample cache made, then both trees freed below
    // their roots (the water walks read the cache; readers of the roots still find them).
    void settle_sample_trees();

    // The walks of a rebuild find reverse edges through their index; false: by searching the open
    // loops (the same result, for comparisons).
    bool indexed_walks = true;

    // Keep both sample trees whole after a rebuild (tests and tools that walk them); a server
    // keeps only their roots and the sample cache.
    bool keep_sample_trees = false;

    // Interior cells inserted by the last scan; columns the last scan visited.
    std::uint32_t interior_cells = 0;
    // The scan stops at this many interior cells (lowered only by tests).
    std::uint32_t interior_cell_cap = compartment_interior_cell_cap;
    std::uint32_t scanned_columns = 0;

    // Present pieces over every cell of face_map.
    [[nodiscard]] std::uint64_t present_piece_count() const;

    // Until the water flow lands: on the simulation thread before the body's tick task is
    // posted, and on the tick worker; they count their calls.
    void prepare_step() { ++prepare_count; }
    void water_step(const vehicle_compartment_step_contexts& step_contexts)
    {
        last_contexts = step_contexts;
        ++water_step_count;
    }

    // ---- record, in order ----------------------------------------------------------------
    // Working list for the boundary collection.
    vx_ring_array<vehicle_diagonal_edge> diagonal_edges;
    hull_volume_tree volume_tree{hull_sample_tree_size, hull_sample_tree_half};
    hull_surface_tree surface_tree{hull_sample_tree_size, hull_sample_tree_half};
    // Cell of the first downward piece inserted since the last reset.
    vx_vec3i first_down_cell;
    bool has_first_down = false;
    vx_vec3i bounds_min;
    vx_vec3i bounds_max;
    // Every node of face_map in creation order.
    vx_ring_array<c_vehicle_face_piece_node*> face_nodes;
    // Not yet grouped.
    vx_ring_array<c_vehicle_compartment_contact> contacts;
    vehicle_face_piece_map face_map;
    vehicle_face_piece_map opening_face_map;
    // Six buoy-pipe side bits per cell.
    vx_cell_octree<std::int32_t, 512> pipe_map;
    // Heads of the open loops of the outer walk; the set owns the nodes.
    vehicle_surface_loop_list loops;
    // Total area of the outer-surface faces, m^2.
    float outer_area = 0.0f;
    float reference_area = 0.0f;
    vx_ring_array<vehicle_opening_face> opening_faces;
    vx_ring_array<vx_owned_ptr<c_vehicle_compartment_opening>> openings;
    vx_ring_array<vx_owned_ptr<c_vehicle_compartment>> compartments;
    vehicle_compartment_index_map voxel_compartment_map;
    face_mesh_rows outer_mesh;

    std::uint32_t prepare_count = 0;
    std::uint32_t water_step_count = 0;
    vehicle_compartment_step_contexts last_contexts;

    // ---- water (c_vehicle_compartment_set_water.cpp, c_vehicle_compartment_set_flow.cpp) ----
    // Update thread, before the task is posted: copies everything the worker reads.
    void prepare_tick(const compartment_water_prepare& in);
    // Worker: buoyancy, hull and air forces, damping values, then the compartment flow.
    void simulate_water(vehicle_oil_map* oil_map);
    // The sea grid prepare_tick left to sample, made now (once a tick; later calls return).
    void build_sea_grid();
    // Update thread, after the wait: damping, one impulse and one torque command (the impulse
    // wakes a sleeping body whose water force is off its weight by hull_rest_wake_share). Nothing
    // on a static body or off the authority; a non-finite sum queues nothing (logged once).
    void apply_forces(vx_physics_scene& scene, vx_physics_scene_object* object, bool is_static_body,
                      bool is_authority, vx_log_output* log = nullptr);

    // Inner steps of simulate_water. Each walk is written once (c_vehicle_compartment_set_water.cpp)
    // and runs over the sample trees or over sample_cache, node `index` of its arrays, with the
    // same sums and records in the same order. simulate_water runs the cached ones; the cached
    // surface walk reads the face normals of this tick (set_tick_normals).
    // Adds the submerged volume below the node (m^3) and its volume-weighted world centre.
    void accumulate_submerged_volume(const hull_volume_node& node, std::uint32_t size, std::int32_t depth,
                                     std::int32_t depth_limit, double& volume,
                                     vx_vec3d& weighted_centre) const;
    void walk_surface(const hull_surface_node& node, std::uint32_t size, std::int32_t depth,
                      std::int32_t whole_node_depth, std::int32_t depth_limit);
    void accumulate_cached_volume(std::uint32_t index, std::uint32_t size, std::int32_t depth,
                                  std::int32_t depth_limit, double& volume, vx_vec3d& weighted_centre) const;
    void walk_cached_surface(std::uint32_t index, std::uint32_t size, std::int32_t depth,
                             std::int32_t whole_node_depth, std::int32_t depth_limit);
    // Every orientation entry's unit normal in world axes for this tick's transform.
    void set_tick_normals();
    // The force on one face, by its world normal, its arm from the centre of mass and its area.
    void hull_water_face_force(const vx_vec3& normal, const vx_vec3d& r, float area, float sea_height,
                               const vx_vec3& surface_normal, float fraction, const vx_vec3& water_velocity);
    void hull_air_face_force(const vx_vec3& normal, const vx_vec3d& r, float area);
    // Heights and water weight of every compartment, the flow through every opening, then the
    // tick transforms.
    void simulate_flow(vehicle_oil_map* oil_map);
    // Worker, last step of simulate_water: force_list_force and force_list_torque.
    void sum_force_list();
    // The render seam: nothing without meshes.
    void upload_meshes(c_resource_manager_deferred& resources,
                       vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>>& body_openings);

    // Update thread, after the wait (and once after a rebuild): the query's snapshot, then the
    // contamination the worker queued.
    void take_water_snapshot();
    // Update thread, right after the wait and the clearing of the in-flight mark: the same
    // snapshot from the levels the task left (prepare_snapshot_levels) with the compartments the
    // queued changes touched copied again; the whole copy when the task left none.
    void take_water_snapshot_after_task();
    // Worker, last of its task: every compartment's level as the next snapshot takes it.
    void prepare_snapshot_levels();
    void flush_contamination(vehicle_water_layers* layers);
    // Reads only the snapshot, the voxel-to-compartment map and the bounds.
    [[nodiscard]] water_level_result query_water_level(const vx_vec3d& point) const;

    // The in-flight mark: set when the task is posted, cleared at the wait. Clearing it applies,
    // in order, the content changes queued while it was set.
    void mark_in_flight(bool on);
    [[nodiscard]] bool is_in_flight() const { return in_flight.load(std::memory_order_relaxed); }
    // Update thread (c_vehicle_compartment_set_changes.cpp): a change of one compartment's
    // contents, applied at once while the mark is clear, else queued until it is cleared.
    void change_contents(const compartment_contents_change& change);
    // Changes made while the task was in flight, in the order they came. Its storage is kept
    // between flights up to queued_changes_kept entries; a larger burst gives it back.
    std::vector<compartment_contents_change> queued_changes;
    static constexpr std::size_t queued_changes_kept = 256;
    // The levels the last task left for the snapshot, and the compartments changed since it ended.
    std::vector<compartment_level_snapshot> prepared_levels;
    std::vector<std::uint32_t> changed_after_task;
    bool levels_prepared = false;
    // Worker: the levels the flow took in its walk over the compartments (the sides of the
    // openings that passed taken again after it), ready for prepare_snapshot_levels until
    // anything else may change a compartment (prepare_tick, the in-flight mark). Its storage
    // trades places with prepared_levels.
    std::vector<compartment_level_snapshot> flow_levels;
    bool flow_levels_ready = false;
    std::vector<const c_vehicle_compartment*> flow_sides;
    std::vector<std::uint32_t> flow_side_indices;

    sea_height_grid sea_grid;
    // The ocean prepare_tick left for the grid: build_sea_grid samples it once, on the worker.
    const vehicle_ocean* sea_grid_ocean = nullptr;
    bool sea_grid_pending = false;
    // The sample trees in walk order, remade on the worker after the trees change.
    hull_sample_cache sample_cache;
    // The orientation entries' normals in world axes, this tick.
    std::array<vx_vec3, voxel_orientation_entry_count> tick_normals{};
    std::vector<water_effect_point> splash_points;
    std::vector<water_effect_point> wake_points;
    std::vector<water_effect_point> spray_points;
    vx_physics_scene_object* physics_object = nullptr;
    std::uint32_t surface_depth_limit = 8;
    vx_shared_ptr<vx_vec3> last_impulse;
    vx_vec3 total_force;
    vx_vec3 total_torque;
    float mass = 0.0f;
    float gravity = 10.0f;
    bool simulate = false;
    vx_aabbd local_bounds;
    vx_mat4d world_transform;
    vx_mat4d physics_transform;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
    vx_vec3 wind;
    vx_vec3 mass_centre_offset;
    // Refilled every tick; vectors keep their storage from tick to tick.
    std::vector<water_force_record> force_list;
    // The sums of force_list, in list order, made on the worker at the end of simulate_water
    // (zero from prepare_tick on), so that apply_forces does not walk the list.
    vx_vec3 force_list_force;
    vx_vec3d force_list_torque;
    float angular_damping_base = 0.0f;
    float linear_damping = 0.0f;
    float speed_damping = 0.0f;
    vx_mat4d tick_transform;
    vx_mat4d tick_inverse_transform;
    std::uint32_t vehicle_id = 0;

    // Copies for the worker, made by prepare_tick.
    std::uint32_t tick_count = 0;
    // The sea height for an opening outside the grid.
    float fallback_sea_height = 0.0f;
    // Relative air speed above the threshold this tick.
    bool air_forces = false;
    // L of this tick (10 to 20) and the hull's length along z, metres.
    float buoyancy_divisor = 10.0f;
    float hull_length = 0.0f;
    hull_drag_parameters drag;
    vx_ring_array<prepared_opening> prepared_openings;
    // Queued by the worker, added after the wait.
    vx_ring_array<contamination_point> pending_contamination;
    compartment_water_snapshot water_snapshot;
    // A non-finite force sum was logged for this set.
    bool non_finite_logged = false;

    // Scratch of one rebuild without kept trees: the interior samples of the scan, then the
    // volume nodes in walk order until the sample cache takes them.
    std::vector<std::uint32_t> interior_samples;
    std::vector<hull_flat_volume_node> flat_volume;
    // The outer walk's claims (key << 6 | entry), then per cell its key and its entries' mask,
    // then the surface samples in walk order.
    std::vector<std::uint64_t> outer_claims;
    struct outer_cell
    {
        std::uint32_t key = 0;
        std::uint64_t mask = 0;
    };
    std::vector<outer_cell> outer_cells;
    std::vector<hull_flat_surface_node> flat_surface;
    std::vector<hull_flat_face> flat_faces;

private:
    void delete_loops();
    // One step of either walk on the last loop of `walk`; true on progress.
    bool walk_step(vehicle_surface_loop_list& walk, c_vehicle_compartment* compartment);
    // Debug builds: the update thread touches compartments, forces and points only while idle.
    void assert_idle() const;

    std::atomic<bool> in_flight = false;

    bool with_meshes = false;
};

// Appends a new node at the end of a loop (before its head); an empty loop (null) gets it as its
// head. The loop's holder owns the nodes.
c_vehicle_surface_loop_node* surface_loop_append(c_vehicle_surface_loop_node*& head, std::int32_t edge,
                                                 const vx_vec3i& cell);

// Deletes every node of a loop; a null head is an emptied loop.
void surface_loop_destroy(c_vehicle_surface_loop_node* head);

// The edge (edge, cell) reached from `n`, the head of loop `index` of `walk`, is the reverse of n
// and the two cancel: next to n, elsewhere in n's loop (which splits, the part holding n's
// predecessor appended as a new loop), or in another loop (which is joined in and removed).
// False when (edge, cell) is in no open loop: nothing changes.
bool surface_loop_cancel(vehicle_surface_loop_list& walk, std::uint32_t index, c_vehicle_surface_loop_node* n,
                         std::int32_t edge, const vx_vec3i& cell);

// Claims a piece across n's edge: the piece's edges but `edge` go in after n in the piece's edge
// order from `edge` on, and n is removed (the first inserted node takes its place as head).
void surface_loop_claim(vehicle_surface_loop_list& walk, std::uint32_t index, c_vehicle_surface_loop_node* n,
                        std::int32_t entry, std::int32_t edge, const vx_vec3i& cell);

// Nodes in a loop (0 for null).
[[nodiscard]] std::uint32_t surface_loop_size(const c_vehicle_surface_loop_node* head);
