// Fuzz target: a message-list block as a client reads it, from any bytes. Reading must stay
// inside the input, make only known kinds, and give a list that writes again and reads back to
// the same kinds.

#include "cmake/fuzz_require.h"
#include "net/messages/c_network_message.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    c_network_message_list list;
    vx_binary_stream reader(input);
    serialise_message_list(list, reader);
    fuzz_require(reader.position() <= size);
    // Each message took at least its 4-byte kind.
    fuzz_require(std::size_t{list.size()} * 4 <= size);
    for (const auto& message : list)
    {
        fuzz_require(message && message->kind >= 1 && message->kind <= network_message_kind_count);
    }

    std::vector<std::uint8_t> written;
    vx_binary_stream writer(vx_binary_output{written});
    serialise_message_list(list, writer);
    fuzz_require(!writer.overrun());

    c_network_message_list again;
    vx_binary_stream rereader(written);
    serialise_message_list(again, rereader);
    fuzz_require(again.size() == list.size() && rereader.bytes_left() == 0);
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        fuzz_require(again.at(i)->kind == list.at(i)->kind);
    }
    return 0;
}
