/*
 * Follows saves from the request to the finished folder: files are written to working_server,
 * copied into a hidden staging folder below saves and put in place as a whole. start_save begins a
 * save or queues it behind the running one, and tick completes it, answers a pending command and
 * starts the next. With a scene without workers each tick finishes one save; tests with a
 * streaming worker hold it at chosen points and poll with a time limit. Write faults and write
 * hooks are global to the process, so whoever sets one must clear it again.
 */
#include "engine/core/bin_file.h"
#include "engine/core/tests/gate_task.h"
#include "engine/core/tests/temp_user_folder.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_game_save_thread_task.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_elements.h"
#include "world/scene/tests/fake_scene_addons.h"
#include "world/scene/tests/save_test_recorders.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

class SaveSupervisor : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        // The scene keeps a plain pointer to the fixture's addons, which are declared before it
        // and so outlive it.
        scene->addons = &addons;
        context = std::make_unique<c_save_supervisor_context>(
            c_save_supervisor_context{*scene, lock, events, application, &chat, &log, true});
    }
    void TearDown() override
    {
        // Cleared before the base tears down, so that no later write in this process meets the
        // fault.
        platform::set_write_fault_path_for_tests("");
        temp_user_folder::TearDown();
    }

    // Event type ids and, for notifications and resume names, their texts, in order.
    std::vector<std::string> drain_events()
    {
        std::vector<std::string> seen;
        vx_owned_ptr<c_event_logic_to_game> event;
        while (events.pop(event))
        {
            // Each entry begins with the numeric type id, so the expected lists can be built from
            // the constants below and show the order of the events.
            std::string text = std::to_string(event->get_type());
            if (auto* n = dynamic_cast<c_event_logic_to_game_notification*>(event.get()))
                text += " " + std::string(n->title.view());
            if (auto* r = dynamic_cast<c_event_logic_to_game_set_resume_save_name*>(event.get()))
                text += " " + std::string(r->save_name.view());
            if (auto* s = dynamic_cast<c_event_logic_to_game_set_is_saving_game*>(event.get()))
                text += s->is_saving ? " saving" : " idle";
            seen.push_back(text);
        }
        return seen;
    }

    // One loaded vehicle and one add-on script, so that every kind of file is written.
    void add_vehicle_and_script()
    {
        // The registry record and the loaded vehicle share the id 6, which also names the
        // vehicle's files.
        scene->vehicle_registry.records.push_back(vx_make_owned<vehicle_registry_record>());
        scene->vehicle_registry.records.at(0)->id = 6;
        add_fixture_block(scene->definitions);
        add_ready_vehicle(scene->vehicles, 6, {0, 5, 0}, vehicle_two_bodies);
        addons.script_names.push_back("17");
    }

    vx_fair_mutex lock;
    logic_to_game_queue events;
    c_application_data application;
    recording_chat chat;
    recording_log log;
    fake_scene_addons addons;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_save_supervisor_context> context;
    c_save_supervisor supervisor;
};

// Type ids as text, the prefixes that drain_events puts before each entry.
const std::string notification = std::to_string(c_event_logic_to_game_notification::type_id);
const std::string resume = std::to_string(c_event_logic_to_game_set_resume_save_name::type_id);
const std::string persistent = std::to_string(c_event_logic_to_game_save_persistent_data::type_id);
const std::string indicator = std::to_string(c_event_logic_to_game_set_is_saving_game::type_id);

TEST_F(SaveSupervisor, AnEmptyWorldWritesThreeFilesAndCopiesThem)
{
    ASSERT_TRUE(supervisor.start_save(*context, vx_string()));
    supervisor.tick(*context);
    // The order counts: the new resume name goes out first, then the request to store it, and the
    // saving indicator is turned off last.
    EXPECT_EQ(drain_events(),
              (std::vector<std::string>{resume + " autosave_server", persistent, indicator + " idle"}));
    const auto working = tree("working_server");
    EXPECT_EQ(working.size(), 3u);
    EXPECT_TRUE(working.contains("scene.xml") && working.contains("tree_state.bin") &&
                working.contains("oil_spill_state.bin"));
    // The copy is the working folder file for file, with nothing added by the staging.
    EXPECT_EQ(tree("saves/autosave_server"), working);
    EXPECT_TRUE(chat.lines.empty());
}

