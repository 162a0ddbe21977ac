#pragma once
// The text of one of the game's debris vehicles (rom/data/debris/), empty when it cannot be read.

#include "engine/core/tests/file_text.h"

#include <string>

inline std::string debris_text(const char* name)
{
    return file_text(std::string(MV_SOURCE_DIR) + "/rom/data/debris/" + name);
}
