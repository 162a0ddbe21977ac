// The libraries of a microcontroller script. Every function first counts its arguments and returns
// nothing, with no effect, for a count it does not accept; then checks its phase. Numbers are read
// as lua_tonumberx reads them (convertible strings converted, anything else 0), texts as
// lua_tolstring reads them, booleans as lua_toboolean does.

#include "vehicle/microcontroller/graph/c_lua_script_property_interface.h"
#include "vehicle/microcontroller/graph/c_microprocessor_lua_script.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <string_view>

namespace
{

constexpr const char* phase_error_input = "attempting to use input function outside onTick";
constexpr const char* phase_error_output = "attempting to use output function outside onTick";
constexpr const char* phase_error_screen = "attempting to use screen function outside onDraw";

// A missing argument, nil or a table reads as 0 without an error, so callers must count their
// arguments first.
double read_number(lua_State* state, int index)
{
    return static_cast<double>(lua_tonumberx(state, index, nullptr));
}

// A number truncated toward zero when it is finite and within the 64-bit range.
bool read_integer(lua_State* state, int index, std::int64_t& value)
{
    // Infinities and NaN fail isfinite. The lower bound is tested with < because -2^63 itself fits
    // in the result. Without these tests the cast below would be undefined for such numbers.
    const double number = read_number(state, index);
    // 2^63 is the first double above the range.
    if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
        return false;
    value = static_cast<std::int64_t>(number);
    return true;
}

// The channel of an index 1..32 (0..31), or false.
bool read_channel(lua_State* state, int index, std::uint32_t& channel)
{
    // The subtraction runs unsigned, so one upper bound also catches indices below 1: index 1
    // gives channel 0, 32 gives 31, and 0 wraps to 4294967295, which fails the test. A fraction is
    // cut first, so 1.9 means index 1. The channel may be written even when the result is false.
    std::int64_t value = 0;
    if (!read_integer(state, index, value))
        return false;
    channel = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) - 1u);
    return channel < c_vehicle_logic_data_composite::channel_count;
}

// Upvalue 1 is the user pointer given to register_library. The cast is unchecked, so a function
// that calls this may only stand in a library registered with the address of the host's io.
c_microprocessor_lua_script::io_binding& io_of(lua_State* state)
{
    return *static_cast<c_microprocessor_lua_script::io_binding*>(lua_touserdata(state, lua_upvalueindex(1)));
}

// The view points into memory owned by Lua and holds only while the value stays on the stack.
// lua_tolstring turns a number into a string in its stack slot. Zero bytes inside the text are
// kept, because the length comes from Lua.
std::string_view read_text(lua_State* state, int index)
{
    std::size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return text != nullptr ? std::string_view(text, length) : std::string_view();
}

// ---- debug

int debug_log(lua_State* state)
{
    // The type is tested before the conversion, so nil, booleans and tables log nothing instead of
    // an empty line.
    if (lua_gettop(state) != 1 || (lua_type(state, 1) != LUA_TNUMBER && lua_type(state, 1) != LUA_TSTRING))
        return 0;
    const std::string_view text = read_text(state, 1);
    if (c_lua_script* script = lua_script_of(state))
        static_cast<c_microprocessor_lua_script*>(script)->debug_log(text);
    return 0;
}

// ---- async

int async_http_get(lua_State* state)
{
    if (lua_gettop(state) != 2)
        return 0;
    std::int64_t port = 0;
    // A port that cannot be used does not drop the request: -1 and 70000 both become 0 and are
    // queued. The allowed port range starts at 1 or higher, so the script learns of the refusal
    // through its reply.
    if (!read_integer(state, 1, port) || port < 0 || port > 65535)
        port = 0;
    const std::string_view request = read_text(state, 2);
    if (c_lua_script* script = lua_script_of(state))
        static_cast<c_microprocessor_lua_script*>(script)->queue_http_get(static_cast<std::int32_t>(port),
                                                                          vx_string(request));
    return 0;
}

// ---- screen: the phase is never the draw phase on the server.

c_microprocessor_lua_script::screen_state& screen_of(lua_State* state)
{
    return *static_cast<c_microprocessor_lua_script::screen_state*>(
        lua_touserdata(state, lua_upvalueindex(1)));
}

