/*
 * Checks how the server settings file is read, judged, rewritten and protected, by putting real
 * files in a test folder and comparing the config in memory, the log and the bytes left on disk.
 * Two tables carry the bulk of it: accepted files, each with a check run after a first load and
 * followed by a second load, and refused files, each with the one log line expected. The remaining
 * tests follow longer sequences over one file: backup, player id lists, malformed or unreadable
 * files, failed writes and permissions. There the order of steps matters, since a successful load
 * may rewrite the file that the next one reads.
 */
#include "app_test_support.h"
#include "engine/core/tests/case_name.h"
#include "settings/c_application_data.h"
#include "settings/c_server_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace
{

// What a file holds, and what loading it must give: the values in memory and the rewritten file.
struct config_case
{
    const char* label;
    std::optional<std::string> content; // nothing: no file at all
    // Called after a successful load with the config, the root attributes of the rewritten file in
    // file order, and its whole text, which is needed for child elements such as the lists.
    std::function<void(const c_server_config&, const attribute_list&, const std::string&)> check;
};

std::string server_data(const std::string& attributes, const std::string& children = "")
{
    return "<?xml version=\"1.0\"?>\n<server_data " + attributes + ">" + children + "</server_data>\n";
}

// A missing attribute comes back as a marker text, so that it differs from one written with an
// empty value and reads clearly in a failed comparison.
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
        // The list is derived from the key table itself, so a key added there with this write mode
        // is expected in the file without a change here.
        if (key.write == e_server_config_write::always)
        {
            names.emplace_back(key.name);
        }
    }
    return names;
}

// The parameters match config_case::check, so the row without a file can name this function
// directly. A missing file must leave the server with usable defaults and also write them out for
// the admin to edit.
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
    // The seed has no fixed default to compare with; what counts is that the file holds the same
    // one the running server uses.
    EXPECT_EQ(attribute(file, "seed"), std::to_string(config.seed));
    std::vector<std::string> names;
    for (const auto& [name, value] : file)
    {
        names.push_back(name);
    }
    // Comparing whole vectors checks the order as well as the set of keys: an extra, missing or
    // moved attribute fails here.
    EXPECT_EQ(names, default_written_keys());
    // These are left out while they hold their defaults: switches that are off, an empty address,
    // and numbers left at their default. The check above would already catch one of them; this
    // loop names the culprit.
    for (const char* absent : {"infinite_money", "sharks", "megalodon", "auto_refuel", "crash_report_url",
                               "vehicle_tick_threads", "autosave_iterations"})
    {
        EXPECT_EQ(find_attribute(file, absent), nullptr) << absent;
    }
    // Empty lists are still written as empty elements, so an admin can see where ids go.
    for (const char* list : {"<admins/>", "<authorized/>", "<blacklist/>", "<whitelist/>"})
    {
        EXPECT_NE(text.find(list), std::string::npos) << list;
    }
    EXPECT_NE(text.find("<path path=\"rom/data/missions/default_ai\"/>"), std::string::npos);
    EXPECT_NE(text.find("<path path=\"rom/data/missions/default_oil_survey\"/>"), std::string::npos);
}

class ServerConfigFile : public user_folder_test
{
};

