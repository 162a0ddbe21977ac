/*
 * Checks the XML document itself: building and printing a tree, parsing text, looking up nodes,
 * reporting errors with line numbers and loading a file. Most reading tests parse a text, fetch
 * the element below the root and compare names or values. Failure is checked for its traces as
 * well, since a failed parse must leave an empty tree and a reason, and a later good parse must
 * clear that reason. The last group checks the nesting scan that measures depth from the text
 * alone, sharing nested() with the depth limit tests.
 */
#include "engine/core/file_lock.h"
#include "engine/platform/files.h"
#include "engine/serialise/vx_xml_document.h"
#include "engine/serialise/xml_nesting.h"

#include "engine/core/tests/case_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Builds elements inside each other: nested(2) gives "<a><a></a></a>" and nested(0) an empty
// string. Each level costs seven characters, so the deepest case below is 1.4 million characters
// long.
std::string nested(std::size_t depth)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
    {
        text += "<a>";
    }
    for (std::size_t i = 0; i < depth; ++i)
    {
        text += "</a>";
    }
    return text;
}

TEST(XmlDocument, WritingDocumentPrintsDeclarationThenTabIndentedElements)
{
    // True makes a writing document, which brings its own declaration. Each level below the top
    // adds one tab, and print ends with an extra line end after the last element.
    vx_xml_document document(true);
    vx_xml_node* root = document.append_element(document.root(), "root");
    vx_xml_node* child = document.append_element(root, "child");
    document.append_attribute(child, "a", "1");
    document.append_element(child, "leaf");
    document.append_element(root, "empty");

    EXPECT_EQ(document.print(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<root>\n"
                                "\t<child a=\"1\">\n"
                                "\t\t<leaf/>\n"
                                "\t</child>\n"
                                "\t<empty/>\n"
                                "</root>\n"
                                "\n");
}

TEST(XmlDocument, DeclarationIsNotReadBackAsAnElement)
{
    vx_xml_document writer(true);
    writer.append_element(writer.root(), "root");
    vx_xml_document reader(false);
    ASSERT_TRUE(reader.parse_text(writer.print()));
    const vx_xml_node* first = reader.root()->first_node();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->name()), "root");
    // Without a sibling, the root element is the sole node at the top, so the declaration left
    // nothing behind before or after it.
    EXPECT_EQ(first->next_sibling(), nullptr);
}

TEST(XmlDocument, ByteOrderMarkIsSkipped)
{
    vx_xml_document document(false);
    // The three bytes are the UTF-8 byte order mark, which some editors put at the start of a
    // file. Left in place they would count as text at the top, which the parser rejects.
    ASSERT_TRUE(document.parse_text("\xEF\xBB\xBF<root x=\"1\"/>"));
    EXPECT_NE(vx_xml_document::first_child(document.root(), "root"), nullptr);
}

TEST(XmlDocument, ElementValueIsItsText)
{
    vx_xml_document document(false);
    ASSERT_TRUE(document.parse_text("<r><a>x</a><b/><c> spaced </c></r>"));
    const vx_xml_node* r = vx_xml_document::first_child(document.root(), "r");
    EXPECT_EQ(vx_xml_document::value_of(vx_xml_document::first_child(r, "a")), "x");
    EXPECT_EQ(vx_xml_document::value_of(vx_xml_document::first_child(r, "b")), "");
    // White space around text belongs to the value and is kept; callers that want it trimmed must
    // do so themselves.
    EXPECT_EQ(vx_xml_document::value_of(vx_xml_document::first_child(r, "c")), " spaced ");
}

TEST(XmlDocument, QuotesAndEntitiesRoundTrip)
{
    vx_xml_document writer(true);
    vx_xml_node* root = writer.append_element(writer.root(), "r");
    writer.append_attribute(root, "q", "say \"hi\"");
    writer.append_attribute(root, "amp", "a&b<c>'");
    const std::string text = writer.print();
    // A value containing double quotes is put between single quotes, so the quotes need no escape.
    // The second value contains an apostrophe and goes between double quotes, with only &, < and >
    // escaped.
    EXPECT_NE(text.find("q='say \"hi\"'"), std::string::npos) << text;
    EXPECT_NE(text.find("amp=\"a&amp;b&lt;c&gt;'\""), std::string::npos) << text;

    vx_xml_document reader(false);
    ASSERT_TRUE(reader.parse_text(text));
    const vx_xml_node* r = vx_xml_document::first_child(reader.root(), "r");
    EXPECT_EQ(vx_xml_document::value_of(vx_xml_document::first_attribute(r, "q")), "say \"hi\"");
    EXPECT_EQ(vx_xml_document::value_of(vx_xml_document::first_attribute(r, "amp")), "a&b<c>'");
}

