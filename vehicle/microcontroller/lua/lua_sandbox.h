#pragma once
// The limits every Lua script host shares. Scripts arrive inside player files: each limit is a
// named constant here, and hitting one ends the call (or refuses the load) without ending the
// process.
//
//   - memory: every state allocates through a lua_memory_pool, with a cap per state and a total
//     over all states of the pool; an allocation beyond either fails ("not enough memory");
//   - loading: text chunks only (Lua does not verify precompiled chunks);
//   - libraries: math, table and string, and of the base library ipairs, next, pairs, tonumber,
//     tostring and type; string.dump removed;
//   - C loops the instruction hook cannot interrupt: the pattern functions refuse a subject and
//     pattern whose steps (backtracking bound times pattern length) are too many, a plain search
//     runs in time linear in the subject, string.rep of empty pieces returns at once, table.move
//     refuses huge ranges, table.sort refuses huge tables; the functions whose time follows the
//     bytes or elements they touch ask the state's time watch after a large call, and table.sort
//     and gsub ask it while they call back, raising the host's time-limit error;
//   - strings: none longer than the state's string cap, so a comparison or concatenation (one VM
//     instruction) runs in bounded time; a state holding large strings is watched more often;
//   - time: lua_call_budget, the per-call limit and the per-tick budget over one clock.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

struct lua_State;

namespace lua_limits
{

// Bytes one script state may hold.
inline constexpr std::size_t state_bytes = 8u * 1024u * 1024u;
// Bytes all microcontroller states of one world may hold together.
inline constexpr std::size_t microcontroller_pool_bytes = 512u * 1024u * 1024u;
// The backtracking bound above which a pattern call is refused.
inline constexpr std::uint64_t pattern_cost = 20'000'000;
// The steps (backtracking bound times the pattern's length) above which a pattern call is refused.
inline constexpr std::uint64_t pattern_steps = 20'000'000;
// Elements one table.sort may order.
inline constexpr std::int64_t table_sort_elements = 1 << 20;
// A call that touched at least this many bytes (or elements) asks the time watch on its way out.
inline constexpr std::size_t watched_call_bytes = 16u * 1024u;
// A call-back from a C loop (sort's comparator, gsub's replacement) asks the time watch every this
// many calls.
inline constexpr std::uint32_t watched_callback_interval = 32;
// Elements one table.move may copy.
inline constexpr std::int64_t table_move_elements = 1 << 20;
// The instruction hook runs after this many instructions (and on every return).
inline constexpr int hook_instruction_count = 100;
// The longest string a chip's state may make. A comparison or concatenation is one VM instruction
// whose time follows the strings' lengths (Lua compares piece by piece between zero bytes, about
// 4 ns a byte at worst), so the length bounds every instruction.
inline constexpr std::size_t string_bytes = 1024u * 1024u;
// Once a state made a string of this many bytes, its count hook runs at most every
// large_string_hook_count instructions: the time between two looks at the clock stays bounded by
// the string cap times that count.
inline constexpr std::size_t large_string_bytes = 64u * 1024u;
inline constexpr int large_string_hook_count = 10;
// The longest a single call into a script may run, in microseconds.
inline constexpr std::uint64_t call_limit_us = 1'000'000;
// A call's limit is work: the instructions a machine runs in the limit's time at this rate (the
// count hook counts them), so a busy machine does not stop an honest script. The thread's time
// stops a call only as the last resort, at last_resort_factor times the limit (at most
// last_resort_margin_us more), for work the hook cannot see (long C calls).
inline constexpr std::uint64_t instructions_per_us = 100;
inline constexpr std::uint64_t last_resort_factor = 10;
inline constexpr std::uint64_t last_resort_margin_us = 1'000'000;

} // namespace lua_limits

inline constexpr const char* lua_error_pattern_too_complex = "pattern too complex for this string";

