/*
 * Lua C functions that let scripts read and change the running game's settings, money, tiles,
 * weather and clock through the host record each closure carries as its upvalue. A typical call
 * checks its argument count, reads its arguments, fetches the script operations and then pushes
 * results or applies the change. When there are no operations, the outcome depends on the
 * function: a Lua error, nil, zero, or no result at all. Changes to settings are written at once,
 * but the requests that announce them are only marked as owed in the shared api state.
 * lua_api_flush_settings_requests later turns those marks into queue entries, so it has to run
 * after the scripts have.
 */
#include "scripting/api/lua_api_server_world.h"

#include "engine/core/math/scalar.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/api/lua_api_server.h"
#include "scripting/c_playlist_lua_script.h"
#include "settings/c_game_settings.h"
#include "vehicle/microcontroller/lua/c_lua_script.h"
#include "world/scene/script_chat_sink.h"
#include "world/script_operators/script_operations.h"
#include "world/tiles/c_world_tiles.h"

#include <lua.hpp>

#include <array>
#include <cmath>
#include <string_view>

namespace
{

// Raised by scene_operations, so only the functions that fetch their operations through it can
// show this text to a script.
constexpr const char* scene_not_initialized = "Scene was not initialized";
// The widest search scripts may ask of the tile grid, in metres.
constexpr float widest_search = 200000.0f;
// Used by getTileTransform when no range is given; it still passes through search_range, and lies
// below the widest search, so it is not clamped.
constexpr float default_tile_search = 50000.0f;

// The kind decides how an entry is read and whether it can be written. The first two go through a
// member pointer, the others through a field named in push_setting. setGameSetting stores only the
// two switches and the starting currency; the day length, sunrise and sunset are read-only to
// scripts.
enum class e_setting_kind : std::uint8_t
{
    game_switch,
    difficulty_switch,
    starting_currency,
    day_night_length,
    sunrise,
    sunset,
};

// One row of the settings table. The kind and the pointers must agree, because readers choose the
// pointer by kind and dereference it without a null check; the three helpers below keep them in
// step.
struct script_game_setting
{
    // A view, not a copy, so it must refer to text that lives as long as the table, as the string
    // literals do.
    std::string_view name;
    e_setting_kind kind;
    // Pointers to members rather than to values: the table holds no settings object and is applied
    // to whichever one the caller passes.
    bool c_game_settings::*game = nullptr;
    bool c_difficulty_settings::*difficulty = nullptr;
};

// Builds a row for a bool held directly in c_game_settings; the difficulty pointer stays null.
constexpr script_game_setting game_switch(std::string_view name, bool c_game_settings::*field)
{
    return {name, e_setting_kind::game_switch, field, nullptr};
}

// Builds a row for a bool in the nested difficulty settings, reached through settings.difficulty.
constexpr script_game_setting difficulty_switch(std::string_view name, bool c_difficulty_settings::*field)
{
    return {name, e_setting_kind::difficulty_switch, nullptr, field};
}

// Builds a row without a member pointer; the kind alone must lead push_setting to the field, so a
// new number needs its own kind and its own case there.
constexpr script_game_setting number_setting(std::string_view name, e_setting_kind kind)
{
    return {name, kind, nullptr, nullptr};
}

using gs = c_game_settings;
using ds = c_difficulty_settings;

// The size is fixed by script_game_setting_count, so a new row means raising that count too. Too
// many rows do not compile, but too few leave a trailing row with an empty name, the first kind
// and null pointers, which push_setting would then dereference. Some script names differ from
// their fields: "settings_menu" is creative_menu, "map_teleport" is dev_goto and
// "settings_menu_lock" is host_lock.
const std::array<script_game_setting, script_game_setting_count> script_game_settings{
    difficulty_switch("third_person", &ds::third_person),
    difficulty_switch("third_person_vehicle", &ds::third_person_vehicle),
    difficulty_switch("vehicle_damage", &ds::vehicle_damage),
    difficulty_switch("player_damage", &ds::player_damage),
    difficulty_switch("npc_damage", &ds::npc_damage),
    difficulty_switch("sharks", &ds::sharks),
    number_setting("starting_currency", e_setting_kind::starting_currency),
    difficulty_switch("fast_travel", &ds::fast_travel),
    difficulty_switch("teleport_vehicle", &ds::teleport_vehicle),
    difficulty_switch("rogue_mode", &ds::rogue_mode),
    difficulty_switch("megalodon", &ds::megalodon),
    difficulty_switch("lightning", &ds::lightning),
    difficulty_switch("map_show_players", &ds::map_show_players),
    difficulty_switch("map_show_vehicles", &ds::map_show_vehicles),
    difficulty_switch("show_3d_waypoints", &ds::show_3d_waypoints),
    difficulty_switch("show_name_plates", &ds::show_name_plates),
    number_setting("day_night_length", e_setting_kind::day_night_length),
    number_setting("sunrise", e_setting_kind::sunrise),
    number_setting("sunset", e_setting_kind::sunset),
    game_switch("infinite_money", &gs::infinite_money),
    game_switch("settings_menu", &gs::creative_menu),
    game_switch("unlock_all_islands", &gs::unlock_all_islands),
    game_switch("infinite_batteries", &gs::infinite_batteries),
    game_switch("infinite_fuel", &gs::infinite_fuel),
    game_switch("engine_overheating", &gs::engine_overheating),
    game_switch("ceasefire", &gs::ceasefire),
    game_switch("infinite_ammo", &gs::infinite_ammo),
    game_switch("no_clip", &gs::no_clip),
    game_switch("map_teleport", &gs::dev_goto),
    game_switch("cleanup_vehicle", &gs::cleanup_vehicle),
    game_switch("clear_fow", &gs::clear_fow),
    game_switch("vehicle_spawning", &gs::vehicle_spawning),
    game_switch("photo_mode", &gs::photo_mode),
    game_switch("respawning", &gs::respawning),
    game_switch("settings_menu_lock", &gs::host_lock),
    game_switch("despawn_on_leave", &gs::despawn_on_leave),
    game_switch("unlock_all_components", &gs::unlock_all_components),
    game_switch("override_weather", &gs::override_weather),
};

// Pushes exactly one value for each kind, which the lua_setfield after it relies on. A kind
// without a case would push nothing and make that call take the wrong stack slot.
void push_setting(lua_State* state, const script_game_setting& setting, c_game_settings& settings)
{
    switch (setting.kind)
    {
    // The member access binds tighter than the pointer-to-member operator, so this reads as
    // settings.*(setting.game) and needs no parentheses.
    case e_setting_kind::game_switch:
        lua_pushboolean(state, settings.*setting.game ? 1 : 0);
        return;
    case e_setting_kind::difficulty_switch:
        lua_pushboolean(state, settings.difficulty.*setting.difficulty ? 1 : 0);
        return;
    case e_setting_kind::starting_currency:
        lua_pushinteger(state, settings.difficulty.starting_currency);
        return;
    // The value is narrowed to float before being widened again, so scripts see it with float
    // precision, about seven significant digits.
    case e_setting_kind::day_night_length:
        lua_pushnumber(state, static_cast<lua_Number>(static_cast<float>(settings.day_night_length)));
        return;
    case e_setting_kind::sunrise:
        lua_pushnumber(state, static_cast<lua_Number>(settings.sunrise));
        return;
    case e_setting_kind::sunset:
        lua_pushnumber(state, static_cast<lua_Number>(settings.sunset));
        return;
    }
}

// server.getGameSettings(): every readable setting by its name.
int lua_api_server_get_game_settings(lua_State* state)
{
    lua_api_check_count(state, 0);
    // Without operations the script gets nil instead of a table, so it must test the result before
    // indexing it.
    if (lua_api_operations(state) == nullptr)
    {
        lua_pushnil(state);
        return 1;
    }
    c_game_settings& settings = game_settings_get();
    // Room for 37 named fields, the 38 settings less the one skipped below. This is only a size
    // hint; a wrong number would cost a rehash, not a field.
    lua_createtable(state, 0, static_cast<int>(script_game_setting_count - 1));
    for (const script_game_setting& setting : script_game_settings)
    {
        // The starting currency can be set by name but is not reported.
        if (setting.kind == e_setting_kind::starting_currency)
            continue;
        push_setting(state, setting, settings);
        // The value sits on top, so the table is at -2, and lua_setfield pops the value again. The
        // name is copied because a string_view does not promise the terminating zero Lua needs;
        // the temporary lives until the call is over.
        lua_setfield(state, -2, std::string(setting.name).c_str());
    }
    return 1;
}

// server.setGameSetting(name, value): the first setting of that name takes the value; the sync
// of every flag to the server's own queue is owed whatever the name.
int lua_api_server_set_game_setting(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::string_view name = lua_api_string(state, 1);
    // The second argument is read both as a bool and as a number, because the kind of the setting,
    // which decides between them, is known only once the name is found.
    const bool on = lua_api_bool(state, 2);
    const double number = lua_api_number(state, 2);
    c_game_settings& settings = game_settings_get();
    for (const script_game_setting& setting : script_game_settings)
    {
        // An exact, case-sensitive match. An unknown name runs off the end of the table and stores
        // nothing.
        if (setting.name != name)
            continue;
        // The other kinds match none of these branches, so naming "sunrise" changes no value yet
        // still ends the search.
        if (setting.kind == e_setting_kind::game_switch)
            settings.*setting.game = on;
        else if (setting.kind == e_setting_kind::difficulty_switch)
            settings.difficulty.*setting.difficulty = on;
        else if (setting.kind == e_setting_kind::starting_currency)
        {
            // Truncated as a 32-bit integer; the starting purse is never below nothing.
            const std::int32_t amount = checked_int32(number);
            // The clamp comes before the unsigned cast, as -1 would otherwise turn into
            // 4294967295. So 5000.9 stores 5000 and -20 stores 0.
            settings.difficulty.starting_currency = static_cast<std::uint32_t>(amount < 0 ? 0 : amount);
        }
        break;
    }
    // The setting has already been stored here. Without a host, operations, session or own queue
    // the change stands, but no request is owed for it.
    script_host_record* host = lua_api_host(state);
    if (host == nullptr || host->operations == nullptr || host->session == nullptr ||
        host->session->own_requests() == nullptr)
        return 0;
    script_operations& operations = *host->operations;
    // Nothing is sent yet: the queue is remembered and used by the flush, so it must still exist
    // when the flush runs.
    operations.api.settings_requests = host->session->own_requests();
    operations.api.settings_sync_owed = true;
    // Only switching it on owes a purchase. Switching it off later in the same phase does not
    // withdraw one already owed.
    if (name == "unlock_all_islands" && on)
        operations.api.islands_purchase_owed = true;
    return 0;
}

// server.setCurrency(currency [, research]): the world's money, told to every player but the
// server's own.
int lua_api_server_set_currency(lua_State* state)
{
    // The second argument is optional, so both counts are accepted here instead of one fixed count
    // being checked.
    const int count = lua_gettop(state);
    if (count != 1 && count != 2)
        lua_raise_error_at_line(state, lua_api_wrong_count);
    const std::int32_t currency = checked_int32(static_cast<double>(lua_api_integer(state, 1)));
    // The 0 is a placeholder for a missing argument and is never stored, since the research points
    // are written only when two arguments came.
    const std::int32_t research =
        count == 2 ? checked_int32(static_cast<double>(lua_api_integer(state, 2))) : 0;
    // Checked before anything is written, so a missing application or missing operations leaves
    // the money as it was.
    script_host_record* host = lua_api_host(state);
    if (host == nullptr || host->application == nullptr || host->operations == nullptr)
        return 0;
    script_operations& operations = *host->operations;
    operations.world.set_currency(currency);
    if (count == 2)
        operations.world.set_research_points(research);
    // The new amounts are already in the world at this point; a missing session or a refused
    // output only keeps the players from being told.
    if (host->session == nullptr || !lua_api_take_output(state))
        return 0;
    // Both amounts are read back from the world rather than taken from the arguments. After
    // setCurrency(5000) the event therefore carries the research points the world holds, not the
    // placeholder 0.
    const std::int32_t now_currency = operations.world.get_currency();
    const std::int32_t now_research = operations.world.get_research_points();
    host->session->visit_joined_updates(
        [&](std::uint16_t peer_id, c_server_to_client_event_list& events)
        {
            // Peer id 0 is the server's own player, which gets no event.
            if (peer_id != 0)
                queue_event_set_currency(events, now_currency, now_research);
        });
    return 0;
}

// Gives 0 when there are no operations, which a script cannot tell from having no money.
int lua_api_server_get_currency(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations* operations = lua_api_operations(state);
    lua_pushinteger(state, operations != nullptr ? operations->world.get_currency() : 0);
    return 1;
}

// Falls back to 0 without operations, as getCurrency does.
int lua_api_server_get_research_points(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations* operations = lua_api_operations(state);
    lua_pushinteger(state, operations != nullptr ? operations->world.get_research_points() : 0);
    return 1;
}

// Returns a reference, so it depends on the raise never coming back: the error leaves the calling
// function before the null pointer could be dereferenced. Use it where a script should see an
// error rather than an empty result.
script_operations& scene_operations(lua_State* state)
{
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        lua_raise_error_at_line(state, scene_not_initialized);
    return *operations;
}

// A search range as the tile grid takes it: finite, 0 up to the widest search; none otherwise.
bool search_range(double value, float& out)
{
    // Tested before the clamp because NaN fails both comparisons there and would pass through
    // unchanged. Thus -5 gives 0, 250000 gives 200000, and infinity gives false with the output
    // left untouched.
    if (!std::isfinite(value))
        return false;
    out = static_cast<float>(value < 0.0 ? 0.0 : (value > widest_search ? widest_search : value));
    return true;
}

// Hands back a matrix whether or not a tile was found, along with the found flag. On failure the
// origin is replaced by a default vector, so callers need not care what a failed search left in
// it.
int push_tile_origin(lua_State* state, const vx_vec3d& origin, bool found)
{
    vx_mat4d result;
    result.set_translation(found ? origin : vx_vec3d());
    return lua_api_push_matrix_result(state, result, found);
}

// server.getOceanTransform(matrix, min, max): an open-sea tile at a distance between the two.
int lua_api_server_get_ocean_transform(lua_State* state)
{
    lua_api_check_count(state, 3);
    const vx_mat4d position = lua_api_matrix(state, 1);
    const double near = lua_api_number(state, 2);
    const double far = lua_api_number(state, 3);
    script_operations& operations = scene_operations(state);
    float near_range = 0.0f;
    float far_range = 0.0f;
    vx_vec3d origin;
    // The conditions run left to right, so the search happens only after both ranges were
    // accepted. Each range is clamped on its own; their order is not checked here.
    const bool found = search_range(near, near_range) && search_range(far, far_range) &&
                       operations.world.find_ocean_transform(position, near_range, far_range, origin);
    return push_tile_origin(state, origin, found);
}

// server.getTileTransform(matrix, name [, range]): the nearest tile of that file.
int lua_api_server_get_tile_transform(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count != 2 && count != 3)
        lua_raise_error_at_line(state, lua_api_wrong_count);
    const vx_mat4d position = lua_api_matrix(state, 1);
    const vx_string name(lua_api_string(state, 2));
    // The default is substituted before the range check, so given and missing ranges take the same
    // path from here on.
    const double range = count == 3 ? lua_api_number(state, 3) : default_tile_search;
    script_operations& operations = scene_operations(state);
    float search = 0.0f;
    vx_vec3d origin;
    const bool found =
        search_range(range, search) && operations.world.find_tile_transform(position, name, search, origin);
    return push_tile_origin(state, origin, found);
}

