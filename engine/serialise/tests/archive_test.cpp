/*
 * Writes records through vx_archive and reads them back, as XML text and as raw bytes, and pins
 * the output of both modes. A writing archive binds values under root() and hands its result over
 * through copy_output; a second, reading archive takes that result through load_input and makes
 * the same serialise_ call to get the values back. The direction is fixed by the archive's
 * constructor flag, so one binder call serves for both. Tests of missing, cut or oversized data
 * skip the writer and load short texts or byte lists instead. The parameterised round trips run
 * the same record through both modes and compare it with expect_equal.
 */
#include "engine/core/math/geometry.h"
#include "engine/serialise/tests/archive_text.h"
#include "engine/serialise/tests/sample_record.h"
#include "engine/serialise/vx_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// Shared by the tests that bind context records. ContextFlagsChooseWhatARecordStores shows what
// the flags do: a counter stores its four bytes under these flags and none under the configuration
// flag alone.
const vx_serialise_context full_context(nullptr, nullptr, serialise_flags_full);

// Writes `record` as element "record" of a new archive and gives the output.
template <typename Record>
vx_array<std::uint8_t> write_record(e_archive_mode mode, Record& record)
{
    vx_archive archive(mode, true);
    // serialise_child takes a context for some record types and none for others. The branch not
    // taken is never instantiated, so a record type needs to support just one of the two calls.
    if constexpr (vx_context_record<Record>)
    {
        // The closing false keeps the element even when the record has nothing to store. Were it
        // dropped, an XML reader would leave its target as it was instead of setting the defaults.
        archive.serialise_child(full_context, archive.root(), "record", record, false);
    }
    else
    {
        archive.serialise_child(archive.root(), "record", record, false);
    }
    vx_array<std::uint8_t> output;
    // This must be EXPECT: the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Reads element "record" of the input into `record`; gives false when the input did not load.
template <typename Record>
bool read_record(e_archive_mode mode, const vx_array<std::uint8_t>& input, Record& record)
{
    vx_archive archive(mode, false);
    // A failed load returns before any binding, so the record still holds what the caller put
    // there.
    if (!archive.load_input(input))
    {
        return false;
    }
    if constexpr (vx_context_record<Record>)
    {
        archive.serialise_child(full_context, archive.root(), "record", record);
    }
    else
    {
        archive.serialise_child(archive.root(), "record", record);
    }
    // Binary input that ends early still loads, and the shortage shows up in overrun() only after
    // the record has been bound. The check therefore has to come last.
    return !archive.overrun();
}

// Builds the record for the round trips, with values picked to break a careless binder: a count
// above the signed 32-bit range, negative numbers, text with markup characters, empty and
// default-like list entries, and owned entries of two block types.
sample_record filled_record()
{
    sample_record r;
    r.name = "harbour tug";
    r.level = 9;
    r.port = 1;
    r.count = 4000000000u;
    r.offset = 17;
    // This odd number lies above 2^53, so it has no exact double form. A binder that passed it
    // through a double would change its last digits.
    r.account_id = 76561198000000001ull;
    r.speed = 2.5f;
    // Eight significant digits, two more than SmallRecordIsWrittenExactly shows for a float. As
    // expect_equal compares it exactly, the XML text has to carry doubles with more digits than
    // floats.
    r.distance = -1234.0625;
    r.enabled = false;
    r.mode = e_sample_mode::hold;
    r.tint = {10, 20, 30, 40};
    r.size = {0.5f, 0.25f};
    r.cell = {-1, 2, -3};
    r.position = {1e6, 2.5, -3.75};
    r.weights = {1.0f, 0.0f, 0.5f, 2.0f};
    // One entry changed in an otherwise default matrix, so both the changed and the unchanged
    // entries have to come back right.
    r.pose.m[12] = 3.0f;
    r.frame.m[14] = -7.5;
    r.bounds = vx_aabbd({-1.0, -2.0, -3.0}, {1.0, 2.0, 3.0});
    r.transform.set_rotation_y(0.5);
    r.transform.set_translation({100.0, 5.0, -20.0});
    r.part = {7, {1.0f, 2.0f, 3.0f}, true};
    r.tags.push_back("alpha");
    // An empty string must still take up an entry, otherwise the list would come back with two
    // tags and the later one would move up.
    r.tags.push_back("");
    // The ampersand and angle brackets have meaning in XML, so this tag survives only if the
    // writer escapes them and the reader undoes it.
    r.tags.push_back("gamma & <delta>");
    r.ids.push_back(0);
    r.ids.push_back(99);
    r.palette.set_count(3);
    r.palette.at(0) = {1, 2, 3, 4};
    // White is what a colour list gives for an entry without data. It has to keep its place all
    // the same, or the third colour would come back at index 1.
    r.palette.at(1) = {255, 255, 255, 255};
    r.palette.at(2) = {0, 0, 0, 0};
    r.parts.push_back({1, {}, false});
    r.parts.push_back({2, {0.0f, 1.0f, 0.0f}, true});
    r.owned_parts.push_back(vx_make_owned<sample_part>(sample_part{3, {}, true}));
    // Blocks are filled in before the move, because afterwards the list owns the object and the
    // local pointer can no longer be used to reach it.
    auto counter = vx_make_owned<sample_block_counter>();
    counter->count = -5;
    r.blocks.push_back(std::move(counter));
    auto label = vx_make_owned<sample_block_label>();
    label->text = "hello";
    label->colour = {0, 128, 255, 255};
    r.blocks.push_back(std::move(label));
    return r;
}

// The same number of entries, and each pair equal (through `entry`, for owned entries).
template <typename List, typename Entry = std::identity>
void expect_same_entries(const List& a, const List& b, Entry entry = {})
{
    // ASSERT leaves this function when the sizes differ, so the loop never asks b for an index it
    // lacks. The caller carries on with its next comparison.
    ASSERT_EQ(a.size(), b.size());
    for (std::uint32_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(entry(a.at(i)), entry(b.at(i))) << i;
    }
}

// Compares two records field by field so that a failure names the field. Everything must match
// exactly except the transform's rotation, which is stored as a quaternion of limited precision
// and rebuilt on reading; exact_rotation picks the tighter of two tolerances for it.
void expect_equal(const sample_record& a, const sample_record& b, bool exact_rotation)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.port, b.port);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.account_id, b.account_id);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.distance, b.distance);
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.tint, b.tint);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.cell, b.cell);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.weights, b.weights);
    EXPECT_EQ(a.pose, b.pose);
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.bounds, b.bounds);
    EXPECT_EQ(a.transform.translation(), b.transform.translation());
    // These are the nine rotation entries. The translation was compared exactly just before, and
    // the remaining entries are not looked at.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
    {
        // Binary keeps the quaternion as floats, good for 1e-6. The XML text shows six significant
        // digits, for example 0.707107, so it gets the looser 1e-5.
        EXPECT_NEAR(a.transform.m[i], b.transform.m[i], exact_rotation ? 1e-6 : 1e-5) << i;
    }
    EXPECT_EQ(a.part, b.part);
    expect_same_entries(a.tags, b.tags);
    expect_same_entries(a.ids, b.ids);
    expect_same_entries(a.palette, b.palette);
    expect_same_entries(a.parts, b.parts);
    // Owned entries are followed to the object. Comparing the pointers themselves would compare
    // addresses, which differ between the written and the read record.
    expect_same_entries(a.owned_parts, b.owned_parts,
                        [](const auto& part) -> const sample_part& { return *part; });
    ASSERT_EQ(a.blocks.size(), b.blocks.size());
    for (std::uint32_t i = 0; i < a.blocks.size(); ++i)
    {
        // The types must agree before the casts below: both sides are cast by the type of a, so a
        // different type in b would be read as the wrong class.
        ASSERT_EQ(a.blocks.at(i)->get_type(), b.blocks.at(i)->get_type());
        // Type 1 is the counter, and anything else is taken to be a label. That holds while
        // filled_record adds just these two; a third block type needs a branch of its own here.
        if (a.blocks.at(i)->get_type() == 1)
        {
            EXPECT_EQ(static_cast<sample_block_counter&>(*a.blocks.at(i)).count,
                      static_cast<sample_block_counter&>(*b.blocks.at(i)).count);
        }
        else
        {
            const auto& la = static_cast<sample_block_label&>(*a.blocks.at(i));
            const auto& lb = static_cast<sample_block_label&>(*b.blocks.at(i));
            EXPECT_EQ(la.text, lb.text);
            EXPECT_EQ(la.colour, lb.colour);
        }
    }
}

