/*
 * Checks how numbers, strings, vectors, matrices and enums turn into XML text and back. The first
 * group calls the text conversions directly; the next drives a writing document and compares the
 * printed element; the reading group parses short elements and checks the stored values, including
 * what happens to missing, malformed and oversized text. The last group writes and then reads with
 * the same binder calls. The direction is fixed when a vx_xml_document is constructed, so each
 * round trip needs two documents.
 */
#include "engine/core/math/vx_mat_types.h"
#include "engine/serialise/vx_xml_document.h"
#include "engine/serialise/xml_text.h"

#include "engine/core/tests/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace
{

// A writing document with one element "r"; attributes() gives its printed attribute text.
class XmlWriter : public testing::Test
{
protected:
    // Must stay declared before node: members are initialised in this order, and node is created
    // inside the document.
    vx_xml_document document{true};
    vx_xml_node* node = document.append_element(document.root(), "r");

    // Cuts the printed document down to the element r, with its children if it has any. It starts
    // at the first "<r", which skips the declaration, and ends at the last '>', which drops the
    // line ends after it.
    std::string element_text()
    {
        const std::string text = document.print();
        const std::size_t start = text.find("<r");
        return text.substr(start, text.rfind('>') - start + 1);
    }
};

// A reading document over "<r .../>" text.
struct xml_reader
{
    vx_xml_document document{false};
    vx_xml_node* node = nullptr;

    // Uses EXPECT rather than ASSERT because a fatal assertion returns from the function, which
    // googletest does not allow in a constructor. The node points into the document held beside
    // it, so it must not outlive the reader.
    explicit xml_reader(const std::string& element)
    {
        EXPECT_TRUE(document.parse_text(element));
        node = vx_xml_document::first_child(document.root(), "r");
    }
};

// ---- number texts -----------------------------------------------------------------------------

struct float_text_case
{
    double value;
    const char* text;
};

// googletest finds this overload by argument type and uses it to print the parameter of a failing
// case. It has to stay in the namespace of the case type to be found; the same goes for the other
// PrintTo functions here.
void PrintTo(const float_text_case& c, std::ostream* out)
{
    *out << c.value << " as \"" << c.text << '"';
}

class XmlFloatText : public testing::TestWithParam<float_text_case>
{
};

TEST_P(XmlFloatText, IsSixDecimalsWithTrailingZerosTrimmed)
{
    char text[xml_number_text_max];
    // The returned length delimits the text, so the comparison does not depend on a terminator in
    // the buffer.
    const std::size_t length = xml_format_double(GetParam().value, text);
    EXPECT_EQ(std::string(text, length), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlFloatText,
    testing::Values(float_text_case{1.5, "1.5"}, float_text_case{2.0, "2"}, float_text_case{10.0, "10"},
                    float_text_case{0.0, "0"}, float_text_case{-0.25, "-0.25"},
                    float_text_case{0.0000004, "0"}, float_text_case{0.1234567, "0.123457"},
                    float_text_case{100.0, "100"}, float_text_case{-0.0, "-0"}, float_text_case{1.0, "1"},
                    float_text_case{-0.5, "-0.5"}, float_text_case{0.1f, "0.1"},
                    float_text_case{-100.0, "-100"}, float_text_case{1e-6, "0.000001"},
                    float_text_case{0.0000005, "0"}, float_text_case{1e20, "100000000000000000000"},
                    float_text_case{std::numeric_limits<double>::infinity(), "inf"},
                    float_text_case{-std::numeric_limits<double>::infinity(), "-inf"},
                    float_text_case{std::numeric_limits<double>::quiet_NaN(), "nan"}),
    [](const testing::TestParamInfo<float_text_case>& info) { return case_name(info.param.value); });

// The parameterised cases register under "Cases/XmlFloatText", so this plain test can use the same
// suite name.
TEST(XmlFloatText, LargestDoubleIsWrittenWhole)
{
    char text[xml_number_text_max];
    const std::size_t length = xml_format_double(std::numeric_limits<double>::max(), text);
    // The largest double is about 1.8e308, which has 309 digits before the point; its fraction is
    // all zeros and is trimmed with the point. A caller's buffer therefore has to be
    // xml_number_text_max long, not sized for ordinary numbers.
    EXPECT_EQ(length, 309u);
    EXPECT_EQ(xml_parse_double({text, length}), std::numeric_limits<double>::max());
}

struct int_text_case
{
    const char* text;
    std::int64_t value;
};

void PrintTo(const int_text_case& c, std::ostream* out)
{
    *out << '"' << c.text << "\" as " << c.value;
}

class XmlIntText : public testing::TestWithParam<int_text_case>
{
};

// The conversion skips leading white space, takes at most one sign and then reads digits up to the
// first other character. It reports no error: text without a number gives 0.
TEST_P(XmlIntText, ConvertsLikeTheDecimal64BitConversion)
{
    EXPECT_EQ(xml_parse_int(GetParam().text), GetParam().value);
}

// "0x1F" stops at the x and gives 0, and "010" is ten, since neither hexadecimal nor octal is
// recognised. Numbers past either end of the signed 64-bit range stop at that end instead of
// wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlIntText,
    testing::Values(int_text_case{"12abc", 12}, int_text_case{"abc", 0}, int_text_case{" 7", 7},
                    int_text_case{"\t\n-3", -3}, int_text_case{"+8", 8}, int_text_case{"", 0},
                    int_text_case{"-", 0}, int_text_case{"0x1F", 0}, int_text_case{"010", 10},
                    int_text_case{"--1", 0}, int_text_case{"9223372036854775807", INT64_MAX},
                    int_text_case{"-9223372036854775808", INT64_MIN},
                    int_text_case{"99999999999999999999", INT64_MAX},
                    int_text_case{"-99999999999999999999", INT64_MIN}),
    [](const testing::TestParamInfo<int_text_case>& info) { return case_name(info.param.text); });

struct id_text_case
{
    const char* text;
    // Empty when the text is refused, which keeps a refusal apart from a valid id of 0.
    std::optional<std::uint64_t> id;
};

void PrintTo(const id_text_case& c, std::ostream* out)
{
    *out << '"' << c.text << "\" as " << (c.id ? std::to_string(*c.id) : std::string("no id"));
}

class XmlIdText : public testing::TestWithParam<id_text_case>
{
};

// Stricter than xml_parse_int: apart from white space around it, the whole text must be one
// number, so "12abc" is refused instead of giving 12. A negative number stands for the same 64
// bits read as unsigned, so "-1" gives 2^64 - 1. The accepted range runs from -2^63 to 2^64 - 1,
// and one step past either end gives no id.
TEST_P(XmlIdText, TakesTheSignedAndTheUnsignedFormAndNothingElse)
{
    EXPECT_EQ(xml_parse_id(GetParam().text), GetParam().id);
}

// 16848231527368538711 is 2^64 - 1598512546341012905.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlIdText,
    testing::Values(id_text_case{"16848231527368538711", 16848231527368538711ull},
                    id_text_case{"-1598512546341012905", 16848231527368538711ull},
                    id_text_case{"76561198000000001", 76561198000000001ull}, id_text_case{"0", 0},
                    id_text_case{"-0", 0}, id_text_case{"+42", 42}, id_text_case{" 42\n", 42},
                    id_text_case{"18446744073709551615", UINT64_MAX}, id_text_case{"-1", UINT64_MAX},
                    id_text_case{"9223372036854775808", 9223372036854775808ull},
                    id_text_case{"-9223372036854775808", 9223372036854775808ull},
                    id_text_case{"18446744073709551616", std::nullopt},
                    id_text_case{"-9223372036854775809", std::nullopt}, id_text_case{"", std::nullopt},
                    id_text_case{"-", std::nullopt}, id_text_case{"--1", std::nullopt},
                    id_text_case{"abc", std::nullopt}, id_text_case{"12abc", std::nullopt},
                    id_text_case{"4 2", std::nullopt}, id_text_case{"0x1F", std::nullopt},
                    id_text_case{"1e3", std::nullopt}, id_text_case{"7.0", std::nullopt}),
    [](const testing::TestParamInfo<id_text_case>& info) { return case_name(info.param.text); });

