/*
 * Checks a number that is kept as both typed text and a float, through parsing, formatting and
 * storage in XML and binary archives. Text and value are stored as two separate fields, and
 * reading does not derive one from the other, so the tests check them separately. The helpers
 * write a property to a string or byte array and read it back through a second archive opened for
 * reading. Targets are often given a different value beforehand, which shows whether a read
 * replaced the value or left it alone.
 */
#include "engine/serialise/formats/numeric_property.h"
#include "engine/serialise/tests/archive_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace
{

// The property as the child "p" of an owner element, written to XML text.
std::string numeric_xml(numeric_property& property)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "owner", [&](vx_xml_node* owner) { archive.serialise_child(owner, "p", property); },
        false);
    vx_array<std::uint8_t> output;
    // A non-fatal check, because gtest's ASSERT macros need a function returning void and this
    // helper returns a string.
    EXPECT_TRUE(archive.copy_output(output));
    return text_of(output);
}

// Reads the owner element's child "p" into `property`.
void numeric_read_xml(const std::string& text, numeric_property& property)
{
    vx_archive archive(e_archive_mode::xml, false);
    // On failure this leaves only the helper. The calling test goes on with `property` unchanged,
    // so its own expectations then fail too.
    ASSERT_TRUE(archive.load_input(array_of(text)));
    vx_xml_node* owner = vx_xml_document::first_child(archive.root(), "owner");
    archive.serialise_child(owner, "p", property);
}

// Binary data has no element names, so the property is serialised directly with a null node and no
// owner around it.
vx_array<std::uint8_t> numeric_binary(numeric_property& property)
{
    vx_archive archive(e_archive_mode::binary, true);
    property.serialise(archive, nullptr);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

} // namespace

TEST(NumericProperty, TextReadsAsTheCLocaleAtofDoes)
{
    struct text_case
    {
        const char* text;
        float value;
    };
    // Parsing takes the longest numeric prefix and gives 0 where there is none: "2.5x" stops at
    // the x, "3,5" stops at the comma, and "+-1" has no number after its first sign. Results that
    // are not finite as a float also become 0. "1e39" would fit a double but is above the largest
    // float, about 3.4e38.
    const text_case cases[] = {
        {"", 0.0f},        {"abc", 0.0f},   {"2.5x", 2.5f}, {"1e3", 1000.0f}, {"-.5", -0.5f},
        {"  +0.50", 0.5f}, {"0.50", 0.5f},  {"-", 0.0f},    {"+-1", 0.0f},    {"inf", 0.0f},
        {"nan", 0.0f},     {"1e999", 0.0f}, {"1e39", 0.0f}, {"\t7", 7.0f},    {"3,5", 3.0f},
    };
    for (const text_case& c : cases)
    {
        SCOPED_TRACE(c.text);
        numeric_property property;
        property.construct_from_text(vx_string(c.text));
        EXPECT_EQ(property.value, c.value);
        // The text is kept exactly as typed, even where the value falls back to 0, as with "abc".
        EXPECT_EQ(property.text, c.text);
    }
}

