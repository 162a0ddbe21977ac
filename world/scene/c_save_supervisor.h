#pragma once
// c_save_supervisor: starting saves and following them from the logic tick.
//
// The game logic owns one and calls, on the tick thread:
// - start_save(name) for the save event (empty name) and wherever a save is wanted; it snapshots
//   the world and posts a c_game_save_thread_task on "streaming", or, while another save runs,
//   remembers the request and starts it when that one completes: it never waits;
// - tick() first in every logic tick: the pending autosave, the poll of the running task, its
//   completion (notifications, resume name, persistent data, the "?save" and
//   "?reload_scripts" work) and the saving indicator. With a "streaming" worker the tick does no
//   file work: the task writes "working_server" and copies it into "saves/<name>/" there.
//
// Every save goes to the world's save (the scene's save_name, which the start sets from the
// configured name and "?save <name>" changes), or to "autosave_server" while that is empty. In
// rogue mode the world's rogue save name wins, and without one nothing is saved.
//
// The save start's steps on the tick thread: the name, the world snapshot, tree and oil states,
// the simulating tiles' state files (written by the task, before the scene), the vehicles and
// the scripts' saved data, then the post on "streaming". It never sleeps: a save asked for while
// one runs waits in the queue.
//
// The after-save work of "?save" and "?reload_scripts" (the scene's copy_save_after_save and
// reload_scripts_after_save) belongs to the save started after the command: the flags are taken
// into the save when it starts, so a save already running when the command came does not
// answer it.

#include "engine/core/vx_log_output.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_string.h"
#include "world/events/event_queues.h"
#include "world/scene/c_game_save_thread_task.h"

#include <optional>

class c_scene;
class c_application_data;

// Chat answers of "?save", sent from "[Server]".
inline constexpr const char* save_chat_sender = "[Server]";
inline constexpr const char* save_chat_text_saved = "Saving Game..";
inline constexpr const char* save_chat_text_failed = "SAVE FAILED";
inline constexpr const char* save_chat_text_copy_failed = "SERVER SAVE FAILED";

// Told to the admins when a save nobody asked for in chat (the periodic one) fails.
inline constexpr const char* save_chat_text_admins_failed =
    "SAVE FAILED: the world was not saved (see the console); the last save is kept and the next "
    "periodic save tries again";

// Where the supervisor sends its chat answer: every peer of the session.
class c_save_chat_sink
{
public:
    virtual ~c_save_chat_sink() = default;
    virtual void send_server_chat(const char* sender, const char* text) = 0;
    // The admins of the session only; a sink without admins sends nothing.
    virtual void send_admin_chat(const char* /*sender*/, const char* /*text*/) {}
};

// What a save start and the tick need besides the scene.
struct c_save_supervisor_context
{
    c_scene& scene;
    vx_fair_mutex& file_lock;
    logic_to_game_queue& events;
    c_application_data& application;
    // Null: no chat answer is sent.
    c_save_chat_sink* chat = nullptr;
    // Null: failures are not printed.
    vx_log_output* log = nullptr;
    bool authority = true;
};

class c_save_supervisor
{
public:
    c_save_supervisor() = default;
    ~c_save_supervisor();
    c_save_supervisor(const c_save_supervisor&) = delete;
    c_save_supervisor& operator=(const c_save_supervisor&) = delete;

    // Snapshots the world and posts the save under the name, else the world's save name, else
    // "autosave_server" (the name is taken when the save is posted). A named save goes into that
    // folder once: it takes no after-save work ("?save", "?reload_scripts") and leaves the world's
    // save name, so the periodic save keeps going where it went. While a save runs, the request is
    // kept (a world save and one named save, a later name replacing an earlier one) and started by
    // the tick that completes the running save, the world's save first. False, with a console line, for a
    // name the save-name check refuses and for a snapshot that cannot be taken whole; nothing is posted then.
    // Without a "streaming" worker the task runs on the calling thread.
    bool start_save(c_save_supervisor_context& context, const vx_string& name);
    // The per-tick steps, first in the logic tick.
    void tick(c_save_supervisor_context& context);
    // Game start: waits for the running save and completes it without the tick's messages.
    // Gives the save's result.
    e_save_task_result wait_for_save();

    [[nodiscard]] bool is_saving() const;
    [[nodiscard]] bool has_task() const { return static_cast<bool>(save_task); }

    // Set by the simulation state's entry: a save once the world's vehicles are ready. The one
    // pending-autosave flag of the process; the saving indicator reports it.
    bool is_autosave_pending = false;

private:
    struct after_save
    {
        bool copy = false;
        bool reload_scripts = false;
    };

    // The folder name of a save asked for under `name`: in rogue mode the world's rogue save name
    // (none when it is empty or the name check refuses it, with a console line), else the name,
    // else the world's save name; empty means the task's default.
    std::optional<vx_string> target_name(c_save_supervisor_context& context, const vx_string& name);
    bool post_save(c_save_supervisor_context& context, const vx_string& name);
    void complete(c_save_supervisor_context& context);

    vx_owned_ptr<c_game_save_thread_task> save_task;
    after_save running_after_save;
    // Saves asked for while another ran: the world's own save, and one named save (a later name
    // replaces an earlier one). Neither replaces the other.
    bool queued_world = false;
    std::optional<vx_string> queued_name;
};