struct double_text_case
{
    const char* text;
    double value;
};

void PrintTo(const double_text_case& c, std::ostream* out)
{
    *out << '"' << c.text << "\" as " << c.value;
}

class XmlDoubleText : public testing::TestWithParam<double_text_case>
{
};

TEST_P(XmlDoubleText, ConvertsDecimalText)
{
    // Exact comparison is intended: the expected values are either exactly representable or
    // infinite, and an overflow such as "1e999" must give infinity itself.
    EXPECT_EQ(xml_parse_double(GetParam().text), GetParam().value);
}

// Leading white space and trailing junk are tolerated, so " -2.25x" gives -2.25. A second sign
// makes the text no number, and "+-1" gives 0. An exponent too small for a double gives 0 as well.
INSTANTIATE_TEST_SUITE_P(Cases, XmlDoubleText,
                         testing::Values(double_text_case{"1.5", 1.5}, double_text_case{" -2.25x", -2.25},
                                         double_text_case{"+3", 3.0}, double_text_case{"1e3", 1000.0},
                                         double_text_case{"junk", 0.0}, double_text_case{"", 0.0},
                                         double_text_case{".5", 0.5}, double_text_case{"1e999", INFINITY},
                                         double_text_case{"-1e999", -INFINITY},
                                         double_text_case{"1e-999", 0.0}, double_text_case{"+-1", 0.0}),
                         [](const testing::TestParamInfo<double_text_case>& info)
                         { return case_name(info.param.text); });

