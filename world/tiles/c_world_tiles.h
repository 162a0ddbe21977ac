#pragma once
// c_world_tiles: the world's tile grid: the catalogue of tile definitions, the map from tile
// cells to tile records (c_pseudo_data_tile), the lists streaming walks, and the per-world tile
// data. A world position (px, pz) lies in cell (floor(px × 0.001 + 0.5), floor(pz × 0.001 + 0.5));
// the map holds cells -128..127 on both axes and refuses any other.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "world/tiles/addon_node.h"
#include "world/tiles/c_path_graph.h"
#include "world/tiles/c_scene_tile_definition.h"
#include "world/tiles/c_sea_floor_heights.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_tile_peer.h"
#include "world/tiles/island_floor_entry.h"
#include "world/tiles/ocean_path_graph.h"
#include "world/tiles/oil_deposit_list.h"
#include "world/tiles/tile_cell.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class c_object_registry;
class vx_log_output;
class c_resource_manager_deferred;
class vx_physics_scene;
class vx_debug_drawer;

// An island's place on the 250 m grid of the terrain quadrants (the sea floor's island list).
using island_anchor = island_floor_entry;

struct tile_spawn_point
{
    vx_mat4d transform;
    // 0-4 as the marker type, 5 loot, 6 fast travel, 7, 8 non-player character.
    std::uint32_t kind = 0;
    // The loot type for kind 5, else 0.
    std::uint32_t value = 0;
    vx_string name;
    bool is_in_ocean = false;
};

// A map label.
struct tile_named_point
{
    vx_vec3d position;
    vx_string name;
    std::int32_t icon = 0;
};

// Fuel a trade point moved on the authority but has not sent yet: one event carries it.
struct tile_trade_batch
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    std::uint32_t tank_index = 0;
    float amount = 0.0f;
    std::int32_t cost = 0;
    std::uint32_t ticks = 0;
};

struct tile_trade_point
{
    vx_vec3d position;
    // The vehicle record it trades with, by id (0: none yet); looked up again each tick.
    std::uint32_t vehicle_id = 0;
    bool linked = false;
    // 1 diesel, 2 jet fuel, 5 crude oil.
    std::uint32_t fluid_kind = 0;
    bool selling = false;
    float rate = 1.0f;
    tile_trade_batch pending;
};

struct tile_purchase_area
{
    vx_mat4d area_transform;
    vx_mat4d interactable_transform;
    vx_vec3 interactable_size;
    vx_string area_id;
};

struct tile_render_mesh
{
    c_resource_handle mesh;
    vx_string file_name;
    // Relative to the tile origin, as in the tile file.
    vx_mat4d transform;
    bool is_volcanic_additive = false;
    float additive_factor = 1.0f;
};

// Per-cell stock of a tile.
struct tile_inventory
{
    std::uint64_t key = 0;
    std::uint32_t item_count = 100;
    std::uint32_t second_count = 0;
    float capacity = 500.0f;
    float rate = 200.0f;

    // The cell as child "c" (x, y = z), then attributes "c", "u", "d", "j", each left out at 0.
    // Binary: 8 bytes of cell, then 4 bytes each. A record read back has 0 for what is missing.
    void serialise(vx_archive& archive, vx_xml_node* node);
};

// The record with the key, or null.
[[nodiscard]] tile_inventory* tile_inventory_find(vx_ring_array<vx_owned_ptr<tile_inventory>>& list,
                                                  std::uint64_t key);
// The record with the key, appended with its initial values when missing.
tile_inventory& tile_inventory_find_or_add(vx_ring_array<vx_owned_ptr<tile_inventory>>& list,
                                           std::uint64_t key);

// One tile file of the catalogue: read once when the world starts, never placed.
struct tile_catalogue_entry
{
    vx_string path;
    c_scene_tile_definition definition;
    // The 11 area layers, then the 10 contour layers; empty on a headless server.
    std::array<c_resource_handle, 21> map_geometry;
};

