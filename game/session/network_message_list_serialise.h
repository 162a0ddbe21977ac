#pragma once
// Message lists into the blocks the transport carries, with the limit both roles keep.

#include "engine/core/vx_array.h"
#include "net/messages/c_network_message.h"

#include <cstdint>
#include <vector>

// One block holds at most this many bytes (10 MiB); a list that does not fit is never sent cut.
inline constexpr std::uint32_t network_block_limit = 10485760;

// Writes the list into the reused scratch buffer (cleared first, its capacity kept) and copies the
// bytes written into `block`. False, with `block` empty, when the list does not fit
// network_block_limit bytes.
bool network_message_list_serialise(vx_array<std::uint8_t>& block, c_network_message_list& list,
                                    std::vector<std::uint8_t>& scratch);
