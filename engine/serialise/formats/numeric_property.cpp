#include "engine/serialise/formats/numeric_property.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <utility>

float numeric_property::read_text(std::string_view text)
{
    std::size_t start = 0;
    // The blanks atof skips.
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
    {
        ++start;
    }
    bool negative = false;
    if (start < text.size() && (text[start] == '+' || text[start] == '-'))
    {
        negative = text[start] == '-';
        ++start;
    }
    // from_chars takes no sign of its own but a minus; the sign is applied here instead.
    if (start < text.size() && (text[start] == '+' || text[start] == '-'))
    {
        return 0.0f;
    }
    double number = 0.0;
    const char* first = text.data() + start;
    const std::from_chars_result result =
        std::from_chars(first, text.data() + text.size(), number, std::chars_format::general);
    if (result.ec != std::errc{})
    {
        return 0.0f;
    }
    const float narrowed = static_cast<float>(negative ? -number : number);
    return std::isfinite(narrowed) ? narrowed : 0.0f;
}

vx_string numeric_property::format_value(float number)
{
    char buffer[64] = {};
    const std::to_chars_result result = std::to_chars(
        buffer, buffer + sizeof buffer - 1, static_cast<double>(number), std::chars_format::general, 6);
    *result.ptr = '\0';
    return vx_string(buffer);
}

void numeric_property::construct_from_text(vx_string new_text)
{
    text = std::move(new_text);
    value = text.view().empty() ? 0.0f : read_text(text.view());
}

void numeric_property::construct_from_value(float new_value)
{
    value = new_value;
    text = format_value(new_value);
}

void numeric_property::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_string(node, "text", text, "");
    if (vx_binary_stream* stream = archive.get_stream())
    {
        if (stream->bytes_left() < sizeof(value))
        {
            return;
        }
    }
    // A number that is not finite is never written (0 stands for it) and never taken from a
    // file (the property keeps what it held, its owner's default).
    float stored = std::isfinite(value) ? value : 0.0f;
    archive.serialise_float(node, "value", stored, 0.0f);
    if (!archive.is_writing() && std::isfinite(stored))
    {
        value = stored;
    }
}
