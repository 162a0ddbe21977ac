#pragma once
// c_component_definition: one vehicle component kind as read from its definition file under
// "rom/data/definitions/", in one of its eight mirror variants. Catalogue data, geometry in
// voxels, collision data, sounds, mesh names and one group of parameters per component kind.
//
// A record is reset to its initial values, read once from its file and then left unchanged,
// except `is_unlocked` and `tag_list`. The library owns it.

#include "definitions/c_component_mesh.h"
#include "definitions/component_mesh_sets.h"
#include "definitions/geometry/c_definition_coupling.h"
#include "definitions/geometry/c_definition_surface.h"
#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "engine/serialise/formats/definition_lists.h"
#include "engine/serialise/vx_archive.h"

#include <array>
#include <cstdint>

// Attached by later stages; empty (null, not owned) until then.
class vx_render_target;
class btCollisionShape;
class c_resource_manager_deferred;
class c_sound_bank;

// One occupied voxel of a component ("voxel" element).
struct c_definition_voxel
{
    vx_vec3i position;
    // Bit 0 marks a physics voxel.
    std::uint32_t flags = 0;
    std::uint32_t physics_shape = 0;
    vx_mat3i physics_shape_rotation;
    // One bit per face: bit 0 +x, bit 3 -x, bit 1 +y, bit 4 -y, bit 2 +z, bit 5 -z.
    std::uint32_t buoy_pipes = 0;

    void serialise(vx_archive& archive, vx_xml_node* element);
};

// "position", "flags", "physics_shape", "physics_shape_rotation", "buoy_pipes".
void definition_voxel_serialise(c_definition_voxel& voxel, vx_archive& archive, vx_xml_node* element);
// The "tooltip_properties" element (always written) with "description" and "short_description".
void definition_tooltip_properties_serialise(vx_string& description, vx_string& short_description,
                                             vx_archive& archive, vx_xml_node* element);

// The component kind (weapon) whose definitions read the weapon keys.
inline constexpr std::int32_t definition_type_weapon = 44;

// The parts of a definition that are not plain values: the surface lists (read from the file)
// and what the build makes (collision shape, meshes). A copy deep-copies the surfaces and leaves
// the build's parts empty, so a copy of a record as read can be built on its own.
class c_component_definition_parts
{
public:
    c_component_definition_parts();
    c_component_definition_parts(const c_component_definition_parts& other);
    c_component_definition_parts(c_component_definition_parts&&) noexcept;
    c_component_definition_parts& operator=(const c_component_definition_parts&) = delete;
    c_component_definition_parts& operator=(c_component_definition_parts&&) noexcept;
    ~c_component_definition_parts();

    vx_ring_array<vx_owned_ptr<c_definition_surface>> surfaces;
    vx_ring_array<vx_owned_ptr<c_definition_surface>> buoyancy_surfaces;
    // Collision shape of the build; empty until the build exists.
    vx_owned_ptr<btCollisionShape> physics_shape;

    c_component_mesh mesh_data;
    // Never filled by the build; drawing falls back to `mesh_data` while it has no indices.
    c_component_mesh mesh_data_alternative;
    c_component_mesh mesh_0;
    c_component_mesh mesh_1;
    c_component_mesh mesh_2;
    c_component_mesh mesh_editor_only;
    std::array<c_component_mesh, microprocessor_mesh_count> microprocessor_meshes;
    std::array<c_component_mesh, instrument_mesh_count> instrument_meshes;
    std::array<c_component_mesh, weapon_mesh_count> weapon_meshes;
};

class c_component_definition : public c_component_definition_parts
{
public:
    // Empty lists and slots, every field at its initial value.
    c_component_definition();
    c_component_definition(c_component_definition&&) noexcept;
    c_component_definition& operator=(c_component_definition&&) noexcept;
    ~c_component_definition();

    // This record's values with the surfaces deep-copied and no collision shape or meshes:
    // meant for a record as read, before its build (the mirror variants of one file).
    explicit c_component_definition(const c_component_definition& other);