// Raises the phase error unless a draw pass is running. Callers go on without testing the result,
// so they rely on the raise not returning to them.
bool screen_phase(lua_State* state)
{
    if (!screen_of(state).in_draw)
        lua_raise_error_at_line(state, phase_error_screen);
    return true;
}

// Keeps the low eight bits instead of clamping: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
// Numbers that read_integer refuses become 0.
std::uint8_t read_colour_byte(lua_State* state, int index)
{
    std::int64_t value = 0;
    if (!read_integer(state, index, value))
        value = 0;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFFu);
}

// The count is tested before the phase, so a call with two arguments is ignored even outside
// onDraw, while one with three raises there. With three arguments alpha is 255. On false the
// colour is left untouched, and the setters then store nothing.
bool read_colour(lua_State* state, vx_color& colour)
{
    const int count = lua_gettop(state);
    if (count != 3 && count != 4)
        return false;
    screen_phase(state);
    colour = {read_colour_byte(state, 1), read_colour_byte(state, 2), read_colour_byte(state, 3),
              count == 4 ? read_colour_byte(state, 4) : std::uint8_t{255}};
    return true;
}

// A drawing function that takes `count` arguments (or min..max).
template <int min_count, int max_count = min_count>
int screen_draw(lua_State* state)
{
    // Only the count and the phase are checked here. Outside onDraw, "drawLine" with three
    // arguments returns quietly and with four raises the phase error.
    const int count = lua_gettop(state);
    if (count < min_count || count > max_count)
        return 0;
    screen_phase(state);
    return 0;
}

int screen_set_color(lua_State* state)
{
    vx_color colour;
    if (read_colour(state, colour))
        screen_of(state).colour = colour;
    return 0;
}

// The slot is an index into map_colours, fixed at compile time by the entry in screen_functions.
template <std::size_t slot>
int screen_set_map_color(lua_State* state)
{
    vx_color colour;
    if (read_colour(state, colour))
        screen_of(state).map_colours[slot] = colour;
    return 0;
}

// Takes any number of arguments, so the phase check comes first; "getWidth" and "getHeight" do the
// same.
int screen_draw_clear(lua_State* state)
{
    screen_phase(state);
    return 0;
}

int screen_get_width(lua_State* state)
{
    screen_phase(state);
    lua_pushnumber(state, static_cast<lua_Number>(screen_of(state).width));
    return 1;
}

int screen_get_height(lua_State* state)
{
    screen_phase(state);
    lua_pushnumber(state, static_cast<lua_Number>(screen_of(state).height));
    return 1;
}

// ---- output and input

int output_set_bool(lua_State* state)
{
    // The wrong count returns before the phase check, so such a call outside onTick is ignored
    // rather than reported.
    if (lua_gettop(state) != 2)
        return 0;
    c_microprocessor_lua_script::io_binding& io = io_of(state);
    if (!io.in_tick)
        lua_raise_error_at_line(state, phase_error_output);
    std::uint32_t channel = 0;
    // An unbound output or a refused channel leaves the call without effect and without an error.
    // Lua truth applies to the value: 0 and "" set true, only nil and false set false.
    if (io.output != nullptr && read_channel(state, 1, channel))
        io.output->set_bool(channel, lua_toboolean(state, 2) != 0);
    return 0;
}

int output_set_number(lua_State* state)
{
    if (lua_gettop(state) != 2)
        return 0;
    c_microprocessor_lua_script::io_binding& io = io_of(state);
    if (!io.in_tick)
        lua_raise_error_at_line(state, phase_error_output);
    std::uint32_t channel = 0;
    // Channels hold floats, so a Lua number loses precision here: 16777217 is stored as 16777216.
    // Text that is no number stores 0.
    if (io.output != nullptr && read_channel(state, 1, channel))
        io.output->channels[channel] = static_cast<float>(read_number(state, 2));
    return 0;
}

int input_get_bool(lua_State* state)
{
    if (lua_gettop(state) != 1)
        return 0;
    c_microprocessor_lua_script::io_binding& io = io_of(state);
    if (!io.in_tick)
        lua_raise_error_at_line(state, phase_error_input);
    std::uint32_t channel = 0;
    // The order of the tests matters: the channel is set by read_channel before get_bool uses it.
    // Unlike a wrong count, an unbound input or a refused channel still returns a value, false.
    lua_pushboolean(state,
                    io.input != nullptr && read_channel(state, 1, channel) && io.input->get_bool(channel));
    return 1;
}