// ---- attribute binders, writing -------------------------------------------------------------

TEST_F(XmlWriter, IntegersAreLeftOutAtTheirDefault)
{
    std::uint8_t u8 = 7;
    std::uint16_t u16 = 0;
    std::int32_t s32 = -1;
    // This is 2^63, the first value whose top bit is set. The u64 binder prints the bits as a
    // signed number, so the expected text is negative; the reading tests show the same text giving
    // 2^63 back.
    std::uint64_t u64 = 9223372036854775808ull;
    document.serialise_attr_u8(node, "u8", u8, 7);
    document.serialise_attr_u16(node, "u16", u16, 0);
    document.serialise_attr_s32(node, "s32", s32, 0);
    document.serialise_attr_u64(node, "u64", u64, 0);
    EXPECT_EQ(element_text(), "<r s32=\"-1\" u64=\"-9223372036854775808\"/>");
}

TEST_F(XmlWriter, OmitDefaultFlagDecidesForU32FloatStringAndBool)
{
    std::uint32_t u32 = 4;
    float f = 0.5f;
    vx_string s = "x";
    bool b = true;
    // The last argument decides whether a value equal to its default is left out. Each pair below
    // differs only in it, so a, c, e and g appear and b, d, f and h do not.
    document.serialise_attr_u32(node, "a", u32, 4, false);
    document.serialise_attr_u32(node, "b", u32, 4, true);
    document.serialise_attr_float(node, "c", f, 0.5f, false);
    document.serialise_attr_float(node, "d", f, 0.5f, true);
    document.serialise_attr_string(node, "e", s, "x", false);
    document.serialise_attr_string(node, "f", s, "x", true);
    document.serialise_attr_bool(node, "g", b, true, false);
    document.serialise_attr_bool(node, "h", b, true, true);
    EXPECT_EQ(element_text(), "<r a=\"4\" c=\"0.5\" e=\"x\" g=\"true\"/>");
}

TEST_F(XmlWriter, FloatEqualityIsOrdered)
{
    float negative_zero = -0.0f;
    float nan = std::numeric_limits<float>::quiet_NaN();
    double d = 2.0;
    // -0.0f compares equal to 0.0f, so the attribute is left out and the sign is lost. It also
    // shows that leaving out defaults is what happens when the last argument is not given.
    document.serialise_attr_float(node, "z", negative_zero, 0.0f);
    document.serialise_attr_float(node, "n", nan, nan);
    document.serialise_attr_double(node, "d", d, 1.0);
    // A NaN is never equal to its default: it is written, as 0.
    EXPECT_EQ(element_text(), "<r n=\"0\" d=\"2\"/>");
}

