// Content changes of the update thread: applied at once while the body's task is idle, queued
// while it is in flight and applied in order when the in-flight mark is cleared after the wait.
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

void apply_change(c_vehicle_compartment& compartment, const compartment_contents_change& change)
{
    c_fluid_contents& contents = compartment.contents;
    if (!std::isfinite(change.amount))
        return;
    switch (change.kind)
    {
    case e_compartment_change::add_fluid:
    {
        const auto type = static_cast<std::uint32_t>(change.fluid);
        if (type >= fluid_type_count)
            return;
        float& volume = contents.volumes[type];
        if (change.amount > 0.0f)
        {
            const float room = std::isfinite(compartment.volume)
                                   ? std::max(compartment.volume - contents.vol_total, 0.0f)
                                   : 0.0f;
            const float added = std::min(change.amount, room);
            if (!(added > 0.0f))
                return;
            const float total = contents.vol_total + added;
            if (std::isfinite(change.temperature) && total > 0.0f)
                contents.temp = (contents.temp * contents.vol_total + change.temperature * added) / total;
            volume += added;
            contents.vol_total = total;
        }
        else
        {
            const float taken = std::min(-change.amount, std::max(volume, 0.0f));
            volume -= taken;
            contents.vol_total = std::max(contents.vol_total - taken, 0.0f);
        }
        // fill = volume / capacity, as the flow keeps it; a compartment of volume 0 holds none.
        compartment.fill = compartment.volume > 0.0f && std::isfinite(contents.vol_total)
                               ? contents.vol_total / compartment.volume
                               : 0.0f;
        break;
    }
    case e_compartment_change::set_temperature:
        contents.temp = change.amount;
        break;
    case e_compartment_change::add_radiation:
        contents.rad = std::max(contents.rad + change.amount, 0.0f);
        break;
    }
}

} // namespace

void c_vehicle_compartment_set::change_contents(const compartment_contents_change& change)
{
    if (is_in_flight())
    {
        queued_changes.push_back(change);
        return;
    }
    if (change.compartment < compartments.size())
        apply_change(*compartments.at(change.compartment), change);
}

void c_vehicle_compartment_set::mark_in_flight(bool on)
{
    in_flight.store(on, std::memory_order_relaxed);
    flow_levels_ready = false;
    if (on)
    {
        // The task about to run leaves its own levels.
        levels_prepared = false;
        changed_after_task.clear();
        return;
    }
    if (queued_changes.empty())
        return;
    // The worker is done with the set: the changes made meanwhile, in the order they came.
    for (const compartment_contents_change& change : queued_changes)
    {
        if (change.compartment < compartments.size())
        {
            apply_change(*compartments.at(change.compartment), change);
            changed_after_task.push_back(change.compartment);
        }
    }
    if (queued_changes.capacity() > queued_changes_kept)
        std::vector<compartment_contents_change>().swap(queued_changes);
    else
        queued_changes.clear();
}
