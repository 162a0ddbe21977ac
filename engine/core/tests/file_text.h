#pragma once
// A whole file read as bytes into a string; empty when it cannot be read.

#include <fstream>
#include <ios>
#include <string>

// One read of the file's size: a character-by-character read of a large save costs seconds in an
// unoptimised sanitizer build.
inline std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(text.data(), size);
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}