// What adding a tile changes besides the grid.
struct tile_add_context
{
    // Object records of dynamic markers (new world, authority).
    c_object_registry* objects = nullptr;
    // The rail graph.
    c_path_graph* rails = nullptr;
    // Volcanoes: whether the tile key has one, and adding one for it.
    std::function<bool(std::uint64_t key)> has_volcano;
    std::function<void(std::uint64_t key, const c_scene_object_volcano_marker& marker, const vx_mat4d& world)>
        add_volcano;
    // Mineral rocks: world transform and ore type.
    std::function<void(const vx_mat4d& world, std::int32_t ore_type)> add_mineral_rock;
    // The tree store: one tree at a world position with its instance value, grouped by tile key.
    // Trees are read from the tile's instances file only when both this and the file lock are set.
    std::function<void(const vx_vec3d& position, float value, std::uint64_t key)> add_tree;
    vx_fair_mutex* file_lock = nullptr;
    bool is_authority = true;
    bool unlock_all_islands = false;
    std::uint32_t seasonal_flags = 0;
};

struct tile_streaming_context;

// The record of one tile cell.
class c_pseudo_data_tile
{
public:
    // Loads a tile on the "streaming" worker: reads its tile file (and, on the authority, its
    // state, from the bytes a failed write left or else from the state file), reads its physics
    // mesh files and builds its sea floor. Owns the tile until the streaming step takes it back.
    class thread_task_load_file_to_simulating final : public vx_thread_task
    {
    public:
        thread_task_load_file_to_simulating(vx_fair_mutex& file_lock, vx_owned_ptr<c_simulating_tile> tile,
                                            vx_string state_path, vx_string tile_path,
                                            const vx_ring_array<island_anchor>& anchors,
                                            vx_array<std::uint8_t> unwritten_state);
        ~thread_task_load_file_to_simulating() override;
        void run() override;

        vx_fair_mutex& file_lock;
        vx_owned_ptr<c_simulating_tile> tile;
        vx_string state_path;
        vx_string tile_path;
        vx_ring_array<island_anchor> anchors;
        // The file bytes of an earlier write that failed; empty when there are none.
        vx_array<std::uint8_t> unwritten_state;
    };

    // Writes a dropped tile's state file on the "streaming" worker. The bytes are taken on the
    // world-tick thread before posting, so the worker reads nothing of the world; the tile only
    // rides along until the streaming step deactivates it.
    class thread_task_save_simulating_to_file final : public vx_thread_task
    {
    public:
        thread_task_save_simulating_to_file(vx_fair_mutex& file_lock, vx_owned_ptr<c_simulating_tile> tile,
                                            vx_string state_path, vx_array<std::uint8_t> bytes);
        ~thread_task_save_simulating_to_file() override;
        void run() override;

        vx_fair_mutex& file_lock;
        vx_string state_path;
        vx_owned_ptr<c_simulating_tile> tile;
        vx_array<std::uint8_t> bytes;
        // Set by run: the write failed, with the system's reason.
        bool failed = false;
        vx_string error;
    };

    c_pseudo_data_tile(std::int32_t x_, std::int32_t z_) : x(x_), z(z_) {}
    c_pseudo_data_tile(const c_pseudo_data_tile&) = delete;
    c_pseudo_data_tile& operator=(const c_pseudo_data_tile&) = delete;
    // Waits for a task still queued or running.
    ~c_pseudo_data_tile();

    [[nodiscard]] bool is_simulating() const { return state == 1; }
    [[nodiscard]] vx_string get_state_file_path() const;

    // Copies the definition's flags, keeps its markers, and (authority) its purchase areas, its
    // object records, volcanoes and rocks on a new world, and its tracks in the rail graph.
    void populate_from_definition(c_scene_tile_definition& definition, const tile_add_context& context,
                                  bool new_world);
    // Appends the definition's static meshes of the running seasons as render meshes.
    void copy_render_meshes(const c_scene_tile_definition& definition, std::uint32_t seasonal_flags);

    // One record's streaming step on the authority: 0 -> 2 (request 1: load posted) -> 1 (load
    // finished and `complete`: activated) -> 3 (request 0: state taken, save posted) -> 0 (save
    // finished and `complete`: deactivated, deleted). A simulating tile updates its objects.
    void update_stream_authority(tile_streaming_context& context, bool complete);
    // The same on a client: 0 -> 4 (request 4) -> 5 (loaded; its state asked for) -> 1 (request 1)
    // -> 6 (request 6: dropped) -> 0. An add that comes while the record waits for its state asks
    // for it again; one that comes after the drop loads the tile again.
    void update_stream_client(tile_streaming_context& context);
    // Gets each render mesh by its file name; a headless process gets none.
    void load_render_meshes(c_resource_manager_deferred* resources);

