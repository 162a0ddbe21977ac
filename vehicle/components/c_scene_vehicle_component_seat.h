#pragma once
// c_scene_vehicle_component_seat: the seat component (type 1). Every tick it turns the inputs of
// its occupant (a player, an AI character or a script) into 63 logic ports: eight axes, two look
// values, 48 hotkeys, the trigger, the occupied flag, one composite carrying all of them, and the
// two headset audio ports. The seating code writes the occupant fields and the inputs before the
// vehicle's step; the seat itself never clears its occupant.
//
// Composite channels: numbers 1-8 the axes (with trims), 9 look x, 10 look y; on/off 1-30 hotkeys
// 1-30, 31 the trigger, 32 occupied. Number channels 11-32 are not written.
//
// Record (after the extended base's), configuration: "hat_mesh", "ai_type", the trim properties
// "trim_x_display".."trim_w_display", "axis_sensitivity" {x, y, z, w} (default 0.1 each; binary
// only when 16 bytes are left), "trigger", "trigger_label", then per hotkey "hotkey_<k>" and
// "hotkey_<k>_label", per axis "control_mode_<j>" and "control_mode_<j>_label". Run-time: per axis
// the port "output_<i>" and the axis value and input (XML: attributes "axis_value_<i>" and
// "axis_input_<i>" of the seat's element); per hotkey the port "hotkey_<k>"; per look output the
// port "look_<n>" and its input (XML: "look_input_<n>"); "output_trigger", "output_seated";
// "trim0".."trim3"; "input_audio", "output_audio". Physics: the hanging seat's body as
// "hanging_physics". Numbers from files that are not finite read as their defaults.

#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/vehicle_headset_endpoints.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class c_scene_object_character;
class c_scene_object_creature;
class vx_physics_constraint;

// The seat's axes in component space: offset O, up U and front F of the definition, and the
// matrix A with the columns U x F, U and F.
struct seat_frame
{
    vx_vec3 offset;
    vx_vec3 up{0.0f, 1.0f, 0.0f};
    vx_vec3 front{0.0f, 0.0f, 1.0f};
    vx_mat3 axes;
};

// Where an occupant sits: its world rotation and position, and the frame of its constraint in
// the body it is joined to (the swinging seat's own box, else the vehicle body).
struct seat_placement
{
    vx_mat3 rotation;
    vx_vec3d position;
    vx_mat3 constraint_rotation;
    vx_vec3 constraint_origin;
};

class c_scene_vehicle_component_seat : public c_scene_vehicle_component_extended_base
{
public:
    // Stored as 32-bit integers; only 1 counts as sticky and as push.
    enum e_control_mode : std::int32_t
    {
        control_mode_reset = 0,
        control_mode_sticky = 1,
    };
    enum e_hotkey_mode : std::int32_t
    {
        hotkey_mode_toggle = 0,
        hotkey_mode_push = 1,
    };
    // Any other value drives as a ship pilot.
    enum e_ai_type : std::int32_t
    {
        ai_none = 0,
        ai_ship_pilot = 1,
        ai_helicopter_pilot = 2,
        ai_plane_pilot = 3,
        ai_gunner = 4,
        ai_designator = 5,
    };

    static constexpr std::uint32_t axis_count = 8;
    static constexpr std::uint32_t hotkey_count = 48;
    static constexpr std::uint32_t trim_count = 4;
    static constexpr std::uint32_t look_count = 2;
    // Hotkeys below this have an on/off channel of the composite.
    static constexpr std::uint32_t composite_hotkey_count = 30;
    static constexpr std::int32_t hanging_seat_pose = 4;
    static constexpr float default_sensitivity = 0.1f;
    static constexpr std::uint16_t no_peer = 0xFFFF;
    static constexpr std::uint32_t no_occupant = 0xFFFFFFFF;

    // Replaces every "$[action]" placeholder by the key text of that input action (the UI's).
    using key_hint_expander = std::function<vx_string(std::string_view)>;