    // Back to the initial values: lists emptied, bounds zeroed, build results dropped, every
    // other field at its initial value; no mirror variants; unlocked.
    void reset();
    // The record's two-way operation under the "definition" element.
    void serialise(vx_archive& archive, vx_xml_node* element);

    // ---- library and build ------------------------------------------------------------------
    // Turns the record as read into this variant (`mirror_flags` set by the caller): voxel
    // bounds, collision shape, meshes (variant 0 only, and only with a resource manager), the
    // mirrored geometry, surface meshes, coupling rotations and registered sounds. Without
    // `surface_meshes` (load measurements only) the surfaces keep empty meshes.
    void build(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources, c_sound_bank& sound_bank,
               vx_log_output* log = nullptr, bool surface_meshes = true);
    // "seat_up" and "seat_front" normalised; when either is not finite or zero, or they are
    // parallel, both take their defaults with one warning line naming the file (with a log).
    void check_seat_axes(vx_log_output* log);
    // The four voxel bounds from the voxels, starting at the origin.
    void compute_voxel_bounds();
    // The collision shape of a block (kind 0) by "block_type", in this variant's frame.
    void build_block_shape();
    // Mirrors the record along the one axis whose flag is set; does nothing unless exactly one is.
    void mirror_axis(bool mirror_x, bool mirror_y, bool mirror_z);
    // Voxel positions, bounds (restarted, so the origin is no longer forced in) and buoy pipes.
    void mirror_voxels(const vx_vec3i& signs);
    // Positions, faces, rotations and shapes of the surfaces and buoyancy surfaces.
    void mirror_surfaces(const vx_vec3i& signs);
    // Mesh loading of the build by kind (variant 0 only): the named meshes of the kind, then the
    // fixed set of the kind. Shared sets need a resource manager.
    void load_meshes(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources, vx_log_output* log);
    void load_meshes_microprocessor(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                                    vx_log_output* log);
    void load_meshes_composite(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                               vx_log_output* log);
    void load_meshes_weapon(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                            vx_log_output* log);
    void load_meshes_inventory(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources);
    void load_meshes_wheel_advanced(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources);
    // The slot of a named mesh and its name key.
    [[nodiscard]] c_component_mesh& mesh_slot(e_definition_mesh mesh);
    [[nodiscard]] const vx_string& mesh_name(e_definition_mesh mesh) const;
    // Registers the six sound names and every sound layer's files with the bank, keeping the
    // bank's copies. A name that fails check_sound_name is emptied (that part stays silent) and,
    // for variant 0, reported on one line of the bank's log naming the file, the key and the
    // reason; so are the "sfx_data" and "sfx_layer" elements skipped past their limits.
    void register_audio(c_sound_bank& sound_bank);

    // ---- queries -----------------------------------------------------------------------------
    // The localised texts of the definition's keys "def_<file name>_name", "_s_desc" and "_desc";
    // a key missing from the text table reads as the key itself.
    [[nodiscard]] vx_string get_display_name() const;
    [[nodiscard]] vx_string get_short_description() const;
    // The short description, one blank and the long description.
    [[nodiscard]] vx_string get_full_description() const;
    // The n-th (from 0) logic node of the type; power, fluid and electric nodes match whatever
    // the mode, the others only in that mode. With the face test (power and fluid only) the
    // node's face, taken back through this variant's mirroring, must equal `face`.
    [[nodiscard]] c_definition_logic_node* find_logic_node(std::uint32_t n, e_logic_node_mode mode,
                                                           e_logic_node_type type, bool face_test,
                                                           std::int32_t face);
    [[nodiscard]] c_definition_logic_node* find_logic_node_by_index(std::uint32_t n, e_logic_node_mode mode,
                                                                    e_logic_node_type type);
    [[nodiscard]] c_definition_logic_node* find_logic_node_on_face(e_logic_node_mode mode,
                                                                   e_logic_node_type type, std::int32_t face);
    // Appends a copy of every on/off, number, composite, video and audio node of the mode.
    void collect_signal_nodes(vx_ring_array<c_definition_logic_node>& out, e_logic_node_mode mode) const;
    // Exact (byte for byte) type and name, and the gender.
    [[nodiscard]] c_definition_coupling* find_coupling(const vx_string& coupling_type,
                                                       const vx_string& coupling_name, std::int32_t gender);
    // Rotation from the coupling's alignment, translation to the centre of the voxel face the
    // coupling faces, in metres.
    [[nodiscard]] static vx_mat4 get_coupling_transform(const c_definition_coupling& coupling);
    [[nodiscard]] sfx_data* find_sfx_data(const vx_string& sfx_name);
    [[nodiscard]] vx_vec3i get_mirror_scale() const;
    // The microcontroller component: variant 0 is named "microprocessor" exactly.
    [[nodiscard]] bool is_microprocessor() const;
    // Flag bit 6 or 7.
    [[nodiscard]] bool is_multibody_part() const;

