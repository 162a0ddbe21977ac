#include "engine/core/console_log_format.h"

#include "engine/core/vx_log_output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void console_log_format(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length > 0)
    {
        std::string line(static_cast<std::size_t>(length) + 1, '\0');
        (void)std::vsnprintf(line.data(), line.size(), format, arguments);
        line.resize(static_cast<std::size_t>(length));
        console_log_output().write(line.c_str());
    }
    va_end(arguments);
}
