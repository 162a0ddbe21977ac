#pragma once
// c_lua_script: the base of every Lua script host. It holds one Lua state, runs a script text in
// it, keeps the last error messages of the script and calls its global functions. A derived host
// makes the state (over the sandbox allocator) and registers its libraries.
//
// Errors are kept shortened: the text after the message's second-to-last colon ("[string
// \"...\"]:12: oops" keeps "12: oops"), at most 11, oldest first.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "vehicle/microcontroller/lua/lua_sandbox.h"

#include <array>
#include <cstdint>

struct lua_State;
struct luaL_Reg;

// The kinds of a call argument.
enum class e_script_value_kind : std::int32_t
{
    number = 0,    // a float
    integer = 1,   // the first integer
    text = 2,      // a string
    boolean = 3,   // a boolean
    integer_b = 4, // the second integer
    matrix = 5,    // a table with keys 1..16
};

struct script_value
{
    e_script_value_kind kind = e_script_value_kind::number;
    std::array<float, 16> matrix{};
    double number = 0.0;
    std::int64_t integer_a = 0;
    std::int64_t integer_b = 0;
    vx_string text;
    bool boolean = false;

    [[nodiscard]] static script_value of_number(double v);
    [[nodiscard]] static script_value of_integer(std::int64_t v);
    [[nodiscard]] static script_value of_text(vx_string v);
    [[nodiscard]] static script_value of_boolean(bool v);
};

using script_value_list = vx_ring_array<script_value>;

class c_lua_script : public lua_time_watch
{
public:
    // Messages kept by record_error.
    static constexpr std::uint32_t max_errors = 11;

    c_lua_script() = default;
    c_lua_script(const c_lua_script&) = delete;
    c_lua_script& operator=(const c_lua_script&) = delete;
    // Closes a state that is still open.
    ~c_lua_script() override;

    // The time watch the guarded built-ins ask: the base never stops a call; a host with a time
    // limit answers from its own clock and raises its own error.
    [[nodiscard]] bool call_over_limit() const override { return false; }
    [[noreturn]] void raise_time_limit(lua_State* state) override;

    // Closes the state; nothing without one.
    virtual void close();
    // Loads the text as one text chunk named by the text itself and runs it, keeping its results on
    // the stack. False, with the error recorded, when loading or running fails or there is no
    // state.
    virtual bool run_script(const vx_string& text);
    // Registers the host's libraries; nothing in the base. Runs inside a protected call.
    virtual void register_api() {}

    // A table of C closures, each with the user pointer as its one upvalue, as global `name`.
    void register_library(const char* name, const luaL_Reg* functions, void* user);
    // Shortens the value on the top of the stack and keeps it (the value stays).
    void record_error();
    // Calls the global function `name` in protected mode with the arguments. True without a call
    // when there is no state or the global is no function; false, with the error recorded and left
    // on the stack, when the call fails.
    bool call_global(const char* name, const script_value_list& arguments);

    [[nodiscard]] lua_State* state() const { return m_state.get(); }
    [[nodiscard]] const vx_ring_array<vx_string>& errors() const { return m_errors; }
    void clear_errors() { m_errors.destroy(); }
    // Forgets the error kept last (a failed call keeps one).
    void drop_last_error()
    {
        if (!m_errors.empty())
            m_errors.pop_back();
    }
    // Bytes the state holds.
    [[nodiscard]] std::size_t state_bytes() const { return m_state.used_bytes(); }

    // The shortening of record_error on a text.
    [[nodiscard]] static vx_string shorten_error(std::string_view message);
    // What record_error keeps of an error text; shorten_error unless a host keeps another form.
    [[nodiscard]] virtual vx_string error_text(std::string_view message) const
    {
        return shorten_error(message);
    }

protected:
    // Takes the state the derived host made and stores the host in its extra space.
    void set_state(lua_sandbox_state&& state);
    // register_api inside a protected call; false, with the error recorded, when it fails.
    bool register_api_protected();
    // Keeps a message as it is (no shortening).
    void keep_error(vx_string message);

private:
    lua_sandbox_state m_state;
    vx_ring_array<vx_string> m_errors;
};

// The host whose pointer register_api stored in the state's extra space, or null.
[[nodiscard]] c_lua_script* lua_script_of(lua_State* state);

// Raises a Lua error "<current line of level 1>: <text>" through luaL_error, which puts Lua's
// position prefix in front of it.
[[noreturn]] void lua_raise_error_at_line(lua_State* state, const char* text);
