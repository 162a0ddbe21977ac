#pragma once
// Test support: a temporary user folder that is also the working folder (so "rom/" below it is
// the fixture's own), a console that keeps its lines, and a chat that records what it sends.

#include "engine/core/rate_limited_log.h"
#include "engine/core/tests/temp_user_folder.h"
#include "world/scene/script_chat_sink.h"

#include <filesystem>
#include <string>
#include <vector>

class addon_lines final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "addon_lines"; }
    [[nodiscard]] bool any_contains(const std::string& part) const
    {
        for (const std::string& line : lines)
        {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> lines;
};

class addon_chat final : public script_chat_sink
{
public:
    struct message
    {
        std::string sender;
        std::string text;
    };

    // Every joined peer of the session gets each message; the fixture counts peers.
    explicit addon_chat(int peers = 1) : m_peers(peers) {}

    void send_chat(std::string_view sender, std::string_view text) override
    {
        for (int peer = 0; peer < m_peers; ++peer)
            received[static_cast<std::size_t>(peer)].push_back({std::string(sender), std::string(text)});
    }

    std::vector<message> received[4];

private:
    int m_peers;
};

class addon_folder_fixture : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
    }

    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        temp_user_folder::TearDown();
    }

    // A file below the working folder (the fixture's own "rom/").
    std::string working(const std::string& relative) const { return m_root + "/" + relative; }

    vx_fair_mutex lock;
    addon_lines console;
    rate_limited_log log{console, 100};

private:
    std::filesystem::path m_previous;
};
