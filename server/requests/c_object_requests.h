#pragma once
// c_object_requests: the requests by which a player's equipment puts objects into the world or
// hits a vehicle: flares (84), glow sticks (85), bombs (89) and their detonation (90),
// projectiles (91), grenades (92), loose ore (93) and damage rays (96). The authority makes the
// objects in the world's registry and tells every peer without the local flag with a snapshot
// written for each of them; projectiles are only relayed.
//
// Every kind of object is capped (the constants below) and each sender's requests are bounded per
// tick by the handler's c_request_budget. Requests with positions, transforms or velocities that
// are not finite are dropped. Damage rays are checked against the sender's character here and
// cast by the world after the physics wait (scene_damage_queues).

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/rate_limited_log.h"
#include "net/messages/client_to_server_requests.h"
#include "world/objects/c_object_record.h"

#include <cstdint>
#include <functional>
#include <string_view>

class c_network_peer;
class c_network_session;
class c_request_budget;
class c_scene;

// Record types of the objects made here.
inline constexpr std::int32_t object_type_flare = 57;
inline constexpr std::int32_t object_type_flare_parachute = 62;
inline constexpr std::int32_t object_type_flare_signal = 63;
inline constexpr std::int32_t object_type_flare_infrared = 68;
inline constexpr std::int32_t object_type_glow_stick = 71;
inline constexpr std::int32_t object_type_grenade = 67;
inline constexpr std::int32_t object_type_loose_ore = 65;

// Live objects of a kind kept at most: reaching the cap marks the first one of the live list for
// removal before the new one is made. Bombs are counted per owner, and one past the cap is refused.
inline constexpr std::uint32_t flare_limit = 32;
inline constexpr std::uint32_t glow_stick_limit = 32;
inline constexpr std::uint32_t grenade_limit = 32;
inline constexpr std::uint32_t loose_ore_limit = 512;
inline constexpr std::uint32_t bombs_per_owner_limit = 16;
// A player's own flares kept at most: its next one removes its own oldest, never another's.
inline constexpr std::uint32_t flares_per_player_limit = 8;
// A player's flare starts within this of its character and flies at most this fast.
inline constexpr double flare_reach = 3.0;
inline constexpr float flare_speed_limit = 100.0f;

inline constexpr std::int32_t glow_stick_lifespan = 108000;
// Item types a bomb and a loose ore stand for.
inline constexpr std::int32_t bomb_item_type = 31;
// The flare state of a new flare.
inline constexpr std::int32_t flare_state_new = 2;
// Collision flags of a placed bomb, and of one that stands free.
inline constexpr std::uint32_t bomb_collision_flags_attached = 4;
inline constexpr std::uint32_t bomb_collision_flags_free = 5;
// The sender's bombs go off this many ticks apart.
inline constexpr std::uint32_t detonation_delay_step = 10;

// Damage rays: the amount is cut to this; the start lies within the reach of the sender's
// character, and the ray is at most this long.
inline constexpr float damage_ray_amount_limit = 10000.0f;
inline constexpr double damage_ray_reach = 10.0;
inline constexpr double damage_ray_length_limit = 1000.0;

// The peer id a projectile's owner is relayed as: none, or the sender.
inline constexpr std::uint16_t projectile_owner_none = 0xFFFF;

class c_object_requests
{
public:
    c_object_requests(c_network_session& session, c_scene& scene, c_request_budget& budget);

    // A vehicle launcher's flare (launch flag set, hand-held flag clear) only from the server's own
    // client; a player's only from its living character's reach, at most `flare_speed_limit`.
    void launch_flare(const c_network_peer& sender, const c_client_to_server_request_launch_flare& request);
    void launch_glowstick(const c_network_peer& sender,
                          const c_client_to_server_request_launch_glowstick& request);
    void place_bomb(const c_network_peer& sender, const c_client_to_server_request_place_bomb& request);
    // Queues every bomb of the sender that is not queued yet, 0, 10, 20 ... ticks apart.
    void detonate_bombs(const c_network_peer& sender);
    // Relayed to every joined peer; the owner is none or the sender, whatever the request says.
    void spawn_projectile(const c_network_peer& sender,
                          const c_client_to_server_request_spawn_projectile& request);
    void spawn_grenade(const c_network_peer& sender, const c_client_to_server_request_spawn_grenade& request);
    void spawn_ore(const c_network_peer& sender, const c_client_to_server_request_spawn_coal& request);
    // Checks the ray against the sender and queues it for the cast after the physics wait
    // (c_object_requests_damage_ray.cpp).
    void damage_ray(const c_network_peer& sender, const c_client_to_server_request_damage_raycast& request);

    // Requests dropped for their content or a cap (each also logged, rate-limited).
    [[nodiscard]] std::uint64_t dropped() const { return m_dropped; }

private:
    // The record at the transform, filled by `fill` before its live object is made from it (the
    // live object takes the record's kind, flags, attachment and velocity), in the live list.
    c_object_record& make_object(const vx_mat4d& transform, std::int32_t type,
                                 const std::function<void(c_object_record&)>& fill);
    // Counts the live records that `is_kind` accepts and are not marked for removal; at `limit` or
    // more the first of them is marked for removal.
    void make_room(const std::function<bool(const c_object_record&)>& is_kind, std::uint32_t limit);
    // The add-object event with a snapshot of the record to every joined peer without the local
    // flag, written once per receiving peer.
    void send_snapshots(c_object_record& record);
    void drop(const c_network_peer& sender, std::string_view request, std::string_view reason);
    // Why a player's flare request is refused; empty when it may be made.
    [[nodiscard]] std::string_view
    refuse_player_flare(const c_network_peer& sender,
                        const c_client_to_server_request_launch_flare& request) const;

    c_network_session& m_session;
    c_scene& m_scene;
    c_request_budget& m_budget;
    rate_limited_log m_log;
    std::uint64_t m_dropped = 0;
};

// The launch transform: the position, turned so that +z points along the velocity (the identity
// rotation for a zero velocity).
[[nodiscard]] vx_mat4d launch_transform(const vx_vec3d& position, const vx_vec3& velocity);
// The record type of a flare request.
[[nodiscard]] std::int32_t flare_record_type(const c_client_to_server_request_launch_flare& request);
