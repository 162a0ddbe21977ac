#pragma once
// The text of one of the game's debris vehicles (rom/data/debris/), empty when it cannot be read.

#include <fstream>
#include <iterator>
#include <string>

inline std::string debris_text(const char* name)
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
