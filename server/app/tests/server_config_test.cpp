/*
 * Exercises loading and saving of the server configuration file, with real files in a user folder.
 * A load reads the XML, corrects values that are out of range and writes the file back, so the
 * tests look at three results: the values in memory, the log text and the new file content. The
 * tests with broken, unreadable or unwritable files check that the old content stays in place. The
 * last ones need no file and cover the key table and the admin list.
 */
#include "app_test_support.h"
#include "server/app/c_server_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace
{

// What a file holds, and what loading it must give: the values in memory and the rewritten file.
struct config_case
{
    // Shown with each failure, as all cases run inside one test.
    const char* label;
    std::optional<std::string> content; // nothing: no file at all
    // Receives the loaded configuration, the attributes of the rewritten server_data element and
    // the whole text. The text is needed for child elements such as the id lists, which the
    // attributes do not show.
    std::function<void(const c_server_config&, const attribute_list&, const std::string&)> check;
};

// Both arguments are pasted in unchanged, so the caller supplies valid XML. For example, port="1"
// gives a second line of <server_data port="1"></server_data>.
std::string server_data(const std::string& attributes, const std::string& children = "")
{
    return "<?xml version=\"1.0\"?>\n<server_data " + attributes + ">" + children + "</server_data>\n";
}

// Gives a missing attribute a visible text, so that a comparison fails with a readable message and
// an absent attribute is not confused with an empty one.
std::string attribute(const attribute_list& list, const char* name)
{
    const std::string* value = find_attribute(list, name);
    return value ? *value : "(absent)";
}

// The keys a file written from defaults holds, in order: every key but the switches written only
// when on and the empty crash report address.
std::vector<std::string> default_written_keys()
{
    std::vector<std::string> names;
    for (const c_server_config_key& key : server_config_keys())
    {
        // Keys with another write mode appear only under some condition, so a file made from
        // defaults does not hold them.
        if (key.write == e_server_config_write::always)
        {
            names.emplace_back(key.name);
        }
    }
    return names;
}

// Shared by the missing file and the empty file, which must give the same result.
void expect_defaults_written(const c_server_config& config, const attribute_list& file,
                             const std::string& text)
{
    EXPECT_EQ(config.playlists.size(), 23u);
    EXPECT_EQ(attribute(file, "port"), "25564");
    EXPECT_EQ(attribute(file, "name"), "Marlinvale-Server");
    EXPECT_EQ(attribute(file, "max_players"), "32");
    EXPECT_EQ(attribute(file, "save_name"), "autosave_server");
    EXPECT_EQ(attribute(file, "sunset"), "0.791");
    EXPECT_EQ(attribute(file, "lightning"), "true");
    // The seed is drawn at random, so it can only be compared with the value in memory.
    EXPECT_EQ(attribute(file, "seed"), std::to_string(config.seed));
    std::vector<std::string> names;
    for (const auto& [name, value] : file)
    {
        names.push_back(name);
    }
    // Compares the full list of names, so an extra key, a missing key or a changed order fails.
    EXPECT_EQ(names, default_written_keys());
    for (const char* absent :
         {"infinite_money", "sharks", "megalodon", "auto_refuel", "crash_report_url", "vehicle_tick_threads"})
    {
        EXPECT_EQ(find_attribute(file, absent), nullptr) << absent;
    }
    // Empty lists are still written, as self-closing elements.
    for (const char* list : {"<admins/>", "<authorized/>", "<blacklist/>", "<whitelist/>"})
    {
        EXPECT_NE(text.find(list), std::string::npos) << list;
    }
    EXPECT_NE(text.find("<path path=\"rom/data/missions/default_ai\"/>"), std::string::npos);
    EXPECT_NE(text.find("<path path=\"rom/data/missions/default_oil_survey\"/>"), std::string::npos);
}

// Tests that need a user folder use this fixture; those on the table and lists alone do not.
class ServerConfigFile : public user_folder_test
{
};

// Runs every case through the same steps: put the file, load, check, then load the result again.
TEST_F(ServerConfigFile, LoadsClampsAndRewritesAsTheTableSays)
{
    const std::vector<config_case> cases{
        {"no file", std::nullopt, expect_defaults_written},
        {"empty file", "", expect_defaults_written},
        {"max_players 0", server_data("max_players=\"0\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // Zero is raised to the lower bound 1, and the file gets the corrected value too.
             EXPECT_EQ(c.max_players, 1u);
             EXPECT_EQ(attribute(f, "max_players"), "1");
             // A file with its own keys does not get the default add-ons.
             EXPECT_TRUE(c.playlists.empty());
         }},
        {"max_players 100", server_data("max_players=\"100\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_EQ(c.max_players, 32u);
             EXPECT_EQ(attribute(f, "max_players"), "32");
         }},
        {"physics_timestep 90", server_data("physics_timestep=\"90\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // 90 is not kept and becomes 0, while 120 in the next case passes through unchanged.
             EXPECT_EQ(c.physics_timestep, 0.0f);
             EXPECT_EQ(attribute(f, "physics_timestep"), "0");
         }},
        {"physics_timestep 120", server_data("physics_timestep=\"120\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_EQ(c.physics_timestep, 120.0f);
             EXPECT_EQ(attribute(f, "physics_timestep"), "120");
         }},
        {"starting_currency -5", server_data("starting_currency=\"-5\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // A negative number ends at the upper bound, not at 0: read as 32-bit unsigned, -5 is
             // 4294967291, which is above 1000000000.
             EXPECT_EQ(c.starting_currency, 1000000000u);
             EXPECT_EQ(attribute(f, "starting_currency"), "1000000000");
         }},
        {"sunrise 0", server_data("sunrise=\"0\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_EQ(c.sunrise, 0.01f);
             EXPECT_EQ(attribute(f, "sunrise"), "0.01");
         }},
        {"sunrise nan", server_data("sunrise=\"nan\" sunset=\"7\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // NaN compares false with both bounds, so a clamp built from plain comparisons could
             // let it through. It must come out as the lower bound 0.01, while the sunset of 7
             // drops to 0.99.
             EXPECT_EQ(c.sunrise, 0.01f);
             EXPECT_EQ(attribute(f, "sunrise"), "0.01");
             EXPECT_EQ(attribute(f, "sunset"), "0.99");
         }},
        {"fish_spawn_rate 9", server_data("fish_spawn_rate=\"9\" day_night_length=\"0\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_EQ(c.fish_spawn_rate, 3u);
             EXPECT_EQ(attribute(f, "fish_spawn_rate"), "3");
             EXPECT_EQ(attribute(f, "day_night_length"), "1");
         }},
        {"port as a child element", server_data("", "<port>26000</port>"),
         [](const c_server_config& c, const attribute_list& f, const std::string& text)
         {
             // A key given as a child element is read like an attribute, and the rewrite moves it
             // into the attributes.
             EXPECT_EQ(c.port, 26000u);
             EXPECT_EQ(attribute(f, "port"), "26000");
             EXPECT_EQ(text.find("<port>"), std::string::npos);
         }},
        {"sharks true", server_data("sharks=\"true\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_TRUE(c.sharks);
             EXPECT_EQ(attribute(f, "sharks"), "true");
         }},
        {"sharks false", server_data("sharks=\"false\" megalodon=\"TRUE\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // A switch of this kind is left out of the file when off. "TRUE" in capitals does not
             // count as true, so megalodon is off as well.
             EXPECT_FALSE(c.sharks);
             EXPECT_FALSE(c.megalodon);
             EXPECT_EQ(find_attribute(f, "sharks"), nullptr);
             EXPECT_EQ(find_attribute(f, "megalodon"), nullptr);
         }},
        {"whitelisted id",
         server_data("", "<admins><id value=\"7\"/></admins><whitelist><id value=\"7\"/>"
                         "<id value=\"76561198000000001\"/></whitelist>"),
         [](const c_server_config& c, const attribute_list&, const std::string& text)
         {
             // Whitelisted ids are added to the authorized list, except those that are already
             // admins. Of the two ids here, 7 is an admin, so only the other one is added.
             ASSERT_EQ(c.authorized.size(), 1u);
             EXPECT_EQ(c.authorized.at(0), 76561198000000001ull);
             EXPECT_TRUE(c.is_admin_or_authorized(7));
             EXPECT_NE(text.find("<authorized>\n\t\t<id value=\"76561198000000001\"/>"), std::string::npos)
                 << text;
         }},
        {"missing seed", server_data("port=\"1\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_LE(c.seed, 32767u);
             EXPECT_EQ(attribute(f, "seed"), std::to_string(c.seed));
         }},
        {"stored seed", server_data("seed=\"-1\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // -1 wraps to the largest 32-bit value, 4294967295, and is written back in that
             // unsigned form.
             EXPECT_EQ(c.seed, 4294967295u);
             EXPECT_EQ(attribute(f, "seed"), "4294967295");
         }},
        {"no server_data", "<?xml version=\"1.0\"?>\n<other port=\"1\"/>\n",
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // The constructor's values; the seed is the one drawn before reading.
             EXPECT_LE(c.seed, 32767u);
             EXPECT_EQ(attribute(f, "seed"), std::to_string(c.seed));
             EXPECT_EQ(c.port, 25564u);
             // Default add-ons come with a missing or empty file, not with one that has a
             // different root element.
             EXPECT_TRUE(c.playlists.empty());
             EXPECT_EQ(attribute(f, "lightning"), "true");
         }},
        {"crash report address",
         server_data("crash_report_url=\"https://reports.example/submit\" lightning=\"no\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_EQ(c.crash_report_url, "https://reports.example/submit");
             EXPECT_EQ(attribute(f, "crash_report_url"), "https://reports.example/submit");
             // This optional key is written after all the others.
             EXPECT_EQ(f.back().first, "crash_report_url");
             // "no" reads as false. Unlike sharks, this switch is written even when off, so the
             // file says "false".
             EXPECT_EQ(attribute(f, "lightning"), "false");
         }},
        {"vehicle tick threads set", server_data("vehicle_tick_threads=\"3\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_EQ(c.vehicle_tick_threads, 3u);
             EXPECT_EQ(attribute(f, "vehicle_tick_threads"), "3");
         }},
        {"vehicle tick threads past the clamp", server_data("vehicle_tick_threads=\"900\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // 900 is cut to the upper bound 64.
             EXPECT_EQ(c.vehicle_tick_threads, 64u);
             EXPECT_EQ(attribute(f, "vehicle_tick_threads"), "64");
         }},
    };

    const std::string path = user(server_config_file_name);
    for (const config_case& test : cases)
    {
        SCOPED_TRACE(test.label);
        // All cases share one path. Without the removal, a case with no content would load the
        // file that the case before it left.
        std::filesystem::remove(path);
        if (test.content)
        {
            put(path, *test.content);
        }
        c_server_config config;
        captured_log log;
        ASSERT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::ok);
        // Correcting a value is silent: no case here may log anything, not even the clamped ones.
        EXPECT_EQ(log.text(), "");
        const std::string text = contents(path);
        test.check(config, attributes_of(text, "server_data"), text);

        // The rewritten file is a fixed point: loading it again gives the same file.
        c_server_config again;
        // A value drawn or corrected by the first load must be read back as it stands. A missing
        // seed, for instance, is drawn once and stored; drawing it again would usually change the
        // text.
        ASSERT_EQ(load_server_config(again, file_lock(), log), e_server_config_load_result::ok);
        EXPECT_EQ(contents(path), text);
    }
}

