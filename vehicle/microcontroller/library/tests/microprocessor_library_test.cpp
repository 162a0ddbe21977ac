/*
 * Runs the library against real files in a temporary user folder. The fixture writes design files
 * with chosen modification times, the tests load, scan or save, and then look at both the entries
 * and the files on disk. File times decide what a scan reloads, so they are set explicitly and
 * never left to the clock. No resource manager is passed, which skips the icon targets.
 */
#include "vehicle/microcontroller/library/c_microprocessor_library.h"

#include "engine/core/data_file.h"
#include "engine/core/tests/temp_user_folder.h"
#include "vehicle/microcontroller/graph/microprocessor_design_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace
{

// A design file's text with the name and a size.
std::string design_text(const char* name, std::int32_t width = 2)
{
    // The text comes from the same writer that saving uses, so these files always have the format
    // the reader expects.
    c_microprocessor_definition design;
    design.name = vx_string(name);
    design.width = width;
    return microprocessor_design_write_text(design);
}

class MicroprocessorLibrary : public temp_user_folder
{
protected:
    // This is the file's place on disk, while entries are looked up by the relative path
    // "data/microprocessors/" + name.
    std::string design_file(const std::string& name) const { return user("data/microprocessors/" + name); }

    void put_design(const std::string& name, const std::string& text, std::int64_t seconds)
    {
        // The order matters: writing stamps the file with the current time, so the chosen time has
        // to be set afterwards.
        put(design_file(name), text);
        set_time(name, seconds);
    }

    void set_time(const std::string& name, std::int64_t seconds)
    {
        // Offsets are relative to the fixture's base: -200 is older than -10, and two files given
        // -200 compare as equal.
        const auto when = base + std::chrono::seconds(seconds);
        std::filesystem::last_write_time(design_file(name), when);
    }

    // Gives the first entry with the path, or null, so a test that is not sure of the entry
    // asserts on the pointer first.
    c_microprocessor_library_entry* entry(const char* path)
    {
        for (vx_owned_ptr<c_microprocessor_library_entry>& e : library.entries)
        {
            if (e->path == path)
            {
                return e.get();
            }
        }
        return nullptr;
    }

    // File times are set from one instant, so equal offsets give equal seconds.
    const std::filesystem::file_time_type base =
        std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now());
    // load_all keeps the lock's address in the library. Declared before the library, the lock is
    // destroyed after it.
    vx_fair_mutex lock;
    c_microprocessor_library library;
};

TEST_F(MicroprocessorLibrary, LoadAllReadsEveryDesignOfTheFolder)
{
    put_design("alpha.xml", design_text("Alpha", 3), -100);
    put_design("beta.xml", design_text("Beta"), -100);
    // The third file has another extension and must not be listed, hence two entries from three
    // files.
    put(user("data/microprocessors/notes.txt"), "not a design");
    library.load_all(lock, nullptr);
    ASSERT_EQ(library.entries.size(), 2u);
    c_microprocessor_library_entry* alpha = entry("data/microprocessors/alpha.xml");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->design.name, "Alpha");
    // 3 differs from the default width of 2, so it can only have come from the file.
    EXPECT_EQ(alpha->design.width, 3);
    EXPECT_EQ(alpha->design.file_path, "data/microprocessors/alpha.xml");
    EXPECT_TRUE(alpha->design.loaded);
    EXPECT_FALSE(alpha->stale);
    EXPECT_EQ(alpha->location_kind, data_location_user);
    ASSERT_NE(entry("data/microprocessors/beta.xml"), nullptr);
    EXPECT_EQ(entry("data/microprocessors/beta.xml")->design.name, "Beta");
}

TEST_F(MicroprocessorLibrary, AMissingFolderLoadsNothing)
{
    library.load_all(lock, nullptr);
    EXPECT_EQ(library.entries.size(), 0u);
    // load_all has stored the lock by now, so this scan really lists the missing folder instead of
    // returning at once.
    microprocessor_library_scan(library);
    EXPECT_EQ(library.entries.size(), 0u);
}

