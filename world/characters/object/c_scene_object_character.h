#pragma once
// c_scene_object_character: the live object of a character record. Construction sets every member
// to its default; completion (character_completion.h) gives it its meshes, target, radio link and
// sound names; release_runtime gives back what it holds outside itself before it is destroyed.
//
// The record stays the only store of what is saved and replicated (health and the other
// "pseudo_" values, inventory, appearance); the character keeps what it needs while it is live.

#include "effects_audio/effects/c_water_effects.h"
#include "effects_audio/effects/sound_source.h"
#include "effects_audio/effects/triggered_loop_sound.h"
#include "engine/core/math/easing.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/serialise/formats/c_character_attach_state.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/link_endpoint.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/geometry/ladder_occupant.h"
#include "world/characters/c_animation_controller.h"
#include "world/characters/character_input_record.h"
#include "world/characters/object/arm_chain.h"
#include "world/characters/object/c_character_part_mesh.h"
#include "world/characters/object/character_logic_state.h"
#include "world/characters/object/physics_owner_tag.h"
#include "world/characters/rope_character.h"
#include "world/characters/water_contact_counters.h"
#include "world/environment/radio_record.h"
#include "world/objects/c_scene_object.h"

#include <array>
#include <cstdint>
#include <span>

class c_object_record;
class c_particle_emitter;
class c_particle_manager;
class c_scene_vehicle_component_handle;
class vehicle_ocean;
class vx_debug_drawer;
class vx_physics_constraint;
class vx_physics_scene_object;
struct c_character_visual_data;
struct c_inventory_slot;
struct character_sound_names;
struct world_fire_node;
class character_mesh_library;
struct ladder_segment;

// A line of the AI's developer view.
struct character_debug_line
{
    vx_vec3d from;
    vx_vec3d to;
    std::uint32_t colour = 0;
};

// A replicated transform: position and two angles. The position is in the frame of a vehicle
// body (vehicle id 0: world space).
struct character_replicated_position
{
    vx_vec3d position;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    float yaw = 0.0f;
    float pitch = 0.0f;
};

// Ids of a vehicle body (vehicle 0: none).
struct character_ground_ids
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
};

// Yaw and pitch.
struct character_look
{
    float yaw = 0.0f;
    float pitch = 0.0f;
};

// One bone of the character's own ragdoll: its capsule, the body it hangs on (null for the root)
// and the joint to it, and the rotation from the capsule to the bone's animated orientation.
struct character_ragdoll_bone
{
    vx_physics_scene_object* body = nullptr;
    std::int32_t bone = 0;
    vx_physics_scene_object* parent_body = nullptr;
    vx_physics_constraint* joint = nullptr;
    vx_mat3 local_frame;
};

// The control input block of a character without a player.
struct character_control_input
{
    std::array<std::uint64_t, 2> bits{};
    vx_vec2 axes;
    std::array<float, 8> extra_axes{};
    std::uint8_t valid = 0;
    // Read by the game logic; a character without a player gets 1, 255, 1, 1 after each tick.
    std::array<std::uint8_t, 4> flags{1, 255, 1, 1};
};

// The state of a character that no player drives.
struct character_ai_control
{
    // The live characters of logic_state's leader and follower ids, found again every tick by
    // the record upkeep (null when not live).
    c_scene_object_character* leader = nullptr;
    c_scene_object_character* follower = nullptr;
    std::int32_t look_at_period = 5;
    std::int32_t look_at_counter = 0;
    std::int32_t look_smooth_period = 0;
    std::int32_t look_smooth_counter = 0;
    std::int32_t turn_to_period = 5;
    std::int32_t turn_to_counter = 0;
    std::int32_t idle_list_period = 60;
    std::int32_t idle_list_counter = 0;
    std::uint16_t idle_min_ticks = 400;
    std::uint16_t idle_max_ticks = 800;
    // 400 + r % 400 from the thread's generator, set by the character's constructor.
    std::uint16_t idle_countdown = 400;
    character_look look_target;
    std::uint8_t player_near = 0;
    std::uint8_t flag_a = 1;
    std::uint8_t flag_b = 0;
    character_control_input ai_input;
    std::int32_t follow_path_index = 0;
    vx_ring_array<const void*> idle_animations;
    std::uint16_t idle_index = 0;
};