TEST(NumericProperty, ValueTextIsPercentGWhateverTheProcessLocale)
{
    struct value_case
    {
        float value;
        const char* text;
    };
    // %g keeps six significant digits and drops trailing zeros, so 1234567 becomes 1.23457e+06 and
    // the text can hold less than the float does.
    const value_case cases[] = {
        {0.0f, "0"},    {0.1f, "0.1"}, {1.0f, "1"}, {0.00001f, "1e-05"}, {1234567.0f, "1.23457e+06"},
        {-2.5f, "-2.5"}};
    // A decimal comma in the process locale changes neither direction.
    const bool has_comma_locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const value_case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numeric_property::from_value(c.value).text, c.text);
    }
    EXPECT_EQ(numeric_property::read_text("0.25"), 0.25f);
    if (has_comma_locale)
    {
        // The locale belongs to the whole process, so it is put back for the tests that follow.
        // The checks above are non-fatal, so this point is reached even when one fails.
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(NumericProperty, ChildElementKeepsWhatIsSetAndDropsWhatIsNot)
{
    // Built from 0: the text "0" keeps the element, with no "value".
    numeric_property zero = numeric_property::from_value(0.0f);
    const std::string zero_text = numeric_xml(zero);
    EXPECT_NE(zero_text.find("<p text=\"0\"/>"), std::string::npos) << zero_text;
    // Starts at 7, so the 0 expected below must come from the read: a missing "value" on an
    // existing element sets 0 instead of keeping the old number.
    numeric_property back = numeric_property::from_value(7.0f);
    numeric_read_xml(zero_text, back);
    EXPECT_EQ(back.text, "0");
    EXPECT_EQ(back.value, 0.0f);

    // The empty text leaves no element, and reading without one keeps the owner's value.
    numeric_property empty;
    empty.construct_from_text(vx_string(""));
    const std::string empty_text = numeric_xml(empty);
    EXPECT_EQ(empty_text.find("<p"), std::string::npos) << empty_text;
    numeric_property kept = numeric_property::from_value(3.0f);
    numeric_read_xml(empty_text, kept);
    EXPECT_EQ(kept.text, "3");
    EXPECT_EQ(kept.value, 3.0f);

    // A node with "value" only gives the number and an empty text: neither is derived.
    numeric_property only_value;
    numeric_read_xml("<owner><p value=\"2.5\"/></owner>", only_value);
    EXPECT_EQ(only_value.text, "");
    EXPECT_EQ(only_value.value, 2.5f);

    // A stored value that is not finite is not taken.
    numeric_property guarded = numeric_property::from_value(1.0f);
    // The two fields are judged separately. The text "nan" is stored as it stands while the value
    // stays 1, so the two may disagree after a read.
    numeric_read_xml("<owner><p text=\"nan\" value=\"nan\"/></owner>", guarded);
    EXPECT_EQ(guarded.text, "nan");
    EXPECT_EQ(guarded.value, 1.0f);
}

TEST(NumericProperty, TypedTextSurvivesXmlAndBinary)
{
    numeric_property typed;
    typed.construct_from_text(vx_string("0.50"));
    ASSERT_EQ(typed.value, 0.5f);

    numeric_property from_xml;
    // The trailing zero is the point here: text rebuilt from the value 0.5 would be "0.5", not
    // "0.50".
    numeric_read_xml(numeric_xml(typed), from_xml);
    EXPECT_EQ(from_xml.text, "0.50");
    EXPECT_EQ(from_xml.value, 0.5f);

    const vx_array<std::uint8_t> bytes = numeric_binary(typed);
    // A two-byte length, the four characters of "0.50" and a four-byte float, with no terminator.
    ASSERT_EQ(bytes.size(), 2u + 4u + 4u);
    numeric_property from_binary;
    vx_archive reader(e_archive_mode::binary, false);
    ASSERT_TRUE(reader.load_input(bytes));
    from_binary.serialise(reader, nullptr);
    EXPECT_FALSE(reader.overrun());
    EXPECT_EQ(from_binary.text, "0.50");
    EXPECT_EQ(from_binary.value, 0.5f);
}

TEST(NumericProperty, BinaryRecordCutAfterTheTextKeepsTheValue)
{
    numeric_property typed;
    typed.construct_from_text(vx_string("12"));
    vx_array<std::uint8_t> bytes = numeric_binary(typed);
    // Two bytes of the value are left: too few, so it is not read.
    vx_array<std::uint8_t> cut(bytes.size() - 2);
    for (std::uint32_t i = 0; i < cut.size(); ++i)
    {
        cut.at(i) = bytes.at(i);
    }
    // -4 differs both from 0 and from the 12 in the text, so neither a zeroed nor a re-parsed
    // value could pass.
    numeric_property back = numeric_property::from_value(-4.0f);
    vx_archive reader(e_archive_mode::binary, false);
    ASSERT_TRUE(reader.load_input(cut));
    back.serialise(reader, nullptr);
    EXPECT_EQ(back.text, "12");
    EXPECT_EQ(back.value, -4.0f);
}