    std::array<c_component_definition*, 8> mirror_variants{};
    // Bit 0 mirrors x, bit 1 y, bit 2 z.
    std::uint8_t mirror_flags = 0;

    // ---- geometry -----------------------------------------------------------------------------
    vx_ring_array<c_definition_logic_node> logic_nodes;
    vx_ring_array<c_definition_coupling> couplings;
    vx_ring_array<c_definition_voxel> voxels;
    vx_vec3i voxel_min;
    vx_vec3i voxel_max;
    vx_vec3i voxel_physics_min;
    vx_vec3i voxel_physics_max;
    vx_vec3 physics_centre;
    vx_vec3 bb_physics_min;
    vx_vec3 bb_physics_max;
    float phys_collision_dampen = 0.0f;
    vx_vec3i compartment_sample_pos;

    // ---- sounds -------------------------------------------------------------------------------
    vx_string audio_filename_start;
    vx_string audio_filename_loop;
    vx_string audio_filename_end;
    vx_string audio_filename_start_b;
    vx_string audio_filename_loop_b;
    vx_string audio_filename_end_b;
    // The names the sound bank returned for the six files above, in the same order.
    std::array<vx_string, 6> registered_audio;
    float audio_gain = 0.0f;
    vx_ring_array<sfx_data> sfx_datas;
    // "sfx_data" elements skipped past sfx_data_max_count when read; not saved.
    std::uint32_t skipped_sfx_datas = 0;

    // ---- catalogue ----------------------------------------------------------------------------
    std::uint8_t is_unlocked = 1;
    vx_render_target* icon_target = nullptr;
    // File name without folder and ".xml"; the key of text lookups.
    vx_string file_name;
    vx_string name;
    std::int32_t category = 0;
    // Component kind.
    std::int32_t type = 0;
    float mass = 1.0f;
    std::uint32_t value = 100;
    std::uint32_t flags = 0;
    vx_string short_description;
    vx_string description;
    std::uint32_t reward_tier = 1;
    vx_string tags;
    vx_ring_array<vx_string> tag_list;
    std::uint32_t revision = 0;

    // ---- multi-part -------------------------------------------------------------------------
    std::int32_t constraint_type = 0;
    vx_vec3 constraint_pos_parent;
    vx_vec3 constraint_pos_child;
    vx_vec3i voxel_location_child;
    vx_string child_name;
    vx_string extender_name;
    std::int32_t constraint_axis = 1;
    float constraint_range_of_motion = 0.0f;
    float max_motor_force = 100.0f;
    float max_motor_speed = 10.0f;
    float cable_radius = 0.02f;
    float cable_length = 0.0f;

    // ---- meshes -------------------------------------------------------------------------------
    vx_string mesh_data_name;
    vx_string mesh_0_name;
    vx_string mesh_1_name;
    vx_string mesh_2_name;
    vx_string mesh_editor_only_name;
    vx_mat4 part_matrix;
    std::uint8_t mirror_parity = 0;

    // ---- per kind -----------------------------------------------------------------------------
    std::int32_t block_type = 0;