TEST_F(MicroprocessorLibrary, ScanReloadsOnlyNewerFilesAndKeepsDeletedOnesStale)
{
    put_design("kept.xml", design_text("Kept"), -200);
    put_design("changed.xml", design_text("Before"), -200);
    put_design("deleted.xml", design_text("Deleted"), -200);
    library.load_all(lock, nullptr);
    ASSERT_EQ(library.entries.size(), 3u);

    // Same time, new text: not reloaded. Newer time: reloaded. Gone: stale, design kept.
    put_design("kept.xml", design_text("Kept but rewritten"), -200);
    put_design("changed.xml", design_text("After"), -10);
    std::filesystem::remove(design_file("deleted.xml"));
    put_design("added.xml", design_text("Added"), -10);
    microprocessor_library_scan(library);

    // Three loaded entries, the deleted one included, plus the added file.
    ASSERT_EQ(library.entries.size(), 4u);
    // The stored time equals the file's, so the rewritten text is not read and the old name shows
    // it.
    EXPECT_EQ(entry("data/microprocessors/kept.xml")->design.name, "Kept");
    EXPECT_FALSE(entry("data/microprocessors/kept.xml")->stale);
    EXPECT_EQ(entry("data/microprocessors/changed.xml")->design.name, "After");
    EXPECT_FALSE(entry("data/microprocessors/changed.xml")->stale);
    EXPECT_TRUE(entry("data/microprocessors/deleted.xml")->stale);
    EXPECT_EQ(entry("data/microprocessors/deleted.xml")->design.name, "Deleted");
    EXPECT_EQ(entry("data/microprocessors/added.xml")->design.name, "Added");
}

TEST_F(MicroprocessorLibrary, AnUnparsableFileLeavesAStaleEntryAndTheFileAlone)
{
    // The text stops inside an attribute value, so it can be read but not parsed.
    const std::string broken = "<microprocessor name=\"half";
    put_design("broken.xml", broken, -100);
    library.load_all(lock, nullptr);
    ASSERT_EQ(library.entries.size(), 1u);
    // This reference is used across the add_entry and scans below; it holds because the list owns
    // its entries through pointers.
    c_microprocessor_library_entry& broken_entry = *library.entries.at(0);
    EXPECT_TRUE(broken_entry.stale);
    EXPECT_FALSE(broken_entry.design.loaded);
    EXPECT_EQ(broken_entry.design.name, "Microcontroller") << "a reset design";
    EXPECT_EQ(broken_entry.path, "data/microprocessors/broken.xml") << "the path is kept";
    EXPECT_EQ(contents(design_file("broken.xml")), broken);

    // The same path is added a second time on purpose: a direct call appends another entry, and
    // the scans below then update both.
    EXPECT_FALSE(library.add_entry(vx_string("data/microprocessors/broken.xml"), 0));
    EXPECT_TRUE(library.entries.back()->stale);

    // A later scan of a newer, still broken file keeps the entry stale; a fixed one loads.
    put_design("broken.xml", broken, -50);
    // -50 is newer than the -100 of the first load, so the scan clears the flag, tries the file
    // again and sets the flag once more.
    microprocessor_library_scan(library);
    EXPECT_TRUE(broken_entry.stale);
    put_design("broken.xml", design_text("Fixed"), -10);
    // -10 is newer than -50, so the repaired text is loaded into the same entry.
    microprocessor_library_scan(library);
    EXPECT_FALSE(broken_entry.stale);
    EXPECT_EQ(broken_entry.design.name, "Fixed");
}