// push_start_tile does the pushing itself and must leave one value on the stack however it ends,
// because 1 is returned regardless of its result. The position it fills in is not used.
int lua_api_server_get_start_tile(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations& operations = scene_operations(state);
    vx_vec3d position;
    (void)operations.world.push_start_tile(position, state);
    return 1;
}

// server.getTile(matrix): the tile record under the position.
int lua_api_server_get_tile(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d position = lua_api_matrix(state, 1);
    script_operations& operations = scene_operations(state);
    const c_pseudo_data_tile* tile = operations.world.get_tile_at(position);
    // A table is returned even without a tile, then left empty. Scripts can index it straight away
    // and read nil, or test the second result.
    lua_createtable(state, 0, tile != nullptr ? 4 : 0);
    if (tile != nullptr)
    {
        // The length is passed along, so the name needs no terminating zero.
        lua_pushlstring(state, tile->file_name.view().data(), tile->file_name.view().size());
        lua_setfield(state, -2, "name");
        lua_pushnumber(state, static_cast<lua_Number>(tile->sea_floor_height));
        lua_setfield(state, -2, "sea_floor");
        lua_pushinteger(state, static_cast<lua_Integer>(tile->purchase_cost));
        lua_setfield(state, -2, "cost");
        lua_pushboolean(state, tile->purchased ? 1 : 0);
        lua_setfield(state, -2, "purchased");
    }
    // The second result tells an empty table for a missing tile from a filled one.
    lua_pushboolean(state, tile != nullptr ? 1 : 0);
    return 2;
}

