/*
 * Defines one small class per command, each holding that command's payload as plain fields, all
 * reachable through one polymorphic base so that a single queue can carry them. Each class takes
 * its type_id from the enum and returns it from get_type(), which is how a receiver holding a base
 * pointer learns which class it has. create_game_to_logic_event goes the other way, from a number
 * to a fresh object. A new command therefore needs an enumerator, an entry in the table with its
 * size raised, a class and support in that function. The creators at the end wrap filling and
 * pushing for three of the commands.
 */
#pragma once
// Game-to-logic events: the user's commands and settings, pushed by the presentation (main
// thread) and handled by the game logic at the start of each tick. Each class owns its
// payload; the logic deletes an event once handled.
//
// Type ids are those of e_game_to_logic_event; ids 3, 5, 6, 9, 24, 26, 28, 30 to 34, 38, 39,
// 47, 56 and 58 have no class.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_string.h"
#include "world/events/event_queues.h"

#include <array>
#include <cstdint>

// The fixed 32-bit underlying type means any std::uint32_t can be cast to this enum, including ids
// that have no enumerator, so code that switches on a cast value must also handle no match. The
// numbers are written out because of the gaps: map_hover_request is the third entry but has id 4,
// so a position in the list is not an id.
enum class e_game_to_logic_event : std::uint32_t
{
    // Numbering starts at 1, which leaves 0 free for the base class's get_type() and keeps it from
    // matching a real command.
    set_is_simulation_paused = 1,
    save_scene = 2,
    map_hover_request = 4,
    set_is_photo_mode = 7,
    set_photo_mode_camera_parameters = 8,
    reset_photo_mode = 10,
    toggle_photo_mode_paused = 11,
    set_is_roll_with_player = 12,
    set_is_render_player = 13,
    toggle_cinematic_camera = 14,
    spawn_rogue_wave = 15,
    spawn_whirlpool = 16,
    spawn_tornado = 17,
    spawn_meteor = 18,
    spawn_volcanic_eruption = 19,
    spawn_megalodon = 20,
    spawn_kraken = 21,
    key_action = 22,
    clear_keypad_button = 23,
    set_map_minimised = 25,
    set_audio_volumes = 27,
    set_camera_controller_status = 29,
    refresh_dev_network_ui = 35,
    unlock_islands = 36,
    unlock_components = 37,
    debug_set_vehicle_render_mode = 40,
    debug_set_is_scene_paused = 41,
    debug_scene_step = 42,
    debug_reload_particles = 43,
    debug_add_damage_raycast = 44,
    debug_ignite_tree = 45,
    debug_extinguish_all_trees = 46,
    debug_spawn_vehicle = 48,
    debug_spawn_character = 49,
    debug_spawn_dynamic_object = 50,
    debug_spawn_animal = 51,
    debug_spawn_creature = 52,
    debug_spawn_fish = 53,
    spawn_emp = 54,
    debug_toggle_flying = 55,
    debug_physics_snapshot = 57,
    spawn_addon_location = 59,
    clear_radiation = 60,
    give_equipment = 61,
    set_drill_speed = 62,
    // The highest id is 63, while the table below has 46 entries, 63 less the 17 ids without a
    // class. An array indexed by id would need 64 elements, not 46. If an entry is dropped from
    // the table without lowering its size, it still compiles, and the last element becomes 0,
    // which is no enumerator.
    oil_spill = 63,
};

