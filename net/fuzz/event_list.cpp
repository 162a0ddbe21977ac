// Fuzz target: an update's event list read from any bytes. Reading must stay inside the input,
// make only known kinds, and give a list that writes again and reads back to the same kinds.

#include "cmake/fuzz_require.h"
#include "net/messages/c_server_to_client_event.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    c_server_to_client_event_list list;
    vx_binary_stream reader(input);
    serialise_event_list(list, reader);
    fuzz_require(reader.position() <= size);
    // Each event took at least its 4-byte id.
    fuzz_require(std::size_t{list.size()} * 4 <= size);
    for (const auto& event : list)
    {
        fuzz_require(event && event->type_id >= 1 && event->type_id <= server_to_client_event_type_count);
    }

    std::vector<std::uint8_t> written;
    vx_binary_stream writer(vx_binary_output{written});
    serialise_event_list(list, writer);
    fuzz_require(!writer.overrun());

    c_server_to_client_event_list again;
    vx_binary_stream rereader(written);
    serialise_event_list(again, rereader);
    fuzz_require(again.size() == list.size() && rereader.bytes_left() == 0);
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        fuzz_require(again.at(i)->type_id == list.at(i)->type_id);
    }
    return 0;
}