// A radio record of the world layers held by the hand-held radio.
using character_radio_record = radio_record;

// The water of a flooded vehicle compartment at a point: its ids, surface height and the body's
// velocity at the point.
struct character_vehicle_water
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    std::int32_t compartment = 0;
    float level = 0.0f;
    vx_vec3 velocity;
};

// What a character's tick reads of the world around it and the noises it makes there.
class character_surroundings
{
public:
    [[nodiscard]] virtual bool any_tornado_active() const = 0;
    // The wind at the position with every tornado's wind.
    [[nodiscard]] virtual vx_vec3 wind_at(const vx_vec3d& position) const = 0;
    // The largest shelter factor of the weather zones at the position, 0..1.
    [[nodiscard]] virtual float zone_factor_at(const vx_vec3d& position) const = 0;
    // The first loaded vehicle body with a flooded compartment at `eye`; the velocity is taken at
    // `at`.
    virtual bool vehicle_water_at(const vx_vec3d& eye, const vx_vec3d& at,
                                  character_vehicle_water& out) const = 0;
    // The ids of the vehicle body a physics object belongs to; false for anything else.
    virtual bool ground_owner(const vx_physics_scene_object& object, character_ground_ids& out) const = 0;
    // A noise of this tick that creatures and animals hear within `radius`.
    virtual void add_noise(const vx_vec3d& position, float radius) = 0;

protected:
    ~character_surroundings() = default;
};

// What one character tick works with; a null service is left out.
struct character_tick_context
{
    vx_physics_scene* physics = nullptr;
    c_resource_manager_deferred* resources = nullptr;
    const vehicle_ocean* ocean = nullptr;
    c_water_effects* water_effects = nullptr;
    character_surroundings* surroundings = nullptr;
};

// Input bits of a character (bit 0 the lowest of the 128).
inline constexpr std::uint32_t input_bit_left = 0;
inline constexpr std::uint32_t input_bit_right = 1;
inline constexpr std::uint32_t input_bit_forward = 2;
inline constexpr std::uint32_t input_bit_back = 3;
inline constexpr std::uint32_t input_bit_jump = 4;
inline constexpr std::uint32_t input_bit_crouch = 5;
inline constexpr std::uint32_t input_bit_trim_mode = 6;
inline constexpr std::uint32_t input_bit_sprint = 7;
inline constexpr std::uint32_t input_bit_walk = 8;
inline constexpr std::uint32_t input_bit_extra_button = 10;
inline constexpr std::uint32_t input_bit_turn_left = 11;
inline constexpr std::uint32_t input_bit_turn_right = 12;
inline constexpr std::uint32_t input_bit_tilt_up = 13;
inline constexpr std::uint32_t input_bit_tilt_down = 14;
// Seat button k is bit 15 + k.
inline constexpr std::uint32_t input_bit_first_seat_button = 15;
inline constexpr std::uint32_t input_seat_button_count = 64;

[[nodiscard]] inline bool input_bit(const std::array<std::uint64_t, 2>& bits, std::uint32_t bit)
{
    return bit < 128 && ((bits[bit >> 6] >> (bit & 63)) & 1u) != 0;
}
inline void set_input_bit(std::array<std::uint64_t, 2>& bits, std::uint32_t bit, bool on)
{
    if (bit >= 128)
        return;
    const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
    bits[bit >> 6] = on ? (bits[bit >> 6] | mask) : (bits[bit >> 6] & ~mask);
}

// Speed factor of a special outfit: plate vest 0.85, bomb disposal outfit 0.5, armour vest 0.7.
[[nodiscard]] float character_outfit_speed_factor(std::int32_t special_outfit_mesh);