TEST_F(SaveSupervisor, AVehicleIsStoredCompressedWithItsState)
{
    add_vehicle_and_script();
    ASSERT_TRUE(supervisor.start_save(*context, vx_string("abc")));
    supervisor.tick(*context);
    const auto saved = tree("saves/abc");
    // The definition is stored compressed under an added ".bin" and the plain file must not be
    // there too; the state stays readable XML.
    EXPECT_TRUE(saved.contains("vehicles/6.xml.bin"));
    EXPECT_TRUE(saved.contains("vehicles/6_state.xml"));
    EXPECT_FALSE(saved.contains("vehicles/6.xml"));
    EXPECT_TRUE(saved.contains("script_data/17.xml"));
    // The loaded vehicle's definition text, byte for byte.
    vx_string text;
    ASSERT_TRUE(read_user_file_compressed(lock, vx_string("saves/abc/vehicles/6.xml"), text));
    vx_array<std::uint8_t> expected;
    // The expected text is written from the live vehicle, which nothing has changed since the
    // save.
    ASSERT_TRUE(scene->vehicles.get_entry(6)->vehicle->write_definition_text(&scene->definitions, expected));
    EXPECT_EQ(std::string(text.view()),
              std::string(reinterpret_cast<const char*>(expected.data()), expected.size()));
    EXPECT_NE(saved.at("vehicles/6_state.xml").find("<vehicle_state"), std::string::npos);
}

TEST_F(SaveSupervisor, AVehicleNotReadyKeepsItsWorkingFiles)
{
    add_vehicle_and_script();
    // A vehicle in this state is loaded but not ready, so the save writes no definition for it and
    // goes on.
    scene->vehicles.entries.at(0)->state = vehicle_state_loaded;
    ASSERT_TRUE(supervisor.start_save(*context, vx_string("abc")));
    supervisor.tick(*context);
    EXPECT_FALSE(tree("saves/abc").contains("vehicles/6.xml.bin"));
}