    std::int32_t seat_pose = 0;
    float seat_health_per_sec = 0.0f;
    vx_vec3 seat_offset;
    vx_vec3 seat_front{0.0f, 0.0f, 1.0f};
    vx_vec3 seat_up{0.0f, 1.0f, 0.0f};
    vx_vec3 seat_camera;
    vx_vec3 seat_render;

    float buoy_radius = 1.0f;
    float buoy_factor = 1.0f;
    float buoy_force = 100.0f;

    float force_emitter_max_force = 1000.0f;
    float force_emitter_max_vector = 1.0f;
    vx_vec3 force_dir;
    std::int32_t force_emitter_default_pitch = 0;
    float force_emitter_blade_height = 0.0f;
    float force_emitter_rotation_speed = 1.0f;
    float force_emitter_blade_physics_length = 4.0f;
    float force_emitter_blade_efficiency = 0.01f;
    float force_emitter_efficiency = 1.0f;

    float engine_max_force = 1000.0f;
    float engine_frictionless_force = 0.0f;
    std::int32_t trans_conn_type = 0;

    float wheel_wishbone_length = 1.25f;
    float wheel_suspension_height = 1.0f;
    float wheel_wishbone_margin = 0.085f;
    float wheel_suspension_offset = 0.25f;
    float wheel_wishbone_offset = 0.0f;
    float wheel_radius = 0.25f;
    // 0 base, 1 and 2 further wheels, 3 wishbone, 4 plate, 5 suspension base, 6 spring, 7 track.
    std::array<vx_shared_ptr<c_resource_mesh>, wheel_mesh_count> wheel_meshes;
    std::uint32_t wheel_type = 0;
    std::int32_t button_type = 1;

    vx_vec3i light_position;
    vx_vec3 light_color{1.0f, 1.0f, 1.0f};
    float light_intensity = 1.0f;
    float light_range = 1.0f;
    float light_fov = 1.0f;
    vx_string light_ies_map{"graphics/ies/ies_default.txtr"};
    std::int32_t light_type = 0;
    vx_vec3i light_forward{0, 1, 0};

    vx_vec3 door_size{1.0f, 1.0f, 1.0f};
    float door_lower_limit = -1.0f;
    float door_upper_limit = 1.0f;
    bool door_flipped = false;
    std::int32_t custom_door_type = 0;
    vx_vec3i door_normal{0, 0, 1};
    vx_vec3i door_side{1, 0, 0};
    vx_vec3i door_up{0, 1, 0};
    std::uint32_t door_side_dist = 1;
    std::uint32_t door_up_dist = 1;
    vx_vec3i door_base_pos;

    vx_vec3i dynamic_body_position;
    vx_vec3 dynamic_rotation_axes{0.0f, 1.0f, 0.0f};
    vx_vec3 dynamic_side_axis{1.0f, 0.0f, 0.0f};
    float dynamic_min_rotation = 0.0f;
    float dynamic_max_rotation = 3.1415927f;

    std::int32_t logic_gate_type = 0;
    std::uint32_t logic_gate_subtype = 0;
    std::int32_t indicator_type = 0;
    std::int32_t connector_type = 0;
    vx_vec3 magnet_offset;
    float magnet_force = 1.0f;
    vx_vec3 connector_axis{0.0f, 1.0f, 0.0f};
    vx_vec3 connector_up{1.0f, 0.0f, 0.0f};
    std::int32_t gyro_type = 0;
    float rudder_surface_area = 1.0f;
    float pump_pressure = 0.01f;
    std::int32_t water_component_type = 0;
    std::int32_t torque_component_type = 0;
    std::int32_t jet_engine_component_type = 0;
    vx_ring_array<jet_engine_connection> jet_engine_connections_prev;
    vx_ring_array<jet_engine_connection> jet_engine_connections_next;

    vx_vec3i particle_direction{0, 1, 0};
    vx_vec3 particle_offset;
    vx_vec3 particle_bounds{0.2f, 0.2f, 0.2f};
    float particle_speed = 0.05f;

