#pragma once
// c_microprocessor_lua_script: the Lua host of a microcontroller's Lua script block. It gives the
// script the libraries "debug", "async", "screen", "output", "input", "map" and "property" beside
// the sandbox's standard set, calls its "onTick" once per logic tick while the block binds its
// composite input and output, serves its HTTP requests, and stops any call that runs past its
// limit.
//
// Limits: with the world's script services, the state lives in their memory pool, a call may run
// for the smaller of 1000 ms and the world's budget, and onTick takes turns with the other scripts
// while the world is over its budget. Without services, a call may run 1000 ms and nothing else is
// shared.
//
// Status: 0 running; 2 onTick failed or was stopped; 3 the script failed to load or to run its
// top-level code; 5 "httpReply" failed. A status once set stays for the life of the host.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/http/vx_http_queue.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_data.h"
#include "vehicle/microcontroller/lua/c_lua_script.h"

#include <array>
#include <cstdint>

class c_lua_script_property_interface;
class c_microprocessor_script_services;
struct microprocessor_tick_args;

enum class e_microprocessor_script_status : std::int32_t
{
    running = 0,
    tick_failed = 2,
    load_failed = 3,
    reply_failed = 5,
};

class c_microprocessor_lua_script final : public c_lua_script
{
public:
    // Requests waiting per script; an "httpGet" beyond is dropped (and reported).
    static constexpr std::uint32_t max_http_waiting = 32;
    // Requests running per script, and started per update.
    static constexpr std::uint32_t max_http_running = 4;
    // Each request gives up after this long.
    static constexpr std::int32_t http_timeout_ms = 1000;
    // Bytes of one reply; a longer one fails its request.
    static constexpr std::uint32_t max_http_reply_bytes = 64u * 1024u;
    static constexpr const char* http_host = "127.0.0.1";

    struct screen_state
    {
        vx_camera camera;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        vx_color colour{255, 255, 255, 255};
        // Ocean, shallows, land, grass, snow, sand, rock, gravel.
        std::array<vx_color, 8> map_colours{{{5, 25, 26, 255},
                                             {10, 45, 50, 255},
                                             {80, 80, 80, 255},
                                             {40, 70, 26, 255},
                                             {200, 200, 200, 255},
                                             {107, 88, 21, 255},
                                             {88, 62, 45, 255},
                                             {139, 110, 92, 255}}};
        // Set only while a draw pass runs "onDraw"; nothing sets it on the server.
        bool in_draw = false;
        bool map_drawn = false;
        // The draw pass's batch list, font and map callback (not owned); null on the server.
        void* batches = nullptr;
        const void* font = nullptr;
        std::uint64_t map_value_1 = 0;
        std::uint64_t map_value_2 = 0;
        void* map_callback = nullptr;
    };

    struct io_binding
    {
        const c_vehicle_logic_data_composite* input = nullptr;
        c_vehicle_logic_data_composite* output = nullptr;
        bool in_tick = false;
    };

    // `clock` replaces the monotonic clock when there are no services (tests).
    explicit c_microprocessor_lua_script(lua_clock_us clock = {});
    // Drops the waiting requests, hands the running ones over, closes the state.
    ~c_microprocessor_lua_script() override;

    // Drops the waiting requests, hands the running ones to the services' holder (without services
    // they are waited for), then closes the state. Never waits with services.
    void close() override;
    // call start := now, then the base's run; a failure sets status 3.
    bool run_script(const vx_string& text) override;
    void register_api() override;

    // Closes, makes a state (in the services' pool when given), registers, binds and runs the text.
    // A state that cannot be made or registered fails with status 3. Status and errors stay as they
    // were before.
    bool load(const vx_string& text, c_microprocessor_script_services* services,
              c_lua_script_property_interface* properties, const c_vehicle_logic_data_composite* input,
              c_vehicle_logic_data_composite* output);

    // onTick when the status is 0 and the script has its turn and time.
    void tick();
    // A GET to 127.0.0.1 on the port; dropped beyond the waiting cap.
    void queue_http_get(std::int32_t port, vx_string request);
    // Starts at most one request (when the world has room), then delivers the finished ones in
    // start order (when the world has time left).
    void update_http(microprocessor_tick_args& args);
    // "httpReply" (port, request, response); a failure sets status 5.
    void call_http_reply(std::int32_t port, const vx_string& request, const vx_string& response);

    // Writes a "debug"."log" text to the services' sink (or standard error without).
    void debug_log(std::string_view text);

    // The limit of one call, in microseconds (what its error names), and in instructions.
    [[nodiscard]] std::uint64_t call_limit_us() const;
    [[nodiscard]] std::uint64_t call_limit_instructions() const;
    // The count hook's watch: the running call ran more instructions than its limit, or (the last
    // resort) took far more than the limit's time.
    [[nodiscard]] bool hook_over_limit() const;
    // The guarded built-ins' watch (their work is time the hook cannot count): the hook's, or the
    // call took more than the limit's time.
    [[nodiscard]] bool call_over_limit() const override;
    // A call begins: its clock and its instruction count start.
    void begin_call();
    // Status 2, the error kept and logged, then the Lua error "max execution time exceeded (<limit>ms).
    // stopped at line <line>" (the line of the nearest Lua caller).
    [[noreturn]] void raise_time_limit(lua_State* state) override;
    [[nodiscard]] std::uint64_t now_us() const;
    [[nodiscard]] e_microprocessor_script_status status_code() const
    {
        return static_cast<e_microprocessor_script_status>(status);
    }
    [[nodiscard]] const vx_http_queue& http_requests() const { return *m_http; }
    [[nodiscard]] c_microprocessor_script_services* services() const { return m_services; }
    [[nodiscard]] std::uint64_t http_dropped() const { return m_http_dropped; }

    std::uint32_t last_http_start = 0;
    screen_state screen;
    io_binding io;
    c_lua_script_property_interface* property_interface = nullptr;
    std::int32_t status = 0;
    vx_string last_error;
    // When the current call began, in microseconds of the host's clock, and the instructions it
    // ran since (counted by the hook).
    std::uint64_t call_start_us = 0;
    std::uint64_t call_instructions = 0;
    // "httpReply" runs. A script whose onTick is no longer called (status not 0) still gets its
    // replies, each ended once the limit's time passed since its last call began.
    bool in_reply = false;
    // Texts a library function hands to Lua live here: an error raised while Lua copies them skips
    // the function's own frame.
    vx_string text_scratch;

private:
    void take_first_error();
    void make_http_queue();
    void leave_budget();

    lua_clock_us m_clock;
    c_microprocessor_script_services* m_services = nullptr;
    vx_owned_ptr<vx_http_queue> m_http;
    bool m_in_budget = false;
    std::uint32_t m_slot = 0;
    std::uint64_t m_http_dropped = 0;
};
