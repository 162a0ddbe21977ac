/*
 * Tests replacing one folder below the user data folder with a copy of another, where the target
 * must end up either wholly new or exactly as it was. The replace works through hidden siblings of
 * the target, ".name.replace-new" and ".name.replace-old", so the tests list the parent folder to
 * prove that none is left. Injected write faults, leftovers planted by hand and a file deleted
 * during the copy stand for the interruptions. The last suite checks the save names that are
 * accepted, including the refusal of names shaped like those siblings.
 */
#include "engine/core/folder_replace.h"
#include "engine/core/safe_path.h"
#include "engine/core/tests/temp_user_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

class FolderReplace : public temp_user_folder
{
protected:
    void TearDown() override
    {
        // The fault path is set globally and would outlive the test, so it is cleared even when an
        // assertion ended the test early.
        platform::set_write_fault_path_for_tests("");
        temp_user_folder::TearDown();
    }

    std::vector<std::string> names_in(const std::string& folder) const
    {
        std::vector<std::string> names;
        // The iterator also returns names that start with a dot, which is how a leftover sibling
        // shows up. Its order is unspecified, so a caller that expects several names has to sort
        // them.
        for (const auto& entry : std::filesystem::directory_iterator(user(folder)))
            names.push_back(entry.path().filename().string());
        return names;
    }

    void make_old_and_new()
    {
        // scene.xml exists on both sides and must change, only_old.txt must vanish, and the
        // zero-byte empty.bin must be copied too.
        put(user("saves/abc/scene.xml"), "old scene");
        put(user("saves/abc/only_old.txt"), "gone afterwards");
        put(user("working_server/scene.xml"), "new scene");
        put(user("working_server/vehicles/1.xml.bin"), std::string(10000, 'v'));
        put(user("working_server/empty.bin"), "");
    }

    // A lock of the fixture's own, so its queue length counts just the threads that this test
    // starts.
    vx_fair_mutex lock;
};

TEST_F(FolderReplace, ReplacesTheTargetWholeAndLeavesNoSibling)
{
    make_old_and_new();
    // An interrupted write's temporary and an interrupted replace's sibling.
    put(user("working_server/.scene.xml.123-4.tmp"), "half");
    put(user("saves/.abc.replace-new/scene.xml"), "stale");
    vx_string error;
    ASSERT_TRUE(replace_user_folder_with_copy(lock, "working_server", "saves/abc/", &error)) << error.c_str();

    // Neither the planted temporary nor anything from the stale sibling may appear here. The
    // trailing slash of the target given above makes no difference.
    const std::map<std::string, std::string> expected{
        {"scene.xml", "new scene"}, {"vehicles/1.xml.bin", std::string(10000, 'v')}, {"empty.bin", ""}};
    EXPECT_EQ(tree("saves/abc"), expected);
    EXPECT_EQ(names_in("saves"), std::vector<std::string>{"abc"});
}

TEST_F(FolderReplace, CreatesAMissingTarget)
{
    put(user("working_server/scene.xml"), "new scene");
    ASSERT_TRUE(replace_user_folder_with_copy(lock, "working_server", "saves/autosave_server"));
    EXPECT_EQ(contents(user("saves/autosave_server/scene.xml")), "new scene");
}

struct fault_case
{
    // Also the suffix of the generated test name, so it must be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    platform::e_write_fault fault;
    // Serves twice: it selects the file whose write fails, and it must appear in the error text.
    const char* path_part;
};

class FolderReplaceFault : public FolderReplace, public testing::WithParamInterface<fault_case>
{
};