// Nothing that is not a number reaches the text: NaN as 0, infinities as the largest number of the
// field's type, each counted; what is written reads back finite.
TEST_F(XmlWriter, ValuesThatAreNotFiniteAreWrittenFiniteAndCounted)
{
    // The sign of the NaN must not survive either: the expected text is "0", not "-0".
    float nan = -std::numeric_limits<float>::quiet_NaN();
    float up = std::numeric_limits<float>::infinity();
    double down = -std::numeric_limits<double>::infinity();
    // Just below the largest float, about 3.4028e38, so it is an ordinary value and must not raise
    // the count, which stays at 3.
    float fine = 3e38f;
    document.serialise_attr_float(node, "n", nan, 0.0f);
    document.serialise_attr_float(node, "u", up, 0.0f);
    document.serialise_attr_double(node, "d", down, 0.0);
    document.serialise_attr_float(node, "f", fine, 0.0f);
    EXPECT_EQ(document.non_finite_written(), 3u);
    const std::string text = element_text();
    // The search covers the whole element, names included, so no attribute in this test may have a
    // name containing "nan" or "inf".
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_NE(text.find("n=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find("u=\"340282346638528859811704183484516925440\""), std::string::npos) << text;
    // Only the first 16 digits of the lowest double are compared; the full text has 309 digits
    // after the sign.
    EXPECT_NE(text.find("d=\"-1797693134862315"), std::string::npos) << text;
}

TEST_F(XmlWriter, StringIsWrittenUpToItsFirstNul)
{
    vx_string s;
    s.fit_capacity(6);
    // Copies five bytes including the embedded NUL, which a plain C string assignment would stop
    // at. The capacity is reserved first, and the length is set by hand because the copy bypasses
    // the string.
    std::memcpy(s.data(), "ab\0cd", 5);
    s.set_length(5);
    document.serialise_attr_string(node, "s", s, "");
    EXPECT_EQ(element_text(), "<r s=\"ab\"/>");
}

TEST_F(XmlWriter, ElementBindersAppendTheElementEvenWhenEveryComponentIsDefault)
{
    vx_vec3 v{1.0f, 0.0f, 3.5f};
    vx_vec3 zero;
    vx_color c{255, 0, 255, 255};
    vx_mat3i m;
    // Element 5 is column 1, row 2 of a 3 by 3 matrix (3 * 1 + 2), hence the attribute name "12"
    // below.
    m.m[5] = -1;
    document.serialise_elem_vec3(node, "v", v, {});
    // A vector equal to its default still leaves an empty element, since the omission works on
    // each component's attribute and not on the element.
    document.serialise_elem_vec3(node, "z", zero, {});
    // Compared channel by channel with white, so only the green channel, 0 against 255, is
    // written.
    document.serialise_elem_color(node, "c", c, {255, 255, 255, 255});
    document.serialise_elem_mat3i(node, "m", m, {});
    EXPECT_EQ(element_text(), "<r>\n"
                              "\t<v x=\"1\" z=\"3.5\"/>\n"
                              "\t<z/>\n"
                              "\t<c g=\"0\"/>\n"
                              "\t<m 12=\"-1\"/>\n"
                              "</r>");
}

