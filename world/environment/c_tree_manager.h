#pragma once
// c_tree_manager: every tree of the world. Trees are plain records in groups of 500 m square
// cells of the world plane, found through a cell index; each tree has a 16-bit state (fire level,
// burnt, fallen, no spread) that is saved in "tree_state.bin" and sent to joining players. A group
// gets static trunk capsules while a vehicle or the local character is near it; a hard hit, an
// explosion or a fire fells a tree into a dynamic body (at most 50 at once). The authority decides
// falls and announces them; clients apply them (c_tree_manager_physics.cpp).
//
// Threads: the tick thread owns everything. The one exception is the contact hand-over queue,
// written by the physics step's contact callback on "physics" while a step runs and drained by the
// tree tick after it; physics objects change only through the physics scene's queued commands.

#include "effects_audio/effects/c_particle_effect_forest_fire.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "world/environment/c_tree_manager_base.h"
#include "world/environment/tree_box_grid.h"
#include "world/environment/tree_fire_buckets.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

class c_audio_context;
class c_audio_positional_manager;
class c_particle_manager;
class c_resource_manager_deferred;
class vx_binary_stream;
class vx_debug_drawer;
class vx_log_output;
class vx_physics_scene;
class vx_physics_scene_object_capsule;
class vx_physics_scene_object_compound_shape;
struct particle_strip_point;
struct particle_strip_set;
class c_tree_manager;
class c_world_layers;
class world_climate;
struct tree_group;

// ---- tree state: low byte the fire level, high byte the flags
using tree_state = std::uint16_t;
inline constexpr tree_state tree_state_fire_mask = 0x00FF;
inline constexpr tree_state tree_state_burnt = 0x0100;
inline constexpr tree_state tree_state_fallen = 0x0200;
inline constexpr tree_state tree_state_no_spread = 0x0400;
// What a stream may carry: the fire level and the three flags; other bits read as 0.
inline constexpr tree_state tree_state_stream_mask = 0x07FF;

// A bit the water pass sets on a tree it changed and clears before it returns (never saved).
inline constexpr tree_state tree_state_water_mark = 0x8000;

// The kinds of events 60 and 61.
inline constexpr std::int32_t tree_update_fell = 0;
inline constexpr std::int32_t tree_update_ignited = 1;
inline constexpr std::int32_t tree_update_extinguished = 2;
inline constexpr std::int32_t tree_update_changed = 3;

// ---- cells: cell n covers 500 n - 250 .. 500 n + 250 on its axis
inline constexpr double tree_cell_size = 500.0;
inline constexpr std::int32_t tree_cell_min = -256;
inline constexpr std::int32_t tree_cell_max = 255;
// The cell of a world x or z (floor(v * 0.002 + 0.5)); false when v is not finite or the cell
// lies outside tree_cell_min..tree_cell_max.
[[nodiscard]] bool tree_cell_of(double v, std::int32_t& cell);
// Low 32 bits cell x, high 32 bits cell z (both as i32 bit patterns).
[[nodiscard]] constexpr std::uint64_t tree_cell_key(std::int32_t x, std::int32_t z)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(z)) << 32);
}
[[nodiscard]] constexpr std::int32_t tree_cell_key_x(std::uint64_t key)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
}
[[nodiscard]] constexpr std::int32_t tree_cell_key_z(std::uint64_t key)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32));
}

// ---- physics owner records (the first i32 is the kind, as every owner record's)
inline constexpr std::int32_t tree_owner_trunk = 7;
inline constexpr std::int32_t tree_owner_fallen = 11;

// A trunk capsule: the tree's group and index.
struct contact_tree_owner
{
    std::int32_t kind = tree_owner_trunk;
    tree_group* group = nullptr;
    std::uint32_t tree_index = 0;
};

// Every fallen tree's body points at the manager's one record of this kind.
struct fallen_tree_owner
{
    std::int32_t kind = tree_owner_fallen;
    std::uint32_t index = 0;
    c_tree_manager* manager = nullptr;
};

struct tree_capsule_entry
{
    vx_physics_scene_object_capsule* object = nullptr;
    contact_tree_owner tag;
};

struct burning_tree_entry
{
    std::uint32_t tree_index = 0;
    vx_shared_ptr<c_particle_effect_forest_fire_object> effect;
};