// An unload that writes the vehicle's state file after the save took its state, but before the
// save's worker gets to it, keeps the newer file: the save neither overwrites it nor copies the
// older state into the save folder.
TEST_F(SaveSupervisor, AnUnloadWrittenWhileTheSaveWaitsKeepsItsNewerState)
{
    // A worker is needed here: without one the save would leave no gap in which the unload could
    // write.
    auto world = std::make_unique<c_scene>();
    ASSERT_TRUE(world->streaming_worker);
    add_fixture_block(world->definitions);
    add_ready_vehicle(world->vehicles, 6, {0, 5, 0}, vehicle_two_bodies);
    c_save_supervisor_context world_context{*world, lock, events, application, &chat, &log, true};
    c_save_supervisor saves;
    world->save_name = "abc";
    gate_task held;
    // Occupies the worker, so that the save posted next stays in the queue. Waiting until the gate
    // runs makes sure that the save cannot get ahead of it.
    ASSERT_TRUE(world->streaming_worker->post(&held));
    held.wait_running();

    ASSERT_TRUE(saves.start_save(world_context, vx_string()));
    // Differs from anything that the fixture vehicle would write, so the file's origin can be told
    // from its text.
    const std::string newer = "<vehicle_state layout=\"1\"/>";
    vx_array<std::uint8_t> bytes(static_cast<std::uint32_t>(newer.size()));
    std::copy(newer.begin(), newer.end(), bytes.data());
    world->streaming.state_files.write(lock, 6, std::move(bytes), nullptr);
    // Finishes although the gate still holds the streaming worker. The newer file is therefore on
    // disk before the save's task gets its turn.
    world->streaming.state_files.wait_all();
    held.open();
    // Gives up after 3000 rounds of 10 ms, about 30 seconds; the check after the loop then fails.
    for (int i = 0; i < 3000 && saves.has_task(); ++i)
    {
        saves.tick(world_context);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(saves.has_task());
    EXPECT_EQ(tree("working_server").at("vehicles/6_state.xml"), newer);
    EXPECT_EQ(tree("saves/abc").at("vehicles/6_state.xml"), newer);
}

struct fault_case
{
    const char* name;
    // Part of the path whose write fails; the last log line must name it too.
    const char* path_part;
    const char* notification_title;
    const char* chat_answer;
};

class SaveFault : public SaveSupervisor, public testing::WithParamInterface<fault_case>
{
};

// Whichever write fails, the old folder stays byte for byte, the configured name keeps its value
// and the command gets its answer.
TEST_P(SaveFault, LeavesTheSaveFolderByteIdenticalAndSaysSo)
{
    add_vehicle_and_script();
    put(user("saves/abc/scene.xml"), "old");
    // A file that no new save would write: if the old folder were replaced or emptied, it would be
    // missing.
    put(user("saves/abc/only_old.txt"), "old only");
    const auto before = tree("saves/abc");
    application.save_name = "previous";
    scene->save_name = "abc";
    scene->copy_save_after_save = true;
    platform::set_write_fault_path_for_tests(GetParam().path_part);
    platform::set_write_fault_for_tests(platform::e_write_fault::short_write);

    // Starting works in every case here; the failure comes from a later write.
    ASSERT_TRUE(supervisor.start_save(*context, vx_string()));
    supervisor.tick(*context);
    EXPECT_EQ(tree("saves/abc"), before);
    EXPECT_EQ(application.save_name.view(), "previous");
    // The whole list is compared, so the "Saving Game.." of a successful command must not appear
    // beside the failure.
    EXPECT_EQ(chat.lines, std::vector<std::string>{std::string("[Server] ") + GetParam().chat_answer});
    const auto seen = drain_events();
    EXPECT_NE(std::find(seen.begin(), seen.end(), notification + " " + GetParam().notification_title),
              seen.end());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().find(GetParam().path_part), std::string::npos) << log.lines.back();
}

// The last case matches the staging folder and not the working files: the save itself succeeds and
// the copy fails, which has a title of its own. The other three fail while the working files are
// written.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFault,
    testing::Values(fault_case{"SceneFile", "scene.xml", "SAVE FAILED", "SAVE FAILED"},
                    fault_case{"Vehicle", "6.xml.bin", "SAVE FAILED", "SAVE FAILED"},
                    fault_case{"ScriptData", "script_data/17.xml", "SAVE FAILED", "SAVE FAILED"},
                    fault_case{"Copy", "abc.replace-new", "SERVER SAVE FAILED", "SERVER SAVE FAILED"}),
    [](const testing::TestParamInfo<fault_case>& info) { return std::string(info.param.name); });

TEST_F(SaveSupervisor, ASuccessfulSaveCommandReplacesTheFolderWholeAndTakesTheName)
{
    // Left over from an older save. The comparison with working_server shows that the folder is
    // replaced rather than written over.
    put(user("saves/abc/only_old.txt"), "old only");
    scene->save_name = "abc";
    scene->copy_save_after_save = true;
    ASSERT_TRUE(supervisor.start_save(*context, vx_string()));
    supervisor.tick(*context);
    EXPECT_EQ(tree("saves/abc"), tree("working_server"));
    EXPECT_EQ(application.save_name.view(), "abc");
    EXPECT_EQ(chat.lines, std::vector<std::string>{"[Server] Saving Game.."});
}

