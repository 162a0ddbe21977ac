/*
 * Serialises a message list into scratch through a size-limited stream, then copies the finished
 * bytes into the block.
 */
#include "game/session/network_message_list_serialise.h"

#include "net/messages/network_messages.h"

#include <cstring>

bool network_message_list_serialise(vx_array<std::uint8_t>& block, c_network_message_list& list,
                                    std::vector<std::uint8_t>& scratch)
{
    scratch.clear();
    vx_binary_stream stream(vx_binary_output{scratch, network_block_limit});
    serialise_message_list(list, stream);
    // The overrun check comes before the copy, so a partly written list never reaches block.
    if (stream.overrun())
    {
        block.set_count(0);
        return false;
    }
    const auto size = static_cast<std::uint32_t>(scratch.size());
    block.set_count(size);
    if (size != 0)
    {
        std::memcpy(block.data(), scratch.data(), size);
    }
    return true;
}
