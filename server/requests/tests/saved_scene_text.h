#pragma once
// Reading a saved scene file's text in the real-server suites.

#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <string>

// How many times `part` occurs in `text` (overlapping occurrences too).
inline std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The text of the "dynamics" element of a scene file; empty when there is none.
inline std::string dynamics_of(const std::string& text)
{
    const std::size_t begin = text.find("<dynamics");
    const std::size_t end = text.find("</dynamics>");
    if (begin == std::string::npos || end == std::string::npos)
        return {};
    return text.substr(begin, end - begin);
}

// The value of attribute `name` in the tag that starts at `at`; empty when the tag has none.
inline std::string attribute_in_tag(const std::string& text, std::size_t at, const char* name)
{
    const std::size_t close = text.find('>', at);
    const std::string key = std::string(" ") + name + "=\"";
    const std::size_t found = text.find(key, at);
    if (found == std::string::npos || found > close)
        return {};
    const std::size_t begin = found + key.size();
    return text.substr(begin, text.find('"', begin) - begin);
}

// The translation of the object record with the id in a saved scene's text; none when it has no
// such record. Signed numbers read whole, and a coordinate left out is 0.
inline std::optional<vx_vec3d> saved_object_position(const std::string& text, std::uint32_t id)
{
    const std::string wanted = std::to_string(id);
    for (std::size_t at = text.find("<object "); at != std::string::npos; at = text.find("<object ", at + 1))
    {
        if (attribute_in_tag(text, at, "id") != wanted)
            continue;
        const std::size_t transform = text.find("<transform", at);
        if (transform == std::string::npos || transform > text.find("<object ", at + 1))
            return std::nullopt;
        const auto coordinate = [&](const char* name)
        { return std::strtod(attribute_in_tag(text, transform, name).c_str(), nullptr); };
        return vx_vec3d(coordinate("30"), coordinate("31"), coordinate("32"));
    }
    return std::nullopt;
}

// The translation of the first character record (type 1) of the saved scene.
inline std::optional<vx_vec3d> saved_character_position(const std::string& text)
{
    const std::size_t at = text.find("<object type=\"1\"");
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t transform = text.find("<transform", at);
    if (transform == std::string::npos)
        return std::nullopt;
    const std::string element = text.substr(transform, text.find('>', transform) - transform);
    const std::regex attribute(R"re(([a-z_0-9]+)="([^"]*)")re");
    std::map<std::string, double> keys;
    for (auto it = std::sregex_iterator(element.begin(), element.end(), attribute);
         it != std::sregex_iterator(); ++it)
        keys[(*it)[1]] = std::strtod((*it)[2].str().c_str(), nullptr);
    return vx_vec3d(keys["30"], keys["31"], keys["32"]);
}

// v turned by the unit quaternion q (x, y, z, w), or by its conjugate.
inline std::array<double, 3> quaternion_turned(const std::array<double, 4>& q, const std::array<double, 3>& v,
                                               bool back = false)
{
    const double s = back ? -1.0 : 1.0;
    const double x = s * q[0];
    const double y = s * q[1];
    const double z = s * q[2];
    const double w = q[3];
    const double tx = 2.0 * (y * v[2] - z * v[1]);
    const double ty = 2.0 * (z * v[0] - x * v[2]);
    const double tz = 2.0 * (x * v[1] - y * v[0]);
    return {v[0] + w * tx + (y * tz - z * ty), v[1] + w * ty + (z * tx - x * tz),
            v[2] + w * tz + (x * ty - y * tx)};
}

// Puts `inventory` (a whole "inventory_data" element) in the saved record that ends at
// `record_end`, from `record_begin` on: an empty inventory is not written at all, a present one is
// replaced.
inline void replace_saved_inventory(std::string& scene, std::size_t record_begin, std::size_t record_end,
                                    const std::string& inventory)
{
    const std::size_t begin = scene.find("<inventory_data", record_begin);
    if (begin > record_end)
    {
        scene.insert(record_end, inventory);
        return;
    }
    const std::size_t open_end = scene.find('>', begin);
    const std::size_t end = scene[open_end - 1] == '/'
                                ? open_end + 1
                                : scene.find("</inventory_data>", begin) + std::strlen("</inventory_data>");
    scene.replace(begin, end - begin, inventory);
}