TEST_F(XmlWriter, ElementBindersNeverChangeTheValueTheyWrite)
{
    // Without a parent nothing can be appended; the value must still be left as it is.
    vx_vec3 v{1.0f, 2.0f, 3.0f};
    vx_color c{1, 2, 3, 4};
    vx_mat4 m;
    m.m[0] = 7.0f;
    document.serialise_elem_vec3(nullptr, "v", v, {});
    document.serialise_elem_color(nullptr, "c", c, {255, 255, 255, 255});
    document.serialise_elem_mat4(nullptr, "m", m, {});
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    EXPECT_EQ(v, (vx_vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(c, (vx_color{1, 2, 3, 4}));
    EXPECT_EQ(m.m[0], 7.0f);
    EXPECT_EQ(element_text(), "<r/>");
}

TEST_F(XmlWriter, MatrixAttributesNameColumnThenRow)
{
    vx_mat4 m;
    m.m[4 * 3 + 1] = 5.0f; // column 3, row 1: the y translation
    document.serialise_elem_mat4(node, "m", m, {});
    // The index 4 * 3 + 1 = 13 becomes the name "31". Swapping the two digits would transpose each
    // stored matrix without any error on reading.
    EXPECT_NE(element_text().find("<m 31=\"5\"/>"), std::string::npos) << element_text();
}

TEST_F(XmlWriter, EnumBinderWritesTheDecimalValueUnlessDefault)
{
    enum class e_gear : std::int32_t
    {
        low = 1,
        high = 3,
    };
    e_gear at_default = e_gear::high;
    // No enumerator has this value, but the fixed underlying type allows any 32-bit number, and
    // the binder writes it as it stands.
    e_gear negative = static_cast<e_gear>(-1);
    document.serialise_attr_enum(node, "gear_ratio", at_default, e_gear::high);
    document.serialise_attr_enum(node, "mode", negative, e_gear::high);
    EXPECT_EQ(element_text(), "<r mode=\"-1\"/>");
}

// ---- attribute binders, reading ---------------------------------------------------------------

struct u32_read_case
{
    const char* element;
    std::uint32_t value;
};

void PrintTo(const u32_read_case& c, std::ostream* out)
{
    *out << c.element << " as " << c.value;
}

class XmlReadU32 : public testing::TestWithParam<u32_read_case>
{
};

TEST_P(XmlReadU32, TakesAttributeElseChildTextElseDefault)
{
    xml_reader reader(GetParam().element);
    // Starts at a number no case expects, so a binder that left the value alone would be noticed.
    std::uint32_t value = 123;
    reader.document.serialise_attr_u32(reader.node, "v", value, 77);
    EXPECT_EQ(value, GetParam().value);
}

// An attribute that is present but empty counts as found and gives 0, not the default 77. Names
// are case sensitive, so V does not serve v. An attribute wins over a child element of the same
// name. Results are cut to 32 bits: "-1" becomes 4294967295, and 4294967298, which is 2^32 + 2,
// becomes 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlReadU32,
    testing::Values(u32_read_case{"<r/>", 77}, u32_read_case{"<r v=\"5\"/>", 5},
                    u32_read_case{"<r v=\"\"/>", 0}, u32_read_case{"<r v=\"-1\"/>", 4294967295u},
                    u32_read_case{"<r V=\"5\"/>", 77}, u32_read_case{"<r><v>9</v></r>", 9},
                    u32_read_case{"<r v=\"4\"><v>9</v></r>", 4}, u32_read_case{"<r v=\"4294967298\"/>", 2}),
    [](const testing::TestParamInfo<u32_read_case>& info) { return case_name(info.param.element); });

TEST(XmlRead, IntegersKeepTheLowBitsOfTheirWidth)
{
    // Each number fits in 64 bits but three overflow their field: 300 - 256 = 44, 70000 - 65536 =
    // 4464 and 4294967298 - 2^32 = 2. The negative text for c is the form the u64 binder writes
    // for 2^63.
    xml_reader reader("<r a=\"300\" b=\"70000\" c=\"-9223372036854775808\" d=\"4294967298\"/>");
    std::uint8_t a = 0;
    std::uint16_t b = 0;
    std::uint64_t c = 0;
    std::int32_t d = 0;
    reader.document.serialise_attr_u8(reader.node, "a", a, 0);
    reader.document.serialise_attr_u16(reader.node, "b", b, 0);
    reader.document.serialise_attr_u64(reader.node, "c", c, 0);
    reader.document.serialise_attr_s32(reader.node, "d", d, 0);
    EXPECT_EQ(a, 44);
    EXPECT_EQ(b, 4464);
    EXPECT_EQ(c, 9223372036854775808ull);
    EXPECT_EQ(d, 2);
}

TEST(XmlRead, IntegersBeyondSixtyFourBitsKeepTheValueAndAreCounted)
{
    xml_reader reader("<r a=\"99999999999999999999\" b=\"-99999999999999999999\" c=\"18446744073709551615\" "
                      "d=\"18446744073709551616\" e=\"9223372036854775808\"/>");
    // The starting values differ from the default 0 passed below, which shows that a refused
    // number leaves the field as it was instead of resetting it.
    std::uint32_t a = 7;
    std::int32_t b = -7;
    std::uint64_t c = 0;
    std::uint64_t d = 5;
    std::int32_t e = 3;
    reader.document.serialise_attr_u32(reader.node, "a", a, 0);
    reader.document.serialise_attr_s32(reader.node, "b", b, 0);
    EXPECT_EQ(reader.document.refused_numbers(), 2u);
    // The unsigned form fills a u64 whole; one past it does not fit.
    reader.document.serialise_attr_u64(reader.node, "c", c, 0);
    reader.document.serialise_attr_u64(reader.node, "d", d, 0);
    // 2^63 would fit an unsigned field, but a signed one is parsed as signed 64-bit and refuses
    // it, although 4294967298 is merely cut. The limit is thus the 64-bit parse, not the width of
    // the field.
    reader.document.serialise_attr_s32(reader.node, "e", e, 0);
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, -7);
    EXPECT_EQ(c, UINT64_MAX);
    EXPECT_EQ(d, 5u);
    EXPECT_EQ(e, 3);
    EXPECT_EQ(reader.document.refused_numbers(), 4u);
}

