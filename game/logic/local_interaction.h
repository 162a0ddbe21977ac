#pragma once
// local_interaction: the game logic's part for the local player's keys: the interact, seat,
// equipment, camera and map keys turned into requests, the interaction timers and what the view
// target search found (the hovered component and object, the held buttons and keypad). c_game_logic
// owns it; what it shares with the owner (the slot operations and the photo-mode, bed and camera
// state) comes through local_interaction_links.

#include "engine/core/math/vx_vec_types.h"
#include "game/logic/logic_role.h"
#include "world/events/event_queues.h"

#include <cstdint>

class c_logic_world;
class c_object_record;
class c_scene_object;
class c_scene_object_character;
class c_scene_vehicle_component_base;
class c_scene_vehicle_component_inventory;
class inventory_logic;

// What the view target search found of a vehicle component under the player's view. The
// component is named by its place; the pointer is valid for the tick that set it.
struct logic_hovered_component
{
    c_scene_vehicle_component_base* component = nullptr;
    std::uint32_t vehicle_id = 0;
    // The body's index in its vehicle's list (0 when it is not found there).
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    // Voxel centre less the body's centre offset, in the world.
    vx_vec3d world_position;
    // The component's two hit tests at the aimed point.
    bool is_interactable = false;
    bool is_pressable = false;
    bool vehicle_has_occupants = false;
    bool vehicle_is_static = false;
};

// What the view target search found of a scene object: a tile object (ladder, interactable) or
// an object record (character, creature, movable object) by id.
struct logic_hovered_object
{
    c_scene_object* tile_object = nullptr;
    std::uint32_t record_id = 0;
    // Kind of a movable record (its object type) and, for kind 163, its length count.
    std::int32_t movable_kind = 0;
    std::int32_t movable_length = 0;
    // The item a movable item object holds.
    std::int32_t item_type = 0;
    [[nodiscard]] bool exists() const { return tile_object != nullptr || record_id != 0; }
};

// A button a hand is pressing, by its place.
struct logic_held_button
{
    bool is_held = false;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    vx_vec3 point;
    [[nodiscard]] bool same_place(const logic_held_button& other) const
    {
        return is_held && other.is_held && vehicle_id == other.vehicle_id && body_index == other.body_index &&
               voxel == other.voxel;
    }
};

// What the keys share with their owner, read and written at each key.
struct local_interaction_links
{
    // Dropping and cycling take the slot operations; zoom and night vision keep first person.
    inventory_logic& inventory;
    // In photo mode the seat, interact and camera keys do nothing; in bed the map key does nothing.
    const bool& is_photo_mode;
    const bool& is_in_bed;
    // The camera key in bed switches the cinematic camera.
    bool& is_cinematic_camera;
};

class local_interaction
{
public:
    // `role` and `links` are the owner's.
    local_interaction(c_logic_world& world, const logic_role& role, local_interaction_links links)
        : m_world(world), m_role(role), m_links(links)
    {
    }
    local_interaction(const local_interaction&) = delete;
    local_interaction& operator=(const local_interaction&) = delete;

    // Input actions it handles.
    static constexpr std::int32_t action_interact_left = 19;
    static constexpr std::int32_t action_interact_right = 20;
    static constexpr std::int32_t action_equipment_use = 21;
    static constexpr std::int32_t action_equipment_secondary = 22;
    static constexpr std::int32_t action_equipment_drop = 23;
    static constexpr std::int32_t action_equipment_cycle_next = 24;
    static constexpr std::int32_t action_equipment_cycle_prev = 25;
    static constexpr std::int32_t action_use_seat = 26;
    static constexpr std::int32_t action_return_to_workbench = 27;
    static constexpr std::int32_t action_camera_mode = 96;
    static constexpr std::int32_t action_map = 111;
    // A press (state 1) or release (0) of an input action, turned into requests. Ignored without
    // a live local character (always on a dedicated server).
    void handle_key_action(logic_to_game_queue& events, std::int32_t action, std::int32_t state);
    // Counts the interaction timers of one tick.
    void count_interaction_timers();

    // The record of the hovered character or creature; null without one.
    [[nodiscard]] c_object_record* hovered_record();

