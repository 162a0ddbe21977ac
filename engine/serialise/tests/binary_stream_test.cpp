/*
 * Pins the byte layout of vx_binary_stream and what it does when input runs out or output reaches
 * its limit. A stream made from a vx_binary_output writes into the caller's vector, one made from
 * a byte list reads it, and the same serialise_ calls work in both directions. Tests usually get
 * bytes from write_with, shorten them if need be, and read them with a second stream; others start
 * from literal bytes. The wire format caps strings and list counts, while the snapshot format at
 * the end uses wider counts. Both ends must be given the same format.
 */
#include "engine/core/math/geometry.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// Runs the callback on a fresh wire stream and returns what it wrote. The stream does not write
// ahead, so the vector holds exactly the written bytes while the stream is still alive. A callback
// that passes the write limit fails the test here.
bytes write_with(const std::function<void(vx_binary_stream&)>& write)
{
    bytes out;
    vx_binary_stream stream(vx_binary_output{out});
    write(stream);
    EXPECT_FALSE(stream.overrun());
    return out;
}

// Goes through a C string, so c must not be the zero character: the result would then be empty
// whatever n is.
vx_string string_of(std::size_t n, char c)
{
    return vx_string(std::string(n, c).c_str());
}

// ---- encodings, byte for byte ---------------------------------------------------------------

struct encoding_case
{
    const char* name;
    // Called by both encoding tests, so it has to give the same bytes on each call. The values are
    // local variables because the serialise_ calls take references, which a reading stream fills
    // in.
    std::function<void(vx_binary_stream&)> write;
    bytes expected;
};

void PrintTo(const encoding_case& c, std::ostream* out)
{
    *out << c.name;
}

class BinaryEncoding : public testing::TestWithParam<encoding_case>
{
};

// A plain stream starting from an empty buffer, so the bytes must equal the table entry from the
// first one on.
TEST_P(BinaryEncoding, IsRawLittleEndianInCallOrder)
{
    EXPECT_EQ(write_with(GetParam().write), GetParam().expected);
}

// A stream writing ahead of its buffer's end gives the same bytes once it is done, after what
// the buffer held before.
TEST_P(BinaryEncoding, WritingAheadGivesTheSameBytes)
{
    // The two bytes already there must survive: a stream adds after the existing content and does
    // not start at offset zero.
    bytes out{9, 8};
    {
        // The stream lives in its own scope because a buffer written ahead can be longer than what
        // was written. It has its final size only once the stream has been finished or destroyed,
        // so comparing inside the scope could see extra bytes.
        vx_binary_stream stream(vx_binary_output{out, binary_write_limit, e_binary_format::wire, true});
        GetParam().write(stream);
        EXPECT_FALSE(stream.overrun());
    }
    bytes expected{9, 8};
    expected.insert(expected.end(), GetParam().expected.begin(), GetParam().expected.end());
    EXPECT_EQ(out, expected);
}