// ---- round trips of every binder in both modes ------------------------------------------------

class ArchiveRoundTrip : public testing::TestWithParam<e_archive_mode>
{
};

// Runs once per mode. Binary is held to the tighter rotation tolerance, XML to the looser one.
TEST_P(ArchiveRoundTrip, ARecordOfEveryBinderAndListFormReadsBackAsWritten)
{
    sample_record written = filled_record();
    const vx_array<std::uint8_t> output = write_record(GetParam(), written);
    sample_record read;
    ASSERT_TRUE(read_record(GetParam(), output, read));
    expect_equal(written, read, GetParam() == e_archive_mode::binary);
}

// Reads defaults over a record that has been given other values, so a binder that merely skips a
// missing attribute fails here.
TEST_P(ArchiveRoundTrip, ValuesAtTheirDefaultsReadBackAsTheDefaults)
{
    sample_record written;
    const vx_array<std::uint8_t> output = write_record(GetParam(), written);
    // Values that differ from the defaults before reading; absent from the XML text, they
    // come back as their defaults (binary holds every value).
    sample_record read;
    read.name = "stale";
    read.count = 5;
    read.speed = 9.0f;
    read.enabled = false;
    read.mode = e_sample_mode::run;
    read.tint = {0, 0, 0, 0};
    read.position = {1.0, 1.0, 1.0};
    read.pose.m[0] = 2.0f;
    read.bounds = vx_aabbd({1.0, 1.0, 1.0}, {2.0, 2.0, 2.0});
    read.transform.set_translation({3.0, 3.0, 3.0});
    ASSERT_TRUE(read_record(GetParam(), output, read));
    // The tight tolerance suits both modes here, since the default transform has no rotation to be
    // rounded.
    expect_equal(written, read, true);
}