// Each row goes through the same path: put the file, load it, which also rewrites it, then judge
// memory and disk together. Checking both catches a value that is read correctly but written back
// in another form.
TEST_F(ServerConfigFile, LoadsAndRewritesAsTheTableSays)
{
    const std::vector<config_case> cases{
        {"no file", std::nullopt, expect_defaults_written},
        {"max_players at its bounds", server_data("max_players=\"1\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // The smallest number of players allowed; the largest, 32, is in the next row, and 0
             // and 33 are among the refused values.
             EXPECT_EQ(c.max_players, 1u);
             EXPECT_EQ(attribute(f, "max_players"), "1");
             // A file with its own keys does not get the default add-ons.
             EXPECT_TRUE(c.playlists.empty());
         }},
        {"every range at its upper bound",
         server_data("port=\"65534\" max_players=\"32\" day_night_length=\"1440\" sunrise=\"0.99\" "
                     "starting_currency=\"1000000000\" fish_spawn_rate=\"3\" seed=\"4294967295\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // One more is refused: 65535 appears in the refused table, so the highest port
             // accepted is 65534.
             EXPECT_EQ(c.port, 65534u);
             EXPECT_EQ(c.max_players, 32u);
             EXPECT_EQ(c.day_night_length, 1440u);
             EXPECT_EQ(c.sunrise, 0.99f);
             EXPECT_EQ(c.starting_currency, 1000000000u);
             EXPECT_EQ(c.fish_spawn_rate, 3u);
             // 4294967295 is the largest 32-bit unsigned value; reading it through a signed 32-bit
             // type would not give it back.
             EXPECT_EQ(c.seed, 4294967295u);
             // The float nearest 0.99 is about 0.9900000095. The writer must give the short text,
             // not those digits, or the admin's value would look changed after a load.
             EXPECT_EQ(attribute(f, "sunrise"), "0.99");
             EXPECT_EQ(attribute(f, "seed"), "4294967295");
         }},
        {"every range at its lower bound and leading zeros",
         server_data("port=\"0001\" day_night_length=\"1\" sunset=\"1e-2\" starting_currency=\"0\" "
                     "fish_spawn_rate=\"0\" seed=\"0\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // Leading zeros do not change the number and do not make it octal: "0001" is read as
             // 1 and written back as "1".
             EXPECT_EQ(c.port, 1u);
             EXPECT_EQ(c.day_night_length, 1u);
             // Exponent notation is accepted for fractional keys: "1e-2" is 0.01, the lowest value
             // in range, and comes back in plain decimal form.
             EXPECT_EQ(c.sunset, 0.01f);
             EXPECT_EQ(c.starting_currency, 0u);
             EXPECT_EQ(attribute(f, "port"), "1");
             EXPECT_EQ(attribute(f, "sunset"), "0.01");
         }},
        {"physics_timestep 120", server_data("physics_timestep=\"120\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // This key takes a set of values and not a range: 0, 60, 120 and 180 are accepted,
             // while 90 is refused although it lies between two of them.
             EXPECT_EQ(c.physics_timestep, 120.0f);
             EXPECT_EQ(attribute(f, "physics_timestep"), "120");
         }},
        {"physics_timestep 0", server_data("physics_timestep=\"0\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // Zero is a valid choice here and is written out, unlike the keys that are left out
             // of the file while they are 0.
             EXPECT_EQ(c.physics_timestep, 0.0f);
             EXPECT_EQ(attribute(f, "physics_timestep"), "0");
         }},
        {"port as a child element", server_data("", "<port>26000</port>"),
         [](const c_server_config& c, const attribute_list& f, const std::string& text)
         {
             EXPECT_EQ(c.port, 26000u);
             EXPECT_EQ(attribute(f, "port"), "26000");
             // A key may be given as a child element, but it is written back as an attribute. The
             // element must go, since a file holding both forms is refused as setting the key
             // twice.
             EXPECT_EQ(text.find("<port>"), std::string::npos);
         }},
        {"sharks true", server_data("sharks=\"true\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_TRUE(c.sharks);
             EXPECT_EQ(attribute(f, "sharks"), "true");
         }},
        {"sharks false", server_data("sharks=\"false\" megalodon=\"false\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // "false" is a valid value, but for these switches it equals leaving them out, so the
             // rewritten file drops them. Reading that file gives the same state.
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
             // Whitelisted ids are carried over into the authorized list, except those already
             // there as admins: 7 is an admin and is skipped, so one id is added.
             ASSERT_EQ(c.authorized.size(), 1u);
             EXPECT_EQ(c.authorized.at(0), 76561198000000001ull);
             EXPECT_TRUE(c.is_admin_or_authorized(7));
             // The carried-over id is also saved under authorized, so the right it gives does not
             // hang on the whitelist entry. The tabs belong to the expected layout.
             EXPECT_NE(text.find("<authorized>\n\t\t<id value=\"76561198000000001\"/>"), std::string::npos)
                 << text;
         }},
        {"missing seed", server_data("port=\"1\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // Without a seed in the file one is chosen, at most 32767, although a file may give
             // any 32-bit value. It must be written at once: the second load then reads it back,
             // where a new choice would break the comparison of the two files.
             EXPECT_LE(c.seed, 32767u);
             EXPECT_EQ(attribute(f, "seed"), std::to_string(c.seed));
         }},
        {"crash report address",
         server_data("crash_report_url=\"https://reports.example/submit\" lightning=\"false\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_EQ(c.crash_report_url, "https://reports.example/submit");
             EXPECT_EQ(attribute(f, "crash_report_url"), "https://reports.example/submit");
             // The optional address comes after the other attributes, so its presence does not
             // shift the keys written from defaults.
             EXPECT_EQ(f.back().first, "crash_report_url");
             // This switch is on by default, so its "false" has to be written; left out, it would
             // turn into true on the next load.
             EXPECT_EQ(attribute(f, "lightning"), "false");
         }},
        {"vehicle tick threads set", server_data("vehicle_tick_threads=\"3\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // Left out of a file written from defaults, the key does appear once it holds another
             // value.
             EXPECT_EQ(c.vehicle_tick_threads, 3u);
             EXPECT_EQ(attribute(f, "vehicle_tick_threads"), "3");
         }},
        {"vehicle tick threads at their bound", server_data("vehicle_tick_threads=\"64\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // 64 is the highest count accepted; the refused table tries 900.
             EXPECT_EQ(c.vehicle_tick_threads, 64u);
             EXPECT_EQ(attribute(f, "vehicle_tick_threads"), "64");
         }},
        {"autosave iterations set", server_data("autosave_iterations=\"600\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // Like the thread count, this key reaches the file because it is set to something
             // other than its default.
             EXPECT_EQ(c.autosave_iterations, 600u);
             EXPECT_EQ(attribute(f, "autosave_iterations"), "600");
         }},
        {"microcontroller script keys",
         server_data("microcontroller_http_port_first=\"8000\" microcontroller_http_port_last=\"8010\" "
                     "microcontroller_script_budget_ms=\"20\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // The two ports are separate keys that together bound a range; each must land in its
             // own field, which the different values 8000 and 8010 prove.
             EXPECT_EQ(c.microcontroller_http_port_first, 8000u);
             EXPECT_EQ(c.microcontroller_http_port_last, 8010u);
             EXPECT_EQ(c.microcontroller_script_budget_ms, 20u);
             EXPECT_EQ(attribute(f, "microcontroller_http_port_first"), "8000");
             EXPECT_EQ(attribute(f, "microcontroller_script_budget_ms"), "20");
         }},
        {"add-on HTTP ports narrowed",
         server_data("addon_http_port_first=\"8000\" addon_http_port_last=\"8010\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // Both ends replace the defaults of 1024 and 65535, and both are written back as
             // given.
             EXPECT_EQ(c.addon_http_port_first, 8000u);
             EXPECT_EQ(c.addon_http_port_last, 8010u);
             EXPECT_EQ(attribute(f, "addon_http_port_first"), "8000");
             EXPECT_EQ(attribute(f, "addon_http_port_last"), "8010");
         }},
        {"add-on spawn caps set, the rest at their defaults",
         server_data("addon_characters_max=\"12\" all_addons_objects_max=\"1000000\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             EXPECT_EQ(attribute(f, "addon_characters_max"), "12");
             EXPECT_EQ(attribute(f, "all_addons_objects_max"), "1000000");
             EXPECT_EQ(attribute(f, "addon_creatures_max"), "(absent)") << "a cap left at 0 is not written";
             // In the config a cap of 0 stands for "use the default"; addon_spawn_caps_of replaces
             // it with the real limit. So 12 and 1000000 pass through, while the caps not named in
             // the file become 128 creatures for one add-on and 256 characters for all add-ons
             // together.
             const addon_spawn_caps caps = addon_spawn_caps_of(c);
             EXPECT_EQ(caps.addon_cap(e_addon_spawn_kind::character), 12u);
             EXPECT_EQ(caps.total_cap(e_addon_spawn_kind::object), 1000000u);
             EXPECT_EQ(caps.addon_cap(e_addon_spawn_kind::creature), 128u);
             EXPECT_EQ(caps.total_cap(e_addon_spawn_kind::character), 256u);
         }},
        {"add-on HTTP turned off", server_data("addon_http_port_first=\"0\""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // A first port of 0 turns the feature off. It must be written, because leaving it out
             // would bring back the default of 1024 on the next load.
             EXPECT_EQ(c.addon_http_port_first, 0u);
             EXPECT_EQ(attribute(f, "addon_http_port_first"), "0");
         }},
        {"add-on HTTP defaults are written", server_data(""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // The root element has no attributes at all, so these values can come only from the
             // defaults.
             EXPECT_EQ(c.addon_http_port_first, 1024u);
             EXPECT_EQ(c.addon_http_port_last, 65535u);
             EXPECT_EQ(attribute(f, "addon_http_port_first"), "1024");
             EXPECT_EQ(attribute(f, "addon_http_port_last"), "65535");
         }},
        {"microcontroller script defaults", server_data(""),
         [](const c_server_config& c, const attribute_list& f, const std::string&)
         {
             // For microcontrollers the default first port is 0 and is left out of the file, the
             // reverse of the add-on key, where 0 is a change from the default and gets written.
             EXPECT_EQ(c.microcontroller_http_port_first, 0u);
             EXPECT_EQ(find_attribute(f, "microcontroller_http_port_first"), nullptr);
             EXPECT_EQ(attribute(f, "microcontroller_script_budget_ms"), "5");
         }},
    };

    const std::string path = user(server_config_file_name);
    for (const config_case& test : cases)
    {
        SCOPED_TRACE(test.label);
        // Clears what the previous row's load wrote. Without it a row with no content would read
        // that leftover file instead of starting from nothing.
        std::filesystem::remove(path);
        if (test.content)
        {
            put(path, *test.content);
        }
        c_server_config config;
        captured_log log;
        ASSERT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::ok);
        // An accepted file gives no message at all, so a stray warning about a valid value fails
        // the row.
        EXPECT_EQ(log.text(), "");
        const std::string text = contents(path);
        // The attributes are parsed from the text read back from disk, so the checks see what was
        // really written.
        test.check(config, attributes_of(text, "server_data"), text);

        // The rewritten file is a fixed point: loading it again gives the same file.
        c_server_config again;
        ASSERT_EQ(load_server_config(again, file_lock(), log), e_server_config_load_result::ok);
        EXPECT_EQ(contents(path), text);
    }
}

