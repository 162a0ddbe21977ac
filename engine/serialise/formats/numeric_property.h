#pragma once
// numeric_property: an editable number kept with the text it was typed as, so that a saved
// vehicle shows the player the same text again ("0.50" stays "0.50" while the simulation uses
// 0.5). Nothing marks which member was set last: the two constructors keep them in step, and an
// owner that changes `value` at run time rewrites `text` with construct_from_value.
//
// Record (`serialise`): "text" (string, default empty) then "value" (float, default 0). XML: both
// attributes of the node, each left out at its default, read independently (a node with "value"
// only gives that number with an empty text). Binary: u16 length and the text bytes, then the
// value as 4 raw bytes when 4 are left (otherwise it is neither written nor read). A stored value
// that is not finite is not taken: the property keeps what it held.

#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <string_view>
#include <utility>

class numeric_property
{
public:
    // `value` reads the text as atof does in the "C" locale: leading blanks skipped, the longest
    // prefix that reads as a decimal or exponent number used, 0 when there is none or the text is
    // empty. A reading that is infinite or not a number ("inf", "nan", "1e999") gives 0. The text
    // is kept unchanged.
    void construct_from_text(vx_string new_text);
    // `value` as given; `text` its "%g" form in the "C" locale (0 gives "0", 0.00001 "1e-05").
    void construct_from_value(float new_value);
    void serialise(vx_archive& archive, vx_xml_node* node);

    // The number a text reads as (see construct_from_text).
    [[nodiscard]] static float read_text(std::string_view text);
    // The "%g" text of a number, independent of the process locale.
    [[nodiscard]] static vx_string format_value(float number);

    // Exchanges the texts and the values of the two.
    static void swap(numeric_property& a, numeric_property& b) noexcept
    {
        std::swap(a.text, b.text);
        std::swap(a.value, b.value);
    }

    [[nodiscard]] static numeric_property from_value(float new_value)
    {
        numeric_property result;
        result.construct_from_value(new_value);
        return result;
    }

    vx_string text;
    float value = 0.0f;
};
