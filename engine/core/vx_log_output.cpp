#include "engine/core/vx_log_output.h"

#include "engine/core/console_writer.h"

#include <cstdio>
#include <mutex>
#include <shared_mutex>

namespace
{

// The writer in use; the lock keeps it from being replaced while a write goes through it.
std::shared_mutex& writer_lock()
{
    static std::shared_mutex lock;
    return lock;
}
console_writer* current_writer = nullptr;

} // namespace

void console_log_output::set_writer(console_writer* writer)
{
    std::unique_lock lock(writer_lock());
    current_writer = writer;
}

void console_log_output::write(const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    std::shared_lock lock(writer_lock());
    if (current_writer != nullptr)
    {
        (void)current_writer->write(text);
        return;
    }
    std::printf("%s", text);
}

vx_log_output& console_log()
{
    static console_log_output console;
    return console;
}