// The lambda makes the mode part of the test name, so a failure shows whether the text or the
// bytes went wrong.
INSTANTIATE_TEST_SUITE_P(Modes, ArchiveRoundTrip,
                         testing::Values(e_archive_mode::xml, e_archive_mode::binary),
                         [](const testing::TestParamInfo<e_archive_mode>& info)
                         { return info.param == e_archive_mode::xml ? "xml" : "binary"; });

// ---- XML text ---------------------------------------------------------------------------------

TEST(ArchiveXml, SmallRecordIsWrittenExactly)
{
    // Sets a few fields and pins the whole text. Attributes come out in the record's own binding
    // order and not in the order of these assignments: count is set after distance but is written
    // before speed.
    sample_record r;
    r.name = "tug";
    // Written as 0.123457, which pins six significant digits for floats.
    r.speed = 0.1234567f;
    r.distance = 2.0;
    r.count = 3;
    r.mode = e_sample_mode::run;
    r.enabled = false;
    // Defaults are dropped per component: y is 0 and leaves no attribute, while x and z are
    // written.
    r.position = {1.5, 0.0, -0.25};
    r.part.id = 4;
    r.tags.push_back("a");

    // Fields left alone, such as level, port and bounds, are absent, yet the transform and the
    // empty lists still appear as empty elements. Any change to a default, a binding order or the
    // number format shows up here.
    EXPECT_EQ(
        text_of(write_record(e_archive_mode::xml, r)),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<record name=\"tug\" count=\"3\" speed=\"0.123457\" distance=\"2\" enabled=\"false\" mode=\"1\">\n"
        "\t<position x=\"1.5\" z=\"-0.25\"/>\n"
        "\t<transform/>\n"
        "\t<part id=\"4\"/>\n"
        "\t<tags>\n"
        "\t\t<t value=\"a\"/>\n"
        "\t</tags>\n"
        "\t<ids/>\n"
        "\t<palette/>\n"
        "\t<parts/>\n"
        "\t<owned_parts/>\n"
        "\t<blocks/>\n"
        "</record>\n"
        "\n");
}

// Without its last argument serialise_child removes an element that ended up with nothing in it,
// leaving just the declaration and the closing newline. Passing false keeps the bare element.
TEST(ArchiveXml, AChildAtItsDefaultsLeavesNoTraceUnlessKept)
{
    sample_part part;
    vx_archive dropped(e_archive_mode::xml, true);
    dropped.serialise_child(dropped.root(), "part", part);
    vx_array<std::uint8_t> output;
    ASSERT_TRUE(dropped.copy_output(output));
    EXPECT_EQ(text_of(output), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n");

    vx_archive kept(e_archive_mode::xml, true);
    kept.serialise_child(kept.root(), "part", part, false);
    // The array still holds the first archive's text, and copy_output replaces it instead of
    // appending.
    ASSERT_TRUE(kept.copy_output(output));
    EXPECT_EQ(text_of(output), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<part/>\n\n");
}

// The call is accepted but adds neither an element nor an attribute, so the document stays as
// empty as if nothing had been bound.
TEST(ArchiveXml, EmptyValueChildStoresNothing)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child_empty_value(archive.root(), "value");
    vx_array<std::uint8_t> output;
    ASSERT_TRUE(archive.copy_output(output));
    EXPECT_EQ(text_of(output), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n");
}

// When no element has the name asked for, nothing is touched. The next test shows the contrast: an
// element that is there but empty resets the record.
TEST(ArchiveXml, AMissingChildLeavesTheRecordAsItWas)
{
    sample_part part{5, {1.0f, 1.0f, 1.0f}, true};
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(array_of("<other id=\"9\"/>")));
    archive.serialise_child(archive.root(), "part", part);
    EXPECT_EQ(part, (sample_part{5, {1.0f, 1.0f, 1.0f}, true}));
}

// The element is found, so each attribute is bound, and one that is missing gives its default. The
// id goes from 5 to the default of sample_part.
TEST(ArchiveXml, MissingAttributesOfAPresentChildGiveTheDefaults)
{
    sample_part part{5, {1.0f, 1.0f, 1.0f}, true};
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(array_of("<part/>")));
    archive.serialise_child(archive.root(), "part", part);
    EXPECT_EQ(part, sample_part{});
}

