/*
 * Writes and reads id lists and playlists below a server_data element, working on an XML document
 * directly and not through an archive. The same serialise function handles both directions, and
 * the flag given to the document's constructor decides which. Reading adds to what a list already
 * holds, leaves it alone when its element is absent and drops ids that do not fit 64 bits or are
 * not numbers, telling an optional callback about each.
 */
#include "engine/serialise/formats/config_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A small entry type for serialise_playlists. Only the path matters in these tests; run_time stays
// at 0.
struct playlist_entry
{
    vx_string path;
    std::uint64_t run_time = 0;
};

// Writes "server_data" with the lists through the body and gives the printed document.
template <typename Body>
std::string write_server_data(Body&& body)
{
    // True makes a document for writing, false in read_server_data one for parsing.
    vx_xml_document document(true);
    vx_xml_node* server_data = document.append_element(document.root(), "server_data");
    body(document, server_data);
    return document.print();
}

template <typename Body>
void read_server_data(const std::string& text, Body&& body)
{
    vx_xml_document document(false);
    // A text that does not parse ends this helper before the body runs, so the lists keep what
    // they held.
    ASSERT_TRUE(document.parse_text(text));
    body(document, vx_xml_document::first_child(document.root(), "server_data"));
}

} // namespace

TEST(FormatsConfigLists, IdListsWriteEveryEntryAndAnEmptyElement)
{
    // Covers an ordinary id and both ends of the range, 0 and 2^64 - 1.
    vx_ring_array<std::uint64_t> admins;
    admins.push_back(76561198000000001ull);
    admins.push_back(0);
    admins.push_back(18446744073709551615ull);
    vx_ring_array<std::uint64_t> blacklist;
    const std::string text = write_server_data(
        [&](vx_xml_document& d, vx_xml_node* node)
        {
            serialise_id_list(d, node, "admins", admins);
            serialise_id_list(d, node, "blacklist", blacklist);
        });
    EXPECT_NE(text.find("<id value=\"76561198000000001\"/>"), std::string::npos) << text;
    // Zero is the default and gets no value attribute, but its element is still written. Without
    // it the list would come back one entry short.
    EXPECT_NE(text.find("<id/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<blacklist/>"), std::string::npos) << text;

    vx_ring_array<std::uint64_t> back;
    // Already present before reading, to tell appending from replacing.
    back.push_back(5);
    vx_ring_array<std::uint64_t> whitelist;
    read_server_data(text,
                     [&](vx_xml_document& d, vx_xml_node* node)
                     {
                         serialise_id_list(d, node, "admins", back);
                         // The text has no whitelist element, so this call must leave the list
                         // empty.
                         serialise_id_list(d, node, "whitelist", whitelist);
                     });
    // Appended to what the list held.
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back.at(0), 5u);
    EXPECT_EQ(back.at(1), 76561198000000001ull);
    EXPECT_EQ(back.at(2), 0u);
    EXPECT_EQ(back.at(3), 18446744073709551615ull);
    EXPECT_TRUE(whitelist.empty());
}

TEST(FormatsConfigLists, IdsReadSignedOrUnsignedAndOtherValuesAreLeftOutWithTheirLine)
{
    // 16848231527368538711 is 2^64 - 1598512546341012905.
    const std::string text = "<server_data>\n"
                             "<admins>\n"
                             "<id value=\"16848231527368538711\"/>\n"
                             "<id value=\"-1598512546341012905\"/>\n"
                             "<id value=\"captain\"/>\n"
                             "<id/>\n"
                             "<id><value>77</value></id>\n"
                             "<id value=\"\"/>\n"
                             "</admins>\n"
                             "<blacklist><id value=\"18446744073709551616\"/></blacklist>\n"
                             "</server_data>\n";
    // Keeps its own copies of the reported name and text, so they can be compared after the
    // document they came from is gone.
    struct skipped_entry
    {
        std::string list;
        std::uint32_t line;
        std::string text;
        bool operator==(const skipped_entry&) const = default;
    };
    std::vector<skipped_entry> skipped;
    // The callback is called once for each dropped id and collects them across both lists, in
    // reading order.
    const vx_skipped_id_report report = [&](const vx_skipped_id& id) {
        skipped.push_back({id.list_name, id.line, std::string(id.text)});
    };
    vx_ring_array<std::uint64_t> admins;
    vx_ring_array<std::uint64_t> blacklist;
    read_server_data(text,
                     [&](vx_xml_document& d, vx_xml_node* node)
                     {
                         serialise_id_list(d, node, "admins", admins, report);
                         serialise_id_list(d, node, "blacklist", blacklist, report);
                     });
    // Four of the six ids remain. The unsigned and the signed spelling give the same number and
    // are both kept, so duplicates are not merged. An id without a value reads as 0, and a value
    // given as a child element counts too.
    EXPECT_EQ(std::vector<std::uint64_t>(admins.begin(), admins.end()),
              (std::vector<std::uint64_t>{16848231527368538711ull, 16848231527368538711ull, 0, 77}));
    EXPECT_TRUE(blacklist.empty());
    EXPECT_EQ(skipped,
              (std::vector<skipped_entry>{
                  {"admins", 5, "captain"}, {"admins", 8, ""}, {"blacklist", 10, "18446744073709551616"}}));

    // Without a report they are left out all the same.
    vx_ring_array<std::uint64_t> quiet;
    read_server_data(text, [&](vx_xml_document& d, vx_xml_node* node)
                     { serialise_id_list(d, node, "admins", quiet); });
    EXPECT_EQ(quiet.size(), 4u);

    // Written back in the signed form, as before.
    const std::string written = write_server_data([&](vx_xml_document& d, vx_xml_node* node)
                                                  { serialise_id_list(d, node, "admins", admins); });
    // Numbers from 2^63 up are printed as the negative number with the same 64 bits, so a file
    // that held the unsigned spelling changes its text when saved again, but not its meaning.
    EXPECT_NE(written.find("<id value=\"-1598512546341012905\"/>"), std::string::npos) << written;
    EXPECT_EQ(written.find("16848231527368538711"), std::string::npos) << written;
}

TEST(FormatsConfigLists, PlaylistsKeepTheirPathsAndAMissingElementReadsNothing)
{
    vx_ring_array<playlist_entry> playlists;
    playlists.push_back({"rom/data/missions/default_ai"});
    // An empty path must survive as an entry of its own, so that the number and order of playlists
    // stay the same.
    playlists.push_back({""});
    const std::string text = write_server_data([&](vx_xml_document& d, vx_xml_node* node)
                                               { serialise_playlists(d, node, playlists); });
    EXPECT_NE(text.find("<path path=\"rom/data/missions/default_ai\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<path/>"), std::string::npos) << text;

    vx_ring_array<playlist_entry> back;
    read_server_data(text,
                     [&](vx_xml_document& d, vx_xml_node* node) { serialise_playlists(d, node, back); });
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.at(0).path, vx_string("rom/data/missions/default_ai"));
    EXPECT_TRUE(back.at(1).path.is_empty());

    read_server_data("<server_data port=\"25564\"/>",
                     [&](vx_xml_document& d, vx_xml_node* node) { serialise_playlists(d, node, back); });
    // Still the two entries of the first read: an absent list element neither clears nor extends
    // the list.
    EXPECT_EQ(back.size(), 2u);
}