TEST(XmlDocument, CharacterReferencesAreExpanded)
{
    vx_xml_document document(false);
    ASSERT_TRUE(document.parse_text("<r v=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#xE9;\"/>"));
    const vx_xml_node* r = vx_xml_document::first_child(document.root(), "r");
    // Numeric references are converted to UTF-8: 65 is A, hexadecimal 42 is B, and E9 needs the
    // two bytes C3 A9.
    EXPECT_EQ(vx_xml_document::value_of(vx_xml_document::first_attribute(r, "v")), "<>&\"'AB\xC3\xA9");
}

TEST(XmlDocument, LookupsAreCaseSensitiveAndSkipTextNodes)
{
    vx_xml_document document(false);
    ASSERT_TRUE(document.parse_text("<r>text<Name/><name/><name id=\"2\"/></r>"));
    const vx_xml_node* r = vx_xml_document::first_child(document.root(), "r");
    const vx_xml_node* first = vx_xml_document::first_child(r, "name");
    ASSERT_NE(first, nullptr);
    // Having no attribute identifies the middle element: the lookup passed over the text and over
    // Name, and did not run on to the one with an id.
    EXPECT_EQ(first->first_attribute(), nullptr);
    const vx_xml_node* second = vx_xml_document::next_sibling(first, "name");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(vx_xml_document::value_of(vx_xml_document::first_attribute(second, "id")), "2");
    EXPECT_EQ(vx_xml_document::next_sibling(second, "name"), nullptr);
    EXPECT_EQ(vx_xml_document::first_child(r, "NAME"), nullptr);
    // A prefix of a name must not match, so the comparison has to cover the full length.
    EXPECT_EQ(vx_xml_document::first_child(r, "nam"), nullptr);
}

TEST(XmlDocument, TwoAttributesOfOneNameAreBothPrintedAndTheFirstIsRead)
{
    vx_xml_document writer(true);
    vx_xml_node* r = writer.append_element(writer.root(), "r");
    writer.append_attribute(r, "a", "1");
    // append_attribute does not look for an existing attribute of that name, so appending twice
    // does not replace the first value; on reading, the later one is hidden behind it.
    writer.append_attribute(r, "a", "2");
    vx_xml_document reader(false);
    ASSERT_TRUE(reader.parse_text(writer.print()));
    const vx_xml_node* read = vx_xml_document::first_child(reader.root(), "r");
    EXPECT_EQ(vx_xml_document::value_of(vx_xml_document::first_attribute(read, "a")), "1");
    EXPECT_NE(writer.print().find("a=\"1\" a=\"2\""), std::string::npos);
}

