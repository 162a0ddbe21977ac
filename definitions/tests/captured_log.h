#pragma once
// A log output that keeps every line written to it, for tests that check what was logged.

#include "engine/core/vx_log_output.h"

#include <cstddef>
#include <string>

class captured_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    [[nodiscard]] std::size_t count(const std::string& what) const
    {
        std::size_t n = 0;
        for (std::size_t at = lines.find(what); at != std::string::npos; at = lines.find(what, at + 1))
        {
            ++n;
        }
        return n;
    }
    std::string lines;
};
