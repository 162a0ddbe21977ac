/*
 * Counts what the scripts of each add-on keep in the world and decides whether one more spawn fits
 * under the caps. take() answers from cached counts, rebuilt from the world's records when stale,
 * and books the spawn it allows; forget() takes a record out again. trim() leaves the cached
 * counts aside: it walks the records with its own running counts, marks those over the caps for
 * removal and sets the cache stale, so the next take() recounts. Both walks use the same two
 * filters, so they agree on which records count.
 */
#include "scripting/operations/addon_spawn_census.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/vehicle_registry.h"

#include <string>

namespace
{

// The enum value indexes the count arrays directly, so the kinds must run from 0 to below
// addon_spawn_kind_count.
std::size_t slot(e_addon_spawn_kind kind)
{
    return static_cast<std::size_t>(kind);
}

// What an add-on's scripts spawned: its path, no location component (those are the add-on's own
// data, placed once). A record flagged for discard stays in the world (and its save) until it
// unloads: it counts.
bool object_counts(const c_object_record& record)
{
    // Component id 0 already means a location component; only a negative id marks a script's own
    // spawn.
    return !record.parent_mission_path.is_empty() && record.parent_mission_component_id < 0 &&
           !record.is_removed;
}

bool vehicle_counts(const vehicle_registry_record& record)
{
    // A vehicle stops counting once pending_removal is non-zero, even while its record is still in
    // the registry.
    return !record.parent_mission_path.is_empty() && record.parent_mission_component_id < 0 &&
           record.pending_removal == 0;
}

// The records of an add-on's counts: every kind but vehicles.
std::uint32_t kept_records(const addon_spawn_caps::counts& kept)
{
    // An add-on keeping 3 objects, 2 characters and 4 vehicles has 5 records here.
    std::uint32_t records = 0;
    for (std::size_t kind = 0; kind < addon_spawn_kind_count; ++kind)
    {
        if (kind != slot(e_addon_spawn_kind::vehicle))
            records += kept[kind];
    }
    return records;
}

// Running counts of one pass over the records, oldest first: whether one more may stay.
class keep_pass
{
public:
    explicit keep_pass(const addon_spawn_caps& caps) : m_caps(caps) {}

    // Relies on being called oldest first, since whoever comes while there is room stays. With a
    // cap of 2 and three records, the first two raise kept to 2 and the third finds 2 >= 2 and is
    // refused. A refused record adds nothing to the total, so it takes no room from other add-ons.
    bool keep(std::string_view addon, e_addon_spawn_kind kind)
    {
        entry& counted = find(addon);
        std::uint32_t& kept = counted.kept[slot(kind)];
        if (kept >= m_caps.addon_cap(kind) || m_total[slot(kind)] >= m_caps.total_cap(kind))
        {
            ++counted.removed[slot(kind)];
            return false;
        }
        ++kept;
        ++m_total[slot(kind)];
        return true;
    }

    // Writes one line per add-on and kind that lost records, and returns the sum of all removals.
    std::uint32_t report(vx_log_output& log) const
    {
        std::uint32_t removed = 0;
        for (const entry& counted : m_entries)
        {
            for (std::size_t kind = 0; kind < addon_spawn_kind_count; ++kind)
            {
                if (counted.removed[kind] == 0)
                    continue;
                removed += counted.removed[kind];
                const auto named = static_cast<e_addon_spawn_kind>(kind);
                // The first number is what was found before the pass: 20 kept and 5 removed reads
                // as 25.
                const std::string line = "[WARNING] Add-on \"" + counted.addon + "\" kept " +
                                         std::to_string(counted.kept[kind] + counted.removed[kind]) + " " +
                                         addon_spawn_kind_plural(named) + " in the world, over the caps (" +
                                         std::to_string(m_caps.addon_cap(named)) + " for one add-on, " +
                                         std::to_string(m_caps.total_cap(named)) + " for all): the newest " +
                                         std::to_string(counted.removed[kind]) + " were removed\n";
                log.write(line.c_str());
            }
        }
        return removed;
    }

private:
    struct entry
    {
        std::string addon;
        addon_spawn_caps::counts kept{};
        addon_spawn_caps::counts removed{};
    };
    // The reference holds only until the next call, because adding an entry can reallocate the
    // vector.
    entry& find(std::string_view addon)
    {
        for (entry& counted : m_entries)
        {
            if (counted.addon == addon)
                return counted;
        }
        m_entries.push_back({std::string(addon), {}, {}});
        return m_entries.back();
    }