// Covers ids above the signed 64-bit range and entries that are not ids at all. A bad entry is
// dropped with a warning, and the load still succeeds.
TEST_F(ServerConfigFile, PlayerIdsReadSignedOrUnsignedAndOtherValuesAreReportedWithTheirLine)
{
    // 16848231527368538711, above 2^63, is written signed as -1598512546341012905.
    const std::string path = user(server_config_file_name);
    put(path, "<?xml version=\"1.0\"?>\n"
              "<server_data port=\"25564\">\n"
              "\t<admins>\n"
              "\t\t<id value=\"16848231527368538711\"/>\n"
              "\t\t<id value=\"captain\"/>\n"
              "\t</admins>\n"
              "\t<authorized><id value=\"-1598512546341012905\"/><id value=\"12 34\"/></authorized>\n"
              "\t<blacklist><id value=\"99999999999999999999\"/><id value=\"&#9;x\"/></blacklist>\n"
              "\t<whitelist><id value=\"-1598512546341012905\"/></whitelist>\n"
              "</server_data>\n");
    c_server_config config;
    captured_log log;
    ASSERT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::ok);

    // The two spellings differ by exactly 2^64, so they have the same 64-bit pattern and must give
    // the same id.
    constexpr std::uint64_t id = 16848231527368538711ull;
    ASSERT_EQ(config.admins.size(), 1u);
    EXPECT_TRUE(config.admins.contains(id));
    EXPECT_TRUE(config.is_admin_or_authorized(id));
    // The same id is also whitelisted, and "12 34" is refused, so a single entry remains.
    ASSERT_EQ(config.authorized.size(), 1u);
    EXPECT_EQ(config.authorized.at(0), id);
    // 99999999999999999999 is larger than 2^64 - 1, so it is refused and not cut down to the
    // largest id.
    EXPECT_TRUE(config.blacklist.empty());
    ASSERT_EQ(config.whitelist.size(), 1u);
    EXPECT_EQ(config.whitelist.at(0), id);
    // INT64_MAX is what a signed parse that stops at its limit would give for the large id.
    EXPECT_FALSE(config.is_admin_or_authorized(static_cast<std::uint64_t>(INT64_MAX))) << "no saturated id";
    // Warnings follow the order of the file. The tab before x is shown as "?", so each warning
    // stays readable on its line.
    EXPECT_EQ(
        log.text(),
        "[WARNING] server_config.xml line 5: admins entry \"captain\" is not a player id; left out\n"
        "[WARNING] server_config.xml line 7: authorized entry \"12 34\" is not a player id; left out\n"
        "[WARNING] server_config.xml line 8: blacklist entry \"99999999999999999999\" is not a player id; "
        "left out\n"
        "[WARNING] server_config.xml line 8: blacklist entry \"?x\" is not a player id; left out\n");

    // The rewritten file keeps the signed form and drops what was left out.
    const std::string text = contents(path);
    EXPECT_NE(text.find("<admins>\n\t\t<id value=\"-1598512546341012905\"/>\n\t</admins>"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("captain"), std::string::npos) << text;
    EXPECT_NE(text.find("<blacklist/>"), std::string::npos) << text;
    // The bad entries are gone from the rewritten file, so a second load has nothing to warn
    // about.
    c_server_config again;
    captured_log quiet;
    ASSERT_EQ(load_server_config(again, file_lock(), quiet), e_server_config_load_result::ok);
    EXPECT_EQ(quiet.text(), "");
    EXPECT_TRUE(again.admins.contains(id));
}

