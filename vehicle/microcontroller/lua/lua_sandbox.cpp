/*
 * Keeps Lua states within bounds on memory, string size, pattern work and time. One allocator
 * serves a state through its accounting record, and the time check finds that record again through
 * the allocator to reach the watch. Opening the libraries puts C guards over string and table
 * functions; a guard refuses oversized work, then calls the original or does the work itself, and
 * asks the watch when much was touched. The pattern estimate decides which searches may start.
 * Separately, a budget turns the time spent per tick into a stride that spreads scripts over later
 * ticks.
 */
#include "vehicle/microcontroller/lua/lua_sandbox.h"

#include <lua.hpp>

#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

// Claims the bytes in one atomic step or changes nothing. With a separate test and add, two states
// sharing the pool could both pass the same check and together end above the cap.
bool lua_memory_pool::reserve(std::size_t bytes)
{
    // A failed exchange writes the current count into used, so the loop repeats its test on a
    // fresh value.
    std::size_t used = m_used.load();
    do
    {
        // Comparing with the cap minus the request avoids a sum that could wrap, and the first
        // test keeps that subtraction valid. With a cap of 100 and 90 used, 20 more bytes are
        // refused because 90 > 80, while 10 pass.
        if (bytes > m_total_cap || used > m_total_cap - bytes)
            return false;
    } while (!m_used.compare_exchange_weak(used, used + bytes));
    return true;
}

// The count is lowered without a check, so the amount has to be one that an earlier reserve
// granted.
void lua_memory_pool::release(std::size_t bytes)
{
    m_used.fetch_sub(bytes);
}

// Lua holds a raw pointer to this record as the allocator's user data, so its address must not
// change while the state is open. That is why it sits on the heap, apart from the movable
// lua_sandbox_state.
struct lua_sandbox_state::accounting
{
    lua_memory_pool* pool = nullptr;
    // Upper bound for `used`: the smaller of the requested size and the pool's cap for one state.
    std::size_t cap = 0;
    std::size_t used = 0;
    lua_time_watch* watch = nullptr;
    // Null while lua_newstate runs, since the allocator is already called then and there is no
    // state yet whose hook could be read.
    lua_State* state = nullptr;
    std::size_t string_cap = lua_limits::string_bytes;
    // Set once the count hook was tightened or found tight enough, so later large strings skip
    // that work.
    bool watched_closely = false;
};

namespace
{

// The state's count hook at most every lua_limits::large_string_hook_count instructions, once it
// made a large string. lua_sethook only sets the thread's hook fields, which is safe here.
void sandbox_watch_closely(lua_sandbox_state::accounting& account)
{
    if (account.watched_closely || account.state == nullptr)
        return;
    lua_State* state = account.state;
    const lua_Hook hook = lua_gethook(state);
    const int mask = lua_gethookmask(state);
    // The flag stays false without a count hook, so a large string made after the host has set one
    // tries again.
    if (hook == nullptr || (mask & LUA_MASKCOUNT) == 0)
        return;
    account.watched_closely = true;
    // A hook that already fires more often is left alone. The hook function and mask are passed
    // back unchanged, so its other events keep working.
    if (lua_gethookcount(state) > lua_limits::large_string_hook_count)
        lua_sethook(state, hook, mask, lua_limits::large_string_hook_count);
}

void* sandbox_allocate(void* user, void* block, std::size_t old_size, std::size_t new_size)
{
    auto& account = *static_cast<lua_sandbox_state::accounting*>(user);
    // Without a block the old size is a type tag.
    const std::size_t old_bytes = block != nullptr ? old_size : 0;
    // Size zero is Lua's request to free. A null block gives old_bytes of 0 here, so neither count
    // moves.
    if (new_size == 0)
    {
        std::free(block);
        account.used -= old_bytes;
        if (account.pool != nullptr)
            account.pool->release(old_bytes);
        return nullptr;
    }
    // The tag tells new string objects from other blocks, so tables and buffers of the same size
    // skip the string limit. They still count against the state's cap and the pool below.
    if (block == nullptr && old_size == LUA_TSTRING && new_size > lua_limits::large_string_bytes)
    {
        // A new string object: Lua 5.3's string header (the collectable's link, tag and mark
        // bytes, the hash, the length), its bytes and a terminator.
        constexpr std::size_t string_object_overhead = 2 * sizeof(void*) + 8 + 1;
        // The overhead is added to the cap because the limit is meant for the string's bytes,
        // while Lua asks for the whole object. With 8-byte pointers it is 25, so a cap of 1000
        // admits requests up to 1025.
        if (new_size > account.string_cap + string_object_overhead)
            return nullptr;
        sandbox_watch_closely(account);
    }
    if (new_size > old_bytes)
    {
        const std::size_t grow = new_size - old_bytes;
        // Testing grow > cap first keeps cap - grow from wrapping. With a cap of 1000 and 900
        // used, growing a block from 100 to 300 bytes fails, because 900 > 800.
        if (grow > account.cap || account.used > account.cap - grow)
            return nullptr;
        // The pool is asked after the state's own cap has passed and before memory is taken, so a
        // refusal at either point leaves nothing to undo.
        if (account.pool != nullptr && !account.pool->reserve(grow))
            return nullptr;
        void* moved = std::realloc(block, new_size);
        if (moved == nullptr)
        {
            // A failed realloc leaves the old block valid and owned by Lua, so just the growth
            // goes back to the pool and `used` stays as it was.
            if (account.pool != nullptr)
                account.pool->release(grow);
            return nullptr;
        }
        account.used += grow;
        return moved;
    }
    // Shrinking never fails: Lua relies on it.
    void* moved = std::realloc(block, new_size);
    // The old block is still large enough, so it serves as the smaller one. The counts drop all
    // the same, because Lua will pass the new size as the old size from now on.
    if (moved == nullptr)
        moved = block;
    const std::size_t shrink = old_bytes - new_size;
    account.used -= shrink;
    if (account.pool != nullptr)
        account.pool->release(shrink);
    return moved;
}

} // namespace