// One kind of tree of a group for the renderer: one 64-byte matrix per tree in the instance
// buffer (variation axes times the scale, then the foot relative to the group origin).
struct tree_instance_list
{
    bool dirty = true;
    // Empty until the group becomes visible; on the server the manager that made it discards it.
    c_resource_handle buffer;
    std::uint32_t count = 0;
};

struct tree_group
{
    // {x, y, z of the foot relative to the origin; scale}, in add_tree order: the tree index.
    vx_ring_array<vx_vec4> positions;
    // One per tree once fit_tree_states has run; add_tree does not grow it.
    vx_array<tree_state> states;
    // One per tree while the group's physics is active, else empty.
    vx_array<tree_capsule_entry> capsules;
    vx_ring_array<burning_tree_entry> burning;
    std::uint64_t key = 0;
    // Identity rotation, translation (500 cell x, 0, 500 cell z).
    vx_mat4d origin_transform;
    vx_vec3d bounds_min{3.4028234663852886e38, 3.4028234663852886e38, 3.4028234663852886e38};
    vx_vec3d bounds_max{-3.4028234663852886e38, -3.4028234663852886e38, -3.4028234663852886e38};
    std::uint8_t physics_active = 0;
    std::int32_t physics_countdown = 0;
    std::uint8_t in_visible_list = 0;
    std::int32_t visible_countdown = 0;
    tree_instance_list standing;
    tree_instance_list burnt;
    // How strongly the group's fire volumes burn what they touch; set by the forest fires.
    float fire_intensity = 0.0f;
    // Counts the changes of `burning`, which go through the three calls below, so that the
    // buckets built from it know when they are out of date.
    std::uint64_t burning_changes = 0;
    // The burning trees by place, for the water pass and the exposure queries; rebuilt on use
    // after a change.
    mutable tree_fire_buckets fire_buckets;

    [[nodiscard]] vx_vec3d origin() const { return origin_transform.translation(); }
    [[nodiscard]] std::uint32_t tree_count() const { return positions.size(); }
    // The world position of a tree's foot.
    [[nodiscard]] vx_vec3d foot(std::uint32_t tree_index) const;
    // The tree's state, 0 before the states are fitted.
    [[nodiscard]] tree_state state_of(std::uint32_t tree_index) const
    {
        return tree_index < states.size() ? states.at(tree_index) : tree_state{0};
    }
    [[nodiscard]] bool has_burning_trees() const { return !burning.empty(); }
    void add_burning(burning_tree_entry entry)
    {
        burning.push_back(std::move(entry));
        ++burning_changes;
    }
    void erase_burning(std::uint32_t slot)
    {
        burning.erase_at(slot);
        ++burning_changes;
    }
    void clear_burning()
    {
        burning.destroy();
        ++burning_changes;
    }
    // The buckets of the burning trees, brought up to date; false when they cannot hold the list.
    bool prepare_fire_buckets() const { return fire_buckets.prepare(positions, burning, burning_changes); }
    [[nodiscard]] const tree_instance_list& instance_list(bool burnt_list) const
    {
        return burnt_list ? burnt : standing;
    }

    // One static capsule per standing tree (collision 0/0 on the authority, 8/160 on a client);
    // sets physics_active.
    void create_capsules(vx_physics_scene& physics, bool authority);
    // Destroys the capsules, empties the array and clears physics_active.
    void release_capsules(vx_physics_scene& physics);
    // When a dirty flag is set: the standing and burnt instances (fallen trees have none), each
    // uploaded when it holds one; clears both flags. Null resources: the counts only.
    void build_instances(c_resource_manager_deferred* resources);
};

struct dynamic_tree_record
{
    // The authority's id; a tree a client felled itself holds a negative provisional id until
    // the authority's fall names it.
    std::int32_t dynamic_id = 0;
    float scale = 1.0f;
    // Rotation columns times the scale, translation the tree's foot.
    vx_mat4d render_transform;
    tree_state state = 0;
    vx_shared_ptr<c_particle_effect_forest_fire_object> effect;
    vx_physics_scene_object_compound_shape* body = nullptr;
    // Where the tree stood, so a later fall event for it finds this record.
    std::uint64_t cell_key = 0;
    std::uint32_t tree_index = 0;
};

struct pending_tree_fall
{
    tree_group* group = nullptr;
    std::uint32_t tree_index = 0;
    std::int32_t dynamic_id = 0;
};