class c_scene_object_character final : public c_scene_object, public rope_character, public ladder_occupant
{
public:
    static constexpr std::uint32_t part_count = 19;
    static constexpr std::uint32_t named_bone_count = 14;
    static constexpr std::uint32_t bone_matrix_count = 32;
    // Skinning matrices kept from the last drawn frame at most.
    static constexpr std::uint32_t drawn_bone_limit = 64;
    static constexpr std::uint16_t no_peer = 0xFFFF;
    // The parts by index.
    static constexpr std::uint32_t part_gas_mask = 7;
    static constexpr std::uint32_t part_body = 8;
    static constexpr std::uint32_t part_hair = 9;
    static constexpr std::uint32_t part_eyebrows = 10;
    static constexpr std::uint32_t part_moustache = 11;
    static constexpr std::uint32_t part_beard = 12;
    static constexpr std::uint32_t part_hat = 13;
    static constexpr std::uint32_t part_glasses = 14;
    static constexpr std::uint32_t part_mask = 15;
    static constexpr std::uint32_t part_jacket = 16;
    static constexpr std::uint32_t part_outfit = 17;
    static constexpr std::uint32_t part_parachute = 18;
    // Carriers followed at most when a carried character's transform is taken.
    static constexpr std::uint32_t carry_depth_limit = 8;

    c_scene_object_character(c_object_record* owner, const vx_vec3d& position, std::int32_t type);
    // Without a record, at the origin, a player's character.
    c_scene_object_character() : c_scene_object_character(nullptr, vx_vec3d(), 0) {}
    ~c_scene_object_character() override;

    // ---- overrides of the scene object
    c_scene_object_character* as_character() override { return this; }
    void on_attach_hook(vx_physics_scene& physics, const vx_mat4d& parent_transform) override;
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;

    // ---- the far end of a carried rope
    [[nodiscard]] vx_physics_scene_object* rope_physics_object() const override
    {
        return capsule_body != nullptr ? capsule_body : logic_state.rope_end_object;
    }
    [[nodiscard]] vx_vec3d rope_world_position() const override { return transform.translation(); }
    [[nodiscard]] std::uint16_t rope_peer_id() const override { return char_network_peer_id; }
    [[nodiscard]] rope_record* held_rope() const override { return m_held_rope; }
    // The handle hold 0 (the left hand) or hold 1 (the right hand) grips; null when none.
    [[nodiscard]] c_scene_vehicle_component_handle* held_handle(std::uint32_t hold) const
    {
        return hold == 0 ? handle_left : handle_right;
    }
    void set_held_rope(rope_record* rope) override { m_held_rope = rope; }
    void set_action_state(std::uint32_t state) override { action_state = state; }
    // Lets go of a carried rope before the object it hangs on goes.
    void drop_carried_rope();

    // Lets go of a carried rope, gives back the part meshes, the render target, the ladder, the
    // physics objects and the splash, and takes the radio link out of the list. A second call
    // does nothing more.
    void release_runtime(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                         vx_ring_array<link_endpoint*>* radio_link_list);
    // The ladder's owner goes: off the ladder, its slider destroyed.
    void leave_gone_ladder(const ladder_segment& segment, vx_physics_scene* physics) override;

    // ---- meshes, sounds and body effects
    void load_body_mesh(c_resource_manager_deferred* resources, character_mesh_library& library);
    void rebuild_visuals(c_resource_manager_deferred* resources, character_mesh_library& library,
                         const c_inventory_slot* outfit_slot);
    void load_equipment_headgear(c_resource_manager_deferred* resources, character_mesh_library& library);
    void load_hat_mesh(c_resource_manager_deferred* resources, character_mesh_library& library);
    void load_glasses_mesh(c_resource_manager_deferred* resources, character_mesh_library& library);
    void load_mask_mesh(c_resource_manager_deferred* resources, character_mesh_library& library);
    void load_hair_mesh(c_resource_manager_deferred* resources, character_mesh_library& library);
    void load_eyebrows_mesh(c_resource_manager_deferred* resources, character_mesh_library& library);
    void load_moustache_mesh(c_resource_manager_deferred* resources, character_mesh_library& library);
    void load_beard_mesh(c_resource_manager_deferred* resources, character_mesh_library& library);
    void load_jacket_mesh(c_resource_manager_deferred* resources, character_mesh_library& library);
    void load_outfit_mesh(c_resource_manager_deferred* resources, character_mesh_library& library,
                          const c_inventory_slot* outfit_slot);
    void load_parachute_mesh(c_resource_manager_deferred* resources, character_mesh_library& library,
                             const c_inventory_slot* outfit_slot);
    void load_part_mesh(c_resource_manager_deferred* resources, character_mesh_library& library,
                        c_character_part_mesh& part, const vx_string& name);
    void copy_sound_names(void* audio_context, const character_sound_names& definitions);
    // Drawing side, once per drawn frame.
    void emit_body_particles(c_particle_manager& particles, bool flag);
    // The fire services of the drawing side: a new fire node of a size, and one particle of the
    // node's spray at a point.
    class fire_services
    {
    public:
        virtual vx_shared_ptr<world_fire_node> add_fire(float size) = 0;
        virtual void emit(world_fire_node& node, const vx_vec3d& position) = 0;