TEST_F(SaveSupervisor, ASaveAskedForDuringAnotherRunsNextAndAnswersTheCommand)
{
    ASSERT_TRUE(supervisor.start_save(*context, vx_string("first")));
    // The command comes while the first save is still unfinished for the logic.
    scene->save_name = "cmd";
    scene->copy_save_after_save = true;
    // The empty name stands for the world's own save, which goes to the scene's save_name.
    ASSERT_TRUE(supervisor.start_save(*context, vx_string()));
    supervisor.tick(*context);
    // The first save's completion does not answer the command; the second save has started.
    EXPECT_TRUE(chat.lines.empty());
    // The starting second save has taken the command over, so the flag is down although the answer
    // is still to come.
    EXPECT_FALSE(scene->copy_save_after_save);
    EXPECT_TRUE(supervisor.has_task());
    supervisor.tick(*context);
    EXPECT_EQ(chat.lines, std::vector<std::string>{"[Server] Saving Game.."});
    EXPECT_TRUE(exists(user("saves/first/scene.xml")));
    EXPECT_TRUE(exists(user("saves/cmd/scene.xml")));
}

// A script's save under a name of its own: written once into that folder, while the world's save
// name, the configured name and a pending "?save" stay; world and named saves asked for during a
// save both run after it, the world's first.
TEST_F(SaveSupervisor, ANamedSaveNeverMovesTheWorldsSave)
{
    scene->save_name = "world";
    application.save_name = "world";
    scene->copy_save_after_save = true;
    // Four requests, three saves. "trip" starts at once; "other" waits and is then replaced by
    // "later", since one waiting named save is kept; the world's save waits separately. The three
    // ticks complete trip, world and later, in that order.
    ASSERT_TRUE(supervisor.start_save(*context, vx_string("trip")));
    ASSERT_TRUE(supervisor.start_save(*context, vx_string("other")));
    ASSERT_TRUE(supervisor.start_save(*context, vx_string("later")));
    ASSERT_TRUE(supervisor.start_save(*context, vx_string()));
    supervisor.tick(*context);
    EXPECT_TRUE(exists(user("saves/trip/scene.xml")));
    EXPECT_TRUE(chat.lines.empty());
    EXPECT_EQ(scene->save_name.view(), "world");
    EXPECT_EQ(application.save_name.view(), "world");
    // The world's save ran next and answered the command.
    supervisor.tick(*context);
    EXPECT_TRUE(exists(user("saves/world/scene.xml")));
    EXPECT_EQ(chat.lines, std::vector<std::string>{"[Server] Saving Game.."});
    supervisor.tick(*context);
    EXPECT_FALSE(supervisor.is_saving());
    EXPECT_TRUE(exists(user("saves/later/scene.xml")));
    // Replaced while it waited, so it was never written.
    EXPECT_FALSE(exists(user("saves/other")));
    // The next periodic save goes to the world's folder.
    std::filesystem::remove_all(user("saves/world"));
    ASSERT_TRUE(supervisor.start_save(*context, vx_string()));
    supervisor.tick(*context);
    EXPECT_TRUE(exists(user("saves/world/scene.xml")));
    EXPECT_EQ(application.save_name.view(), "world");
}

// Holds every write into a staging folder until released, and notes the threads the writes ran
// on. A write on the tick thread is noted and let through, so the fault fails the test instead
// of hanging it.
class copy_gate
{
public:
    copy_gate(std::string staging, std::thread::id tick_thread)
        : m_staging(std::move(staging)), m_tick_thread(tick_thread)
    {
        // Set before the hook is installed, because the hook reads it on whichever thread writes
        // next.
        s_gate = this;
        platform::set_write_hook_for_tests(&copy_gate::hook);
    }
    ~copy_gate()
    {
        // Released first, so that a worker waiting in the hook can go on; the hook is taken out
        // before the pointer it reads is cleared.
        release();
        platform::set_write_hook_for_tests(nullptr);
        s_gate = nullptr;
    }
    // The static pointer refers to this very object, so a copy would never be reached by the hook.
    copy_gate(const copy_gate&) = delete;
    copy_gate& operator=(const copy_gate&) = delete;