// What a guarded built-in asks when its own time cannot be bounded before it runs: whether the
// running call is past its limit, and how the host raises its time-limit error. A host sets itself
// on its state; a state without a watch is never stopped by a built-in.
class lua_time_watch
{
public:
    virtual ~lua_time_watch() = default;
    [[nodiscard]] virtual bool call_over_limit() const = 0;
    // Raises the host's time-limit error (a Lua error: does not return).
    [[noreturn]] virtual void raise_time_limit(lua_State* state) = 0;

protected:
    lua_time_watch() = default;
    lua_time_watch(const lua_time_watch&) = default;
    lua_time_watch& operator=(const lua_time_watch&) = default;
};

// Raises the time-limit error of the state's watch when the running call is past its limit.
void lua_sandbox_check_time(lua_State* state);

// The allocator of a group of states: a cap per state and a total over all of them. The pool must
// outlive its states. Safe to share between threads (the total is atomic).
class lua_memory_pool
{
public:
    explicit lua_memory_pool(std::size_t total_bytes = lua_limits::microcontroller_pool_bytes,
                             std::size_t state_bytes = lua_limits::state_bytes)
        : m_total_cap(total_bytes), m_state_cap(state_bytes)
    {
    }
    lua_memory_pool(const lua_memory_pool&) = delete;
    lua_memory_pool& operator=(const lua_memory_pool&) = delete;

    [[nodiscard]] std::size_t used() const { return m_used.load(); }
    [[nodiscard]] std::size_t total_cap() const { return m_total_cap; }
    [[nodiscard]] std::size_t state_cap() const { return m_state_cap; }

    // Reserves bytes against the total; false (nothing reserved) when they do not fit.
    bool reserve(std::size_t bytes);
    void release(std::size_t bytes);

private:
    std::size_t m_total_cap;
    std::size_t m_state_cap;
    std::atomic<std::size_t> m_used{0};
};

// An owned Lua state made over a pool (or over a cap of its own when there is no pool).
class lua_sandbox_state
{
public:
    lua_sandbox_state();
    lua_sandbox_state(lua_sandbox_state&& other) noexcept;
    lua_sandbox_state& operator=(lua_sandbox_state&& other) noexcept;
    lua_sandbox_state(const lua_sandbox_state&) = delete;
    lua_sandbox_state& operator=(const lua_sandbox_state&) = delete;
    ~lua_sandbox_state();

    // A new state whose allocations count against the pool and its state cap; without a pool the
    // state has a cap of `state_bytes` alone. Empty when the state cannot be made.
    [[nodiscard]] static lua_sandbox_state create(lua_memory_pool* pool,
                                                  std::size_t state_bytes = lua_limits::state_bytes);

    // lua_close, then the accounting goes.
    void close();

    [[nodiscard]] lua_State* get() const { return m_state; }
    explicit operator bool() const { return m_state != nullptr; }
    // Bytes the state holds now.
    [[nodiscard]] std::size_t used_bytes() const;
    // The watch the guarded built-ins of this state ask (not owned; null: none).
    void set_time_watch(lua_time_watch* watch);
    // The longest string the state may make (lua_limits::string_bytes unless set); a longer one
    // fails as "not enough memory".
    void set_string_limit(std::size_t bytes);

    struct accounting;

private:
    lua_State* m_state = nullptr;
    std::unique_ptr<accounting> m_accounting;
};

// Loads one text chunk (mode "t": a precompiled chunk fails to load) with the given chunk name.
// Returns Lua's status; the chunk or the error message is on the stack.
int lua_sandbox_load_text(lua_State* state, std::string_view text, const char* chunk_name);

// Opens the script libraries in a state (run inside a protected call; it may raise a memory
// error): math, table and string, each as its global; string.dump removed; the guarded pattern
// functions, string.rep and table.move; then sets ipairs, next, pairs, tonumber, tostring and type
// in the global table. Globals set before stay; nothing else of the base library remains.
void lua_sandbox_open_libraries(lua_State* state);

// The backtracking bound of a pattern call on a subject of `subject_length` bytes, saturating. k
// counts the expanding items (a single-character class with '*', '+' or '-') whose class can match
// the byte the next element needs ('.' overlaps everything; a class or set overlaps unless the
// next element is a required literal byte outside it; an item with nothing after it does not
// count; a next class or set that no byte matches together with the item's counts as apart too);
// each such optional item ('?') doubles the bound. The bound is (n + 1)^(k + 1), times
// (n + 1) again for an unanchored pattern with an item that scans and then can still fail (every
// start position may pay the scan).
[[nodiscard]] std::uint64_t lua_pattern_cost(std::size_t subject_length, std::string_view pattern,
                                             bool may_anchor = true);
