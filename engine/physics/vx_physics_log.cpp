/*
 * Formats physics messages in a stack buffer, so threads share only the atomic sink pointer.
 */
#include "engine/physics/vx_physics_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
std::atomic<vx_log_output*> physics_sink{nullptr};
} // namespace

void set_physics_log_output(vx_log_output* sink)
{
    physics_sink.store(sink, std::memory_order_release);
}

void physics_log(const char* format, ...)
{
    // Longer text is cut to 511 characters, which drops its line end.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log_or_console(physics_sink.load(std::memory_order_acquire)).write(text);
}