    protected:
        ~fire_services() = default;
    };
    void update_body_fire(fire_services& fire);
    // Segments (bone, child) of the posed body from the bone down, each bone once. Positions are
    // the translations of bone_matrices.
    void collect_bone_segments(std::int32_t bone, vx_ring_array<std::pair<vx_vec3, vx_vec3>>& segments) const;

    // ---- physics bodies and ragdoll (c_scene_object_character_physics.cpp); all on the update
    // thread, all through the scene's queued commands
    void create_physics(vx_physics_scene& physics, bool remote);
    // Harmless when there is nothing; empties the seat only when it holds this character.
    void destroy_physics(vx_physics_scene& physics);
    void create_hit_ghosts(vx_physics_scene& physics);
    void start_ragdoll(vx_physics_scene& physics);
    void end_ragdoll(vx_physics_scene& physics);
    void set_limp(vx_physics_scene& physics, bool limp);
    void apply_collision_flags(vx_physics_scene& physics);
    void set_body_mode(vx_physics_scene& physics, bool walking);
    // A position or matrix that is not all finite numbers changes nothing.
    void move_to(vx_physics_scene& physics, const vx_vec3d& position);
    void set_transform(vx_physics_scene& physics, const vx_mat4d& m);
    void stop_motion(vx_physics_scene& physics);
    // After the step has been read back, never while one runs.
    void sync_after_physics(vx_physics_scene& physics);
    void begin_drop_carried(vx_physics_scene& physics, const vx_vec3& offset);

    // ---- the tick (c_scene_object_character_simulate.cpp)
    void simulate(const character_tick_context& context);
    void apply_input(vx_physics_scene& physics, character_surroundings* surroundings);
    void add_move_axes(const vx_vec2& axes);
    void jump(vx_physics_scene& physics, character_surroundings* surroundings);
    void apply_seat_controls(c_scene_vehicle_component_seat& target);
    [[nodiscard]] std::int32_t locomotion_mode() const;
    void ragdoll_water_forces(c_resource_manager_deferred* resources, vx_physics_scene& physics,
                              c_water_effects* water_effects, const vx_vec3& water_velocity, float level);
    void update_climb_out(vx_physics_scene& physics);
    // Values from peers: axes clamped to -1..1, look angles wrapped to -pi..pi; a value that is not
    // finite keeps the last one.
    void set_analog_axes(const vx_vec2& axes, bool valid);
    void set_look_replicated(float yaw, float pitch);

    // ---- look, eyes and arms (c_scene_object_character_look.cpp)
    // The eyes of a standing character above its capsule's centre: (radius x 1.2 + cylinder) / 2.
    static constexpr double eye_height = (0.22 * 1.2 + 1.16) * 0.5;
    // Ry(yaw) * Rx(pitch) of look_local with the flag, else of look_replicated.
    [[nodiscard]] vx_mat3 look_rotation(bool use_local) const;
    [[nodiscard]] vx_vec3d eye_position(bool from_head, bool world_flag) const;
    void update_head_camera();
    void update_arm_pose();
    void compute_arm_targets(vx_mat4d& out) const;
    void steer_toward(const vx_vec3d& point, bool sprint);
    void add_debug_line(const vx_vec3d& from, const vx_vec3d& to, std::uint32_t colour);
    void debug_draw(vx_debug_drawer& drawer) const;
    void set_anim_frozen(bool frozen);
    void push_transform_history();
    void get_transform_history(vx_mat4d& newer, vx_mat4d& older) const;
    // The render transform the scene collector wrote this frame.
    vx_mat4d render_transform;