    std::uint32_t state = 0;
    std::int32_t request = 0;
    // Client: an add came while the state was awaited; the next step asks for it again (the
    // server forgets a request for a tile it let go in between).
    bool state_request_due = false;
    bool meshes_loaded = false;
    std::int32_t x = 0;
    std::int32_t z = 0;
    vx_owned_ptr<c_simulating_tile> data;
    vx_ring_array<tile_spawn_point> spawn_points;
    vx_ring_array<tile_purchase_area> purchase_areas;
    vx_ring_array<tile_named_point> named_points;
    vx_ring_array<tile_trade_point> trade_points;
    bool meshes_wanted = false;
    vx_ring_array<tile_render_mesh> render_meshes;
    std::int32_t visible_countdown = 0;
    bool is_island = false;
    bool is_volcanic = false;
    float sea_floor_height = -6.0f;
    e_tile_type tile_type = e_tile_type::none;
    bool is_purchasable = false;
    bool purchased = false;
    std::uint32_t purchase_cost = 0;
    vx_string file_name;
    vx_owned_ptr<thread_task_load_file_to_simulating> load_task;
    vx_owned_ptr<thread_task_save_simulating_to_file> save_task;
    // The state file bytes of the last write that failed: the next load reads them in place of
    // the file and the next game save writes them. Empty when every write succeeded.
    vx_array<std::uint8_t> unwritten_state;
    // The physics mesh files its tile could not read were named on the console.
    bool physics_meshes_reported = false;
};

// Object records of the world that loot goes into.
class c_object_registry;

// What the streaming step reaches besides the grid.
struct tile_streaming_context
{
    bool authority = true;
    vx_fair_mutex& file_lock;
    // The "streaming" worker; null runs each task at once on the calling thread.
    vx_worker_thread* worker = nullptr;
    // Activation and deactivation of loaded tiles.
    const tile_activation_context& activation;
    // Null on a headless process: no render meshes.
    c_resource_manager_deferred* resources = nullptr;
    // "[ERROR]" lines of failed state writes and "[WARNING]" lines of unreadable physics mesh
    // files; may be null.
    vx_log_output* log = nullptr;
    float wind_speed = 0.0f;
    c_tile_fire_vehicles* fire_vehicles = nullptr;
    // Authority: runs after activation (the tile load completion); may be empty.
    std::function<void(c_pseudo_data_tile& record)> on_loaded{};
    // Authority: runs after a simulating tile's object update, every step; may be empty.
    std::function<void(c_pseudo_data_tile& record)> on_simulating{};
    // Client: asks the authority for the object states of a cell (request 38); may be empty.
    std::function<void(std::int32_t x, std::int32_t z)> request_tile_state{};
    // Set by the streaming step: the grid's island anchors, copied into each load task.
    const vx_ring_array<island_anchor>* anchors = nullptr;
};

// A peer's wish for the object states of a tile (request 38), answered once the tile simulates.
struct tile_state_request
{
    std::uint16_t peer_id = 0;
    std::int32_t x = 0;
    std::int32_t z = 0;
};

// Appends the cell to the bought tiles (the save's "purchased_tiles") unless it is there.
void tile_add_purchased(vx_ring_array<vx_vec2i>& purchased_tiles, const vx_vec2i& cell);

// "working_server/tiles/tile_" x "_" z ".bin", each as "%.4d", with every '-' made 'n'.
[[nodiscard]] vx_string tile_state_file_path(std::int32_t x, std::int32_t z);

// The far-region tile files, searched from the arctic centre (0, 0, 114,000): the mining and
// container depot islands, and every name holding "arctic", "ice_shelf" or "volcano".
[[nodiscard]] bool tile_file_in_far_region(std::string_view path);

struct world_generation_settings;
struct world_generation_result;

class c_world_tiles
{
public:
    c_world_tiles();
    c_world_tiles(const c_world_tiles&) = delete;
    c_world_tiles& operator=(const c_world_tiles&) = delete;
    ~c_world_tiles();
    // Developer drawing (c_world_tiles_debug_draw.cpp): the objects of each simulating tile whose
    // square holds the camera; with overlay flag 0x800 also its four sea-floor cells' bounds.
    void draw_debug(vx_debug_drawer& drawer, const vx_vec3d& camera_position, std::uint32_t overlay_flags);