// Moving hands over the record's ownership but not its address, so the allocator's pointer stays
// valid. The source's state must be cleared, or both objects would close it.
lua_sandbox_state::lua_sandbox_state(lua_sandbox_state&& other) noexcept
    : m_state(other.m_state), m_accounting(std::move(other.m_accounting))
{
    other.m_state = nullptr;
}

lua_sandbox_state::lua_sandbox_state() = default;

lua_sandbox_state::~lua_sandbox_state()
{
    close();
}

lua_sandbox_state& lua_sandbox_state::operator=(lua_sandbox_state&& other) noexcept
{
    if (this != &other)
    {
        // The own state has to be closed before its members are overwritten; afterwards nothing
        // would be left to close it with.
        close();
        m_state = other.m_state;
        m_accounting = std::move(other.m_accounting);
        other.m_state = nullptr;
    }
    return *this;
}

// A failure shows as an object without a state, whose used_bytes is 0. The pool is kept as a plain
// pointer and gets bytes back when the state closes, so it must outlive the state.
lua_sandbox_state lua_sandbox_state::create(lua_memory_pool* pool, std::size_t state_bytes)
{
    lua_sandbox_state made;
    // The record must be complete before lua_newstate, whose first allocation already reads the
    // pool and the cap.
    made.m_accounting = std::make_unique<accounting>();
    made.m_accounting->pool = pool;
    made.m_accounting->cap =
        pool != nullptr && pool->state_cap() < state_bytes ? pool->state_cap() : state_bytes;
    made.m_state = lua_newstate(sandbox_allocate, made.m_accounting.get());
    if (made.m_state == nullptr)
        made.m_accounting.reset();
    else
        made.m_accounting->state = made.m_state;
    return made;
}

void lua_sandbox_state::close()
{
    if (m_state != nullptr)
    {
        // lua_close frees its objects through sandbox_allocate, which still writes to the
        // accounting record. Resetting the record first would leave the allocator with a dangling
        // pointer.
        lua_close(m_state);
        m_state = nullptr;
    }
    m_accounting.reset();
}

std::size_t lua_sandbox_state::used_bytes() const
{
    return m_accounting ? m_accounting->used : 0;
}

// The watch is not owned and must stay alive while the state can ask it; null turns the question
// off. Without a state the call has no effect.
void lua_sandbox_state::set_time_watch(lua_time_watch* watch)
{
    if (m_accounting)
        m_accounting->watch = watch;
}

void lua_sandbox_state::set_string_limit(std::size_t bytes)
{
    if (m_accounting)
        m_accounting->string_cap = bytes;
}

void lua_sandbox_check_time(lua_State* state)
{
    void* user = nullptr;
    // Comparing the allocator proves that `user` is an accounting record before it is cast. A
    // state made with another allocator is left alone.
    if (lua_getallocf(state, &user) != sandbox_allocate || user == nullptr)
        return;
    lua_time_watch* watch = static_cast<lua_sandbox_state::accounting*>(user)->watch;
    // raise_time_limit leaves through a Lua error, so a guard that calls this check may not get
    // control back. Work that has to happen either way belongs before the call.
    if (watch != nullptr && watch->call_over_limit())
        watch->raise_time_limit(state);
}

namespace
{

// Hands the whole text to lua_load in one piece. It only points at the caller's bytes, which must
// therefore live until the load ends.
struct sandbox_text_reader
{
    const char* data;
    std::size_t size;
    bool given = false;
};

const char* sandbox_read_text(lua_State*, void* user, std::size_t* size)
{
    auto& reader = *static_cast<sandbox_text_reader*>(user);
    // lua_load keeps asking until it gets a null or empty piece, so the second call ends the
    // chunk. Without the flag the same text would be delivered again and again.
    if (reader.given || reader.size == 0)
    {
        *size = 0;
        return nullptr;
    }
    reader.given = true;
    *size = reader.size;
    return reader.data;
}

} // namespace

int lua_sandbox_load_text(lua_State* state, std::string_view text, const char* chunk_name)
{
    sandbox_text_reader reader{text.data(), text.size()};
    // Mode "t" makes Lua refuse precompiled chunks. The size is passed on explicitly, so the text
    // needs no terminating zero.
    return lua_load(state, sandbox_read_text, &reader, chunk_name, "t");
}

// ---- Patterns -------------------------------------------------------------------------------------

namespace
{

constexpr char pattern_escape = '%';

enum class e_pattern_item : std::uint8_t
{
    single,   // one character class: a byte, '.', "%x" or a set
    balance,  // "%bxy"
    frontier, // "%f[set]"
    backref,  // "%1".."%9"
};

// One step of a pattern, pointing into the pattern's own bytes, which must outlive it. The
// pointers stay null for kinds other than single, so the class helpers may be used on single items
// only.
struct pattern_item
{
    e_pattern_item kind = e_pattern_item::single;
    // The class text of a single item.
    const char* begin = nullptr;
    const char* end = nullptr;
    char quantifier = 0;
};

bool pattern_class_matches(int c, int cl)
{
    bool result = false;
    switch (std::tolower(cl))
    {
    case 'a':
        result = std::isalpha(c) != 0;
        break;
    case 'c':
        result = std::iscntrl(c) != 0;
        break;
    case 'd':
        result = std::isdigit(c) != 0;
        break;
    case 'g':
        result = std::isgraph(c) != 0;
        break;
    case 'l':
        result = std::islower(c) != 0;
        break;
    case 'p':
        result = std::ispunct(c) != 0;
        break;
    case 's':
        result = std::isspace(c) != 0;
        break;
    case 'u':
        result = std::isupper(c) != 0;
        break;
    case 'w':
        result = std::isalnum(c) != 0;
        break;
    case 'x':
        result = std::isxdigit(c) != 0;
        break;
    // Any other escaped character stands for itself, as in "%.". It returns at once so that the
    // inversion for upper-case letters below is not applied to it.
    default:
        return cl == c;
    }
    // An upper-case class letter means the complement: for '7', "%d" gives true and "%D" gives
    // false.
    return std::isupper(cl) != 0 ? !result : result;
}

// As Lua's set matching; `p` at '[', `last` at the closing ']'.
bool pattern_set_matches(int c, const char* p, const char* last)
{
    // The value returned on a hit; running off the end returns its opposite. For "[^a-c]" the sign
    // is false, so 'b' falls in the range and gives false, while 'd' hits nothing and gives true.
    bool sign = true;
    if (*(p + 1) == '^')
    {
        sign = false;
        ++p;
    }
    while (++p < last)
    {
        if (*p == pattern_escape)
        {
            ++p;
            if (pattern_class_matches(c, static_cast<unsigned char>(*p)))
                return sign;
        }
        else if (*(p + 1) == '-' && p + 2 < last)
        {
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p))
                return sign;
        }
        else if (static_cast<unsigned char>(*p) == c)
        {
            return sign;
        }
    }
    return !sign;
}