// A file with a value its key cannot take, and the one line that says so.
struct refused_config_case
{
    const char* label;
    std::string content;
    // Starts with the line number inside the settings file, then a colon and the message; the test
    // puts the common prefix before it and the line break after it.
    std::string line;
};

// GoogleTest finds this function by argument lookup when it prints a parameter. Without it a
// failure would show the raw bytes of the struct instead of the label.
void PrintTo(const refused_config_case& c, std::ostream* out)
{
    *out << c.label;
}

// TEST_P needs a parameter source besides the fixture; joining the two bases gives each refused
// row the same folder helpers as the TEST_F cases.
class ServerConfigRefuses : public user_folder_test, public ::testing::WithParamInterface<refused_config_case>
{
};

// The tiles the game data holds, as far as these tests are concerned.
bool known_tile(std::string_view path)
{
    // Handed to the loader as its test of whether a tile exists. It sees the path as the key holds
    // it, without the "rom/" that the error message shows.
    return path == "data/tiles/island12.xml" || path == "data/tiles/arid_island_5_14.xml";
}

// A refused file must survive byte for byte: the admin has to find the mistake where the message
// points. Rewriting it with defaults would destroy the other settings along with the wrong one.
TEST_P(ServerConfigRefuses, AValueItsKeyCannotTakeWithOneLineAndLeavesTheFileAsItWas)
{
    const refused_config_case& c = GetParam();
    const std::string path = user(server_config_file_name);
    put(path, c.content);
    c_server_config config;
    captured_log log;
    EXPECT_EQ(load_server_config(config, file_lock(), log, server_config_file_name, known_tile),
              e_server_config_load_result::invalid_value);
    // The whole log is compared, so a second message, or a missing line break at the end, fails
    // too.
    EXPECT_EQ(log.text(), "[ERROR] server_config.xml line " + c.line + "\n");
    EXPECT_EQ(contents(path), c.content);
    // Nothing else was written beside it: no copy, no temporary.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_user))
    {
        (void)entry;
        ++entries;
    }
    // The settings file is the single entry expected. A backup or a leftover temporary file would
    // make it two.
    EXPECT_EQ(entries, 1u);
}

