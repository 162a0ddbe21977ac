// Fuzz target: the settings block of the server's handshake reply, read as a client reads it.
// Whatever the bytes, the read ends cleanly; the settings that were read write a block that reads
// back into the same difficulty and writes the same bytes again.

#include "game/session/join_settings.h"

#include "cmake/fuzz_require.h"
#include "settings/c_game_settings.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace
{

bool write_block(c_game_settings& settings, vx_array<std::uint8_t>& out)
{
    vx_archive archive(e_archive_mode::binary, true);
    serialise_join_settings(archive, settings);
    return archive.copy_output(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx_archive reading(e_archive_mode::binary, false);
    if (!reading.load_input(std::span<const std::uint8_t>(data, size)))
        return 0;
    c_game_settings settings;
    serialise_join_settings(reading, settings);

    vx_array<std::uint8_t> first;
    if (!write_block(settings, first))
        return 0;
    vx_archive again(e_archive_mode::binary, false);
    fuzz_require(again.load_input(first));
    c_game_settings copy;
    serialise_join_settings(again, copy);
    fuzz_require(!again.overrun());
    fuzz_require(copy.difficulty == settings.difficulty);
    fuzz_require(copy.seasonal_flags == settings.seasonal_flags);
    vx_array<std::uint8_t> second;
    fuzz_require(write_block(copy, second));
    fuzz_require(first.size() == second.size() &&
                 std::memcmp(first.data(), second.data(), first.size()) == 0);
    return 0;
}