    // Reads every "rom/data/tiles/*.xml" in listing order into the catalogue. A file that cannot
    // be read is skipped, one that does not parse leaves an empty entry; either gets one console
    // line. Headless: no map geometry. Does nothing once the catalogue holds entries.
    void load_tile_catalogue(vx_fair_mutex& file_lock, bool headless, vx_log_output* log,
                             c_resource_manager_deferred* resources);
    [[nodiscard]] c_scene_tile_definition* find_tile_definition(std::string_view path) const;
    [[nodiscard]] tile_catalogue_entry* find_catalogue_entry(std::string_view path) const;

    [[nodiscard]] c_pseudo_data_tile* find_tile(std::uint64_t key) const;
    [[nodiscard]] c_pseudo_data_tile* find_tile_at_position(const vx_vec3d& position) const;
    // A new record for a free cell within the map, also appended to `tiles`; null (nothing
    // changed) for a cell outside -128..127 or one that holds a record.
    c_pseudo_data_tile* create_tile(std::int32_t x, std::int32_t z);
    // Adds the catalogue's tile of that path at the cell; null when the path has none.
    c_pseudo_data_tile* add_tile_by_name(const tile_add_context& context, std::int32_t x, std::int32_t z,
                                         std::string_view path, bool new_world);
    // Adds a tile of the definition at the cell: the record filled from the definition, its render
    // meshes, an island anchor for an island, bought when every island is unlocked. Null, nothing
    // changed, for a null definition or a cell create_tile refuses.
    c_pseudo_data_tile* add_tile(const tile_add_context& context, std::int32_t x, std::int32_t z,
                                 std::string_view path, c_scene_tile_definition* definition, bool new_world);

    // Every trade point's rate from its distance to the refinery tile (the last record of
    // "data/tiles/island_36_oil_refinery.xml" in `tiles` order; none: the origin): base 0.25 for
    // jet fuel, 2 for crude oil, 1 otherwise; on the refinery that, else divided (selling) or
    // multiplied (buying) by d / 5000 + 1.
    void update_trade_rates();

    // The whole layout from the seed (world_generation.cpp). Authority only; the caller then merges
    // and updates the rail graph.
    world_generation_result generate_world(const tile_add_context& context,
                                           const world_generation_settings& settings);
    // Adds the tile at a free cell of the ring m..M + 1 around the centre, drawing from `state`
    // re-seeded with `seed_value`; with a margin g > 0 no tile may lie within g cells. The cell,
    // also when the catalogue has no such name; (0, 0) after 1000 failed attempts.
    vx_vec2i place_tile_near(const tile_add_context& context, std::string_view path, const vx_vec2i& centre,
                             std::int32_t min_distance, std::int32_t max_distance, std::uint32_t seed_value,
                             std::uint32_t& state, std::int32_t margin, bool new_world);
    // The railway network around the arctic centre (railway_generation.cpp).
    void generate_railway(const tile_add_context& context, const vx_vec2i& arctic_centre,
                          std::uint32_t& state, bool new_world);
    // The nearest tile of that file within the radius (metres) around the position, by the
    // horizontal distance to its origin; the earlier cell wins a tie. The square searched is
    // clipped to the map; a non-finite position or radius finds nothing.
    struct nearest_tile
    {
        c_pseudo_data_tile* tile = nullptr;
        // From the position to the tile origin, the height included.
        float distance_squared = 0.0f;
    };
    [[nodiscard]] std::optional<nearest_tile>
    find_nearest_tile_by_name(const vx_vec3d& position, float radius, std::string_view path,
                              const vx_ring_array<vx_vec2i>* excluded) const;

    // A random cell without tile file (no record, or a record without file name) whose origin lies
    // within [min_radius, max_radius] metres of the centre horizontally and that is not excluded,
    // drawn from the per-thread generator; the squared horizontal distance beside it. False, with
    // no draw, when no cell qualifies or a radius is negative, not finite or the two are reversed.
    bool pick_random_ocean_tile(const vx_vec3d& centre, float min_radius, float max_radius,
                                vx_vec2i& out_tile, float& out_distance_squared,
                                const vx_ring_array<vx_vec2i>* excluded) const;
    // The number of tile records of the grid.
    [[nodiscard]] std::uint32_t tile_record_count() const;

    // The start island of a session: the tile of `base_island` nearest the position within 200 km,
    // else the tile at the position. It is bought (and added to `purchased_tiles`); its first
    // fast-travel spawn point (kind 6) is the result. None without such a tile or spawn point.
    std::optional<vx_vec3d> purchase_start_island(const vx_vec3d& position, std::string_view base_island,
                                                  vx_ring_array<vx_vec2i>& purchased_tiles);