bool pattern_single_matches(int c, const pattern_item& item)
{
    switch (*item.begin)
    {
    case '.':
        return true;
    case pattern_escape:
        return pattern_class_matches(c, static_cast<unsigned char>(item.begin[1]));
    case '[':
        // item.end is one past the item, so end - 1 is the closing ']'.
        return pattern_set_matches(c, item.begin, item.end - 1);
    default:
        return static_cast<unsigned char>(*item.begin) == c;
    }
}

// The byte a single item needs when it is one required literal byte.
bool pattern_required_byte(const pattern_item& item, int& byte)
{
    // '+' is not listed because it still demands one occurrence; the other three quantifiers may
    // match nothing, so no byte is required.
    if (item.kind != e_pattern_item::single || item.quantifier == '*' || item.quantifier == '-' ||
        item.quantifier == '?')
        return false;
    const std::ptrdiff_t length = item.end - item.begin;
    if (length == 1 && *item.begin != '.' && *item.begin != '[')
    {
        byte = static_cast<unsigned char>(*item.begin);
        return true;
    }
    // An escape before a non-alphanumeric byte is a literal: "%." requires '.'. "%a" is a class
    // and falls through to false.
    if (length == 2 && *item.begin == pattern_escape &&
        std::isalnum(static_cast<unsigned char>(item.begin[1])) == 0)
    {
        byte = static_cast<unsigned char>(item.begin[1]);
        return true;
    }
    return false;
}

// True unless the next element is required and no byte matches both classes: then giving a byte
// back to the item never lets the next element match, and each backtracking step fails at once.
bool pattern_overlaps_next(const pattern_item& item, const pattern_item& next)
{
    if (*item.begin == '.')
        return true;
    int byte = 0;
    // One required byte settles the question without trying all 256. For "%d+x" the byte 'x' is no
    // digit, so the two do not overlap.
    if (pattern_required_byte(next, byte))
        return pattern_single_matches(byte, item);
    // An element that may match nothing lets the one after it decide, and the other kinds are not
    // analysed here. True is the cautious answer, since it raises the estimate.
    if (next.kind != e_pattern_item::single || next.quantifier == '*' || next.quantifier == '-' ||
        next.quantifier == '?')
        return true;
    // Two classes are compared byte by byte: "%a+%d" shares none, while "%a+%w" shares the
    // letters.
    for (int c = 0; c < 256; ++c)
    {
        if (pattern_single_matches(c, item) && pattern_single_matches(c, next))
            return true;
    }
    return false;
}

// Splits the pattern into items (captures and anchors left out). False for a malformed pattern,
// which Lua itself refuses.
bool pattern_split(std::string_view pattern, std::vector<pattern_item>& items, bool& start_anchor,
                   bool& end_anchor, bool may_anchor)
{
    const char* p = pattern.data();
    const char* const end = p + pattern.size();
    // gmatch passes may_anchor as false, so a leading '^' becomes an ordinary item there.
    start_anchor = may_anchor && p < end && *p == '^';
    if (start_anchor)
        ++p;
    end_anchor = false;
    while (p < end)
    {
        // Parentheses consume no subject bytes and so add no item. Escaped ones never get here,
        // because "%(" is taken as a two-byte item below.
        if (*p == '(' || *p == ')')
        {
            ++p;
            continue;
        }
        // '$' anchors only as the last byte; anywhere else it falls through and becomes a literal
        // item.
        if (*p == '$' && p + 1 == end)
        {
            end_anchor = true;
            ++p;
            continue;
        }
        pattern_item item;
        if (*p == pattern_escape && p + 1 < end &&
            (p[1] == 'b' || p[1] == 'f' || std::isdigit(static_cast<unsigned char>(p[1])) != 0))
        {
            if (p[1] == 'b')
            {
                // "%b" needs its two delimiter bytes, four bytes in all. They are skipped unread,
                // so the parentheses of "%b()" are not mistaken for a capture.
                if (p + 4 > end)
                    return false;
                item.kind = e_pattern_item::balance;
                p += 4;
            }
            else if (p[1] == 'f')
            {
                p += 2;
                if (p >= end || *p != '[')
                    return false;
                const char* set_end = p + 1;
                if (set_end < end && *set_end == '^')
                    ++set_end;
                // The body consumes a byte before the first test for ']', so a ']' right after the
                // opening is a member, as in "[]]". At the end of the pattern the condition
                // repeats the loop, and the check inside then returns false.
                do
                {
                    if (set_end >= end)
                        return false;
                    if (*(set_end++) == pattern_escape && set_end < end)
                        ++set_end;
                } while (set_end >= end || *set_end != ']');
                item.kind = e_pattern_item::frontier;
                p = set_end + 1;
            }
            else
            {
                item.kind = e_pattern_item::backref;
                p += 2;
            }
            // No quantifier is read for these kinds. A '*' after "%b()" starts the next round and
            // becomes a literal item of its own.
            items.push_back(item);
            continue;
        }
        item.begin = p;
        if (*p == pattern_escape)
        {
            if (p + 1 >= end)
                return false;
            p += 2;
        }
        else if (*p == '[')
        {
            ++p;
            if (p < end && *p == '^')
                ++p;
            do
            {
                if (p >= end)
                    return false;
                if (*(p++) == pattern_escape && p < end)
                    ++p;
            } while (p >= end || *p != ']');
            ++p;
        }
        else
        {
            ++p;
        }
        item.end = p;
        // The quantifier is kept outside begin and end, so the class helpers see the class text
        // alone.
        if (p < end && (*p == '*' || *p == '+' || *p == '-' || *p == '?'))
            item.quantifier = *p++;
        items.push_back(item);
    }
    return true;
}

