// The script phase of a logic tick and the pass over the queued component actions.

#include "engine/core/math/scalar.h"
#include "engine/core/rate_limited_log.h"
#include "scripting/playlist_script_list.h"
#include "world/script_operators/script_operations.h"

#include <cmath>
#include <cstdint>

// Runs the add-on work of one tick in a fixed order: pending damage, queued script events, onTick,
// HTTP and, if the context has operations, the component actions. queue_component_action stores a
// copy of an action at age 0 and charges it to the owner that component_shares.current names at
// that moment. run_component_actions applies it at age 0, ages it by one each pass and gives the
// share back when it leaves the list. Events and actions are both bounded, so a script that keeps
// queueing cannot hold the tick or grow the action list without end.
void playlist_script_list::run_script_phase(const addon_script_context& context, std::int64_t clock_rate)
{
    m_tick_thread = std::this_thread::get_id();
    // A context without a log keeps the one set by an earlier tick.
    if (context.log != nullptr)
        log = context.log;
    deliver_pending_damage();
    // 1. The held-back events, those that callbacks queue meanwhile included.
    std::uint32_t delivered = 0;
    // Without the limit, a callback that queues a new event for each one it receives would keep
    // this loop running forever.
    while (!script_events.empty() && delivered < phase_delivery_limit)
    {
        // Popped into a copy first, because callbacks may append to script_events while this event
        // is still in use.
        const script_event event = script_events.pop_front();
        ++delivered;
        deliver_script_event(event);
    }
    if (!script_events.empty())
        print_cap("addon_script_events",
                  "[ERROR] add-on script events: 4096 delivered in one tick, the rest wait");
    // 2. onTick.
    tick_scripts(context, clock_rate);
    // 3. HTTP.
    playlists_http_update();
    // 4. Component actions.
    if (context.operations != nullptr)
        run_component_actions(context.operations->components, context.peers);
}

// Gives null when the list is full, with the shares untouched, so callers must test the result.
// The age and owner in the caller's action are overwritten.
queued_component_action* playlist_script_list::queue_component_action(const queued_component_action& action)
{
    if (component_actions.size() >= component_action_limit)
    {
        print_cap("addon_component_actions",
                  "[ERROR] add-on component actions: the list holds 4096, an action is dropped");
        return nullptr;
    }
    queued_component_action& queued = component_actions.push_back(action);
    queued.age = 0;
    // The owner is kept in the entry because component_shares.current may name another script by
    // the time the share is removed.
    queued.owner = component_shares.current;
    component_shares.add(queued.owner);
    return &queued;
}

namespace
{

// Only the button kind looks at pressed; an unknown kind does nothing.
void apply_component_action(script_component_operations& operations, vx_network_api* peers,
                            const queued_component_action& action, bool pressed)
{
    // Values made from floats are truncated toward zero; one out of range (or NaN) reads as 0.
    const auto truncated = [](float value)
    { return std::fabs(value) < 2147483648.0f ? checked_int32(static_cast<double>(value)) : 0; };
    switch (action.kind)
    {
    case component_action_button:
        (void)operations.apply_button_at_voxel(peers, action.vehicle_id, action.voxel, pressed);
        break;
    case component_action_keypad:
        (void)operations.apply_keypad_at_voxel(peers, action.vehicle_id, action.voxel, action.a, action.b);
        break;
    case component_action_tank:
        (void)operations.apply_tank_at_voxel(peers, action.vehicle_id, action.voxel, action.a, action.c);
        break;
    case component_action_battery:
        (void)operations.apply_battery_at_voxel(peers, action.vehicle_id, action.voxel, action.a);
        break;
    // The amount passes through truncated: 3.9 becomes 3, and NaN fails the range comparison and
    // becomes 0.
    case component_action_hopper:
        (void)operations.apply_hopper_at_voxel(peers, action.vehicle_id, action.voxel, truncated(action.a),
                                               action.c);
        break;
    case component_action_weapon:
        (void)operations.apply_weapon_at_voxel(peers, action.vehicle_id, action.voxel, truncated(action.a));
        break;
    default:
        break;
    }
}

} // namespace

void playlist_script_list::run_component_actions(script_component_operations& operations,
                                                 vx_network_api* peers)
{
    // One compaction over the list; actions queued by the operations during the pass wait at the
    // back for the next one.
    const std::uint32_t count = component_actions.size();
    // kept never runs ahead of i, so writing a survivor there overwrites only entries already
    // read.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // A copy, since an operation may append to the list and move its storage.
        const queued_component_action action = component_actions.at(i);
        if (action.age == 0)
            apply_component_action(operations, peers, action, true);
        // With component_action_passes at 3, an action is applied at age 0, waits at age 1 and
        // leaves at age 2.
        if (action.age < component_action_passes - 1)
        {
            queued_component_action& stays = component_actions.at(kept++);
            stays = action;
            stays.age = action.age + 1;
            continue;
        }
        // A button is released in the pass that drops it; the other kinds act once, at age 0.
        if (action.kind == component_action_button)
            apply_component_action(operations, peers, action, false);
        component_shares.remove(action.owner);
    }
    // Closes the gap before the entries added during the pass. With 3 entries of which 1 stays and
    // 2 are added, indices 3 and 4 move to 1 and 2, and the list shrinks to 3.
    for (std::uint32_t i = count; i < component_actions.size(); ++i)
        component_actions.at(kept++) = component_actions.at(i);
    // The list refills every tick: keep its storage.
    while (component_actions.size() > kept)
        component_actions.pop_back_keeping_storage();
    if (component_actions.empty())
        component_shares.clear();
}