    // The ocean path graph over the cells without a tile and the add-on nodes (ocean_path_graph.cpp).
    void build_ocean_path_graph(std::span<const ocean_addon_node> addon_nodes);
    // The same graph built on its first use (a session that plans no route never pays for it):
    // the add-on nodes are copied until then. The tiles must not change in between.
    void plan_ocean_path_graph(std::span<const ocean_addon_node> addon_nodes);
    // The ocean path graph, built now when it was only planned.
    [[nodiscard]] ocean_path_graph& built_ocean_paths();
    // A route for boats from start to goal (x, z in metres) into `out`; true when it reaches the
    // goal's node. See ocean_path_graph::find_path.
    bool find_ocean_path(const vx_vec2& start, const vx_vec2& goal, vx_ring_array<vx_vec2>& out,
                         std::span<const vx_string> required, std::span<const vx_string> excluded);

    // Marks a cell revealed on the map; true when it was not revealed before (the caller then tells
    // every peer). Cells outside -256..255 are never revealed.
    bool discover_tile(std::int32_t x, std::int32_t z);
    [[nodiscard]] bool is_tile_discovered(std::int32_t x, std::int32_t z) const;
    // The revealed cells in the order the save writes them: quarters (low x, low z), (low x,
    // high z), (high x, low z), (high x, high z) at every level.
    [[nodiscard]] vx_ring_array<vx_vec2i> discovered_cells() const;

    // Queues a peer's request for a tile's object states. A repeat of a queued request, a cell
    // outside the map, or a request beyond the peer's first 64 queued ones is dropped (false).
    bool queue_tile_state_request(std::uint16_t peer_id, std::int32_t x, std::int32_t z);
    // Every request of the peer leaves the queue (the peer left).
    void discard_tile_state_requests(std::uint16_t peer_id);
    // The cell's record is wanted in the world (in active_tiles).
    [[nodiscard]] bool is_tile_active(std::int32_t x, std::int32_t z) const;
    // Answers each queued request whose peer is there (`has_peer`) and whose tile simulates: the
    // tile's current object states, encoded against its initial state, go to `send` and the
    // request leaves the queue; the others wait, in their order.
    void
    answer_tile_state_requests(const std::function<bool(std::uint16_t peer_id)>& has_peer,
                               const std::function<void(std::uint16_t peer_id, std::int32_t x, std::int32_t z,
                                                        vx_array<std::uint8_t>&& encoded)>& send);

    // The save's "tiles": "seed", "discovered_tiles" (from the tree; reading inserts into it),
    // "purchased_tiles", "addon_nodes", "workbench".
    void serialise_tiles(vx_archive& archive, vx_xml_node* node);

    // ---- streaming (tile_streaming.cpp) -----------------------------------------------------
    // The record of the cell, made as open sea when missing, becomes active (request 1) and every
    // peer but the host's own client is told (event 66). Null for a cell outside the map.
    c_pseudo_data_tile* activate_tile(std::int32_t x, std::int32_t z, c_tile_peer_list& peers);
    // The activity step (authority): drops tiles no player or awake vehicle keeps when `drop`
    // (telling every remote peer, event 67), activates the 5 × 5 block around each player and
    // awake vehicle that left its cell by more than 50 m (revealing new cells to every peer,
    // event 70), tells waiting peers they may spawn (event 9), and answers queued state requests
    // (event 68).
    void update_active_tiles(c_tile_peer_list& peers, std::span<tile_awake_vehicle> vehicles, bool drop);
    // The streaming step: every record through its stage; the authority completes at most one
    // load or save in five steps.
    void update_streaming(tile_streaming_context& context);
    // Client handling of events 65, 66, 67 and 68. Cells outside the map are ignored.
    void apply_init_tile(std::int32_t x, std::int32_t z, std::string_view path, bool purchased,
                         std::uint32_t seasonal_flags);
    void apply_add_tile(std::int32_t x, std::int32_t z, bool purchased);
    void queue_tile_unload(std::int32_t x, std::int32_t z);
    // Client: a removal of the cell waits in the unload queue.
    [[nodiscard]] bool is_unload_queued(std::int32_t x, std::int32_t z);
    void apply_update_tile_state(std::int32_t x, std::int32_t z, std::span<const std::uint8_t> encoded,
                                 const tile_activation_context& activation);
    // Client: records within the radius of the position want their render meshes; with `prune`,
    // those out of view for 60 calls let them go.
    void update_render_visibility(const vx_vec3d& position, float radius, bool prune);
    // The game save's tile step, on the tick thread: writes the bytes of every earlier write that
    // failed (records whose task runs are left to it; a simulating tile's bytes are superseded by
    // the save task's copy of its current state); a record whose write succeeds lets its bytes
    // go, a failure keeps them with an "[ERROR]" line.
    void write_unwritten_tile_states(vx_fair_mutex& file_lock, vx_log_output* log);

