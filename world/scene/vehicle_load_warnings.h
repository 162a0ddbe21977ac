#pragma once
// The notifications every player's screen shows when a heavy vehicle has loaded, and the
// broadcast of one notification to every peer.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_scene_peer_session;
class c_scene_vehicle;
struct vehicle_registry_record;

// Notification kinds.
inline constexpr std::uint32_t hud_notification_warning = 7;
inline constexpr std::uint32_t hud_notification_severe = 10;

// What the load warnings look at of a vehicle that finished loading.
struct vehicle_load_note
{
    bool record_static = false;
    bool has_vehicle = false;
    bool vehicle_static = false;
    std::uint32_t body_count = 0;
    std::uint32_t shape_count = 0;
    std::uint32_t light_count = 0;
    std::uint32_t monitor_count = 0;
    // Voxel bounds over every body, in quarter metres.
    vx_vec3i voxel_min;
    vx_vec3i voxel_max;
    std::uint64_t file_size = 0;
};

// The note of a loaded vehicle: one shape per body with voxels; this form of the vehicle has no
// lights or monitors. Null vehicle: has_vehicle false.
[[nodiscard]] vehicle_load_note vehicle_load_note_of(const vehicle_registry_record& record,
                                                     const c_scene_vehicle* vehicle);

// The texts and kinds the note raises, in their order.
struct vehicle_load_warning
{
    const char* text;
    std::uint32_t kind;
};
[[nodiscard]] std::uint32_t vehicle_load_warnings(const vehicle_load_note& note,
                                                  vehicle_load_warning (&out)[6]);

// One add_hud_notification with copies of title and text to every peer with an update.
void broadcast_hud_notification(c_scene_peer_session& session, const vx_string& title, const vx_string& text,
                                std::uint32_t kind);
// Every warning of the note as a notification titled "WARNING".
void warn_on_vehicle_load(c_scene_peer_session& session, const vehicle_load_note& note);
