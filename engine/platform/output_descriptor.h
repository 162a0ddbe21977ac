#pragma once
// Platform seam: writing to an output descriptor (standard output, a pipe) without waiting on a
// reader for longer than asked.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform
{

inline constexpr int standard_output_descriptor = 1;

// The most one call writes: a pipe that reports room takes this much without blocking.
inline constexpr std::size_t output_chunk_bytes = 512;

enum class e_output_result : std::uint8_t
{
    written,   // some bytes were taken (see `written`)
    not_ready, // the descriptor took nothing within the wait
    refused,   // no reader (a pipe whose reader left) or the descriptor fails: nothing was taken
};

// Waits at most `wait_ms` for the descriptor to take data, then writes up to output_chunk_bytes of
// `bytes`; `written` gets how many it took.
e_output_result write_when_ready(int fd, std::string_view bytes, std::uint32_t wait_ms, std::size_t& written);

// A write to a pipe whose reader is gone fails on the calling thread instead of raising SIGPIPE.
void block_broken_pipe_signal_on_this_thread();

} // namespace platform