    // Returns false if no write into the staging folder was held within 30 seconds.
    bool wait_until_held()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_held; });
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        // Stays set, so every later write passes without waiting.
        m_open = true;
        m_changed.notify_all();
    }
    bool wrote_on(std::thread::id thread)
    {
        const std::lock_guard lock(m_mutex);
        return m_threads.contains(thread);
    }

private:
    // Static because the platform takes a plain function; the gate is reached through s_gate.
    static void hook()
    {
        copy_gate& gate = *s_gate;
        // The staging folder exists only during a copy, which tells the copy's writes from those
        // into working_server.
        if (!std::filesystem::exists(gate.m_staging))
            return;
        std::unique_lock lock(gate.m_mutex);
        // Noted before the check for the tick thread, so that wrote_on can report a write from
        // there.
        gate.m_threads.insert(std::this_thread::get_id());
        if (std::this_thread::get_id() == gate.m_tick_thread)
            return;
        gate.m_held = true;
        gate.m_changed.notify_all();
        // The wait gives up the mutex, so the test can query and open the gate meanwhile.
        gate.m_changed.wait(lock, [&] { return gate.m_open; });
    }

    static inline copy_gate* s_gate = nullptr;
    std::string m_staging;
    std::thread::id m_tick_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
    std::set<std::thread::id> m_threads;
};