const refused_config_case refused_config_cases[] = {
    {"port not a number", server_data("port=\"abc\""),
     "2: port \"abc\" is not a whole number from 1 to 65534"},
    {"port negative", server_data("port=\"-5\""), "2: port \"-5\" is not a whole number from 1 to 65534"},
    {"port zero", server_data("port=\"0\""), "2: port \"0\" is not a whole number from 1 to 65534"},
    {"port above the range", server_data("port=\"65535\""),
     "2: port \"65535\" is not a whole number from 1 to 65534"},
    {"port with many leading zeros", server_data("port=\"000000000000000000000000000000070000\""),
     "2: port \"000000000000000000000000000000070000\" is not a whole number from 1 to 65534"},
    {"port beyond 64 bits", server_data("port=\"99999999999999999999999\""),
     "2: port \"99999999999999999999999\" is not a whole number from 1 to 65534"},
    {"port with a fraction", server_data("port=\"25564.5\""),
     "2: port \"25564.5\" is not a whole number from 1 to 65534"},
    {"port empty", server_data("port=\"\""), "2: port \"\" is not a whole number from 1 to 65534"},
    {"port as a child element", "<?xml version=\"1.0\"?>\n<server_data>\n<port>70000</port></server_data>\n",
     "3: port \"70000\" is not a whole number from 1 to 65534"},
    {"max_players not a number", server_data("max_players=\"abc\""),
     "2: max_players \"abc\" is not a whole number from 1 to 32"},
    {"max_players zero", server_data("max_players=\"0\""),
     "2: max_players \"0\" is not a whole number from 1 to 32"},
    {"max_players on its own line",
     "<?xml version=\"1.0\"?>\n<server_data "
     "port=\"25564\"\n\tname=\"x\"\n\tmax_players=\"33\">\n</server_data>\n",
     "4: max_players \"33\" is not a whole number from 1 to 32"},
    {"day_night_length zero", server_data("day_night_length=\"0\""),
     "2: day_night_length \"0\" is not a whole number from 1 to 1440"},
    {"starting_currency negative", server_data("starting_currency=\"-5\""),
     "2: starting_currency \"-5\" is not a whole number from 0 to 1000000000"},
    {"fish_spawn_rate above the range", server_data("fish_spawn_rate=\"4\""),
     "2: fish_spawn_rate \"4\" is not a whole number from 0 to 3"},
    {"seed negative", server_data("seed=\"-1\""),
     "2: seed \"-1\" is not a whole number from 0 to 4294967295"},
    {"seed above 32 bits", server_data("seed=\"4294967296\""),
     "2: seed \"4294967296\" is not a whole number from 0 to 4294967295"},
    {"seed with letters behind", server_data("seed=\"12abc\""),
     "2: seed \"12abc\" is not a whole number from 0 to 4294967295"},
    {"sunrise zero", server_data("sunrise=\"0\""), "2: sunrise \"0\" is not a number from 0.01 to 0.99"},
    {"sunrise nan", server_data("sunrise=\"nan\""), "2: sunrise \"nan\" is not a number from 0.01 to 0.99"},
    {"sunset beyond every number", server_data("sunset=\"1e400\""),
     "2: sunset \"1e400\" is not a number from 0.01 to 0.99"},
    {"sunset with letters behind", server_data("sunset=\"0.5x\""),
     "2: sunset \"0.5x\" is not a number from 0.01 to 0.99"},
    {"addon_http_port_last above the range", server_data("addon_http_port_last=\"65536\""),
     "2: addon_http_port_last \"65536\" is not a whole number from 0 to 65535"},
    {"vehicle_tick_threads above the range", server_data("vehicle_tick_threads=\"900\""),
     "2: vehicle_tick_threads \"900\" is not a whole number from 0 to 64"},
    {"autosave_iterations negative", server_data("autosave_iterations=\"-1\""),
     "2: autosave_iterations \"-1\" is not a whole number from 0 to 100000000"},
    {"microcontroller_script_budget_ms zero", server_data("microcontroller_script_budget_ms=\"0\""),
     "2: microcontroller_script_budget_ms \"0\" is not a whole number from 1 to 1000"},
    {"physics_timestep 90", server_data("physics_timestep=\"90\""),
     "2: physics_timestep \"90\" is not 0, 60, 120 or 180"},
    {"a switch that is not true or false", server_data("sharks=\"yes\""),
     "2: sharks \"yes\" is not true or false"},
    {"a switch in capitals", server_data("megalodon=\"TRUE\""), "2: megalodon \"TRUE\" is not true or false"},
    {"a switch with a space", server_data("lightning=\" true\""),
     "2: lightning \" true\" is not true or false"},
    {"a text too long", server_data("name=\"" + std::string(4097, 'n') + "\""),
     "2: name \"" + std::string(64, 'n') + "...\" is longer than 4096 bytes"},
    {"the password is never shown", server_data("password=\"" + std::string(4097, 'p') + "\""),
     "2: password is longer than 4096 bytes"},
    {"a key that does not exist", server_data("port=\"25564\" max_player=\"4\""),
     "2: \"max_player\" is not a setting"},
    {"an element that is no key or list", server_data("", "\n<admin><id value=\"7\"/></admin>"),
     "3: \"admin\" is not a setting"},
    {"a key set twice", server_data("port=\"25564\"", "\n<port>25565</port>"), "3: port is set twice"},
    {"an empty file", "", "1: the file is empty; remove it to start with the defaults"},
    {"a misspelled root element", "<?xml version=\"1.0\"?>\n<server_dat password=\"x\"></server_dat>\n",
     "2: the root element \"server_dat\" is not server_data"},
    {"no element at all", "<?xml version=\"1.0\"?>\n<!-- settings -->\n", "1: no server_data element"},
    {"another root element", "<?xml version=\"1.0\"?>\n<other port=\"1\"/>\n",
     "2: the root element \"other\" is not server_data"},
    {"a second root element", server_data("port=\"25564\"") + "<server_data port=\"1\"/>\n",
     "3: a second root element \"server_data\" after server_data"},
    {"a DOCTYPE",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE server_data [<!ENTITY n \"x\">]>\n<server_data name=\"&n;\"/>\n",
     "2: a DOCTYPE is not allowed"},
    {"a number with a blank before", server_data("port=\" 123\""),
     "2: port \" 123\" is not a whole number from 1 to 65534"},
    {"a number with a blank behind", server_data("sunrise=\"0.5 \""),
     "2: sunrise \"0.5 \" is not a number from 0.01 to 0.99"},
    {"an empty save_name", server_data("save_name=\"\""), "2: save_name \"\" is not a save name"},
    {"base_island outside the game data", server_data("base_island=\"../../etc/passwd\""),
     "2: base_island \"../../etc/passwd\" is not a file under rom/data/tiles/"},
    {"base_island in another folder", server_data("base_island=\"data/debris/buoy.xml\""),
     "2: base_island \"data/debris/buoy.xml\" is not a file under rom/data/tiles/"},
    {"base_island below a tile folder", server_data("base_island=\"data/tiles/../../x.xml\""),
     "2: base_island \"data/tiles/../../x.xml\" is not a file under rom/data/tiles/"},
    {"base_island a tile the game data lacks", server_data("base_island=\"data/tiles/island99.xml\""),
     "2: base_island \"data/tiles/island99.xml\" is not a file under rom/data/tiles/"},
    {"a list given twice", server_data("", "\n<admins/>\n<admins><id value=\"7\"/></admins>"),
     "4: admins is given twice"},
};

// GoogleTest wants unique test names without blanks or punctuation, so case_name makes them from
// the labels. Two rows must therefore not share a label.
INSTANTIATE_TEST_SUITE_P(Cases, ServerConfigRefuses, ::testing::ValuesIn(refused_config_cases),
                         [](const auto& info) { return case_name(info.param.label); });

// The good twins of the refused files: each reads, and the admin's text is kept in the ".bak" the
// first time the server rewrites it.
TEST_F(ServerConfigFile, TheTwinsOfRefusedFilesReadAndTheAdminsTextIsKeptOnce)
{
    const std::string path = user(server_config_file_name);
    const std::string backup = path + ".bak";
    // The text starts with a UTF-8 byte order mark and holds a comment. Both must be accepted on
    // reading, and both must be found again in the backup, though the rewritten file is built from
    // the values alone.
    const std::string admin_text = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- my server -->\n"
                                   "<server_data port=\"123\" sunrise=\"0.5\" save_name=\"w\" "
                                   "base_island=\"data/tiles/arid_island_5_14.xml\" password=\"hunter2\">\n"
                                   "<admins><id value=\"7\"/></admins><blacklist/></server_data>\n";
    put(path, admin_text);
    c_server_config config;
    captured_log log;
    ASSERT_EQ(load_server_config(config, file_lock(), log, server_config_file_name, known_tile),
              e_server_config_load_result::ok);
    EXPECT_EQ(log.text(), "");
    // These are the accepted forms of refused values: "123" against " 123", "0.5" against "0.5 ",
    // "w" against an empty save name, and a tile the predicate knows against one it does not.
    EXPECT_EQ(config.port, 123u);
    EXPECT_EQ(config.save_name, vx_string("w"));
    EXPECT_EQ(config.base_island, vx_string("data/tiles/arid_island_5_14.xml"));
    EXPECT_TRUE(config.admins.contains(7));
    // Compared byte for byte: the backup is the admin's own file and not a rewritten version of
    // it.
    EXPECT_EQ(contents(backup), admin_text);
    constexpr auto owner_only = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    // The copy holds the password as well, so it needs the same narrow permissions as the settings
    // file.
    EXPECT_EQ(std::filesystem::status(backup).permissions(), owner_only);
    const std::string rewritten = contents(path);
    // Makes sure the rewrite did change the text; if the two were equal, the steps below would
    // prove nothing about the backup.
    EXPECT_NE(rewritten, admin_text);

    // The server's own text read back changes nothing: the copy stays the admin's.
    put(backup, "kept");
    c_server_config again;
    ASSERT_EQ(load_server_config(again, file_lock(), log, server_config_file_name, known_tile),
              e_server_config_load_result::ok);
    EXPECT_EQ(contents(path), rewritten);
    EXPECT_EQ(contents(backup), "kept");

    // A later change by the admin is kept again, over the older copy.
    const std::string changed = rewritten.substr(0, rewritten.size() - 1) + "<!-- edited -->\n";
    put(path, changed);
    c_server_config third;
    ASSERT_EQ(load_server_config(third, file_lock(), log, server_config_file_name, known_tile),
              e_server_config_load_result::ok);
    EXPECT_EQ(contents(backup), changed);
    // With the same values the rewrite ends in the same text as before, so the added comment lives
    // on only in the backup.
    EXPECT_EQ(contents(path), rewritten);
}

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
    // A bad list entry does not refuse the file as a bad key value does: the entry is dropped with
    // a warning and the load goes on.
    ASSERT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::ok);

    constexpr std::uint64_t id = 16848231527368538711ull;
    ASSERT_EQ(config.admins.size(), 1u);
    EXPECT_TRUE(config.admins.contains(id));
    EXPECT_TRUE(config.is_admin_or_authorized(id));
    // The id is an admin, is authorized and is whitelisted, yet it stands here once: carrying over
    // the whitelist adds no second copy.
    ASSERT_EQ(config.authorized.size(), 1u);
    EXPECT_EQ(config.authorized.at(0), id);
    EXPECT_TRUE(config.blacklist.empty());
    ASSERT_EQ(config.whitelist.size(), 1u);
    EXPECT_EQ(config.whitelist.at(0), id);
    // A reader that tried a signed parse first and clamped the overflow would turn the large admin
    // id into INT64_MAX and give rights to that id instead.
    EXPECT_FALSE(config.is_admin_or_authorized(static_cast<std::uint64_t>(INT64_MAX))) << "no saturated id";
    // Warnings come in file order. The 20 nines exceed the largest unsigned 64-bit value,
    // 18446744073709551615, so they are left out and not wrapped round. The tab before "x" is
    // logged as "?", which keeps control characters from the file out of the log.
    EXPECT_EQ(
        log.text(),
        "[WARNING] server_config.xml line 5: admins entry \"captain\" is not a player id; left out\n"
        "[WARNING] server_config.xml line 7: authorized entry \"12 34\" is not a player id; left out\n"
        "[WARNING] server_config.xml line 8: blacklist entry \"99999999999999999999\" is not a player id; "
        "left out\n"
        "[WARNING] server_config.xml line 8: blacklist entry \"?x\" is not a player id; left out\n");

    // The rewritten file keeps the signed form and drops what was left out.
    const std::string text = contents(path);
    // Ids above 2^63 are written in their signed form whichever form was read; either form gives
    // the same 64 bits back.
    EXPECT_NE(text.find("<admins>\n\t\t<id value=\"-1598512546341012905\"/>\n\t</admins>"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("captain"), std::string::npos) << text;
    // Both blacklist entries were dropped, so the list is written as an empty element.
    EXPECT_NE(text.find("<blacklist/>"), std::string::npos) << text;
    c_server_config again;
    captured_log quiet;
    ASSERT_EQ(load_server_config(again, file_lock(), quiet), e_server_config_load_result::ok);
    // The invalid entries went with the rewrite, so the warnings do not come back at the next
    // start.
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
    // Of the 100 digits 64 are quoted and "..." marks the cut, so one bad entry cannot flood the
    // log. The limit is the same as for refused key values.
    EXPECT_EQ(log.text(), "[WARNING] server_config.xml line 1: admins entry \"" + std::string(64, '7') +
                              "...\" is not a player id; left out\n");
}