// Sticks at the largest value instead of wrapping. A wrapped product could turn a huge estimate
// into a small one that passes the limit.
std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b)
{
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

} // namespace

std::uint64_t lua_pattern_cost(std::size_t subject_length, std::string_view pattern, bool may_anchor)
{
    std::vector<pattern_item> items;
    bool start_anchor = false;
    bool end_anchor = false;
    // The lowest cost lets a malformed pattern through to the original function, which then raises
    // Lua's own error for it.
    if (!pattern_split(pattern, items, start_anchor, end_anchor, may_anchor))
        return 1;
    // One more than the length, because a match can also start or end behind the last byte. It
    // also keeps the factor at 1 for an empty subject.
    const std::uint64_t n1 = static_cast<std::uint64_t>(subject_length) + 1;
    std::uint32_t expanding = 0;
    std::uint32_t optional = 0;
    // Set when a repeating or balanced item is followed by something that can still fail. An
    // unanchored search may then repeat the whole scan from each start position.
    bool scans_then_fails = false;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const pattern_item& item = items[i];
        const bool has_next = i + 1 < items.size();
        if (item.kind == e_pattern_item::balance)
        {
            // "%b" has one possible end per start, so it adds no backtracking factor; it just
            // counts as a scan that may be in vain.
            scans_then_fails = scans_then_fails || has_next || end_anchor;
            continue;
        }
        if (item.kind != e_pattern_item::single || item.quantifier == 0)
            continue;
        if (item.quantifier == '?')
        {
            // An optional item gives two ways to go on, with and without its byte, but only when
            // the next element could take that byte as well.
            if (has_next && pattern_overlaps_next(item, items[i + 1]))
                ++optional;
            continue;
        }
        scans_then_fails = scans_then_fails || has_next || end_anchor;
        if (has_next && pattern_overlaps_next(item, items[i + 1]))
            ++expanding;
    }
    std::uint64_t cost = 1;
    // One factor for a single pass and one for each expanding item. For 99 bytes and "a.*b.*c"
    // both ".*" overlap what follows, which gives 100 * 100 * 100 = 1000000.
    for (std::uint32_t i = 0; i <= expanding; ++i)
        cost = saturating_multiply(cost, n1);
    for (std::uint32_t i = 0; i < optional && cost != std::numeric_limits<std::uint64_t>::max(); ++i)
        cost = saturating_multiply(cost, 2);
    // The factor for the start positions. With 99 bytes, "%d+x" costs 100 * 100 = 10000, "^%d+x"
    // stays at 100, and so does "%d+", where nothing after the digits can fail.
    if (!start_anchor && scans_then_fails)
        cost = saturating_multiply(cost, n1);
    return cost;
}

// Multiplies the ways to match by the work along one of them, so the guards compare steps and not
// just attempts.
std::uint64_t lua_pattern_steps(std::size_t subject_length, std::string_view pattern, bool may_anchor)
{
    std::vector<pattern_item> items;
    bool start_anchor = false;
    bool end_anchor = false;
    if (!pattern_split(pattern, items, start_anchor, end_anchor, may_anchor))
        return 1;
    const std::uint64_t n1 = static_cast<std::uint64_t>(subject_length) + 1;
    std::uint64_t weight = 1;
    for (const pattern_item& item : items)
    {
        const bool scans = item.kind == e_pattern_item::balance || item.kind == e_pattern_item::backref;
        // Balanced and back-reference items can read up to the whole subject each time, the others
        // are counted as one step. For 99 bytes, "%d+x" weighs 3 and yields 30000 steps, while
        // "%b()" weighs 101 and yields 10100.
        weight += scans ? n1 : 1;
    }
    return saturating_multiply(lua_pattern_cost(subject_length, pattern, may_anchor), weight);
}

// ---- Libraries ------------------------------------------------------------------------------------