int input_get_number(lua_State* state)
{
    if (lua_gettop(state) != 1)
        return 0;
    c_microprocessor_lua_script::io_binding& io = io_of(state);
    if (!io.in_tick)
        lua_raise_error_at_line(state, phase_error_input);
    std::uint32_t channel = 0;
    // Stays 0 when no input is bound or the channel is refused, so the script still gets a number.
    float value = 0.0f;
    if (io.input != nullptr && read_channel(state, 1, channel))
        value = io.input->channels[channel];
    lua_pushnumber(state, static_cast<lua_Number>(value));
    return 1;
}

// ---- map

struct map_view
{
    float s = 0.0f; // view width in metres
    float t = 0.0f; // view height in metres
    float w = 1.0f;
    float h = 1.0f;
};

// Reads the arguments both map functions share: 3 is the zoom, 4 and 5 the screen size. The
// callers read 1, 2, 6 and 7 themselves.
map_view read_map_view(lua_State* state)
{
    float zoom = static_cast<float>(read_number(state, 3));
    // Written as a negated test so that NaN also ends at the minimum; a plain zoom < 0.1f would
    // let it through.
    if (!(zoom > 0.1f))
        zoom = 0.1f;
    else if (zoom >= 50.0f)
        zoom = 50.0f;
    map_view view;
    const float width = static_cast<float>(read_number(state, 4));
    const float height = static_cast<float>(read_number(state, 5));
    // At least 1, also for 0, negative sizes and NaN, since the height and the ratio are divisors
    // below.
    view.w = width > 1.0f ? width : 1.0f;
    view.h = height > 1.0f ? height : 1.0f;
    // The zoom is the view width in kilometres, and the height follows the screen's shape: zoom 2
    // on 64 by 32 gives 2000 m by 1000 m.
    view.s = zoom * 1000.0f;
    view.t = view.s / (view.w / view.h);
    return view;
}

int map_screen_to_map(lua_State* state)
{
    if (lua_gettop(state) != 7)
        return 0;
    const map_view view = read_map_view(state);
    const auto map_x = static_cast<float>(read_number(state, 1));
    const auto map_y = static_cast<float>(read_number(state, 2));
    const auto pixel_x = static_cast<float>(read_number(state, 6));
    const auto pixel_y = static_cast<float>(read_number(state, 7));
    // The map position is the centre of the view, and pixel y grows downwards while world y grows
    // upwards, hence the flip. With centre (0, 0), zoom 2 and a 64 by 32 screen, pixel (0, 0)
    // gives (-1000, 500) and pixel (32, 16) gives (0, 0).
    const float world_x = map_x - view.s / 2.0f + (pixel_x / view.w) * view.s;
    const float world_y = map_y - view.t / 2.0f + ((view.h - pixel_y) / view.h) * view.t;
    lua_pushnumber(state, static_cast<lua_Number>(world_x));
    lua_pushnumber(state, static_cast<lua_Number>(world_y));
    return 2;
}

int map_map_to_screen(lua_State* state)
{
    if (lua_gettop(state) != 7)
        return 0;
    const map_view view = read_map_view(state);
    const auto map_x = static_cast<float>(read_number(state, 1));
    const auto map_y = static_cast<float>(read_number(state, 2));
    const auto world_x = static_cast<float>(read_number(state, 6));
    const auto world_y = static_cast<float>(read_number(state, 7));
    // The inverse of "screenToMap", so a change to one needs the same in the other: in its
    // example, world (-1000, 500) gives pixel (0, 0). Nothing is clamped: world x 2000 gives pixel
    // x 96 on the 64 wide screen.
    const float pixel_x = (world_x - map_x + view.s / 2.0f) / view.s * view.w;
    const float pixel_y = view.h - (world_y - map_y + view.t / 2.0f) / view.t * view.h;
    lua_pushnumber(state, static_cast<lua_Number>(pixel_x));
    lua_pushnumber(state, static_cast<lua_Number>(pixel_y));
    return 2;
}

// ---- property

c_lua_script_property_interface* properties_of(lua_State* state)
{
    // The upvalue holds the address of the host's property_interface field, not the interface
    // itself, so an interface bound after registration is seen too.
    return *static_cast<c_lua_script_property_interface**>(lua_touserdata(state, lua_upvalueindex(1)));
}

