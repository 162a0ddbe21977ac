#pragma once
// c_vehicle_record: a whole vehicle as its file holds it: the bodies (each with its components on
// the body's voxel grid), the authors and the logic links, with one serialise routine for both
// archive modes and both directions.
//
// Context flag bits: 0 configuration (version, placement offset, authors, links, "is_static",
// "bodies_id"; per body the id and the two local transforms), 1 physics state (per body; written
// at rest and read without applying: these bodies have no physics object), 2 run-time state
// (handed to the components).
//
// Binary reading is bounded by the input: every list entry is read only while bytes are left, an
// entry cut short is dropped and marks `load_failed`, and no count sizes memory beforehand.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_vehicle_logic_node_link.h"
#include "vehicle/file/c_vehicle_network_set.h"

#include <array>
#include <cstdint>

class vx_log_output;
class vx_mesh;
class c_scene_vehicle_component_base;

// The most bodies, authors or links the wire form can carry.
inline constexpr std::uint32_t vehicle_list_limit = 32768;
// The newest file layout.
inline constexpr std::uint32_t vehicle_data_version = 3;

struct c_vehicle_author
{
    std::uint64_t steam_id = 0;
    vx_string username;

    void serialise(vx_archive& archive, vx_xml_node* element);
};

// A vehicle-level mesh to draw (client use; the server keeps none).
struct c_vehicle_render_entry
{
    const vx_mesh* mesh = nullptr;
    vx_array<std::uint8_t> data;
};

// One render item as render_entries_submit fills it.
struct c_vehicle_render_item
{
    const vx_mesh* mesh = nullptr;
    vx_mat4d first_matrix;
    vx_mat4d second_matrix;
    std::int32_t kind = 0;
    std::array<std::int32_t, 3> indices{};
    bool flag = false;
    vx_aabbd bounds;
};

// Where render_entries_submit takes its items from.
class vehicle_render_context
{
public:
    // A fresh item to fill, or null when the context has no room.
    [[nodiscard]] virtual c_vehicle_render_item* take_render_item() = 0;

protected:
    ~vehicle_render_context() = default;
};

// A registry entry: a component of the vehicle and its body's index (not owned).
struct c_vehicle_registry_entry
{
    std::uint32_t body_index = 0;
    c_scene_vehicle_component_base* component = nullptr;
};

class c_vehicle_record
{
public:
    c_vehicle_record() = default;
    c_vehicle_record(const c_vehicle_record&) = delete;
    c_vehicle_record& operator=(const c_vehicle_record&) = delete;
    // Deletes the bodies; none may still be in the physics scene (asserted).
    ~c_vehicle_record();

    // A new body with the id, identity local transforms, appended.
    c_scene_vehicle_body& add_body(std::int32_t id);
    // The body's index; false (index untouched) for a body of another vehicle.
    [[nodiscard]] bool find_body_index(const c_scene_vehicle_body* body, std::uint32_t& index) const;
    // Deletes the bodies, empties the links and authors and zeroes the placement offset; the
    // networks, islands, registries and other members stay.
    void destroy_bodies();
    // One item per render entry with a mesh, for the body drawn at `current` (previously at
    // `previous`): the translation step from current to previous, bounds of 16 m around it.
    void render_entries_submit(vehicle_render_context& context, const vx_mat4d& current,
                               const vx_mat4d& previous) const;