// Without operations it returns no value, which a script reads as nil; false is given only when
// the world was actually asked.
int lua_api_server_get_tile_purchased(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d position = lua_api_matrix(state, 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    lua_pushboolean(state, operations->world.is_tile_purchased(position) ? 1 : 0);
    return 1;
}

// Returns two counts followed by two amounts. The result of the lookup is ignored, so any output
// it leaves unwritten reaches the script as the 0 it started with.
int lua_api_server_get_tile_inventory(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d position = lua_api_matrix(state, 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    float first_amount = 0.0f;
    float second_amount = 0.0f;
    (void)operations->world.get_tile_inventory(position, first, second, first_amount, second_amount);
    lua_pushinteger(state, static_cast<lua_Integer>(first));
    lua_pushinteger(state, static_cast<lua_Integer>(second));
    lua_pushnumber(state, static_cast<lua_Number>(first_amount));
    lua_pushnumber(state, static_cast<lua_Number>(second_amount));
    return 4;
}

// server.setTileInventory(matrix, count, count, amount, amount): amounts that are not finite
// change nothing.
int lua_api_server_set_tile_inventory(lua_State* state)
{
    lua_api_check_count(state, 5);
    const vx_mat4d position = lua_api_matrix(state, 1);
    const std::uint32_t first = static_cast<std::uint32_t>(lua_api_integer(state, 2));
    const std::uint32_t second = static_cast<std::uint32_t>(lua_api_integer(state, 3));
    const float first_amount = lua_api_float(state, 4);
    const float second_amount = lua_api_float(state, 5);
    script_operations* operations = lua_api_operations(state);
    // lua_api_take_output comes last in the chain, so a call already turned down for missing
    // operations or a non-finite amount never reaches it.
    if (operations == nullptr || !std::isfinite(first_amount) || !std::isfinite(second_amount) ||
        !lua_api_take_output(state))
        return 0;
    (void)operations->world.set_tile_inventory(position, first, second, first_amount, second_amount, nullptr);
    return 0;
}

// Only the translation of the matrix matters. push_weather pushes the results and returns their
// number, which is passed to Lua as it is.
int lua_api_server_get_weather(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d position = lua_api_matrix(state, 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    return operations->environment.push_weather(state, position.translation());
}

int lua_api_server_set_weather(lua_State* state)
{
    lua_api_check_count(state, 3);
    const float fog = lua_api_float(state, 1);
    const float rain = lua_api_float(state, 2);
    const float wind = lua_api_float(state, 3);
    script_operations* operations = lua_api_operations(state);
    // The output is asked for only once operations are known to exist.
    if (operations == nullptr || !lua_api_take_output(state))
        return 0;
    operations->environment.set_weather(nullptr, fog, rain, wind);
    return 0;
}

// As with the weather, push_time both pushes the results and supplies the count returned to Lua.
int lua_api_server_get_time(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    return operations->environment.push_time(state);
}

// Results come in the order day, month, year. get_date also fills in the single date value, which
// is dropped here and returned by getDateValue.
int lua_api_server_get_date(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    std::int32_t value = 0;
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    operations->environment.get_date(value, day, month, year);
    lua_pushinteger(state, day);
    lua_pushinteger(state, month);
    lua_pushinteger(state, year);
    return 3;
}

// Makes the same get_date call as getDate but keeps only the single value.
int lua_api_server_get_date_value(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return 0;
    std::int32_t value = 0;
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    operations->environment.get_date(value, day, month, year);
    lua_pushinteger(state, value);
    return 1;
}

// server.setAudioMood(peer_id, mood): event 170 to the peer, or to every one for -1.
int lua_api_server_set_audio_mood(lua_State* state)
{
    lua_api_check_count(state, 2);
    // The narrowing to 16 bits is what turns -1 into 65535, the id then passed on for every peer.
    const auto peer_id = static_cast<std::uint16_t>(checked_int32(lua_api_number(state, 1)));
    const auto mood = static_cast<std::uint32_t>(checked_int32(lua_api_number(state, 2)));
    (void)lua_api_send_output(state, peer_id,
                              [&](c_server_to_client_event_list& events)
                              {
                                  // A new event is made on each run of the callback, since the
                                  // list takes ownership of it and one object could not be moved
                                  // into two lists.
                                  auto event = vx_make_owned<c_server_to_client_event_set_audio_mood>();
                                  event->mood = mood;
                                  events.push_back(std::move(event));
                              });
    return 0;
}

// Addresses every peer, so it takes no arguments, and the outcome of the sending is not reported
// to the script.
int lua_api_server_clear_radiation(lua_State* state)
{
    lua_api_check_count(state, 0);
    (void)lua_api_send_output(state, server_every_peer,
                              [](c_server_to_client_event_list& events)
                              { queue_event_clear_radiation(events); });
    return 0;
}

// luaL_setfuncs stops at the null row, so new functions go above it. "getStartTile" and
// "getStartIsland" are two names for the same function.
const luaL_Reg lua_api_server_world_functions[] = {
    {"getGameSettings", lua_api_server_get_game_settings},
    {"setGameSetting", lua_api_server_set_game_setting},
    {"setCurrency", lua_api_server_set_currency},
    {"getCurrency", lua_api_server_get_currency},
    {"getResearchPoints", lua_api_server_get_research_points},
    {"getOceanTransform", lua_api_server_get_ocean_transform},
    {"getTileTransform", lua_api_server_get_tile_transform},
    {"getStartTile", lua_api_server_get_start_tile},
    {"getStartIsland", lua_api_server_get_start_tile},
    {"getTile", lua_api_server_get_tile},
    {"getTilePurchased", lua_api_server_get_tile_purchased},
    {"getTileInventory", lua_api_server_get_tile_inventory},
    {"setTileInventory", lua_api_server_set_tile_inventory},
    {"getWeather", lua_api_server_get_weather},
    {"setWeather", lua_api_server_set_weather},
    {"getTime", lua_api_server_get_time},
    {"getDate", lua_api_server_get_date},
    {"getDateValue", lua_api_server_get_date_value},
    {"setAudioMood", lua_api_server_set_audio_mood},
    {"clearRadiation", lua_api_server_clear_radiation},
    {nullptr, nullptr},
};

} // namespace

// The host is stored as a light userdata, a bare pointer that Lua neither owns nor keeps alive, so
// the record must outlive every closure made here.
void register_lua_api_server_world(lua_State* state, script_host_record* host)
{
    lua_pushlightuserdata(state, host);
    // With the pointer on top, the table lies just below it, where luaL_setfuncs expects it. Each
    // closure gets its own copy of the upvalue, and the pushed one is popped afterwards.
    luaL_setfuncs(state, lua_api_server_world_functions, 1);
}

void lua_api_flush_settings_requests(script_api_state& api)
{
    // Leaving here keeps both marks as they are, so anything owed waits for a flush that has a
    // queue.
    script_request_queue* queue = api.settings_requests;
    if (queue == nullptr)
        return;
    // Pushed ahead of the settings sync, so when both are owed the purchase stands first in the
    // queue.
    if (api.islands_purchase_owed)
        queue->push(vx_make_owned<c_client_to_server_request_purchase_islands_all>());
    if (api.settings_sync_owed)
    {
        // The settings are read now, not when the scripts called. If no_clip was switched on and
        // then off within one phase, a single sync goes out with it off.
        const c_game_settings& s = game_settings_get();
        const c_difficulty_settings& d = s.difficulty;
        // The flags are matched by position alone. They are all switches, so two swapped lines
        // would still compile and send the wrong values; a new flag must be placed exactly where
        // the message expects it. The list is not the script table: it includes auto_refuel,
        // override_time and override_wind, which scripts cannot name, and omits rogue_mode,
        // despawn_on_leave, unlock_all_islands and unlock_all_components.
        queue_request_sync_creative_menu_settings(*queue, {s.host_lock,
                                                           d.vehicle_damage,
                                                           d.npc_damage,
                                                           d.player_damage,
                                                           d.sharks,
                                                           d.megalodon,
                                                           d.lightning,
                                                           d.auto_refuel,
                                                           s.infinite_money,
                                                           s.infinite_batteries,
                                                           s.infinite_fuel,
                                                           s.engine_overheating,
                                                           s.ceasefire,
                                                           s.infinite_ammo,
                                                           d.map_show_players,
                                                           d.map_show_vehicles,
                                                           d.show_3d_waypoints,
                                                           d.third_person,
                                                           d.third_person_vehicle,
                                                           d.show_name_plates,
                                                           s.no_clip,
                                                           s.dev_goto,
                                                           d.fast_travel,
                                                           d.teleport_vehicle,
                                                           s.cleanup_vehicle,
                                                           s.clear_fow,
                                                           s.vehicle_spawning,
                                                           s.photo_mode,
                                                           s.respawning,
                                                           s.override_weather,
                                                           s.override_time,
                                                           s.override_wind,
                                                           s.creative_menu});
    }
    // Cleared only after the requests are in the queue, so a second flush with no new
    // setGameSetting call between them pushes nothing. The queue pointer itself is kept.
    api.islands_purchase_owed = false;
    api.settings_sync_owed = false;
}
