// Fuzz target: an update's event list read from any bytes. Reading must stay inside the input,
// make only known kinds, and give a list that writes again and reads back to the same kinds.

#include "net/messages/c_server_to_client_event.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace
{

void require(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    c_server_to_client_event_list list;
    vx_binary_stream reader(input);
    serialise_event_list(list, reader);
    require(reader.position() <= size);
    // Each event took at least its 4-byte id.
    require(std::size_t{list.size()} * 4 <= size);
    for (const auto& event : list)
    {
        require(event && event->type_id >= 1 && event->type_id <= server_to_client_event_type_count);
    }

    std::vector<std::uint8_t> written;
    vx_binary_stream writer(vx_binary_output{written});
    serialise_event_list(list, writer);
    require(!writer.overrun());

    c_server_to_client_event_list again;
    vx_binary_stream rereader(written);
    serialise_event_list(again, rereader);
    require(again.size() == list.size() && rereader.bytes_left() == 0);
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        require(again.at(i)->type_id == list.at(i)->type_id);
    }
    return 0;
}