TEST_F(SaveSupervisor, TheCopyRunsOnTheWorkerWhileTheTickGoesOnAndCompletesOnALaterPoll)
{
    auto world = std::make_unique<c_scene>();
    ASSERT_TRUE(world->streaming_worker);
    c_save_supervisor_context world_context{*world, lock, events, application, &chat, &log, true};
    c_save_supervisor saves;
    world->save_name = "abc";
    world->copy_save_after_save = true;
    // Declared last and therefore destroyed first: if a check ends the test early, the worker is
    // released before the supervisor and the world go away.
    copy_gate gate(user("saves/.abc.replace-new"), std::this_thread::get_id());

    ASSERT_TRUE(saves.start_save(world_context, vx_string()));
    ASSERT_TRUE(gate.wait_until_held()) << "no copy into saves/abc ran on a worker";
    // With the copy held, tick must return without waiting for it: the task stays, the command is
    // unanswered and the target folder does not exist yet.
    saves.tick(world_context);
    EXPECT_TRUE(saves.has_task());
    EXPECT_TRUE(chat.lines.empty());
    EXPECT_FALSE(exists(user("saves/abc")));

    gate.release();
    for (int i = 0; i < 3000 && saves.has_task(); ++i)
    {
        saves.tick(world_context);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(saves.has_task());
    EXPECT_EQ(chat.lines, std::vector<std::string>{"[Server] Saving Game.."});
    EXPECT_EQ(tree("saves/abc"), tree("working_server"));
    // Neither starting nor polling copied anything on this thread.
    EXPECT_FALSE(gate.wrote_on(std::this_thread::get_id()));
}

// Runs an action once, at the first file the copy into a staging folder finishes: after the
// copy's listing, while the files are copied, as the tick thread may.
class vanish_during_copy
{
public:
    vanish_during_copy(std::string staging, std::function<void()> action)
        : m_staging(std::move(staging)), m_action(std::move(action))
    {
        s_current = this;
        platform::set_write_hook_for_tests(&vanish_during_copy::hook);
    }
    ~vanish_during_copy()
    {
        platform::set_write_hook_for_tests(nullptr);
        s_current = nullptr;
    }
    vanish_during_copy(const vanish_during_copy&) = delete;
    vanish_during_copy& operator=(const vanish_during_copy&) = delete;

private:
    static void hook()
    {
        vanish_during_copy& self = *s_current;
        // The exchange empties the action before it is called, so a write made inside it finds
        // nothing left to run and cannot start it again. Until the staging folder exists, writes
        // pass without using it up.
        if (self.m_action && std::filesystem::exists(self.m_staging))
            std::exchange(self.m_action, nullptr)();
    }

    static inline vanish_during_copy* s_current = nullptr;
    std::string m_staging;
    std::function<void()> m_action;
};

// A vehicle discarded while the copy runs takes its files away: what was not copied yet is left
// out with a line each and the save completes. A vehicle file gone while the world still holds
// its vehicle fails the save, and the previous save stays whole.
TEST_F(SaveSupervisor, AVehicleFileGoneWithItsVehicleDuringTheCopyIsLeftOutAndSaid)
{
    const std::vector<std::string> files = {"vehicles/7.xml.bin", "vehicles/7_state.xml"};
    for (const bool discarded : {true, false})
    {
        SCOPED_TRACE(discarded ? "discarded" : "still held");
        log.lines.clear();
        // Each round gets an old scene.xml. In the second round the folder also holds what the
        // first one saved, so the tree to compare with is taken afresh.
        put(user("saves/abc/scene.xml"), "old");
        const auto old = tree("saves/abc");
        scene->vehicle_registry.records.delete_all();
        scene->vehicle_registry.records.push_back(vx_make_owned<vehicle_registry_record>());
        vehicle_registry_record& record = *scene->vehicle_registry.records.at(0);
        record.id = 7;
        // The record has no loaded vehicle, so the save writes no files for it; these are put into
        // the working folder for the copy to find.
        for (const std::string& file : files)
            put(user("working_server/" + file), "bytes of " + file);
        {
            // Lives in a block of its own, so the hook is gone before the results are read and the
            // next round begins.
            vanish_during_copy vanish(user("saves/.abc.replace-new"),
                                      [&]
                                      {
                                          if (discarded)
                                          {
                                              // Takes the record out of the registry as well as
                                              // the files, and that is how the copy tells a
                                              // discarded vehicle from a lost file.
                                              scene->vehicle_registry.discard_vehicle(
                                                  lock, record, scene->vehicles, scene->physics);
                                              return;
                                          }
                                          for (const std::string& file : files)
                                              std::filesystem::remove(user("working_server/" + file));
                                      });
            ASSERT_TRUE(supervisor.start_save(*context, vx_string("abc")));
            supervisor.tick(*context);
        }
        std::string all;
        for (const std::string& line : log.lines)
            all += line;
        if (discarded)
        {
            // One file at most was open when the vehicle went; the others are said and left out.
            const auto saved = tree("saves/abc");
            std::uint32_t left_out = 0;
            for (const std::string& file : files)
            {
                const bool said = all.find("Save \"abc\": vehicle 7 was removed during the copy; " + file +
                                           " left out\n") != std::string::npos;
                // Exactly one of the two must hold: the file was copied, or its absence was
                // logged. A file missing in silence fails, and so does one that is both copied and
                // reported.
                EXPECT_NE(saved.contains(file), said) << file << "\n" << all;
                left_out += said ? 1 : 0;
            }
            // Without this the test would also pass if the vehicle went after everything had been
            // copied.
            EXPECT_GE(left_out, 1u) << all;
            EXPECT_TRUE(saved.contains("scene.xml"));
            EXPECT_EQ(all.find("[ERROR]"), std::string::npos) << all;
        }
        else
        {
            EXPECT_EQ(tree("saves/abc"), old);
            EXPECT_NE(all.find("[ERROR] Save \"abc\" failed: cannot read "), std::string::npos) << all;
        }
        (void)drain_events();
        chat.lines.clear();
    }
}

// The first two names would leave the saves folder or nest inside it, and the last is the form of
// the staging folder's name. Each refusal logs one line and leaves no task and no working folder.
TEST_F(SaveSupervisor, ARefusedNameStartsNothing)
{
    for (const char* name : {"../x", "a/b", ".abc.replace-new"})
    {
        EXPECT_FALSE(supervisor.start_save(*context, vx_string(name))) << name;
    }
    EXPECT_FALSE(supervisor.has_task());
    EXPECT_FALSE(exists(user("working_server")));
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST_F(SaveSupervisor, PendingAutosaveWaitsForEveryVehicleAndReportsSaving)
{
    add_vehicle_and_script();
    // Not the ready state, so the autosave has to wait; each tick meanwhile sends the saving
    // indicator again.
    scene->vehicles.entries.at(0)->state = 2;
    supervisor.is_autosave_pending = true;
    supervisor.tick(*context);
    supervisor.tick(*context);
    EXPECT_EQ(drain_events(), (std::vector<std::string>{indicator + " saving", indicator + " saving"}));
    EXPECT_FALSE(supervisor.has_task());
    scene->vehicles.entries.at(0)->state = 5;
    // With the last vehicle ready, this single tick starts the waiting save and finishes it.
    supervisor.tick(*context);
    EXPECT_FALSE(supervisor.is_autosave_pending);
    EXPECT_TRUE(exists(user("saves/autosave_server/scene.xml")));
}

TEST_F(SaveSupervisor, AClientDropsAPendingAutosave)
{
    // Without authority the request is dropped rather than kept, so it cannot start later.
    context->authority = false;
    supervisor.is_autosave_pending = true;
    supervisor.tick(*context);
    EXPECT_FALSE(supervisor.is_autosave_pending);
    EXPECT_FALSE(exists(user("working_server")));
}

TEST_F(SaveSupervisor, MoreRegistryRecordsThanTheWireCarriesSurviveSaveAndLoad)
{
    constexpr std::uint32_t count = 33000;
    // The ids run from 1 in the order of the records, so record count - 1 must come back with the
    // id count. That shows neither the number nor the order was damaged.
    for (std::uint32_t i = 1; i <= count; ++i)
        scene->vehicle_registry.records.push_back(vx_make_owned<vehicle_registry_record>())->id = i;
    scene->vehicle_registry.vehicle_counter = count;
    ASSERT_TRUE(supervisor.start_save(*context, vx_string()));
    supervisor.tick(*context);

    // A fresh scene reads working_server, so nothing can be carried over in memory.
    auto loaded = std::make_unique<c_scene>(c_scene::without_workers);
    ASSERT_TRUE(loaded->load_working_scene(lock, true));
    ASSERT_EQ(loaded->vehicle_registry.records.size(), count);
    EXPECT_EQ(loaded->vehicle_registry.records.at(count - 1)->id, count);
}

// Runs the save task directly on this thread, without a supervisor. If infinite_money was false,
// the snapshot holds false and the running setting is then turned to true; after the run the
// setting must still be true while the file says false.
TEST_F(SaveSupervisor, SaveTaskLeavesTheRunningWorldsSettingsAlone)
{
    c_game_settings& settings = game_settings_get();
    const bool before = settings.infinite_money;
    c_game_save_thread_task task;
    task.file_system = &lock;
    task.definitions = &scene->definitions;
    {
        vx_archive archive(e_archive_mode::binary, true, e_binary_format::snapshot);
        const vx_serialise_context context(&scene->definitions, &scene->physics, serialise_flags_full);
        serialise_child_scene(archive, context, archive.root(), "scene", *scene);
        ASSERT_TRUE(archive.copy_output(task.scene_snapshot));
    }
    // A settings change after the snapshot, while the worker reads it.
    settings.infinite_money = !before;
    task.run();
    const bool after = settings.infinite_money;
    // Put back before the checks, so a failing one leaves the global settings as they were.
    settings.infinite_money = before;
    EXPECT_TRUE(task.succeeded) << task.error.c_str();
    EXPECT_EQ(after, !before) << "the save put the snapshot's settings back into the running world";
    // The file holds the world as the snapshot had it.
    const std::string scene_xml = contents(user("working_server/scene.xml"));
    EXPECT_EQ(scene_xml.find("infinite_money=\"true\"") != std::string::npos, before);
}

} // namespace