namespace
{

// Bytes (or elements) the arguments and results from `first` on hold: strings by length, tables by
// their border.
std::size_t sandbox_touched(lua_State* state, int first)
{
    std::size_t touched = 0;
    const int top = lua_gettop(state);
    for (int i = first; i <= top; ++i)
    {
        const int type = lua_type(state, i);
        if (type == LUA_TSTRING || type == LUA_TTABLE)
            touched += lua_rawlen(state, i);
    }
    return touched;
}

// The original library function is upvalue 1 of each guard; the guard calls it with the same
// arguments once the check passed. A call that touched many bytes, or whose steps bound is large,
// asks the time watch after it.
int sandbox_call_original(lua_State* state, std::uint64_t steps = 0)
{
    // Measured before the call, which consumes the arguments. A large steps bound already decides
    // the question, so the stack need not be walked.
    const std::size_t before = steps >= lua_limits::watched_call_bytes ? steps : sandbox_touched(state, 1);
    lua_pushvalue(state, lua_upvalueindex(1));
    // lua_call expects the function below its arguments, so the pushed copy is moved to the
    // bottom.
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    // Only the results are on the stack now. Testing them as well catches short arguments with a
    // large output, such as a format with a wide result.
    if (before >= lua_limits::watched_call_bytes ||
        sandbox_touched(state, 1) >= lua_limits::watched_call_bytes)
        lua_sandbox_check_time(state);
    return lua_gettop(state);
}

// Counts one call-back in the integer upvalue `counter`; every few calls the time watch is asked.
void sandbox_count_callback(lua_State* state, int counter, bool large)
{
    // The counter index is an upvalue pseudo-index, so pushing values does not shift it.
    lua_Integer count = lua_tointeger(state, counter) + 1;
    if (large || count >= lua_limits::watched_callback_interval)
    {
        // Reset whenever the watch is asked, so a large item also starts a new interval.
        count = 0;
        lua_sandbox_check_time(state);
    }
    // The call before may have returned enough values to fill the stack, so the slot for the
    // counter has to be secured.
    luaL_checkstack(state, 1, "callback");
    lua_pushinteger(state, count);
    lua_replace(state, counter);
}

// A function handed to a C loop (sort's comparator, gsub's replacement): upvalue 1 the function,
// upvalue 2 the call counter.
int sandbox_watched_callback(lua_State* state)
{
    const int count = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, count, LUA_MULTRET);
    sandbox_count_callback(state, lua_upvalueindex(2), false);
    return lua_gettop(state);
}

// True when strings collate as their bytes (the C locale's collation, which the server keeps).
bool sandbox_collation_is_bytes()
{
    // A null second argument only queries the locale and changes nothing. It is asked per
    // comparison, so a later change of locale is noticed.
    const char* collation = std::setlocale(LC_COLLATE, nullptr);
    return collation != nullptr && (std::strcmp(collation, "C") == 0 || std::strcmp(collation, "POSIX") == 0);
}

// table.sort's default order with the watch: upvalue 1 the call counter.
int sandbox_watched_less_than(lua_State* state)
{
    int less = 0;
    bool large = false;
    if (lua_type(state, 1) == LUA_TSTRING && lua_type(state, 2) == LUA_TSTRING &&
        sandbox_collation_is_bytes())
    {
        // Lua compares strings with strcoll piece by piece between zero bytes, once per zero byte;
        // under the C collation that order is the bytes' order, which memcmp gives at once.
        std::size_t left_length = 0;
        std::size_t right_length = 0;
        const char* left = lua_tolstring(state, 1, &left_length);
        const char* right = lua_tolstring(state, 2, &right_length);
        const int order = std::memcmp(left, right, left_length < right_length ? left_length : right_length);
        // With an equal common part the shorter string comes first: "ab" against "abc" compares
        // two equal bytes, then 2 < 3 makes it less.
        less = order < 0 || (order == 0 && left_length < right_length) ? 1 : 0;
        large =
            left_length >= lua_limits::watched_call_bytes || right_length >= lua_limits::watched_call_bytes;
    }
    else
    {
        // Numbers, mixed types and values with a comparison metamethod go through Lua's own rules,
        // including its error for values that cannot be compared.
        less = lua_compare(state, 1, 2, LUA_OPLT);
    }
    // Long strings ask the watch at once, since waiting for a full interval of them could take far
    // too long.
    sandbox_count_callback(state, lua_upvalueindex(1), large);
    lua_pushboolean(state, less);
    return 1;
}

// Replaces the function argument at `index` with the watched call-back over it.
void sandbox_watch_function_argument(lua_State* state, int index)
{
    luaL_checkstack(state, 2, "callback");
    lua_pushvalue(state, index);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, sandbox_watched_callback, 2);
    lua_replace(state, index);
}

int sandbox_watched(lua_State* state)
{
    return sandbox_call_original(state);
}

// As Lua's own test: no byte of the pattern is special.
bool sandbox_no_specials(const char* pattern, std::size_t length)
{
    static constexpr std::string_view specials = "^$*+?.([%-";
    for (std::size_t i = 0; i < length; ++i)
    {
        if (specials.find(pattern[i]) != std::string_view::npos)
            return false;
    }
    return true;
}

// string.find of a plain text: the library's own search compares the needle at every position
// (subject times needle); memmem's two-way search is linear in both.
int sandbox_plain_find(lua_State* state, const char* subject, std::size_t subject_length, const char* needle,
                       std::size_t needle_length)
{
    lua_Integer init = luaL_optinteger(state, 3, 1);
    const auto length = static_cast<lua_Integer>(subject_length);
    // A negative start counts from the end: for 5 bytes, -2 becomes 4, and -9 becomes 0, which the
    // next step raises to 1.
    if (init < 0)
        init = -init > length ? 0 : length + init + 1;
    if (init < 1)
        init = 1;
    // A start one past the end is still allowed, because an empty needle is found there. For 5
    // bytes and a start of 6 the results are 6 and 5.
    if (init > length + 1)
    {
        lua_pushnil(state);
        return 1;
    }
    const char* from = subject + init - 1;
    const std::size_t left = subject_length - static_cast<std::size_t>(init - 1);
    const void* found = needle_length == 0     ? from
                        : needle_length > left ? nullptr
                                               : memmem(from, left, needle, needle_length);
    if (subject_length >= lua_limits::watched_call_bytes)
        lua_sandbox_check_time(state);
    if (found == nullptr)
    {
        lua_pushnil(state);
        return 1;
    }
    // Turns the 0-based offset into Lua's inclusive 1-based range. "lo" in "hello" lies at offset
    // 3, so the results are 4 and 5.
    const auto at = static_cast<lua_Integer>(static_cast<const char*>(found) - subject);
    lua_pushinteger(state, at + 1);
    lua_pushinteger(state, at + static_cast<lua_Integer>(needle_length));
    return 2;
}