TEST_F(ServerConfigFile, MalformedXmlIsRefusedAndLeftAsItIs)
{
    const std::string path = user(server_config_file_name);
    // The admins element is never closed, so the parser fails before any value can be used. The
    // password stands on that same line.
    const std::string broken =
        "<?xml version=\"1.0\"?>\n<server_data password=\"hunter2\"><admins></server_data>";
    put(path, broken);
    c_server_config config;
    captured_log log;
    EXPECT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::parse_failed);
    EXPECT_EQ(contents(path), broken);
    // A message that quoted the broken line would put the password into the log.
    EXPECT_EQ(log.text().find("hunter2"), std::string::npos);
}

TEST_F(ServerConfigFile, AnUnreadableFileIsReportedAndNeverReplaced)
{
    // A directory in the file's place: unreadable even for root.
    const std::string path = user(server_config_file_name);
    std::filesystem::create_directory(path);
    // A file inside the directory shows afterwards whether the loader emptied or replaced it.
    put(path + "/keep", "admins");
    c_server_config config;
    captured_log log;
    // An existing path that cannot be read must not be taken for a missing file; that case would
    // write the defaults in its place.
    EXPECT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::read_failed);
    EXPECT_EQ(log.text(), "[ERROR] Server settings could not be read: Is a directory\n"
                          ">> Please repair the server_config.xml and restart\n");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(contents(path + "/keep"), "admins");
    // Nothing else was written beside it.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_user))
    {
        (void)entry;
        ++entries;
    }
    // The count covers the user folder itself and not what lies below it, so the directory is the
    // one entry and "keep" does not add to it.
    EXPECT_EQ(entries, 1u);
}