TEST_P(FolderReplaceFault, LeavesTheTargetByteIdenticalAndNamesTheFile)
{
    make_old_and_new();
    // Taken before the fault is armed, as the reference for the comparison after the failed
    // replace.
    const auto before = tree("saves/abc");
    platform::set_write_fault_path_for_tests(GetParam().path_part);
    platform::set_write_fault_for_tests(GetParam().fault);
    vx_string error;
    EXPECT_FALSE(replace_user_folder_with_copy(lock, "working_server", "saves/abc", &error));
    EXPECT_NE(error.view().find(GetParam().path_part), std::string_view::npos) << error.c_str();
    EXPECT_NE(error.view().find(':'), std::string_view::npos) << error.c_str();
    EXPECT_EQ(tree("saves/abc"), before);
    // The half-made copy must be gone as well, not just the target unchanged.
    EXPECT_EQ(names_in("saves"), std::vector<std::string>{"abc"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderReplaceFault,
    testing::Values(fault_case{"ShortWriteOfAVehicle", platform::e_write_fault::short_write, "1.xml.bin"},
                    fault_case{"RenameOfTheScene", platform::e_write_fault::before_rename, "scene.xml"}),
    [](const testing::TestParamInfo<fault_case>& info) { return std::string(info.param.name); });

TEST_F(FolderReplace, MissingSourceOrUnsafeTargetTouchesNothing)
{
    put(user("saves/abc/scene.xml"), "old scene");
    // No working_server folder was made in this test, so the source is missing while the target
    // exists.
    EXPECT_FALSE(replace_user_folder_with_copy(lock, "working_server", "saves/abc"));
    EXPECT_FALSE(replace_user_folder_with_copy(lock, "saves/abc", "saves/../outside"));
    // A target shaped like a swap sibling is refused, since the clean-up of leftovers could take
    // it for one.
    EXPECT_FALSE(replace_user_folder_with_copy(lock, "saves/abc", "saves/.x.replace-old"));
    EXPECT_EQ(contents(user("saves/abc/scene.xml")), "old scene");
    EXPECT_FALSE(exists(m_root + "/outside"));
}

TEST_F(FolderReplace, LeftoversAreRemovedOnRequestButAnOldFolderWithoutItsTargetComesBack)
{
    put(user("saves/.a.replace-new/x"), "1");
    put(user("saves/.b.replace-old/x"), "2");
    put(user("saves/.c.replace-old/x"), "old c");
    put(user("saves/c/x"), "new c");
    put(user("saves/keep/x"), "3");
    // The count covers what was deleted: .a.replace-new, and .c.replace-old because c exists.
    // .b.replace-old has no b beside it, so it is renamed to b and not counted.
    EXPECT_EQ(remove_folder_replace_leftovers(lock, "saves"), 2u);
    std::vector<std::string> names = names_in("saves");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "keep"}));
    EXPECT_EQ(contents(user("saves/b/x")), "2");
    EXPECT_EQ(contents(user("saves/c/x")), "new c");
}

TEST_F(FolderReplace, AnOldFolderCutFromItsTargetComesBackBeforeTheReplaceCanFail)
{
    make_old_and_new();
    const auto old = tree("saves/abc");
    // A swap by two renames was cut between them: only the old folder holds the save.
    std::filesystem::rename(user("saves/abc"), user("saves/.abc.replace-old"));
    put(user("saves/.abc.replace-new/scene.xml"), "a copy in progress");
    platform::set_write_fault_path_for_tests("1.xml.bin");
    platform::set_write_fault_for_tests(platform::e_write_fault::short_write);
    // The replace first renames .abc.replace-old back to abc and only then copies, so the failing
    // vehicle write leaves the old save in place.
    EXPECT_FALSE(replace_user_folder_with_copy(lock, "working_server", "saves/abc"));
    EXPECT_EQ(tree("saves/abc"), old);
    EXPECT_EQ(names_in("saves"), std::vector<std::string>{"abc"});

    std::filesystem::rename(user("saves/abc"), user("saves/.abc.replace-old"));
    // Returns true when an old folder was brought back; the second call finds abc in place and
    // returns false.
    EXPECT_TRUE(recover_folder_replace(lock, "saves/abc"));
    EXPECT_EQ(tree("saves/abc"), old);
    EXPECT_FALSE(recover_folder_replace(lock, "saves/abc"));
}