int sandbox_check_pattern(lua_State* state, bool may_anchor)
{
    std::size_t subject_length = 0;
    std::size_t pattern_length = 0;
    luaL_checklstring(state, 1, &subject_length);
    const char* pattern = luaL_checklstring(state, 2, &pattern_length);
    const std::uint64_t steps =
        lua_pattern_steps(subject_length, std::string_view(pattern, pattern_length), may_anchor);
    // The bound is tested before the search begins, because the instruction hook does not fire
    // while a C function is matching. The item list inside lua_pattern_steps is already freed when
    // this error is raised.
    if (steps > lua_limits::pattern_steps)
        return luaL_error(state, "%s", lua_error_pattern_too_complex);
    return sandbox_call_original(state, steps);
}

int sandbox_find(lua_State* state)
{
    std::size_t subject_length = 0;
    std::size_t pattern_length = 0;
    const char* subject = luaL_checklstring(state, 1, &subject_length);
    const char* pattern = luaL_checklstring(state, 2, &pattern_length);
    // A plain search has no backtracking, so it skips the pattern estimate and the limit that goes
    // with it.
    if (lua_toboolean(state, 4) != 0 || sandbox_no_specials(pattern, pattern_length))
        return sandbox_plain_find(state, subject, subject_length, pattern, pattern_length);
    return sandbox_check_pattern(state, true);
}

int sandbox_match(lua_State* state)
{
    return sandbox_check_pattern(state, true);
}

// gmatch's iterator when each of its searches may be long: the search, then the watch.
int sandbox_watched_iterator(lua_State* state)
{
    // Upvalue 1 is the iterator that the original gmatch returned. Its searches run here, one per
    // loop round, long after sandbox_gmatch has finished.
    const int count = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, count, LUA_MULTRET);
    lua_sandbox_check_time(state);
    return lua_gettop(state);
}

int sandbox_gmatch(lua_State* state)
{
    std::size_t subject_length = 0;
    std::size_t pattern_length = 0;
    luaL_checklstring(state, 1, &subject_length);
    const char* pattern = luaL_checklstring(state, 2, &pattern_length);
    const std::uint64_t steps =
        lua_pattern_steps(subject_length, std::string_view(pattern, pattern_length), false);
    if (steps > lua_limits::pattern_steps)
        return luaL_error(state, "%s", lua_error_pattern_too_complex);
    // Fixing the stack at subject and pattern makes the argument count of the call below right
    // even when the script passed more.
    lua_settop(state, 2);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, 2, 1);
    // Cheap iterators are returned bare, which spares short loops the extra C call per round.
    if (steps >= lua_limits::watched_call_bytes)
        lua_pushcclosure(state, sandbox_watched_iterator, 1);
    return 1;
}

int sandbox_gsub(lua_State* state)
{
    // Must come before the pattern check, which passes the arguments on to the original. String
    // and table replacements run no script function directly and are left as they are.
    if (lua_type(state, 3) == LUA_TFUNCTION)
        sandbox_watch_function_argument(state, 3);
    return sandbox_check_pattern(state, true);
}

// string.rep by doubling copies: the library's own copies the piece once per count, which costs
// far more than the bytes for a short piece.
int sandbox_rep(lua_State* state)
{
    std::size_t length = 0;
    std::size_t separator_length = 0;
    const char* piece = luaL_checklstring(state, 1, &length);
    const lua_Integer count = luaL_checkinteger(state, 2);
    const char* separator = luaL_optlstring(state, 3, "", &separator_length);
    if (count <= 0 || (length == 0 && separator_length == 0))
    {
        lua_pushliteral(state, "");
        return 1;
    }
    const std::size_t unit = length + separator_length;
    const auto pieces = static_cast<lua_Unsigned>(count);
    constexpr std::size_t largest = std::numeric_limits<std::size_t>::max() / 2;
    // The first test catches a wrapped sum, the second a product that would be too large. The unit
    // cannot be 0 here, because two empty strings have already returned.
    if (unit < length || pieces > largest / unit)
        return luaL_error(state, "resulting string too large");
    // The last piece carries no separator. For "ab", 3 and "," the unit is 3 and the total is 3 *
    // 3 - 1 = 8.
    const std::size_t total = static_cast<std::size_t>(pieces) * unit - separator_length;
    luaL_Buffer buffer;
    char* out = luaL_buffinitsize(state, &buffer, total);
    std::memcpy(out, piece, length);
    std::size_t filled = length;
    // One separated copy is placed first, so the bytes from out + length on begin with a
    // separator, which the final partial copy relies on.
    if (pieces > 1)
    {
        std::memcpy(out + filled, separator, separator_length);
        std::memcpy(out + filled + separator_length, piece, length);
        filled += unit;
    }
    while (filled < total)
    {
        // The filled part always ends with a piece: copy it, separator first, while it fits.
        const std::size_t step =
            filled + separator_length <= total - filled ? filled + separator_length : total - filled;
        if (step == filled + separator_length)
        {
            std::memcpy(out + filled, separator, separator_length);
            std::memcpy(out + filled + separator_length, out, filled);
        }
        else
        {
            // The rest is a whole number of units, each starting with a separator, so the copy
            // starts behind the first piece. For "ab,ab" with 3 bytes left it copies ",ab" and
            // completes "ab,ab,ab". The source ends before the destination begins, as memcpy
            // requires.
            std::memcpy(out + filled, out + length, step);
        }
        filled += step;
    }
    luaL_pushresultsize(&buffer, total);
    if (total >= lua_limits::watched_call_bytes)
        lua_sandbox_check_time(state);
    return 1;
}

