#pragma once
// A log that keeps its text, for the rebuild tests.

#include "engine/core/vx_log_output.h"

#include <string>

namespace rebuild_test
{

class text_sink final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

} // namespace rebuild_test