TEST(ArchiveXml, TransformIdentityIsAnEmptyElementAndReadsBackAsIdentity)
{
    vx_mat4d identity;
    vx_archive writer(e_archive_mode::xml, true);
    // Unlike a child record at its defaults, an identity transform still leaves its element
    // behind. That is what lets the reader below tell identity from a missing transform.
    writer.serialise_transform(writer.root(), "t", identity);
    vx_array<std::uint8_t> output;
    ASSERT_TRUE(writer.copy_output(output));
    EXPECT_EQ(text_of(output), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t/>\n\n");

    // The target starts away from identity, so an equal result proves that the empty element reset
    // it.
    vx_mat4d moved;
    moved.set_rotation_x(1.0);
    moved.set_translation({1.0, 2.0, 3.0});
    vx_archive reader(e_archive_mode::xml, false);
    ASSERT_TRUE(reader.load_input(output));
    reader.serialise_transform(reader.root(), "t", moved);
    EXPECT_EQ(moved, vx_mat4d());

    // Second half: a name that is not in the document. The matrix is given a translation first,
    // because an untouched identity could not be told from a reset one.
    vx_mat4d untouched = moved;
    untouched.set_translation({4.0, 5.0, 6.0});
    const vx_mat4d before = untouched;
    reader.serialise_transform(reader.root(), "missing", untouched);
    EXPECT_EQ(untouched, before);
}

TEST(ArchiveXml, TransformWritesPosAndRotElements)
{
    vx_mat4d t;
    // A quarter turn about z has the quaternion (0, 0, sin 45°, cos 45°), so z and w are both
    // 0.707107 while x and y equal their defaults and are left out.
    t.set_rotation_z(3.14159265358979 / 2.0);
    t.set_translation({0.0, 2.0, 0.0});
    vx_archive writer(e_archive_mode::xml, true);
    writer.serialise_transform(writer.root(), "t", t);
    vx_array<std::uint8_t> output;
    ASSERT_TRUE(writer.copy_output(output));
    EXPECT_EQ(text_of(output), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<t>\n"
                               "\t<pos y=\"2\"/>\n"
                               "\t<rot z=\"0.707107\" w=\"0.707107\"/>\n"
                               "</t>\n"
                               "\n");
}

// There is no bounds element under r, so the corners come from its min and max children.
// Attributes they lack come from the default: min (0,5,5) with x=1 gives (1,5,5), and max (5,0,5)
// with y=2 gives (5,2,5).
TEST(ArchiveXml, BoundsFallBackToMinAndMaxInTheParent)
{
    vx_archive reader(e_archive_mode::xml, false);
    ASSERT_TRUE(reader.load_input(array_of("<r><min x=\"1\"/><max y=\"2\"/></r>")));
    vx_xml_node* r = vx_xml_document::first_child(reader.root(), "r");
    vx_aabbd bounds;
    reader.serialise_bounds(r, "bounds", bounds, vx_aabbd({0.0, 5.0, 5.0}, {5.0, 0.0, 5.0}));
    EXPECT_EQ(bounds, vx_aabbd({1.0, 5.0, 5.0}, {5.0, 2.0, 5.0}));
}

TEST(ArchiveXml, ValueBindersSkipDefaultsCompareOrdered)
{
    vx_archive writer(e_archive_mode::xml, true);
    vx_xml_node* node = writer.child_node(writer.root(), "r");
    // Minus zero equals plus zero in an ordered comparison, so this vector counts as default and
    // is not written. A bitwise comparison would tell them apart and write it.
    vx_vec3 negative_zero{-0.0f, 0.0f, 0.0f};
    vx_color white{255, 255, 255, 255};
    vx_mat4 identity;
    vx_vec3 nan{std::nanf(""), 0.0f, 0.0f};
    writer.serialise_vec3(node, "z", negative_zero, {});
    writer.serialise_color(node, "c", white, {255, 255, 255, 255});
    writer.serialise_mat4(node, "m", identity, {});
    // The same NaN is passed as value and as default, so that x fails to match only because NaN is
    // unequal to itself. The zeros in y and z match and are left out.
    writer.serialise_vec3(node, "n", nan, nan);
    vx_array<std::uint8_t> output;
    ASSERT_TRUE(writer.copy_output(output));
    // A NaN never equals its default: written, as 0.
    EXPECT_EQ(text_of(output), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n\t<n x=\"0\"/>\n</r>\n\n");
}

// ---- lists ------------------------------------------------------------------------------------

TEST(ArchiveLists, XmlReadingAppendsBinaryReadingReplaces)
{
    vx_ring_array<vx_string> written;
    written.push_back("x");
    written.push_back("y");
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        vx_archive writer(mode, true);
        writer.serialise_string_list(writer.root(), "tags", "t", written);
        vx_array<std::uint8_t> output;
        ASSERT_TRUE(writer.copy_output(output));

        vx_ring_array<vx_string> read;
        // The entry already present makes the difference visible: XML reading ends with old, x, y
        // and binary reading with x, y. Callers that want a fresh list from XML have to empty it
        // first.
        read.push_back("old");
        vx_archive reader(mode, false);
        ASSERT_TRUE(reader.load_input(output));
        reader.serialise_string_list(reader.root(), "tags", "t", read);
        ASSERT_EQ(read.size(), mode == e_archive_mode::xml ? 3u : 2u);
        EXPECT_EQ(read.back(), "y");
    }
}

