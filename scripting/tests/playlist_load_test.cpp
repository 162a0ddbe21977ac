// Add-on folders: the folder load over a temporary user folder and a fixture "rom/", the element
// tree of "playlist.xml" in both archive modes, and the paths the folder check refuses.

#include "scripting/addon_files.h"
#include "scripting/addon_playlist_elements.h"
#include "scripting/playlist_list.h"
#include "scripting/playlist_script_list.h"
#include "scripting/tests/addon_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The second location has no "components" element and no tile. Cases that use this text expect two
// locations, so a sparse element still counts as one.
constexpr const char* two_location_playlist =
    "<playlist name=\"Harbour\"><locations location_id_counter=\"3\" component_id_counter=\"9\"><locations>"
    "<l id=\"1\" tile=\"island_a\" name=\"dock\"><components><c component_type=\"3\" "
    "id=\"4\"/></components></l>"
    "<l id=\"2\" is_env_mod=\"true\"/>"
    "</locations></locations></playlist>";

// Where a fixture file goes: below the user data folder or below the working folder.
enum class e_root
{
    user,
    working,
};

// One file to write before the load. An entry with empty bytes stands for a file without content,
// which is not the same case as having no entry for that file.
struct fixture_file
{
    e_root root;
    const char* path;
    std::string bytes;
};

