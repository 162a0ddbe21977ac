// Fuzz target: the auth ticket a joining player sends. The input is XOR-ed over a valid ticket
// (its first 16 bytes also change the connection's tokens): the ticket passes only when neither the
// text nor the tokens changed. The input read as a ticket of its own never passes, and the text
// rules hold: empty gives empty, a wrong length or a character that is not an upper-case hex digit
// gives malformed.

#include "net/transport/auth_identity.h"

#include "cmake/fuzz_require.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

constexpr std::uint64_t host_token = 0x0123456789ABCDEFull;
constexpr std::uint64_t client_token = 0xFEDCBA9876543210ull;

struct signer
{
    signer()
    {
        identity.generate();
        ticket = std::string(identity.make_auth_ticket(host_token, client_token).view());
    }
    auth_identity identity;
    std::string ticket;
};

bool is_upper_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const signer player;
    fuzz_require(player.ticket.size() == 2 * auth_ticket_size);

    // The input as a ticket of its own.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const e_auth_result own = auth_begin_session(text, player.identity.id(), host_token, client_token);
    if (text.empty())
        fuzz_require(own == e_auth_result::empty);
    else if (text.size() != 2 * auth_ticket_size || !std::all_of(text.begin(), text.end(), is_upper_hex))
        fuzz_require(own == e_auth_result::malformed);
    fuzz_require(own != e_auth_result::ok || text == player.ticket);

    // The input over the valid ticket and tokens.
    std::uint64_t host = host_token;
    std::uint64_t client = client_token;
    std::string ticket = player.ticket;
    std::uint64_t mask = 0;
    std::memcpy(&mask, data, std::min<std::size_t>(size, 8));
    host ^= mask;
    mask = 0;
    if (size > 8)
        std::memcpy(&mask, data + 8, std::min<std::size_t>(size - 8, 8));
    client ^= mask;
    for (std::size_t i = 16; i < size && i - 16 < ticket.size(); ++i)
        ticket[i - 16] = static_cast<char>(ticket[i - 16] ^ data[i]);
    const e_auth_result mutated = auth_begin_session(ticket, player.identity.id(), host, client);
    const bool unchanged = ticket == player.ticket && host == host_token && client == client_token;
    fuzz_require((mutated == e_auth_result::ok) == unchanged);
    return 0;
}