TEST(XmlRead, BoolIsTrueOnlyForTheExactTextTrue)
{
    xml_reader reader("<r a=\"true\" b=\"TRUE\" c=\"1\" d=\"true \" e=\"false\"/>");
    // Each start value is the opposite of the expected one, so the binder must really store. The
    // default is true, so the false results show that other text means false and does not fall
    // back to the default.
    bool values[5] = {false, true, true, true, true};
    const char* names[5] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i)
    {
        reader.document.serialise_attr_bool(reader.node, names[i], values[i], true);
    }
    EXPECT_TRUE(values[0]);
    EXPECT_FALSE(values[1]);
    EXPECT_FALSE(values[2]);
    EXPECT_FALSE(values[3]);
    EXPECT_FALSE(values[4]);
    bool missing = false;
    // Only a missing attribute takes the default.
    reader.document.serialise_attr_bool(reader.node, "missing", missing, true);
    EXPECT_TRUE(missing);
}

TEST(XmlRead, TextThatIsNotANumberGivesZeroNotTheDefault)
{
    // Both attributes exist, so the default 5 is not used even though neither holds a number; the
    // old value 9 is overwritten too.
    xml_reader reader("<r f=\"abc\" d=\"\"/>");
    float f = 9.0f;
    double d = 9.0;
    reader.document.serialise_attr_float(reader.node, "f", f, 5.0f);
    reader.document.serialise_attr_double(reader.node, "d", d, 5.0);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(d, 0.0);
}

TEST(XmlRead, StringsAreCutTo4096Bytes)
{
    const std::string long_text(5000, 'q');
    xml_reader reader("<r s=\"" + long_text + "\"/>");
    vx_string s;
    reader.document.serialise_attr_string(reader.node, "s", s, "");
    EXPECT_EQ(s.length(), xml_string_read_max);
    vx_string missing;
    // The limit applies to the default as well, so a missing attribute cannot yield a string
    // longer than one that was read.
    const vx_string long_default(long_text.c_str());
    reader.document.serialise_attr_string(reader.node, "missing", missing, long_default);
    EXPECT_EQ(missing.length(), xml_string_read_max);
}

TEST(XmlRead, VectorComponentsFallBackToTheDefaultOneByOne)
{
    xml_reader reader("<r><v x=\"2\"/><q w=\"0.5\"/></r>");
    vx_vec3 v;
    reader.document.serialise_elem_vec3(reader.node, "v", v, {7.0f, 8.0f, 9.0f});
    EXPECT_EQ(v, (vx_vec3{2.0f, 8.0f, 9.0f}));
    vx_vec3 absent{1.0f, 1.0f, 1.0f};
    // With the element missing altogether, each component takes its default and the previous
    // content is lost.
    reader.document.serialise_elem_vec3(reader.node, "absent", absent, {4.0f, 5.0f, 6.0f});
    EXPECT_EQ(absent, (vx_vec3{4.0f, 5.0f, 6.0f}));
}

struct enum_read_case
{
    const char* element;
    std::int32_t value;
};

void PrintTo(const enum_read_case& c, std::ostream* out)
{
    *out << c.element << " as " << c.value;
}

class XmlReadEnum : public testing::TestWithParam<enum_read_case>
{
};