// table.concat with the watch asked every few thousand elements (an element costs a table read
// and a copy however short it is).
int sandbox_table_concat(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    std::size_t separator_length = 0;
    const char* separator = luaL_optlstring(state, 2, "", &separator_length);
    lua_Integer at = luaL_optinteger(state, 3, 1);
    // The optional arguments are read before the buffer is used. The buffer may keep its own value
    // on the stack, which could then sit at the index of an absent argument.
    const lua_Integer last = lua_isnoneornil(state, 4) ? luaL_len(state, 1) : luaL_checkinteger(state, 4);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    std::uint32_t since_check = 0;
    for (; at <= last; ++at)
    {
        lua_geti(state, 1, at);
        // Numbers pass this test too, and luaL_addvalue converts them. A nil in the range raises
        // the error.
        if (lua_isstring(state, -1) == 0)
            return luaL_error(state, "invalid value (at index %I) in table for 'concat'", at);
        luaL_addvalue(&buffer);
        if (at != last)
            luaL_addlstring(&buffer, separator, separator_length);
        if (++since_check == 4096)
        {
            since_check = 0;
            lua_sandbox_check_time(state);
        }
        // Leaves before the loop's increment would overflow, which matters when the script gives
        // the largest integer as the last index.
        if (at == std::numeric_limits<lua_Integer>::max())
            break;
    }
    luaL_pushresult(&buffer);
    return 1;
}

bool sandbox_range_too_long(lua_Integer first, lua_Integer last)
{
    // Unsigned subtraction stays defined across the whole integer range. The count is the
    // difference plus one, hence >=: a range of exactly table_move_elements entries passes and one
    // more is refused. An empty range is never too long.
    return last >= first && static_cast<lua_Unsigned>(last) - static_cast<lua_Unsigned>(first) >=
                                static_cast<lua_Unsigned>(lua_limits::table_move_elements);
}

int sandbox_table_move(lua_State* state)
{
    if (sandbox_range_too_long(luaL_checkinteger(state, 2), luaL_checkinteger(state, 3)))
        return luaL_error(state, "too many elements to move");
    return sandbox_call_original(state);
}

// The sort runs its comparisons through a watched call-back: a comparison of long strings, or a
// comparator that is itself a C function, would otherwise never meet the instruction hook.
int sandbox_table_sort(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const lua_Integer count = luaL_len(state, 1);
    if (count > lua_limits::table_sort_elements)
        return luaL_error(state, "too many elements to sort");
    // With fewer than two elements nothing is compared, so the comparator is neither checked nor
    // wrapped.
    if (count > 1)
    {
        // Gives slot 2 a definite place, filled with nil when absent, so that lua_replace can put
        // a comparator there.
        lua_settop(state, 2);
        if (lua_isnoneornil(state, 2))
        {
            lua_pushinteger(state, 0);
            lua_pushcclosure(state, sandbox_watched_less_than, 1);
            lua_replace(state, 2);
        }
        else
        {
            luaL_checktype(state, 2, LUA_TFUNCTION);
            sandbox_watch_function_argument(state, 2);
        }
    }
    return sandbox_call_original(state);
}

// The registry's table of loaded modules gets one more entry, "_G.<library>", holding the originals:
// an argument error raised inside an original then names it "<library>.<function>".
void sandbox_keep_original_name(lua_State* state, const char* library, const char* name)
{
    // Expects the library table on the top and leaves it there. Lua searches this table for a
    // function's name when it reports a bad argument, and drops a leading "_G." from what it
    // finds.
    luaL_getsubtable(state, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_pushfstring(state, "_G.%s", library);
    // The first guard of a library finds no entry and makes it; later guards add to the same
    // table.
    if (lua_rawget(state, -2) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushfstring(state, "_G.%s", library);
        lua_pushvalue(state, -2);
        lua_rawset(state, -4);
    }
    lua_getfield(state, -3, name);
    lua_setfield(state, -2, name);
    lua_pop(state, 2);
}

// Replaces field `name` of library table on the top with the guard over the original.
void sandbox_guard(lua_State* state, const char* library, const char* name, lua_CFunction guard)
{
    // Has to run while the field still holds the original; after the replacement it would record
    // the guard instead.
    sandbox_keep_original_name(state, library, name);
    lua_getfield(state, -1, name);
    lua_pushcclosure(state, guard, 1);
    lua_setfield(state, -2, name);
}

// The library functions whose time follows the bytes or elements they touch.
constexpr const char* sandbox_watched_string_functions[] = {"byte",  "char", "format", "lower", "reverse",
                                                            "upper", "sub",  "pack",   "unpack"};
constexpr const char* sandbox_watched_table_functions[] = {"insert", "remove", "unpack"};

constexpr const char* sandbox_base_functions[] = {"ipairs", "next", "pairs", "tonumber", "tostring", "type"};

} // namespace