// Every type id of the family, ascending.
inline constexpr std::array<e_game_to_logic_event, 46> game_to_logic_event_types = {
    e_game_to_logic_event::set_is_simulation_paused,
    e_game_to_logic_event::save_scene,
    e_game_to_logic_event::map_hover_request,
    e_game_to_logic_event::set_is_photo_mode,
    e_game_to_logic_event::set_photo_mode_camera_parameters,
    e_game_to_logic_event::reset_photo_mode,
    e_game_to_logic_event::toggle_photo_mode_paused,
    e_game_to_logic_event::set_is_roll_with_player,
    e_game_to_logic_event::set_is_render_player,
    e_game_to_logic_event::toggle_cinematic_camera,
    e_game_to_logic_event::spawn_rogue_wave,
    e_game_to_logic_event::spawn_whirlpool,
    e_game_to_logic_event::spawn_tornado,
    e_game_to_logic_event::spawn_meteor,
    e_game_to_logic_event::spawn_volcanic_eruption,
    e_game_to_logic_event::spawn_megalodon,
    e_game_to_logic_event::spawn_kraken,
    e_game_to_logic_event::key_action,
    e_game_to_logic_event::clear_keypad_button,
    e_game_to_logic_event::set_map_minimised,
    e_game_to_logic_event::set_audio_volumes,
    e_game_to_logic_event::set_camera_controller_status,
    e_game_to_logic_event::refresh_dev_network_ui,
    e_game_to_logic_event::unlock_islands,
    e_game_to_logic_event::unlock_components,
    e_game_to_logic_event::debug_set_vehicle_render_mode,
    e_game_to_logic_event::debug_set_is_scene_paused,
    e_game_to_logic_event::debug_scene_step,
    e_game_to_logic_event::debug_reload_particles,
    e_game_to_logic_event::debug_add_damage_raycast,
    e_game_to_logic_event::debug_ignite_tree,
    e_game_to_logic_event::debug_extinguish_all_trees,
    e_game_to_logic_event::debug_spawn_vehicle,
    e_game_to_logic_event::debug_spawn_character,
    e_game_to_logic_event::debug_spawn_dynamic_object,
    e_game_to_logic_event::debug_spawn_animal,
    e_game_to_logic_event::debug_spawn_creature,
    e_game_to_logic_event::debug_spawn_fish,
    e_game_to_logic_event::spawn_emp,
    e_game_to_logic_event::debug_toggle_flying,
    e_game_to_logic_event::debug_physics_snapshot,
    e_game_to_logic_event::spawn_addon_location,
    e_game_to_logic_event::clear_radiation,
    e_game_to_logic_event::give_equipment,
    e_game_to_logic_event::set_drill_speed,
    e_game_to_logic_event::oil_spill,
};

// Sizes both the payload of the volume event and the array its creator takes, so the two change
// together and an array of another length does not compile.
inline constexpr std::uint32_t audio_volume_count = 5;

// Events are handled through pointers to this base. It holds no data, so the type id is what tells
// a receiver which derived class it may cast to before reading any payload.
class c_event_game_to_logic
{
public:
    // Has to be spelled out, because declaring the copy constructor below stops the compiler from
    // supplying a default one, and every derived event is default-constructed first and filled in
    // afterwards.
    c_event_game_to_logic() = default;
    // Deleting the copy also leaves no implicit move, and both hold for the derived classes. An
    // event stays at one address for its whole life and changes hands by passing its owning
    // pointer.
    c_event_game_to_logic(const c_event_game_to_logic&) = delete;
    c_event_game_to_logic& operator=(const c_event_game_to_logic&) = delete;
    // Must stay virtual: events are deleted through a base pointer, and payload members such as
    // the vx_string in the save event are destroyed only if the derived destructor runs.
    virtual ~c_event_game_to_logic() = default;

    // The class's type id; 0 for the base.
    [[nodiscard]] virtual std::uint32_t get_type() const { return 0; }
};

// A default event of the given type (every payload field at its fresh value), or null for an
// id without a class.
[[nodiscard]] vx_owned_ptr<c_event_game_to_logic> create_game_to_logic_event(std::uint32_t type);

class c_event_game_to_logic_set_is_simulation_paused final : public c_event_game_to_logic
{
public:
    // Taken from the enum, so the number is written in one place. Being static, it can be compared
    // with get_type() without having an object of the class.
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::set_is_simulation_paused);
    // A class that left this out would still compile but report the base's 0, and no receiver
    // could recognise it. The override keyword makes the compiler reject it if the base signature
    // changes.
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // A default-built event carries false, which reads as a request to resume, so set this before
    // pushing.
    bool is_paused = false;
};

class c_event_game_to_logic_save_scene final : public c_event_game_to_logic
{
public:
    // The name is a member object and not a borrowed pointer, so it is destroyed together with the
    // event.
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_game_to_logic_event::save_scene);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Empty: the world's save. Otherwise a save into this folder once, which leaves the world's
    // save name as it is.
    vx_string name;
};

// What lies under the map cursor? Cursor in normalised device coordinates of the map view.
class c_event_game_to_logic_map_hover_request final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::map_hover_request);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // In normalised device coordinates 0, 0 is the centre of the view and the edges lie at -1 and
    // 1. An event left at its defaults therefore points at the middle of the map and not at
    // nothing.
    float cursor_x = 0.0f;
    float cursor_y = 0.0f;
    // Travels with the cursor because the cursor means something only under the view it was
    // measured in. Fill both from the same frame; otherwise the position worked out from them
    // belongs to neither view.
    vx_mat4d view_projection{};
    vx_vec3d point{};
    // The point holds a value whether or not the sender set one, so the values alone cannot show
    // that it was given. This separate flag does, and it starts at 0.
    std::uint8_t include_point = 0;
};