TEST(ArchiveLists, EmptyListIsAnEmptyElementOrTwoZeroBytes)
{
    vx_ring_array<std::uint32_t> empty;
    vx_archive xml(e_archive_mode::xml, true);
    xml.serialise_u32_list(xml.root(), "ids", "i", empty);
    vx_array<std::uint8_t> output;
    ASSERT_TRUE(xml.copy_output(output));
    EXPECT_EQ(text_of(output), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ids/>\n\n");

    vx_archive binary(e_archive_mode::binary, true);
    binary.serialise_u32_list(binary.root(), "ids", "i", empty);
    ASSERT_TRUE(binary.copy_output(output));
    // The two bytes are the 16-bit entry count, here zero. The list and entry names are not stored
    // in binary.
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output.at(0), 0);
    EXPECT_EQ(output.at(1), 0);
}

// A missing list element is treated like a missing child record: the list is neither emptied nor
// extended.
TEST(ArchiveLists, MissingListElementLeavesTheListUnchanged)
{
    vx_ring_array<std::uint32_t> ids;
    ids.push_back(5);
    vx_archive reader(e_archive_mode::xml, false);
    ASSERT_TRUE(reader.load_input(array_of("<other/>")));
    reader.serialise_u32_list(reader.root(), "ids", "i", ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids.at(0), 5u);
}

TEST(ArchiveLists, ColourListSizeThreeWithOneEntryReadsOneColourAndTwoWhites)
{
    vx_array<vx_color> palette;
    vx_archive reader(e_archive_mode::xml, false);
    // The size attribute sets the length and the entries fill it from the front. The one entry
    // gives just r, so its other three channels become 255, and the two places without an entry
    // become white.
    ASSERT_TRUE(reader.load_input(array_of("<palette size=\"3\"><c><value r=\"1\"/></c></palette>")));
    reader.serialise_color_list(reader.root(), "palette", "c", palette);
    ASSERT_EQ(palette.size(), 3u);
    EXPECT_EQ(palette.at(0), (vx_color{1, 255, 255, 255}));
    EXPECT_EQ(palette.at(1), (vx_color{255, 255, 255, 255}));
    EXPECT_EQ(palette.at(2), (vx_color{255, 255, 255, 255}));
}

TEST(ArchiveLists, ColourListIgnoresEntriesBeyondSizeAndCapsAHugeSize)
{
    vx_array<vx_color> palette;
    vx_archive reader(e_archive_mode::xml, false);
    // The first list has more entries than its size allows, and the second claims four billion.
    // Colours take four bytes each, so without the cap that claim would call for some 16 GB.
    ASSERT_TRUE(reader.load_input(array_of("<a size=\"1\"><c/><c/></a><b size=\"4000000000\"/>")));
    reader.serialise_color_list(reader.root(), "a", "c", palette);
    EXPECT_EQ(palette.size(), 1u);
    // The palette still holds one colour from the first call. Ending at exactly binary_list_max
    // shows that a colour list is resized on XML reading, not appended to as a string list is.
    reader.serialise_color_list(reader.root(), "b", "c", palette);
    EXPECT_EQ(palette.size(), binary_list_max);
}