// A file deleted between the listing and its copy: left out when the check allows it (the
// check hears its path below the source), else the replace fails and the target stays. The fair
// lock orders the deletion: it waits behind the replace's listing and runs before the copy.
TEST_F(FolderReplace, AFileGoneAfterTheListingIsLeftOutOnlyWhenAllowed)
{
    for (const bool allowed : {true, false})
    {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        make_old_and_new();
        put(user("working_server/vehicles/2_state.xml"), "state");
        // Taken anew in each pass, because the second pass starts with the vehicles that the first
        // one copied into saves/abc.
        const auto old = tree("saves/abc");
        std::vector<std::string> asked;
        vx_string error;
        bool replaced = false;
        {
            // Held until both threads are queued, so that their order is fixed before either of
            // them runs.
            auto held = lock.lock();
            std::thread replace(
                [&]
                {
                    replaced = replace_user_folder_with_copy(lock, "working_server", "saves/abc", &error,
                                                             [&](std::string_view path)
                                                             {
                                                                 asked.emplace_back(path);
                                                                 return allowed;
                                                             });
                });
            // The length includes the holder: 2 means that the replace is waiting, and 3 further
            // down that the deletion waits behind it. Starting the second thread earlier could let
            // the deletion run before the listing.
            while (lock.queue_length() < 2)
                std::this_thread::yield();
            std::thread remove(
                [&]
                {
                    auto guard = lock.lock();
                    std::filesystem::remove(user("working_server/vehicles/2_state.xml"));
                });
            while (lock.queue_length() < 3)
                std::this_thread::yield();
            // The replace now lists the files and releases the lock, the deletion gets its turn,
            // and the copy then finds 2_state.xml gone.
            held.unlock();
            replace.join();
            remove.join();
        }
        // The check is asked once, for the vanished file alone, and not for files that were copied
        // normally.
        EXPECT_EQ(asked, std::vector<std::string>{"vehicles/2_state.xml"});
        EXPECT_EQ(replaced, allowed) << error.c_str();
        if (allowed)
        {
            EXPECT_EQ(tree("saves/abc"), tree("working_server"));
        }
        else
        {
            EXPECT_EQ(tree("saves/abc"), old);
            EXPECT_NE(std::string(error.view()).find("vehicles/2_state.xml: No such file"), std::string::npos)
                << error.c_str();
        }
        EXPECT_EQ(names_in("saves"), std::vector<std::string>{"abc"});
    }
}

struct save_name_case
{
    const char* name;
    // A std::string and not a pointer, so that the name with a zero byte keeps all 3 of its bytes.
    std::string text;
    e_save_name_check expected;
};

class SaveName : public testing::TestWithParam<save_name_case>
{
};

TEST_P(SaveName, OneCheckForEveryName)
{
    EXPECT_EQ(check_save_name(GetParam().text), GetParam().expected);
}

// Some names break more than one rule, and the table fixes which answer wins: "/etc" is unsafe and
// "./" is the root folder, although both contain a separator. The length limit lies between 64,
// which passes, and 65.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveName,
    testing::Values(save_name_case{"Plain", "my world", e_save_name_check::ok},
                    save_name_case{"Exactly64", std::string(64, 'a'), e_save_name_check::ok},
                    save_name_case{"HiddenIsAllowed", ".quiet", e_save_name_check::ok},
                    save_name_case{"Empty", "", e_save_name_check::empty},
                    save_name_case{"Long65", std::string(65, 'a'), e_save_name_check::too_long},
                    save_name_case{"TwoComponents", "a/b", e_save_name_check::separator},
                    save_name_case{"Backslash", "a\\b", e_save_name_check::separator},
                    save_name_case{"Parent", "..", e_save_name_check::unsafe},
                    save_name_case{"Absolute", "/etc", e_save_name_check::unsafe},
                    save_name_case{"Drive", "C:x", e_save_name_check::unsafe},
                    save_name_case{"Nul", std::string("a\0b", 3), e_save_name_check::unsafe},
                    save_name_case{"Dot", ".", e_save_name_check::root_folder},
                    save_name_case{"DotSlash", "./", e_save_name_check::root_folder},
                    save_name_case{"SwapSibling", ".abc.replace-new", e_save_name_check::reserved}),
    [](const testing::TestParamInfo<save_name_case>& info) { return std::string(info.param.name); });

} // namespace
