#pragma once
// c_scene_vehicle: a loaded vehicle, over the vehicle record (bodies, links, networks, islands,
// registries, transforms and file bookkeeping), loaded whole on the loading worker. Until bodies
// enter the scene with their compound shapes, each body with voxels is one static box over its
// voxel box in the scene. The tick steps do nothing; they are virtual so that the container's
// order can be watched.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/components/c_vehicle_logic_node_link.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/scene/vehicle_scene_links.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class vx_fair_mutex;
class vx_log_output;
class vx_physics_scene;
class vx_worker_thread;
class c_component_definition_library;
class name_count_list;
class vehicle_currency_account;
class c_scene_vehicle_component_base;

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

// What load_from_data takes besides the vehicle.
struct vehicle_load_inputs
{
    vx_physics_scene* physics = nullptr;
    // Where paid ammunition is taken from; null charges nothing.
    vehicle_currency_account* account = nullptr;
    c_component_definition_library* definitions = nullptr;
    std::span<const std::uint8_t> data;
    // One record per body is appended here; null keeps them only for the load.
    vx_ring_array<vx_owned_ptr<vehicle_body_load_data>>* body_builds = nullptr;
    bool binary = false;
    bool first_spawn = false;
    bool player_created = false;
    bool infinite_money = false;
    // Where the failure line goes; null for none.
    vx_log_output* log = nullptr;
};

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
    // The vehicle state (physics and run-time state) as XML text.
    [[nodiscard]] bool write_state_text(c_component_definition_library* definitions,
                                        vx_array<std::uint8_t>& out);
    // The binary form with configuration and run-time state. The snapshot format grows as needed;
    // the wire format fails (with the reason) past 15 MiB or where it would cut a string or list.
    // A failed allocation fails too. On failure `out` is empty.
    [[nodiscard]] bool write_binary_snapshot(c_component_definition_library* definitions,
                                             vx_array<std::uint8_t>& out,
                                             e_binary_format format = e_binary_format::wire,
                                             vx_string* reason = nullptr);
    // Reads the binary form into the vehicle (nothing else); false when it did not read whole.
    bool read_binary_snapshot(c_component_definition_library* definitions, std::span<const std::uint8_t> data,
                              e_binary_format format = e_binary_format::wire);
    // The definition text written below the user folder, compressed (the ".bin" form) or plain;
    // whether the write succeeded.
    [[nodiscard]] bool save_definition_file(vx_fair_mutex& file_lock, const vx_string& name,
                                            c_component_definition_library* definitions, bool compressed);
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
    // world's transponders of the vehicle dropped, each body's scene objects (one static box per
    // body with voxels, tagged with the vehicle id and body index, until the body build's
    // physics shape lands), registries, joints, wires, the body set-up steps, ropes and drill
    // rods. Nothing for a vehicle already in the scene.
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
    // Joins the link's two signal ports unless its ends lie on bodies of different groups.
    void connect_logic_node_link(c_vehicle_logic_node_link& link);
    // The logic port of the type at the voxel of the body's dynamic component there, of the mode
    // when it has one, or null.
    [[nodiscard]] c_vehicle_logic_slot* find_logic_slot_at_voxel(std::uint32_t body_index,
                                                                 const vx_vec3i& voxel,
                                                                 e_logic_node_type type,
                                                                 e_logic_node_mode mode) const;
    // Separates every coupled partner (woken, cleared on both sides) and takes the vehicle's
    // entries out of the container lists; drops the openings' welds.
    void release_couplings(const vehicle_scene_links& links);
    // Takes each receiver's first entry out of the list.
    void unregister_radio_links(vx_ring_array<vehicle_radio_link*>& list);
    // The vehicle transform (flag 2) and each body's transform, in either archive mode.
    void serialise_state(vx_archive& archive, vx_xml_node* node, std::uint32_t flags);
    // The world bounds of the body boxes; false without a body with voxels.
    [[nodiscard]] bool compute_world_bounds(vx_aabbd& bounds) const;
    // The box of the body voxels in the vehicle's own space; false without a body with voxels.
    [[nodiscard]] bool compute_local_bounds(vx_aabbd& bounds) const;
    // Whether the point lies in a compartment of the body, with the water height (from the
    // body's water-level snapshot; safe while the body's tick task runs).
    [[nodiscard]] virtual bool query_water_level(std::uint32_t body_index, const vx_vec3d& point,
                                                 const void*& compartment, float& level) const;
    // The body's world transform: its physics object's, else the vehicle transform.
    [[nodiscard]] vx_mat4d body_world_transform(std::uint32_t body_index) const;

    // Posts the per-body tick tasks; this form has none.
    virtual void post_body_tick_tasks(vx_worker_thread& /*worker*/) {}
    // Each body with a physics object takes over its simulated transform; the boxes of this form
    // are static, so the vehicle transform stays.
    void take_physics_results();

    // ---- tick steps, in the order the container calls them
    virtual void publish_electric_sources() {}
    virtual void step_fluid_networks() {}
    virtual void step_torque_networks() {}
    virtual void tick_after_components(std::uint32_t) {}
    virtual void tick(bool /*is_invulnerable*/, vx_ring_array<vehicle_component_fire>& /*fires*/,
                      vx_ring_array<vehicle_extinguish_point>& /*extinguish_points*/)
    {
    }
    virtual void tick_networks_late() {}
    virtual void tick_trains() {}
    virtual void extinguish_at_voxel(std::uint32_t /*body_index*/, const vx_vec3i& /*voxel*/) {}
    virtual void finish_body_tasks(vx_physics_scene&) {}
    virtual void reset_network_sums() {}
    // The harmful components of a body with their contacts; this form has none.
    [[nodiscard]] virtual const vx_ring_array<vehicle_harm_component>*
    harm_components(std::uint32_t /*body_index*/) const
    {
        return nullptr;
    }

    [[nodiscard]] std::uint32_t body_count() const { return bodies.size(); }
    [[nodiscard]] bool is_attached() const { return m_attached; }

    std::uint32_t vehicle_detail = 0;
    // Per-tick data, cleared by the container after the vehicle tick.
    std::array<std::uint64_t, 4> tick_data{};

private:
    bool m_attached = false;
};
