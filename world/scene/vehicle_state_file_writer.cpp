/*
 * Turns each write or deletion into a task that holds its own text, numbers it in post and hands
 * it to one worker thread. There the task goes through the gate, whose mutex covers both the file
 * work and the noting of the number, so the save task can never slip in between the two. m_tasks
 * owns the posted tasks until they are found finished. The list and the posted numbers have no
 * lock, so the writer's own methods belong to one thread.
 */
#include "world/scene/vehicle_state_file_writer.h"

#include "engine/core/folders.h"
#include "engine/core/rate_limited_log.h"
#include "world/scene/vehicle_registry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

class vehicle_state_file_writer::task final : public vx_thread_task
{
public:
    // The wait has to happen in this destructor: text is destroyed right after its body, and the
    // worker may still be writing from it.
    ~task() override { wait_while_in_flight(); }

    void run() override
    {
        gate->write_as(vehicle_id, generation, [this] { carry_out(); });
    }

    void carry_out()
    {
        const vx_string path = make_vehicle_state_file_path(vehicle_id);
        if (!write)
        {
            delete_user_path(*file_lock, path, false);
            return;
        }
        // Cleared first, so that a failure which sets no errno is logged as "write failed" and not
        // with an older error.
        errno = 0;
        if (write_user_file(*file_lock, path, text))
            return;
        // Copied before the log line is built, because the calls made for it may change errno.
        const int error = errno;
        if (log != nullptr)
            (void)log->write("vehicle_state_file",
                             "[ERROR] Vehicle state file " + std::string(path.view()) +
                                 " not written: " + (error != 0 ? std::strerror(error) : "write failed"));
    }

    vehicle_state_file_gate* gate = nullptr;
    std::uint64_t generation = 0;
    vx_fair_mutex* file_lock = nullptr;
    std::uint32_t vehicle_id = 0;
    bool write = true;
    vx_array<std::uint8_t> text;
    rate_limited_log* log = nullptr;
};

bool vehicle_state_file_gate::write_if_current(std::uint32_t vehicle_id, std::uint64_t generation,
                                               const std::function<bool()>& write)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_written.find(vehicle_id);
    // Say the save took number 3 with its state. If unload 4 has been written since, 4 differs
    // from 3 and the older state is skipped, which counts as success. If 4 is still queued, the
    // save writes and 4 then replaces its file.
    if ((found == m_written.end() ? 0 : found->second) != generation)
        return true;
    return write();
}

void vehicle_state_file_gate::write_as(std::uint32_t vehicle_id, std::uint64_t generation,
                                       const std::function<void()>& write)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    write();
    m_written[vehicle_id] = generation;
}

vehicle_state_file_writer::vehicle_state_file_writer() = default;

vehicle_state_file_writer::~vehicle_state_file_writer()
{
    wait_all();
}

void vehicle_state_file_writer::write(vx_fair_mutex& file_lock, std::uint32_t vehicle_id,
                                      vx_array<std::uint8_t> text, rate_limited_log* log)
{
    auto posted = vx_make_owned<task>();
    posted->file_lock = &file_lock;
    posted->vehicle_id = vehicle_id;
    posted->text = std::move(text);
    posted->log = log;
    post(std::move(posted));
}

void vehicle_state_file_writer::remove(vx_fair_mutex& file_lock, std::uint32_t vehicle_id)
{
    auto posted = vx_make_owned<task>();
    posted->file_lock = &file_lock;
    posted->vehicle_id = vehicle_id;
    posted->write = false;
    post(std::move(posted));
}

std::uint64_t vehicle_state_file_writer::posted_generation(std::uint32_t vehicle_id) const
{
    const auto found = m_posted.find(vehicle_id);
    return found == m_posted.end() ? 0 : found->second;
}

void vehicle_state_file_writer::post(vx_owned_ptr<task> posted)
{
    reap();
    posted->gate = m_gate.get();
    // The first post for an id gives 1, which keeps 0 free for "never"; deletions are numbered in
    // the same row as writes.
    posted->generation = ++m_posted[posted->vehicle_id];
    // A failed start is remembered, so later posts neither try again nor repeat the log line.
    if (!m_worker && !m_worker_failed)
    {
        try
        {
            m_worker.emplace("vehicle_state");
        }
        catch (const std::system_error& error)
        {
            m_worker_failed = true;
            (void)rate_limited_log_or_console(posted->log)
                .write("vehicle_state_thread",
                       std::string("[ERROR] The vehicle state writer thread cannot start (") + error.what() +
                           "); vehicle state files are written on the world's thread");
        }
    }
    if (!m_worker || !m_worker->post(posted.get()))
    {
        // No writer thread: the write takes place here, after those already posted.
        wait_all();
        posted->run();
        return;
    }
    // The worker was given only a raw pointer, so the list must keep the task alive until it has
    // run.
    m_tasks.push_back(std::move(posted));
}

void vehicle_state_file_writer::reap()
{
    std::erase_if(m_tasks, [](const vx_owned_ptr<task>& queued) { return !queued->in_flight(); });
}

bool vehicle_state_file_writer::is_pending(std::uint32_t vehicle_id)
{
    // Finished tasks stay listed until a reap, so without this a write already done would still
    // count as pending.
    reap();
    return std::any_of(m_tasks.begin(), m_tasks.end(),
                       [&](const vx_owned_ptr<task>& queued) { return queued->vehicle_id == vehicle_id; });
}

void vehicle_state_file_writer::wait(std::uint32_t vehicle_id)
{
    for (vx_owned_ptr<task>& queued : m_tasks)
    {
        if (queued->vehicle_id == vehicle_id)
            queued->wait_while_in_flight();
    }
    reap();
}

void vehicle_state_file_writer::wait_all()
{
    for (vx_owned_ptr<task>& queued : m_tasks)
        queued->wait_while_in_flight();
    m_tasks.clear();
}