    // ---- island mask and seeded fill (tile_seeded_fill.cpp) ---------------------------------
    // Authority: every island stamped, the interior marked 32, then uploaded (when `resources`).
    void rebuild_island_mask(c_resource_manager_deferred* resources);
    // The mask as it is, as the 256 x 256 one-channel wave-amplitude texture (when `resources`).
    void upload_island_mask(c_resource_manager_deferred* resources);
    // Client: the anchors kept and stamped; no interior pass.
    void apply_island_positions(c_resource_manager_deferred* resources,
                                std::span<const island_anchor> anchors);
    // A new world's loot over cells -64..64, drawn from the seed.
    void scatter_loot(c_object_registry& objects) const;
    // A new world's oil deposits: under the player base B, four fixed ones, and 100 scattered
    // around the arctic centre R, the origin or (0, -25000), never under a tile file.
    void place_oil_deposits(oil_deposit_list& deposits, const vx_vec2i& arctic_centre,
                            const vx_vec2i& base_cell) const;

    // Takes every tile load still queued on `worker` off it unrun (marked cancelled), so that what
    // waits behind them (a save) and the release wait for the one load that runs at most. Only
    // before the release: a record whose load was withdrawn never completes.
    void withdraw_queued_loads(vx_worker_thread& worker);
    // Every loaded tile deactivated and deleted, the records dropped, the catalogue's geometry and
    // the mask texture queued for destruction. Loads still queued on `worker` are withdrawn first.
    void release(const tile_activation_context& context, c_resource_manager_deferred& resources,
                 vx_worker_thread* worker = nullptr);

    vx_ring_array<vx_owned_ptr<tile_catalogue_entry>> catalogue;
    vx_cell_quadtree<c_pseudo_data_tile, 128, vx_cell_payload::owned> tile_map;
    vx_ring_array<c_pseudo_data_tile*> visible_tiles;
    vx_ring_array<c_pseudo_data_tile*> active_tiles;
    // Every record of tile_map, in creation order.
    vx_ring_array<c_pseudo_data_tile*> tiles;
    vx_ring_array<island_anchor> island_anchors;
    // The sea floor height at (x, z) for the islands as they are now (the query table is taken
    // anew whenever the list differs from the one it was made for).
    [[nodiscard]] float sea_floor_height(double x, double z);
    c_resource_handle island_mask_texture;
    vx_array<std::uint8_t> island_mask;
    // Counts the island mask's rebuilds: a drawing process remakes its texture when it moves.
    std::uint32_t island_mask_revision = 0;
    vx_ring_array<vx_owned_ptr<tile_inventory>> tile_inventories;
    // The world seed of the last generation.
    std::uint32_t seed = 0;
    // Empty cells near land in the home region, in generation order.
    vx_ring_array<vx_vec2i> coastal_ocean_cells;
    ocean_path_graph ocean_paths;
    // An add-on node kept for a planned graph.
    struct planned_ocean_node
    {
        vx_vec2 position;
        vx_ring_array<std::uint32_t> links;
        std::string tags;
    };
    // The add-on nodes of a graph planned and not yet built; none otherwise.
    std::optional<std::vector<planned_ocean_node>> planned_ocean_nodes;
    // The key of every cell revealed on the map.
    vx_cell_quadtree<std::uint64_t, 256, vx_cell_payload::owned> discovered_tiles;
    vx_ring_array<tile_state_request> tile_state_requests;
    vx_ring_array<vx_vec2i> purchased_tiles;
    vx_ring_array<vx_owned_ptr<addon_node>> addon_nodes;
    // A new world's oil deposits until the world-layer store takes them (not saved).
    oil_deposit_list oil_deposits;
    std::uint32_t streaming_changed_countdown = 0;
    vx_ring_array<std::uint64_t> unload_queue;
    vx_fair_mutex unload_queue_lock;
    c_sea_floor_heights sea_floor_heights;
};
