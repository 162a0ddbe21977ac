#include "net/transport/game_server_registration.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{

constexpr std::uint8_t header[4] = {0xFF, 0xFF, 0xFF, 0xFF};
// The info request carries a NUL-terminated query text; tools differ in nothing else, so the
// text itself is not compared (the challenge gate keeps answers from being amplified).
constexpr std::size_t max_info_text = 64;
constexpr std::uint32_t no_challenge = 0xFFFFFFFFu;
// Longest text an answer carries.
constexpr std::size_t max_text = 200;

std::uint32_t read_u32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Writes into a fixed buffer; writes past the end are dropped and remembered.
class answer_writer
{
public:
    explicit answer_writer(std::span<std::uint8_t> out) : m_out(out) {}
    void u8(std::uint8_t v) { bytes(&v, 1); }
    void u16(std::uint16_t v)
    {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        bytes(b, 2);
    }
    void u32(std::uint32_t v)
    {
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        bytes(b, 4);
    }
    // A text up to its first zero byte, cut to max_text, then a zero.
    void text(std::string_view s)
    {
        s = s.substr(0, std::min(s.find('\0'), max_text));
        bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        u8(0);
    }
    void bytes(const void* p, std::size_t n)
    {
        if (m_size + n > m_out.size())
        {
            m_overrun = true;
            return;
        }
        std::memcpy(m_out.data() + m_size, p, n);
        m_size += n;
    }
    [[nodiscard]] std::uint32_t length() const { return m_overrun ? 0 : static_cast<std::uint32_t>(m_size); }

private:
    std::span<std::uint8_t> m_out;
    std::size_t m_size = 0;
    bool m_overrun = false;
};

std::uint8_t clamp_u8(std::uint32_t v)
{
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255));
}

} // namespace

bool query_parse_request(std::span<const std::uint8_t> datagram, query_request& out)
{
    if (datagram.size() < 5 || datagram.size() > query_max_datagram ||
        std::memcmp(datagram.data(), header, sizeof header) != 0)
    {
        return false;
    }
    const std::span<const std::uint8_t> body = datagram.subspan(5);
    switch (datagram[4])
    {
    case static_cast<std::uint8_t>(e_query_kind::info):
    {
        const std::size_t limit = std::min(body.size(), max_info_text);
        const void* nul = std::memchr(body.data(), 0, limit);
        if (nul == nullptr)
        {
            return false;
        }
        const std::size_t text =
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - body.data()) + 1;
        if (text < 2 || (body.size() != text && body.size() != text + 4))
        {
            return false;
        }
        out.kind = e_query_kind::info;
        out.has_challenge = body.size() == text + 4;
        out.challenge = out.has_challenge ? read_u32(body.data() + text) : 0;
        return true;
    }
    case static_cast<std::uint8_t>(e_query_kind::players):
    case static_cast<std::uint8_t>(e_query_kind::rules):
        if (body.size() != 4)
        {
            return false;
        }
        out.kind = static_cast<e_query_kind>(datagram[4]);
        out.has_challenge = true;
        out.challenge = read_u32(body.data());
        return true;
    default:
        return false;
    }
}

game_server_registration::game_server_registration()
{
    if (sodium_init() >= 0)
    {
        randombytes_buf(m_challenge_key.data(), m_challenge_key.size());
    }
}

void game_server_registration::log_on_anonymous(vx_log_output& log)
{
    if (m_logged_on)
    {
        return;
    }
    m_logged_on = true;
    const std::string line =
        "Game-server registration kept locally; query port answers for \"" + m_data.name + "\"\n";
    log.write(line.c_str());
}

bool game_server_registration::open_query_port(std::uint32_t bind_ip, std::uint16_t game_port)
{
    m_data.game_port = game_port;
    return m_socket.open({bind_ip, static_cast<std::uint16_t>(game_port + 1u)});
}

std::uint32_t game_server_registration::challenge_for(platform::udp_address from, std::uint32_t period) const
{
    std::uint8_t input[10];
    std::memcpy(input, &from.ip, 4);
    std::memcpy(input + 4, &from.port, 2);
    std::memcpy(input + 6, &period, 4);
    std::uint8_t hash[16];
    crypto_generichash(hash, sizeof hash, input, sizeof input, m_challenge_key.data(),
                       m_challenge_key.size());
    const std::uint32_t c = read_u32(hash);
    return c == no_challenge ? 0 : c;
}

std::uint32_t game_server_registration::answer(platform::udp_address from,
                                               std::span<const std::uint8_t> datagram, std::uint32_t now_ms,
                                               std::array<std::uint8_t, query_max_datagram>& out) const
{
    query_request request;
    if (!query_parse_request(datagram, request))
    {
        return 0;
    }
    const std::uint32_t period = now_ms / query_challenge_period_ms;
    answer_writer w(out);
    w.bytes(header, sizeof header);
    if (!request.has_challenge || request.challenge == no_challenge)
    {
        w.u8(0x41);
        w.u32(challenge_for(from, period));
        return w.length();
    }
    if (request.challenge != challenge_for(from, period) &&
        request.challenge != challenge_for(from, period - 1))
    {
        return 0;
    }
    const game_server_data& d = m_data;
    switch (request.kind)
    {
    case e_query_kind::info:
        w.u8(0x49);
        w.u8(17);
        w.text(d.name);
        w.text(d.map_name);
        w.text(d.mod_dir);
        w.text(d.description);
        w.u16(0);
        w.u8(clamp_u8(d.player_count));
        w.u8(clamp_u8(d.max_players));
        w.u8(0);
        w.u8(d.dedicated ? 'd' : 'l');
        w.u8('l');
        w.u8(d.password_protected ? 1 : 0);
        w.u8(0);
        w.text(d.version);
        w.u8(0x80 | 0x20);
        w.u16(d.game_port);
        w.text(d.game_tags);
        break;
    case e_query_kind::players:
    {
        const std::uint32_t listed = std::min(d.player_count, query_max_listed_players);
        w.u8(0x44);
        w.u8(static_cast<std::uint8_t>(listed));
        for (std::uint32_t i = 0; i < listed; ++i)
        {
            w.u8(static_cast<std::uint8_t>(i));
            w.text("");
            w.u32(0);
            const float duration = 0.0f;
            w.bytes(&duration, 4);
        }
        break;
    }
    case e_query_kind::rules:
    {
        const std::string_view rules[][2] = {
            {"product", d.product},
            {"description", d.description},
            {"map", d.map_name},
            {"tags", d.game_tags},
            {"version", d.version},
            {"password", d.password_protected ? "1" : "0"},
            {"dedicated", d.dedicated ? "1" : "0"},
        };
        w.u8(0x45);
        w.u16(static_cast<std::uint16_t>(std::size(rules)));
        for (const auto& rule : rules)
        {
            w.text(rule[0]);
            w.text(rule[1]);
        }
        break;
    }
    }
    return w.length();
}

void game_server_registration::run_callbacks(std::uint32_t now_ms)
{
    for (int i = 0; i < 64; ++i)
    {
        platform::udp_address from;
        const std::ptrdiff_t size = m_socket.receive(m_in, from);
        if (size < 0)
        {
            return;
        }
        if (static_cast<std::size_t>(size) > m_in.size())
        {
            continue;
        }
        if (const std::uint32_t length =
                answer(from, std::span(m_in.data(), static_cast<std::size_t>(size)), now_ms, m_out))
        {
            m_socket.send_to(from, std::span(m_out.data(), length));
        }
    }
}