    // Held by reference, so the caps must outlive the pass.
    const addon_spawn_caps& m_caps;
    std::vector<entry> m_entries;
    addon_spawn_caps::counts m_total{};
};

} // namespace

// Whatever is not a character, creature or animal falls under the object caps. Vehicles have a
// separate registry, and their kind is named directly where they are counted.
e_addon_spawn_kind addon_spawn_census::kind_of(const c_object_record& record)
{
    if (record.is_character())
        return e_addon_spawn_kind::character;
    if (record.type == dynamic_object_type_creature)
        return e_addon_spawn_kind::creature;
    if (record.type == dynamic_object_type_animal)
        return e_addon_spawn_kind::animal;
    return e_addon_spawn_kind::object;
}

// Adds a zeroed entry for an add-on not seen before. Use the returned reference before the next
// call, which may append to the list.
addon_spawn_census::addon_counts& addon_spawn_census::counts_of(std::string_view addon)
{
    for (addon_counts& counted : m_addons)
    {
        if (counted.addon == addon)
            return counted;
    }
    m_addons.push_back({std::string(addon), {}});
    return m_addons.back();
}

void addon_spawn_census::recount(const c_scene& world)
{
    m_addons.clear();
    m_total = {};
    for (const vx_owned_ptr<c_object_record>& record : world.objects.records())
    {
        if (!record || !object_counts(*record))
            continue;
        const std::size_t kind = slot(kind_of(*record));
        addon_counts& counted = counts_of(record->parent_mission_path.view());
        ++counted.kept[kind];
        ++m_total[kind];
        // A non-zero state counts as loaded; only the object kind feeds this second count.
        if (kind == slot(e_addon_spawn_kind::object) && record->state != 0)
            ++counted.loaded_objects;
    }
    for (const vx_owned_ptr<vehicle_registry_record>& record : world.vehicle_registry.records)
    {
        if (!record || !vehicle_counts(*record))
            continue;
        ++counts_of(record->parent_mission_path.view()).kept[slot(e_addon_spawn_kind::vehicle)];
        ++m_total[slot(e_addon_spawn_kind::vehicle)];
    }
    m_stale = false;
}

