// Fuzz target: a request list read from any bytes. Reading must stay inside the input, make only
// known kinds, and give a list that writes again and reads back to the same kinds.

#include "cmake/fuzz_require.h"
#include "net/messages/c_client_to_server_request.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace
{

std::vector<std::uint32_t> drain(c_client_to_server_request_queue& queue)
{
    std::vector<std::uint32_t> types;
    vx_owned_ptr<c_client_to_server_request> holder;
    while (queue.pop(holder))
    {
        fuzz_require(holder && holder->type >= 1 && holder->type <= client_to_server_request_type_count);
        types.push_back(holder->type);
    }
    return types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    c_client_to_server_request_queue queue;
    vx_binary_stream reader(input);
    serialise_request_list(queue, reader);
    fuzz_require(reader.position() <= size);
    // Each request took at least its 4-byte id.
    fuzz_require(std::size_t{queue.size()} * 4 <= size);

    std::vector<std::uint8_t> written;
    vx_binary_stream writer(vx_binary_output{written});
    serialise_request_list(queue, writer);
    fuzz_require(!writer.overrun());

    c_client_to_server_request_queue again;
    vx_binary_stream rereader(written);
    serialise_request_list(again, rereader);
    fuzz_require(rereader.bytes_left() == 0);
    fuzz_require(drain(again) == drain(queue));
    return 0;
}
