#include "engine/core/vx_log_output.h"

#include <cstdio>

void console_log_output::write(const char* text)
{
    if (text != nullptr)
    {
        std::printf("%s", text);
    }
}
