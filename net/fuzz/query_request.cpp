// Fuzz target: one datagram at the query port. The parser and the answer must never read
// past the input, and an answer never exceeds one datagram.

#include "net/transport/game_server_registration.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static game_server_registration reg = []
    {
        game_server_registration r;
        r.set_server_name("fuzz");
        r.set_player_count(300);
        r.set_max_player_count(300);
        return r;
    }();
    const std::span<const std::uint8_t> datagram(data, size);
    query_request request;
    (void)query_parse_request(datagram, request);
    std::array<std::uint8_t, query_max_datagram> out{};
    const platform::udp_address from{0x7F000001, 40000};
    if (reg.answer(from, datagram, 1000, out) > out.size())
    {
        std::abort();
    }
    return 0;
}