    // ---- the interaction state
    [[nodiscard]] logic_hovered_component& hovered_component() { return m_hovered_component; }
    [[nodiscard]] const logic_hovered_component& hovered_component() const { return m_hovered_component; }
    [[nodiscard]] vx_vec3& hovered_component_point() { return m_hovered_component_point; }
    [[nodiscard]] const vx_vec3& hovered_component_point() const { return m_hovered_component_point; }
    [[nodiscard]] logic_hovered_object& hovered_object() { return m_hovered_object; }
    [[nodiscard]] const logic_hovered_object& hovered_object() const { return m_hovered_object; }
    [[nodiscard]] vx_vec3& hovered_object_point() { return m_hovered_object_point; }
    [[nodiscard]] const vx_vec3& hovered_object_point() const { return m_hovered_object_point; }
    // A tile interactable waiting for the release (its runtime id; 0 none).
    [[nodiscard]] std::uint32_t& pending_interactable() { return m_pending_interactable; }
    [[nodiscard]] const std::uint32_t& pending_interactable() const { return m_pending_interactable; }
    [[nodiscard]] logic_held_button& held_button_right() { return m_held_button_right; }
    [[nodiscard]] const logic_held_button& held_button_right() const { return m_held_button_right; }
    [[nodiscard]] logic_held_button& held_button_left() { return m_held_button_left; }
    [[nodiscard]] const logic_held_button& held_button_left() const { return m_held_button_left; }
    [[nodiscard]] std::int32_t& interaction_cooldown() { return m_interaction_cooldown; }
    [[nodiscard]] const std::int32_t& interaction_cooldown() const { return m_interaction_cooldown; }
    [[nodiscard]] bool& interact_right_held() { return m_interact_right_held; }
    [[nodiscard]] const bool& interact_right_held() const { return m_interact_right_held; }
    [[nodiscard]] bool& interact_left_held() { return m_interact_left_held; }
    [[nodiscard]] const bool& interact_left_held() const { return m_interact_left_held; }
    [[nodiscard]] std::uint32_t& interact_right_ticks() { return m_interact_right_ticks; }
    [[nodiscard]] const std::uint32_t& interact_right_ticks() const { return m_interact_right_ticks; }
    [[nodiscard]] std::uint32_t& interact_left_ticks() { return m_interact_left_ticks; }
    [[nodiscard]] const std::uint32_t& interact_left_ticks() const { return m_interact_left_ticks; }
    [[nodiscard]] bool& is_throwing() { return m_is_throwing; }
    [[nodiscard]] const bool& is_throwing() const { return m_is_throwing; }
    [[nodiscard]] std::uint32_t& throw_ticks() { return m_throw_ticks; }
    [[nodiscard]] const std::uint32_t& throw_ticks() const { return m_throw_ticks; }
    [[nodiscard]] bool& attach_requested() { return m_attach_requested; }
    [[nodiscard]] const bool& attach_requested() const { return m_attach_requested; }
    [[nodiscard]] bool& hold_right_grabbed() { return m_hold_right_grabbed; }
    [[nodiscard]] const bool& hold_right_grabbed() const { return m_hold_right_grabbed; }
    [[nodiscard]] bool& hold_left_grabbed() { return m_hold_left_grabbed; }
    [[nodiscard]] const bool& hold_left_grabbed() const { return m_hold_left_grabbed; }
    // The keypad the local player pressed last (by place).
    [[nodiscard]] logic_held_button& keypad_button() { return m_keypad_button; }
    [[nodiscard]] const logic_held_button& keypad_button() const { return m_keypad_button; }
    // A keypad button takes the typed keys.
    [[nodiscard]] bool& has_keypad_button() { return m_has_keypad_button; }
    [[nodiscard]] const bool& has_keypad_button() const { return m_has_keypad_button; }
    // The local peer is an administrator or authorised: with "vehicle_spawning" it may edit.
    [[nodiscard]] bool& is_local_editor() { return m_is_local_editor; }
    [[nodiscard]] const bool& is_local_editor() const { return m_is_local_editor; }

private:
    void use_seat_key(c_object_record& record, c_scene_object_character& character);
    // Asks to seat the object in the hovered seat.
    void request_seat(std::uint32_t object_id);
    void interact_press(logic_to_game_queue& events, c_object_record& record,
                        c_scene_object_character& character, bool is_right, bool may_edit);
    void interact_release(c_object_record& record, c_scene_object_character& character, bool is_right);
    void use_vehicle_inventory(c_object_record& record, c_scene_vehicle_component_inventory& inventory);
    void interact_with_object(logic_to_game_queue& events, c_object_record& record,
                              c_scene_object_character& character, bool may_edit);
    void request_put_down(std::uint32_t own_id);
    void request_handle(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel, bool grab,
                        bool is_right);
    // Sends the button's release unless the other hand presses the same plain button; the hand
    // lets go either way.
    void release_button(logic_held_button& button, const logic_held_button& other_hand);

    c_logic_world& m_world;
    const logic_role& m_role;
    local_interaction_links m_links;
    logic_hovered_component m_hovered_component;
    vx_vec3 m_hovered_component_point;
    logic_hovered_object m_hovered_object;
    vx_vec3 m_hovered_object_point;
    std::uint32_t m_pending_interactable = 0;
    logic_held_button m_held_button_right;
    logic_held_button m_held_button_left;
    std::int32_t m_interaction_cooldown = 0;
    bool m_interact_right_held = false;
    bool m_interact_left_held = false;
    std::uint32_t m_interact_right_ticks = 0;
    std::uint32_t m_interact_left_ticks = 0;
    bool m_is_throwing = false;
    std::uint32_t m_throw_ticks = 0;
    bool m_attach_requested = false;
    bool m_hold_right_grabbed = false;
    bool m_hold_left_grabbed = false;
    logic_held_button m_keypad_button;
    bool m_has_keypad_button = false;
    bool m_is_local_editor = false;
};
