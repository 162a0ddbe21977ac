#pragma once
// ai_character_drive_seat: an AI character in a seat writes the seat's inputs as a player would,
// by the seat's AI type (ship, helicopter or plane pilot, gunner, designator) and the target the
// add-on scripts gave it; changed buttons go to every joined peer as event 156. The seat, its
// vehicle and the targets are reached through c_ai_world.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/formats/attachment_records.h"

#include <array>
#include <cstdint>
#include <optional>

class c_object_record;
class c_scene_peer_session;
class vx_physics_scene;

// The seat's AI types; any other value drives as a ship pilot.
enum e_ai_type : std::int32_t
{
    ai_type_none = 0,
    ai_type_ship_pilot = 1,
    ai_type_helicopter_pilot = 2,
    ai_type_plane_pilot = 3,
    ai_type_gunner = 4,
    ai_type_designator = 5,
};

// The debug view bit that fills the characters' AI debug lines.
inline constexpr std::uint32_t ai_debug_view_characters = 0x200;

// The inputs of a seat as a player (or the AI) sets them.
struct ai_seat_inputs
{
    std::int32_t ai_type = ai_type_none;
    // Axis 1 left/right, 2 up/down, 3 pedals, 4 throttle, 5-8 plain.
    std::array<float, 8> axis_input{};
    // The axes are taken at once, without easing.
    bool direct_input = false;
    bool trigger_input = false;
    std::array<bool, 48> hotkey_input{};
};

// The weapon of a gunner seat or the camera of a designator seat.
struct ai_aim_part
{
    // Carrying body's world transform × the part's local transform; the aim axis is column 1.
    vx_mat4d world_transform;
    // The weapon kind (its range); unused for cameras.
    std::int32_t weapon_kind = 0;
};

// What the driving reads of the seat's vehicle.
struct ai_vehicle_state
{
    std::uint32_t vehicle_id = 0;
    // Column 0 right, 1 up, 2 forward, translation the position.
    vx_mat4d transform;
    // Ticks the vehicle has been active; probes start above 300.
    std::uint32_t ticks_alive = 0;
    // The main body's physics object.
    vx_mat4d body_transform;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
};

// A seat as the AI sees it.
class c_ai_seat_view
{
public:
    [[nodiscard]] virtual ai_seat_inputs& inputs() = 0;
    [[nodiscard]] virtual bool has_occupant() const = 0;
    // The seat's linked weapon (gunner) or camera (designator), when linked.
    [[nodiscard]] virtual std::optional<ai_aim_part> aim_part() const = 0;
    // The vehicle of the seat's body; null when the body belongs to none.
    [[nodiscard]] virtual const ai_vehicle_state* vehicle() const = 0;
    // After the driving wrote `inputs`: a view over a copy hands them to the seat here.
    virtual void commit_inputs() {}

protected:
    ~c_ai_seat_view() = default;
};

// The world as the AI reads it.
class c_ai_world
{
public:
    // The seat component at the attachment; null when there is none or it is no seat.
    [[nodiscard]] virtual c_ai_seat_view* find_seat(const c_vehicle_attachment& attachment) = 0;
    // A live character: its position and velocity.
    [[nodiscard]] virtual bool find_character(std::int32_t object_id, vx_vec3d& position,
                                              vx_vec3& velocity) = 0;
    // A vehicle registry record: its position.
    [[nodiscard]] virtual bool find_vehicle_position(std::int32_t vehicle_id, vx_vec3d& position) = 0;

protected:
    ~c_ai_world() = default;
};

struct ai_drive_context
{
    c_ai_world& world;
    // Receives event 156 for every joined peer; null sends nothing.
    c_scene_peer_session* session = nullptr;
    // The obstacle probes' world; null: no probe hits anything.
    vx_physics_scene* physics = nullptr;
    std::uint32_t debug_view_flags = 0;
};

// The range (m) of a weapon kind.
[[nodiscard]] float ai_weapon_range(std::int32_t weapon_kind);

// The horizontal heading error (radians) from the transform's forward column towards the point,
// both reduced to unit (x, z) pairs. A forward without horizontal part counts as (0, 0), an
// offset without one as (1, 0).
[[nodiscard]] float ai_heading_error(const vx_mat4d& transform, const vx_vec3d& point);

// The lead of a shot: the aim point into `aim` (target + velocity × flight time, lowered by 1.8 ×
// flight time); true when the target lies within the weapon kind's range.
bool ai_weapon_lead_and_range(const vx_vec3d& weapon, const vx_vec3d& target, const vx_vec3& velocity,
                              std::int32_t weapon_kind, float projectile_speed, vx_vec3d& aim);

// One tick of one AI character (authority; the caller checked `is_ai` and the seat attachment).
// The fire countdown and the debug lines always; the rest only for a non-player character in an
// occupied seat of a vehicle.
void ai_character_drive_seat(const ai_drive_context& context, c_object_record& character);