TEST_P(XmlReadEnum, StoresTheLow32BitsWithoutRangeCheck)
{
    enum class e_tire : std::int32_t
    {
        road = 0,
        offroad = 1,
        slick = 2,
    };
    xml_reader reader(GetParam().element);
    // The start value is what a refused number leaves behind: the two 20-digit cases expect 2
    // because slick was there before. The case 4294967298 also gives 2, but by keeping the low 32
    // bits.
    e_tire tire = e_tire::slick;
    reader.document.serialise_attr_enum(reader.node, "tire_type", tire, e_tire::offroad);
    EXPECT_EQ(static_cast<std::int32_t>(tire), GetParam().value);
}

// An absent value gives the default, 1. Numbers outside the enumerators, such as 57, are stored
// unchanged, so code that switches on a value read this way must handle unknown numbers.
INSTANTIATE_TEST_SUITE_P(Cases, XmlReadEnum,
                         testing::Values(enum_read_case{"<r/>", 1},
                                         enum_read_case{"<r tire_type=\"57\"/>", 57},
                                         enum_read_case{"<r><tire_type>3</tire_type></r>", 3},
                                         enum_read_case{"<r tire_type=\"4294967298\"/>", 2},
                                         enum_read_case{"<r tire_type=\"99999999999999999999\"/>", 2},
                                         enum_read_case{"<r tire_type=\"-99999999999999999999\"/>", 2},
                                         enum_read_case{"<r tire_type=\"0x5\"/>", 0},
                                         enum_read_case{"<r tire_type=\"010\"/>", 10}),
                         [](const testing::TestParamInfo<enum_read_case>& info)
                         { return case_name(info.param.element); });

// ---- round trips --------------------------------------------------------------------------------

TEST(XmlRoundTrip, EveryAttributeAndElementBinderReadsBackWhatItWrote)
{
    // One bind serves both directions, so names and defaults cannot drift apart between writing
    // and reading. The values differ from the defaults, so a dropped attribute would come back as
    // 0 or empty. Fractions such as -1.25 and 0.125 need at most six decimals and are exact in
    // binary, which the strict comparisons rely on.
    struct values
    {
        std::uint8_t u8 = 200;
        std::uint16_t u16 = 60000;
        std::uint32_t u32 = 4000000000u;
        std::int32_t s32 = -123456;
        std::uint64_t u64 = 18446744073709551615ull;
        float f = -1.25f;
        double d = 123456.5;
        vx_string s = "text with <markup> & \"quotes\"";
        bool b = true;
        vx_vec2 v2{1.5f, -2.0f};
        vx_vec2i v2i{-3, 4};
        vx_vec3 v3{0.25f, 0.5f, 0.75f};
        vx_vec3d v3d{1e6, -2.5, 0.125};
        vx_vec3i v3i{7, -8, 9};
        vx_vec4 v4{1.0f, 2.0f, 3.0f, 4.0f};
        vx_quat q{0.0f, 0.5f, 0.0f, 0.5f};
        vx_color c{1, 2, 3, 4};
        vx_mat4 m4;
        vx_mat4d m4d;
        vx_mat3i m3i;

        void bind(vx_xml_document& document, vx_xml_node* node)
        {
            document.serialise_attr_u8(node, "u8", u8, 0);
            document.serialise_attr_u16(node, "u16", u16, 0);
            document.serialise_attr_u32(node, "u32", u32, 0);
            document.serialise_attr_s32(node, "s32", s32, 0);
            document.serialise_attr_u64(node, "u64", u64, 0);
            document.serialise_attr_float(node, "f", f, 0.0f);
            document.serialise_attr_double(node, "d", d, 0.0);
            document.serialise_attr_string(node, "s", s, "");
            document.serialise_attr_bool(node, "b", b, false);
            document.serialise_elem_vec2(node, "v2", v2, {});
            document.serialise_elem_vec2i(node, "v2i", v2i, {});
            document.serialise_elem_vec3(node, "v3", v3, {});
            document.serialise_elem_vec3d(node, "v3d", v3d, {});
            document.serialise_elem_vec3i(node, "v3i", v3i, {});
            document.serialise_elem_vec4(node, "v4", v4, {});
            document.serialise_elem_rot(node, q, {});
            document.serialise_elem_color(node, "c", c, {});
            document.serialise_elem_mat4(node, "m4", m4, {});
            document.serialise_elem_mat4d(node, "m4d", m4d, {});
            document.serialise_elem_mat3i(node, "m3i", m3i, {});
        }
    };

    values written;
    // One element of each matrix is moved away from its initial value. The matrices in read start
    // without these changes, so equality at the end shows that the numbers came through the text.
    written.m4.m[13] = 2.5f;
    written.m4d.m[2] = -0.5;
    written.m3i.m[4] = -1;
    vx_xml_document writer(true);
    written.bind(writer, writer.append_element(writer.root(), "r"));

    xml_reader reader(writer.print());
    values read;
    read.u8 = 0;
    read.s = "";
    read.m4 = vx_mat4();
    read.bind(reader.document, reader.node);
    EXPECT_EQ(read.u8, written.u8);
    EXPECT_EQ(read.u16, written.u16);
    EXPECT_EQ(read.u32, written.u32);
    EXPECT_EQ(read.s32, written.s32);
    EXPECT_EQ(read.u64, written.u64);
    EXPECT_EQ(read.f, written.f);
    EXPECT_EQ(read.d, written.d);
    EXPECT_EQ(read.s, written.s);
    EXPECT_EQ(read.b, written.b);
    EXPECT_EQ(read.v2, written.v2);
    EXPECT_EQ(read.v2i, written.v2i);
    EXPECT_EQ(read.v3, written.v3);
    EXPECT_EQ(read.v3d, written.v3d);
    EXPECT_EQ(read.v3i, written.v3i);
    EXPECT_EQ(read.v4, written.v4);
    EXPECT_EQ(read.q, written.q);
    EXPECT_EQ(read.c, written.c);
    EXPECT_EQ(read.m4, written.m4);
    EXPECT_EQ(read.m4d, written.m4d);
    EXPECT_EQ(read.m3i, written.m3i);
}

