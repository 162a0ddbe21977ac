#pragma once
// A whole file read as bytes into a string; empty when it cannot be read.

#include <fstream>
#include <iterator>
#include <string>

inline std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