// A hard contact with a trunk recorded by the physics step, felled by the next tree tick.
struct tree_contact_hit
{
    tree_group* group = nullptr;
    std::uint32_t tree_index = 0;
};

// ---- what the manager reaches outside itself (implemented by the scene; tests record)

// One simulating vehicle body's world box.
class tree_body_visitor
{
public:
    virtual void body_box(const vx_aabbd& world_box) = 0;

protected:
    ~tree_body_visitor() = default;
};

// The local vehicle container's simulating vehicles (state 5), every body with a physics object.
class tree_vehicle_bodies
{
public:
    virtual void visit_simulating_bodies(tree_body_visitor& visitor) const = 0;

protected:
    ~tree_vehicle_bodies() = default;
};

// The authority's announcement of a fall: event 60 of kind 0 to every joined peer except the
// server's own.
class tree_peers
{
public:
    virtual void announce_tree_fall(std::uint64_t cell_key, std::uint32_t tree_index,
                                    std::int32_t dynamic_id) = 0;
    // Event 60 of kinds 1..3 (a standing tree's new state) and event 61 (a fallen tree's).
    virtual void announce_tree_update(std::int32_t /*kind*/, std::uint64_t /*cell_key*/,
                                      std::uint32_t /*tree_index*/, tree_state /*state*/)
    {
    }
    virtual void announce_dynamic_tree_update(std::int32_t /*kind*/, std::int32_t /*dynamic_id*/,
                                              tree_state /*state*/)
    {
    }

protected:
    ~tree_peers() = default;
};

// What one tree tick and the felling operations act on; a null member is a world without it.
struct tree_world
{
    vx_physics_scene* physics = nullptr;
    c_particle_manager* particles = nullptr;
    tree_peers* peers = nullptr;
    bool authority = false;
    // The fire step's sea and weather, its fire nodes, and where the wind is sampled (the
    // viewer's position).
    const world_climate* climate = nullptr;
    const c_world_layers* layers = nullptr;
    vx_vec3d camera{};
};

// The level a fire must pass before it jumps to another tree: the integer part of 100 + 100 rain,
// with rain taken as 0..1 (not finite: 0).
[[nodiscard]] std::int32_t tree_fire_spread_threshold(float rain);

// A new forest-fire effect holder bound to the particle manager's list; empty without one.
[[nodiscard]] vx_shared_ptr<c_particle_effect_forest_fire_object>
make_forest_fire_effect(c_particle_manager* particles);

class c_tree_manager final : public c_tree_manager_base
{
public:
    static constexpr std::uint32_t fallen_tree_limit = 50;
    static constexpr std::uint32_t felling_queue_limit = 64;
    static constexpr std::int32_t capsule_countdown = 10;
    static constexpr float contact_fell_impulse = 10000.0f;

    // Empty lists and index, next dynamic id 0; draws the variation table (once per process).
    c_tree_manager();
    ~c_tree_manager();
    c_tree_manager(const c_tree_manager&) = delete;
    c_tree_manager& operator=(const c_tree_manager&) = delete;

    // Releases every effect handle and frees the groups, lists and index. Physics objects are the
    // physics scene's to free (it goes with the world).
    void destroy();
    void release_meshes() { meshes.destroy(); }
    // Gives every capsule and fallen body back to the physics scene (the world is torn down).
    void release_physics(vx_physics_scene& physics);
    // Developer drawing: each group's cell and the box around its trees.
    void draw_debug(vx_debug_drawer& drawer, const vx_color& colour) const;

    // ---- groups and states (c_tree_manager.cpp)
    // Appends a tree to the group of its cell (made when missing). A position that is not finite
    // or lies outside cells -256..255 is dropped and counted, with one line per tile (the tile key
    // only names it). False when dropped.
    bool add_tree(const vx_vec3d& position, float scale, std::uint64_t tile_key = 0);
    [[nodiscard]] tree_group* find_group(std::uint64_t cell_key) const;
    // Every group whose cell lies in the cell rectangle of the two corners (inclusive), appended.
    void query_groups(double min_x, double min_z, double max_x, double max_z,
                      vx_ring_array<tree_group*>& out) const;
    // Every group whose state count differs from its tree count gets tree-count zero states.
    void fit_tree_states();
    [[nodiscard]] std::uint32_t stream_size() const;
    void write_tree_states(vx_binary_stream& stream) const;
    // Reads a stream (see the header of the .cpp for the bounds); a burning state makes a burning
    // entry with an effect in the particle manager's forest-fire list when one is given.
    void read_tree_states(vx_binary_stream& stream, c_particle_manager* particles);
    // The per-tick update, in order: role, (visible lists), capsule countdown, (instance lists),
    // contact falls and fallen transforms, announcements (authority), fire steps.
    void tick(const tree_world& world);