    // ---- what the game logic reads and moves
    [[nodiscard]] vx_vec3d position() const { return transform.translation(); }
    // Moves the transform only.
    void set_position(const vx_vec3d& position) { transform.set_translation(position); }
    // 0 a player's character, 1 any other.
    [[nodiscard]] std::int32_t kind() const { return char_type == 0 ? 0 : 1; }
    // The locomotion class from the movement state and the squared speed.
    [[nodiscard]] std::int32_t locomotion_class() const;
    void stop_motion();
    // Appends a trail point; false (nothing kept) when the trail is full.
    bool append_trail_point(const c_trail_point& point);

    // ---- drawn transform and look angles
    [[nodiscard]] vx_mat4d get_world_transform(bool flag_a, bool flag_b) const;
    float look_angles(float& yaw, float& pitch) const;
    void get_spine_rotations(vx_mat3& out_a, vx_mat3& out_b, vx_mat3& out_c, bool use_pose) const;

    // ---- members, in order
    vx_ring_array<character_debug_line> debug_lines;
    character_replicated_position replicated_position_previous;
    character_replicated_position replicated_position;
    c_object_record* owner_record = nullptr;
    std::uint8_t is_diving = 1;
    std::uint8_t is_crouched = 0;
    std::uint8_t handle_right_flag = 0;
    std::uint8_t handle_left_flag = 0;
    std::uint8_t crouch_requested = 0;
    float crouch_amount = 0.0f;
    std::int32_t crouch_release_delay = 3;
    std::int32_t crouch_release_countdown = 0;
    std::uint8_t seat_outfit_active = 0;
    c_resource_handle render_target;
    std::int32_t char_type = 0;
    e_character_attach_mode attach_mode = e_character_attach_mode::attach_none;
    c_animation_controller animation_controller;
    vx_physics_scene_object* capsule_body = nullptr;
    vx_physics_scene_object* second_body = nullptr;
    vx_physics_scene_object* third_body = nullptr;
    // Command blocks for one more character's tick are kept in the physics pool while the
    // bodies exist.
    bool tick_commands_reserved = false;
    vx_physics_scene_object* ghost_overlap = nullptr;
    vx_physics_scene_object* ghost_ground = nullptr;
    std::array<vx_physics_scene_object*, 32> bone_hit_bodies{};
    // The world transform the hit ghosts were last placed from; while the character stays there
    // they are not placed again.
    vx_mat4d hit_ghosts_world;
    std::uint8_t hit_ghosts_placed = 0;
    std::uint8_t body_mode_kinematic = 0;
    std::uint8_t body_mode_walking = 1;
    physics_owner_tag owner_tag;
    std::int32_t air_ticks = 0;
    vx_physics_constraint* ball_joint = nullptr;
    vx_physics_constraint* fixed_joint = nullptr;
    // Movement and water state.
    vx_vec3 drive;
    vx_vec3 move_intent;
    float climb_input = 0.0f;
    float submersion = 0.0f;
    float water_level = 0.0f;
    float vehicle_water_level = 0.0f;
    std::uint8_t in_vehicle_water = 0;
    std::uint32_t water_vehicle_id = 0;
    std::uint32_t water_body_index = 0;
    std::int32_t water_compartment = 0;
    water_contact_counters water_contact;
    vx_vec3 previous_velocity;
    vx_vec3 velocity;
    water_effect_handle splash_effect;
    c_math_blend_value<float> in_water_blend;
    c_math_blend_value<float> dive_blend;
    c_math_blend_value<float> eye_under_surface_blend;
    std::int32_t impact_damage_cooldown = 0;
    // Ground and movement state.
    float walk_impairment = 0.0f;
    float swim_impairment = 0.0f;
    std::uint8_t is_grounded = 0;
    character_ground_ids ground_ids;
    std::int32_t climb_out_ticks = 0;
    character_ai_control ai_control;
    vx_mat3 pose_rotation;
    vx_vec3 facing;
    std::uint8_t allow_free_swim = 0;
    float sprint_factor = 1.7f;
    float sprint_factor_water = 1.05f;
    float walk_factor = 0.2f;
    std::array<c_character_part_mesh, part_count> part_meshes;
    std::array<character_bone_reference*, named_bone_count> named_bones{};
    std::array<vx_mat4, bone_matrix_count> bone_matrices;
    std::array<vx_mat4, 5> attach_matrices;
    std::array<vx_mat4d, 3> view_transforms;
    vx_ring_array<character_ragdoll_bone> ragdoll_bones;
    // 1 while the character is limp (from start_ragdoll to end_ragdoll), bones or not.
    std::uint8_t ragdoll_started = 0;
    c_scene_vehicle_component_seat* seat = nullptr;
    c_scene_object_character* carrier = nullptr;
    c_scene_object* carried_object = nullptr;
    std::array<vx_vec3, 2> carry_axes{vx_vec3(0.0f, 0.0f, 1.0f), vx_vec3(0.0f, 1.0f, 0.0f)};
    vx_physics_constraint* carry_constraint = nullptr;
    std::uint8_t drop_pending = 0;
    std::int32_t drop_countdown = 0;
    vx_vec3 drop_offset;
    c_scene_object* holding_animal = nullptr;
    c_scene_object* holding_creature = nullptr;
    std::int32_t held_bone_index = 0;
    ladder_segment* ladder = nullptr;
    vx_physics_constraint* ladder_constraint = nullptr;
    c_scene_vehicle_component_handle* handle_right = nullptr;
    c_scene_vehicle_component_handle* handle_left = nullptr;
    std::array<vx_string, 10> footstep_sounds;
    std::int32_t footstep_ticks = 0;
    std::int32_t footstep_index = 0;
    void* footstep_audio_context = nullptr;
    std::array<vx_string, 3> jump_sounds;
    std::array<vx_string, 3> land_sounds;
    std::int32_t last_jump_index = 0;
    std::int32_t last_land_index = 0;
    std::uint8_t was_grounded = 0;
    void* jump_audio_context = nullptr;
    std::int32_t jump_counter = 0;
    std::int32_t land_counter = 0;
    std::int32_t sound_air_ticks = 0;
    triggered_loop_sound loop_sound;
    std::uint16_t char_network_peer_id = no_peer;
    std::array<std::uint64_t, 2> input_bits{};
    character_control_input input_axes;
    character_look look_local;
    character_look look_replicated;
    std::uint8_t is_death_screen = 0;
    std::uint8_t sprint_active = 0;
    std::uint8_t walk_active = 0;
    std::uint8_t is_throwing = 0;
    std::uint8_t can_jump = 1;
    std::uint8_t is_in_bed = 0;
    std::uint8_t has_jumped = 0;
    std::int32_t interpolation_ticks = 1;
    std::int32_t interpolation_step = 0;
    character_ground_ids jump_ground_ids;
    character_ground_ids last_ground_ids;
    std::int32_t ground_memory_ticks = 60;
    std::uint8_t is_local_player = 0;
    std::uint8_t skeleton_bound = 0;
    std::uint32_t throw_charge = 0;
    std::int32_t ticks_since_jump = 0;
    c_math_blend_value<float> crouch_blend;
    float move_yaw = 0.0f;
    float head_yaw = 0.0f;
    c_math_blend_value<float> upper_body_turn_blend;
    float facing_tolerance = 1.0f;
    vx_vec3 last_move_intent;
    std::uint8_t animation_frozen = 0;
    std::uint8_t ticked = 0;
    std::uint8_t on_fire = 0;
    const void* held_item = nullptr;
    c_character_visual_data* visual_data = nullptr;
    vx_shared_ptr<world_fire_node> fire_node;
    vx_shared_ptr<c_particle_emitter> body_particles;
    std::int32_t emp_ticks = 0;
    std::uint8_t emp_flag = 0;
    float body_turn_rate = 0.1f;
    std::uint8_t parachute_open = 0;
    c_vehicle_logic_slot_input_audio radio_audio_in;
    c_vehicle_logic_slot_output_audio radio_audio_out;
    c_vehicle_logic_slot_input_composite radio_data_in;
    c_vehicle_logic_slot_output_composite radio_data_out;
    c_vehicle_logic_slot_output_f32 radio_signal;
    vx_shared_ptr<character_radio_record> radio_transmitter;
    vx_shared_ptr<character_radio_record> radio_receiver;
    link_endpoint radio_link;
    c_scene_vehicle_component_seat control_seat;
    sound_source equipment_loop_sound;
    sound_source equipment_sound;
    // The dog whistle's blows (0 short, 1 long; at most 16 kept), the seconds of the current blow
    // and the seconds since the last one.
    vx_ring_array<std::uint8_t> whistle_blows;
    float whistle_blow_seconds = 0.0f;
    float whistle_gap_seconds = 0.0f;
    // The held item's emitter, used this tick or dropped.
    std::int32_t held_item_emitter = -1;
    bool held_item_emitter_used = false;
    std::array<vx_mat4d, 4> view_history;
    // Drawn last frame, lamp on last frame (the scene collector's).
    std::array<std::uint8_t, 2> drawing_flags{};
    // The body's skinning matrices of the last drawn frame (its previous palette).
    std::array<vx_mat4, drawn_bone_limit> skinning_previous;
    // Counts up while the lamp's power fails: flash_pattern_on of it lights the lamp (0 steady,
    // off for good past 300).
    std::uint32_t lamp_blink_counter = 0;
    vx_mat4 head_camera;
    std::uint8_t eye_from_head = 0;
    vx_vec3 eye_offset;
    std::int32_t kick_seed = 0;
    std::int32_t kick_ticks = 0;
    std::int32_t kick_ticks_b = 0;
    vx_vec3 kick_offset;
    c_math_blend_value<float> item_use_blend;
    float item_reach = 0.0f;
    vx_vec3 item_hand_offset;
    vx_mat3 item_rotation;
    vx_mat3 item_rotation_previous;
    c_math_blend_value<float> item_hold_blend;
    std::uint8_t two_handed = 0;
    vx_vec3 item_second_hand_offset;
    arm_chain arm_right;
    arm_chain arm_left;
    // What the game logic keeps beyond the members above.
    character_logic_state logic_state;