// Meant to run with the host's own globals already present or absent: the stack ends at the height
// it began with, and the work tables go with it.
void lua_sandbox_open_libraries(lua_State* state)
{
    const int top = lua_gettop(state);

    // The base library writes straight into the global table: note what is there, open it, keep
    // the six functions and drop the rest of what it added.
    lua_newtable(state); // kept keys
    const int kept = lua_gettop(state);
    lua_pushglobaltable(state);
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        lua_pop(state, 1);
        // lua_next needs the key left on the stack to continue, so a copy of it is used up as the
        // table key.
        lua_pushvalue(state, -1);
        lua_pushboolean(state, 1);
        lua_settable(state, kept);
    }
    lua_pop(state, 1);
    // The last argument of 0 keeps luaL_requiref from setting a global itself; luaopen_base still
    // fills the global table, which is why the additions are sorted out below.
    luaL_requiref(state, "_G", luaopen_base, 0);
    lua_pop(state, 1);
    lua_newtable(state); // the six functions
    const int saved = lua_gettop(state);
    lua_pushglobaltable(state);
    // Saved before the removal, because in a new state these names are among the added keys and
    // are cleared with the others.
    for (const char* name : sandbox_base_functions)
    {
        lua_getfield(state, -1, name);
        lua_setfield(state, saved, name);
    }
    // Collect the added keys first: a table must not change while lua_next walks it.
    lua_newtable(state);
    const int added = lua_gettop(state);
    lua_Integer added_count = 0;
    lua_pushnil(state);
    while (lua_next(state, -3) != 0)
    {
        lua_pop(state, 1);
        lua_pushvalue(state, -1);
        // The lookup replaces the key's copy with the stored value, so the key itself lies at -2
        // and stays for the next round.
        if (lua_gettable(state, kept) == LUA_TNIL)
        {
            lua_pushvalue(state, -2);
            lua_rawseti(state, added, ++added_count);
        }
        lua_pop(state, 1);
    }
    for (lua_Integer i = 1; i <= added_count; ++i)
    {
        lua_rawgeti(state, added, i);
        lua_pushnil(state);
        // Assigning nil removes the global; -4 is the global table, below the list, the key and
        // the nil.
        lua_settable(state, -4);
    }
    lua_pop(state, 2); // added, global table

    luaL_requiref(state, "math", luaopen_math, 1);
    lua_pop(state, 1);
    luaL_requiref(state, "table", luaopen_table, 1);
    sandbox_guard(state, "table", "move", sandbox_table_move);
    sandbox_guard(state, "table", "sort", sandbox_table_sort);
    sandbox_guard(state, "table", "concat", sandbox_table_concat);
    for (const char* name : sandbox_watched_table_functions)
        sandbox_guard(state, "table", name, sandbox_watched);
    lua_pop(state, 1);
    // Strings use this same table for method calls, so the guards set below also serve calls
    // written as s:find(p).
    luaL_requiref(state, "string", luaopen_string, 1);
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    sandbox_guard(state, "string", "find", sandbox_find);
    sandbox_guard(state, "string", "match", sandbox_match);
    sandbox_guard(state, "string", "gmatch", sandbox_gmatch);
    sandbox_guard(state, "string", "gsub", sandbox_gsub);
    sandbox_guard(state, "string", "rep", sandbox_rep);
    for (const char* name : sandbox_watched_string_functions)
        sandbox_guard(state, "string", name, sandbox_watched);
    lua_pop(state, 1);

    // Puts back the six functions that the removal took away.
    lua_pushglobaltable(state);
    for (const char* name : sandbox_base_functions)
    {
        lua_getfield(state, saved, name);
        lua_setfield(state, -2, name);
    }
    lua_settop(state, top);
}

// ---- Time -----------------------------------------------------------------------------------------

// The calling thread's CPU time: a script is charged for what it ran, not for the time the machine
// gave to other work while it waited.
std::uint64_t lua_monotonic_us()
{
    timespec now{};
    // The steady clock stands in when the thread clock cannot be read, so the function still
    // returns a time that does not run backwards.
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

// A budget of 0 becomes 1, because begin_tick divides by it.
lua_call_budget::lua_call_budget(std::uint64_t budget_us, lua_clock_us clock)
    : m_budget_us(budget_us == 0 ? 1 : budget_us), m_clock(std::move(clock))
{
}

// One call may use the whole tick budget, but never more than the fixed limit per call.
std::uint64_t lua_call_budget::call_limit_us() const
{
    return m_budget_us < lua_limits::call_limit_us ? m_budget_us : lua_limits::call_limit_us;
}

void lua_call_budget::begin_tick()
{
    // The first tick has no finished tick before it, so there is nothing to evaluate yet.
    if (m_tick > 0)
    {
        // What all scripts would have taken had each run.
        const std::uint32_t calls = m_calls.load();
        // Never below the number of calls, so the scaling cannot shrink the measured time.
        const std::uint32_t scripts = m_scripts.load() > calls ? m_scripts.load() : calls;
        // Scales the time of the scripts that ran up to all of them: 3000 us in 2 calls with 4
        // scripts gives 6000. Without it, skipping scripts would look like low demand and the
        // stride would fall back. The slot index wraps, so the oldest tick is overwritten.
        m_demand[m_demand_count % window_ticks] = calls == 0 ? 0 : m_spent_us.load() * scripts / calls;
        ++m_demand_count;
        // Until the window has filled, the average covers just the ticks recorded so far.
        const std::uint32_t n = m_demand_count < window_ticks ? m_demand_count : window_ticks;
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < n; ++i)
            sum += m_demand[i];
        const std::uint64_t average = sum / n;
        std::uint64_t stride = 1;
        // Rounds up, so that the share of scripts in one tick fits the budget: an average of 5000
        // with a budget of 2000 gives 6999 / 2000 = 3. A demand within the budget keeps the stride
        // at 1.
        if (average > m_budget_us)
            stride = (average + m_budget_us - 1) / m_budget_us;
        m_stride = static_cast<std::uint32_t>(stride > max_stride ? max_stride : stride);
    }
    // Cleared only after the evaluation above has used the finished tick's numbers.
    m_spent_us = 0;
    m_calls = 0;
    ++m_tick;
}

// The stride follows an average and reacts late; this test cuts off a tick that has already spent
// twice its budget. With 2000 us, calls are refused from 4000 on, until begin_tick clears the sum.
bool lua_call_budget::may_call()
{
    if (m_spent_us >= 2 * m_budget_us)
    {
        ++m_net_skips;
        return false;
    }
    return true;
}

bool lua_call_budget::takes_turn(std::uint32_t slot) const
{
    // The slot shifts the turn, so scripts with neighbouring slots run in different ticks. With a
    // stride of 3, slot 0 runs in ticks 3 and 6, slot 1 in ticks 2 and 5.
    return m_stride <= 1 || (m_tick + slot) % m_stride == 0;
}