// The table fills this by position, so a new or moved field must be matched in every row. When
// loads is false the test returns before it looks at the fields below it, and those rows carry
// only fillers.
struct load_case
{
    const char* name;
    std::vector<fixture_file> files;
    // The path as it stands in the active list. It may differ from folder_path, as in the row with
    // backslashes.
    const char* configured;
    // Expected: no playlist, or one with these values.
    bool loads;
    // Compared twice: with the playlist's own folder path and with the path stored on its script.
    const char* folder_path;
    // In these rows 4 goes with a folder found below the user data folder, 1 with one found below
    // "rom/" from a path without that prefix, and 3 with a configured path that itself begins with
    // "rom/".
    std::int32_t file_store;
    const char* playlist_name;
    std::uint32_t locations;
    // Empty both for an add-on without a script.lua and for one whose script.lua is empty; the
    // load does not tell them apart here.
    const char* script;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// load_case. Without it a failing case would be printed as raw bytes.
void PrintTo(const load_case& c, std::ostream* out)
{
    *out << c.name;
}

class AddonFolderLoad : public addon_folder_fixture, public ::testing::WithParamInterface<load_case>
{
};

// Writes the files of the case, loads the single configured path and compares the one resulting
// playlist field by field.
TEST_P(AddonFolderLoad, BuildsThePlaylistFromTheFolder)
{
    const load_case& c = GetParam();
    for (const fixture_file& file : c.files)
        put(file.root == e_root::user ? user(file.path) : working(file.path), file.bytes);
    playlist_list list;
    vx_ring_array<vx_string> active;
    active.push_back(vx_string(c.configured));
    list.build_from_paths({lock, &log}, active);
    if (!c.loads)
    {
        // Only the missing playlist is checked on this branch; whether a line was printed is left
        // open.
        EXPECT_TRUE(list.playlists.empty());
        return;
    }
    // An ASSERT, because the next line takes element 0 and must not run on an empty list.
    ASSERT_EQ(list.playlists.size(), 1u);
    const c_playlist& playlist = *list.playlists.at(0);
    EXPECT_EQ(playlist.folder_path.view(), c.folder_path);
    EXPECT_EQ(playlist.file_store, c.file_store);
    EXPECT_EQ(playlist.name.view(), c.playlist_name);
    EXPECT_EQ(playlist.locations.size(), c.locations);
    EXPECT_EQ(playlist.script.text.view(), c.script);
    EXPECT_EQ(playlist.script.path.view(), c.folder_path);
    // The streamed front() is evaluated only when the expectation fails, which means there is at
    // least one line; on success it never touches the empty list.
    EXPECT_TRUE(console.lines.empty()) << console.lines.front();
}

// Two rows are easily confused. A playlist that parses but has no name gives an empty name, while
// one that does not parse gives "Unnamed Addon" and drops even the name "x" that stood before the
// break. The second still loads its script, so a broken playlist.xml does not fail the add-on,
// whereas an absent one does. UserFolderBeforeRom puts the same relative path in both roots and
// tells them apart by the playlist name.
const load_case load_cases[] = {
    {"NameMissingIsEmpty",
     {{e_root::user, "data/missions/a/playlist.xml", "<playlist><locations/></playlist>"}},
     "data/missions/a",
     true,
     "data/missions/a",
     4,
     "",
     0,
     ""},
    {"UnparsableIsUnnamedWithoutLocations",
     {{e_root::user, "data/missions/a/playlist.xml", "<playlist name=\"x\"><locations"},
      {e_root::user, "data/missions/a/script.lua", "x = 1"}},
     "data/missions/a",
     true,
     "data/missions/a",
     4,
     "Unnamed Addon",
     0,
     "x = 1"},
    {"NoPlaylistFileFails",
     {{e_root::user, "data/missions/a/script.lua", "x = 1"}},
     "data/missions/a",
     false,
     "",
     0,
     "",
     0,
     ""},
    {"EmptyScriptGivesNoText",
     {{e_root::user, "data/missions/a/playlist.xml", two_location_playlist},
      {e_root::user, "data/missions/a/script.lua", ""}},
     "data/missions/a",
     true,
     "data/missions/a",
     4,
     "Harbour",
     2,
     ""},
    {"UserFolderBeforeRom",
     {{e_root::user, "data/missions/a/playlist.xml", "<playlist name=\"user\"/>"},
      {e_root::working, "rom/data/missions/a/playlist.xml", "<playlist name=\"rom\"/>"}},
     "data/missions/a",
     true,
     "data/missions/a",
     4,
     "user",
     0,
     ""},
    {"RomWhenNotBelowTheUserFolder",
     {{e_root::working, "rom/data/missions/a/playlist.xml", two_location_playlist},
      {e_root::working, "rom/data/missions/a/script.lua", "y = 2"}},
     "data/missions/a",
     true,
     "data/missions/a",
     1,
     "Harbour",
     2,
     "y = 2"},
    {"RomPathIsKindThree",
     {{e_root::working, "rom/data/missions/a/playlist.xml", "<playlist name=\"rom\"/>"}},
     "rom/data/missions/a",
     true,
     "rom/data/missions/a",
     3,
     "rom",
     0,
     ""},
    {"BackslashesBecomeSlashes",
     {{e_root::user, "data/missions/a/playlist.xml", "<playlist name=\"a\"/>"}},
     "data\\missions\\a",
     true,
     "data/missions/a",
     4,
     "a",
     0,
     ""},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Folders, AddonFolderLoad, ::testing::ValuesIn(load_cases),
                         [](const auto& info) { return std::string(info.param.name); });

using AddonFolderLimits = addon_folder_fixture;

// The two files fail differently: an oversized playlist.xml drops the whole add-on, an oversized
// script.lua leaves the add-on in the list without script text.
TEST_F(AddonFolderLimits, AnOversizedFileFailsItsLoadWithOneLine)
{
    // One byte over the limit by itself, so anything put in front of it is over too. Spaces are
    // harmless after the XML root and after the Lua statement, which leaves the size as the only
    // reason to refuse.
    std::string big(addon_file_max_bytes + 1, ' ');
    put(user("data/missions/big/playlist.xml"), "<playlist name=\"big\"/>" + big);
    put(user("data/missions/code/playlist.xml"), "<playlist name=\"code\"/>");
    put(user("data/missions/code/script.lua"), "x = 1" + big);
    playlist_list list;
    vx_ring_array<vx_string> active;
    active.push_back(vx_string("data/missions/big"));
    active.push_back(vx_string("data/missions/code"));
    list.build_from_paths({lock, &log}, active);
    // "big" takes no slot in the list, so "code" is at index 0 although it was configured second.
    ASSERT_EQ(list.playlists.size(), 1u);
    EXPECT_EQ(list.playlists.at(0)->name.view(), "code");
    EXPECT_TRUE(list.playlists.at(0)->script.text.is_empty());
    ASSERT_EQ(console.lines.size(), 2u);
    // The searched text includes the closing quote after the folder, which ties the reason to that
    // add-on and not merely to some line of the output.
    EXPECT_TRUE(console.any_contains("data/missions/big\": playlist.xml is larger"));
    EXPECT_TRUE(console.any_contains("data/missions/code\": script.lua is larger"));
}

// Links below "data/missions/" are not followed: a linked script, a linked playlist and an add-on
// folder that is a link each refuse their file with one line; the plain add-on loads.
TEST_F(AddonFolderLimits, LinksInAddOnFoldersAreRefusedWithALine)
{
    // The link targets are real, well-formed files. If a link were followed, its content would
    // show up as a script text or as a playlist named "outside".
    put(user("outside/secret.lua"), "stolen = 1");
    put(user("outside/playlist.xml"), "<playlist name=\"outside\"/>");
    put(user("data/missions/plain/playlist.xml"), "<playlist name=\"plain\"/>");
    put(user("data/missions/plain/script.lua"), "x = 1");
    put(user("data/missions/linked_script/playlist.xml"), "<playlist name=\"linked_script\"/>");
    std::filesystem::create_symlink(user("outside/secret.lua"),
                                    user("data/missions/linked_script/script.lua"));
    // No regular file is put in this folder, so it has to be created before the link can be placed
    // in it.
    std::filesystem::create_directories(user("data/missions/linked_playlist"));
    std::filesystem::create_symlink(user("outside/playlist.xml"),
                                    user("data/missions/linked_playlist/playlist.xml"));
    std::filesystem::create_directory_symlink(user("outside"), user("data/missions/linked_folder"));
    playlist_list list;
    vx_ring_array<vx_string> active;
    for (const char* path : {"data/missions/plain", "data/missions/linked_script",
                             "data/missions/linked_playlist", "data/missions/linked_folder"})
        active.push_back(vx_string(path));
    list.build_from_paths({lock, &log}, active);
    // Four paths are active and two survive. "linked_script" keeps its place because its
    // playlist.xml is a regular file; only its script text is lost. The other two have no playlist
    // they may read.
    ASSERT_EQ(list.playlists.size(), 2u);
    EXPECT_EQ(list.playlists.at(0)->name.view(), "plain");
    EXPECT_EQ(list.playlists.at(0)->script.text.view(), "x = 1");
    EXPECT_EQ(list.playlists.at(1)->name.view(), "linked_script");
    EXPECT_TRUE(list.playlists.at(1)->script.text.is_empty());
    // One line for each refused add-on and none for "plain", so the linked folder is not reported
    // once per file inside it.
    ASSERT_EQ(console.lines.size(), 3u);
    EXPECT_TRUE(console.any_contains(
        "data/missions/linked_script\": a link in the add-on folder is not followed; script.lua"));
    EXPECT_TRUE(console.any_contains(
        "data/missions/linked_playlist\": a link in the add-on folder is not followed; playlist.xml"));
    EXPECT_TRUE(
        console.any_contains("data/missions/linked_folder\": a link in the add-on folder is not followed"));
}

// Being active is necessary but not enough: ".hidden" and "file.xml" are both active and still
// skipped, the latter being a file and not a folder. "inactive" is a proper folder that is left
// out because no active path names it.
TEST_F(AddonFolderLimits, TheScanTakesActiveFoldersOfBothRootsAndSkipsTheRest)
{
    put(user("data/missions/a/playlist.xml"), "<playlist name=\"user a\"/>");
    put(user("data/missions/.hidden/playlist.xml"), "<playlist/>");
    put(user("data/missions/file.xml"), "<playlist/>");
    put(user("data/missions/inactive/playlist.xml"), "<playlist/>");
    put(working("rom/data/missions/b/playlist.xml"), "<playlist name=\"rom b\"/>");
    playlist_list list;
    // Set before the scan on purpose: the scan must leave it for the tick below to load.
    list.pending_paths.push_back(vx_string("rom/data/missions/b"));
    vx_ring_array<vx_string> active;
    active.push_back(vx_string("rom/data/missions/b"));
    active.push_back(vx_string("data/missions/a"));
    active.push_back(vx_string("data/missions/.hidden"));
    active.push_back(vx_string("data/missions/file.xml"));
    list.build_by_scan({lock, &log}, active);
    ASSERT_EQ(list.playlists.size(), 2u);
    // The user folder is scanned first.
    EXPECT_EQ(list.playlists.at(0)->name.view(), "user a");
    EXPECT_EQ(list.playlists.at(0)->file_store, 4);
    EXPECT_EQ(list.playlists.at(1)->name.view(), "rom b");
    // The scan stores the path without "rom/", and resolved_path() puts the prefix back.
    EXPECT_EQ(list.playlists.at(1)->folder_path.view(), "data/missions/b");
    EXPECT_EQ(list.playlists.at(1)->resolved_path().view(), "rom/data/missions/b");

    // A pending path that is active loads as kind 3; the pending paths are emptied.
    list.tick({lock, &log});
    // The pending path names folder b, which the scan has already loaded. It is appended as a
    // third entry and not merged with the one at index 1.
    ASSERT_EQ(list.playlists.size(), 3u);
    EXPECT_EQ(list.playlists.at(2)->file_store, 3);
    EXPECT_TRUE(list.pending_paths.empty());
}

// ---- the element tree

std::string written_xml(c_playlist& playlist)
{
    // The second argument selects the direction: true writes, false reads, as in the binary
    // helpers below.
    vx_archive archive(e_archive_mode::xml, true);
    serialise_child_playlist(archive, archive.root(), playlist);
    vx_array<std::uint8_t> bytes;
    // An EXPECT, since the ASSERT macros return without a value and compile only in functions that
    // return void.
    EXPECT_TRUE(archive.copy_output(bytes));
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void read_xml(c_playlist& playlist, const std::string& text)
{
    // load_file is given the XML text itself, not a path. A failing ASSERT leaves only this
    // helper; the calling test goes on with whatever the playlist then holds.
    ASSERT_TRUE(playlist.load_file(text));
}

std::vector<std::uint8_t> written_binary(c_playlist& playlist)
{
    // Binary mode serialises the playlist directly with a null element, whereas written_xml hands
    // over the archive's root to hang the "playlist" element on.
    vx_archive archive(e_archive_mode::binary, true);
    playlist.serialise(archive, nullptr);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    // Two pointers select the iterator-range constructor of the vector, which copies the bytes
    // before the local array goes away.
    return {bytes.data(), bytes.data() + bytes.size()};
}

void read_binary(c_playlist& playlist, const std::vector<std::uint8_t>& bytes)
{
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
    playlist.serialise(archive, nullptr);
}

TEST(AddonPlaylistElements, APlaylistWithoutLocationsStillWritesBothLocationsElements)
{
    c_playlist playlist;
    playlist.file_store = 0;
    const std::string bare = written_xml(playlist);
    // The outer "locations" carries the counters and the inner one the list, and both appear even
    // with nothing to store. Searching for the fragment leaves room for text around it.
    EXPECT_NE(bare.find("<playlist>\n\t<locations>\n\t\t<locations/>\n\t</locations>\n</playlist>"),
              std::string::npos)
        << bare;
    playlist.location_id_counter = 3;
    const std::string counted = written_xml(playlist);
    EXPECT_NE(counted.find("<locations location_id_counter=\"3\">\n\t\t<locations/>"), std::string::npos)
        << counted;
}

TEST(AddonPlaylistElements, ReadLocationsFollowThoseAlreadyHeldInDocumentOrder)
{
    c_playlist playlist;
    // Stands in the list before the read, so that the XML read is seen to append: 100 stays first
    // and ids 1, 2 and 3 follow.
    playlist.locations.emplace_back(vx_make_owned<c_mission_location_descriptor>())->id = 100;
    read_xml(playlist, "<playlist><locations><locations><l id=\"1\"/><l id=\"2\" name=\"b\"/>"
                       "<l id=\"3\"><components><c id=\"5\" name=\"crane\"/></components></l>"
                       "</locations></locations></playlist>");
    ASSERT_EQ(playlist.locations.size(), 4u);
    EXPECT_EQ(playlist.locations.at(0)->id, 100u);
    EXPECT_EQ(playlist.locations.at(1)->id, 1u);
    EXPECT_EQ(playlist.locations.at(2)->name.view(), "b");
    // No "components": none; an absent "env_mod_spawn_num" reads 0, not a new location's 1.
    EXPECT_TRUE(playlist.locations.at(1)->components.empty());
    EXPECT_EQ(playlist.locations.at(1)->env_mod_spawn_num, 0u);
    ASSERT_EQ(playlist.locations.at(3)->components.size(), 1u);
    EXPECT_EQ(playlist.locations.at(3)->components.at(0)->name.view(), "crane");
}

// The first half checks that values survive writing and reading; the second edits the written
// bytes to reach counts that the writer would not give for an empty playlist.
TEST(AddonPlaylistElements, BinaryRoundTripAndCountsThatReadNothing)
{
    c_playlist playlist;
    playlist.name = vx_string("Harbour");
    playlist.location_id_counter = 4;
    playlist.component_id_counter = 11;
    c_mission_location_descriptor& location =
        *playlist.locations.emplace_back(vx_make_owned<c_mission_location_descriptor>());
    location.id = 2;
    location.tile = vx_string("island_a");
    location.env_mod_spawn_num = 3;
    addon_component_record& component =
        *location.components.emplace_back(vx_make_owned<addon_component_record>());
    component.component_type = addon_component_vehicle;
    component.id = 7;
    const std::vector<std::uint8_t> bytes = written_binary(playlist);
    c_playlist back;
    read_binary(back, bytes);
    EXPECT_EQ(back.name.view(), "Harbour");
    // This counter is stored behind the locations, so it comes back right only if the reader
    // consumed exactly the bytes the list was written with.
    EXPECT_EQ(back.component_id_counter, 11u);
    ASSERT_EQ(back.locations.size(), 1u);
    EXPECT_EQ(back.locations.at(0)->tile.view(), "island_a");
    EXPECT_EQ(back.locations.at(0)->env_mod_spawn_num, 3u);
    ASSERT_EQ(back.locations.at(0)->components.size(), 1u);
    EXPECT_EQ(back.locations.at(0)->components.at(0)->id, 7u);

    // The location count stands before the last counter: 0 and 40000 read no location, and the
    // list held before is emptied.
    c_playlist empty;
    // A recognisable value for the counter behind the count, used below to see that the reader
    // stays aligned.
    empty.component_id_counter = 11;
    std::vector<std::uint8_t> counted = written_binary(empty);
    for (const std::uint16_t count : {std::uint16_t{0}, std::uint16_t{40000}})
    {
        // The last four bytes are the counter and the two before them the count, low byte first.
        // 40000 is 0x9C40, so 0x40 goes to size - 6 and 0x9C to size - 5. A field added behind the
        // count would shift both offsets.
        counted[counted.size() - 6] = static_cast<std::uint8_t>(count & 0xFFu);
        counted[counted.size() - 5] = static_cast<std::uint8_t>(count >> 8);
        c_playlist target;
        // Without an entry held beforehand the emptiness check would prove nothing. Binary reading
        // replaces the list, unlike the XML read above, which appends to it.
        target.locations.emplace_back(vx_make_owned<c_mission_location_descriptor>());
        read_binary(target, counted);
        EXPECT_TRUE(target.locations.empty()) << count;
        // Still 11 after a count of 40000: the reader takes no location bytes for the refused
        // count and goes straight on to the counter.
        EXPECT_EQ(target.component_id_counter, 11u) << count;
    }
}

TEST(AddonPlaylistElements, ACopiedComponentPastesWithItsStoredKeys)
{
    addon_component_record component;
    component.component_type = addon_component_fire;
    component.id = 12;
    component.vehicle_parent_id = 4;
    // All three values are exact in binary floating point, so the trip through text can be
    // compared with plain equality.
    component.spawn_transform.set_translation({1.5f, -2.0f, 30.25f});
    component.name = vx_string("brazier");
    const vx_string text = addon_component_copy_text(component);
    EXPECT_NE(text.view().find("<c "), std::string_view::npos) << text.view();
    addon_component_record pasted;
    ASSERT_TRUE(addon_component_paste_text(text.view(), pasted));
    EXPECT_EQ(pasted.component_type, addon_component_fire);
    EXPECT_EQ(pasted.id, 12u);
    EXPECT_EQ(pasted.vehicle_parent_id, 4u);
    EXPECT_EQ(pasted.name.view(), "brazier");
    EXPECT_EQ(pasted.spawn_transform.translation().z, 30.25f);
    // Text that breaks off inside the tag must be reported as a failure; what it leaves in pasted
    // is not checked.
    EXPECT_FALSE(addon_component_paste_text("<c id=", pasted));
}

// ---- paths that leave the data folders

struct refused_path_case
{
    const char* name;
    // Also searched for in the console line, so the message has to quote the path as configured,
    // not in a resolved form.
    const char* configured;
    // A decoy add-on at the place the path leads to, whose script would chat.
    e_root decoy_root;
    // Relative to decoy_root and already resolved; null writes no decoy, as for the absolute path.
    const char* decoy;
};

void PrintTo(const refused_path_case& c, std::ostream* out)
{
    *out << c.name;
}

class AddonPathRefused : public addon_folder_fixture, public ::testing::WithParamInterface<refused_path_case>
{
};

constexpr const char* decoy_script =
    "function onCreate() decoy_ran() end function onTick() decoy_ticked() end";

// The decoy is a complete add-on at the place the path resolves to. An empty list therefore comes
// from the refusal and not from there being nothing to load.
TEST_P(AddonPathRefused, ConfiguredPathReadsNothingAndPrintsOneLine)
{
    const refused_path_case& c = GetParam();
    if (c.decoy != nullptr)
    {
        const std::string folder = c.decoy_root == e_root::user ? user(c.decoy) : working(c.decoy);
        put(folder + "/playlist.xml", "<playlist name=\"decoy\"/>");
        put(folder + "/script.lua", decoy_script);
    }
    playlist_list list;
    vx_ring_array<vx_string> active;
    active.push_back(vx_string(c.configured));
    list.build_from_paths({lock, &log}, active);
    EXPECT_TRUE(list.playlists.empty());
    // Guards the front() calls below and rules out a second message for the same path.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines.front().find(c.configured), std::string::npos) << console.lines.front();
    EXPECT_NE(console.lines.front().find("refused"), std::string::npos) << console.lines.front();
}

// Both parent paths start with an accepted prefix and then climb out: "data/missions/../../x"
// resolves to "x", and the one below "rom/" to "rom/x". A check of the prefix alone would let them
// through.
const refused_path_case refused_path_cases[] = {
    {"UserParent", "data/missions/../../x", e_root::user, "x"},
    {"Absolute", "/etc/x", e_root::user, nullptr},
    {"RomParent", "rom/data/missions/../../x", e_root::working, "rom/x"},
    {"OutsideMissions", "data/x", e_root::user, "data/x"},
};

INSTANTIATE_TEST_SUITE_P(Paths, AddonPathRefused, ::testing::ValuesIn(refused_path_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct refused_record_case
{
    const char* name;
    // Repeated in the expected message, for example "kind 9".
    std::int32_t store;
    const char* path;
};

class AddonScriptRecordRefused : public addon_folder_fixture,
                                 public ::testing::WithParamInterface<refused_record_case>
{
};

// Builds the record by hand, so the folder load and its path check are not involved: the refusal
// has to come from starting the script.
TEST_P(AddonScriptRecordRefused, KeepsItsIdButGetsNoState)
{
    const refused_record_case& c = GetParam();
    put(working("decoy/playlist.xml"), "<playlist/>");
    put(working("decoy/script.lua"), decoy_script);
    playlist_script_list list;
    // The list owns the script; this reference to it is used for the checks at the end.
    playlist_script& script = *list.scripts.push_back(vx_make_owned<playlist_script>());
    script.script_id = 6;
    script.store = c.store;
    script.path = vx_string(c.path);
    addon_chat chat;
    const addon_script_context context{lock, nullptr, nullptr, &log, &chat};
    // Start, create and tick are all run, since each could be the step that gives a refused script
    // a state. The single console line expected below also means that the later steps do not
    // repeat the message.
    list.start_all(context, false, vx_string("autosave_server"));
    list.on_create_all(true);
    list.tick_scripts(context, 1);
    // The id stays although the script never starts, so the record keeps its identity in the list.
    EXPECT_EQ(script.script_id, 6u);
    EXPECT_EQ(script.host.state(), nullptr);
    EXPECT_TRUE(chat.received[0].empty());
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines.front().find(c.path), std::string::npos) << console.lines.front();
    EXPECT_NE(console.lines.front().find("kind " + std::to_string(c.store)), std::string::npos);
}

// StoreTwoDecoy names a folder that does exist below the working folder, script included, so a
// missing file cannot explain its refusal. StoreNine pairs a path of the usual form with another
// kind.
INSTANTIATE_TEST_SUITE_P(Records, AddonScriptRecordRefused,
                         ::testing::Values(refused_record_case{"StoreTwoParent", 2, "../x"},
                                           refused_record_case{"StoreTwoDecoy", 2, "decoy"},
                                           refused_record_case{"StoreNine", 9, "data/missions/decoy"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
