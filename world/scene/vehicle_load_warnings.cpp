/*
 * Measures a vehicle that has finished loading and tells players when it is heavy enough to hurt
 * performance. The vehicle and its registry record are first reduced to a plain note, and the
 * limits are then tested on that note alone, without touching the vehicle again. Each limit passed
 * becomes one HUD notification for the session's peers. Nothing here changes the vehicle or stops
 * it from loading.
 */
#include "world/scene/vehicle_load_warnings.h"

#include "net/messages/server_to_client_events.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/vehicle_registry.h"

#include <algorithm>

vehicle_load_note vehicle_load_note_of(const vehicle_registry_record& record, const c_scene_vehicle* vehicle)
{
    vehicle_load_note note;
    note.record_static = record.is_static != 0;
    if (vehicle == nullptr)
        return note;
    note.has_vehicle = true;
    note.vehicle_static = vehicle->is_static;
    note.body_count = vehicle->body_count();
    bool any = false;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle->bodies)
    {
        // A body without voxels still counts in body_count, but it adds no shape and its bounds
        // must not widen the vehicle's.
        if (body->voxel_count == 0)
            continue;
        ++note.shape_count;
        // The first body with voxels replaces the note's starting bounds instead of being merged
        // with them; otherwise a vehicle spanning 40 to 60 could be measured from the starting
        // value.
        if (!any)
        {
            note.voxel_min = body->voxel_min;
            note.voxel_max = body->voxel_max;
            any = true;
            continue;
        }
        note.voxel_min = {std::min(note.voxel_min.x, body->voxel_min.x),
                          std::min(note.voxel_min.y, body->voxel_min.y),
                          std::min(note.voxel_min.z, body->voxel_min.z)};
        note.voxel_max = {std::max(note.voxel_max.x, body->voxel_max.x),
                          std::max(note.voxel_max.y, body->voxel_max.y),
                          std::max(note.voxel_max.z, body->voxel_max.z)};
    }
    note.file_size = vehicle->data_size;
    return note;
}

// `out` has room for every test firing at once: dimensions, bodies, shapes, lights, monitors and
// one of the two file sizes make six. Entries from the returned count on are left unwritten, so
// callers must stop there.
std::uint32_t vehicle_load_warnings(const vehicle_load_note& note, vehicle_load_warning (&out)[6])
{
    std::uint32_t count = 0;
    if (note.record_static || !note.has_vehicle || note.vehicle_static)
        return 0;
    // Sizes in metres from quarter-metre voxels, in 64 bits so that no span overflows.
    const double a = (static_cast<double>(note.voxel_max.x) - note.voxel_min.x) / 4.0;
    const double b = (static_cast<double>(note.voxel_max.y) - note.voxel_min.y) / 4.0;
    const double c = (static_cast<double>(note.voxel_max.z) - note.voxel_min.z) / 4.0;
    // The limits are exclusive and the vehicle must fit one box whole. A span of 149 voxels in x
    // is 37.25 and fits the first box, 150 is 37.5 and does not. With a = 30, b = 15 and c = 20
    // both fail: b is too large for the first, a for the second.
    const bool fits_first = a < 37.5 && b < 11.0 && c < 36.0;
    const bool fits_second = a < 23.5 && b < 21.5 && c < 58.25;
    if (!fits_first && !fits_second)
        out[count++] = {
            "A vehicle has loaded that was created in a modified version of the game. This is not "
            "supported and may cause low framerate.",
            hud_notification_severe};
    if (note.body_count > 50)
        out[count++] = {
            "Performance Warning: A vehicle has loaded that contains a large number of physics bodies.",
            hud_notification_warning};
    if (note.shape_count > 2000)
        out[count++] = {
            "Performance Warning: A vehicle has loaded that contains a large number of physics shapes.",
            hud_notification_warning};
    if (note.light_count > 50)
        out[count++] = {"Performance Warning: A vehicle has loaded that contains a large number of lights.",
                        hud_notification_warning};
    if (note.monitor_count > 30)
        out[count++] = {"Performance Warning: A vehicle has loaded that contains a large number of monitors.",
                        hud_notification_warning};
    // The larger limit is tested first so that a file over 14680064 bytes raises the severe text
    // alone, not both.
    if (note.file_size > 0xE00000)
        out[count++] = {
            "A vehicle has loaded with a large file size (>14MB) and may impact performance or fail to "
            "load correctly.",
            hud_notification_severe};
    else if (note.file_size > 0xA00000)
        out[count++] = {"A vehicle has loaded with a large file size (>10MB) and may impact performance.",
                        hud_notification_warning};
    return count;
}

void broadcast_hud_notification(c_scene_peer_session& session, const vx_string& title, const vx_string& text,
                                std::uint32_t kind)
{
    announce_to_every_peer<c_server_to_client_event_add_hud_notification>(
        session,
        [&](c_server_to_client_event_add_hud_notification& event)
        {
            event.title = title;
            event.text = text;
            event.kind = vx_x32::of(kind);
        });
}

void warn_on_vehicle_load(c_scene_peer_session& session, const vehicle_load_note& note)
{
    vehicle_load_warning warnings[6];
    const std::uint32_t count = vehicle_load_warnings(note, warnings);
    const vx_string title("WARNING");
    for (std::uint32_t i = 0; i < count; ++i)
        broadcast_hud_notification(session, title, vx_string(warnings[i].text), warnings[i].kind);
}