TEST_F(ServerConfigFile, AFailedWriteIsReportedAndKeepsTheOldFileAndTheValues)
{
    const std::string path = user(server_config_file_name);
    const std::string old =
        server_data("port=\"1234\" password=\"hunter2\"", "<admins><id value=\"9\"/></admins>");
    put(path, old);
    // The fault stays on until it is cleared near the end, so the load's own rewrite and both
    // saves up to then fail.
    platform::set_write_fault_for_tests(platform::e_write_fault::before_rename);

    c_server_config config;
    captured_log log;
    // The load itself succeeds: the server starts with the file's values.
    ASSERT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::ok);
    EXPECT_EQ(config.port, 1234u);
    // The admin's text cannot be kept aside either: the file is left as it is.
    EXPECT_EQ(log.text().rfind("[ERROR] Could not write server_config.xml", 0), 0u) << log.text();
    EXPECT_EQ(log.text().find("hunter2"), std::string::npos);
    EXPECT_EQ(contents(path), old);

    // The new admin exists in memory alone: the save fails and reports false, the file keeps the
    // single id 9, and the config goes on holding 9 and 10.
    config.add_admin(10);
    EXPECT_FALSE(save_server_config(config, file_lock(), log));
    EXPECT_EQ(contents(path), old);
    EXPECT_EQ(config.admins.size(), 2u);

    // A failed first write leaves no file behind.
    std::filesystem::remove(path);
    // With no old file to fall back on, a half-written one would be read as real settings at the
    // next start; the path must stay empty.
    EXPECT_FALSE(save_server_config(config, file_lock(), log));
    EXPECT_FALSE(std::filesystem::exists(path));

    platform::set_write_fault_for_tests(platform::e_write_fault::none);
    EXPECT_TRUE(save_server_config(config, file_lock(), log));
    // The admin added before the failed saves reaches the disk now, so no change was lost on the
    // way.
    EXPECT_NE(contents(path).find("<id value=\"10\"/>"), std::string::npos);
}