    std::int32_t inventory_class = 0;
    std::int32_t inventory_default_item = 0;
    // By inventory item id.
    std::array<vx_shared_ptr<c_resource_mesh>, inventory_item_count> inventory_item_meshes;
    vx_shared_ptr<c_resource_mesh> speargun_unloaded_mesh;

    std::int32_t electric_type = 0;
    float electric_charge_capacity = 0.0f;
    float electric_magnitude = 0.0f;

    std::int32_t composite_type = 0;

    float camera_fov_min = 1.22f;
    float camera_fov_max = 0.5f;
    float monitor_border = 0.0f;
    float monitor_inset = 0.0f;

    // Read only for kind 44.
    std::int32_t weapon_type = 0;
    std::int32_t weapon_class = 1;
    std::int32_t weapon_belt_type = 0;
    std::uint32_t weapon_ammo_capacity = 0;
    bool weapon_ammo_feed = false;
    std::uint32_t weapon_barrel_length_voxels = 8;
    vx_vec3i weapon_breech_position;
    vx_vec3i weapon_breech_normal{0, 0, -1};
    vx_vec3 weapon_cart_position{0.4f, 0.0f, 0.0f};
    vx_vec3 weapon_cart_velocity{4.0f, 0.0f, 0.0f};

    float rx_range = 10.0f;
    float rx_length = 1.0f;
    std::int32_t rocket_type = 1;
    float radar_range = 20000.0f;
    float radar_speed = 0.05f;
    vx_vec3 rope_hook_offset;

    std::int32_t engine_module_type = 0;
    std::int32_t steam_component_type = 0;
    std::int32_t nuclear_component_type = 0;
    std::int32_t radar_type = 0;
    std::int32_t tool_type = 0;
    std::int32_t oil_component_type = 0;

    float piston_len = 0.44f;
    float piston_cam = 0.075f;

private:
    void serialise_weapon(vx_archive& archive, vx_xml_node* element);
};

// Reads a definition file: loads the file (location kind 1, below "rom/", unless another kind is
// given) into a reading document and, when it parses, reads its "definition" element into the
// record. True when the file was read and parsed, also without a "definition" element (the record
// is then untouched). False when it is missing, unreadable or not well-formed; the record is then
// untouched. Either failure, and a file without "definition", writes one line naming the file to
// the log when one is given.
// Loads a definition file into a reading archive once, so several records can be read from it:
// the file's "definition" element, or nullptr when the file is missing, unreadable, not well-formed
// or has no such element (each writes one line naming the file to the log when one is given).
// `read` tells whether the file was read and parsed.
vx_xml_node* component_definition_open_file(vx_fair_mutex& file_lock, const vx_string& path,
                                            vx_archive& archive, bool& read, vx_log_output* log,
                                            std::uint8_t location_kind = 1);

bool component_definition_load_file(vx_fair_mutex& file_lock, const vx_string& path,
                                    c_component_definition& definition, vx_log_output* log = nullptr,
                                    std::uint8_t location_kind = 1);

// The fixed English name of a catalogue category; "Uncategorised" outside 0 to 15.
[[nodiscard]] vx_string component_category_name(std::int32_t category);
inline constexpr std::int32_t component_category_count = 16;

// -1 on each axis whose mirror bit is set (bit 0 x, bit 1 y, bit 2 z), +1 on the others.
[[nodiscard]] vx_vec3i mirror_flags_to_scale(std::uint8_t mirror_flags);

// The localised name of a logic node type; empty for a value outside the known types.
[[nodiscard]] vx_string logic_node_type_name(e_logic_node_type type);

// A component and the vehicle body it sits on, queued for the damage step.
class c_vehicle_component;
class c_vehicle_body;
struct component_event
{
    c_vehicle_component* component = nullptr;
    c_vehicle_body* body = nullptr;
};

// Appends the pair when vehicle damage is on and the caller does not suppress it.
void component_event_list_add(vx_ring_array<component_event>& list, c_vehicle_component* component,
                              c_vehicle_body* body, bool suppress, bool vehicle_damage);
