#pragma once
// Where `debug.log` writes: the server's standard error, never the players. Lines are cut at
// max_line_bytes, and all add-ons together write at most max_lines_per_second lines; the count of
// lines dropped in a second is written once, with the next line after it. Each add-on writes at
// most addon_limits::debug_log_bytes_per_second bytes in a second (the line and its newline); the
// bytes it dropped in a second are written once, in a line naming it, with its next line after.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

struct script_host_record;

class lua_api_debug_output
{
public:
    static constexpr std::size_t max_line_bytes = 4096;
    static constexpr std::uint32_t max_lines_per_second = 100;

    // The text and "\n"; false when the line was dropped.
    bool write(std::string_view text, std::uint64_t now_ms);
    bool write(std::string_view text);
    // A line of the add-on the host record belongs to.
    bool write(std::string_view text, std::uint64_t now_ms, script_host_record& host);

    // Where lines go; standard error when empty.
    std::function<void(std::string_view)> sink;

private:
    void emit(std::string_view bytes);
    // Within the world's lines of the second; the lock is held.
    bool write_locked(std::string_view line, std::uint64_t now_ms);

    std::mutex m_lock;
    std::uint64_t m_second = 0;
    std::uint32_t m_lines = 0;
    std::uint64_t m_dropped = 0;
};

// The output every add-on's `debug.log` uses.
[[nodiscard]] lua_api_debug_output& lua_api_debug_log();
