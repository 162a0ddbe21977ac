#pragma once
// game_server_registration: the stand-in for the game-server service's registration. The
// log-on and server-browser calls store what they are given; the query port (game port + 1)
// answers the standard public server queries (info, players, rules) from those data.
//
// Queries are answered only after a valid challenge: a request without one gets a 9-byte
// challenge (never more bytes than it sent); a wrong challenge gets nothing. Challenges are
// a keyed hash of the asker's address and port and a 30 s period (the current and the last
// period are accepted), so nothing is stored per asker. Main thread only.

#include "engine/core/vx_log_output.h"
#include "engine/platform/udp_socket.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

enum class e_query_kind : std::uint8_t
{
    info = 0x54,
    players = 0x55,
    rules = 0x56,
};

struct query_request
{
    e_query_kind kind = e_query_kind::info;
    bool has_challenge = false;
    std::uint32_t challenge = 0;
};

inline constexpr std::uint32_t query_max_datagram = 1400;
inline constexpr std::uint32_t query_challenge_period_ms = 30000;
// Players listed in a players answer at most, so that it stays one datagram.
inline constexpr std::uint32_t query_max_listed_players = 100;

// Reads one query; false for anything that is not a well-formed info, players or rules request.
[[nodiscard]] bool query_parse_request(std::span<const std::uint8_t> datagram, query_request& out);

struct game_server_data
{
    std::string product;
    std::string mod_dir;
    std::string name;
    std::string description;
    std::string map_name;
    std::string game_tags;
    std::string version;
    bool password_protected = false;
    bool dedicated = false;
    std::uint32_t max_players = 0;
    std::uint32_t player_count = 0;
    std::uint16_t game_port = 0;
};

class game_server_registration
{
public:
    game_server_registration();

    // The server-browser and log-on calls.
    void set_product(std::string text) { m_data.product = std::move(text); }
    void set_mod_dir(std::string text) { m_data.mod_dir = std::move(text); }
    void set_server_name(std::string text) { m_data.name = std::move(text); }
    void set_game_description(std::string text) { m_data.description = std::move(text); }
    void set_map_name(std::string text) { m_data.map_name = std::move(text); }
    void set_game_tags(std::string text) { m_data.game_tags = std::move(text); }
    void set_version(std::string text) { m_data.version = std::move(text); }
    void set_password_protected(bool on) { m_data.password_protected = on; }
    void set_dedicated_server(bool on) { m_data.dedicated = on; }
    void set_max_player_count(std::uint32_t n) { m_data.max_players = n; }
    void set_player_count(std::uint32_t n) { m_data.player_count = n; }
    // Notes the log-on on the log, once.
    void log_on_anonymous(vx_log_output& log);
    [[nodiscard]] const game_server_data& data() const { return m_data; }

    // Opens the query port (game port + 1) at the bind address.
    bool open_query_port(std::uint32_t bind_ip, std::uint16_t game_port);
    [[nodiscard]] platform::udp_address query_address() const { return m_socket.local_address(); }
    // Answers the queries waiting at the query port (at most 64 per call).
    void run_callbacks(std::uint32_t now_ms);
    // Blocks up to `ms` until a query waits; true when one does. False at once without a port.
    [[nodiscard]] bool wait_query(std::uint32_t ms) { return m_socket.wait_readable(ms); }
    [[nodiscard]] bool query_port_open() const { return m_socket.is_open(); }

    // The answer to one query from `from`, written to `out`; its length, 0 for none.
    [[nodiscard]] std::uint32_t answer(platform::udp_address from, std::span<const std::uint8_t> datagram,
                                       std::uint32_t now_ms,
                                       std::array<std::uint8_t, query_max_datagram>& out) const;
    [[nodiscard]] std::uint32_t challenge_for(platform::udp_address from, std::uint32_t period) const;

private:
    game_server_data m_data;
    std::array<std::uint8_t, 32> m_challenge_key{};
    platform::udp_socket m_socket;
    std::array<std::uint8_t, query_max_datagram> m_in{};
    std::array<std::uint8_t, query_max_datagram> m_out{};
    bool m_logged_on = false;
};
