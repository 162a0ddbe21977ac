/*
 * Turns script calls into events that add or remove map objects, labels, lines and popups on
 * players' screens. Apart from the call that hands out ids, the functions read and convert their
 * arguments and then give map_send a callable that fills an event list for the chosen peer. Texts
 * are cut, colours packed and marker heights fixed before that callable runs. No list of what is
 * shown is kept here: the ui id is the only link between an addition and its later removal, so the
 * script has to remember it.
 */
#include "scripting/api/lua_api_server_map.h"

#include "net/messages/server_to_client_event_pushes.h"
#include "scripting/addon_files.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/c_playlist_lua_script.h"
#include "world/scene/script_chat_sink.h"
#include "world/script_operators/script_operations.h"

#include <lua.hpp>

#include <bit>
#include <cstdint>
#include <string_view>

namespace
{

// Bytes of one text a script sends to players; longer texts are cut on a UTF-8 boundary.
constexpr std::size_t map_text_bytes = 4096;
// Height of map objects and labels.
constexpr double map_marker_height = 50.0;
// Used whole when a call has no colour arguments, and channel by channel as the fallback in
// map_colour.
constexpr vx_color map_default_colour{220, 0, 0, 255};

// The limit holds for each text on its own: the label and the hover label of one map object may
// take 4096 bytes each.
vx_string map_text(lua_State* state, int index)
{
    return vx_string(addon_cut_utf8(lua_api_string(state, index), map_text_bytes));
}

// A channel read as an integer: min(value, 255) compared unsigned, so a negative value gives 255.
std::uint8_t map_channel(lua_State* state, int index)
{
    // The cast to unsigned turns -1 into the largest 64-bit value, so one comparison handles both
    // ends: -1 and 300 give 255, 128 stays 128.
    const std::uint64_t value = static_cast<std::uint64_t>(lua_api_integer(state, index));
    return static_cast<std::uint8_t>(value < 255u ? value : 255u);
}

// The colour of the four arguments from `first`; a nil argument keeps the default channel when
// `nil_keeps_default`, else reads 0.
vx_color map_colour(lua_State* state, int first, bool nil_keeps_default)
{
    // The callers have already checked the argument count, so the four indices exist and nil here
    // means a nil the script passed.
    const auto channel = [&](int index, std::uint8_t fallback) -> std::uint8_t
    { return nil_keeps_default && lua_isnil(state, index) ? fallback : map_channel(state, index); };
    // A braced list is evaluated left to right, so the channels are read in argument order. With
    // nil_keeps_default, the arguments nil, 128, nil, nil give 220, 128, 0, 255.
    return {channel(first, map_default_colour.r), channel(first + 1, map_default_colour.g),
            channel(first + 2, map_default_colour.b), channel(first + 3, map_default_colour.a)};
}

// The colour as the events carry it: the bytes r, g, b, a in order.
std::int32_t map_colour_value(const vx_color& colour)
{
    // Each byte is widened to unsigned before its shift, so an alpha of 255 moved up 24 bits stays
    // clear of the sign bit of int. The default colour packs to 0xFF0000DC, which is -16776996 as
    // the signed value returned.
    const std::uint32_t packed =
        static_cast<std::uint32_t>(colour.r) | (static_cast<std::uint32_t>(colour.g) << 8u) |
        (static_cast<std::uint32_t>(colour.b) << 16u) | (static_cast<std::uint32_t>(colour.a) << 24u);
    return std::bit_cast<std::int32_t>(packed);
}

// A position at marker height from two numbers taken through single precision.
vx_vec3d map_marker_position(lua_State* state, int x_index, int z_index)
{
    // Single precision holds whole numbers exactly only up to 16777216, so 16777217 arrives as
    // 16777216 even though the vector stores doubles.
    return {static_cast<double>(lua_api_float(state, x_index)), map_marker_height,
            static_cast<double>(lua_api_float(state, z_index))};
}

// The callables passed in capture the caller's locals by reference, so they have to run before
// this call returns and must not be stored. The result of the send is dropped: the script does not
// learn whether its event went out.
void map_send(lua_State* state, std::uint16_t peer_id, const script_event_maker& make)
{
    (void)lua_api_send_output(state, peer_id, make);
}

// For calls with optional trailing arguments. The default third count of -1 can never match,
// because lua_gettop is never negative, so callers with two forms leave it out. A trailing nil
// that the script writes out counts as an argument.
void map_check_counts(lua_State* state, int first, int second, int third = -1)
{
    const int count = lua_gettop(state);
    if (count != first && count != second && count != third)
        lua_raise_error_at_line(state, lua_api_wrong_count);
}

// server.getMapID(): the world's next ui id; 0, nothing counted, without operations.
int lua_api_server_get_map_id(lua_State* state)
{
    lua_api_check_count(state, 0);
    script_operations* operations = lua_api_operations(state);
    // The functions that add UI take whatever ui id the script passes and do not check here that
    // it came from this call.
    lua_pushinteger(state,
                    static_cast<lua_Integer>(operations != nullptr ? operations->world.next_map_id() : 0u));
    return 1;
}

// The four removals: (peer_id, ui_id), one event of the kind to the peer or to every one.
template <typename Push>
int map_remove_one(lua_State* state, const Push& push)
{
    // The kind of removal is chosen by the function passed as push, which gets the event list and
    // the ui id. Nothing checks that the id is in use.
    lua_api_check_count(state, 2);
    const std::uint16_t peer_id = lua_api_peer_id(state, 1);
    const std::uint32_t ui_id = lua_api_id(state, 2);
    map_send(state, peer_id, [&](c_server_to_client_event_list& events) { push(events, ui_id); });
    return 0;
}

// server.removeMapID(peer_id, ui_id): every kind of map UI of the id goes.
int lua_api_server_remove_map_id(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint16_t peer_id = lua_api_peer_id(state, 1);
    const std::uint32_t ui_id = lua_api_id(state, 2);
    map_send(state, peer_id,
             [ui_id](c_server_to_client_event_list& events)
             {
                 // One id may be shared by an object, a label, a popup and a line, and which of
                 // them exist is not known here, so all four removals are queued. They go into one
                 // list within a single send.
                 queue_event_remove_map_object(events, ui_id);
                 queue_event_remove_map_label(events, ui_id);
                 queue_event_remove_popup(events, ui_id);
                 queue_event_remove_map_line(events, ui_id);
             });
    return 0;
}

// server.addMapObject(peer_id, ui_id, position_type, marker_type, x, z, x2, z2, vehicle_parent,
// object_parent, label, radius, hover_label [, r, g, b, a])
int lua_api_server_add_map_object(lua_State* state)
{
    // The colour comes as all four channels or not at all: 14, 15 or 16 arguments raise an error.
    // To leave a single channel at its default, the script passes nil in its place.
    map_check_counts(state, 13, 17);
    const std::uint16_t peer_id = lua_api_peer_id(state, 1);
    const std::uint32_t ui_id = lua_api_id(state, 2);
    const std::uint32_t position_type = lua_api_id(state, 3);
    const std::uint32_t marker_type = lua_api_id(state, 4);
    // Arguments 5 and 6 give the first point, 7 and 8 the second. An x of 100 and a z of -250
    // become (100, 50, -250).
    const vx_vec3d first = map_marker_position(state, 5, 6);
    const vx_vec3d second = map_marker_position(state, 7, 8);
    const std::uint32_t vehicle_parent = lua_api_id(state, 9);
    const std::uint32_t object_parent = lua_api_id(state, 10);
    const vx_string label = map_text(state, 11);
    const float radius = lua_api_float(state, 12);
    const vx_string hover_label = map_text(state, 13);
    const std::int32_t colour =
        map_colour_value(lua_gettop(state) == 17 ? map_colour(state, 14, true) : map_default_colour);
    map_send(state, peer_id,
             [&](c_server_to_client_event_list& events)
             {
                 queue_event_add_map_object(events, ui_id, position_type, marker_type, first, second,
                                            vx_x32::of(vehicle_parent), vx_x32::of(object_parent), label,
                                            radius, hover_label, colour);
             });
    return 0;
}

// server.removeMapObject(peer_id, ui_id)
int lua_api_server_remove_map_object(lua_State* state)
{
    // Queues the removal of the object alone; a label, popup or line under the same id is not
    // touched.
    return map_remove_one(state, queue_event_remove_map_object);
}

// server.addMapLabel(peer_id, ui_id, label_type, name, x, z)
int lua_api_server_add_map_label(lua_State* state)
{
    lua_api_check_count(state, 6);
    const std::uint16_t peer_id = lua_api_peer_id(state, 1);
    const std::uint32_t ui_id = lua_api_id(state, 2);
    const std::uint32_t label_type = lua_api_id(state, 3);
    const vx_string name = map_text(state, 4);
    const vx_vec3d position = map_marker_position(state, 5, 6);
    map_send(state, peer_id,
             [&](c_server_to_client_event_list& events)
             {
                 // The event is created inside the callable and only copies what it captured, so
                 // every run would build a complete event of its own.
                 auto event = vx_make_owned<c_server_to_client_event_set_map_label>();
                 // The unsigned ids are carried in signed fields with their bits unchanged:
                 // 4294967295 travels as -1.
                 event->labels.push_back({position, name, std::bit_cast<std::int32_t>(label_type),
                                          std::bit_cast<std::int32_t>(ui_id)});
                 events.push_back(std::move(event));
             });
    return 0;
}

// server.removeMapLabel(peer_id, ui_id)
int lua_api_server_remove_map_label(lua_State* state)
{
    return map_remove_one(state, queue_event_remove_map_label);
}

// server.addMapLine(peer_id, ui_id, start_matrix, end_matrix, width [, r, g, b, a]): the line lies
// at height 0.
int lua_api_server_add_map_line(lua_State* state)
{
    map_check_counts(state, 5, 9);
    const vx_mat4d start_matrix = lua_api_matrix(state, 3);
    const vx_mat4d end_matrix = lua_api_matrix(state, 4);
    const std::uint16_t peer_id = lua_api_peer_id(state, 1);
    const std::uint32_t ui_id = lua_api_id(state, 2);
    const float width = lua_api_float(state, 5);
    // Unlike for map objects, a nil channel reads 0 here: nil, 255, 0, 255 gives a red of 0 and
    // not the default 220. A nil alpha likewise becomes 0. The default applies only when all four
    // are left out.
    const std::int32_t colour =
        map_colour_value(lua_gettop(state) == 9 ? map_colour(state, 6, false) : map_default_colour);
    // Elements 12 and 14 are the x and z of the matrix's translation; its height is ignored. A
    // matrix at (120, 35, -40) gives the end point (120, 0, -40).
    const vx_vec3d start(start_matrix.m[12], 0.0, start_matrix.m[14]);
    const vx_vec3d end(end_matrix.m[12], 0.0, end_matrix.m[14]);
    map_send(state, peer_id,
             [&](c_server_to_client_event_list& events)
             {
                 auto event = vx_make_owned<c_server_to_client_event_add_map_line>();
                 event->position_a = start;
                 event->position_b = end;
                 event->value_a = width;
                 // The id that removeMapLine has to name later.
                 event->value_b = vx_x32::of(ui_id);
                 event->value_c = colour;
                 events.push_back(std::move(event));
             });
    return 0;
}

// server.removeMapLine(peer_id, ui_id)
int lua_api_server_remove_map_line(lua_State* state)
{
    return map_remove_one(state, queue_event_remove_map_line);
}

// The arguments of both popup calls in one form, so that they share map_send_popup. The defaults
// matter: the screen form leaves the fields it has no argument for at zero or false.
struct map_popup
{
    std::uint32_t ui_id = 0;
    vx_string name;
    bool is_show = false;
    // Tells the two forms apart: true for a popup placed in the world, false for one placed on the
    // screen.
    bool is_world = false;
    vx_string text;
    // World coordinates or screen offsets, depending on is_world. The screen form fills x and z
    // and leaves y at 0.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float render_distance = 0.0f;
    std::uint32_t vehicle_parent = 0;
    std::uint32_t object_parent = 0;
};

void map_send_popup(lua_State* state, std::uint16_t peer_id, const map_popup& popup)
{
    map_send(state, peer_id,
             [&popup](c_server_to_client_event_list& events)
             {
                 // The arguments are positional and several neighbours share a type, such as the
                 // four floats and the two parents, so a swapped pair would still compile.
                 queue_event_set_popup(events, popup.ui_id, popup.name, popup.is_show, popup.is_world,
                                       popup.text, popup.x, popup.y, popup.z, popup.render_distance,
                                       popup.vehicle_parent, popup.object_parent);
             });
}

// server.setPopup(peer_id, ui_id, name, is_show, text, x, y, z, render_distance [, vehicle_parent
// [, object_parent]])
int lua_api_server_set_popup(lua_State* state)
{
    map_check_counts(state, 9, 10, 11);
    // The count decides which optional arguments are read, so an absent one never reaches
    // lua_api_id.
    const int count = lua_gettop(state);
    const std::uint16_t peer_id = lua_api_peer_id(state, 1);
    map_popup popup;
    popup.ui_id = lua_api_id(state, 2);
    popup.name = map_text(state, 3);
    popup.is_show = lua_api_bool(state, 4);
    popup.is_world = true;
    popup.text = map_text(state, 5);
    popup.x = lua_api_float(state, 6);
    popup.y = lua_api_float(state, 7);
    popup.z = lua_api_float(state, 8);
    popup.render_distance = lua_api_float(state, 9);
    // A parent left out becomes 0. With 10 arguments only the vehicle parent is read; to give an
    // object parent the script has to fill the tenth place too.
    popup.vehicle_parent = count >= 10 ? lua_api_id(state, 10) : 0u;
    popup.object_parent = count >= 11 ? lua_api_id(state, 11) : 0u;
    map_send_popup(state, peer_id, popup);
    return 0;
}

// server.setPopupScreen(peer_id, ui_id, name, is_show, text, horizontal_offset, vertical_offset)
int lua_api_server_set_popup_screen(lua_State* state)
{
    lua_api_check_count(state, 7);
    const std::uint16_t peer_id = lua_api_peer_id(state, 1);
    map_popup popup;
    popup.ui_id = lua_api_id(state, 2);
    popup.name = map_text(state, 3);
    popup.is_show = lua_api_bool(state, 4);
    popup.text = map_text(state, 5);
    popup.x = lua_api_float(state, 6);
    // Offsets of 0.2 and 0.9 are sent as x 0.2, y 0 and z 0.9, with a render distance of 0 and
    // both parents 0.
    popup.z = lua_api_float(state, 7);
    map_send_popup(state, peer_id, popup);
    return 0;
}

// server.removePopup(peer_id, ui_id)
int lua_api_server_remove_popup(lua_State* state)
{
    // Serves popups of either form, since both are sent as the same kind of event under their ui
    // id.
    return map_remove_one(state, queue_event_remove_popup);
}

// The names on the left are what scripts call, so changing one breaks add-ons that use it. The
// null pair has to stay last, because luaL_setfuncs reads up to it.
const luaL_Reg lua_api_server_map_functions[] = {
    {"getMapID", lua_api_server_get_map_id},         {"removeMapID", lua_api_server_remove_map_id},
    {"addMapObject", lua_api_server_add_map_object}, {"removeMapObject", lua_api_server_remove_map_object},
    {"addMapLabel", lua_api_server_add_map_label},   {"removeMapLabel", lua_api_server_remove_map_label},
    {"addMapLine", lua_api_server_add_map_line},     {"removeMapLine", lua_api_server_remove_map_line},
    {"setPopup", lua_api_server_set_popup},          {"setPopupScreen", lua_api_server_set_popup_screen},
    {"removePopup", lua_api_server_remove_popup},    {nullptr, nullptr}};

} // namespace

void register_lua_api_server_map(lua_State* state, script_host_record* host)
{
    // Becomes the one upvalue shared by value among the closures. It has to be pushed after the
    // table, as luaL_setfuncs expects the table right below the upvalues and pops them when done.
    // Only the address is held, so the host record must stay alive as long as scripts can call
    // these functions.
    lua_pushlightuserdata(state, host);
    luaL_setfuncs(state, lua_api_server_map_functions, 1);
}