    // Render lists (c_tree_manager_render_lists.cpp). The logic tick's step: groups within a fifth
    // of the view distance get their buffers and join the visible list, countdown 60.
    void update_visible_groups(c_resource_manager_deferred* resources, const vx_vec3d& camera,
                               double view_distance);
    // The tree tick's visible upkeep and instance rebuilds: a group 60 ticks away from the camera
    // loses its buffers and leaves the list.
    void tick_visible_groups(c_resource_manager_deferred* resources);
    // Every visible group loses its buffers (queued for destruction) and leaves the list: before
    // the world's release, so no buffer outlives its manager.
    void release_render_lists(c_resource_manager_deferred* resources);
    // 0 nearer than near_distance, 1 nearer than far_distance, else 2.
    [[nodiscard]] int lod_for_distance(const vx_vec3d& camera, const vx_vec3d& point) const;
    // The tree detail setting: 1 gives near -1 and far 500, 3 gives 1000 and 1500, else 500 and
    // 1000.
    void set_tree_detail(int detail);
    [[nodiscard]] const vx_ring_array<tree_group*>& visible_groups() const { return m_visible; }

    // ---- fire, until the forest fires take it over
    // Sets a standing tree of a group on fire at the level (a burning entry; the group joins the
    // burning-group list). False for a missing group or tree, a fallen one, or one already burning.
    // ---- fire (c_tree_manager_fires.cpp). Changes on the authority go to the peers (event 60 or
    // 61); on a client the notifications do nothing.
    static constexpr std::uint32_t fire_step_period = 30;
    static constexpr float exposure_reach = 8.0f;
    // The standing tree catches fire at the level: a burning entry with its effect, the group in
    // the burning-group list, kind 1. False for a missing group or tree, level 0, a fallen tree
    // or one already burning.
    bool ignite_tree(std::uint64_t cell_key, std::uint32_t tree_index, std::uint8_t level = 1,
                     c_particle_manager* particles = nullptr, tree_peers* peers = nullptr);
    bool ignite_tree(tree_group& group, std::uint32_t tree_index, std::uint8_t level,
                     c_particle_manager* particles, tree_peers* peers = nullptr);
    // The first fallen tree with the id takes the level (flags kept) and an effect; kind 1.
    bool ignite_dynamic_tree(std::int32_t dynamic_id, std::uint8_t level, tree_peers* peers,
                             c_particle_manager* particles);
    // A fallen record's own ignition (no event): the level and an effect when it has none.
    void ignite_dynamic_tree(dynamic_tree_record& tree, std::uint8_t level, c_particle_manager* particles);
    // Level 0 and the burning entry removed (the one at `entry`, or with -1 the first of the tree);
    // kind 2. False when the tree has no burning entry.
    bool extinguish_tree(tree_group& group, std::uint32_t tree_index, std::int32_t entry, tree_peers* peers);
    bool extinguish_tree(std::uint64_t cell_key, std::uint32_t tree_index, tree_peers* peers = nullptr);
    // The first fallen tree with the id: level 0, its effect released; kind 2.
    bool extinguish_dynamic_tree(std::int32_t dynamic_id, tree_peers* peers);
    void notify_tree(std::int32_t kind, const tree_group& group, std::uint32_t tree_index,
                     tree_peers* peers) const;
    void notify_dynamic_tree(std::int32_t kind, std::uint32_t fallen_position, tree_peers* peers) const;
    // The nearest tree of the position's own cell that is not burnt, fallen or burning, nearer
    // than the radius (3-D), is lit at 1. False when none, or on input that is not finite.
    bool ignite_nearest_tree(const vx_vec3d& position, float radius, tree_peers* peers = nullptr,
                             c_particle_manager* particles = nullptr);
    // The fire steps of the authority (levels, felling, flooding, spreading) and of clients
    // (levels only).
    void update_fires(const tree_world& world);
    void update_fires_mirror(tree_peers* peers);
    // Lights the unburnt tree nearest the point carried downwind (within 10 m), else a fallen one.
    bool spread_fire_from(tree_peers* peers, c_particle_manager* particles, const vx_vec3d& point);
    // Every unused point of the set douses the burning trees within 4 m by 25 levels. Each tree a
    // pass changed sends its final state once: kind 2 when it went out, else kind 3.
    void apply_water_particles(particle_strip_set& strips, tree_peers* peers);
    // How strongly the burning trees burn at the position (0..1), within `reach` of each at full fire.
    [[nodiscard]] float fire_exposure_in_radius(const vx_vec3d& position, float reach) const;
    [[nodiscard]] float fire_exposure_at(const vx_vec3d& position) const override
    {
        return fire_exposure_in_radius(position, exposure_reach);
    }
    void prepare_fire_queries() const override;
    // Client application of events 60 (kinds 1..3) and 61. Nothing on the authority, for a kind
    // outside 1..3, an index at or beyond the tree count or an unknown id; only the defined bits
    // of the state are kept. False when nothing was applied.
    bool apply_update_tree(std::int32_t kind, tree_group& group, std::uint32_t tree_index, tree_state state,
                           c_particle_manager* particles);
    bool apply_update_tree_dynamic(std::int32_t dynamic_id, tree_state state, c_particle_manager* particles);
    // The developer action: every burning tree out (kind 2 each), then every fallen tree.
    void extinguish_all(tree_peers* peers);
    // Groups with no burning entries leave the burning-group list, and so do later repeats.
    void prune_burning_groups();

