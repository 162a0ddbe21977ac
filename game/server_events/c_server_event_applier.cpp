/*
 * Sorts the events of an update by type id and passes each to the applier of its group.
 * server_event_group makes the choice from tables of id ranges, and apply_events walks the list
 * and switches on the result. apply_server_events builds the one context that the appliers share
 * during the update. Two helpers, for copying character input and choosing the logic mode, stand
 * beside this path.
 */
#include "game/server_events/c_server_event_applier.h"

#include "engine/core/math/finite_or.h"
#include "net/messages/character_input_state.h"
#include "settings/c_application_data.h"
#include "world/characters/character_input_record.h"

#include <cmath>
#include <cstring>

namespace
{

// The highest id that is dispatched. An id above it is passed over before the group tables are
// read, so a new type needs this raised as well as a table entry.
constexpr std::uint32_t last_event_type = 173;

// Type ids of each group, as ranges [first, last].
struct type_range
{
    std::uint32_t first;
    std::uint32_t last;
};

// The tables share no id, so the order in which server_event_group tests them does not affect the
// result. An id added to two tables would go to the group tested first.
constexpr type_range passed_over_types[] = {{2, 2}, {4, 4}, {8, 8}, {88, 88}, {149, 149}};
constexpr type_range session_types[] = {{1, 1},     {3, 3},     {5, 5},     {9, 10},   {120, 121},
                                        {133, 133}, {138, 141}, {144, 144}, {170, 170}};
constexpr type_range character_types[] = {{6, 7},   {11, 22},  {31, 31},   {36, 40},   {82, 82},
                                          {91, 94}, {96, 100}, {125, 125}, {156, 156}, {162, 164}};
constexpr type_range vehicle_types[] = {{23, 30},   {32, 35},   {41, 51},   {126, 126}, {130, 132},
                                        {142, 142}, {145, 148}, {150, 154}, {161, 161}, {171, 173}};
constexpr type_range world_types[] = {{52, 58},   {64, 81},   {83, 83},   {89, 89},   {95, 95},
                                      {105, 105}, {116, 116}, {118, 119}, {122, 124}, {137, 137},
                                      {157, 157}, {165, 166}, {168, 168}};

// Both ends of a range count as inside, so {9, 10} matches 9 and 10. The array's length comes from
// its type, and a table can grow without a count to update.
template <std::size_t N>
bool in_ranges(const type_range (&ranges)[N], std::uint32_t type_id)
{
    for (const type_range& range : ranges)
    {
        if (type_id >= range.first && type_id <= range.last)
        {
            return true;
        }
    }
    return false;
}

} // namespace

e_server_event_group server_event_group(std::uint32_t type_id)
{
    if (type_id == 0 || type_id > last_event_type || in_ranges(passed_over_types, type_id))
    {
        return e_server_event_group::passed_over;
    }
    // Type 24, for example, is in no session range, falls between 11..22 and 31 in the character
    // table, and matches 23..30 in the vehicle table.
    if (in_ranges(session_types, type_id))
    {
        return e_server_event_group::session;
    }
    if (in_ranges(character_types, type_id))
    {
        return e_server_event_group::characters;
    }
    if (in_ranges(vehicle_types, type_id))
    {
        return e_server_event_group::vehicles;
    }
    if (in_ranges(world_types, type_id))
    {
        return e_server_event_group::world;
    }
    // The environment group has no table: an id up to the limit that no table lists ends here,
    // such as 107 or 158. Forgetting a table entry therefore sends the event here instead of
    // dropping it.
    return e_server_event_group::environment;
}

void character_input_copy(character_input_record& target, const c_character_input_state& source)
{
    // The copy below takes its length from the target, so a source of another size must stop the
    // build; otherwise it could read past the source or leave bytes behind.
    static_assert(sizeof(source.buttons) == sizeof(target.buttons));
    std::memcpy(target.buttons.data(), source.buttons.data(), sizeof(target.buttons));
    for (std::size_t i = 0; i < target.axes.size(); ++i)
    {
        target.axes[i] = finite_or_zero(source.axes[i]);
    }
    // The record keeps both pairs in one four-part value: move in the first two places, look in
    // the last two.
    target.move = {finite_or_zero(source.move.x), finite_or_zero(source.move.y),
                   finite_or_zero(source.look.x), finite_or_zero(source.look.y)};
    target.mode = source.mode ? 1 : 0;
    // Three flags are reduced to 0 or 1, while axes_changed is passed through with its value
    // unchanged.
    target.change_flags = {static_cast<std::uint8_t>(source.buttons_changed ? 1 : 0), source.axes_changed,
                           static_cast<std::uint8_t>(source.move_changed ? 1 : 0),
                           static_cast<std::uint8_t>(source.other_changed ? 1 : 0)};
}

std::uint32_t server_event_logic_mode(const c_server_event_state& state,
                                      const c_application_data& application)
{
    return state.mode_override ? 3u : application.preferences.game_mode;
}

namespace
{
void apply_events(server_event_context& context, c_server_to_client_event_list& events)
{
    // The count is read once: an applier never adds to the list it is applying.
    const std::uint32_t count = events.size();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The list keeps ownership; the pointer is borrowed for this pass only.
        c_server_to_client_event* event = events.at(i).get();
        // An empty slot is skipped and the events after it still apply.
        if (event == nullptr)
        {
            continue;
        }
        switch (server_event_group(event->type_id))
        {
        case e_server_event_group::passed_over:
            break;
        case e_server_event_group::session:
            apply_session_event(context, *event);
            break;
        case e_server_event_group::characters:
            apply_character_event(context, *event);
            break;
        case e_server_event_group::vehicles:
            apply_vehicle_event(context, *event);
            break;
        case e_server_event_group::world:
            apply_world_event(context, *event);
            break;
        case e_server_event_group::environment:
            // A stale motion state is not appended; the events behind it still apply, so no
            // reliable event of the update is lost.
            (void)apply_environment_event(context, *event);
            break;
        }
    }
}
} // namespace

void apply_server_events(c_server_event_state& state, vx_platform* platform, c_client_session& network,
                         c_resource_manager_deferred& deferred_events, c_server_to_client_event_list& events,
                         c_application_data& application, weather_peer_events* weather_peers)
{
    // The members are filled by position, so this order must match server_event_context. Without
    // authority the weather peers become null even if the caller gave some. The list of teleported
    // peers starts empty for each update and lasts until its final event, which is why one context
    // serves the whole list.
    server_event_context context{
        state, platform, network, state.is_authority ? weather_peers : nullptr, deferred_events, application};
    apply_events(context, events);
}