    // The rope's action state (rope_carrying_state while it carries a rope).
    std::uint32_t action_state = 0;
    // The render target was made; release_runtime destroys it once.
    [[nodiscard]] bool runtime_released() const { return m_runtime_released; }

private:
    [[nodiscard]] vx_mat4d world_transform_at(bool flag_a, bool flag_b, std::uint32_t depth) const;

    // The steps of simulate, in their order (c_scene_object_character_simulate.cpp); seated is the
    // attachment at the start of the tick.
    void follow_ragdoll(vx_physics_scene& physics, bool simulated_here);
    void take_tick_input();
    void push_by_tornado_wind(vx_physics_scene& physics, character_surroundings* surroundings);
    void turn_head();
    void test_ground(character_surroundings* surroundings);
    void update_dive_blends();
    [[nodiscard]] bool update_facing(const vx_vec2& move_flat, bool seated);
    void update_animation_playback(bool backwards);
    void normalise_facing();
    [[nodiscard]] vx_vec3 measure_water(const character_tick_context& context, float& y_rel);
    void update_water(const character_tick_context& context);
    void capsule_water_forces(const character_tick_context& context, const vx_vec3& water_velocity,
                              float drag);
    void count_water_ticks();
    void rise_in_water(vx_physics_scene& physics);
    void update_crouch(vx_physics_scene& physics);
    void drive_walking_wheel(vx_physics_scene& physics);
    void play_footsteps(character_surroundings* surroundings, bool seated);
    void set_animation_inputs(bool simulated_here);
    void drop_carried_when_due(vx_physics_scene& physics);
    void end_tick(vx_physics_scene& physics, bool seated);
    void follow_seat_placement(vx_physics_scene& physics);

    rope_record* m_held_rope = nullptr;
    bool m_runtime_released = false;
};