    // ---- physics (c_tree_manager_physics.cpp)
    void activate_physics_near_point(const vx_vec3d& point, vx_physics_scene& physics);
    void activate_physics_near_vehicles(vx_physics_scene& physics, const tree_vehicle_bodies& vehicles);
    // On "physics" during the step: records the hit for the next tree tick; false when the queue
    // is full ("busy", counted) or this is not the authority.
    bool on_tree_contact(tree_group* group, std::uint32_t tree_index);
    // Fells a standing tree into a fallen body with the id (nothing for a missing group, an index
    // out of range or a tree already fallen; false then).
    bool fell_tree(tree_group* group, std::uint32_t tree_index, std::int32_t dynamic_id,
                   const tree_world& world);
    // Authority: event 60 of kind 0 to the remote peers. Nothing on a client.
    void notify_tree_fall(const tree_group& group, std::uint32_t tree_index, std::int32_t dynamic_id,
                          const tree_world& world);
    // The fall of an event 60 (kind 0) or the authority's own: fells the tree; on the authority
    // also announces it and advances the next id. On a client a tree it felled itself takes the
    // authority's id.
    void apply_tree_fall(tree_group* group, std::uint32_t tree_index, std::int32_t dynamic_id,
                         const tree_world& world);
    void apply_explosion(const vx_vec3d& position, float radius, float magnitude, const tree_world& world);
    // Event 169: the angular velocity on every fallen tree with the id; how many were set.
    std::uint32_t set_dynamic_tree_velocity(std::int32_t dynamic_id, const vx_vec3& angular_velocity,
                                            vx_physics_scene& physics);
    [[nodiscard]] const vx_ring_array<dynamic_tree_record>& dynamic_tree_list() const { return m_fallen; }
    // The first fallen tree with the id and a body, or null.
    [[nodiscard]] const dynamic_tree_record* find_dynamic_tree(std::int32_t dynamic_id) const;

    // ---- read-only views
    [[nodiscard]] const vx_ring_array<vx_owned_ptr<tree_group>>& groups() const { return m_groups; }
    [[nodiscard]] const vx_ring_array<tree_group*>& burning_groups() const { return m_burning_groups; }
    [[nodiscard]] const vx_ring_array<pending_tree_fall>& pending_falls() const { return m_pending; }
    [[nodiscard]] std::span<const tree_contact_hit> felling_queue() const
    {
        return {m_contact_hits.data(), m_contact_hit_count};
    }
    [[nodiscard]] std::int32_t next_dynamic_id() const { return m_next_dynamic_id; }
    [[nodiscard]] bool not_authority() const { return m_not_authority != 0; }
    // The role before the first tick (the scene sets it at build; ticks set it again).
    void set_authority(bool authority) { m_not_authority = authority ? 0 : 1; }
    [[nodiscard]] std::uint64_t dropped_trees() const { return m_dropped_trees; }
    [[nodiscard]] std::uint64_t busy_contacts() const { return m_busy_contacts; }
    [[nodiscard]] std::uint32_t fire_step_counter() const { return m_fire_step; }