// The logic-to-game family has an event with the same ending. The two are unrelated classes with
// their own enums, so keep the families apart when comparing ids.
class c_event_game_to_logic_set_is_photo_mode final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::set_is_photo_mode);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_photo_mode = false;
};

// Field of view and camera roll in radians.
class c_event_game_to_logic_set_photo_mode_camera_parameters final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::set_photo_mode_camera_parameters);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Zero is only a placeholder: the tangent of half the angle is then 0 and no perspective
    // projection can be built from it. A view of 60 degrees is entered as about 1.047.
    float field_of_view = 0.0f;
    float camera_roll = 0.0f;
    // These two settings also travel alone as ids 12 and 13, as bool there and as a byte here.
    // This event carries all four values at once, so a sender changing one has to fill in the
    // others too, or they go out as 0.
    std::uint8_t is_roll_with_player = 0;
    std::uint8_t is_render_player = 0;
};

class c_event_game_to_logic_reset_photo_mode final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::reset_photo_mode);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::uint8_t value = 0;
};

// A toggle carries no target state. What it leads to depends on the state when it is handled, so
// sending it twice is not the same as sending it once, unlike the set events.
class c_event_game_to_logic_toggle_photo_mode_paused final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::toggle_photo_mode_paused);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_set_is_roll_with_player final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::set_is_roll_with_player);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_roll_with_player = false;
};

class c_event_game_to_logic_set_is_render_player final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::set_is_render_player);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_render_player = false;
};

// Also a toggle without a target: a sender that needs a definite state has to know the current one
// first.
class c_event_game_to_logic_toggle_cinematic_camera final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::toggle_cinematic_camera);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

// This class and the six spawn events after it, up to the kraken, have no payload. The type id is
// the whole message, so place, size and strength have to come from the logic's own state and
// cannot be asked for here.
class c_event_game_to_logic_spawn_rogue_wave final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::spawn_rogue_wave);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_spawn_whirlpool final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::spawn_whirlpool);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_spawn_tornado final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_game_to_logic_event::spawn_tornado);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_spawn_meteor final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_game_to_logic_event::spawn_meteor);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_spawn_volcanic_eruption final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::spawn_volcanic_eruption);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_spawn_megalodon final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::spawn_megalodon);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_spawn_kraken final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_game_to_logic_event::spawn_kraken);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_key_action final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_game_to_logic_event::key_action);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Action and state travel in one event, so a change of state is never parted from the action
    // it belongs to. Both are plain integers that start at 0, a value a receiver cannot tell from
    // one set on purpose.
    std::int32_t action = 0;
    std::int32_t state = 0;
};

// The event names neither a keypad nor a button, so which one is meant has to follow from state
// the logic already holds.
class c_event_game_to_logic_clear_keypad_button final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::clear_keypad_button);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_set_map_minimised final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::set_map_minimised);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    bool is_minimised = false;
};

class c_event_game_to_logic_set_audio_volumes final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::set_audio_volumes);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // The braces matter: without them the floats of a default-constructed std::array would be
    // indeterminate. With them an unfilled event carries five zeros. The whole set is sent each
    // time, so changing one slider means sending the other four values as well.
    std::array<float, audio_volume_count> volumes{};
};

class c_event_game_to_logic_set_camera_controller_status final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::set_camera_controller_status);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // A snapshot of several values that describe one moment. Nothing here ties the rotation to yaw
    // and pitch, so the sender has to take them from the same camera state or the receiver gets
    // two orientations that disagree.
    vx_vec3d camera_position{};
    vx_mat3 rotation{};
    // The initialisers on this and the following floats keep a default-built event from carrying
    // indeterminate values, since the class has no constructor that sets them.
    float yaw = 0.0f;
    float pitch = 0.0f;
    float current_distance = 0.0f;
    float mode_distance = 0.0f;
    float zoom_progress = 0.0f;
};

// Only a signal: it brings no data, so whatever is refreshed must be read from elsewhere when the
// event is handled.
class c_event_game_to_logic_refresh_dev_network_ui final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::refresh_dev_network_ui);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

// There is no list of islands in the payload, so a sender cannot pick single ones through this
// event. The components event below works the same way.
class c_event_game_to_logic_unlock_islands final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::unlock_islands);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_unlock_components final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::unlock_components);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_debug_set_vehicle_render_mode final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_set_vehicle_render_mode);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // A bare number with no enum in this header, so the compiler does not stop a sender from
    // putting in a value that stands for no mode.
    std::int32_t mode = 0;
};