// The steps of a pattern call: the backtracking bound times the pattern's items plus one, where a
// balance or back reference counts as the subject's length (each compares up to that many bytes).
// Saturating; refused above lua_limits::pattern_steps.
[[nodiscard]] std::uint64_t lua_pattern_steps(std::size_t subject_length, std::string_view pattern,
                                              bool may_anchor = true);

// Microseconds from a fixed origin; the default reads the monotonic clock.
using lua_clock_us = std::function<std::uint64_t()>;

[[nodiscard]] std::uint64_t lua_monotonic_us();

// The time the scripts of one world may take. The demand of a tick is the Lua time all scripts would
// have taken had each run (time per call of the tick times the scripts loaded). Scripts take turns
// while the average demand is above the budget: k = ceil(demand / budget) (at most max_stride), and
// a script runs its tick call only in every k-th tick, staggered by its slot. Once twice the budget is spent
// within one tick, the remaining calls wait for the next tick (the safety net). begin_tick runs on the
// world's tick thread while no script runs; the rest may be called from the threads that tick vehicles.
class lua_call_budget
{
public:
    static constexpr std::uint32_t max_stride = 600;
    // Ticks averaged for the demand.
    static constexpr std::uint32_t window_ticks = 8;

    explicit lua_call_budget(std::uint64_t budget_us, lua_clock_us clock = {});

    [[nodiscard]] std::uint64_t now_us() const { return m_clock ? m_clock() : lua_monotonic_us(); }
    [[nodiscard]] const lua_clock_us& clock() const { return m_clock; }
    [[nodiscard]] std::uint64_t budget_us() const { return m_budget_us; }
    // The smaller of the per-call limit and the budget.
    [[nodiscard]] std::uint64_t call_limit_us() const;

    // At the top of each world tick: the last tick's time joins the average and k follows it.
    void begin_tick();
    // False once the tick's Lua time reached twice the budget; counts the refusal.
    bool may_call();
    // Adds the Lua time of one call.
    void add_spent(std::uint64_t us)
    {
        m_spent_us += us;
        ++m_calls;
    }
    // Adds Lua time that is no turn of its own (replies).
    void add_time(std::uint64_t us) { m_spent_us += us; }
    // True when the script with this slot takes its turn in this tick.
    [[nodiscard]] bool takes_turn(std::uint32_t slot) const;
    // A script loads: its slot. Each join is matched by one leave when the script closes.
    std::uint32_t join()
    {
        ++m_scripts;
        return m_next_slot++;
    }
    void leave()
    {
        std::uint32_t scripts = m_scripts.load();
        while (scripts > 0 && !m_scripts.compare_exchange_weak(scripts, scripts - 1))
        {
        }
    }
    [[nodiscard]] std::uint32_t scripts() const { return m_scripts; }

    [[nodiscard]] std::uint32_t stride() const { return m_stride; }
    [[nodiscard]] std::uint64_t spent_this_tick_us() const { return m_spent_us; }
    [[nodiscard]] std::uint64_t tick_index() const { return m_tick; }
    // Calls the safety net has postponed since the start.
    [[nodiscard]] std::uint64_t net_skips() const { return m_net_skips; }

private:
    std::uint64_t m_budget_us;
    lua_clock_us m_clock;
    std::uint64_t m_tick = 0;
    std::atomic<std::uint64_t> m_spent_us{0};
    std::atomic<std::uint32_t> m_calls{0};
    std::atomic<std::uint32_t> m_scripts{0};
    std::uint64_t m_demand[window_ticks] = {};
    std::uint32_t m_demand_count = 0;
    std::uint32_t m_stride = 1;
    std::atomic<std::uint32_t> m_next_slot{0};
    std::atomic<std::uint64_t> m_net_skips{0};
};