TEST(ArchiveLists, ColourListBinaryEntriesPastTheInputStayWhite)
{
    // Count 2, one whole colour, then a single byte of the second. The length is given explicitly
    // because the text contains a zero byte, at which a plain C string would end.
    const vx_array<std::uint8_t> input = array_of(std::string("\x02\x00\x01\x02\x03\x04\x05", 7));
    vx_archive reader(e_archive_mode::binary, false);
    ASSERT_TRUE(reader.load_input(input));
    vx_array<vx_color> palette;
    reader.serialise_color_list(reader.root(), "palette", "c", palette);
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette.at(0), (vx_color{1, 2, 3, 4}));
    EXPECT_EQ(palette.at(1), (vx_color{255, 255, 255, 255}));
    EXPECT_TRUE(reader.overrun());
}

// A binary colour list holds the entries its input holds, whatever count it claims.
struct cut_colour_case
{
    // Used as the test name too, so it may hold only letters, digits and underscores.
    const char* name;
    std::string input;     // u16 count, then the colour bytes that are there
    std::uint32_t entries; // list size after reading
    bool overrun;          // the stream reports that the input ended inside the list
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const cut_colour_case& c, std::ostream* out)
{
    *out << c.name;
}

class ArchiveCutColourList : public testing::TestWithParam<cut_colour_case>
{
};

TEST_P(ArchiveCutColourList, HoldsOnlyTheEntriesTheInputHolds)
{
    const cut_colour_case& c = GetParam();
    vx_archive reader(e_archive_mode::binary, false);
    ASSERT_TRUE(reader.load_input(array_of(c.input)));
    // Starts with seven colours, so that a result of zero entries shows the old ones were removed
    // and not just left unread.
    vx_array<vx_color> palette(7);
    reader.serialise_color_list(reader.root(), "palette", "c", palette);
    ASSERT_EQ(palette.size(), c.entries);
    for (std::uint32_t i = 0; i < palette.size(); ++i)
    {
        // A whole entry holds its bytes; one cut short by the end stays white.
        const std::size_t at = 2 + 4 * std::size_t{i};
        // With 11 bytes of input, entry 1 spans bytes 6 to 9 and is whole, while entry 2 would
        // span 10 to 13 and is expected to be white.
        const bool whole = at + 4 <= c.input.size();
        const auto byte = [&](std::size_t k)
        { return whole ? static_cast<std::uint8_t>(c.input[at + k]) : std::uint8_t{255}; };
        EXPECT_EQ(palette.at(i), (vx_color{byte(0), byte(1), byte(2), byte(3)})) << "entry " << i;
    }
    EXPECT_EQ(reader.overrun(), c.overrun);
}