    // Where dropped trees are reported (null: the console).
    vx_log_output* log = nullptr;
    vx_ring_array<c_resource_handle> meshes;
    c_audio_context* sounds = nullptr;
    c_audio_positional_manager* audio = nullptr;
    vx_string ambience_name;
    vx_vec2 previous_wind{0.0f, 1.0f};
    vx_vec2 current_wind{0.0f, 1.0f};
    float wind_blend = 1.0f;
    vx_vec3d wind_offset;
    double near_distance = 500.0;
    // The fire steps' dice (felling, spreading); tests give their own.
    int (*fire_random)() = &std::rand;
    double far_distance = 1000.0;

private:
    // Group upkeep shared by the operations.
    tree_group& make_group(std::int32_t cell_x, std::int32_t cell_z);
    void note_burning_group(tree_group& group);
    void drop_if_not_burning(tree_group& group);
    void fire_step_group(tree_group& group, const tree_world& world);
    void fire_step_fallen(const tree_world& world);
    void extinguish_dynamic_at(std::uint32_t position, tree_peers* peers);
    void water_on_group(tree_group& group, particle_strip_set& strips);
    // A water point at the group-local `q`, over the trees near it or over the whole burning list.
    void water_on_near_trees(tree_group& group, particle_strip_point& point, const vx_vec3& q);
    void water_on_burning_list(tree_group& group, particle_strip_point& point, const vx_vec3& q);
    [[nodiscard]] static bool water_reaches(const tree_group& group, std::uint32_t tree_index,
                                            const vx_vec3& q);
    // Douses the tree in burning slot `slot`; true when that put it out and took it off the list.
    bool water_on_tree(tree_group& group, std::uint32_t slot);
    void water_on_fallen(particle_strip_set& strips);
    void send_water_changes(tree_peers* peers);
    void emit_fire_effects();
    void sample_wind(const world_climate& climate, const vx_vec3d& camera);
    void remove_oldest_fallen(vx_physics_scene* physics);
    void activate_box(const vx_aabbd& box, vx_physics_scene& physics);
    void tick_capsule_countdown(vx_physics_scene* physics);
    void drain_contact_hits(const tree_world& world);
    void update_fallen_transforms();
    void announce_pending_falls(const tree_world& world);
    dynamic_tree_record* find_fallen(std::uint64_t cell_key, std::uint32_t tree_index);
    void report_dropped(std::uint64_t tile_key, const char* why);

    vx_cell_quadtree<tree_group, 256, vx_cell_payload::borrowed> m_index;
    vx_ring_array<vx_owned_ptr<tree_group>> m_groups;
    vx_ring_array<tree_group*> m_visible;
    vx_ring_array<tree_group*> m_burning_groups;
    vx_ring_array<dynamic_tree_record> m_fallen;
    std::uint32_t m_fire_step = 0;
    std::int32_t m_next_dynamic_id = 0;
    // A client's own falls count down from -1.
    std::int32_t m_next_provisional_id = -1;
    std::uint8_t m_not_authority = 0;
    vx_ring_array<pending_tree_fall> m_pending;
    fallen_tree_owner m_fallen_owner;
    std::array<tree_contact_hit, felling_queue_limit> m_contact_hits{};
    std::uint32_t m_contact_hit_count = 0;
    // Scratch of the activation near vehicles, kept from tick to tick.
    vx_ring_array<vx_aabbd> m_boxes;
    tree_box_grid m_box_grid;
    vx_ring_array<tree_group*> m_query;
    // Scratch of the fire operations, kept from tick to tick.
    vx_ring_array<tree_group*> m_fire_query;
    struct water_change
    {
        tree_group* group = nullptr;
        std::uint32_t index = 0;
    };
    vx_ring_array<water_change> m_water_changes;
    // The burning slots one water point reaches; reused.
    std::vector<std::uint32_t> m_water_slots;
    // Set while the fire step walks the burning-group list: emptied groups stay until pruned.
    bool m_walking_burning = false;
    std::uint64_t m_dropped_trees = 0;
    std::uint64_t m_busy_contacts = 0;
    std::uint64_t m_last_dropped_tile = ~std::uint64_t{0};
};