TEST_F(ServerConfigFile, ALongValueIsQuotedShort)
{
    const std::string path = user(server_config_file_name);
    put(path, "<server_data><admins><id value=\"" + std::string(100, '7') + "\"/></admins></server_data>");
    c_server_config config;
    captured_log log;
    ASSERT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::ok);
    EXPECT_TRUE(config.admins.empty());
    // The quoted value is cut after 64 characters and marked with three dots.
    EXPECT_EQ(log.text(), "[WARNING] server_config.xml line 1: admins entry \"" + std::string(64, '7') +
                              "...\" is not a player id; left out\n");
}

// When parsing fails the rewrite must not run, or the owner's file would be replaced by default
// values.
TEST_F(ServerConfigFile, MalformedXmlIsRefusedAndLeftAsItIs)
{
    const std::string path = user(server_config_file_name);
    // The admins element is never closed, which makes the document malformed.
    const std::string broken =
        "<?xml version=\"1.0\"?>\n<server_data password=\"hunter2\"><admins></server_data>";
    put(path, broken);
    c_server_config config;
    captured_log log;
    EXPECT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::parse_failed);
    EXPECT_EQ(contents(path), broken);
    // The parse error must not carry the password from the file into the log.
    EXPECT_EQ(log.text().find("hunter2"), std::string::npos);
}