class c_event_game_to_logic_debug_set_is_scene_paused final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_set_is_scene_paused);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Has the same field as the event with id 1, but it is a separate class with id 41. Code that
    // handles one does not see the other.
    bool is_paused = false;
};

// Carries no step count, so asking for three steps takes three events.
class c_event_game_to_logic_debug_scene_step final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_scene_step);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_debug_reload_particles final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_reload_particles);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_debug_add_damage_raycast final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_add_damage_raycast);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t value = 0;
};

// Names no tree and no position, so the choice of tree is left to the code that handles it.
class c_event_game_to_logic_debug_ignite_tree final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_ignite_tree);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_debug_extinguish_all_trees final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_extinguish_all_trees);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_debug_spawn_vehicle final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_spawn_vehicle);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // The folder is a number and not a path. The file cannot be located from the name alone, so
    // both fields have to be set and the receiver has to map the number to a directory.
    vx_string file_name;
    std::int32_t folder = 0;
};

class c_event_game_to_logic_debug_spawn_character final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_spawn_character);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::uint8_t is_male = 0;
    std::int32_t outfit = 0;
    std::int32_t equipment = 0;
};

class c_event_game_to_logic_debug_spawn_dynamic_object final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_spawn_dynamic_object);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t kind = 0;
    float value = 0.0f;
};

class c_event_game_to_logic_debug_spawn_animal final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_spawn_animal);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t kind = 0;
    // The count is a float, so a fraction such as 2.5 can arrive, and the reader decides how to
    // round it. Whole numbers up to 16,777,216 are held exactly.
    float count = 0.0f;
};

class c_event_game_to_logic_debug_spawn_creature final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_spawn_creature);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    std::int32_t kind = 0;
    // Single floats, unlike the vx_vec3d used for positions elsewhere in this header. A float near
    // 100,000 moves in steps of about 0.008, so coordinates lose fine detail far from the origin.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float count = 0.0f;
};

class c_event_game_to_logic_debug_spawn_fish final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_spawn_fish);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_spawn_emp final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_game_to_logic_event::spawn_emp);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

// Turning flying off moves the character to the camera.
class c_event_game_to_logic_debug_toggle_flying final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_toggle_flying);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // Despite the word toggle in the class name, the event carries the wanted state. Sending true
    // twice asks for the same thing both times, which is not so for the payload-free toggles
    // above.
    bool is_flying = false;
};

class c_event_game_to_logic_debug_physics_snapshot final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::debug_physics_snapshot);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

// Spawns one location of an add-on for testing. Raised only by local code.
class c_event_game_to_logic_spawn_addon_location final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::spawn_addon_location);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    vx_string playlist_path;
    std::int32_t file_location_kind = 0;
    // Zero is the starting value and also fits the type as an id, so a receiver cannot tell an id
    // that was never set from a real 0.
    std::uint32_t location_id = 0;
};

class c_event_game_to_logic_clear_radiation final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::clear_radiation);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};

class c_event_game_to_logic_give_equipment final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::give_equipment);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    // The three fields follow the order of the creator's parameters. The amount is a float between
    // two integers, and numbers convert silently, so swapped arguments still compile.
    std::int32_t item_type = 0;
    float amount = 0.0f;
    std::int32_t uses = 0;
};

class c_event_game_to_logic_set_drill_speed final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id =
        static_cast<std::uint32_t>(e_game_to_logic_event::set_drill_speed);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }

    float speed = 0.0f;
};

class c_event_game_to_logic_oil_spill final : public c_event_game_to_logic
{
public:
    static constexpr std::uint32_t type_id = static_cast<std::uint32_t>(e_game_to_logic_event::oil_spill);
    [[nodiscard]] std::uint32_t get_type() const override { return type_id; }
};
// ---- creators: each builds one event completely, then pushes it --------------------------
// Allocation failure ends the process.

void queue_game_event_give_equipment(game_to_logic_queue& queue, std::int32_t item_type, float amount,
                                     std::int32_t uses) noexcept;
// The flag is the state to reach, not a request to flip, so the caller passes true to fly and
// false to stop.
void queue_game_event_debug_toggle_flying(game_to_logic_queue& queue, bool is_flying) noexcept;
// The fixed-size array type makes the compiler check that five volumes are given. Their order is
// up to the caller and the receiver, since the elements have no names.
void queue_game_event_set_audio_volumes(game_to_logic_queue& queue,
                                        const std::array<float, audio_volume_count>& volumes) noexcept;
