#pragma once
// spawn_uploaded_vehicle: the authority's answer to a vehicle a player uploads (message 14). The
// upload is hostile input: every cap below is checked before the memory it guards is taken, the
// bill comes from the vehicle itself, and a refusal at any step leaves no record, no file, no
// charge and no event behind; its sender alone gets one "[Server]" line with the reason.
//
// Order: right, stated id and interval; sizes; inflate; read; load cost (vehicle_upload_cost);
// placement; bill; unlocks; affordability; working file; record; charge; events; scripts.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class c_addon_notifications;
class c_component_definition_library;
class c_game_settings;
class c_logic_peer;
class c_logic_peer_session;
class c_network_message_client_to_server_request_spawn_vehicle;
class c_scene;
class c_scene_vehicle;
class rate_limited_log;

// Caps of one upload.
inline constexpr std::uint32_t vehicle_upload_compressed_limit = 8u * 1024u * 1024u;
inline constexpr std::uint32_t vehicle_upload_declared_limit = 15728640u;
inline constexpr std::uint32_t vehicle_upload_body_limit = 1024;
inline constexpr std::uint32_t vehicle_upload_component_limit = 65536;
inline constexpr std::uint32_t vehicle_upload_text_limit = 256;
// How far a workbench upload may stand outside its edit area, and its sender from it.
inline constexpr double vehicle_upload_box_margin = 2.0;
inline constexpr double vehicle_upload_reach = 250.0;
// Rotation axes: unit and orthogonal within this.
inline constexpr double vehicle_upload_axis_tolerance = 1e-3;
// Rate: one inflate per peer in this many ticks; uploads decoded in one tick; refusal lines.
inline constexpr std::uint64_t vehicle_upload_interval_ticks = 60;
inline constexpr std::uint32_t vehicle_upload_decodes_per_tick = 2;
inline constexpr std::uint64_t vehicle_upload_line_interval_ms = 1000;

// What the vehicle costs and whether it holds a locked component, counted from its bodies.
struct vehicle_upload_bill
{
    std::int64_t cost = 0;
    // The display name of the first locked component; empty when none is locked.
    vx_string locked;
};
// Every component of every body: definitions flagged 0x800, 0x80 or hidden neither lock nor
// cost; each other costs its "value"; a microcontroller (type 37) never locks.
[[nodiscard]] vehicle_upload_bill count_vehicle_upload_bill(const c_scene_vehicle& vehicle);

// Why the read vehicle may not enter the world; empty when it may.
[[nodiscard]] std::string check_uploaded_vehicle(const c_scene_vehicle& vehicle, std::uint32_t non_finite);
// Why the transform is unusable (not finite, or a rotation that is not a turn); empty when usable.
[[nodiscard]] std::string check_upload_transform(const double (&m)[16]);

// Per-peer state of the uploads: when each peer's last upload was inflated, its last refusal
// line, and the decodes of the running tick.
class vehicle_upload_gate
{
public:
    // A new tick: its decode budget is whole again.
    void start_tick(std::uint64_t tick);
    // Whether another upload may be decoded in this tick.
    [[nodiscard]] bool has_budget() const { return m_decodes < vehicle_upload_decodes_per_tick; }
    // Whether the peer may inflate again at this tick; takes the inflate when it may.
    bool take_inflate(std::uint16_t peer_id, std::uint64_t tick);
    // Whether a refusal line may go to the peer now; notes it when it may.
    bool take_line(std::uint16_t peer_id, std::uint64_t now_ms);
    void count_decode() { ++m_decodes; }

private:
    std::uint64_t m_tick = 0;
    std::uint32_t m_decodes = 0;
    std::unordered_map<std::uint16_t, std::uint64_t> m_inflated;
    std::unordered_map<std::uint16_t, std::uint64_t> m_lines;
};

struct vehicle_upload_services
{
    c_scene& scene;
    c_game_settings& settings;
    vx_fair_mutex& file_lock;
    c_logic_peer_session& peers;
    vehicle_upload_gate& gate;
    // Null: no scripts hear of it.
    c_addon_notifications* addons = nullptr;
    // Null: no console lines.
    rate_limited_log* log = nullptr;
    // The milliseconds the refusal lines are spaced by.
    std::uint64_t now_ms = 0;
};

enum class e_vehicle_upload_outcome : std::uint8_t
{
    spawned,
    refused,
    // The tick's decode budget is spent: the upload waits for the next tick.
    waiting,
};

struct vehicle_upload_result
{
    e_vehicle_upload_outcome outcome = e_vehicle_upload_outcome::refused;
    std::uint32_t vehicle_id = 0;
    std::int32_t cost = 0;
    std::string reason;
};

// Serves one upload; the sender is the message's peer id as the intake set it, and its
// `stated_peer_id` the id the body gave.
vehicle_upload_result
spawn_uploaded_vehicle(vehicle_upload_services& services,
                       const c_network_message_client_to_server_request_spawn_vehicle& message);