TEST_F(ServerConfigFile, TheFileIsOwnerOnly)
{
    const std::string path = user(server_config_file_name);
    constexpr auto owner_only = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    c_server_config config;
    captured_log log;
    // There is no file yet, so this load creates it, and the permissions must be right from that
    // first write.
    ASSERT_EQ(load_server_config(config, file_lock(), log), e_server_config_load_result::ok);
    EXPECT_EQ(std::filesystem::status(path).permissions(), owner_only);

    // An existing file that others could read is narrowed by the next write.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::others_read | std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    config.password = "hunter2";
    ASSERT_TRUE(save_server_config(config, file_lock(), log));
    EXPECT_EQ(std::filesystem::status(path).permissions(), owner_only);
    // The password is stored as plain text, which is why the file may be open to its owner alone.
    EXPECT_NE(contents(path).find("password=\"hunter2\""), std::string::npos);
}

TEST(ServerConfigKeysTable, ShowsThePasswordOnlyAsSetOrNot)
{
    c_server_config config;
    const c_server_config_key* password = nullptr;
    // The whole table is walked rather than stopping at the match, so that the else branch can
    // check each other key as well. Marking a further key as secret fails here until the test is
    // changed too.
    for (const c_server_config_key& key : server_config_keys())
    {
        if (std::string_view(key.name) == "password")
        {
            password = &key;
        }
        else
        {
            EXPECT_FALSE(key.is_secret) << key.name;
        }
    }
    ASSERT_NE(password, nullptr);
    // The displayed text tells whether a password exists without giving anything of it away, not
    // even its length.
    EXPECT_EQ(password->display_text(config), "(none)");
    config.password = "hunter2";
    EXPECT_EQ(password->display_text(config), "(set)");
    // These two go by position: the first key shows the default port, and index 8 shows 0.791, the
    // sunset default. Inserting a key before them in the table shifts what they read.
    EXPECT_EQ(server_config_keys()[0].display_text(config), "25564");
    EXPECT_EQ(server_config_keys()[8].display_text(config), "0.791");
}

TEST(ServerConfigLists, AddAdminKeepsOneEntryPerId)
{
    c_server_config config;
    config.add_admin(5);
    // The second call with the same id must do nothing; otherwise the file would list the admin
    // twice.
    config.add_admin(5);
    // Put straight into the authorized list, so the check for 6 passes only if the lookup covers
    // both lists. Id 7 is in neither and is turned down.
    config.authorized.push_back(6);
    EXPECT_EQ(config.admins.size(), 1u);
    EXPECT_TRUE(config.is_admin_or_authorized(5));
    EXPECT_TRUE(config.is_admin_or_authorized(6));
    EXPECT_FALSE(config.is_admin_or_authorized(7));
}

} // namespace