int property_get_number(lua_State* state)
{
    if (lua_gettop(state) != 1)
        return 0;
    // The label may stay alive across the push, because lua_pushnumber does not raise; "getText"
    // must take more care.
    const vx_string label(read_text(state, 1));
    c_lua_script_property_interface* properties = properties_of(state);
    lua_pushnumber(state,
                   static_cast<lua_Number>(properties != nullptr ? properties->get_number(label) : 0.0f));
    return 1;
}

int property_get_bool(lua_State* state)
{
    if (lua_gettop(state) != 1)
        return 0;
    const vx_string label(read_text(state, 1));
    c_lua_script_property_interface* properties = properties_of(state);
    lua_pushboolean(state, properties != nullptr && properties->get_bool(label));
    return 1;
}

int property_get_text(lua_State* state)
{
    if (lua_gettop(state) != 1)
        return 0;
    auto* script = static_cast<c_microprocessor_lua_script*>(lua_script_of(state));
    if (script == nullptr)
        return 0;
    {
        // This block ends the label's life before the push. The scratch text is overwritten by the
        // next "getText", which does no harm since Lua keeps its own copy.
        const vx_string label(read_text(state, 1));
        c_lua_script_property_interface* properties = properties_of(state);
        script->text_scratch = properties != nullptr ? properties->get_text(label) : vx_string();
    }
    // The text lives in the host, not in this frame: lua_pushlstring may raise past it.
    lua_pushlstring(state, script->text_scratch.c_str(), script->text_scratch.view().size());
    return 1;
}

const luaL_Reg debug_functions[] = {{"log", debug_log}, {nullptr, nullptr}};
const luaL_Reg async_functions[] = {{"httpGet", async_http_get}, {nullptr, nullptr}};
// The slot must match the order of map_colours, not the order of the entries: sand is 5 and snow
// is 4, though sand is listed first.
const luaL_Reg screen_functions[] = {
    {"drawLine", screen_draw<4>},
    {"setColor", screen_set_color},
    {"setMapColorOcean", screen_set_map_color<0>},
    {"setMapColorShallows", screen_set_map_color<1>},
    {"setMapColorLand", screen_set_map_color<2>},
    {"setMapColorGrass", screen_set_map_color<3>},
    {"setMapColorSand", screen_set_map_color<5>},
    {"setMapColorSnow", screen_set_map_color<4>},
    {"setMapColorRock", screen_set_map_color<6>},
    {"setMapColorGravel", screen_set_map_color<7>},
    {"drawCircle", screen_draw<3>},
    {"drawCircleF", screen_draw<3>},
    {"drawRect", screen_draw<4>},
    {"drawRectF", screen_draw<4>},
    {"drawTriangle", screen_draw<6>},
    {"drawTriangleF", screen_draw<6>},
    {"drawClear", screen_draw_clear},
    {"getWidth", screen_get_width},
    {"getHeight", screen_get_height},
    {"drawText", screen_draw<3>},
    {"drawTextBox", screen_draw<5, 7>},
    {"drawMap", screen_draw<3>},
    {nullptr, nullptr},
};
const luaL_Reg output_functions[] = {
    {"setBool", output_set_bool}, {"setNumber", output_set_number}, {nullptr, nullptr}};
const luaL_Reg input_functions[] = {
    {"getBool", input_get_bool}, {"getNumber", input_get_number}, {nullptr, nullptr}};
const luaL_Reg map_functions[] = {
    {"screenToMap", map_screen_to_map}, {"mapToScreen", map_map_to_screen}, {nullptr, nullptr}};
const luaL_Reg property_functions[] = {{"getNumber", property_get_number},
                                       {"getBool", property_get_bool},
                                       {"getText", property_get_text},
                                       {nullptr, nullptr}};

} // namespace

// The seven libraries in their order, each with its user pointer.
void microprocessor_register_libraries(c_microprocessor_lua_script& script)
{
    script.register_library("debug", debug_functions, nullptr);
    script.register_library("async", async_functions, const_cast<vx_http_queue*>(&script.http_requests()));
    // These pointers lead into the host object itself, so it must stay at its address as long as
    // scripts can run in the state.
    script.register_library("screen", screen_functions, &script.screen);
    script.register_library("output", output_functions, &script.io);
    script.register_library("input", input_functions, &script.io);
    script.register_library("map", map_functions, &script.io);
    script.register_library("property", property_functions, &script.property_interface);
}