TEST_F(ServerConfigFile, AnUnreadableFileIsReportedAndNeverReplaced)
{
    // A directory in the file's place: unreadable even for root.
    const std::string path = user(server_config_file_name);
    std::filesystem::create_directory(path);
    // The file inside shows afterwards whether the directory was removed or emptied.
    put(path + "/keep", "admins");
    c_server_config config;
    captured_log log;
    EXPECT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::read_failed);
    // The middle part is the system's own error text for reading a directory as a file.
    EXPECT_EQ(log.text(), "[ERROR] Server settings could not be read: Is a directory\n"
                          ">> Please repair the server_config.xml and restart\n");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(contents(path + "/keep"), "admins");
    // Nothing else was written beside it.
    std::size_t entries = 0;
    // Counts what lies in the user folder. Only the directory itself may be there, so a leftover
    // temporary file would make the count 2.
    for (const auto& entry : std::filesystem::directory_iterator(m_user))
    {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(ServerConfigFile, AFailedWriteIsReportedAndKeepsTheOldFileAndTheValues)
{
    const std::string path = user(server_config_file_name);
    const std::string old =
        server_data("port=\"1234\" password=\"hunter2\"", "<admins><id value=\"9\"/></admins>");
    put(path, old);
    // Set before the load, because the load writes the file as well. The fault stays on for the
    // later saves until it is cleared below.
    platform::set_write_fault_for_tests(platform::e_write_fault::before_rename);

    c_server_config config;
    captured_log log;
    // The load itself succeeds: the server starts with the file's values.
    ASSERT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::ok);
    EXPECT_EQ(config.port, 1234u);
    // Searching backwards from position 0 tests that the log starts with this text. The reason
    // after it is left open.
    EXPECT_EQ(log.text().rfind("[ERROR] Could not write server_config.xml: ", 0), 0u) << log.text();
    EXPECT_EQ(log.text().find("hunter2"), std::string::npos);
    EXPECT_EQ(contents(path), old);

    config.add_admin(10);
    // The save fails, but the new admin stays in memory beside id 9 from the file, which makes
    // two.
    EXPECT_FALSE(save_server_config(config, file_lock(), log));
    EXPECT_EQ(contents(path), old);
    EXPECT_EQ(config.admins.size(), 2u);

    // A failed first write leaves no file behind.
    std::filesystem::remove(path);
    // With the old file gone there is nothing to keep, so no partial file may appear either.
    EXPECT_FALSE(save_server_config(config, file_lock(), log));
    EXPECT_FALSE(std::filesystem::exists(path));

    platform::set_write_fault_for_tests(platform::e_write_fault::none);
    // The same configuration is saved again once writing works, and the admin added during the
    // failure now reaches the file.
    EXPECT_TRUE(save_server_config(config, file_lock(), log));
    EXPECT_NE(contents(path).find("<id value=\"10\"/>"), std::string::npos);
}