TEST(XmlDocumentList, WritesAnElementPerEntryAndReadingAppends)
{
    struct entry
    {
        std::uint32_t v = 0;
    };
    vx_ring_array<entry> list;
    list.push_back({1});
    list.push_back({0});
    vx_xml_document writer(true);
    // The list code creates the element for an entry and the callback binds its fields to the node
    // it receives. The callback must use the document that runs the list, since that document
    // decides the direction.
    writer.serialise_list(writer.root(), "list", "e", list,
                          [&](entry& e, vx_xml_node* node) { writer.serialise_attr_u32(node, "v", e.v, 0); });
    // The entry holding 0 still has its element, without attributes, so the number of entries
    // survives the trip.
    EXPECT_EQ(writer.print(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<list>\n\t<e v=\"1\"/>\n\t<e/>\n</list>\n\n");

    vx_xml_document reader(false);
    ASSERT_TRUE(reader.parse_text(writer.print()));
    // The list still holds the two written entries, and reading adds two more at positions 2 and
    // 3. A caller that wants to replace the content must clear the list first.
    reader.serialise_list(reader.root(), "list", "e", list,
                          [&](entry& e, vx_xml_node* node) { reader.serialise_attr_u32(node, "v", e.v, 0); });
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.at(2).v, 1u);
    EXPECT_EQ(list.at(3).v, 0u);
}

TEST(XmlDocumentElements, ElementOnTheDocumentIsKeptEvenWhenEmpty)
{
    vx_xml_document writer(true);
    writer.serialise_elem(writer.root(), "value", [](vx_xml_node*) {});
    // Called on the document itself, this also adds an element named value, which is why the
    // expected text has two of them.
    writer.serialise_elem_empty_value(writer.root());
    EXPECT_EQ(writer.print(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<value/>\n<value/>\n\n");

    vx_xml_document reader(false);
    ASSERT_TRUE(reader.parse_text("<other/>"));
    bool called = false;
    // When reading finds no such element the callback is not run, so whatever it would fill keeps
    // its earlier content.
    reader.serialise_elem(reader.root(), "value", [&](vx_xml_node*) { called = true; });
    EXPECT_FALSE(called);
}

} // namespace