    // The "vehicle" element's content (XML) or the vehicle's run of bytes (binary). A binary read
    // into a vehicle with a body in the physics scene is refused (logged, `load_failed`).
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node,
                   vx_log_output* log = nullptr);

    vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>> bodies;
    // One group number per body: bodies joined through multibody parts share one (group_bodies).
    vx_array<std::uint32_t> body_group_index;
    // The balanced mass of each body's group (balance_body_masses); 1 after grouping.
    vx_array<float> body_group_factor;
    std::uint32_t body_group_count = 0;
    vx_ring_array<c_vehicle_logic_node_link> logic_node_links;
    // Networks and machine islands, built by the load over the components; declared before the
    // island lists the networks do not point into.
    c_vehicle_network_set networks;
    // Filled when the vehicle enters the scene; not owned.
    vx_ring_array<c_scene_vehicle_component_base*> train_components;
    vx_ring_array<vx_owned_ptr<c_vehicle_engine_island>> engine_islands;
    vx_ring_array<vx_owned_ptr<c_vehicle_coolant_island>> coolant_islands;
    vx_ring_array<vx_owned_ptr<c_vehicle_ore_island>> ore_islands;
    vx_ring_array<vx_owned_ptr<c_vehicle_piston_island>> piston_islands;
    // Shared by the weapons of types 2 and 6.
    std::array<std::uint32_t, 8> shot_counters{};
    // The weapons' events (152, 153, 161) sent this tick, within their per-vehicle budget.
    std::uint32_t weapon_events = 0;
    vx_ring_array<vx_owned_ptr<c_vehicle_rocket_fuel_island>> rocket_fuel_islands;
    vx_ring_array<vx_owned_ptr<c_vehicle_render_entry>> render_entries;
    // The vehicle's id in the world (0 until the container sets it).
    std::uint32_t vehicle_id = 0;
    // The last body id handed out.
    std::uint32_t bodies_id = 0;
    // Ticks since the vehicle entered the scene.
    std::uint32_t tick_count = 0;
    vx_mat4d transform;
    vx_mat4d previous_transform;
    // Set by balance_body_masses.
    float heaviest_body_mass = 0.0f;
    std::uint32_t heaviest_body_index = 0;
    float total_mass = 0.0f;
    bool is_static = false;
    // The static flag of the world's record of the vehicle (set by the container).
    bool world_static = false;
    // Some dynamic component keeps its body awake.
    bool has_no_sleep_component = false;
    std::uint32_t data_version = vehicle_data_version;
    bool load_failed = false;
    // Bytes of the data the vehicle was last loaded from.
    std::uint32_t data_size = 0;
    vx_ring_array<c_vehicle_author> authors;
    vx_vec3 editor_placement_offset;
    // Box of the occupied voxel cells of all bodies, in body-local voxels.
    vx_vec3i voxel_bounds_min;
    vx_vec3i voxel_bounds_max;
    // The container's mode, handed to the dynamic components when the vehicle enters the scene.
    std::uint32_t container_mode = 2;
    vx_string name = vx_string("Error");
    // Registries by component kind, filled when the vehicle enters the scene; not owned.
    vx_ring_array<c_vehicle_registry_entry> seats;
    vx_ring_array<c_vehicle_registry_entry> buttons;
    vx_ring_array<c_vehicle_registry_entry> signs;
    vx_ring_array<c_vehicle_registry_entry> indicators;
    vx_ring_array<c_vehicle_registry_entry> water_components;
    vx_ring_array<c_vehicle_registry_entry> electric_components;
    vx_ring_array<c_vehicle_registry_entry> steam_components;
    vx_ring_array<c_vehicle_registry_entry> nuclear_components;
    vx_ring_array<c_vehicle_registry_entry> weapons;
    vx_ring_array<c_vehicle_registry_entry> rope_hooks;
};

// XML: the child "vehicle" of the node (written and dropped again when empty; read from the first
// such child, nothing without one). Binary: the vehicle's fields at the stream's position.
void serialise_child_vehicle(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* parent,
                             c_vehicle_record& vehicle, vx_log_output* log = nullptr);

// A body's fire maps after its component list, with the run-time state (context bit 2) only.
void serialise_body_fire_maps(c_scene_vehicle_body& body, const vx_serialise_context& context,
                              vx_archive& archive, vx_xml_node* node, vx_log_output* log);

// One body: false only when the binary component list failed (a missing definition, a class-less
// definition or a component cut short).
bool serialise_vehicle_body(c_scene_vehicle_body& body, const vx_serialise_context& context,
                            vx_archive& archive, vx_xml_node* node, std::uint32_t data_version,
                            vx_log_output* log = nullptr);
