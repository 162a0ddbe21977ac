#pragma once
// What a save tells its players and writes to the console, kept for the test to read.

#include "engine/core/vx_log_output.h"
#include "world/scene/c_save_supervisor.h"

#include <string>
#include <vector>

struct recording_chat final : c_save_chat_sink
{
    void send_server_chat(const char* sender, const char* text) override
    {
        lines.push_back(std::string(sender) + " " + text);
    }
    std::vector<std::string> lines;
};

struct recording_log final : vx_log_output
{
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};