TEST(XmlDocument, RemovingTheLastChildUnlinksIt)
{
    vx_xml_document document(true);
    vx_xml_node* r = document.append_element(document.root(), "r");
    document.append_element(r, "keep");
    document.append_element(r, "drop");
    vx_xml_document::remove_last_child(r);
    EXPECT_EQ(document.print(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n\t<keep/>\n</r>\n\n");
}

struct bad_text_case
{
    const char* name;
    // Owns its text because nested() returns a temporary; a pointer into it would dangle once the
    // case list has been built.
    std::string text;
};

// Prints the name alone, which keeps a text of over a million characters out of the test output.
void PrintTo(const bad_text_case& c, std::ostream* out)
{
    *out << c.name;
}

class XmlDocumentBadText : public testing::TestWithParam<bad_text_case>
{
};

TEST_P(XmlDocumentBadText, FailsAndLeavesAnEmptyTree)
{
    vx_xml_document document(false);
    // Fills the tree first, so that the empty tree checked below is the work of the failed parse
    // and not the initial state.
    ASSERT_TRUE(document.parse_text("<old/>"));
    EXPECT_FALSE(document.parse_text(GetParam().text));
    EXPECT_EQ(document.root()->first_node(), nullptr);
}

// Covers input that ends too early, bad syntax, content not allowed at the top, and nesting. One
// level past the limit pins the boundary, and 200000 levels shows that extreme depth is refused
// with an ordinary failure instead of exhausting the stack.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlDocumentBadText,
    testing::Values(bad_text_case{"ends_inside_element", "<r><a>"},
                    bad_text_case{"ends_inside_tag", "<r a=\"1"}, bad_text_case{"missing_quote", "<r a=1/>"},
                    bad_text_case{"text_at_top", "hello"}, bad_text_case{"bad_reference", "<r a=\"&#12\"/>"},
                    bad_text_case{"closing_at_top", "</r>"}, bad_text_case{"unterminated_comment", "<!-- x"},
                    bad_text_case{"too_deep", nested(xml_max_depth + 1)},
                    bad_text_case{"far_too_deep", nested(200000)}),
    [](const testing::TestParamInfo<bad_text_case>& info) { return info.param.name; });

TEST(XmlDocument, AFailedParseKeepsItsReasonAndLine)
{
    struct reason_case
    {
        const char* what;
        std::string text;
        // What the reason ends with (the line the parser stopped on, where it names one).
        std::string ending;
    };
    const reason_case cases[] = {
        {"a bad reference on line 3", "<r>\n<a/>\n<b c=\"&#12\"/>\n</r>", ", line 3"},
        {"a missing quote on line 2", "<r>\n<a b=1/>\n</r>", ", line 2"},
        {"text at the top on line 4", "<r/>\n\n\nhello", ", line 4"},
        {"nesting too deep", nested(xml_max_depth + 1), "nested deeper than 256"},
    };
    for (const reason_case& c : cases)
    {
        vx_xml_document document(false);
        EXPECT_FALSE(document.parse_text(c.text)) << c.what;
        const std::string& reason = document.parse_error();
        // Requires some words in front of the ending, so a reason consisting of the line number
        // alone would fail.
        EXPECT_GT(reason.size(), c.ending.size()) << c.what << ": " << reason;
        EXPECT_TRUE(reason.ends_with(c.ending)) << c.what << ": " << reason;
        // A good parse after it leaves no reason behind.
        EXPECT_TRUE(document.parse_text("<r/>")) << c.what;
        EXPECT_EQ(document.parse_error(), "") << c.what;
    }
}

TEST(XmlDocument, NestingUpToTheLimitParses)
{
    vx_xml_document document(false);
    // Together with the too_deep case this fixes the limit from both sides: xml_max_depth levels
    // parse and one more does not.
    EXPECT_TRUE(document.parse_text(nested(xml_max_depth)));
}

TEST(XmlDocument, EmptyTextParsesToAnEmptyTree)
{
    vx_xml_document document(false);
    // Empty text counts as success, so a caller that needs an element must look for it and not
    // rely on the result alone.
    EXPECT_TRUE(document.parse_text(""));
    EXPECT_EQ(document.root()->first_node(), nullptr);
}

TEST(XmlDocument, TextAfterANulIsIgnored)
{
    vx_xml_document document(false);
    // The explicit length 8 covers "<r/>", the NUL and "<<<". Without it the string would end at
    // the NUL and the test would see no stray text.
    const std::string text("<r/>\0<<<", 8);
    EXPECT_TRUE(document.parse_text(text));
}

TEST(XmlDocument, LineOfANameOrValueCountsTheLineEndsBeforeIt)
{
    // Parsing writes terminators over the line end after "a" and condenses "&amp;" in place;
    // neither moves a line.
    const std::string text = "<?xml version=\"1.0\"?>\n<a\n  b=\"x&amp;\n\ny\"\n  c=\"z\">\n"
                             "<d>text</d>\n</a>\n";
    vx_xml_document document(false);
    ASSERT_TRUE(document.parse_text(text));
    const vx_xml_node* a = vx_xml_document::first_child(document.root(), "a");
    ASSERT_NE(a, nullptr);
    const vx_xml_node* d = vx_xml_document::first_child(a, "d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(document.line_of(a->name()), 2u);
    EXPECT_EQ(document.line_of(vx_xml_document::first_attribute(a, "b")->value()), 3u);
    EXPECT_EQ(document.line_of(vx_xml_document::first_attribute(a, "c")->value()), 6u);
    EXPECT_EQ(document.line_of(d->name()), 7u);
    // line_of works from the address of a character in the document's own text, so a name, an
    // attribute value and element text can be asked about alike.
    EXPECT_EQ(document.line_of(vx_xml_document::value_of(d).data()), 7u);

    // Zero means no line is known: for null, for a pointer outside the parsed text, and for a
    // writing document, which has no parsed text. Real lines count from 1.
    EXPECT_EQ(document.line_of(nullptr), 0u);
    EXPECT_EQ(document.line_of(text.c_str()), 0u) << "the caller's text is not the document's";
    vx_xml_document writing(true);
    EXPECT_EQ(writing.line_of(writing.append_element(writing.root(), "r")->name()), 0u);

    // A second parse counts in its own text.
    ASSERT_TRUE(document.parse_text("<e/>"));
    EXPECT_EQ(document.line_of(vx_xml_document::first_child(document.root(), "e")->name()), 1u);
}

TEST(XmlDocument, ReleasePoolDropsTheTree)
{
    vx_xml_document document(true);
    vx_xml_node* r = document.append_element(document.root(), "r");
    for (int i = 0; i < 200; ++i)
    {
        document.append_attribute(r, "attribute_with_a_long_name", "and a value that fills the pool quickly");
    }
    document.release_pool();
    // Only the final line end is left: the declaration belongs to the tree and goes with it. Node
    // pointers such as r must not be used after the release.
    EXPECT_EQ(document.print(), "\n");
}

TEST(XmlDocument, LoadFileReadsAndParsesADataFile)
{
    const std::string folder = platform::make_temp_folder("mv_xml_");
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path path = std::filesystem::path(folder) / "load_file_test.xml";
    {
        // The enclosing block closes the stream, so the content is on disk before load_file opens
        // the file.
        std::ofstream file(path, std::ios::binary);
        file << "<?xml version=\"1.0\"?>\n<root a=\"5\"/>\n";
    }
    vx_xml_document document(false);
    ASSERT_TRUE(document.load_file(file_lock(), 2, path.string().c_str()));
    const vx_xml_node* root = vx_xml_document::first_child(document.root(), "root");
    EXPECT_EQ(vx_xml_document::value_of(vx_xml_document::first_attribute(root, "a")), "5");

    {
        // Opening for output empties the file, so it now holds just an unclosed element. The load
        // must then fail and also drop the tree left by the first load.
        std::ofstream file(path, std::ios::binary);
        file << "<root>";
    }
    EXPECT_FALSE(document.load_file(file_lock(), 2, path.string().c_str()));
    EXPECT_EQ(document.root()->first_node(), nullptr);
    std::filesystem::remove(path);
    // With the file gone, the failure comes from reading, not from parsing; both are reported by
    // the same false.
    EXPECT_FALSE(document.load_file(file_lock(), 2, path.string().c_str()));
    std::filesystem::remove_all(folder);
}

// ---- nesting scan -----------------------------------------------------------------------------

struct nesting_case
{
    const char* text;
    int depth; // -1: rejected
};

void PrintTo(const nesting_case& c, std::ostream* out)
{
    *out << '"' << c.text << "\" at depth " << c.depth;
}

class XmlNesting : public testing::TestWithParam<nesting_case>
{
};

TEST_P(XmlNesting, MeasuresWhatTheParserWouldDescend)
{
    // The limit of 1000 is far above the depths in the cases, so the cap plays no part here.
    const auto depth = xml_nesting_depth(GetParam().text, 1000);
    if (GetParam().depth < 0)
    {
        EXPECT_FALSE(depth.has_value());
    }
    else
    {
        ASSERT_TRUE(depth.has_value());
        EXPECT_EQ(static_cast<int>(*depth), GetParam().depth);
    }
}

// Depth is the largest number of elements open at once, and an empty element counts as one. In
// "<a>text /> more<b/></a>" the "/>" inside the text closes nothing, so b lies at depth 2.
// Unclosed elements, an attribute without a quoted value and text before the first element give no
// depth at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlNesting,
    testing::Values(nesting_case{"", 0}, nesting_case{"<a/>", 1}, nesting_case{"<a></a>", 1},
                    nesting_case{"<a><b><c/></b></a>", 3},
                    // Markup characters inside values, comments and sections open nothing.
                    nesting_case{"<a v='<b><c>' w=\"/>\"><!-- <x><y> --><![CDATA[<p><q>]]></a>", 1},
                    nesting_case{"<!DOCTYPE r [<!ELEMENT r ANY>]><?pi <z>?><r/>", 1},
                    nesting_case{"<a>text /> more<b/></a>", 2}, nesting_case{"<a><b></a>", -1},
                    nesting_case{"<a", -1}, nesting_case{"<a x=>", -1}, nesting_case{"x<a/>", -1}),
    [](const testing::TestParamInfo<nesting_case>& info)
    { return case_name(info.param.text) + "_Depth" + case_name(info.param.depth); });

TEST(XmlNesting, StopsCountingPastTheLimit)
{
    const std::string text = nested(100000);
    const auto depth = xml_nesting_depth(text.c_str(), 10);
    ASSERT_TRUE(depth.has_value());
    // Past the limit the scan answers limit + 1, here 11, and not the true 100000. A caller can
    // therefore tell text that is too deep, a number above the limit, from malformed text, which
    // gives no number.
    EXPECT_EQ(*depth, 11u);
}

} // namespace
