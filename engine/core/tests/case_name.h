#pragma once
// Names of parameterised test cases made from their content, so a case has the same name in
// every run (GoogleTest would otherwise print the raw bytes of a case, padding included).
// A name holds letters, digits and underscores only: '-', '+' and '.' become words, any other
// run of characters one underscore.

#include <cstdio>
#include <string>
#include <string_view>

inline std::string case_name(std::string_view text)
{
    std::string name;
    for (const char c : text)
    {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum)
            name += c;
        else if (c == '-')
            name += "Minus";
        else if (c == '+')
            name += "Plus";
        else if (c == '.')
            name += "Dot";
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? std::string("Empty") : name;
}

// A number as a name: six significant digits ("1Dot5", "Minus0", "1ePlus20", "inf").
inline std::string case_name(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return case_name(std::string_view(text));
}