// One row per value form, used by both tests above. Changing an expected row means that bytes
// stored earlier no longer read back the same.
INSTANTIATE_TEST_SUITE_P(
    Table, BinaryEncoding,
    testing::Values(encoding_case{"bool_true",
                                  [](vx_binary_stream& s)
                                  {
                                      bool v = true;
                                      s.serialise_bool(v);
                                  },
                                  {0x01}},
                    encoding_case{"bool_false",
                                  [](vx_binary_stream& s)
                                  {
                                      bool v = false;
                                      s.serialise_bool(v);
                                  },
                                  {0x00}},
                    encoding_case{"u16_then_i8",
                                  [](vx_binary_stream& s)
                                  {
                                      // The low byte comes first, so 0x1234 gives 34 12. The
                                      // signed byte -2 is FE in two's complement and follows
                                      // directly, with no padding between the two.
                                      std::uint16_t a = 0x1234;
                                      std::int8_t b = -2;
                                      s.serialise_value(a);
                                      s.serialise_value(b);
                                  },
                                  {0x34, 0x12, 0xFE}},
                    encoding_case{"u32",
                                  [](vx_binary_stream& s)
                                  {
                                      std::uint32_t v = 0xA1B2C3D4;
                                      s.serialise_value(v);
                                  },
                                  {0xD4, 0xC3, 0xB2, 0xA1}},
                    encoding_case{"enum_as_i32",
                                  [](vx_binary_stream& s)
                                  {
                                      // The underlying type is a single byte, yet the value takes
                                      // four: enumerations are widened to a 32-bit integer
                                      // whatever they are declared as.
                                      enum class e_small : std::uint8_t
                                      {
                                          a = 3
                                      };
                                      e_small v = e_small::a;
                                      s.serialise_value(v);
                                  },
                                  {0x03, 0x00, 0x00, 0x00}},
                    encoding_case{"float",
                                  [](vx_binary_stream& s)
                                  {
                                      // 1.0f has the bit pattern 0x3F800000, stored low byte
                                      // first.
                                      float v = 1.0f;
                                      s.serialise_value(v);
                                  },
                                  {0x00, 0x00, 0x80, 0x3F}},
                    encoding_case{"u64",
                                  [](vx_binary_stream& s)
                                  {
                                      std::uint64_t v = 0x0102030405060708ull;
                                      s.serialise_value(v);
                                  },
                                  {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
                    encoding_case{"double",
                                  [](vx_binary_stream& s)
                                  {
                                      double v = 2.0;
                                      s.serialise_value(v);
                                  },
                                  {0, 0, 0, 0, 0, 0, 0x00, 0x40}},
                    encoding_case{"colour_rgba",
                                  [](vx_binary_stream& s)
                                  {
                                      vx_color v{1, 2, 3, 4};
                                      s.serialise_value(v);
                                  },
                                  {1, 2, 3, 4}},
                    encoding_case{"vec3i",
                                  [](vx_binary_stream& s)
                                  {
                                      vx_vec3i v{1, -1, 2};
                                      s.serialise_value(v);
                                  },
                                  {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}},
                    encoding_case{"empty_string",
                                  [](vx_binary_stream& s)
                                  {
                                      vx_string v;
                                      s.serialise_string(v);
                                  },
                                  {0x00, 0x00}},
                    encoding_case{"string_without_terminator",
                                  [](vx_binary_stream& s)
                                  {
                                      // The 16-bit length of 3 stands in front, so no terminating
                                      // zero is needed or stored.
                                      vx_string v = "abc";
                                      s.serialise_string(v);
                                  },
                                  {0x03, 0x00, 'a', 'b', 'c'}},
                    encoding_case{"bytes",
                                  [](vx_binary_stream& s)
                                  {
                                      // Byte arrays carry a 32-bit size, where strings and lists
                                      // in this format have 16 bits.
                                      vx_array<std::uint8_t> v(2);
                                      v.at(0) = 9;
                                      v.at(1) = 8;
                                      s.serialise_bytes(v);
                                  },
                                  {0x02, 0x00, 0x00, 0x00, 9, 8}},
                    encoding_case{"empty_list",
                                  [](vx_binary_stream& s)
                                  {
                                      vx_ring_array<std::uint32_t> list;
                                      s.serialise_list(list, [&](std::uint32_t& v) { s.serialise_value(v); });
                                  },
                                  {0x00, 0x00}},
                    encoding_case{"list_of_two",
                                  [](vx_binary_stream& s)
                                  {
                                      vx_ring_array<std::uint16_t> list;
                                      list.push_back(5);
                                      list.push_back(6);
                                      // The stream handles the count and calls the lambda for each
                                      // entry, so the lambda decides the entry's layout, here two
                                      // bytes each.
                                      s.serialise_list(list, [&](std::uint16_t& v) { s.serialise_value(v); });
                                  },
                                  {0x02, 0x00, 0x05, 0x00, 0x06, 0x00}},
                    encoding_case{
                        "bounds_as_six_floats",
                        [](vx_binary_stream& s)
                        {
                            // The double corners are narrowed to floats, min before max: x of min
                            // gives the leading 3F800000 and z of max the closing 40000000. Here
                            // min.x is greater than max.x, and the corners are stored as they are
                            // without being sorted.
                            vx_aabbd v({1.0, 0.0, 0.0}, {0.0, 0.0, 2.0});
                            s.serialise_bounds(v);
                        },
                        {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
                    encoding_case{"identity_transform_at_origin",
                                  [](vx_binary_stream& s)
                                  {
                                      // Three doubles of position give 24 zero bytes. The rotation
                                      // follows as four floats in the order x, y, z, w, and for
                                      // identity just w is 1.0f, which makes up the last four
                                      // bytes.
                                      vx_mat4d v;
                                      s.serialise_transform(v);
                                  },
                                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}}),
    [](const testing::TestParamInfo<encoding_case>& info) { return info.param.name; });

// The full double matrix takes 16 doubles, 128 bytes, while a transform takes 3 doubles and 4
// floats, 24 + 16 = 40. The smaller form is for matrices that hold just a rotation and a position.
TEST(BinaryStream, SizesOfTheFixedWidthForms)
{
    vx_mat4 m4;
    vx_mat4d m4d;
    vx_quat q;
    vx_vec3d v3d;
    vx_mat4d transform;
    EXPECT_EQ(write_with([&](vx_binary_stream& s) { s.serialise_value(m4); }).size(), 64u);
    EXPECT_EQ(write_with([&](vx_binary_stream& s) { s.serialise_mat4d(m4d); }).size(), 128u);
    EXPECT_EQ(write_with([&](vx_binary_stream& s) { s.serialise_value(q); }).size(), 16u);
    EXPECT_EQ(write_with([&](vx_binary_stream& s) { s.serialise_value(v3d); }).size(), 24u);
    EXPECT_EQ(write_with([&](vx_binary_stream& s) { s.serialise_transform(transform); }).size(), 40u);
}

// ---- reading --------------------------------------------------------------------------------

TEST(BinaryStream, BoolReadsTrueOnlyForTheByte1)
{
    const bytes input = {0x01, 0x02, 0xFF, 0x00};
    vx_binary_stream stream(input);
    // Each starts as the opposite of what is expected, so a value that was never read cannot pass
    // by chance.
    bool values[4] = {false, true, true, true};
    for (bool& v : values)
    {
        stream.serialise_bool(v);
    }
    EXPECT_TRUE(values[0]);
    EXPECT_FALSE(values[1]);
    EXPECT_FALSE(values[2]);
    EXPECT_FALSE(values[3]);
}

TEST(BinaryStream, AValueThatDoesNotFitIsLeftUnchangedAndNoted)
{
    const bytes input = {0x01, 0x02, 0x03};
    vx_binary_stream stream(input);
    // Four bytes are needed and three are there. The read takes none of them, so the value stays
    // at 77 and all three bytes remain.
    std::uint32_t v = 77;
    stream.serialise_value(v);
    EXPECT_EQ(v, 77u);
    EXPECT_TRUE(stream.overrun());
    EXPECT_EQ(stream.bytes_left(), 3u);
    // A smaller value can still be read after the failure. It starts at the first byte, giving
    // 0x0201, which shows that the failed read did not move the position.
    std::uint16_t w = 0;
    stream.serialise_value(w);
    EXPECT_EQ(w, 0x0201);
}

TEST(BinaryStream, ValuesReadBackInOrder)
{
    std::uint8_t a = 250;
    std::int16_t b = -300;
    float c = 3.25f;
    // Far outside the range of a float, so it comes back only if all eight bytes are stored.
    double d = -1e300;
    vx_vec3d e{1.0, 2.0, 3.0};
    vx_string f = "name";
    bool g = true;
    vx_mat4d h;
    // An entry outside the rotation and translation. serialise_mat4d keeps all sixteen entries, so
    // it must come back.
    h.m[7] = 9.0;
    const bytes out = write_with(
        [&](vx_binary_stream& s)
        {
            s.serialise_value(a);
            s.serialise_value(b);
            s.serialise_value(c);
            s.serialise_value(d);
            s.serialise_value(e);
            s.serialise_string(f);
            s.serialise_bool(g);
            s.serialise_mat4d(h);
        });
    // The string counts 6, two bytes of length and four characters. The sum has no room for
    // padding or type marks, so the reader has to make the same calls in the same order.
    EXPECT_EQ(out.size(), 1u + 2 + 4 + 8 + 24 + 6 + 1 + 128);

    vx_binary_stream in(out);
    std::uint8_t ra = 0;
    std::int16_t rb = 0;
    float rc = 0;
    double rd = 0;
    vx_vec3d re;
    vx_string rf;
    bool rg = false;
    vx_mat4d rh;
    in.serialise_value(ra);
    in.serialise_value(rb);
    in.serialise_value(rc);
    in.serialise_value(rd);
    in.serialise_value(re);
    in.serialise_string(rf);
    in.serialise_bool(rg);
    in.serialise_mat4d(rh);
    EXPECT_EQ(ra, a);
    EXPECT_EQ(rb, b);
    EXPECT_EQ(rc, c);
    EXPECT_EQ(rd, d);
    EXPECT_EQ(re, e);
    EXPECT_EQ(rf, f);
    EXPECT_EQ(rg, g);
    EXPECT_EQ(rh, h);
    // No bytes left and no overrun together show that both sides agreed on the size of every
    // value.
    EXPECT_EQ(in.bytes_left(), 0u);
    EXPECT_FALSE(in.overrun());
}

TEST(BinaryStream, StringOf8192BytesRoundTrips)
{
    // The cap is inclusive: a string of exactly this length is stored whole, after its two length
    // bytes.
    vx_string s = string_of(binary_string_max, 'x');
    const bytes out = write_with([&](vx_binary_stream& stream) { stream.serialise_string(s); });
    EXPECT_EQ(out.size(), 2u + binary_string_max);
    vx_binary_stream in(out);
    vx_string read;
    in.serialise_string(read);
    EXPECT_EQ(read, s);
}

TEST(BinaryStream, LongerStringIsWrittenCutTo8192SoTheNextValueStaysInPlace)
{
    vx_string s = string_of(binary_string_max + 100, 'y');
    std::uint32_t after = 0xCAFEF00D;
    const bytes out = write_with(
        [&](vx_binary_stream& stream)
        {
            stream.serialise_string(s);
            stream.serialise_value(after);
        });
    // The stored length must be that of the shortened text. If it still said 8292, the reader
    // would refuse the string, and the value after it would be read from the wrong place.
    EXPECT_EQ(out.size(), 2u + binary_string_max + 4);
    vx_binary_stream in(out);
    vx_string read;
    std::uint32_t read_after = 0;
    in.serialise_string(read);
    in.serialise_value(read_after);
    EXPECT_EQ(read.length(), binary_string_max);
    EXPECT_EQ(read_after, after);
}

TEST(BinaryStream, AStoredLengthOf8193ReadsEmptyAndConsumesOnlyTheLength)
{
    // 01 20 is 0x2001, which is 8193, one above the cap. The text is cleared, not left at its old
    // value, and the two characters after the length stay unread.
    bytes input = {0x01, 0x20, 'a', 'b'};
    vx_binary_stream in(input);
    vx_string s = "old";
    in.serialise_string(s);
    EXPECT_TRUE(s.is_empty());
    EXPECT_EQ(in.bytes_left(), 2u);
}

TEST(BinaryStream, StringCutShortByTheEndKeepsTheBytesThere)
{
    // The length says five but two characters follow. Unlike a number, which is read whole or not
    // at all, a string keeps the part that is there, and overrun() tells the caller it is short.
    const bytes input = {0x05, 0x00, 'a', 'b'};
    vx_binary_stream in(input);
    vx_string s;
    in.serialise_string(s);
    EXPECT_EQ(s, "ab");
    EXPECT_TRUE(in.overrun());
    EXPECT_EQ(in.bytes_left(), 0u);
}

TEST(BinaryStream, StringWithoutItsLengthReadsEmpty)
{
    // One byte cannot hold the 16-bit length. The old text is still cleared, so a caller never
    // mistakes it for text from the input.
    const bytes input = {0x05};
    vx_binary_stream in(input);
    vx_string s = "old";
    in.serialise_string(s);
    EXPECT_TRUE(s.is_empty());
    EXPECT_TRUE(in.overrun());
}

TEST(BinaryStream, ByteArrayLongerThanTheInputAllocatesNothing)
{
    // A size of 4 GiB - 1 from outside must not size an allocation.
    const bytes input = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    vx_binary_stream in(input);
    // Sixteen bytes to begin with, so that a size of zero shows the old content was given up along
    // with the claimed size.
    vx_array<std::uint8_t> array(16);
    in.serialise_bytes(array);
    EXPECT_EQ(array.size(), 0u);
    EXPECT_TRUE(in.overrun());
    // The four size bytes were taken and the three after them left in place.
    EXPECT_EQ(in.bytes_left(), 3u);
}

TEST(BinaryStream, ByteArrayRoundTripsAndReusesABlockOfTheSameSize)
{
    vx_array<std::uint8_t> written(3);
    written.at(0) = 1;
    written.at(1) = 2;
    written.at(2) = 3;
    const bytes out = write_with([&](vx_binary_stream& s) { s.serialise_bytes(written); });
    vx_binary_stream in(out);
    vx_array<std::uint8_t> read(3);
    // The address is kept to show that reading an array of the same size fills the existing block.
    // Pointers into the array therefore stay valid in that case.
    const std::uint8_t* block = read.data();
    in.serialise_bytes(read);
    EXPECT_TRUE(read.equals_bytes(written));
    EXPECT_EQ(read.data(), block);
}

struct bounds_case
{
    // How many of the 24 bytes of a stored bounds the reader gets to see.
    std::size_t bytes_present;
    vx_aabbd expected;
};

void PrintTo(const bounds_case& c, std::ostream* out)
{
    *out << c.bytes_present << " bytes";
}

class BinaryBoundsRead : public testing::TestWithParam<bounds_case>
{
};

// Each corner is read as a unit of 12 bytes. One that does not fit becomes zero, and the target's
// earlier value is not kept, unlike a single number that does not fit.
TEST_P(BinaryBoundsRead, StoresWhatWasReadAndZeroForTheRest)
{
    vx_aabbd written({1.0, 2.0, 3.0}, {4.0, 5.0, 6.0});
    bytes out = write_with([&](vx_binary_stream& s) { s.serialise_bounds(written); });
    out.resize(GetParam().bytes_present);
    vx_binary_stream in(out);
    // Nines appear in no expected result, so a corner left untouched would be noticed.
    vx_aabbd read({9.0, 9.0, 9.0}, {9.0, 9.0, 9.0});
    in.serialise_bounds(read);
    EXPECT_EQ(read, GetParam().expected);
}

// With 23 bytes the x and y of max are complete and still dropped, because z lacks one byte; with
// 11 the same happens to min, and nothing is left for max.
INSTANTIATE_TEST_SUITE_P(Cases, BinaryBoundsRead,
                         testing::Values(bounds_case{24, vx_aabbd({1.0, 2.0, 3.0}, {4.0, 5.0, 6.0})},
                                         bounds_case{12, vx_aabbd({1.0, 2.0, 3.0}, {})},
                                         bounds_case{23, vx_aabbd({1.0, 2.0, 3.0}, {})},
                                         bounds_case{11, vx_aabbd({}, {})}),
                         [](const testing::TestParamInfo<bounds_case>& info)
                         { return "Bytes" + std::to_string(info.param.bytes_present); });

TEST(BinaryStream, TransformKeepsPositionExactlyAndRotationToFloatPrecision)
{
    vx_mat4d written;
    written.set_rotation_z(0.7);
    // 1e-9 has no exact float form, so the exact comparison below passes only if the position is
    // stored as doubles.
    written.set_translation({1234567.125, -2.5, 1e-9});
    const bytes out = write_with([&](vx_binary_stream& s) { s.serialise_transform(written); });
    ASSERT_EQ(out.size(), 40u);

    vx_binary_stream in(out);
    vx_mat4d read;
    // Marks two entries that the 40 bytes do not cover. A transform read fills in rotation and
    // translation and must leave these as the caller had them.
    read.m[3] = 5.0;
    read.m[15] = 6.0;
    in.serialise_transform(read);
    EXPECT_EQ(read.translation(), written.translation());
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
    {
        // The rotation went through a quaternion of four floats and back to a matrix, so it
        // matches closely but not to the last bit.
        EXPECT_NEAR(read.m[i], written.m[i], 1e-6) << i;
    }
    EXPECT_EQ(read.m[3], 5.0);
    EXPECT_EQ(read.m[15], 6.0);
}

TEST(BinaryStream, TransformWithMissingBytesFallsBackToOriginAndIdentity)
{
    vx_mat4d written;
    written.set_rotation_x(1.0);
    written.set_translation({1.0, 2.0, 3.0});
    bytes out = write_with([&](vx_binary_stream& s) { s.serialise_transform(written); });
    // 30 bytes hold the 24 of the position and 6 of the 16 of the rotation. The position is
    // complete and kept; the rotation is not and becomes identity.
    out.resize(30);
    vx_binary_stream in(out);
    // Starts out rotated, so the identity found afterwards must come from the fallback and not
    // from the matrix's first state.
    vx_mat4d read = written;
    in.serialise_transform(read);
    EXPECT_EQ(read.translation(), written.translation());
    EXPECT_EQ(read.to_mat3(), vx_mat3());
}

// ---- lists ------------------------------------------------------------------------------------

struct count_case
{
    const char* name;
    bytes input;
    // List size after reading, which may include one last entry that met the end of the input.
    std::uint32_t entries;
    std::uint32_t bytes_left;
};

void PrintTo(const count_case& c, std::ostream* out)
{
    *out << c.name;
}

class BinaryListCount : public testing::TestWithParam<count_case>
{
};

// The list holds an entry beforehand, so the expected sizes are right only if reading replaces the
// content, even when the count is refused or missing.
TEST_P(BinaryListCount, BoundsWhatAReaderTakes)
{
    vx_binary_stream in(GetParam().input);
    vx_ring_array<std::uint8_t> list;
    list.push_back(42);
    in.serialise_list(list, [&](std::uint8_t& v) { in.serialise_value(v); });
    EXPECT_EQ(list.size(), GetParam().entries);
    EXPECT_EQ(in.bytes_left(), GetParam().bytes_left);
}

// 0x9C40 is 40000, above the cap of 32768, so no entry is read and the 7 remains. 0x8000 is the
// cap itself and is accepted: reading stops when the input ends, after one real entry and the one
// that found nothing, hence 2. In the same way three bytes give four entries. A count with a byte
// missing takes nothing from the input.
INSTANTIATE_TEST_SUITE_P(Cases, BinaryListCount,
                         testing::Values(count_case{"zero", {0x00, 0x00, 7}, 0, 1},
                                         count_case{"forty_thousand", {0x40, 0x9C, 7}, 0, 1},
                                         count_case{"limit", {0x00, 0x80, 7}, 2, 0},
                                         count_case{"two", {0x02, 0x00, 7, 8, 9}, 2, 1},
                                         count_case{"missing_count", {0x02}, 0, 1},
                                         count_case{"count_past_input", {0x00, 0x80, 1, 2, 3}, 4, 0}),
                         [](const testing::TestParamInfo<count_case>& info) { return info.param.name; });

TEST(BinaryStream, WriterStoresAtMost32768EntriesAndSaysSoInTheCount)
{
    vx_ring_array<std::uint8_t> list;
    // Ten entries more than the cap. The stored count has to be the reduced one, 0x8000 or bytes
    // 00 80, because a reader refuses larger counts and would then lose the whole list.
    for (std::uint32_t i = 0; i < binary_list_max + 10; ++i)
    {
        list.push_back(static_cast<std::uint8_t>(i));
    }
    const bytes out = write_with([&](vx_binary_stream& s)
                                 { s.serialise_list(list, [&](std::uint8_t& v) { s.serialise_value(v); }); });
    EXPECT_EQ(out.size(), 2u + binary_list_max);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x80);
}

TEST(BinaryStream, BytesListRoundTripsAndReadingReplaces)
{
    vx_ring_array<vx_owned_ptr<vx_array<std::uint8_t>>> written;
    written.push_back(vx_make_owned<vx_array<std::uint8_t>>(2));
    written.push_back(vx_make_owned<vx_array<std::uint8_t>>());
    written.at(0)->at(0) = 5;
    written.at(0)->at(1) = 6;
    const bytes out = write_with([&](vx_binary_stream& s) { s.serialise_bytes_list(written); });
    // A 16-bit count of 2, then each array with its own 32-bit size: 2 with bytes 5 and 6, and 0
    // with nothing after it.
    EXPECT_EQ(out, (bytes{0x02, 0x00, 0x02, 0, 0, 0, 5, 6, 0, 0, 0, 0}));

    vx_ring_array<vx_owned_ptr<vx_array<std::uint8_t>>> read;
    // A nine-byte array that must be gone afterwards, since reading replaces the list.
    read.push_back(vx_make_owned<vx_array<std::uint8_t>>(9));
    vx_binary_stream in(out);
    in.serialise_bytes_list(read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read.at(0)->equals_bytes(*written.at(0)));
    EXPECT_EQ(read.at(1)->size(), 0u);
}

// ---- writing limits ---------------------------------------------------------------------------

TEST(BinaryStream, AWritePastTheLimitIsDroppedAndReported)
{
    bytes out;
    // Room for six bytes. The first value takes four, the second would end at eight and is dropped
    // whole with no part of it stored, and the two-byte third still fits.
    vx_binary_stream stream(vx_binary_output{out, 6});
    std::uint32_t a = 1;
    std::uint32_t b = 2;
    std::uint16_t c = 3;
    stream.serialise_value(a);
    EXPECT_FALSE(stream.overrun());
    stream.serialise_value(b);
    EXPECT_TRUE(stream.overrun());
    stream.serialise_value(c);
    EXPECT_EQ(out, (bytes{1, 0, 0, 0, 3, 0}));
}

TEST(BinaryStream, WritingAheadKeepsTheLimitAndOverwritesOnlyWhatWasWritten)
{
    bytes out;
    vx_binary_stream stream(vx_binary_output{out, 6, e_binary_format::wire, true});
    std::uint32_t a = 1;
    std::uint32_t b = 2;
    std::uint16_t c = 3;
    stream.serialise_value(a);
    stream.serialise_value(b);
    EXPECT_TRUE(stream.overrun());
    stream.serialise_value(c);
    EXPECT_LE(out.size(), 6u) << "the buffer never runs past the limit";
    // For a writer this is the room up to the limit, which the last value used up exactly.
    EXPECT_EQ(stream.bytes_left(), 0u);
    const std::uint16_t patch = 0x0807;
    // Patches bytes 1 and 2, then 4 and 5, so 1 0 0 0 3 0 becomes 1 7 8 0 7 8. The range must end
    // within what was written, not within the longer buffer: offset 5 would reach byte 6 and is
    // refused, as is offset 7 even with no bytes to copy.
    EXPECT_TRUE(stream.overwrite_raw(1, &patch, 2));
    EXPECT_TRUE(stream.overwrite_raw(4, &patch, 2));
    EXPECT_FALSE(stream.overwrite_raw(5, &patch, 2)) << "one byte past the written end";
    EXPECT_FALSE(stream.overwrite_raw(7, &patch, 0));
    // Cuts the buffer back to the written bytes. Before this call its size may include room taken
    // ahead, so the exact comparison has to wait.
    stream.finish();
    EXPECT_EQ(out, (bytes{1, 7, 8, 0, 7, 8}));
}

TEST(BinaryStream, WritingAheadRunsAtMost64KibPastTheEnd)
{
    bytes out;
    vx_binary_stream stream(vx_binary_output{out, UINT32_MAX, e_binary_format::snapshot, true});
    // Raises the capacity to 1 MiB and leaves the size at zero, so a caller who knows the rough
    // size can avoid repeated growth.
    stream.reserve_ahead(1 << 20);
    EXPECT_GE(out.capacity(), 1u << 20);
    EXPECT_TRUE(out.empty()) << "taking room writes nothing";
    vx_array<std::uint8_t> block(100000);
    std::memset(block.data(), 0x5A, block.size());
    for (int i = 0; i < 3; ++i)
    {
        stream.serialise_bytes(block);
        // Between writes the vector may be longer than the stream's position but by no more than
        // 64 KiB, and never shorter. The position, not the vector's size, tells how much was
        // written.
        EXPECT_LE(out.size(), stream.position() + 65536u);
        EXPECT_GE(out.size(), stream.position());
    }
    stream.finish();
    ASSERT_EQ(out.size(), 3u * 100004u);
    // Bytes 0 to 3 hold the array's size, so this is the first byte of its content.
    EXPECT_EQ(out[4], 0x5A);
    EXPECT_EQ(out.back(), 0x5A);
    // Writing goes on after finish.
    std::uint8_t more = 1;
    stream.serialise_value(more);
    stream.finish();
    EXPECT_EQ(out.size(), 3u * 100004u + 1u);
}

// A record of a few hundred bytes (an object's snapshot for a spawn event) asks for about a
// kilobyte, not the 64 KiB a large snapshot runs ahead by.
TEST(BinaryStream, WritingAheadOfASmallRecordStaysSmall)
{
    bytes out;
    vx_binary_stream stream(vx_binary_output{out, UINT32_MAX, e_binary_format::snapshot, true});
    // 200 values of four bytes make 800. The capacity bound below fails if the stream takes its
    // full lead at once instead of growing with the data.
    for (std::uint32_t i = 0; i < 200; ++i)
        stream.serialise_value(i);
    EXPECT_LE(out.capacity(), 2048u);
    stream.finish();
    ASSERT_EQ(out.size(), 800u);
    // The low byte of the second value, which is 1.
    EXPECT_EQ(out[4], 1u);
}

TEST(BinaryStream, WritingBufferGrowsWithWhatIsWritten)
{
    bytes out;
    vx_binary_stream stream(vx_binary_output{out});
    std::uint8_t v = 1;
    stream.serialise_value(v);
    // The limit is an upper bound and not a reservation: one byte written must not cost a
    // megabyte, though the room reported still counts down from the limit.
    EXPECT_LT(out.capacity(), 1024u * 1024u);
    EXPECT_EQ(stream.bytes_left(), binary_write_limit - 1);
}

TEST(BinaryArchive, OutputPast15MibReportsFailure)
{
    vx_archive archive(e_archive_mode::binary, true);
    // Fifteen arrays of 1 MiB with their 4-byte sizes fill the limit exactly.
    vx_array<std::uint8_t> block(1024 * 1024 - 4);
    std::memset(block.data(), 0xAB, block.size());
    for (int i = 0; i < 15; ++i)
    {
        archive.get_stream()->serialise_bytes(block);
    }
    EXPECT_FALSE(archive.overrun());
    EXPECT_LE(archive.get_stream()->position(), binary_write_limit);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    EXPECT_EQ(output.size(), binary_write_limit);

    std::uint8_t one_more = 1;
    archive.get_stream()->serialise_value(one_more);
    EXPECT_TRUE(archive.overrun());
    // A failed copy leaves the earlier output in place, so callers must look at the result and not
    // at the array's size.
    EXPECT_FALSE(archive.copy_output(output));
    EXPECT_EQ(output.size(), binary_write_limit);
}

} // namespace

// ---- the in-process snapshot format -------------------------------------------------------------

TEST(BinarySnapshotFormat, ListsAndStringsPastTheWireCapsRoundTrip)
{
    // 40000 entries and 9000 characters lie above the wire caps of 32768 and 8192, so both would
    // be refused or cut in that format.
    vx_ring_array<std::uint32_t> list;
    for (std::uint32_t i = 0; i < 40000; ++i)
        list.push_back(i * 3);
    vx_string text = string_of(9000, 'q');

    bytes out;
    {
        vx_binary_stream writer(vx_binary_output{out, UINT32_MAX, e_binary_format::snapshot});
        writer.serialise_list(list, [&](std::uint32_t& v) { writer.serialise_value(v); });
        writer.serialise_string(text);
        ASSERT_FALSE(writer.overrun());
    }
    // Count and length take four bytes each here, where the wire format has two. The sum leaves no
    // room for a format mark, so the reader cannot find out the format from the bytes and has to
    // be told.
    ASSERT_EQ(out.size(), 4u + 40000u * 4u + 4u + 9000u);

    vx_ring_array<std::uint32_t> back;
    vx_string text_back;
    vx_binary_stream reader(out, e_binary_format::snapshot);
    reader.serialise_list(back, [&](std::uint32_t& v) { reader.serialise_value(v); });
    reader.serialise_string(text_back);
    EXPECT_FALSE(reader.overrun());
    ASSERT_EQ(back.size(), 40000u);
    EXPECT_EQ(back.at(39999), 39999u * 3);
    EXPECT_EQ(text_back.view(), text.view());
}

struct snapshot_read_case
{
    const char* name;
    bytes input;
    // List size after reading; the entry put in beforehand is not part of it.
    std::uint32_t entries;
    bool overrun;
};

class BinarySnapshotRead : public testing::TestWithParam<snapshot_read_case>
{
};

// An entry takes at least one byte, so a count above the bytes left cannot be true and the list
// comes back empty. The wire format instead keeps the entries that were there.
TEST_P(BinarySnapshotRead, CountsNeverPassTheBytesLeft)
{
    const snapshot_read_case& c = GetParam();
    vx_ring_array<std::uint8_t> list;
    list.push_back(9);
    vx_binary_stream reader(c.input, e_binary_format::snapshot);
    reader.serialise_list(list, [&](std::uint8_t& v) { reader.serialise_value(v); });
    EXPECT_EQ(list.size(), c.entries);
    EXPECT_EQ(reader.overrun(), c.overrun);
}

// A count of 3 over two bytes gives no entries at all, although two could have been read, and the
// largest 32-bit count is refused the same way before any room is taken for it. Two bytes are too
// few for the count itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinarySnapshotRead,
    testing::Values(snapshot_read_case{"Empty", {0, 0, 0, 0}, 0, false},
                    snapshot_read_case{"Two", {2, 0, 0, 0, 7, 8}, 2, false},
                    snapshot_read_case{"CountBeyondInput", {3, 0, 0, 0, 7, 8}, 0, true},
                    snapshot_read_case{"HugeCount", {0xff, 0xff, 0xff, 0xff, 1}, 0, true},
                    snapshot_read_case{"NoCount", {1, 0}, 0, true}),
    [](const testing::TestParamInfo<snapshot_read_case>& info) { return std::string(info.param.name); });

TEST(BinarySnapshotFormat, ArchiveWritesPast15MibAndReadsItBack)
{
    vx_archive writer(e_archive_mode::binary, true, e_binary_format::snapshot);
    // One MiB above the limit that stops a wire archive, as OutputPast15MibReportsFailure shows.
    // The snapshot archive must accept it and still report success from copy_output.
    vx_string big = string_of(16u * 1024u * 1024u, 'z');
    writer.get_stream()->serialise_string(big);
    vx_array<std::uint8_t> out;
    ASSERT_TRUE(writer.copy_output(out));

    vx_archive reader(e_archive_mode::binary, false, e_binary_format::snapshot);
    ASSERT_TRUE(reader.load_input(out));
    vx_string back;
    reader.get_stream()->serialise_string(back);
    EXPECT_FALSE(reader.overrun());
    EXPECT_EQ(back.length(), big.length());
}