// 0x8000 is the largest count accepted and 0x8001 is refused, giving no entries and no overrun.
// Below that, the size is the count or the number of entries begun in the input, whichever is
// less: with a count of 3, eight colour bytes give two entries and nine give three, the last one
// white. Bytes beyond the count are left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveCutColourList,
    testing::Values(
        cut_colour_case{"LargestCountNoEntries", std::string("\x00\x80", 2), 0, true},
        cut_colour_case{"CountAboveTheLimit", std::string("\x01\x80\x01\x02\x03\x04", 6), 0, false},
        cut_colour_case{"CountThreeTwoWholeEntries",
                        std::string("\x03\x00\x01\x02\x03\x04\x05\x06\x07\x08", 10), 2, true},
        cut_colour_case{"CountThreeTwoEntriesAndOneByte",
                        std::string("\x03\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 11), 3, true},
        cut_colour_case{"CountTwoThreeEntriesThere",
                        std::string("\x02\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 11), 2, false},
        cut_colour_case{"NoCount", std::string(), 0, true}),
    [](const testing::TestParamInfo<cut_colour_case>& info) { return std::string(info.param.name); });

TEST(ArchiveLists, ValueListWithItsOwnEntryBinding)
{
    vx_ring_array<std::uint32_t> indices;
    indices.push_back(4294967295u);
    indices.push_back(3);
    // One binding serves both directions, and it must treat its last argument as the value of a
    // missing attribute. The list passes in the default it was called with.
    const auto bind = [](vx_xml_document& document, vx_xml_node* entry, std::uint32_t& value,
                         const std::uint32_t& entry_default)
    { document.serialise_attr_u32(entry, "index", value, entry_default); };
    vx_archive writer(e_archive_mode::xml, true);
    // The first entry equals the default given here, so it is written as a bare element. The
    // reader has to pass the same default, or that entry would come back as another number.
    writer.serialise_value_list(writer.root(), "list", "e", indices, 4294967295u, bind);
    vx_array<std::uint8_t> output;
    ASSERT_TRUE(writer.copy_output(output));
    EXPECT_EQ(text_of(output), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<list>\n\t<e/>\n\t<e index=\"3\"/>\n</list>\n\n");

    vx_ring_array<std::uint32_t> read;
    vx_archive reader(e_archive_mode::xml, false);
    ASSERT_TRUE(reader.load_input(output));
    reader.serialise_value_list(reader.root(), "list", "e", read, 4294967295u, bind);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at(0), 4294967295u);
    EXPECT_EQ(read.at(1), 3u);
}

TEST(ArchiveLists, PolymorphicXmlSkipsUnknownTypesAndReadsTheRest)
{
    sample_record r;
    // An old entry that must disappear: the result has two blocks, both from the text, so a
    // polymorphic list is replaced on XML reading.
    r.blocks.push_back(vx_make_owned<sample_block_counter>());
    vx_archive reader(e_archive_mode::xml, false);
    // Type 9 is unknown and is passed over, since its closing tag shows where the next entry
    // starts. The type 2 entry has no object element but still yields a label.
    ASSERT_TRUE(reader.load_input(array_of("<record><blocks>"
                                           "<c type=\"9\"><object count=\"1\"/></c>"
                                           "<c type=\"1\"><object count=\"3\"/></c>"
                                           "<c type=\"2\"/>"
                                           "</blocks></record>")));
    reader.serialise_child(full_context, reader.root(), "record", r);
    ASSERT_EQ(r.blocks.size(), 2u);
    EXPECT_EQ(static_cast<sample_block_counter&>(*r.blocks.at(0)).count, 3);
    EXPECT_EQ(r.blocks.at(1)->get_type(), 2u);
}

TEST(ArchiveLists, PolymorphicBinaryStopsAtAnUnknownTypeAndAtTheEndOfInput)
{
    // Count 3: a counter (-2), an unknown type 7, then a counter that must not be read.
    const bytes body = {3, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    // Reused for all three reads below. The sizes checked after the second and third show that
    // earlier blocks are not kept.
    vx_ring_array<vx_owned_ptr<sample_block>> blocks;
    vx_archive reader(e_archive_mode::binary, false);
    ASSERT_TRUE(reader.load_input(body));
    reader.serialise_polymorphic_list(full_context, reader.root(), "blocks", blocks, sample_block_create);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(static_cast<sample_block_counter&>(*blocks.at(0)).count, -2);
    // The bytes after the unknown entry cannot be placed: the read fails.
    EXPECT_TRUE(reader.overrun());

    // A count of four billion over 40 bytes of counters ends at the input.
    bytes counters = {0x00, 0x28, 0x6B, 0xEE};
    for (int i = 0; i < 4; ++i)
    {
        counters.insert(counters.end(), {1, 0, 0, 0, 5, 0, 0, 0});
    }
    // A fifth type with no count after it: 4 bytes of list count, four counters of 8 bytes and
    // these 4 make 40. The object is created before its fields are read, so it is still in the
    // list, which ends with five.
    counters.insert(counters.end(), {1, 0, 0, 0});
    ASSERT_EQ(counters.size(), 40u);
    vx_archive counter_reader(e_archive_mode::binary, false);
    ASSERT_TRUE(counter_reader.load_input(counters));
    counter_reader.serialise_polymorphic_list(full_context, counter_reader.root(), "blocks", blocks,
                                              sample_block_create);
    EXPECT_EQ(blocks.size(), 5u);
    EXPECT_TRUE(counter_reader.overrun());

    // A count of four billion over eight bytes makes at most two objects.
    const bytes huge = {0x00, 0x28, 0x6B, 0xEE, 1, 0, 0, 0, 1, 0, 0, 0};
    vx_archive huge_reader(e_archive_mode::binary, false);
    ASSERT_TRUE(huge_reader.load_input(huge));
    huge_reader.serialise_polymorphic_list(full_context, huge_reader.root(), "blocks", blocks,
                                           sample_block_create);
    // Eight bytes hold at most two type words, so the number of objects made is bounded by the
    // input and not by the claimed count.
    EXPECT_LE(blocks.size(), 2u);
    EXPECT_TRUE(huge_reader.overrun());
}

TEST(ArchiveLists, ContextFlagsChooseWhatARecordStores)
{
    sample_block_counter counter;
    counter.count = 8;
    // Sets a single flag bit that the counter does not store its value under, so the first call
    // moves the stream by nothing.
    const vx_serialise_context configuration_only(nullptr, nullptr, 1u << serialise_flag_configuration);
    vx_archive archive(e_archive_mode::binary, true);
    archive.serialise_child(configuration_only, archive.root(), "c", counter);
    EXPECT_EQ(archive.get_stream()->position(), 0u);
    archive.serialise_child(full_context, archive.root(), "c", counter);
    EXPECT_EQ(archive.get_stream()->position(), 4u);
    // The flag number wraps at 32: 33 tests bit 1, which is set in 2, and 32 tests bit 0, which is
    // clear.
    EXPECT_TRUE(vx_serialise_context(nullptr, nullptr, 2).test_flag(33));
    EXPECT_FALSE(vx_serialise_context(nullptr, nullptr, 2).test_flag(32));
}

// ---- binary mode ------------------------------------------------------------------------------

TEST(ArchiveBinary, NestingLeavesNoTraceInTheBytes)
{
    sample_part part{0x01020304, {}, true};
    vx_archive nested(e_archive_mode::binary, true);
    vx_xml_node* node = nested.child_node(nested.root(), "outer");
    // In binary mode there are no nodes. child_node hands back what root() gives, which is null,
    // and the binders have to accept it.
    EXPECT_EQ(node, nested.root());
    nested.serialise_child(node, "part", part);
    vx_array<std::uint8_t> output;
    ASSERT_TRUE(nested.copy_output(output));
    // Four bytes of id, three floats and one bool, with nothing for the two levels of nesting.
    // Byte 0 is the low byte of the id and byte 16 is the bool.
    ASSERT_EQ(output.size(), 4u + 12 + 1);
    EXPECT_EQ(output.at(0), 0x04);
    EXPECT_EQ(output.at(16), 0x01);
}

TEST(ArchiveBinary, EnumerationsAreFourBytes)
{
    e_sample_mode mode = e_sample_mode::hold;
    vx_archive archive(e_archive_mode::binary, true);
    archive.serialise_enum(archive.root(), "mode", mode, e_sample_mode::idle);
    vx_array<std::uint8_t> output;
    ASSERT_TRUE(archive.copy_output(output));
    ASSERT_EQ(output.size(), 4u);
    EXPECT_EQ(output.at(0), 2);
}

TEST(ArchiveBinary, ASecondLoadStartsAgainAtTheFirstByte)
{
    const bytes input = {7, 0, 0, 0};
    vx_archive reader(e_archive_mode::binary, false);
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    ASSERT_TRUE(reader.load_input(input));
    reader.serialise_u32(reader.root(), "v", first, 0);
    // Without going back to the start, the second read would find no bytes left and second would
    // stay 0.
    ASSERT_TRUE(reader.load_input(input));
    reader.serialise_u32(reader.root(), "v", second, 0);
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(second, 7u);
}

TEST(ArchiveBinary, EveryCutOfARecordReadsWithoutHarmAndReportsIt)
{
    sample_record written = filled_record();
    const vx_array<std::uint8_t> output = write_record(e_archive_mode::binary, written);
    // Tries every proper prefix of the output, from no bytes to one byte short. The full length is
    // left out because it reads successfully.
    for (std::uint32_t size = 0; size < output.size(); ++size)
    {
        vx_array<std::uint8_t> cut(size);
        // An empty array may have no block at all, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (size != 0)
        {
            std::memcpy(cut.data(), output.data(), size);
        }
        sample_record read;
        EXPECT_FALSE(read_record(e_archive_mode::binary, cut, read)) << size;
    }
}

TEST(Archive, LoadInputFailsForBadXmlAndForWritingArchives)
{
    vx_archive reader(e_archive_mode::xml, false);
    EXPECT_FALSE(reader.load_input(array_of("<record><unclosed>")));
    // After a parse failure the document is empty, so nothing of the half-read text can be bound.
    EXPECT_EQ(reader.root()->first_node(), nullptr);
    vx_archive writer(e_archive_mode::binary, true);
    EXPECT_FALSE(writer.load_input(array_of("abc")));
}

// An archive has either a document or a stream, never both, and callers can tell the mode from
// which pointer is null.
TEST(Archive, GetDocumentAndStreamFollowTheMode)
{
    vx_archive xml(e_archive_mode::xml, false);
    vx_archive binary(e_archive_mode::binary, false);
    EXPECT_NE(xml.get_document(), nullptr);
    EXPECT_EQ(xml.get_stream(), nullptr);
    EXPECT_EQ(binary.get_document(), nullptr);
    EXPECT_NE(binary.get_stream(), nullptr);
    EXPECT_EQ(binary.root(), nullptr);
}

} // namespace
