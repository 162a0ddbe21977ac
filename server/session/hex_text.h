#pragma once
// hex_text_to_bytes: the bytes of a text of hexadecimal digit pairs, as handshakes carry tickets.

#include "engine/core/vx_array.h"

#include <cstdint>
#include <string_view>

// Byte i is the digit pair at 2i, high digit first; a trailing unpaired digit is ignored. Only
// "0"-"9" and "A"-"F" are digits: any other character, lower-case letters included, gives false
// and an empty output.
bool hex_text_to_bytes(std::string_view text, vx_array<std::uint8_t>& out);
