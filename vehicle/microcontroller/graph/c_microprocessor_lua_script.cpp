/*
 * Runs a microcontroller's Lua script under time and instruction limits. load() closes the
 * previous script, joins the shared budget, builds a sandboxed state, installs the limit hook and
 * runs the script text; tick() then calls onTick until status becomes nonzero. Each run starts
 * with begin_call(), whose start time and instruction count the hook compares with the limits.
 * With services, the clock, call limit, budget and debug output come from them; without, local
 * fallbacks are used.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_lua_script.h"

#include "engine/core/clock.h"
#include "engine/core/rate_limited_log.h"
#include "vehicle/microcontroller/graph/c_microprocessor_script_services.h"

#include <lua.hpp>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string>

void microprocessor_register_libraries(c_microprocessor_lua_script& script);

c_microprocessor_lua_script::c_microprocessor_lua_script(lua_clock_us clock) : m_clock(std::move(clock))
{
    last_http_start = time_now_ms();
    // close() uses the queue without a null check, and both load() and the destructor call
    // close(), so a queue has to exist from construction on.
    make_http_queue();
}

c_microprocessor_lua_script::~c_microprocessor_lua_script()
{
    close();
}

void c_microprocessor_lua_script::make_http_queue()
{
    vx_http_queue_policy policy;
    policy.dispatch_interval_ms = 0;
    policy.max_posts_per_update = 1;
    policy.max_running = max_http_running;
    policy.max_waiting = max_http_waiting;
    policy.origin_form_only = true;
    policy.max_body = max_http_reply_bytes;
    // The port policy is read from the services once, at this point, which is why load() makes a
    // new queue after changing services.
    policy.ports = m_services != nullptr ? m_services->http_ports() : vx_http_port_policy{1, 0};
    m_http = vx_make_owned<vx_http_queue>(policy);
}

void c_microprocessor_lua_script::leave_budget()
{
    // m_in_budget pairs each join() in load() with one leave(), so closing twice does not leave
    // twice.
    if (m_in_budget && m_services != nullptr)
        m_services->budget().leave();
    m_in_budget = false;
}

void c_microprocessor_lua_script::close()
{
    // Waiting requests are dropped, while running ones pass to the services. The services given to
    // load() are still used here, so they must outlive this script or its next load().
    m_http->clear_waiting();
    if (m_services != nullptr)
        m_http->hand_over_running(m_services->orphans());
    else
        make_http_queue(); // the old queue waits for its running tasks
    leave_budget();
    c_lua_script::close();
}

std::uint64_t c_microprocessor_lua_script::now_us() const
{
    // Start and end of a call must come from the same clock, so the services may not change
    // between begin_call() and the last measurement.
    if (m_services != nullptr)
        return m_services->budget().now_us();
    return m_clock ? m_clock() : lua_monotonic_us();
}

std::uint64_t c_microprocessor_lua_script::call_limit_us() const
{
    return m_services != nullptr ? m_services->budget().call_limit_us() : lua_limits::call_limit_us;
}

void c_microprocessor_lua_script::take_first_error()
{
    // The first recorded error replaces last_error, including a message raise_time_limit() stored;
    // with no recorded errors, last_error stays.
    if (!errors().empty())
        last_error = errors().at(0);
}

std::uint64_t c_microprocessor_lua_script::call_limit_instructions() const
{
    return call_limit_us() * lua_limits::instructions_per_us;
}

void c_microprocessor_lua_script::begin_call()
{
    call_start_us = now_us();
    call_instructions = 0;
}

bool c_microprocessor_lua_script::run_script(const vx_string& text)
{
    begin_call();
    const bool ran = c_lua_script::run_script(text);
    if (!ran)
    {
        // Overwrites the tick_failed that raise_time_limit() sets when the script text itself
        // overruns, so a failed run here is reported as a load failure.
        status = static_cast<std::int32_t>(e_microprocessor_script_status::load_failed);
        take_first_error();
    }
    // Time is charged to the shared budget whether or not the run succeeded.
    if (m_services != nullptr)
        m_services->budget().add_spent(now_us() - call_start_us);
    return ran;
}

bool c_microprocessor_lua_script::call_over_limit() const
{
    // Stricter than the hook's test: elapsed time counts from the plain limit, not from the
    // last-resort one.
    return hook_over_limit() || now_us() - call_start_us > call_limit_us();
}

bool c_microprocessor_lua_script::hook_over_limit() const
{
    const std::uint64_t limit = call_limit_us();
    // The smaller bound wins: the factor for short limits, the margin for long ones. If the limit
    // were 1000, the factor 10 and the margin 5000, the bound would be min(10000, 6000) = 6000.
    const std::uint64_t last_resort =
        std::min(limit * lua_limits::last_resort_factor, limit + lua_limits::last_resort_margin_us);
    const std::uint64_t elapsed = now_us() - call_start_us;
    // Instructions are the main measure and elapsed time the backstop. In a reply to a script that
    // has already failed, the plain time limit applies.
    return call_instructions > call_limit_instructions() || elapsed > last_resort ||
           (in_reply && status != 0 && elapsed > limit);
}

void c_microprocessor_lua_script::raise_time_limit(lua_State* state)
{
    const std::uint64_t limit = call_limit_us();
    // The caller of the running function; when the host called it (through its own C call), the
    // running function itself.
    lua_Debug running{};
    lua_Debug caller{};
    lua_Debug* described = &running;
    (void)lua_getstack(state, 0, &running);
    // Level 0 is the running function and level 1 its caller. Lua reports a current line of -1 for
    // C functions, so a caller is used only if it is Lua code.
    if (lua_getstack(state, 1, &caller) != 0 && lua_getinfo(state, "Sl", &caller) != 0 &&
        caller.currentline >= 0)
        described = &caller;
    else if (lua_getinfo(state, "Sl", &running) == 0)
        running.currentline = -1;
    // Stopped in a C function: the nearest Lua frame names the line.
    lua_Debug frame{};
    for (int level = 0; described->currentline < 0 && lua_getstack(state, level, &frame) != 0; ++level)
    {
        if (lua_getinfo(state, "Sl", &frame) != 0 && frame.currentline >= 0)
            described = &frame;
    }
    char message[128];
    std::snprintf(message, sizeof message, "max execution time exceeded (%ums). stopped at line %u",
                  static_cast<unsigned>(limit / 1000u),
                  static_cast<unsigned>(described->currentline < 0 ? 0 : described->currentline));
    // All of this comes before luaL_error, which does not return. Even if Lua code catches the
    // error, status stays set and tick() makes no further calls.
    status = static_cast<std::int32_t>(e_microprocessor_script_status::tick_failed);
    last_error = vx_string(message);
    debug_log(message);
    luaL_error(state, "%s", message);
    std::abort();
}

namespace
{

void microprocessor_time_limit_hook(lua_State* state, lua_Debug* record)
{
    auto* script = static_cast<c_microprocessor_lua_script*>(lua_script_of(state));
    if (script == nullptr)
        return;
    // Only count events add instructions, in steps of the hook interval. Return events add none
    // but still reach the check below, so time spent inside a C function is noticed when it
    // returns.
    if (record != nullptr && record->event == LUA_HOOKCOUNT)
        script->call_instructions += static_cast<std::uint64_t>(lua_gethookcount(state));
    if (script->hook_over_limit())
        script->raise_time_limit(state);
}

} // namespace

void c_microprocessor_lua_script::register_api()
{
    microprocessor_register_libraries(*this);
    lua_sandbox_open_libraries(state());
}

bool c_microprocessor_lua_script::load(const vx_string& text, c_microprocessor_script_services* services,
                                       c_lua_script_property_interface* properties,
                                       const c_vehicle_logic_data_composite* input,
                                       c_vehicle_logic_data_composite* output)
{
    // Must precede the change of m_services, so that the old budget slot and running requests go
    // back to the services they belong to.
    close();
    m_services = services;
    make_http_queue();
    if (m_services != nullptr)
    {
        m_slot = m_services->budget().join();
        // Set before anything can fail: after an early return below, the slot is held until the
        // next close().
        m_in_budget = true;
    }
    lua_sandbox_state made =
        lua_sandbox_state::create(m_services != nullptr ? &m_services->memory_pool() : nullptr);
    if (!made)
    {
        status = static_cast<std::int32_t>(e_microprocessor_script_status::load_failed);
        last_error = vx_string("not enough memory");
        return false;
    }
    set_state(std::move(made));
    if (!register_api_protected())
    {
        status = static_cast<std::int32_t>(e_microprocessor_script_status::load_failed);
        take_first_error();
        return false;
    }
    // The limit counts the script's own time: set after the host's registration, whose return
    // would otherwise be measured against it.
    lua_sethook(state(), microprocessor_time_limit_hook, LUA_MASKCOUNT | LUA_MASKRET,
                lua_limits::hook_instruction_count);
    // These are kept as pointers, not copies, and are set before the script text runs so that its
    // top-level code finds them in place.
    property_interface = properties;
    io.input = input;
    io.output = output;
    return run_script(text);
}

void c_microprocessor_lua_script::tick()
{
    if (status != 0 || state() == nullptr)
        return;
    if (m_services != nullptr)
    {
        lua_call_budget& budget = m_services->budget();
        // A skipped tick leaves the Lua stack and the call counters untouched and charges nothing.
        // A paused script does not ask for a turn.
        if (m_services->paused() || !budget.takes_turn(m_slot) || !budget.may_call())
            return;
    }
    // Values left by earlier calls (chunk results, error values) go first.
    lua_settop(state(), 0);
    begin_call();
    const bool called = call_global("onTick", {});
    // A call that starts at 5000 us and ends at 5300 us charges 300, failed or not.
    if (m_services != nullptr)
        m_services->budget().add_spent(now_us() - call_start_us);
    if (!called)
    {
        status = static_cast<std::int32_t>(e_microprocessor_script_status::tick_failed);
        take_first_error();
    }
}

void c_microprocessor_lua_script::debug_log(std::string_view text)
{
    if (m_services != nullptr)
    {
        m_services->debug_log(text);
        return;
    }
    (void)console_rate_limited_log().write("microcontroller debug", microprocessor_debug_line(text));
}
