#pragma once
// An element or attribute name as a template argument, for binders and lists whose names are
// fixed in their type.

#include <algorithm>
#include <cstddef>

template <std::size_t N>
struct xml_attribute_name
{
    char text[N]{};
    constexpr xml_attribute_name(const char (&name)[N]) { std::copy_n(name, N, text); }
};