bool addon_spawn_census::take(const c_scene& world, const addon_spawn_caps& caps, std::string_view addon,
                              e_addon_spawn_kind kind, rate_limited_log& log)
{
    // Must come before counts_of(): recount() clears the list that the reference below points
    // into.
    if (m_stale)
        recount(world);
    addon_counts& counted = counts_of(addon);
    const std::uint32_t kept = counted.kept[slot(kind)];
    const std::uint32_t all = m_total[slot(kind)];
    // An empty path is accepted; such spawns share one entry and get a neutral name in the log.
    const std::string name =
        addon.empty() ? std::string("an add-on script") : "Add-on \"" + std::string(addon) + "\"";
    const bool object = kind == e_addon_spawn_kind::object;
    // The checks run from loaded objects to records to the caps per kind, and the first that fails
    // picks the log line and ends the call with nothing booked.
    if (object && counted.loaded_objects >= caps.loaded_objects_per_addon)
    {
        (void)log.write("addon_spawn_cap loaded " + std::string(addon),
                        "[ERROR] " + name + " has " + std::to_string(counted.loaded_objects) +
                            " objects loaded near players, its cap: not spawned");
        return false;
    }
    const std::uint32_t records = kept_records(counted.kept);
    // Vehicles skip this cap because kept_records() leaves them out of the sum.
    if (kind != e_addon_spawn_kind::vehicle && records >= caps.records_per_addon)
    {
        (void)log.write("addon_spawn_cap records " + std::string(addon),
                        "[ERROR] " + name + " keeps " + std::to_string(records) +
                            " records in the world, its cap of records: not spawned");
        return false;
    }
    // Both caps need room. With 10 per add-on and 15 for all, an add-on keeping 4 is still refused
    // when the others keep 11, as 15 < 15 fails.
    if (kept < caps.addon_cap(kind) && all < caps.total_cap(kind))
    {
        ++counted.kept[slot(kind)];
        ++m_total[slot(kind)];
        return true;
    }
    // When both caps are full, the add-on's own is the one named.
    const std::string line = kept >= caps.addon_cap(kind)
                                 ? "[ERROR] " + name + " keeps " + std::to_string(kept) + " " +
                                       addon_spawn_kind_plural(kind) + " in the world, its cap: not spawned"
                                 : "[ERROR] " + name + ": the add-ons keep " + std::to_string(all) + " " +
                                       addon_spawn_kind_plural(kind) +
                                       " in the world, the cap of all add-ons: not spawned";
    (void)log.write(
        "addon_spawn_cap " + std::string(addon_spawn_kind_plural(kind)) + " " + std::string(addon), line);
    return false;
}

// Has to run before the record is marked removed: object_counts() turns a removed record away, and
// its place would stay booked until the next recount. Stale counts need no correction, as take()
// rebuilds them first.
void addon_spawn_census::forget(const c_object_record& record)
{
    if (m_stale || !object_counts(record))
        return;
    const std::size_t kind = slot(kind_of(record));
    addon_counts& counted = counts_of(record.parent_mission_path.view());
    // The counts are unsigned, so going below 0 would wrap to 4294967295 and read as a full cap.
    if (counted.kept[kind] > 0)
        --counted.kept[kind];
    if (m_total[kind] > 0)
        --m_total[kind];
    if (kind == slot(e_addon_spawn_kind::object) && record.state != 0 && counted.loaded_objects > 0)
        --counted.loaded_objects;
}

// Applies just the two caps per kind, not those on loaded objects or on records. One pass object
// serves both loops, so the report covers objects and vehicles together.
std::uint32_t addon_spawn_census::trim(c_scene& world, const addon_spawn_caps& caps, vx_log_output& log)
{
    keep_pass pass(caps);
    // The id order is the order of spawning: the newest go first.
    for (c_object_record* record : world.objects.records_by_id())
    {
        // keep() changes the running counts, so it stands last, after the null test and the
        // filter.
        if (record != nullptr && object_counts(*record) &&
            !pass.keep(record->parent_mission_path.view(), kind_of(*record)))
            record->mark_removed();
    }
    // Vehicles are taken in the registry's list order, and that order decides which of them stay.
    for (const vx_owned_ptr<vehicle_registry_record>& record : world.vehicle_registry.records)
    {
        if (record && vehicle_counts(*record) &&
            !pass.keep(record->parent_mission_path.view(), e_addon_spawn_kind::vehicle))
            record->mark_despawn();
    }
    // The marks above change what counts, so the cached numbers no longer hold.
    m_stale = true;
    return pass.report(log);
}

// Reads the cached counts without refreshing them, so after trim() it gives the old numbers until
// the next recount. An unknown add-on gives 0 and gets no entry.
std::uint32_t addon_spawn_census::count(std::string_view addon, e_addon_spawn_kind kind) const
{
    for (const addon_counts& counted : m_addons)
    {
        if (counted.addon == addon)
            return counted.kept[slot(kind)];
    }
    return 0;
}

std::uint32_t addon_spawn_census::total(e_addon_spawn_kind kind) const
{
    return m_total[slot(kind)];
}