    c_scene_vehicle_component_seat();
    ~c_scene_vehicle_component_seat() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::seat};
    // The seat has a property panel.
    [[nodiscard]] bool query_definition_flag() const override;
    void bind_ports() override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // The hanging seat (pose 4) only: its box and hinge, made through the physics queue.
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    void update_physics_transforms(const vx_mat4d& transform) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Checked to read only its vehicle and the world's unchanging reads while simulating.
    [[nodiscard]] bool simulates_apart() const override { return true; }
    void register_ports() override;
    // Also restore_default_state / apply_spawn_defaults: the run-time trims from the properties.
    void apply_loaded_state() override;
    // Also can_interact_at.
    [[nodiscard]] bool can_interact() const override;
    // Also has_hover_text.
    [[nodiscard]] bool shows_interaction_hint() const override;
    // Also has_moving_parts.
    [[nodiscard]] bool has_animated_parts() const override;
    // The base's keys, "seated_id" and "seated_peer_id" (unsigned: an empty seat gives 4294967295
    // and 65535).
    int push_lua_data(lua_State* state, int table_index) override;

    // ---- the seat's own operations
    // The seat point lies this far along the seat's up from its offset.
    static constexpr float seat_point_lift = 0.45f;
    // A definition whose "seat_up" or "seat_front" is not finite, zero or parallel to the other
    // gives the default axes, with one console line naming it; the axes are normalised. On a
    // swinging seat with its swing body the axes and offset are negated along the definition's
    // flipped axes.
    [[nodiscard]] seat_frame get_seat_frame() const;
    // The seat point in component space: offset + 0.45 up.
    [[nodiscard]] vx_vec3 seat_point() const;
    // Pose 4 with its swing body.
    [[nodiscard]] bool is_swinging() const;
    // From the swinging box (pose 4 with its box), else from the physics object of the seat's body
    // with the body's centre of mass. False without a definition, a body object or with a
    // transform that is not finite.
    bool get_seat_placement(seat_placement& out) const;
    // The same for another point in component space, with the axes turned by `turn` (on the
    // right) for both the rotation and the constraint frame.
    bool get_seat_placement(seat_placement& out, const vx_vec3& point, const vx_mat3& turn) const;
    // The same from a given body transform and centre offset.
    [[nodiscard]] seat_placement seat_placement_in(const vx_mat4d& body_transform,
                                                   const vx_vec3& centre) const;
    [[nodiscard]] seat_placement seat_placement_in(const vx_mat4d& body_transform, const vx_vec3& centre,
                                                   const vx_vec3& point, const vx_mat3& turn) const;
    [[nodiscard]] float* get_axis_inputs() { return axis_inputs.data(); }
    // One tick of inputs to outputs (no damage or headset handling).
    void update_outputs();
    // Axis 1-4 with their keys, "Axis 5".."Axis 8", empty for any other index.
    [[nodiscard]] static vx_string get_axis_name(std::uint32_t index, const key_hint_expander& expand);
    [[nodiscard]] static vx_string get_hotkey_name(std::uint32_t index, const key_hint_expander& expand);
    // Empty when the label is; otherwise the key prefix (or the plain one) and the label.
    [[nodiscard]] vx_string get_axis_label_line(std::uint32_t index, bool plain,
                                                const key_hint_expander& expand) const;
    [[nodiscard]] vx_string get_trigger_label_line(bool plain, const key_hint_expander& expand) const;
    [[nodiscard]] vx_string get_hotkey_label_line(std::uint32_t index, bool plain,
                                                  const key_hint_expander& expand) const;
    // Whether anyone (a character or a creature) sits here.
    [[nodiscard]] bool is_occupied() const { return occupant != nullptr || occupant_creature != nullptr; }

    // ---- ports, in registration order
    c_vehicle_logic_slot_output_f32 look_x_output;
    c_vehicle_logic_slot_output_f32 look_y_output;
    std::array<c_vehicle_logic_slot_output_f32, axis_count> axis_outputs;
    c_vehicle_logic_slot_output_bool seated_output;
    c_vehicle_logic_slot_output_bool trigger_output;
    std::array<c_vehicle_logic_slot_output_bool, hotkey_count> hotkey_outputs;
    c_vehicle_logic_slot_output_composite composite_output;
    c_vehicle_logic_slot_input_audio audio_input;
    c_vehicle_logic_slot_output_audio audio_output;

    // ---- configuration
    std::int32_t hat = 0;
    std::int32_t ai_type = ai_none;
    std::array<numeric_property, trim_count> trim_properties;
    std::array<float, trim_count> axis_sensitivity{default_sensitivity, default_sensitivity,
                                                   default_sensitivity, default_sensitivity};
    std::int32_t trigger_mode = hotkey_mode_toggle;
    vx_string trigger_label;
    std::array<std::int32_t, hotkey_count> hotkey_modes{};
    std::array<vx_string, hotkey_count> hotkey_labels;
    std::array<std::int32_t, axis_count> axis_modes{};
    std::array<vx_string, axis_count> axis_labels;

    // ---- run-time
    std::array<float, axis_count> axis_values{};
    std::array<float, axis_count> axis_inputs{};
    std::uint8_t analog_input = 0;
    std::array<float, trim_count> trims{};
    std::array<float, look_count> look_inputs{};
    std::uint8_t trigger_input = 0;
    std::uint8_t trigger_input_previous = 0;
    std::array<std::uint8_t, hotkey_count> hotkey_inputs{};
    std::array<std::uint8_t, hotkey_count> hotkey_inputs_previous{};
    // Set and cleared by the seating code; not owned.
    c_scene_object_character* occupant = nullptr;
    c_scene_object_creature* occupant_creature = nullptr;
    // The fixed joint from the body (or the swing body) to the occupant.
    vx_physics_constraint* seat_constraint = nullptr;
    std::uint16_t seated_peer_id = no_peer;
    std::uint32_t seated_id = no_occupant;
    std::shared_ptr<vehicle_headset_source> headset_source;
    std::shared_ptr<vehicle_headset_listener> headset_listener;
    // The hanging seat (pose 4): a box hinged to the body, made through the physics queue.
    vx_physics_scene_object* swing_body = nullptr;
    vx_physics_constraint* hanging_hinge = nullptr;
    std::array<std::uintptr_t, 5> hanging_user_data{};
    // Whether this process runs the authoritative simulation; set by the vehicle before
    // create_physics (the hanging box collides only on clients).
    bool is_authority = true;

    // 4: a gunner, linked to the weapon of its custom name; 5: a designator, linked to the camera
    // of its custom name. Set when the vehicle enters the scene; the links are not owned.
    std::uint32_t vehicle_id = 0;
    c_scene_vehicle_component_base* linked_weapon = nullptr;
    c_scene_vehicle_component_base* linked_camera = nullptr;

private:
    void serialise_configuration(vx_archive& archive, vx_xml_node* element);
    void serialise_runtime(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* element);
    void update_headset(const c_vehicle_tick_context& context);
    [[nodiscard]] vx_vec3d world_position(const c_vehicle_tick_context& context) const;

    // The scene the hanging box lives in, between create_physics and release_physics.
    vx_physics_scene* m_hanging_scene = nullptr;
};

static_assert(component_types_nest<c_scene_vehicle_component_seat, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_seat* c_scene_vehicle_component_base::as_seat()
{
    return component_cast<c_scene_vehicle_component_seat>(this);
}
