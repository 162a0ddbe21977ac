#pragma once
// addon_spawn_census: how many live characters, creatures, animals, objects and vehicles each
// add-on's scripts keep in the world (the records whose parent_mission_path names it and that are
// no location component, not yet removed: one flagged for discard counts until it unloads),
// counted from the world's records when stale and kept up to date by the spawns it lets through.
// A spawn past the add-on's cap or the cap of all add-ons is refused with a rate-limited line
// naming the add-on; a world over the caps (a save from before them) is trimmed, newest first.

#include "settings/addon_spawn_caps.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class c_object_record;
class c_scene;
class rate_limited_log;
class vx_log_output;
struct vehicle_registry_record;

class addon_spawn_census
{
public:
    // The kind an object record counts as: characters without a player, creatures, animals,
    // everything else an object.
    [[nodiscard]] static e_addon_spawn_kind kind_of(const c_object_record& record);

    // The next check counts the world's records again (a new tick, a despawn).
    void mark_stale() { m_stale = true; }
    // Whether the add-on may keep one more of the kind; when it may, it is counted. A refusal
    // writes one rate-limited line naming the add-on and the cap.
    bool take(const c_scene& world, const addon_spawn_caps& caps, std::string_view addon,
              e_addon_spawn_kind kind, rate_limited_log& log);
    // A record of an add-on removed now (before its flag is set): counted out, so that a despawn
    // costs no count of the world.
    void forget(const c_object_record& record);
    // Marks removed the newest records over any cap (per add-on first, then over the total), with
    // one line per add-on and kind; gives how many were removed.
    std::uint32_t trim(c_scene& world, const addon_spawn_caps& caps, vx_log_output& log);

    // What the last count found (and the spawns since): of one add-on, and of all.
    [[nodiscard]] std::uint32_t count(std::string_view addon, e_addon_spawn_kind kind) const;
    [[nodiscard]] std::uint32_t total(e_addon_spawn_kind kind) const;

private:
    struct addon_counts
    {
        std::string addon;
        addon_spawn_caps::counts kept{};
        // Its objects streamed in (or on their way) at the last count, and spawned since.
        std::uint32_t loaded_objects = 0;
    };
    void recount(const c_scene& world);
    addon_counts& counts_of(std::string_view addon);

    std::vector<addon_counts> m_addons;
    addon_spawn_caps::counts m_total{};
    bool m_stale = true;
};