TEST_F(ServerConfigFile, TheFileIsOwnerOnly)
{
    const std::string path = user(server_config_file_name);
    // Compared for equality below, so an extra group or other permission fails as surely as a
    // missing owner one.
    constexpr auto owner_only = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    c_server_config config;
    captured_log log;
    ASSERT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::ok);
    EXPECT_EQ(std::filesystem::status(path).permissions(), owner_only);

    // An existing file that others could read is narrowed by the next write.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::others_read | std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    config.password = "hunter2";
    ASSERT_TRUE(save_server_config(config, file_lock(), log));
    // The new file does not take over the wider permissions of the one it replaces.
    EXPECT_EQ(std::filesystem::status(path).permissions(), owner_only);
    EXPECT_NE(contents(path).find("password=\"hunter2\""), std::string::npos);
}

// Also checks that no other key is marked secret, so a new secret key has to be added here.
TEST(ServerConfigKeysTable, ShowsThePasswordOnlyAsSetOrNot)
{
    c_server_config config;
    const c_server_config_key* password = nullptr;
    for (const c_server_config_key& key : server_config_keys())
    {
        // Compares the characters; comparing the two pointers would not tell whether the names are
        // equal.
        if (std::string_view(key.name) == "password")
        {
            password = &key;
        }
        else
        {
            EXPECT_FALSE(key.is_secret) << key.name;
        }
    }
    // Stops the test here if the key was not found, before the pointer is used.
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->display_text(config), "(none)");
    config.password = "hunter2";
    EXPECT_EQ(password->display_text(config), "(set)");
    // Looks up by position: row 0 shows the default port and row 8 the default sunset. Moving rows
    // in the table breaks these two lines.
    EXPECT_EQ(server_config_keys()[0].display_text(config), "25564");
    EXPECT_EQ(server_config_keys()[8].display_text(config), "0.791");
}

// Adding the same id twice leaves one entry. The check for admin or authorized accepts an id from
// either list: 5 is an admin, 6 is only authorized, and 7 is in neither.
TEST(ServerConfigLists, AddAdminKeepsOneEntryPerId)
{
    c_server_config config;
    config.add_admin(5);
    config.add_admin(5);
    config.authorized.push_back(6);
    EXPECT_EQ(config.admins.size(), 1u);
    EXPECT_TRUE(config.is_admin_or_authorized(5));
    EXPECT_TRUE(config.is_admin_or_authorized(6));
    EXPECT_FALSE(config.is_admin_or_authorized(7));
}

} // namespace
