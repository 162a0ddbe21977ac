// Fuzz target: the sign's colour-list reader. Any text reads within itself into the 81 cells; a
// list written from what was read reads back to the same cells.

#include "vehicle/components/sign_colour_list.h"
#include "cmake/fuzz_require.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sign_colours colours{};
    sign_colour_list_read(text, colours);
    const std::string written = sign_colour_list_write(colours);
    sign_colours again{};
    again.fill({1, 2, 3, 4});
    sign_colour_list_read(written, again);
    for (std::size_t c = 0; c < colours.size(); ++c)
        fuzz_require(colours[c] == again[c]);
    return 0;
}