TEST_F(MicroprocessorLibrary, ANewDesignIsSavedAsItsDesignFileText)
{
    c_microprocessor_definition design;
    ASSERT_TRUE(microprocessor_definition_save(design, lock, vx_string("data/microprocessors/new.xml")));
    const std::string saved = contents(design_file("new.xml"));
    EXPECT_EQ(saved, microprocessor_design_write_text(design));
    EXPECT_NE(saved.find("<microprocessor name=\"Microcontroller\" description=\"No description set.\" "
                         "width=\"2\" length=\"2\""),
              std::string::npos)
        << saved;
    // The leading space in " id=" limits the match to an attribute named exactly id, not one whose
    // name merely ends that way.
    for (const char* absent : {"id_counter", "transform_index", "sym0", "<pos", " id="})
    {
        EXPECT_EQ(saved.find(absent), std::string::npos) << absent << "\n" << saved;
    }
    // Empty lists must still be written, each as an empty element.
    for (const char* present :
         {"<nodes/>", "<inputs/>", "<outputs/>", "<components/>", "<components_bridge/>", "<groups/>",
          "<component_states/>", "<component_bridge_states/>", "<group_states/>"})
    {
        EXPECT_NE(saved.find(present), std::string::npos) << present << "\n" << saved;
    }

    // Reading the file back shows that the reader accepts what was saved.
    c_microprocessor_definition read;
    EXPECT_TRUE(microprocessor_definition_load_file(
        lock, nullptr, read, vx_string("data/microprocessors/new.xml"), data_location_user));
    EXPECT_TRUE(read.loaded);
    EXPECT_EQ(read.width, 2);
}

TEST_F(MicroprocessorLibrary, SavePathsMustNameADesignFile)
{
    c_microprocessor_definition design;
    // The paths fail on different conditions. ".xml" alone gives 25 characters where more than 25
    // are needed; "plain" passes on length with 26 but lacks the extension; the "data/other" and
    // "/tmp" paths are already too short; the rest have a slash or backslash after the folder.
    const char* refused[] = {
        "data/microprocessors/../../escape.xml",
        "data/microprocessors/sub/inner.xml",
        "data/microprocessors/.xml",
        "data/microprocessors/plain",
        "data/other/x.xml",
        "/tmp/absolute.xml",
        "data/microprocessors/..\\..\\escape.xml",
    };
    for (const char* path : refused)
    {
        EXPECT_FALSE(microprocessor_definition_save(design, lock, vx_string(path))) << path;
    }
    // Two steps up from the design folder is the user folder itself, where the first path would
    // have landed.
    EXPECT_FALSE(exists(user("escape.xml")));
    EXPECT_FALSE(exists(m_root + "/escape.xml"));
    EXPECT_TRUE(tree("data").empty());
}

TEST_F(MicroprocessorLibrary, DesignsLoadFromDataLocations)
{
    const std::string path = m_root + "/shipped.xml";
    put(path, design_text("Shipped", 4));
    c_microprocessor_definition design;
    EXPECT_TRUE(microprocessor_definition_load(design, lock, vx_string(path.c_str()), data_location_path));
    EXPECT_EQ(design.name, "Shipped");
    EXPECT_EQ(design.width, 4);

    c_microprocessor_definition missing;
    // A name unlike the default makes a reset visible: it must survive the plain load and be gone
    // after the file load.
    missing.name = vx_string("untouched");
    EXPECT_FALSE(microprocessor_definition_load(missing, lock, vx_string((m_root + "/none.xml").c_str()),
                                                data_location_path));
    EXPECT_EQ(missing.name, "untouched") << "nothing read, nothing reset";
    EXPECT_FALSE(microprocessor_definition_load_file(
        lock, nullptr, missing, vx_string((m_root + "/none.xml").c_str()), data_location_path));
    EXPECT_EQ(missing.name, "Microcontroller") << "the file load resets whatever happens";
}

TEST(MicroprocessorLibraryTitle, NamesTheLocation)
{
    EXPECT_EQ(microprocessor_library_title(1), "Workshop Microcontrollers");
    EXPECT_EQ(microprocessor_library_title(4), "Microcontrollers");
    // 0 stands in for the other locations, which share the title of the user folder.
    EXPECT_EQ(microprocessor_library_title(0), "Microcontrollers");
}

} // namespace
